// UIFormProbe: listens to a form's two text inputs and its drop-down menu and logs, with the frame, every text a
// field's TextChangedHandlers hands over that differs from the last one it logged, each selection shown, and each
// change of a field's editing state.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {
struct sp2dUIDropDownMenu;
struct sp2dUITextInput;
} // namespace game

namespace e2e_scripts {

struct UIFormProbe : TavixEngine::MonoBehaviour {
    game::sp2dUITextInput* m_Name = nullptr;
    game::sp2dUITextInput* m_Pass = nullptr;
    game::sp2dUIDropDownMenu* m_Menu = nullptr;
    float m_FrameSeconds = 0.05f;  // the run's frame clock, to number frames from the unscaled time
    ravlex::String* lastName = nullptr;
    ravlex::String* lastPass = nullptr;
    bool nameEditing = false;
    bool passEditing = false;

    // Joins before the menu and the fields wake, so the wake's selection is heard too.
    void Awake();
    void Update();

    void NameChanged(game::sp2dUITextInput* field);
    void PassChanged(game::sp2dUITextInput* field);
    void SelectionShown();

private:
    int32_t Frame();
    void Log(const char* what, ravlex::String* detail);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::UIFormProbe)
