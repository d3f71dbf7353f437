// The facade's JSON writer: its escapes, strict keys, value kinds in order, numbers in the invariant form, the values
// it leaves out with their warnings, and inputs meant to break it (huge, deep, surrogate-laden).
#include "game/sdk/tests/SdkFacadeFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <functional>
#include <limits>

namespace sdk_facade_tests {

namespace {

namespace names = game::names;
using game::PelladromeDictionary;
using game::PelladromeJson;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

template <class T>
ravlex::Object* Boxed(T value)
{
    return ravlex::BoxValue<T>(value);
}

// Adds the entries in list order, which the expected JSON and warnings rely on, since the writer's
// output is compared as one whole text. A null value is allowed and stands for a null entry.
PelladromeDictionary* Dict(std::initializer_list<std::pair<ravlex::String*, ravlex::Object*>> entries)
{
    PelladromeDictionary* dictionary = ravlex::New<PelladromeDictionary>();
    for (const auto& [key, value] : entries)
        dictionary->Add(key, value);
    return dictionary;
}

// The element class is Object, so one array can mix texts, boxed values, dictionaries and null. An
// array of a value type takes another path in the writer, tested on its own below.
ravlex::ArrayOf<ravlex::Object*>* Objects(std::initializer_list<ravlex::Object*> elements)
{
    ravlex::Array* array = ravlex::ArrayNew(ravlex::ClassOf<ravlex::Object>(), static_cast<int32_t>(elements.size()));
    auto* objects = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(array);
    int32_t i = 0;
    for (ravlex::Object* element : elements)
        objects->Elements()[i++] = element;
    return objects;
}

std::string TypeName(ravlex::Object* value)
{
    return value->GetClass()->FullName();
}

// The value appears here in its script text form, not as JSON, so a boxed true reads "True" in
// this warning.
std::string InvalidKey(const std::string& key, const std::string& value)
{
    return names::InvalidKeyWarning + key + names::InvalidKeyValueInfix + value;
}

// This second warning follows the one that gives the reason, and names the key whose entry was
// dropped. An array element has no key, so a refused element gets the reason alone.
std::string LeftOut(const std::string& key)
{
    return names::EntryLeftOutWarning + key;
}

// Builds the text from the object itself, so callers must pass the same boxed value they put into
// the dictionary.
std::string Unsupported(ravlex::Object* value)
{
    return names::UnsupportedValueWarning + TypeName(value) + names::UnsupportedValueInfix +
           ravlex::StringToUtf8(ravlex::ObjectToString(value));
}

// One input with its exact JSON and its exact warnings in order. The dictionary and the warnings
// are functions, so they are built while their row runs and not while the table is filled.
struct Row {
    const char* what;
    std::function<PelladromeDictionary*()> dictionary;
    bool strict;
    std::string json;
    std::function<std::vector<std::string>()> warnings;
};

std::vector<std::string> NoWarnings()
{
    return {};
}

class PelladromeJsonTest : public SdkFacadeTest {};

TEST_F(PelladromeJsonTest, WritesEachCaseAsTheRulesSay)
{
    // The two lengths sit on either side of the strict limit: 256 characters are accepted, 257 are
    // refused.
    const std::string key256(256, 'k');
    const std::string key257(257, 'k');
    // These boxes are made once and captured by reference, so that the dictionary and the expected
    // warning of a row describe the same object.
    ravlex::Object* character = Boxed<char16_t>(u'x');
    ravlex::Object* byteValue = Boxed<uint8_t>(7);
    ravlex::Object* nan = Boxed<double>(std::numeric_limits<double>::quiet_NaN());
    ravlex::Object* infinity = Boxed<float>(std::numeric_limits<float>::infinity());
    ravlex::Object* negativeInfinity = Boxed<double>(-std::numeric_limits<double>::infinity());
    const std::vector<Row> rows = {
        {"quote and backslash", [] { return Dict({{Text("t"), Text("a\"b\\c")}}); }, true,
         R"({"t":"a\"b\\c"})", NoWarnings},
        {"non-ASCII", [] { return Dict({{Text("n\xC3\xA9"), Text("\xC3\xA9!\xE2\x82\xAC")}}); }, false,
         R"({"n\u00e9":"\u00e9!\u20ac"})", NoWarnings},
        {"control characters", [] { return Dict({{Text("c"), Text("\b\f\n\r\t\x01\x1f\x7f")}}); }, true,
         "{\"c\":\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\"}", NoWarnings},
        {"the empty key in strict mode", [] { return Dict({{Text(""), Boxed<int32_t>(1)}, {Text("ok"), Boxed<int32_t>(2)}}); },
         true, R"({"ok":2})", [] { return std::vector<std::string>{InvalidKey("", "1"), LeftOut("")}; }},
        {"a dollar key in strict mode", [] { return Dict({{Text("a"), Text("1")}, {Text("$bad"), Boxed<int32_t>(1)}}); },
         true, R"({"a":"1"})", [] { return std::vector<std::string>{InvalidKey("$bad", "1"), LeftOut("$bad")}; }},
        {"a dollar key in lenient mode", [] { return Dict({{Text("$bad"), Boxed<int32_t>(1)}}); }, false,
         R"({"$bad":1})", NoWarnings},
        {"keys of 256 and 257 characters",
         [&] { return Dict({{Text(key257.c_str()), Text("long")}, {Text(key256.c_str()), Text("fits")}}); }, true,
         "{\"" + key256 + "\":\"fits\"}",
         [&] { return std::vector<std::string>{InvalidKey(key257, "long"), LeftOut(key257)}; }},
        {"the forbidden sequence in strict mode",
         [] {
             // The forbidden text sits between two letters, so a check of only the start or the
             // end of the key would miss it.
             return Dict({{ravlex::StringConcat({Text("a"), Text(names::StrictKeyForbiddenText), Text("b")}),
                           Boxed<bool>(true)}});
         },
         true, "{}",
         [] {
             const std::string key = std::string("a") + names::StrictKeyForbiddenText + "b";
             return std::vector<std::string>{InvalidKey(key, "True"), LeftOut(key)};
         }},
        {"a nested dictionary and an array of texts",
         [] {
             // A null element is a legitimate value and is written as null without a warning,
             // unlike the refused element in the last row, which also becomes null but warns.
             return Dict({{Text("outer"), Dict({{Text("inner"), Boxed<int32_t>(-3)}})},
                          {Text("list"), Objects({Text("x"), Text("y")})},
                          {Text("mixed"), Objects({nullptr, Boxed<bool>(false), Dict({})})}});
         },
         true, R"({"outer":{"inner":-3},"list":["x","y"],"mixed":[null,false,{}]})", NoWarnings},
        {"the empty dictionary", [] { return Dict({}); }, true, "{}", NoWarnings},
        {"none and booleans",
         [] { return Dict({{Text("t"), Boxed<bool>(true)}, {Text("f"), Boxed<bool>(false)}, {Text("z"), nullptr}}); },
         true, R"({"t":true,"f":false,"z":null})", NoWarnings},
        {"numbers of every type",
         [] {
             // The integers sit at the edges of their types, where a wrong sign or width would
             // show. A float of 0.1 must not gain the digits of its double form, one third stops
             // at 15 digits, and large values take an exponent such as 1E+21.
             return Dict({{Text("i16"), Boxed<int16_t>(-7)},
                          {Text("u16"), Boxed<uint16_t>(65535)},
                          {Text("i32"), Boxed<int32_t>(std::numeric_limits<int32_t>::min())},
                          {Text("u32"), Boxed<uint32_t>(4294967295u)},
                          {Text("i64"), Boxed<int64_t>(std::numeric_limits<int64_t>::min())},
                          {Text("u64"), Boxed<uint64_t>(18446744073709551615ull)},
                          {Text("f"), Boxed<float>(0.1f)},
                          {Text("fe"), Boxed<float>(1.5e10f)},
                          {Text("d"), Boxed<double>(0.1)},
                          {Text("de"), Boxed<double>(1e21)},
                          {Text("third"), Boxed<double>(1.0 / 3.0)},
                          {Text("neg"), Boxed<double>(-2.5)}});
         },
         true,
         R"({"i16":-7,"u16":65535,"i32":-2147483648,"u32":4294967295,"i64":-9223372036854775808,)"
         R"("u64":18446744073709551615,"f":0.1,"fe":1.5E+10,"d":0.1,"de":1E+21,"third":0.333333333333333,)"
         R"("neg":-2.5})",
         NoWarnings},
        {"NaN and the infinities",
         [&] {
             // The first entry is refused and "b" follows it, so the comma must depend on what has
             // been written and not on the position: the result is {"b":1} with no leading comma.
             return Dict({{Text("a"), nan}, {Text("b"), Boxed<int32_t>(1)}, {Text("c"), infinity},
                          {Text("d"), negativeInfinity}});
         },
         true, R"({"b":1})",
         [&] {
             // Warnings come in entry order and in pairs, the reason first and then the key left
             // out.
             return std::vector<std::string>{Unsupported(nan),      LeftOut("a"), Unsupported(infinity), LeftOut("c"),
                                             Unsupported(negativeInfinity), LeftOut("d")};
         }},
        {"a character and a byte",
         [&] { return Dict({{Text("c"), character}, {Text("s"), Text("kept")}, {Text("b"), byteValue}}); }, true,
         R"({"s":"kept"})",
         [&] {
             return std::vector<std::string>{Unsupported(character), LeftOut("c"), Unsupported(byteValue), LeftOut("b")};
         }},
        {"an unwritable array element stands as null", [&] { return Dict({{Text("l"), Objects({character, Text("y")})}}); },
         false, R"({"l":[null,"y"]})", [&] { return std::vector<std::string>{Unsupported(character)}; }},
    };
    for (const Row& row : rows) {
        // The log gathers across rows, so without this a row would also be charged with the
        // warnings of those before it.
        World().logged.clear();
        const std::string json = Utf8(PelladromeJson::DictionaryToJson(row.dictionary(), row.strict));
        EXPECT_EQ(json, row.json) << row.what;
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass the comparison.
        for (const char c : json)
            EXPECT_TRUE(static_cast<unsigned char>(c) < 128) << row.what << ": not ASCII";
        EXPECT_EQ(Warnings(), row.warnings()) << row.what;
    }
}

// The writer treats an array as one of objects, so an int32 array raises an exception instead of
// being left out with a warning. Only the start of the error text is compared, leaving the message
// after the type name free.
TEST_F(PelladromeJsonTest, AnArrayOfAValueTypeRaisesTheInvalidCast)
{
    ravlex::Array* numbers = ravlex::ArrayNew(ravlex::ClassOf<int32_t>(), 2);
    PelladromeDictionary* dictionary = Dict({{Text("n"), numbers}});
    EXPECT_EQ(ravlex_test::RaisedBy([&] { PelladromeJson::DictionaryToJson(dictionary, true); })
                  .rfind("InvalidCastException: ", 0),
              0u);
}

TEST_F(PelladromeJsonTest, AHundredThousandEntriesAreAllWritten)
{
    PelladromeDictionary* dictionary = ravlex::New<PelladromeDictionary>();
    std::string expected = "{";
    // Keys run from k0 to k99999 and must come out in the order they were added, starting
    // {"k0":0,"k1":1.
    for (int32_t i = 0; i < 100000; ++i) {
        const std::string key = "k" + std::to_string(i);
        dictionary->Add(Text(key.c_str()), Boxed<int32_t>(i));
        expected += (i > 0 ? ",\"" : "\"") + key + "\":" + std::to_string(i);
    }
    expected += "}";
    EXPECT_EQ(Utf8(PelladromeJson::DictionaryToJson(dictionary, true)), expected);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(PelladromeJsonTest, NestingBeyondTheBoundIsLeftOutWithAWarning)
{
    // d0 holds d1 under "v", and so on 1,000 deep; the top dictionary is depth 1.
    PelladromeDictionary* innermost = Dict({{Text("leaf"), Boxed<int32_t>(1)}});
    // The innermost dictionary plus 999 wrappers make 1,000 levels, so the bound must stay below
    // 1,000 for this test to reach it.
    PelladromeDictionary* top = innermost;
    for (int32_t i = 0; i < 999; ++i)
        top = Dict({{Text("v"), top}});
    const int32_t written = names::kSdkJsonMaxDepth;
    std::string expected;
    for (int32_t i = 1; i < written; ++i)
        expected += "{\"v\":";
    // The dictionary at the deepest allowed level is still written, but its only entry is dropped,
    // so it becomes {}. With a bound of 3 the whole text would be {"v":{"v":{}}}: two openings,
    // the empty pair and two closings.
    expected += "{}" + std::string(static_cast<size_t>(written - 1), '}');
    for (const bool strict : {true, false}) {
        World().logged.clear();
        EXPECT_EQ(Utf8(PelladromeJson::DictionaryToJson(top, strict)), expected);
        // The reported depth is the first one refused, one past the bound. There is a single pair
        // of warnings because the writer does not descend into what it drops.
        EXPECT_EQ(Warnings(), (std::vector<std::string>{names::TooDeepValueWarning + std::to_string(written + 1),
                                                        LeftOut("v")}));
    }
    // Arrays count as levels too.
    ravlex::Object* nested = Text("end");
    for (int32_t i = 0; i < 1000; ++i)
        nested = Objects({nested});
    World().logged.clear();
    const std::string json = Utf8(PelladromeJson::DictionaryToJson(Dict({{Text("a"), nested}}), true));
    // The dictionary takes level 1, which leaves one level fewer for arrays than the bound. The
    // first array past it is an element, so null takes its place; with a bound of 3 the text would
    // be {"a":[[null]]}.
    EXPECT_EQ(json, "{\"a\":" + std::string(static_cast<size_t>(written - 1), '[') + "null" +
                        std::string(static_cast<size_t>(written - 1), ']') + "}");
    EXPECT_EQ(Warnings(), (std::vector<std::string>{names::TooDeepValueWarning + std::to_string(written + 1)}));
}

TEST_F(PelladromeJsonTest, AMegabyteTextIsWrittenWhole)
{
    // The quote after 1,048,576 letters shows that the end of the text is still reached and
    // escaped.
    const std::string text = std::string(1 << 20, 'a') + "\"";
    const std::string json = Utf8(PelladromeJson::DictionaryToJson(Dict({{Text("big"), Text(text.c_str())}}), true));
    EXPECT_EQ(json, "{\"big\":\"" + std::string(1 << 20, 'a') + "\\\"\"}");
}

TEST_F(PelladromeJsonTest, UnpairedSurrogatesAreWrittenAsTheirEscapes)
{
    // Built from UTF-16 units with explicit lengths, because valid UTF-8 cannot express a lone
    // surrogate. The key opens with a lone high half; the value has a lone low half followed by a
    // proper pair, which is written as two escapes.
    const char16_t key[] = {0xD800, u'k'};
    const char16_t value[] = {u'v', 0xDC00, 0xD83D, 0xDE00};
    PelladromeDictionary* dictionary = Dict({{ravlex::StringNewUtf16(key, 2), ravlex::StringNewUtf16(value, 4)}});
    for (const bool strict : {true, false}) {
        EXPECT_EQ(Utf8(PelladromeJson::DictionaryToJson(dictionary, strict)),
                  R"({"\ud800k":"v\udc00\ud83d\ude00"})");
    }
}

TEST_F(PelladromeJsonTest, TheKeyAndTextHelpersAnswerAsTheWriterDoes)
{
    // An accepted key comes back already quoted. Null is the answer for a refused key and for a
    // null one, so callers must test for it before joining the result to other text.
    EXPECT_EQ(Utf8(PelladromeJson::ValidatedKey(Text("ok"))), "\"ok\"");
    EXPECT_EQ(PelladromeJson::ValidatedKey(Text("$no")), nullptr);
    EXPECT_EQ(PelladromeJson::ValidatedKey(nullptr), nullptr);
    EXPECT_EQ(Utf8(PelladromeJson::QuotedText(Text("a\tb"))), "\"a\\tb\"");
    EXPECT_EQ(Utf8(PelladromeJson::ValueToJson(Boxed<int64_t>(5000000000LL), true)), "5000000000");
    // A null result means the value cannot be written, which differs from the JSON text null.
    EXPECT_EQ(PelladromeJson::ValueToJson(Boxed<char16_t>(u'q'), true), nullptr);
}

} // namespace

} // namespace sdk_facade_tests
