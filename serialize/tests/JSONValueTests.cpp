// Tests of the JSON document: parse and write back, refusals with their position, number conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "serialize/JSONValue.h"

// Feeds literal texts to ParseJSON and compares the resulting tree, the rewritten text or the
// whole error message, so a change of wording or of column counting fails here. Accepted text is
// inspected through Find, KeyAt and the Get conversions, and written back with WriteJSON. Refused
// text must give a message and leave the value null. The Make functions are checked the other way
// round, from a C++ value to its JSON text.
TEST(JSONValue, ParsesAndWritesBackInOrder)
{
    const char text[] = "{\"b\": [1, -2.5e3, true, null, \"x\\\"\\u00e9\\ud83d\\ude00\\n\"], \"a\": {}, \"c\": []}";
    JSONValue value;
    std::string error;
    ASSERT_TRUE(ParseJSON(text, value, error)) << error;
    EXPECT_EQ(WriteJSON(value), "{\n  \"b\": [\n    1,\n    -2.5e3,\n    true,\n    null,\n    \"x\\\"\xc3\xa9\xf0\x9f\x98\x80\\n\"\n"
                                "  ],\n  \"a\": {},\n  \"c\": []\n}\n");
    // "b" stays first although "a" sorts before it: members keep the order of the text.
    EXPECT_EQ(value.KeyAt(0), "b");
    EXPECT_EQ(value.Find("c")->Size(), 0u);
    EXPECT_EQ(value.Find("d"), nullptr);
}

TEST(JSONValue, RefusalsNameLineAndColumn)
{
    struct RefusalCase
    {
        const char* text;
        const char* error;
    };
    // Lines and columns count from 1. A syntax error names the last character read, so "false" in
    // "[true false]" gives column 11, its final letter, and a text that ends too early gives the
    // column after its end. Duplicate names and overflowing numbers are reported where they start
    // instead. The nested case also shows that equal names clash only within one object.
    const RefusalCase cases[] = {
        {"", "line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
             "literal"},
        {"[1,]", "line 1, column 4: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"},
        {"{\"a\": 1,\n \"a\": 2}", "line 2, column 2: duplicate member name"},
        {"{\"a\": 1, \"b\\\"\": {\"b\\\"\": 2, \"b\\\"\": 3}}", "line 1, column 28: duplicate member name"},
        {"{\"a\" 1}", "line 1, column 6: syntax error while parsing object separator - unexpected number literal; "
                      "expected ':'"},
        {"01", "line 1, column 2: syntax error while parsing value - unexpected number literal; expected end of input"},
        {"1.", "line 1, column 3: syntax error while parsing value - invalid number; expected digit after '.'; last "
               "read: '1.'"},
        {"\"tab\there\"", "line 1, column 5: syntax error while parsing value - invalid string: control character "
                          "U+0009 (HT) must be escaped to \\u0009 or \\t; last read: '\"tab<U+0009>'"},
        {"\"\\x\"", "line 1, column 3: syntax error while parsing value - invalid string: forbidden character after "
                    "backslash; last read: '\"\\x'"},
        {"\"\\ud800\"", "line 1, column 8: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF "
                        "must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
        {"\"open", "line 1, column 6: syntax error while parsing value - invalid string: missing closing quote; last "
                   "read: '\"open'"},
        {"[true false]", "line 1, column 11: syntax error while parsing array - unexpected false literal; expected ']'"},
        {"nul", "line 1, column 4: syntax error while parsing value - invalid literal; last read: 'nul'"},
        // A number no double holds: where the number starts, as the last of the document or before a separator.
        {"[1,\n  1e999]", "line 2, column 3: number overflow parsing '1e999'"},
        {"{\"a\": -2.5E+400, \"b\": 1}", "line 1, column 7: number overflow parsing '-2.5E+400'"},
        {"{1: 2}", "line 1, column 2: syntax error while parsing object key - unexpected number literal; expected "
                   "string literal"},
        {"[1,\n  \"\xff\"]", "line 2, column 4: syntax error while parsing value - invalid string: ill-formed UTF-8 "
                            "byte; last read: '\"\xff'"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        JSONValue value;
        std::string error;
        EXPECT_FALSE(ParseJSON(c.text, value, error));
        EXPECT_EQ(error, c.error);
        // Holds even when members were read before the error, as in the duplicate name cases: no
        // partial document is left.
        EXPECT_TRUE(value.IsNull());
    }
}

// Text that is not UTF-8 cannot be written as JSON: the bad bytes become U+FFFD and the rest is kept.
TEST(JSONValue, StringsThatAreNotUTF8AreWrittenWithReplacementCharacters)
{
    // The literals are split because a hex escape takes every hex digit after it: "\xffb" would be
    // read as one escape.
    EXPECT_EQ(WriteJSON(JSONValue::MakeString("a\xff" "b\x01")), "\"a\xef\xbf\xbd" "b\\u0001\"\n");
}

TEST(JSONValue, NestingIsBoundedBeforeTheStackIs)
{
    JSONValue value;
    std::string error;
    EXPECT_TRUE(ParseJSON(std::string(kJSONMaxDepth, '[') + std::string(kJSONMaxDepth, ']'), value, error));
    // The bracket one past the limit is the one refused, so column 257 in the message fixes
    // kJSONMaxDepth at 256.
    EXPECT_FALSE(ParseJSON(std::string(kJSONMaxDepth + 1, '[') + std::string(kJSONMaxDepth + 1, ']'), value, error));
    EXPECT_EQ(error, "line 1, column 257: nesting too deep");
    // What matters is that this returns: the depth must be refused long before 100000 levels are
    // entered.
    EXPECT_FALSE(ParseJSON(std::string(100000, '['), value, error));
}

TEST(JSONValue, NumbersConvertOnlyWhenExactAndInRange)
{
    auto number = [](const char* text) {
        JSONValue value;
        std::string error;
        EXPECT_TRUE(ParseJSON(text, value, error)) << text;
        return value;
    };
    int64_t integer = 0;
    uint64_t unsignedValue = 0;
    float single = 0;
    double dual = 0;
    EXPECT_TRUE(number("-9223372036854775808").GetInteger(integer));
    EXPECT_EQ(integer, INT64_MIN);
    // One more than INT64_MAX, which is 9223372036854775807.
    EXPECT_FALSE(number("9223372036854775808").GetInteger(integer));
    EXPECT_TRUE(number("18446744073709551615").GetUnsigned(unsignedValue));
    EXPECT_EQ(unsignedValue, UINT64_MAX);
    EXPECT_FALSE(number("-1").GetUnsigned(unsignedValue));
    // The spelling decides, not the value: 1.0 and 1e2 are whole numbers, but a fraction or an
    // exponent rules out an integer.
    EXPECT_FALSE(number("1.0").GetInteger(integer));
    EXPECT_FALSE(number("1e2").GetInteger(integer));
    EXPECT_TRUE(number("0.1").GetFloat(single));
    EXPECT_EQ(single, 0.1f);
    // The largest float is about 3.4e38, so 1e39 is refused here, yet it fits a double on the next
    // line.
    EXPECT_FALSE(number("1e39").GetFloat(single));
    EXPECT_TRUE(number("1e39").GetDouble(dual));
    // JSON has no number literal for NaN and the infinities, so they travel as strings. Other
    // strings are not converted, even when they spell a number, as "1.5" shows.
    EXPECT_TRUE(number("\"NaN\"").GetFloat(single));
    EXPECT_TRUE(std::isnan(single));
    EXPECT_TRUE(number("\"-Infinity\"").GetDouble(dual));
    EXPECT_EQ(dual, -INFINITY);
    EXPECT_FALSE(number("\"1.5\"").GetDouble(dual));

    // Written floats are the shortest text that reads back to the same value.
    EXPECT_EQ(JSONValue::MakeFloat(0.1f).GetText(), "0.1");
    // 16777217 is 2^24 + 1, which no float holds; the literal is already rounded to 16777216
    // before MakeFloat sees it.
    EXPECT_EQ(JSONValue::MakeFloat(16777217.0f).GetText(), "16777216");
    EXPECT_EQ(JSONValue::MakeDouble(0.1).GetText(), "0.1");
    EXPECT_EQ(JSONValue::MakeFloat(-INFINITY).GetText(), "-Infinity");
    EXPECT_TRUE(JSONValue::MakeFloat(NAN).IsString());
    EXPECT_EQ(JSONValue::MakeInteger(INT64_MIN).GetText(), "-9223372036854775808");
}

TEST(JSONValue, NumbersReadFromTextKeepWhereTheyStart)
{
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON("{\n  \"a\": [1,\n 22, -3.5e2], \"b\": \"7\"}", document, error)) << error;
    const JSONValue& list = *document.Find("a");
    // Line and column of 1, 22 and -3.5e2. The 1 follows two spaces, "a", a colon, a space and the
    // bracket, which puts it in column 9.
    const uint32_t places[3][2] = {{2, 9}, {3, 2}, {3, 6}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].GetLine(), places[i][0]);
        EXPECT_EQ(list[i].GetColumn(), places[i][1]);
    }
    EXPECT_EQ(JSONNumberForMessage(list[2]), "-3.5e2 (line 3, column 6)");
    // Strings and values made in code have no place.
    EXPECT_EQ(document.Find("b")->GetLine(), 0u);
    EXPECT_EQ(JSONNumberForMessage(JSONValue::MakeInteger(5)), "5");
}
