// Tests of the UTF-16 holders and the native GUI content made from a script content.
#include "text_gui/text/UTF16String.h"

#include <gtest/gtest.h>

#include <vector>

#include "kits/ravlex/String.h"
#include "scripting/script/GUIContent.h"
#include "tests/support/LogCapture.h"

namespace
{
// A null text gives an empty vector, so a failed or empty conversion compares equal to the {} of a
// case.
std::vector<UTF16> Units(const UTF16String& s)
{
    return s.text != nullptr ? std::vector<UTF16>(s.text, s.text + s.length) : std::vector<UTF16>();
}

TEST(UTF16String, ConvertsUTF8Leniently)
{
    // The surrogate case is U+1F600: less 0x10000 it is 0xF600, whose upper bits give 0xD800 +
    // 0x3D and lower ten bits 0xDC00 + 0x200. "\xED\xA0\x80" would encode U+D800, and "\xC0\xAF"
    // is an overlong form of '/'. Valid letters before the bad bytes are dropped with them.
    struct Case
    {
        const char* name;
        const char* utf8;
        std::vector<UTF16> units;
    } cases[] = {
        {"two-byte letter", "\xC3\xA9", {0xE9}},
        {"four-byte sequence gives a surrogate pair", "a\xF0\x9F\x98\x80", {u'a', 0xD83D, 0xDE00}},
        {"an encoded surrogate is an illegal sequence", "a\xED\xA0\x80", {}},
        {"an illegal sequence converts to nothing", "ab\xC0\xAF", {}},
        {"a lone continuation byte converts to nothing", "\x80z", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const UTF16String s(c.utf8);
        EXPECT_EQ(Units(s), c.units);
        EXPECT_EQ(s.length, static_cast<int32_t>(c.units.size()));
        // Only a conversion that produced units owns a buffer.
        EXPECT_EQ(s.owns, !c.units.empty());
        if (c.units.empty())
        {
            EXPECT_EQ(s.text, nullptr);
        }
    }
    const UTF16String empty("");
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owns);
}

TEST(UTF16String, CopiesOwnAndBorrowedTextsDoNot)
{
    // The borrowed holder points straight into this string, which is what lets the write to
    // Chars() below show through it.
    ravlex::String* script = ravlex::StringNew("label");
    UTF16String borrowed;
    borrowed.AssignScriptString(script);
    EXPECT_FALSE(borrowed.owns);
    EXPECT_EQ(borrowed.text, reinterpret_cast<UTF16*>(script->Chars()));
    EXPECT_EQ(borrowed.length, 5);

    const UTF16String copy(borrowed);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(copy.text, borrowed.text);
    // The script string's characters change (as when its memory is reused): the copy keeps its own.
    script->Chars()[0] = u'X';
    EXPECT_EQ(Units(copy), (std::vector<UTF16>{u'l', u'a', u'b', u'e', u'l'}));
    EXPECT_EQ(borrowed.text[0], u'X');

    // Starts with an owned text of eight units, so Assign has to replace both the buffer and the
    // length.
    UTF16String assigned("old text");
    assigned.Assign(borrowed);
    EXPECT_TRUE(assigned.owns);
    EXPECT_EQ(assigned.length, 5);
    // Assigning a holder its own borrowed text gives it an owned copy of that text.
    borrowed.Assign(borrowed);
    EXPECT_TRUE(borrowed.owns);
    // Both read "Xabel": assigned was filled after the first character had been changed.
    EXPECT_EQ(Units(borrowed), Units(assigned));

    // Starts as an owner, so borrowing an empty string has to clear the pointer and the flag as
    // well as the length.
    UTF16String none("x");
    none.AssignScriptString(ravlex::StringEmpty());
    EXPECT_EQ(none.text, nullptr);
    EXPECT_FALSE(none.owns);
    none.AssignScriptString(nullptr);
    EXPECT_EQ(none.length, 0);
}

TEST(UTF16String, NativeGUIContentFromScriptContent)
{
    auto* content = ravlex::New<TavixEngine::GUIContent>(ravlex::StringNew("Play"));
    content->tooltip = ravlex::StringNew("Starts");
    LogCapture log;
    // The reference is to an instance that the next call overwrites, so the checks of this content
    // must come before the null call.
    GUIContent& native = GetNativeGUIContent(content);
    EXPECT_EQ(native.text.text, reinterpret_cast<UTF16*>(content->text->Chars()));
    EXPECT_EQ(native.text.length, 4);
    EXPECT_EQ(native.tooltip.length, 6);
    EXPECT_FALSE(native.text.owns);
    EXPECT_EQ(native.image, 0);
    EXPECT_EQ(log.Count("GUIContent is null"), 0);

    // Null logs the message once and clears the texts left by the previous content.
    GUIContent& empty = GetNativeGUIContent(nullptr);
    EXPECT_EQ(&empty, &native);   // one shared instance
    EXPECT_EQ(log.Count("GUIContent is null. Use GUIContent.none."), 1);
    EXPECT_EQ(empty.text.text, nullptr);
    EXPECT_EQ(empty.tooltip.length, 0);
    EXPECT_EQ(empty.image, 0);

    // The script constructors: empty texts, and a copy that takes all three fields.
    auto* blank = ravlex::New<TavixEngine::GUIContent>();
    // The default constructor gives empty strings, not null ones, while the image stays null.
    ASSERT_NE(blank->text, nullptr);
    EXPECT_EQ(blank->text->Length(), 0);
    EXPECT_EQ(blank->image, nullptr);
    auto* copied = ravlex::New<TavixEngine::GUIContent>(content);
    // The copy shares the string objects themselves; the pointers are compared, not the
    // characters.
    EXPECT_EQ(copied->text, content->text);
    EXPECT_EQ(copied->tooltip, content->tooltip);
}
} // namespace
