// SparseTexture: a texture meant to be filled tile by tile on the device. Here it is loadable and storable only:
// nothing creates its device storage or keeps pixels.
#pragma once

#include <cstdint>

#include "shaders/TextureSlot.h"
#include "textures/Texture.h"

class SparseTexture : public Texture
{
    using Super = Texture;

public:
    static constexpr int32_t kClassID = ClassIDs::SparseTexture;

    SparseTexture(MemoryLabel label, ObjectCreationMode mode);
    ~SparseTexture() override;

    int32_t GetClassID() const override { return ClassIDs::SparseTexture; }
    bool FreeMainThreadResources() override;
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDimension() const override { return kTexDim2D; }
    bool CopyToImage(const PixelImageView&, int32_t) const override { return false; }
    int32_t GetPixelWidth() const override { return m_Width; }
    int32_t GetPixelHeight() const override { return m_Height; }
    bool HasMips() const override { return m_MipCount > 1; }
    int32_t CountMipmaps() const override { return m_MipCount; }
    void ReleaseFromDevice(bool) override { DestroyGpuTexture(); }
    void RestoreOnDevice() override {}

    int32_t GetFormat() const { return m_Format; }

private:
    void DestroyGpuTexture();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_MipCount = 1;
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
    int32_t m_Format = 5;
    bool gpuStorageCreated = false;
};
