// GfxDeviceSelection: the one main graphics device, the factory by renderer code, and start-up's selection.
#include "gfx/GfxDeviceSelection.h"

#include <cassert>

#include "core/CommandLine.h"
#include "core/Log.h"
#include "core/PlatformTime.h"
#include "core/ThreadID.h"
#include "gfx/GfxDevice.h"
#include "gfx/threaded/GfxDeviceClient.h"
#include "gfx/GraphicsCaps.h"

namespace
{
// Commands are issued through this device, which may be a GfxDeviceClient standing in front of the
// real one. SetMainGfxDevice only replaces the pointer, so a device that was there before is not
// deleted.
GfxDevice* gMainGfxDevice = nullptr;
// Stays null when the device is made directly; GetRealGfxDevice then falls back to the main
// device.
GfxDevice* gRealGfxDevice = nullptr;
ThreadID gRealGfxDeviceThread{};
int32_t gGfxThreadingMode = kGfxThreadingDirect;
GfxDeviceCreator gGLES20Creator = nullptr;
GfxDeviceCreator gGLES30Creator = nullptr;
GfxDeviceCreator gMetalCreator = nullptr;

// Returns the address of the slot, so one switch serves both registering and creating. A null
// result means the renderer code has no slot.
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
    return gRealGfxDevice != nullptr ? gRealGfxDevice : gMainGfxDevice;
}

GfxDevice* GetRealGfxDeviceAlt()
{
    return GetRealGfxDevice();
}

bool IsGfxDevicePresent()
{
    return gMainGfxDevice != nullptr;
}

void SetMainGfxDevice(GfxDevice* device)
{
    gMainGfxDevice = device;
}

void SetRealGfxDevice(GfxDevice* device)
{
    gRealGfxDevice = device;
    gRealGfxDeviceThread = CurrentThreadID();
}

void SetRealGfxDeviceThread()
{
    gRealGfxDeviceThread = CurrentThreadID();
}

// Compares with the thread stored by the last SetRealGfxDevice or SetRealGfxDeviceThread call, so
// the answer means something only after one of them has run.
bool IsRealGfxDeviceThread()
{
    return pthread_equal(gRealGfxDeviceThread, CurrentThreadID()) != 0;
}

// Deletes only the pointer given to SetRealGfxDevice, never the fallback to the main device. The
// recorded thread is left as it was.
void DestroyRealGfxDevice()
{
    if (gRealGfxDevice == nullptr)
        return;
    delete gRealGfxDevice;
    gRealGfxDevice = nullptr;
}

void SetGfxThreadingMode(int32_t mode)
{
    gGfxThreadingMode = mode;
}

int32_t GetGfxThreadingMode()
{
    return gGfxThreadingMode;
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
    GfxDevice* device = slot != nullptr && *slot != nullptr ? (*slot)() : nullptr;
    // The derived caps are refreshed only after a creator has succeeded; an unknown renderer, an
    // empty slot or a failed creator leaves them untouched.
    if (device != nullptr)
        UpdateDerivedCaps(GetGraphicsCaps());
    return device;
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

// With 4 CPUs in an interactive session the result is 4 | 1 = 5, otherwise 4.
// CreateGfxDeviceClient tests the direct bit first, so 5 still makes a direct device.
uint32_t BuildGfxDeviceFlags(int32_t cpuCount, bool interactiveSession)
{
    uint32_t flags = kGfxCreateDirect;
    if (cpuCount > 1 && interactiveSession)
        flags |= kGfxCreateThreaded;
    return flags;
}

GfxDevice* CreateGfxDeviceClient(int32_t renderer, uint32_t flags, uint32_t bufferSize, void* externalMemory)
{
    const int32_t factoryOption = (flags & kGfxCreateFactoryFlag) != 0 ? 1 : 0;
    if ((flags & kGfxCreateDirect) != 0)
        return CreateRealGfxDevice(renderer, factoryOption);
    const bool external = (flags & kGfxCreateExternalStream) != 0;
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // Set before the client is constructed and started, so code running during start-up already
    // sees the new mode. The failure path below puts it back.
    SetGfxThreadingMode(threaded ? kGfxThreadingThreaded : kGfxThreadingNonThreadedClient);
    if (external)
    {
        GfxDeviceClient* client = new GfxDeviceClient(true, bufferSize, externalMemory, true);
        client->StartExternal();
        return client;
    }
    GfxDeviceClient* client = new GfxDeviceClient(threaded, bufferSize);
    // The client is the main device before its worker makes the real one, as the device's set-up may ask.
    if (renderer == kGfxRendererGLES30)
        SetMainGfxDevice(client);
    // The second argument is true when option B is clear: flags 1 pass true, flags 17 pass false.
    if (!client->Start(renderer, (flags & kGfxCreateClientOptionB) == 0, factoryOption))
    {
        SetGfxThreadingMode(kGfxThreadingDirect);
        // The main device is cleared only if it is this client, since for other renderers it may
        // still be an earlier device. This comes before the delete so that no dangling pointer is
        // left.
        if (GetMainGfxDeviceNoCheck() == client)
            SetMainGfxDevice(nullptr);
        delete client;
        return nullptr;
    }
    return client;
}

namespace
{
bool gThreadedDeviceRequested = false;
bool gPresentsOnMainThread = false;
}

// Only stores the choice. SelectGfxDeviceAndCreate reads it, so a call made after selection does
// not alter the existing device.
void RequestThreadedGfxDevice(bool threaded, bool presentsOnMainThread)
{
    gThreadedDeviceRequested = threaded;
    gPresentsOnMainThread = presentsOnMainThread;
}

bool IsThreadedGfxDeviceRequested()
{
    return gThreadedDeviceRequested;
}

bool SelectGfxDeviceAndCreate(int32_t renderingAPI)
{
    uint32_t flags = BuildGfxDeviceFlags(QueryCpuCount(), IsInteractiveSession());
    // The host may put the threaded client in front of the device; the system itself never does.
    if (gThreadedDeviceRequested)
        flags = kGfxCreateThreaded;
    GfxDevice* device = CreateGfxDeviceClient(RenderingAPIToRenderer(renderingAPI), flags);
    // The cast holds because a request replaced the flags with the threaded bit alone, and on that
    // path CreateGfxDeviceClient returns either a GfxDeviceClient or null.
    if (gThreadedDeviceRequested && device != nullptr)
        static_cast<GfxDeviceClient*>(device)->SetPresentsOnCallingThread(gPresentsOnMainThread);
    SetMainGfxDevice(device);
    return device != nullptr;
}
