// Host: what the stand-in device is configured with: bundle and home folders and the device's facts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ioskit
{
enum class DeviceIdiom : int32_t
{
    Phone = 0,
    Pad = 1,
};

struct DeviceFacts
{
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.2";
    std::string model = "iPhone";          // the device's kind as the device names it
    std::string machine = "iPhone7,2";     // the hardware model string
    DeviceIdiom idiom = DeviceIdiom::Phone;
    int32_t screenWidthPoints = 375;
    int32_t screenHeightPoints = 667;
    float screenScale = 2.0f;              // pixels per point
    float screenNativeScale = 0.0f;        // pixels of the panel per point; 0: the same as screenScale
    std::string architectureName = "arm64";  // the processor architecture the device reports
    int32_t cpuCount = 0;                  // 0: the machine's
    uint64_t physicalMemoryBytes = 0;      // 0: the machine's
    int32_t utcOffsetSeconds = 0;          // the device's time zone, a fixed offset east of UTC
    std::string wifiInterface = "lo";      // the machine's network interface that plays the device's Wi-Fi one
    std::string rootFolder;                // the folder that plays the device's file-system root; empty: none
    bool advertisingIdentifierPresent = true;  // false: a system without the advertising-identifier class
    bool advertisingTrackingEnabled = true;    // the user's advertising-tracking switch
    std::string preferredLanguage = "en";      // the first of the user's preferred languages
    std::string localeCountryCode = "US";      // the current locale's country code
};

// One face of the device's built-in font table, which answers for a font file without opening it.
struct BuiltinFontFace
{
    std::string fileBaseName;  // the file's name without folder and extension
    int32_t faceIndex = 0;
    std::string family;
    std::string styleName;
    int32_t styleFlags = 0;    // 1 italic, 2 bold
    int32_t faceFlags = 0;     // 1 scalable
};

// The device's installed fonts: none unless configured.
struct DeviceFonts
{
    std::vector<std::string> folders;            // searched in order, each without its sub-folders
    std::vector<std::string> fallbackFamilies;   // family names tried when no named face has a character
    std::vector<BuiltinFontFace> builtinTable;
};

struct HostConfig
{
    std::string bundlePath;  // empty: the executable's folder
    std::string homePath;    // empty: <data home>/tavix/<bundle identifier>, data home being $XDG_DATA_HOME or ~/.local/share
    std::string keychainPath;  // empty: "Keychains" beside the home, so the bundles of one host share it
    DeviceFacts device;
    DeviceFonts fonts;
};

// Replaces the configuration; cached bundle, defaults and identifier state is dropped so it is read anew.
void ConfigureHost(const HostConfig& config);
const HostConfig& GetHostConfig();
}
