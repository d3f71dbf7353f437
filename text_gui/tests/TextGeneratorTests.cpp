// Tests of the native text generator behind script TextGenerators: the best-fit search, sizes and scale, the
// reported extents, the anchor and pivot offsets with y up, and what a failed or fontless populate leaves.
#include "text_gui/text/TextGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/tests/FontTestSupport.h"
#include "textures/Texture2D.h"

namespace
{
// The attempts of a search in which sizes up to fitsUpTo fit, and the final size.
std::vector<int32_t> Attempts(int32_t start, int32_t minSize, int32_t maxSize, int32_t fitsUpTo, int32_t& outFinal)
{
    BestFitSearch search(start, minSize, maxSize);
    std::vector<int32_t> attempts;
    while (!search.final && attempts.size() < 64)
    {
        attempts.push_back(search.current);
        search.Next(search.current <= fitsUpTo);
    }
    outFinal = search.current;
    return attempts;
}

TEST(BestFitSearch, TriesTheStartSizeThenBisectsAndEndsOnTheLargestFit)
{
    struct Case
    {
        int32_t start, minSize, maxSize, fitsUpTo;
        std::vector<int32_t> attempts;
        int32_t final;
    } cases[] = {
        {12, 10, 40, 1000, {12, 26, 33, 37, 39, 40}, 40},
        {30, 10, 40, 17, {30, 20, 15, 17, 18}, 17},
        // Nothing fits: the final attempt repeats the start size.
        {30, 10, 40, 0, {30, 20, 15, 12, 11}, 30},
    };
    for (const Case& c : cases)
    {
        int32_t final = 0;
        EXPECT_EQ(Attempts(c.start, c.minSize, c.maxSize, c.fitsUpTo, final), c.attempts);
        EXPECT_EQ(final, c.final);
    }
}

// DejaVu Sans at 16 pixels with a line height equal to the size, so a line of size c fits a height limit h
// exactly when c <= h.
class TextGeneratorTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        savedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = 4096;
        SetMainGfxDevice(&device);
        const std::vector<char> bytes = ReadFileBytes(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf");
        font = &MakeFont();
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontData(bytes.data(), bytes.size());
        font->SetFontSize(16);
        font->SetLineSpacing(16.0f);
        font->SetAscent(15.0f);
        font->SetFontNames({"Unlisted Family"});
        font->SetTexture(PPtr<Texture>(&Make<Texture2D>(ClassIDs::Texture2D)));
        font->OnAfterLoad(0);
    }
    void TearDown() override
    {
        SetMainGfxDevice(nullptr);
        GetGraphicsCaps().maxTextureSize = savedMaxTextureSize;
        FontTest::TearDown();
    }

    static TextGenerationSettings Settings()
    {
        TextGenerationSettings settings;
        settings.fontSize = 16;
        settings.scaleFactor = 1.0f;
        settings.horizontalOverflow = 1;
        settings.extents = Vector2f(100.0f, 50.0f);
        settings.pivot = Vector2f(0.0f, 1.0f);
        return settings;
    }

    RecordingGfxDevice device;
    Font* font = nullptr;
    int32_t savedMaxTextureSize = 0;
};

TEST_F(TextGeneratorTest, BestFitPicksTheLargestSizeThatFitsTheHeight)
{
    struct Case
    {
        float height;
        int32_t expected;
    } cases[] = {{17.0f, 17}, {1000.0f, 40}, {5.0f, 30}};
    for (const Case& c : cases)
    {
        NativeTextGenerator generator;
        TextGenerationSettings settings = Settings();
        settings.fontSize = 30;
        settings.bestFit = true;
        settings.minSize = 10;
        settings.maxSize = 40;
        settings.extents = Vector2f(100.0f, c.height);
        ASSERT_TRUE(generator.Populate("Hi", font, settings));
        EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), c.expected) << "height " << c.height;
    }
}

TEST_F(TextGeneratorTest, ScaleAndSizeCap)
{
    struct Case
    {
        int32_t fontSize;
        float scale;
        int32_t expected;
    } cases[] = {{12, 0.0f, 12}, {12, -3.0f, 12}, {12, 1.0f, 12}, {12, 2.0f, 24}, {5000, 1.0f, 1000}};
    for (const Case& c : cases)
    {
        NativeTextGenerator generator;
        TextGenerationSettings settings = Settings();
        settings.fontSize = c.fontSize;
        settings.scaleFactor = c.scale;
        settings.verticalOverflow = 1;
        ASSERT_TRUE(generator.Populate("A", font, settings));
        EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), c.expected) << "size " << c.fontSize << " scale " << c.scale;
    }
    // A scale of 0 also reports the given extents unscaled.
    NativeTextGenerator generator;
    TextGenerationSettings settings = Settings();
    settings.scaleFactor = 0.0f;
    ASSERT_TRUE(generator.Populate("A", font, settings));
    EXPECT_FLOAT_EQ(generator.GetExtentsWidth(), 100.0001f);
    EXPECT_FLOAT_EQ(generator.GetExtentsHeight(), 50.0001f);
}

TEST_F(TextGeneratorTest, OverflowingExtentsFollowTheTextOnlyWhenAsked)
{
    for (bool follow : {false, true})
    {
        NativeTextGenerator generator;
        TextGenerationSettings settings = Settings();
        settings.extentsFollowText = follow;
        ASSERT_TRUE(generator.Populate("Wide text", font, settings));
        // One line, left aligned: its width is the sum of the advances.
        float advances = 0.0f;
        for (uint64_t i = 0; i + 1 < generator.GetCharacters().Size(); ++i)
            advances += generator.GetCharacters()[i].charWidth;
        EXPECT_FLOAT_EQ(generator.GetExtentsWidth(), follow ? std::floor(advances + 0.5f) : 100.0001f);
        // The vertical mode truncates: the height stays the given one either way.
        EXPECT_FLOAT_EQ(generator.GetExtentsHeight(), 50.0001f);
    }
}

// A line spacing of 1e30 with vertical overflow makes a line some 1e31 high: its reported height is held to the
// int range, as every other size the layout converts.
TEST_F(TextGeneratorTest, AHugeLineHeightIsReportedHeldToTheIntRange)
{
    for (float spacing : {1e30f, -1e30f})
    {
        SCOPED_TRACE(spacing);
        NativeTextGenerator generator;
        TextGenerationSettings settings = Settings();
        settings.lineSpacing = spacing;
        settings.verticalOverflow = 1;
        ASSERT_TRUE(generator.Populate("A\nB", font, settings));
        ASSERT_EQ(generator.GetLines().Size(), 2u);
        EXPECT_EQ(generator.GetLines()[1].height, spacing > 0 ? INT32_MAX : INT32_MIN);
    }
}

TEST_F(TextGeneratorTest, AnchorAndPivotMoveTheOutputWithYUp)
{
    const auto firstCursor = [&](int32_t anchor, Vector2f pivot) {
        NativeTextGenerator generator;
        TextGenerationSettings settings = Settings();
        settings.anchor = anchor;
        settings.pivot = pivot;
        EXPECT_TRUE(generator.Populate("Ab", font, settings));
        return generator.GetCharacters()[0].cursorPos;
    };
    // Upper left with the pivot at the top left: the layout's own cursor, y negated.
    const Vector2f base = firstCursor(0, Vector2f(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(base.x, 0.0f);
    EXPECT_FLOAT_EQ(base.y, 0.0f);
    // Pivot in the middle of 100 x 50: dx = -50, dy = -25, so the top of the first line sits at y = +25.
    const Vector2f centred = firstCursor(0, Vector2f(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(centred.x, -0.5f * (100.0f + 0.0001f));
    EXPECT_FLOAT_EQ(centred.y, 0.5f * (50.0f + 0.0001f));
    // Middle and lower rows go down by the snapped (H - h) / 2 and H - h, with h the line height 16.
    EXPECT_FLOAT_EQ(firstCursor(3, Vector2f(0.0f, 1.0f)).y, -17.0f);
    EXPECT_FLOAT_EQ(firstCursor(6, Vector2f(0.0f, 1.0f)).y, -34.0f);
    // A pivot at the bottom right moves by the whole extents.
    const Vector2f corner = firstCursor(0, Vector2f(1.0f, 0.0f));
    EXPECT_NEAR(corner.x, -100.0001f, 1e-4f);
    EXPECT_NEAR(corner.y, 50.0001f, 1e-4f);
}

TEST_F(TextGeneratorTest, MiddleAnchorOverATextTallerThanATruncatingLimitActsAsUpper)
{
    const auto vertices = [&](int32_t anchor) {
        NativeTextGenerator generator;
        TextGenerationSettings settings = Settings();
        settings.richText = true;
        settings.extents = Vector2f(100.0f, 20.0f);
        settings.anchor = anchor;
        EXPECT_TRUE(generator.Populate("<size=30>A</size>", font, settings));
        std::vector<float> ys;
        for (const UIVertex& vertex : generator.GetVertices())
            ys.push_back(vertex.position.y);
        return ys;
    };
    const std::vector<float> upper = vertices(1);
    ASSERT_FALSE(upper.empty());
    EXPECT_EQ(vertices(4), upper);
    EXPECT_EQ(vertices(7), upper);
}

TEST_F(TextGeneratorTest, NullFontAndFailedLayoutLeaveNoStaleData)
{
    NativeTextGenerator generator;
    TextGenerationSettings settings = Settings();
    ASSERT_TRUE(generator.Populate("Abc", font, settings));
    // Four vertices per position, the end position included.
    EXPECT_EQ(generator.GetVertexCount(), (3 + 1) * 4);
    EXPECT_EQ(generator.GetCharacterCount(), 4);
    EXPECT_EQ(generator.GetLineCount(), 1);
    EXPECT_EQ(generator.GetVertices()[0].normal, Vector3f(0.0f, 0.0f, -1.0f));

    EXPECT_FALSE(generator.Populate("Abc", nullptr, settings));
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_EQ(generator.GetCharacterCount(), 0);

    // A height limit below one line: nothing laid out, and the character entries hold zeros, not the last
    // populate's cursors.
    settings.extents = Vector2f(100.0f, 5.0f);
    settings.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(generator.Populate("Abc", font, settings));
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_EQ(generator.GetLineCount(), 0);
    ASSERT_EQ(generator.GetCharacterCount(), 4);
    for (const UICharInfo& info : generator.GetCharacters())
    {
        EXPECT_EQ(info.cursorPos.x, 0.0f);
        EXPECT_EQ(info.cursorPos.y, 0.0f);
        EXPECT_EQ(info.charWidth, 0.0f);
    }
}
} // namespace
