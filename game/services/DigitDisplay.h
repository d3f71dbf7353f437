// DigitDisplay: shows a number with one animated sprite per digit, the ones on the rightmost sprite; each sprite's
// clip holds the frames of the digits 0 to 9.
#pragma once

#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

struct DigitDisplay : TavixEngine::MonoBehaviour {
    DigitDisplay();
    RAVLEX_STAMP_CONSTRUCTOR(DigitDisplay, TavixEngine::MonoBehaviour)

    ravlex::List<sp2dAnimatedSprite*>* digits = nullptr;  // the ones first

    void Start() { CollectDigits(); }

    // When no digit is known yet: every animated sprite of the object and below it, ordered by x from right to
    // left, so the first shows the ones.
    void CollectDigits();
    // The lowest digits of the value, one a sprite; sprites past its length show 0.
    void ShowNumber(int64_t value);
    // The digit comparer: larger x first.
    static int32_t CompareDigits(ravlex::Object* unused, sp2dAnimatedSprite* a, sp2dAnimatedSprite* b);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DigitDisplay)
