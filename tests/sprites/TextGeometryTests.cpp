// The toolkit's text layout on fonts made from the fixture's glyph table: where each quad goes for each anchor,
// what the style codes do to its colours and the gradient, kerning, packed channels, the quad limit, line feeds and
// the index list.
#include "tests/sprites/TextSceneFixture.h"

#include "game/sprites/sp2dTextSettings.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::sp2dTextGeometry;
using game::sp2dTextSettings;
using TavixEngine::Color32;
using TavixEngine::Vector2;
using TavixEngine::Vector3;
using text_test::Desc;
using text_test::FontDesc;
using text_test::Rgba;

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kMagenta{255, 0, 255, 255};

// A quad as the rules place it: the glyph, the pen position of its line (after the line's anchor shift) and the
// baseline; the quad's corners follow from the glyph's own numbers and the scale.
struct QuadExpect {
    int32_t code;
    float penX, baseY;
    Color32 top = kWhite, bottom = kWhite;
};

struct LayoutCase {
    const char* name;
    const char* text; // UTF-8
    int32_t anchor;
    FontDesc font;
    std::function<void(sp2dTextSettings*)> configure;
    std::vector<QuadExpect> quads;
    // The colours the text ends with, which the quads not drawn keep.
    Color32 restTop = kWhite, restBottom = kWhite;
    std::vector<game::sp2dKerningPair*> (*pairs)() = nullptr;
};

class TextGeometryTest : public TextSceneTest
{
protected:
    struct Filled {
        ravlex::ArrayOf<Vector3>* positions;
        ravlex::ArrayOf<Vector2>* uvs;
        ravlex::ArrayOf<Vector2>* uv2s;
        ravlex::ArrayOf<Color32>* colors;
        int32_t drawn;
    };

    sp2dTextSettings* Settings(int32_t anchor, int32_t maxChars = 8)
    {
        auto* settings = ravlex::New<sp2dTextSettings>();
        settings->anchor = anchor;
        settings->maxChars = maxChars;
        return settings;
    }

    // Fills arrays of maxChars quads from vertex offset 0.
    Filled Fill(game::sp2dFontData* font, sp2dTextSettings* settings, ravlex::String* text)
    {
        font->BuildGlyphTable();
        const int32_t n = settings->maxChars * 4;
        Filled out{ravlex::NewArray<Vector3>(n), ravlex::NewArray<Vector2>(n),
                   font->gradientTextures ? ravlex::NewArray<Vector2>(n) : nullptr, ravlex::NewArray<Color32>(n), 0};
        out.drawn = sp2dTextGeometry::FillGeometry(out.positions, out.uvs, out.uv2s, out.colors, 0,
                                                   sp2dTextGeometry::MakeInput(settings, font, text));
        return out;
    }

    static void ExpectVertex(const Filled& f, int32_t v, Vector3 position, Vector2 uv, Color32 color)
    {
        SCOPED_TRACE("vertex " + std::to_string(v));
        EXPECT_FLOAT_EQ((*f.positions)[v].x, position.x);
        EXPECT_FLOAT_EQ((*f.positions)[v].y, position.y);
        EXPECT_FLOAT_EQ((*f.positions)[v].z, 0.0f);
        EXPECT_FLOAT_EQ((*f.uvs)[v].x, uv.x);
        EXPECT_FLOAT_EQ((*f.uvs)[v].y, uv.y);
        EXPECT_EQ(Rgba((*f.colors)[v]), Rgba(color));
    }

    static void ExpectQuad(const Filled& f, int32_t quad, const QuadExpect& e, Vector3 scale)
    {
        SCOPED_TRACE("quad " + std::to_string(quad));
        const text_test::GlyphDesc& g = Desc(e.code);
        const float left = e.penX + g.x0 * scale.x, right = e.penX + g.x1 * scale.x;
        const float top = e.baseY + g.top * scale.y, bottom = e.baseY + g.bottom * scale.y;
        const int32_t v = 4 * quad;
        ExpectVertex(f, v, {left, top, 0}, {g.u0, g.v0}, e.top);
        ExpectVertex(f, v + 1, {right, top, 0}, {g.u1, g.v0}, e.top);
        ExpectVertex(f, v + 2, {left, bottom, 0}, {g.u0, g.v1}, e.bottom);
        ExpectVertex(f, v + 3, {right, bottom, 0}, {g.u1, g.v1}, e.bottom);
    }
};

std::vector<game::sp2dKerningPair*> PairsForAB()
{
    // The reversed pair must not apply to "ab".
    return {text_test::Pair('b', 'a', 9), text_test::Pair('a', 'b', -1.5f)};
}

TEST_F(TextGeometryTest, QuadsGoWhereTheAnchorTheAdvancesAndTheCodesPutThem)
{
    auto inlineStyled = [](sp2dTextSettings* s) { s->inlineStyling = true; };
    const LayoutCase cases[] = {
        // Upper left: the first baseline one line height down.
        {"colour code, one colour", "^c0f0fX", 0, {}, inlineStyled, {{'X', 0, -10, kGreen, kGreen}}, kGreen, kGreen},
        {"colour code with a bad digit", "^c0g0fX", 0, {}, inlineStyled, {{'X', 0, -10, kMagenta, kMagenta}},
         kMagenta, kMagenta},
        // Full-precision pairs: 12 34 56 78 and, for the bottom, 9a bc de f0.
        {"two colours, eight digits", "^G123456789abcdef0X", 0, {}, inlineStyled,
         {{'X', 0, -10, {0x12, 0x34, 0x56, 0x78}, {0x9a, 0xbc, 0xde, 0xf0}}}, {0x12, 0x34, 0x56, 0x78},
         {0x9a, 0xbc, 0xde, 0xf0}},
        // Single digits times 17: 1 2 3 4 over 5 6 7 8.
        {"two colours, four digits", "a^g12345678b", 0, {}, inlineStyled,
         {{'a', 0, -10}, {'b', 5, -10, {17, 34, 51, 68}, {85, 102, 119, 136}}}, {17, 34, 51, 68},
         {85, 102, 119, 136}},
        {"two carets draw one", "a^^b", 0, {}, inlineStyled, {{'a', 0, -10}, {'^', 5, -10}, {'b', 9, -10}}},
        {"carets without styling are glyphs", "a^^b", 0, {}, {},
         {{'a', 0, -10}, {'^', 5, -10}, {'^', 9, -10}, {'b', 13, -10}}},
        // Lower right, one line "ab" 5 + 7 wide: first baseline -h - lh = 10 - 10, the line shifted by -12.
        {"lower right", "ab", 8, {}, {}, {{'a', -12, 0}, {'b', -7, 0}}},
        // Middle centre on a version-2 font, line height 9, snap unit (2.5, 2): y = 4.5 - 9 = -4.5 snaps to -6,
        // x = -6 snaps to -7.5.
        {"middle centre snapped", "ab", 4, {.lineHeight = 9, .version = 2, .snapUnit = {2.5f, 2}}, {},
         {{'a', -7.5f, -6}, {'b', -2.5f, -6}}},
        {"middle centre unsnapped below version 2", "ab", 4, {.lineHeight = 9, .version = 1, .snapUnit = {2.5f, 2}},
         {}, {{'a', -6, -4.5f}, {'b', -1, -4.5f}}},
        // A version-2 font without a snap unit is not snapped (rather than placed at 0 x infinity).
        {"middle centre without a snap unit", "ab", 4, {.lineHeight = 9, .version = 2, .snapUnit = {0, 0}}, {},
         {{'a', -6, -4.5f}, {'b', -1, -4.5f}}},
        // Scale (2, 3): lh 27, width 24; y = 13.5 - 27 = -13.5 on units of 6 gives -18; x = -12 on units of 5
        // gives -15, and b's pen is 5 x 2 further.
        {"middle centre snapped and scaled", "ab", 4, {.lineHeight = 9, .version = 2, .snapUnit = {2.5f, 2}},
         [](sp2dTextSettings* s) { s->scale = {2, 3, 1}; }, {{'a', -15, -18}, {'b', -5, -18}}},
        // Upper right, two lines: each line shifted by its own width, 12 and 5.
        {"upper right, two lines", "ab\na", 2, {}, {}, {{'a', -12, -10}, {'b', -7, -10}, {'a', -5, -20}}},
        // Spacing 1 and line spacing 2: advances 6 and 8, lines 12 apart; lower left, two lines: h = -24,
        // baseline 24 - 12.
        {"spacing and line spacing", "ab\nb", 6, {},
         [](sp2dTextSettings* s) {
             s->spacing = 1;
             s->lineSpacing = 2;
         },
         {{'a', 0, 12}, {'b', 6, 12}, {'b', 0, 0}}},
        {"kerning between a and b", "ab", 0, {}, [](sp2dTextSettings* s) { s->kerning = true; },
         {{'a', 0, -10}, {'b', 3.5f, -10}}, kWhite, kWhite, &PairsForAB},
        {"kerning off", "ab", 0, {}, {}, {{'a', 0, -10}, {'b', 5, -10}}, kWhite, kWhite, &PairsForAB},
        // Entry 0 draws the missing character; the pair for its raw code applies, the one for code 0 does not.
        {"kerning compares raw characters", "\xC3\x88" "b", 0, {}, [](sp2dTextSettings* s) { s->kerning = true; },
         {{0, 0, -10}, {'b', 4, -10}}, kWhite, kWhite,
         [] { return std::vector<game::sp2dKerningPair*>{text_test::Pair(0, 'b', 10), text_test::Pair(200, 'b', -2)}; }},
        {"more characters than the limit", "ababab", 0, {}, [](sp2dTextSettings* s) { s->maxChars = 3; },
         {{'a', 0, -10}, {'b', 5, -10}, {'a', 12, -10}}},
        // A dictionary font without key 10: the line feed is entry 0 on the same line, yet measured as a break,
        // so the lower-left baseline is 20 - 10.
        {"line feed missing from a dictionary font", "a\nb", 6, {.dictionary = true, .withLineFeed = false}, {},
         {{'a', 0, 10}, {0, 5, 10}, {'b', 11, 10}}},
        {"line feed in an array font", "a\nb", 6, {}, {}, {{'a', 0, 10}, {'b', 0, 0}}},
        {"character beyond the array", "\xC3\x88" "a", 0, {}, {}, {{0, 0, -10}, {'a', 6, -10}}},
        {"character missing from a dictionary", "Za", 0, {.dictionary = true}, {}, {{0, 0, -10}, {'a', 6, -10}}},
        // A cut-off code at the end: its characters are skipped and the colours turn magenta for nothing drawn.
        {"style code cut off at the end", "ab^C12", 0, {}, inlineStyled, {{'a', 0, -10}, {'b', 5, -10}}, kMagenta,
         kMagenta},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::sp2dFontData* font = NewFont(c.font);
        if (c.pairs != nullptr)
            font->kerningPairs = ArrayOfValues<game::sp2dKerningPair*>(c.pairs());
        sp2dTextSettings* settings = Settings(c.anchor);
        if (c.configure)
            c.configure(settings);
        const Filled f = Fill(font, settings, Text(c.text));
        ASSERT_EQ(f.drawn, static_cast<int32_t>(c.quads.size()));
        for (size_t q = 0; q < c.quads.size(); ++q)
            ExpectQuad(f, static_cast<int32_t>(q), c.quads[q], settings->scale);
        // The quads not drawn collapse to the origin in the colours the text ended with.
        for (int32_t v = 4 * f.drawn; v < 4 * settings->maxChars; ++v)
        {
            SCOPED_TRACE("cleared vertex " + std::to_string(v));
            EXPECT_FLOAT_EQ((*f.positions)[v].x, 0.0f);
            EXPECT_FLOAT_EQ((*f.positions)[v].y, 0.0f);
            EXPECT_FLOAT_EQ((*f.uvs)[v].x, 0.0f);
            EXPECT_FLOAT_EQ((*f.uvs)[v].y, 0.0f);
            const Color32 expected = v % 4 < 2 ? c.restTop : c.restBottom;
            EXPECT_EQ(Rgba((*f.colors)[v]), Rgba(expected));
        }
    }
}

TEST_F(TextGeometryTest, APackedFontColoursEachQuadWithItsGlyphsChannelAndClearsTheRest)
{
    game::sp2dFontData* font = NewFont({.packed = true});
    // The style code changes nothing on a packed font: the channel colour wins.
    sp2dTextSettings* settings = Settings(0, 4);
    settings->inlineStyling = true;
    const Filled f = Fill(font, settings, Text("a^cf00fbX"));
    ASSERT_EQ(f.drawn, 3);
    const Color32 expected[3] = {{255, 0, 0, 0} /* a: channel 2, red */, {0, 0, 255, 0} /* b: 0, blue */,
                                 {0, 0, 0, 255} /* X: 3, alpha */};
    for (int32_t q = 0; q < 3; ++q)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(Rgba((*f.colors)[4 * q + k]), Rgba(expected[q])) << "quad " << q << " vertex " << k;
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(Rgba((*f.colors)[12 + k]), Rgba({0, 0, 0, 0}));
}

TEST_F(TextGeometryTest, GradientCodesAndTheSettingsSlotOffsetTheSecondUvs)
{
    struct Case {
        const char* text;
        int32_t gradientCount;
        int32_t textureGradient;
        float offset; // the offset the fill ends with, added to the glyph 'a' drawn last
    };
    const Case cases[] = {
        {"^5a", 10, 0, 0.5f},  // 5 / 10
        {"^5a", 0, 0, 5.0f},   // no slots count as one
        {"a", 4, 3, 0.75f},    // the settings' slot 3 of 4
        {"^2a", 4, 3, 0.5f},   // the code overrides it from there on
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " of " + std::to_string(c.gradientCount));
        game::sp2dFontData* font = NewFont({.gradient = true, .gradientCount = c.gradientCount});
        sp2dTextSettings* settings = Settings(0, 2);
        settings->inlineStyling = true;
        settings->textureGradient = c.textureGradient;
        const Filled f = Fill(font, settings, Text(c.text));
        ASSERT_EQ(f.drawn, 1);
        EXPECT_FLOAT_EQ(sp2dTextGeometry::gradientOffset, c.offset);
        const float base = 0.01f * 'a';
        const Vector2 expected[4] = {{base + c.offset, 0.1f}, {base + 0.05f + c.offset, 0.2f},
                                     {base + c.offset, 0.3f}, {0.02f * 'a' + c.offset, 0.4f}};
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ((*f.uv2s)[k].x, expected[k].x);
            EXPECT_FLOAT_EQ((*f.uv2s)[k].y, expected[k].y);
        }
        // The quad not drawn has zero second uvs.
        for (int32_t k = 4; k < 8; ++k)
            EXPECT_FLOAT_EQ((*f.uv2s)[k].x, 0.0f);
    }
}

TEST_F(TextGeometryTest, ARotatedGlyphTakesItsUvsCrosswise)
{
    game::sp2dFontData* font = NewFont();
    (*font->glyphs)['b']->uvRotated = true;
    const Filled f = Fill(font, Settings(0, 2), Text("ab"));
    const text_test::GlyphDesc& b = Desc('b');
    const Vector2 expected[4] = {{b.u1, b.v1}, {b.u1, b.v0}, {b.u0, b.v1}, {b.u0, b.v0}};
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ((*f.uvs)[4 + k].x, expected[k].x);
        EXPECT_FLOAT_EQ((*f.uvs)[4 + k].y, expected[k].y);
    }
    // The upright glyph before it keeps its corners in order.
    EXPECT_FLOAT_EQ((*f.uvs)[1].x, Desc('a').u1);
    EXPECT_FLOAT_EQ((*f.uvs)[1].y, Desc('a').v0);
}

TEST_F(TextGeometryTest, IndicesRunTwoTrianglesPerQuadFromTheOffsets)
{
    game::sp2dFontData* font = NewFont();
    auto* indices = ravlex::NewArray<int32_t>(3 + 12);
    sp2dTextGeometry::FillIndices(indices, 3, 4, sp2dTextGeometry::MakeInput(Settings(0, 2), font, Text("")));
    const int32_t expected[15] = {0, 0, 0, 4, 5, 7, 6, 4, 7, 8, 9, 11, 10, 8, 11};
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ((*indices)[i], expected[i]) << "index " << i;
}

TEST_F(TextGeometryTest, MeasureGivesTheWidestLineAndMinusTheHeightOfAllLines)
{
    struct Case {
        const char* text;
        bool inlineStyling;
        int32_t maxChars;
        float width, height;
    };
    const Case cases[] = {
        {"ab", false, 8, 12, -10},
        {"a\nab", false, 8, 12, -20},       // the second line is the wider
        {"ab\n\n", false, 8, 12, -30},      // each line feed counts a line
        {"^c0f0fX", true, 8, 8, -10},       // the code takes no width
        {"^5a", true, 8, 9.5f, -10},        // a digit after a caret is measured: 4.5 + 5
        {"a^", true, 8, 9, -10},            // a caret at the end is a glyph: 5 + 4
        {"a^^b", true, 8, 16, -10},         // 5 + 4 + 7
        {"abab", false, 2, 12, -10},        // measured up to the quad limit
    };
    game::sp2dFontData* font = NewFont();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        sp2dTextSettings* settings = Settings(0, c.maxChars);
        settings->inlineStyling = c.inlineStyling;
        const Vector2 size = sp2dTextGeometry::Measure(Text(c.text), sp2dTextGeometry::MakeInput(settings, font, Text(c.text)));
        EXPECT_FLOAT_EQ(size.x, c.width);
        EXPECT_FLOAT_EQ(size.y, c.height);
    }
}

TEST_F(TextGeometryTest, HexDigitsAndColoursReadOnlyHexadecimal)
{
    struct Pair {
        char16_t high, low;
        int32_t value;
    };
    for (const Pair& p : {Pair{u'f', u'F', 255}, Pair{u'0', u'9', 9}, Pair{u'A', u'0', 160}, Pair{u'g', u'0', -1},
                          Pair{u'0', u' ', -1}})
        EXPECT_EQ(sp2dTextGeometry::HexPair(p.high, p.low), p.value) << static_cast<char>(p.high) << static_cast<char>(p.low);
    EXPECT_EQ(sp2dTextGeometry::HexDigit17(u'a'), 170);
    EXPECT_EQ(sp2dTextGeometry::HexDigit17(u'7'), 119);
    EXPECT_EQ(sp2dTextGeometry::HexDigit17(u'G'), -1);

    Color32 color{1, 2, 3, 4};
    EXPECT_EQ(sp2dTextGeometry::ParseColor(Text("12345g78"), true, color), 1);
    EXPECT_EQ(Rgba(color), Rgba({1, 2, 3, 4}));
    EXPECT_EQ(sp2dTextGeometry::ParseColor(Text("fa3"), false, color), 1);
    EXPECT_EQ(Rgba(color), Rgba({1, 2, 3, 4}));
    EXPECT_EQ(sp2dTextGeometry::ParseColor(Text("fa30"), false, color), 0);
    EXPECT_EQ(Rgba(color), Rgba({255, 170, 51, 0}));
    EXPECT_EQ(sp2dTextGeometry::ParseColor(Text("0a1b2c3d"), true, color), 0);
    EXPECT_EQ(Rgba(color), Rgba({0x0a, 0x1b, 0x2c, 0x3d}));
    // Characters consumed after the caret: the letter and its digits, a digit alone, nothing for other letters.
    EXPECT_EQ(sp2dTextGeometry::ApplyStyleCode(Text("c1234rest")), 5);
    EXPECT_EQ(sp2dTextGeometry::ApplyStyleCode(Text("C12")), 9);
    EXPECT_EQ(sp2dTextGeometry::ApplyStyleCode(Text("7")), 1);
    EXPECT_EQ(sp2dTextGeometry::ApplyStyleCode(Text("x")), 0);
    EXPECT_EQ(sp2dTextGeometry::ApplyStyleCode(Text("")), 0);
}

TEST_F(TextGeometryTest, BufferSizesAreFourVerticesAndSixIndicesPerQuadAndRefuseWhatNoArrayHolds)
{
    game::sp2dFontData* font = NewFont();
    int32_t vertices = -1, indices = -1;
    sp2dTextGeometry::BufferSizes(sp2dTextGeometry::MakeInput(Settings(0, 5), font, Text("")), vertices, indices);
    EXPECT_EQ(vertices, 20);
    EXPECT_EQ(indices, 30);
    sp2dTextGeometry::BufferSizes(sp2dTextGeometry::MakeInput(Settings(0, 0), font, Text("")), vertices, indices);
    EXPECT_EQ(vertices, 0);
    EXPECT_EQ(indices, 0);
    for (int32_t maxChars : {-1, 400000000})
    {
        SCOPED_TRACE(maxChars);
        EXPECT_THROW(sp2dTextGeometry::BufferSizes(sp2dTextGeometry::MakeInput(Settings(0, maxChars), font, Text("")),
                                                   vertices, indices),
                     ravlex::ScriptException);
    }
}

} // namespace
