// Tests of a dynamic font's glyph texture: the glyphs FreeType renders, where they are packed and uploaded, the
// rebuild of a full texture and its growth, the rich-text formats of a request and the glyphs that fail.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "core/TextureFormat.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "tests/support/LogCapture.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "text_gui/tests/FontTestSupport.h"
#include "text_gui/text/RichText.h"
#include "text_gui/text/TextMeshCache.h"
#include "textures/Texture2D.h"

namespace
{
// Renders glyphs a second time with FreeType directly and compares them with what a dynamic font
// uploads. FontTextureTest puts an UploadDevice in as the main device, so the bytes of an upload
// can be read back. A test typically makes a font from file bytes, calls Request, and checks the
// uploads against RenderWithFreeType and the font's glyph table through Entry. The after-load
// clears the texture with an upload of its own, so tests that count glyph uploads empty the list
// first. The frame number is the global gFrame, which decides what a rebuild keeps.
constexpr int32_t kFontSize = 16;
// A glyph's quad is placed against this: its top edge is bitmap_top - 15, so a bitmap that rises
// 12 above the baseline starts at -3.
constexpr float kAscent = 15.0f;
const char* const kFullMessage = "Failed to generate dynamic font texture, because all the needed characters do not "
                                 "fit onto a single texture. Try using less text or a smaller font size.";

// Holds a copy of the bytes, because the device gets a bare pointer that need not stay valid after
// the call.
struct Upload
{
    GfxRectInt rect;
    int32_t mip;
    int32_t format;
    std::vector<uint8_t> bytes;
};

// Keeps the bytes of every sub-image upload.
class UploadDevice : public RecordingGfxDevice
{
public:
    void UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes, int32_t mip,
                                const GfxRectInt& rect, int32_t format, int32_t colorSpace) override
    {
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, sizeBytes, mip, rect, format, colorSpace);
        uploads.push_back(Upload{rect, mip, format, std::vector<uint8_t>(data, data + sizeBytes)});
    }
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, image);
        wholeUploads.push_back(Upload{GfxRectInt{0, 0, image.width, image.height}, 0, image.format,
                                      std::vector<uint8_t>(image.data, image.data + image.dataSizeBytes)});
    }
    std::vector<Upload> uploads;
    std::vector<Upload> wholeUploads;
};

// FreeType's own rendering of one glyph, as the font is asked to make it.
struct Expected
{
    int32_t width = 0, rows = 0, left = 0, top = 0;
    float advance = 0.0f;
    std::vector<uint8_t> pixels; // tight rows
};

// Draws one glyph with a library and face of its own, so the result cannot depend on what the
// engine did with its face before. Load flags, render mode and transform must be those expected
// for the font's mode and style. If the file does not open, the test is marked as failed and an
// empty result comes back.
Expected RenderWithFreeType(const std::string& path, uint32_t code, int32_t size, FT_Int32 loadFlags,
                            FT_Render_Mode renderMode, const FT_Matrix* transform = nullptr)
{
    Expected out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0)
    {
        ADD_FAILURE() << "FreeType cannot open " << path;
        return out;
    }
    // A null transform means identity. FreeType's signature has no const although it copies the
    // matrix, hence the cast.
    FT_Set_Transform(face, const_cast<FT_Matrix*>(transform), nullptr);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 16 becomes 1024. The width 0
    // means the same as the height.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), loadFlags), 0);
    EXPECT_EQ(FT_Render_Glyph(face->glyph, renderMode), 0);
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* bitmap = &face->glyph->bitmap;
    int32_t scale = 1;
    // A mono bitmap holds eight pixels per byte. The conversion spreads them to one byte each with
    // value 0 or 1, and the scale of 255 brings them to the range of the grey bitmaps.
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Bitmap_Convert(library, bitmap, &converted, 4);
        bitmap = &converted;
        scale = 255;
    }
    out.width = static_cast<int32_t>(bitmap->width);
    out.rows = static_cast<int32_t>(bitmap->rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    // The advance is in 1/64 pixel and rounded to the nearest whole pixel: 650 / 64 is 10.16 and
    // gives 10, 672 / 64 is 10.5 and gives 11.
    out.advance = std::floor(static_cast<float>(face->glyph->advance.x) / 64.0f + 0.5f);
    // Rows in the bitmap are pitch bytes apart, which can be more than the width, so they are
    // copied without the gap to match the uploads.
    for (int32_t r = 0; r < out.rows; ++r)
        for (int32_t c = 0; c < out.width; ++c)
            out.pixels.push_back(static_cast<uint8_t>(bitmap->buffer[r * bitmap->pitch + c] * scale));
    FT_Bitmap_Done(library, &converted);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

const std::string kSans = TAVIX_DEJAVU_DIR "/DejaVuSans.ttf";

int32_t gFrame = 1;

class FontTextureTest : public FontTest
{
protected:
    void SetUp() override
    {
        // The base set-up installs its own hooks, so the frame counter is added to those already
        // there and the font folder hooks stay.
        FontTest::SetUp();
        FontPlatformHooks hooks = GetFontPlatformHooks();
        hooks.frameCounter = [] { return gFrame; };
        SetFontPlatformHooks(hooks);
        gFrame = 1;
        savedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = 4096;
        SetMainGfxDevice(&device);
    }
    void TearDown() override
    {
        // The device is a member of the test, so the engine's pointer to it is taken away before
        // the fixture goes. The size limit is global and is put back.
        SetMainGfxDevice(nullptr);
        GetGraphicsCaps().maxTextureSize = savedMaxTextureSize;
        FontTest::TearDown();
    }
    // The classes stopped and started again in this process, as an engine started a second time; whatever the stop
    // does not clear stays.
    void RestartClasses()
    {
        // The pair leaves the fixture balanced: TearDown puts the size limit back before SetUp
        // saves it again, and gtest's own TearDown at the end closes the second start. gFrame is 1
        // again afterwards.
        TearDown();
        SetUp();
    }

    Font& MakeDynamicFont(const std::vector<char>& bytes, int32_t renderingMode = 0, Texture2D* texture = nullptr)
    {
        return FillDynamicFont(MakeFont(), bytes, renderingMode, texture, 0);
    }
    // A level's font as loading reads it from its file: under its instance ID, with the after-load of a file read.
    Font& LoadDynamicFont(const std::vector<char>& bytes, InstanceID instanceID)
    {
        constexpr int32_t kAfterLoadReadFromFile = 1;
        return FillDynamicFont(MakeFont(instanceID), bytes, 0, nullptr, kAfterLoadReadFromFile);
    }
    Font& FillDynamicFont(Font& font, const std::vector<char>& bytes, int32_t renderingMode, Texture2D* texture,
                          int32_t afterLoadMode)
    {
        // What the after-load works from must be set before it runs: it opens the face from the
        // data and clears the texture.
        font.SetConvertCase(Font::kDynamicFont);
        font.SetFontData(bytes.data(), bytes.size());
        font.SetFontSize(kFontSize);
        font.SetAscent(kAscent);
        // With no font folders this name finds nothing, so the glyphs can come only from the given
        // bytes.
        font.SetFontNames({"Unlisted Family"});
        font.SetFontRenderingMode(renderingMode);
        if (texture == nullptr)
            texture = &Make<Texture2D>(ClassIDs::Texture2D);
        font.SetTexture(PPtr<Texture>(texture));
        font.OnAfterLoad(afterLoadMode);
        return font;
    }
    Font& MakeSansFont(int32_t renderingMode = 0) { return MakeDynamicFont(ReadFileBytes(kSans), renderingMode); }

    // Size 0 means the font's own. No format tags are passed, so the text is taken as it stands.
    // False means that the glyphs did not fit.
    bool Request(Font& font, const std::u16string& text, int32_t size = 0, int32_t style = 0)
    {
        return font.RequestCharactersInTexture(reinterpret_cast<const uint16_t*>(text.data()),
                                               static_cast<int32_t>(text.size()), size, style, nullptr, 0);
    }

    // All three parts of the key must match; a glyph asked for at the font's own size is entered
    // with size 0, not 16. Null means no entry. The pointer leads into the font's table, so look
    // again after another request.
    const CharacterInfo* Entry(const Font& font, uint32_t code, int32_t size = 0, int32_t style = 0)
    {
        for (const CharacterInfo& entry : font.GetCharacterRects())
            if (entry.index == code && entry.size == size && entry.style == style)
                return &entry;
        return nullptr;
    }

    UploadDevice device;
    int32_t savedMaxTextureSize = 0;
};

} // namespace

// Follows three requests: the first renders and uploads, the second, in frame 2, changes just the
// stamp, and the third places another letter next to the first.
TEST_F(FontTextureTest, LetterAIsUploadedAsFreeTypesBitmapAndASecondRequestOnlyStampsIt)
{
    Font& font = MakeSansFont();
    // The after-load cleared the whole 256 x 256 texture in one upload.
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].rect, (GfxRectInt{0, 0, 256, 256}));
    EXPECT_EQ(std::count(device.uploads[0].bytes.begin(), device.uploads[0].bytes.end(), 0), 256 * 256);
    device.uploads.clear();

    const Expected a = RenderWithFreeType(kSans, 'A', kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    ASSERT_LE(a.width, a.rows) << "the letter must be stored upright for this case";
    ASSERT_TRUE(Request(font, u"A"));
    ASSERT_EQ(font.GetCharacterRects().size(), 1u);
    ASSERT_EQ(device.uploads.size(), 1u);
    // Cell 0 of a 128-pixel cell (8 x the font size), candidate (0, 0), no padding.
    EXPECT_EQ(font.GetCellSize(), 128);
    EXPECT_EQ(device.uploads[0].rect, (GfxRectInt{0, 0, a.width, a.rows}));
    EXPECT_EQ(device.uploads[0].mip, 0);
    EXPECT_EQ(device.uploads[0].format, kTexFormatAlpha8);
    EXPECT_EQ(device.uploads[0].bytes, a.pixels);
    const CharacterInfo& entry = font.GetCharacterRects()[0];
    EXPECT_EQ(entry.index, uint32_t('A'));
    EXPECT_FLOAT_EQ(entry.uv.x, 0.0f);
    // y starts at the lower edge and the height is negative, so the rectangle runs back up to row
    // 0: 12 rows give 12 / 256 = 0.046875 and -0.046875.
    EXPECT_FLOAT_EQ(entry.uv.y, a.rows / 256.0f);
    EXPECT_FLOAT_EQ(entry.uv.width, a.width / 256.0f);
    EXPECT_FLOAT_EQ(entry.uv.height, -a.rows / 256.0f);
    EXPECT_FLOAT_EQ(entry.vert.x, static_cast<float>(a.left));
    EXPECT_FLOAT_EQ(entry.vert.y, a.top - kAscent);
    EXPECT_FLOAT_EQ(entry.vert.width, static_cast<float>(a.width));
    EXPECT_FLOAT_EQ(entry.vert.height, -static_cast<float>(a.rows));
    EXPECT_FLOAT_EQ(entry.width, a.advance);
    EXPECT_FALSE(entry.flipped);
    EXPECT_EQ(entry.lastUsedFrame, 1);

    gFrame = 2;
    ASSERT_TRUE(Request(font, u"A"));
    EXPECT_EQ(font.GetCharacterRects().size(), 1u);
    EXPECT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(font.FindCharacterEntry('A', 0, 0)->lastUsedFrame, 2);

    // The next glyph goes to the nearest free corner (x + y, then x), beside or below the first and spacing 1.
    const Expected v = RenderWithFreeType(kSans, 'V', kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    ASSERT_LE(v.width, v.rows);
    ASSERT_TRUE(Request(font, u"V"));
    ASSERT_EQ(device.uploads.size(), 2u);
    // Both corners lie one pixel clear of the first glyph, at (width + 1, 0) and (0, rows + 1),
    // and the smaller sum wins: an 11 by 12 letter puts the next one at (12, 0).
    const bool beside = a.width + 1 <= a.rows + 1;
    EXPECT_EQ(device.uploads[1].rect,
              (GfxRectInt{beside ? a.width + 1 : 0, beside ? 0 : a.rows + 1, v.width, v.rows}));
    EXPECT_EQ(device.uploads[1].bytes, v.pixels);
}

TEST_F(FontTextureTest, GlyphsStayInTheTexturesImageSoThatAContextLossUploadsThemAgain)
{
    // A texture the level made non-readable and of another format: at 256 x 256 it is the glyph texture's size.
    Texture2D& texture = Make<Texture2D>(ClassIDs::Texture2D);
    ASSERT_TRUE(texture.Reinitialize(256, 256, kTexFormatRGBA32, 0, 1, 0));
    // Non-readable, the texture gives up its image in memory with the upload, as the null check
    // below confirms. The font has to bring an image back, or the glyphs could not be uploaded
    // again after a context loss.
    texture.SetIsReadable(false);
    texture.UploadWithoutMipRegeneration();
    ASSERT_EQ(texture.GetRawImageData(), nullptr);
    Font& font = MakeDynamicFont(ReadFileBytes(kSans), 0, &texture);
    EXPECT_TRUE(texture.IsMarkedForDirectDeviceUpdates());
    ASSERT_EQ(texture.GetTextureFormat(), kTexFormatAlpha8);

    // 'A' in cell 0 at (0, 0); 'V' at the next corner, beside or below it with spacing 1.
    const Expected a = RenderWithFreeType(kSans, 'A', kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    const Expected v = RenderWithFreeType(kSans, 'V', kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    ASSERT_TRUE(a.width <= a.rows && v.width <= v.rows);
    ASSERT_TRUE(Request(font, u"AV"));
    const bool beside = a.width + 1 <= a.rows + 1;
    const int32_t vx = beside ? a.width + 1 : 0, vy = beside ? 0 : a.rows + 1;
    // The expected image is put together by hand: row r of 'A' starts at r * 256, row r of 'V' at
    // (vy + r) * 256 + vx, and the rest is 0.
    std::vector<uint8_t> image(256 * 256, 0);
    for (int32_t r = 0; r < a.rows; ++r)
        std::copy_n(&a.pixels[size_t(r * a.width)], a.width, &image[size_t(r * 256)]);
    for (int32_t r = 0; r < v.rows; ++r)
        std::copy_n(&v.pixels[size_t(r * v.width)], v.width, &image[size_t((vy + r) * 256 + vx)]);
    ASSERT_NE(texture.GetRawImageData(), nullptr);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), texture.GetRawImageData()));

    // What a context loss runs: the device is sent the whole image with its glyphs, and the image stays.
    device.wholeUploads.clear();
    texture.RestoreOnDevice();
    ASSERT_EQ(device.wholeUploads.size(), 1u);
    EXPECT_EQ(device.wholeUploads[0].format, kTexFormatAlpha8);
    EXPECT_EQ(device.wholeUploads[0].bytes, image);
    ASSERT_NE(texture.GetRawImageData(), nullptr);

    // A rebuild clears the image with the texture.
    ASSERT_TRUE(font.ResetCachedTexture());
    // Were the image left alone, the next context loss would bring the old glyphs back onto a
    // cleared texture.
    EXPECT_EQ(std::count(texture.GetRawImageData(), texture.GetRawImageData() + 256 * 256, 0), 256 * 256);
}

TEST_F(FontTextureTest, SpaceGetsItsAdvanceWithoutUploadAndControlCodesAreNeverAdded)
{
    Font& font = MakeSansFont();
    device.uploads.clear();
    const Expected space = RenderWithFreeType(kSans, ' ', 20, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    // Size 20 is not the font's own, so the space is entered under 20. Tab and line break lie
    // below 32 and get no entry, which leaves one.
    ASSERT_TRUE(Request(font, u"\t \n", 20));
    ASSERT_EQ(font.GetCharacterRects().size(), 1u);
    const CharacterInfo* entry = Entry(font, ' ', 20);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->width, space.advance);
    EXPECT_GT(entry->width, 0.0f);
    EXPECT_FLOAT_EQ(entry->vert.width, 0.0f);
    EXPECT_FLOAT_EQ(entry->vert.height, 0.0f);
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(FontTextureTest, GlyphWiderThanTallIsStoredTurned)
{
    Font& font = MakeSansFont();
    device.uploads.clear();
    const Expected dash = RenderWithFreeType(kSans, 0x2014, kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    ASSERT_GT(dash.width, dash.rows);
    ASSERT_TRUE(Request(font, u"\u2014"));
    ASSERT_EQ(device.uploads.size(), 1u);
    const Upload& upload = device.uploads[0];
    // Stored rows = glyph columns and the other way round.
    EXPECT_EQ(upload.rect, (GfxRectInt{0, 0, dash.rows, dash.width}));
    // Stored row r, column c holds glyph row rows - 1 - c, column width - 1 - r. For a dash 10
    // wide and 2 high, the stored corner (0, 0) is glyph row 1, column 9, its last pixel.
    for (int32_t r = 0; r < dash.width; ++r)
        for (int32_t c = 0; c < dash.rows; ++c)
            ASSERT_EQ(upload.bytes[size_t(r * dash.rows + c)],
                      dash.pixels[size_t((dash.rows - 1 - c) * dash.width + (dash.width - 1 - r))])
                << "stored row " << r << " column " << c;
    const CharacterInfo& entry = font.GetCharacterRects()[0];
    EXPECT_TRUE(entry.flipped);
    EXPECT_FLOAT_EQ(entry.uv.width, dash.rows / 256.0f);
    EXPECT_FLOAT_EQ(entry.uv.height, -dash.width / 256.0f);
    // The quad keeps the glyph's own orientation.
    EXPECT_FLOAT_EQ(entry.vert.width, static_cast<float>(dash.width));
}

TEST_F(FontTextureTest, RenderingModesAndSynthesisedStyles)
{
    // FreeType matrices are 16.16 fixed point: 0x10000 is 1, 0x14000 is 1.25 and 0x4000 is 0.25.
    // Bold widens x by a quarter, italic shifts x by a quarter of the height, and the third matrix
    // does both.
    const FT_Matrix bold{0x14000, 0, 0, 0x10000};
    const FT_Matrix italic{0x10000, 0x4000, 0, 0x10000};
    const FT_Matrix boldItalic{0x14000, 0x4000, 0, 0x10000};
    struct Case
    {
        int32_t mode;
        int32_t style;
        FT_Int32 loadFlags;
        FT_Render_Mode renderMode;
        const FT_Matrix* transform;
        // Set for mode 7, which logs one message and is then drawn like mode 0.
        bool unknownMode;
    } cases[] = {
        {0, 0, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, nullptr, false},
        {1, 0, FT_LOAD_DEFAULT, FT_RENDER_MODE_NORMAL, nullptr, false},
        {2, 0, FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, nullptr, false},
        {3, 0, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, nullptr, false},
        {7, 0, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, nullptr, true},
        {0, kFontStyleBold, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, &bold, false},
        {0, kFontStyleItalic, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, &italic, false},
        {0, kFontStyleBold | kFontStyleItalic, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, &boldItalic, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " style " + std::to_string(c.style));
        Font& font = MakeSansFont(c.mode);
        device.uploads.clear();
        LogCapture log;
        const Expected g = RenderWithFreeType(kSans, 'g', 24, c.loadFlags, c.renderMode, c.transform);
        ASSERT_TRUE(Request(font, u"g", 24, c.style));
        EXPECT_EQ(log.Count("Unknown font rendering mode."), c.unknownMode ? 1 : 0);
        ASSERT_EQ(device.uploads.size(), 1u);
        const Upload& upload = device.uploads[0];
        ASSERT_LE(g.width, g.rows);
        EXPECT_EQ(upload.rect.width, g.width);
        EXPECT_EQ(upload.rect.height, g.rows);
        EXPECT_EQ(upload.bytes, g.pixels);
        const CharacterInfo* entry = Entry(font, 'g', 24, c.style);
        ASSERT_NE(entry, nullptr);
        // FreeType applies the transform to the advance as well, so a bold glyph moves the pen
        // further.
        EXPECT_FLOAT_EQ(entry->width, g.advance);
        if (c.mode == 2)
        {
            EXPECT_TRUE(std::all_of(upload.bytes.begin(), upload.bytes.end(),
                                    [](uint8_t v) { return v == 0 || v == 255; }));
        }
    }
    // Widening and shearing change what is drawn.
    EXPECT_NE(RenderWithFreeType(kSans, 'g', 24, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, &bold).width,
              RenderWithFreeType(kSans, 'g', 24, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL).width);
}

TEST_F(FontTextureTest, GlyphsOfAlternatingSizesEachComeOutAtTheirOwnSize)
{
    // One face serves every size: each glyph must be drawn at its own size whatever the one before it had, in
    // the unhinted and the hinted mode alike.
    struct Step
    {
        char16_t code;
        int32_t size;
    };
    // The sizes go down, up and stay the same (b and c at 12), so a size left over from the glyph
    // before would show in the bitmap.
    const Step steps[] = {{'a', 30}, {'b', 12}, {'c', 12}, {'d', 30}, {'e', 17}, {'f', 30}, {'h', 12}};
    const std::pair<int32_t, FT_Int32> modes[] = {{0, FT_LOAD_NO_HINTING}, {1, FT_LOAD_DEFAULT}};
    for (const auto& [mode, loadFlags] : modes)
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Font& font = MakeSansFont(mode);
        for (const Step& step : steps)
        {
            SCOPED_TRACE(std::string(1, static_cast<char>(step.code)) + " at " + std::to_string(step.size));
            device.uploads.clear();
            ASSERT_TRUE(Request(font, std::u16string(1, step.code), step.size));
            const Expected glyph = RenderWithFreeType(kSans, step.code, step.size, loadFlags, FT_RENDER_MODE_NORMAL);
            ASSERT_EQ(device.uploads.size(), 1u);
            // A wide glyph swaps the sides of its upload. Its bytes are then in another order, so
            // they are compared for upright glyphs alone; the turning has its own test.
            const bool turned = glyph.width > glyph.rows;
            EXPECT_EQ(device.uploads[0].rect.width, turned ? glyph.rows : glyph.width);
            EXPECT_EQ(device.uploads[0].rect.height, turned ? glyph.width : glyph.rows);
            if (!turned)
                EXPECT_EQ(device.uploads[0].bytes, glyph.pixels);
            const CharacterInfo* entry = Entry(font, step.code, step.size == kFontSize ? 0 : step.size);
            ASSERT_NE(entry, nullptr);
            EXPECT_FLOAT_EQ(entry->width, glyph.advance);
        }
    }
}

// The sub-image uploads that cleared the whole texture: one per reset, in order.
static std::vector<std::pair<int32_t, int32_t>> Clears(const std::vector<Upload>& uploads)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    // A glyph of the sizes used here is smaller than 256 on each side, so an upload at the origin
    // that covers at least 256 by 256 must be a clear.
    for (const Upload& upload : uploads)
        if (upload.rect.x == 0 && upload.rect.y == 0 && upload.rect.width >= 256 && upload.rect.height >= 256)
            out.emplace_back(upload.rect.width, upload.rect.height);
    return out;
}

// Gives codes from 0x21 up and leaves out 0x7F to 0xA0, that is delete, the control codes and the
// no-break space. The 94 codes 0x21 to 0x7E come first; the 95th is 0xA1.
static std::u16string DistinctLetters(size_t count)
{
    std::u16string text;
    for (char16_t code = 0x21; text.size() < count; ++code)
        if (code != 0x7F && (code < 0x80 || code >= 0xA1))
            text.push_back(code);
    return text;
}

TEST_F(FontTextureTest, FillingRebuildingAndGrowingToTheLimit)
{
    // At 512 the texture can go from 256 x 256 to 256 x 512 and 512 x 512, and no further.
    GetGraphicsCaps().maxTextureSize = 512;
    Font& font = MakeSansFont();
    device.uploads.clear();

    // Cells of 128 pixels fill left to right, then top to bottom.
    const std::u16string letters = DistinctLetters(60);
    std::vector<int32_t> cellOfGlyph;
    size_t added = 0;
    for (; added < letters.size(); ++added)
    {
        ASSERT_TRUE(Request(font, letters.substr(added, 1), 60));
        // A clear shows that this letter no longer fitted. The loop stops before counting it, so
        // the table holds added + 1 glyphs afterwards.
        if (!Clears(device.uploads).empty())
            break;
        const CharacterInfo& entry = font.GetCharacterRects().back();
        const int32_t tx = static_cast<int32_t>(std::lround(entry.uv.x * 256.0f));
        // The uv height is negative, so y plus height is the top row. With two cells to a row,
        // pixel (130, 5) lies in cell 1 and (5, 130) in cell 2.
        const int32_t ty = static_cast<int32_t>(std::lround((entry.uv.y + entry.uv.height) * 256.0f));
        EXPECT_EQ(tx / 128 + 2 * (ty / 128), font.GetCellIndex());
        cellOfGlyph.push_back(font.GetCellIndex());
    }
    ASSERT_LT(added, letters.size()) << "the texture never filled";
    EXPECT_TRUE(std::is_sorted(cellOfGlyph.begin(), cellOfGlyph.end()));
    EXPECT_EQ(cellOfGlyph.front(), 0);
    EXPECT_EQ(cellOfGlyph.back(), 3);
    for (int32_t cell = 0; cell < 4; ++cell)
        EXPECT_NE(std::find(cellOfGlyph.begin(), cellOfGlyph.end(), cell), cellOfGlyph.end());
    // All glyphs were used this frame: the rebuild kept them and, as they did not fit, the height doubled.
    EXPECT_EQ(Clears(device.uploads), (std::vector<std::pair<int32_t, int32_t>>{{256, 256}, {256, 512}}));
    EXPECT_EQ(font.GetCharacterRects().size(), added + 1);

    // A later frame's full texture evicts the glyphs it did not use.
    gFrame = 2;
    device.uploads.clear();
    // Letters 100 to 159 of the list, none of which is among the first 60, so no request finds a
    // glyph from frame 1.
    const std::u16string others = DistinctLetters(200).substr(100, 60);
    ASSERT_TRUE(Request(font, others.substr(0, 20), 60));
    size_t requested = 20;
    while (Clears(device.uploads).empty() && requested < others.size())
        ASSERT_TRUE(Request(font, others.substr(requested++, 1), 60));
    // One clear at the same size: dropping the frame 1 glyphs made enough room, so nothing grew.
    ASSERT_EQ(Clears(device.uploads), (std::vector<std::pair<int32_t, int32_t>>{{256, 512}}));
    EXPECT_EQ(font.GetCharacterRects().size(), requested);
    for (const CharacterInfo& entry : font.GetCharacterRects())
        EXPECT_EQ(entry.lastUsedFrame, 2);

    // Too many for the largest texture: one side doubles per failure, square textures in height first, until the
    // limit, where the request fails with the message. The texture never shrinks.
    gFrame = 3;
    device.uploads.clear();
    LogCapture log;
    EXPECT_FALSE(Request(font, DistinctLetters(400), 60));
    EXPECT_EQ(log.Count(kFullMessage), 1);
    // First a rebuild at the present size, then the growth from 256 to 512 in width; after that
    // both sides are at the limit.
    EXPECT_EQ(Clears(device.uploads), (std::vector<std::pair<int32_t, int32_t>>{{256, 512}, {512, 512}}));
    EXPECT_EQ(font.GetTextureWidth(), 512);
    EXPECT_EQ(font.GetTextureHeight(), 512);
    gFrame = 4;
    // A failed request must not leave the font stuck: in the next frame a single letter succeeds,
    // and the texture keeps its size.
    EXPECT_TRUE(Request(font, u"A"));
    EXPECT_EQ(font.GetTextureWidth(), 512);
    EXPECT_EQ(font.GetTextureHeight(), 512);
}

TEST_F(FontTextureTest, RichTextTagsSelectStyleAndSizeAndAreNotRequested)
{
    Font& font = MakeSansFont();
    // The whole text goes in with its tags. Were the tags not skipped, '<', 'b' and the digits
    // would appear in the table below.
    const std::u16string text = u"<b>A</b><size=30>B</size>C";
    LabeledArray<RichTextTag> tags(kMemFont);
    RichText::ParseTags(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()), tags);
    ASSERT_EQ(tags.Size(), 4u);
    ASSERT_TRUE(font.RequestCharactersInTexture(reinterpret_cast<const uint16_t*>(text.data()),
                                                static_cast<int32_t>(text.size()), 0, 0, tags.Data(), tags.Size()));
    std::set<std::tuple<uint32_t, int32_t, int32_t>> got;
    for (const CharacterInfo& entry : font.GetCharacterRects())
        got.emplace(entry.index, entry.size, entry.style);
    EXPECT_EQ(got, (std::set<std::tuple<uint32_t, int32_t, int32_t>>{
                       {'A', 0, kFontStyleBold}, {'B', 30, 0}, {'C', 0, 0}}));
}

TEST_F(FontTextureTest, GlyphsThatFailAreRecordedOnceAndAbsurdSizesEndCleanly)
{
    Font& font = MakeSansFont();
    // A code below 256 the face has no glyph for.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kSans.c_str(), 0, &face), 0);
    char16_t missing = 0;
    // Takes the first code in 0x80 to 0x9F without a glyph; the assertion after the clean-up ends
    // the test if the face has them all.
    for (char16_t code = 0x80; code < 0xA0 && missing == 0; ++code)
        if (FT_Get_Char_Index(face, code) == 0)
            missing = code;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ASSERT_NE(missing, 0);

    device.uploads.clear();
    ASSERT_TRUE(Request(font, std::u16string(1, missing)));
    // The failure is entered as a glyph of width 0, so the request in frame 2 meets an existing
    // entry and adds no second one.
    ASSERT_EQ(font.GetCharacterRects().size(), 1u);
    EXPECT_FLOAT_EQ(font.GetCharacterRects()[0].width, 0.0f);
    EXPECT_FLOAT_EQ(font.GetCharacterRects()[0].vert.width, 0.0f);
    gFrame = 2;
    ASSERT_TRUE(Request(font, std::u16string(1, missing)));
    EXPECT_EQ(font.GetCharacterRects().size(), 1u);
    EXPECT_TRUE(device.uploads.empty());

    // Size 0 is the font's own; a negative size has no glyph; a size beyond the largest texture is refused
    // before FreeType is asked.
    LogCapture log;
    EXPECT_TRUE(Request(font, u"A", 0));
    EXPECT_NE(Entry(font, 'A', 0), nullptr);
    EXPECT_TRUE(Request(font, u"A", -5));
    ASSERT_NE(Entry(font, 'A', -5), nullptr);
    EXPECT_FLOAT_EQ(Entry(font, 'A', -5)->width, 0.0f);
    const size_t before = font.GetCharacterRects().size();
    // 100000 exceeds the limit of 4096 set in SetUp. No entry is left behind, unlike for the
    // missing glyph and the negative size above.
    EXPECT_FALSE(Request(font, u"A", 100000));
    EXPECT_EQ(log.Count(kFullMessage), 1);
    EXPECT_EQ(font.GetCharacterRects().size(), before);
}

TEST_F(FontTextureTest, FontFileCutShortGivesGlyphFailuresNotACrash)
{
    std::vector<char> bytes = ReadFileBytes(kSans);
    ASSERT_GT(bytes.size(), 1000u);
    // The start of the file, where a TrueType font has its table directory, stays intact, while
    // the data in the last third is gone.
    bytes.resize(bytes.size() * 2 / 3);
    LogCapture log;
    Font& font = MakeDynamicFont(bytes);
    const std::u16string text = DistinctLetters(94);
    EXPECT_TRUE(Request(font, text));
    // Every printable code has its entry; those whose outline was cut off draw nothing.
    EXPECT_EQ(font.GetCharacterRects().size(), text.size());
    EXPECT_TRUE(std::any_of(font.GetCharacterRects().begin(), font.GetCharacterRects().end(),
                            [](const CharacterInfo& entry) { return entry.width == 0.0f; }));
}

TEST_F(FontTextureTest, AFontLoadedUnderTheIDOfOneFromBeforeARestartLaysItsTextOutWithItsOwnGlyphs)
{
    // A level's font gets the same instance ID whenever the level loads, also in an engine started again in the same
    // process.
    constexpr InstanceID kLevelFontID = 10050;
    const std::u16string text = u"AB";
    // Lays out the same text with the same settings each time, so the two calls differ in nothing
    // but the font object.
    const auto layOut = [&text](Font& font) {
        return TextMeshCache::Get(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()),
                                  &font, 0, 0, false, false, PackedColorRGBA(255, 255, 255, 255), 0, 0.0f, 4.0f,
                                  1.0f, 0);
    };
    const std::vector<char> bytes = ReadFileBytes(kSans);
    Font& first = LoadDynamicFont(bytes, kLevelFontID);
    ASSERT_EQ(first.GetInstanceID(), kLevelFontID);
    ASSERT_NE(layOut(first), nullptr);
    ASSERT_NE(Entry(first, 'A'), nullptr);
    ASSERT_NE(Entry(first, 'B'), nullptr);

    // From here on first belongs to the stopped classes and must not be used. Were a layout cached
    // for the old font found again under the same text and ID, the new font would not be asked for
    // its glyphs and its table would stay empty.
    RestartClasses();
    device.uploads.clear();
    Font& second = LoadDynamicFont(bytes, kLevelFontID);
    ASSERT_EQ(second.GetInstanceID(), kLevelFontID);
    ASSERT_TRUE(second.GetCharacterRects().empty());
    ASSERT_EQ(device.uploads.size(), 1u) << "the after-load clears the new texture";
    device.uploads.clear();

    // The new font is asked for the text's glyphs: both land in its table and its texture as FreeType renders
    // them, in text order, and the layout has a mesh of its own.
    const CachedTextMesh* entry = layOut(second);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->GetMesh(), nullptr);
    EXPECT_NE(Entry(second, 'A'), nullptr);
    EXPECT_NE(Entry(second, 'B'), nullptr);
    const Expected a = RenderWithFreeType(kSans, 'A', kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    const Expected b = RenderWithFreeType(kSans, 'B', kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    ASSERT_TRUE(a.width <= a.rows && b.width <= b.rows) << "both letters must be stored upright for this case";
    // One upload for each letter; both come from the layout, as the list was emptied after the
    // clear.
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].bytes, a.pixels);
    EXPECT_EQ(device.uploads[1].bytes, b.pixels);
}
