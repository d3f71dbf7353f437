// Tests of per-frame geometry on both OpenGL ES devices on Mesa: immediate mode, the dynamic buffer's chunks,
// rings and quad splitting, and (ES 3.0) transform-feedback GPU skinning, in GL calls and in pixels.
#include "gfx/gles/GfxDeviceGLES.h"

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/DynamicBatching.h"
#include "gfx/GPUSkinningInfo.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/DataBufferGLES30.h"
#include "gfx/gles/DynamicVBOGLES.h"
#include "gfx/gles/DynamicVBOGLES30.h"
#include "gfx/gles/GfxDeviceGLES30.h"
#include "gfx/gles/TransformFeedbackSkinningGLES30.h"
#include "gfx/gles/VBOGLES30.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// One device under test with two programs in its own shading language. The renderer number picks
// the display-surface functions, and the shell number is what device selection is asked for.
struct APICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
    const char* vertexColorText;   // position and vertex colour
    const char* solidText;         // position and "_Color"
};

// The order matters: the suites for a single device at the end of the tests take entry 0 for ES
// 2.0 and entry 1 for ES 3.0. Each text holds both stages, told apart by VERTEX and FRAGMENT. In
// the ES 3.0 texts the version directive follows the tag without a line break, because GLSL ES
// 3.00 wants it at the very start of the source.
const APICase kAPICases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2,
     "!!GLES\n"
     "#ifdef VERTEX\n"
     "attribute vec4 _glesVertex;\n"
     "attribute vec4 _glesColor;\n"
     "uniform mat4 glstate_matrix_mvp;\n"
     "varying lowp vec4 color;\n"
     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
     "#endif\n"
     "#ifdef FRAGMENT\n"
     "varying lowp vec4 color;\n"
     "void main() { gl_FragColor = color; }\n"
     "#endif\n",
     "!!GLES\n"
     "#ifdef VERTEX\n"
     "attribute vec4 _glesVertex;\n"
     "uniform mat4 glstate_matrix_mvp;\n"
     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
     "#endif\n"
     "#ifdef FRAGMENT\n"
     "uniform vec4 _Color;\n"
     "void main() { gl_FragColor = _Color; }\n"
     "#endif\n"},
    {"OpenGL ES 3.0", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3,
     "!!GLES3#version 300 es\n"
     "#ifdef VERTEX\n"
     "in vec4 _glesVertex;\n"
     "in vec4 _glesColor;\n"
     "uniform mat4 glstate_matrix_mvp;\n"
     "out lowp vec4 color;\n"
     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
     "#endif\n"
     "#ifdef FRAGMENT\n"
     "in lowp vec4 color;\n"
     "out lowp vec4 fragColor;\n"
     "void main() { fragColor = color; }\n"
     "#endif\n",
     "!!GLES3#version 300 es\n"
     "#ifdef VERTEX\n"
     "in vec4 _glesVertex;\n"
     "uniform mat4 glstate_matrix_mvp;\n"
     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
     "#endif\n"
     "#ifdef FRAGMENT\n"
     "uniform vec4 _Color;\n"
     "out vec4 fragColor;\n"
     "void main() { fragColor = _Color; }\n"
     "#endif\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type. Failures then show the API's name instead of the bytes of the struct.
void PrintTo(const APICase& c, std::ostream* out)
{
    *out << c.name;
}

// Clip coordinates map to pixels as (v + 1) * 16, so 0 lies at 16 and 0.5 at 24. The pixel
// positions in the tests below come from this.
constexpr int kTargetSize = 32;
using Pixel = std::array<uint8_t, 4>;

void ExpectPixelNear(const Pixel& pixel, std::array<int, 4> expected, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << where << ", channel " << i;
}

// The value block the shader run-time writes for a program: every vector in its order, "_Color" given.
std::vector<uint8_t> ColorValues(const GpuProgramParamSet& params, std::array<float, 4> color)
{
    // The block has no names or offsets in it, so its layout is the order of the parameters alone.
    // Vectors other than "_Color" are written as zeros.
    std::vector<uint8_t> bytes;
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        std::array<float, 4> value{};
        if (param.rows == 1 && param.nameIndex == InternForTest("_Color"))
            value = color;
        const auto* raw = reinterpret_cast<const uint8_t*>(value.data());
        if (param.rows == 1)
        {
            bytes.insert(bytes.end(), raw, raw + 16);
            continue;
        }
        // A matrix is preceded by its number of floats: 4 bytes of count and 64 bytes of data,
        // where a vector has just its 16 bytes. A program with one matrix and one colour thus gets
        // a block of 84 bytes.
        const int32_t count = 16;
        const Matrix4x4f identity;
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count),
                     reinterpret_cast<const uint8_t*>(&count) + 4);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(identity.m_Data),
                     reinterpret_cast<const uint8_t*>(identity.m_Data) + 64);
    }
    return bytes;
}

// Texts of the traced calls of one GL function.
std::vector<std::string> CallsOf(const eagl::GLCallTracer& tracer, const std::string& name)
{
    std::vector<std::string> texts;
    for (const std::string& text : tracer.CallTexts())
        if (text.compare(0, name.size() + 1, name + "(") == 0)
            texts.push_back(text);
    return texts;
}

// One vertex of a position-and-colour chunk (stride 16).
struct ColoredVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};
// Tests copy whole arrays of this struct into chunk memory, whose stride follows from the channel
// mask. Padding would shift every vertex after the first.
static_assert(sizeof(ColoredVertex) == 16);

constexpr uint32_t kPositionColorMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

class GeometryTest : public ::testing::TestWithParam<APICase>
{
protected:
    // The interner comes before any program is built, because ColorValues recognises "_Color" by
    // comparing a parameter's index with InternForTest. Context, device, back buffer and programs
    // follow in that order, each needing the one before it.
    void SetUp() override
    {
        SetPropertyNameInterner(&InternForTest);
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        MakeBackBuffer();
        colorProgram = Build(GetParam().vertexColorText, colorOutput);
        solidProgram = Build(GetParam().solidText, solidOutput);
        ASSERT_NE(colorProgram, nullptr);
        ASSERT_NE(solidProgram, nullptr);
        device->BeginFrame();
        // Blue is the background of the pixel tests: where they expect blue, nothing may have been
        // drawn.
        ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
    }
    // Runs even when SetUp stopped half way, hence the null checks. Meshes and programs are given
    // back through the device, so they go before it, and the context goes after everything that
    // holds GL objects.
    void TearDown() override
    {
        for (VBO* vbo : vbos)
            if (device != nullptr)
                device->DeleteVBO(vbo);
        vbos.clear();
        for (GpuProgram* program : {colorProgram, solidProgram})
            if (device != nullptr && program != nullptr)
                device->DestroyGpuProgram(program);
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
    }

    void MakeBackBuffer()
    {
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
    }

    GpuProgram* Build(const char* text, CreateGpuProgramOutput& output)
    {
        // The name is set only around the creation and cleared after it, so it cannot be attached
        // to a program built later.
        SetLoadingShaderName("Test/Geometry");
        GpuProgram* program = device->CreateGpuProgram(text, output);
        SetLoadingShaderName(std::string());
        // Unsupported programs and those without channel bindings count as failures too, since the
        // draws dereference the bindings without another check.
        if (program == nullptr || !program->IsSupported() || output.channels == nullptr)
            return nullptr;
        return program;
    }

    void Apply(GpuProgram* program, CreateGpuProgramOutput& output, std::array<float, 4> color)
    {
        // Kept in a member so that the pointer given to the device stays valid after this function
        // returns, until the next program is applied.
        values = ColorValues(*output.params, color);
        const void* channels[kShaderStageCount] = {};
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        // One program object holds both stages and goes into slot 1 together with its parameters
        // and values. The other slots stay null.
        programs[1] = program;
        params[1] = output.params.get();
        buffers[1] = values.data();
        device->SetShadersThreadable(channels, programs, params, buffers);
    }
    void ApplyVertexColors() { Apply(colorProgram, colorOutput, {1, 1, 1, 1}); }
    void ApplySolid(std::array<float, 4> color) { Apply(solidProgram, solidOutput, color); }

    void ClearTo(std::array<float, 4> color) { device->Clear(kGfxClearAll, color.data(), 1.0f, 0); }

    Pixel Read(int x, int y)
    {
        // Starts as zeros, so a failed read gives a defined pixel, and the failure is reported
        // without ending the test.
        Pixel pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    bool IsES3() const { return GetParam().renderer == kGfxRendererGLES30; }

    // Writes the vertices (and indices) as one chunk of the device's dynamic buffer and draws it.
    void DrawChunk(int32_t mode, const std::vector<ColoredVertex>& vertices, const std::vector<uint16_t>& indices,
                   uint32_t reserveVertices = 0)
    {
        DynamicVBO& dynamic = *device->GetDynamicVBO();
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        const auto reserve = static_cast<uint32_t>(std::max<size_t>(reserveVertices, vertices.size()));
        // A chunk goes through four steps: reserve, write, release with the counts really written,
        // draw. Reserving takes the mode because it decides how the memory is later drawn; no
        // index memory is used when the index count is 0.
        ASSERT_TRUE(dynamic.GetChunk(kPositionColorMask, reserve, static_cast<uint32_t>(indices.size()), mode,
                                     &vertexMemory, &indexMemory));
        ASSERT_NE(vertexMemory, nullptr);
        memcpy(vertexMemory, vertices.data(), vertices.size() * sizeof(ColoredVertex));
        if (!indices.empty())
        {
            ASSERT_NE(indexMemory, nullptr);
            memcpy(indexMemory, indices.data(), indices.size() * 2);
        }
        dynamic.ReleaseChunk(static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices.size()));
        // Always draws with the bindings of the vertex-colour program, so callers apply that
        // program first.
        dynamic.DrawChunk(*colorOutput.channels);
    }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    GpuProgram* colorProgram = nullptr;
    GpuProgram* solidProgram = nullptr;
    // These outputs own the parameter sets and channel bindings that Apply and the draws point to,
    // so they live as long as the programs.
    CreateGpuProgramOutput colorOutput;
    CreateGpuProgramOutput solidOutput;
    std::vector<uint8_t> values;
    // Meshes made by the tests, which TearDown deletes while the device still exists.
    std::vector<VBO*> vbos;
};

// A square from -half to +half, as four corners counter-clockwise from the bottom left.
std::vector<ColoredVertex> Corners(float cx, float cy, float half, std::array<uint8_t, 4> c)
{
    // In this order the indices 0, 1, 2 and 0, 2, 3 give the two triangles of the square. A centre
    // of -0.5 with a half size of 0.4 covers x from -0.9 to -0.1, or about pixels 2 to 14.
    return {{cx - half, cy - half, 0, c[0], c[1], c[2], c[3]},
            {cx + half, cy - half, 0, c[0], c[1], c[2], c[3]},
            {cx + half, cy + half, 0, c[0], c[1], c[2], c[3]},
            {cx - half, cy + half, 0, c[0], c[1], c[2], c[3]}};
}

// The tests of one device's own buffer run on that device only.
class ES2GeometryTest : public GeometryTest
{
};
class ES3GeometryTest : public GeometryTest
{
};

// [SECTION] IMMEDIATE MODE IN PIXELS

TEST_P(GeometryTest, ImmediateTriangleAndQuadCoverTheirPixelsInTheirColours)
{
    ApplyVertexColors();
    // A red triangle on the left half, a green quad on the right.
    device->ImmediateBegin(kGfxImmediateTriangles);
    device->ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
    device->ImmediateVertex(-0.9f, -0.9f, 0.0f);
    device->ImmediateVertex(-0.1f, -0.9f, 0.0f);
    device->ImmediateVertex(-0.5f, 0.9f, 0.0f);
    device->ImmediateEnd();
    device->ImmediateBegin(kGfxImmediateQuads);
    device->ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    device->ImmediateVertex(0.1f, -0.5f, 0.0f);
    device->ImmediateVertex(0.9f, -0.5f, 0.0f);
    device->ImmediateVertex(0.9f, 0.5f, 0.0f);
    device->ImmediateVertex(0.1f, 0.5f, 0.0f);
    device->ImmediateEnd();

    // The centre of pixel (8, 10) is about (-0.47, -0.34). At that height the triangle still
    // reaches 0.28 to either side of x = -0.5, so the pixel is well inside.
    ExpectPixelNear(Read(8, 10), {255, 0, 0, 255}, "inside the triangle");
    ExpectPixelNear(Read(2, 30), {0, 0, 255, 255}, "beside the triangle's tip");
    ExpectPixelNear(Read(24, 16), {0, 255, 0, 255}, "inside the quad");
    ExpectPixelNear(Read(24, 28), {0, 0, 255, 255}, "above the quad");
    // One draw for each pair of Begin and End; the clear in SetUp does not count. End also leaves
    // the vertex list empty.
    EXPECT_EQ(device->GetFrameStats().drawCalls, 2);
    EXPECT_EQ(device->GetImmediateVertexCount(), 0);
}

TEST_P(GeometryTest, SetColorIsTheImmediateColourToo)
{
    ApplyVertexColors();
    // Set before Begin and not repeated for any vertex, so all four must take it from the current
    // colour.
    device->SetColor(ColorRGBAf{1.0f, 1.0f, 0.0f, 1.0f});
    device->ImmediateBegin(kGfxImmediateTriangleStrip);
    device->ImmediateVertex(-1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(-1.0f, 1.0f, 0.0f);
    device->ImmediateVertex(1.0f, 1.0f, 0.0f);
    device->ImmediateEnd();
    ExpectPixelNear(Read(16, 16), {255, 255, 0, 255}, "full-target strip");
    // A strip of four vertices has 4 - 2 triangles.
    EXPECT_EQ(device->GetFrameStats().triangles, 2);
}

// [SECTION] IMMEDIATE MODE IN GL CALLS

TEST_P(GeometryTest, LongTriangleListIsDrawnInBatchesEndingOnWholeTriangles)
{
    ApplyVertexColors();
    eagl::GLCallTracer tracer;
    device->ImmediateBegin(kGfxImmediateTriangles);
    for (int i = 0; i < 2100; ++i)
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    // 2046 vertices have already been drawn while the list was being filled, which leaves 2100 -
    // 2046 = 54.
    EXPECT_EQ(device->GetImmediateVertexCount(), 54);
    device->ImmediateEnd();
    // The first argument 4 is GL_TRIANGLES. 2046 is 682 x 3, so no triangle is divided between two
    // draws, and the other 54 vertices are 18 more. The statistics add both up to 700.
    EXPECT_EQ(CallsOf(tracer, "glDrawArrays"),
              (std::vector<std::string>{"glDrawArrays(4, 0, 2046)", "glDrawArrays(4, 0, 54)"}));
    EXPECT_EQ(device->GetFrameStats().drawCalls, 2);
    EXPECT_EQ(device->GetFrameStats().triangles, 700);
    EXPECT_EQ(device->GetFrameStats().primitives, 700);
    EXPECT_EQ(device->GetFrameStats().vertices, 2100);
}

// A draw's vertex count comes from a sub-mesh range, up to 2^32 - 1; the frame's counters saturate.
TEST_P(GeometryTest, DrawStatisticsStopAtTheInt32MaximumInsteadOfWrapping)
{
    device->ResetFrameStats();
    // 0x80000000 is one more than the largest int32_t, so a plain cast would make the counter
    // negative. The next call adds to a counter that is already full, and the third adds no
    // vertices at all.
    device->AddDrawStats(kPrimitiveTriangles, 9, 0x80000000u, 5);
    EXPECT_EQ(device->GetFrameStats().vertices, INT32_MAX);
    device->AddDrawStats(kPrimitiveTriangleStrip, 6, 0xFFFFFFFFu, 7);
    device->AddDrawStats(kPrimitiveTriangles, 3, 0, 1);
    const GfxDeviceStats& stats = device->GetFrameStats();
    EXPECT_EQ(stats.drawCalls, 3);
    EXPECT_EQ(stats.vertices, INT32_MAX);
    // 9 / 3 + (6 - 2) + 3 / 3
    EXPECT_EQ(stats.triangles, 8);
    EXPECT_EQ(stats.primitives, 8);
    EXPECT_EQ(stats.drawTicks, 13u);
}

TEST_P(GeometryTest, QuadBatchIsDrawnWhenThe2045thVertexArrives)
{
    ApplyVertexColors();
    device->ImmediateBegin(kGfxImmediateQuads);
    eagl::GLCallTracer tracer;
    // 2044 vertices are 511 whole quads. They are held back until another vertex shows that more
    // are coming.
    for (int i = 0; i < 2044; ++i)
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(CallsOf(tracer, "glDrawElements").empty());
    device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    // 511 quads need 511 x 6 = 3066 indices, of type GL_UNSIGNED_SHORT (5123). The vertex that
    // caused the draw is not part of it and starts the next batch.
    EXPECT_EQ(CallsOf(tracer, "glDrawElements"), (std::vector<std::string>{"glDrawElements(4, 3066, 5123, 0x0)"}));
    for (int i = 2045; i < 2048; ++i)
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    // Four vertices are left, from the 2045th to the 2048th, which End draws as one quad of six
    // indices.
    device->ImmediateEnd();
    EXPECT_EQ(CallsOf(tracer, "glDrawElements"),
              (std::vector<std::string>{"glDrawElements(4, 3066, 5123, 0x0)", "glDrawElements(4, 6, 5123, 0x0)"}));
}

TEST_P(GeometryTest, ImmediateEdgeCases)
{
    ApplyVertexColors();
    {
        // End right after Begin: nothing at all reaches GL.
        eagl::GLCallTracer tracer;
        device->ImmediateBegin(kGfxImmediateTriangles);
        device->ImmediateEnd();
        EXPECT_EQ(tracer.CallCount(), 0u) << ::testing::PrintToString(tracer.CallTexts());
    }
    {
        // Six vertices in quad mode: one quad of six indices.
        eagl::GLCallTracer tracer;
        // 6 / 4 gives one whole quad; the two vertices left over are dropped.
        device->ImmediateBegin(kGfxImmediateQuads);
        for (int i = 0; i < 6; ++i)
            device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        device->ImmediateEnd();
        EXPECT_EQ(CallsOf(tracer, "glDrawElements"), (std::vector<std::string>{"glDrawElements(4, 6, 5123, 0x0)"}));
    }
    {
        // An unknown mode draws nothing and still empties the list.
        eagl::GLCallTracer tracer;
        device->ImmediateBegin(7);
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        device->ImmediateEnd();
        EXPECT_EQ(tracer.CallCount(), 0u);
        EXPECT_EQ(device->GetImmediateVertexCount(), 0);
    }
}

// Each channel is limited to 0..1, multiplied by 255 and cut off without rounding. So 0.5 gives
// 127.5 and is stored as 127, 0.999 gives 254.7 and is stored as 254, and 0.25 gives 63.75 and is
// stored as 63.
TEST_P(GeometryTest, ImmediateColourIsClampedScaledAndTruncated)
{
    struct ColorCase
    {
        std::array<float, 4> in;
        std::array<uint8_t, 4> stored;
    } const cases[] = {
        {{1.5f, -0.2f, 0.5f, 1.0f}, {255, 0, 127, 255}},
        {{0.0f, 1.0f, 0.999f, 0.25f}, {0, 255, 254, 63}},
    };
    for (const ColorCase& c : cases)
    {
        device->ImmediateColor(c.in[0], c.in[1], c.in[2], c.in[3]);
        const uint8_t* color = device->GetImmediateCurrentVertex().color;
        EXPECT_EQ((std::array<uint8_t, 4>{color[0], color[1], color[2], color[3]}), c.stored);
    }
}

TEST_P(GeometryTest, TexCoordUnitsOutsideZeroToSevenAreRefused)
{
    device->ImmediateTexCoordAll(0.5f, 0.25f, 1.0f);
    // The first value past the end, a negative one and one far outside. Each must print one
    // message and leave the coordinates set above as they were, because an unchecked unit would
    // write outside the array.
    for (int32_t unit : {8, -1, 1000})
    {
        LogCapture log;
        device->ImmediateTexCoord(unit, 9.0f, 9.0f, 9.0f);
        EXPECT_EQ(log.Count("Invalid unit for texcoord"), 1) << unit;
    }
    // A reference to the device's current vertex and not a copy, so the change to unit 7 below can
    // be seen through it.
    const ImmediateVertexGLES30& vertex = device->GetImmediateCurrentVertex();
    for (int32_t unit = 0; unit < 8; ++unit)
        EXPECT_EQ(vertex.texCoords[unit][0], 0.5f) << unit;
    device->ImmediateTexCoord(7, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(vertex.texCoords[7][2], 3.0f);
    // The collected vertex carries the layout GL reads: 124 bytes on ES 2.0, 412 on ES 3.0.
    device->ImmediateBegin(kGfxImmediateLines);
    device->ImmediateVertex(1.0f, 2.0f, 3.0f);
    const int32_t bytes = device->GetImmediateVertexBytes();
    EXPECT_EQ(bytes, IsES3() ? 412 : 124);
    float texCoord7[3] = {};
    // The coordinates begin after 28 bytes and take 12 bytes per unit, so unit 7 is at 28 + 84 =
    // 112. On ES 2.0 it ends the vertex at 124. On ES 3.0 it has the same offset although the
    // vertex is longer.
    memcpy(texCoord7, device->GetImmediateVertexData() + 28 + 7 * 12, sizeof(texCoord7));
    EXPECT_EQ(texCoord7[1], 2.0f);
    device->ImmediateBegin(kGfxImmediateLines);
}

// [SECTION] DYNAMIC BUFFER

TEST_P(GeometryTest, DynamicQuadAndIndexedChunksCoverTheirPixels)
{
    ApplyVertexColors();
    // No indices are passed for the quad, so the buffer has to supply its own. The second chunk is
    // the same shape with the caller's indices.
    DrawChunk(kDynamicQuads, Corners(-0.5f, 0.0f, 0.4f, {255, 0, 0, 255}), {});
    DrawChunk(kDynamicTriangles, Corners(0.5f, 0.0f, 0.4f, {0, 255, 0, 255}), {0, 1, 2, 0, 2, 3});
    ExpectPixelNear(Read(8, 16), {255, 0, 0, 255}, "quad chunk");
    ExpectPixelNear(Read(24, 16), {0, 255, 0, 255}, "indexed chunk");
    // The squares end near pixel 14 and begin near pixel 18, so column 16 lies in the gap.
    ExpectPixelNear(Read(16, 16), {0, 0, 255, 255}, "between them");
    ExpectPixelNear(Read(8, 30), {0, 0, 255, 255}, "above the quad chunk");
}

TEST_P(GeometryTest, EachRenderModeDrawsItsPrimitive)
{
    struct ModeCase
    {
        // The shape has 8 vertices, and the indexed modes get 6 indices. That gives 6 / 3 = 2
        // triangles, 8 - 2 = 6 for the strip, 2 quads as 4 triangles, 6 - 2 = 4 for the indexed
        // strip, 3 lines and 6 points.
        int32_t mode;
        // Only the start of the call where indices come from the caller, since their address or
        // offset is not fixed. Quads use the buffer's own indices, which begin at 0x0.
        const char* call;
        int32_t primitives;
    } const cases[] = {
        {kDynamicTriangles, "glDrawElements(4, 6, 5123, ", 2},
        {kDynamicTriangleStrip, "glDrawArrays(5, 0, 8)", 6},
        {kDynamicQuads, "glDrawElements(4, 12, 5123, 0x0)", 4},
        {kDynamicIndexedStrip, "glDrawElements(5, 6, 5123, ", 4},
        {kDynamicLines, "glDrawElements(1, 6, 5123, ", 3},
        {kDynamicPoints, "glDrawElements(0, 6, 5123, ", 6},
    };
    ApplyVertexColors();
    std::vector<ColoredVertex> vertices = Corners(0.0f, 0.0f, 0.5f, {255, 255, 255, 255});
    const std::vector<ColoredVertex> more = Corners(0.0f, 0.0f, 0.25f, {255, 255, 255, 255});
    vertices.insert(vertices.end(), more.begin(), more.end());
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        const bool unindexed = c.mode == kDynamicTriangleStrip || c.mode == kDynamicQuads;
        // The counters run on through the frame, so each case compares the difference it made.
        const int32_t trianglesBefore = device->GetFrameStats().triangles;
        const int32_t primitivesBefore = device->GetFrameStats().primitives;
        eagl::GLCallTracer tracer;
        DrawChunk(c.mode, vertices, unindexed ? std::vector<uint16_t>{} : std::vector<uint16_t>{0, 1, 2, 4, 5, 6});
        std::vector<std::string> draws = CallsOf(tracer, "glDrawElements");
        const std::vector<std::string> arrays = CallsOf(tracer, "glDrawArrays");
        draws.insert(draws.end(), arrays.begin(), arrays.end());
        // Calls of both kinds are put together first, so a second draw through the other function
        // would be noticed too.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].compare(0, strlen(c.call), c.call), 0) << draws[0];
        // Lines and points go into the triangle counter as well, with the same number as in the
        // primitive counter.
        EXPECT_EQ(device->GetFrameStats().triangles - trianglesBefore, c.primitives);
        EXPECT_EQ(device->GetFrameStats().primitives - primitivesBefore, c.primitives);
    }
}

TEST_P(GeometryTest, ChunksReleasedEmptyAreNotDrawn)
{
    ApplyVertexColors();
    DynamicVBO& dynamic = *device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    eagl::GLCallTracer tracer;
    // First nothing is written at all, then vertices but no indices. In an indexed mode neither
    // leaves anything to draw, yet DrawChunk must accept both.
    for (const auto& [vertexCount, indexCount] : {std::pair{0u, 0u}, std::pair{4u, 0u}})
    {
        ASSERT_TRUE(dynamic.GetChunk(kPositionColorMask, 4, 6, kDynamicTriangles, &vertices, &indices));
        dynamic.ReleaseChunk(vertexCount, indexCount);
        dynamic.DrawChunk(*colorOutput.channels);
    }
    EXPECT_EQ(tracer.CallCount("glDrawElements"), 0u);
    EXPECT_EQ(device->GetFrameStats().drawCalls, 0);
}

TEST_P(GeometryTest, ContextLossDropsTheQuadIndicesAndTheNextChunkDrawsAgain)
{
    ApplyVertexColors();
    DrawChunk(kDynamicQuads, Corners(0.0f, 0.0f, 0.5f, {255, 0, 0, 255}), {});
    // The two devices keep the quad indices differently: ES 3.0 in a buffer object of its own
    // class, where null means none, and ES 2.0 as a GL name, where 0 means none.
    if (IsES3())
        ASSERT_NE(static_cast<DynamicGLES3VBO&>(*device->GetDynamicVBO()).GetQuadIndexBuffer(), nullptr);
    else
        ASSERT_NE(static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO()).GetQuadIndexBuffer(), 0u);
    // After a loss the old name belongs to no buffer, so it has to be forgotten. If it were kept,
    // the next quad chunk would draw with indices that no longer exist.
    device->RecreateResources();
    if (IsES3())
        EXPECT_EQ(static_cast<DynamicGLES3VBO&>(*device->GetDynamicVBO()).GetQuadIndexBuffer(), nullptr);
    else
        EXPECT_EQ(static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO()).GetQuadIndexBuffer(), 0u);
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    ApplyVertexColors();
    // Green instead of the first chunk's red, so a pixel left over from before the loss cannot
    // pass.
    DrawChunk(kDynamicQuads, Corners(0.0f, 0.0f, 0.5f, {0, 255, 0, 255}), {});
    ExpectPixelNear(Read(16, 16), {0, 255, 0, 255}, "drawn after the loss");
}

TEST_P(GeometryTest, QuadChunksBeyondTheQuadIndexBufferAreDrawnInParts)
{
    // 16,381 quads: all but the last are degenerate at the corner, the last covers the centre. Without the split
    // the draw would read past the 16,380 quads of indices and never reach the last quad's vertices.
    ApplyVertexColors();
    // 16,380 quads have 65,520 vertices, which 16-bit indices can still address. One more quad
    // forces a second draw.
    const uint32_t quads = kDynamicQuadLimit + 1;
    std::vector<ColoredVertex> vertices(quads * 4, ColoredVertex{-1.0f, -1.0f, 0.0f, 255, 0, 0, 255});
    const std::vector<ColoredVertex> last = Corners(0.0f, 0.0f, 0.5f, {0, 255, 0, 255});
    std::copy(last.begin(), last.end(), vertices.end() - 4);
    eagl::GLCallTracer tracer;
    DrawChunk(kDynamicQuads, vertices, {});
    // 16,380 x 6 = 98,280 indices, then the 6 of the last quad. Both draws read the index buffer
    // from its start, so the vertices must be moved on by 65,520 for the second one.
    EXPECT_EQ(CallsOf(tracer, "glDrawElements"),
              (std::vector<std::string>{"glDrawElements(4, 98280, 5123, 0x0)", "glDrawElements(4, 6, 5123, 0x0)"}));
    // The statistics cover the chunk as a whole, 32,762 triangles and 65,524 vertices over both
    // parts.
    EXPECT_EQ(device->GetFrameStats().triangles, static_cast<int32_t>(quads * 2));
    EXPECT_EQ(device->GetFrameStats().vertices, static_cast<int32_t>(quads * 4));
    ExpectPixelNear(Read(16, 16), {0, 255, 0, 255}, "the last quad");
}

// The ES 2.0 buffer's reservation sizes, rings and scratch memory.
TEST_P(ES2GeometryTest, ReservationsAndRingChoice)
{
    {
        // llvmpipe keeps small dynamic data in client memory: no rings at all.
        auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
        ASSERT_TRUE(device->Caps().keepsSmallDynamicDataInClientMemory);
        EXPECT_TRUE(dynamic.UsesClientMemory());
        EXPECT_EQ(dynamic.GetSmallVertexRing(), nullptr);
        void* vertices = nullptr;
        // A request for 0 vertices still reserves room. The memory is released unused below, since
        // a chunk that was taken has to be given back before the next one.
        ASSERT_TRUE(dynamic.GetChunk(kPositionColorMask, 0, 0, kDynamicTriangleStrip, &vertices, nullptr));
        EXPECT_EQ(dynamic.GetReservedVertexBytes(), 1024) << "8 vertices of 16 bytes, rounded to 1024";
        EXPECT_EQ(dynamic.GetClientVertexCapacity(), 8096);
        dynamic.ReleaseChunk(0, 0);
    }
    // With the override that sends dynamic data to buffer objects, a buffer made anew has the four rings.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The flag matters while the buffer is being constructed, so it is set for just that line and
    // then cleared, which leaves the device's own buffer and later code alone.
    caps.forcesDynamicBufferObjects = true;
    DynamicGLES2VBO dynamic(*device);
    caps.forcesDynamicBufferObjects = false;
    ASSERT_FALSE(dynamic.UsesClientMemory());
    ASSERT_NE(dynamic.GetLargeVertexRing(), nullptr);
    EXPECT_EQ(dynamic.GetSmallVertexRing()->GetBufferCount(), 32);
    EXPECT_EQ(dynamic.GetSmallIndexRing()->GetBufferCount(), 16);
    EXPECT_EQ(dynamic.GetSmallVertexRing()->GetNextBufferSize(), 8096);
    EXPECT_EQ(dynamic.GetLargeVertexRing()->GetNextBufferSize(), 32768);
    EXPECT_EQ(dynamic.GetLargeIndexRing()->GetNextBufferSize(), 16384);

    // Twice the small ring's next buffer decides: 16,192 < 16,384 keeps 3,072 bytes small; 20,480 is more.
    DynamicBufferRing* small = const_cast<DynamicBufferRing*>(dynamic.GetSmallVertexRing());
    DynamicBufferRing* large = const_cast<DynamicBufferRing*>(dynamic.GetLargeVertexRing());
    // The limit is 2 x 8,096 = 16,192 bytes: that size still goes to the small ring and one byte
    // more goes to the large one. Without a large ring the small one takes any size.
    EXPECT_EQ(ChooseDynamicRing(small, large, 3072), small);
    EXPECT_EQ(ChooseDynamicRing(small, large, 16192), small);
    EXPECT_EQ(ChooseDynamicRing(small, large, 16193), large);
    EXPECT_EQ(ChooseDynamicRing(small, large, 20480), large);
    EXPECT_EQ(ChooseDynamicRing(small, nullptr, 20480), small);

    struct RingCase
    {
        // At 16 bytes each these are 3,072, 20,480 and 65,536 bytes. The last is twice the large
        // ring's 32,768, so writing into the existing storage is not possible.
        uint32_t vertices;       // of 16 bytes
        bool small;
        const char* upload;
    } const cases[] = {
        {192, true, "glBufferSubData(34962, 0, 3072, "},
        {1280, false, "glBufferSubData(34962, 0, 20480, "},
        // Larger than the large ring's buffers: that buffer is specified anew at the written size.
        {4096, false, "glBufferData(34962, 65536, "},
    };
    for (const RingCase& c : cases)
    {
        SCOPED_TRACE(c.upload);
        void* vertices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(kPositionColorMask, c.vertices, 0, kDynamicQuads, &vertices, nullptr));
        const DynamicBufferRing* expected = c.small ? dynamic.GetSmallVertexRing() : dynamic.GetLargeVertexRing();
        EXPECT_EQ(dynamic.GetCurrentVertexRing(), expected);
        // Read before the release, which is the step that uploads and moves the ring on.
        const int32_t next = expected->GetNextIndex();
        eagl::GLCallTracer tracer;
        dynamic.ReleaseChunk(c.vertices, 0);
        const std::vector<std::string> texts = tracer.CallTexts();
        ASSERT_GE(texts.size(), 2u);
        // The tracer starts after the reservation, so the calls are those of the release, with the
        // upload as the second. 34962 is GL_ARRAY_BUFFER.
        EXPECT_EQ(texts[1].compare(0, strlen(c.upload), c.upload), 0) << texts[1];
        EXPECT_EQ(expected->GetCurrentIndex(), next);
        // The index wraps at the number of buffers, so after the last buffer the first is used
        // again.
        EXPECT_EQ(expected->GetNextIndex(), (next + 1) % expected->GetBufferCount());
    }

    // Scratch memory through a ring gives the GL buffer that now holds the bytes. Twice the small index ring's
    // 4,096 bytes is already half the large one's 16,384, so index chunks take the large ring.
    void* scratch = dynamic.LockScratchBuffer(GL_ELEMENT_ARRAY_BUFFER, 600, false);
    ASSERT_NE(scratch, nullptr);
    const uint32_t name = dynamic.UnlockScratchBuffer(600, false);
    EXPECT_EQ(name, dynamic.GetLargeIndexRing()->GetCurrentBuffer());
    EXPECT_NE(name, 0u);
}

TEST_P(ES2GeometryTest, ClientScratchMemoryHasNoGLBuffer)
{
    auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
    eagl::GLCallTracer tracer;
    // 20,000 bytes are more than the 8,096 that client memory starts with, so it has to grow, and
    // the check below shows that it grows to exactly this size.
    void* scratch = dynamic.LockScratchBuffer(GL_ARRAY_BUFFER, 20000, false);
    ASSERT_NE(scratch, nullptr);
    memset(scratch, 0, 20000);
    // The name 0 tells the caller that the bytes are in client memory and that no buffer has to be
    // bound.
    EXPECT_EQ(dynamic.UnlockScratchBuffer(20000, false), 0u);
    EXPECT_EQ(dynamic.GetClientVertexCapacity(), 20000);
    EXPECT_EQ(tracer.CallCount(), 0u);
    // Data that must live in GL gets a ring even where all dynamic data stays in client memory.
    ASSERT_NE(dynamic.LockScratchBuffer(GL_ARRAY_BUFFER, 256, true), nullptr);
    EXPECT_NE(dynamic.UnlockScratchBuffer(256, true), 0u);
}

TEST_P(ES2GeometryTest, MeshQuadsAndCustomIndicesGoThroughTheDynamicBuffersIndexChunks)
{
    // Where small dynamic data does not stay in client memory, converted indices need GL storage.
    GraphicsCaps& caps = GetGraphicsCaps();
    // Changed in the global record after the device was made. The device's dynamic buffer must
    // therefore still be able to get an index ring when the mesh needs one.
    caps.keepsSmallDynamicDataInClientMemory = false;
    caps.keepsAllDynamicDataInClientMemory = false;
    auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
    const float positions[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    // Four indices for one quad. ES has no quad primitive, so drawing turns them into the six
    // indices of two triangles.
    const uint16_t quad[] = {0, 1, 2, 3};
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
    data.streams[0].channelMask = 1u;
    data.streams[0].stride = 12;
    data.data = reinterpret_cast<const uint8_t*>(positions);
    data.dataSize = sizeof(positions);
    data.vertexCount = 4;
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(IndexBufferData{quad, 4});
    ApplySolid({1.0f, 0.0f, 0.0f, 1.0f});
    {
        eagl::GLCallTracer tracer;
        vbo->DrawVBO(*solidOutput.channels, 0, 4, kPrimitiveQuads, 0, 4);
        // Read after the draw, when the ring's current buffer is the one that received the
        // converted indices. The trace must show it bound as GL_ELEMENT_ARRAY_BUFFER (34963).
        const uint32_t ring = dynamic.GetLargeIndexRing()->GetCurrentBuffer();
        ASSERT_NE(ring, 0u);
        const std::vector<std::string> binds = CallsOf(tracer, "glBindBuffer");
        EXPECT_NE(std::find(binds.begin(), binds.end(), "glBindBuffer(34963, " + std::to_string(ring) + ")"),
                  binds.end());
        EXPECT_EQ(CallsOf(tracer, "glDrawElements"), (std::vector<std::string>{"glDrawElements(4, 6, 5123, 0x0)"}));
    }
    ExpectPixelNear(Read(16, 16), {255, 0, 0, 255}, "converted quad");
    // Wipes the first result, since the second draw covers the same pixels in the same colour.
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    vbo->DrawCustomIndexed(*solidOutput.channels, triangles, 6, kPrimitiveTriangles, 0, 4, 4);
    ExpectPixelNear(Read(16, 16), {255, 0, 0, 255}, "custom indices");
    // The ring began with buffer 0 for the converted quad. Moving on avoids writing over indices
    // that the GPU may still be reading for the first draw.
    EXPECT_EQ(dynamic.GetLargeIndexRing()->GetCurrentIndex(), 1) << "the second chunk took the next buffer";
}

// The ES 3.0 buffer: small chunks from client memory, large ones through flushed mappings.
TEST_P(ES3GeometryTest, SmallChunksStayInClientMemoryAndLargeOnesFlushWhatWasWritten)
{
    ApplyVertexColors();
    auto& dynamic = static_cast<DynamicGLES3VBO&>(*device->GetDynamicVBO());
    // Position and normal take 12 bytes each, colour 4 and one set of coordinates 8, together 36.
    const uint32_t fullMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                              (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    {
        // 10 vertices of 36 bytes: 360 bytes, drawn from client memory with no buffer bound.
        void* vertices = nullptr;
        void* indices = nullptr;
        eagl::GLCallTracer tracer;
        ASSERT_TRUE(dynamic.GetChunk(fullMask, 10, 6, kDynamicTriangles, &vertices, &indices));
        EXPECT_EQ(dynamic.GetChunkStride(), 36u);
        memset(vertices, 0, 360);
        memset(indices, 0, 12);
        dynamic.ReleaseChunk(10, 6);
        EXPECT_EQ(dynamic.GetVertexBuffer(), nullptr);
        EXPECT_EQ(dynamic.GetIndexBuffer(), nullptr);
        dynamic.DrawChunk(*colorOutput.channels);
        // Calls that bind 0 to the vertex and index targets are expected, because GL reads a
        // pointer as a client address only while no buffer is bound there. Other targets do not
        // matter here.
        for (const std::string& bind : CallsOf(tracer, "glBindBuffer"))
        {
            if (bind.rfind("glBindBuffer(34962, ", 0) == 0 || bind.rfind("glBindBuffer(34963, ", 0) == 0)
            {
                EXPECT_TRUE(bind == "glBindBuffer(34962, 0)" || bind == "glBindBuffer(34963, 0)") << bind;
            }
        }
        EXPECT_EQ(tracer.CallCount("glMapBufferRange"), 0u);
        const std::vector<std::string> pointers = CallsOf(tracer, "glVertexAttribPointer");
        ASSERT_FALSE(pointers.empty());
        EXPECT_EQ(pointers[0].find(", 0x0)"), std::string::npos) << "a client address: " << pointers[0];
    }
    {
        // 100 vertices reserved (1,600 bytes, mapped), 10 written: 160 bytes flushed as 192.
        void* vertices = nullptr;
        // 1,600 bytes are beyond the 1,024 up to which chunks stay in client memory, so the buffer
        // is there as soon as the chunk is reserved.
        ASSERT_TRUE(dynamic.GetChunk(kPositionColorMask, 100, 0, kDynamicQuads, &vertices, nullptr));
        ASSERT_NE(dynamic.GetVertexBuffer(), nullptr);
        memset(vertices, 0, 160);
        eagl::GLCallTracer tracer;
        dynamic.ReleaseChunk(10, 0);
        // The flush covers the 160 bytes written, rounded up, and not the 1,600 reserved. With an
        // explicitly flushed mapping, bytes outside the flushed range are undefined for GL.
        EXPECT_EQ(CallsOf(tracer, "glFlushMappedBufferRange"),
                  (std::vector<std::string>{"glFlushMappedBufferRange(34962, 0, 192)"}));
        EXPECT_EQ(tracer.CallCount("glUnmapBuffer"), 1u);
    }
    {
        // Written past 1,024 bytes into client memory: sent into a pooled buffer at release.
        const bool mapping = device->Caps().useBufferMapping;
        // With mapping off, even a large chunk is first written to client memory. The setting is
        // restored after the release, because the release must still see it.
        GetGraphicsCaps().useBufferMapping = false;
        void* vertices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(kPositionColorMask, 100, 0, kDynamicQuads, &vertices, nullptr));
        // No buffer yet, in contrast to the mapped case above. It appears at release, once the
        // written size is known.
        EXPECT_EQ(dynamic.GetVertexBuffer(), nullptr);
        memset(vertices, 0, 1600);
        dynamic.ReleaseChunk(100, 0);
        GetGraphicsCaps().useBufferMapping = mapping;
        ASSERT_NE(dynamic.GetVertexBuffer(), nullptr);
        EXPECT_EQ(dynamic.GetVertexBuffer()->GetKind(), kDataBufferDynamicVertex);
        // A pooled buffer may be larger than what was asked for, so this is only a lower bound.
        EXPECT_GE(dynamic.GetVertexBuffer()->GetSize(), 1600);
    }
}

// [SECTION] GPU SKINNING

TEST_P(GeometryTest, OnlyTheES3DeviceMakesSkinningRecords)
{
    GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
    EXPECT_EQ(info != nullptr, IsES3());
    // On ES 2.0 this passes null, which the device has to accept.
    device->DeleteGPUSkinningInfo(info);
}

// [SECTION] DYNAMIC BATCHES IN PIXELS

namespace
{
const float kBatchCenters[3] = {-0.6f, 0.0f, 0.6f};
// Pixel columns of the three centres and of the gaps between them on the 32-pixel target.
const int kBatchColumns[3] = {6, 16, 25};
// The centres lie at pixels 6.4, 16 and 25.6, and each quad reaches 0.15, or 2.4 pixels, to either
// side. The first gap therefore runs from about 8.8 to 13.6 and the second from 18.4 to 23.2.
const int kBatchGapColumns[2] = {11, 21};
} // namespace

TEST_P(GeometryTest, TransformedBatchDrawsThreeQuadsAtTheirWorldPositionsInOneDrawCall)
{
    ApplySolid({1.0f, 0.0f, 0.0f, 1.0f});
    const float quad[] = {-0.15f, -0.15f, 0, 0.15f, -0.15f, 0, 0.15f, 0.15f, 0, -0.15f, 0.15f, 0};
    const uint16_t indices[] = {0, 1, 2, 3};
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0].channelMask = 1u;
    streams[0].stride = 12;
    const BatchVertexSource source{reinterpret_cast<const uint8_t*>(quad), channels, streams};
    const int32_t drawsBefore = device->GetFrameStats().drawCalls;
    eagl::GLCallTracer tracer;
    // The reservation is for the whole batch: three quads with four vertices and four indices
    // each, which makes 12 of both.
    ASSERT_TRUE(device->DynamicBatchBeginTransformed(*solidOutput.channels, 1u, 12, 12, kPrimitiveQuads));
    for (float x : kBatchCenters)
    {
        Matrix4x4f world;
        world.SetIdentity();
        // Row 0, column 3 holds the x translation, so each copy of the same quad is moved to its
        // own centre. The vertices are transformed while they are added, because one draw cannot
        // use three world matrices.
        world.Get(0, 3) = x;
        ASSERT_TRUE(device->DynamicBatchAddTransformedMesh(world, source, 0, 4, indices, 0, 4));
    }
    device->DynamicBatchEndTransformed(0);
    EXPECT_EQ(tracer.CallCount("glDrawElements"), 1u);
    EXPECT_EQ(device->GetFrameStats().drawCalls - drawsBefore, 1);
    EXPECT_EQ(device->GetFrameStats().batches, 1);
    // Counts the meshes that were joined, while the number of draw calls rises by only one.
    EXPECT_EQ(device->GetFrameStats().batchedDrawCalls, 3);
    for (int column : kBatchColumns)
        ExpectPixelNear(Read(column, 16), {255, 0, 0, 255}, "inside a batched quad");
    for (int column : kBatchGapColumns)
        ExpectPixelNear(Read(column, 16), {0, 0, 255, 255}, "between the quads");
    ExpectPixelNear(Read(16, 24), {0, 0, 255, 255}, "above the middle quad");
}

TEST_P(GeometryTest, IndexBatchDrawsThreeSubRangesOfOneBufferInOneDrawCall)
{
    ApplySolid({0.0f, 1.0f, 0.0f, 1.0f});
    // One buffer of three quads (as two triangles each) at the three centres; each quad is one index range.
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int q = 0; q < 3; ++q)
    {
        for (const auto& corner : corners)
        {
            positions.push_back(kBatchCenters[q] + 0.15f * corner[0]);
            positions.push_back(0.15f * corner[1]);
            positions.push_back(0.0f);
        }
        // The indices refer to the shared buffer as a whole: quad 0 uses vertices 0 to 3, quad 1
        // uses 4 to 7 and quad 2 uses 8 to 11. The ranges can then be joined without changing any
        // index.
        const uint16_t base = static_cast<uint16_t>(4 * q);
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(base + i));
    }
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
    data.streams[0].channelMask = 1u;
    data.streams[0].stride = 12;
    data.data = reinterpret_cast<const uint8_t*>(positions.data());
    data.dataSize = static_cast<int32_t>(positions.size() * sizeof(float));
    data.vertexCount = 12;
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(IndexBufferData{indices.data(), static_cast<int32_t>(indices.size())});

    Matrix4x4f identity;
    identity.SetIdentity();
    const int32_t drawsBefore = device->GetFrameStats().drawCalls;
    eagl::GLCallTracer tracer;
    device->DynamicBatchBegin(*solidOutput.channels, kPrimitiveTriangles);
    for (uint32_t q = 0; q < 3; ++q)
        ASSERT_TRUE(device->DynamicBatchAddMesh(4 * q, 4, indices.data(), 12 * q, 6));
    // The mesh is named only here, so all ranges of a batch must come from its buffers. The batch
    // needs one world matrix for all of them, which is why the positions already hold the centres.
    device->DynamicBatchEnd(*vbo, identity, 0);
    EXPECT_EQ(tracer.CallCount("glDrawElements"), 1u);
    EXPECT_EQ(device->GetFrameStats().drawCalls - drawsBefore, 1);
    EXPECT_EQ(device->GetFrameStats().batches, 1);
    EXPECT_EQ(device->GetFrameStats().batchedDrawCalls, 3);
    EXPECT_EQ(device->GetFrameStats().batchedTriangles, 6);
    for (int column : kBatchColumns)
        ExpectPixelNear(Read(column, 16), {0, 255, 0, 255}, "inside a batched range");
    for (int column : kBatchGapColumns)
        ExpectPixelNear(Read(column, 16), {0, 0, 255, 255}, "between the ranges");
}

INSTANTIATE_TEST_SUITE_P(APIs, GeometryTest, ::testing::ValuesIn(kAPICases));
// Only tests declared with the derived fixture belong to this suite, so the shared tests are not
// run a second time.
INSTANTIATE_TEST_SUITE_P(ES2, ES2GeometryTest, ::testing::Values(kAPICases[0]));
INSTANTIATE_TEST_SUITE_P(ES3, ES3GeometryTest, ::testing::Values(kAPICases[1]));

// Transform-feedback skinning: the ES 3.0 device only (the ES 2.0 one makes no records, tested above).
class SkinningTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        // An assertion that fails in the base SetUp returns from that function only. Without this
        // check the setup would go on without a device.
        if (HasFatalFailure())
            return;
        // Taken after the device was created, which is what fills the record.
        savedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // The records are deleted through the device, so they must be gone before the base
        // TearDown destroys it.
        infos.clear();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxVertexUniformComponents = savedCaps.maxVertexUniformComponents;
        caps.maxUniformBlockSize = savedCaps.maxUniformBlockSize;
        caps.useUniformBufferSkinning = savedCaps.useUniformBufferSkinning;
        caps.maxTextureSize = savedCaps.maxTextureSize;
        GeometryTest::TearDown();
    }

    struct InfoDeleter
    {
        // Not owned. A record has to be returned to the device that made it, so the device must
        // outlive every pointer with this deleter.
        GfxDeviceGLES* device;
        void operator()(GPUSkinningInfo* info) const { device->DeleteGPUSkinningInfo(info); }
    };
    using InfoPointer = std::unique_ptr<GPUSkinningInfo, InfoDeleter>;

    TransformFeedbackSkinningInfo& NewInfo(int32_t channelMask, int32_t stride, int32_t bonesPerVertex)
    {
        // The record itself is on the heap, so the returned reference stays valid when the vector
        // grows, until the record is removed from it.
        infos.emplace_back(device->CreateGPUSkinningInfo(), InfoDeleter{device.get()});
        // The cast holds because this suite runs on the ES 3.0 device only, whose records have
        // this type.
        auto& info = static_cast<TransformFeedbackSkinningInfo&>(*infos.back());
        info.SetChannelMask(channelMask);
        info.SetStride(stride);
        info.SetBonesPerVertex(bonesPerVertex);
        return info;
    }

    GraphicsCaps savedCaps;
    std::vector<InfoPointer> infos;
};

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f{x, y, z});
    return m;
}

TEST(SkinningMethodChoice, BoneCountAndLimitsPickTheMethod)
{
    // Each bone is three vec4 or 48 bytes. 1,024 components are 256 vectors; less the 10 kept back
    // and divided by 3, that leaves 82, and the count must be below it, so 80 fits and 104 does
    // not. Next come uniform buffers if they are usable and the block is large enough: 4,096 / 48
    // = 85 is too few for 104. The texture takes the rest.
    struct MethodCase
    {
        const char* name;
        int32_t bones;   // already rounded
        int32_t uniformComponents;
        int32_t blockBytes;
        bool uniformBuffers;
        int32_t textureSize;
        int32_t kind;
    } const cases[] = {
        {"30 bones round to 32 < (256 - 10) / 3", 32, 1024, 16384, true, 4096, kTFMethodUniform},
        {"81 is the last count the uniforms take", 80, 1024, 16384, true, 4096, kTFMethodUniform},
        {"104 bones: 16,384 / 48 = 341 >= 104", 104, 1024, 16384, true, 4096, kTFMethodUniformBuffer},
        {"no usable uniform buffers", 104, 1024, 16384, false, 4096, kTFMethodTexture},
        {"a block too small for 104 bones", 104, 1024, 4096, true, 4096, kTFMethodTexture},
    };
    for (const MethodCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps caps;
        caps.maxVertexUniformComponents = c.uniformComponents;
        caps.maxUniformBlockSize = c.blockBytes;
        caps.useUniformBufferSkinning = c.uniformBuffers;
        caps.maxTextureSize = c.textureSize;
        EXPECT_EQ(ChooseTFMethodKind(caps, c.bones), c.kind);
    }
    // The parts of the key do not overlap: the channel mask is at the bottom, bones per vertex
    // start at bit 16, the method at bit 19 and the bone count at bit 25. With 128 bones the key
    // would already reach bit 32, beyond a 32-bit integer.
    EXPECT_EQ(SkinningProgramKey(1, 4, 32, 0), 1u + 4u * 65536u + 32u * 33554432u);
    EXPECT_EQ(SkinningProgramKey(35, 2, 104, 2), 35u + 2u * 65536u + 104ull * 33554432u + 2u * 524288u);
}

TEST(SkinningShaderText, TwoBoneUniformProgramWithNormals)
{
    // A bone is stored as three rows, and mat4 takes its arguments as columns. The matrix in the
    // shader is thus the transpose, which is why the vector stands on the left of the product. The
    // constant fourth column leaves w unchanged.
    const std::string expected =
        "#version 300 es\n\nconst int max_bone_count = 32;\n"
        "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
        "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
        "in vec3 in_vertex;\nin vec3 in_normal;\nin ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n"
        "out vec3 out_pos;\nout vec3 out_normal;\n\n"
        "uniform vec4 bones[max_bone_count*3];\n"
        "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], "
        "vec4(0.0, 0.0, 0.0, 1.0))\n\n"
        "void main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
        " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
        "\tif(in_boneWeights[1] > 0.0)\n"
        "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n "
        "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
        "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n"
        "}\n";
    // Compares every character, stray spaces included, so any change to the generator has to be
    // made here as well.
    EXPECT_EQ(BuildSkinningVertexShader(kTFMethodUniform, 32, 2, true, false), expected);

    // With a single bone per vertex there is one integer index and no weight. The 0.166 is about
    // 1/6, the centre of the first of the three texels in a bone's row.
    const std::string texture = BuildSkinningVertexShader(kTFMethodTexture, 8, 1, false, true);
    EXPECT_NE(texture.find("uniform sampler2D bones;\n#define GET_MATRIX(idx) mat4(textureLod(bones, vec2(0.166, "),
              std::string::npos);
    EXPECT_NE(texture.find(" mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"), std::string::npos);
    EXPECT_NE(texture.find("in vec4 in_tangent;\nin int in_boneIndices;\nout vec3 out_pos;\nout vec4 out_tangent;\n"),
              std::string::npos);
    const std::string block = BuildSkinningVertexShader(kTFMethodUniformBuffer, 104, 4, false, false);
    EXPECT_NE(block.find("uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"), std::string::npos);
    EXPECT_NE(block.find("\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n "),
              std::string::npos);
}

// A quad of four positions around the origin, each on bone 0; its bone moves it by (0.5, 0, 0). Every bone method
// must give the same captured positions as the CPU and the same pixels.
TEST_P(SkinningTest, SkinnedQuadDrawsShiftedAndCapturesTheCPUResult)
{
    struct MethodSetup
    {
        const char* name;
        int32_t kind;
        // A plain function pointer is enough, since the lambdas capture nothing and change only
        // the record they are given.
        void (*apply)(GraphicsCaps&);
    } const setups[] = {
        {"uniforms", kTFMethodUniform, [](GraphicsCaps&) {}},
        {"uniform buffer", kTFMethodUniformBuffer, [](GraphicsCaps& caps) { caps.maxVertexUniformComponents = 64; }},
        {"texture",
         kTFMethodTexture,
         [](GraphicsCaps& caps) {
             // 64 components are 16 vectors; less 10 and divided by 3 that leaves room for 2
             // bones, fewer than the 8 that two bones are rounded to. The uniforms are therefore
             // refused, and with uniform buffers switched off the texture is what remains.
             caps.maxVertexUniformComponents = 64;
             caps.useUniformBufferSkinning = false;
         }},
    };
    const float positions[] = {-0.25f, -0.25f, 0.0f, 0.25f, -0.25f, 0.0f, 0.25f, 0.25f, 0.0f, -0.25f, 0.25f, 0.0f};
    const int32_t boneIndices[] = {0, 0, 0, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    // Bone 1 is never used; its presence keeps the upload of more than one bone honest.
    const Matrix4x4f poses[2] = {Translation(0.5f, 0.0f, 0.0f), Translation(9.0f, 9.0f, 9.0f)};
    for (const MethodSetup& setup : setups)
    {
        SCOPED_TRACE(setup.name);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Goes back to the device's real limits, so that each method starts from them and not from
        // the previous setup.
        caps.maxVertexUniformComponents = savedCaps.maxVertexUniformComponents;
        caps.useUniformBufferSkinning = savedCaps.useUniformBufferSkinning;
        setup.apply(caps);

        // A new mesh for each method, because skinning replaces the vertex buffer of its
        // destination.
        VBO* vbo = device->CreateVBO();
        vbos.push_back(vbo);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
        data.streams[0].channelMask = 1u;
        data.streams[0].stride = 12;
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.dataSize = sizeof(positions);
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
        vbo->UpdateIndexData(IndexBufferData{indices, 6});

        TransformFeedbackSkinningInfo& info = NewInfo(1, 12, 1);
        info.SetVertexCount(4);
        info.SetDestVBO(vbo);
        device->UpdateSkinSourceData(&info, positions, boneIndices, false);
        device->UpdateSkinBonePoses(&info, 2, poses);
        EXPECT_EQ(info.GetMethodKind(), setup.kind);
        EXPECT_EQ(info.GetBoneCount(), 8);
        // Three words of position and one bone index. With one bone per vertex no weight is
        // stored.
        EXPECT_EQ(info.SourceWordsPerVertex(), 4);
        ASSERT_NE(info.GetProgram(), 0u);
        // The last argument makes the queued work run now; with false the record would only be
        // queued. The buffer read below must already be written.
        device->SkinOnGPU(&info, true);

        // The captured positions, read back from the buffer the mesh now draws.
        const DataBufferGLES30* output = static_cast<GLES3VBO*>(vbo)->GetStreamBuffer(0);
        ASSERT_NE(output, nullptr);
        // The mesh no longer draws from its uploaded vertices but from the buffer that transform
        // feedback wrote.
        EXPECT_EQ(output->GetKind(), kDataBufferStreamOutput);
        eagl::gl2.BindBuffer(GL_COPY_READ_BUFFER, output->GetName());
        // Four vertices of three floats are 48 bytes. The copy-read target is used so that the
        // vertex and index bindings stay untouched.
        const auto* captured = static_cast<const float*>(eagl::gl3.MapBufferRange(GL_COPY_READ_BUFFER, 0, 48,
                                                                                   GL_MAP_READ_BIT));
        ASSERT_NE(captured, nullptr);
        for (int i = 0; i < 12; ++i)
        {
            // Every third float is an x coordinate, the only one that the bone moves.
            const float cpu = positions[i] + (i % 3 == 0 ? 0.5f : 0.0f);
            EXPECT_NEAR(captured[i], cpu, 1e-5f) << "float " << i;
        }
        // The mapping has to end before the draw below, since GL refuses to draw from a buffer
        // that is mapped.
        eagl::gl3.UnmapBuffer(GL_COPY_READ_BUFFER);
        eagl::gl2.BindBuffer(GL_COPY_READ_BUFFER, 0);
        EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));

        ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
        ApplySolid({1.0f, 0.0f, 0.0f, 1.0f});
        vbo->DrawVBO(*solidOutput.channels, 0, 6, kPrimitiveTriangles, 0, 4);
        // The quad spans x 0.25..0.75, pixels 20..28; the unskinned one would have covered the centre.
        ExpectPixelNear(Read(24, 16), {255, 0, 0, 255}, "skinned quad");
        ExpectPixelNear(Read(14, 16), {0, 0, 255, 255}, "where the unskinned quad was");
    }
}

TEST_P(SkinningTest, TextureMethodMakesOneRowPerRoundedBone)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Even 1,024 components hold fewer than 82 bones, so the 100 used here, rounded to 104, do not
    // fit in uniforms. With uniform buffers off, the texture is chosen.
    caps.maxVertexUniformComponents = 1024;
    caps.useUniformBufferSkinning = false;
    const float position[3] = {0, 0, 0};
    const int32_t bone[1] = {0};
    std::vector<Matrix4x4f> poses(100);
    TransformFeedbackSkinningInfo& info = NewInfo(1, 12, 1);
    info.SetVertexCount(1);
    info.UpdateSourceData(position, bone, false);
    eagl::GLCallTracer tracer;
    info.UpdateBonePoses(100, poses.data());
    EXPECT_EQ(info.GetMethodKind(), kTFMethodTexture);
    EXPECT_EQ(info.GetBoneCount(), 104);
    const std::vector<std::string> images = CallsOf(tracer, "glTexImage2D");
    ASSERT_EQ(images.size(), 1u);
    // GL_TEXTURE_2D, level 0, GL_RGBA32F, 3 wide, 104 high, GL_RGBA, GL_FLOAT.
    const std::string expected = "glTexImage2D(3553, 0, 34836, 3, 104, 0, 6408, 5126, ";
    EXPECT_EQ(images[0].compare(0, expected.size(), expected), 0) << images[0];

    // With usable uniform buffers the same bones take one of 104 x 48 bytes.
    caps.useUniformBufferSkinning = true;
    // 104 x 48 = 4,992 bytes, well within this block size.
    caps.maxUniformBlockSize = 16384;
    TransformFeedbackSkinningInfo& buffered = NewInfo(1, 12, 1);
    buffered.SetVertexCount(1);
    buffered.UpdateSourceData(position, bone, false);
    buffered.UpdateBonePoses(100, poses.data());
    EXPECT_EQ(buffered.GetMethodKind(), kTFMethodUniformBuffer);
    EXPECT_NE(buffered.GetProgram(), 0u);
}

TEST_P(SkinningTest, BoneCountsRoundToEightAndOnlyANewRoundedCountRebuildsTheProgram)
{
    const float position[3] = {0, 0, 0};
    const int32_t bone[1] = {0};
    // Enough poses for the largest count used below, which is 35.
    std::vector<Matrix4x4f> poses(40);
    TransformFeedbackSkinningInfo& info = NewInfo(1, 12, 1);
    info.SetVertexCount(1);
    info.UpdateSourceData(position, bone, false);
    info.UpdateBonePoses(30, poses.data());
    EXPECT_EQ(info.GetMethodKind(), kTFMethodUniform);
    const uint32_t program32 = info.GetProgram();
    const uint32_t vertexArray = info.GetVertexArray();
    ASSERT_NE(program32, 0u);
    {
        eagl::GLCallTracer tracer;
        // 31 bones round to 32 just as 30 did, so the program and its vertex array stay as they
        // are and only the poses change. Linking a program for each new count would be costly.
        info.UpdateBonePoses(31, poses.data());
        EXPECT_EQ(info.GetProgram(), program32);
        EXPECT_EQ(info.GetVertexArray(), vertexArray);
        EXPECT_EQ(tracer.CallCount("glLinkProgram"), 0u);
        EXPECT_EQ(tracer.CallCount("glGenVertexArrays"), 0u);
    }
    // 33 is past the multiple of 8 and rounds to 40. The array size is a constant in the shader
    // text, so this needs another program.
    info.UpdateBonePoses(33, poses.data());
    EXPECT_EQ(info.GetBoneCount(), 40);
    EXPECT_NE(info.GetProgram(), 0u);
    EXPECT_NE(info.GetProgram(), program32);
    // A second record of the same layout and count shares the cached program.
    const size_t programs = GetTransformFeedbackSkinningProgramCount();
    TransformFeedbackSkinningInfo& other = NewInfo(1, 12, 1);
    other.SetVertexCount(1);
    other.UpdateSourceData(position, bone, false);
    // 35 also rounds to 40 and the layout is the same, so the program key is equal. The cached
    // program is used and the count of programs does not rise.
    other.UpdateBonePoses(35, poses.data());
    EXPECT_EQ(other.GetProgram(), info.GetProgram());
    EXPECT_EQ(GetTransformFeedbackSkinningProgramCount(), programs);
}

TEST_P(SkinningTest, CapturedVaryingsFollowTheChannels)
{
    struct VaryingCase
    {
        int32_t channelMask;
        int32_t stride;
        std::vector<std::string> varyings;
    } const cases[] = {
        {1, 12, {"out_pos"}},
        {1 | 2, 24, {"out_pos", "out_normal"}},
        {1 | 2 | 32, 40, {"out_pos", "out_normal", "out_tangent"}},
    };
    Matrix4x4f pose;
    for (const VaryingCase& c : cases)
    {
        SCOPED_TRACE(c.varyings.back());
        std::vector<float> vertex(static_cast<size_t>(c.stride / 4), 0.0f);
        // A float 0.0 has all bits zero, so the last four words can be read as the integer bone
        // index 0. The single weight of 1 leaves the whole vertex to that bone.
        const float skin[8] = {1.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0};   // four weights, four indices (as ints 0)
        TransformFeedbackSkinningInfo& info = NewInfo(c.channelMask, c.stride, 4);
        info.SetVertexCount(1);
        info.UpdateSourceData(vertex.data(), skin, false);
        info.UpdateBonePoses(1, &pose);
        const uint32_t program = info.GetProgram();
        ASSERT_NE(program, 0u);
        GLint count = 0;
        eagl::gl2.GetProgramiv(program, GL_TRANSFORM_FEEDBACK_VARYINGS, &count);
        ASSERT_EQ(count, static_cast<GLint>(c.varyings.size()));
        for (GLint i = 0; i < count; ++i)
        {
            char name[32] = {};
            GLsizei length = 0;
            GLsizei size = 0;
            GLenum type = 0;
            // The order counts as well as the names, because the varyings are captured one after
            // another and must match the channel order of the mesh.
            eagl::gl3.GetTransformFeedbackVarying(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type,
                                                  name);
            EXPECT_EQ(std::string(name), c.varyings[static_cast<size_t>(i)]);
        }
        // The source holds the vertex and then the eight skin words, which gives 11, 14 and 18
        // words for the three cases.
        EXPECT_EQ(info.SourceWordsPerVertex(), c.stride / 4 + 8);
    }
}

TEST_P(SkinningTest, ARecordDeletedWhileQueuedLeavesTheQueue)
{
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    const int32_t bones[2] = {0, 0};
    Matrix4x4f pose;
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
    data.streams[0].channelMask = 1u;
    data.streams[0].stride = 12;
    data.data = reinterpret_cast<const uint8_t*>(positions);
    data.dataSize = sizeof(positions);
    data.vertexCount = 2;
    vbo->UpdateVertexData(data);
    for (int i = 0; i < 2; ++i)
    {
        TransformFeedbackSkinningInfo& info = NewInfo(1, 12, 1);
        info.SetVertexCount(2);
        info.SetDestVBO(vbo);
        info.UpdateSourceData(positions, bones, false);
        info.UpdateBonePoses(1, &pose);
        // Only puts the record in the queue. Nothing is skinned until a call with true.
        info.SkinOnGPU(false);
    }
    // The first record goes while its job waits; the flush runs only the second one's.
    infos.erase(infos.begin());
    eagl::GLCallTracer tracer;
    // The second record is already waiting from the loop and is passed again here. The single
    // transform feedback counted below shows that it runs once and the deleted one not at all.
    device->SkinOnGPU(infos.back().get(), true);
    EXPECT_EQ(tracer.CallCount("glBeginTransformFeedback"), 1u);
    EXPECT_EQ(tracer.CallCount("glEnable"), 1u);   // rasterizer discard, once for all jobs
}

INSTANTIATE_TEST_SUITE_P(ES3, SkinningTest, ::testing::Values(kAPICases[1]));
} // namespace
