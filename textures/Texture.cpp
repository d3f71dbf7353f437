// Texture: sampler settings applied to the device, anisotropy limits, quality limit and the device refresh.
#include "textures/Texture.h"

#include <algorithm>
#include <vector>

#include "core/ColorSpace.h"
#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "textures/ProceduralMaterial.h"
#include "textures/Sprite.h"

namespace
{
// Under the forced mode this lower limit lifts a texture's level of 1 to 9 in EffectiveAnisotropy.
constexpr int32_t kForcedMinAniso = 9;
constexpr int32_t kForcedMaxAniso = 16;

// Main thread only.
int32_t gAnisotropicMode = kAnisotropicEnable;
int32_t gUserMinAniso = 1;
int32_t gUserMaxAniso = 16;
// Number of top mip levels Texture2D leaves out at upload, as far as the chain is long enough.
int32_t gTextureQualityLimit = 0;

// Every live texture but procedural ones, which rebuild themselves.
std::vector<Texture*> LiveTexturesForRefresh()
{
    std::vector<InstanceID> ids;
    FindInstanceIDsOfClass(ClassIDs::Texture, &ids, false);
    std::vector<Texture*> textures;
    for (InstanceID id : ids)
    {
        Object* object = FindLoadedObject(id);
        // The lookup can return null for an ID, so that is tested before the class. Procedural
        // textures are refreshed through ProceduralMaterial::ReloadAll instead.
        if (object != nullptr && object->GetClassID() != ClassIDs::ProceduralTexture)
            textures.push_back(static_cast<Texture*>(object));
    }
    return textures;
}
} // namespace

void GLTextureSettings::Clamp()
{
    // A filter mode of 5 becomes 2 and a wrap mode of -1 becomes 0. Anisotropy is left alone here
    // because EffectiveAnisotropy limits it at use.
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

GpuTextureId CreateTextureIDOnDevice()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    return device != nullptr ? device->CreateTextureID() : GpuTextureId{};
}

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    textureID = CreateTextureIDOnDevice();
}

Texture::~Texture()
{
    // Virtual calls no longer reach derived classes at this point, so a derived class must free
    // its own device objects in its own destructor, as Texture2D does.
    Texture::FreeMainThreadResources();
}

bool Texture::FreeMainThreadResources()
{
    // A zero ID means none was made or it is already freed, so a second call skips the device.
    if (textureID.value != 0)
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->FreeTextureID(textureID);
    textureID = GpuTextureId{};
    ReleaseTextureSlotUsers();
    return true;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.Clamp();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Texture, sizeof(Texture), nullptr);
}

template <class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    // Each texture class decides where the shared fields go.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture)
INSTANTIATE_OBJECT_TRANSFER(Texture)

int32_t Texture::ColorSpaceForDevice() const
{
    // Outside linear rendering the result is 0 whatever the texture stores.
    return CurrentColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySamplerSettings()
{
    // Handles textureID only; Texture2D overrides this to cover its padded copy too.
    ApplyTextureSettingsToDevice(m_TextureSettings, textureID, GetDimension(), HasMips(), ColorSpaceForDevice());
    SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::SetFilterMode(int32_t mode)
{
    // An unchanged value returns early and saves a device call; the other setters follow the same
    // pattern.
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySamplerSettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySamplerSettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    // The level is stored as asked and limited only on its way to the device, so it takes effect
    // again when the limits widen.
    m_TextureSettings.m_Aniso = level;
    ApplySamplerSettings();
}

void Texture::SetMipBiasSetting(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySamplerSettings();
}

void Texture::SetLightmapFormat(int32_t format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySamplerSettings();
}

void Texture::SetColorSpace(int32_t colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySamplerSettings();
}

void SetUserAnisoLimits(int32_t minAniso, int32_t maxAniso)
{
    // Changes only the limits. Textures already on the device keep their old anisotropy until
    // their sampler settings are applied again, as SetAnisotropicMode does.
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    if (minAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

void GetUserAnisoLimits(int32_t& outMin, int32_t& outMax)
{
    outMin = gUserMinAniso;
    outMax = gUserMaxAniso;
}

int32_t EffectiveAnisotropy(const GLTextureSettings& settings)
{
    // Anisotropy 0 or point filtering wins over the lower limit, so even the forced mode gives
    // such a texture 1.
    if (settings.m_Aniso == 0 || settings.m_FilterMode == 0)
        return 1;
    // With limits 9 and 16, level 1 gives 9, 12 stays 12 and 20 gives 16. With limits 1 and 1,
    // level 8 gives 1.
    if (settings.m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(settings.m_Aniso, gUserMaxAniso);
}

void ApplyTextureSettingsToDevice(const GLTextureSettings& settings, GpuTextureId texture, int32_t dimension,
                                  bool hasMips, int32_t colorSpace)
{
    // The device interface takes no colour space with the sampler state; the upload carries it.
    (void)colorSpace;
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    device->SetTextureParams(texture, dimension, settings.m_FilterMode, settings.m_WrapMode,
                             EffectiveAnisotropy(settings), hasMips);
}

void Texture::SetAnisotropicMode(int32_t mode, bool force)
{
    // With force set, the limits and all textures are updated even if the mode is the same.
    if (mode == gAnisotropicMode && !force)
        return;
    gAnisotropicMode = mode;
    // The limits must be set before the loop below, since each texture reads them through
    // EffectiveAnisotropy. A mode other than force or disable gets the full range of 1 to 16.
    if (mode == kAnisotropicForceEnable)
        SetUserAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == kAnisotropicDisable)
        SetUserAnisoLimits(1, 1);
    else
        SetUserAnisoLimits(1, 16);
    // Unlike LiveTexturesForRefresh this keeps procedural textures, as only sampler state is sent
    // and nothing is rebuilt.
    std::vector<Object*> textures;
    FindObjectsOfClass(ClassIDs::Texture, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySamplerSettings();
}

int32_t Texture::GetAnisotropicMode()
{
    return gAnisotropicMode;
}

void Texture::SetTextureQualityLimit(int32_t limit, bool reload)
{
    if (limit == gTextureQualityLimit)
        return;
    gTextureQualityLimit = limit;
    // Without a reload, textures keep their present device levels, and the new limit counts from
    // each one's next upload.
    if (!reload)
        return;
    for (Texture* texture : LiveTexturesForRefresh())
    {
        const InstanceID id = texture->GetInstanceID();
        // Not forced, so a Texture2D whose only image is on the device keeps it.
        texture->ReleaseFromDevice(false);
        // Restoring may read the asset file again: look the texture up anew.
        if (auto* again = static_cast<Texture*>(FindLoadedObject(id)))
            again->RestoreOnDevice();
    }
    ProceduralMaterial::ReloadAll(true, true);
    // Device sizes may have changed: sprite UVs follow at their next finishing step.
    MarkAllSpritesForUVRebuild();
}

int32_t Texture::GetTextureQualityLimit()
{
    return gTextureQualityLimit;
}

void Texture::RefreshAllOnDevice(bool unload, bool upload, bool force)
{
    std::vector<InstanceID> ids;
    // IDs are kept instead of pointers because restoring one texture may read asset files, after
    // which a pointer to another may be stale. Each ID is looked up just before use.
    for (Texture* texture : LiveTexturesForRefresh())
        ids.push_back(texture->GetInstanceID());
    for (InstanceID id : ids)
    {
        auto* texture = static_cast<Texture*>(FindLoadedObject(id));
        if (texture == nullptr)
            continue;
        // The two flags are independent: unload alone drops the copies, upload alone sends them
        // again, and both together do a full refresh.
        if (unload)
        {
            texture->ReleaseFromDevice(force);
            texture->ReleaseTextureSlotUsers();
        }
        // Looked up again, since the texture is not assumed to have survived the release.
        if (upload)
            if (auto* again = static_cast<Texture*>(FindLoadedObject(id)))
                again->RestoreOnDevice();
    }
    // Covers the procedural textures that the list above leaves out.
    ProceduralMaterial::ReloadAll(unload, upload);
    MarkAllSpritesForUVRebuild();
}
