// sp2dUIMultiStateToggleButton: steps through a row of state objects on its item's click (or down), showing only
// the one at the index; the index equal to the count shows none.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

namespace game {

struct sp2dUIMultiStateToggleButton;
using sp2dUIMultiStateHandler = ravlex::ActionOf<sp2dUIMultiStateToggleButton*>;

struct sp2dUIMultiStateToggleButton : sp2dUIBaseItemControl {
    sp2dUIMultiStateToggleButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIMultiStateToggleButton, sp2dUIBaseItemControl)

    ravlex::ArrayOf<TavixEngine::GameObject*>* stateObjects = nullptr;
    bool advanceOnPress = false;  // read at enable and at disable: keep it while enabled
    int32_t index = 0;
    sp2dUIMultiStateHandler* StateChangedHandlers = nullptr;  // on each change of index

    void OnEnable();
    void OnDisable();
    void Start() { ShowState(); }

    // Clamped to 0 .. the count.
    void SetIndex(int32_t value);
    int32_t GetIndex() { return index; }
    void Advance();
    void ShowState();

private:
    int32_t StateCount();
    void Subscribe(bool add);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIMultiStateToggleButton)
