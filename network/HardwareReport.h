// HardwareReport: the one-time report of the device, its graphics hardware and the application, posted as a
// URL-encoded form to the statistics endpoint a build configures, once per installation.
#pragma once

#include <cstdint>
#include <string>

// The facts only the shell knows (the host's device and the screen); set once by the executable's registration
// place. An entry left null reads as empty text or 0.
struct HardwareReportDeviceFacts
{
    std::string (*operatingSystem)() = nullptr;   // "<system name> <system version>"
    std::string (*processorType)() = nullptr;     // the architecture text; empty reads as "UNKNOWN"
    int32_t (*physicalMemoryMB)() = nullptr;
    std::string (*deviceIdentifier)() = nullptr;
    std::string (*deviceModel)() = nullptr;
    void (*screenSize)(uint32_t& outWidth, uint32_t& outHeight) = nullptr;
};
void SetHardwareReportDeviceFacts(const HardwareReportDeviceFacts& facts);

// The salt mixed into the report's hash when a build names none.
inline constexpr const char* kDefaultStatsSalt = "TavixDeviceStatsMixQwertyzx-";
// The Info.plist keys a build sets the endpoint and the salt with.
inline constexpr const char* kStatsEndpointInfoKey = "TavixStatsEndpoint";
inline constexpr const char* kStatsSaltInfoKey = "TavixStatsSalt";

// The endpoint (empty: no report is ever sent) and the salt.
struct StatsEndpointSetting
{
    std::string endpoint;
    std::string salt = kDefaultStatsSalt;
};
void SetStatsEndpointSetting(const StatsEndpointSetting& setting);
const StatsEndpointSetting& GetStatsEndpointSetting();

// Only an https URL or a URL on a loopback host may receive the report (it carries the device identifier).
// Answers the URL's host in outHost either way.
bool IsAllowedStatsEndpoint(const std::string& url, std::string& outHost);

// Sends the report when it is due and holds the started request until ReleaseHardwareReport.
void SendHardwareReport();
void ReleaseHardwareReport();
// True while a sent report's request is held.
bool HasHardwareReportRequest();

// A blank becomes "+"; bytes below 32 or above 126 and the form's reserved characters become "%xx".
std::string EscapeFormValue(const std::string& text);
// The version text without the driver text and the character before it, when the driver text first occurs at
// position 2 or later.
std::string EditGraphicsVersionText(const std::string& version, const std::string& driver);
// The report's flag word from the device's native depth texture and shadow-map comparison abilities.
int32_t HardwareReportFlags(bool nativeDepthTextures, bool nativeShadowMaps);
// 32 lower-case hexadecimal digits of the MD5 digest of the text.
std::string MD5Hex(const std::string& text);
// The form text the report posts, from the current device, settings and capabilities.
std::string BuildHardwareReportForm();
