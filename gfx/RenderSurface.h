// RenderSurface: the engine's record of a render surface, and what the shell asks of a display surface.
#pragma once

#include <cstdint>

// A texture as the engine names it; the device maps it to its native texture. 0 is no texture.
struct GpuTextureId
{
    uint32_t value = 0;
    bool operator==(const GpuTextureId&) const = default;
};

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceMipmapped = 1u << 1,
    kSurfaceSRGB = 1u << 2,
    kSurfaceShadowMap = 1u << 3,
    kSurfaceNoStorage = 1u << 6, // a placeholder: attaches nothing
    kSurfaceAutoGenerateMips = 1u << 7,
};

// Devices extend it with their own fields; the engine holds and hands back pointers.
struct RenderSurfaceBase
{
    GpuTextureId textureID;   // none when the surface is a renderbuffer only
    int32_t width = 0;        // pixels
    int32_t height = 0;
    int32_t samples = 1;
    uint32_t flags = 0;       // RenderSurfaceFlags
    uint8_t colorSurface = 0; // else a depth surface
    uint8_t backBuffer = 0;   // the surface belongs to the shell
};

// Size and sample count of a display surface the shell asks for.
struct DisplaySurfaceDesc
{
    uint32_t width = 0;  // pixels
    uint32_t height = 0; // pixels
    int32_t samples = 1;
    bool highPrecision = false; // 32-bit colour, or 24-bit depth
};
