// Tests of the OpenGL ES draw path on Mesa: meshes drawn through both devices' vertex buffers with the draw
// commit, the state objects seen in pixels, the buffers' uploads, mapping and context loss, and the 3.0 pool.
#include "gfx/gles/GfxDeviceGLES.h"

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/TextureFormat.h"
#include "core/Vector3.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/DrawClock.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/DataBufferGLES30.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GlslGpuProgramGLES.h"
#include "gfx/gles/VBOGLES.h"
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
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One row for each API the draw tests run on. The rows carry all that differs in setting up, so
// most test bodies are the same for both devices.
struct APICase
{
    const char* name;
    // Selects the context SetUp creates; another context of the same API is made from it in the
    // test that switches contexts.
    eagl::EAGLRenderingAPI api;
    // Tells the back buffer helpers which device they serve, and is what IsES3 compares.
    int32_t renderer;
    // The number given to SelectGfxDeviceAndCreate. It has to agree with api, because the device
    // is created on the context made from that field.
    int32_t shellAPI;
    const char* text;   // the solid-colour program in the API's dialect
};

// Both programs multiply _glesVertex by glstate_matrix_mvp and write _Color, under the same names,
// so a test can set colour and matrices without knowing the dialect. In the 3.0 text the version
// directive directly follows the marker, as GLSL ES wants it ahead of all other source.
const APICase kAPICases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2,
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
     "uniform mat4 glstate_matrix_mvp;\n"
     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
     "#endif\n"
     "#ifdef FRAGMENT\n"
     "uniform vec4 _Color;\n"
     "out vec4 fragColor;\n"
     "void main() { fragColor = _Color; }\n"
     "#endif\n"},
};

// GoogleTest finds this by argument lookup, so it must stay in APICase's namespace. Without it a
// failing case would be shown as raw bytes instead of its API name.
void PrintTo(const APICase& c, std::ostream* out)
{
    *out << c.name;
}

// With identity matrices a clip coordinate c lands at pixel (c + 1) x 16. So -0.25 is 12, 0 is 16
// and 0.5 is 24, which is how the pixel positions read in the tests are found.
constexpr int kTargetSize = 32;

using Pixel = std::array<uint8_t, 4>;

// The tolerance of 2 takes in the rounding of blended and fractional colours: a channel of 0.5 is
// 127.5 of 255 and may be stored as 127 or 128.
void ExpectPixelNear(const Pixel& pixel, std::array<int, 4> expected, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << where << ", channel " << i;
}

// A mesh in one stream of float positions.
struct MeshData
{
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<uint16_t> indices;
};

// Describes the mesh without copying it: data points into mesh.positions, so the mesh must stay
// alive and unresized until the upload has returned. For a square, 12 floats give 48 bytes, a
// stride of 12 and 4 vertices.
VertexBufferData PositionLayout(const MeshData& mesh)
{
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
    // The stream names the channels it holds by bit, and the channel above names stream 0; the two
    // have to agree.
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.data = reinterpret_cast<const uint8_t*>(mesh.positions.data());
    data.dataSize = static_cast<int32_t>(mesh.positions.size() * sizeof(float));
    data.vertexCount = static_cast<int32_t>(mesh.positions.size() / 3);
    return data;
}

// Two triangles over the square from -half to +half around the origin.
MeshData Square(float half)
{
    // The corners run counter-clockwise from the lower left and the two triangles share the
    // diagonal from 0 to 2. Square(0.25f) covers pixels 12 to 20 on both axes, Square(0.5f) 8 to
    // 24, and Square(1.0f) the whole target.
    return MeshData{{-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0}, {0, 1, 2, 0, 2, 3}};
}

Matrix4x4f Translation(float x, float y)
{
    // One unit is half the target: an x of 0.5 moves a mesh by 8 pixels when view and projection
    // are identities.
    Matrix4x4f m;
    m.SetTranslate(Vector3f{x, y, 0.0f});
    return m;
}

// The value block the shader run-time writes for a program: every vector in its order, "_Color" given.
std::vector<uint8_t> ColorValues(const GpuProgramParamSet& params, std::array<float, 4> color)
{
    // The bytes must follow the order of GetValueParams, as nothing in the block names a
    // parameter. A one-row parameter takes 16 bytes and a matrix 4 + 64 = 68, so one wrong size
    // would shift everything after it.
    std::vector<uint8_t> bytes;
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        // Vectors other than "_Color" are sent as zeros.
        std::array<float, 4> value{};
        if (param.rows == 1 && param.nameIndex == InternForTest("_Color"))
            value = color;
        const auto* raw = reinterpret_cast<const uint8_t*>(value.data());
        if (param.rows == 1)
        {
            bytes.insert(bytes.end(), raw, raw + 16);
            continue;
        }
        // A matrix is preceded by its number of floats, 16, stored as a 32-bit integer ahead of
        // the 64 bytes of values.
        const int32_t count = 16;
        const Matrix4x4f identity;
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count),
                     reinterpret_cast<const uint8_t*>(&count) + 4);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(identity.m_Data),
                     reinterpret_cast<const uint8_t*>(identity.m_Data) + 64);
    }
    return bytes;
}

// A test usually runs Upload, ApplyColor, SetWorldMatrix, Draw and Read in that order against the
// state SetUp leaves: an open frame, a blue target, no culling and identity matrices. The fixture
// owns the device, the program and the vertex buffers listed in vbos.
class DrawPathTest : public ::testing::TestWithParam<APICase>
{
protected:
    void SetUp() override
    {
        // Must come before the program is built: the names in its parameters are compared with the
        // indices InternForTest gives, for example that of "_Color" in ColorValues.
        SetPropertyNameInterner(&InternForTest);
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        // GL calls act on the context current on the calling thread, so it is made current before
        // the device is created.
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            // The capture lasts for this block only, so it holds the lines of device creation and
            // is gone before any test starts one of its own.
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // The fixture takes ownership of the main device here, which is why TearDown also has to
        // clear the main device pointer once this one is destroyed.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        MakeBackBuffer();
        BuildProgram();
        device->BeginFrame();
        // Blue is the background of the pixel tests: {0, 0, 255, 255} means that nothing was drawn
        // at that place.
        ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        // The leading 0 turns culling off, so a mesh is drawn whatever its winding. The culling
        // test sets 1 and 2 there.
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
        const Matrix4x4f identity;
        // With identities a mesh's positions are clip coordinates. Setting the view also resets
        // the world matrix, which the tests that draw without calling SetWorldMatrix depend on.
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
    }
    // Takes things down against the order SetUp built them: buffers and program need the device,
    // and the device needs its context current to delete GL objects. The null checks matter
    // because TearDown also runs after a SetUp that stopped early and after a test that destroyed
    // the device itself.
    void TearDown() override
    {
        for (VBO* vbo : vbos)
            if (device != nullptr)
                device->DeleteVBO(vbo);
        vbos.clear();
        if (device != nullptr && program != nullptr)
            device->DestroyGpuProgram(program);
        program = nullptr;
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        device.reset();
        // Clears the global pointer to the device just deleted, so that nothing finds it through
        // the main device afterwards.
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
    }

    // Colour plus packed depth and stencil, handed over as the shell does.
    void MakeBackBuffer()
    {
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
    }

    void BuildProgram()
    {
        // The name is global state read while a program loads, so it is set just before the
        // creation and emptied straight after.
        SetLoadingShaderName("Test/DrawPath");
        // Fills output, whose params ApplyColor hands to the device and whose channels Draw
        // dereferences; both belong to this program and are of no use with another.
        program = device->CreateGpuProgram(GetParam().text, output);
        SetLoadingShaderName(std::string());
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported());
        ASSERT_NE(output.channels, nullptr);
    }

    void ClearTo(std::array<float, 4> color)
    {
        // Clears depth to 1 and stencil to 0 together with the colour. The stencil test counts on
        // that 0 wherever it has not drawn.
        device->Clear(kGfxClearAll, color.data(), 1.0f, 0);
    }

    // Binds the program with its colour as a material pass does.
    void ApplyColor(std::array<float, 4> color)
    {
        // Kept in a member because the device is given a raw pointer to these bytes, which stays
        // valid until the next ApplyColor.
        values = ColorValues(*output.params, color);
        const void* channels[kShaderStageCount] = {};
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        // One slot is enough: the program was built from a text holding both the vertex and the
        // fragment source. The other slots stay null.
        programs[1] = program;
        params[1] = output.params.get();
        buffers[1] = values.data();
        device->SetShadersThreadable(channels, programs, params, buffers);
    }

    VBO* Upload(const MeshData& mesh)
    {
        VBO* vbo = device->CreateVBO();
        // Recorded before any upload, so TearDown deletes the buffer even if the test stops
        // halfway. A test that deletes one itself must take it out of vbos first.
        vbos.push_back(vbo);
        vbo->UpdateVertexData(PositionLayout(mesh));
        // The mesh should outlive the buffer's draws, since a buffer may go on reading the owner's
        // indices; IsUsingSourceIndices tells whether it does.
        vbo->UpdateIndexData(IndexBufferData{mesh.indices.data(), static_cast<int32_t>(mesh.indices.size())});
        return vbo;
    }

    // Uploads the mesh and draws it once in the colour, unmoved.
    VBO* UploadAndDraw(const MeshData& mesh, std::array<float, 4> color)
    {
        VBO* vbo = Upload(mesh);
        ApplyColor(color);
        // Puts the world back to identity, so a translation left by an earlier draw does not move
        // this one.
        device->SetWorldMatrix(Matrix4x4f());
        Draw(*vbo, mesh);
        return vbo;
    }

    void Draw(VBO& vbo, const MeshData& mesh, int32_t topology = kPrimitiveTriangles)
    {
        // Draws the whole mesh: the index range starts at 0 and the vertex range runs from 0 to
        // the vertex count. The bindings are those of the fixture's program, so a draw with
        // another program has to call DrawVBO itself.
        vbo.DrawVBO(*output.channels, 0, static_cast<uint32_t>(mesh.indices.size()), topology, 0,
                    static_cast<uint32_t>(mesh.positions.size() / 3));
    }

    Pixel Read(int x, int y)
    {
        // y counts from the bottom of the target, so a mesh at clip y 0.5 to 1 is found at rows 24
        // to 32. The pixel starts at zero, and a failed read is reported here as well as by the
        // comparison.
        Pixel pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    bool IsES3() const { return GetParam().renderer == kGfxRendererGLES30; }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    std::vector<uint8_t> values;
    // Plain pointers that the fixture deletes through the device, so they have to be gone before
    // the device is.
    std::vector<VBO*> vbos;
};

// [SECTION] PIXELS

TEST_P(DrawPathTest, TwoTriangleMeshDrawsItsColourAndMovesWithTheWorldMatrix)
{
    // Covers pixels 12 to 20, so the reads at 16 lie inside while those at 1 and 28 lie outside.
    const MeshData square = Square(0.25f);
    VBO* vbo = Upload(square);
    ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    device->SetWorldMatrix(Matrix4x4f());
    Draw(*vbo, square);
    ExpectPixelNear(Read(16, 16), {255, 0, 0, 255}, "centre");
    ExpectPixelNear(Read(1, 1), {0, 0, 255, 255}, "corner");
    ExpectPixelNear(Read(28, 16), {0, 0, 255, 255}, "right of the square");

    // Half the target to the right: the centre is cleared again and the square lies at x 20..28.
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    device->SetWorldMatrix(Translation(0.5f, 0.0f));
    Draw(*vbo, square);
    ExpectPixelNear(Read(16, 16), {0, 0, 255, 255}, "centre after the move");
    ExpectPixelNear(Read(24, 16), {255, 0, 0, 255}, "moved square");
    // The counts run from BeginFrame in SetUp, and a clear does not restart them: two draws of two
    // triangles each give 2, 4 and 4.
    EXPECT_EQ(device->GetFrameStats().drawCalls, 2);
    EXPECT_EQ(device->GetFrameStats().triangles, 4);
    EXPECT_EQ(device->GetFrameStats().primitives, 4);
}

TEST_P(DrawPathTest, AlphaBlendedQuadMixesWithTheTarget)
{
    const MeshData square = Square(0.5f);
    VBO* vbo = Upload(square);
    GfxBlendStateDesc blend;
    // Colour and alpha have separate factors; setting both pairs is what makes the alpha result
    // 191 instead of one from other factors.
    blend.sourceBlend = blend.sourceBlendAlpha = 5;            // source alpha
    blend.destinationBlend = blend.destinationBlendAlpha = 10; // one minus source alpha
    device->SetBlendState(device->CreateBlendState(blend), 0.0f);
    // The colour's alpha of 0.5 is the blend weight: red gets 0.5 x 1 and blue keeps 0.5 x 1, both
    // 127.5 of 255.
    ApplyColor({1.0f, 0.0f, 0.0f, 0.5f});
    Draw(*vbo, square);
    // 0.5 x red over blue: the alpha channel blends too (0.5 x 0.5 + 0.5 x 1).
    ExpectPixelNear(Read(16, 16), {128, 0, 128, 191}, "blended");
    ExpectPixelNear(Read(2, 2), {0, 0, 255, 255}, "outside");
}

TEST_P(DrawPathTest, CullFrontDropsAFrontFacingTriangle)
{
    // The winding is asked of GL and not assumed, so the test holds whichever way round the device
    // defines its front faces.
    GLint frontFace = 0;
    eagl::gl2.GetIntegerv(GL_FRONT_FACE, &frontFace);
    // Window-space winding of the device's front face.
    MeshData triangle{{-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.0f, 0.5f, 0}, {}};
    // The corners are lower left, lower right and top, so 0, 1, 2 runs counter-clockwise in the
    // window and 0, 2, 1 clockwise.
    triangle.indices = frontFace == GL_CCW ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 2, 1};
    VBO* vbo = Upload(triangle);
    ApplyColor({0.0f, 1.0f, 0.0f, 1.0f});

    // Value 1 culls front faces, so the triangle must vanish. The same mesh drawn next with 2,
    // which culls back faces, shows that the blank pixel came from culling and not from a broken
    // mesh.
    device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{1, 0, 0.0f}));
    Draw(*vbo, triangle);
    ExpectPixelNear(Read(16, 12), {0, 0, 255, 255}, "culled");

    device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f}));
    Draw(*vbo, triangle);
    ExpectPixelNear(Read(16, 12), {0, 255, 0, 255}, "back culling keeps it");
}

TEST_P(DrawPathTest, StencilPassMasksASecondDraw)
{
    const MeshData small = Square(0.25f);
    const MeshData large = Square(1.0f);
    VBO* smallVBO = Upload(small);
    VBO* largeVBO = Upload(large);

    GfxStencilStateDesc write;
    write.stencilEnable = 1;
    // Always passing and replacing writes the reference value 1 into the stencil wherever the
    // small square is drawn, pixels 12 to 20. The rest keeps the cleared 0.
    write.stencilFuncFront = write.stencilFuncBack = 8;       // always
    write.stencilPassOpFront = write.stencilPassOpBack = 2;   // replace
    device->SetStencilState(device->CreateStencilState(write), 1);
    ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    Draw(*smallVBO, small);

    GfxStencilStateDesc test;
    test.stencilEnable = 1;
    // The second mesh covers the whole target but passes only where the stencil equals 1, so green
    // appears in the small square's place and pixel (3, 3) stays blue.
    test.stencilFuncFront = test.stencilFuncBack = 3;         // equal
    device->SetStencilState(device->CreateStencilState(test), 1);
    ApplyColor({0.0f, 1.0f, 0.0f, 1.0f});
    Draw(*largeVBO, large);

    ExpectPixelNear(Read(16, 16), {0, 255, 0, 255}, "inside the stencil");
    ExpectPixelNear(Read(3, 3), {0, 0, 255, 255}, "outside the stencil");
}

TEST_P(DrawPathTest, ReSettingUnchangedStateBetweenDrawsCostsNoGLCalls)
{
    const MeshData square = Square(0.5f);
    VBO* vbo = Upload(square);
    GLuint glTexture = 0;
    // The texture is made with GL directly and tied to a device id below, so binding it needs no
    // upload through the device.
    eagl::gl2.GenTextures(1, &glTexture);
    const GpuTextureId texture = device->CreateTextureID();
    device->RegisterNativeTexture(texture, glTexture);
    // The state objects are created once, outside setAll, so that both rounds set the very same
    // objects and object creation plays no part in the count.
    const DeviceBlendState* blend = device->CreateBlendState(GfxBlendStateDesc{});
    const DeviceDepthState* depth = device->CreateDepthState(GfxDepthStateDesc{1, 4});
    const DeviceStencilState* stencil = device->CreateStencilState(GfxStencilStateDesc{});
    const DeviceRasterState* raster = device->CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f});
    const auto setAll = [&] {
        device->SetBlendState(blend, 0.0f);
        device->SetDepthState(depth);
        device->SetStencilState(stencil, 0);
        device->SetRasterState(raster);
        device->SetTexture(kShaderStageFragment, 0, 0, texture, 2, 0.0f);
        ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    };
    // The first round and its draw bring GL and the device's record of it into step; the traced
    // round below can then expect no call at all.
    setAll();
    Draw(*vbo, square);
    {
        eagl::GLCallTracer tracer;
        setAll();
        EXPECT_EQ(tracer.CallCount(), 0u) << ::testing::PrintToString(tracer.CallTexts());
    }
    // Another texture on the unit is bound; the same one again is not.
    GLuint otherTexture = 0;
    eagl::gl2.GenTextures(1, &otherTexture);
    const GpuTextureId other = device->CreateTextureID();
    device->RegisterNativeTexture(other, otherTexture);
    {
        eagl::GLCallTracer tracer;
        // The first of these two calls changes the texture on the unit and must bind; the second
        // finds it there, which makes one bind in all.
        device->SetTexture(kShaderStageFragment, 0, 0, other, 2, 0.0f);
        device->SetTexture(kShaderStageFragment, 0, 0, other, 2, 0.0f);
        EXPECT_EQ(tracer.CallCount("glBindTexture"), 1u);
    }
    // The test generated these names itself, so it deletes them itself.
    eagl::gl2.DeleteTextures(1, &glTexture);
    eagl::gl2.DeleteTextures(1, &otherTexture);
}

// The GL calls of a draw: the moved object's matrix and the draw itself, nothing for the buffers already bound.
TEST_P(DrawPathTest, RepeatedDrawsSendOnlyTheMatrixAndTheDraw)
{
    const MeshData square = Square(0.25f);
    // This draw sets up buffers, pointers and program, so the loop sees what a repeated draw
    // costs.
    VBO* vbo = UploadAndDraw(square, {1.0f, 0.0f, 0.0f, 1.0f});
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE(i);
        eagl::GLCallTracer tracer;
        // A new matrix every time round, so the upload of the matrix can never be skipped as
        // unchanged.
        device->SetWorldMatrix(Translation(0.1f * static_cast<float>(i), 0.0f));
        Draw(*vbo, square);
        // Counts every GL call, so an extra one of any kind shows here, even one that none of the
        // named checks below looks for.
        EXPECT_LE(tracer.CallCount(), 3u) << ::testing::PrintToString(tracer.CallTexts());
        EXPECT_EQ(tracer.CallCount("glBindBuffer"), 0u) << ::testing::PrintToString(tracer.CallTexts());
        EXPECT_EQ(tracer.CallCount("glVertexAttribPointer"), 0u);
        EXPECT_EQ(tracer.CallCount("glDrawElements"), 1u);
    }
    // The last draw sits 0.3 to the right: x 18.4..26.4 of the 32-pixel target.
    ExpectPixelNear(Read(22, 16), {255, 0, 0, 255}, "last draw");
}

// Switching meshes binds each one's buffers again, and a deleted mesh's names can come back for a new one: the
// skipped binds never leave a draw reading another mesh's buffers.
TEST_P(DrawPathTest, SkippedBindsFollowMeshSwitchesAndDeletedBuffers)
{
    // Spans pixels 4 to 12 across and 12 to 20 up; the right mesh spans 20 to 28, which leaves
    // column 16 free between them.
    const MeshData left{{-0.75f, -0.25f, 0, -0.25f, -0.25f, 0, -0.25f, 0.25f, 0, -0.75f, 0.25f, 0}, {0, 1, 2, 0, 2, 3}};
    const MeshData right{{0.25f, -0.25f, 0, 0.75f, -0.25f, 0, 0.75f, 0.25f, 0, 0.25f, 0.25f, 0}, {0, 1, 2, 0, 2, 3}};
    VBO* leftVBO = Upload(left);
    VBO* rightVBO = Upload(right);
    ApplyColor({0.0f, 1.0f, 0.0f, 1.0f});
    device->SetWorldMatrix(Matrix4x4f());
    // Makes the left mesh's buffers the current ones, so the traced draw of the right mesh has
    // something to switch from.
    Draw(*leftVBO, left);
    {
        eagl::GLCallTracer tracer;
        Draw(*rightVBO, right);
        EXPECT_GE(tracer.CallCount("glBindBuffer"), 1u) << "another mesh's buffers are bound";
    }
    Draw(*leftVBO, left);
    ExpectPixelNear(Read(8, 16), {0, 255, 0, 255}, "left mesh");
    ExpectPixelNear(Read(24, 16), {0, 255, 0, 255}, "right mesh");
    ExpectPixelNear(Read(16, 16), {0, 0, 255, 255}, "between the meshes");

    // The right mesh goes; a new one, perhaps under the same GL names, draws at the top.
    device->DeleteVBO(rightVBO);
    // The buffer is already deleted, so it has to leave the list or TearDown would delete it a
    // second time.
    vbos.erase(std::find(vbos.begin(), vbos.end(), rightVBO));
    device->EndFrame();
    device->BeginFrame();
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    // Lies at rows 24 to 32 and columns 12 to 20, clear of both earlier meshes, so stale vertices
    // would put colour in the wrong place.
    const MeshData top{{-0.25f, 0.5f, 0, 0.25f, 0.5f, 0, 0.25f, 1.0f, 0, -0.25f, 1.0f, 0}, {0, 1, 2, 0, 2, 3}};
    VBO* topVBO = Upload(top);
    Draw(*topVBO, top);
    ExpectPixelNear(Read(16, 28), {0, 255, 0, 255}, "new mesh");
    ExpectPixelNear(Read(24, 16), {0, 0, 255, 255}, "where the deleted mesh was");
    // Buffers bound behind the device's back count once its state is invalidated.
    GLuint stray = 0;
    eagl::gl2.GenBuffers(1, &stray);
    // Bound with GL directly, so the device's record still names the last mesh's buffers. Without
    // InvalidateState the next draw could skip its binds and read from this buffer, which holds no
    // data.
    eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, stray);
    eagl::gl2.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, stray);
    device->InvalidateState();
    // Yellow instead of the earlier green, so the pixel below can only come from the draw made
    // after the invalidation.
    ApplyColor({1.0f, 1.0f, 0.0f, 1.0f});
    Draw(*leftVBO, left);
    ExpectPixelNear(Read(8, 16), {255, 255, 0, 255}, "left mesh after the state was invalidated");
    eagl::gl2.DeleteBuffers(1, &stray);
}

// A draw whose attribute set-up equals the last one sends no attribute call; once any pointer has changed in
// between, its own pointer goes to GL again and the mesh draws where it is.
TEST_P(DrawPathTest, UnchangedAttributeSetUpIsSkippedUntilAPointerChanges)
{
    const MeshData left{{-0.75f, -0.25f, 0, -0.25f, -0.25f, 0, -0.25f, 0.25f, 0, -0.75f, 0.25f, 0}, {0, 1, 2, 0, 2, 3}};
    const MeshData right{{0.25f, -0.25f, 0, 0.75f, -0.25f, 0, 0.75f, 0.25f, 0, 0.25f, 0.25f, 0}, {0, 1, 2, 0, 2, 3}};
    VBO* leftVBO = UploadAndDraw(left, {0.0f, 1.0f, 0.0f, 1.0f});
    VBO* rightVBO = Upload(right);
    {
        // The same mesh drawn twice running: neither its pointer nor the enabling of its location
        // is sent again.
        eagl::GLCallTracer tracer;
        Draw(*leftVBO, left);
        EXPECT_EQ(tracer.CallCount("glVertexAttribPointer"), 0u);
        EXPECT_EQ(tracer.CallCount("glEnableVertexAttribArray"), 0u);
    }
    // Location 0 now reads the right mesh's buffer, set the way every other path sets pointers.
    Draw(*rightVBO, right);
    // Wipes both meshes, so the left one seen below must come from the traced draw, and the right
    // one's place shows that its buffer was not read by mistake.
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    {
        eagl::GLCallTracer tracer;
        Draw(*leftVBO, left);
        EXPECT_EQ(tracer.CallCount("glVertexAttribPointer"), 1u) << ::testing::PrintToString(tracer.CallTexts());
    }
    ExpectPixelNear(Read(8, 16), {0, 255, 0, 255}, "left mesh");
    ExpectPixelNear(Read(24, 16), {0, 0, 255, 255}, "where the right mesh was");
    // A pointer sent behind the draws' back (another location's user moving location 0) counts as well.
    BindBufferGLES(GL_ARRAY_BUFFER, 0);
    // With buffer 0 bound, GL keeps this address as the source of the attribute after the call
    // returns, so the array is static to stay valid.
    static const float stray[12] = {};
    VertexAttribPointerGLES(0, 3, GL_FLOAT, false, 12, stray);
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    {
        eagl::GLCallTracer tracer;
        // The buffers of the left mesh alone do not tell that location 0 has moved, so the draw
        // has to notice the changed pointer and send its own again.
        Draw(*leftVBO, left);
        EXPECT_EQ(tracer.CallCount("glVertexAttribPointer"), 1u) << ::testing::PrintToString(tracer.CallTexts());
    }
    ExpectPixelNear(Read(8, 16), {0, 255, 0, 255}, "left mesh after the stray pointer");
}

// A mesh uploaded again with another layout into a buffer of the same size (which the pool may hand back under
// the same GL name) sends its pointer again: the remembered set-up never outlives the layout it was made for.
TEST_P(DrawPathTest, ReUploadWithAnotherLayoutSendsThePointerAgain)
{
    const MeshData left{{-0.75f, -0.25f, 0, -0.25f, -0.25f, 0, -0.25f, 0.25f, 0, -0.75f, 0.25f, 0}, {0, 1, 2, 0, 2, 3}};
    VBO* vbo = UploadAndDraw(left, {0.0f, 1.0f, 0.0f, 1.0f});
    ExpectPixelNear(Read(8, 16), {0, 255, 0, 255}, "the square");
    // The pool holds a used buffer back until the second frame end, so three frames pass before
    // the upload and the old storage may be taken again.
    for (int frame = 0; frame < 3; ++frame)
    {
        device->EndFrame();
        device->BeginFrame();
    }
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    // Three vertices of 16 bytes (position and a pad word): the same 48 bytes as four of 12.
    const MeshData triangle{{0.25f, -0.5f, 0, 7.0f, 0.75f, -0.5f, 0, 7.0f, 0.5f, 0.5f, 0, 7.0f}, {0, 1, 2}};
    VertexBufferData data = PositionLayout(triangle);
    // PositionLayout took the 12 floats for four vertices of 12 bytes; stride and count are
    // corrected to three vertices of 16.
    data.streams[0].stride = 16;
    data.vertexCount = 3;
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(IndexBufferData{triangle.indices.data(), 3});
    {
        eagl::GLCallTracer tracer;
        Draw(*vbo, triangle);
        EXPECT_EQ(tracer.CallCount("glVertexAttribPointer"), 1u) << ::testing::PrintToString(tracer.CallTexts());
    }
    ExpectPixelNear(Read(24, 12), {0, 255, 0, 255}, "inside the triangle");
    ExpectPixelNear(Read(8, 16), {0, 0, 255, 255}, "where the square was");
}

// Bindings belong to a context: binds made while another context is current neither count for this one nor
// leave its record behind.
TEST_P(DrawPathTest, SkippedBindsFollowTheCurrentContext)
{
    const MeshData square = Square(0.25f);
    // Leaves this mesh's buffers bound and recorded for the fixture's context.
    VBO* vbo = UploadAndDraw(square, {1.0f, 0.0f, 1.0f, 1.0f});
    {
        std::shared_ptr<eagl::EAGLContext> other = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(other));
        GLuint foreign = 0;
        eagl::gl2.GenBuffers(1, &foreign);
        // These binds go through the functions that keep the record and not through plain GL, so
        // they would overwrite this context's entries if the record did not tell contexts apart.
        BindBufferGLES(GL_ARRAY_BUFFER, foreign);
        BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, foreign);
        DeleteBuffersGLES(1, &foreign);
        // Back to the fixture's context before the other one goes out of scope at the end of the
        // block.
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
    }
    {
        eagl::GLCallTracer tracer;
        Draw(*vbo, square);
        EXPECT_GE(tracer.CallCount("glBindBuffer"), 1u) << "the record was another context's";
    }
    ExpectPixelNear(Read(16, 16), {255, 0, 255, 255}, "after the other context");
}

// One context handed to another thread and back (the threaded device's hand-over): what the other thread bound
// meanwhile is not in this thread's record, so the next draw binds its buffers again.
TEST_P(DrawPathTest, BindsMadeOnAnotherThreadHoldingTheContextAreNotSkipped)
{
    const MeshData square = Square(0.25f);
    VBO* vbo = UploadAndDraw(square, {1.0f, 0.0f, 1.0f, 1.0f});
    // Static so that the lambdas below can reach the context without capturing anything. It holds
    // an extra reference, which the last line of the test drops.
    static std::shared_ptr<eagl::EAGLContext> held;
    held = context;
    // The calls are shared by the whole process, so the earlier ones are kept and put back at the
    // end for the tests that follow.
    const GLESContextCalls previousCalls = GetGLESContextCalls();
    GLESContextCalls calls;
    calls.makeMainContextCurrent = [] { eagl::EAGLContext::SetCurrentContext(held); };
    calls.clearCurrentContext = [] { eagl::EAGLContext::SetCurrentContext(nullptr); };
    SetGLESContextCalls(calls);

    // The context is given up here before the other thread takes it, so it is never current on
    // both at once.
    device->ReleaseContext();
    // Written on the other thread and read after join, which orders the two accesses; no lock is
    // needed.
    GLint boundThere = 0;
    std::thread other([&] {
        device->AcquireContext();
        GLuint foreign = 0;
        eagl::gl2.GenBuffers(1, &foreign);
        BindBufferGLES(GL_ARRAY_BUFFER, foreign);
        BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, foreign);
        eagl::gl2.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundThere);
        // Left bound, as a thread's own work leaves it when it gives the context back.
        device->ReleaseContext();
    });
    // Waiting here makes sure the other thread has released the context before this one acquires
    // it.
    other.join();
    device->AcquireContext();
    // Shows that the other thread really had a working context: otherwise the query would have
    // left the 0, and the check below would prove nothing.
    EXPECT_NE(boundThere, 0);
    {
        eagl::GLCallTracer tracer;
        Draw(*vbo, square);
        EXPECT_GE(tracer.CallCount("glBindBuffer"), 1u) << "the record was from before the other thread's hold";
    }
    ExpectPixelNear(Read(16, 16), {255, 0, 255, 255}, "after the context came back");
    SetGLESContextCalls(previousCalls);
    // Without this the static pointer would keep the context alive after TearDown has dropped the
    // fixture's reference.
    held.reset();
}

// [SECTION] BUFFERS

TEST_P(DrawPathTest, AllEmptyStreamsMakeAMinimalCopyAndNoGLData)
{
    VertexBufferData empty;
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    // Starts after the buffer object exists, so only the calls of the empty upload are counted.
    eagl::GLCallTracer tracer;
    vbo->UpdateVertexData(empty);
    EXPECT_EQ(tracer.CallCount("glBufferData"), 0u);
    EXPECT_EQ(tracer.CallCount("glGenBuffers"), 0u);
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 0);
    if (!IsES3())
    {
        auto& buffered = static_cast<BufferedVBO&>(*vbo);
        // The qualified call asks the base class past the override, which returned 0 above. The 16
        // bytes are the part of a copy that is there without any stream data, the same 16 that
        // turn 96 into 112 in the next test.
        EXPECT_EQ(buffered.BufferedVBO::GetRuntimeMemorySize(), 16);
        EXPECT_EQ(buffered.GetCopyDataSize(), 0);
    }
}

// Needs no context or device: the copying is done in client memory, so a plain test is enough.
TEST(BufferedVBOCopy, StreamsStartOnSixteenByteBoundaries)
{
    // Fills the operations a concrete buffer must supply with empty bodies, which leaves the
    // inherited copying and mapping to be tested alone.
    struct CopyOnly : BufferedVBO
    {
        void UpdateVertexData(const VertexBufferData&) override {}
        void UpdateIndexData(const IndexBufferData&) override {}
        void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int32_t, uint32_t, uint32_t) override {}
        void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int32_t, uint32_t,
                               uint32_t, uint32_t) override {}
        bool IsVertexBufferLost() const override { return false; }
    } vbo;
    // Two streams of three 12-byte vertices, back to back in the owner's data; the second is writable.
    std::vector<uint8_t> bytes(72);
    // Every byte gets its own non-zero value from 1 to 72, so a stream copied from or to a wrong
    // offset cannot match by chance, nor be mistaken for zeroed padding.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    VertexBufferData data;
    data.channels[0] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
    data.channels[1] = VertexChannelDesc{1, 0, kVertexFormatFloat, 3};
    data.streams[0] = StreamInfo{1u, 0, 0, 12, 0};
    // The second stream starts at byte 36, right after three vertices of 12 bytes, an offset that
    // is not a multiple of 16.
    data.streams[1] = StreamInfo{2u, 36, 0, 12, 0};
    data.data = bytes.data();
    data.dataSize = 72;
    data.vertexCount = 3;
    // Has no effect on CopyAllStreams, which takes both streams; it decides what
    // CopyWritableStreams keeps and what can be mapped.
    vbo.SetVertexStreamMode(1, kStreamModeWritable);
    vbo.CopyAllStreams(data);
    EXPECT_EQ(vbo.GetCopyStream(0).offset, 0u);
    // The first stream ends at 36, and the next multiple of 16 is 48. The second stream's 36 bytes
    // are rounded up in the same way, so the data measures 48 + 48 = 96.
    EXPECT_EQ(vbo.GetCopyStream(1).offset, 48u);
    EXPECT_EQ(vbo.GetCopyDataSize(), 96);
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 112);
    EXPECT_EQ(memcmp(vbo.GetCopy(), bytes.data(), 36), 0);
    EXPECT_EQ(memcmp(vbo.GetCopy() + 48, bytes.data() + 36, 36), 0);

    // Only the writable stream is kept by the writable selection; the static one is recorded empty.
    vbo.CopyWritableStreams(data);
    EXPECT_EQ(vbo.GetCopyStream(0).channelMask, 0u);
    EXPECT_EQ(vbo.GetCopyStream(1).offset, 0u);
    EXPECT_EQ(vbo.GetCopyDataSize(), 48);
    EXPECT_EQ(memcmp(vbo.GetCopy(), bytes.data() + 36, 36), 0);

    VertexStreamMapping mapping;
    EXPECT_FALSE(vbo.MapVertexStream(mapping, 0)) << "a static stream is not mapped from the copy";
    // The mapping points straight into the copy, so what is written through it changes the copy
    // itself. Stride and vertex count come from the kept stream.
    ASSERT_TRUE(vbo.MapVertexStream(mapping, 1));
    EXPECT_EQ(mapping.pointer, vbo.GetCopy());
    EXPECT_EQ(mapping.stride, 12u);
    EXPECT_EQ(mapping.vertexCount, 3u);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));
}

TEST_P(DrawPathTest, DynamicStreamBackToStaticDeletesTheSecondAndThirdES2Buffers)
{
    // Made directly, so it is this class that is tested on both contexts, whatever buffer type the
    // device would create.
    GLES2VBO vbo(*device);
    // Above the 1024 bytes that small dynamic data may keep in client memory.
    MeshData square = Square(0.5f);
    // 120 vertices of 12 bytes are 1440 bytes, past that limit, so the data must go to GL buffers.
    // The added positions are zeros, and nothing is drawn from them.
    square.positions.resize(120 * 3);
    vbo.SetVertexStreamMode(0, kStreamModeDynamic);
    vbo.UpdateVertexData(PositionLayout(square));
    // A dynamic stream has three buffers. The names are kept because the object forgets them when
    // it deletes the buffers.
    const uint32_t second = vbo.GetVertexBufferName(1);
    const uint32_t third = vbo.GetVertexBufferName(2);
    ASSERT_NE(second, 0u);
    ASSERT_NE(third, 0u);
    ASSERT_NE(vbo.GetVertexBufferName(0), 0u);

    // Setting the mode alone is not what is measured: the tracer starts after it, and the two
    // deletes are counted during the upload that follows.
    vbo.SetVertexStreamMode(0, kStreamModeStatic);
    eagl::GLCallTracer tracer;
    vbo.UpdateVertexData(PositionLayout(square));
    EXPECT_EQ(vbo.GetVertexBufferName(1), 0u);
    EXPECT_EQ(vbo.GetVertexBufferName(2), 0u);
    EXPECT_NE(vbo.GetVertexBufferName(0), 0u);
    const std::vector<std::string> calls = tracer.CallTexts();
    EXPECT_EQ(tracer.CallCount("glDeleteBuffers"), 2u);
    EXPECT_FALSE(eagl::gl2.IsBuffer(second));
    EXPECT_FALSE(eagl::gl2.IsBuffer(third));
}

TEST_P(DrawPathTest, MarkBuffersLostHoldsBothQueriesUntilTheNextUpload)
{
    GLES2VBO vbo(*device);
    const MeshData square = Square(0.5f);
    vbo.UpdateVertexData(PositionLayout(square));
    vbo.UpdateIndexData(IndexBufferData{square.indices.data(), 6});
    // Small static data may be held elsewhere than in a buffer, and losing buffers would then say
    // little, so this is checked first.
    ASSERT_TRUE(vbo.VerticesInBuffer());
    EXPECT_FALSE(vbo.IsVertexBufferLost());
    EXPECT_FALSE(vbo.IsIndexBufferLost());
    // The names are forgotten, not deleted (their context is gone); they are deleted here by hand.
    const GLuint names[2] = {vbo.GetVertexBufferName(0), vbo.GetIndexBufferName()};
    vbo.MarkBuffersLost();
    eagl::gl2.DeleteBuffers(2, names);
    // Asks twice, because a query that cleared the flag would pass the first time and fail the
    // second.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(vbo.IsVertexBufferLost()) << i;
        EXPECT_TRUE(vbo.IsIndexBufferLost()) << i;
    }
    // Vertices and indices recover separately: this upload clears only the vertex loss, and the
    // indices stay lost until they are sent too.
    vbo.UpdateVertexData(PositionLayout(square));
    EXPECT_FALSE(vbo.IsVertexBufferLost());
    EXPECT_TRUE(vbo.IsIndexBufferLost());
    vbo.UpdateIndexData(IndexBufferData{square.indices.data(), 6});
    EXPECT_FALSE(vbo.IsIndexBufferLost());
}

TEST_P(DrawPathTest, EightQuadIndicesDrawTwelveAndCountFourTriangles)
{
    // Two quads: the left and the right half of the centre square.
    MeshData quads{{-0.5f, -0.5f, 0, 0.0f, -0.5f, 0, 0.0f, 0.5f, 0, -0.5f, 0.5f, 0,
                    0.0f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.0f, 0.5f, 0},
                   {0, 1, 2, 3, 4, 5, 6, 7}};
    VBO* vbo = Upload(quads);
    ApplyColor({1.0f, 1.0f, 0.0f, 1.0f});
    // Taken before the draw, so the check below measures what this draw added.
    const int32_t trianglesBefore = device->GetFrameStats().triangles;
    {
        eagl::GLCallTracer tracer;
        // Each quad of indices a, b, c, d becomes two triangles of six indices, so 8 indices give
        // 2 x 6 = 12 and four triangles.
        Draw(*vbo, quads, kPrimitiveQuads);
        std::vector<std::string> draws;
        for (const std::string& call : tracer.CallTexts())
            if (call.rfind("glDrawElements(", 0) == 0)
                draws.push_back(call);
        ASSERT_EQ(draws.size(), 1u);
        // In GL's numbering 4 is GL_TRIANGLES and 5123 is GL_UNSIGNED_SHORT. The search ends at
        // the comma, so the index address, which may vary, is left out.
        EXPECT_EQ(draws[0].rfind("glDrawElements(4, 12, 5123,", 0), 0u) << draws[0];
    }
    EXPECT_EQ(device->GetFrameStats().triangles - trianglesBefore, 4);
    EXPECT_EQ(device->GetFrameStats().primitives, device->GetFrameStats().triangles);
    // The left quad covers columns 8 to 16 and the right one 16 to 24, so one read in each shows
    // that both were converted.
    ExpectPixelNear(Read(12, 16), {255, 255, 0, 255}, "left quad");
    ExpectPixelNear(Read(20, 16), {255, 255, 0, 255}, "right quad");
}

TEST_P(DrawPathTest, QuadConversionNeverReadsTheOwnersFreedIndices)
{
    MeshData quad{{-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0}, {}};
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    vbo->UpdateVertexData(PositionLayout(quad));
    {
        // On the heap, so the memory can really be given back before the draw, as a mesh does with
        // its own.
        auto owned = std::make_unique<uint16_t[]>(4);
        const uint16_t indices[4] = {0, 1, 2, 3};
        memcpy(owned.get(), indices, sizeof(indices));
        vbo->UpdateIndexData(IndexBufferData{owned.get(), 4});
        // A mesh frees its indices unless the buffer says it still reads them.
        if (!vbo->IsUsingSourceIndices())
        {
            // Overwrites the four indices with 65535 before they are freed, so a late read would
            // find useless indices and not, by luck, the old ones.
            memset(owned.get(), 0xff, 8);
            owned.reset();
        }
    }
    ApplyColor({1.0f, 0.0f, 1.0f, 1.0f});
    // Calls DrawVBO with an index count of 4, since the mesh's own index list is empty and Draw
    // would take its count of 0 from there.
    vbo->DrawVBO(*output.channels, 0, 4, kPrimitiveQuads, 0, 4);
    ExpectPixelNear(Read(16, 16), {255, 0, 255, 255}, "quad");
}

TEST_P(DrawPathTest, AbsentNormalsLeaveLocationTwoDisabled)
{
    const MeshData square = Square(0.5f);
    VBO* vbo = Upload(square);
    ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    // A copy, so that asking for normals here does not change the bindings the fixture's program
    // came with.
    VertexChannelBindings bindings = *output.channels;
    bindings.Bind(kShaderChannelNormal, 3);
    vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    // Starts at -1, which is neither GL_FALSE nor GL_TRUE, so a query that wrote nothing would not
    // pass for a disabled location.
    GLint enabled = -1;
    eagl::gl2.GetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    eagl::gl2.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    ExpectPixelNear(Read(16, 16), {255, 0, 0, 255}, "drawn without normals");
}

TEST_P(DrawPathTest, UnknownChannelFormatIsReportedAndStillDraws)
{
    MeshData square = Square(0.5f);
    VertexBufferData data = PositionLayout(square);
    // Changes only the format number; the bytes are still the float positions, and the upload
    // accepts them without being checked for it here.
    data.channels[kShaderChannelVertex].format = 7;
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(IndexBufferData{square.indices.data(), 6});
    ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    LogCapture capture;
    eagl::GLCallTracer tracer;
    Draw(*vbo, square);
    // The capture starts after the uploads, so the report comes from the draw. The second draw
    // raises the count to 2, so a set-up with an unknown format is not skipped as unchanged.
    EXPECT_EQ(capture.Count("Vertex channel has invalid type for GLES"), 1);
    EXPECT_EQ(tracer.CallCount("glDrawElements"), 1u);
    // An unchanged draw of the same mesh reports again.
    Draw(*vbo, square);
    EXPECT_EQ(capture.Count("Vertex channel has invalid type for GLES"), 2);
}

TEST_P(DrawPathTest, MappedDynamicStreamDrawsWhatWasWritten)
{
    const MeshData square = Square(0.5f);
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    // Set before the first upload, so that the data goes into storage meant for rewriting.
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(PositionLayout(square));
    vbo->UpdateIndexData(IndexBufferData{square.indices.data(), 6});
    ApplyColor({0.0f, 1.0f, 1.0f, 1.0f});
    // Over three frames the stream is rewritten each time: a small square, then one moved to the left.
    for (int frame = 0; frame < 3; ++frame)
    {
        VertexStreamMapping mapping;
        ASSERT_TRUE(vbo->MapVertexStream(mapping, 0)) << frame;
        EXPECT_EQ(mapping.vertexCount, 4u);
        EXPECT_EQ(mapping.stride, 12u);
        // Only the last frame is moved, by 8 pixels, which puts the square at columns 4 to 12. A
        // draw from an older frame's data would still show it at column 16.
        const float shift = frame == 2 ? -0.5f : 0.0f;
        const MeshData small = Square(0.25f);
        auto* out = static_cast<float*>(mapping.pointer);
        // Positions are x, y, z in turn, so i % 3 == 0 picks out the x values and leaves y and z
        // as they are.
        for (size_t i = 0; i < small.positions.size(); ++i)
            out[i] = small.positions[i] + (i % 3 == 0 ? shift : 0.0f);
        // Unmapping comes before the draw: GL does not allow drawing from a buffer that is still
        // mapped in the ordinary way.
        vbo->UnmapVertexStream(0);
        EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
        ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
        ApplyColor({0.0f, 1.0f, 1.0f, 1.0f});
        // The original square's indices and counts fit the rewritten data, because both squares
        // have four corners in the same order.
        Draw(*vbo, square);
        // Leaves before EndFrame, so the pixels below are read in the frame that drew them.
        if (frame == 2)
            break;
        device->EndFrame();
        device->BeginFrame();
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
    }
    ExpectPixelNear(Read(8, 16), {0, 255, 255, 255}, "moved square");
    ExpectPixelNear(Read(16, 16), {0, 0, 255, 255}, "old place");
}

TEST_P(DrawPathTest, ContextRestoreRebuildsBuffersThatDrawAgain)
{
    const MeshData square = Square(0.5f);
    VBO* vbo = Upload(square);
    // Rebuilds the device's resources in the context that is still there, so the test needs no
    // real loss of a context.
    device->RecreateResources();
    // The 2.0 device marks buffers lost and the owner sends its data again; the 3.0 device rebuilds them.
    EXPECT_EQ(vbo->IsVertexBufferLost(), !IsES3());
    EXPECT_EQ(vbo->IsIndexBufferLost(), !IsES3());
    if (vbo->IsVertexBufferLost() || vbo->IsIndexBufferLost())
    {
        vbo->UpdateVertexData(PositionLayout(square));
        vbo->UpdateIndexData(IndexBufferData{square.indices.data(), 6});
    }
    // The state is set again with newly made objects after the restore, so the draw does not
    // depend on what was set before it.
    device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
    device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
    device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
    device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    ApplyColor({1.0f, 0.5f, 0.0f, 1.0f});
    Draw(*vbo, square);
    ExpectPixelNear(Read(16, 16), {255, 128, 0, 255}, "after the restore");
}

TEST_P(DrawPathTest, PooledBuffersLeaveWithTheDeviceThatMadeThem)
{
    if (!IsES3())
        GTEST_SKIP() << "the pool belongs to the 3.0 device";
    const MeshData square = Square(0.5f);
    VBO* vbo = Upload(square);
    Draw(*vbo, square);
    // The cast holds only on the 3.0 device, hence the skip above. The name is read now because
    // the buffer object is deleted two lines below.
    const uint32_t name = static_cast<GLES3VBO*>(vbo)->GetStreamBuffer(0)->GetName();
    // The test deletes the buffer itself, so TearDown must not find it in the list.
    vbos.clear();
    device->DeleteVBO(vbo);
    DataBufferPool& pool = DataBufferPool::Get();
    // Deleting the mesh's buffer hands its storage to the pool. Whether it is still in flight or
    // already free, the sum is above 0 and GL still knows the name.
    EXPECT_GT(pool.GetInFlightCount() + pool.GetFreeCount(kDataBufferStaticVertex), 0u);
    EXPECT_TRUE(eagl::gl2.IsBuffer(name));
    // The program has to go while its device exists, and the null pointer tells TearDown that this
    // is done.
    device->DestroyGpuProgram(program);
    program = nullptr;
    device.reset();
    EXPECT_EQ(pool.GetInFlightCount(), 0u);
    for (int32_t kind = 0; kind < kDataBufferKindCount; ++kind)
        EXPECT_EQ(pool.GetFreeCount(kind), 0u) << kind;
    // The fixture's context is still current here, so GL can be asked whether the name was really
    // deleted.
    EXPECT_FALSE(eagl::gl2.IsBuffer(name)) << "deleted while its context was current";
}

TEST_P(DrawPathTest, EachFramesDrawMarksTheBuffersItReadsInUse)
{
    if (!IsES3())
        GTEST_SKIP() << "the pool belongs to the 3.0 device";
    DataBufferPool& pool = DataBufferPool::Get();
    // Past frame 1, so that a buffer never drawn (used in frame 0) is not in use.
    pool.EndFrame();
    pool.EndFrame();
    MeshData square = Square(0.5f);
    // 1440 bytes of positions; the added vertices are zeros and no index refers to them.
    square.positions.resize(120 * 3);
    VBO* vbo = device->CreateVBO();
    vbos.push_back(vbo);
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(PositionLayout(square));
    vbo->UpdateIndexData(IndexBufferData{square.indices.data(), static_cast<int32_t>(square.indices.size())});
    const auto& gles3 = *static_cast<GLES3VBO*>(vbo);
    ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    // A buffer counts as marked when its frame of last use is the pool's present frame, for
    // vertices and indices alike. The buffers are looked up again on every call, since an upload
    // can replace them.
    const auto expectMarked = [&](const char* when) {
        ASSERT_NE(gles3.GetStreamBuffer(0), nullptr) << when;
        ASSERT_NE(gles3.GetIndexBuffer(), nullptr) << when;
        EXPECT_EQ(gles3.GetStreamBuffer(0)->GetFrameUsed(), pool.GetFrame()) << when;
        EXPECT_EQ(gles3.GetIndexBuffer()->GetFrameUsed(), pool.GetFrame()) << when;
        EXPECT_TRUE(gles3.GetStreamBuffer(0)->IsInUseByGPU()) << when;
    };

    Draw(*vbo, square);
    // The second draw finds everything already bound; the mark must hold whether or not a draw had
    // to bind.
    Draw(*vbo, square);
    expectMarked("the first frame");
    // Ends frames on the pool alone and not on the device, so nothing else changes between the
    // draws. After two of them, the vertex buffer no longer counts as in use.
    pool.EndFrame();
    pool.EndFrame();
    EXPECT_FALSE(gles3.GetStreamBuffer(0)->IsInUseByGPU());
    // Nothing was uploaded or switched since the last draw, so a mark set only together with a
    // bind would be missing here.
    Draw(*vbo, square);
    expectMarked("two frames later");

    // New buffers taken within the frame, after a draw of the old ones, are marked by the next draw.
    const DataBufferGLES30* oldIndices = gles3.GetIndexBuffer();
    const DataBufferGLES30* oldVertices = gles3.GetStreamBuffer(0);
    // The old buffers were drawn in this very frame, so the new data must go into others instead
    // of overwriting what the GPU may still read.
    vbo->UpdateIndexData(IndexBufferData{square.indices.data(), static_cast<int32_t>(square.indices.size())});
    vbo->UpdateVertexData(PositionLayout(square));
    ASSERT_NE(gles3.GetIndexBuffer(), oldIndices) << "the old one is in use";
    ASSERT_NE(gles3.GetStreamBuffer(0), oldVertices) << "the old one is in use";
    EXPECT_FALSE(gles3.GetIndexBuffer()->IsInUseByGPU());
    Draw(*vbo, square);
    expectMarked("new buffers in the same frame");
}

// [SECTION] COMMIT

TEST_P(DrawPathTest, SetViewMatrixResetsTheWorld)
{
    // A world matrix far from identity, so that the reset by SetViewMatrix below cannot be missed.
    device->SetWorldMatrix(Translation(3.0f, 4.0f));
    const Matrix4x4f view = Translation(-1.0f, 0.0f);
    device->SetViewMatrix(view);
    EXPECT_TRUE(device->GetWorldMatrix().IsIdentity(1e-6f));
    const Matrix4x4f& modelView = device->GetWorldViewMatrix();
    // Compared exactly: with the world back at identity the product is the view itself, without
    // rounding.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(modelView[i], view[i]) << i;
    EXPECT_EQ(device->TransformDirtyMask() & 3u, 0u);
}

// The program's matrix after each draw is the projection (as flipped) times the view times the world, to the
// bit: through a projection flip, a view change alone and a world change alone. The flip is seen in pixels too.
TEST_P(DrawPathTest, UploadedMVPIsProjectionTimesViewTimesWorldToTheBit)
{
    const MeshData square = Square(0.25f);
    VBO* vbo = Upload(square);
    ApplyColor({1.0f, 0.0f, 0.0f, 1.0f});
    Matrix4x4f projection;
    // The values lie column by column, with the translation in elements 12 to 14. The small
    // off-diagonal entries here and in the view and world make a wrong order of multiplication
    // give different numbers.
    const float projectionValues[16] = {0.9f, 0.05f, 0, 0, -0.1f, 0.8f, 0, 0, 0, 0, -1.02f, -1, 0.03f, -0.07f, -0.2f, 1};
    projection.FromFloats(projectionValues);
    Matrix4x4f view = Translation(-0.3f, 0.15f);
    view[1] = 0.2f;
    view[4] = -0.2f;
    Matrix4x4f world = Translation(0.25f, 0.4f);
    world[0] = 1.3f;

    struct Step
    {
        const char* what;
        bool flipped;
        Matrix4x4f view;
        Matrix4x4f world;
    };
    Matrix4x4f otherView = view;
    otherView[12] = 0.45f;
    // Each step changes one thing against the step before, so a matrix that is not recomputed for
    // that change fails at the step that names it.
    const Step steps[] = {
        {"first draw", false, view, world},
        {"projection flipped", true, view, world},
        {"only the view changed", true, otherView, world},
        {"only the world changed", true, otherView, Translation(-0.6f, 0.1f)},
    };
    device->SetProjectionMatrix(projection);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        device->SetProjectionFlipped(step.flipped);
        // The order counts: setting the view resets the world, so the world must be set after it.
        device->SetViewMatrix(step.view);
        device->SetWorldMatrix(step.world);
        Draw(*vbo, square);
        Matrix4x4f used = projection;
        if (step.flipped)
        {
            // The flip negates elements 5 and 13, here 0.8 to -0.8 and -0.07 to 0.07. The 0.05 in
            // element 1 is expected to stay.
            used[5] = -used[5];
            used[13] = -used[13];
        }
        Matrix4x4f modelView;
        // View and world are multiplied first and the projection after. Floating-point products
        // depend on the grouping, so only the device's own order gives equal bits.
        MultiplyMatrix4x4(step.view, step.world, modelView);
        Matrix4x4f expected;
        MultiplyMatrix4x4(used, modelView, expected);
        const GLuint glProgram = static_cast<GLuint>(device->StateCache().currentProgram);
        const GLint location = eagl::gl2.GetUniformLocation(glProgram, "glstate_matrix_mvp");
        ASSERT_GE(location, 0);
        float uploaded[16] = {};
        // Reads the value back from the GL program, so what is checked is what the draw really
        // used and not the device's own copy.
        eagl::gl2.GetUniformfv(glProgram, location, uploaded);
        // Stricter than comparing floats: 0.0 and -0.0 count as different here.
        EXPECT_EQ(memcmp(uploaded, expected.m_Data, sizeof(uploaded)), 0)
            << ::testing::PrintToString(std::vector<float>(uploaded, uploaded + 16));
    }

    // A square above the middle; flipped, it is drawn below it. The flip turns the projection set before it.
    const Matrix4x4f identity;
    device->SetProjectionFlipped(false);
    Pixel above[2];
    Pixel below[2];
    // The world lifts the square to rows 20 to 28, so it is found at row 24 unflipped and at row 8
    // flipped, which swaps the two readings between the rounds.
    for (int flipped = 0; flipped < 2; ++flipped)
    {
        ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
        device->SetProjectionMatrix(identity);
        device->SetProjectionFlipped(flipped == 1);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(Translation(0.0f, 0.5f));
        Draw(*vbo, square);
        above[flipped] = Read(16, 24);
        below[flipped] = Read(16, 8);
    }
    EXPECT_NE(above[0], below[0]);
    EXPECT_EQ(above[0], below[1]);
    EXPECT_EQ(below[0], above[1]);
}

// The frame's draw time adds the time spent inside each GL draw: more than nothing, never more than the time the
// whole sequence of draws took.
TEST_P(DrawPathTest, DrawTimeAddsTheTimeInsideEachDrawCall)
{
    const MeshData square = Square(0.25f);
    // The first draw, with its set-up, lies before the measured stretch.
    VBO* vbo = UploadAndDraw(square, {1.0f, 0.0f, 0.0f, 1.0f});
    // A reference into the device, so the numbers read after the loop are the current ones; the
    // two values copied below are the starting point.
    const GfxDeviceStats& stats = device->GetFrameStats();
    const uint64_t before = stats.drawTicks;
    const int32_t callsBefore = stats.drawCalls;
    const uint64_t start = DrawClock::MonotonicNanoseconds();
    for (int i = 0; i < 20; ++i)
    {
        device->SetWorldMatrix(Translation(0.01f * static_cast<float>(i), 0.0f));
        Draw(*vbo, square);
    }
    const uint64_t elapsed = DrawClock::MonotonicNanoseconds() - start;
    const uint64_t added = stats.drawTicks - before;
    EXPECT_EQ(stats.drawCalls - callsBefore, 20);
    EXPECT_GT(added, 0u);
    // The margin of 0.1 % plus 1000 absorbs rounding between the two measures: 1,000,000 elapsed
    // allows at most 1,002,000 added.
    EXPECT_LE(static_cast<double>(added), static_cast<double>(elapsed) * 1.001 + 1000.0);
}

TEST_P(DrawPathTest, LinearFogWithStartAtEndUploadsOnlyTheDensityTerms)
{
    GfxFogParams fog;
    fog.mode = 1;
    // The linear terms divide by end minus start, which is 0 here. They must come out as plain
    // zeros and not as infinities.
    fog.start = fog.end = 5.0f;
    fog.density = 0.5f;
    fog.color[0] = 0.25f;
    device->EnableFog(fog);
    // The fog terms are looked up after this call, which does the work a draw would do first, so
    // no mesh is needed.
    device->BeforeDrawCall();
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_glesFogParams", index));
    const float* params = device->GetBuiltinParamValues().Vector(index);
    EXPECT_FLOAT_EQ(params[0], 1.2011224f * 0.5f);
    EXPECT_FLOAT_EQ(params[1], 1.442695f * 0.5f);
    EXPECT_EQ(params[2], 0.0f);
    EXPECT_EQ(params[3], 0.0f);

    // With start 5 and end 15 the distance is 10, so the terms are -1 / 10 = -0.1 and 15 / 10 =
    // 1.5.
    fog.end = 15.0f;
    device->EnableFog(fog);
    device->BeforeDrawCall();
    EXPECT_FLOAT_EQ(params[2], -0.1f);
    EXPECT_FLOAT_EQ(params[3], 1.5f);
    device->DisableFog();
    EXPECT_EQ(device->GetFogParams().density, 0.0f);
}

TEST_P(DrawPathTest, MaterialShininessIsScaledAndClamped)
{
    const struct
    {
        float given;
        // The given value times 128, kept within 0 to 128: 0.5 gives 64, 1.5 would give 192 and
        // stops at 128, and -0.2 stops at 0.
        float stored;
    } cases[] = {{1.5f, 128.0f}, {-0.2f, 0.0f}, {0.5f, 64.0f}};
    // The alpha of 0.5 is what lets the checks after the loop tell a stored alpha from one forced
    // to 1.
    const ColorRGBAf color{0.2f, 0.4f, 0.6f, 0.5f};
    for (const auto& c : cases)
    {
        device->SetMaterial(color, color, color, color, c.given);
        EXPECT_EQ(device->FixedFunctionState().shininess, c.stored) << c.given;
    }
    // The 3.0 device stores ambient, specular and emission opaque; diffuse keeps its alpha everywhere.
    EXPECT_EQ(device->FixedFunctionState().ambient[3], IsES3() ? 1.0f : 0.5f);
    EXPECT_EQ(device->FixedFunctionState().diffuse[3], 0.5f);
}

TEST_P(DrawPathTest, LightsAboveThreeChangeNothing)
{
    GfxLight light;
    light.type = kGfxLightDirectional;
    light.color[0] = 1.0f;
    light.position[2] = 1.0f;
    // Copies and not references, so they still hold the old values when compared after the call.
    const BuiltinShaderParamValues before = device->GetBuiltinParamValues();
    const GLESFixedFunctionState state = device->FixedFunctionState();
    // Index 4 lies past the last light, 3, and must be ignored as a whole: neither the shader
    // values nor the light types may change.
    device->SetLight(4, light);
    EXPECT_EQ(memcmp(&before, &device->GetBuiltinParamValues(), sizeof(before)), 0);
    EXPECT_EQ(memcmp(state.lightTypes, device->FixedFunctionState().lightTypes, sizeof(state.lightTypes)), 0);

    device->SetLight(1, light);
    EXPECT_EQ(device->FixedFunctionState().lightTypes[1], kGfxLightDirectional);
    EXPECT_EQ(device->GetBuiltinParamValues().Vector(kBuiltinVectorLightColor0 + 1)[0], 1.0f);
    // Switches off light 1 and those after it, leaving a count of 1. The light's colour goes to
    // zero, so it adds nothing, while its position is left as it was.
    device->DisableLights(1);
    EXPECT_EQ(device->FixedFunctionState().lightCount, 1);
    EXPECT_EQ(device->GetBuiltinParamValues().Vector(kBuiltinVectorLightColor0 + 1)[0], 0.0f);
    EXPECT_EQ(device->GetBuiltinParamValues().Vector(kBuiltinVectorLightPosition0 + 1)[2], 1.0f);
}

TEST_P(DrawPathTest, PerDrawPropertiesServeOneDraw)
{
    const MeshData square = Square(0.5f);
    VBO* vbo = Upload(square);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The offset counts floats into the block's values: this record takes floats 0 to 3, the whole
    // of red.
    const MaterialPropertyRecord record{
        .nameIndex = InternForTest("_Color"), .rows = 1, .columns = 4, .valueOffset = 0};

    ApplyColor({0.0f, 1.0f, 0.0f, 1.0f});
    // The view points at the record and the values of this test and says how many there are, one
    // record and four floats. It is set after ApplyColor, because the property has to win over the
    // pass's colour.
    device->SetMaterialProperties(MaterialPropertyBlockView{&record, 1, red, 4});
    Draw(*vbo, square);
    ExpectPixelNear(Read(16, 16), {255, 0, 0, 255}, "with the property");
    // The draw has used the block up: with no names or values left, nothing can reach the draw
    // after it.
    EXPECT_EQ(device->GetMaterialPropertyNames().Size(), 0u);
    EXPECT_EQ(device->GetMaterialPropertyValues().Size(), 0u);

    // The material's own colour comes back with the next pass, though the program last held the property's.
    ApplyColor({0.0f, 1.0f, 0.0f, 1.0f});
    Draw(*vbo, square);
    ExpectPixelNear(Read(16, 16), {0, 255, 0, 255}, "the next draw");

    // A record whose values lie past the block is skipped.
    const MaterialPropertyRecord outside{
        .nameIndex = InternForTest("_Color"), .rows = 1, .columns = 4, .valueOffset = 2};
    device->SetMaterialProperties(MaterialPropertyBlockView{&outside, 1, red, 4});
    Draw(*vbo, square);
    ExpectPixelNear(Read(16, 16), {0, 255, 0, 255}, "a record past its values");
}

TEST_P(DrawPathTest, PerDrawTextureBindsOverThePassTextureForOneDraw)
{
    // A program that samples "_MainTex" at its centre, so a 1x1 texture colours the whole quad.
    const std::string text = IsES3() ? "!!GLES3#version 300 es\n"
                                       "#ifdef VERTEX\n"
                                       "in vec4 _glesVertex;\n"
                                       "uniform mat4 glstate_matrix_mvp;\n"
                                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "uniform sampler2D _MainTex;\n"
                                       "out vec4 fragColor;\n"
                                       "void main() { fragColor = texture(_MainTex, vec2(0.5)); }\n"
                                       "#endif\n"
                                     : "!!GLES\n"
                                       "#ifdef VERTEX\n"
                                       "attribute vec4 _glesVertex;\n"
                                       "uniform mat4 glstate_matrix_mvp;\n"
                                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "uniform sampler2D _MainTex;\n"
                                       "void main() { gl_FragColor = texture2D(_MainTex, vec2(0.5)); }\n"
                                       "#endif\n";
    CreateGpuProgramOutput sampled;
    SetLoadingShaderName("Test/Sampled");
    GpuProgram* sampler = device->CreateGpuProgram(text, sampled);
    SetLoadingShaderName(std::string());
    ASSERT_NE(sampler, nullptr);
    ASSERT_TRUE(sampler->IsSupported());
    // Gives the texture and sampler units the program samples "_MainTex" from, which the pass
    // binds to below.
    const GpuProgramTextureParam* slot = sampled.params->FindTextureParam(InternForTest("_MainTex"), 2);
    ASSERT_NE(slot, nullptr);

    // The upload points at the lambda's own parameter, which lives until the lambda returns, and
    // the upload is done by then.
    auto texel = [&](std::array<uint8_t, 4> rgba) {
        const GpuTextureId id = device->CreateTextureID();
        GfxTextureUpload upload;
        upload.data = rgba.data();
        upload.dataSizeBytes = 4;
        upload.width = 1;
        upload.height = 1;
        upload.format = kTexFormatRGBA32;
        upload.mipCount = 1;
        device->UploadTexture2D(id, 2, upload);
        device->SetTextureParams(id, 2, 0, 1, 1, false);
        return id;
    };
    const GpuTextureId passTexture = texel({255, 255, 255, 255});
    const GpuTextureId ownTexture = texel({255, 0, 0, 255});

    // The pass binds its program and texture as a material does; the block then names the renderer's own.
    const std::vector<uint8_t> noValues(4096, 0);
    // Run before every draw, so each one starts from the white pass texture and only a property
    // block can turn the result red.
    auto applyPass = [&] {
        const void* channels[kShaderStageCount] = {};
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[1] = sampler;
        params[1] = sampled.params.get();
        buffers[1] = noValues.data();
        device->SetShadersThreadable(channels, programs, params, buffers);
        device->SetTexture(kShaderStageFragment, slot->textureUnit, slot->samplerUnit, passTexture, 2, 0.0f);
    };
    float idBits = 0.0f;
    // The values of a block are floats, so the texture id travels as raw bits. Converting the
    // number instead would change the bits and name another texture.
    memcpy(&idBits, &ownTexture.value, sizeof(idBits));
    // The texture dimension marks this as a texture record, whose single value is the id and not a
    // number for a uniform.
    const MaterialPropertyRecord record{
        .nameIndex = InternForTest("_MainTex"), .rows = 1, .columns = 1, .textureDimension = 2, .valueOffset = 0};

    const MeshData square = Square(0.5f);
    VBO* vbo = Upload(square);
    applyPass();
    device->SetMaterialProperties(MaterialPropertyBlockView{&record, 1, &idBits, 1});
    // Draws with the sampling program's own bindings; the fixture's Draw would use those of the
    // colour program.
    vbo->DrawVBO(*sampled.channels, 0, static_cast<uint32_t>(square.indices.size()), kPrimitiveTriangles, 0, 4);
    ExpectPixelNear(Read(16, 16), {255, 0, 0, 255}, "the block's texture");

    applyPass();
    vbo->DrawVBO(*sampled.channels, 0, static_cast<uint32_t>(square.indices.size()), kPrimitiveTriangles, 0, 4);
    ExpectPixelNear(Read(16, 16), {255, 255, 255, 255}, "the pass's texture on the next draw");

    // A texture record for a name the program does not sample binds nothing.
    const MaterialPropertyRecord other{
        .nameIndex = InternForTest("_DetailTex"), .rows = 1, .columns = 1, .textureDimension = 2, .valueOffset = 0};
    applyPass();
    device->SetMaterialProperties(MaterialPropertyBlockView{&other, 1, &idBits, 1});
    vbo->DrawVBO(*sampled.channels, 0, static_cast<uint32_t>(square.indices.size()), kPrimitiveTriangles, 0, 4);
    ExpectPixelNear(Read(16, 16), {255, 255, 255, 255}, "an unsampled name");

    // Made by this test and unknown to the fixture, so they are deleted here; the device is still
    // alive at this point.
    device->DeleteTexture(passTexture);
    device->DeleteTexture(ownTexture);
    device->DestroyGpuProgram(sampler);
}

// Without a name function the tests are numbered /0 and /1. The API names contain spaces and dots,
// which GoogleTest does not allow in a test name; PrintTo shows them beside the number.
INSTANTIATE_TEST_SUITE_P(APIs, DrawPathTest, ::testing::ValuesIn(kAPICases));

// [SECTION] POOL

// The pool on a 3.0 context; each test has a pool of its own, so frames start at 0.
class DataBufferPoolTest : public ::testing::Test
{
protected:
    // A context is all the pool needs; no device is created.
    void SetUp() override
    {
        context = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
    }
    void TearDown() override
    {
        // The pool goes first, since deleting its GL buffers needs the context to be current.
        pool.reset();
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
    }
    // Steps through every frame in between, so trims that fall on the way happen too. A frame
    // already reached ends no further frame.
    void AdvanceTo(uint32_t frame)
    {
        while (pool->GetFrame() < frame)
            pool->EndFrame();
    }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<DataBufferPool> pool = std::make_unique<DataBufferPool>();
};

TEST_F(DataBufferPoolTest, ReuseTakesBuffersBelowTwiceTheRequest)
{
    // For a request of 1000 a free buffer serves from 1000 up to 1999: 999 is too small, and 2000
    // is twice the request and would waste too much.
    const struct
    {
        int32_t freeSize;
        bool reused;
    } cases[] = {{1999, true}, {2000, false}, {999, false}, {1000, true}};
    for (const auto& c : cases)
    {
        // A pool for each case, so that a buffer left over from an earlier size cannot answer the
        // request.
        DataBufferPool local;
        DataBufferGLES30* free = local.Acquire(c.freeSize, kDataBufferStaticVertex);
        free->Reserve(c.freeSize);
        // Two frames pass before the release because a buffer never used counts as used in frame
        // 0. After them it goes straight to the free list, as the assertion below checks.
        local.EndFrame();
        local.EndFrame();
        free->Release();
        ASSERT_TRUE(local.IsFree(free)) << c.freeSize;
        DataBufferGLES30* taken = local.Acquire(1000, kDataBufferStaticVertex);
        EXPECT_EQ(taken == free, c.reused) << c.freeSize;
        EXPECT_FALSE(local.IsFree(taken));
        if (taken == free)
        {
            // A reused buffer keeps its full size: 1999 bytes stay 1999 although 1000 were asked
            // for.
            EXPECT_EQ(taken->GetSize(), c.freeSize);
        }
        taken->Release();
        // Another kind never serves the request.
        DataBufferGLES30* other = local.Acquire(1000, kDataBufferStaticIndex);
        EXPECT_NE(other, free);
        other->Release();
    }
}

TEST_F(DataBufferPoolTest, BufferReleasedInItsUseFrameIsFreeAfterTheSecondEndFrame)
{
    DataBufferGLES30* buffer = pool->Acquire(64, kDataBufferDynamicVertex);
    // A null pointer gives the buffer its 64 bytes of storage without filling them.
    buffer->Upload(64, nullptr);
    // Marks the use in frame 0, so the release that follows puts the buffer in flight and not on
    // the free list.
    buffer->MarkUsed();
    buffer->Release();
    EXPECT_EQ(pool->GetInFlightCount(), 1u);
    DataBufferGLES30* other = pool->Acquire(64, kDataBufferDynamicVertex);
    EXPECT_NE(other, buffer) << "held back while the GPU may read it";
    other->Release();
    // One frame end is not enough, as the GPU may still be reading; a use in frame 0 makes the
    // buffer free at frame 2.
    pool->EndFrame();
    EXPECT_FALSE(pool->IsFree(buffer));
    pool->EndFrame();
    EXPECT_TRUE(pool->IsFree(buffer));
    EXPECT_EQ(pool->GetInFlightCount(), 0u);
    EXPECT_EQ(pool->Acquire(64, kDataBufferDynamicVertex), buffer);
    buffer->Release();
}

TEST_F(DataBufferPoolTest, TrimDeletesBySizeAndIdleFrames)
{
    DataBufferGLES30* small = pool->Acquire(6000, kDataBufferStaticVertex);
    small->Reserve(6000);
    DataBufferGLES30* large = pool->Acquire(300000, kDataBufferStaticVertex);
    large->Reserve(300000);
    // The names are read now, because a trim deletes the buffer and only GL can then be asked
    // about it.
    const GLuint smallName = small->GetName();
    const GLuint largeName = large->GetName();
    // Both are last used in frame 0, so their idle time equals the pool's frame number in the
    // checks below.
    small->MarkUsed();
    large->MarkUsed();
    small->Release();
    large->Release();
    // Size adds to the idle frames: 300000 bytes count as 50 and 6000 as 1, and at 59 a buffer
    // goes. The large one reaches 60 at frame 10, while the small one has 51 at frame 50 and goes
    // at frame 60.
    AdvanceTo(10);
    EXPECT_FALSE(eagl::gl2.IsBuffer(largeName)) << "10 + 50 >= 59: a large buffer goes at the first trim";
    EXPECT_EQ(pool->GetFreeCount(kDataBufferStaticVertex), 1u);
    AdvanceTo(20);
    EXPECT_TRUE(pool->IsFree(small)) << "20 + 1 < 59";
    AdvanceTo(50);
    EXPECT_TRUE(eagl::gl2.IsBuffer(smallName));
    AdvanceTo(60);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferStaticVertex), 0u) << "60 + 1 >= 59";
    EXPECT_FALSE(eagl::gl2.IsBuffer(smallName));
}

TEST_F(DataBufferPoolTest, UnknownKindIsReportedWorksAndIsDeletedOnRelease)
{
    LogCapture capture;
    // Kind 9 has neither a binding nor a usage of its own, hence two reports; the buffer then
    // works on the copy-write target.
    DataBufferGLES30* buffer = pool->Acquire(16, 9);
    EXPECT_EQ(capture.Count("ERROR: Invalid DataBufferGLES30 binding: 9"), 1);
    EXPECT_EQ(capture.Count("ERROR: Invalid DataBufferGLES30 usage: 9"), 1);
    EXPECT_EQ(buffer->GetTarget(), static_cast<uint32_t>(GL_COPY_WRITE_BUFFER));
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    buffer->Upload(16, bytes);
    const auto* mapped = static_cast<const uint8_t*>(buffer->Map(0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(memcmp(mapped, bytes, 16), 0);
    buffer->Unmap();
    const GLuint name = buffer->GetName();
    buffer->Release();
    // A buffer of an unknown kind has no free list to go to, so its release deletes it at once and
    // leaves nothing in flight.
    EXPECT_FALSE(eagl::gl2.IsBuffer(name));
    EXPECT_EQ(pool->GetInFlightCount(), 0u);
}

TEST_F(DataBufferPoolTest, UpdateWithoutStorageOfTheWholeBufferIsOneUpload)
{
    DataBufferGLES30* buffer = pool->Acquire(8, kDataBufferStaticIndex);
    const uint8_t bytes[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    {
        eagl::GLCallTracer tracer;
        // Covers all 8 bytes of a buffer that has no storage yet, so the data can go in with the
        // call that creates the storage.
        buffer->Update(0, 8, bytes);
        EXPECT_EQ(tracer.CallCount("glBufferData"), 1u);
        EXPECT_EQ(tracer.CallCount("glBufferSubData"), 0u);
        // Every operation leaves the target unbound.
        const std::vector<std::string> calls = tracer.CallTexts();
        ASSERT_FALSE(calls.empty());
        // 34963 is GL_ELEMENT_ARRAY_BUFFER, the target of an index buffer, and 0 unbinds it.
        EXPECT_EQ(calls.back(), "glBindBuffer(34963, 0)");
    }
    {
        eagl::GLCallTracer tracer;
        // Writes two bytes at offset 2, taken from the start of the source: 9 and 8 replace 7 and
        // 6. Storage exists by now, so only that part is sent.
        buffer->Update(2, 2, bytes);
        EXPECT_EQ(tracer.CallCount("glBufferData"), 0u);
        EXPECT_EQ(tracer.CallCount("glBufferSubData"), 1u);
    }
    const auto* mapped = static_cast<const uint8_t*>(buffer->Map(0, 8, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    const uint8_t expected[8] = {9, 8, 9, 8, 5, 4, 3, 2};
    EXPECT_EQ(memcmp(mapped, expected, 8), 0);
    // Unmapped before the release, so the pool does not get a buffer that is still mapped.
    buffer->Unmap();
    buffer->Release();
}
} // namespace
