// Tests of the platform utilities: clock, folders, version ranges, switches and kept notifications.
#include "player/iPhoneUtilities.h"

#include "core/PlatformTime.h"
#include "kits/ios/Application.h"
#include "kits/ios/Clock.h"
#include "kits/ios/FileSystem.h"
#include "player/tests/PlayerFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using iPhoneUtilitiesTest = PlayerFixture;

// Tests the platform utilities against a host the tests control. Most of them change the fixture's
// config and hand it over with ioskit::ConfigureHost, then read the value back through the
// utility. The clock test instead swaps in tick and timebase functions, and has to put the real
// ones back before it ends. The tick count is a file-level variable because the tick source is a
// plain function pointer and carries no state of its own.
uint64_t s_FakeTicks = 0;
uint64_t FakeTicks()
{
    return s_FakeTicks;
}
bool FakeTimebase(uint32_t& outNumer, uint32_t& outDenom)
{
    outNumer = 125;  // one tick = 41.666... ns, as on some devices
    outDenom = 3;
    return true;
}
// Reports failure and leaves both outputs untouched.
bool FailingTimebase(uint32_t&, uint32_t&)
{
    return false;
}

TEST_F(iPhoneUtilitiesTest, MonotonicSecondsCountTicksFromTheFirstCallScaledByTheTimebase)
{
    ioskit::SetTickSource(&FakeTicks);
    ioskit::SetTimebaseSource(&FakeTimebase);
    // Starts away from zero, so a first reading of 0.0 shows that time counts from the first call
    // and not from tick 0.
    s_FakeTicks = 1000000;
    InstallPlatformMonotonicClock();
    EXPECT_EQ(GetMonotonicSeconds(), 0.0);
    s_FakeTicks += 24000000;  // 24e6 x 125 / 3 ns = 1 s
    EXPECT_DOUBLE_EQ(GetMonotonicSeconds(), 1.0);
    // 12e6 x 125 / 3 ns = 0.5 s more, counted from the same origin.
    s_FakeTicks += 12000000;
    EXPECT_DOUBLE_EQ(GetMonotonicSeconds(), 1.5);

    // Without a timebase, ticks can't be turned into seconds: the clock stays at 0 even though the
    // ticks go on.
    ioskit::SetTimebaseSource(&FailingTimebase);
    InstallPlatformMonotonicClock();
    EXPECT_EQ(GetMonotonicSeconds(), 0.0);
    s_FakeTicks += 24000000;
    EXPECT_EQ(GetMonotonicSeconds(), 0.0);

    // Null restores the real sources. The clock is installed again so that it takes a new origin,
    // which is why the first reading is close to 0.
    ioskit::SetTickSource(nullptr);
    ioskit::SetTimebaseSource(nullptr);
    InstallPlatformMonotonicClock();
    const double first = GetMonotonicSeconds();
    EXPECT_LT(first, 0.01);
    EXPECT_GE(GetMonotonicSeconds(), first);
    // Removes the installed clock so that later tests don't inherit it.
    SetMonotonicClockSource(nullptr);
}

TEST_F(iPhoneUtilitiesTest, FoldersAreTheHomesStandardFolders)
{
    EXPECT_EQ(LookupDocumentsFolder(), config.homePath + "/Documents");
    EXPECT_EQ(LookupLibraryFolder(), config.homePath + "/Library");
    EXPECT_EQ(LookupCachesFolder(), config.homePath + "/Library/Caches");
}

TEST_F(iPhoneUtilitiesTest, NoBackupAttributeIsSetOrSilentlySkipped)
{
    const std::string file = LookupCachesFolder() + "/download.bin";
    std::ofstream(file) << "x";
    SetPathNoBackupAttribute(file.c_str());
    std::string value;
    // Not every file system keeps extended attributes, so the value is checked only where it can
    // be read back.
    const bool supported = ioskit::GetExtendedAttribute(file, "com.apple.MobileBackup", value);
    if (supported)
    {
        // The value is the single byte 1, not the character '1'.
        EXPECT_EQ(value, std::string(1, '\x01'));
    }
    // A path that doesn't exist is passed over without an error, and no attribute can be read from
    // it afterwards.
    SetPathNoBackupAttribute((config.homePath + "/missing").c_str());
    EXPECT_FALSE(ioskit::GetExtendedAttribute(config.homePath + "/missing", "com.apple.MobileBackup", value));
}

TEST_F(iPhoneUtilitiesTest, LaunchStoryboardNameIsReadOnceAndKept)
{
    std::ofstream(config.bundlePath + "/Info.plist")
        << "<plist><dict><key>UILaunchStoryboardName</key><string>LaunchScreen</string></dict></plist>";
    const char* name = ReadLaunchStoryboardName();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "LaunchScreen");
    // The key is gone from the file and the host is configured anew, so a second read of the file
    // couldn't find the name.
    std::ofstream(config.bundlePath + "/Info.plist") << "<plist><dict/></plist>";
    ioskit::ConfigureHost(config);
    // Compares addresses, not text: the same pointer shows that the first result was kept.
    EXPECT_EQ(ReadLaunchStoryboardName(), name);
}

TEST_F(iPhoneUtilitiesTest, OSVersionRangeComparesNumerically)
{
    // The lower bound belongs to the range and the upper doesn't. "4.10" is inside because 10 is
    // compared with 3 as a number, and "04.3" counts as 4.3.
    const struct
    {
        const char* version;
        bool inRange;  // of "4.3" to "5.0"
    } cases[] = {
        {"4.3", true}, {"4.3.5", true}, {"4.10", true}, {"4.2.9", false}, {"5.0", false}, {"5.1", false}, {"04.3", true}, {"10.0", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        config.device.systemVersion = c.version;
        ioskit::ConfigureHost(config);
        EXPECT_EQ(IsOSVersionInRange("4.3", "5.0"), c.inRange);
    }
    EXPECT_EQ(CompareVersionStrings("4.10", "4.9"), 1);
    EXPECT_EQ(CompareVersionStrings("8.0", "8.0"), 0);
    // With equal leading parts, the version with fewer parts is the lower one.
    EXPECT_EQ(CompareVersionStrings("8", "8.0"), -1);
    // Both numbers are too large for 64 bits, so the comparison can't rest on converting them to
    // integers.
    EXPECT_EQ(CompareVersionStrings("100000000000000000000001", "99999999999999999999999"), 1);
}

TEST_F(iPhoneUtilitiesTest, IdleTimerSwitchIsTheApplicationsFlagNegated)
{
    // The idle timer flag belongs to this application object, so it must live through all the
    // calls below.
    ioskit::Application application(std::make_unique<ioskit::ApplicationDelegate>());
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_TRUE(application.IsIdleTimerDisabled());
    EXPECT_FALSE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());
}

TEST_F(iPhoneUtilitiesTest, HardwareCpuCountComesFromTheDevice)
{
    config.device.cpuCount = 6;
    ioskit::ConfigureHost(config);
    EXPECT_EQ(ReadHardwareCpuCount(), 6);
}
}
