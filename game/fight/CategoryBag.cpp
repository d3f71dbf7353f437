// CategoryBag: each draw swaps the drawn ticket behind the cursor; the last one of a cycle is always at position 0.
#include "game/fight/CategoryBag.h"

#include "game/services/ShuffleBag.h"

#include "scripting/script/Random.h"

#include <cmath>

namespace game {

CategoryBag::CategoryBag(int32_t capacity) : items(ravlex::New<ravlex::List<int32_t>>(capacity)) {}

void CategoryBag::Add(int32_t item, float amount)
{
    // A number that is no count (NaN, beyond the integers) adds nothing rather than an undefined number of copies.
    const int32_t copies = amount >= 1.0f && amount < 2147483648.0f ? static_cast<int32_t>(std::trunc(amount)) : 0;
    for (int32_t i = 0; i < copies; ++i)
        items->Add(item);
    cursor = Count() - 1;
}

int32_t CategoryBag::Next()
{
    return NextOfCycle(items, cursor, current,
                       [](int32_t below) { return TavixEngine::Random::RandomRangeInt(0, below); });
}

int32_t CategoryBag::Count()
{
    return items->Count();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::CategoryBag, "Assembly-CSharp.dll", "TavixGame", "CategoryBag")
{
    RAVLEX_FIELDS(items, current, cursor);
    RAVLEX_METHODS(Add, Next, Count);
}
