// sp2dUIUpDownButton: shows one object while its item is held down and another while it is up; and the form that
// also shows a hover object and announces when it lights up or goes dark.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

namespace game {

struct sp2dUIUpDownButton : sp2dUIBaseItemControl {
    sp2dUIUpDownButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIUpDownButton, sp2dUIBaseItemControl)

    TavixEngine::GameObject* upStateObject = nullptr;
    TavixEngine::GameObject* downStateObject = nullptr;
    bool useReleaseForUp = false;  // read at enable and at disable: keep it while enabled
    bool isDown = false;

    void OnEnable();
    void OnDisable();
    void Start() { ShowState(); }

    bool GetUseReleaseForUp() { return useReleaseForUp; }
    void SetUseReleaseForUp(bool value) { useReleaseForUp = value; }
    void OnDown();
    void OnUp();
    void ShowState();
};

struct sp2dUIUpDownHoverButton;
using sp2dUIUpDownHoverHandler = ravlex::ActionOf<sp2dUIUpDownHoverButton*>;

struct sp2dUIUpDownHoverButton : sp2dUIBaseItemControl {
    sp2dUIUpDownHoverButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIUpDownHoverButton, sp2dUIBaseItemControl)

    TavixEngine::GameObject* upStateObject = nullptr;
    TavixEngine::GameObject* downStateObject = nullptr;
    TavixEngine::GameObject* hoverStateObject = nullptr;  // may be the down object: lit while down or hovered
    bool useReleaseForUp = false;
    bool isDown = false;
    bool isHover = false;
    sp2dUIUpDownHoverHandler* OverChangedHandlers = nullptr;

    void OnEnable();
    void OnDisable();
    void Start() { ShowState(); }

    bool GetUseReleaseForUp() { return useReleaseForUp; }
    void SetUseReleaseForUp(bool value) { useReleaseForUp = value; }
    bool IsOver() { return isDown || isHover; }
    // From outside (a menu lighting an entry): true hovers, false clears down and hover; it announces even when
    // IsOver keeps its value.
    void SetOver(bool value);
    void OnDown();
    void OnUp();
    void OnHoverOver();
    void OnHoverOut();
    void ShowState();

private:
    void Announce();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIUpDownButton)
RAVLEX_DECLARE_CLASS(game::sp2dUIUpDownHoverButton)
