// DeviceInfo tests: generations and DPI from model strings, rendering resolutions, identifier and caching.
#include "shell/tests/ShellFixture.h"

#include "kits/ios/Device.h"

#include <cctype>

namespace
{
// One table row: the model string, the generation it must resolve to, and the DPI expected for
// that generation. The DPI is looked up from the generation and not from the string, so rows that
// share a generation must also share a DPI.
struct GenerationCase
{
    const char* model;
    int32_t generation;
    float dpi;
};

// Besides ordinary models the rows pin the edges of the parsing. The minor number may have two
// digits: iPhone5,10 gives 17 like iPhone5,3, and iPhone7,15 gives 22 like iPhone7,1. Models of a
// known family without an answer of their own fall back to 10001 for iPhone, 10002 for iPad and
// 10003 for iPod, and "iPad5," with its minor number missing lands there too. Strings of no
// family, the empty one included, give generation 0 and DPI -1.
constexpr GenerationCase kGenerationCases[] = {
    {"iPhone2,1", 3, 163.0f},  {"iPhone2,2", 10001, 326.0f}, {"iPhone3,1", 8, 326.0f},   {"iPhone4,1", 11, 326.0f},
    {"iPhone5,2", 13, 326.0f}, {"iPhone5,3", 17, 326.0f},    {"iPhone5,10", 17, 326.0f}, {"iPhone6,2", 18, 326.0f},
    {"iPhone7,2", 21, 326.0f}, {"iPhone7,1", 22, 401.0f},    {"iPhone7,15", 22, 401.0f}, {"iPhone8,1", 10001, 326.0f},
    {"iPod1,1", 4, 163.0f},    {"iPod2,1", 5, 163.0f},       {"iPod3,1", 6, 163.0f},     {"iPod4,1", 9, 326.0f},
    {"iPod4,2", 10003, 326.0f}, {"iPod5,1", 14, 326.0f},     {"iPad1,1", 7, 132.0f},     {"iPad1,2", 10002, 264.0f},
    {"iPad2,4", 10, 132.0f},   {"iPad2,5", 15, 163.0f},      {"iPad3,3", 12, 264.0f},    {"iPad3,4", 16, 264.0f},
    {"iPad4,3", 19, 264.0f},   {"iPad4,4", 20, 326.0f},      {"iPad4,7", 23, 326.0f},    {"iPad5,1", 10002, 264.0f},
    {"iPad5,3", 24, 264.0f},   {"iPad5,", 10002, 264.0f},    {"x86_64", 0, -1.0f},       {"", 0, -1.0f},
    {"i386", 0, -1.0f},
};
}

TEST(DeviceInfo, GenerationAndDpiFollowTheModelString)
{
    for (const GenerationCase& c : kGenerationCases)
    {
        SCOPED_TRACE(c.model);
        const int32_t generation = DeviceGenerationFromModel(c.model);
        EXPECT_EQ(generation, c.generation);
        // The lookup takes the computed generation, not the expected one, so the two functions are
        // tested as a chain. Exact comparison of floats holds because the DPI values are whole
        // numbers.
        EXPECT_EQ(DeviceDPIForGeneration(generation), c.dpi);
    }
}

TEST(DeviceInfo, DefaultRenderingResolutionBySetting)
{
    struct ResolutionCase
    {
        int32_t setting, generation, width, height, expectWidth, expectHeight;
    };
    // Setting 3 scales by generation: 0.75 for 11 (640x1136 to 480x852), 0.6 for 8 and 0.5 for 7.
    // Setting 4 uses 0.8 for 8 and 0.75 for 7, and leaves 21 at full size. Settings 5 to 7 give
    // fixed sizes whatever the screen, and 0, 99 and -1 keep the screen size. The 641x959 rows pin
    // rounding down: 641 * 0.6 = 384.6 becomes 384, and 959 * 0.8 = 767.2 becomes 767.
    const ResolutionCase cases[] = {
        {3, 11, 640, 1136, 480, 852},  {3, 8, 640, 960, 384, 576},    {3, 7, 768, 1024, 384, 512},
        {4, 8, 640, 960, 512, 768},    {4, 7, 768, 1024, 576, 768},   {4, 21, 750, 1334, 750, 1334},
        {5, 21, 750, 1334, 320, 480},  {6, 21, 750, 1334, 640, 960},  {7, 21, 750, 1334, 768, 1024},
        {0, 21, 750, 1334, 750, 1334}, {99, 21, 750, 1334, 750, 1334}, {-1, 21, 750, 1334, 750, 1334},
        {3, 8, 641, 959, 384, 575},    {4, 8, 641, 959, 512, 767},
    };
    for (const ResolutionCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " generation " << c.generation);
        // No row expects -7, so an output that is left unwritten fails the check.
        int32_t width = -7;
        int32_t height = -7;
        ComputeDefaultRenderingResolution(c.setting, c.generation, c.width, c.height, width, height);
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
    }
}

class DeviceInfoTest : public ShellFixture
{
};

TEST_F(DeviceInfoTest, ScreenSizeSettingUsesTheMainScreenAndTheDevicesGeneration)
{
    config.device.machine = "iPhone4,1";
    config.device.screenWidthPoints = 320;
    config.device.screenHeightPoints = 568;
    config.device.screenScale = 2.0f;
    Reconfigure();
    // The screen is 320x568 points at scale 2, so 640x1136 pixels, and setting 3 on generation 11
    // takes three quarters of that.
    RecordedEngineCalls().targetResolution = 3;
    int32_t width = 0;
    int32_t height = 0;
    GetDefaultRenderingResolution(width, height);
    EXPECT_EQ(GetDeviceGeneration(), 11);
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, 852);

    // Without the engine's setting the screen size stands.
    SetEngineCalls(EngineCalls{});
    GetDefaultRenderingResolution(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 1136);
}

TEST_F(DeviceInfoTest, AnswersAreKeptForTheProcessButAnUnknownDpiIsAskedAgain)
{
    config.device.machine = "iPad5,1";
    Reconfigure();
    EXPECT_EQ(GetDeviceModel(), "iPad5,1");
    EXPECT_EQ(GetDeviceGeneration(), 10002);
    EXPECT_EQ(GetDeviceDPI(), 264.0f);
    // Only the stability of this value matters here, so it is compared with itself later and not
    // with a literal.
    const int32_t memory = QueryPhysicalMemoryMegabytes();

    // The host changes under the cache: the kept answers stay.
    ioskit::HostConfig other = config;
    other.device.machine = "x86_64";
    other.device.physicalMemoryBytes = 3ull << 20;
    // The host is configured directly and the device cache is not reset, which is what lets the
    // checks below tell kept answers from fresh ones.
    ioskit::ConfigureHost(other);
    EXPECT_EQ(GetDeviceModel(), "iPad5,1");
    EXPECT_EQ(GetDeviceGeneration(), 10002);
    EXPECT_EQ(GetDeviceDPI(), 264.0f);
    EXPECT_EQ(QueryPhysicalMemoryMegabytes(), memory);

    // A simulator's model: generation 0 and DPI -1 on every call.
    ResetDeviceInfoCache();
    EXPECT_EQ(GetDeviceGeneration(), 0);
    EXPECT_EQ(GetDeviceDPI(), -1.0f);
    EXPECT_EQ(GetDeviceDPI(), -1.0f);
    // The 3 << 20 bytes set above are exactly 3 megabytes; the new amount shows only now that the
    // cache has been reset.
    EXPECT_EQ(QueryPhysicalMemoryMegabytes(), 3);
}

TEST_F(DeviceInfoTest, UniqueIdentifierIsThePersistedVendorIdentifierOnEverySystem)
{
    for (const char* version : {"6.1", "8.2"})
    {
        SCOPED_TRACE(version);
        config.device.systemVersion = version;
        Reconfigure();
        const std::string identifier = GetDeviceUniqueIdentifier();
        // 32 hexadecimal digits and 4 hyphens, in groups of 8, 4, 4, 4 and 12, which puts the
        // hyphens at indexes 8, 13, 18 and 23.
        ASSERT_EQ(identifier.size(), 36u);
        for (size_t i = 0; i < identifier.size(); ++i)
        {
            if (i == 8 || i == 13 || i == 18 || i == 23)
                EXPECT_EQ(identifier[i], '-');
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(identifier[i])) && !std::islower(identifier[i]));
        }
        EXPECT_EQ(identifier, GetVendorIdentifier());
        // Kept in the home folder: a new run of the same installation answers the same.
        ioskit::Device::Current().Reset();
        // Without this reset the next answer could come from memory and would prove nothing about
        // the stored identifier.
        ResetDeviceInfoCache();
        EXPECT_EQ(GetDeviceUniqueIdentifier(), identifier);
    }

    // Another installation (another home) gets another identifier.
    const std::string first = GetDeviceUniqueIdentifier();
    config.homePath = root + "/OtherHome";
    Reconfigure();
    EXPECT_NE(GetDeviceUniqueIdentifier(), first);
}

TEST_F(DeviceInfoTest, SystemTextsProcessorAndFolders)
{
    config.device.systemName = "iPhone OS";
    config.device.systemVersion = "8.1.3";
    config.device.architectureName = "arm64";
    config.device.model = "iPad";
    config.device.idiom = ioskit::DeviceIdiom::Pad;
    Reconfigure();
    EXPECT_EQ(GetSystemName(), "iPhone OS");
    EXPECT_EQ(GetSystemVersion(), "8.1.3");
    EXPECT_EQ(GetOperatingSystemString(), "iPhone OS 8.1.3");
    EXPECT_EQ(GetProcessorTypeString(), "arm64");
    EXPECT_EQ(GetDocumentsFolder(), config.homePath + "/Documents");
    EXPECT_EQ(GetCachesFolder(), config.homePath + "/Library/Caches");

    // Stops the test before the dereference below if the property is absent.
    ASSERT_TRUE(QueryDeviceProperty("model").has_value());
    EXPECT_EQ(QueryDeviceProperty("model")->StringValue(), "iPad");
    // The Pad idiom reads as 1, the platform's number for it.
    EXPECT_EQ(QueryDeviceProperty("userInterfaceIdiom")->LongLongValue(), 1);
    EXPECT_EQ(QueryDeviceProperty("identifierForVendor")->StringValue(), GetVendorIdentifier());
    // An unknown property name gives an empty optional, not an empty value.
    EXPECT_FALSE(QueryDeviceProperty("batteryLevelOfTheMoon").has_value());

    config.device.architectureName = "";
    Reconfigure();
    EXPECT_EQ(GetProcessorTypeString(), "UNKNOWN");
}
