// Texture3D: creation and its checks, the stored form, mip rebuilding and the volume upload.
#include "textures/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "shaders/TextureSlot.h"

namespace
{
constexpr size_t kVoxelAlignment = 32;
// The widest pixel of any format: the spare bytes a read block gets before its format is known to be valid.
constexpr uint32_t kMaxBytesPerPixel = 16;

// Zero passes too, since 0 & -1 is 0, so zero sides are not refused by this test. 8 & 7 is 0 and
// passes; 6 & 5 is 4 and fails.
bool IsPowerOfTwoSide(int32_t v)
{
    return (v & (v - 1)) == 0;
}

bool IsVolumeFormat(int32_t format)
{
    return format >= 1 && format <= 9 && IsValidTextureFormat(format);
}

bool SidesInRange(int32_t width, int32_t height, int32_t depth)
{
    // The unsigned cast turns a negative width into a huge number, so one comparison covers both
    // ends of its range.
    return static_cast<uint32_t>(width) <= Texture3D::kMaxSide && height >= 0 && height <= Texture3D::kMaxSide &&
           depth >= 0 && depth <= Texture3D::kMaxSide;
}

// The data bytes plus spare bytes past the end; null when the allocator refuses.
uint8_t* AllocateVoxels(size_t dataBytes, size_t spareBytes)
{
    // The spare bytes are not part of the voxel data: callers record only dataBytes in m_DataSize.
    return static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTexture, dataBytes + spareBytes, kVoxelAlignment));
}
} // namespace

// Each side halves per level but never drops below 1. For 4 x 2 x 1 at 4 bytes per pixel with 3
// levels, that is 32 + 8 + 4 = 44 bytes. A zero side also counts as 1, so the result for an empty
// volume is not zero.
int64_t CalculateVolumeMipChainSize(int32_t mipCount, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    // Held in 64 bits so that each product below is computed in 64 bits as well.
    const int64_t bytesPerPixel = GetBytesPerPixel(format);
    int64_t total = 0;
    for (int32_t level = 0; level < mipCount; ++level)
        total += bytesPerPixel * std::max(width >> level, 1) * std::max(height >> level, 1) *
                 std::max(depth >> level, 1);
    return total;
}

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

Texture3D::~Texture3D()
{
    FreeVoxels();
    DestroyGpuTexture();
}

bool Texture3D::FreeMainThreadResources()
{
    // Clears the uploaded flag, so the same call in the destructor finds nothing left to delete.
    DestroyGpuTexture();
    return Super::FreeMainThreadResources();
}

void Texture3D::Reset()
{
    Super::Reset();
    // Sizes, format and voxels are left as they are; of this class's own handling, only the
    // sampler settings go back to defaults.
    m_TextureSettings.Reset();
}

void Texture3D::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Texture3D, sizeof(Texture3D), &ProduceObject<Texture3D>);
}

void Texture3D::FreeVoxels()
{
    if (voxels != nullptr)
        TAVIX_FREE(kMemTexture, voxels);
    // Pointer and byte count are cleared together, so a repeated call frees nothing and m_DataSize
    // never describes a released block.
    voxels = nullptr;
    m_DataSize = 0;
}

void Texture3D::UpdateTexelSize()
{
    // A side of zero gives a texel size of 1 instead of a division by zero; a side of 256 gives
    // 1/256.
    SetTexelSize(m_Width > 0 ? 1.0f / m_Width : 1.0f, m_Height > 0 ? 1.0f / m_Height : 1.0f);
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_Depth, "m_Depth", 16);
    uint32_t format = static_cast<uint32_t>(m_Format);
    transfer.Transfer(format, "m_Format", 16);
    m_Format = static_cast<int32_t>(format);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Align();
    // Without voxels a size of 0 is written, which keeps this field in step with the byte count of
    // the image data below.
    uint32_t dataSize = static_cast<uint32_t>(voxels != nullptr ? m_DataSize : 0);
    transfer.Transfer(dataSize, "m_DataSize", 16);
    TRANSFER(m_TextureSettings);
    uint32_t storedBytes = dataSize;
    transfer.TypelessDataSize(storedBytes, "image data", 1);
    if constexpr (TransferFunction::kIsReading)
    {
        // The old voxels and the device texture belong to the previous contents. Dropping both
        // also makes the next upload count as a first one.
        FreeVoxels();
        DestroyGpuTexture();
        // The byte count was bounded by the bytes left when it was read; a block that could not be kept is skipped.
        if (storedBytes != 0 && storedBytes <= uint32_t(INT32_MAX) - kMaxBytesPerPixel)
            voxels = AllocateVoxels(storedBytes, kMaxBytesPerPixel);
        transfer.TypelessDataBytes(storedBytes, voxels);
        m_DataSize = voxels != nullptr ? static_cast<int32_t>(storedBytes) : 0;
        // Must run before the texel size is updated, because a refused read can set the sides to
        // zero.
        CheckLoadedVoxels(dataSize);
        UpdateTexelSize();
    }
    else
        transfer.TypelessDataBytes(storedBytes, voxels);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

void Texture3D::CheckLoadedVoxels(uint32_t storedDataSize)
{
    // An empty volume stores no bytes and needs none.
    const bool empty = m_Width == 0 && m_Height == 0 && m_Depth == 0 && storedDataSize == 0 && m_DataSize == 0;
    const char* problem = nullptr;
    // Empty volumes need their own case: the size calculation counts zero sides as 1 and would
    // report a mismatch with 0 stored bytes.
    if (empty)
        problem = nullptr;
    else if (!SidesInRange(m_Width, m_Height, m_Depth))
        problem = "width, height or depth out of range";
    else if (!IsVolumeFormat(m_Format))
        problem = "invalid texture format";
    else if (storedDataSize != uint32_t(m_DataSize) ||
             int64_t(m_DataSize) != CalculateVolumeMipChainSize(CountMipmaps(), m_Width, m_Height, m_Depth, m_Format))
        problem = "data size does not match width, height, depth, format and mip maps";
    // Assigned on every check, so a later good read clears an earlier refusal.
    loadRefused = problem != nullptr;
    if (problem == nullptr)
        return;
    ErrorStringObject(FormatString("Texture3D '%s' keeps no voxels: %s", GetName(), problem).c_str(), GetInstanceID());
    FreeVoxels();
    // A mere byte count mismatch keeps the sizes and format, which are valid in themselves. Only
    // unusable values are replaced, so that later size calculations do not work with them.
    if (!SidesInRange(m_Width, m_Height, m_Depth) || !IsVolumeFormat(m_Format))
    {
        m_Width = 0;
        m_Height = 0;
        m_Depth = 0;
        m_Format = kTexFormatARGB32;
    }
}

int32_t Texture3D::GetDimension() const
{
    return kTexDim3D;
}

bool Texture3D::CopyToImage(const PixelImageView& destination, int32_t) const
{
    if (voxels == nullptr)
        return false;
    // The view starts at the beginning of the block and spans one width x height layer, so only
    // the first depth slice of the top level is copied. The image index is ignored.
    const PixelImageView slice(m_Width, m_Height, m_Width * GetBytesPerPixel(m_Format), m_Format, voxels);
    destination.BlitFrom(slice, kBlitBilinear);
    return true;
}

int32_t Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipCount(m_Width, m_Height, m_Depth) : 1;
}

bool Texture3D::Init(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap)
{
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height) || !IsPowerOfTwoSide(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsVolumeFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (!SidesInRange(width, height, depth))
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    // Computed from the arguments, as the members still describe the old volume at this point.
    const int32_t mipCount = mipmap ? CalculateMipCount(width, height, depth) : 1;
    const int32_t size = static_cast<int32_t>(CalculateVolumeMipChainSize(mipCount, width, height, depth, format));
    // The new block is obtained before the old one is released, so a failed allocation leaves the
    // texture unchanged.
    uint8_t* block = AllocateVoxels(size_t(size), size_t(GetBytesPerPixel(format)));
    if (block == nullptr)
        return false;
    memset(block, 0xCD, size_t(size) + size_t(GetBytesPerPixel(format)));
    FreeVoxels();
    DestroyGpuTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipmap;
    voxels = block;
    m_DataSize = size;
    UpdateTexelSize();
    return true;
}

void Texture3D::ApplyPixels(bool updateMipmaps)
{
    // Mips come first because the upload sends the whole chain as it stands in memory.
    if (updateMipmaps)
        RegenerateMips();
    UploadToDevice(false);
}

void Texture3D::RegenerateMips()
{
    if (!m_MipMap || voxels == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The levels are rebuilt in place behind the top level, in the room the block already has for
    // the full chain.
    BuildMipChain(voxels, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // In these two modes a texture without voxels is left alone. In other modes the call goes on,
    // and without voxels it only applies the sampler settings.
    if ((mode == 0 || mode == 4) && voxels == nullptr)
        return;
    UploadToDevice(false);
}

void Texture3D::UploadToDevice(bool force)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    // Without volume textures there is nothing to create, but slots bound to the ID still get its sampler state.
    if (GetGraphicsCaps().has3DTextures && voxels != nullptr)
    {
        GfxTextureUpload volume;
        volume.data = voxels;
        volume.dataSizeBytes = m_DataSize;
        volume.width = m_Width;
        volume.height = m_Height;
        volume.depth = m_Depth;
        volume.format = m_Format;
        volume.mipCount = CountMipmaps();
        // The flag is 1 for a forced upload or when no device texture exists yet, and 0 when an
        // existing one is updated. The voxels stay in memory afterwards, so they can be changed
        // and uploaded again.
        volume.uploadFlags = force || !uploaded ? 1u : 0u;
        device->UploadTexture3D(textureID, volume);
        uploaded = true;
    }
    ApplySamplerSettings();
}

void Texture3D::DestroyGpuTexture()
{
    if (!uploaded)
        return;
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->DeleteTexture(textureID);
    // Cleared even when there is no device to delete from, so a later upload starts afresh.
    uploaded = false;
}
