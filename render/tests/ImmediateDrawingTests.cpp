// Tests of drawing meshes now and of clearing the viewport with a real clear or the clear shader's quad.
#include "render/ImmediateDrawing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "gfx/VertexChannelBindings.h"
#include "render/tests/ClearShaderSupport.h"
#include "render/tests/MeshTestSupport.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"

namespace
{
class ImmediateDrawingTest : public MeshTest
{
protected:
    // A mesh of three sub-meshes of one triangle each over vertices 0-2, 3-5 and 6-8.
    Mesh* ThreeSubMeshes()
    {
        Mesh* mesh = NewMesh();
        std::vector<Vector3f> vertices(9);
        for (int i = 0; i < 9; ++i)
            vertices[i] = Vector3f(static_cast<float>(i), 0, 0);
        mesh->SetVertices(vertices.data(), vertices.size());
        mesh->SetSubMeshCount(3, false);
        for (int32_t s = 0; s < 3; ++s)
        {
            const int32_t triangle[] = {3 * s, 3 * s + 1, 3 * s + 2};
            EXPECT_TRUE(mesh->SetTriangles(triangle, 3, static_cast<uint32_t>(s)));
        }
        return mesh;
    }
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        for (const std::string& call : device->Calls())
            if (call.rfind("DrawVBO", 0) == 0)
                draws.push_back(call);
        return draws;
    }
    VertexChannelBindings Positions()
    {
        VertexChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 0);
        return bindings;
    }
    static Matrix4x4f Translation(float x)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 3) = x;
        return m;
    }
};

bool s_CameraPresent = false;
bool CameraView(Matrix4x4f& out)
{
    if (!s_CameraPresent)
        return false;
    out.SetIdentity();
    out.Get(2, 3) = -10.0f;
    return true;
}
} // namespace

TEST_F(ImmediateDrawingTest, SubMeshIndexIsClampedAndMinusOneDrawsAllLeavingMatrices)
{
    Mesh* mesh = ThreeSubMeshes();
    const VertexChannelBindings channels = Positions();
    device->SetViewMatrix(Translation(3));
    device->SetWorldMatrix(Translation(4));

    device->ClearCalls();
    DrawMeshNow(channels, *mesh, Translation(9), 5, 0);
    const std::vector<std::string> one = Draws();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], "DrawVBO 12 3 0 6 3"); // sub-mesh 2: bytes 12.., vertices 6-8

    s_CameraPresent = true;
    SetCurrentCameraViewQuery(&CameraView);
    device->ClearCalls();
    DrawMeshNow(channels, *mesh, Translation(9), -1, 0);
    SetCurrentCameraViewQuery(nullptr);
    s_CameraPresent = false;
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawVBO 0 3 0 0 3", "DrawVBO 6 3 0 3 3", "DrawVBO 12 3 0 6 3"}));
    // The camera's view and the given matrix were set for the draws, and both restored afterwards.
    const std::vector<std::string>& calls = device->Calls();
    const auto firstDraw = std::find_if(calls.begin(), calls.end(),
                                        [](const std::string& c) { return c.rfind("DrawVBO", 0) == 0; });
    EXPECT_NE(std::find_if(calls.begin(), firstDraw,
                           [](const std::string& c) { return c.rfind("SetViewMatrix", 0) == 0; }),
              firstDraw);
    EXPECT_EQ(device->GetViewMatrix().Get(0, 3), 3.0f);
    EXPECT_EQ(device->GetViewMatrix().Get(2, 3), 0.0f);
    EXPECT_EQ(device->GetWorldMatrix().Get(0, 3), 4.0f);
}

TEST_F(ImmediateDrawingTest, MeshWithoutGeometryDrawsNothing)
{
    Mesh* mesh = NewMesh();
    device->ClearCalls();
    DrawMeshNow(Positions(), *mesh, Translation(1), -1, 0);
    DrawMeshNow(Positions(), *mesh, Translation(1), 0, 0);
    EXPECT_TRUE(Draws().empty());
}

namespace
{
// A test stand-in for the clear shader: 8 passes, each with its own constant colour so that the applied pass
// can be told from the transcript.
std::string TestClearShaderText(int passCount)
{
    std::string text = "Shader \"Test/Clear\" { SubShader { ";
    for (int i = 0; i < passCount; ++i)
        text += "Pass { ZTest Always Cull Off Color (" + std::to_string(i) +
                ",0,0,1) Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } } } ";
    return text + "} }";
}

class ClearViewportTest : public ImmediateDrawingTest
{
protected:
    void SetUp() override
    {
        TestClearShaderSource::HandOverShaderClasses();
        ImmediateDrawingTest::SetUp();
        TestClearShaderSource::Install();
        Shadekiln::InitializeRunTime();
        device->Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
        device->SetViewport(GfxRectInt{0, 0, 64, 32});
    }
    void TearDown() override
    {
        // The shaders go while the run-time they were built by is still there.
        std::vector<Object*> shaders;
        FindObjectsOfClass(ClassIDs::Shader, &shaders, true);
        for (Object* shader : shaders)
            DeleteObjectNow(shader);
        TestClearShaderSource::Uninstall();
        Shadekiln::CleanupRunTime();
        ImmediateDrawingTest::TearDown();
        TestClearShaderSource::ForgetShaderClasses();
    }
    // The built-in clear shader, loaded at its first use, has this many passes.
    static void RegisterClearShader(int passCount) { TestClearShaderSource::SetText(TestClearShaderText(passCount)); }
    void UseTarget(int32_t width, int32_t height, bool wholeTargetOnly)
    {
        device->Capabilities().targetWidth = width;
        device->Capabilities().targetHeight = height;
        GetGraphicsCaps().clearsWholeTargetOnly = wholeTargetOnly;
    }
    int Count(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(device->Calls().begin(), device->Calls().end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
};
} // namespace

TEST_F(ClearViewportTest, FullViewportOrPlainClearsCallClear)
{
    RegisterClearShader(8);
    UseTarget(64, 32, false);
    device->ClearCalls();
    ClearViewport(kGfxClearAll, color, 1.0f, 0);
    EXPECT_EQ(Count("Clear "), 1);
    EXPECT_EQ(Count("ImmediateBegin"), 0);

    UseTarget(128, 128, true); // a partial viewport where clears may touch the whole target
    device->ClearCalls();
    ClearViewport(kGfxClearColor, color, 1.0f, 0);
    EXPECT_EQ(Count("Clear "), 1);
    EXPECT_EQ(Count("ImmediateBegin"), 0);
}

TEST_F(ClearViewportTest, PartialViewportDrawsTheQuadOfTheFlagsPassWithSRGBWriteOff)
{
    RegisterClearShader(8);
    UseTarget(128, 128, false);
    device->SetSRGBWrite(true);
    device->SetWorldMatrix(Translation(7));
    device->ClearCalls();
    ClearViewport(kGfxClearColor | kGfxClearStencil, color, 1.0f, 0);

    EXPECT_EQ(Count("Clear "), 0);
    const std::vector<std::string>& calls = device->Calls();
    std::vector<std::string> interesting;
    for (const std::string& call : calls)
        for (const char* prefix : {"SetColor", "SetSRGBWrite", "ImmediateBegin", "ImmediateColor", "ImmediateVertex",
                                   "ImmediateEnd"})
            if (call.rfind(prefix, 0) == 0)
                interesting.push_back(call);
    ASSERT_GE(interesting.size(), 9u);
    // Pass 5 (colour and stencil) was applied: its constant colour is 5.
    EXPECT_EQ(interesting[0].rfind("SetColor (5", 0), 0u) << interesting[0];
    EXPECT_EQ(interesting[1], "SetSRGBWrite 0");
    EXPECT_EQ(interesting[2], "ImmediateBegin 2");
    EXPECT_EQ(interesting[3].rfind("ImmediateColor 0.25 0.5 0.75 1", 0), 0u) << interesting[3];
    EXPECT_EQ(interesting[4].rfind("ImmediateVertex 0 0 -100", 0), 0u) << interesting[4];
    EXPECT_EQ(interesting[6].rfind("ImmediateVertex 1 1 -100", 0), 0u) << interesting[6];
    EXPECT_EQ(interesting[8], "ImmediateEnd");
    EXPECT_EQ(interesting.back(), "SetSRGBWrite 1");
    EXPECT_TRUE(device->GetSRGBWrite());
    EXPECT_EQ(device->GetWorldMatrix().Get(0, 3), 7.0f);
}

TEST_F(ClearViewportTest, WithoutAnEightPassClearShaderNothingIsDrawn)
{
    UseTarget(128, 128, false);
    device->ClearCalls();
    {
        LogCapture capture;
        ClearViewport(kGfxClearAll, color, 1.0f, 0); // no shader at all
        EXPECT_EQ(capture.Count("The resource Internal-Clear.shader could not be loaded from the resource file!"), 1)
            << capture.All();
    }
    RegisterClearShader(7);
    ClearViewport(kGfxClearAll, color, 1.0f, 0); // the wrong pass count
    EXPECT_EQ(Count("ImmediateBegin"), 0);
    EXPECT_EQ(Count("Clear "), 0);
    EXPECT_EQ(Count("SetSRGBWrite"), 0);
}
