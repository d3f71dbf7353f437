// Pixel tests of meshes on Mesa: geometry set through the mesh's setters, drawn from its shared buffer on both
// OpenGL ES devices with a vertex-colour program, and moved with exactly one vertex upload; a mesh of half-precision
// uvs drawn against its float twin.
#include "render/Mesh.h"

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/ThreadID.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLES2Functions.h"
#include "object/ClassRegistry.h"
#include "render/RenderClasses.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "core/Vector2.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Gives each property name a stable index. Built-in parameter names get their tagged value from
// FindBuiltinParamTag, other names the number of entries already in the map.
int32_t InternForMeshTest(const char* name)
{
    // Static, so a name keeps its index across the tests of both devices.
    static std::map<std::string, int32_t> names;
    const auto found = names.find(name);
    if (found != names.end())
        return found->second;
    uint32_t tagged = 0;
    // The size is read before the new entry goes in. If a built-in name is first, the next plain
    // name gets 1, so plain indices can skip numbers but do not repeat, since the map only grows.
    const int32_t index = FindBuiltinParamTag(name, tagged) ? static_cast<int32_t>(tagged)
                                                            : static_cast<int32_t>(names.size());
    names.emplace(name, index);
    return index;
}

// One row ties together the context's API, the renderer expected for it, the number handed to
// SelectGfxDeviceAndCreate and a program in the matching dialect. The fields have to agree, since
// the fixture uses them separately.
struct MeshAPICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
    const char* text;   // the vertex-colour program in the API's dialect
};

// Both stages share one text, split by the VERTEX and FRAGMENT blocks. In the ES 3.0 row the
// #version directive follows the marker on the same line because GLSL ES wants it ahead of
// everything else; that dialect also needs in and out and a declared fragment output.
const MeshAPICase kMeshAPICases[] = {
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
     "#endif\n"},
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// MeshAPICase. Without it, failures would print the parameter as raw bytes.
void PrintTo(const MeshAPICase& c, std::ostream* out)
{
    *out << c.name;
}

// Clip space runs from -1 to 1, so one clip unit is 16 pixels here and a clip coordinate c lands
// at pixel (c + 1) * 16. The probe positions in the tests follow from this and have to be worked
// out again if the size changes.
constexpr int kTargetSize = 32;
constexpr uint32_t kPositionAndColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

using Pixel = std::array<uint8_t, 4>;

// Allows each channel to be off by 2, enough for rounding between the shader's floats and the
// 8-bit target. The channel number in the message tells which comparison failed.
void ExpectPixelNear(const Pixel& pixel, std::array<int, 4> expected, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << where << ", channel " << i;
}

// Runs each test once per row of kMeshAPICases on a real context and device. SetUp leaves a blue
// target, identity matrices and the vertex-colour program; a test body creates the mesh, and
// TearDown destroys it with the rest even when the body stopped early.
class MeshPixelTest : public ::testing::TestWithParam<MeshAPICase>
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        HandOverRenderClassCallbacks();
        RegisterAllClassCallbacks();
        InitializeClasses();
        SetPropertyNameInterner(&InternForMeshTest);
        RegisterGLESDevices();
        // The context has to be current before the device is created, because GL calls act on the
        // current context.
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            // The capture is scoped to device selection, so log lines from then on reach the
            // normal log again.
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // The fixture takes ownership of the main device here. TearDown destroys it through this
        // pointer and then clears the global one, so nothing is left pointing at a deleted device.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        MakeBackBuffer();
        // The name is set just around the creation of the program and cleared afterwards, so later
        // programs are not created under it.
        SetLoadingShaderName("Test/MeshVertexColor");
        program = device->CreateGpuProgram(GetParam().text, output);
        SetLoadingShaderName(std::string());
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported());
        ASSERT_NE(output.channels, nullptr);
        device->BeginFrame();
        // Opaque blue is the background the tests compare with: a pixel that reads {0, 0, 255,
        // 255} was not covered by a mesh.
        const float blue[] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearAll, blue, 1.0f, 0);
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
        // With all three matrices identity, the vertex positions of the tests are clip-space
        // coordinates.
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
    }
    // Goes backwards through what SetUp made. Program and surfaces are destroyed while the device
    // exists, the device while its context is current, and the class system last, after the mesh
    // object is gone. The null checks matter because TearDown also runs after an ASSERT has ended
    // SetUp early.
    void TearDown() override
    {
        // The mesh gives its buffer back to the device that made it.
        if (mesh != nullptr)
        {
            // Releases the buffer before the object is deleted, while the device is still there to
            // take it.
            mesh->FreeMainThreadResources();
            DeleteObjectNow(mesh);
        }
        mesh = nullptr;
        if (device != nullptr && program != nullptr)
            device->DestroyGpuProgram(program);
        program = nullptr;
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
        CleanupClasses();
        CleanupObjectSystem();
    }

    void MakeBackBuffer()
    {
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
    }

    // Binds the program as a material pass does: the matrices identity, nothing else to set.
    void ApplyProgram(GpuProgram* drawProgram, const CreateGpuProgramOutput& drawOutput)
    {
        // The values live in a member so that the pointer handed to the device stays valid after
        // this method returns, until the next call refills the vector.
        values.clear();
        for (const GpuProgramValueParam& param : drawOutput.params->GetValueParams())
        {
            // The buffer has no names or offsets: values follow one another in the order of
            // GetValueParams. A one-row parameter takes 16 zero bytes, the size of four floats.
            if (param.rows == 1)
            {
                values.insert(values.end(), 16, 0);
                continue;
            }
            // A matrix is stored as a 4-byte element count followed by its 16 floats, 68 bytes in
            // all. Leaving out the count would shift every value behind it.
            const int32_t count = 16;
            const Matrix4x4f identity;
            const auto* countBytes = reinterpret_cast<const uint8_t*>(&count);
            const auto* matrixBytes = reinterpret_cast<const uint8_t*>(identity.m_Data);
            values.insert(values.end(), countBytes, countBytes + 4);
            values.insert(values.end(), matrixBytes, matrixBytes + 64);
        }
        // The four arrays are indexed by shader stage, and the empty braces null every slot.
        // Program, parameters and values all go into slot 1, since they have to describe the same
        // stage.
        const void* channels[kShaderStageCount] = {};
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[1] = drawProgram;
        params[1] = drawOutput.params.get();
        buffers[1] = values.data();
        device->SetShadersThreadable(channels, programs, params, buffers);
    }

    // Draws sub-mesh 0 from the mesh's shared buffer, as a mesh renderer does.
    void DrawMesh() { DrawMeshWith(*mesh, program, output, kPositionAndColor); }
    // Draws sub-mesh 0 with any program. The mesh is asked for the channels the program reads
    // together with those the caller names, so its buffer is filled with them before the draw.
    void DrawMeshWith(Mesh& drawn, GpuProgram* drawProgram, const CreateGpuProgramOutput& drawOutput,
                      uint32_t channels)
    {
        // This request is where pending mesh changes are uploaded, so the upload counts in the
        // tests depend on it happening inside the draw. A mesh without indices gives null here.
        VBO* vbo = drawn.GetSharedVBO(drawOutput.channels->GetChannelMask() | channels);
        ASSERT_NE(vbo, nullptr);
        ApplyProgram(drawProgram, drawOutput);
        const SubMesh& range = drawn.GetSubMesh(0);
        vbo->DrawVBO(*drawOutput.channels, range.firstByte, range.indexCount, range.topology, range.firstVertex,
                     range.vertexCount);
    }

    // Reads one pixel back. If the readback fails, the pixel stays all zero, and since the tests
    // expect alpha 255 throughout, it cannot pass for a correct one.
    Pixel Read(int x, int y)
    {
        Pixel pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    // A square from (left, bottom) with the given side, in clip space.
    static std::vector<Vector3f> Square(float left, float bottom, float side)
    {
        // The corners run counter-clockwise from the bottom left, which is the order the index
        // list 0, 1, 2, 0, 2, 3 relies on to form two triangles that fill the square.
        return {{left, bottom, 0}, {left + side, bottom, 0}, {left + side, bottom + side, 0}, {left, bottom + side, 0}};
    }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    // The surfaces and the program are plain pointers and are not freed by the fixture's
    // destructor; TearDown hands them back explicitly.
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    std::vector<uint8_t> values;
    // Kept in the fixture rather than in the test body so that TearDown can free it after a failed
    // ASSERT.
    Mesh* mesh = nullptr;
};
} // namespace

TEST_P(MeshPixelTest, ColouredQuadFromTheSettersDrawsItsColourAndMovesWithOneVertexUpload)
{
    mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    // From -0.25 to 0.25 in clip space is pixel 12 to 20 on both axes, so (16, 16) lies inside and
    // (24, 16) outside.
    const std::vector<Vector3f> centred = Square(-0.25f, -0.25f, 0.5f);
    const PackedColorRGBA green[] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(centred.data(), centred.size());
    mesh->SetColors32(green, 4);
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0));

    DrawMesh();
    ExpectPixelNear(Read(16, 16), {0, 255, 0, 255}, "centre");
    ExpectPixelNear(Read(1, 1), {0, 0, 255, 255}, "corner");
    ExpectPixelNear(Read(24, 16), {0, 0, 255, 255}, "right of the quad");

    // Half the target to the right: the quad covers x 20..28 after one vertex upload and no index upload.
    const float blue[] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->Clear(kGfxClearAll, blue, 1.0f, 0);
    const std::vector<Vector3f> moved = Square(0.25f, -0.25f, 0.5f);
    mesh->SetVertices(moved.data(), moved.size());
    // Read after SetVertices and before the draw: the increase by one expected below therefore
    // belongs to the draw and not to the setter.
    const int32_t uploadsBefore = device->GetFrameStats().vertexBufferUploads;
    {
        // The tracer's scope holds a single draw, so its counts contain neither the clear nor the
        // readback.
        eagl::GLCallTracer tracer;
        DrawMesh();
        // The two calls are summed because either is a valid way to fill a buffer; what matters is
        // that one of them happens, once.
        EXPECT_EQ(tracer.CallCount("glBufferData") + tracer.CallCount("glBufferSubData"), 1u)
            << ::testing::PrintToString(tracer.CallTexts());
        EXPECT_EQ(tracer.CallCount("glDrawElements"), 1u);
    }
    EXPECT_EQ(device->GetFrameStats().vertexBufferUploads, uploadsBefore + 1);
    // The two probes have swapped colours since the first draw: 24 is now inside pixels 20 to 28,
    // and 16 shows the background again.
    ExpectPixelNear(Read(24, 16), {0, 255, 0, 255}, "moved quad");
    ExpectPixelNear(Read(16, 16), {0, 0, 255, 255}, "centre after the move");

    // Drawn again unchanged: nothing goes up.
    {
        eagl::GLCallTracer tracer;
        DrawMesh();
        EXPECT_EQ(tracer.CallCount("glBufferData") + tracer.CallCount("glBufferSubData"), 0u);
    }
}

TEST_P(MeshPixelTest, QuadWithoutColoursDrawsWhiteThroughTheAddedColourChannel)
{
    mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    // One clip unit wide, so the quad covers pixels 8 to 24 and the probe at (2, 2) stays blue.
    const std::vector<Vector3f> corners = Square(-0.5f, -0.5f, 1.0f);
    const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(corners.data(), corners.size());
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0));
    DrawMesh();
    // The draw asked for colours the mesh did not have. The channel is now part of the mesh, and
    // white is what the program passes through as the pixel.
    EXPECT_NE(mesh->GetChannelMask() & (1u << kShaderChannelColor), 0u);
    ExpectPixelNear(Read(16, 16), {255, 255, 255, 255}, "centre");
    ExpectPixelNear(Read(2, 2), {0, 0, 255, 255}, "outside");
}

// The first uv as the colour, in each API's dialect.
std::string UvColourProgram(int32_t renderer)
{
    // Red and green show the two uv components directly, while blue stays at 0.5, about 128 of
    // 255. A wrong uv therefore shows up as a wrong colour.
    if (renderer == kGfxRendererGLES20)
        return "!!GLES\n"
               "#ifdef VERTEX\n"
               "attribute vec4 _glesVertex;\n"
               "attribute vec4 _glesMultiTexCoord0;\n"
               "uniform mat4 glstate_matrix_mvp;\n"
               "varying mediump vec2 uv;\n"
               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
               "#endif\n"
               "#ifdef FRAGMENT\n"
               "varying mediump vec2 uv;\n"
               "void main() { gl_FragColor = vec4(uv, 0.5, 1.0); }\n"
               "#endif\n";
    return "!!GLES3#version 300 es\n"
           "#ifdef VERTEX\n"
           "in vec4 _glesVertex;\n"
           "in vec4 _glesMultiTexCoord0;\n"
           "uniform mat4 glstate_matrix_mvp;\n"
           "out mediump vec2 uv;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "in mediump vec2 uv;\n"
           "out lowp vec4 fragColor;\n"
           "void main() { fragColor = vec4(uv, 0.5, 1.0); }\n"
           "#endif\n";
}

// Little-endian bytes of a JSON byte array.
void AppendBytes(std::string& json, const void* data, size_t size)
{
    // Appends to an array already opened with '[', so the text must not be empty. The comma is
    // left out right after the bracket, which lets several calls continue one list. The bytes are
    // taken in the order they have in memory.
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        json += (json.back() == '[' ? "" : ",") + std::to_string(bytes[i]);
}

TEST_P(MeshPixelTest, HalfPrecisionMeshDrawsThePixelsOfItsFloatTwin)
{
    // Captures for the whole test, so that the last check also covers the creation of the program
    // and both draws.
    LogCapture capture;
    CreateGpuProgramOutput uvOutput;
    SetLoadingShaderName("Test/MeshUvColour");
    GpuProgram* uvProgram = device->CreateGpuProgram(UvColourProgram(GetParam().renderer), uvOutput);
    SetLoadingShaderName(std::string());
    ASSERT_NE(uvProgram, nullptr);
    ASSERT_TRUE(uvProgram->IsSupported());
    constexpr uint32_t kPositionAndUv = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

    // The float twin, from the setters: a quad whose uv runs from (0.25, 0) to (1, 0.75).
    const std::vector<Vector3f> corners = Square(-0.75f, -0.75f, 1.5f);
    const Vector2f uvs[] = {{0.25f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.75f}, {0.25f, 0.75f}};
    const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
    mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(corners.data(), corners.size());
    mesh->SetUv(0, uvs, 4);
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0));
    DrawMeshWith(*mesh, uvProgram, uvOutput, kPositionAndUv);
    // The square covers pixels 4 to 28, so the first five points lie inside and (1, 1) checks the
    // background. At pixel 16 the position across the square is (0.03125 + 0.75) / 1.5 = 0.52,
    // which gives u = 0.25 + 0.52 * 0.75 = 0.64 and a red of about 163.
    const std::array<std::array<int, 2>, 6> points = {{{6, 6}, {16, 16}, {25, 7}, {9, 24}, {20, 12}, {1, 1}}};
    std::vector<Pixel> floatPixels;
    // The pixels are read now because the second mesh is drawn into the same target after a clear.
    for (const auto& point : points)
        floatPixels.push_back(Read(point[0], point[1]));
    // Pixel (16, 16) samples at clip 1/32: uv (0.64, 0.39).
    ExpectPixelNear(floatPixels[1], {163, 100, 128, 255}, "centre of the float twin");

    // The half twin as a description stores it: float positions and half uvs in one 16-byte stream, with the
    // half stream compression a loaded mesh keeps on a device with half vertices.
    std::string data = "[";
    // The same uvs as the float twin's in half precision: 0x3400 is 0.25, 0x3A00 is 0.75 and
    // 0x3C00 is 1. All of them are exact in both formats, which is what allows an exact comparison
    // of pixels.
    const uint16_t halfUvs[4][2] = {{0x3400, 0x0000}, {0x3C00, 0x0000}, {0x3C00, 0x3A00}, {0x3400, 0x3A00}};
    for (int v = 0; v < 4; ++v)
    {
        // One vertex is 12 bytes of position followed by 4 bytes of uv, matching the offset 12 and
        // stride 16 in the description below, 64 bytes for the four.
        AppendBytes(data, &corners[v], sizeof(Vector3f));
        AppendBytes(data, halfUvs[v], sizeof(halfUvs[v]));
    }
    data += "]";
    // The index buffer is listed as bytes, two per index with the low one first, and spells 0, 1,
    // 2, 0, 2, 3. Mask 9 has bits 0 and 3 set, and those are the two entries of m_Channels that
    // are filled in.
    const std::string text = R"({"m_Name": "HalfTwin", "m_StreamCompression": 1, "m_IndexBuffer": [0,0,1,0,2,0,0,0,2,0,3,0],
        "m_SubMeshes": [{"firstByte": 0, "indexCount": 6, "topology": 0, "firstVertex": 0, "vertexCount": 4}],
        "m_VertexData": {"m_CurrentChannels": 9, "m_VertexCount": 4,
          "m_Channels": [{"stream": 0, "offset": 0, "format": 0, "dimension": 3}, {}, {},
                         {"stream": 0, "offset": 12, "format": 1, "dimension": 2}, {}, {}],
          "m_Streams": [{"channelMask": 9, "offset": 0, "stride": 16}, {}, {}, {}],
          "m_DataSize": )" + data + "}}";
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(text, fields, error)) << error;
    // A second mesh beside the fixture's own, so this test has to free it itself.
    Mesh* half = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    JSONFieldReader reader(fields, nullptr);
    half->SerializeReadJSON(reader);
    ASSERT_TRUE(reader.Ok()) << reader.GetError();
    ASSERT_FALSE(half->WasLoadRefused());
    // Runs after the read has been checked, because it finishes the load of data already in place.
    half->OnAfterLoad(0);
    // A precondition for the next line: the half format is expected to survive loading on a device
    // that can read half vertices.
    ASSERT_TRUE(GetGraphicsCaps().hasHalfFloatVertices);
    EXPECT_EQ(half->GetVertexData().GetChannelInfo(kShaderChannelTexCoord0).format, kChannelFormatFloat16);

    const float blue[] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Wipes the float twin, which would otherwise leave matching pixels behind even if the half
    // mesh drew nothing.
    device->Clear(kGfxClearAll, blue, 1.0f, 0);
    DrawMeshWith(*half, uvProgram, uvOutput, kPositionAndUv);
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Pixel pixel = Read(points[i][0], points[i][1]);
        // No tolerance here: both meshes give the same device the same positions and the same uv
        // values, so the pixels have to be identical.
        EXPECT_EQ(pixel, floatPixels[i]) << "at " << points[i][0] << ", " << points[i][1];
    }
    // The same order as in TearDown: the buffer first, then the object, then the program, all
    // while the device exists.
    half->FreeMainThreadResources();
    DeleteObjectNow(half);
    device->DestroyGpuProgram(uvProgram);
    EXPECT_FALSE(capture.Contains("refused")) << capture.All();
}

INSTANTIATE_TEST_SUITE_P(BothDevices, MeshPixelTest, ::testing::ValuesIn(kMeshAPICases),
                         [](const ::testing::TestParamInfo<MeshAPICase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the row's own name, with its spaces and dot, cannot be
                             // used.
                             return std::string(info.param.renderer == kGfxRendererGLES20 ? "GLES20" : "GLES30");
                         });
