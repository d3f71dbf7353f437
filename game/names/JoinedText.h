// JoinedText: a text followed by another, made at compile time, so a prefix or path made of the registry's texts
// cannot drift from its parts; the tween engine's keys are joined the same way.
#pragma once

#include <cstddef>

namespace game::names {

template <size_t A, size_t B>
struct JoinedText {
    char text[A + B - 1] = {};
    constexpr JoinedText(const char (&first)[A], const char (&second)[B])
    {
        for (size_t i = 0; i + 1 < A; ++i)
            text[i] = first[i];
        for (size_t i = 0; i < B; ++i)
            text[A - 1 + i] = second[i];
    }
};

} // namespace game::names
