// Tests of the Font asset: its stored form against hand-written bytes, the glyph lookups, the legacy pixel scale
// and a dynamic font's after-load with its own file.
#include "text_gui/fonts/Font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "object/AddComponent.h"
#include "object/tests/StoredFormSupport.h"
#include "render/TextMesh.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "tests/support/LogCapture.h"
#include "text_gui/tests/FontTestSupport.h"
#include "core/TextureFormat.h"
#include "textures/Texture2D.h"

namespace
{
// Builds a font's stored bytes by hand from a plain description and checks that Font reads, looks
// up, prepares and writes them as expected. A test fills a FontBytesDesc, FontBytes lays it out as
// bytes, ReadStoredForm loads these into a new font, and the font is then queried, written back or
// given its after-load. The lookup tests on static fonts run the after-load before they ask for
// widths. The after-load tests mostly set the font's fields directly and use font files or the
// text mesh hooks to see what the after-load does.
struct Glyph
{
    uint32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    bool flipped;
};

// One glyph takes 4 bytes of index, 32 of rectangles, 4 of width and 1 flag, 41 in all, and Align
// pads it to 44. CountsPastTheBytesAreRefused counts on that 44 for its offsets.
StoredBytes& AppendGlyph(StoredBytes& out, const Glyph& glyph)
{
    out.Int(static_cast<int32_t>(glyph.index));
    for (const Rectf& rect : {glyph.uv, glyph.vert})
        out.Float(rect.x).Float(rect.y).Float(rect.width).Float(rect.height);
    return out.Float(glyph.width).Byte(glyph.flipped ? 1 : 0).Align();
}

struct FontBytesDesc
{
    std::string name = "Glyphs";
    int32_t asciiStartOffset = 0;
    float kerning = 1.0f;
    float lineSpacing = 18.0f;
    int32_t convertCase = 0;
    InstanceID material = 0;
    std::vector<Glyph> glyphs;
    InstanceID texture = 0;
    std::vector<FontKerningPair> kerningPairs;
    float pixelScale = 0.1f;
    std::vector<uint8_t> fontData;
    float fontSize = 16.0f;
    float ascent = 0.0f;
    uint32_t defaultStyle = 0;
    std::vector<std::string> names;
    std::vector<InstanceID> fallbacks;
    int32_t renderingMode = 0;
};

// The stored form written out field by field from the format table (references as instance ID, then 0).
std::vector<uint8_t> FontBytes(const FontBytesDesc& d)
{
    StoredBytes out;
    out.String(d.name);
    // The literal 1 and 0 have no field in FontBytesDesc; they still have to be there, because a
    // value is found by its position alone.
    out.Int(d.asciiStartOffset).Float(d.kerning).Float(d.lineSpacing).Int(1).Int(0).Int(d.convertCase);
    out.Int(d.material).Int(0);
    out.Int(static_cast<int32_t>(d.glyphs.size()));
    for (const Glyph& glyph : d.glyphs)
        AppendGlyph(out, glyph);
    out.Int(d.texture).Int(0);
    out.Int(static_cast<int32_t>(d.kerningPairs.size()));
    // Each code is 16 bits wide and goes out low byte first: 65 becomes 0x41 0x00, and the pair
    // with its float takes 8 bytes.
    for (const FontKerningPair& pair : d.kerningPairs)
        out.Byte(pair.first.first & 0xFF).Byte(pair.first.first >> 8).Byte(pair.first.second & 0xFF)
            .Byte(pair.first.second >> 8).Float(pair.second);
    out.Float(d.pixelScale);
    out.Int(static_cast<int32_t>(d.fontData.size()));
    for (uint8_t byte : d.fontData)
        out.Byte(byte);
    // Three bytes of font data are followed by one of padding, so the font size starts on a
    // multiple of four.
    out.Align();
    out.Float(d.fontSize).Float(d.ascent).Int(static_cast<int32_t>(d.defaultStyle));
    out.Int(static_cast<int32_t>(d.names.size()));
    for (const std::string& name : d.names)
        out.String(name);
    out.Int(static_cast<int32_t>(d.fallbacks.size()));
    for (InstanceID fallback : d.fallbacks)
        out.Int(fallback).Int(0);
    out.Int(d.renderingMode);
    return out.bytes;
}

// Two glyphs (one at its array position), a kerning pair, two names of odd lengths and a fallback font.
FontBytesDesc StaticFontDesc()
{
    FontBytesDesc d;
    d.asciiStartOffset = 32;
    d.kerning = 1.5f;
    d.convertCase = 1;
    d.material = 2002;
    d.glyphs = {{33, {0.125f, 0.25f, 0.5f, -0.25f}, {1, 2, 8, -12}, 10.0f, false},
                {0xFFFFFFFFu, {0.5f, 0.75f, 0.25f, 0.125f}, {0, 3, 6, -9}, 7.0f, true}};
    d.texture = 3004;
    d.kerningPairs = {{{65, 86}, -1.25f}};
    d.fontData = {7, 8, 9};
    d.ascent = 12.5f;
    d.defaultStyle = 2;
    // Lengths 5 and 9 are no multiples of four, so both names need padding, to 8 and 12 bytes.
    d.names = {"Serif", "Mono Bold"};
    d.fallbacks = {4006};
    d.renderingMode = 2;
    return d;
}

int gTextMeshLayouts = 0;

bool CountingGenerate(const TextMeshGeneratorRequest&, TextMeshGeneration&)
{
    ++gTextMeshLayouts;
    return false;
}

class IDRecorder : public GenerateIDFunctor
{
public:
    // Handing the same ID back leaves the font's references unchanged, while seen keeps the order
    // of the visit.
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<InstanceID> seen;
};

using FontStoredForm = FontTest;
using FontLookups = FontTest;
using FontAfterLoad = FontTest;
} // namespace

TEST_F(FontStoredForm, StaticFontReadsAndWritesTheHandWrittenBytes)
{
    const std::vector<uint8_t> bytes = FontBytes(StaticFontDesc());
    Font& font = MakeFont();
    EXPECT_EQ(ReadStoredForm(font, bytes), bytes.size());
    EXPECT_STREQ(font.GetName(), "Glyphs");
    // The case changes first and the offset comes off after: 'a' (97) becomes 'A' (65), less 32
    // gives 33, the index of the first glyph.
    EXPECT_EQ(font.ConvertCharacterCode('a'), 'A' - 32);
    EXPECT_EQ(font.GetMaterial().GetInstanceID(), 2002);
    EXPECT_EQ(font.GetTexture().GetInstanceID(), 3004);
    ASSERT_EQ(font.GetCharacterRects().size(), 2u);
    EXPECT_EQ(font.GetCharacterRects()[1].index, 0xFFFFFFFFu);
    EXPECT_TRUE(font.GetCharacterRects()[1].flipped);
    ASSERT_EQ(font.GetKerningValues().entries.size(), 1u);
    EXPECT_EQ(font.GetKerningValues().entries[0], (FontKerningPair{{65, 86}, -1.25f}));
    EXPECT_EQ(font.GetFontData(), (Font::FontBytes{7, 8, 9}));
    EXPECT_EQ(font.GetFontSize(), 16);
    EXPECT_EQ(font.GetAscent(), 12.5f);
    EXPECT_EQ(font.GetDefaultStyle(), 2);
    EXPECT_EQ(font.GetFontNames(), (FontNameList{"Serif", "Mono Bold"}));
    ASSERT_EQ(font.GetFallbackFonts().size(), 1u);
    EXPECT_EQ(font.GetFallbackFonts()[0].GetInstanceID(), 4006);
    EXPECT_EQ(font.GetFontRenderingMode(), 2);
    EXPECT_EQ(WriteStoredForm(font), bytes);
}

TEST_F(FontStoredForm, DynamicFontDropsAStoredGlyphTableAndWritesItEmpty)
{
    FontBytesDesc stored = StaticFontDesc();
    stored.convertCase = Font::kDynamicFont;
    Font& font = MakeFont();
    // The glyph table is still read through to its end, although it is dropped, or the names after
    // it would come out wrong.
    ASSERT_EQ(ReadStoredForm(font, FontBytes(stored)), FontBytes(stored).size());
    EXPECT_TRUE(font.GetCharacterRects().empty());
    EXPECT_EQ(font.GetFontNames(), (FontNameList{"Serif", "Mono Bold"}));
    FontBytesDesc written = stored;
    // What is written differs by the two glyphs alone: a count of 0 and 88 bytes fewer.
    written.glyphs.clear();
    EXPECT_EQ(WriteStoredForm(font), FontBytes(written));
}

TEST_F(FontStoredForm, FontSizeTravelsAsAFloatAndIsTruncated)
{
    // Truncation goes towards zero, so 16.9 gives 16 and -3.7 gives -3. Not-a-number, the
    // infinities and 3.0e9, which is above the int32 maximum of 2147483647, give 0 and one log
    // line that names the font. 2147483520 is 2^31 - 128, the largest float below 2^31, and still
    // passes.
    struct Case
    {
        float stored;
        int32_t expected;
        bool refused;
    } cases[] = {{16.9f, 16, false},
                 {-3.7f, -3, false},
                 {std::numeric_limits<float>::quiet_NaN(), 0, true},
                 {std::numeric_limits<float>::infinity(), 0, true},
                 {-std::numeric_limits<float>::infinity(), 0, true},
                 {3.0e9f, 0, true},
                 {2147483520.0f, 2147483520, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        FontBytesDesc d;
        d.name = "Sized";
        d.fontSize = c.stored;
        Font& font = MakeFont();
        LogCapture log;
        ReadStoredForm(font, FontBytes(d));
        EXPECT_EQ(font.GetFontSize(), c.expected);
        EXPECT_EQ(log.Count("Font 'Sized' stores an invalid font size"), c.refused ? 1 : 0);
        EXPECT_EQ(log.Lines().size(), c.refused ? 1u : 0u);
    }
}

TEST_F(FontStoredForm, CountsPastTheBytesAreRefused)
{
    // The glyph, name and font data counts each claim more elements than the bytes hold.
    const FontBytesDesc d = StaticFontDesc();
    std::vector<uint8_t> bytes = FontBytes(d);
    // With StaticFontDesc this is 44: the name's length 4, its six letters padded to 8, six
    // scalars 24 and the material reference 8.
    const size_t glyphCountAt = 4 + 8 + 6 * 4 + 8;  // after the name, six scalars and the material
    // The font data count follows the pixel scale: after the glyph table, texture and the one kerning pair.
    const size_t fontDataCountAt = glyphCountAt + 4 + 2 * 44 + 8 + 4 + 8 + 4;
    // Guards the hand-counted offset, which is 44 + 4 + 88 + 8 + 4 + 8 + 4 = 160: the font data is
    // three bytes long.
    ASSERT_EQ(bytes[fontDataCountAt], 3);
    for (size_t at : {glyphCountAt, fontDataCountAt})
    {
        SCOPED_TRACE(at);
        std::vector<uint8_t> bad = bytes;
        // Low byte first this reads 0x0FFFFFFF, a positive count of 268435455, so a check for
        // negative counts alone would not catch it.
        bad[at] = 0xFF;
        bad[at + 1] = 0xFF;
        bad[at + 2] = 0xFF;
        bad[at + 3] = 0x0F;
        Font& font = MakeFont();
        ReadStoredForm(font, bad);
        // A refused glyph count leaves the table empty and the font data behind it unread; with
        // the font data count bad, the two glyphs read before it stay.
        EXPECT_EQ(font.GetCharacterRects().size(), at == glyphCountAt ? 0u : 2u);
        EXPECT_TRUE(font.GetFontData().empty());
    }
    // A stored form cut after each count: nothing past the end is read.
    for (size_t length = 0; length < bytes.size(); length += 7)
    {
        SCOPED_TRACE(length);
        Font& font = MakeFont();
        // The step of 7 shares no factor with the 4-byte fields, so the cuts fall inside fields as
        // well as between them; length 0 is the empty input.
        ReadStoredForm(font, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(length)));
        EXPECT_LE(font.GetCharacterRects().size(), 2u);
        EXPECT_LE(font.GetFontNames().size(), 2u);
        EXPECT_LE(font.GetFontData().size(), 3u);
    }
    FontBytesDesc huge;
    huge.names = {"A"};
    std::vector<uint8_t> named = FontBytes(huge);
    // The name count sits before the single name (4 + 1 + 3 bytes) and the empty fallback list and mode (8 bytes).
    const size_t nameCountAt = named.size() - 8 - 8 - 4;
    // The count of 1 becomes 0x7F000001, about 2.1 billion and still positive.
    named[nameCountAt + 3] = 0x7F;
    Font& font = MakeFont();
    ReadStoredForm(font, named);
    EXPECT_TRUE(font.GetFontNames().empty());
}

TEST_F(FontStoredForm, TypeTreeHasVersion4FlagOneAndTheAlignments)
{
    // Apart from the first, the patterns begin with a line break, so they match whole lines and
    // their indentation fixes the depth in the tree. The glyph's size of 41 leaves out the padding
    // to 44 that the align flag of flipped adds.
    const std::string tree = DumpStoredTypeTree(MakeFont());
    // Name, type, byte size, meta flags (0x1 the table's flag 1, 0x4000 align after), version.
    for (const char* line : {"Base Font -1 0x8000 v4\n", "\n      data CharacterInfo 41 0x8000 v2\n",
                             "\n        flipped bool 1 0x4000\n", "\n  m_Texture PPtr<Texture> 8 0x1\n",
                             "\n  m_KerningValues map -1 0x1\n", "\n        first pair 4 0x1\n",
                             "\n  m_PixelScale float 4 0x4001\n", "\n  m_FontData vector -1 0xc001\n",
                             "\n  m_FontSize float 4 0x1\n", "\n  m_DefaultStyle unsigned int 4 0x1\n",
                             "\n  m_FontNames vector -1 0x8001\n", "\n  m_FallbackFonts vector -1 0x4001\n",
                             "\n  m_FontRenderingMode int 4 0x0\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

TEST_F(FontStoredForm, RemapVisitsMaterialTextureThenEveryFallback)
{
    FontBytesDesc d = StaticFontDesc();
    d.fallbacks = {4006, 4008};
    Font& font = MakeFont();
    ReadStoredForm(font, FontBytes(d));
    IDRecorder recorder;
    ReferenceRemapVisitor remapper(0, false);
    remapper.SetGenerateIDFunctor(&recorder);
    font.SerializeRemap(remapper);
    EXPECT_EQ(recorder.seen, (std::vector<InstanceID>{2002, 3004, 4006, 4008}));
}

// Widths come back multiplied by the kerning of 1.5: 10 gives 15, 7 gives 10.5, 4 gives 6 and 20
// gives 30. These are exact in binary, so the comparison needs no tolerance.
TEST_F(FontLookups, StaticFontAnswersByConvertedCodeSizeAndStyle)
{
    FontBytesDesc d;
    d.kerning = 1.5f;
    d.convertCase = 1;
    d.glyphs = {{'A', {0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, -4}, 10.0f, false},
                {0xFFFFFFFFu, {}, {0, 0, 2, -2}, 7.0f, false},   // found under its position, 1
                {300, {}, {}, 20.0f, false},
                {300, {}, {}, 30.0f, false},                      // the first of one key stays
                {'{', {}, {}, 4.0f, true}};
    Font& font = MakeFont();
    ReadStoredForm(font, FontBytes(d));
    font.OnAfterLoad(1);

    struct Case
    {
        const char* name;
        // Codes are given as a caller passes them, before case conversion. 'a' + 256 is 353, which
        // would turn into 97 if it were cut to eight bits; it must stay a code of its own.
        int32_t code;
        int32_t size;
        int32_t style;
        float width;
        bool present;
        // Set where size or style asks for something other than the font's own. Size 0 and the
        // font's real size 16 both count as its own, 12 does not.
        bool overrideError;
    } cases[] = {
        {"lower case converted", 'a', 0, 0, 15.0f, true, false},
        {"'z' + 1 is not converted", '{', 0, 0, 6.0f, true, false},
        {"stored index -1", 1, 0, 0, 10.5f, true, false},
        {"first of two entries", 300, 0, 0, 30.0f, true, false},
        {"size of the font itself", 'a', 16, 0, 15.0f, true, false},
        {"size override", 'a', 12, 0, 15.0f, true, true},
        {"style override", 'a', 0, 1, 15.0f, true, true},
        {"absent glyph", 'Q', 0, 0, 0.0f, false, false},
        // Only ASCII letters change case: 'a' + 256 and 0xE1 are not read as 'a'.
        {"a beyond ASCII", 'a' + 256, 0, 0, 0.0f, false, false},
        {"Latin small a acute", 0xE1, 0, 0, 0.0f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(font.GetCharacterWidth(c.code, c.size, c.style), c.width);
        EXPECT_EQ(font.HasCharacterInTexture(c.code, c.size, c.style), c.present);
        CharacterRenderInfo info;
        font.GetCharacterRenderInfo(c.code, c.size, c.style, info);
        if (!c.present)
        {
            EXPECT_EQ(info.vert, Rectf());
            EXPECT_EQ(info.uv, Rectf());
        }
        // The width, presence and render info lookups each log the refused override once, which
        // makes three, and the width and presence are still those of the font's one glyph.
        const int expectedErrors = c.overrideError ? 3 : 0;
        EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), expectedErrors);
        EXPECT_EQ(static_cast<int>(log.Lines().size()), expectedErrors);
    }
    CharacterRenderInfo info;
    font.GetCharacterRenderInfo('a', 0, 0, info);
    EXPECT_EQ(info.vert, Rectf(1, 2, 3, -4));
    EXPECT_EQ(info.uv, Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    font.GetCharacterRenderInfo('{', 0, 0, info);
    EXPECT_TRUE(info.flipped);
    EXPECT_TRUE(font.HasCharacter('a'));
    EXPECT_FALSE(font.HasCharacter('Q'));
}

TEST_F(FontLookups, StartOffsetAndLineSpacing)
{
    FontBytesDesc d;
    d.asciiStartOffset = 32;
    d.lineSpacing = 18.0f;
    d.glyphs = {{33, {}, {}, 9.0f, false}};
    Font& font = MakeFont();
    ReadStoredForm(font, FontBytes(d));
    font.OnAfterLoad(1);
    EXPECT_EQ(font.GetCharacterWidth(65, 0, 0), 9.0f);
    EXPECT_EQ(font.GetCharacterWidth(33, 0, 0), 0.0f);
    EXPECT_EQ(font.GetLineSpacing(0), 18.0f);
    // Spacing scales with the size over the font's 16: 18 * 32 / 16 = 36, and
    // GetSizeForLineSpacing turns that back into 32. Size 0 gives the stored spacing unchanged.
    EXPECT_EQ(font.GetLineSpacing(32), 36.0f);
    EXPECT_EQ(font.GetSizeForLineSpacing(36.0f), 32.0f);
    // The offset subtraction wraps instead of overflowing.
    d.asciiStartOffset = INT_MIN;
    Font& extreme = MakeFont();
    ReadStoredForm(extreme, FontBytes(d));
    extreme.OnAfterLoad(1);
    // 1 - INT_MIN is 2147483649, which does not fit a signed 32-bit value and wraps to
    // -2147483647, that is INT_MIN + 1. No glyph has that index, so the width is 0.
    EXPECT_EQ(extreme.ConvertCharacterCode(1), INT_MIN + 1);
    EXPECT_EQ(extreme.GetCharacterWidth(1, 0, 0), 0.0f);
}

// The font has neither font data nor a font folder here, so the answer rests on the code alone: 31
// is refused, 32 and 0x4E2D are accepted.
TEST_F(FontLookups, DynamicFontHasEveryCharacterFrom32Up)
{
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"DejaVu Sans"});
    EXPECT_FALSE(font.HasCharacter(31));
    EXPECT_TRUE(font.HasCharacter(32));
    EXPECT_TRUE(font.HasCharacter(0x4E2D));
}

// A negative stored pixel scale is the legacy form: its size divided by the texture width gives
// the real scale, 32 / 512 = 0.0625. With no texture width to divide by, the scale becomes 1.
TEST_F(FontLookups, LegacyPixelScaleFromTheGlyphTexture)
{
    struct Case
    {
        int32_t textureWidth;
        float expectedScale;
    } cases[] = {{512, 0.0625f}, {0, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.textureWidth);
        auto& texture = Make<Texture2D>(ClassIDs::Texture2D);
        if (c.textureWidth > 0)
        {
            ASSERT_TRUE(texture.Resize(c.textureWidth, 8, kTexFormatAlpha8, false));
        }
        FontBytesDesc d;
        d.pixelScale = -32.0f;
        d.lineSpacing = 2.0f;
        d.texture = texture.GetInstanceID();
        d.glyphs = {{'A', {}, {5, 5, 5, 5}, 0.5f, false}, {'B', {}, {1, 1, 1, 1}, 0.25f, false}};
        Font& font = MakeFont();
        ReadStoredForm(font, FontBytes(d));
        font.OnAfterLoad(1);
        EXPECT_EQ(font.GetPixelScale(), c.expectedScale);
        // The stored quads, 5 and 1 in every field, are replaced; for the 512 texture each becomes
        // 1 / 0.0625 = 16 units a side, with negative height. Widths and line spacing are scaled
        // by the same 16: 0.5 gives 8, 2 gives 32.
        for (const CharacterInfo& glyph : font.GetCharacterRects())
            EXPECT_EQ(glyph.vert, Rectf(0, 0, 1 / c.expectedScale, -1 / c.expectedScale));
        EXPECT_EQ(font.GetCharacterRects()[0].width, 0.5f / c.expectedScale);
        EXPECT_EQ(font.GetCharacterRects()[1].width, 0.25f / c.expectedScale);
        EXPECT_EQ(font.GetLineSpacingValue(), 2.0f / c.expectedScale);
    }
}

TEST_F(FontAfterLoad, DynamicFontWithoutNamesUsesArial)
{
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    LogCapture log;
    font.OnAfterLoad(1);
    EXPECT_EQ(log.Count("Font does not contain font names!"), 1);
    EXPECT_EQ(font.GetFontNames(), (FontNameList{"Arial"}));
}

TEST_F(FontAfterLoad, OwnFileNamesItsFamilyAndServesItsStyleAndRegular)
{
    const std::vector<char> bold = ReadFileBytes(TAVIX_DEJAVU_DIR "/DejaVuSans-Bold.ttf");
    ASSERT_FALSE(bold.empty());
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"Headline"});
    font.SetFontData(bold.data(), bold.size());
    LogCapture log;
    font.OnAfterLoad(1);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    EXPECT_EQ(font.GetFontNames(), (FontNameList{"DejaVu Sans", "Headline"}));
    const FontFaceMap& faces = font.GetFontFaceMap();
    ASSERT_EQ(faces.size(), 2u);
    // One bold face is entered under its own style 1 and under 0, so a request for regular text
    // finds it too. Its style bits stay 1 in both entries, which shows that it is bold although
    // asked for as regular.
    for (int32_t style : {1, 0})
    {
        const auto face = faces.find(FontFaceKey{"DejaVu Sans", style});
        ASSERT_NE(face, faces.end()) << style;
        ASSERT_NE(face->second, nullptr);
        EXPECT_EQ(GetFontFaceStyleBits(face->second), 1);
    }
    // Found for its own style and for the regular style of its family, without any font folder.
    EXPECT_NE(font.FindFace(1, 'A'), nullptr);
    EXPECT_NE(font.FindFace(0, 'A'), nullptr);
    // A second after-load keeps one copy of the family name.
    font.OnAfterLoad(0);
    EXPECT_EQ(font.GetFontNames(), (FontNameList{"DejaVu Sans", "Headline"}));
    EXPECT_EQ(font.GetFontFaceMap().size(), 2u);
}

// Bad font data costs one log line and nothing more: the names stay as given and the face comes
// from the device folder. The folder is therefore set before the after-load.
TEST_F(FontAfterLoad, GarbageFontDataStillFindsFacesByName)
{
    const std::string folder = MakeTemporaryFolder("font-garbage");
    ASSERT_FALSE(folder.empty());
    std::filesystem::copy_file(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf", folder + "/DejaVuSans.ttf");
    SetDeviceFonts({folder});
    const std::vector<char> garbage(4096, 'x');
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"DejaVu Sans"});
    font.SetFontData(garbage.data(), garbage.size());
    LogCapture log;
    font.OnAfterLoad(1);
    EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(font.GetFontNames(), (FontNameList{"DejaVu Sans"}));
    EXPECT_NE(font.FindFace(0, 'A'), nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(FontAfterLoad, FuzzSeedsAreStoredFontsWhoseFilesFreeTypeOpens)
{
    // The seeds MakeFontSeeds.py writes: each reads whole, and each dynamic one's tiny font opens as "Fuzz Sans".
    struct Case
    {
        const char* file;
        FontNameList names;
        // The bold seed fills two entries, style 1 and style 0, as the bold file does in the test
        // above. Having no names, it also gets Arial from the after-load, behind its own family.
        size_t faces;
    } cases[] = {{"dynamic-regular.bin", {"Fuzz Sans"}, 1},
                 {"dynamic-bold-no-names.bin", {"Fuzz Sans", "Arial"}, 2},
                 {"dynamic-collection.bin", {"Fuzz Sans", "Other"}, 1},
                 {"static.bin", {}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::vector<char> stored = ReadFileBytes(std::string(TAVIX_FONT_SEED_DIR) + "/" + c.file);
        ASSERT_FALSE(stored.empty());
        Font& font = MakeFont();
        EXPECT_EQ(ReadStoredForm(font, std::vector<uint8_t>(stored.begin(), stored.end())), stored.size());
        LogCapture log;
        font.OnAfterLoad(1);
        EXPECT_EQ(log.Count("Failed to load font from memory"), 0);
        if (!font.IsDynamic())
            continue;
        EXPECT_EQ(font.GetFontNames(), c.names);
        EXPECT_EQ(font.GetFontFaceMap().size(), c.faces);
        EXPECT_NE(font.FindFace(0, 'A'), nullptr);
        // FindFace goes by the character too: a face is found for 'A' but not for 'C', which the
        // tiny font lacks.
        EXPECT_EQ(font.FindFace(0, 'C'), nullptr);
    }
}

// Two text meshes exist, so a font made at run time, mode 0, must bring the count to 2; mode 1, a
// font read from a file, leaves them alone.
TEST_F(FontAfterLoad, FontsMadeAtRunTimeLayEveryTextMeshOutAgain)
{
    TextMeshGeneratorHooks hooks;
    hooks.generate = &CountingGenerate;
    SetTextMeshGeneratorHooks(hooks);
    CreateGameObjectWithComponents("First", {"Transform", "MeshRenderer", "TextMesh"});
    CreateGameObjectWithComponents("Second", {"Transform", "MeshRenderer", "TextMesh"});
    struct Case
    {
        const char* name;
        bool dynamic;
        int32_t mode;
        int layouts;
    } cases[] = {{"static, read from a file", false, 1, 0},
                 {"static, made at run time", false, 0, 2},
                 {"dynamic, made at run time", true, 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font& font = MakeFont();
        if (c.dynamic)
        {
            font.SetConvertCase(Font::kDynamicFont);
            font.SetFontNames({"DejaVu Sans"});
        }
        gTextMeshLayouts = 0;
        font.OnAfterLoad(c.mode);
        EXPECT_EQ(gTextMeshLayouts, c.layouts);
    }
    // The hooks are global and would keep counting in later tests.
    SetTextMeshGeneratorHooks({});
}
