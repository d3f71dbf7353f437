// GUILayoutProbe: a test script component that draws, in every OnGUI, with the skin stored in its field: a window
// laid out automatically with a column of two buttons ("A" and "B"), a horizontal slider at an explicit
// rectangle, and a fixed area holding a scroll area with a column of four buttons taller than it. A click of the
// window's second button logs "GUILayout: click B"; each change of the slider's value logs "GUILayout: slider V";
// each change of the scroll position logs "GUILayout: scroll X Y".
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GUISkin;
} // namespace TavixEngine

namespace e2e_scripts {

struct GUILayoutProbe : TavixEngine::MonoBehaviour {
    TavixEngine::GUISkin* m_Skin = nullptr;
    int32_t m_WindowID = 0;
    TavixEngine::Rect m_WindowRect;
    TavixEngine::Rect m_SliderRect;
    float m_SliderStart = 0;
    float m_SliderEnd = 0;
    float m_SliderValue = 0;
    TavixEngine::Rect m_AreaRect;
    TavixEngine::Vector2 m_Scroll{0, 0};

    void OnGUI();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::GUILayoutProbe)
