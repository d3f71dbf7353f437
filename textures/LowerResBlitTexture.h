// LowerResBlitTexture: a texture standing for a GPU texture made outside the engine: the shell's off-screen
// target, which is drawn over the screen when the game renders below the screen's resolution.
#pragma once

#include <cstdint>

#include "shaders/TextureSlot.h"
#include "textures/Texture.h"

class LowerResBlitTexture : public Texture
{
    using Super = Texture;

public:
    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode);
    // The device forgets the outside texture; the texture itself stays its owner's.
    ~LowerResBlitTexture() override;

    int32_t GetDimension() const override { return kTexDim2D; }
    bool CopyToImage(const PixelImageView&, int32_t) const override { return false; }
    int32_t GetPixelWidth() const override { return static_cast<int32_t>(width); }
    int32_t GetPixelHeight() const override { return static_cast<int32_t>(height); }
    bool HasMips() const override { return false; }
    int32_t CountMipmaps() const override { return 1; }
    // Sampling and uploads are the owner's business.
    void ApplySamplerSettings() override {}
    void ReleaseFromDevice(bool) override {}
    void RestoreOnDevice() override {}

    // Stands for the GL texture from now on, at the size the game draws at; the texel size follows the size
    // (a flipped one on a device whose images run top down).
    void SetTarget(uint32_t nativeTexture, uint32_t targetWidth, uint32_t targetHeight, bool flipY);
    // The size and texel size alone, for a device that is given the outside texture under the returned ID itself.
    GpuTextureId SetSize(uint32_t targetWidth, uint32_t targetHeight, bool flipY);

private:
    uint32_t width = 0;
    uint32_t height = 0;
};

// The screen's blit texture, made on first use: a run-time object (hide flags 13) that dies with the other
// objects at teardown. Callers keep its instance ID, never the pointer.
LowerResBlitTexture& GetLowerResBlitTexture();
