// What the OpenGL ES device tests share: property names interned for a test, and an off-screen back buffer the
// device draws into as its display surfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

#include "kits/eagl/EAGLContext.h"

class GfxDeviceGLES;
struct GpuTextureId;
struct RenderSurfaceBase;

// A built-in parameter name gets its tag, any other name the next index in order of first use.
int32_t InternForTest(const char* name);

// Colour (RGBA8) and packed depth-stencil renderbuffers of size x size in a framebuffer, registered with the
// display-surface functions of `renderer` and set as the back buffer. False, after a test failure, when the
// framebuffer is incomplete or the renderer has no display surfaces.
bool MakeTestBackBuffer(int32_t renderer, int32_t size, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth);
void DestroyTestBackBuffer(int32_t renderer, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);

// Draws a full-target quad sampling the texture on unit 0 through one combiner stage (colour and alpha word
// colorWord, constant colour), coordinates 0..1 or one direction for a cube.
void DrawTexturedQuadForTest(GfxDeviceGLES& device, GpuTextureId id, int32_t dimension, uint32_t colorWord,
                             const float constant[4], const float* direction = nullptr);

// Which OpenGL ES device a parameterised test runs on.
struct GLESDeviceCase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
};

inline void PrintTo(const GLESDeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

// OpenGL ES 2.0 and 3.0.
extern const GLESDeviceCase kGLESDeviceCases[2];

// A context of a case's API made current, its device made the main device, and a size x size back buffer, with a
// frame begun in neutral state: the whole viewport, no depth test or write, no culling, no blending, identity
// matrices. Property names are the caller's to intern.
class GLESTestTarget
{
public:
    GLESTestTarget();
    ~GLESTestTarget();
    // False after a test failure.
    bool Create(const GLESDeviceCase& deviceCase, int32_t size);
    // Back buffer, device and context go; safe after a failed or no Create.
    void Destroy();

    GfxDeviceGLES& Device() { return *m_Device; }
    GfxDeviceGLES* DevicePointer() { return m_Device.get(); }
    int32_t Size() const { return m_Size; }
    RenderSurfaceBase* BackColor() const { return m_Color; }
    RenderSurfaceBase* BackDepth() const { return m_Depth; }

private:
    int32_t m_Renderer = 0;
    int32_t m_Size = 0;
    std::shared_ptr<eagl::EAGLContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
};
