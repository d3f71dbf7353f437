// MetalFramework: whether the Metal framework is present, its bundle and classes looked up by name, the symbols the
// running process offers, and the system default device.
#include "kits/metal/MetalFramework.h"

#include "kits/metal/Device.h"

#include <map>
#include <mutex>

namespace mtlkit
{
namespace
{

// Answers look-ups of the Metal and QuartzCore bundles, their classes, one process symbol and the
// system default device from a single process-wide state behind one mutex. A bundle is obtained by
// path and then loaded, and only then do its class look-ups succeed. The symbol look-up hands out
// a wrapper around the same function that direct callers use, so both routes end at one cached
// device. Replacing the settings clears the loads and the device, while the bundle objects stay
// registered.
constexpr MetalClass kMetalClasses[] = {
    {"MTLDepthStencilDescriptor"},
    {"MTLStencilDescriptor"},
    {"MTLRenderPipelineDescriptor"},
    {"MTLRenderPipelineColorAttachmentDescriptor"},
    {"MTLRenderPassDescriptor"},
    {"MTLRenderPassAttachmentDescriptor"},
    {"MTLRenderPassColorAttachmentDescriptor"},
    {"MTLRenderPassDepthAttachmentDescriptor"},
    {"MTLRenderPassStencilAttachmentDescriptor"},
    {"MTLSamplerDescriptor"},
    {"MTLVertexDescriptor"},
    {"MTLVertexAttributeDescriptor"},
    {"MTLVertexBufferLayoutDescriptor"},
    {"MTLTextureDescriptor"},
};
// Kept apart from the Metal classes because QuartzCore loads without Metal; this class is filtered
// by the settings at look-up instead.
constexpr MetalClass kQuartzCoreMetalClasses[] = {{"CAMetalLayer"}};

struct FrameworkState
{
    std::mutex mutex;
    MetalKitSettings settings;
    std::map<std::string, std::shared_ptr<FrameworkBundle>, std::less<>> bundles;
    // The presence of a key is what counts as loaded; the stored bool is not read, so unloading
    // has to erase the entry.
    std::map<std::string, bool, std::less<>> loaded; // by path
    std::shared_ptr<MTLDevice> systemDevice;
};

FrameworkState& Framework()
{
    // Built on the first call, which C++ guarantees happens once even when several threads arrive
    // together.
    static FrameworkState state;
    return state;
}

bool FrameworkIsKnownPath(std::string_view path)
{
    return path == kMetalFrameworkPath || path == kQuartzCoreFrameworkPath;
}

// Its address leaves as a ProcessSymbol, so a caller must cast it back to
// MTLCreateSystemDefaultDeviceFunction before calling it.
std::shared_ptr<MTLDevice> FrameworkCreateSystemDefaultDevice()
{
    return MTLCreateSystemDefaultDevice();
}

} // namespace

void ConfigureMetalKit(const MetalKitSettings& settings)
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.settings = settings;
    state.loaded.clear();
    // Only this reference is dropped; a device still held elsewhere lives on beside the next one
    // created.
    state.systemDevice.reset();
}

MetalKitSettings GetMetalKitSettings()
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.settings;
}

std::shared_ptr<FrameworkBundle> FrameworkBundle::bundleWithPath(std::string_view path)
{
    if (!FrameworkIsKnownPath(path))
        return nullptr;
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.bundles.find(path);
    if (found != state.bundles.end())
        return found->second;
    auto bundle = std::make_shared<FrameworkBundle>(std::string(path));
    // The map keeps the bundle for good, so later calls with the same path share the object.
    state.bundles.emplace(std::string(path), bundle);
    return bundle;
}

bool FrameworkBundle::load()
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (m_Path == kMetalFrameworkPath && !state.settings.frameworkPresent)
        return false;
    // Loads are not counted: two loads leave one entry, and a single unload undoes both.
    state.loaded[m_Path] = true;
    return true;
}

void FrameworkBundle::unload()
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.loaded.erase(m_Path);
}

bool FrameworkBundle::isLoaded() const
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.loaded.contains(m_Path);
}

const MetalClass* FrameworkBundle::classNamed(std::string_view name) const
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.loaded.contains(m_Path))
        return nullptr;
    if (m_Path == kMetalFrameworkPath)
    {
        for (const MetalClass& metalClass : kMetalClasses)
        {
            if (name == metalClass.name)
                return &metalClass;
        }
    }
    else if (state.settings.frameworkPresent)
    {
        for (const MetalClass& metalClass : kQuartzCoreMetalClasses)
        {
            if (name == metalClass.name)
                return &metalClass;
        }
    }
    return nullptr;
}

ProcessSymbol FindProcessSymbol(std::string_view name)
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The settings need no check here, because load() refuses Metal when it is absent and new
    // settings clear the loads.
    if (name == "MTLCreateSystemDefaultDevice" && state.loaded.contains(kMetalFrameworkPath))
        return reinterpret_cast<ProcessSymbol>(&FrameworkCreateSystemDefaultDevice);
    return nullptr;
}

std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice()
{
    FrameworkState& state = Framework();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.settings.frameworkPresent)
        return nullptr;
    // Creation happens under the lock, so two threads cannot make two devices; nothing called here
    // may re-enter these functions, as the mutex is not recursive.
    if (state.systemDevice == nullptr)
    {
        state.systemDevice = MTLDevice::Create(state.settings.deviceName);
        state.systemDevice->SetKeepsConstantAreas(state.settings.keepConstantAreas);
    }
    return state.systemDevice;
}

} // namespace mtlkit
