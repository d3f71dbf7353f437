// ProceduralTexture: the stored form, the placeholder, baked and generated uploads, cloning for a material and
// putting the texture back on the device.
#include "textures/ProceduralTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "kits/substance/SubstanceKit.h"
#include "object/ClassRegistry.h"
#include "persistence/PersistentManager.h"
#include "serialize/Transfer.h"
#include "shaders/Material.h"
#include "shaders/TextureSlot.h"
#include "textures/StoredByteArray.h"
#include "textures/SubstanceSystem.h"

namespace
{
// Stored sizes are held to this limit before any chain size is worked out from them. At four bytes
// per pixel, a full chain of 8192 x 8192 comes to 357,913,940 bytes, which still fits in 32 bits.
constexpr int32_t kMaxBakedSide = 8192;

// Format values 0 to 3 are known; any other stored value reads as 0.
int32_t ClampedFormat(int32_t format)
{
    return format >= 0 && format <= 3 ? format : 0;
}
} // namespace

// Formats 0 and 2 give compressed textures, with and without alpha; the remaining values, 1 and 3
// among them, give RGBA32.
int32_t GeneratedTextureFormat(int32_t format)
{
    if (format == 0)
        return kTexFormatPVRTC_RGBA4;
    if (format == 2)
        return kTexFormatPVRTC_RGB4;
    return kTexFormatRGBA32;
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

ProceduralTexture::~ProceduralTexture()
{
    // The owner's generations would write into this texture.
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->ForgetTexture(*this);
    m_BakedData.FreeStorage();
    ReleaseFromDevice(true);
}

void ProceduralTexture::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void ProceduralTexture::RegisterClass()
{
    if (ClassRegistry::FindClass(ClassIDs::Texture) == nullptr)
        Texture::RegisterClass();
    ClassRegistry::AddClassFromTable(ClassIDs::ProceduralTexture, sizeof(ProceduralTexture),
                                     &ProduceObject<ProceduralTexture>);
}

// The same code reads and writes, so the order of these calls is the stored layout. Moving, adding
// or removing one changes what existing data is read as.
template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_SubstanceMaterial);
    TRANSFER(m_SubstanceTextureUID);
    TRANSFER(Type);
    TRANSFER(AlphaSource);
    TRANSFER(m_AlphaSourceUID);
    TRANSFER(AlphaSourceIsGrayscale);
    transfer.Align();
    TRANSFER(m_Mipmaps);
    // Clamped on both sides of the transfer: before it, so that an unknown value is never written,
    // and after it, so that an unknown value is never kept from a read.
    m_Format = ClampedFormat(m_Format);
    transfer.Transfer(m_Format, "Format");
    m_Format = ClampedFormat(m_Format);
    TRANSFER(m_TextureSettings);
    TransferStoredByteArray(transfer, m_BakedData, "m_BakedData", &bakedFromResourceFile);
    TRANSFER(m_BakedParameters);
    TRANSFER(m_LightmapFormat);
    TRANSFER(m_ColorSpace);
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

ProceduralTexture* ProceduralTexture::Create(int32_t finishLoadingMode, MemoryLabel label)
{
    auto* texture = static_cast<ProceduralTexture*>(ProduceObject<ProceduralTexture>(label, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The ID is given before loading finishes, because the steps in OnAfterLoad may report errors
    // under it.
    texture->AssignNewInstanceID();
    texture->Reset();
    texture->OnAfterLoad(finishLoadingMode);
    return texture;
}

// Makes a texture that shares the source's settings but holds none of its pixels. It shows the
// placeholder until the first generated upload, which also puts it into the material's slots. The
// material may be null, and the owner is then 0.
ProceduralTexture* ProceduralTexture::CloneForMaterial(const ProceduralTexture& source, Material* material)
{
    ProceduralTexture* texture = Create(4, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    texture->m_SubstanceMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    texture->ownerID = material != nullptr ? material->GetInstanceID() : 0;
    texture->m_SubstanceTextureUID = source.m_SubstanceTextureUID;
    texture->Type = source.Type;
    texture->AlphaSource = source.AlphaSource;
    texture->m_AlphaSourceUID = source.m_AlphaSourceUID;
    texture->AlphaSourceIsGrayscale = source.AlphaSourceIsGrayscale;
    texture->m_Mipmaps = source.m_Mipmaps;
    texture->m_Format = source.m_Format;
    // Create has already derived a format, but from the m_Format a new texture starts with, so the
    // source's result must be copied as well. The value is atomic, which is why it is read with
    // load.
    texture->generatedFormat = source.generatedFormat.load();
    // The material's slots still show the source. Its device ID is kept so that
    // RebindMaterialSlots can tell which ones to replace.
    texture->sourceTextureID = source.GetTextureID();
    texture->SetName(source.GetName());
    texture->runtimeFlags |= kFlagRebindPending;
    texture->SetLightmapFormat(source.GetLightmapFormat());
    texture->SetColorSpace(source.GetStoredColorSpace());
    return texture;
}

// The first owner stays: later calls change nothing once an ID is set, and a null material is
// ignored.
void ProceduralTexture::SetOwner(Material* material)
{
    if (ownerID == 0 && material != nullptr)
        ownerID = material->GetInstanceID();
}

// Forgetting the last shape makes the next generated upload differ from it, so that upload
// replaces the device texture and does not update it in place.
void ProceduralTexture::ResetGeneratedState()
{
    uploadedWidth = 0;
    uploadedHeight = 0;
    uploadedMipCount = 0;
    uploadedFormat = kNoTextureFormat;
}

// Puts one computed result on the device. A result of the same size, mip count and format as the
// last one updates the existing texture; any other shape deletes it and creates it again under the
// same ID.
void ProceduralTexture::UploadGeneratedData(tavix::substance::TextureResult& result)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr || result.buffer == nullptr)
        return;
    const int32_t width = result.width;
    const int32_t height = result.height;
    int32_t mipCount = result.mipCount;
    if (mipCount == 0)
    {
        // A count of 0 stands for the full chain, which is 9 levels for 256 x 256. It is written
        // back so that the result agrees with what was uploaded.
        mipCount = CalculateMipCount(width, height, 1);
        result.mipCount = static_cast<uint8_t>(mipCount);
    }
    const bool sameShape = uploadedWidth == width && uploadedHeight == height && uploadedMipCount == mipCount &&
                           uploadedFormat == generatedFormat;
    if (!sameShape)
        ReleaseFromDevice(true);
    GfxTextureUpload image;
    image.data = result.buffer;
    image.dataSizeBytes = CalculateMipChainSize(width, height, generatedFormat, mipCount);
    image.width = width;
    image.height = height;
    image.format = generatedFormat;
    image.mipCount = mipCount;
    image.uploadFlags = sameShape ? 0u : 1u;
    // The quality limit drops the largest levels, but at least one must remain. With a limit of 2,
    // a chain of 9 levels skips 2 and a texture with a single level skips none.
    image.skipMipCount = std::min(Texture::GetTextureQualityLimit(), mipCount - 1);
    image.colorSpace = ColorSpaceForDevice();
    device->UploadTexture2D(textureID, 2, image);
    runtimeFlags |= kFlagOnDevice;
    uploadedWidth = width;
    uploadedHeight = height;
    uploadedMipCount = mipCount;
    uploadedFormat = generatedFormat;
    if (keepsReadableCopy && (generatedFormat == kTexFormatRGBA32 || generatedFormat == kTexFormatARGB32))
    {
        // Both formats let through here take four bytes per pixel, which the size relies on. Only
        // the top level is copied: 262,144 bytes for 256 x 256.
        AssignStoredBytes(m_BakedData, result.buffer, static_cast<uint32_t>(width) * uint32_t(height) * 4);
        m_BakedParameters = {width, height, mipCount, generatedFormat};
    }
    // Done after the upload, so the material switches to this texture only once it has real
    // pixels.
    if ((runtimeFlags & kFlagRebindPending) != 0)
        RebindMaterialSlots();
    ApplyTextureSettingsToDevice(m_TextureSettings, textureID, 2, mipCount != 1, ColorSpaceForDevice());
    uploadState = kUploadGenerated;
}

// The sides and the format are checked first, because the mip count and chain size are worked out
// from them. A 4 x 4 RGBA32 texture with 3 levels needs 64 + 16 + 4 = 84 bytes: 83 are refused,
// and more than 84 are accepted.
bool ProceduralTexture::BakedDataMatchesParameters() const
{
    const TextureParameters& p = m_BakedParameters;
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxBakedSide || p.height > kMaxBakedSide ||
        !IsValidTextureFormat(p.textureFormat) || p.mipLevels < 1 ||
        p.mipLevels > CalculateMipCount(p.width, p.height, 1))
        return false;
    return int64_t(m_BakedData.Size()) >= int64_t(CalculateMipChainSize(p.width, p.height, p.textureFormat, p.mipLevels));
}

void ProceduralTexture::UploadBakedData()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    // Only a whole chain in a known format goes up; anything else would read past the stored bytes.
    if (!BakedDataMatchesParameters())
    {
        UploadPlaceholderAfterRefusal();
        return;
    }
    ReleaseFromDevice(true);
    const TextureParameters& p = m_BakedParameters;
    GfxTextureUpload image;
    image.data = m_BakedData.Data();
    image.dataSizeBytes = CalculateMipChainSize(p.width, p.height, p.textureFormat, p.mipLevels);
    image.width = p.width;
    image.height = p.height;
    image.format = p.textureFormat;
    image.mipCount = p.mipLevels;
    image.uploadFlags = 1;
    image.colorSpace = ColorSpaceForDevice();
    device->UploadTexture2D(textureID, 2, image);
    runtimeFlags |= kFlagOnDevice;
    uploadState = kUploadBaked;
    ApplyTextureSettingsToDevice(m_TextureSettings, textureID, 2, p.mipLevels != 1, ColorSpaceForDevice());
    uploadedWidth = p.width;
    uploadedHeight = p.height;
    uploadedMipCount = p.mipLevels;
    uploadedFormat = p.textureFormat;
    // The bytes are on the device now; the storage stays for a readable copy.
    m_BakedData.ResizeDown(0);
}

void ProceduralTexture::UploadPlaceholderAfterRefusal()
{
    const TextureParameters& p = m_BakedParameters;
    ErrorStringObject(FormatString("ProceduralTexture '%s' shows its placeholder: its %u bytes of baked data do not "
                                   "hold %d x %d pixels of format %d with %d mip levels",
                                   GetName(), static_cast<unsigned>(m_BakedData.Size()), p.width, p.height,
                                   p.textureFormat, p.mipLevels)
                          .c_str(),
                      GetInstanceID());
    // Called after the message, so the texture still has something to show although its data was
    // refused.
    UploadPlaceholder();
}

void ProceduralTexture::UploadPlaceholder()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    ReleaseFromDevice(true);
    // One ARGB32 pixel: alpha 255, red 0, green 0, blue 255 (opaque blue).
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};
    GfxTextureUpload image;
    image.data = kPlaceholder;
    image.dataSizeBytes = 4;
    image.width = 1;
    image.height = 1;
    image.format = kTexFormatARGB32;
    image.mipCount = 1;
    image.uploadFlags = 1;
    image.colorSpace = 0;
    device->UploadTexture2D(textureID, 2, image);
    runtimeFlags |= kFlagOnDevice;
    // This state tells OnAfterLoad that baked data arriving later may take the placeholder's
    // place.
    uploadState = kUploadPlaceholder;
    ApplyTextureSettingsToDevice(m_TextureSettings, textureID, 2, false, 0);
}

// Calling this twice does no harm, since the flag ends the second call. The ID is kept, and the
// next upload uses it again, so whoever refers to the texture by ID need not be told.
void ProceduralTexture::ReleaseFromDevice(bool)
{
    if ((runtimeFlags & kFlagOnDevice) == 0)
        return;
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->DeleteTexture(textureID);
    runtimeFlags &= ~kFlagOnDevice;
    uploadState = kUploadNone;
}

// Only textures with baked parameters can be restored here; a width of 0 means there are none.
void ProceduralTexture::RestoreOnDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.Empty())
    {
        UploadBakedData();
        return;
    }
    // The baked bytes went with the first upload: read them again from the asset file.
    if (PersistentManager* manager = PersistentManager::GetGlobal())
        manager->ReloadFromDisk(*this);
}

// Replaces the source texture with this one in each slot of the owner that still shows the source.
// A slot that was given another texture in the meantime keeps it.
void ProceduralTexture::RebindMaterialSlots()
{
    auto* owner = dynamic_cast<Material*>(FindLoadedObject(ownerID));
    if (owner != nullptr)
    {
        if (!owner->HasPropertySheet())
            owner->BuildProperties();
        // The names are gathered first and set afterwards, because SetTexture may change the very
        // map the loop is walking through.
        std::vector<FastPropertyName> names;
        if (const Shadekiln::PropertySheet* sheet = owner->GetPropertySheet())
            for (const auto& [name, entry] : sheet->GetTextures())
                if (entry.slot != nullptr && entry.slot->GetTextureID() == sourceTextureID)
                    names.push_back(name);
        for (FastPropertyName name : names)
            owner->SetTexture(name, PPtr<Texture>(this));
    }
    // Cleared even when the owner is not loaded, so the search is made once and not on each
    // upload.
    runtimeFlags &= ~kFlagRebindPending;
}

// Looks among the loaded objects first and goes to storage only if that fails. The class check
// makes the static cast valid; an object of another class counts as no material.
Material* ProceduralTexture::ResolveMaterialReference(InstanceID reference)
{
    if (reference == 0)
        return nullptr;
    Object* object = FindLoadedObject(reference);
    if (object == nullptr)
        object = LoadObjectFromPersistentManager(reference);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassIDs::ProceduralMaterial))
        return nullptr;
    return static_cast<Material*>(object);
}

// The generated format follows from m_Format, so this has to run again whenever m_Format has been
// read anew.
void ProceduralTexture::UpdateGeneratedFormat()
{
    generatedFormat = GeneratedTextureFormat(m_Format);
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
}

void ProceduralTexture::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Loads the generating material along with the texture.
    if ((mode & 2) == 0)
        ResolveMaterialReference(m_SubstanceMaterial.GetInstanceID());
    // Baked bytes replace nothing or the placeholder, while a texture that already shows baked or
    // generated pixels is left alone. Without baked bytes, a texture that has nothing on the
    // device gets the placeholder.
    if (m_BakedParameters.width != 0 && !m_BakedData.Empty())
    {
        if (uploadState == kUploadNone || uploadState == kUploadPlaceholder)
            UploadBakedData();
    }
    else if (uploadState == kUploadNone)
        UploadPlaceholder();
    UpdateGeneratedFormat();
}

// Only stores the data; the upload is a separate step, and that is where bytes and parameters are
// checked against each other. The parameters change only after the bytes were taken, so a failed
// copy does not leave new parameters behind.
bool ProceduralTexture::SetBakedData(const uint8_t* bytes, uint32_t sizeBytes, const TextureParameters& parameters)
{
    if (!AssignStoredBytes(m_BakedData, bytes, sizeBytes))
        return false;
    m_BakedParameters = parameters;
    return true;
}
