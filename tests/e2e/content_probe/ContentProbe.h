// ContentProbe: a test script component that reaches the game's built resources inside tavix-player: it loads a
// prefab by its resource path and copies it, reads a configuration document as a text asset and plays a
// generated sound on its own audio source, one "Content: ..." line a step.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct ContentProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Object* m_Copy = nullptr;    // the prefab's copy; a script field, so the collector sees it
    TavixEngine::Object* m_Source = nullptr;  // the AudioSource the sound plays on
    ravlex::String* m_PrefabPath = nullptr;
    ravlex::String* m_DocumentPath = nullptr;
    ravlex::String* m_SoundPath = nullptr;

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ContentProbe)
