// OnGUIProbe: test script components of the GUI dispatch. OnGUIProbe logs "OnGUI: type T at (x, y)" for every
// OnGUI call, the type and pointer as Event.current reads them. GUIMouseUser uses every press its OnGUI sees, so
// the GUI takes the mouse from the pointer messages of GUI elements.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct OnGUIProbe : TavixEngine::MonoBehaviour {
    void OnGUI();
};

struct GUIMouseUser : TavixEngine::MonoBehaviour {
    void OnGUI();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::OnGUIProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::GUIMouseUser)
