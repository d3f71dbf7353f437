// QualitySettings: the game's graphics quality levels and the level in use, pushed into the texture and
// level-of-detail systems.
#include "persistence/QualitySettings.h"

#include <algorithm>

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

namespace
{
// The one table of outside calls, filled by SetQualitySettingsHooks and read by OnAfterLoad and
// ApplySettings. Each pointer is tested on its own just before its call, so a partly filled table
// works: without getIntPreference the stored level index stays in use, and a null setter leaves
// its value unpushed.
QualitySettingsHooks gQualitySettingsHooks;

constexpr uint32_t kQualityFieldMetaFlags = kMetaPlainField;
constexpr uint32_t kQualitySoftVegetationMetaFlags = kMetaPlainField | kMetaHideInEditor;
// Index into kQualityDefaultRows. Reset stores it without clamping and GetCurrent indexes without
// a check, so it has to stay below the number of rows.
constexpr int32_t kQualityDefaultLevel = 3;   // "Good"

// The values a default level changes, one row per level, cheapest first.
struct QualityDefaultRow
{
    const char* name;
    int32_t pixelLightCount;
    int32_t shadows;
    int32_t shadowResolution;
    int32_t shadowCascades;
    float shadowDistance;
    int32_t blendWeights;
    int32_t textureQuality;
    int32_t anisotropicTextures;
    int32_t antiAliasing;
    int32_t vSyncCount;
    bool softParticles;
    bool softVegetation;
    float lodBias;
    int32_t particleRaycastBudget;
};
// Values are matched to QualityDefaultRow by position, so two swapped integers would compile
// silently. Reset and OnAfterLoad install these rows without running QualityCheckLevel, so each
// row must already lie within its limits, for example 1, 2 or 4 cascades.
constexpr QualityDefaultRow kQualityDefaultRows[] = {
    {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
    {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
    {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
    {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
    {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
    {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
};

// Rounds down to a supported sample count: 3 gives 2, 6 gives 4, 16 gives 8. One sample or fewer,
// negatives included, means no multisampling and gives 0.
int32_t QualityAntiAliasingStep(int32_t samples)
{
    if (samples <= 1)
        return 0;
    if (samples <= 3)
        return 2;
    if (samples <= 7)
        return 4;
    return 8;
}

// Limits one level in place; CheckConsistency runs it over the whole list. The name, the two soft
// switches and particleRaycastBudget have no limits here and keep what was stored.
void QualityCheckLevel(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = std::clamp(level.shadowCascades, 1, 4);
    // The clamp still lets 3 through, which is not a valid count, so it drops to 2. A stored 9 has
    // already become 4 by this point.
    if (level.shadowCascades == 3)
        level.shadowCascades = 2;
    level.antiAliasing = QualityAntiAliasingStep(level.antiAliasing);
    if (level.shadowDistance < 0.0f)
        level.shadowDistance = 0.0f;
    level.blendWeights = std::clamp(level.blendWeights, 1, 4);
    // Same gap as with the cascades: 3 weights lie inside the clamp but fall back to 2.
    if (level.blendWeights == 3)
        level.blendWeights = 2;
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    // Negated so that NaN becomes 0 too.
    if (!(level.lodBias > 0.0f))
        level.lodBias = 0.0f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}
} // namespace

// Replaces the whole table, so a pointer left null in the new one drops a hook set earlier.
// Nothing is pushed from here: hooks installed after OnAfterLoad receive the current level only at
// the next ApplySettings.
void SetQualitySettingsHooks(const QualitySettingsHooks& hooks)
{
    gQualitySettingsHooks = hooks;
}

// The order of these calls is the stored order of the fields, so moving, adding or removing one
// changes the layout that existing data is read with.
template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", kQualityFieldMetaFlags);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kQualityFieldMetaFlags);
    transfer.Transfer(shadows, "shadows", kQualityFieldMetaFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kQualityFieldMetaFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kQualityFieldMetaFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kQualityFieldMetaFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kQualityFieldMetaFlags);
    transfer.Transfer(blendWeights, "blendWeights", kQualityFieldMetaFlags);
    transfer.Transfer(textureQuality, "textureQuality", kQualityFieldMetaFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kQualityFieldMetaFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kQualityFieldMetaFlags);
    transfer.Transfer(softParticles, "softParticles", kQualityFieldMetaFlags);
    transfer.Transfer(softVegetation, "softVegetation", kQualitySoftVegetationMetaFlags);
    // Closes the run of two bools, so that the integer after them starts at an aligned position.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kQualityFieldMetaFlags);
    transfer.Transfer(lodBias, "lodBias", kQualityFieldMetaFlags);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kQualityFieldMetaFlags);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kQualityFieldMetaFlags);
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

// The index is transferred before the list it points into, so it cannot be checked here.
// OnAfterLoad and CheckConsistency bring it into range once the list is known.
template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Holds no references.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kQualityFieldMetaFlags);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kQualityFieldMetaFlags);
        TRANSFER(m_StrippedMaximumLODLevel);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

std::vector<QualitySetting> QualitySettings::CreateDefaultLevels()
{
    std::vector<QualitySetting> levels;
    levels.reserve(std::size(kQualityDefaultRows));
    for (const QualityDefaultRow& row : kQualityDefaultRows)
    {
        // The new element starts from QualitySetting's own initialisers. The rows have no column
        // for shadowProjection and maximumLODLevel, so these stay 1 and 0 in each default level.
        QualitySetting& level = levels.emplace_back();
        level.name = row.name;
        level.pixelLightCount = row.pixelLightCount;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowCascades = row.shadowCascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropicTextures;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSyncCount;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.particleRaycastBudget;
    }
    return levels;
}

// Leaves m_StrippedMaximumLODLevel as it was and pushes nothing to the hooks; a caller that wants
// the defaults in effect has to run ApplySettings afterwards.
void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = CreateDefaultLevels();
    m_CurrentQuality = kQualityDefaultLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings = CreateDefaultLevels();
    for (QualitySetting& level : m_QualitySettings)
        QualityCheckLevel(level);
    // Must follow the refill above: with an empty list the upper bound would be -1, below the
    // lower bound, which std::clamp does not allow. With six levels an index of 9 becomes 5.
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, static_cast<int32_t>(m_QualitySettings.size()) - 1);
}

// The steps depend on each other: the list is filled before its size is used, and the index is
// limited before ApplySettings, because GetCurrent does not check it. The fields inside the levels
// are not limited here; that is left to CheckConsistency.
void QualitySettings::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Every reader of the current level needs one: a stored list without levels gets the defaults.
    if (m_QualitySettings.empty())
        m_QualitySettings = CreateDefaultLevels();
    // Filling an empty list above does not select "Good" as Reset does. The stored index stays the
    // default handed to the preference lookup, so a stored 0 means "Fastest" unless a preference
    // says otherwise.
    int32_t wanted = m_CurrentQuality;
    if (gQualitySettingsHooks.getIntPreference != nullptr)
        wanted = gQualitySettingsHooks.getIntPreference("TavixGraphicsQuality", m_CurrentQuality);
    // With six levels this is 5, so a preference of 8 selects level 5 and -1 selects level 0.
    const int32_t last = static_cast<int32_t>(m_QualitySettings.size()) - 1;
    m_CurrentQuality = wanted < 0 ? 0 : std::min(wanted, last);
    ApplySettings();
}

// Needs at least one level and an index inside the list. It only reads the manager's state, so it
// can be repeated.
void QualitySettings::ApplySettings()
{
    const QualitySetting& level = GetCurrent();
    if (gQualitySettingsHooks.setAnisotropicFilteringMode != nullptr)
        gQualitySettingsHooks.setAnisotropicFilteringMode(level.anisotropicTextures);
    if (gQualitySettingsHooks.setMasterTextureLimit != nullptr)
        gQualitySettingsHooks.setMasterTextureLimit(level.textureQuality);
    if (gQualitySettingsHooks.setLODBias != nullptr)
        gQualitySettingsHooks.setLODBias(level.lodBias);
    // The larger value wins, so a level asking for 0 still gets 2 when m_StrippedMaximumLODLevel
    // is 2.
    if (gQualitySettingsHooks.setMaximumLODLevel != nullptr)
        gQualitySettingsHooks.setMaximumLODLevel(std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel));
}

void QualitySettings::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::QualitySettings, sizeof(QualitySettings),
                                     &ProduceObject<QualitySettings>);
}

// The cast is not checked at run time: it relies on this slot holding nothing but a
// QualitySettings. An empty slot passes through as null.
QualitySettings* FindQualitySettings()
{
    return static_cast<QualitySettings*>(GetManagerContext().GetManager(kQualitySettingsSlot));
}

// Dereferences without a test, so callers must run after the manager exists; FindQualitySettings
// is the form for earlier code.
QualitySettings& GetQualitySettings()
{
    return *FindQualitySettings();
}

// Needs both a manager and a non-empty list, as neither is tested on the way to the value.
float GetCurrentShadowDistance()
{
    return GetQualitySettings().GetCurrent().shadowDistance;
}

// The cap is lower than the one in QualityCheckLevel: a level with 8 samples gives 4 here. The
// caller's default is capped too, but not rounded, so 3 stays 3.
int32_t GetSurfaceAntiAliasing(int32_t defaultCount)
{
    const QualitySettings* settings = FindQualitySettings();
    const int32_t count = settings != nullptr ? settings->GetCurrent().antiAliasing : defaultCount;
    return std::clamp(count, 0, 4);
}
