// Tests of PlayerSettings: the default stored form, the legacy conversions, the consistency check and queries.
#include "persistence/PlayerSettings.h"

#include <cstring>

#include "serialize/FieldRenames.h"
#include "persistence/tests/SettingsManagerFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
std::vector<uint8_t> PlayerFloatWord(float value)
{
    uint32_t word = 0;
    memcpy(&word, &value, 4);
    return LittleEndianWords({word});
}

// The stored form of a default PlayerSettings, written out from the field table.
std::vector<uint8_t> PlayerDefaultBytes()
{
    std::vector<uint8_t> bytes = {0, 0, 0, 0};                             // AndroidProfiler, padding
    AppendBytes(bytes, LittleEndianWords({4, 2, 1, 0xFFFFFFFF, 0, 60}));   // orientation .. accelerometerFrequency
    AppendBytes(bytes, LittleEndianWords({0, 0}));                         // companyName, productName
    AppendBytes(bytes, LittleEndianWords({0, 0}));                         // defaultCursor
    AppendBytes(bytes, PlayerFloatWord(0.0f));                             // cursorHotspot
    AppendBytes(bytes, PlayerFloatWord(0.0f));
    AppendBytes(bytes, LittleEndianWords({1024, 768, 960, 600, 1, 1, 0})); // screen sizes, paths, colour space
    AppendBytes(bytes, {1, 0, 1, 0});                                      // MT, mobile MT, DX11, stereoscopic
    AppendBytes(bytes, LittleEndianWords({0xFFFFFFFF, 0xFFFFFFFF, 1}));    // activity indicators, resolution dialog
    AppendBytes(bytes, {1, 1, 1, 1, 1, 1, 1, 0});                          // autorotation .. depth buffer, padding
    AppendBytes(bytes, {1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});   // full screen .. visible
    AppendBytes(bytes, LittleEndianWords({2, 1}));                         // mac, d3d9 full-screen modes
    AppendBytes(bytes, {0, 0, 0, 0});                                      // d3d11ForceExclusiveMode, padding
    AppendBytes(bytes, LittleEndianWords({0}));                            // xboxSpeechDB
    AppendBytes(bytes, {0, 0, 0, 0});                                      // head orientation, guest, padding
    AppendBytes(bytes, LittleEndianWords({0}));                            // videoMemoryForVertexBuffers
    AppendBytes(bytes, {1, 1, 1, 1, 1, 0, 0, 0});                          // aspect ratios, padding
    AppendBytes(bytes, StoredStringBytes("com.Company.ProductName"));
    AppendBytes(bytes, {0, 0, 0, 0});                                      // the two metro switches, padding
    return bytes;
}

void PlayerPatchWord(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    memcpy(bytes.data() + offset, &value, 4);
}

constexpr size_t kPlayerTargetIOSGraphicsOffset = 16;
constexpr size_t kPlayerTargetResolutionOffset = 20;
constexpr size_t kPlayerRenderingPathOffset = 68;
} // namespace

using PlayerSettingsTest = SettingsManagerTest;

TEST_F(PlayerSettingsTest, DefaultStoredFormWritesAndReadsBack)
{
    PlayerSettings* settings = Create<PlayerSettings>();
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*settings, 0);
    EXPECT_EQ(bytes, PlayerDefaultBytes());

    PlayerSettings* copy = ReadBack<PlayerSettings>(bytes);
    EXPECT_EQ(copy->iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(copy->targetIOSGraphics, -1);
    EXPECT_EQ(copy->defaultScreenWidth, 1024);
    EXPECT_TRUE(copy->m_SupportedAspectRatios.m_Ratios[0]);
}

TEST_F(PlayerSettingsTest, FilledSettingsRoundTripAndAspectRatiosKeepTheirStoredOrder)
{
    PlayerSettings* settings = Create<PlayerSettings>();
    settings->companyName = "Studio";
    settings->productName = "Fighter";
    settings->cursorHotspot = {3.5f, -1.0f};
    settings->overrideIPodMusic = true;
    settings->enableHWStatistics = false;
    settings->xboxSpeechDB = 0x12345678;
    settings->m_SupportedAspectRatios.m_Ratios[0] = false;   // "Others", stored last
    settings->m_SupportedAspectRatios.m_Ratios[1] = false;   // "4:3", stored first
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*settings, 0);

    const std::vector<uint8_t> ratios = {0, 1, 1, 1, 0, 0, 0, 0};
    const size_t ratiosOffset = bytes.size() - 4 - 28 - 8;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + ratiosOffset, bytes.begin() + ratiosOffset + 8), ratios);

    PlayerSettings* copy = ReadBack<PlayerSettings>(bytes);
    EXPECT_EQ(copy->companyName, "Studio");
    EXPECT_EQ(copy->productName, "Fighter");
    EXPECT_EQ(copy->cursorHotspot, Vector2f(3.5f, -1.0f));
    EXPECT_TRUE(copy->overrideIPodMusic);
    EXPECT_FALSE(copy->enableHWStatistics);
    EXPECT_EQ(copy->xboxSpeechDB, 0x12345678u);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.m_Ratios[0]);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.m_Ratios[1]);
    EXPECT_TRUE(copy->m_SupportedAspectRatios.m_Ratios[4]);
}

TEST_F(PlayerSettingsTest, LegacyGraphicsAndResolutionValuesAreConvertedInEveryPass)
{
    struct ConversionCase
    {
        int32_t storedGraphics;
        int32_t storedResolution;
        int32_t graphics;
        int32_t resolution;
    };
    const ConversionCase cases[] = {
        {9000, 1, 4, 6}, {2, 2, 2, 0}, {4, 3, 4, 3}, {-1, 0, -1, 0},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.storedGraphics * 100 + c.storedResolution);
        std::vector<uint8_t> bytes = PlayerDefaultBytes();
        PlayerPatchWord(bytes, kPlayerTargetIOSGraphicsOffset, c.storedGraphics);
        PlayerPatchWord(bytes, kPlayerTargetResolutionOffset, c.storedResolution);
        PlayerSettings* copy = ReadBack<PlayerSettings>(bytes);
        EXPECT_EQ(copy->targetIOSGraphics, c.graphics);
        EXPECT_EQ(copy->targetResolution, c.resolution);
    }

    // The writer stores the value before the conversion, which then applies to the object too.
    PlayerSettings* settings = Create<PlayerSettings>();
    settings->targetIOSGraphics = 9000;
    settings->targetResolution = 1;
    std::vector<uint8_t> expected = PlayerDefaultBytes();
    PlayerPatchWord(expected, kPlayerTargetIOSGraphicsOffset, 9000);
    PlayerPatchWord(expected, kPlayerTargetResolutionOffset, 1);
    EXPECT_EQ(WriteObjectToBytes(*settings, 0), expected);
    EXPECT_EQ(settings->targetIOSGraphics, 4);
    EXPECT_EQ(settings->targetResolution, 6);
}

TEST_F(PlayerSettingsTest, ConsistencyCheckClampsRenderingPathAndColorSpace)
{
    struct ClampCase
    {
        int32_t renderingPath;
        int32_t colorSpace;
        int32_t checkedPath;
        int32_t checkedColorSpace;
    };
    const ClampCase cases[] = {{5, 3, 2, 1}, {-1, -2, 0, 0}, {2, 1, 2, 1}, {0, 0, 0, 0}};
    for (const ClampCase& c : cases)
    {
        SCOPED_TRACE(c.renderingPath);
        std::vector<uint8_t> bytes = PlayerDefaultBytes();
        PlayerPatchWord(bytes, kPlayerRenderingPathOffset, c.renderingPath);
        PlayerPatchWord(bytes, kPlayerRenderingPathOffset + 8, c.colorSpace);
        PlayerSettings* copy = ReadBack<PlayerSettings>(bytes);
        // Loaded values are used as stored until the check runs.
        EXPECT_EQ(copy->m_RenderingPath, c.renderingPath);
        copy->CheckConsistency();
        EXPECT_EQ(copy->m_RenderingPath, c.checkedPath);
        EXPECT_EQ(copy->m_ActiveColorSpace, c.checkedColorSpace);
    }
}

TEST_F(PlayerSettingsTest, AutorotationByOrientationAndTheOutOfRangeReport)
{
    PlayerSettings* settings = Create<PlayerSettings>();
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeLeft = false;
    LogCapture capture;
    EXPECT_TRUE(settings->IsAutorotationAllowed(0));
    EXPECT_FALSE(settings->IsAutorotationAllowed(1));
    EXPECT_TRUE(settings->IsAutorotationAllowed(2));
    EXPECT_FALSE(settings->IsAutorotationAllowed(3));
    EXPECT_TRUE(capture.Texts().empty());
    for (int32_t orientation : {4, -1})
    {
        SCOPED_TRACE(orientation);
        capture.Clear();
        EXPECT_FALSE(settings->IsAutorotationAllowed(orientation));
        EXPECT_EQ(LogMessages(capture.Texts()), std::vector<std::string>{"orientation out of range"});
    }
}

TEST_F(PlayerSettingsTest, ColorSpaceNeedsSRGBSupport)
{
    PlayerSettings* settings = Create<PlayerSettings>();
    settings->m_ActiveColorSpace = 1;
    ColorSpace fromSource = kUninitializedColorSpace;
    EXPECT_FALSE(PlayerSettingsColorSpaceSource(fromSource));   // not in its slot yet
    GetManagerContext().SetManager(kPlayerSettingsSlot, settings);
    EXPECT_EQ(FindPlayerSettings(), settings);

    SetColorSpaceSources({&PlayerSettingsColorSpaceSource, nullptr});
    EXPECT_EQ(settings->GetDesiredColorSpace(), kGammaColorSpace);
    EXPECT_EQ(CurrentColorSpace(), kGammaColorSpace);
    SetColorSpaceSources({&PlayerSettingsColorSpaceSource, [] { return true; }});
    EXPECT_EQ(settings->GetDesiredColorSpace(), kLinearColorSpace);
    EXPECT_EQ(CurrentColorSpace(), kLinearColorSpace);
    SetColorSpaceSources({});
    EXPECT_EQ(settings->GetMobileRenderingPath(), 1);
}

TEST_F(PlayerSettingsTest, WebScreenSizeFieldsKeepTheirOldNames)
{
    const auto* width = GetFieldRenames("PlayerSettings", "defaultScreenWidthWeb");
    const auto* height = GetFieldRenames("PlayerSettings", "defaultScreenHeightWeb");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(std::string(*width->begin()), "defaultWebScreenWidth");
    EXPECT_EQ(std::string(*height->begin()), "defaultWebScreenHeight");
}

TEST_F(PlayerSettingsTest, TypeTreeCarriesTheStoredNames)
{
    PlayerSettings* settings = Create<PlayerSettings>();
    const std::string tree = TypeTreeOf(*settings);
    EXPECT_EQ(tree.find("Base PlayerSettings"), 0u) << tree;
    const char* fragments[] = {" v3\n", "  defaultCursor PPtr<Texture2D> ", "  cursorHotspot Vector2f 8 ",
                               "  Override IPod Music bool 1 ", "  m_SupportedAspectRatios AspectRatios ",
                               "    4:3 bool 1 ", "    Others bool 1 "};
    for (const char* fragment : fragments)
        EXPECT_NE(tree.find(fragment), std::string::npos) << fragment << "\n" << tree;
    EXPECT_NE(tree.find("0x200000", tree.find("cursorHotspot")), std::string::npos);
}
