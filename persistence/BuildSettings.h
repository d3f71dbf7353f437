// BuildSettings: the build's scene list with each scene's data file name, the building engine's version and the
// capability switches rendering, batching and input read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "object/GameManager.h"
#include "serialize/SerializeObject.h"
#include "serialize/SerializeTraits.h"

// Class ID to hash, stored as a "map" but kept as pairs in stored order.
struct RuntimeClassHashes
{
    std::vector<std::pair<int32_t, uint32_t>> pairs;
};

template <>
struct SerializeTraits<RuntimeClassHashes>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr size_t kMinStoredBytes = 4;
    template <class TransferFunction>
    static void Transfer(RuntimeClassHashes& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.pairs);
    }
};

class BuildSettings : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::BuildSettings;

    BuildSettings(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::BuildSettings; }

    DECLARE_OBJECT_SERIALIZE()
    // Names the scenes' data files: "mainData" for scene 0, "level0" for scene 1 and so on.
    void OnAfterLoad(int32_t mode) override;

    // Empty for an index outside the scene list.
    std::string GetLevelPathName(int32_t index) const;
    // The scene path's last component without its extension; empty for an index outside the list.
    std::string GetLevelName(int32_t index) const;
    // The first scene whose file name without directory and extension equals the name, ignoring ASCII case;
    // -1 when none does.
    int32_t GetLevelIndexByName(const std::string& name) const;
    int32_t GetLevelCount() const { return static_cast<int32_t>(levelFileNames.size()); }
    uint32_t GetPackedVersion() const { return packedVersion; }

    static void RegisterClass();

    // Stored fields, in stored order.
    std::vector<std::string> levels;   // scene paths in build order
    // The reserved flags and version are read and not used.
    bool reservedFlag1 = false;
    bool reservedFlag2 = false;
    bool reservedFlag3 = false;
    bool reservedFlag4 = false;
    bool reservedFlag5 = false;
    bool isEmbedded = false;
    bool reservedFlag6 = false;
    bool hasShadows = true;
    bool hasSoftShadows = true;        // together with hasShadows
    bool hasLocalLightShadows = true;
    bool reservedFlag7 = false;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = false;    // the player loop sends mouse events only when set
    bool hasOculusPlugin = false;
    std::string m_Version = "1.6.0";   // engine version of the build
    std::string reservedVersion;
    RuntimeClassHashes runtimeClassHashes;

private:
    std::vector<std::string> levelFileNames;   // one per scene, built after loading
    uint32_t packedVersion = 0;                // m_Version packed
};

// The manager in slot 10: FindBuildSettings answers null before the global managers exist, GetBuildSettings
// expects it to be there.
BuildSettings* FindBuildSettings();
BuildSettings& GetBuildSettings();
