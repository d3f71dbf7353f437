// The weighted chooser and its category bag: the bag's tickets per weight over whole cycles whatever the draws, the
// thresholds of one uniform draw with their ends, the reader of seven weights, and amounts that are no counts.
#include "game/fight/CategoryBag.h"
#include "game/fight/WeightedChooser.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The engine's draws, answered by the test.
std::function<int32_t(int32_t, int32_t)>& ChooserRangeAnswer()
{
    static std::function<int32_t(int32_t, int32_t)> answer;
    return answer;
}
float& ChooserValueAnswer()
{
    static float value = 0;
    return value;
}
int32_t ChooserAnswerRange(int32_t min, int32_t max)
{
    return ChooserRangeAnswer()(min, max);
}
float ChooserAnswerValue()
{
    return ChooserValueAnswer();
}

class WeightedChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            ravlex::RegisterInternalCall<int32_t(int32_t, int32_t)>(
                "TavixEngine.Random::RandomRangeInt(System.Int32,System.Int32)", &ChooserAnswerRange);
            ravlex::RegisterInternalCall<float()>("TavixEngine.Random::get_value()", &ChooserAnswerValue);
            return true;
        }();
        (void)registered;
        ChooserRangeAnswer() = [](int32_t min, int32_t) { return min; };
    }
};

std::map<int32_t, int32_t> DrawCounts(game::WeightedChooser* chooser, int32_t draws)
{
    std::map<int32_t, int32_t> counts;
    for (int32_t i = 0; i < draws; ++i)
        ++counts[chooser->Next()];
    return counts;
}

TEST_F(WeightedChooserTest, TheSpawnersBagYieldsEachCategoryItsWeightPerCycle)
{
    // The spawner's weights: 200 + 2 + 2 + 1 + 3 + 4 = 212 tickets, categories 6 and 7 none.
    const std::map<int32_t, int32_t> expected = {{0, 200}, {1, 2}, {2, 2}, {3, 1}, {4, 3}, {5, 4}};
    const std::vector<std::function<int32_t(int32_t, int32_t)>> sources = {
        [](int32_t min, int32_t) { return min; },
        [](int32_t, int32_t max) { return max - 1; },
        [state = uint32_t{12345}](int32_t min, int32_t max) mutable {
            state = state * 1103515245u + 12345u;
            return min + static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(max - min));
        },
    };
    for (size_t s = 0; s < sources.size(); ++s) {
        SCOPED_TRACE("source " + std::to_string(s));
        ChooserRangeAnswer() = sources[s];
        auto* chooser = ravlex::New<game::WeightedChooser>(1, 200.0f, 2.0f, 2.0f, 1.0f, 3.0f, 4.0f, 0.0f);
        EXPECT_EQ(chooser->bag->Count(), 212);
        EXPECT_EQ(DrawCounts(chooser, 212), expected);
        EXPECT_EQ(DrawCounts(chooser, 212), expected);  // the next cycle too
    }
}

TEST_F(WeightedChooserTest, ThresholdsAreRunningSumsOfOneUniformDraw)
{
    auto* chooser = ravlex::New<game::WeightedChooser>(0, 0.4f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f);
    // The running sums in single precision, the eighth the total.
    float sums[8];
    const float weights[] = {0.4f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    sums[0] = weights[0] - 0.0f;
    for (int i = 1; i < 7; ++i)
        sums[i] = sums[i - 1] + weights[i];
    sums[7] = 0.0f + sums[6];
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(chooser->weights->Elements()[i], sums[i]) << i;

    struct Draw {
        float value;
        int32_t category;
    };
    const Draw draws[] = {
        {0.0f, 0}, {0.39f, 0}, {sums[0], 1}, {0.45f, 1}, {sums[1], 2}, {0.75f, 4}, {sums[5], 6}, {0.99f, 6},
        {sums[7], 7},  // only a draw equal to the total reaches the eighth
    };
    for (const Draw& draw : draws) {
        SCOPED_TRACE(draw.value);
        ChooserValueAnswer() = draw.value;
        EXPECT_EQ(chooser->Next(), draw.category);
    }
    // Weights summing below 1 leave the rest of the range to no category.
    auto* short_ = ravlex::New<game::WeightedChooser>(0, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    ChooserValueAnswer() = 0.25f;
    EXPECT_EQ(short_->Next(), 1);
    ChooserValueAnswer() = 0.2f + 0.1f;
    EXPECT_EQ(short_->Next(), 7);
    ChooserValueAnswer() = 0.5f;
    EXPECT_EQ(short_->Next(), game::kChooserNoCategory);
}

TEST_F(WeightedChooserTest, ReadsSevenWeightsByPosition)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew("<c z='0.5' y='0.25' x='0' w='0' v='0' u='0' t='0.25' s='99'/>"));
    game::WeightedChooser* chooser = game::WeightedChooser::FromXml(document->FirstChild());
    EXPECT_EQ(chooser->useBag, 0);
    EXPECT_EQ(chooser->bag, nullptr);
    EXPECT_EQ(chooser->weights->Elements()[0], 0.5f);
    EXPECT_EQ(chooser->weights->Elements()[1], 0.75f);
    EXPECT_EQ(chooser->weights->Elements()[6], 1.0f);
    EXPECT_EQ(chooser->weights->Elements()[7], 1.0f);  // the eighth attribute is not read

    const struct {
        const char* xml;
        const char* raised;
    } bad[] = {
        {"<c a='1' b='1' c='1' d='1' e='1' f='1'/>", "System.IndexOutOfRangeException"},
        {"<c a='1' b='1' c='many' d='1' e='1' f='1' g='1'/>", "System.FormatException"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.xml);
        document->LoadXml(ravlex::StringNew(c.xml));
        std::string raised = "nothing";
        try {
            game::WeightedChooser::FromXml(document->FirstChild());
        } catch (const ravlex::ScriptException& error) {
            raised = error.Get()->GetClass()->FullName();
        }
        EXPECT_EQ(raised, c.raised);
    }
}

TEST_F(WeightedChooserTest, ABagAddsWholeCopiesAndNothingForAmountsThatAreNoCounts)
{
    auto* bag = ravlex::New<game::CategoryBag>(4);
    EXPECT_EQ(bag->cursor, -1);
    bag->Add(3, 2.9f);
    EXPECT_EQ(bag->Count(), 2);
    EXPECT_EQ(bag->cursor, 1);
    bag->Add(5, 0.99f);
    bag->Add(5, -4.0f);
    bag->Add(5, NAN);
    bag->Add(5, 1e20f);
    EXPECT_EQ(bag->Count(), 2);
    bag->Add(6, 1.0f);
    EXPECT_EQ(bag->Count(), 3);
    // Drawing the first position each time: 3 swaps behind the cursor, then 6, then the last one at position 0.
    EXPECT_EQ(bag->Next(), 3);
    EXPECT_EQ(bag->Next(), 6);
    EXPECT_EQ(bag->Next(), 3);
    EXPECT_EQ(bag->current, 3);
    EXPECT_EQ(bag->cursor, 2);
    // A chooser whose weights are no count has an empty bag.
    auto* chooser = ravlex::New<game::WeightedChooser>(1, NAN, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(chooser->bag->Count(), 0);
}

} // namespace
