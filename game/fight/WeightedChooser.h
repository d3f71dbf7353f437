// WeightedChooser: draws a pickup category 0 to 7 from eight weights, from a bag of tickets or by thresholds on one
// uniform draw (8 meaning no category).
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct XmlNode;
}

namespace game {

struct CategoryBag;

inline constexpr int32_t kChooserCategoryCount = 8;
inline constexpr int32_t kChooserNoCategory = 8;

struct WeightedChooser : ravlex::Object {
    WeightedChooser() = default;
    // The seven weights of categories 0 to 6 (category 7 weighs 0). With useBag the bag holds each category's
    // weight in tickets; otherwise the weights become running sums and the eighth the total.
    WeightedChooser(int32_t useBag, float w0, float w1, float w2, float w3, float w4, float w5, float w6);
    RAVLEX_STAMP_CONSTRUCTOR(WeightedChooser, ravlex::Object)

    ravlex::ArrayOf<float>* weights = nullptr;  // 8 entries
    int32_t useBag = 0;                         // 1: draw from bag; 0: thresholds
    CategoryBag* bag = nullptr;                 // built when useBag is set

    void FillBag(int32_t capacity);
    int32_t Next();
    int32_t PickByThreshold();
    // The first seven attributes of the element by position, as a threshold chooser; fewer, or one that is no
    // number, raise.
    static WeightedChooser* FromXml(ravlex::XmlNode* node);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::WeightedChooser)
