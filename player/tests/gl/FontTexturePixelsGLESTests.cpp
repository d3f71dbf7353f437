// A dynamic font's glyph texture on both OpenGL ES devices on Mesa: the glyph FreeType renders is uploaded as an
// alpha-8 sub-image, and the texture drawn 1:1 onto the back buffer shows FreeType's coverage at the glyph's uv
// rectangle.
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "textures/Texture2D.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "player/EngineRegistration.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Renders 'F' twice and compares the results: once through Font into a Texture2D, once straight
// through FreeType from the same font file. On the engine's side the test loads the font, requests
// the characters, asks for the glyph's uv rectangle, and reads the texture back through the device
// with DrawAlpha. FreeTypeCoverage supplies the expected bytes. The texture is drawn over a kSize
// square target and uv values are scaled by kSize too, so one index serves as texel and as pixel.
// The fixture owns the device and must delete fonts and textures before it goes.
constexpr int kSize = 256;
constexpr uint32_t kReplaceTexture = 0x01010000u;
// One size for the character request, the render info lookup and FreeType's own rendering; the
// three must agree. It differs from the font's own size of 16, so the size passed in the request
// is the one that counts.
constexpr int32_t kGlyphSize = 40;

// Rows are stored top first and tightly packed, so the byte at row r, column c is pixels[r * width
// + c]. A failed rendering leaves 0 by 0 and no pixels.
struct Coverage
{
    int width = 0, rows = 0;
    std::vector<uint8_t> pixels;
};

// FreeType's own rendering with the font's default load flags (mode 0: no hinting, anti-aliased).
Coverage FreeTypeCoverage(const std::string& path, uint32_t code, int32_t size)
{
    Coverage out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return out;
    // FreeType takes sizes in 1/64 point: 40 * 64 = 2560. At 72 dpi a point is a pixel, so the em
    // is 40 pixels high; the width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
    {
        // The bitmap belongs to the face's glyph slot, so its bytes are copied out before the face
        // is closed.
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        out.width = static_cast<int>(bitmap.width);
        out.rows = static_cast<int>(bitmap.rows);
        // Rows in FreeType's buffer lie pitch bytes apart, which can be more than the width;
        // copying by column drops that padding.
        for (int r = 0; r < out.rows; ++r)
            for (int c = 0; c < out.width; ++c)
                out.pixels.push_back(bitmap.buffer[r * bitmap.pitch + c]);
    }
    // The face goes before its library: FT_Done_FreeType would destroy the faces still open, and
    // closing one afterwards would touch freed memory.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

class FontTexturePixelsTest : public ScriptSceneTest, public ::testing::WithParamInterface<GLESDeviceCase>
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverPlayerClassCallbacks();
        return {ClassIDs::Texture, ClassIDs::Texture2D, ClassIDs::Font};
    }

    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        SetPropertyNameInterner(&InternForTest);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
        ASSERT_TRUE(target.Create(GetParam(), kSize));
        device = target.DevicePointer();
    }

    void TearDown() override
    {
        // Fonts go before the textures they refer to, and both go while the target still holds the
        // device that their textures were uploaded to. The live objects are gathered into a list
        // first, so nothing is deleted during the search.
        for (int32_t classID : {ClassIDs::Font, ClassIDs::Texture2D})
        {
            std::vector<Object*> live;
            FindObjectsOfClass(classID, &live, false);
            for (Object* object : live)
                DeleteObjectNow(object);
        }
        target.Destroy();
        device = nullptr;
        SetPropertyNameInterner(nullptr);
        ScriptSceneTest::TearDown();
    }

    // The alpha of every back-buffer pixel after the texture was drawn over the whole target.
    std::vector<uint8_t> DrawAlpha(const Texture2D& texture)
    {
        // Alpha is cleared to 0 as well, so a pixel the quad leaves empty reads as no coverage.
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        DrawTexturedQuadForTest(*device, texture.GetTextureID(), 2, kReplaceTexture, white);
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kSize, kSize}, pixels.data()));
        std::vector<uint8_t> alpha(size_t(kSize) * kSize);
        // Four bytes a pixel with alpha last: pixel 1 takes its alpha from byte 7.
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = pixels[i * 4 + 3];
        return alpha;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
};

// Runs the suite once for each device case, with the case's name as suffix. GoogleTest needs these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, FontTexturePixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) { return std::string(info.param.name); });

TEST_P(FontTexturePixelsTest, GlyphTexelsAreFreeTypesCoverageAtTheGlyphsUvRectangle)
{
    const std::string path = TAVIX_DEJAVU_DIR "/DejaVuSans.ttf";
    std::ifstream stream(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // A missing file gives a stream whose iterators are equal at once, so it shows up here as an
    // empty vector.
    ASSERT_FALSE(bytes.empty());
    auto* texture = static_cast<Texture2D*>(Make(ClassIDs::Texture2D));
    auto* font = static_cast<Font*>(Make(ClassIDs::Font));
    // Mode, data, size, names and texture are all set before OnAfterLoad, which works from them
    // and leaves the texture uploaded before a character has been requested.
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontData(bytes.data(), bytes.size());
    font->SetFontSize(16);
    font->SetFontNames({"Unlisted Family"});
    font->SetTexture(PPtr<Texture>(texture));
    font->OnAfterLoad(0);
    ASSERT_TRUE(texture->IsUploaded());

    // 'F' is asymmetric both ways: a mirrored or upside-down texture would not match.
    const std::u16string text = u"AF";
    // The 2 counts UTF-16 units. 'A' is in the request so that 'F' shares the texture with another
    // glyph.
    ASSERT_TRUE(font->RequestCharactersInTexture(reinterpret_cast<const uint16_t*>(text.data()), 2, kGlyphSize, 0,
                                                 nullptr, 0));
    const Coverage f = FreeTypeCoverage(path, 'F', kGlyphSize);
    // Without this check an empty FreeType result would make the comparison loops below run zero
    // times and pass.
    ASSERT_GT(f.width * f.rows, 0);
    ASSERT_LE(f.width, f.rows);
    CharacterRenderInfo info;
    ASSERT_TRUE(font->GetCharacterRenderInfo('F', kGlyphSize, 0, info));
    // The uv rectangle's left and its bottom (height negative) give the first texel of the glyph's first row.
    const int x0 = static_cast<int>(std::lround(info.uv.x * kSize));
    // Rounded, not truncated: a product such as 31.9999 must give row 32. With uv.y 0.25 and
    // height -0.125 the first row is 0.125 * 256 = 32 and the glyph spans 32 rows.
    const int y0 = static_cast<int>(std::lround((info.uv.y + info.uv.height) * kSize));
    EXPECT_EQ(static_cast<int>(std::lround(info.uv.width * kSize)), f.width);
    EXPECT_EQ(static_cast<int>(std::lround(-info.uv.height * kSize)), f.rows);

    const std::vector<uint8_t> alpha = DrawAlpha(*texture);
    int mismatches = 0;
    for (int r = 0; r < f.rows; ++r)
        for (int c = 0; c < f.width; ++c)
        {
            const int drawn = alpha[size_t(y0 + r) * kSize + size_t(x0 + c)];
            const int expected = f.pixels[size_t(r) * f.width + c];
            // One step of difference is allowed for the trip from byte to float and back. Every
            // larger difference is counted, but the message is printed for the first five, so a
            // wholly wrong glyph doesn't flood the log.
            if (std::abs(drawn - expected) > 1 && ++mismatches <= 5)
                ADD_FAILURE() << "row " << r << " column " << c << ": drawn " << drawn << ", FreeType " << expected;
        }
    EXPECT_EQ(mismatches, 0);
    // Left of the glyph the cleared texture shows nothing.
    if (x0 > 0)
    {
        // Checks the texel just left of the glyph's first row; with x0 at 0 there is no such
        // texel.
        EXPECT_EQ(alpha[size_t(y0) * kSize + size_t(x0 - 1)], 0);
    }
}

} // namespace
