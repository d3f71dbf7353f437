// The toolkit's text mesh on the engine's objects: the mesh it builds and rebuilds, the tint in whole bytes, the
// word wrap, what each setter marks, the character counts, the legacy settings and the pixel-perfect fit.
#include "tests/sprites/TextSceneFixture.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Material.h"
#include "scripting/script/Renderer.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::sp2dTextMesh;
using game::sp2dTextSettings;
using TavixEngine::Color;
using TavixEngine::Color32;
using TavixEngine::Vector3;
using text_test::Desc;
using text_test::Rgba;

// Each setter sets bits in updateFlags instead of building at once. The bits combine with |, and
// after RebuildMesh the tests expect 0 again, so a flag that is still set means the mesh is behind
// the settings.
constexpr int32_t kLayout = sp2dTextMesh::kLayoutChanged;
constexpr int32_t kColors = sp2dTextMesh::kColorsChanged;
constexpr int32_t kBuffers = sp2dTextMesh::kBuffersChanged;

// Most tests start from NewText, which fills the settings, marks them as version 1 and calls
// Awake, so the text already has a built mesh and no flags when the test body gets it. From there
// the usual order is a setter, a look at updateFlags, RebuildMesh, then a look at the mesh.
// Position and ColorAt read the uploaded mesh, so they show a change only after the rebuild.
class TextMeshTest : public TextSceneTest
{
protected:
    static std::string Utf8(ravlex::String* text) { return ravlex::StringToUtf8(text); }

    // The left x of each drawn quad in the built mesh, for the first count quads.
    static std::vector<float> QuadLefts(sp2dTextMesh* text, int32_t count)
    {
        std::vector<float> lefts;
        // A quad has four vertices and the first is its top left corner, so quad q starts at
        // vertex 4 * q. The count must not exceed the text's character limit, since the mesh holds
        // no more quads than that.
        for (int32_t q = 0; q < count; ++q)
            lefts.push_back(Position(text, 4 * q).x);
        return lefts;
    }
};

TEST_F(TextMeshTest, AWakeTextBuildsMaxCharsQuadsAndTheTextsGlyphs)
{
    sp2dTextMesh* text = NewText(NewFont(), "ab", [](sp2dTextSettings* s) { s->maxChars = 3; });
    ASSERT_TRUE(TavixEngine::Alive(text->mesh));
    ::Mesh& mesh = Built(text);
    // The size follows the limit, not the text: 3 quads x 4 vertices = 12 and 3 x 6 indices = 18,
    // although "ab" needs only two quads. A shorter or longer text within the limit can then reuse
    // the same buffers.
    EXPECT_EQ(mesh.GetVertexCount(), 12u);
    EXPECT_EQ(Triangles(mesh).size(), 18u);
    EXPECT_EQ(text->updateFlags, 0);
    // Lower left: baseline 0; b after a's advance of 5.
    EXPECT_FLOAT_EQ(Position(text, 0).x, Desc('a').x0);
    EXPECT_FLOAT_EQ(Position(text, 0).y, Desc('a').top);
    // Vertex 7 is the last of the second quad, its lower right corner: pen 5 + 6 = 11 across and
    // -2 down. Together with vertex 0 this pins both the pen advance and the corner order.
    EXPECT_FLOAT_EQ(Position(text, 7).x, 5 + Desc('b').x1);
    EXPECT_FLOAT_EQ(Position(text, 7).y, Desc('b').bottom);
    // The third quad is not drawn.
    for (uint32_t v = 8; v < 12; ++v)
        EXPECT_FLOAT_EQ(Position(text, v).x, 0.0f);
}

// The order of the steps shows in the numbers, because each product drops its fraction before the
// next one. For the last case, red worked out in floats would be 0.32 x 0.32 x 255 = 26.1, giving
// 26, while byte steps give 81 x 81 / 255 = 25. Moving this arithmetic to floats would therefore
// shift colours by one.
TEST_F(TextMeshTest, TheTintMultipliesInWholeBytesAndPremultipliesOnSuchFonts)
{
    struct Case {
        const char* name;
        const char* text;
        bool premultiplied;
        Color color, color2;
        bool useGradient;
        Color32 top, bottom;
    };
    // In ^c8f4ca the code takes four hex digits, 8 f 4 c, and each is doubled to a byte by x 17:
    // 136, 255, 68, 204. The final a is the glyph that gets drawn, not a fifth digit.
    const Case cases[] = {
        // (1, 1, 1, 0.5) is 255 255 255 127; 255 x 127 / 255 = 127 on each channel.
        {"premultiplied half alpha", "a", true, {1, 1, 1, 0.5f}, {1, 1, 1, 1}, false, {127, 127, 127, 127},
         {127, 127, 127, 127}},
        {"straight half alpha", "a", false, {1, 1, 1, 0.5f}, {1, 1, 1, 1}, false, {255, 255, 255, 127},
         {255, 255, 255, 127}},
        // The code's 136 255 68 204 under white stays; under opaque black it keeps only its alpha.
        {"gradient white over black", "^c8f4ca", false, {1, 1, 1, 1}, {0, 0, 0, 1}, true, {136, 255, 68, 204},
         {0, 0, 0, 204}},
        // Without useGradient the second colour is not used.
        {"second colour unused", "^c8f4ca", false, {1, 1, 1, 1}, {0, 0, 0, 1}, false, {136, 255, 68, 204},
         {136, 255, 68, 204}},
        // 0.6 x 255 = 153; 136 x 153 / 255 = 81, 255 -> 153, 68 x 153 / 255 = 40; alpha 204 x 102 / 255 = 81;
        // premultiplied: 81 x 81 / 255 = 25, 153 x 81 / 255 = 48, 40 x 81 / 255 = 12.
        {"tinted and premultiplied", "^c8f4ca", true, {0.6f, 0.6f, 0.6f, 0.4f}, {1, 1, 1, 1}, false,
         {25, 48, 12, 81}, {25, 48, 12, 81}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dTextMesh* text = NewText(NewFont({.premultiplied = c.premultiplied}), c.text, [&](sp2dTextSettings* s) {
            s->inlineStyling = true;
            s->color = c.color;
            s->color2 = c.color2;
            s->useGradient = c.useGradient;
        });
        // Vertices 0 and 1 are the top edge and take the first colour; 2 and 3 are the bottom edge
        // and take the second one when the gradient is on. Without a gradient all four agree.
        EXPECT_EQ(Rgba(ColorAt(text, 0)), Rgba(c.top));
        EXPECT_EQ(Rgba(ColorAt(text, 1)), Rgba(c.top));
        EXPECT_EQ(Rgba(ColorAt(text, 2)), Rgba(c.bottom));
        EXPECT_EQ(Rgba(ColorAt(text, 3)), Rgba(c.bottom));
    }
}

// On a packed font the vertex colour says which texture channel holds the glyph, so a tint would
// spoil the selection. The half red set here must leave no trace.
TEST_F(TextMeshTest, APackedFontUploadsTheChannelColoursUntinted)
{
    sp2dTextMesh* text = NewText(NewFont({.packed = true}), "ba", [](sp2dTextSettings* s) { s->color = {0.5f, 0, 0, 1}; });
    EXPECT_EQ(Rgba(ColorAt(text, 0)), Rgba({0, 0, 255, 0}));  // b: channel 0
    EXPECT_EQ(Rgba(ColorAt(text, 7)), Rgba({255, 0, 0, 0}));  // a: channel 2
    // ChangeText marks the layout alone, yet the channel colours belong to the glyphs and must
    // move with them. A layout rebuild on a packed font therefore has to upload colours too,
    // unlike one on a plain font.
    text->ChangeText(Text("ab"));
    text->RebuildMesh();
    EXPECT_EQ(Rgba(ColorAt(text, 0)), Rgba({255, 0, 0, 0}));
    EXPECT_EQ(Rgba(ColorAt(text, 7)), Rgba({0, 0, 255, 0}));
}

TEST_F(TextMeshTest, AChangedLimitReallocatesTheBuffersAndCutsTheText)
{
    sp2dTextMesh* text = NewText(NewFont(), "ababababab");
    // The default limit of 16 gives 16 x 4 = 64 vertices, so the ten characters fit before the
    // limit drops.
    EXPECT_EQ(Built(text).GetVertexCount(), 64u);
    text->ChangeMaxChars(8);
    EXPECT_EQ(text->updateFlags, kBuffers);
    text->RebuildMesh();
    // The text's own array and the uploaded mesh must shrink together, to 8 x 4 = 32 entries; the
    // index list follows with 8 x 6 = 48.
    EXPECT_EQ(text->positions->Length(), 32);
    EXPECT_EQ(Built(text).GetVertexCount(), 32u);
    EXPECT_EQ(Triangles(Built(text)).size(), 48u);
    // The total still counts the whole text, while the drawn count is capped by the limit. Cutting
    // affects what is built, not the stored text.
    EXPECT_EQ(text->TotalCharacterCount(), 10);
    EXPECT_EQ(text->DrawnCharacterCount(), 8);
    // Eight quads: a b a b a b a b, pens 0 5 12 17 24 29 36 41.
    const std::vector<float> lefts = QuadLefts(text, 8);
    const float expected[8] = {1, 5, 13, 17, 25, 29, 37, 41};
    for (int32_t q = 0; q < 8; ++q)
        EXPECT_FLOAT_EQ(lefts[q], expected[q]) << "quad " << q;
}

// A character overflows when its pen plus its scaled right edge passes the limit; the advance
// after it does not count. In "ab ba" the pens are 0, 5, 12, 15 and 22, so the second b ends at 21
// and the last a at 26. A limit of 20 breaks at that b, a limit of 30 nowhere.
TEST_F(TextMeshTest, TheWrapBreaksAfterTheLastSpaceOrBeforeTheCharacterThatOverflows)
{
    // Limit = snapUnit.x 0.5 x the width in texels. Widths: a 4 (advance 5), b 6 (advance 7), space advance 3.
    struct Case {
        const char* source;
        int32_t width;
        float scaleX;
        std::string wrapped;
    };
    // After a break the pen starts again from 0 and the remembered space is forgotten, which is
    // why one text can break both ways. The missing character is U+00C8, past the 128 entries of
    // the array, and its expected string needs an explicit length because a plain literal would
    // end at the zero.
    const Case cases[] = {
        {"ab ba", 60, 1, "ab ba"},          // 20 + 11 fits 30
        {"ab ba", 40, 1, "ab \nba"},        // b at 15 + 6 > 20: back to after the space
        {"abab", 30, 1, "ab\nab"},          // a at 12 + 4 > 15 with no space: breaks before it
        // Scaled by 2: b at 10 + 12 > 20 before any space breaks before b; the second b at 20 + 12 goes back to
        // after the space; a at 14 + 8 breaks again.
        {"ab ba", 40, 2, "a\nb \nb\na"},
        {"a\xC3\x88", 60, 1, std::string("a\0", 2)}, // a character the font lacks comes out as code 0
        {"ab ba", 0, 1, "ab ba"},           // no width: no wrap
    };
    game::sp2dFontData* font = NewFont();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source) + " in " + std::to_string(c.width));
        // The text itself stays empty, since FormatString is called directly with the case's
        // source. Width, scale and font still have to be in the settings, because the limit and
        // the glyph widths come from them.
        sp2dTextMesh* text = NewText(font, "", [&](sp2dTextSettings* s) {
            s->formatting = true;
            s->wordWrapWidth = c.width;
            s->scale = {c.scaleX, 1, 1};
        });
        EXPECT_EQ(Utf8(text->FormatString(Text(c.source))), c.wrapped);
    }
}

// Spacing, line spacing, formatting and wrap width compare with the stored value and mark nothing
// when it is equal. The other setters in the table mark their bit even for an unchanged value, so
// calling them every frame costs a rebuild every frame.
TEST_F(TextMeshTest, EachSetterMarksItsOwnBitAndSomeOnlyOnAChange)
{
    struct Case {
        const char* name;
        void (*change)(sp2dTextMesh*);
        int32_t flags;
    };
    // The "same" rows depend on the default settings that NewText leaves alone, such as spacing 0,
    // wrap width 0 and limit 16. If a default changes, its row stops testing the unchanged case.
    const Case cases[] = {
        {"same text", [](sp2dTextMesh* t) { t->ChangeText(t->CurrentText()); }, kLayout},
        {"same spacing", [](sp2dTextMesh* t) { t->ChangeSpacing(0); }, 0},
        {"new spacing", [](sp2dTextMesh* t) { t->ChangeSpacing(1.5f); }, kLayout},
        {"same line spacing", [](sp2dTextMesh* t) { t->ChangeLineSpacing(0); }, 0},
        {"new line spacing", [](sp2dTextMesh* t) { t->ChangeLineSpacing(2); }, kLayout},
        {"same formatting", [](sp2dTextMesh* t) { t->ChangeFormatting(false); }, 0},
        {"new formatting", [](sp2dTextMesh* t) { t->ChangeFormatting(true); }, kLayout},
        {"same wrap width", [](sp2dTextMesh* t) { t->ChangeWordWrapWidth(0); }, 0},
        {"new wrap width", [](sp2dTextMesh* t) { t->ChangeWordWrapWidth(7); }, kLayout},
        {"same colour", [](sp2dTextMesh* t) { t->ChangeColor(t->CurrentColor()); }, kColors},
        {"same second colour", [](sp2dTextMesh* t) { t->ChangeColor2(t->CurrentColor2()); }, kColors},
        {"same gradient switch", [](sp2dTextMesh* t) { t->ChangeUseGradient(false); }, kColors},
        {"same anchor", [](sp2dTextMesh* t) { t->ChangeAnchor(6); }, kLayout},
        {"same scale", [](sp2dTextMesh* t) { t->ChangeScale({1, 1, 1}); }, kLayout},
        {"same kerning", [](sp2dTextMesh* t) { t->ChangeKerning(false); }, kLayout},
        {"same styling", [](sp2dTextMesh* t) { t->ChangeInlineStyling(false); }, kLayout},
        {"same gradient slot", [](sp2dTextMesh* t) { t->ChangeTextureGradient(0); }, kLayout},
        {"same limit", [](sp2dTextMesh* t) { t->ChangeMaxChars(16); }, kBuffers},
        {"colour and text", [](sp2dTextMesh* t) {
             // Bits add up until the next rebuild: marking the layout must not wipe out the colour
             // bit set just before it.
             t->ChangeColor({1, 0, 0, 1});
             t->ChangeText(Text("b"));
         }, kLayout | kColors},
    };
    game::sp2dFontData* font = NewFont();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dTextMesh* text = NewText(font, "ab");
        // A bit left over from building would mix with the setter's own, so the case stops here if
        // the text does not start clear.
        ASSERT_EQ(text->updateFlags, 0);
        c.change(text);
        EXPECT_EQ(text->updateFlags, c.flags);
    }
}

TEST_F(TextMeshTest, TheSameTextLaysTheTextOutAgain)
{
    sp2dTextMesh* text = NewText(NewFont(), "ab");
    // A scale written past the setter shows only once something asks for a layout.
    text->settings->scale = {2, 1, 1};
    // No flag is set, so this rebuild keeps the old vertices and the first corner stays at 1
    // rather than 2.
    text->RebuildMesh();
    EXPECT_FLOAT_EQ(Position(text, 0).x, Desc('a').x0);
    // Assigning the current text is enough to force a layout, as ChangeText does not compare. Code
    // that writes settings directly can use this to make them show.
    text->ChangeText(text->CurrentText());
    text->RebuildMesh();
    EXPECT_FLOAT_EQ(Position(text, 0).x, 2 * Desc('a').x0);
    EXPECT_FLOAT_EQ(Position(text, 4).x, 2 * 5 + 2 * Desc('b').x0);
    EXPECT_EQ(text->updateFlags, 0);
}

// The remainder keeps the sign of the value, as % does in C++: -4 by 3 gives -1, not 2. A count of
// 0 has no remainder, so the value is stored unchanged.
TEST_F(TextMeshTest, TheGradientSlotKeepsTheRemainderByTheFontsCount)
{
    struct Case {
        int32_t count, value, stored;
    };
    for (const Case& c : {Case{3, 5, 2}, Case{3, -1, -1}, Case{3, -4, -1}, Case{0, 5, 5}, Case{4, 11, 3}})
    {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.count));
        sp2dTextMesh* text = NewText(NewFont({.gradientCount = c.count}), "a");
        text->ChangeTextureGradient(c.value);
        EXPECT_EQ(text->CurrentTextureGradient(), c.stored);
    }
}

TEST_F(TextMeshTest, ATextChangeAloneLeavesTheUploadedColoursOfAPlainText)
{
    sp2dTextMesh* text = NewText(NewFont(), "ab");
    // A colour written past the setter is not uploaded by a text change.
    text->settings->color = {1, 0, 0, 1};
    // A plain font without styling has the same tint on every glyph, so a layout change can skip
    // the colour upload. The quads move, b now comes first, but white stays.
    text->ChangeText(Text("ba"));
    text->RebuildMesh();
    EXPECT_FLOAT_EQ(Position(text, 0).x, Desc('b').x0);
    EXPECT_EQ(Rgba(ColorAt(text, 0)), Rgba({255, 255, 255, 255}));
    text->ChangeColor(text->CurrentColor());
    text->RebuildMesh();
    EXPECT_EQ(Rgba(ColorAt(text, 0)), Rgba({255, 0, 0, 255}));
    EXPECT_EQ(Rgba(ColorAt(text, 7)), Rgba({255, 0, 0, 255}));
}

// With inline styling the colours depend on the text, so a layout change has to upload them as
// well, although ChangeText marks no colour bit.
TEST_F(TextMeshTest, AStyledTextChangeShowsItsCodesColours)
{
    sp2dTextMesh* text = NewText(NewFont(), "ab", [](sp2dTextSettings* s) {
        s->inlineStyling = true;
        s->color = {1, 1, 1, 0.6f}; // alpha 153
    });
    EXPECT_EQ(Rgba(ColorAt(text, 0)), Rgba({255, 255, 255, 153}));
    // Red from the second glyph on: b keeps white, a takes red, both under the tint's alpha.
    text->ChangeText(Text("b^cf00fa"));
    text->RebuildMesh();
    EXPECT_EQ(Rgba(ColorAt(text, 0)), Rgba({255, 255, 255, 153}));
    EXPECT_EQ(Rgba(ColorAt(text, 4)), Rgba({255, 0, 0, 153}));
    EXPECT_EQ(Rgba(ColorAt(text, 7)), Rgba({255, 0, 0, 153}));
    // The code itself takes no room: a's pen is at 7, right after b's advance, so its left edge is
    // at 8.
    EXPECT_FLOAT_EQ(Position(text, 4).x, 7 + Desc('a').x0);
}

TEST_F(TextMeshTest, TheCharacterCountSkipsCodesAndTheLineFeedsTheFontHas)
{
    struct Case {
        const char* text;
        bool inlineStyling;
        bool dictionaryWithoutLineFeed;
        int32_t count;
    };
    const Case cases[] = {
        {"a^^b^c0f0fX\nY^5z", true, false, 7},   // a ^ b X Y 5 z: the digit after a caret is counted
        {"a^^b^c0f0fX\nY^5z", true, true, 8},    // the same with a line feed the font lacks
        {"a^^b^c0f0fX\nY^5z", false, false, 15}, // without styling every character but the line feed
        {"ab^", true, false, 3},                 // a caret at the end counts
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.inlineStyling ? " styled" : "") +
                     (c.dictionaryWithoutLineFeed ? " without line feed" : ""));
        // The line feed can be left out on dictionary fonts only; the array branch of NewFont
        // ignores withLineFeed. That is why one flag drives both options.
        game::sp2dFontData* font =
            NewFont({.dictionary = c.dictionaryWithoutLineFeed, .withLineFeed = !c.dictionaryWithoutLineFeed});
        sp2dTextMesh* text = NewText(font, c.text, [&](sp2dTextSettings* s) { s->inlineStyling = c.inlineStyling; });
        EXPECT_EQ(text->TotalCharacterCount(), c.count);
        // The counts here, 3 to 15, stay under the default limit of 16, so drawn and total agree.
        EXPECT_EQ(text->DrawnCharacterCount(), std::min(c.count, 16));
    }
}

TEST_F(TextMeshTest, TheLegacyFieldsAreCopiedInOnce)
{
    ::GameObject* object = MakeGameObject("legacy");
    AddComponent(object, ClassIDs::MeshFilter);
    AddComponent(object, ClassIDs::MeshRenderer);
    // The text is put together by hand because NewText would set version 1 and call Awake, and the
    // upgrade would have nothing to do.
    auto* text = static_cast<sp2dTextMesh*>(AddScript(object, ravlex::ClassOf<sp2dTextMesh>())->GetInstance());
    game::sp2dFontData* font = NewFont();
    text->settings->version = 0;
    text->legacyFont = font;
    text->legacyText = Text("ba");
    text->legacyColor = {0, 1, 0, 1};
    text->legacyAnchor = 2;
    text->legacyMaxChars = 5;
    text->legacyScale = {3, 2, 1};
    text->legacyLineSpacing = 4;
    // The first getter does the copying, so a mere read changes the settings. Version 0 is what
    // triggers it, and the version becomes 1 so that later reads skip it.
    EXPECT_EQ(Utf8(text->CurrentText()), "ba");
    EXPECT_EQ(text->settings->version, 1);
    EXPECT_EQ(text->CurrentFont(), font);
    EXPECT_EQ(text->CurrentAnchor(), 2);
    EXPECT_EQ(text->CurrentMaxChars(), 5);
    EXPECT_FLOAT_EQ(text->CurrentScale().x, 3);
    EXPECT_FLOAT_EQ(text->CurrentLineSpacing(), 4);
    EXPECT_FLOAT_EQ(text->CurrentColor().g, 1);
    // Once upgraded, the legacy fields are not read again.
    text->legacyText = Text("later");
    text->legacyAnchor = 7;
    EXPECT_EQ(Utf8(text->CurrentText()), "ba");
    EXPECT_EQ(text->CurrentAnchor(), 2);
}

// The fit keeps just the sign of the old scale and replaces its size: -2 and 1 both come out at
// 1.5 in magnitude. Fonts of version 0 or below also log a warning, but still get the same scale.
TEST_F(TextMeshTest, UnderTheToolkitCameraThePixelPerfectScaleIsTheFontsTwoFactors)
{
    NewToolkitCamera();
    // Without a live toolkit camera the fit would take another path and the font's factors would
    // not be used.
    ASSERT_TRUE(TavixEngine::Alive(game::sp2dCamera::s_instance));
    struct Case {
        int32_t version;
        Vector3 scale;
        Vector3 expected;
        int warnings;
    };
    // 0.5 x 3 = 1.5, each axis keeping its sign (0 counts as positive).
    for (const Case& c : {Case{1, {-2, 1, 0}, {-1.5f, 1.5f, 1.5f}, 0}, Case{0, {1, -1, 1}, {1.5f, -1.5f, 1.5f}, 1},
                          Case{-3, {1, 1, -1}, {1.5f, 1.5f, -1.5f}, 1}})
    {
        SCOPED_TRACE(c.version);
        // A capture per case starts the count from zero, so a warning from an earlier font is not
        // counted again.
        LogCapture capture;
        game::sp2dFontData* font = NewFont({.version = c.version});
        font->buildOrthoFactor = 0.5f;
        font->buildHeightFactor = 3;
        sp2dTextMesh* text = NewText(font, "a", [&](sp2dTextSettings* s) { s->scale = c.scale; });
        text->FitPixelPerfect();
        EXPECT_FLOAT_EQ(text->CurrentScale().x, c.expected.x);
        EXPECT_FLOAT_EQ(text->CurrentScale().y, c.expected.y);
        EXPECT_FLOAT_EQ(text->CurrentScale().z, c.expected.z);
        EXPECT_EQ(capture.Count(game::names::OldFontPixelPerfectWarning), c.warnings);
        // The fit marks the layout and leaves the building to the next RebuildMesh.
        EXPECT_EQ(text->updateFlags, kLayout);
    }
}

TEST_F(TextMeshTest, WithoutAnyCameraThePixelPerfectScaleIsOne)
{
    LogCapture capture;
    sp2dTextMesh* text = NewText(NewFont({.version = 0}), "a", [](sp2dTextSettings* s) { s->scale = {-2, 3, 1}; });
    text->FitPixelPerfect();
    // The font factors play no part here: each axis becomes 1 with its old sign, so -2 gives -1
    // and 3 gives 1.
    EXPECT_FLOAT_EQ(text->CurrentScale().x, -1);
    EXPECT_FLOAT_EQ(text->CurrentScale().y, 1);
    EXPECT_FLOAT_EQ(text->CurrentScale().z, 1);
    // The old font's warning belongs to the toolkit camera's fit only.
    EXPECT_EQ(capture.Count(game::names::OldFontPixelPerfectWarning), 0);
}

// The clone is kept on the font, so the first text to wake creates it and the second finds it
// there. Just the material is cloned; fontInstance is still the font itself.
TEST_F(TextMeshTest, TwoTextsOnACloningFontShareOneCloneOnTheirRenderers)
{
    game::sp2dFontData* font = NewFont();
    font->cloneMaterial = true;
    sp2dTextMesh* first = NewText(font, "a", {}, "first");
    sp2dTextMesh* second = NewText(font, "b", {}, "second");
    TavixEngine::Material* clone = font->materialClone;
    ASSERT_TRUE(TavixEngine::Alive(clone));
    EXPECT_NE(clone, font->material);
    EXPECT_EQ(static_cast<::Object*>(clone->m_CachedPtr)->GetHideFlags(), 4);
    for (sp2dTextMesh* text : {first, second})
    {
        EXPECT_EQ(text->fontInstance, font);
        auto* renderer = static_cast<TavixEngine::Renderer*>(text->get_renderer());
        EXPECT_EQ(renderer->get_sharedMaterial(), clone);
    }
}

// UsesCollection decides which texts a rebuilt collection concerns. A text that cannot name a
// collection, through a missing font or a font without one, answers true, so it is rebuilt once
// too often rather than left stale.
TEST_F(TextMeshTest, ACollectionRebuildReachesTheTextsOfItsFontsAndBuildsThemAnew)
{
    game::sp2dSpriteCollectionData* shared = NewCollection({Quad({.name = "q"})});
    game::sp2dSpriteCollectionData* other = NewCollection({Quad({.name = "r"})});
    game::sp2dFontData* plain = NewFont();
    game::sp2dFontData* sharing = NewFont();
    sharing->materialCollection = shared;
    sp2dTextMesh* text = NewText(sharing, "ab");
    EXPECT_TRUE(text->UsesCollection(shared));
    EXPECT_FALSE(text->UsesCollection(other));
    EXPECT_TRUE(NewText(plain, "a")->UsesCollection(other)); // a font without a collection answers every one
    EXPECT_TRUE(NewText(nullptr, "a")->UsesCollection(other));

    TavixEngine::Mesh* mesh = text->mesh;
    // Written past the setter, this scale sets no flag. RebuildAll must pick it up anyway, which
    // shows that it does not depend on the flags: b's left edge moves to 3 x 5 + 0 = 15.
    text->settings->scale = {3, 1, 1};
    text->RebuildAll();
    // The mesh object is kept and refilled, so whatever refers to it stays valid.
    EXPECT_EQ(text->mesh, mesh);
    EXPECT_EQ(text->updateFlags, 0);
    EXPECT_FLOAT_EQ(Position(text, 4).x, 3 * 5 + 3 * Desc('b').x0);

    // A new font's material goes onto the renderer with it.
    text->ChangeFont(plain);
    auto* renderer = static_cast<TavixEngine::Renderer*>(text->get_renderer());
    EXPECT_EQ(renderer->get_sharedMaterial(), plain->material);
    EXPECT_EQ(text->fontInstance, plain);
    // Font and material switch at once, but the vertices are still those of the old font until the
    // next RebuildMesh.
    EXPECT_EQ(text->updateFlags, kLayout);
}

TEST_F(TextMeshTest, DestroyingTheTextDestroysItsMesh)
{
    sp2dTextMesh* text = NewText(NewFont(), "ab");
    // The pointer is held locally so that the mesh can still be asked about after OnDestroy. The
    // filter must let go of it too, or it would refer to a destroyed mesh.
    TavixEngine::Mesh* mesh = text->mesh;
    ASSERT_TRUE(TavixEngine::Alive(mesh));
    EXPECT_EQ(static_cast<::Object*>(mesh->m_CachedPtr)->GetHideFlags(), 4);
    text->OnDestroy();
    EXPECT_FALSE(TavixEngine::Alive(mesh));
    EXPECT_EQ(text->meshFilter->get_sharedMesh(), nullptr);
}

TEST_F(TextMeshTest, BadTextsAndFontsRaiseTheRuntimesErrors)
{
    struct Case {
        const char* name;
        // These actions capture the fixture to reach NewText and NewFont, so they need
        // std::function rather than a plain function pointer.
        std::function<void()> act;
        const char* raised;
    };
    const Case cases[] = {
        {"no font", [this] { NewText(nullptr, "a")->RebuildMesh(); }, "null"},
        {"a null font assigned", [this] { NewText(NewFont(), "a")->ChangeFont(nullptr); }, "null"},
        {"a null text", [this] {
             sp2dTextMesh* text = NewText(NewFont(), "a");
             text->ChangeText(nullptr);
             text->RebuildMesh();
         }, "null"},
        {"a negative limit", [this] {
             sp2dTextMesh* text = NewText(NewFont(), "a");
             text->ChangeMaxChars(-2);
             text->RebuildMesh();
         }, "overflow"},
        {"three gradient uvs", [this] {
             game::sp2dFontData* font = NewFont({.gradient = true});
             (*font->glyphs)['a']->gradientUvs = ravlex::NewArray<TavixEngine::Vector2>(3);
             // Awake builds the mesh, so the error comes out of NewText itself. The b is laid out
             // with its four uvs; a's fourth vertex then asks for index 3 of an array of 3.
             NewText(font, "ba");
         }, "index"},
        {"a dictionary without entry 0", [this] {
             // The font has no Z, and a missing character falls back to entry 0. With that key
             // missing too, the lookup raises instead of skipping the character.
             NewText(NewFont({.dictionary = true, .withEntryZero = false}), "aZ");
         }, "key"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole action runs inside RaisedKind, so errors raised while the text is being made
        // are caught like those from a later call.
        EXPECT_EQ(RaisedKind([&] { c.act(); }), c.raised);
    }
}

TEST_F(TextMeshTest, EdgeSizesBuildWhatTheLimitAllows)
{
    // A limit of 0: an empty mesh.
    sp2dTextMesh* none = NewText(NewFont(), "ab", [](sp2dTextSettings* s) { s->maxChars = 0; });
    EXPECT_EQ(Built(none).GetVertexCount(), 0u);
    EXPECT_EQ(none->DrawnCharacterCount(), 0);

    // A text of a million characters is cut at the limit: sixteen a's, 5 apart.
    sp2dTextMesh* huge = NewText(NewFont(), std::string(1 << 20, 'a').c_str());
    EXPECT_EQ(Built(huge).GetVertexCount(), 64u);
    EXPECT_FLOAT_EQ(Position(huge, 60).x, 15 * 5 + Desc('a').x0);
    EXPECT_EQ(huge->DrawnCharacterCount(), 16);

    // A glyph array of 65,536 entries: the last code has its own glyph.
    game::sp2dFontData* wide = NewFont({.arrayLength = 65536});
    (*wide->glyphs)[65535] = (*wide->glyphs)['b'];
    // The bytes EF BF BF are U+FFFF, code 65535. The literal is split because a is a hex digit and
    // would otherwise be read as part of the last escape. Had the code fallen back to entry 0, the
    // a would start at 6 + 1 = 7 instead of 8.
    sp2dTextMesh* last = NewText(wide, "\xEF\xBF\xBF" "a");
    EXPECT_FLOAT_EQ(Position(last, 4).x, 7 + Desc('a').x0);
}

} // namespace
