// The backend dialect's reader: every token, structural fault and parse error on hand-written texts.
#include "game/services/JsonReader.h"

#include "game/names/ServiceNames.h"
#include "game/services/tests/JsonTestText.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace json_reader_tests {

namespace names = game::names;
using services_test::Describe;

// The position is appended straight to the message, so the number is the last thing in the text.
// Positions count UTF-16 units from 0: a cut escape reported at 3 gives the class name, the
// message and then "3".
std::string ParseError(const char* message, int position)
{
    return std::string("FormatException: ") + message + std::to_string(position);
}

// The description of what the text reads as, or the error it raises.
std::string Read(const std::u16string& text)
{
    std::string result;
    // Describe runs inside the guarded action too, so result stays empty if either step raises.
    // The word "nothing" means no error; any other text is returned in place of the description.
    const std::string raised = ravlex_test::RaisedBy(
        [&] { result = Describe(game::JsonReader::Deserialize(ravlex::StringNewUtf16(text))); });
    return raised == "nothing" ? result : raised;
}

TEST(JsonReader, ReadsEveryTokenAndStructuralFaultOfTheDialect)
{
    // A description and an error text share the one field expected, because Read returns both as a
    // plain string. An empty why continues the label of the case above it.
    struct ReadCase {
        const char* why;
        std::u16string text;
        std::string expected;
    };
    // Two traces help when changing the reader. In [{"a" 1},2] the missing colon ends the object
    // as null, reading goes on inside the array with 1, the left-over brace gives a null element,
    // and 2 follows. In a cut escape the quote is unit 0, the backslash 1 and the u 2, so the
    // error position 3 is that of the first digit. Note also that [1, with a blank after the comma
    // gives null, while the same text without the blank raises.
    const ReadCase cases[] = {
        {"an empty text ends where the first token is expected", u"", ParseError(names::kJsonErrorEndOfText, 0)},
        {"blanks only end in no token: null", u" \t\n ", "null"},
        {"Unicode blanks are skipped too", u"\u2003\u00A0\u1680\u202F\u205Ftrue", "true"},
        {"and end a word", u"[1\u1680]", "[i:1]"},
        {"the three words", u"true", "true"},
        {"", u"false", "false"},
        {"", u"null", "null"},
        {"another bare word is no value", u"nonsense", "null"},
        {"what follows the first value is never read", u"7 ]]} \"", "i:7"},
        {"a blank and two commas between elements", u"[1 2,,3]", "[i:1,i:2,i:3]"},
        {"a leading and a trailing comma", u"[,4,5,]", "[i:4,i:5]"},
        {"members without commas", u"{\"b\":1 \"a\":2}", "{b:i:1,a:i:2}"},
        {"a repeated key keeps its first position and takes the later value", u"{\"k\":1,\"z\":3,\"k\":2}",
         "{k:i:2,z:i:3}"},
        {"a key without a colon makes the object null", u"{\"a\" 1}", "null"},
        {"inside an array the rest of the broken object is read as elements", u"[{\"a\" 1},2]",
         "[null,i:1,null,i:2]"},
        {"an unknown word inside an array makes the array null", u"[nul,1]", "null"},
        {"an integer", u"15", "i:15"},
        {"a negative integer at the edge of the range", u"-9223372036854775808", "i:-9223372036854775808"},
        {"an overflowing integer is 0", u"9223372036854775808", "i:0"},
        {"a real by its point", u"1.5", "r:1.5"},
        {"a real with a point and an exponent", u"-2.5e2", "r:-250"},
        {"an exponent without a point is no integer: 0", u"1e5", "i:0"},
        {"two points are no real: 0.0", u"1.2.3", "r:0"},
        {"a lone sign is integer 0", u"-", "i:0"},
        {"a number ends at a closing bracket", u"[7]", "[i:7]"},
        {"and at a closing brace", u"{\"n\":8}", "{n:i:8}"},
        {"and at a colon and a quote", u"[9\"x\"]", "[i:9,\"x\"]"},
        {"every two-character escape", u"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\"\\/<0008><000C><000A><000D><0009>\""},
        {"an unknown escape letter is dropped with its backslash", u"\"a\\xb\"", "\"ab\""},
        {"\\u in both letter cases", u"\"\\u00e9\\u00C9\\u0041\"", "\"<00E9><00C9>A\""},
        {"a cut \\u escape", u"\"\\u12", ParseError(names::kJsonErrorCutEscape, 3)},
        {"a \\u escape that is no hexadecimal number", u"\"\\u12G4\"", ParseError(names::kJsonErrorHexEscape, 3)},
        {"a backslash at the end of the text ends the string", u"\"ab\\", "\"ab\""},
        {"an unterminated string reads to the end", u"\"abc", "\"abc\""},
        {"control characters pass unescaped", u"\"a\u0001\nb\"", "\"a<0001><000A>b\""},
        {"blanks where an element is expected: the array is null", u"[1, ", "null"},
        {"the end of the text there is a parse error", u"[1,", ParseError(names::kJsonErrorEndOfText, 3)},
        {"blanks where a member is expected: the object is null", u"{\"a\":1 ", "null"},
        {"a cut member value is a parse error", u"{\"a\":", ParseError(names::kJsonErrorEndOfText, 5)},
        {"a stray closing brace in an array is a null element", u"[1}2]", "[i:1,null,i:2]"},
        {"a colon where an element is expected ends the read", u"[1:2]",
         ParseError(names::kJsonErrorColonInArray, 2)},
        {"a top-level token that is no value", u"]", "null"},
        {"a member key's first unit is taken as its quote, whatever it is", u"{[a\":1}", "{a:i:1}"},
        {"a bare word where a member is expected makes the object null", u"{'a':1}", "null"},
        {"nested containers", u"{\"a\":[{\"b\":[]},{}],\"c\":\"\"}", "{a:[{b:[]},{}],c:\"\"}"},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Both sides are plain text, so a failure prints the whole tree or error, with the
        // SCOPED_TRACE label telling which row it was.
        EXPECT_EQ(Read(c.text), c.expected);
    }
    // A null pointer and an empty text differ: the first returns null, the second raises the
    // end-of-text error at position 0, as the first case of the table shows.
    EXPECT_EQ(game::JsonReader::Deserialize(nullptr), nullptr) << "a null text is null without parsing";
}

TEST(JsonReader, NestingPastTheLimitIsAParseErrorAndUpToItReads)
{
    const int limit = names::kJsonMaxDepth;
    // With a limit of 3 this would be [[[]]]: the innermost array is empty, so the description
    // consists of the same brackets as the input and can be built the same way.
    std::u16string within(static_cast<size_t>(limit), u'[');
    within += std::u16string(static_cast<size_t>(limit), u']');
    std::string expected = std::string(static_cast<size_t>(limit), '[') + std::string(static_cast<size_t>(limit), ']');
    EXPECT_EQ(Read(within), expected);

    // The bracket that passes the limit stands at position limit.
    const std::u16string past(static_cast<size_t>(limit) + 1, u'[');
    // This text has no closing brackets, so the depth error has to come at the bracket itself,
    // before the reader can run into the end of the text. Positions 0 to limit - 1 hold the
    // brackets still allowed.
    EXPECT_EQ(Read(past), ParseError(names::kJsonErrorTooDeep, limit));
    // Objects nest as well as arrays: the text is {"a":{"a":1}}, two levels deep, and the same key
    // may occur in both levels because each object has its own keys.
    const std::u16string objects = std::u16string(u"{\"a\":").append(u"{\"a\":") + std::u16string(u"1}}");
    EXPECT_EQ(Read(objects), "{a:{a:i:1}}");
}

} // namespace json_reader_tests
