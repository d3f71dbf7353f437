// ShuffleBag: the draws of a cycle swap each drawn copy behind the cursor.
#include "game/services/ShuffleBag.h"

#include "scripting/script/Random.h"

#include <cmath>

namespace game {

ShuffleBag::ShuffleBag(int32_t count)
{
    data = ravlex::New<ravlex::List<int32_t>>(count);
    cursor = -1;
    for (int32_t i = 0; i < count; ++i)
        Add(i, 1.0f);
}

void ShuffleBag::Add(int32_t item, float amount)
{
    // A number that is no count (NaN, beyond the integers) adds nothing rather than an undefined number of copies.
    const int32_t copies = amount >= 1.0f && amount < 2147483648.0f ? static_cast<int32_t>(std::trunc(amount)) : 0;
    for (int32_t i = 0; i < copies; ++i)
        data->Add(item);
    cursor = Size() - 1;
}

int32_t ShuffleBag::Next()
{
    return NextOfCycle(data, cursor, currentItem,
                       [](int32_t below) { return TavixEngine::Random::RandomRangeInt(0, below); });
}

int32_t ShuffleBag::Size()
{
    return data->Count();
}

int32_t ShuffleBag::Capacity()
{
    return data->Capacity();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ShuffleBag, "Assembly-CSharp.dll", "TavixGame", "ShuffleBag")
{
    RAVLEX_FIELDS(data, currentItem, cursor);
    RAVLEX_METHODS(Add, Next, Size, Capacity);
}
