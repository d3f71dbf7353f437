// RenderTexture: a texture the device draws into. It owns the device surfaces behind its texture ID (colour, a
// single-sample resolve copy of a multisampled colour, depth), decides at creation what the device can give,
// binds itself as the render target and keeps the device's count of render-texture memory.
#pragma once

#include <cstdint>

#include "textures/Texture.h"

struct GfxRectInt;
struct RenderSurfaceBase;

// Render-texture formats with a role of their own; the others only differ in bytes per pixel.
enum RenderTextureFormat : int32_t
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,    // the device's default colour format
    kRTFormatDefaultHDR = 9, // the device's high-dynamic-range default
    kRTFormatCount = 21,
};

// Depth buffers of render textures: none, 16-bit, 24-bit.
enum RenderTextureDepthFormat : int32_t
{
    kRTDepthNone = 0,
    kRTDepth16 = 1,
    kRTDepth24 = 2,
};

// RenderTexture::SetActive and SetActiveTargets flags. 1 keeps the viewport; 2 resolves every multisampled
// texture leaving the targets; 4 and 8 are passed to the device as its flags 1 and 2.
enum RenderTextureActiveFlags : uint32_t
{
    kRTActiveKeepViewport = 1,
    kRTActiveResolveAll = 2,
    kRTActiveDeviceFlagA = 4,
    kRTActiveDeviceFlagB = 8,
};

// What render textures read of the cameras; the camera subsystem installs it.
struct RenderTextureCameraQueries
{
    // The current camera's pixel size (its pixel rectangle with zero origin, rounded to whole pixels); false
    // without a current camera.
    bool (*currentCameraPixelSize)(int32_t& outWidth, int32_t& outHeight) = nullptr;
    // The cameras' window rectangle in device orientation: the viewport of the back buffer.
    bool (*backBufferViewport)(GfxRectInt& outRect) = nullptr;
};
void SetRenderTextureCameraQueries(const RenderTextureCameraQueries& queries);
const RenderTextureCameraQueries& GetRenderTextureCameraQueries();

class RenderTexture : public Texture
{
    using Super = Texture;

public:
    static constexpr int32_t kClassID = ClassIDs::RenderTexture;

    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    int32_t GetClassID() const override { return ClassIDs::RenderTexture; }
    void OnAfterLoad(int32_t mode) override;
    int32_t GetMemoryFootprint() const override;
    // The footprint in full: samples times the storage of ComputeRenderTextureMemorySize.
    int64_t ComputeMemoryFootprint() const;
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDimension() const override { return dimension; }
    bool CopyToImage(const PixelImageView&, int32_t) const override { return false; }
    int32_t GetPixelWidth() const override { return m_Width; }
    int32_t GetPixelHeight() const override { return m_Height; }
    bool HasMips() const override { return m_MipMap; }
    int32_t CountMipmaps() const override { return 1; }
    void ApplySamplerSettings() override;
    // The surfaces live only on the device and are made again on the next use.
    void ReleaseFromDevice(bool) override {}
    // The device rebuilt the surfaces' storage in place after a context loss: the sampling settings go again.
    void RestoreOnDevice() override
    {
        if (IsCreated())
            ApplySamplerSettings();
    }

    static bool IsSupported();
    // Builds the device surfaces; false (with one error) when the device cannot give them.
    bool Create();
    // Null when render textures are unsupported or creation failed; creates on first use.
    RenderTexture* EnsureCreated();
    bool IsCreated() const { return colorSurface != nullptr || depthSurface != nullptr; }
    // Destroys the surfaces; releasing the active texture first puts the back buffer in the device's record.
    void Release();
    void DestroySurfaces();
    void ResolveAntiAliasedSurface();
    void DiscardContents(bool color, bool depth);
    // Both, and only for a created texture.
    void DiscardContents();
    // Copies the rectangle of the current target into the texture, creating it first when needed.
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);

    // Binds the texture (null: the back buffer) as the one colour target. The face is -1 for non-cube targets.
    // False when the targets did not change.
    static bool SetActive(RenderTexture* texture, int32_t mipLevel, int32_t face, uint32_t flags);
    static bool SetActiveTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 RenderTexture* const* textures, int32_t mipLevel, int32_t face, uint32_t flags);
    // The device's first active render texture, looked up by its instance ID.
    static RenderTexture* GetActive();
    // The loaded render texture of the instance ID; null for 0, a destroyed one or another class.
    static RenderTexture* FindByID(InstanceID instanceID);
    static void SetSRGBWrite(const RenderTexture* texture);
    // Destroys every render texture's surfaces (they are made again on their next use), after binding the
    // back buffer.
    static void ReleaseAll();

    // Setters refuse a created texture with their error and keep the old value.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetDimension(int32_t newDimension);
    void SetAntiAliasing(int32_t samples);
    void SetMipMap(bool mipMap);
    void SetSRGB(bool sRGB);
    void SetDepthFormat(int32_t format);
    void SetColorFormat(int32_t format);
    void SetDiscardHint(bool hint) { discardHint = hint; }
    void SetDepthSurfaceRequest(bool request) { depthSurfaceRequest = request; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetVolumeDepth() const { return volumeDepth; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int32_t GetColorFormat() const { return m_ColorFormat; }
    int32_t GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGB() const { return m_SRGB; }
    bool GetDiscardHint() const { return discardHint; }
    bool GetDepthSurfaceRequest() const { return depthSurfaceRequest; }
    bool IsDepthExposed() const { return depthExposed; }
    GpuTextureId GetDepthTextureID() const { return depthTextureID; }
    RenderSurfaceBase* GetColorSurface() const { return colorSurface; }
    RenderSurfaceBase* GetResolveSurface() const { return resolveSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return depthSurface; }
    // Bytes this texture added to the device's render-texture memory while created.
    int64_t GetRegisteredMemoryBytes() const { return memorySizeBytes; }

    // A link of the process-wide list of render textures that finished loading.
    struct ListLink
    {
        ListLink* next = nullptr;
        ListLink* previous = nullptr;
        RenderTexture* owner = nullptr;
    };

private:
    void UpdateTexelSize();
    bool IsDepthFormatTexture() const;

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;     // samples per pixel: 1, 2, 4 or 8
    int32_t volumeDepth = 1;        // slices of a volume texture
    int32_t m_ColorFormat = kRTFormatARGB32;
    int32_t m_DepthFormat = kRTDepth24;
    int32_t dimension = 2;          // 2 two-dimensional, 3 volume, 4 cube
    bool m_MipMap = false;
    bool m_GenerateMips = true;     // the device regenerates the mips after drawing
    bool m_SRGB = false;
    bool discardHint = false;       // a usage hint handed to the device with the surfaces
    bool depthSurfaceRequest = false;
    bool depthExposed = false;      // the depth surface was made on depthTextureID
    GpuTextureId depthTextureID;
    RenderSurfaceBase* colorSurface = nullptr;   // owned by the device, destroyed through it
    RenderSurfaceBase* resolveSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    int64_t memorySizeBytes = 0;
    ListLink listLink;
};

// Bytes of a render texture's storage: colour (times slices or six faces, plus a third for mips where the device
// builds them) and depth buffer. Wide enough for the largest cube of 16-byte pixels.
int64_t ComputeRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                       int32_t depthFormat, int32_t dimension, bool mipMap);
