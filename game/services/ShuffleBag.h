// ShuffleBag: a random source of integers that hands out every stored copy once per cycle before any repeats,
// drawing from the engine's integer range.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

// The cyclic draw every bag of copies makes: with the cursor below 1 the cycle starts again and its last draw is the
// copy at position 0; otherwise the copy at a drawn position in [0, cursor) is swapped behind the cursor. Raises the
// list's index error on an empty list.
template <class T, class DrawBelow>
T NextOfCycle(ravlex::List<T>* items, int32_t& cursor, T& current, DrawBelow drawBelow)
{
    if (cursor < 1) {
        cursor = items->Count() - 1;
        current = items->get_Item(0);
        return current;
    }
    const int32_t index = drawBelow(cursor);
    current = items->get_Item(index);
    items->set_Item(index, items->get_Item(cursor));
    items->set_Item(cursor, current);
    --cursor;
    return current;
}

struct ShuffleBag : ravlex::Object {
    ravlex::List<int32_t>* data = nullptr;  // the stored copies; the undrawn part of a cycle is [0, cursor]
    int32_t currentItem = 0;                // the last draw
    int32_t cursor = -1;                    // the last undrawn position; -1 while new and empty

    ShuffleBag() : ShuffleBag(0) {}
    // One copy of each of 0 to count - 1, the list's capacity count.
    explicit ShuffleBag(int32_t count);
    RAVLEX_STAMP_CONSTRUCTOR(ShuffleBag, ravlex::Object)

    // Appends the amount (truncated toward zero) of copies and starts a new cycle over every copy.
    void Add(int32_t item, float amount);
    // Raises the list's index error on an empty bag, the cursor left at -1.
    int32_t Next();
    int32_t Size();
    int32_t Capacity();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ShuffleBag)
