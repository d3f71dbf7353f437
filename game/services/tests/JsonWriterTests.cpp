// The backend dialect's writer: every kind in its order, each number type's own text and the string escapes,
// against texts written by hand from the dialect's rules.
#include "game/services/JsonWriter.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonReader.h"
#include "game/services/JsonValue.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Reflection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace json_writer_tests {

namespace names = game::names;

// Goes through the writer and then to UTF-8, so the tests compare plain std::string values. An
// error the writer raises passes straight through, which the depth test relies on.
std::string Write(ravlex::Object* value)
{
    return ravlex::StringToUtf8(game::JsonWriter::Serialize(value));
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

TEST(JsonWriter, WritesEveryKindInItsOwnForm)
{
    auto* list = ravlex::New<game::JsonArray>();
    list->Add(ravlex::BoxValue<int64_t>(1));
    list->Add(Text("a"));
    list->Add(nullptr);
    // The elements here are bare 32-bit numbers, not objects as in the list above, so the writer
    // has to handle a list by its element type as well.
    auto* numbers = ravlex::New<ravlex::List<int32_t>>();
    numbers->Add(3);
    numbers->Add(-4);
    // An array is a separate case from a list, and its elements are set directly through
    // Elements() because its size is fixed at creation.
    auto* units = ravlex::NewArray<int16_t>(2);
    units->Elements()[0] = 7;
    units->Elements()[1] = -8;
    auto* inner = ravlex::New<game::JsonArray>();
    inner->Add(ravlex::BoxValue(true));
    auto* object = ravlex::New<game::JsonObject>();
    object->set_Item(Text("b"), ravlex::BoxValue<int64_t>(1));
    object->set_Item(Text("a"), inner);
    object->set_Item(Text("b"), ravlex::BoxValue<int64_t>(5)); // in place: b stays first
    // The keys go in as 20 and then 3, so the expected text shows both that the map is not sorted
    // and that a numeric key becomes a quoted string.
    auto* numberKeys = ravlex::New<ravlex::Dictionary<int32_t, ravlex::String*>>();
    numberKeys->set_Item(20, Text("x"));
    numberKeys->set_Item(3, nullptr);

    struct WriteCase {
        const char* why;
        ravlex::Object* value;
        std::string expected;
    };
    // The integer rows sit at the limits of their types, so going through a narrower type or one
    // of the other sign would change the text: the largest uint64_t read as int64_t would print
    // -1. The lowest int32_t is spelled -2147483647 - 1 because 2147483648 does not fit an int
    // literal.
    const WriteCase cases[] = {
        {"null", nullptr, "null"},
        {"a text", Text("hi"), "\"hi\""},
        {"true", ravlex::BoxValue(true), "true"},
        {"false", ravlex::BoxValue(false), "false"},
        {"a list of values", list, "[1,\"a\",null]"},
        {"a list of 32-bit numbers", numbers, "[3,-4]"},
        {"an array of 16-bit numbers", units, "[7,-8]"},
        {"an empty list", ravlex::New<game::JsonArray>(), "[]"},
        {"a map in insertion order, a replaced key in place", object, "{\"b\":5,\"a\":[true]}"},
        {"a map whose keys are written by their text form", numberKeys, "{\"20\":\"x\",\"3\":null}"},
        {"an empty map", ravlex::New<game::JsonObject>(), "{}"},
        {"a char is a string of one unit", ravlex::BoxValue(u'q'), "\"q\""},
        {"signed 8 bits", ravlex::BoxValue<int8_t>(-128), "-128"},
        {"unsigned 8 bits", ravlex::BoxValue<uint8_t>(255), "255"},
        {"signed 16 bits", ravlex::BoxValue<int16_t>(-32768), "-32768"},
        {"unsigned 16 bits", ravlex::BoxValue<uint16_t>(65535), "65535"},
        {"signed 32 bits", ravlex::BoxValue<int32_t>(-2147483647 - 1), "-2147483648"},
        {"unsigned 32 bits", ravlex::BoxValue<uint32_t>(4294967295u), "4294967295"},
        {"signed 64 bits", ravlex::BoxValue<int64_t>(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {"unsigned 64 bits", ravlex::BoxValue<uint64_t>(std::numeric_limits<uint64_t>::max()),
         "18446744073709551615"},
        // 0.1f is 0.100000001490116119384765625: a single shows 7 significant digits, a double 15.
        {"a single in its own precision", ravlex::BoxValue(0.1f), "0.1"},
        {"the same value as a double", ravlex::BoxValue(static_cast<double>(0.1f)), "0.100000001490116"},
        {"a whole single keeps its point", ravlex::BoxValue(3.0f), "3.0"},
        {"a whole double keeps its point", ravlex::BoxValue(-2.0), "-2.0"},
        {"a negative real", ravlex::BoxValue(-0.25), "-0.25"},
        {"an enumeration value is the string of its name", ravlex::BoxValue(ravlex::BindingFlags::Static),
         "\"Static\""},
        {"another object is the string of its text form", ravlex::New<ravlex::Activator>(),
         "\"System.Activator\""},
    };
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Write(c.value), c.expected);
    }
}

TEST(JsonWriter, EscapesQuoteBackslashControlsAndEveryUnitOutsidePrintableAscii)
{
    // a " b \ c TAB / é, a surrogate pair (U+1F600), DEL, U+0001, the five control letters, and ~ (126).
    const std::u16string text = u"a\"b\\c\t/\u00e9\U0001F600\u007f\u0001\b\f\n\r~";
    // Each UTF-16 unit outside printable ASCII becomes a backslash, u and four upper-case hex
    // digits, so U+1F600 appears as its two halves D83D and DE00. Tab, backspace, form feed,
    // newline and return have short forms instead. The slash and the tilde stay as they are.
    const std::string expected =
        "\"a\\\"b\\\\c\\t/\\u00E9\\uD83D\\uDE00\\u007F\\u0001\\b\\f\\n\\r~\"";
    EXPECT_EQ(Write(ravlex::StringNewUtf16(text)), expected);
    // Together with the next check this pins the edge of the escaped range: 31 is the last control
    // unit and 32 the first printable one.
    EXPECT_EQ(Write(ravlex::StringNewUtf16(u" ")), "\" \"") << "32 is written as itself";
    EXPECT_EQ(Write(ravlex::StringNewUtf16(u"\u001f")), "\"\\u001F\"") << "31 is escaped";
}

TEST(JsonWriter, AWholeNumberRealReadsBackAsAReal)
{
    // Without a point in the real format, 2.0 would come back as the integer 2.
    for (ravlex::Object* real : {ravlex::BoxValue(2.0), ravlex::BoxValue(static_cast<double>(2.0f))})
    {
        ravlex::Object* back = game::JsonReader::Deserialize(game::JsonWriter::Serialize(real));
        ASSERT_NE(back, nullptr);
        // The class is checked first and stops the test on a mismatch, because unboxing as a
        // double makes sense only when the box holds one.
        ASSERT_EQ(back->GetClass(), ravlex::ClassOf<double>());
        EXPECT_EQ(ravlex::UnboxValue<double>(back), 2.0);
    }
    // The text does not record that the value was a single: 4.0f is written with its point and
    // comes back as a double.
    ravlex::Object* single = game::JsonReader::Deserialize(game::JsonWriter::Serialize(ravlex::BoxValue(4.0f)));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetClass(), ravlex::ClassOf<double>());
}

TEST(JsonWriter, NestingPastTheLimitIsAnArgumentError)
{
    auto* outer = ravlex::New<game::JsonArray>();
    game::JsonArray* deepest = outer;
    // Starts at 1 because the outer array is already one level, so the loop ends with exactly
    // kJsonMaxDepth arrays. With a limit of 3 the text would be [[[]]].
    for (int i = 1; i < names::kJsonMaxDepth; ++i)
    {
        auto* next = ravlex::New<game::JsonArray>();
        deepest->Add(next);
        deepest = next;
    }
    const std::string within = Write(outer);
    EXPECT_EQ(within, std::string(static_cast<size_t>(names::kJsonMaxDepth), '[') +
                          std::string(static_cast<size_t>(names::kJsonMaxDepth), ']'));
    // One level too many is refused even though the object is empty, and objects count toward the
    // same limit as arrays.
    deepest->Add(ravlex::New<game::JsonObject>());
    EXPECT_EQ(ravlex_test::RaisedBy([&] { Write(outer); }),
              std::string("ArgumentException: ") + names::kJsonWriterTooDeep);
    // A list that holds itself is stopped by the same limit instead of running the stack out.
    auto* loop = ravlex::New<game::JsonArray>();
    loop->Add(loop);
    EXPECT_EQ(ravlex_test::RaisedBy([&] { Write(loop); }),
              std::string("ArgumentException: ") + names::kJsonWriterTooDeep);
}

} // namespace json_writer_tests
