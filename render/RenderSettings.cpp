// RenderSettings: the scene's fog, ambient light, default skybox, halo and flare strengths and default textures,
// published to the shaders and the graphics device when the scene loads.
#include "render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "core/ColorSpace.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/Light.h"
#include "render/LightRegistry.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "shaders/ColorConversion.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/PassApply.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"

namespace
{
// Fog off pushes distances no scene reaches and no density.
constexpr float kFogOffStart = 10000.0f;
constexpr float kFogOffEnd = 20000.0f;

// Both names stay default-constructed until InitializeClass fills them in, so a scene load or a
// call to ApplyHaloTexture must come after it.
FastPropertyName s_LightTextureB0;
FastPropertyName s_HaloFalloff;

// Handed as a plain function pointer to the pass code. It looks the settings up on each call, so a
// scene change needs no new registration. A scene without settings reads as 0, the same answer as
// fog switched off.
int32_t PublishedFogMode()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetPublishedFogMode() : 0;
}

// Writes straight into the device's built-in parameter storage. A name the lookup doesn't know
// leaves the device untouched and reports nothing, so a misspelt name shows up only as a value
// that never changes.
void SetDeviceVector(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    int32_t index = -1;
    if (!FindBuiltinVectorParam(name, index))
        return;
    float* vector = device.GetBuiltinParamValues().Vector(index);
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    vector[3] = w;
}

// Stored colours are gamma values. They are converted only when the project renders in linear
// space, and alpha passes through unchanged in both cases.
ColorRGBAf ToActiveColorSpace(ColorRGBAf color)
{
    if (CurrentColorSpace() == kLinearColorSpace)
    {
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    return color;
}
} // namespace

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    ResetValues();
}

RenderSettings::~RenderSettings() = default;

// Shared by the constructor and Reset. The plain members have no initialisers in the class, so a
// new number or flag must get its value here or it starts out indeterminate.
void RenderSettings::ResetValues()
{
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = 3;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
}

void RenderSettings::Reset()
{
    Super::Reset();
    ResetValues();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Keeps stored or edited values in range: a density of 1.5 becomes 1 and a halo strength of
    // -0.2 becomes 0. Fog mode and fog distances are taken as they are.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

// The order of these calls is the order of the fields in the stored data, and the alignment after
// the single bool keeps the colour that follows on its boundary. The remembered built-in cookie is
// not stored, so it is looked up again after a load.
template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kMetaPlainField);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kMetaPlainField);
    transfer.Transfer(m_FogMode, "m_FogMode", kMetaPlainField);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kMetaPlainField);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kMetaPlainField);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kMetaPlainField);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kMetaPlainField);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kMetaPlainField);
    TRANSFER(m_HaloStrength);
    TRANSFER(m_FlareStrength);
    TRANSFER(m_FlareFadeSpeed);
    TRANSFER(m_HaloTexture);
    TRANSFER(m_SpotCookie);
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if (Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties())
        if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
            globals->SetTexture(s_LightTextureB0, attenuation);
    // Fog and halo texture are published here, but the ambient colour is not: that takes a
    // separate call to ApplyAmbient.
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->DisableLights(0);
    // Light halos are sized by this scene's halo strength.
    UpdateAllLightHalos();
}

// Each scalar is copied to all four components of its vector. Nothing watches the fields, so code
// that changes them after the load must call this again for the device to see the new values.
void RenderSettings::ApplyFog() const
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    const float start = m_Fog ? m_LinearFogStart : kFogOffStart;
    const float end = m_Fog ? m_LinearFogEnd : kFogOffEnd;
    const float density = m_Fog ? m_FogDensity : 0.0f;
    SetDeviceVector(*device, "tavix_FogStart", start, start, start, start);
    SetDeviceVector(*device, "tavix_FogEnd", end, end, end, end);
    SetDeviceVector(*device, "tavix_FogDensity", density, density, density, density);
    const ColorRGBAf color = ToActiveColorSpace(m_FogColor);
    SetDeviceVector(*device, "tavix_FogColor", color.r, color.g, color.b, color.a);
}

void RenderSettings::ApplyHaloTexture() const
{
    Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties();
    if (globals == nullptr)
        return;
    Texture2D* texture = m_HaloTexture;
    if (texture == nullptr)
        texture = GetBuiltinHaloFalloffTexture();
    // With neither a scene texture nor a built-in one, the global property keeps what it held
    // before.
    if (texture != nullptr)
        globals->SetTexture(s_HaloFalloff, texture);
}

void RenderSettings::ApplyAmbient() const
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    const ColorRGBAf color = ToActiveColorSpace(m_AmbientLight);
    // All four components are halved after the colour conversion. In gamma space the default light
    // (0.2, 0.2, 0.2, 1) reaches the device as (0.1, 0.1, 0.1, 0.5).
    const float ambient[4] = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f};
    device->SetAmbient(ambient);
}

float RenderSettings::GetFogAmount(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // With a density of 0.01, a distance of 100 gives d = 1 and a fog amount of about 0.63; at
    // 300, d = 3 and the amount is above 0.999.
    const float d = m_FogDensity * distance;
    return 1.0f - std::exp(-(d * d));
}

Texture2D* RenderSettings::GetSpotCookie()
{
    if (Texture2D* own = m_SpotCookie)
        return own;
    // An instance ID is remembered rather than a pointer, so a texture that has since been
    // unloaded fails to resolve and the registry is searched again.
    if (m_BuiltinSpotCookie != 0)
        if (Texture2D* remembered = PPtr<Texture2D>(m_BuiltinSpotCookie))
            return remembered;
    const BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    if (registry == nullptr)
        return nullptr;
    Object* found = registry->Find(ClassIDs::Texture2D, "Soft.psd");
    if (found == nullptr)
        return nullptr;
    m_BuiltinSpotCookie = found->GetInstanceID();
    // The cast relies on the registry search being limited to Texture2D.
    return static_cast<Texture2D*>(found);
}

void RenderSettings::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::RenderSettings, sizeof(RenderSettings),
                                     &ProduceObject<RenderSettings>);
}

void RenderSettings::InitializeClass()
{
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    s_LightTextureB0 = FastPropertyName("_LightTextureB0");
    s_HaloFalloff = FastPropertyName("_HaloFalloff");
    // The pass code holds this pointer until CleanupClass sets it back to null, so the two calls
    // must stay paired, as must the creation and destruction of the light registry.
    Shadekiln::SetRenderSettingsFogModeQuery(&PublishedFogMode);
    CreateLightRegistry();
}

void RenderSettings::CleanupClass()
{
    Shadekiln::SetRenderSettingsFogModeQuery(nullptr);
    DestroyLightRegistry();
}

void RenderSettings::InitializeGraphics()
{
    InitBuiltinTextures();
}

// The class ID is checked before the cast, so a different kind of manager in the slot gives null
// instead of a mistyped pointer.
RenderSettings* GetRenderSettingsPtr()
{
    Object* manager = GetManagerContext().GetManager(kRenderSettingsSlot);
    return manager != nullptr && manager->GetClassID() == ClassIDs::RenderSettings
               ? static_cast<RenderSettings*>(manager)
               : nullptr;
}

// Dereferences without a check: call it only where a scene with render settings is known to be
// loaded, and use GetRenderSettingsPtr elsewhere.
RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsPtr();
}
