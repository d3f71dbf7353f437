// HardwareReport: the gate, the form fields in their fixed order, the hash and the held request.
#include "network/HardwareReport.h"

#include <cstdio>
#include <openssl/evp.h>

#include "core/CommandLine.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/PlayerPrefSwitch.h"
#include "core/PlatformTime.h"
#include "core/WWW.h"
#include "gfx/GraphicsCaps.h"
#include "persistence/BuildSettings.h"
#include "persistence/PlayerSettings.h"
#include "scripting/ApplicationScriptHooks.h"

namespace
{
constexpr const char* kStatsDoneKey = "StatsDone";
constexpr int32_t kRuntimePlatformID = 8;

HardwareReportDeviceFacts s_Facts;
StatsEndpointSetting s_Setting;
WWW* s_ReportRequest = nullptr;

std::string FactText(std::string (*query)())
{
    return query != nullptr ? query() : std::string();
}

bool IsFormReserved(unsigned char byte)
{
    switch (byte)
    {
    case '@': case '&': case ';': case ':': case '<': case '>': case '=': case '?':
    case '"': case '\'': case '/': case '\\': case '!': case '#': case '%': case '+':
        return true;
    default:
        return false;
    }
}

std::string LowerASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "::1")
        return true;
    // Any address of 127.0.0.0/8 in dotted form.
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a == 127 && b < 256 &&
           c < 256 && d < 256;
}
} // namespace

void SetHardwareReportDeviceFacts(const HardwareReportDeviceFacts& facts)
{
    s_Facts = facts;
}

void SetStatsEndpointSetting(const StatsEndpointSetting& setting)
{
    s_Setting = setting;
}

const StatsEndpointSetting& GetStatsEndpointSetting()
{
    return s_Setting;
}

bool IsAllowedStatsEndpoint(const std::string& url, std::string& outHost)
{
    outHost.clear();
    const size_t schemeEnd = url.find("://");
    const std::string scheme = schemeEnd == std::string::npos ? std::string() : LowerASCII(url.substr(0, schemeEnd));
    if (schemeEnd != std::string::npos)
    {
        std::string authority = url.substr(schemeEnd + 3);
        authority = authority.substr(0, authority.find_first_of("/?#"));
        const size_t at = authority.rfind('@');
        if (at != std::string::npos)
            authority = authority.substr(at + 1);
        if (!authority.empty() && authority[0] == '[')
            outHost = authority.substr(1, authority.find(']') == std::string::npos ? std::string::npos
                                                                                  : authority.find(']') - 1);
        else
            outHost = authority.substr(0, authority.find(':'));
        outHost = LowerASCII(outHost);
    }
    if (outHost.empty())
        return false;
    return scheme == "https" || (scheme == "http" && IsLoopbackHost(outHost));
}

std::string EscapeFormValue(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            escaped += '+';
        else if (byte < 32 || byte > 126 || IsFormReserved(byte))
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
        else
            escaped += c;
    }
    return escaped;
}

std::string EditGraphicsVersionText(const std::string& version, const std::string& driver)
{
    const size_t at = driver.empty() ? std::string::npos : version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string edited = version;
    edited.erase(at - 1, driver.size() + 1);
    return edited;
}

int32_t HardwareReportFlags(bool nativeDepthTextures, bool nativeShadowMaps)
{
    uint32_t flags = 0xC0u | 0x800u | 0xC0000000u;
    if (nativeDepthTextures)
        flags |= 1u << 24;
    if (nativeShadowMaps)
        flags |= 1u << 25;
    return static_cast<int32_t>(flags);
}

std::string MD5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        length = 0;
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i)
    {
        const unsigned char byte = digest[i];
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

std::string BuildHardwareReportForm()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const std::string os = FactText(s_Facts.operatingSystem);
    std::string cpu = FactText(s_Facts.processorType);
    if (cpu.empty())
        cpu = "UNKNOWN";
    const std::string uuid = FactText(s_Facts.deviceIdentifier);
    const std::string version = EditGraphicsVersionText(caps.versionString, caps.driverVersion);
    uint32_t width = 0, height = 0;
    if (s_Facts.screenSize != nullptr)
        s_Facts.screenSize(width, height);
    const PlayerSettings* player = FindPlayerSettings();
    const BuildSettings* build = FindBuildSettings();
    const std::string hash =
        MD5Hex(s_Setting.salt + uuid + os + cpu + caps.rendererName + caps.vendorName + version);

    std::string form;
    form += "os=" + EscapeFormValue(os);
    form += "&cpu=" + EscapeFormValue(cpu);
    form += "&gfxname=" + EscapeFormValue(caps.rendererName);
    form += "&gfxvendor=" + EscapeFormValue(caps.vendorName);
    form += "&gfxversion=" + EscapeFormValue(version);
    form += "&gfxdriver=" + EscapeFormValue(caps.driverVersion);
    form += FormatString("&cpucount=%i", QueryCpuCount());
    form += FormatString("&ram=%i", s_Facts.physicalMemoryMB != nullptr ? s_Facts.physicalMemoryMB() : 0);
    form += FormatString("&vram=%i", static_cast<int>(caps.videoMemoryMB));
    form += "&screen=" + EscapeFormValue(FormatString("%u x %u", width, height));
    form += FormatString("&platform=%i", kRuntimePlatformID);
    form += FormatString("&flags=%i", HardwareReportFlags(caps.hasDepthTexture, HasNativeShadowMaps(caps)));
    form += "&hash=" + hash;
    form += "&appId=" + EscapeFormValue(player != nullptr ? player->iPhoneBundleIdentifier : std::string());
    form += "&uuid=" + uuid;
    form += "&model=" + FactText(s_Facts.deviceModel);
    form += std::string("&tavix=") + kTavixVersionText;
    form += "&build=" + (build != nullptr ? build->m_Version : std::string("0.0.0"));
    return form;
}

void SendHardwareReport()
{
    const PlayerSettings* player = FindPlayerSettings();
    if (!IsInteractiveSession() || player == nullptr || !player->enableHWStatistics ||
        GetPlayerPrefSwitch(kStatsDoneKey, false))
        return;
    // No endpoint configured: the build sends no report, and the report stays due.
    if (s_Setting.endpoint.empty())
        return;
    std::string host;
    if (!IsAllowedStatsEndpoint(s_Setting.endpoint, host))
    {
        ErrorString(FormatString("The hardware report is not sent: its endpoint host '%s' is neither reached over "
                                 "https nor a loopback host.",
                                 host.c_str())
                        .c_str());
        return;
    }
    // Stored first, so the report is never repeated whether or not it arrives.
    SetPlayerPrefSwitch(kStatsDoneKey, true);
    const std::string form = BuildHardwareReportForm();
    WWWHeaders headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    ReleaseHardwareReport();
    s_ReportRequest = WWW::StartRequest(s_Setting.endpoint.c_str(), form.data(), static_cast<int32_t>(form.size()),
                                        headers, false, 0, 0);
}

void ReleaseHardwareReport()
{
    if (s_ReportRequest == nullptr)
        return;
    WWW::Release(s_ReportRequest);
    s_ReportRequest = nullptr;
}

bool HasHardwareReportRequest()
{
    return s_ReportRequest != nullptr;
}
