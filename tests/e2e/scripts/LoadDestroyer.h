// LoadDestroyer and LoadDestructionProbe: script code that destroys an asset while the asset is being loaded on
// demand. LoadDestroyer is a scriptable-object asset that destroys itself with DestroyImmediate in its Awake or its
// OnEnable. LoadDestructionProbe plays the stored scenario: "asset in Awake" and "asset in OnEnable" load such an
// asset through Resources.Load; "font destroyed" and "font unloaded" load a dynamic font whose Font.textureRebuilt
// handler destroys or unloads it; "built-in font" draws a label in OnGUI, whose first call loads the default skin
// and the built-in font, which the handler destroys. Every step is a "LoadDestruction: ..." line.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/ScriptableObject.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct LoadDestroyer : TavixEngine::ScriptableObject {
    int32_t m_InOnEnable = 0; // 1: OnEnable destroys, else Awake

    void Awake();
    void OnEnable();
};

struct LoadDestructionProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_Scenario = nullptr; // one of the names above
    int32_t m_Frame = 0;
    int32_t m_GUICalls = 0; // OnGUI calls so far, over every event

    void Awake();
    void Start();
    void Update();
    void OnGUI();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::LoadDestroyer)
RAVLEX_DECLARE_CLASS(e2e_scripts::LoadDestructionProbe)
