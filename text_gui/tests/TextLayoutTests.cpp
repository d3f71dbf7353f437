// Tests of text layout on the fixed-metric test font: quads, cursor positions, advances, lines, the text rect and
// the fits flag for line breaks, alignment, wrapping, kerning, snapping, quads, materials and the height limit.
#include "text_gui/text/TextLayout.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/tests/FontTestSupport.h"
#include "text_gui/tests/TextTestFont.h"

namespace
{
using namespace TextTestFont;

struct Settings
{
    float width = 0.0f;         // no wrapping
    float height = 1000.0f;
    int32_t alignment = 0;
    bool pixelCorrect = false;
    bool richText = false;
    bool continuePastHeight = false;
    int32_t tabSize = 4;
};

// A quad by its corners: Q0 (x0, y0), Q1 (x1, y0), Q2 (x1, y1), Q3 (x0, y1). An empty quad has both corners at the
// pen.
struct Quad
{
    float x0, y0, x1, y1;
};
Quad Empty(float x, float y)
{
    return {x, y, x, y};
}
// A letter of the test font drawn with the pen at (px, py).
Quad Letter(float px, float py)
{
    return {px + kGlyphLeft, py, px + kGlyphLeft + kGlyphWidth, py + kGlyphHeight};
}

struct Line
{
    int32_t start;
    float height;
};

struct Case
{
    const char* name;
    std::u16string text;
    Settings settings;
    bool prepared;
    bool generated;
    uint32_t vertexCount;
    std::vector<std::pair<int32_t, Quad>> quads;   // positions checked
    std::vector<Vector2f> cursors;                 // every position 0 to max characters
    std::vector<std::pair<int32_t, float>> advances;
    std::vector<Line> lines;
    Rectf rect;
    std::vector<std::vector<uint16_t>> indices = {};   // per material, when checked
};

std::vector<uint16_t> Triangles(std::initializer_list<int32_t> positions)
{
    std::vector<uint16_t> out;
    for (int32_t p : positions)
    {
        const uint16_t b = static_cast<uint16_t>(4 * p);
        for (uint16_t v : {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b})
            out.push_back(v);
    }
    return out;
}

std::vector<Vector2f> Repeat(Vector2f value, int count)
{
    return std::vector<Vector2f>(static_cast<size_t>(count), value);
}

std::vector<Vector2f> Join(std::initializer_list<std::vector<Vector2f>> parts)
{
    std::vector<Vector2f> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

constexpr float L = kLineSpacing;   // the default line height at the font's own size
constexpr float A = kLetterAdvance;
constexpr float S = kSpaceAdvance;

// "<quad x=0.25 y=0.5 width=0.5 height=0.25>" is 41 characters: positions 1 to 41 after the 'A'.
const std::u16string kQuadText = u"A<quad x=0.25 y=0.5 width=0.5 height=0.25>B";
// The image: height = ascent 8 at the font's own size, width = 8 x (0.5 / 0.25) = 16, top at ascent - height.
constexpr float kImageWidth = kAscent * (0.5f / 0.25f);

std::vector<Case> Cases()
{
    Settings rightAligned;
    rightAligned.alignment = 2;
    Settings wrap20;
    wrap20.width = 20.0f;
    Settings narrow;
    narrow.width = 10.0f;
    Settings snapped;
    snapped.pixelCorrect = true;
    Settings rich;
    rich.richText = true;
    Settings shortBox;   // one line fits, two do not
    shortBox.height = 20.0f;
    Settings shortWrap = wrap20;
    shortWrap.height = 20.0f;
    Settings shortWrapGoingOn = shortWrap;
    shortWrapGoingOn.continuePastHeight = true;
    Settings belowOneLine;
    belowOneLine.height = 10.0f;
    Settings noTabStops;
    noTabStops.tabSize = 0;

    return {
        {"empty text: only the virtual newline", u"", {}, true, true, 4,
         {{0, Empty(0, 0)}}, {{0, 0}}, {{0, 0.0f}}, {{0, L}}, Rectf(0, 0, 0, L)},

        {"a line ending in a newline makes two lines", u"AB\n", {}, true, true, 16,
         {{0, Letter(0, 0)}, {1, Letter(A, 0)}, {2, Empty(2 * A, 0)}, {3, Empty(0, L)}},
         {{0, 0}, {A, 0}, {2 * A, 0}, {0, L}}, {{0, A}, {1, A}, {2, 0.0f}}, {{0, L}, {3, L}},
         Rectf(0, 0, 2 * A, 2 * L)},

        // Right alignment moves line 1 by its width without the two spaces (7) and line 2 by the x the tab
        // reached (stop 14 = trunc(3.5 x 4) tab width).
        {"trailing spaces do not count in the aligned width, a tab's reach does", u"A  \nA\t", rightAligned, true,
         true, 28,
         {{0, Letter(-A, 0)}, {1, Empty(0, 0)}, {2, Empty(S, 0)}, {3, Empty(2 * S, 0)}, {4, Letter(-14, L)},
          {5, Empty(0, L)}, {6, Empty(0, L)}},
         {{-A, 0}, {0, 0}, {S, 0}, {2 * S, 0}, {-14, L}, {A - 14, L}, {0, L}},
         {{1, S}, {2, S}, {5, 14 - A}}, {{0, L}, {4, L}}, Rectf(-14, 0, 14, 2 * L)},

        // "AA AA" in 20: the second word starts at 17.5 (after the space), would end at 24.5, and moves whole.
        {"a word overflowing the width moves whole, its space left behind", u"AA AA", wrap20, true, true, 24,
         {{0, Letter(0, 0)}, {1, Letter(A, 0)}, {2, Empty(2 * A, 0)}, {3, Letter(0, L)}, {4, Letter(A, L)},
          {5, Empty(2 * A, L)}},
         {{0, 0}, {A, 0}, {2 * A, 0}, {0, L}, {A, L}, {2 * A, L}}, {{2, S}, {3, A}}, {{0, L}, {3, L}},
         Rectf(0, 0, 2 * A + S, 2 * L)},

        {"a word longer than the line breaks before its first overflowing glyph", u"AAAA", wrap20, true, true, 20,
         {{1, Letter(A, 0)}, {2, Letter(0, L)}, {3, Letter(A, L)}},
         {{0, 0}, {A, 0}, {0, L}, {A, L}, {2 * A, L}}, {}, {{0, L}, {2, L}}, Rectf(0, 0, 2 * A, 2 * L)},

        {"a glyph wider than the limit records an empty line first", u"W", narrow, true, true, 8,
         {{0, {0, L, kWideAdvance, L + kGlyphHeight}}, {1, Empty(kWideAdvance, L)}},
         {{0, L}, {kWideAdvance, L}}, {{0, kWideAdvance}}, {{0, L}, {0, L}}, Rectf(0, 0, kWideAdvance, 2 * L)},

        {"kerning moves the pen before the glyph", u"AV", {}, true, true, 12,
         {{0, Letter(0, 0)}, {1, Letter(A + kKerningAV, 0)}},
         {{0, 0}, {A, 0}, {2 * A + kKerningAV, 0}}, {{1, A}}, {{0, L}}, Rectf(0, 0, 2 * A, L)},

        // The pair survives the space and the newline: 'V' on line 2 still kerns against the 'A' of line 1.
        {"kerning survives spaces and newlines", u"A \nV", {}, true, true, 20,
         {{3, Letter(kKerningAV, L)}}, {{0, 0}, {A, 0}, {A + S, 0}, {0, L}, {A + kKerningAV, L}}, {}, {{0, L}, {3, L}},
         Rectf(0, 0, A, 2 * L)},

        // Glyph advances snap, the space's 3.5 does not: the second 'A' sits at 10.5; the rect's width snaps 17.5.
        {"pixel correct keeps the fractional space advance", u"A A", snapped, true, true, 16,
         {{0, Letter(0, 0)}, {2, Letter(A + S, 0)}}, {{0, 0}, {A, 0}, {A + S, 0}, {2 * A + S, 0}}, {{1, S}},
         {{0, L}}, Rectf(0, 0, 18, L)},

        {"a quad tag draws one image quad in the slot of its '>'", kQuadText, rich, true, true, 44 * 4,
         {{0, Letter(0, 0)}, {1, Empty(A, 0)}, {40, Empty(A, 0)}, {41, {A, 0, A + kImageWidth, kAscent}},
          {42, Letter(A + kImageWidth, 0)}},
         Join({{{0, 0}}, Repeat({A, 0}, 41), {{A + kImageWidth, 0}, {2 * A + kImageWidth, 0}}}), {{42, A}},
         {{0, L}}, Rectf(0, 0, 2 * A + kImageWidth, L), {Triangles({0, 41, 42})}},

        // The newline finds no room for line 2: generation stops there; the positions it never reached keep the
        // pen as their cursor.
        {"the height limit stops at the first line that does not fit", u"AA\nAA", shortBox, true, false, 12,
         {{1, Letter(A, 0)}, {2, Empty(2 * A, 0)}},
         Join({{{0, 0}, {A, 0}, {2 * A, 0}}, Repeat({2 * A, L}, 3)}), {}, {{0, L}}, Rectf(0, 0, 2 * A, L)},

        // The third 'A' would start line 2 past the limit: its quad is taken back, only 8 vertices stay.
        {"a wrap past the height limit removes the cut glyph's quad", u"AAAA", shortWrap, true, false, 8,
         {{0, Letter(0, 0)}, {1, Letter(A, 0)}}, Join({{{0, 0}, {A, 0}, {2 * A, 0}}, Repeat({2 * A, L}, 2)}), {},
         {{0, L}}, Rectf(0, 0, 2 * A, L), {Triangles({0, 1})}},

        {"continuing past the height lays every line out and reports no fit", u"AAAA", shortWrapGoingOn, true, false,
         20, {{2, Letter(0, L)}, {3, Letter(A, L)}}, {{0, 0}, {A, 0}, {0, L}, {A, L}, {2 * A, L}}, {},
         {{0, L}, {2, L}}, Rectf(0, 0, 2 * A, 2 * L), {Triangles({0, 1, 2, 3})}},

        // A tab size of 0 gives no stops to divide by: the tab stays where the pen is.
        {"a tab without stops keeps the pen", u"A\tA", noTabStops, true, true, 16,
         {{1, Empty(A, 0)}, {2, Letter(A, 0)}}, {{0, 0}, {A, 0}, {A, 0}, {2 * A, 0}}, {{1, 0.0f}}, {{0, L}},
         Rectf(0, 0, 2 * A, L)},

        // A quad of height 0 would be infinitely wide: it draws as a zero-width image and moves nothing.
        {"a quad of height 0 has no width", u"<quad height=0>A", rich, true, true, 17 * 4,
         {{14, {0, 0, 0, kAscent}}, {15, Letter(0, 0)}}, Join({Repeat({0, 0}, 16), {{A, 0}}}), {}, {{0, L}},
         Rectf(0, 0, A, L)},

        {"Prepare is false when the height limit is below one line", u"A", belowOneLine, false, false, 8,
         {{0, Letter(0, 0)}}, {{0, 0}, {A, 0}}, {}, {{0, L}}, Rectf(0, 0, A, L)},
    };
}

using TextLayoutTest = FontTest;

TEST(TruncateSaturated, TruncatesTowardZeroWithinTheIntRangeAndHoldsTheRest)
{
    struct Case
    {
        float value;
        int32_t expected;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {2147483520.0f, 2147483520},   // the largest float below 2^31 fits
        {2147483648.0f, INT32_MAX},    // 2^31 does not
        {-2147483648.0f, INT32_MIN},   // -2^31 is the least int
        {-2147483904.0f, INT32_MIN},   // the next float below
        {1.2e31f, INT32_MAX},
        {-INFINITY, INT32_MIN},
        {INFINITY, INT32_MAX},
        {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateSaturated(c.value), c.expected) << c.value;
}

TEST_F(TextLayoutTest, CasesOnTheFixedMetricFont)
{
    Font& font = MakeFont();
    TextTestFont::Fill(font);
    const PackedColorRGBA color(10, 20, 30, 40);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        LabeledArray<UIVertex> vertices;
        const Settings& s = c.settings;
        TextLayout layout(reinterpret_cast<const UTF16*>(c.text.data()), static_cast<int32_t>(c.text.size()), font,
                          color, 0, Vector2f(s.width, s.height), s.richText, 0, 1.0f, 1.0f, 1.0f, s.alignment,
                          s.tabSize, s.pixelCorrect, s.continuePastHeight, vertices);
        EXPECT_EQ(layout.Prepare(), c.prepared);
        EXPECT_EQ(layout.Generate(), c.generated);
        EXPECT_EQ(layout.GetFits(), c.generated);
        EXPECT_EQ(layout.GetVertexCount(), c.vertexCount);
        ASSERT_EQ(vertices.Size(), (c.text.size() + 1) * 4);
        for (const auto& [position, quad] : c.quads)
        {
            SCOPED_TRACE(testing::Message() << "quad of position " << position);
            const UIVertex* v = &vertices[static_cast<uint64_t>(position) * 4];
            const float xs[4] = {quad.x0, quad.x1, quad.x1, quad.x0};
            const float ys[4] = {quad.y0, quad.y0, quad.y1, quad.y1};
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_FLOAT_EQ(v[k].position.x, xs[k]) << "vertex " << k;
                EXPECT_FLOAT_EQ(v[k].position.y, ys[k]) << "vertex " << k;
                EXPECT_FLOAT_EQ(v[k].position.z, 0.0f);
            }
        }
        ASSERT_EQ(static_cast<size_t>(layout.GetMaxCharacters()) + 1, c.cursors.size());
        for (size_t p = 0; p < c.cursors.size(); ++p)
        {
            EXPECT_FLOAT_EQ(layout.GetCursorPositions()[p].x, c.cursors[p].x) << "cursor " << p;
            EXPECT_FLOAT_EQ(layout.GetCursorPositions()[p].y, c.cursors[p].y) << "cursor " << p;
        }
        for (const auto& [position, advance] : c.advances)
            EXPECT_FLOAT_EQ(layout.GetAdvances()[position], advance) << "advance " << position;
        ASSERT_EQ(layout.GetLines().Size(), c.lines.size());
        for (size_t l = 0; l < c.lines.size(); ++l)
        {
            EXPECT_EQ(layout.GetLines()[l].start, c.lines[l].start) << "line " << l;
            EXPECT_FLOAT_EQ(layout.GetLines()[l].height, c.lines[l].height) << "line " << l;
        }
        const Rectf rect = layout.GetTextRect();
        EXPECT_FLOAT_EQ(rect.x, c.rect.x);
        EXPECT_FLOAT_EQ(rect.y, c.rect.y);
        EXPECT_FLOAT_EQ(rect.width, c.rect.width);
        EXPECT_FLOAT_EQ(rect.height, c.rect.height);
        for (size_t m = 0; m < c.indices.size(); ++m)
        {
            const LabeledArray<uint16_t>& list = layout.GetIndices(static_cast<int32_t>(m));
            EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.end()), c.indices[m]) << "material " << m;
        }
    }
}

TEST_F(TextLayoutTest, GlyphQuadsCarryTheirTextureCellColourAndTurn)
{
    Font& font = MakeFont();
    TextTestFont::Fill(font);
    const std::u16string text = u"AB";
    LabeledArray<UIVertex> vertices;
    const PackedColorRGBA color(10, 20, 30, 40);
    TextLayout layout(reinterpret_cast<const UTF16*>(text.data()), 2, font, color, 0, Vector2f(0, 1000), false, 0,
                      1, 1, 1, 0, 4, false, false, vertices);
    layout.Prepare();
    layout.Generate();
    // 'A' (65) samples cell (1, 4); 'B' (66) cell (2, 4) and is stored turned.
    const float c = 1.0f / 16.0f;
    const Vector2f upright[4] = {{1 * c, 4 * c + c}, {2 * c, 5 * c}, {2 * c, 4 * c}, {1 * c, 4 * c}};
    const Vector2f turned[4] = {{3 * c, 4 * c}, {3 * c, 5 * c}, {2 * c, 5 * c}, {2 * c, 4 * c}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(vertices[k].uv0.x, upright[k].x) << k;
        EXPECT_FLOAT_EQ(vertices[k].uv0.y, upright[k].y) << k;
        EXPECT_FLOAT_EQ(vertices[4 + k].uv0.x, turned[k].x) << k;
        EXPECT_FLOAT_EQ(vertices[4 + k].uv0.y, turned[k].y) << k;
        EXPECT_EQ(vertices[k].color.a, 40);
        EXPECT_EQ(vertices[4 + k].color.r, 10);
    }
}

TEST_F(TextLayoutTest, ColourAndMaterialTagsChooseTheListAndColourOfTheirGlyphs)
{
    Font& font = MakeFont();
    TextTestFont::Fill(font);
    // "<material=8>" covers 0-11, 'A' is 12, "</material>" 13-23, "<material=2>" 24-35, 'B' 36, "</material>"
    // 37-47, then "<color=#ff000080>" 48-64 with 'C' at 65 and "</color>" 66-73.
    const std::u16string text = u"<material=8>A</material><material=2>B</material><color=#ff000080>C</color>";
    LabeledArray<UIVertex> vertices;
    LogCapture log;
    TextLayout layout(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()), font,
                      PackedColorRGBA(1, 2, 3, 4), 0, Vector2f(0, 1000), true, 0, 1, 1, 1, 0, 4, false, false,
                      vertices);
    layout.Prepare();
    layout.Generate();
    EXPECT_EQ(log.Count("Only 8 materials are allowed per TextMesh."), 1);
    EXPECT_EQ(layout.GetMaterialCount(), 3);
    const auto list = [&layout](int32_t m) {
        return std::vector<uint16_t>(layout.GetIndices(m).begin(), layout.GetIndices(m).end());
    };
    EXPECT_EQ(list(0), Triangles({12, 65}));
    EXPECT_TRUE(list(1).empty());
    EXPECT_EQ(list(2), Triangles({36}));
    EXPECT_EQ(vertices[12 * 4].color.r, 1);
    EXPECT_EQ(vertices[65 * 4].color.r, 255);
    EXPECT_EQ(vertices[65 * 4].color.a, 128);
    // Tag characters lay out as empty quads at the pen, with the pen as their cursor.
    EXPECT_FLOAT_EQ(vertices[13 * 4 + 2].position.x, A);
    EXPECT_FLOAT_EQ(layout.GetCursorPositions()[20].x, A);
    EXPECT_FLOAT_EQ(layout.GetCursorPositions()[36].x, A);
    EXPECT_FLOAT_EQ(layout.GetCursorPositions()[70].x, 3 * A);

    // A material index past the int range saturates and is still refused: compared unsigned, no value passes as a
    // small index.
    const std::u16string huge = u"<material=99999999999>A</material>";
    LabeledArray<UIVertex> more;
    TextLayout saturated(reinterpret_cast<const UTF16*>(huge.data()), static_cast<int32_t>(huge.size()), font,
                         PackedColorRGBA(), 0, Vector2f(0, 1000), true, 0, 1, 1, 1, 0, 4, false, false, more);
    saturated.Prepare();
    saturated.Generate();
    EXPECT_EQ(log.Count("Only 8 materials are allowed per TextMesh."), 2);
    EXPECT_EQ(saturated.GetMaterialCount(), 1);
    EXPECT_EQ(std::vector<uint16_t>(saturated.GetIndices(0).begin(), saturated.GetIndices(0).end()), Triangles({22}));
}

TEST_F(TextLayoutTest, CentreAlignmentWithPixelCorrectMovesLinesByHalfTheirWidthSnapped)
{
    // Lines of 7 and 19 (= 7 + 12): moves of floor(-3.5 + 0.5) = -3 and floor(-9.5 + 0.5) = -9; the rect's x is
    // -floor(19 / 2 + 0.5) = -10.
    Font& font = MakeFont();
    TextTestFont::Fill(font);
    const std::u16string text = u"A\nAW";
    LabeledArray<UIVertex> vertices;
    TextLayout layout(reinterpret_cast<const UTF16*>(text.data()), 4, font, PackedColorRGBA(), 0, Vector2f(0, 1000),
                      false, 0, 1, 1, 1, 1, 4, true, false, vertices);
    layout.Prepare();
    layout.Generate();
    EXPECT_FLOAT_EQ(vertices[0].position.x, -3 + kGlyphLeft);
    EXPECT_FLOAT_EQ(vertices[2 * 4].position.x, -9 + kGlyphLeft);
    EXPECT_FLOAT_EQ(vertices[3 * 4].position.x, -9 + A);
    EXPECT_FLOAT_EQ(layout.GetTextRect().x, -10);
    EXPECT_FLOAT_EQ(layout.GetTextRect().width, 19);
}

TEST_F(TextLayoutTest, HostileCodesAndLongTextsStayInsideTheirLimits)
{
    Font& font = MakeFont();
    TextTestFont::Fill(font);
    // Lone surrogates, U+FFFF and U+0000 have no glyph: their quads are empty, at the pen, and the pen stays.
    const std::u16string odd = {u'A', char16_t(0xD800), char16_t(0xDC00), char16_t(0xFFFF), char16_t(0), u'A'};
    LabeledArray<UIVertex> vertices;
    TextLayout oddLayout(reinterpret_cast<const UTF16*>(odd.data()), 6, font, PackedColorRGBA(), 0,
                         Vector2f(0, 1000), true, 0, 1, 1, 1, 0, 4, false, false, vertices);
    oddLayout.Prepare();
    EXPECT_TRUE(oddLayout.Generate());
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(vertices[p * 4 + k].position.x, A) << p;
            EXPECT_FLOAT_EQ(vertices[p * 4 + k].position.y, 0) << p;
        }
    EXPECT_FLOAT_EQ(vertices[5 * 4].position.x, A + kGlyphLeft);

    // A million units: only 16382 characters are laid out, so every vertex index stays below 65536.
    std::u16string million(1000000, u'A');
    for (size_t i = 50; i < million.size(); i += 97)
        million[i] = u' ';
    LabeledArray<UIVertex> many;
    TextLayout longLayout(reinterpret_cast<const UTF16*>(million.data()), static_cast<int32_t>(million.size()), font,
                          PackedColorRGBA(), 0, Vector2f(300, FLT_MAX), true, 0, 1, 1, 1, 1, 4, false, false, many);
    longLayout.Prepare();
    longLayout.Generate();
    EXPECT_EQ(longLayout.GetMaxCharacters(), TextLayout::kMaxCharactersForIndices);
    EXPECT_EQ(many.Size(), (16382u + 1u) * 4u);
    uint16_t largest = 0;
    for (uint16_t index : longLayout.GetIndices(0))
        largest = std::max(largest, index);
    EXPECT_EQ(largest, 4 * 16381 + 3);
}
} // namespace
