// Tests of the statistics' value rules: folding submitted values by type, the none cases, the defaults, and the
// dirty and unknown records.
#include "publisher_sdk/PelkStatistic.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
using pelk::PelkStatistic;
using StatValue = std::optional<int64_t>;
using StatType = std::optional<std::string>;
// Signed 64-bit overflow is undefined in C++, so both ends of the range serve as inputs of the
// "Add" cases below. The upper end is also what a "Min" statistic defaults to.
constexpr int64_t kStatMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kStatMin = std::numeric_limits<int64_t>::min();

TEST(PelkStatisticRules, SubmittedValuesFoldByTheirType)
{
    // `submits` and `values` run in parallel: the loop indexes `values` by the position in
    // `submits`, so both lists of a case need the same length.
    struct Case
    {
        const char* type;
        std::vector<int64_t> submits;
        std::vector<int64_t> values;  // the value after each submit, folded from none
    };
    // Types match without regard to case. "Add" stops at the ends of the range instead of
    // wrapping: the largest value plus 1 stays the largest, the smallest minus 1 the smallest.
    const Case cases[] = {
        {"Max", {10, 7, 12}, {10, 10, 12}},
        {"Min", {5, 8, 3}, {5, 5, 3}},
        {"Add", {3, 4}, {3, 7}},
        {"Add", {-5, 2}, {-5, -3}},
        {"Replace", {5, 5, 3}, {5, 5, 3}},
        {"Replace", {4, 9, 4}, {4, 9, 4}},
        {"max", {1, 3, 2}, {1, 3, 3}},
        {"MIN", {9, 4, 6}, {9, 4, 4}},
        {"Sum", {2, 1, 6}, {2, 2, 6}},  // an unknown type folds as "Max"
        {"Add", {kStatMax, 1}, {kStatMax, kStatMax}},
        {"Add", {kStatMin, -1}, {kStatMin, kStatMin}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.submits.size()) + " submits from " +
                     std::to_string(c.submits[0]));
        // Each case starts from none, so the first submit becomes the value under any type: even
        // "Min" with 5 gives 5, not a comparison with a default.
        StatValue value;
        for (size_t i = 0; i < c.submits.size(); ++i)
        {
            value = PelkStatistic::update(value, c.submits[i], std::string(c.type));
            EXPECT_EQ(value, StatValue(c.values[i])) << "after submit " << i;
        }
    }
}

TEST(PelkStatisticRules, BetterThanAndUpdateWithNoneInEachArgument)
{
    // `better` and `updated` are separate expectations, because `update` does not simply follow
    // `betterThan`: "Add" of 4 and 1 is not better, yet updates to 5.
    struct Case
    {
        const char* name;
        StatValue oldValue;
        StatValue newValue;
        StatType type;
        bool better;
        StatValue updated;
    };
    // A missing new value or a missing type keeps the old value, even when that is none. Equal
    // values are not better under "Min" or "Replace".
    const Case cases[] = {
        {"no old value", std::nullopt, 4, "Max", true, 4},
        {"no old value, Min", std::nullopt, 4, "Min", true, 4},
        {"no new value", 4, std::nullopt, "Max", false, 4},
        {"no type", 4, 9, std::nullopt, false, 4},
        {"no old value and no type", std::nullopt, 9, std::nullopt, false, std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
        {"Max, smaller", 4, 3, "Max", false, 4},
        {"Min, larger", 4, 5, "Min", false, 4},
        {"Min, equal", 4, 4, "Min", false, 4},
        {"Replace, equal", 4, 4, "Replace", false, 4},
        {"Replace, smaller", 4, 1, "replace", true, 1},
        {"Add sums whatever betterThan says", 4, 1, "Add", false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PelkStatistic::betterThan(c.oldValue, c.newValue, c.type), c.better);
        EXPECT_EQ(PelkStatistic::update(c.oldValue, c.newValue, c.type), c.updated);
    }
}

TEST(PelkStatisticRules, OnlyMinDefaultsToTheLargestValue)
{
    EXPECT_EQ(PelkStatistic::defaultValue(std::string("Min")), kStatMax);
    EXPECT_EQ(PelkStatistic::defaultValue(std::string("min")), kStatMax);
    // "Minimum" shows that the whole type name has to match, not just its beginning. A missing
    // type gets 0 like the rest.
    for (const StatType& type : {StatType("Max"), StatType("Add"), StatType("Replace"), StatType("Minimum"), StatType()})
        EXPECT_EQ(PelkStatistic::defaultValue(type), 0) << type.value_or("none");
}

TEST(PelkStatisticRules, ARecordIsDirtyWhenTheServerLacksItsValue)
{
    struct Case
    {
        const char* name;
        // The cases fill this in order: statistic id, value, server value, whether a definition is
        // there, and its type.
        pelk::PelkStatisticRecordState record;
        bool dirty;
    };
    // With a value of 30, "Max" is dirty against 20 and "Min" against 40, while "Replace" is dirty
    // against any other number. "Add" ignores the server value: an amount of 7 is dirty even
    // beside 100, and 0 is not.
    const Case cases[] = {
        {"Max, no server value", {12, 30, std::nullopt, true, "Max"}, true},
        {"Max, server behind", {12, 30, 20, true, "Max"}, true},
        {"Max, server ahead", {12, 30, 40, true, "Max"}, false},
        {"Max, server equal", {12, 30, 30, true, "Max"}, false},
        {"Min, no server value", {12, 30, std::nullopt, true, "Min"}, true},
        {"Min, server behind", {12, 30, 40, true, "Min"}, true},
        {"Min, server ahead", {12, 30, 20, true, "Min"}, false},
        {"Replace, no server value", {12, 30, std::nullopt, true, "Replace"}, true},
        {"Replace, server differs", {12, 30, 31, true, "Replace"}, true},
        {"Replace, server equal", {12, 30, 30, true, "Replace"}, false},
        {"Add, an amount", {13, 7, std::nullopt, true, "Add"}, true},
        {"Add, an amount and a server value", {13, 7, 100, true, "Add"}, true},
        {"Add, nothing left", {13, 0, 100, true, "Add"}, false},
        {"unknown statistic", {std::nullopt, 30, std::nullopt, true, "Max"}, false},
        {"no definition", {12, 30, std::nullopt, false, std::nullopt}, false},
        {"no value", {12, std::nullopt, std::nullopt, true, "Max"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PelkStatistic::isDirty(c.record), c.dirty);
        // Only the missing id makes a statistic unknown; the case without a definition still has
        // the id 12 and is merely not dirty.
        EXPECT_EQ(PelkStatistic::hasUnknownStatistic(c.record), !c.record.statisticId.has_value());
    }
}
}
