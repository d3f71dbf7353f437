// Texture: what every texture shares: sampler settings and their application to the device, the device texture
// ID, colour space and usage kind handed over at upload, and the process-wide anisotropy and quality settings.
#pragma once

#include <cstdint>

#include "object/NamedObject.h"
#include "serialize/SerializeObject.h"
#include "shaders/SlotTexture.h"

class PixelImageView;

// Sampler settings, stored by every texture class.
struct GLTextureSettings
{
    int32_t m_FilterMode = 1;   // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;        // 0 switches anisotropy off
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0;     // 0 repeat, 1 clamp

    void Reset() { *this = GLTextureSettings(); }
    // Filter and wrap modes outside their ranges move to the nearer bound.
    void Clamp();

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FilterMode);
        TRANSFER(m_Aniso);
        TRANSFER(m_MipBias);
        TRANSFER(m_WrapMode);
    }
};

enum AnisotropicMode : int32_t
{
    kAnisotropicDisable = 0,
    kAnisotropicEnable = 1,
    kAnisotropicForceEnable = 2,
};

class Texture : public NamedObject, public SlotTexture
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::Texture;

    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    int32_t GetClassID() const override { return ClassIDs::Texture; }
    bool FreeMainThreadResources() override;
    void CheckConsistency() override;
    void Reset() override;
    static void RegisterClass();

    // 2 two-dimensional, 3 volume, 4 cube.
    int32_t GetDimension() const override = 0;
    virtual bool CopyToImage(const PixelImageView& destination, int32_t imageIndex) const = 0;
    virtual GpuTextureId GetPaddedTextureID() const { return textureID; }
    virtual int32_t GetPixelWidth() const = 0;
    virtual int32_t GetPixelHeight() const = 0;
    virtual bool UsesOwnSizeOnDevice() const { return false; }
    virtual int32_t GetGLWidth() const { return GetPixelWidth(); }
    virtual int32_t GetGLHeight() const { return GetPixelHeight(); }
    virtual bool HasMips() const = 0;
    virtual int32_t CountMipmaps() const = 0;
    virtual void ApplySamplerSettings();
    virtual void ReleaseFromDevice(bool force) = 0;
    virtual void RestoreOnDevice() = 0;

    int32_t GetDataWidth() const override { return GetPixelWidth(); }
    int32_t GetDataHeight() const override { return GetPixelHeight(); }

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForLoad() { return m_TextureSettings; }
    void SetFilterMode(int32_t mode);
    void SetWrapMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetMipBiasSetting(float bias);
    void SetLightmapFormat(int32_t format);
    void SetColorSpace(int32_t colorSpace);
    void SetColorSpaceNoApply(int32_t colorSpace) { m_ColorSpace = colorSpace; }
    int32_t GetLightmapFormat() const { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    void SetTexelSize(float x, float y)
    {
        texelSize[0] = x;
        texelSize[1] = y;
    }

    // The colour space handed to the device: the texture's own only while the engine renders in linear space.
    int32_t ColorSpaceForDevice() const;

    static void SetAnisotropicMode(int32_t mode, bool force);
    static int32_t GetAnisotropicMode();
    static void SetTextureQualityLimit(int32_t limit, bool reload);
    static int32_t GetTextureQualityLimit();
    // What a context loss runs: every texture drops its device copies and/or uploads again.
    static void RefreshAllOnDevice(bool unload, bool upload, bool force);

    DECLARE_OBJECT_SERIALIZE()

protected:
    GLTextureSettings m_TextureSettings;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
};

// Errors "gUserMinAniso < 1" and "gUserMaxAniso > 16" for values out of range; both are stored either way.
void SetUserAnisoLimits(int32_t minAniso, int32_t maxAniso);
void GetUserAnisoLimits(int32_t& outMin, int32_t& outMax);
// The anisotropy the device gets for these settings under the current limits.
int32_t EffectiveAnisotropy(const GLTextureSettings& settings);
void ApplyTextureSettingsToDevice(const GLTextureSettings& settings, GpuTextureId texture, int32_t dimension,
                                  bool hasMips, int32_t colorSpace);
// A new texture ID from the main device; 0 when there is none (the data tool).
GpuTextureId CreateTextureIDOnDevice();
