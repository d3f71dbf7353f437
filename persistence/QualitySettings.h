// QualitySettings: the game's graphics quality levels and the level in use, pushed into the texture and
// level-of-detail systems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object/GameManager.h"
#include "serialize/SerializeObject.h"

// One quality level; the defaults are the "Fastest" level.
struct QualitySetting
{
    std::string name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;               // 0, 1 or 2
    int32_t shadowResolution = 0;      // 0 to 3
    int32_t shadowProjection = 1;      // 0 or 1
    int32_t shadowCascades = 1;        // 1, 2 or 4
    float shadowDistance = 15.0f;      // world units up to which shadows are drawn
    int32_t blendWeights = 1;          // skin weights per vertex: 1, 2 or 4
    int32_t textureQuality = 1;        // master texture limit, 0 to 10
    int32_t anisotropicTextures = 0;   // anisotropic filtering mode, 0 to 3
    int32_t antiAliasing = 0;          // multisample count: 0, 2, 4 or 8
    int32_t vSyncCount = 0;            // 0 to 2
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;       // 0 to 7
    int32_t particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// What applying a level needs of the layers above, installed by them. A missing texture hook drops that
// setting; missing level-of-detail hooks mean no level-of-detail manager exists.
struct QualitySettingsHooks
{
    void (*setAnisotropicFilteringMode)(int32_t mode) = nullptr;
    // Reloads the loaded textures when the limit changes.
    void (*setMasterTextureLimit)(int32_t limit) = nullptr;
    void (*setLODBias)(float bias) = nullptr;
    void (*setMaximumLODLevel)(int32_t level) = nullptr;
    // The integer player preference, or the default when it is missing or not a number.
    int32_t (*getIntPreference)(const char* key, int32_t defaultValue) = nullptr;
};
void SetQualitySettingsHooks(const QualitySettingsHooks& hooks);

class QualitySettings : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::QualitySettings;

    // Created with no levels and both integers 0.
    QualitySettings(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::QualitySettings; }

    DECLARE_OBJECT_SERIALIZE()
    // Selects the level the player preference "TavixGraphicsQuality" names (clamped to the list), then applies it.
    // A stored list without levels gets the default levels first.
    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    // The six default levels, "Good" in use.
    void Reset() override;

    // The level in use; the list is never empty once the manager is loaded or reset.
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    const std::vector<QualitySetting>& GetQualityLevels() const { return m_QualitySettings; }
    // Pushes the current level into the texture and level-of-detail systems; also after every level load.
    void ApplySettings();

    static std::vector<QualitySetting> CreateDefaultLevels();
    static void RegisterClass();

    std::vector<QualitySetting> m_QualitySettings;   // cheapest first
    int32_t m_StrippedMaximumLODLevel = 0;           // lower bound of every level's maximum level of detail
    int32_t m_CurrentQuality = 0;
};

// The manager in slot 11: FindQualitySettings answers null while there is none, GetQualitySettings expects it.
QualitySettings* FindQualitySettings();
QualitySettings& GetQualitySettings();
float GetCurrentShadowDistance();
// The multisample count for a new rendering surface, limited to 0..4: the current level's, or the given
// default when no quality settings exist.
int32_t GetSurfaceAntiAliasing(int32_t defaultCount);
