// Texture3D: a volume texture of an uncompressed format with an optional mip chain, kept in CPU memory and
// uploaded where the device has volume textures.
#pragma once

#include <cstdint>

#include "textures/Texture.h"

class Texture3D : public Texture
{
    using Super = Texture;

public:
    static constexpr int32_t kClassID = ClassIDs::Texture3D;
    static constexpr int32_t kMaxSide = 1024;

    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    int32_t GetClassID() const override { return ClassIDs::Texture3D; }
    bool FreeMainThreadResources() override;
    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    int32_t GetMemoryFootprint() const override { return m_DataSize; }
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDimension() const override;
    // Slice 0 of level 0, rescaled into the destination.
    bool CopyToImage(const PixelImageView& destination, int32_t imageIndex) const override;
    int32_t GetPixelWidth() const override { return m_Width; }
    int32_t GetPixelHeight() const override { return m_Height; }
    bool HasMips() const override { return m_MipMap; }
    int32_t CountMipmaps() const override;
    void ReleaseFromDevice(bool) override { DestroyGpuTexture(); }
    void RestoreOnDevice() override { UploadToDevice(true); }

    // Sides must be powers of two (0 passes) up to 1024 and the format one of 1 to 9. A refused call keeps the
    // old voxels; new storage reads 0xCD until written.
    bool Init(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap);
    void ApplyPixels(bool updateMipmaps);
    void RegenerateMips();
    void UploadToDevice(bool force);
    void DestroyGpuTexture();

    int32_t GetDepth() const { return m_Depth; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetVoxels() { return voxels; }
    const uint8_t* GetVoxels() const { return voxels; }
    bool IsUploaded() const { return uploaded; }
    // The last read found sides, format or byte count it could not trust and kept no voxels.
    bool WasLoadRefused() const { return loadRefused; }

private:
    void FreeVoxels();
    void UpdateTexelSize();
    // Stored sides, format and byte count against each other; a mismatch drops the voxels with a message.
    void CheckLoadedVoxels(uint32_t storedBytes);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* voxels = nullptr;   // level 0 slice by slice, then each smaller level; bytes-per-pixel spare at the end
    int32_t m_DataSize = 0;      // bytes of the levels
    bool m_MipMap = false;
    bool uploaded = false;
    bool loadRefused = false;
};

// Bytes of the first mipCount levels of a width x height x depth volume.
int64_t CalculateVolumeMipChainSize(int32_t mipCount, int32_t width, int32_t height, int32_t depth, int32_t format);
