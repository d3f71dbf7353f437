// GUIButtonProbe: a test script component whose OnGUI draws one button in its stored style at m_Rect and one in
// the skin's button style at m_SkinRect, both showing m_Label, and logs "GUIButton: styled click" or
// "GUIButton: skin click" for every click.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct GUIStyle;
}

namespace e2e_scripts {

struct GUIButtonProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Rect m_Rect;
    TavixEngine::Rect m_SkinRect;
    TavixEngine::GUIStyle* m_Style = nullptr;
    ravlex::String* m_Label = nullptr;

    void OnGUI();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::GUIButtonProbe)
