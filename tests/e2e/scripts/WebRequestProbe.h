// WebRequestProbe: a test script component that, from Start, runs one coroutine against the server its stored base
// URL names: it fetches a JSON text and a PNG with yield return, posts a form, asks for a missing page and releases a
// request the server holds open, and logs one "Web: ..." line for each value it got (text, content type, texture
// size and one pixel, the body the server echoed, the error texts, the server's note of the released connection),
// then "Web: done".
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

struct WebRequestProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_BaseUrl = nullptr;

    WebRequestProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(WebRequestProbe, TavixEngine::MonoBehaviour)

    void Start();
    ravlex::IEnumerator* Fetch();
    ravlex::Iterator FetchBody();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::WebRequestProbe)
