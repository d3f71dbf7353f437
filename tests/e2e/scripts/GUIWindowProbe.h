// GUIWindowProbe: a test script component that, in every OnGUI, calls the native button and opens one window over
// part of it through the GUI's internal calls, each with a style and rectangle from its stored fields. A click of
// the button logs "GUIWindow: click". Inside a pushed clip it draws a panel (a label with no content, so only its
// style's background shows) that reaches past the clip, and outside it a label whose size the style measures; the
// first drawing pass logs "GUIWindow: label size W H". The window's function logs "GUIWindow: window function ran
// for ID" on its first drawing call.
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
    TavixEngine::GUIStyle* m_PanelStyle = nullptr;
    float m_ClipX = 0, m_ClipY = 0, m_ClipWidth = 0, m_ClipHeight = 0;
    float m_PanelX = 0, m_PanelY = 0, m_PanelWidth = 0, m_PanelHeight = 0;  // inside the clip
    TavixEngine::GUIStyle* m_LabelStyle = nullptr;
    ravlex::String* m_LabelText = nullptr;
    float m_LabelX = 0, m_LabelY = 0, m_LabelWidth = 0, m_LabelHeight = 0;
    bool m_SizeLogged = false;
    bool m_WindowRan = false;
    TavixEngine::GUIStyle* m_HoverStyle = nullptr;
    float m_HoverX = 0, m_HoverY = 0, m_HoverWidth = 0, m_HoverHeight = 0;

    void OnGUI();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::GUIWindowProbe)
