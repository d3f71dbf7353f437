// DeviceInfo: what the engine asks about the device: identifier, system, model, generation, DPI, default
// rendering resolution, and the engine's system-information queries.
#include "shell/DeviceInfo.h"

#include "kits/ios/Device.h"
#include "kits/ios/Screen.h"
#include "player/iPhoneUtilities.h"
#include "shell/EngineCalls.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Answers questions about the device, mostly by asking the platform's device once and keeping the
// answer. The hardware model string leads to a generation code, and the code in turn picks the DPI
// and the scaling of the default resolution, so a new model can need entries in more than one
// table. The lookup tables are plain functions of their arguments and leave the cache alone. An
// empty slot means not asked yet, which stays distinct from an empty string; resetting empties the
// slots together.
struct DeviceInfoCache
{
    std::optional<std::string> uniqueIdentifier;
    std::optional<std::string> systemName;
    std::optional<std::string> systemVersion;
    std::optional<std::string> model;
    std::optional<int32_t> generation;
    std::optional<float> dpi;
    std::optional<int32_t> physicalMemoryMegabytes;
};

DeviceInfoCache s_DeviceInfoCache;

bool DeviceModelHasPrefix(const std::string& model, const char* prefix)
{
    // compare() clips the length to the model's own, so a model shorter than the prefix simply
    // differs.
    return model.compare(0, std::strlen(prefix), prefix) == 0;
}

// The number after the prefix, read as C's integer conversion does (0 when none).
int DeviceModelNumberAfter(const std::string& model, const char* prefix)
{
    // The model must already have matched the prefix, or the offset could pass the end of the
    // string. Conversion stops at the first non-digit.
    return std::atoi(model.c_str() + std::strlen(prefix));
}

// Fills the slot through the given getter on first use. The reference returned points into the
// cache and ends with a reset; the callers return copies.
const std::string& CacheText(std::optional<std::string>& slot, const std::string& (ioskit::Device::*getter)() const)
{
    if (!slot)
        slot = (ioskit::Device::Current().*getter)();
    return *slot;
}
}

std::string GetDeviceUniqueIdentifier()
{
    if (!s_DeviceInfoCache.uniqueIdentifier)
        s_DeviceInfoCache.uniqueIdentifier = GetVendorIdentifier();
    return *s_DeviceInfoCache.uniqueIdentifier;
}

std::string GetVendorIdentifier()
{
    return ioskit::Device::Current().IdentifierForVendor();
}

std::string GetSystemName()
{
    return CacheText(s_DeviceInfoCache.systemName, &ioskit::Device::SystemName);
}

std::string GetSystemVersion()
{
    return CacheText(s_DeviceInfoCache.systemVersion, &ioskit::Device::SystemVersion);
}

std::string GetDeviceModel()
{
    // The cached model is the hardware name, such as iPhone7,2; the "model" property in
    // QueryDeviceProperty comes from a different getter.
    return CacheText(s_DeviceInfoCache.model, &ioskit::Device::Machine);
}

int32_t GetDeviceGeneration()
{
    if (!s_DeviceInfoCache.generation)
        s_DeviceInfoCache.generation = DeviceGenerationFromModel(GetDeviceModel());
    return *s_DeviceInfoCache.generation;
}

float GetDeviceDPI()
{
    if (s_DeviceInfoCache.dpi)
        return *s_DeviceInfoCache.dpi;
    const float dpi = DeviceDPIForGeneration(GetDeviceGeneration());
    if (dpi != -1.0f)
        s_DeviceInfoCache.dpi = dpi;
    return dpi;
}

void GetDefaultRenderingResolution(int32_t& outWidth, int32_t& outHeight)
{
    const EngineCalls& engine = GetEngineCalls();
    // With no engine hook the setting is 0, which selects the full screen size.
    const int32_t setting = engine.getTargetResolutionSetting != nullptr ? engine.getTargetResolutionSetting() : 0;
    const ioskit::Size pixels = ioskit::Screen::Main().CurrentMode().size;
    ComputeDefaultRenderingResolution(setting, GetDeviceGeneration(), static_cast<int32_t>(pixels.width),
                                      static_cast<int32_t>(pixels.height), outWidth, outHeight);
}

std::optional<ioskit::Value> QueryDeviceProperty(const std::string& selector)
{
    // These answers bypass the cache, as a value like the orientation can change while the program
    // runs.
    ioskit::Device& device = ioskit::Device::Current();
    if (selector == "systemName")
        return ioskit::Value(device.SystemName());
    if (selector == "systemVersion")
        return ioskit::Value(device.SystemVersion());
    if (selector == "model")
        return ioskit::Value(device.Model());
    if (selector == "userInterfaceIdiom")
        return ioskit::Value::Integer(static_cast<int64_t>(device.UserInterfaceIdiom()));
    if (selector == "orientation")
        return ioskit::Value::Integer(static_cast<int64_t>(device.Orientation()));
    if (selector == "identifierForVendor")
        return ioskit::Value(device.IdentifierForVendor());
    return std::nullopt;
}

std::string GetOperatingSystemString()
{
    return GetSystemName() + " " + GetSystemVersion();
}

std::string GetProcessorTypeString()
{
    const std::string& name = ioskit::Device::Current().ArchitectureName();
    return name.empty() ? std::string("UNKNOWN") : name;
}

int32_t QueryPhysicalMemoryMegabytes()
{
    // Divided before the cast, because a byte count of 2 GiB or more would not fit in 32 signed
    // bits; 1 GiB gives 1024.
    if (!s_DeviceInfoCache.physicalMemoryMegabytes)
        s_DeviceInfoCache.physicalMemoryMegabytes =
            static_cast<int32_t>(ioskit::Device::Current().PhysicalMemoryBytes() / (1024u * 1024u));
    return *s_DeviceInfoCache.physicalMemoryMegabytes;
}

std::string GetDocumentsFolder()
{
    return LookupDocumentsFolder();
}

std::string GetCachesFolder()
{
    return LookupCachesFolder();
}

// Specific names are tested before the bare family prefixes at the end, which would otherwise
// catch them: iPhone7,2 gives 21, while iPhone8,1 matches nothing earlier and falls to 10001. A
// string of no listed family, the empty one included, gives 0.
int32_t DeviceGenerationFromModel(const std::string& model)
{
    if (model == "iPhone2,1")
        return 3;
    if (DeviceModelHasPrefix(model, "iPhone3,"))
        return 8;
    if (DeviceModelHasPrefix(model, "iPhone4,"))
        return 11;
    if (DeviceModelHasPrefix(model, "iPhone5,"))
        return DeviceModelNumberAfter(model, "iPhone5,") < 3 ? 13 : 17;
    if (DeviceModelHasPrefix(model, "iPhone6,"))
        return 18;
    if (DeviceModelHasPrefix(model, "iPhone7,2"))
        return 21;
    if (DeviceModelHasPrefix(model, "iPhone7,1"))
        return 22;
    if (model == "iPod1,1")
        return 4;
    if (model == "iPod2,1")
        return 5;
    if (model == "iPod3,1")
        return 6;
    if (model == "iPod4,1")
        return 9;
    if (DeviceModelHasPrefix(model, "iPod5,"))
        return 14;
    if (model == "iPad1,1")
        return 7;
    if (DeviceModelHasPrefix(model, "iPad2,"))
        return DeviceModelNumberAfter(model, "iPad2,") < 5 ? 10 : 15;
    if (DeviceModelHasPrefix(model, "iPad3,"))
        return DeviceModelNumberAfter(model, "iPad3,") < 4 ? 12 : 16;
    if (DeviceModelHasPrefix(model, "iPad4,"))
    {
        // Numbers 1 to 3 give 19, 4 to 6 give 20, and 7 and up give 23.
        const int number = DeviceModelNumberAfter(model, "iPad4,");
        return number < 4 ? 19 : (number >= 7 ? 23 : 20);
    }
    if (DeviceModelHasPrefix(model, "iPad5,") && DeviceModelNumberAfter(model, "iPad5,") >= 3)
        return 24;
    if (DeviceModelHasPrefix(model, "iPhone"))
        return 10001;
    if (DeviceModelHasPrefix(model, "iPad"))
        return 10002;
    if (DeviceModelHasPrefix(model, "iPod"))
        return 10003;
    return 0;
}

float DeviceDPIForGeneration(int32_t generation)
{
    // Codes within one family can differ: iPad2,1 is generation 10 at 132, iPad2,5 is 15 at 163.
    // The codes above 10000 give the otherwise unlisted models of a family a density too.
    switch (generation)
    {
    case 1: case 2: case 3: case 4: case 5: case 6: case 15:
        return 163.0f;
    case 7: case 10:
        return 132.0f;
    case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 10001: case 10003:
        return 326.0f;
    case 12: case 16: case 19: case 24: case 10002:
        return 264.0f;
    case 22:
        return 401.0f;
    default:
        return -1.0f;
    }
}

void ComputeDefaultRenderingResolution(int32_t setting, int32_t generation, int32_t screenWidth, int32_t screenHeight,
                                       int32_t& outWidth, int32_t& outHeight)
{
    // The factors are single-precision constants widened to double, so 0.6 is 0.6000000238...
    double factor = 1.0;
    // Settings 3 and 4 scale the screen, with lower factors for generations 7 and 8; 5 to 7 give
    // fixed sizes whatever the screen; the rest keep it whole.
    switch (setting)
    {
    case 3:
        factor = generation == 8 ? static_cast<double>(0.6f) : (generation == 7 ? 0.5 : 0.75);
        break;
    case 4:
        factor = generation == 8 ? static_cast<double>(0.8f) : (generation == 7 ? 0.75 : 1.0);
        break;
    case 5:
        outWidth = 320;
        outHeight = 480;
        return;
    case 6:
        outWidth = 640;
        outHeight = 960;
        return;
    case 7:
        outWidth = 768;
        outHeight = 1024;
        return;
    default:
        break;
    }
    // The cast drops fractions: 750 by 1334 at 0.75 is 562.5 by 1000.5 and becomes 562 by 1000.
    outWidth = static_cast<int32_t>(screenWidth * factor);
    outHeight = static_cast<int32_t>(screenHeight * factor);
}

void ResetDeviceInfoCache()
{
    s_DeviceInfoCache = DeviceInfoCache{};
}
