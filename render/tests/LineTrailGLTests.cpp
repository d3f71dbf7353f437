// Pixels of line and trail bands on Mesa through both OpenGL ES devices, seen by a test camera on the z axis: a
// line from red to blue drawn with a vertex-colour material, and a trail that covers the path its object took over
// five frames until its oldest points expire.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ThreadID.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/CameraFacingStrip.h"
#include "render/LineRenderer.h"
#include "render/RenderClasses.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "render/TrailRenderer.h"
#include "render/tests/TestCamera.h"
#include "scripting/TextAsset.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"

namespace
{
// With the 3-unit-wide orthographic view set in SetUp, one pixel covers 3 / 32 = 0.09375 world
// units, so a band 0.5 wide is about five pixels thick.
constexpr int kTargetSize = 32;

// Draws the vertex colour.
const char kVertexColorShader[] =
    "Shader \"Tests/Strip Vertex Colour\" {\n"
    "SubShader { Pass { ZWrite Off Cull Off Program \"vp\" {\n"
    "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\n"
    "uniform mat4 glstate_matrix_mvp;\nout lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n#endif\n"
    "#ifdef FRAGMENT\nin lowp vec4 color;\nout lowp vec4 fragColor;\nvoid main() { fragColor = color; }\n#endif\n\" }\n"
    "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
    "uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n#endif\n"
    "#ifdef FRAGMENT\nvarying lowp vec4 color;\nvoid main() { gl_FragColor = color; }\n#endif\n\" }\n"
    "} } }\n}\n";

// A camera at (0, 0, -10) looking along +z.
Matrix4x4f PixelWorldToCamera()
{
    // Only the z row is written; x and y pass through as the default matrix leaves them. Camera z
    // becomes -z - 10, so a point at world z = 0 lands at -10, between the near and far planes of
    // the projection in SetUp.
    Matrix4x4f m;
    m.Get(2, 2) = -1.0f;
    m.Get(2, 3) = -10.0f;
    return m;
}

// Installed as the strip camera query, so the band is built with the same view matrix that SetUp
// gives the test camera. If the two differed, the band would land on other pixels than the tests
// read.
bool PixelStripCamera(Matrix4x4f& outWorldToCamera, Matrix4x4f& outCameraToWorld)
{
    outWorldToCamera = PixelWorldToCamera();
    return Matrix4x4f::InvertGeneral(outWorldToCamera, outCameraToWorld);
}

// In seconds. It is a global because the trail clock is a plain function pointer without a context
// argument; SetUp puts it back to 0 so no test inherits the time of the one before.
double gPixelNow = 0.0;
double PixelClock()
{
    return gPixelNow;
}

// Returns an empty string on success, otherwise the error text, which is why callers compare with
// "". Text that does not parse returns early and leaves the object untouched.
std::string ReadFields(Object& object, const char* text)
{
    JSONValue fields;
    std::string error;
    if (!ParseJSON(text, fields, error))
        return error;
    JSONFieldReader reader(fields, nullptr);
    object.SerializeReadJSON(reader);
    return reader.GetError();
}

class StripPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        // The GL target comes first because the shader and material below need a live device. A
        // fatal failure here makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(target.Create(GetParam(), kTargetSize));
        device = &target.Device();
        StartRenderClassesWithMaterials();
        Shadekiln::InitializeRunTime();

        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        LogCapture capture;
        ASSERT_TRUE(shader->SetScriptText(kVertexColorShader, false)) << capture.All();
        material = Material::CreateWithShader(shader, 0);
        ASSERT_NE(material, nullptr);

        SetStripCameraQuery(&PixelStripCamera);
        SetTrailClock(&PixelClock);
        gPixelNow = 0.0;
        camera.view = PixelWorldToCamera();
        camera.projection.SetOrtho(-1.5f, 1.5f, -1.5f, 1.5f, 0.1f, 100.0f);
        camera.Begin();
    }
    void TearDown() override
    {
        // The query and the clock are process-wide hooks, so they are removed before anything they
        // could serve is taken down. The GL target goes last, after the render classes and the
        // shader run time have let go of their objects.
        SetStripCameraQuery(nullptr);
        SetTrailClock(nullptr);
        StopRenderClassesWithMaterials();
        Shadekiln::CleanupRunTime();
        target.Destroy();
    }

    // Draws the renderer as a camera does: the material's pass, then the band.
    void Draw(Renderer& renderer)
    {
        // SetPass supplies the channel bindings that Render needs, so it has to come first. The
        // ASSERT only leaves this helper: the calling test goes on and then fails on its pixels.
        const VertexChannelBindings* channels = material->SetPass(0);
        ASSERT_NE(channels, nullptr);
        renderer.Render(0, *channels);
    }
    void Clear()
    {
        // Half green appears in neither the line's colours nor the trail's, so a background pixel
        // cannot be mistaken for the band. 0.5 x 255 = 127.5 reads back as 127 or 128, within the
        // tolerance of ExpectPixel.
        const float clearColor[4] = {0.0f, 0.5f, 0.0f, 1.0f};
        device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
    }
    // World x, y in [-1.5, 1.5] to the pixel grid.
    static int ToPixel(float world) { return static_cast<int>((world + 1.5f) / 3.0f * kTargetSize); }

    // A failed readback is reported but does not stop the test; the pixel then keeps its initial
    // zeros unless the call wrote to it.
    std::array<uint8_t, 4> Read(int x, int y)
    {
        std::array<uint8_t, 4> pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }
    // Compares red, green and blue within 2 steps and leaves alpha out.
    void ExpectPixel(int x, int y, std::array<int, 3> expected, const char* where)
    {
        const std::array<uint8_t, 4> pixel = Read(x, y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(pixel[i], expected[i], 2) << where << ", channel " << i;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
    Material* material = nullptr;
    TestCamera camera;
};
} // namespace

TEST_P(StripPixelsTest, ALineFromRedToBlueIsReddishAtItsStartAndBluishAtItsEnd)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Line", {"Transform", "LineRenderer"});
    auto* line = static_cast<LineRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::LineRenderer));
    line->Reset();
    // The packed colours hold red in the lowest byte: 4278190335 is 0xFF0000FF, opaque red, and
    // 4294901760 is 0xFFFF0000, opaque blue.
    ASSERT_EQ(ReadFields(*line, R"({"m_Positions": [{"x": -1, "y": 0, "z": 0}, {"x": 1, "y": 0, "z": 0}],
        "m_Parameters": {"startWidth": 0.5, "endWidth": 0.5, "m_StartColor": {"rgba": 4278190335},
        "m_EndColor": {"rgba": 4294901760}}})"),
              "");
    line->OnAfterLoad(0);
    Clear();
    LogCapture capture;
    Draw(*line);
    EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();

    // ToPixel(-0.8) is 0.7 / 3 x 32 = 7.47, so column 7, about a tenth of the way along the line:
    // red near 229 and blue near 26. Row 16 lies just above y = 0, well inside the half width of
    // 0.25.
    const std::array<uint8_t, 4> start = Read(ToPixel(-0.8f), 16);
    const std::array<uint8_t, 4> end = Read(ToPixel(0.8f), 16);
    EXPECT_GT(start[0], 200);
    EXPECT_LT(start[2], 55);
    EXPECT_GT(end[2], 200);
    EXPECT_LT(end[0], 55);
    ExpectPixel(16, ToPixel(0.6f), {0, 128, 0}, "above the band");
    ExpectPixel(ToPixel(-1.3f), 16, {0, 128, 0}, "before its start");
}

TEST_P(StripPixelsTest, ATrailCoversItsPathAndNoLongerItsStartAfterItsTime)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Trail", {"Transform", "TrailRenderer"});
    auto* trail = static_cast<TrailRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::TrailRenderer));
    trail->Reset();
    ASSERT_EQ(ReadFields(*trail, R"({"m_Time": 1, "m_StartWidth": 0.5, "m_EndWidth": 0.5})"), "");
    trail->OnAfterLoad(0);
    // Five frames, 0.1 s apart, from x = -1 to x = 1.
    for (int frame = 0; frame < 5; ++frame)
    {
        // Time and position are both set before the flush, because the flush is where the trail
        // samples them. The positions are -1, -0.5, 0, 0.5 and 1.
        gPixelNow = frame * 0.1;
        gameObject->FindTransform()->SetWorldPosition(Vector3f(-1.0f + 0.5f * static_cast<float>(frame), 0, 0));
        Renderer::FlushPendingSceneRegistrations();
    }
    ASSERT_EQ(trail->GetPositions().size(), 5u);
    Clear();
    Draw(*trail);
    for (float x : {-0.9f, -0.25f, 0.4f, 0.9f})
    {
        // Red alone is enough here: the background has none, and the pass sets no blending, so the
        // fading alpha of the trail's gradient does not dim the pixel.
        const std::array<uint8_t, 4> pixel = Read(ToPixel(x), 16);
        EXPECT_GT(pixel[0], 200) << "on the path at x " << x;
    }
    ExpectPixel(16, ToPixel(0.6f), {0, 128, 0}, "beside the path");

    // After its time the points of the first three frames are gone: the band now runs from x = 0.5 to the object.
    gPixelNow = 1.25;
    // At 1.25 the point made at 0.2 is 1.05 s old and goes, while the one made at 0.3 is 0.95 s
    // old and stays. The object has not moved, so no point is added.
    Renderer::FlushPendingSceneRegistrations();
    ASSERT_EQ(trail->GetPositions().size(), 2u);
    Clear();
    Draw(*trail);
    ExpectPixel(ToPixel(-0.9f), 16, {0, 128, 0}, "the start, expired");
    EXPECT_GT(Read(ToPixel(0.8f), 16)[0], 200);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, StripPixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) {
                             // The name becomes part of the test name and must be unique in the
                             // suite. Whatever is not ES 3.0 is called ES2, so a third device case
                             // would need a name of its own.
                             return info.param.renderer == kGfxRendererGLES30 ? std::string("ES3")
                                                                              : std::string("ES2");
                         });
