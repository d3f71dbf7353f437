// DisplayScriptHooks: what the Display bindings need of the layers above scripting: the size and buffers of a
// screen's surface and a rendering-resolution request. The executable's one registration place plugs them in
// once; an unset hook is reported when a script first needs it. All run on the main thread.
#pragma once

#include <cstdint>

struct DisplayScriptHooks
{
    // The surface size of the screen in pixels; false (outputs untouched) for a screen without a connection.
    bool (*getDisplaySurfaceSize)(void* nativeDisplay, int32_t& outWidth, int32_t& outHeight) = nullptr;
    // The surface's native colour and depth buffers; false (outputs untouched) as above.
    bool (*getDisplaySurfaceBuffers)(void* nativeDisplay, void*& outColor, void*& outDepth) = nullptr;
    void (*requestDisplayRenderingResolution)(void* nativeDisplay, int32_t width, int32_t height) = nullptr;
};

// Replaces every hook at once (tests stage their own; an empty record unplugs them).
void SetDisplayScriptHooks(const DisplayScriptHooks& hooks);
const DisplayScriptHooks& GetDisplayScriptHooks();
