// Tests of QualitySettings: the default levels and their stored form, the preference, the consistency check and
// what applying a level pushes into the texture and level-of-detail systems.
#include "persistence/QualitySettings.h"

#include <cstring>
#include <map>
#include <optional>

#include "object/GameManagerLoading.h"
#include "persistence/tests/SettingsManagerFixture.h"

namespace
{
// The hook functions below take no context argument, so each test talks to them through these two
// namespace-scope variables: it sets the preference before the call under test and reads the log
// after it. An empty optional means that no preference is stored, which differs from a stored 0.
std::optional<int32_t> gQualityPreference;
// Holds one line of text per hook call, in call order, so comparing the whole vector checks order
// and count as well as values. Floats go through std::to_string, which prints six decimals: a bias
// of 0.7 reads "bias 0.700000".
std::vector<std::string> gQualityApplied;

// Stands in for the preference store. With no preference set it returns the caller's own default,
// so the tests can see which index the settings fall back to. A value outside the list, such as 12
// or -4, is passed on unchanged, because clamping is the job of the code under test.
int32_t QualityTestPreference(const char* key, int32_t defaultValue)
{
    EXPECT_STREQ(key, "TavixGraphicsQuality");
    return gQualityPreference.value_or(defaultValue);
}

// Copies the bits of the float instead of converting its value, since the stored form holds the
// IEEE pattern: 15.0f becomes the word 0x41700000 and a plain cast would give 15.
std::vector<uint8_t> QualityFloatWord(float value)
{
    uint32_t word = 0;
    memcpy(&word, &value, 4);
    return LittleEndianWords({word});
}

// A stored QualitySettings: current index, the levels (each a name and the default level's values), the stripped
// maximum level.
std::vector<uint8_t> QualityStoredBytes(int32_t current, const std::vector<std::string>& names, int32_t stripped = 0)
{
    // The cast keeps the bit pattern of a negative index: -1 becomes 0xFFFFFFFF, the same four
    // bytes as a stored int32_t of -1. The "stored negative" case depends on this.
    std::vector<uint8_t> bytes = LittleEndianWords({static_cast<uint32_t>(current), static_cast<uint32_t>(names.size())});
    for (const std::string& name : names)
    {
        // The order of these appends is the order of the stored fields and must follow it exactly.
        // After the name come 20 + 4 + 16 + 4 + 4 + 4 + 8 = 60 bytes, which with the length word
        // of the name makes the 64 fixed bytes per level that the write test counts.
        AppendBytes(bytes, StoredStringBytes(name));
        AppendBytes(bytes, LittleEndianWords({0, 0, 0, 1, 1}));   // lights, shadows, resolution, projection, cascades
        AppendBytes(bytes, QualityFloatWord(15.0f));               // shadowDistance
        AppendBytes(bytes, LittleEndianWords({1, 1, 0, 0}));      // blend weights, texture quality, anisotropy, AA
        // The two flags take one byte each, so two more bytes are needed to bring the next word
        // back to a multiple of four.
        AppendBytes(bytes, {0, 0, 0, 0});                          // soft particles, soft vegetation, padding
        AppendBytes(bytes, LittleEndianWords({0}));                // vSyncCount
        AppendBytes(bytes, QualityFloatWord(0.3f));                // lodBias
        AppendBytes(bytes, LittleEndianWords({0, 4}));             // maximumLODLevel, particleRaycastBudget
    }
    AppendBytes(bytes, LittleEndianWords({static_cast<uint32_t>(stripped)}));
    return bytes;
}

// Hooks and globals outlive a single test, so each test starts with no preference, an empty log
// and a newly installed set of hooks.
class QualitySettingsTest : public SettingsManagerTest
{
protected:
    void SetUp() override
    {
        SettingsManagerTest::SetUp();
        gQualityPreference.reset();
        gQualityApplied.clear();
        QualitySettingsHooks hooks;
        hooks.setAnisotropicFilteringMode = [](int32_t mode) { gQualityApplied.push_back("aniso " + std::to_string(mode)); };
        hooks.setMasterTextureLimit = [](int32_t limit) { gQualityApplied.push_back("limit " + std::to_string(limit)); };
        hooks.setLODBias = [](float bias) { gQualityApplied.push_back("bias " + std::to_string(bias)); };
        hooks.setMaximumLODLevel = [](int32_t level) { gQualityApplied.push_back("max " + std::to_string(level)); };
        hooks.getIntPreference = &QualityTestPreference;
        SetQualitySettingsHooks(hooks);
    }
    void TearDown() override
    {
        // The hooks are emptied before the base fixture goes down, so that later tests in the same
        // process neither write to this log nor read this preference.
        SetQualitySettingsHooks({});
        SettingsManagerTest::TearDown();
    }
};
} // namespace

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsWithGoodInUse)
{
    QualitySettings* settings = Create<QualitySettings>();
    EXPECT_TRUE(settings->GetQualityLevels().empty());
    EXPECT_EQ(settings->m_CurrentQuality, 0);
    // A value other than the initial one is needed here, otherwise a Reset that cleared the field
    // would go unnoticed.
    settings->m_StrippedMaximumLODLevel = 5;
    settings->Reset();
    EXPECT_EQ(settings->m_StrippedMaximumLODLevel, 5);   // left as it is
    EXPECT_EQ(settings->GetCurrentIndex(), 3);
    EXPECT_EQ(settings->GetCurrent().name, "Good");

    struct LevelRow
    {
        const char* name;
        int32_t values[15];   // lights .. budget, the floats as hundredths, the flags as 0 or 1
    };
    const LevelRow rows[] = {
        {"Fastest", {0, 0, 0, 1, 1, 1500, 1, 1, 0, 0, 0, 0, 0, 30, 4}},
        {"Fast", {0, 0, 0, 1, 1, 2000, 2, 0, 0, 0, 0, 0, 0, 40, 16}},
        {"Simple", {1, 1, 0, 1, 1, 2000, 2, 0, 1, 0, 0, 0, 0, 70, 64}},
        {"Good", {2, 2, 1, 1, 2, 4000, 2, 0, 1, 0, 1, 0, 1, 100, 256}},
        {"Beautiful", {3, 2, 2, 1, 2, 7000, 4, 0, 2, 2, 1, 1, 1, 150, 1024}},
        {"Fantastic", {4, 2, 2, 1, 4, 15000, 4, 0, 2, 2, 1, 1, 1, 200, 4096}},
    };
    // This must stop the test on a mismatch, because the loop below indexes the levels by the row
    // count.
    ASSERT_EQ(settings->GetQualityLevels().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const QualitySetting& level = settings->GetQualityLevels()[i];
        // The order must match the columns of LevelRow. Adding 0.5 before the cast rounds a
        // non-negative float to the nearest hundredth: 0.7f lies slightly below 0.7, so plain
        // truncation could turn its product into 69 instead of 70.
        const int32_t actual[15] = {level.pixelLightCount, level.shadows, level.shadowResolution, level.shadowProjection,
                                    level.shadowCascades, static_cast<int32_t>(level.shadowDistance * 100 + 0.5f),
                                    level.blendWeights, level.textureQuality, level.anisotropicTextures,
                                    level.antiAliasing, level.vSyncCount, level.softParticles, level.softVegetation,
                                    static_cast<int32_t>(level.lodBias * 100 + 0.5f), level.particleRaycastBudget};
        EXPECT_EQ(level.name, rows[i].name);
        EXPECT_EQ(std::vector<int32_t>(actual, actual + 15), std::vector<int32_t>(rows[i].values, rows[i].values + 15));
        // Checked apart from the row because it is 0 in each of the six levels.
        EXPECT_EQ(level.maximumLODLevel, 0);
    }
}

TEST_F(QualitySettingsTest, DefaultLevelsWriteAndReadBack)
{
    QualitySettings* settings = Create<QualitySettings>();
    settings->Reset();
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*settings, 0);
    // Each level is 64 bytes plus its name rounded up to 4: 8, 4, 8, 4, 12, 12.
    EXPECT_EQ(bytes.size(), 4u + 4u + 6u * 64u + 48u + 4u);
    // The current index, the count, then the first level as the field table lays it out.
    const std::vector<uint8_t> fastest = QualityStoredBytes(3, {"Fastest"});
    // The header is compared on its own because the sample built above holds one level and so
    // stores a count of 1, not 6.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), LittleEndianWords({3, 6}));
    // The sample is 8 + 72 + 4 = 84 bytes. Dropping its header and its trailing stripped level
    // leaves the 72 bytes of "Fastest": 64 fixed bytes plus the name's 7 characters padded to 8.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + 72),
              std::vector<uint8_t>(fastest.begin() + 8, fastest.end() - 4));

    QualitySettings* copy = ReadBack<QualitySettings>(bytes);
    ASSERT_EQ(copy->GetQualityLevels().size(), 6u);
    EXPECT_EQ(copy->m_CurrentQuality, 3);
    EXPECT_EQ(copy->GetQualityLevels()[4].name, "Beautiful");
    EXPECT_EQ(copy->GetQualityLevels()[4].particleRaycastBudget, 1024);
    EXPECT_TRUE(copy->GetQualityLevels()[5].softParticles);
    EXPECT_EQ(copy->GetQualityLevels()[5].shadowDistance, 150.0f);
    // Writing the copy again covers the fields that the checks above do not name: a value lost or
    // changed in reading would alter the bytes.
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), bytes);
}

// A preference wins over the stored index, and whichever of the two is used is then clamped to
// 0..5. So a preference of 12 with a stored 4 gives 5, while a stored 9 without a preference also
// gives 5.
TEST_F(QualitySettingsTest, LoadingSelectsThePreferredLevelClampedToTheList)
{
    struct PreferenceCase
    {
        const char* name;
        std::optional<int32_t> preference;
        int32_t stored;
        int32_t current;
    };
    const PreferenceCase cases[] = {
        {"preference 2", 2, 4, 2},      {"preference past the end", 12, 4, 5}, {"negative preference", -4, 4, 0},
        {"no preference", {}, 4, 4},    {"stored past the end", {}, 9, 5},     {"stored negative", {}, -1, 0},
    };
    const std::vector<std::string> names = {"A", "B", "Simple", "D", "E", "F"};
    for (const PreferenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gQualityPreference = c.preference;
        QualitySettings* settings = ReadBack<QualitySettings>(QualityStoredBytes(c.stored, names));
        // Reading alone fills in the fields; the preference lookup and the clamping happen in this
        // call, so it has to come before the checks.
        settings->OnAfterLoad(1);
        EXPECT_EQ(settings->GetCurrentIndex(), c.current);
        // Comparing addresses shows that GetCurrent refers to the element in the list and not to a
        // copy of it.
        EXPECT_EQ(&settings->GetCurrent(), &settings->GetQualityLevels()[c.current]);
    }
}

// The stored index 2 survives the filling of the list: the result is "Simple" and not "Good", the
// level that Reset alone would select.
TEST_F(QualitySettingsTest, StoredListWithoutLevelsGetsTheDefaultsOnLoad)
{
    QualitySettings* settings = ReadBack<QualitySettings>(QualityStoredBytes(2, {}, 0));
    EXPECT_TRUE(settings->GetQualityLevels().empty());
    settings->OnAfterLoad(1);
    ASSERT_EQ(settings->GetQualityLevels().size(), 6u);
    EXPECT_EQ(settings->GetCurrent().name, "Simple");
    // Loading also applies the chosen level. The values are those of "Simple": anisotropy 1,
    // texture quality 0 and bias 0.7, with a maximum level of 0 because both the level and the
    // stripped value are 0.
    EXPECT_EQ(gQualityApplied, (std::vector<std::string>{"aniso 1", "limit 0", "bias 0.700000", "max 0"}));
}

TEST_F(QualitySettingsTest, ConsistencyCheckCorrectsEveryLevel)
{
    QualitySettings* settings = Create<QualitySettings>();
    // The index is set while the list is still empty. The result 5 shows that this 9 is clamped
    // against the new six-level list, since the index set by Reset would have been 3.
    settings->m_CurrentQuality = 9;
    settings->CheckConsistency();
    EXPECT_EQ(settings->GetQualityLevels().size(), 6u);   // an empty list becomes the defaults
    EXPECT_EQ(settings->m_CurrentQuality, 5);
    settings->m_CurrentQuality = -1;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_CurrentQuality, 0);

    struct LevelCase
    {
        const char* field;
        // A pointer to member lets one loop set and check a different field in each case. It fits
        // only the int32_t fields, so the two floats are tested after the loop.
        int32_t QualitySetting::*member;
        int32_t stored;
        int32_t checked;
    };
    // Fields with a fixed set of values drop to the nearest allowed value below: cascades 3
    // becomes 2, anti-aliasing 6 becomes 4, blend weights 7 becomes 4. A value under the smallest
    // allowed one is raised to it, as with cascades 0 becoming 1. The others are clamped to a
    // range, except the raycast budget, which stays as stored.
    const LevelCase cases[] = {
        {"shadowCascades 3", &QualitySetting::shadowCascades, 3, 2},
        {"shadowCascades 9", &QualitySetting::shadowCascades, 9, 4},
        {"shadowCascades 0", &QualitySetting::shadowCascades, 0, 1},
        {"antiAliasing 1", &QualitySetting::antiAliasing, 1, 0},
        {"antiAliasing 3", &QualitySetting::antiAliasing, 3, 2},
        {"antiAliasing 6", &QualitySetting::antiAliasing, 6, 4},
        {"antiAliasing 16", &QualitySetting::antiAliasing, 16, 8},
        {"blendWeights 3", &QualitySetting::blendWeights, 3, 2},
        {"blendWeights 0", &QualitySetting::blendWeights, 0, 1},
        {"blendWeights 7", &QualitySetting::blendWeights, 7, 4},
        {"textureQuality 12", &QualitySetting::textureQuality, 12, 10},
        {"pixelLightCount -3", &QualitySetting::pixelLightCount, -3, 0},
        {"shadows 5", &QualitySetting::shadows, 5, 2},
        {"shadowResolution -1", &QualitySetting::shadowResolution, -1, 0},
        {"shadowProjection 2", &QualitySetting::shadowProjection, 2, 1},
        {"anisotropicTextures 4", &QualitySetting::anisotropicTextures, 4, 3},
        {"vSyncCount 3", &QualitySetting::vSyncCount, 3, 2},
        {"maximumLODLevel 8", &QualitySetting::maximumLODLevel, 8, 7},
        {"particleRaycastBudget -5 unchecked", &QualitySetting::particleRaycastBudget, -5, -5},
    };
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(c.field);
        // One new level per case keeps earlier values from carrying over, and a list that is not
        // empty keeps the check from replacing it with the defaults.
        settings->m_QualitySettings.assign(1, QualitySetting());
        // The operator .* binds more loosely than [] and the plain dot, so this reads as element 0
        // with the member named by c.member and needs no parentheses.
        settings->m_QualitySettings[0].*c.member = c.stored;
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_QualitySettings[0].*c.member, c.checked);
    }

    settings->m_QualitySettings.assign(1, QualitySetting());
    settings->m_QualitySettings[0].lodBias = -1.0f;
    settings->m_QualitySettings[0].shadowDistance = -4.0f;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_QualitySettings[0].lodBias, 0.0f);
    EXPECT_EQ(settings->m_QualitySettings[0].shadowDistance, 0.0f);
}

TEST_F(QualitySettingsTest, ApplyingALevelPushesTexturesAndLevelOfDetail)
{
    QualitySettings* settings = Create<QualitySettings>();
    settings->Reset();
    settings->m_QualitySettings[3].maximumLODLevel = 1;
    // The larger of the two limits is pushed: the level in use asks for 1, the stripped value is
    // 2, and "max 2" goes out.
    settings->m_StrippedMaximumLODLevel = 2;
    settings->ApplySettings();
    EXPECT_EQ(gQualityApplied, (std::vector<std::string>{"aniso 1", "limit 0", "bias 1.000000", "max 2"}));

    // Without a level-of-detail manager only the texture settings go out.
    gQualityApplied.clear();
    // Setting this replaces the whole set of hooks, so the three other push hooks are now unset
    // and ApplySettings has to skip them. The anisotropy hook is among them, which leaves "limit
    // 1", the texture quality of "Fastest", as the single entry.
    QualitySettingsHooks textureOnly;
    textureOnly.setMasterTextureLimit = [](int32_t limit) { gQualityApplied.push_back("limit " + std::to_string(limit)); };
    SetQualitySettingsHooks(textureOnly);
    settings->m_CurrentQuality = 0;
    settings->ApplySettings();
    EXPECT_EQ(gQualityApplied, std::vector<std::string>{"limit 1"});
}

TEST_F(QualitySettingsTest, CreatedFromCodeStartsAtGoodUnlessThePreferenceSaysOtherwise)
{
    auto* settings = static_cast<QualitySettings*>(CreateGameManagerFromCode(ClassIDs::QualitySettings));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetCurrent().name, "Good");
    EXPECT_STREQ(settings->GetName(), "QualitySettings");

    // Creation reads the preference, so it has to be set before the second object is made; index 1
    // is "Fast".
    gQualityPreference = 1;
    settings = static_cast<QualitySettings*>(CreateGameManagerFromCode(ClassIDs::QualitySettings));
    EXPECT_EQ(settings->GetCurrent().name, "Fast");
}

TEST_F(QualitySettingsTest, SurfaceAntiAliasingIsLimitedToFour)
{
    EXPECT_EQ(GetSurfaceAntiAliasing(8), 4);
    EXPECT_EQ(GetSurfaceAntiAliasing(2), 2);
    EXPECT_EQ(GetSurfaceAntiAliasing(-1), 0);

    QualitySettings* settings = Create<QualitySettings>();
    settings->Reset();
    // Index 3 is the level that Reset puts in use, so the changes to it are what the free
    // functions see.
    settings->m_QualitySettings[3].antiAliasing = 8;
    settings->m_QualitySettings[3].shadowDistance = 33.0f;
    // The free functions find the settings through this manager slot. From here a request of 0
    // takes the current level's value: 8 is cut to 4, and the later 2 is returned unchanged
    // without setting the slot again.
    GetManagerContext().SetManager(kQualitySettingsSlot, settings);
    EXPECT_EQ(FindQualitySettings(), settings);
    EXPECT_EQ(GetSurfaceAntiAliasing(0), 4);
    EXPECT_EQ(GetCurrentShadowDistance(), 33.0f);
    settings->m_QualitySettings[3].antiAliasing = 2;
    EXPECT_EQ(GetSurfaceAntiAliasing(0), 2);
}

TEST_F(QualitySettingsTest, TypeTreeMarksTheLevelFields)
{
    QualitySettings* settings = Create<QualitySettings>();
    const std::string tree = TypeTreeOf(*settings);
    // The leading spaces are part of each fragment and encode the nesting depth, so a field that
    // moved to another level of the tree would not be found.
    const char* fragments[] = {"  m_CurrentQuality int 4 #1 0x800 ", "  m_QualitySettings vector ",
                               "      data QualitySetting ", "        name string ",
                               "        softVegetation bool 1 ", "  m_StrippedMaximumLODLevel int 4 "};
    for (const char* fragment : fragments)
        EXPECT_NE(tree.find(fragment), std::string::npos) << fragment << "\n" << tree;
    // The single line is cut out first, so that the flags are looked for in this field's entry and
    // cannot be matched by another field's.
    const size_t vegetation = tree.find("softVegetation bool 1");
    const std::string vegetationLine = tree.substr(vegetation, tree.find('\n', vegetation) - vegetation);
    EXPECT_NE(vegetationLine.find(" 0x4801 "), std::string::npos) << vegetationLine;
}
