// LightmapSettings: the scene's baked lighting: the lightmaps renderers point into by lightmap index, the lightmaps
// mode and the scene's light probes, with the lightmap table the render loops bind from.
#pragma once

#include <cstdint>
#include <vector>

#include "object/GameManager.h"
#include "object/PPtr.h"
#include "render/LightmapTable.h"
#include "serialize/SerializeObject.h"

class LightProbes;
class PostLoadQueue;
class Texture2D;

template <>
struct ReferencedClassID<LightProbes>
{
    static constexpr int32_t value = ClassIDs::LightProbes;
};

// One lightmap. The third texture is never stored: it is empty after loading and only filled by code.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> thirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
    using Super = LevelGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::LightmapSettings;

    // No probes, no lightmaps, dual mode, colour space 0, dual lightmaps not used in forward rendering.
    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;
    int32_t GetClassID() const override { return ClassIDs::LightmapSettings; }
    // Builds the lightmap table from the loaded lightmaps.
    void OnAfterLoad(int32_t mode) override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // The scene's probes asset, loaded on use; none when the reference does not resolve to one.
    Object* GetLightProbes() const;
    PPtr<LightProbes> GetLightProbesRef() const { return m_LightProbes; }
    void SetLightProbesRef(PPtr<LightProbes> probes) { m_LightProbes = probes; }

    // Dual mode with both lightmaps used in forward rendering.
    bool UseDualLightmapsInForward() const
    {
        return m_LightmapsMode == kLightmapsModeDual && m_UseDualLightmapsInForward;
    }
    int32_t GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode);
    int32_t GetBakedColorSpace() const { return m_BakedColorSpace; }

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the lightmaps and rebuilds the table.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Appends what fits under kMaxLightmapCount, reporting the lightmaps that do not, and rebuilds the table.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    // What the render loops bind by a renderer's lightmap index: one entry per lightmap, each texture by instance
    // ID, 0 where a reference did not resolve to a texture when the table was built.
    const LightmapTable& GetLightmapTable() const { return lightmapTable; }
    void RebuildLightmapTable();

    // The name of a lightmaps mode as messages print it; "" for a value past the table.
    static const char* GetLightmapsModeName(int32_t mode);

    bool m_UseDualLightmapsInForward = false;

private:
    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode = kLightmapsModeDual;
    int32_t m_BakedColorSpace = 0;   // carried as stored; nothing here reads it
    LightmapTable lightmapTable;
};

// The current scene's lightmap settings (manager slot 20); none while no scene has them.
LightmapSettings* GetLightmapSettingsPtr();
LightmapSettings& GetLightmapSettings();

// The table of the current scene's lightmaps; an empty one while no scene has lightmap settings.
const LightmapTable& GetCurrentLightmapTable();

// An additive load brought lightmap settings: a differing mode is reported (the current mode stays), the loaded
// renderers' lightmap indices move past the current lightmaps, and the loaded lightmaps are appended.
void MergeAdditiveLightmaps(Object& loadedLightmapSettings, PostLoadQueue& loadedObjects);
