// RenderTexture: creation within what the device gives, targets, resolve, grab, setters and the stored form.
#include "textures/RenderTexture.h"

#include <algorithm>
#include <climits>

#include "core/ColorSpace.h"
#include "core/Log.h"
#include "core/RequiredHook.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

namespace
{
// Bytes per pixel of each render-texture format, for the memory count only.
constexpr int32_t kColorBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8,
                                                         16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
// By depth format: none, 16-bit, 24-bit (stored in 32 bits).
constexpr int32_t kDepthBytesPerPixel[3] = {0, 2, 4};

// The hooks are null until SetRenderTextureCameraQueries is called, so users test a pointer before
// calling through it.
RenderTextureCameraQueries gCameraQueries;

// The head of the list of render textures that finished loading; main thread only.
RenderTexture::ListLink gRenderTextureList;

// The list is circular and the head links to itself on first use, so linking and unlinking need no
// special case for an empty list or its ends.
RenderTexture::ListLink& RenderTextureListHead()
{
    if (gRenderTextureList.next == nullptr)
        gRenderTextureList.next = gRenderTextureList.previous = &gRenderTextureList;
    return gRenderTextureList;
}

bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// What the capability record answers for render textures.
bool HasMipMappedRenderTextures()
{
    return GetGraphicsCaps().renderTextureMipSwitch;
}
// No device of this system renders into volume textures; the record has no such capability.
constexpr bool kVolumeRenderTextures = false;
// True when the depth buffer itself serves as the texture. Such a texture needs no colour storage,
// which both the memory count and Create rely on.
bool HasNativeDepthTexture(int32_t colorFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (colorFormat == kRTFormatDepth && caps.hasDepthTexture) ||
           (colorFormat == kRTFormatShadowMap && caps.hasShadowSamplers);
}

// A missing surface counts as the back buffer too, so callers may read width and height of any
// surface for which this is false.
bool IsBackBufferSurface(GfxDevice& device, const RenderSurfaceBase* surface)
{
    return surface == nullptr || surface->backBuffer != 0 || surface == device.GetBackBufferColorSurface();
}

RenderTexture* FindRenderTexture(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = FindLoadedObject(instanceID);
    return object != nullptr && object->GetClassID() == ClassIDs::RenderTexture ? static_cast<RenderTexture*>(object)
                                                                                 : nullptr;
}
} // namespace

void SetRenderTextureCameraQueries(const RenderTextureCameraQueries& queries)
{
    gCameraQueries = queries;
}

const RenderTextureCameraQueries& GetRenderTextureCameraQueries()
{
    return gCameraQueries;
}

// A 256 x 256 texture with a 4-byte colour and 24-bit depth takes 262144 + 262144 = 524288 bytes.
// As a cube its colour part is six times as large, while depth is counted once.
int64_t ComputeRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                       int32_t depthFormat, int32_t dimension, bool mipMap)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widened before multiplying, since 65536 x 65536 already exceeds 32 bits.
    const int64_t pixels = int64_t(width) * height;
    int64_t colorBytes = 0;
    if (colorFormat >= 0 && colorFormat < kRTFormatCount && !HasNativeDepthTexture(colorFormat))
        colorBytes = kColorBytesPerPixel[colorFormat] * pixels;
    if (dimension == 3)
        colorBytes *= std::max(volumeDepth, 1);
    else if (dimension == 4)
        colorBytes *= 6;
    // Each further level has a quarter of the pixels of the one before, and 1/4 + 1/16 + ...
    // approaches one third.
    if (mipMap && HasMipMappedRenderTextures())
        colorBytes += colorBytes / 3;
    const int64_t depthBytes = depthFormat >= 0 && depthFormat < 3 ? kDepthBytesPerPixel[depthFormat] * pixels : 0;
    return colorBytes + depthBytes;
}

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The depth texture's ID is kept for the object's whole life. Create hands it to the depth
    // surface only when depth can be read as a texture.
    depthTextureID = CreateTextureIDOnDevice();
    m_TextureSettings.m_WrapMode = 1;
    // Only the back pointer is set here; the link joins the list in OnAfterLoad, and a null next
    // marks it as not joined.
    listLink.owner = this;
}

RenderTexture::~RenderTexture()
{
    // The surfaces go before the depth texture ID is freed, as the depth surface may have been
    // made on that ID.
    Release();
    if (listLink.next != nullptr)
    {
        listLink.previous->next = listLink.next;
        listLink.next->previous = listLink.previous;
        listLink.next = listLink.previous = nullptr;
    }
    if (depthTextureID.value != 0)
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->FreeTextureID(depthTextureID);
}

void RenderTexture::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::RenderTexture, sizeof(RenderTexture), &ProduceObject<RenderTexture>);
}

// The order of the calls is the stored order. The dimension, volume depth, discard hint and
// depth-surface request are not written here, so they have to be set again by whoever needs them.
template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_AntiAliasing);
    TRANSFER(m_DepthFormat);
    TRANSFER(m_ColorFormat);
    TRANSFER(m_MipMap);
    TRANSFER(m_GenerateMips);
    TRANSFER(m_SRGB);
    transfer.Align();
    TRANSFER(m_TextureSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

int64_t RenderTexture::ComputeMemoryFootprint() const
{
    // The sample count multiplies colour and depth alike: the 524288 bytes of a 256 x 256 texture
    // with 4-byte colour and 24-bit depth become 2097152 with four samples.
    return m_AntiAliasing * ComputeRenderTextureMemorySize(m_Width, m_Height, volumeDepth, m_ColorFormat,
                                                           m_DepthFormat, dimension, m_MipMap);
}

// Capped instead of wrapped: 8192 x 8192 at 8 bytes and four samples, without depth, is 2147483648
// bytes and is reported as 2147483647.
int32_t RenderTexture::GetMemoryFootprint() const
{
    return static_cast<int32_t>(std::min<int64_t>(ComputeMemoryFootprint(), INT32_MAX));
}

bool RenderTexture::IsSupported()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

bool RenderTexture::IsDepthFormatTexture() const
{
    return IsDepthRenderTextureFormat(m_ColorFormat);
}

// Checks the request against the device, decides which surface carries which texture ID, then
// makes the surfaces. It may change the texture's own size and depth format. After a failure past
// the device check the texture has no surfaces.
bool RenderTexture::Create()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr || !IsSupported())
        return false;
    // Surfaces of an earlier creation go first, together with their share of the device's memory
    // count, so creating again neither leaks nor counts twice.
    DestroySurfaces();
    const GraphicsCaps& caps = GetGraphicsCaps();

    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorString("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (dimension == 4 && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorString("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    // Only power-of-two sizes are shrunk to fit; others are refused. If the device takes sides up
    // to 2048, 4096 x 1024 becomes 2048 x 512.
    if (!device->IsRenderSurfaceSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorString("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        int32_t width = m_Width;
        int32_t height = m_Height;
        do
        {
            // Sides stop at 4; a device that refuses even that has a maximum too small to use.
            if (device->GetMaxRenderSurfaceSize() <= 3 || (width <= 4 && height <= 4))
            {
                ErrorString("RenderTexture.Create failed: maxRenderTextureSize is too small");
                return false;
            }
            // Once the shorter side reaches 4 it stays there while the longer one goes on halving:
            // 1024 x 8, 512 x 4, 256 x 4.
            width = std::max(width / 2, 4);
            height = std::max(height / 2, 4);
        } while (!device->IsRenderSurfaceSizeSupported(width, height, m_ColorFormat, m_DepthFormat));
        // The smaller size replaces the requested one for good, so the surfaces, the texel size
        // and GetWidth agree.
        m_Width = width;
        m_Height = height;
    }
    // The range test has to come first, because the format indexes the capability array.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.renderTextureFormatSupported[m_ColorFormat])
    {
        ErrorString("RenderTexture.Create failed: format unsupported.");
        return false;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && caps.npotRenderTextureSupport == 0)
    {
        ErrorString("RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (dimension == 4 && (!caps.hasRenderToCubemap || IsDepthFormatTexture()))
    {
        ErrorString("RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (dimension == 3 && !(caps.has3DTextures && kVolumeRenderTextures))
    {
        ErrorString("RenderTexture.Create failed: volume texture not supported.");
        return false;
    }

    const bool depthTarget = HasNativeDepthTexture(m_ColorFormat);
    // Here the depth buffer is the texture, so "no depth" would leave nothing to render into or to
    // sample.
    if (depthTarget && m_DepthFormat == kRTDepthNone)
    {
        WriteLogEntry("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                      "Changing to a 16 bit depth buffer.",
                      0, __FILE__, __LINE__, kLogModeScriptWarning, GetInstanceID(), 0);
        m_DepthFormat = kRTDepth16;
    }
    // Cubes and volumes get one sample whatever was asked, as does any texture on a device without
    // multisample buffers.
    const int32_t samples = dimension == 2 && caps.hasMultisampleBuffers ? std::clamp(m_AntiAliasing, 1, 8) : 1;
    const bool buildMips = m_MipMap && HasMipMappedRenderTextures() && IsPowerOfTwo(m_Width) &&
                           IsPowerOfTwo(m_Height) && samples < 2;

    // By default the colour surface carries the texture ID, also for multisampled textures the
    // device can render to directly. The branches below cover the cases where the ID belongs
    // elsewhere or depth gets an ID of its own.
    GpuTextureId colorTexture = textureID;
    GpuTextureId depthTexture;
    bool wantsResolve = false;
    depthExposed = false;
    if (depthTarget)
    {
        // The colour surface of a depth target gets no texture. With a single sample the main ID
        // goes to the depth surface, so sampling the texture reads depth.
        colorTexture = GpuTextureId{};
        depthTexture = samples < 2 ? textureID : GpuTextureId{};
    }
    else if (samples > 1 && !caps.hasMultisampleRenderToTexture)
    {
        // The samples live in a buffer of their own; the texture gets them through the resolve surface.
        colorTexture = GpuTextureId{};
        wantsResolve = true;
    }
    else if (dimension == 2 && samples < 2 && m_DepthFormat != kRTDepthNone && caps.hasDepthStencilTexture)
    {
        // A plain 2D texture with depth also offers that depth for sampling, under the second ID.
        // The flag makes ApplySamplerSettings cover that ID as well.
        depthTexture = depthTextureID;
        depthExposed = true;
    }

    uint32_t colorFlags = 0;
    if (buildMips)
        colorFlags |= kSurfaceMipmapped;
    if (m_GenerateMips)
        colorFlags |= kSurfaceAutoGenerateMips;
    if (m_SRGB)
        colorFlags |= kSurfaceSRGB;
    // A colour surface is still created for a depth target, because the render target is set as a
    // colour and depth pair, but it gets no memory.
    if (depthTarget)
        colorFlags |= kSurfaceNoStorage;
    colorSurface = device->CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, dimension,
                                                    m_ColorFormat, colorFlags);
    // The resolve surface has one sample and carries the main texture ID.
    // ResolveAntiAliasedSurface fills it from the multisampled colour surface.
    if (wantsResolve)
        resolveSurface = device->CreateRenderColorSurface(textureID, m_Width, m_Height, 1, dimension, m_ColorFormat,
                                                          colorFlags);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceShadowMap;
    if (depthSurfaceRequest)
        depthFlags |= kSurfaceDepthRequest;
    // Storage is left out only if there is neither a depth texture nor a depth format. The surface
    // object exists even then, so a created texture has both surfaces.
    if (depthTexture.value == 0 && m_DepthFormat == kRTDepthNone)
        depthFlags |= kSurfaceNoStorage;
    depthSurface = device->CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, dimension,
                                                    m_DepthFormat, depthFlags);

    // A planned resolve surface that is missing would leave the texture without storage.
    if (colorSurface == nullptr || depthSurface == nullptr || (wantsResolve && resolveSurface == nullptr))
    {
        ErrorString("RenderTexture.Create failed");
        // Frees whichever surfaces were made. Their memory has not been counted yet, so nothing is
        // subtracted.
        DestroySurfaces();
        depthExposed = false;
        return false;
    }

    // The amount is remembered, so DestroySurfaces subtracts exactly what was added even if a
    // field behind the calculation has changed since.
    memorySizeBytes = ComputeMemoryFootprint();
    device->AddRenderTextureMemory(memorySizeBytes);
    if (discardHint)
    {
        device->ReservedSurfaceOp(colorSurface, 2, -4);
        device->ReservedSurfaceOp(depthSurface, 2, -4);
    }
    // The colour space is only stored here and reaches the device with the sampler settings in the
    // next call. The texel size is refreshed as well because the size may have been halved above.
    SetColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySamplerSettings();
    UpdateTexelSize();
    return true;
}

// Surfaces are made on first use. After a failed creation this returns null, and the next call
// tries again.
RenderTexture* RenderTexture::EnsureCreated()
{
    if (!IsSupported())
        return nullptr;
    if (!IsCreated())
        Create();
    return IsCreated() ? this : nullptr;
}

// Gives up the GPU surfaces but keeps the object and its settings, so a later EnsureCreated can
// build it again.
void RenderTexture::Release()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    // An instance ID of 0 stands for the back buffer in the device's record, so a texture without
    // an ID must not be taken for the active one.
    if (device != nullptr && GetInstanceID() != 0 && device->GetActiveRenderTextureID(0) == GetInstanceID())
    {
        ErrorString("Releasing render texture that is set to be RenderTexture.active!");
        const int32_t backBuffer = 0;
        device->SetActiveRenderTextures(1, &backBuffer);
    }
    DestroySurfaces();
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    if (memorySizeBytes != 0)
    {
        device->AddRenderTextureMemory(-memorySizeBytes);
        memorySizeBytes = 0;
    }
    // Each one that exists, whether or not the texture counts as created: a failed creation may leave any.
    for (RenderSurfaceBase** surface : {&colorSurface, &resolveSurface, &depthSurface})
        if (*surface != nullptr)
            device->DestroyRenderSurface(*surface);
    colorSurface = resolveSurface = depthSurface = nullptr;
}

// Only textures whose samples live in a separate buffer have a resolve surface; for all others
// there is nothing to copy.
void RenderTexture::ResolveAntiAliasedSurface()
{
    if (resolveSurface == nullptr)
        return;
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->ResolveColorSurface(colorSurface, resolveSurface);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    if (color)
    {
        if (colorSurface != nullptr)
            device->TouchRenderSurface(colorSurface);
        if (resolveSurface != nullptr)
            device->TouchRenderSurface(resolveSurface);
    }
    if (depth && depthSurface != nullptr)
        device->TouchRenderSurface(depthSurface);
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        DiscardContents(true, true);
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    // Creation can fail, which leaves both surfaces null; the test on the destination below covers
    // that.
    if (!IsCreated())
        Create();
    // The surface that carries the texture ID: the resolve copy of a multisampled buffer, else the colour itself.
    RenderSurfaceBase* destination = resolveSurface != nullptr ? resolveSurface : colorSurface;
    if (destination == nullptr)
        return;
    // A start left of the source is cut off instead of shifted: x = -10 with width 100 becomes x =
    // 0 with width 90. The same goes for y and height.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    device->GrabIntoRenderSurface(destination, x, y, width, height);
    device->CountRenderTextureGrab();
}

// A null texture, or one whose surfaces cannot be made, selects the back buffer at level 0. The
// result is that of SetActiveTargets, so false may just mean that the target was already set.
bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t face, uint32_t flags)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return false;
    RenderTexture* usable = texture != nullptr ? texture->EnsureCreated() : nullptr;
    RenderSurfaceBase* color = device->GetBackBufferColorSurface();
    RenderSurfaceBase* depth = device->GetBackBufferDepthSurface();
    int32_t level = 0;
    if (usable != nullptr)
    {
        color = usable->colorSurface;
        depth = usable->depthSurface;
        level = usable->HasMips() ? mipLevel : 0;
    }
    return SetActiveTargets(1, &color, depth, &usable, level, face, flags);
}

// Resolves the textures that leave, sets the new targets, then updates the active IDs, the
// viewport and the projection flip. It returns false without a device or when the same texture
// surfaces were already set.
bool RenderTexture::SetActiveTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                     RenderTexture* const* textures, int32_t mipLevel, int32_t face, uint32_t flags)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return false;
    // Works on copies of the callers' arrays, since the next block may replace the first entry
    // with the back buffer.
    count = std::clamp(count, 1, GfxDevice::kMaxActiveRenderTextures);
    RenderSurfaceBase* targetColors[GfxDevice::kMaxActiveRenderTextures] = {};
    RenderTexture* targetTextures[GfxDevice::kMaxActiveRenderTextures] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        targetColors[i] = colors[i];
        targetTextures[i] = textures != nullptr ? textures[i] : nullptr;
    }
    if (!IsSupported())
    {
        count = 1;
        targetColors[0] = device->GetBackBufferColorSurface();
        targetTextures[0] = nullptr;
        depth = device->GetBackBufferDepthSurface();
    }

    RenderSurfaceBase* first = targetColors[0];
    const bool toTexture = !IsBackBufferSurface(*device, first);
    // The back buffer counts as 1 x 1, which forces its mip level to 0.
    const int32_t width = toTexture ? first->width : 1;
    const int32_t height = toTexture ? first->height : 1;
    mipLevel = std::clamp(mipLevel, 0, std::max(CalculateMipCount(width, height, 1) - 1, 0));

    // Read before SetRenderTarget, which replaces them; the comparison after that call needs the
    // old pair.
    RenderSurfaceBase* previousColor = device->GetActiveColorSurface(0);
    RenderSurfaceBase* previousDepth = device->GetActiveDepthSurface();

    // Multisampled textures leaving the targets get their samples into the texture.
    for (int32_t i = 0; i < device->GetActiveRenderTextureCount(); ++i)
    {
        RenderSurfaceBase* active = device->GetActiveColorSurface(i);
        // A surface that remains a target is still being drawn to, so its resolve waits until it
        // leaves, unless the caller asks for all to be resolved.
        const bool stays = std::find(targetColors, targetColors + count, active) != targetColors + count;
        if (stays && (flags & kRTActiveResolveAll) == 0)
            continue;
        RenderTexture* leaving = FindRenderTexture(device->GetActiveRenderTextureID(i));
        if (leaving != nullptr && leaving->m_AntiAliasing >= 2)
            leaving->ResolveAntiAliasedSurface();
    }

    // Bits 2 and 3 of the flags become bits 0 and 1 for the device, and bit 1 becomes bit 3. Flags
    // of 6 give 1 | 8 = 9.
    const uint32_t deviceFlags = ((flags >> 2) & 3u) | ((flags << 2) & 8u);
    device->SetRenderTarget(count, targetColors, depth, mipLevel, face, deviceFlags);
    // With the same texture surfaces as before, the IDs, viewport and flip are left alone. The
    // back buffer is exempt, so it goes through the steps below on each call.
    if (first == previousColor && depth == previousDepth && toTexture)
        return false;

    // The device keeps instance IDs, with 0 for a slot without a texture, so GetActive and the
    // resolve loop look textures up again instead of trusting old pointers.
    int32_t ids[GfxDevice::kMaxActiveRenderTextures] = {};
    for (int32_t i = 0; i < count; ++i)
        ids[i] = targetTextures[i] != nullptr ? targetTextures[i]->GetInstanceID() : 0;
    device->SetActiveRenderTextures(count, ids);

    if ((flags & kRTActiveKeepViewport) == 0)
    {
        if (toTexture)
        {
            // The viewport covers the chosen level: a 256 x 256 texture at level 3 gets 32 x 32.
            device->SetViewport(GfxRectInt{0, 0, width >> mipLevel, height >> mipLevel});
        }
        else if (gCameraQueries.backBufferViewport == nullptr)
        {
            ReportUnsetRequiredHook("render textures: backBufferViewport");
        }
        else
        {
            GfxRectInt window;
            // If the hook has no answer, the current viewport stays.
            if (gCameraQueries.backBufferViewport(window))
                device->SetViewport(window);
        }
    }
    device->SetProjectionFlipped(toTexture && !device->RenderTexturesNeedNoFlip());
    return true;
}

// Null for the back buffer, whose ID of 0 names no object.
RenderTexture* RenderTexture::GetActive()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    return device != nullptr ? FindRenderTexture(device->GetActiveRenderTextureID(0)) : nullptr;
}

RenderTexture* RenderTexture::FindByID(InstanceID instanceID)
{
    return FindRenderTexture(instanceID);
}

// Null means the back buffer, which takes sRGB writes whenever the engine renders in linear space;
// a texture does so only if it is marked sRGB as well.
void RenderTexture::SetSRGBWrite(const RenderTexture* texture)
{
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->SetSRGBWrite(CurrentColorSpace() == kLinearColorSpace && (texture == nullptr || texture->m_SRGB));
}

void RenderTexture::ReleaseAll()
{
    // The back buffer becomes the target first, because Release reports an error for a texture
    // that is still active.
    SetActive(nullptr, 0, -1, 0);
    ListLink& head = RenderTextureListHead();
    // Release does not unlink a texture, so the walk can read the next link afterwards. The
    // textures stay listed and can be created again.
    for (ListLink* link = head.next; link != &head; link = link->next)
        link->owner->Release();
}

// Width and height are refused once surfaces exist, even if the value is unchanged. Release the
// texture first to resize it.
void RenderTexture::SetWidth(int32_t width)
{
    if (IsCreated())
    {
        ErrorString("Resizing of render texture that is loaded not supported!");
        return;
    }
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int32_t height)
{
    if (IsCreated())
    {
        ErrorString("Resizing of render texture that is loaded not supported!");
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDimension(int32_t newDimension)
{
    // Setting the value it already has passes silently, even on a created texture; only a real
    // change is an error.
    if (newDimension == dimension)
        return;
    if (IsCreated())
    {
        ErrorString("Setting dimension of already created render texture is not supported!");
        return;
    }
    dimension = newDimension;
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorString("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        return;
    }
    if (samples == m_AntiAliasing)
        return;
    if (IsCreated())
    {
        ErrorString("Setting anti-aliasing of already created render texture is not supported!");
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The capability record knows no cube- or volume-only mip restriction: the device's answer covers all.
    const bool stored = mipMap && HasMipMappedRenderTextures();
    if (stored == m_MipMap)
        return;
    if (IsCreated())
    {
        ErrorString("Setting mipmap mode of render texture that is loaded not supported!");
        return;
    }
    m_MipMap = stored;
}

void RenderTexture::SetSRGB(bool sRGB)
{
    if (IsCreated())
    {
        ErrorString("Changing srgb mode of render texture that is loaded not supported!");
        return;
    }
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    const int32_t hdrFormat = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : kRTFormatARGBHalf;
    // The flag is kept only in linear space and for formats other than the default HDR one. It is
    // judged by the current colour format, so that has to be set first.
    m_SRGB = sRGB && CurrentColorSpace() == kLinearColorSpace && m_ColorFormat != hdrFormat;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    if (IsCreated())
    {
        ErrorString("Setting depth of render texture that is loaded not supported!");
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int32_t format)
{
    if (IsCreated())
    {
        ErrorString("Changing format of render texture that is loaded not supported!");
        return;
    }
    // The default is replaced by the device's actual format, so later checks and comparisons see a
    // concrete one.
    if (format == kRTFormatDefault)
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            format = device->GetDefaultRenderTextureFormat();
    m_ColorFormat = format;
    if (IsDepthFormatTexture())
        m_TextureSettings.m_Aniso = 0;
}

// Brings loaded or freshly set fields into a range that Create and the sampler setup can work
// with, then registers the texture for ReleaseAll.
void RenderTexture::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    volumeDepth = std::max(volumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthFormatTexture())
        m_MipMap = false;
    // Done after both sides were raised to at least 1; a cube's height simply follows its width.
    if (dimension == 4)
        m_Height = m_Width;
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthFormatTexture())
        m_TextureSettings.m_WrapMode = 1;
    if (IsUnfilterableFloatRenderTextureFormat(m_ColorFormat) && !GetGraphicsCaps().hasHalfFloatLinearFilter)
        m_TextureSettings.m_FilterMode = 0;
    // Loading can finish more than once for one object. A link that is already set is left alone,
    // since inserting it twice would corrupt the ring.
    if (listLink.next == nullptr)
    {
        ListLink& head = RenderTextureListHead();
        listLink.previous = &head;
        listLink.next = head.next;
        head.next->previous = &listLink;
        head.next = &listLink;
    }
    UpdateTexelSize();
}

void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    // A 256 x 128 texture gets texels of 1/256 by 1/128. With a side of 0 the previous texel size
    // is kept, which avoids a division by zero.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
}

void RenderTexture::ApplySamplerSettings()
{
    // This changes the stored settings, not just what the device gets, so anisotropy stays 0 after
    // the depth is no longer exposed.
    if (IsDepthFormatTexture() || depthExposed)
        m_TextureSettings.m_Aniso = 0;
    ApplyTextureSettingsToDevice(m_TextureSettings, textureID, dimension, m_MipMap, ColorSpaceForDevice());
    // The separate depth texture has its own ID on the device and would otherwise miss the filter
    // and wrap settings.
    if (depthExposed)
        ApplyTextureSettingsToDevice(m_TextureSettings, depthTextureID, dimension, m_MipMap, ColorSpaceForDevice());
    SetMipBias(m_TextureSettings.m_MipBias);
}
