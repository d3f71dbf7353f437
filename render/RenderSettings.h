// RenderSettings: the scene's fog, ambient light, default skybox, halo and flare strengths and default textures,
// published to the shaders and the graphics device when the scene loads.
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "object/GameManager.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

class Material;
class Texture2D;

class RenderSettings : public LevelGameManager
{
    using Super = LevelGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::RenderSettings;

    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    ~RenderSettings() override;
    int32_t GetClassID() const override { return ClassIDs::RenderSettings; }
    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    // Every stored value back to its default; the three references stay.
    void Reset() override;

    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    // Registers the old ambient field name and installs the pass code's fog-mode query.
    static void InitializeClass();
    static void CleanupClass();
    // Runs once the graphics device exists: makes the built-in textures.
    static void InitializeGraphics();

    void ApplyFog() const;
    void ApplyHaloTexture() const;
    void ApplyAmbient() const;
    // The fog mode the shader passes read: m_FogMode while fog is on, else 0.
    int32_t GetPublishedFogMode() const { return m_Fog ? m_FogMode : 0; }
    // 1 - exp(-(density * distance)^2) whatever the fog mode; 0 with fog off.
    float GetFogAmount(float distance) const;
    // m_SpotCookie when it resolves, else the built-in "Soft.psd" (remembered once found); may be none.
    Texture2D* GetSpotCookie();

    bool m_Fog;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;

private:
    void ResetValues();
    InstanceID m_BuiltinSpotCookie = 0;
};

// The current scene's render settings (manager slot 18); none while no scene has one.
RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();
