// GfxDeviceSelection: the one main graphics device, the factory by renderer code, and start-up's selection.
#include "gfx/GfxDeviceSelection.h"

#include <cassert>

#include "gfx/GfxDevice.h"

namespace
{
GfxDevice* gMainGfxDevice = nullptr;
GfxDeviceCreator gGLES20Creator = nullptr;
GfxDeviceCreator gGLES30Creator = nullptr;
GfxDeviceCreator gMetalCreator = nullptr;

GfxDeviceCreator* GfxSelectionCreatorSlot(int32_t renderer)
{
    switch (renderer)
    {
    case kGfxRendererGLES20:
        return &gGLES20Creator;
    case kGfxRendererGLES30:
        return &gGLES30Creator;
    case kGfxRendererMetal:
        return &gMetalCreator;
    default:
        return nullptr;
    }
}
} // namespace

GfxDevice& GetMainGfxDevice()
{
    assert(gMainGfxDevice != nullptr);
    return *gMainGfxDevice;
}

GfxDevice* GetMainGfxDeviceNoCheck()
{
    return gMainGfxDevice;
}

GfxDevice* GetRealGfxDevice()
{
    return gMainGfxDevice;
}

bool IsGfxDevicePresent()
{
    return gMainGfxDevice != nullptr;
}

void SetMainGfxDevice(GfxDevice* device)
{
    gMainGfxDevice = device;
}

void SetGfxDeviceCreator(int32_t renderer, GfxDeviceCreator creator)
{
    if (GfxDeviceCreator* slot = GfxSelectionCreatorSlot(renderer))
        *slot = creator;
}

GfxDevice* CreateRealGfxDevice(int32_t renderer, int32_t flag)
{
    (void)flag;
    GfxDeviceCreator* slot = GfxSelectionCreatorSlot(renderer);
    return slot != nullptr && *slot != nullptr ? (*slot)() : nullptr;
}

int32_t RenderingAPIToRenderer(int32_t renderingAPI)
{
    switch (renderingAPI)
    {
    case 2:
        return kGfxRendererGLES20;
    case 3:
        return kGfxRendererGLES30;
    case 4:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNone;
    }
}

bool SelectGfxDeviceAndCreate(int32_t renderingAPI)
{
    // The device is always created directly on the main thread: no threaded front end.
    GfxDevice* device = CreateRealGfxDevice(RenderingAPIToRenderer(renderingAPI), 0);
    SetMainGfxDevice(device);
    return device != nullptr;
}
