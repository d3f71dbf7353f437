// Tests of the bundle, the home folders, the device facts, the vendor identifier and extended attributes.
#include "kits/ios/Bundle.h"
#include "kits/ios/Device.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sys/xattr.h>

using ioskit_test::CapturedPlatformLog;

namespace
{
using HostTest = ioskit_test::HostFixture;

TEST_F(HostTest, BundlePathIsTheExecutablesFolderUnlessSet)
{
    EXPECT_EQ(ioskit::Bundle::Main().BundlePath(), bundlePath);
    config.bundlePath.clear();
    Reconfigure();
    EXPECT_EQ(ioskit::Bundle::Main().BundlePath(), std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

TEST_F(HostTest, InfoPlistKeysAreReadOnceAndMalformedFilesAreIgnored)
{
    ioskit_test::WriteTextFile(bundlePath + "/Info.plist", R"(<plist version="1.0"><dict>
        <key>UILaunchStoryboardName</key><string>LaunchScreen</string>
        <key>UIStatusBarHidden</key><false/>
        <key>Tavix_LoadingActivityIndicatorStyle</key><integer>2</integer>
        </dict></plist>)");
    ioskit::Bundle& bundle = ioskit::Bundle::Main();
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("UILaunchStoryboardName")->StringValue(), "LaunchScreen");
    EXPECT_FALSE(bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden")->BoolValue());
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("Tavix_LoadingActivityIndicatorStyle")->IntValue(), 2);
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("UIStatusBarStyle"), nullptr);
    EXPECT_EQ(bundle.BundleIdentifier(), "tavix-player");

    ioskit_test::WriteTextFile(bundlePath + "/Info.plist", "<plist><dict><key>x</key></dict></plist>");
    EXPECT_NE(bundle.ObjectForInfoDictionaryKey("UILaunchStoryboardName"), nullptr);  // kept until reset
    bundle.Reset();
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("UILaunchStoryboardName"), nullptr);
    EXPECT_EQ(CapturedPlatformLog(), (std::vector<std::string>{"Ignoring " + bundlePath + "/Info.plist: key \"x\" has no value"}));
}

TEST_F(HostTest, BundleIdentifierThatIsNoSafeNameFallsBack)
{
    for (const char* identifier : {"../../etc", "a/b", ".hidden", ""})
    {
        SCOPED_TRACE(identifier);
        ioskit_test::WriteTextFile(bundlePath + "/Info.plist", std::string("<plist><dict><key>CFBundleIdentifier</key><string>") +
                                                                   identifier + "</string></dict></plist>");
        ioskit::Bundle::Main().Reset();
        EXPECT_EQ(ioskit::Bundle::Main().BundleIdentifier(), "tavix-player");
    }
}

TEST_F(HostTest, StandardFoldersSitUnderTheConfiguredHome)
{
    using ioskit::SearchPathDirectory;
    EXPECT_EQ(ioskit::SearchPathForDirectories(SearchPathDirectory::Documents, true), (std::vector<std::string>{homePath + "/Documents"}));
    EXPECT_EQ(ioskit::SearchPathForDirectories(SearchPathDirectory::Library, true), (std::vector<std::string>{homePath + "/Library"}));
    EXPECT_EQ(ioskit::SearchPathForDirectories(SearchPathDirectory::Caches, true), (std::vector<std::string>{homePath + "/Library/Caches"}));
    EXPECT_EQ(ioskit::SearchPathForDirectories(SearchPathDirectory::Caches, false), (std::vector<std::string>{"~/Library/Caches"}));
    EXPECT_EQ(ioskit::ExpandTilde("~/Documents/a.txt"), homePath + "/Documents/a.txt");
    EXPECT_EQ(ioskit::ExpandTilde("~user/x"), "~user/x");
    EXPECT_EQ(ioskit::TemporaryFolder(), homePath + "/tmp/");
    for (const char* folder : {"/Documents", "/Library/Caches", "/Library/Preferences", "/tmp"})
        EXPECT_TRUE(ioskit::IsFolder(homePath + folder)) << folder;
}

TEST_F(HostTest, DeviceFactsComeFromTheConfiguration)
{
    config.device.systemVersion = "7.1.2";
    config.device.machine = "iPad4,7";
    config.device.model = "iPad";
    config.device.idiom = ioskit::DeviceIdiom::Pad;
    config.device.screenWidthPoints = 768;
    config.device.screenHeightPoints = 1024;
    config.device.cpuCount = 3;
    Reconfigure();
    const ioskit::Device& device = ioskit::Device::Current();
    EXPECT_EQ(device.SystemName(), "iPhone OS");
    EXPECT_EQ(device.SystemVersion(), "7.1.2");
    EXPECT_EQ(device.Machine(), "iPad4,7");
    EXPECT_EQ(device.Model(), "iPad");
    EXPECT_EQ(device.UserInterfaceIdiom(), ioskit::DeviceIdiom::Pad);
    EXPECT_EQ(device.ScreenWidthPoints(), 768);
    EXPECT_EQ(device.ScreenHeightPoints(), 1024);
    EXPECT_EQ(device.ScreenScale(), 2.0f);
    EXPECT_EQ(device.CpuCount(), 3);
    EXPECT_GT(device.PhysicalMemoryBytes(), 0u);
}

TEST_F(HostTest, VendorIdentifierIsRandomPersistedAndReplacedWhenMalformed)
{
    ioskit::Device& device = ioskit::Device::Current();
    const std::string first = device.IdentifierForVendor();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << first;
    const std::string file = homePath + "/Library/.vendor_identifier";
    EXPECT_EQ(ioskit_test::ReadTextFile(file), first + "\n");

    device.Reset();
    EXPECT_EQ(device.IdentifierForVendor(), first);

    // Another installation (another home) gets another identifier.
    config.homePath = root + "/OtherHome";
    Reconfigure();
    EXPECT_NE(device.IdentifierForVendor(), first);

    config.homePath = homePath;
    Reconfigure();
    ioskit_test::WriteTextFile(file, "not-an-identifier");
    const std::string replaced = device.IdentifierForVendor();
    EXPECT_NE(replaced, first);
    EXPECT_EQ(ioskit_test::ReadTextFile(file), replaced + "\n");
    EXPECT_EQ(CapturedPlatformLog(), (std::vector<std::string>{"Replacing malformed vendor identifier in " + file}));
}

// The identifier's text from its 16 bytes: upper-case hex in groups of 4, 2, 2, 2 and 6 bytes.
std::string IdentifierText(const uint8_t (&bytes)[16])
{
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += "0123456789ABCDEF"[bytes[i] >> 4];
        text += "0123456789ABCDEF"[bytes[i] & 15];
    }
    return text;
}

TEST_F(HostTest, TheAdvertisingIdentifierIsPersistedApartFromTheVendorsAndAbsentWithoutItsClass)
{
    ioskit::Device& device = ioskit::Device::Current();
    const uint8_t given[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x3C, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC};
    device.SetFreshIdentifierBytes(given);
    const std::optional<std::string> advertising = device.AdvertisingIdentifier();
    ASSERT_TRUE(advertising.has_value());
    EXPECT_NE(*advertising, device.IdentifierForVendor());
    EXPECT_EQ(ioskit_test::ReadTextFile(homePath + "/Library/.advertising_identifier"), *advertising + "\n");
    device.Reset();
    EXPECT_EQ(device.AdvertisingIdentifier(), advertising);
    EXPECT_TRUE(device.AdvertisingTrackingEnabled());
    EXPECT_EQ(device.PreferredLanguage(), "en");
    EXPECT_EQ(device.LocaleCountryCode(), "US");
    config.device.advertisingIdentifierPresent = false;
    config.device.advertisingTrackingEnabled = false;
    config.device.preferredLanguage = "fr";
    Reconfigure();
    EXPECT_FALSE(device.AdvertisingIdentifier().has_value());
    EXPECT_FALSE(device.AdvertisingTrackingEnabled());
    EXPECT_EQ(device.PreferredLanguage(), "fr");
}

TEST_F(HostTest, FreshVendorIdentifierComesFromTheGivenBytesAndAStoredOneIsKept)
{
    ioskit::Device& device = ioskit::Device::Current();
    const std::string file = homePath + "/Library/.vendor_identifier";
    // Bytes 6 and 8 carry the version and variant: their other bits stay, those bits are set.
    const uint8_t given[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x3C, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC};
    uint8_t expected[16];
    std::copy(std::begin(given), std::end(given), expected);
    expected[6] = static_cast<uint8_t>((given[6] & 0x0F) | 0x40);
    expected[8] = static_cast<uint8_t>((given[8] & 0x3F) | 0x80);
    device.SetFreshIdentifierBytes(given);
    const std::string fresh = device.IdentifierForVendor();
    EXPECT_EQ(fresh, IdentifierText(expected));
    EXPECT_EQ(fresh.substr(14, 1), "4");
    EXPECT_EQ(ioskit_test::ReadTextFile(file), fresh + "\n");

    // A stored identifier stays, whatever bytes are given.
    const std::string stored = "0F1E2D3C-4B5A-4978-8877-665544332211";
    ioskit_test::WriteTextFile(file, stored + "\n");
    device.Reset();
    device.SetFreshIdentifierBytes(given);
    EXPECT_EQ(device.IdentifierForVendor(), stored);

    // After a reset the system's source is back: another home gets another identifier than the given bytes'.
    device.Reset();
    config.homePath = root + "/OtherHome";
    Reconfigure();
    EXPECT_NE(device.IdentifierForVendor(), fresh);
    EXPECT_TRUE(CapturedPlatformLog().empty());
}

TEST_F(HostTest, OrientationNotificationsAreCountedRequests)
{
    ioskit::Device& device = ioskit::Device::Current();
    EXPECT_FALSE(device.IsGeneratingDeviceOrientationNotifications());
    device.BeginGeneratingDeviceOrientationNotifications();
    device.BeginGeneratingDeviceOrientationNotifications();
    device.EndGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(device.IsGeneratingDeviceOrientationNotifications());
    device.EndGeneratingDeviceOrientationNotifications();
    device.EndGeneratingDeviceOrientationNotifications();
    EXPECT_FALSE(device.IsGeneratingDeviceOrientationNotifications());
}

TEST_F(HostTest, ExtendedAttributesGoToTheUserNamespace)
{
    const std::string file = root + "/cached.bin";
    ioskit_test::WriteTextFile(file, "x");
    const char one = 1;
    std::string read;
    if (!ioskit::SetExtendedAttribute(file, "com.example.Flag", &one, 1))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    ASSERT_TRUE(ioskit::GetExtendedAttribute(file, "com.example.Flag", read));
    EXPECT_EQ(read, std::string(1, '\x01'));
    char raw[4] = {};
    EXPECT_EQ(getxattr(file.c_str(), "user.com.example.Flag", raw, sizeof(raw)), 1);
    EXPECT_FALSE(ioskit::SetExtendedAttribute(root + "/missing", "com.example.Flag", &one, 1));
    EXPECT_FALSE(ioskit::GetExtendedAttribute(file, "com.example.Other", read));
}

TEST(FileSystem, ParentFolderAndBoundedReads)
{
    const std::pair<const char*, const char*> parents[] = {{"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"}, {"a", "."}, {"a/b", "a"}};
    for (const auto& [path, parent] : parents)
        EXPECT_EQ(ioskit::ParentFolder(path), parent) << path;

    char pattern[] = "/tmp/ioskit-fs-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    ioskit_test::WriteTextFile(folder + "/f", "12345");
    std::string bytes;
    EXPECT_TRUE(ioskit::ReadWholeFile(folder + "/f", bytes, 5));
    EXPECT_EQ(bytes, "12345");
    EXPECT_FALSE(ioskit::ReadWholeFile(folder + "/f", bytes, 4));
    EXPECT_FALSE(ioskit::ReadWholeFile(folder, bytes, 100));
    EXPECT_FALSE(ioskit::ReadWholeFile(folder + "/none", bytes, 100));
    EXPECT_TRUE(ioskit::CreateFolders(folder + "/x/y/z"));
    EXPECT_TRUE(ioskit::IsFolder(folder + "/x/y/z"));
    EXPECT_FALSE(ioskit::CreateFolders(folder + "/f/sub"));
    std::filesystem::remove_all(folder);
}
}
