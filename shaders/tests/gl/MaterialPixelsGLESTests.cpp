// Pixels of a material's pass on Mesa through both OpenGL ES devices: a Shader object and a Material made as the
// engine makes them, the material's colour drawn on a quad by its own pass set-up.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Matrix4x4.h"
#include "core/ThreadID.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/VBO.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "object/ClassRegistry.h"
#include "shaders/Material.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"

namespace
{
// One OpenGL ES version under the values the different calls take: the context's API, the device's
// renderer code and the number for SelectGfxDeviceAndCreate. They must agree, since SetUp makes
// the context from one and the device from another.
struct APICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
};

const APICase kAPICases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2},
    {"OpenGL ES 3.0", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3},
};

// GoogleTest finds this function by the argument's type and prints the name in its messages
// instead of the struct's raw bytes.
void PrintTo(const APICase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int kTargetSize = 32;

// Draws its "_Color" property, nothing else.
const char kColorShader[] =
    "Shader \"Tests/Material Colour\" {\n"
    "Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
    "SubShader { Pass { ZWrite Off Program \"vp\" {\n"
    "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform vec4 _Color;\nout vec4 fragColor;\nvoid main() { fragColor = _Color; }\n#endif\n\" }\n"
    "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n\" }\n"
    "} } }\n}\n";

class MaterialPixelsTest : public ::testing::TestWithParam<APICase>
{
protected:
    // The order matters: the context is current before the device is made, the device exists
    // before the run-time starts, and the class callbacks are set before the classes are
    // initialised. A failed ASSERT ends SetUp and skips the test, but TearDown still runs and may
    // find members null.
    void SetUp() override
    {
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            // The capture ends with this block, so messages from choosing the device stay apart
            // from those the test itself captures.
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // The fixture takes over ownership of the main device here and destroys it in TearDown.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        InitializeObjectSystem();
        RecordMainThread();
        SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
        RegisterAllClassCallbacks();
        InitializeClasses();
        Shadekiln::InitializeRunTime();
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
        device->BeginFrame();
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        // With all three matrices at identity the positions are clip coordinates, so a quad from
        // -1 to 1 covers the whole target.
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        vbo = device->CreateVBO();
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        // A position is three 4-byte floats, which makes the stride 12; the 12 floats of
        // kPositions are therefore 4 vertices.
        data.streams[0].stride = 12;
        data.data = reinterpret_cast<const uint8_t*>(kPositions);
        data.dataSize = sizeof(kPositions);
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
        vbo->UpdateIndexData(IndexBufferData{kIndices, 6});
    }
    void TearDown() override
    {
        // The objects are gathered first and deleted afterwards, so the search does not walk a
        // collection that is changing. They must go while their classes, the run-time and the
        // device are still there.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        CleanupClasses();
        CleanupObjectSystem();
        for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::Material})
            SetCoreClassCallbacks(classID, {});
        // Both are null when SetUp stopped early. The buffer is deleted through the device, so
        // this has to come before the device is reset.
        if (device != nullptr && vbo != nullptr)
            device->DeleteVBO(vbo);
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        Shadekiln::CleanupRunTime();
        device.reset();
        SetMainGfxDevice(nullptr);
        // The context goes last, since the run-time and the device may still need it while they
        // shut down.
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
    }

    std::array<uint8_t, 4> Read(int x, int y)
    {
        // Starts at zero, so a failed readback gives a fixed value and not stray bytes.
        std::array<uint8_t, 4> pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    static constexpr float kPositions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    // The corners run anticlockwise from the bottom left. Both triangles, 0-2-1 and 0-3-2, go the
    // other way round, so culling treats them alike and cannot drop half of the quad.
    static constexpr uint16_t kIndices[6] = {0, 2, 1, 0, 3, 2};

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    VBO* vbo = nullptr;
};

TEST_P(MaterialPixelsTest, TheMaterialsPassDrawsItsColourOnAQuad)
{
    // The cast holds because the object is made from the Shader class ID. Neither it nor the
    // material is deleted here; TearDown deletes whatever objects are live.
    auto* shader = static_cast<Shader*>(
        Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture capture;
    ASSERT_TRUE(shader->SetScriptText(kColorShader, false)) << capture.All();
    Material* material = Material::CreateWithShader(shader, 0);
    ASSERT_NE(material, nullptr);
    // Two colours in turn: the second reaches the pass through the setter, not through a rebuilt sheet.
    const struct
    {
        ColorRGBAf color;
        // Each expected byte is the channel times 255: 0.2 gives 51, 0.6 gives 153 and 0.4 gives
        // 102.
        std::array<int, 3> expected;
    } cases[] = {{{0.2f, 0.6f, 0.4f, 1.0f}, {51, 153, 102}}, {{1.0f, 0.0f, 0.0f, 1.0f}, {255, 0, 0}}};
    for (const auto& c : cases)
    {
        material->SetColor(FastPropertyName("_Color"), c.color);
        // Blue is the result of neither case, so a quad that was not drawn fails the comparison.
        // Clearing again each round also removes the previous colour.
        const float clearColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
        // The colour must be set before this call, which sets up the pass for the draw and answers
        // the vertex channels that the draw needs.
        const VertexChannelBindings* channels = material->SetPass(0);
        ASSERT_NE(channels, nullptr);
        vbo->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        const std::array<uint8_t, 4> pixel = Read(16, 16);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(pixel[i], c.expected[i], 2) << "channel " << i;
    }
    EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();
}

INSTANTIATE_TEST_SUITE_P(BothDevices, MaterialPixelsTest, ::testing::ValuesIn(kAPICases),
                         [](const ::testing::TestParamInfo<APICase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the case's own name, with its spaces and dot, cannot be
                             // used.
                             return info.param.renderer == kGfxRendererGLES30 ? std::string("ES3")
                                                                              : std::string("ES2");
                         });
} // namespace
