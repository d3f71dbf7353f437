// ArraySort: Array.Sort's fixed algorithm, its arguments and bounds, and arrays' index checks.
#include "kits/ravlex/ArraySort.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ravlex;

namespace {

ArrayOf<int32_t>* ArrayOfValues(const std::vector<int32_t>& values)
{
    ArrayOf<int32_t>* array = NewArray<int32_t>(static_cast<int32_t>(values.size()));
    std::copy(values.begin(), values.end(), array->Elements());
    return array;
}

std::vector<int32_t> ValuesOf(ArrayOf<int32_t>* array)
{
    return std::vector<int32_t>(array->begin(), array->end());
}

} // namespace

TEST(ArraySort, SortsEveryRangeSizeAndKeepsOneOrderForEqualKeys)
{
    // Sizes through the small-range paths (2, 3, insertion), quicksort and, for the sorted-descending
    // sawtooth input, deep partitions; each checked against a reference sort.
    for (int32_t length : {0, 1, 2, 3, 5, 16, 17, 40, 257, 1000}) {
        SCOPED_TRACE(length);
        std::vector<int32_t> values;
        uint32_t seed = 12345u + static_cast<uint32_t>(length);
        for (int32_t i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            values.push_back(static_cast<int32_t>((seed >> 16) % 50) - (i % 7 == 0 ? 1000 : 0));
        }
        ArrayOf<int32_t>* array = ArrayOfValues(values);
        ArraySort(array);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(ValuesOf(array), values);
    }

    // Equal keys: the algorithm is not stable but always ends in the same order. Elements are
    // key * 100 + original position, sorted by key only.
    std::vector<int32_t> tagged;
    const int32_t keys[] = {3, 1, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3};
    for (int32_t i = 0; i < 20; ++i)
        tagged.push_back(keys[i] * 100 + i);
    ArrayOf<int32_t>* byKey = ArrayOfValues(tagged);
    ArraySort(byKey, Comparison<int32_t>::Bind([](int32_t a, int32_t b) { return a / 100 - b / 100; }));
    // One partition round (median of 0, 9 and 19 is 300; it lands at 14), then insertion sort of each side.
    EXPECT_EQ(ValuesOf(byKey), (std::vector<int32_t>{109, 101, 103, 106, 118, 115, 112, 202, 217, 205, 208, 211, 214,
                                                     316, 300, 310, 307, 304, 313, 319}));
    List<int32_t>* list = New<List<int32_t>>();
    for (int32_t value : tagged)
        list->Add(value);
    list->Sort(Comparison<int32_t>::Bind([](int32_t a, int32_t b) { return a / 100 - b / 100; }));
    EXPECT_EQ(ValuesOf(list->ToArray()), ValuesOf(byKey)); // List.Sort is the same algorithm

    // Ranges of at most 16 use insertion sort, which keeps equal keys in their order.
    ArrayOf<int32_t>* small = ArrayOfValues({205, 101, 203, 102, 201});
    ArraySort(small, Comparison<int32_t>::Bind([](int32_t a, int32_t b) { return a / 100 - b / 100; }));
    EXPECT_EQ(ValuesOf(small), (std::vector<int32_t>{101, 102, 205, 203, 201}));
}

TEST(ArraySort, SelfContradictingComparisonStaysInsideTheArray)
{
    struct Case {
        const char* name;
        int32_t (*compare)(int32_t, int32_t);
    };
    const Case cases[] = {
        {"always less", [](int32_t, int32_t) { return -1; }},
        {"always greater", [](int32_t, int32_t) { return 1; }},
        {"by parity of the sum", [](int32_t a, int32_t b) { return (a + b) % 2 == 0 ? -1 : 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> values;
        for (int32_t i = 0; i < 300; ++i)
            values.push_back((i * 37) % 101);
        ArrayOf<int32_t>* array = ArrayOfValues(values);
        auto* comparison = Comparison<int32_t>::Bind([compare = c.compare](int32_t a, int32_t b) { return compare(a, b); });
        ArraySort(array, comparison);
        std::vector<int32_t> result = ValuesOf(array);
        std::sort(result.begin(), result.end());
        std::sort(values.begin(), values.end());
        EXPECT_EQ(result, values); // some order of the same elements
    }
}

TEST(ArraySort, ArgumentsAndIndexChecks)
{
    EXPECT_EQ(ravlex_test::RaisedBy([] { ArraySort<int32_t>(nullptr); }), "ArgumentNullException: Value cannot be null.");
    EXPECT_EQ(ravlex_test::RaisedBy([] { ArraySort(NewArray<int32_t>(4), -1, 2, nullptr); }),
              "ArgumentOutOfRangeException: Non-negative number required.");
    EXPECT_EQ(ravlex_test::RaisedBy([] { ArraySort(NewArray<int32_t>(4), 3, 2, nullptr); }),
              "ArgumentException: Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
    ArrayOf<int32_t>* part = ArrayOfValues({9, 8, 7, 6, 5});
    ArraySort(part, 1, 3, nullptr);
    EXPECT_EQ(ValuesOf(part), (std::vector<int32_t>{9, 6, 7, 8, 5}));
    ArrayOf<float>* floats = NewArray<float>(3);
    floats->Elements()[0] = 1.0f;
    floats->Elements()[1] = __builtin_nanf("");
    floats->Elements()[2] = -1.0f;
    ArraySort(floats);
    EXPECT_TRUE(floats->Elements()[0] != floats->Elements()[0]); // NaN sorts first
    EXPECT_EQ(floats->Elements()[1], -1.0f);

    // Element access is checked: an index outside the array raises, never reads past it.
    struct IndexCase {
        int32_t length;
        int32_t index;
    };
    const IndexCase outside[] = {{0, 0}, {3, -1}, {3, 3}, {3, INT32_MIN}, {3, INT32_MAX}};
    for (const IndexCase& c : outside) {
        SCOPED_TRACE(c.index);
        ArrayOf<int32_t>* array = NewArray<int32_t>(c.length);
        try {
            (*array)[c.index] = 1;
            ADD_FAILURE() << "no exception";
        } catch (const ScriptException& error) {
            EXPECT_EQ(error.Get()->GetClass()->FullName(), "System.IndexOutOfRangeException");
            EXPECT_EQ(StringToUtf8(error.Get()->m_message), "Array index is out of range.");
        }
    }
    EXPECT_EQ(ravlex_test::RaisedBy([] { NewArray<int32_t>(-1); }), "OverflowException: Arithmetic operation resulted in an overflow.");
    EXPECT_EQ(ravlex_test::RaisedBy([] { ArrayCheckIndex(nullptr, 0); }),
              "NullReferenceException: Object reference not set to an instance of an object");
}
