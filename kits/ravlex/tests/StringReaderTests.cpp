// Tests of reading a text line by line: the three line ends, the last line, empty lines and a null text.
#include "kits/ravlex/StringReader.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads until ReadLine answers null. An empty line is a non-null empty string, so it is collected
// and does not end the loop.
std::vector<std::string> Lines(const char16_t* text)
{
    auto* reader = ravlex::New<ravlex::StringReader>();
    // Construct hands the reader its text, so it must run before the first ReadLine.
    reader->Construct(ravlex::StringNewUtf16(text));
    std::vector<std::string> lines;
    while (ravlex::String* line = reader->ReadLine())
        lines.push_back(ravlex::StringToUtf8(line));
    return lines;
}

struct LinesCase {
    const char* name;
    const char16_t* text;
    std::vector<std::string> lines;
};

TEST(StringReader, SplitsAtEachLineEndAndKeepsTheLastUnendedLine)
{
    // In "x\r\ny\n\rz" the pair after x is one end. After y the newline ends that line, and the
    // return then ends an empty one, which gives four lines.
    const LinesCase cases[] = {
        {"empty text has no line", u"", {}},
        {"one line without end", u"ab", {"ab"}},
        {"a final end adds no empty line", u"ab\n", {"ab"}},
        {"newline, return and the pair", u"a\nbc\rdef\r\ng", {"a", "bc", "def", "g"}},
        {"return then newline is one end, newline then return two", u"x\r\ny\n\rz", {"x", "y", "", "z"}},
        {"empty lines between and at the start", u"\n\nq\n\n", {"", "", "q", ""}},
        {"a lone return at the end", u"w\r", {"w"}},
        {"a lone end", u"\r\n", {""}},
    };
    for (const LinesCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(c.text), c.lines);
    }
}

TEST(StringReader, NullTextRaisesAndAUsedUpReaderKeepsAnsweringNull)
{
    // The null text is refused in Construct, before any read. The parameter name follows on a
    // second line of the message.
    EXPECT_EQ(ravlex_test::RaisedBy([] { ravlex::New<ravlex::StringReader>()->Construct(nullptr); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: s");
    auto* reader = ravlex::New<ravlex::StringReader>();
    reader->Construct(ravlex::StringNew("only"));
    EXPECT_EQ(ravlex::StringToUtf8(reader->ReadLine()), "only");
    // Asked twice, because reaching the end must leave the reader in a state where a further call
    // neither raises nor starts again.
    EXPECT_EQ(reader->ReadLine(), nullptr);
    EXPECT_EQ(reader->ReadLine(), nullptr);
}

} // namespace
