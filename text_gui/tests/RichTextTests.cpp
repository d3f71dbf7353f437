// Tests of the rich-text scanner: strings against the tag records they give, colours, and markup that does not
// nest leaving the text plain.
#include "text_gui/text/RichText.h"

#include "core/Rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Compares scanner output with hand-written records, then checks colour parsing and the format
// stack on their own. Scan runs the parser over a UTF-16 string and copies the tags into a vector,
// which the table test compares field by field with Expected entries. ParseColor is called
// directly with plain strings, and the stack test builds its tags by hand, so neither depends on
// the scanner.
struct Expected
{
    int32_t start;
    int32_t length;
    // Holds one bit per tag or attribute: 1 bold, 2 italic, 4 colour, 8 size, 0x10 material, 0x20
    // quad, with 0x8000 added for a closing tag. A quad with colour, size and material is 0x20 +
    // 0x10 + 8 + 4 = 0x3C, and its close is 0x803C.
    int32_t kind;
    // This default and those below are what a record reports for attributes its tag does not set,
    // so table rows for plain and closing tags can stop after the kind.
    PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    Rectf quad = Rectf(0, 0, 1, 1);
};

std::vector<RichTextTag> Scan(const std::u16string& text)
{
    LabeledArray<RichTextTag> tags;
    // The length is passed explicitly, so the parser is told where the text ends, which matters
    // for rows that stop in the middle of a tag.
    RichText::ParseTags(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()), tags);
    return std::vector<RichTextTag>(tags.begin(), tags.end());
}

// White is also the result for a missing or unreadable colour, so a white record alone does not
// show that a value was parsed.
constexpr PackedColorRGBA kWhite(255, 255, 255, 255);
constexpr PackedColorRGBA kRed(255, 0, 0, 255);
constexpr PackedColorRGBA kBlue(0, 0, 255, 255);

TEST(RichTextScan, StringsGiveTheirTagRecords)
{
    const Rectf quadRect(0.5f, 0.0f, 0.5f, 0.5f);
    struct Case
    {
        const char* name;
        std::u16string text;
        // Start and length count UTF-16 units, brackets included: in "<B>x</b>" the opening tag is
        // at 0 with length 3, the x is at 3, and the closing tag is at 4 with length 4. The
        // automatic close of a quad has start 0 and length 0 and repeats the quad's format. An
        // empty list means no tags at all: one unmatched or crossed tag also discards the
        // well-formed ones around it, as in "<b><width></b>".
        std::vector<Expected> tags;
    } cases[] = {
        {"names in either letter case on both sides", u"<B>x</b>", {{0, 3, 1}, {4, 4, 0x8001}}},
        {"a colour name in upper case", u"<Color=RED>a</COLOR>", {{0, 11, 4, kRed}, {12, 8, 0x8004}}},
        {"three hex digits", u"<color=#f00>a</color>", {{0, 12, 4, kRed}, {13, 8, 0x8004}}},
        {"four hex digits", u"<color=#f008>a</color>", {{0, 13, 4, {255, 0, 0, 136}}, {14, 8, 0x8004}}},
        {"six hex digits", u"<color=#00ff00>a</color>", {{0, 15, 4, {0, 255, 0, 255}}, {16, 8, 0x8004}}},
        {"eight hex digits", u"<color=#ff000080>a</color>", {{0, 17, 4, {255, 0, 0, 128}}, {18, 8, 0x8004}}},
        {"a space before the '>' belongs to the value", u"<color=red >a</color>", {{0, 12, 4, kWhite}, {13, 8, 0x8004}}},
        {"a colour name in single quotes", u"<color='blue'>a</color>", {{0, 14, 4, kBlue}, {15, 8, 0x8004}}},
        {"a colour name in double quotes", u"<color=\"blue\">a</color>", {{0, 14, 4, kBlue}, {15, 8, 0x8004}}},
        {"a colour tag without a value is white", u"<color>a</color>", {{0, 7, 4, kWhite}, {8, 8, 0x8004}}},
        {"a size without digits is 0", u"<size=abc>a</size>", {{0, 10, 8, kWhite, 0}, {11, 7, 0x8008}}},
        {"a material without digits is 0", u"<material=x>a</material>", {{0, 12, 0x10}, {13, 11, 0x8010}}},
        {"a size beyond the int range saturates", u"<size=99999999999>a</size>",
         {{0, 18, 8, kWhite, INT_MAX}, {19, 7, 0x8008}}},
        {"a quad with all its attributes and its automatic close",
         u"<quad color=#00f material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>",
         {{0, 67, 0x3C, kBlue, 20, 1, quadRect}, {0, 0, 0x803C, kBlue, 20, 1, quadRect}}},
        {"a quad of size, material and rectangle stays white", u"<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>",
         {{0, 56, 0x38, kWhite, 20, 1, quadRect}, {0, 0, 0x8038, kWhite, 20, 1, quadRect}}},
        {"<b=x> covers only '<', 'b' and '='", u"<b=x>a</b>", {{0, 3, 1}, {6, 4, 0x8001}}},
        {"a '<' as the last character is no tag", u"<i>a</i><", {{0, 3, 2}, {4, 4, 0x8002}}},
        {"text that only looks like tags", u"<bold>a<b >c</b x>", {}},
        {"a colour value running to the end leaves its tag open", u"<color=red</color>a", {}},
        {"crossed", u"<b><i>a</b></i>", {}},
        {"unclosed", u"<size=5>a", {}},
        {"an explicit closing quad", u"<quad></quad>", {}},
        {"a tag named x", u"<x>a</x>", {}},
        {"a tag named y", u"<y=1>a", {}},
        {"a tag named width", u"<b><width></b>", {}},
        {"a tag named height", u"</height>", {}},
        {"a closing tag alone", u"a</b>", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<RichTextTag> tags = Scan(c.text);
        // Has to be an ASSERT, because the loop indexes both lists by the same position. A
        // mismatch ends the whole test, so later rows are not run.
        ASSERT_EQ(tags.size(), c.tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "record " << i);
            const RichTextTag& got = tags[i];
            const Expected& want = c.tags[i];
            EXPECT_EQ(got.start, want.start);
            EXPECT_EQ(got.length, want.length);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.format.color.r, want.color.r);
            EXPECT_EQ(got.format.color.g, want.color.g);
            EXPECT_EQ(got.format.color.b, want.color.b);
            EXPECT_EQ(got.format.color.a, want.color.a);
            EXPECT_EQ(got.format.size, want.size);
            EXPECT_EQ(got.format.material, want.material);
            // Style stays 0 even for bold and italic tags, whose effect is carried by the kind
            // bits until a format stack applies them.
            EXPECT_EQ(got.format.style, 0);
            EXPECT_FLOAT_EQ(got.format.x, want.quad.x);
            EXPECT_FLOAT_EQ(got.format.y, want.quad.y);
            EXPECT_FLOAT_EQ(got.format.width, want.quad.width);
            EXPECT_FLOAT_EQ(got.format.height, want.quad.height);
        }
    }
}

TEST(RichTextScan, ColourValues)
{
    struct Case
    {
        const char* value;
        // A short hex form doubles each digit: in "#ABC" the A is 10, and 10 x 16 + 10 = 170 =
        // 0xaa. Without alpha digits the alpha is 255. Five digits, a lone '#', an unknown name
        // and an empty string all give white.
        PackedColorRGBA color;
    } cases[] = {
        {"lightblue", {0xad, 0xd8, 0xe6, 255}},
        {"MaGenta", {255, 0, 255, 255}},
        {"darkblue", {0, 0, 0xa0, 255}},
        {"#ABC", {0xaa, 0xbb, 0xcc, 255}},
        // Digits are not checked: 'g' counts 103 - 87 = 16, so "gg" is 16 x 16 + 16 = 272, kept to 8 bits: 16.
        {"#gg0000", {16, 0, 0, 255}},
        {"#12345", kWhite},
        {"#", kWhite},
        {"pink", kWhite},
        {"", kWhite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const PackedColorRGBA got = RichText::ParseColor(c.value);
        EXPECT_EQ(got.r, c.color.r);
        EXPECT_EQ(got.g, c.color.g);
        EXPECT_EQ(got.b, c.color.b);
        EXPECT_EQ(got.a, c.color.a);
    }
}

TEST(RichTextScan, FormatStackAppliesAndPopsTags)
{
    TextFormatEntry base;
    // Four different channel values, none shared with the red set on the sized tag, show which
    // entry a colour came from.
    base.color = PackedColorRGBA(1, 2, 3, 4);
    base.size = 16;
    TextFormatStack stack(base);
    RichTextTag bold;
    bold.kind = kTagBold;
    RichTextTag sized;
    sized.kind = kTagQuad | kTagSize | kTagMaterial;
    sized.format.size = 30;
    sized.format.material = 2;
    sized.format.color = kRed;   // not taken: the kind has no colour bit
    stack.Apply(bold);
    stack.Apply(sized);
    // Bold survives the second tag because a new entry starts from the one below it and changes
    // only what the kind bits name.
    EXPECT_EQ(stack.Top().style, kFontStyleBold);
    EXPECT_EQ(stack.Top().size, 30);
    EXPECT_EQ(stack.Top().material, 2);
    EXPECT_EQ(stack.Top().color.r, 1);
    RichTextTag close;
    // Each close removes the top entry whatever kind it carries: the first drops the sized entry,
    // and the second drops the bold one although its kind says size.
    close.kind = kTagClosing | kTagSize;
    stack.Apply(close);
    stack.Apply(close);
    stack.Apply(close);   // the base entry never leaves
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().size, 16);
    EXPECT_EQ(stack.Top().style, 0);
}
} // namespace
