// The lenient one-pass parser: inputs and the trees or errors the rules give them, written by hand.
#include "game/services/JsonValueParser.h"

#include "game/names/ServiceNames.h"
#include "game/services/tests/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using game::JsonValueNode;
using game::JsonValueParser;
using json_test::RaisedBy;
using json_test::Shape;
namespace names = game::names;

namespace {

// Joins the parts the way json_test::RaisedBy does, so the expected errors can be compared as
// whole strings.
std::string Raised(const char* className, const std::string& message)
{
    return std::string(className) + ": " + message;
}

// These strings have to stay above kParseCases: the table copies them while it is being
// initialised, and objects in one source file are initialised in the order of their definitions.
const std::string kParseIndexError =
    Raised("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
const std::string kShortCodeError =
    Raised("System.ArgumentOutOfRangeException", "Index and length must refer to a location within the string.");
const std::string kParseNullReference =
    Raised("System.NullReferenceException", "Object reference not set to an instance of an object");

// A row fills either shape or raised. The test chooses its branch by whether raised is empty, so a
// row with both filled would not have its shape checked.
struct ParseCase {
    const char* name;
    std::u16string text;
    std::string shape;  // the tree's shape, or empty when the parse raises
    std::string raised; // the error, when it raises
};

// Values are stored when a comma or a closer arrives, which explains several rows. In [1,2 the
// comma stores 1, but nothing follows 2, so it is lost. In a:1,{} the comma wants to store a value
// while no container is open, hence the null reference. Where a second top-level container follows
// the first, the later one is returned. The shape "null" means that Parse returned a null node
// without raising. The accented bytes are split from "A" because A would be read as one more
// hexadecimal digit.
const ParseCase kParseCases[] = {
    {"unquoted words lose their blanks", u"{a b : c d, e:f g}", "{ab='cd';e='fg'}", ""},
    {"a quoted key's blanks stay before a comma", u"{\" k \":1,\"x\":2}", "{ k ='1';x='2'}", ""},
    {"and go before a closing brace", u"{\"x\":2,\" k \":1}", "{x='2';k='1'}", ""},
    {"and before a container", u"{\" k \":{\"a\":1}}", "{k={a='1'}}", ""},
    {"an empty quoted value drops its key", u"{\"a\":\"\",\"b\":1}", "{b='1'}", ""},
    {"a quoted value keeps its blanks and specials", u"{\"a\":\" x:{,} \"}", "{a=' x:{,} '}", ""},
    {"a container under an empty key is not attached", u"{\"a\":1,\"\":{\"x\":2},\"b\":3}", "{a='1';b='3'}", ""},
    {"a second top-level object is the result", u"{\"a\":1}{\"b\":2}", "{b='2'}", ""},
    {"a second top-level array is the result", u"[1][2,3]", "['2','3']", ""},
    {"a closing bracket closes an object", u"{\"a\":1]", "{a='1'}", ""},
    {"a closing brace closes an array", u"[1,[2}]", "['1',['2']]", ""},
    {"an unterminated array keeps what a comma stored", u"[1,2", "['1']", ""},
    {"arrays hold containers and leaves", u"{\"l\":[{\"a\":1},[],x]}", "{l=[{a='1'},[],'x']}", ""},
    {"the five escapes and escaped specials", u"[\"\\b\\f\\n\\r\\t\\\"\\\\\\/\\q\"]",
     "['\b\f\n\r\t\"\\/q']", ""},
    {"a code in either letter case", u"[\"\\u00e9\\u00C9\\u0041\"]", "['\xC3\xA9\xC3\x89" "A']", ""},
    {"line breaks are dropped even inside quotes", u"[\"a\nb\r\"]", "['ab']", ""},
    {"outside quotes a backslash drops itself and the next character", u"[a\\nb]", "['ab']", ""},
    {"a number alone opens no container", u"42", "null", ""},
    {"blanks alone", u"  \t\n ", "null", ""},
    {"nothing", u"", "null", ""},
    {"an extra closer", u"{\"a\":1}}", "", Raised("System.Exception", names::ParseErrorExtraClose)},
    {"a closer first", u"]", "", Raised("System.Exception", names::ParseErrorExtraClose)},
    {"an open quote", u"{\"a\":\"b}", "", Raised("System.Exception", names::ParseErrorOpenQuote)},
    {"a backslash ending the text in quote mode", u"[\"ab\\", "", kParseIndexError},
    {"a code with three digits left", u"[\"\\u12", "", kShortCodeError},
    {"a code that is not hexadecimal", u"[\"\\uzz12\"]", "",
     Raised("System.FormatException", "Input string was not in a correct format.")},
    {"a keyed value before any container", u"a:1,{}", "", kParseNullReference},
};

TEST(JsonValueParser, InputsGiveTheTreesAndErrorsOfTheRules)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        ravlex::String* text = ravlex::StringNewUtf16(c.text);
        if (c.raised.empty()) {
            // Both entry points are run on the same text, so the node's Parse and the parser's own
            // cannot drift apart in their trees or their errors.
            EXPECT_EQ(Shape(JsonValueNode::Parse(text)), c.shape);
            EXPECT_EQ(Shape(JsonValueParser::Parse(text)), c.shape);
        } else {
            EXPECT_EQ(RaisedBy([&] { JsonValueNode::Parse(text); }), c.raised);
            EXPECT_EQ(RaisedBy([&] { JsonValueParser::Parse(text); }), c.raised);
        }
    }
    // A null text raises, unlike an empty one, which gives a null node in the table above.
    EXPECT_EQ(RaisedBy([] { JsonValueNode::Parse(nullptr); }), kParseNullReference);
}

TEST(JsonValueParser, ATextNestedPastTheLimitIsRefusedWithItsDepth)
{
    const int32_t limit = names::kJsonDepthLimit;
    // No closer follows the 7, so the parse ends with the deepest array still open, exactly at the
    // allowed depth.
    const std::u16string atLimit = std::u16string(static_cast<size_t>(limit), u'[') + u"7";
    JsonValueNode* deepest = JsonValueNode::Parse(ravlex::StringNewUtf16(atLimit));
    ASSERT_NE(deepest, nullptr) << "the limit itself is allowed";
    EXPECT_EQ(Shape(deepest), "[]") << "the innermost array is current; its value never closed";

    // Far past the limit: the refusal names the first depth too many and the character that opened it.
    const std::u16string tooDeep(100000, u'[');
    // The allowed brackets take characters 0 to limit - 1, so the first one refused is at index
    // limit and would make the depth limit + 1. With a limit of 3 the message would name depth 4
    // at character 3.
    EXPECT_EQ(RaisedBy([&] { JsonValueNode::Parse(ravlex::StringNewUtf16(tooDeep)); }),
              Raised("System.Exception", std::string(names::kJsonTextTooDeep) + std::to_string(limit + 1) +
                                             names::kJsonAtCharacter + std::to_string(limit)));
    // Depth counts open containers only: many closed ones in a row are fine.
    std::u16string flat = u"[";
    // Each round opens and closes one small array, so the depth goes no further than 2 while the
    // count reaches twice the limit. The comma after the last one adds no element.
    for (int i = 0; i < 2 * limit; ++i)
        flat += u"[1],";
    flat += u"]";
    EXPECT_EQ(JsonValueNode::Parse(ravlex::StringNewUtf16(flat))->Count(), 2 * limit);
}

TEST(JsonValueParser, OddInputParsesWithoutHarm)
{
    // A megabyte of one long unquoted value, lone surrogates and NUL characters are only characters.
    std::u16string big = u"{\"k\":";
    // 1 << 20 is 1048576 characters. Comparing the length afterwards shows that none was cut off
    // or dropped.
    big.append(1 << 20, u'x');
    big += u"}";
    JsonValueNode* bigTree = JsonValueNode::Parse(ravlex::StringNewUtf16(big));
    EXPECT_EQ(bigTree->GetByKey(ravlex::StringNew("k"))->GetText()->Length(), 1 << 20);

    // The units are listed one by one because a string built from a plain literal would end at the
    // first NUL. They form four elements: a quoted high surrogate, a bare low surrogate, a bare
    // NUL with an a, and a quoted NUL.
    const std::u16string odd = {u'[', u'"', 0xD800, u'"', u',', 0xDC00, u',', 0, u'a', u',', u'"', 0, u'"', u']'};
    JsonValueNode* oddTree = JsonValueNode::Parse(ravlex::StringNewUtf16(odd));
    // This stops the test on a wrong count, since the lines below use the results of GetAt without
    // checking them.
    ASSERT_EQ(oddTree->Count(), 4);
    EXPECT_EQ(oddTree->GetAt(0)->GetText()->View(), std::u16string_view(u"\xD800", 1));
    EXPECT_EQ(oddTree->GetAt(1)->GetText()->View(), std::u16string_view(u"\xDC00", 1));
    // The explicit length is needed: without it the view would end at the NUL and be empty. The
    // case also shows that a NUL outside quotes is kept, not skipped like a blank.
    EXPECT_EQ(oddTree->GetAt(2)->GetText()->View(), std::u16string_view(u"\0a", 2));
    EXPECT_EQ(oddTree->GetAt(3)->GetText()->View(), std::u16string_view(u"\0", 1));
    // Its texts are written without harm too.
    EXPECT_GT(oddTree->ToString()->Length(), 0);
    EXPECT_GT(oddTree->ToIndentedString(ravlex::StringEmpty())->Length(), 0);
}

} // namespace
