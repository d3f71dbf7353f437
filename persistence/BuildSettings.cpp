// BuildSettings: the build's scene list with each scene's data file name, the building engine's version and the
// capability switches rendering, batching and input read.
#include "persistence/BuildSettings.h"

#include "core/FormatString.h"
#include "core/PathNameUtility.h"
#include "core/StringUtilities.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

namespace
{
// Loads the stored build description and derives two things from it that are not stored: the data
// file name of each scene and the packed engine version. OnAfterLoad builds both, so the path
// lookups answer from its results, while the name lookups work on the scene paths themselves.
constexpr int32_t kBuildSettingsStoredVersion = 2;

std::string BuildSettingsSceneName(const std::string& scenePath)
{
    // "Scenes/Menu.unity" gives "Menu".
    return StripPathExtension(LastPathComponent(scenePath));
}
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Packs the default version, so the packed value matches m_Version before anything is loaded.
    packedVersion = PackVersionNumber(m_Version);
}

// The order of these calls is the stored order, and the alignment after the flags belongs to it.
template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBuildSettingsStoredVersion);
    TRANSFER(levels);
    // Fifteen one-byte flags, then one byte of padding.
    TRANSFER(reservedFlag1);
    TRANSFER(reservedFlag2);
    TRANSFER(reservedFlag3);
    TRANSFER(reservedFlag4);
    TRANSFER(reservedFlag5);
    TRANSFER(isEmbedded);
    TRANSFER(reservedFlag6);
    TRANSFER(hasShadows);
    TRANSFER(hasSoftShadows);
    TRANSFER(hasLocalLightShadows);
    TRANSFER(reservedFlag7);
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    TRANSFER(hasOculusPlugin);
    transfer.Align();
    TRANSFER(m_Version);
    TRANSFER(reservedVersion);
    TRANSFER(runtimeClassHashes);
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Loading the same object again must not append to the names of the previous load.
    levelFileNames.clear();
    if (levels.empty())
    {
        // A build without scenes still has one: the "mainData" file.
        levelFileNames.push_back("mainData");
        // The empty scene path keeps both lists the same length, so index 0 is valid in each.
        levels.emplace_back();
    }
    else
    {
        levelFileNames.reserve(levels.size());
        levelFileNames.push_back("mainData");
        // Three scenes give "mainData", "level0" and "level1": the number is one less than the
        // scene index.
        for (size_t i = 1; i < levels.size(); ++i)
            levelFileNames.push_back(FormatString("level%d", static_cast<int32_t>(i - 1)));
    }
    // Loading may have replaced m_Version, so the value packed by the constructor is out of date.
    packedVersion = PackVersionNumber(m_Version);
}

std::string BuildSettings::GetLevelPathName(int32_t index) const
{
    // The names exist only after OnAfterLoad; before it the list is empty and any index gives an
    // empty string.
    if (index < 0 || index >= static_cast<int32_t>(levelFileNames.size()))
        return std::string();
    return levelFileNames[index];
}

std::string BuildSettings::GetLevelName(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(levels.size()))
        return std::string();
    return BuildSettingsSceneName(levels[index]);
}

int32_t BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    // Only the stored path is stripped, not the argument: "Menu" matches "Scenes/Menu.unity", but
    // "Scenes/Menu" does not.
    for (size_t i = 0; i < levels.size(); ++i)
        if (CompareStringsIgnoreCase(BuildSettingsSceneName(levels[i]).c_str(), name.c_str()) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

void BuildSettings::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::BuildSettings, sizeof(BuildSettings), &ProduceObject<BuildSettings>);
}

BuildSettings* FindBuildSettings()
{
    // The cast is unchecked, so this slot must hold nothing but a BuildSettings.
    return static_cast<BuildSettings*>(GetManagerContext().GetManager(kBuildSettingsSlot));
}

BuildSettings& GetBuildSettings()
{
    return *FindBuildSettings();
}
