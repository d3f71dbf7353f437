// ObjectProbe: a test script component that works with game objects through the Object and GameObject script API
// inside tavix-player and logs each step, one "Objects: ..." line each: creating, finding by name and by tag,
// destroying, and keeping objects across a real level load.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct ObjectProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Object* m_Player = nullptr; // the game object Start made; a script field, so the collector sees it
    TavixEngine::Object* m_Keeper = nullptr;
    int32_t m_Frame = 0;

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ObjectProbe)
