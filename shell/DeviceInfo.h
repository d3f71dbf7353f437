// DeviceInfo: what the engine asks about the device: identifier, system, model, generation, DPI, default
// rendering resolution, and the engine's system-information queries.
//
// Answers come from the host kit's device and are computed once, then kept for the life of the process
// (ResetDeviceInfoCache drops them when the host is configured anew).
#pragma once

#include "kits/ios/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// The host's persisted random vendor identifier. It is never derived from a hardware address, on any
// system version.
std::string GetDeviceUniqueIdentifier();
// The device's vendor identifier ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX").
std::string GetVendorIdentifier();
std::string GetSystemName();
std::string GetSystemVersion();
// The hardware model string ("iPhone7,2").
std::string GetDeviceModel();
// The generation code of the model string; 0 when it names no known family.
int32_t GetDeviceGeneration();
// Pixels per inch of the screen by generation; -1 for an unknown generation (then asked again next time).
float GetDeviceDPI();
// The rendering resolution the player setting targetResolution asks for on the main screen.
void GetDefaultRenderingResolution(int32_t& outWidth, int32_t& outHeight);
// A property of the current device by its selector name ("systemName", "model", "userInterfaceIdiom",
// ...); none when the device does not answer it.
std::optional<ioskit::Value> QueryDeviceProperty(const std::string& selector);

// "<system name> <system version>".
std::string GetOperatingSystemString();
// The device's processor architecture, or "UNKNOWN".
std::string GetProcessorTypeString();
int32_t QueryPhysicalMemoryMegabytes();
std::string GetDocumentsFolder();
std::string GetCachesFolder();

// The tables behind the cached answers.
int32_t DeviceGenerationFromModel(const std::string& model);
float DeviceDPIForGeneration(int32_t generation);
void ComputeDefaultRenderingResolution(int32_t setting, int32_t generation, int32_t screenWidth, int32_t screenHeight,
                                       int32_t& outWidth, int32_t& outHeight);

void ResetDeviceInfoCache();
