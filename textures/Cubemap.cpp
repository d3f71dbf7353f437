// Cubemap: face checks on creation, the stored reference list, and the cube upload.
#include "textures/Cubemap.h"

#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "shaders/TextureSlot.h"

namespace
{
// Clearing the lowest set bit leaves zero only for a single-bit value: 8 & 7 is 0, while 12 & 11
// is 8. Zero passes as well, so this is no range check.
bool IsPowerOfTwoSide(int32_t v)
{
    return (v & (v - 1)) == 0;
}
} // namespace

// The list starts with six empty references, one per face; loading may replace them.
Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(kFaceCount)
{
}

Cubemap::~Cubemap() = default;

void Cubemap::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Cubemap, sizeof(Cubemap), &ProduceObject<Cubemap>);
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

int32_t Cubemap::GetDimension() const
{
    return kTexDimCube;
}

// Both shape checks run before the base class is called, so a refused size leaves the existing
// pixels and settings as they were. The caller's image count is ignored in favour of six.
bool Cubemap::Reinitialize(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t,
                           uint64_t nativeTexture)
{
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    if (!Super::Reinitialize(width, width, format, flags, kFaceCount, nativeTexture))
        return false;
    m_TextureDimension = kTexDimCube;
    return true;
}

void Cubemap::UploadToDevice(bool force)
{
    // Six faces of one side are what the device reads: anything else would read past the pixels.
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kFaceCount)
    {
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    // Without a device this returns before `uploaded` is set or pixels are dropped, so a later
    // call can still upload them.
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    GfxTextureUpload faces;
    faces.data = m_ImageData.Data();
    // m_CompleteImageSize covers one face with its mips, hence the factor of six.
    faces.dataSizeBytes = m_ImageData.Empty() ? 0 : kFaceCount * m_CompleteImageSize;
    faces.width = GetGLWidth();
    faces.height = GetGLWidth();
    faces.format = m_TextureFormat;
    faces.mipCount = CountMipmaps();
    faces.uploadFlags = force || !uploaded ? 1u : 0u;
    faces.colorSpace = ColorSpaceForDevice();
    device->UploadTextureCube(textureID, faces);
    // The wrap mode is overwritten on each upload, and must be set before the sampler settings are
    // applied to take effect.
    m_TextureSettings.m_WrapMode = 1;
    ApplySamplerSettings();
    uploaded = true;
    // Once the pixels are dropped, RegenerateMips returns early and another upload would pass a
    // size of 0.
    if (!m_IsReadable)
    {
        m_ImageData.Clear();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RegenerateMips()
{
    if (m_ImageData.Empty() || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Each face's chain is rebuilt in place from its own level 0, in CPU memory only; the device
    // sees it after the next upload.
    for (int32_t face = 0; face < kFaceCount; ++face)
        BuildMipChain(m_ImageData.Data() + LevelOffset(face, 0), m_Width, m_Width, 1, m_TextureFormat);
}
