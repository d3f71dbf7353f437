// sp2dUIToggleButton: an on/off switch on its item's click (or down), showing an on and an off object; a member of
// a toggle group cannot switch itself off. sp2dUIToggleControl is the same switch under another class name.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

namespace game {

struct sp2dUIToggleButton;
using sp2dUIToggleHandler = ravlex::ActionOf<sp2dUIToggleButton*>;

struct sp2dUIToggleButton : sp2dUIBaseItemControl {
    sp2dUIToggleButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIToggleButton, sp2dUIBaseItemControl)

    TavixEngine::GameObject* offStateObject = nullptr;
    TavixEngine::GameObject* onStateObject = nullptr;
    bool toggleOnPress = false;  // read at enable and at disable: keep it while enabled
    bool isOn = true;
    bool inGroup = false;
    sp2dUIToggleHandler* ToggleHandlers = nullptr;  // on each change of isOn

    void OnEnable();
    void OnDisable();
    void Start() { ShowState(); }

    void SetOn(bool value);
    bool GetIsOn() { return isOn; }
    bool GetInGroup() { return inGroup; }
    void SetInGroup(bool value) { inGroup = value; }
    void Toggle();
    void ShowState();
    void AddToggleHandlers(sp2dUIToggleHandler* handler);
    void RemoveToggleHandlers(sp2dUIToggleHandler* handler);

private:
    void Subscribe(bool add);
};

struct sp2dUIToggleControl : sp2dUIToggleButton {
    sp2dUIToggleControl() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIToggleControl, sp2dUIToggleButton)
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIToggleButton)
RAVLEX_DECLARE_CLASS(game::sp2dUIToggleControl)
