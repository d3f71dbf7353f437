// PelkDevice: interface addresses, the jailbreak probe, UUIDs, orientation transforms and bundle images.
#include "publisher_sdk/PelkDevice.h"

#include "publisher_sdk/PelkSettings.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/Host.h"
#include "kits/ios/Image.h"
#include "kits/ravlex/SeededRandom.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <uuid/uuid.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace pelk::PelkUtils
{
namespace
{
const std::string& WifiInterface()
{
    return ioskit::GetHostConfig().device.wifiInterface;
}

// IPv4 addresses of the named interface, in the order the system lists them.
std::vector<std::string> Ipv4AddressesOf(const std::string& interfaceName)
{
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (interfaceName.empty() || getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || interfaceName != entry->ifa_name)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            addresses.emplace_back(text);
    }
    freeifaddrs(list);
    return addresses;
}
}

std::string ipAddress()
{
    const std::vector<std::string> wifi = Ipv4AddressesOf(WifiInterface());
    if (!wifi.empty())
        return wifi.back();
    const std::vector<std::string> cellular = Ipv4AddressesOf("pdp_ip0");
    return cellular.empty() ? std::string() : cellular.front();
}

std::string macAddress()
{
    std::string text;
    ifaddrs* list = nullptr;
    if (WifiInterface().empty() || getifaddrs(&list) != 0)
        return text;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || WifiInterface() != entry->ifa_name)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // Six bytes, as a device's interface has: 17 characters at most.
        const int length = link->sll_halen == 0 ? 6 : std::min<int>(link->sll_halen, 6);
        for (int i = 0; i < length; ++i)
        {
            char pair[4];
            std::snprintf(pair, sizeof pair, "%s%02X", i ? ":" : "", link->sll_addr[i]);
            text += pair;
        }
        break;
    }
    freeifaddrs(list);
    return text;
}

bool jailbroken()
{
    const std::string& root = ioskit::GetHostConfig().device.rootFolder;
    if (root.empty())
        return false;
    std::ifstream bash(root + "/bin/bash", std::ios::binary);
    return bash.is_open();
}

std::string generateUUID()
{
    // A seeded run (the player's --random-seed) draws the SDK's identifiers from a stream of its own, so the
    // events it sends repeat to the byte; otherwise the system's random identifiers.
    constexpr uint32_t kSdkIdentifierStream = 0x50454C4Bu;
    uuid_t bytes;
    if (ravlex::DrawRuntimeRandomStream(kSdkIdentifierStream, bytes, sizeof(bytes))) {
        bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
        bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 10
    } else {
        uuid_generate_random(bytes);
    }
    char text[37];
    uuid_unparse_upper(bytes, text);
    return text;
}

AffineTransform transformForOrientation(int orientation)
{
    double angle = 0.0;
    if (orientation == 2)
        angle = std::numbers::pi;
    else if (orientation == 3)
        angle = std::numbers::pi / 2.0;
    else if (orientation == 4)
        angle = -std::numbers::pi / 2.0;
    else
        return AffineTransform{};
    AffineTransform transform;
    transform.a = std::cos(angle);
    transform.b = std::sin(angle);
    transform.c = -std::sin(angle);
    transform.d = std::cos(angle);
    return transform;
}

bool hasAtLeastiOS8()
{
    // The leading number of the version text: "8.2" and "10.0" are 8 and later, "7.1" is not.
    const std::string& version = ioskit::GetHostConfig().device.systemVersion;
    int major = 0;
    for (const char c : version)
    {
        if (c < '0' || c > '9')
            break;
        major = std::min(major * 10 + (c - '0'), 1000);
    }
    return major >= 8;
}

namespace
{
std::shared_ptr<ioskit::Image> PngOfFolder(const std::string& folder, const std::string& name)
{
    // A name that leaves the folder names no image of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "..")
        return nullptr;
    return ioskit::Image::ContentsOfFile(folder + "/" + name + ".png");
}
}

std::shared_ptr<ioskit::Image> getImage(const std::string& name)
{
    return PngOfFolder(frameworkBundlePath(), name);
}

std::shared_ptr<ioskit::Image> getImageFromMainBundle(const std::string& name)
{
    return PngOfFolder(ioskit::Bundle::Main().BundlePath(), name);
}
}
