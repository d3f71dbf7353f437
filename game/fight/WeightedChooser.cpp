// WeightedChooser: the bag's tickets and the thresholds of one uniform draw.
#include "game/fight/WeightedChooser.h"

#include "game/fight/CategoryBag.h"

#include "scripting/script/Random.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

WeightedChooser::WeightedChooser(int32_t useBag, float w0, float w1, float w2, float w3, float w4, float w5, float w6)
    : weights(ravlex::NewArray<float>(kChooserCategoryCount)), useBag(useBag)
{
    float* w = weights->Elements();
    const float given[] = {w0, w1, w2, w3, w4, w5, w6};
    // The eighth entry is not given by the caller and keeps the array's initial 0.
    for (int32_t i = 0; i < 7; ++i)
        w[i] = given[i];
    if (useBag != 0) {
        // A total that is no count (NaN, beyond the integers) gives an empty bag.
        const float total = w0 + w1 + w2 + w3 + w4 + w5 + w6;
        // Fractions of the total are cut: 3, 2 and 1.5 sum to 6.5 and give a capacity of 6. The
        // range is tested before the cast because converting an outside value is undefined in C++.
        FillBag(total >= 1.0f && total < 2147483648.0f ? static_cast<int32_t>(total) : 0);
        // Leaves before the summing below, so in bag mode weights keeps the single weights that
        // FillBag reads.
        return;
    }
    w[0] = w[0] - w[7];
    for (int32_t i = 1; i < 7; ++i)
        w[i] = w[i - 1] + w[i];
    w[7] = w[7] + w[6];
}

void WeightedChooser::FillBag(int32_t capacity)
{
    bag = ravlex::New<CategoryBag>(capacity > 0 ? capacity : 0);
    for (int32_t i = 0; i < kChooserCategoryCount; ++i)
        bag->Add(i, weights->Elements()[i]);
}

int32_t WeightedChooser::Next()
{
    return useBag != 0 ? ravlex::NullCheck(bag)->Next() : PickByThreshold();
}

// Weights 0.5, 0.2 and 0.1 with the rest 0 are stored as 0.5, 0.7, 0.8 and then 0.8 throughout: a
// draw of 0.6 gives category 1, one of 0.9 gives no category. The strict comparison keeps a
// category of weight 0 from being picked, as its sum equals the one before.
int32_t WeightedChooser::PickByThreshold()
{
    const float x = TavixEngine::Random::get_value();
    const float* w = weights->Elements();
    for (int32_t i = 0; i < 7; ++i)
        if (x < w[i])
            return i;
    return x <= w[7] ? 7 : kChooserNoCategory;
}

WeightedChooser* WeightedChooser::FromXml(ravlex::XmlNode* node)
{
    ravlex::XmlAttributeCollection* attributes = ravlex::NullCheck(ravlex::NullCheck(node)->Attributes());
    float w[7];
    for (int32_t i = 0; i < 7; ++i)
        w[i] = ravlex::SingleParse(attributes->get_Item(i)->Value());
    return ravlex::New<WeightedChooser>(0, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::WeightedChooser, "Assembly-CSharp.dll", "TavixGame", "WeightedChooser")
{
    RAVLEX_FIELDS(weights, useBag, bag);
    RAVLEX_METHODS(FillBag, Next, PickByThreshold, FromXml);
}
