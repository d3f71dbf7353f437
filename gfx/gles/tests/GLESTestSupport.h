// What the OpenGL ES device tests share: property names interned for a test, and an off-screen back buffer the
// device draws into as its display surfaces.
#pragma once

#include <cstdint>

class GfxDeviceGLES20;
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
void DrawTexturedQuadForTest(GfxDeviceGLES20& device, GpuTextureId id, int32_t dimension, uint32_t colorWord,
                             const float constant[4], const float* direction = nullptr);
