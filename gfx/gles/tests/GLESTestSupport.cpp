/*
 * Prepares an off-screen target for the OpenGL ES device tests, draws a textured quad into it and
 * takes everything down again. Setting up makes a context current, has the main device created,
 * builds renderbuffers in plain GL and hands their names to the renderer's display-surface
 * functions, then begins a frame. The context must come first because GL objects belong to it.
 * Teardown goes the opposite way, so surfaces and device are released while their context is still
 * current. Interned names are kept apart from this, in a map that lasts as long as the process.
 */
#include "gfx/gles/tests/GLESTestSupport.h"

#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "core/Matrix4x4.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/ShaderCombinerDesc.h"
#include "tests/support/LogCapture.h"
#include "gfx/RenderSurface.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

int32_t InternForTest(const char* name)
{
    static std::map<std::string, int32_t> names;
    const auto found = names.find(name);
    if (found != names.end())
        return found->second;
    uint32_t tagged = 0;
    // An untagged name gets the number of names interned before it, tagged ones included. If one
    // built-in name came first, "_Color" gets 1, and it keeps that index in later tests.
    const int32_t index = FindBuiltinParamTag(name, tagged) ? static_cast<int32_t>(tagged)
                                                            : static_cast<int32_t>(names.size());
    names.emplace(name, index);
    return index;
}

bool MakeTestBackBuffer(int32_t renderer, int32_t size, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth)
{
    GLuint color = 0;
    GLuint depthStencil = 0;
    GLuint framebuffer = 0;
    eagl::gl2.GenRenderbuffers(1, &color);
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, color);
    eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, size, size);
    eagl::gl2.GenRenderbuffers(1, &depthStencil);
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, size, size);
    eagl::gl2.GenFramebuffers(1, &framebuffer);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    // The packed renderbuffer is attached twice, since core ES 2.0 has no combined depth-stencil
    // attachment point.
    eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    const GLenum status = eagl::gl2.CheckFramebufferStatus(GL_FRAMEBUFFER);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
    {
        // The function returns a value, so the fatal ASSERT macros cannot be used in it. The
        // failure is recorded and the caller learns of it from the result.
        ADD_FAILURE() << "test back buffer incomplete: status 0x" << std::hex << status;
        return false;
    }
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(renderer);
    if (surfaces == nullptr)
    {
        ADD_FAILURE() << "renderer " << renderer << " has no display surfaces";
        return false;
    }
    const uint32_t side = static_cast<uint32_t>(size);
    outColor = surfaces->createColorSurface(nullptr, color, DisplaySurfaceDesc{side, side, 1, true});
    outDepth = surfaces->createDepthSurface(nullptr, depthStencil, DisplaySurfaceDesc{side, side, 1, false});
    // The framebuffer is registered for this pair of surfaces before the pair becomes the back
    // buffer, so the device can find it when it draws there.
    surfaces->registerFramebuffer(outColor, outDepth, framebuffer);
    surfaces->setBackBuffer(outColor, outDepth);
    return true;
}

void DestroyTestBackBuffer(int32_t renderer, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(renderer);
    if (surfaces != nullptr)
    {
        surfaces->destroySurface(color);
        surfaces->destroySurface(depth);
    }
    // Clearing the caller's pointers lets a second teardown see that nothing is left to destroy.
    color = nullptr;
    depth = nullptr;
}

void DrawTexturedQuadForTest(GfxDeviceGLES& device, GpuTextureId id, int32_t dimension, uint32_t colorWord,
                             const float constant[4], const float* direction)
{
    ShaderCombinerDesc stage;
    stage.colorCombiner = colorWord;
    stage.alphaCombiner = colorWord;
    TextureCombiners* record = device.CreateTextureCombiners(1, &stage, nullptr);
    ASSERT_NE(record, nullptr);
    TextureBinding binding;
    binding.texture = id;
    binding.flags = static_cast<uint32_t>(dimension) | 0x100u;
    device.SetTextureCombinersThreadable(record, &binding, constant);
    device.ImmediateBegin(kGfxImmediateQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
        // With a direction, all four corners get the same coordinate and the whole quad samples
        // one point of the cube. Either way the coordinate is set before the vertex, which takes
        // the current attributes with it.
        if (direction != nullptr)
            device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        else
            device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
        // Maps the corner from 0..1 to clip space: 0 becomes -1 and 1 becomes 1, which fills the
        // viewport.
        device.ImmediateVertex(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f, 0.0f);
    }
    device.ImmediateEnd();
    device.DeleteTextureCombiners(record);
    // Deleting a record also clears the pointer passed in.
    EXPECT_EQ(record, nullptr);
}

const GLESDeviceCase kGLESDeviceCases[2] = {
    {"ES2", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2},
    {"ES3", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3},
};

// Defined here, where the device type is complete. The header only declares it, and the unique_ptr
// member needs the full type to delete it.
GLESTestTarget::GLESTestTarget() = default;
GLESTestTarget::~GLESTestTarget() = default;

bool GLESTestTarget::Create(const GLESDeviceCase& deviceCase, int32_t size)
{
    m_Renderer = deviceCase.renderer;
    m_Size = size;
    RegisterGLESDevices();
    m_Context = eagl::EAGLContext::Create(deviceCase.api);
    if (m_Context == nullptr || !eagl::EAGLContext::SetCurrentContext(m_Context))
    {
        ADD_FAILURE() << "no current " << deviceCase.name << " context";
        return false;
    }
    {
        // Quiet only while the device is created; if that fails, the captured text becomes part of
        // the failure message.
        LogCapture quiet;
        if (!SelectGfxDeviceAndCreate(deviceCase.shellAPI))
        {
            ADD_FAILURE() << "no " << deviceCase.name << " device: " << quiet.All();
            return false;
        }
    }
    // Takes ownership of the main device, which Destroy deletes before it clears the main device
    // pointer.
    m_Device.reset(GetMainGLESDevice());
    if (m_Device == nullptr || !MakeTestBackBuffer(m_Renderer, size, m_Color, m_Depth))
    {
        ADD_FAILURE() << "no " << deviceCase.name << " device or back buffer";
        return false;
    }
    m_Device->BeginFrame();
    m_Device->SetViewport(GfxRectInt{0, 0, size, size});
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthStateDesc{0, 0}));
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
    m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
    const Matrix4x4f identity;
    m_Device->SetProjectionMatrix(identity);
    m_Device->SetViewMatrix(identity);
    m_Device->SetWorldMatrix(identity);
    return true;
}

void GLESTestTarget::Destroy()
{
    // The colour surface is still null when Create stopped before making the back buffer.
    if (m_Device != nullptr && m_Color != nullptr)
        DestroyTestBackBuffer(m_Renderer, m_Color, m_Depth);
    m_Device.reset();
    SetMainGfxDevice(nullptr);
    eagl::EAGLContext::SetCurrentContext(nullptr);
    m_Context.reset();
}
