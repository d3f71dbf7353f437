// Device: the stand-in device's facts (from the host configuration), its vendor identifier and a few switches.
#include "kits/ios/Device.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/Window.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <unistd.h>
#include <uuid/uuid.h>

namespace ioskit
{
const char* const kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

namespace
{
// 32 hex digits and 4 hyphens, without the terminating null.
constexpr size_t kVendorIdentifierLength = 36;

bool IsVendorIdentifierWellFormed(const std::string& text)
{
    if (text.size() != kVendorIdentifierLength)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The hyphens split the digits into groups of 8, 4, 4, 4 and 12.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        // Lower-case hex fails too, so a file holding it is treated as malformed and replaced.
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
    // Never destroyed: the SDK's queue threads may still ask for an identifier while the process's exit handlers run.
    static Device* device = new Device();
    return *device;
}

int32_t Device::CpuCount() const
{
    if (Facts().cpuCount > 0)
        return Facts().cpuCount;
    // sysconf gives -1 when it cannot tell; the count is then 1, never zero or negative.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

uint64_t Device::PhysicalMemoryBytes() const
{
    if (Facts().physicalMemoryBytes > 0)
        return Facts().physicalMemoryBytes;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Both factors are widened before multiplying; 0 means the size is unknown.
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

// Tries the cached text, then the file, then makes a new identifier and stores it. The caller must
// hold m_Mutex, because the cache and the fresh bytes are used here without locking.
std::string Device::PersistedIdentifier(const std::string& path, std::string& cached, const char* what, uint8_t mask)
{
    if (!cached.empty())
        return cached;
    std::string stored;
    if (ReadWholeFile(path, stored, 64))
    {
        // The file is written with a trailing newline, which would otherwise fail the exact length
        // test.
        while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back())))
            stored.pop_back();
        if (IsVendorIdentifierWellFormed(stored))
        {
            cached = stored;
            return cached;
        }
        PlatformLog("Replacing malformed %s identifier in %s", what, path.c_str());
    }
    uuid_t bytes;
    if (m_HaveFreshIdentifierBytes)
    {
        for (size_t i = 0; i < sizeof(bytes); ++i)
            bytes[i] = static_cast<uint8_t>(m_FreshIdentifierBytes[i] ^ mask);
        // These bits are set after the mask, which would otherwise disturb them: 0x4B with mask
        // 0x5A becomes 0x11, and then 0x41.
        bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
        bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 10
    }
    else
        uuid_generate_random(bytes);
    char text[kVendorIdentifierLength + 1];
    uuid_unparse_upper(bytes, text);
    // Cached before the write, so a failed write still leaves the same identifier for later calls,
    // until Reset clears it.
    cached = text;
    if (!WriteFileAtomically(path, cached + "\n"))
        PlatformLog("Could not keep the %s identifier in %s", what, path.c_str());
    return cached;
}

std::string Device::IdentifierForVendor()
{
    // Held through the file access, so two first callers cannot each make a different identifier.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return PersistedIdentifier(VendorIdentifierPath(), m_VendorIdentifier, "vendor", 0);
}

std::optional<std::string> Device::AdvertisingIdentifier()
{
    // Leaves before any file is read or written, so a device without the class gets no stored
    // identifier.
    if (!Facts().advertisingIdentifierPresent)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Its own random identifier, never the vendor's: the two must not be joined by whoever sees both.
    return PersistedIdentifier(HomeFolder() + "/Library/.advertising_identifier", m_AdvertisingIdentifier,
                               "advertising", 0x5A);
}

// Takes effect only when an identifier is next made: a cached or well-formed stored one still
// wins. Reset drops these bytes, so call it before this, not after.
void Device::SetFreshIdentifierBytes(const uint8_t (&bytes)[16])
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::copy(std::begin(bytes), std::end(bytes), m_FreshIdentifierBytes);
    m_HaveFreshIdentifierBytes = true;
}

bool Device::IsGeneratingDeviceOrientationNotifications() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_OrientationNotificationRequests > 0;
}

void Device::BeginGeneratingDeviceOrientationNotifications()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A count, not a flag: after two begins, one end still leaves notifications on.
    ++m_OrientationNotificationRequests;
}

void Device::EndGeneratingDeviceOrientationNotifications()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An unmatched end is ignored; a negative count would swallow the next begin.
    if (m_OrientationNotificationRequests > 0)
        --m_OrientationNotificationRequests;
}

DeviceOrientation Device::Orientation() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Orientation;
}

void Device::SetOrientation(DeviceOrientation orientation)
{
    bool notify = false;
    {
        // The lock ends with this block, before the post. The mutex is not recursive, so an
        // observer calling Orientation() on the posting thread would otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Orientation == orientation)
            return;
        m_Orientation = orientation;
        notify = m_OrientationNotificationRequests > 0;
    }
    if (notify)
        NotificationCenter::Default().Post(kDeviceOrientationDidChangeNotification, this);
    // Runs whether or not notifications were requested, but not when the orientation is unchanged.
    Window::RotateKeyWindowToDeviceOrientation();
}

// Clears memory only. The identifier files stay, so the next request reads the same well-formed
// identifier back. The orientation returns to portrait without a notification or a window turn.
void Device::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_VendorIdentifier.clear();
    m_AdvertisingIdentifier.clear();
    m_HaveFreshIdentifierBytes = false;
    m_OrientationNotificationRequests = 0;
    m_Orientation = DeviceOrientation::Portrait;
}

double Device::FoundationVersionNumber() const
{
    // The framework's number at the first release of each system version (later point releases keep it).
    struct Release
    {
        const char* version;
        double number;
    };
    // Must stay ordered newest first, since the first entry not above the system version wins:
    // "8.4.1" passes over 10.0 and 9.0 and takes 1144.17 from "8.4". Versions below 6.0 get the
    // number after the loop.
    static constexpr Release kReleases[] = {
        {"10.0", 1348.0}, {"9.0", 1240.1}, {"8.4", 1144.17}, {"8.3", 1144.17}, {"8.2", 1142.14},
        {"8.1", 1141.1},  {"8.0", 1140.11}, {"7.1", 1047.25}, {"7.0", 1047.20}, {"6.0", 993.0},
    };
    for (const Release& release : kReleases)
        if (CompareVersionStrings(SystemVersion(), release.version) >= 0)
            return release.number;
    return 881.0;
}

int CompareVersionStrings(const std::string& a, const std::string& b)
{
    // Runs of digits compare as numbers, everything else byte by byte; a missing component counts as 0.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size())
    {
        const bool aDigit = i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]));
        const bool bDigit = j < b.size() && std::isdigit(static_cast<unsigned char>(b[j]));
        // Entered when either side is at a digit or has ended; a side without digits counts as 0.
        // "8.10" against "8.2" matches 8 and the dot, then 10 beats 2. "8" against "8.0.1"
        // compares 0 with 0, then 0 with 1, and orders first.
        if (aDigit || bDigit || i >= a.size() || j >= b.size())
        {
            uint64_t aNumber = 0;
            uint64_t bNumber = 0;
            // Capping at UINT32_MAX keeps the multiplication by ten from overflowing 64 bits;
            // longer runs that reach the cap compare as equal.
            while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])))
                aNumber = std::min<uint64_t>(aNumber * 10 + static_cast<uint64_t>(a[i++] - '0'), UINT32_MAX);
            while (j < b.size() && std::isdigit(static_cast<unsigned char>(b[j])))
                bNumber = std::min<uint64_t>(bNumber * 10 + static_cast<uint64_t>(b[j++] - '0'), UINT32_MAX);
            if (aNumber != bNumber)
                return aNumber < bNumber ? -1 : 1;
            // No digit was consumed in this round, so one character must be skipped or the loop
            // would never end. This also makes "8." equal to "8".
            if (!aDigit && !bDigit)
            {
                // One text ended: the other's remaining separators and numbers decide.
                if (i < a.size())
                    ++i;
                if (j < b.size())
                    ++j;
            }
            continue;
        }
        // Compared as unsigned bytes, so the order does not depend on whether char is signed.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return 0;
}

bool SystemVersionAtLeast(const std::string& version)
{
    return CompareVersionStrings(Device::Current().SystemVersion(), version) >= 0;
}
}
