// Tests of the shader error list: its order and its refusal of repeated entries.
#include "shaders/ShaderErrorList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Flattens entries to text such as "error 3 z" in list order, so one comparison covers severity,
// line, message and position.
std::vector<std::string> EntryTexts(const ShaderErrorList& list)
{
    std::vector<std::string> texts;
    for (const ShaderError& error : list.GetEntries())
        texts.push_back((error.warning ? "warning " : "error ") + std::to_string(error.line) + " " + error.message);
    return texts;
}

TEST(ShaderErrorList, ErrorsBeforeWarningsThenByLineThenByBytes)
{
    ShaderErrorList list;
    AddShaderError(list, "b", 5, true);
    AddShaderError(list, "late", 7, false);
    AddShaderError(list, "a", 5, true);
    AddShaderError(list, "no line", -1, true);
    AddShaderError(list, "zero", 0, false);
    // Bytes must compare as unsigned: 0xC3 is 195 and follows "z" at 122, whereas as a signed char
    // it would be -61 and come first.
    AddShaderError(list, "\xC3\xA9", 3, false); // high bytes sort after ASCII
    AddShaderError(list, "z", 3, false);
    AddShaderError(list, "Z", 3, false);        // upper case before lower case
    AddShaderError(list, "no line", -1, false);
    EXPECT_EQ(EntryTexts(list), (std::vector<std::string>{"error -1 no line", "error 0 zero", "error 3 Z",
                                                          "error 3 z", "error 3 \xC3\xA9", "error 7 late",
                                                          "warning -1 no line", "warning 5 a", "warning 5 b"}));
}

TEST(ShaderErrorList, EqualEntriesAreKeptOnce)
{
    ShaderErrorList list;
    AddShaderError(list, "same", 4, true);
    AddShaderError(list, "same", 4, true);
    EXPECT_EQ(list.GetCount(), 1u);
    // Differing in any one field is another entry.
    AddShaderError(list, "same", 4, false);
    AddShaderError(list, "same", 5, true);
    // The trailing space makes this a different message, as text is compared without trimming.
    // With the three variants the count goes from 1 to 4.
    AddShaderError(list, "same ", 4, true);
    EXPECT_EQ(list.GetCount(), 4u);
}

TEST(ShaderErrorList, HasErrorsOnlyWithAnError)
{
    ShaderErrorList list;
    EXPECT_FALSE(list.HasErrors());
    EXPECT_TRUE(list.IsEmpty());
    AddShaderError(list, "just a warning", 1, true);
    // A warning makes the list non-empty but is not an error, so the two queries are not
    // interchangeable.
    EXPECT_FALSE(list.HasErrors());
    AddShaderError(list, "an error", 9, false);
    EXPECT_TRUE(list.HasErrors());
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.HasErrors());
}
} // namespace
