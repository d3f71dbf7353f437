// DepthSorter: gives every registered item its z from its place in the sorted list, lower on the screen in front,
// with room in front of the boss; DepthComparer: the order, by sort key and, for equal keys, by x.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

struct DepthSortItem;

struct DepthComparer : ravlex::Object {
    int32_t Compare(DepthSortItem* a, DepthSortItem* b);
};

struct DepthSorter : TavixEngine::MonoBehaviour {
    DepthSorter();
    RAVLEX_STAMP_CONSTRUCTOR(DepthSorter, TavixEngine::MonoBehaviour)

    ravlex::List<DepthSortItem*>* items = nullptr;  // the registered items, sorted by the last Resort

    void Start() { Resort(); }

    void Add(DepthSortItem* item);
    void Remove(DepthSortItem* item);
    void Resort();
    void Clear();

    // The depth walk starts here and steps back this far for the boss and again past it.
    static constexpr float kStartDepth = 150;
    static constexpr float kBossRoom = 130;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DepthComparer)
RAVLEX_DECLARE_CLASS(game::DepthSorter)
