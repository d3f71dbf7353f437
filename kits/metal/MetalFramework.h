// MetalFramework: whether the Metal framework is present, its bundle and classes looked up by name, the symbols the
// running process offers, and the system default device.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace mtlkit
{

class MTLDevice;

inline constexpr const char* kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";
inline constexpr const char* kQuartzCoreFrameworkPath = "/System/Library/Frameworks/QuartzCore.framework";

struct MetalKitSettings
{
    // The stand-in device has no Metal unless this is set, so the shell's automatic choice takes OpenGL ES.
    bool frameworkPresent = false;
    std::string deviceName = "Tavix Recording GPU"; // the device's name
    // The device's draw records keep copies of the constant areas (MTLDevice::SetKeepsConstantAreas).
    bool keepConstantAreas = false;
};

// Replaces the settings; loaded bundles are unloaded and the system default device is forgotten, so the next
// look-ups see the new settings.
void ConfigureMetalKit(const MetalKitSettings& settings);
MetalKitSettings GetMetalKitSettings();

// A class found by name in a loaded framework bundle.
struct MetalClass
{
    const char* name;
};

// A system framework bundle. Metal.framework loads only when the framework is present; QuartzCore.framework always
// loads, and offers "CAMetalLayer" only when Metal is present.
class FrameworkBundle
{
public:
    // The bundle at the path (one object per path), or null for a path that holds no known framework.
    static std::shared_ptr<FrameworkBundle> bundleWithPath(std::string_view path);

    const std::string& bundlePath() const { return m_Path; }
    bool load();
    void unload();
    bool isLoaded() const;
    // classNamed: the class, or null when the bundle is not loaded or has no class of that name.
    const MetalClass* classNamed(std::string_view name) const;

    explicit FrameworkBundle(std::string path) : m_Path(std::move(path)) {}

private:
    std::string m_Path;
};

// The type of "MTLCreateSystemDefaultDevice".
using MTLCreateSystemDefaultDeviceFunction = std::shared_ptr<MTLDevice> (*)();

// A symbol of the running process by name: "MTLCreateSystemDefaultDevice" while Metal.framework is loaded,
// otherwise null. Callers cast it to the symbol's type.
using ProcessSymbol = void (*)();
ProcessSymbol FindProcessSymbol(std::string_view name);

// The one system device (the same object on every call until the settings change), or null when the framework is
// absent.
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice();

} // namespace mtlkit
