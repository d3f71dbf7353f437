// DisplaySurfaces: the services through which the shell hands its own GL objects to a device as render surfaces.
//
// Each back end registers its form for its renderer code; the bridge picks the form by the shell's rendering API.
#pragma once

#include <cstdint>

struct DisplaySurfaceDesc;
struct RenderSurfaceBase;

struct DisplaySurfaceFunctions
{
    // Reuses the existing record when given one; glObject 0 makes a surface without a GL object.
    RenderSurfaceBase* (*createColorSurface)(RenderSurfaceBase* existing, uint32_t glObject,
                                             const DisplaySurfaceDesc& desc) = nullptr;
    RenderSurfaceBase* (*createDepthSurface)(RenderSurfaceBase* existing, uint32_t glObject,
                                             const DisplaySurfaceDesc& desc) = nullptr;
    void (*destroySurface)(RenderSurfaceBase* surface) = nullptr;
    // The pair is drawn through that existing framebuffer.
    void (*registerFramebuffer)(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer) = nullptr;
    // The pair becomes the device's back buffer.
    void (*setBackBuffer)(RenderSurfaceBase* color, RenderSurfaceBase* depth) = nullptr;
};

// Null unregisters. Renderer codes as the device factory's (8, 11, 16).
void SetDisplaySurfaceFunctions(int32_t renderer, const DisplaySurfaceFunctions* functions);
// Null when no back end of that code is registered.
const DisplaySurfaceFunctions* GetDisplaySurfaceFunctions(int32_t renderer);
