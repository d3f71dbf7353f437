// RenderingAPISelection: the one choice of the rendering API at launch and the objects that come with it.
#include "shell/RenderingAPISelection.h"

#include "core/Log.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/ios/Device.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalFramework.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/TavixDisplaySurface.h"

namespace
{
// Picks one rendering API and keeps the objects that came with it. SelectRenderingAPI tries Metal,
// then the two OpenGL ES versions, and records the result in s_RenderingAPI, which the getters
// read, so the selection has to come first. Under Metal the bundle and device are set and the EAGL
// context is null; under OpenGL ES it is the other way round. The command queue is not stored here
// but fetched from the main display's surface.
struct RenderingAPIState
{
    int32_t selected = 0;
    std::shared_ptr<eagl::EAGLContext> context;
    std::shared_ptr<mtlkit::FrameworkBundle> metalBundle;
    std::shared_ptr<mtlkit::MTLDevice> metalDevice;
};
RenderingAPIState s_RenderingAPI;

bool RenderingAPIAllowed(int32_t api)
{
    const EngineCalls& calls = GetEngineCalls();
    return calls.isRenderingAPIAllowed == nullptr || calls.isRenderingAPIAllowed(api);
}

bool RenderingAPITryMetal()
{
    std::shared_ptr<mtlkit::FrameworkBundle> bundle = mtlkit::FrameworkBundle::bundleWithPath(mtlkit::kMetalFrameworkPath);
    if (bundle == nullptr || !bundle->load())
        return false;
    // The function is looked up by name only after the bundle has loaded, and the state is written
    // only once a device exists. A failure after loading unloads the bundle before the next
    // candidate is tried.
    auto create = reinterpret_cast<mtlkit::MTLCreateSystemDefaultDeviceFunction>(
        mtlkit::FindProcessSymbol("MTLCreateSystemDefaultDevice"));
    std::shared_ptr<mtlkit::MTLDevice> device = create != nullptr ? create() : nullptr;
    if (device == nullptr)
    {
        bundle->unload();
        return false;
    }
    s_RenderingAPI.metalBundle = std::move(bundle);
    s_RenderingAPI.metalDevice = std::move(device);
    return true;
}

bool RenderingAPITryGLES(eagl::EAGLRenderingAPI api)
{
    s_RenderingAPI.context = eagl::EAGLContext::Create(api);
    return s_RenderingAPI.context != nullptr;
}
} // namespace

int32_t SelectRenderingAPI()
{
    // A first call that found nothing leaves 0, so a later call tries again instead of asserting.
    if (s_RenderingAPI.selected != 0)
    {
        WriteLogEntry("[TavixAppController selectRenderingApi] called twice", 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);
        return s_RenderingAPI.selected;
    }
    // Each test also makes the objects, so a candidate is tried only when the earlier ones were
    // ruled out. On system 7.1 Metal is skipped, ES 3.0 is tried if allowed, and ES 2.0 follows
    // when that gave no context.
    if (ioskit::SystemVersionAtLeast("8.0") && RenderingAPIAllowed(apiMetal) && RenderingAPITryMetal())
        s_RenderingAPI.selected = apiMetal;
    else if (ioskit::SystemVersionAtLeast("7.0") && RenderingAPIAllowed(apiOpenGLES3) &&
             RenderingAPITryGLES(eagl::kEAGLRenderingAPIOpenGLES3))
        s_RenderingAPI.selected = apiOpenGLES3;
    else if (RenderingAPIAllowed(apiOpenGLES2) && RenderingAPITryGLES(eagl::kEAGLRenderingAPIOpenGLES2))
        s_RenderingAPI.selected = apiOpenGLES2;
    return s_RenderingAPI.selected;
}

int32_t SelectedRenderingAPI()
{
    return s_RenderingAPI.selected;
}

int32_t RenderingAPI()
{
    if (s_RenderingAPI.selected == 0)
        WriteLogEntry("[TavixAppController renderingAPI] called before [TavixAppController selectRenderingApi]", 0,
                      __FILE__, __LINE__, kLogModeAssert, 0, 0);
    return s_RenderingAPI.selected;
}

void ResetRenderingAPISelection()
{
    if (s_RenderingAPI.metalBundle != nullptr)
        s_RenderingAPI.metalBundle->unload();
    if (eagl::EAGLContext::CurrentContext() == s_RenderingAPI.context.get())
        eagl::EAGLContext::SetCurrentContext(nullptr);
    s_RenderingAPI = RenderingAPIState{};
}

std::shared_ptr<eagl::EAGLContext> GetMainGLESContext()
{
    return s_RenderingAPI.context;
}

std::shared_ptr<mtlkit::FrameworkBundle> GetMetalBundle()
{
    return s_RenderingAPI.metalBundle;
}

std::shared_ptr<mtlkit::MTLDevice> GetMetalDevice()
{
    return s_RenderingAPI.metalDevice;
}

std::shared_ptr<mtlkit::MTLCommandQueue> GetMetalCommandQueue()
{
    TavixDisplaySurfaceMTL* surface = nullptr;
    // The api check comes before surfaceMTL, so the result is null without a main display, without
    // its surface or under OpenGL ES.
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay(); main != nullptr && main->surface() != nullptr &&
                                                                          main->surface()->api == apiMetal)
        surface = main->surfaceMTL();
    return surface != nullptr ? surface->commandQueue : nullptr;
}
