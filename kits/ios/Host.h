// Host: what the stand-in device is configured with: bundle and home folders and the device's facts.
#pragma once

#include <cstdint>
#include <string>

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
};

struct HostConfig
{
    std::string bundlePath;  // empty: the executable's folder
    std::string homePath;    // empty: <data home>/tavix/<bundle identifier>, data home being $XDG_DATA_HOME or ~/.local/share
    DeviceFacts device;
};

// Replaces the configuration; cached bundle, defaults and identifier state is dropped so it is read anew.
void ConfigureHost(const HostConfig& config);
const HostConfig& GetHostConfig();
}
