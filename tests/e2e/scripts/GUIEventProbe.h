// GUIEventProbe: a test script component that pops every queued GUI input event in its Update through
// Event.PopEvent and logs "GUIEvent: frame N type T at (x, y)" for each (the script event has no button
// accessor), "GUIEvent: frame N type 4 character C modifiers M" for key presses. Once, in the frame right after the first press it saw, it pops nothing and logs
// "GUIEvent: frame N skipped", so the log shows whether the events of that frame reach the next one.
#pragma once

#include "scripting/script/EngineRecords.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct GUIEventProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;
    int32_t m_SkipFrame = -1;  // the frame that pops nothing; -1 until the first press
    TavixEngine::Event* m_Event = nullptr;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::GUIEventProbe)
