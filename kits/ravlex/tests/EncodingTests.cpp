// Tests of the UTF-8, UTF-16, ASCII and Latin-1 encodings, the look-up by name, and of Base64.
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

using namespace ravlex;
using ravlex_test::RaisedBy;

namespace {

std::u16string Units(const String* string)
{
    return std::u16string(string->View());
}

} // namespace

TEST(Encoding, Utf8BothWaysWithReplacementOfBrokenInput)
{
    Encoding* utf8 = Encoding::UTF8();
    const char16_t mixed[] = {u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(ravlex_test::TextOf(utf8->GetBytes(StringNewUtf16(mixed))), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"); // never a byte-order mark
    const char16_t lone[] = {u'a', 0xDC00, u'b', 0};
    EXPECT_EQ(ravlex_test::TextOf(utf8->GetBytes(StringNewUtf16(lone))), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(utf8->GetByteCount(StringNew("\xE2\x82\xAC")), 3);
    struct DecodeCase {
        std::string_view bytes;
        std::u16string expected;
    };
    const DecodeCase cases[] = {
        {"plain", u"plain"},
        {"\xEF\xBB\xBFx", u"\xFEFFx"},            // a byte-order mark stays a character
        {"a\xFF" "b", u"a\xFFFD" "b"},
        {"\xC0\xAF", u"\xFFFD\xFFFD"},            // overlong form
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},  // encoded surrogate
        {"\xE2\x82", u"\xFFFD"},                  // cut short at the end
        {"\xE2\x82x", u"\xFFFDx"},
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"}, // past U+10FFFF
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(Units(utf8->GetString(ravlex_test::BytesOf(c.bytes))), c.expected);
    EXPECT_EQ(Units(utf8->GetString(ravlex_test::BytesOf("abcdef"), 2, 3)), u"cde");
    EXPECT_EQ(ravlex_test::TextOf(utf8->GetPreamble()), "\xEF\xBB\xBF");
    EXPECT_EQ(New<UTF8Encoding>()->GetPreamble()->Length(), 0);
    EXPECT_EQ(RaisedBy([&] { utf8->GetString(ravlex_test::BytesOf("abc"), 2, 2); }),
              "ArgumentOutOfRangeException: Index and count must refer to a location within the buffer.");
    EXPECT_EQ(RaisedBy([&] { utf8->GetBytes(nullptr); }), "ArgumentNullException: Value cannot be null.");
}

TEST(Encoding, Utf16AndAscii)
{
    Encoding* unicode = Encoding::Unicode();
    const char16_t text[] = {u'A', 0x20AC, 0};
    EXPECT_EQ(ravlex_test::TextOf(unicode->GetBytes(StringNewUtf16(text))), std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(Units(unicode->GetString(ravlex_test::BytesOf(std::string("A\0\xAC\x20z", 5)))), u"A\x20AC\xFFFD");
    EXPECT_EQ(ravlex_test::TextOf(unicode->GetPreamble()), "\xFF\xFE");
    Encoding* ascii = Encoding::ASCII();
    EXPECT_EQ(ravlex_test::TextOf(ascii->GetBytes(StringNew("a\xC3\xA9z"))), "a?z");
    EXPECT_EQ(Units(ascii->GetString(ravlex_test::BytesOf("a\x80z"))), u"a?z");
}

TEST(Encoding, Latin1IsTheFirst256CodePoints)
{
    Encoding* latin1 = Encoding::Latin1();
    const char16_t text[] = {u'a', 0xE9, 0xFF, 0x20AC, 0};
    EXPECT_EQ(ravlex_test::TextOf(latin1->GetBytes(StringNewUtf16(text))), "a\xE9\xFF?");
    EXPECT_EQ(Units(latin1->GetString(ravlex_test::BytesOf("\xE9\x80z"))), u"\xE9\x80z");
    EXPECT_EQ(latin1->GetPreamble()->Length(), 0);
}

TEST(Encoding, GetEncodingByNameOrAliasIgnoringCase)
{
    struct NameCase {
        const char* name;
        Encoding* expected;
        const char* webName;
    };
    const NameCase cases[] = {
        {"utf-8", Encoding::UTF8(), "utf-8"},
        {"UTF8", Encoding::UTF8(), "utf-8"},
        {"utf-16", Encoding::Unicode(), "utf-16"},
        {"US-ASCII", Encoding::ASCII(), "us-ascii"},
        {"ascii", Encoding::ASCII(), "us-ascii"},
        {"ISO-8859-1", Encoding::Latin1(), "iso-8859-1"},
        {"latin1", Encoding::Latin1(), "iso-8859-1"},
    };
    for (const NameCase& c : cases) {
        Encoding* found = Encoding::GetEncoding(StringNew(c.name));
        EXPECT_EQ(found, c.expected) << c.name;
        EXPECT_EQ(StringToUtf8(found->get_WebName()), c.webName) << c.name;
        EXPECT_EQ(StringToUtf8(found->get_HeaderName()), c.webName) << c.name;
    }
    EXPECT_EQ(RaisedBy([] { Encoding::GetEncoding(StringNew("klingon-1")); }),
              "ArgumentException: 'klingon-1' is not a supported encoding name.\nParameter name: name");
    // Near misses are not aliases.
    EXPECT_NE(RaisedBy([] { Encoding::GetEncoding(StringNew("utf-8 ")); }), "nothing");
    EXPECT_NE(RaisedBy([] { Encoding::GetEncoding(StringNew("")); }), "nothing");
    EXPECT_EQ(RaisedBy([] { Encoding::GetEncoding(nullptr); }).rfind("ArgumentNullException", 0), 0u);
}

TEST(Encoding, Base64)
{
    struct Base64Case {
        std::string_view bytes;
        const char* text;
    };
    const Base64Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const Base64Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToUtf8(Convert::ToBase64String(ravlex_test::BytesOf(c.bytes))), c.text);
        EXPECT_EQ(ravlex_test::TextOf(Convert::FromBase64String(StringNew(c.text))), c.bytes);
    }
    EXPECT_EQ(StringToUtf8(Convert::ToBase64String(ravlex_test::BytesOf("xfoo"), 1, 3)), "Zm9v");
    EXPECT_EQ(ravlex_test::TextOf(Convert::FromBase64String(StringNew(" Zm9v\r\nYg== "))), "foob");
    const char* invalid = "FormatException: The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding characters, or a non-white space character among the padding characters. ";
    const char* badLength = "FormatException: Invalid length for a Base-64 char array or string.";
    struct BadCase {
        const char* text;
        const char* error;
    };
    const BadCase bad[] = {
        {"Zm9", badLength}, {"Zm=v", invalid}, {"Z===", invalid}, {"Zm9*", invalid}, {"Zm9v\xC3\xA9", badLength},
    };
    for (const BadCase& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RaisedBy([&] { Convert::FromBase64String(StringNew(c.text)); }), c.error);
    }
}
