// Tests of fixed-function drawing on both OpenGL ES devices on Mesa: generated texts compile and link, draws
// without a GPU program light, fog, alpha-test and combine in pixels, and the caches make each piece once.
#include "gfx/gles/FixedFunctionGLES.h"

#include "core/ColorRGBA.h"
#include "core/DynamicVBO.h"
#include "core/Matrix4x4.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/GlslGpuProgramGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLES2Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// One device under test. The fields have to agree on the same OpenGL ES version: api makes the
// context, shellAPI selects the device, renderer picks the back buffer kind and the caches, and
// glslVersion is handed to the program lookup.
struct DeviceCase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
    int32_t glslVersion;
};

const DeviceCase kDeviceCases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2, 200},
    {"OpenGL ES 3.0", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3, 300},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeviceCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int kTargetSize = 32;
// The tracer's call texts carry the enum in decimal, so CountPieces looks for
// "glCreateShader(35633)" for this value and "glCreateShader(35632)" for the fragment one.
constexpr GLenum kVertexShader = 0x8B31;
constexpr GLenum kFragmentShader = 0x8B30;
using Pixel = std::array<uint8_t, 4>;

// The tolerance of 2 in 255 absorbs rounding in the shader and the target: 0.5 x 255 is 127.5 and
// may be stored as 127 or 128.
void ExpectPixelNear(const Pixel& pixel, std::array<int, 4> expected, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << where << ", channel " << i;
}

// Compares the whole call text, arguments included, which is what lets CountPieces tell vertex
// from fragment shaders. The tracer's plain CallCount goes by function name.
int CountCalls(const eagl::GLCallTracer& tracer, const std::string& text)
{
    int count = 0;
    for (const std::string& call : tracer.CallTexts())
        count += call == text ? 1 : 0;
    return count;
}

struct PieceCounts
{
    int vertexShaders = 0;
    int fragmentShaders = 0;
    int links = 0;
};

// Counts what the tracer holds at this moment, so a test that wants the cost of one draw clears
// the tracer just before it.
PieceCounts CountPieces(const eagl::GLCallTracer& tracer)
{
    PieceCounts counts;
    counts.vertexShaders = CountCalls(tracer, "glCreateShader(" + std::to_string(kVertexShader) + ")");
    counts.fragmentShaders = CountCalls(tracer, "glCreateShader(" + std::to_string(kFragmentShader) + ")");
    counts.links = static_cast<int>(tracer.CallCount("glLinkProgram"));
    return counts;
}

// Texture x previous, the same word for colour and alpha.
constexpr uint32_t kModulateTexture = (1u << 24) | (1u << 16) | (1u << 8);
// Constant x previous.
constexpr uint32_t kModulateConstant = (1u << 24) | (2u << 16) | (1u << 8);

// Runs each test once per device. A test starts with a begun frame, a blue 32 x 32 target, alpha
// test function 0 and identity matrices, so quad corners are given directly in clip space and (-1,
// -1) to (1, 1) fills the target.
class FixedFunctionTest : public ::testing::TestWithParam<DeviceCase>
{
protected:
    void SetUp() override
    {
        SetPropertyNameInterner(&InternForTest);
        RegisterGLESDevices();
        // The context is made current before the device is created, and the back buffer exists
        // before the frame begins and is cleared. Keep this order, as each step works on what the
        // earlier ones set up.
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            // The capture lives only for this inner scope, so messages from device creation do not
            // reach the captures that the tests open themselves.
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // The fixture takes ownership of the global main device. TearDown therefore destroys it
        // through this pointer and then clears the global one.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        MakeBackBuffer();
        device->BeginFrame();
        // Blue serves as the untouched background: a discarded fragment reads back as 0, 0, 255,
        // 255, which differs from the colours the tests draw.
        ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        // Several tests draw again at the same depth and expect the later quad to win, so they
        // depend on this depth state.
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        SetAlphaTest(0, 0.0f);
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
    }
    void TearDown() override
    {
        if (texture != 0)
            eagl::gl2.DeleteTextures(1, &texture);
        // The texture and the surfaces go while the device and the context still exist. The device
        // follows, then the cache checks, and the context is released last.
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        device.reset();
        // The device took its generated programs and shaders with it.
        EXPECT_TRUE(Caches().programs.empty());
        EXPECT_TRUE(Caches().vertexShaders.empty());
        EXPECT_TRUE(Caches().fragmentShaders.empty());
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
    }

    void MakeBackBuffer()
    {
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
    }

    // The two device versions have separate caches. They outlive the device, which is why TearDown
    // can still look into them after destroying it.
    FixedFunctionCachesGLES& Caches() { return GetFixedFunctionCaches(GetParam().renderer == kGfxRendererGLES30); }

    void ClearTo(std::array<float, 4> color) { device->Clear(kGfxClearAll, color.data(), 1.0f, 0); }

    // The reference value is passed beside the blend state and is not part of it. The tests use
    // function 0 for no test, 2 for less, 5 for greater and 8 for always.
    void SetAlphaTest(int32_t function, float reference)
    {
        GfxBlendStateDesc desc;
        desc.alphaTest = function;
        device->SetBlendState(device->CreateBlendState(desc), reference);
    }

    // A quad from (x0, y0) to (x1, y1) at depth z, facing the viewer, in one colour.
    void DrawQuad(float x0, float y0, float x1, float y1, float z, std::array<float, 4> color)
    {
        device->ImmediateBegin(kGfxImmediateQuads);
        // Normal, colour and texture coordinate are set once before the first vertex and hold for
        // all four corners. The coordinate (0.5, 0.5) is the centre of the 1 x 1 texture from
        // BindColorTexture.
        device->ImmediateNormal(0.0f, 0.0f, 1.0f);
        device->ImmediateColor(color[0], color[1], color[2], color[3]);
        device->ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
        device->ImmediateVertex(x0, y0, z);
        device->ImmediateVertex(x1, y0, z);
        device->ImmediateVertex(x1, y1, z);
        device->ImmediateVertex(x0, y1, z);
        device->ImmediateEnd();
    }

    // A 1 x 1 texture of one colour on the unit, as the unit's only texture.
    void BindColorTexture(int32_t unit, std::array<uint8_t, 4> rgba)
    {
        // The name is made on first use, reused by later calls and deleted in TearDown.
        if (texture == 0)
            eagl::gl2.GenTextures(1, &texture);
        // The bind has to come first, because the upload and the filter calls below act on the
        // texture that is currently bound.
        device->BindTexture2DDirect(unit, texture);
        eagl::gl2.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Without a non-mipmap filter this single-level texture would be incomplete and would
        // sample as black.
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Takes target pixels, not clip coordinates. The centre of pixel x lies at (x + 0.5) / 16 - 1,
    // so pixel 16 is at about 0.03 and pixel 8 at about -0.47. A failed readback is reported and
    // leaves the pixel at zero unless the device wrote to it.
    Pixel Read(int x, int y)
    {
        Pixel pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    std::shared_ptr<eagl::EAGLContext> context;
    // Owns the device that is also registered as the main one.
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    // 0 until BindColorTexture makes it, so TearDown has nothing to delete in tests without a
    // texture.
    GLuint texture = 0;
};

INSTANTIATE_TEST_SUITE_P(Devices, FixedFunctionTest, ::testing::ValuesIn(kDeviceCases),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) {
                             // googletest accepts only letters, digits and underscores in these
                             // suffixes, so the readable names with spaces and dots cannot be used
                             // here.
                             return info.param.renderer == kGfxRendererGLES30 ? std::string("ES3")
                                                                              : std::string("ES2");
                         });

// [SECTION] COMPILING

TEST_P(FixedFunctionTest, GeneratedTextsCompileAndLink)
{
    // fill changes only what sets the case apart from the defaults the loop prepares: vertex
    // colour on, initialised units, alpha function 0 and fog mode 0. It is a plain function
    // pointer, so the lambdas cannot capture anything.
    struct Case
    {
        const char* name;
        void (*fill)(GLESFixedFunctionState& state, int32_t& alpha, int32_t& fog);
    };
    const Case cases[] = {
        {"unlit vertex colour", [](GLESFixedFunctionState&, int32_t&, int32_t&) {}},
        {"two directional lights, separate specular, linear fog",
         [](GLESFixedFunctionState& s, int32_t&, int32_t& fog) {
             s.lighting = s.separateSpecular = true;
             s.lightCount = 2;
             s.lightTypes[0] = s.lightTypes[1] = 1;
             fog = 1;
         }},
        {"alpha less", [](GLESFixedFunctionState&, int32_t& alpha, int32_t&) { alpha = 2; }},
        {"sphere map and cube",
         [](GLESFixedFunctionState& s, int32_t&, int32_t&) {
             s.unitsInUse = 2;
             s.units[0].dimension = 2;
             SetTexGenMode(s.units[0], 1);
             s.units[1].dimension = 4;
             SetTexGenMode(s.units[1], 0);
             for (int u = 0; u < 2; ++u)
                 s.units[u].colorCombiner = s.units[u].alphaCombiner = kModulateTexture;
         }},
        {"point and spot lights, colour material, exp2 fog, no vertex colour",
         [](GLESFixedFunctionState& s, int32_t&, int32_t& fog) {
             s.lighting = s.separateSpecular = true;
             s.colorMaterial = 2;
             s.lightCount = 6;
             // Fills every slot with type 2 and then changes one, so both light kinds meet in a
             // single text. Of the slots, lightCount puts six in use.
             for (int32_t& type : s.lightTypes)
                 type = 2;
             s.lightTypes[2] = 0;
             s.colorFromChannel = false;
             fog = 3;
         }},
        {"eight units: object linear, eye linear, cube reflect, cube normal, projected, combiners",
         [](GLESFixedFunctionState& s, int32_t& alpha, int32_t& fog) {
             s.unitsInUse = 8;
             // Both tables are indexed by unit: unit 0 has mode 2 on dimension 2, and unit 2 has
             // mode 4 on dimension 4, the dimension of the cube units. An edit to one table has to
             // keep the pairs meaningful.
             const int32_t modes[8] = {2, 3, 4, 5, 0, 0, 1, 2};
             const int32_t dimensions[8] = {2, 2, 4, 4, 2, 4, 2, 4};
             // Colour and alpha words of each unit: every operation, extended forms, scales.
             const uint32_t colors[8] = {0x01010100u, 0x02010301u, 0x01020501u, 0x04010603u,
                                         0x01018900u, 0x0101A902u, 0x0101E903u, 0x01010700u};
             const uint32_t alphas[8] = {0x01010000u, 0x01050201u, 0x01010401u, 0x02010603u,
                                         0x01018900u, 0x01010100u, 0x0101E903u, 0x01000000u};
             for (int u = 0; u < 8; ++u)
             {
                 s.units[u].dimension = dimensions[u];
                 SetTexGenMode(s.units[u], modes[u]);
                 s.units[u].colorCombiner = colors[u];
                 s.units[u].alphaCombiner = alphas[u];
             }
             s.units[4].projected = true;
             s.units[4].matrix.Get(3, 0) = 0.5f;
             alpha = 7;
             fog = 2;
         }},
        {"points", [](GLESFixedFunctionState& s, int32_t&, int32_t&) { s.topology = 5; }},
    };
    const bool es3 = GetParam().renderer == kGfxRendererGLES30;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The 3.0 device on Mesa keeps its built-in matrices in uniform blocks, so the block form is compiled too.
    EXPECT_EQ(caps.useUniformBlocksForBuiltins, es3);
    for (const Case& c : cases)
    {
        GLESFixedFunctionState state;
        state.colorFromChannel = true;
        // Every unit record is initialised, not just those a case puts to use, so the key is never
        // built from records in an unset state.
        for (GLESTextureUnitState& unit : state.units)
            InitTextureUnitRecord(unit);
        int32_t alpha = 0;
        int32_t fog = 0;
        c.fill(state, alpha, fog);
        FixedFunctionStateKey key;
        BuildFixedFunctionStateKey(state, alpha, false, fog, key);
        // A key with 8 units needs 8 + 3 = 11 vertex attributes. Where the driver offers fewer,
        // the case is passed over without a failure, so a green run does not prove that it was
        // compiled.
        if (key.unitCount + 3 > caps.maxVertexAttribs)
            continue;
        // Opened before the lookup, because that is where the texts are generated, compiled and
        // linked. The log must stay empty, so even a message beside a working program fails the
        // case.
        LogCapture log;
        // The caches keep the program. The reference is only borrowed, and nothing is deleted
        // here.
        const FixedFunctionProgramGLES& program = Caches().Find(key, GetParam().glslVersion, device.get());
        EXPECT_NE(program.GetGLProgram(), 0u) << c.name << "\n" << log.All();
        EXPECT_TRUE(log.Texts().empty()) << c.name << "\n" << log.All();
        GLint compiled = GL_FALSE;
        // The driver is asked about each shader directly, which does not rely on what the program
        // object reports about itself.
        eagl::gl2.GetShaderiv(program.GetVertexShader(), GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE) << c.name;
        eagl::gl2.GetShaderiv(program.GetFragmentShader(), GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE) << c.name;
        // Every engine value the texts use is found by reflection; the matrices go through the built-in table.
        EXPECT_GE(program.GetParams().GetBuiltinBindings().matrices[0].registerIndex, 0) << c.name;
        if (es3 && caps.useUniformBlocksForBuiltins)
        {
            EXPECT_FALSE(program.GetParams().GetConstantBuffers().empty()) << c.name;
        }
    }
}

// [SECTION] PIXELS

TEST_P(FixedFunctionTest, DirectionalLightGivesNDotLTimesDiffusePlusAmbient)
{
    device->SetFixedLighting(true, false, 0);
    // White as the first colour lets the ambient light through unchanged, the second is the
    // diffuse factor in the sum below, and the two black ones add nothing to it.
    device->SetMaterial(ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f}, ColorRGBAf{0.5f, 0.25f, 0.75f, 1.0f},
                        ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    const float ambient[4] = {0.1f, 0.2f, 0.05f, 1.0f};
    device->SetAmbient(ambient);
    GfxLight light;
    light.type = kGfxLightDirectional;
    // Travelling along (0, -0.6, -0.8): N.L = 0.8 for a normal facing the viewer.
    light.position[0] = 0.0f;
    light.position[1] = -0.6f;
    light.position[2] = -0.8f;
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    device->SetLight(0, light);
    // The expected values count light 0 alone, so no further light may contribute.
    device->DisableLights(1);

    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    // 0.8 x (0.5, 0.25, 0.75) + (0.1, 0.2, 0.05) = (0.5, 0.4, 0.65).
    ExpectPixelNear(Read(16, 16), {128, 102, 166, 255}, "lit quad");

    // The light behind the quad leaves the ambient alone.
    light.position[2] = 0.8f;
    device->SetLight(0, light);
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    // The light now travels along (0, -0.6, 0.8), so N.L is -0.8 and is clamped to zero. What
    // remains is the ambient: 0.1, 0.2 and 0.05 times 255 give 26, 51 and 13.
    ExpectPixelNear(Read(16, 16), {26, 51, 13, 255}, "light from behind");
}

TEST_P(FixedFunctionTest, LinearFogReachesTheFogColourAtTheFogEnd)
{
    GfxFogParams fog;
    fog.mode = 1;
    fog.color[0] = 0.0f;
    fog.color[1] = 1.0f;
    fog.color[2] = 0.0f;
    fog.color[3] = 1.0f;
    // With identity matrices a quad's z is its fog distance. The three quads sit at 0, 0.25 and
    // 0.5, so the share of their own colour, (end - z) / (end - start), is 1, 0.5 and 0.
    fog.start = 0.0f;
    fog.end = 0.5f;
    device->EnableFog(fog);
    DrawQuad(-1.0f, -1.0f, -0.4f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f});
    DrawQuad(-0.3f, -1.0f, 0.3f, 1.0f, 0.25f, {1.0f, 0.0f, 0.0f, 1.0f});
    DrawQuad(0.4f, -1.0f, 1.0f, 1.0f, 0.5f, {1.0f, 0.0f, 0.0f, 1.0f});
    ExpectPixelNear(Read(4, 16), {255, 0, 0, 255}, "at the fog start");
    // Half red and half green: 0.5 x 255 rounds to 128 in both channels.
    ExpectPixelNear(Read(16, 16), {128, 128, 0, 255}, "half way");
    ExpectPixelNear(Read(28, 16), {0, 255, 0, 255}, "at the fog end");

    device->DisableFog();
    // Covers the green quad at the same place and depth. Red can only come back if the draw no
    // longer uses the fogged program.
    DrawQuad(0.4f, -1.0f, 1.0f, 1.0f, 0.5f, {1.0f, 0.0f, 0.0f, 1.0f});
    ExpectPixelNear(Read(28, 16), {255, 0, 0, 255}, "fog off");
}

TEST_P(FixedFunctionTest, AlphaTestGreaterDiscardsLowAlpha)
{
    // Greater than 0.5: the left quad's alpha of 0.25 fails and leaves the blue clear colour,
    // while the right quad's 0.75 passes.
    SetAlphaTest(5, 0.5f);
    DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.25f});
    DrawQuad(0.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.75f});
    ExpectPixelNear(Read(8, 16), {0, 0, 255, 255}, "alpha 0.25 discarded");
    // The alpha is stored as drawn, 0.75 x 255 = 191, and the red is not mixed with the blue
    // behind it, so blending has to be off.
    ExpectPixelNear(Read(24, 16), {255, 0, 0, 191}, "alpha 0.75 kept");

    // "Always" draws everything.
    SetAlphaTest(8, 0.5f);
    DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, {0.0f, 1.0f, 0.0f, 0.25f});
    ExpectPixelNear(Read(8, 16), {0, 255, 0, 64}, "always");
}

TEST_P(FixedFunctionTest, CombinersDrawTheirProducts)
{
    BindColorTexture(0, {255, 128, 0, 255});
    const float constant[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    // Per channel this gives 0.5 x 1, 1 x 0.5 and 0.25 x 1, that is 128, 128 and 64. The bound
    // texture must leave no trace in the result.
    device->SetUnitCombiner(0, kModulateConstant, kModulateConstant, constant);
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1.0f, 0.5f, 1.0f, 1.0f});
    // constant x vertex colour.
    ExpectPixelNear(Read(16, 16), {128, 128, 64, 255}, "constant x previous");

    device->SetUnitCombiner(0, kModulateTexture, kModulateTexture, constant);
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1.0f, 0.5f, 1.0f, 1.0f});
    // Texture (255, 128, 0) times vertex colour (1, 0.5, 1) gives (255, 64, 0). The constant is
    // still set on the unit and must not show.
    ExpectPixelNear(Read(16, 16), {255, 64, 0, 255}, "texture x previous");
}

TEST_P(FixedFunctionTest, ConstantColourStandsInForAbsentVertexColours)
{
    // A chunk of positions only: the colour set on the device colours it.
    device->SetColor(ColorRGBAf{0.0f, 1.0f, 1.0f, 1.0f});
    DynamicVBO& dynamic = *device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // The mask asks for positions alone, so a vertex is three packed floats and the corner array
    // can be copied in as it stands. Quads need no indices here, hence the count of 0.
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 0, kDynamicQuads, &vertices, &indices));
    const float corners[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    memcpy(vertices, corners, sizeof(corners));
    // The vertices are written between GetChunk and ReleaseChunk, and the draw comes only after
    // the release. The release also states how many vertices and indices were really filled.
    dynamic.ReleaseChunk(4, 0);
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 1);
    dynamic.DrawChunk(bindings);
    ExpectPixelNear(Read(16, 16), {0, 255, 255, 255}, "constant colour");
}

// [SECTION] CACHES

TEST_P(FixedFunctionTest, CachesMakeEachPieceOnce)
{
    // Created after SetUp, so the counts start with the first draw, which has to build everything
    // because the caches are still empty.
    eagl::GLCallTracer tracer;
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 1, 1, 1});
    PieceCounts counts = CountPieces(tracer);
    EXPECT_EQ(counts.vertexShaders, 1);
    EXPECT_EQ(counts.fragmentShaders, 1);
    EXPECT_EQ(counts.links, 1);

    // The same state again: nothing new.
    tracer.Clear();
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 1, 1, 1});
    counts = CountPieces(tracer);
    EXPECT_EQ(counts.vertexShaders + counts.fragmentShaders + counts.links, 0);

    // Only the alpha function differs: the vertex shader is shared.
    tracer.Clear();
    SetAlphaTest(2, 0.5f);
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 1, 1, 1});
    counts = CountPieces(tracer);
    EXPECT_EQ(counts.vertexShaders, 0);
    EXPECT_EQ(counts.fragmentShaders, 1);
    EXPECT_EQ(counts.links, 1);

    // "Always" is the state without a test.
    tracer.Clear();
    SetAlphaTest(8, 0.5f);
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 1, 1, 1});
    counts = CountPieces(tracer);
    // Function 8 leads to the same key as function 0, so this draw finds the program from the very
    // first one.
    EXPECT_EQ(counts.vertexShaders + counts.fragmentShaders + counts.links, 0);

    // Only the light types differ: the fragment shader is shared.
    GfxLight light;
    light.type = kGfxLightDirectional;
    light.color[0] = 1.0f;
    device->SetFixedLighting(true, false, 0);
    device->SetLight(0, light);
    device->DisableLights(1);
    // Building the directional variant is not what is measured. It is drawn before the tracer is
    // cleared, so that the next draw differs from it in the light type alone.
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 1, 1, 1});
    tracer.Clear();
    light.type = 2;
    device->SetLight(0, light);
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 1, 1, 1});
    counts = CountPieces(tracer);
    EXPECT_EQ(counts.vertexShaders, 1);
    EXPECT_EQ(counts.fragmentShaders, 0);
    EXPECT_EQ(counts.links, 1);
    // The four programs are plain, alpha less, directional light and light type 2. The alpha draw
    // shares the plain vertex shader, which leaves three, and both lit draws share the plain
    // fragment shader, which leaves two.
    EXPECT_EQ(Caches().programs.size(), 4u);
    EXPECT_EQ(Caches().vertexShaders.size(), 3u);
    EXPECT_EQ(Caches().fragmentShaders.size(), 2u);
}

TEST_P(FixedFunctionTest, PointsGetTheirOwnProgram)
{
    // Draws the same three vertices in the given mode, so the two calls below differ in topology
    // and nothing else. The ASSERT inside leaves only the lambda, not the test.
    const auto draw = [&](int32_t mode) {
        DynamicVBO& dynamic = *device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        ASSERT_TRUE(dynamic.GetChunk(mask, 3, 3, mode, &vertices, &indices));
        // Copied into the chunk as raw bytes, so the layout has to match the mask: 12 bytes of
        // position, then 4 bytes of colour, 16 per vertex.
        struct Vertex
        {
            float x, y, z;
            uint8_t rgba[4];
        };
        const Vertex corners[3] = {
            {-0.5f, -0.5f, 0, {255, 0, 0, 255}}, {0.5f, -0.5f, 0, {255, 0, 0, 255}}, {0, 0.5f, 0, {255, 0, 0, 255}}};
        memcpy(vertices, corners, sizeof(corners));
        const uint16_t order[3] = {0, 1, 2};
        memcpy(indices, order, sizeof(order));
        dynamic.ReleaseChunk(3, 3);
        VertexChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 1);
        bindings.Bind(kShaderChannelColor, 2);
        dynamic.DrawChunk(bindings);
    };
    draw(kDynamicTriangles);
    // The centre of pixel (16, 14) lies at about (0.03, -0.09), well inside the triangle.
    ExpectPixelNear(Read(16, 14), {255, 0, 0, 255}, "triangle");
    // Starts after the triangle draw, so only what the points add is counted. In OpenGL ES the
    // point size comes from the vertex shader, which fits a new vertex shader beside a shared
    // fragment shader.
    eagl::GLCallTracer tracer;
    draw(kDynamicPoints);
    const PieceCounts counts = CountPieces(tracer);
    EXPECT_EQ(counts.vertexShaders, 1);
    EXPECT_EQ(counts.fragmentShaders, 0);
    EXPECT_EQ(counts.links, 1);
    EXPECT_EQ(Caches().programs.size(), 2u);
}

// Links through the real entry after detaching the shaders, which makes every link fail.
void (*realLinkProgram)(GLuint) = nullptr;
// Replaces the gl2.LinkProgram entry, which is a plain function pointer and cannot carry state.
// That is why the real entry waits in a global, which must be set before this runs.
void LinkWithoutShaders(GLuint program)
{
    // Room for four names is enough, as a program here has one vertex and one fragment shader
    // attached.
    GLuint shaders[4] = {};
    GLsizei count = 0;
    eagl::gl2.GetAttachedShaders(program, 4, &count, shaders);
    for (GLsizei i = 0; i < count; ++i)
        eagl::gl2.DetachShader(program, shaders[i]);
    realLinkProgram(program);
}

TEST_P(FixedFunctionTest, ProgramThatFailedToLinkIsCachedAndNeverLinkedAgain)
{
    eagl::GLCallTracer tracer;
    LogCapture log;
    realLinkProgram = eagl::gl2.LinkProgram;
    eagl::gl2.LinkProgram = &LinkWithoutShaders;
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 0, 0, 1});
    // Put back right after the one draw and before any check. The ASSERT below may leave the test
    // early, and later tests would otherwise inherit the failing entry.
    eagl::gl2.LinkProgram = realLinkProgram;
    EXPECT_TRUE(log.Contains("-------- GLSL error: "));
    ASSERT_EQ(Caches().programs.size(), 1u);
    // The failure is itself a cache entry, with program name 0. This entry is what stops each
    // later draw from compiling and linking again.
    EXPECT_EQ(Caches().programs.begin()->second->GetGLProgram(), 0u);

    // The key draws nothing from now on, and nothing is linked or logged again.
    log.Clear();
    // Log and tracer still hold the failed attempt, so both are emptied before the second draw is
    // judged.
    tracer.Clear();
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 0, 0, 1});
    EXPECT_EQ(tracer.CallCount("glLinkProgram"), 0u);
    EXPECT_EQ(tracer.CallCount("glCreateShader"), 0u);
    EXPECT_TRUE(log.Texts().empty()) << log.All();
    EXPECT_EQ(Caches().programs.size(), 1u);
}

TEST_P(FixedFunctionTest, ContextLossForgetsTheCachedNames)
{
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, {1, 0, 0, 1});
    ASSERT_EQ(Caches().programs.size(), 1u);
    // Created after the draw that filled the caches, so it records only what the reset does.
    eagl::GLCallTracer tracer;
    device->RecreateResources();
    // The names belonged to the lost context: nothing is deleted, everything is forgotten.
    EXPECT_EQ(tracer.CallCount("glDeleteProgram"), 0u);
    EXPECT_EQ(tracer.CallCount("glDeleteShader"), 0u);
    EXPECT_TRUE(Caches().programs.empty());
    EXPECT_TRUE(Caches().vertexShaders.empty());
    EXPECT_TRUE(Caches().fragmentShaders.empty());
}
} // namespace
