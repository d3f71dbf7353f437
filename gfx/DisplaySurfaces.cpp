// DisplaySurfaces: the registered display-surface services of each back end.
#include "gfx/DisplaySurfaces.h"

#include "gfx/GfxDevice.h"

namespace
{
// Keeps one registered function table per back end, and both public functions reach it through the
// same renderer-to-slot mapping. Only pointers are stored, so a table must outlive its
// registration.
const DisplaySurfaceFunctions* s_DisplaySurfacesGLES20 = nullptr;
const DisplaySurfaceFunctions* s_DisplaySurfacesGLES30 = nullptr;
const DisplaySurfaceFunctions* s_DisplaySurfacesMetal = nullptr;

// Returns the slot's address so that one switch serves reading and writing; an unknown code gives
// null.
const DisplaySurfaceFunctions** DisplaySurfacesSlot(int32_t renderer)
{
    switch (renderer)
    {
    case kGfxRendererGLES20:
        return &s_DisplaySurfacesGLES20;
    case kGfxRendererGLES30:
        return &s_DisplaySurfacesGLES30;
    case kGfxRendererMetal:
        return &s_DisplaySurfacesMetal;
    default:
        return nullptr;
    }
}
} // namespace

void SetDisplaySurfaceFunctions(int32_t renderer, const DisplaySurfaceFunctions* functions)
{
    // Unknown renderer codes are ignored.
    if (const DisplaySurfaceFunctions** slot = DisplaySurfacesSlot(renderer))
        *slot = functions;
}

const DisplaySurfaceFunctions* GetDisplaySurfaceFunctions(int32_t renderer)
{
    const DisplaySurfaceFunctions** slot = DisplaySurfacesSlot(renderer);
    return slot != nullptr ? *slot : nullptr;
}
