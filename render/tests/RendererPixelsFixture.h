// RendererPixelsTest: a 32 x 32 target on each OpenGL ES device on Mesa with the render classes, a "_Color"
// material ("_Color" times "_Gloss") and a unit quad mesh around the origin, for pixel tests of renderers drawn by
// the test camera (16 pixels per unit, x 0 at column 16). Instantiate with kAPICases and APICaseName.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ThreadID.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/BuildSettings.h"
#include "render/IntermediateRenderer.h"
#include "render/Mesh.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderClasses.h"
#include "render/SceneRenderLoop.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "render/tests/TestCamera.h"
#include "scripting/TextAsset.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"

// Brings up a real GLES device for one API case so that a test can draw quads and check single
// pixels. SetUp builds from the bottom up: context, device, render classes, back buffer, then the
// shader, material and quad that the tests share. DrawQuadAt hands the scene a quad in that
// material, the test's camera draws it, and ExpectPixel reads the target back through the same
// device. TearDown releases the scene's renderers and the mesh buffers first, and keeps the
// context current until the device is destroyed.
struct APICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    // Passed to both MakeTestBackBuffer and DestroyTestBackBuffer, and compared with
    // kGfxRendererGLES30 to name the test.
    int32_t renderer;
    int32_t shellAPI;
};

// The three selectors of a row have to agree: the context, the device and the back buffer are each
// made from a different one.
const APICase kAPICases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2},
    {"OpenGL ES 3.0", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3},
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
inline void PrintTo(const APICase& c, std::ostream* out)
{
    *out << c.name;
}

// The tests' pixel coordinates are worked out for 32, so another size moves every expected
// position.
constexpr int kTargetSize = 32;

// Draws "_Color" scaled by "_Gloss"; "_Mat" is read too. The parameter lists name what the pass reads.
const char kColorShader[] =
    "Shader \"Tests/Renderer Colour\" {\n"
    "Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) _Gloss (\"Gloss\", Float) = 1 }\n"
    "SubShader { Pass { ZWrite Off Cull Off Program \"vp\" {\n"
    "SubProgram \"gles3 \" { Vector 0 [_Color] Float 1 [_Gloss] Matrix 2 [_Mat] \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform vec4 _Color;\nuniform float _Gloss;\nuniform mat4 _Mat;\nout vec4 fragColor;\n"
    "void main() { fragColor = _Color * _Gloss + _Mat[3] * 0.0001; }\n#endif\n\" }\n"
    "SubProgram \"gles \" { Vector 0 [_Color] Float 1 [_Gloss] Matrix 2 [_Mat] \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform lowp float _Gloss;\nuniform mediump mat4 _Mat;\n"
    "void main() { gl_FragColor = _Color * _Gloss + _Mat[3] * 0.0001; }\n#endif\n\" }\n"
    "} } }\n}\n";

class RendererPixelsTest : public ::testing::TestWithParam<APICase>
{
protected:
    // An ASSERT returns from this method only. A derived SetUp has to check HasFatalFailure()
    // before it uses material or quad.
    void SetUp() override
    {
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        // Must come before the device is created, because GL calls go to the thread's current
        // context.
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // The fixture takes ownership of the main device here, which is why TearDown both deletes
        // it and clears the main pointer.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        // Registers the classes that CreateFromClassID needs for the shader and the mesh below.
        StartRenderClassesWithMaterials();
        Shadekiln::InitializeRunTime();
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
        device->BeginFrame();
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});

        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        LogCapture capture;
        ASSERT_TRUE(shader->SetScriptText(kColorShader, false)) << capture.All();
        material = Material::CreateWithShader(shader, 0);
        ASSERT_NE(material, nullptr);

        quad = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        // Corners run anticlockwise from the bottom left, and both triangles wind clockwise. The
        // shader has Cull Off, so winding does not affect the pixels.
        const int32_t triangles[] = {0, 2, 1, 0, 3, 2};
        quad->SetVertices(positions, 4);
        quad->SetTriangles(triangles, 6, 0);
    }
    // GoogleTest also calls this after a SetUp that failed, hence the null checks.
    void TearDown() override
    {
        if (GetCullingScenePtr() != nullptr)
            GetCullingScene().ClearIntermediateRenderers();
        if (quad != nullptr)
            quad->FreeMainThreadResources();
        StopRenderClassesWithMaterials();
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        Shadekiln::CleanupRunTime();
        // Destroyed while its context is still current. The main pointer is cleared next, as it
        // would name a deleted object.
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
    }

    // Draws nothing yet: the quad appears when the camera renders the scene's intermediate
    // renderers. With x 0.5 it spans 0 to 1, columns 16 to 31.
    MeshIntermediateRenderer* DrawQuadAt(float x)
    {
        MeshIntermediateRendererDesc desc;
        desc.matrix.SetTranslate(Vector3f(x, 0, 0));
        desc.mesh = quad;
        desc.material = PPtr<Material>(material);
        return MeshIntermediateRenderer::Create(desc);
    }

    // Rows count from the bottom. The buffer starts zeroed, so a failed readback reports a failure
    // and returns zeros.
    std::array<uint8_t, 4> Read(int x, int y)
    {
        std::array<uint8_t, 4> pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }
    // A tolerance of 2 in 255 absorbs rounding: 0.6 is expected as 153, and 151 to 155 pass. Alpha
    // is not compared.
    void ExpectPixel(int x, int y, std::array<int, 3> expected, const char* where)
    {
        const std::array<uint8_t, 4> pixel = Read(x, y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(pixel[i], expected[i], 2) << where << ", channel " << i;
    }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    // Not owned through these pointers. They stay null until SetUp reaches them, which the check
    // in TearDown relies on.
    Material* material = nullptr;
    Mesh* quad = nullptr;
};

// "ES2" or "ES3", for the instantiations' test names.
inline std::string APICaseName(const ::testing::TestParamInfo<APICase>& info)
{
    // GoogleTest accepts only letters, digits and underscores here, so the case's own name with
    // its spaces and dot cannot serve.
    return info.param.renderer == kGfxRendererGLES30 ? std::string("ES3") : std::string("ES2");
}
