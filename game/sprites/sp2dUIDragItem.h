// sp2dUIDragItem: moves its object with the pointer while its item is held, keeping the offset it had to the
// pointer at the press.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct sp2dUIDragItem : sp2dUIBaseItemControl {
    sp2dUIDragItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIDragItem, sp2dUIBaseItemControl)

    TavixEngine::Vector3 dragOffset{};  // world: the object's position minus the pointer's point at the press
    bool dragging = false;              // FollowPointer is on the manager's frame event

    void OnEnable();
    void OnDisable();

    void HandleDown();
    void HandleRelease();
    void FollowPointer();

private:
    TavixEngine::Vector3 PointerPoint();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIDragItem)
