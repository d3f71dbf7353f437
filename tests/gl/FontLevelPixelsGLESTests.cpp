// The font level built by tavix-data (a TextMesh in a dynamic font filled from DejaVu Sans), loaded as the player
// loads its first level, on both OpenGL ES devices on Mesa: a test camera maps one layout pixel to one back-buffer
// pixel, and every glyph shows FreeType's coverage where FreeType's metrics put it (bitmap left and top against the
// pen, the advances summed). After the context loses every object, the glyph texture, filled by direct device
// updates, comes back with its glyphs and the frame is the same.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/RenderSurfaceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/ContextLoss.h"
#include "object/ClassRegistry.h"
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"
#include "render/MeshRenderer.h"
#include "render/TextMesh.h"
#include "render/tests/TestCamera.h"
#include "tests/gl/PlayerEngineForGL.h"
#include "tests/support/LogCapture.h"
#include "text_gui/fonts/Font.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

namespace
{
constexpr int kSize = 256;
// Where the layout's origin (the text's upper left) lands on the back buffer, from its left and top.
constexpr int kMarginX = 4;
constexpr int kMarginY = 6;

// The label's text as runs of one size and style; the level's TextMesh holds their markup.
struct TextRun
{
    const char* characters;
    int32_t size;  // 0: the font's own
    int32_t style;
};
const TextRun kLabelRuns[] = {{"AB ", 0, 0}, {"Bold", 0, 1}, {" ", 0, 0}, {"big", 40, 0}};

std::string MarkupOf(const TextRun* runs, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        std::string run = runs[i].characters;
        if ((runs[i].style & 1) != 0)
            run = "<b>" + run + "</b>";
        if (runs[i].size != 0)
            run = "<size=" + std::to_string(runs[i].size) + ">" + run + "</size>";
        text += run;
    }
    return text;
}

// FreeType's answer for one glyph of a face: coverage rows, bitmap left and top, rounded advance.
struct FreeTypeGlyph
{
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

// The face's own rendering as the font's mode 0 asks (no hinting, anti-aliased), with a missing bold synthesised by
// widening the outline by a quarter.
bool RenderWithFreeType(FT_Face face, uint32_t code, int32_t size, bool bold, FreeTypeGlyph& out)
{
    FT_Matrix widen{(bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0) ? 0x14000 : 0x10000, 0, 0, 0x10000};
    FT_Set_Transform(face, &widen, nullptr);
    const bool rendered = FT_Set_Char_Size(face, 0, size * 64, 72, 72) == 0 &&
                          FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING) == 0 &&
                          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    FT_Set_Transform(face, nullptr, nullptr);
    if (!rendered)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    out.width = static_cast<int>(slot->bitmap.width);
    out.rows = static_cast<int>(slot->bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<int>(std::floor(static_cast<double>(slot->advance.x) / 64.0 + 0.5));
    out.coverage.clear();
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < out.width; ++c)
            out.coverage.push_back(slot->bitmap.buffer[r * slot->bitmap.pitch + c]);
    return true;
}

class FontLevelPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        ASSERT_TRUE(target.Create(GetParam(), kSize));

        folder = MakeTemporaryFolder("tavix-font-level");
        ASSERT_FALSE(folder.empty());
        namespace fs = std::filesystem;
        const fs::path fixture = TAVIX_FONT_LEVEL;
        for (const char* file : {"mainData.json", "glyphs.png"})
            fs::copy_file(fixture / file, fs::path(folder) / file);
        fs::copy_file(TAVIX_TEXT_SHADER, fs::path(folder) / "Font.shader");
        fs::copy_file(fs::path(TAVIX_DEJAVU_DIR) / "DejaVuSans.ttf", fs::path(folder) / "DejaVuSans.ttf");
        // The level's script component is the e2e player's: the tool learns its class from that player's metadata.
        RunBuildCommand(std::string(TAVIX_SCRIPT_API_PLAYER) + " --write-script-metadata " + folder +
                        "/Managed/Metadata/global-metadata.dat");
        RunBuildCommand(std::string(TAVIX_DATA_TOOL) + " build " + folder + "/mainData.json " + folder + "/mainData");
        ASSERT_FALSE(HasFailure());
        SetBaseDirectory(folder);
        CreatePersistentManager();
        InstallPlayerModuleCalls();
    }
    void TearDown() override
    {
        SetRecreateGpuObjectsHook(nullptr);
        SetGLESContextCalls(GLESContextCalls());
        UnloadPlayerLevel();
        target.Destroy();
        StopPlayerClasses();
        RemoveTemporaryFolder(folder);
    }

    static TextMesh* FindLabel()
    {
        std::vector<Object*> found;
        FindObjectsOfClass(ClassIDs::TextMesh, &found, false);
        return found.size() == 1 ? static_cast<TextMesh*>(found[0]) : nullptr;
    }

    // The label's renderer drawn over black; the red channel of every pixel, rows from the top.
    std::vector<int> DrawLabel(InstanceID rendererID, float unit)
    {
        GfxDeviceGLES& device = target.Device();
        device.SetViewport(GfxRectInt{0, 0, kSize, kSize});
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device.Clear(kGfxClearAll, black, 1.0f, 0);
        std::vector<int> red(size_t(kSize) * kSize, -1);
        auto* renderer = static_cast<MeshRenderer*>(FindLoadedObject(rendererID));
        if (renderer == nullptr)
            return red;
        // Layout x right and y down become world x and -y in units of `unit`.
        TestCamera camera;
        camera.view.SetIdentity();
        camera.projection.SetOrtho(-kMarginX * unit, (kSize - kMarginX) * unit, -(kSize - kMarginY) * unit,
                                   kMarginY * unit, -1.0f, 1.0f);
        camera.Begin();
        EXPECT_EQ(camera.RenderRenderer(*renderer), 1);
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        EXPECT_TRUE(device.ReadbackPixels(GfxRectInt{0, 0, kSize, kSize}, pixels.data()));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                red[size_t(y) * kSize + x] = pixels[(size_t(kSize - 1 - y) * kSize + x) * 4];
        return red;
    }

    // Each pixel against the expected image, within the tolerance; the first differences are reported.
    static void ExpectImage(const std::vector<int>& drawn, const std::vector<double>& expected, const char* when)
    {
        int mismatches = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const double want = expected[size_t(y) * kSize + x];
                const int got = drawn[size_t(y) * kSize + x];
                if (std::abs(got - want) > 2.0 && ++mismatches <= 8)
                    ADD_FAILURE() << when << ": pixel (" << x << ", " << y << " from the top) is " << got
                                  << ", FreeType's coverage gives " << want;
            }
        EXPECT_EQ(mismatches, 0) << when;
    }

    GLESTestTarget target;
    std::string folder;
};

INSTANTIATE_TEST_SUITE_P(Devices, FontLevelPixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) {
                             return std::string(info.param.name);
                         });

// The platform answers the device's recovery query with this.
bool gContextRecreated = false;
} // namespace

TEST_P(FontLevelPixelsTest, GlyphsShowFreeTypesCoverageWhereItsMetricsPutThemAndComeBackAfterAContextLoss)
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);

    TextMesh* label = FindLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->GetText(), MarkupOf(kLabelRuns, std::size(kLabelRuns)));
    auto* font = static_cast<Font*>(FindLoadedObject(label->GetFont()));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsDynamic());
    auto* renderer = static_cast<MeshRenderer*>(
        label->GetGameObjectPtr()->FindComponentOfExactClass(ClassIDs::MeshRenderer));
    ASSERT_NE(renderer, nullptr);
    const InstanceID rendererID = renderer->GetInstanceID();
    auto* texture = static_cast<Texture2D*>(font->GetTexture().Resolve());
    ASSERT_NE(texture, nullptr);
    const InstanceID textureID = texture->GetInstanceID();

    // The text mesh's layout without pixel snapping: one line, the pen from 0 by each glyph's advance; the line's
    // height is its largest size's line spacing, and its baseline moves down by the ascent scaled to the size that
    // line spacing stands for, less the ascent itself.
    const float ownSize = static_cast<float>(font->GetFontSize());
    const float lineSpacing = font->GetLineSpacingValue();
    const float ascent = font->GetAscent();
    ASSERT_GT(ownSize, 0.0f);
    ASSERT_GT(lineSpacing, 0.0f);
    float lineHeight = lineSpacing;
    for (const TextRun& run : kLabelRuns)
        if (run.size != 0)
            lineHeight = std::max(lineHeight, static_cast<float>(run.size) * lineSpacing / ownSize);
    const float sizeOfLine = ownSize * lineHeight / lineSpacing;
    const float baselineShift = ascent * (sizeOfLine / ownSize - 1.0f);

    // The expected back buffer: each glyph's coverage, white blended over what is behind it in drawing order.
    std::vector<double> expected(size_t(kSize) * kSize, 0.0);
    int pen = 0;
    int glyphPixels = 0;
    for (const TextRun& run : kLabelRuns)
        for (const char* c = run.characters; *c != '\0'; ++c)
        {
            const int32_t size = run.size != 0 ? run.size : static_cast<int32_t>(ownSize);
            FT_Face face = font->FindFace(run.style, static_cast<uint8_t>(*c));
            ASSERT_NE(face, nullptr) << *c;
            FreeTypeGlyph glyph;
            ASSERT_TRUE(RenderWithFreeType(face, static_cast<uint8_t>(*c), size, (run.style & 1) != 0, glyph)) << *c;
            const int left = kMarginX + pen + glyph.left;
            // The quad's top in back-buffer rows; a pixel shows the texel its centre falls in (point sampling).
            const double top = kMarginY + baselineShift + ascent - glyph.top;
            for (int r = 0; r < glyph.rows; ++r)
                for (int col = 0; col < glyph.width; ++col)
                {
                    const int x = left + col;
                    const int y = static_cast<int>(std::ceil(top + r - 0.5));
                    ASSERT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize) << *c << " leaves the back buffer";
                    const double a = glyph.coverage[size_t(r) * glyph.width + col] / 255.0;
                    double& pixel = expected[size_t(y) * kSize + x];
                    pixel = 255.0 * a + pixel * (1.0 - a);
                    glyphPixels += a > 0.0 ? 1 : 0;
                }
            pen += glyph.advance;
        }
    ASSERT_GT(glyphPixels, 200) << "the glyphs cover too little to tell a misplaced one";

    const float unit = font->GetPixelScale() * label->GetCharacterSize();
    ASSERT_GT(unit, 0.0f);
    ExpectImage(DrawLabel(rendererID, unit), expected, "loaded with the level");

    // Everything but the test's back buffer goes, as with a lost context; the device is told the context was made
    // again, and the player's hook has every texture send its pixels again.
    GfxDeviceGLES& device = target.Device();
    eagl::ContextLossKeepList keep;
    keep.renderbuffers = {static_cast<RenderSurfaceGLES*>(target.BackColor())->glName,
                          static_cast<RenderSurfaceGLES*>(target.BackDepth())->glName};
    keep.framebuffers = {device.RenderTargets().FramebufferOf(device.RenderTargets().BackBufferSetup())};
    ASSERT_GT(eagl::LoseCurrentContextObjects(keep), 0u);
    SetRecreateGpuObjectsHook([](uint32_t kinds) {
        if ((kinds & (kGfxGpuObjectTextures | kGfxGpuObjectRenderTextures)) != 0)
            Texture::RefreshAllOnDevice(false, true, true);
    });
    GLESContextCalls calls;
    calls.queryContextRecreated = [](bool* outRecreated) {
        *outRecreated = gContextRecreated;
        return true;
    };
    SetGLESContextCalls(calls);
    gContextRecreated = true;
    EXPECT_TRUE(device.HandleInvalidState());
    gContextRecreated = false;
    device.BeginFrame();
    ASSERT_NE(FindLoadedObject(textureID), nullptr);
    ExpectImage(DrawLabel(rendererID, unit), expected, "after the context loss");

    // This engine runs no scripts, so the probe component's fields cannot be read; nothing else may complain.
    for (const CapturedLine& line : capture.Lines())
        EXPECT_TRUE((line.printType != kConsoleError && line.printType != kConsoleAssert) ||
                    line.text.rfind("A script behaviour has a different serialization layout", 0) == 0)
            << line.text;
}
