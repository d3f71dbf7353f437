// DisplayBindings: the engine's implementations of TavixEngine.Display's internal calls, over the display hooks.
#include "scripting/DisplayScriptHooks.h"
#include "scripting/ScriptBindings.h"

#include "scripting/script/DisplayBindings.h"

#include "core/RequiredHook.h"

namespace {
// Every hook starts null through the member initialisers, so each use below tests its hook first.
DisplayScriptHooks s_DisplayScriptHooks;

// Serves both the system and the rendering size. The outputs keep the caller's values when the
// hook is unset or returns false.
void DisplaySurfaceSize(void* nativeDisplay, int32_t* outWidth, int32_t* outHeight)
{
    const DisplayScriptHooks& hooks = s_DisplayScriptHooks;
    if (hooks.getDisplaySurfaceSize == nullptr)
    {
        ReportUnsetRequiredHook("getDisplaySurfaceSize");
        return;
    }
    // The hook takes references, but either output pointer may be null, so it fills locals first.
    // For a 1920 by 1080 surface and a null outHeight, only 1920 is written.
    int32_t width = 0;
    int32_t height = 0;
    if (!hooks.getDisplaySurfaceSize(nativeDisplay, width, height))
        return;
    if (outWidth != nullptr)
        *outWidth = width;
    if (outHeight != nullptr)
        *outHeight = height;
}
} // namespace

void SetDisplayScriptHooks(const DisplayScriptHooks& hooks)
{
    // The whole record is overwritten: a hook left null in the new one is unplugged, not kept from
    // before.
    s_DisplayScriptHooks = hooks;
}

const DisplayScriptHooks& GetDisplayScriptHooks()
{
    // This refers to the live record, so a later SetDisplayScriptHooks shows through it. A caller
    // that wants to restore the present hooks must take a copy first.
    return s_DisplayScriptHooks;
}

namespace DisplayBindings {

void Display_GetSystemExtImpl(void* nativeDisplay, int32_t* outWidth, int32_t* outHeight)
{
    DisplaySurfaceSize(nativeDisplay, outWidth, outHeight);
}

// The rendering size is the surface's size, as the system size is.
void Display_GetRenderingExtImpl(void* nativeDisplay, int32_t* outWidth, int32_t* outHeight)
{
    DisplaySurfaceSize(nativeDisplay, outWidth, outHeight);
}

void Display_GetRenderingBuffersImpl(void* nativeDisplay, TavixEngine::RenderBuffer* outColor,
                                     TavixEngine::RenderBuffer* outDepth)
{
    const DisplayScriptHooks& hooks = s_DisplayScriptHooks;
    if (hooks.getDisplaySurfaceBuffers == nullptr)
    {
        ReportUnsetRequiredHook("getDisplaySurfaceBuffers");
        return;
    }
    // Locals again, because either output may be null; a false result leaves both buffers of the
    // caller unchanged.
    void* color = nullptr;
    void* depth = nullptr;
    if (!hooks.getDisplaySurfaceBuffers(nativeDisplay, color, depth))
        return;
    // Only the native buffers; the render-texture instance IDs stay as the caller set them.
    if (outColor != nullptr)
        outColor->m_BufferPtr = color;
    if (outDepth != nullptr)
        outDepth->m_BufferPtr = depth;
}

void Display_SetRenderingResolutionImpl(void* nativeDisplay, int32_t width, int32_t height)
{
    const DisplayScriptHooks& hooks = s_DisplayScriptHooks;
    if (hooks.requestDisplayRenderingResolution == nullptr)
    {
        ReportUnsetRequiredHook("requestDisplayRenderingResolution");
        return;
    }
    // The numbers reach the hook exactly as the script gave them, so any limit has to come from
    // the hook. Nothing is reported back to the script.
    hooks.requestDisplayRenderingResolution(nativeDisplay, width, height);
}

// Screens need no activation on this platform.
void Display_ActivateDisplayImpl(void* nativeDisplay)
{
    (void)nativeDisplay;
}

} // namespace DisplayBindings

// Supplies RegisterDisplayBindings itself, so no handwritten registration function follows.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_DISPLAY_CALLS, DisplayBindings, RegisterDisplayBindings)
