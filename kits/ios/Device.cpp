// Device: the stand-in device's facts (from the host configuration), its vendor identifier and a few switches.
#include "kits/ios/Device.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"

#include <cctype>
#include <unistd.h>
#include <uuid/uuid.h>

namespace ioskit
{
namespace
{
constexpr size_t kVendorIdentifierLength = 36;

bool IsVendorIdentifierWellFormed(const std::string& text)
{
    if (text.size() != kVendorIdentifierLength)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::string VendorIdentifierPath()
{
    return HomeFolder() + "/Library/.vendor_identifier";
}
}

Device& Device::Current()
{
    static Device device;
    return device;
}

int32_t Device::CpuCount() const
{
    if (Facts().cpuCount > 0)
        return Facts().cpuCount;
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

uint64_t Device::PhysicalMemoryBytes() const
{
    if (Facts().physicalMemoryBytes > 0)
        return Facts().physicalMemoryBytes;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

std::string Device::IdentifierForVendor()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_VendorIdentifier.empty())
        return m_VendorIdentifier;
    const std::string path = VendorIdentifierPath();
    std::string stored;
    if (ReadWholeFile(path, stored, 64))
    {
        while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back())))
            stored.pop_back();
        if (IsVendorIdentifierWellFormed(stored))
        {
            m_VendorIdentifier = stored;
            return m_VendorIdentifier;
        }
        PlatformLog("Replacing malformed vendor identifier in %s", path.c_str());
    }
    uuid_t bytes;
    uuid_generate_random(bytes);
    char text[kVendorIdentifierLength + 1];
    uuid_unparse_upper(bytes, text);
    m_VendorIdentifier = text;
    if (!WriteFileAtomically(path, m_VendorIdentifier + "\n"))
        PlatformLog("Could not keep the vendor identifier in %s", path.c_str());
    return m_VendorIdentifier;
}

bool Device::IsGeneratingDeviceOrientationNotifications() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_OrientationNotificationRequests > 0;
}

void Device::BeginGeneratingDeviceOrientationNotifications()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_OrientationNotificationRequests;
}

void Device::EndGeneratingDeviceOrientationNotifications()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_OrientationNotificationRequests > 0)
        --m_OrientationNotificationRequests;
}

void Device::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_VendorIdentifier.clear();
    m_OrientationNotificationRequests = 0;
}
}
