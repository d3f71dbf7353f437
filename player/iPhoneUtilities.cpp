// iPhoneUtilities: how the engine asks the platform for folders, clocks and device switches.
#include "player/iPhoneUtilities.h"

#include "core/PlatformTime.h"
#include "kits/ios/Application.h"
#include "kits/ios/Bundle.h"
#include "kits/ios/Clock.h"
#include "kits/ios/Device.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"

#include <atomic>
#include <optional>

namespace
{
// A separate flag is needed because 0 is also a valid stored factor, the one kept after a failed
// timebase query.
std::atomic<bool> s_PlatformClockFactorKnown{false};
std::atomic<double> s_PlatformClockFactor{0.0};


// Set without a lock, as on the device: the first reading happens before other threads time anything.
double PlatformClockSeconds()
{
    // The acquire pairs with the release store below: a thread that sees the flag set also sees
    // the factor.
    if (!s_PlatformClockFactorKnown.load(std::memory_order_acquire))
    {
        uint32_t numer = 0;
        uint32_t denom = 0;
        const bool ok = ioskit::QueryTimebase(numer, denom) && denom != 0;
        // Seconds per tick. A timebase of 125/3 gives 125e-9 / 3, so 24,000,000 ticks make one
        // second. A factor of 0 holds the clock at 0.
        s_PlatformClockFactor.store(ok ? numer * 1e-9 / denom : 0.0);
        s_PlatformClockFactorKnown.store(true, std::memory_order_release);
    }
    return static_cast<double>(ioskit::AbsoluteTicks()) * s_PlatformClockFactor.load();
}

// Takes the first folder the platform lists, or an empty string when it lists none.
std::string FirstUserFolder(ioskit::SearchPathDirectory directory)
{
    const std::vector<std::string> folders = ioskit::SearchPathForDirectories(directory, true);
    return folders.empty() ? std::string() : folders.front();
}

// Returns the index just past the digits, or start itself when no digit stands there.
size_t VersionDigitRunEnd(const std::string& text, size_t start)
{
    while (start < text.size() && text[start] >= '0' && text[start] <= '9')
        ++start;
    return start;
}
}

void InstallPlatformMonotonicClock()
{
    // Makes the next reading query the timebase again, even after an earlier install.
    s_PlatformClockFactorKnown.store(false);
    SetMonotonicClockSource(&PlatformClockSeconds);
}

std::string LookupDocumentsFolder()
{
    return FirstUserFolder(ioskit::SearchPathDirectory::Documents);
}

std::string LookupLibraryFolder()
{
    return FirstUserFolder(ioskit::SearchPathDirectory::Library);
}

std::string LookupCachesFolder()
{
    return FirstUserFolder(ioskit::SearchPathDirectory::Caches);
}

void SetPathNoBackupAttribute(const char* path)
{
    ioskit::SetExcludedFromBackup(path);
}

const char* ReadLaunchStoryboardName()
{
    // An absent or non-string value is remembered as well, so the bundle is asked only once. The
    // returned pointer stays valid because the string is not changed after that first call.
    static bool read = false;
    static std::optional<std::string> name;
    if (!read)
    {
        read = true;
        const ioskit::Value* value = ioskit::Bundle::Main().ObjectForInfoDictionaryKey("UILaunchStoryboardName");
        if (value != nullptr && value->IsString())
            name = value->StringValue();
    }
    return name.has_value() ? name->c_str() : nullptr;
}

int ReadHardwareCpuCount()
{
    return ioskit::Device::Current().CpuCount();
}

// Walks both texts together, digit runs as numbers and other characters one by one. For "4.9" and
// "4.10" the runs 9 and 10 decide, giving -1.
int CompareVersionStrings(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        const bool aDigit = a[i] >= '0' && a[i] <= '9';
        const bool bDigit = b[j] >= '0' && b[j] <= '9';
        if (aDigit && bDigit)
        {
            // Compare the runs as numbers of any length: skip leading zeros, then longer is larger.
            const size_t aEnd = VersionDigitRunEnd(a, i);
            const size_t bEnd = VersionDigitRunEnd(b, j);
            // Stops at the run's last digit, so "00" still compares as 0 and "4.09" equals "4.9".
            while (i + 1 < aEnd && a[i] == '0')
                ++i;
            while (j + 1 < bEnd && b[j] == '0')
                ++j;
            // No run is converted to an integer, so long ones cannot overflow.
            if (aEnd - i != bEnd - j)
                return aEnd - i < bEnd - j ? -1 : 1;
            // For runs of equal length, text order is numeric order.
            const int order = a.compare(i, aEnd - i, b, j, bEnd - j);
            if (order != 0)
                return order < 0 ? -1 : 1;
            i = aEnd;
            j = bEnd;
            continue;
        }
        // Compared as unsigned, so bytes above 127 sort after ASCII whatever the signedness of
        // char.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // With everything equal so far, the text with something left is the larger: "4.0" comes after
    // "4".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// For "8.0" and "9.0", version 8.4 is inside and 9.0 outside. Neither bound may be null, as both
// become strings.
bool IsOSVersionInRange(const char* minVersion, const char* maxVersion)
{
    const std::string& version = ioskit::Device::Current().SystemVersion();
    return CompareVersionStrings(version, minVersion) >= 0 && CompareVersionStrings(version, maxVersion) < 0;
}

bool IsIdleTimerEnabled()
{
    const ioskit::Application* application = ioskit::Application::Shared();
    // Without an application object the timer counts as enabled.
    return application == nullptr || !application->IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    // The platform's switch is the inverse, hence the negation; without an application the request
    // is dropped.
    if (ioskit::Application* application = ioskit::Application::Shared())
        application->SetIdleTimerDisabled(!enabled);
}

void EmptyFocusHook(void*)
{
}

void EmptyResumeHook()
{
}
