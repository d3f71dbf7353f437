// HierarchyWalk: depth-first walks over a game object and the game objects below it, without recursion.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"
#include "core/MemoryLabels.h"
#include "object/GameObject.h"
#include "object/Transform.h"

// Visits the root and the game objects below it through their transforms, depth first in child order, as a
// recursive walk would: enter(gameObject) runs on the way down and returns whether the game object is walked
// (false: neither its children nor leave); leave(gameObject) runs once its children are done. A child without a
// game object is skipped with its subtree. Each transform's child list is read again as the walk reaches each
// child, so what the callbacks change is seen where a recursive walk would see it. The path is an explicit stack,
// so the depth of a hierarchy is bounded by memory, not by the thread's stack.
//
// The walk keeps pointers to the game objects on its path and to their transforms: the callbacks must not be able to
// destroy those. The activation and destroy walks mark each game object on entry, which refuses its destruction
// and the removal of its components until it is left.
template <class Enter, class Leave>
void WalkGameObjectHierarchy(GameObject& root, Enter&& enter, Leave&& leave)
{
    struct Frame
    {
        GameObject* gameObject;
        Transform* transform;
        int32_t nextChild;
    };
    LabeledArray<Frame> path(kMemTempAlloc);
    const auto visit = [&](GameObject& gameObject) {
        if (enter(gameObject))
            path.PushBack({&gameObject, gameObject.FindTransform(), 0});
    };
    visit(root);
    while (!path.Empty())
    {
        Frame& top = path.Back();
        if (top.transform != nullptr && top.nextChild < top.transform->GetChildCount())
        {
            Transform* child = top.transform->GetChildAt(top.nextChild++);
            // May grow the path: top is not used after this.
            if (GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr)
                visit(*childObject);
            continue;
        }
        GameObject* finished = top.gameObject;
        path.ResizeDown(path.Size() - 1);
        leave(*finished);
    }
}
