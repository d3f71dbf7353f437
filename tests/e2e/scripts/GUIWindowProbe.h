// GUIWindowProbe: a test script component that, in every OnGUI, calls the native button and opens one window over
// part of it through the GUI's internal calls, each with a style and rectangle from its stored fields. A click of
// the button logs "GUIWindow: click".
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct GUIWindowProbe : TavixEngine::MonoBehaviour {
    TavixEngine::GUIStyle* m_ButtonStyle = nullptr;
    TavixEngine::GUIStyle* m_WindowStyle = nullptr;
    float m_ButtonX = 0, m_ButtonY = 0, m_ButtonWidth = 0, m_ButtonHeight = 0;
    float m_WindowX = 0, m_WindowY = 0, m_WindowWidth = 0, m_WindowHeight = 0;
    int32_t m_WindowID = 0;

    void OnGUI();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::GUIWindowProbe)
