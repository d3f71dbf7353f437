// sp2dUIHoverItem: shows one object while its item is hovered and another while it is not.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

namespace game {

struct sp2dUIHoverItem;
using sp2dUIHoverItemHandler = ravlex::ActionOf<sp2dUIHoverItem*>;

struct sp2dUIHoverItem : sp2dUIBaseItemControl {
    sp2dUIHoverItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIHoverItem, sp2dUIBaseItemControl)

    TavixEngine::GameObject* outStateObject = nullptr;
    TavixEngine::GameObject* overStateObject = nullptr;
    bool isOver = false;
    sp2dUIHoverItemHandler* OverChangedHandlers = nullptr;  // on each change of isOver

    void OnEnable();
    void OnDisable();
    void Start();

    // Also driven from outside (the scrollbar's arrows); the same value changes nothing.
    void SetOver(bool value);
    bool GetIsOver() { return isOver; }
    void ShowState();

private:
    void Subscribe(bool add);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIHoverItem)
