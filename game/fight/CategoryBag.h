// CategoryBag: pickup category tickets drawn without repeats until every ticket of a cycle is out.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

struct CategoryBag : ravlex::Object {
    CategoryBag() : CategoryBag(0) {}
    // Empty, room for capacity tickets.
    explicit CategoryBag(int32_t capacity);
    RAVLEX_STAMP_CONSTRUCTOR(CategoryBag, ravlex::Object)

    ravlex::List<int32_t>* items = nullptr;  // the tickets; the undrawn part of a cycle is [0, cursor]
    int32_t current = 0;                     // the last draw
    int32_t cursor = -1;                     // the last undrawn position

    // Appends the amount (truncated) of copies of the item and starts a new cycle.
    void Add(int32_t item, float amount);
    // Raises the list's index error on an empty bag.
    int32_t Next();
    int32_t Count();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::CategoryBag)
