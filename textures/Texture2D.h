// Texture2D: a texture with CPU images (each with its mip chain), uploaded to the device once loaded or applied,
// with pixel access for scripts and engine code.
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "serialize/ResourceBytes.h"
#include "textures/Texture.h"

class PixelImageView;

enum Texture2DCreationFlags : int32_t
{
    kTextureMipChain = 1,
    kTextureKeepPreviousStorage = 4,
    kTextureDeviceUploadFlag = 8,
};

class Texture2D : public Texture
{
    using Super = Texture;

public:
    static constexpr int32_t kClassID = ClassIDs::Texture2D;

    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    int32_t GetClassID() const override { return ClassIDs::Texture2D; }
    bool FreeMainThreadResources() override;
    void OnAfterLoad(int32_t mode) override;
    void OnAfterLoadThreaded() override;
    void Reset() override;
    int32_t GetMemoryFootprint() const override { return sizeof(Texture2D); }
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDimension() const override { return m_TextureDimension; }
    bool CopyToImage(const PixelImageView& destination, int32_t imageIndex) const override;
    GpuTextureId GetPaddedTextureID() const override { return paddedUploaded ? paddedTextureID : textureID; }
    int32_t GetPixelWidth() const override { return m_Width; }
    int32_t GetPixelHeight() const override { return m_Height; }
    bool UsesOwnSizeOnDevice() const override;
    int32_t GetGLWidth() const override { return deviceWidth; }
    int32_t GetGLHeight() const override { return deviceHeight; }
    bool HasMips() const override { return m_MipMap; }
    int32_t CountMipmaps() const override;
    void ApplySamplerSettings() override;
    void ReleaseFromDevice(bool force) override;
    void RestoreOnDevice() override;

    virtual void UploadToDevice(bool force);
    // Fails, leaving the texture as it was, for sides above 10000 (or negative), an invalid format, or a size that
    // does not fit in 32 bits. New storage reads 0xCD until written.
    virtual bool Reinitialize(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                              uint64_t nativeTexture);
    void RegenerateMipsAndUpload();
    void UploadWithoutMipRegeneration() { UploadToDevice(false); }
    // Direct device updates: the owner writes sub-images straight to the device (a dynamic font's glyphs) and
    // hands the same bytes here, so the image keeps them and a context loss uploads them again. A marked texture
    // keeps its image after uploads even when it is not readable.
    void MarkForDirectDeviceUpdates() { creationFlags |= kTextureDeviceUploadFlag; }
    bool IsMarkedForDirectDeviceUpdates() const { return (creationFlags & kTextureDeviceUploadFlag) != 0; }
    // Copies tightly packed rows into the top level of the first image; false (nothing written) without an image,
    // for a compressed format, or for a rectangle outside the texture.
    bool StoreDirectDeviceUpdate(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void RegenerateMips();

    // A view of one mip level of one image. False without pixels, for a compressed format, or for an image or
    // level out of range.
    bool GetImageReference(PixelImageView& out, int32_t imageIndex, int32_t mipLevel) const;
    bool ExtractImage(const PixelImageView& destination, bool scale, int32_t imageIndex) const;
    // The level as RGBA32 into destination. False without pixels, for a level out of range, and for a compressed
    // format the software decoder does not read.
    bool GetPixels32(int32_t mipLevel, PackedColorRGBA* destination) const;
    void CopyCompressedBlocks(uint8_t* destination, int32_t width, int32_t height, int32_t imageIndex) const;
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colourCount,
                   const ColorRGBAf* colours, int32_t mipLevel, int32_t imageIndex);
    ColorRGBAf GetPixelBilinear(int32_t imageIndex, float u, float v) const;
    bool Resize(int32_t width, int32_t height, int32_t format, bool mipmap);
    void ApplyPixels(bool updateMipmaps, bool makeNoLongerReadable);
    bool CheckPixelAccess() const;
    int32_t DataMipCount() const;

    // The textures the loading thread queued, uploaded on the main thread.
    static void UploadPendingTextures();
    // Bytes above which the main thread keeps the queue locked while it uploads.
    static constexpr uint32_t kPendingUploadLockBytes = 524288;

    const uint8_t* GetRawImageData() const { return m_ImageData.Data(); }
    uint8_t* GetRawImageData() { return m_ImageData.Data(); }
    uint32_t GetRawImageDataSize() const { return m_ImageData.Size(); }
    int32_t GetTextureFormat() const { return m_TextureFormat; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return uploaded; }
    bool IsPaddedUploaded() const { return paddedUploaded; }
    bool IsGpuOnly() const { return gpuOnly; }
    void ClearGpuOnly() { gpuOnly = false; }
    bool IsPowerOfTwo() const { return powerOfTwo; }
    // The last read found sizes, format or byte count it could not trust and kept no pixels.
    bool WasLoadRefused() const { return loadRefused; }

protected:
    void DestroyGpuCopies();
    void UpdatePowerOfTwo();
    void UpdateDeviceSize();
    // The stored sizes against the stored bytes; a mismatch drops the pixels with a message naming the texture.
    void CheckLoadedImage();
    // Level level of image imageIndex: offset into the data and its side lengths.
    size_t LevelOffset(int32_t imageIndex, int32_t level) const;

    ResourceBytes m_ImageData;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = 5;
    int32_t m_CompleteImageSize = 0;
    GpuTextureId paddedTextureID;
    int32_t m_ImageCount = 0;
    int32_t m_TextureDimension = 0;
    int32_t deviceWidth = 0;
    int32_t deviceHeight = 0;
    int32_t creationFlags = 0;
    bool m_MipMap = false;
    bool powerOfTwo = true;
    bool uploaded = false;
    bool paddedUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool gpuOnly = false;
    bool loadRefused = false;
};

int32_t GetMipLevelForSize(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);
int32_t GetDeviceTextureSize(int32_t side, bool mipmap, int32_t format);
bool IsNonPowerOfTwoSupported(bool mipmap);
