// BackendProbe: a test script component that plays the game's backend flow against the address settings: it reads
// the backend's and the download's addresses with PlayerPrefs, then with WWW forms signs in, loads and saves the
// profile, fetches and reports an entry and downloads the content, logging each reply's text ("Backend: PATH
// TEXT"), an error ("Backend: PATH error TEXT") or its own time-out after m_GiveUpFrames frames without an answer;
// a failed call is tried once more. Ends with "Backend: done".
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

struct BackendProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_PlayerName = nullptr;
    // Frames of real time on a real-time run (10 s at 30 a second): more than a loaded machine takes to answer a
    // call that commits a write, so only a call the server never answers is given up.
    int32_t m_GiveUpFrames = 300;

    BackendProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BackendProbe, TavixEngine::MonoBehaviour)

    void Start();
    ravlex::IEnumerator* Play();
    ravlex::Iterator PlayBody();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::BackendProbe)
