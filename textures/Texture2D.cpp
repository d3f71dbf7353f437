// Texture2D: storage, stored form, uploads (as is, rescaled, padded), pixel access and the pending-upload queue.
#include "textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/ImagePixelAccess.h"
#include "core/Log.h"
#include "core/Mutex.h"
#include "core/PixelImage.h"
#include "core/TextureDecompression.h"
#include "core/TextureFormat.h"
#include "core/Thread.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/ClassRegistry.h"
#include "persistence/PersistentManager.h"
#include "serialize/Transfer.h"
#include "shaders/TextureSlot.h"

namespace
{
// Largest side accepted. The checks cast the side to unsigned first, so a negative one turns into
// a huge number and fails the same comparison.
constexpr int32_t kMaxTextureSide = 10000;
// With this value in m_LightmapFormat, UploadToDevice puts the unscaled, padded image under the
// main texture ID and makes no rescaled one.
constexpr int32_t kLightmapFormatDeviceSized = 6;

// Textures the loading thread finished reading, waiting for their upload on the main thread.
Mutex gPendingUploadMutex;
// Holds plain pointers that own nothing, so a texture must take itself out before it dies. Guarded
// by the mutex above.
std::vector<Texture2D*> gPendingUploads;

void ForgetPendingUpload(const Texture2D* texture)
{
    MutexLock lock(gPendingUploadMutex);
    // Removes every entry for the texture, and does nothing if it was never queued.
    gPendingUploads.erase(std::remove(gPendingUploads.begin(), gPendingUploads.end(), texture), gPendingUploads.end());
}

bool IsPowerOfTwoSide(int32_t v)
{
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. Zero passes as well.
    return (v & (v - 1)) == 0;
}

int32_t NextPowerOfTwo(int32_t v)
{
    int32_t p = 1;
    // 100 gives 128, and 0 or 1 gives 1. The cap at 1 << 30 keeps the shift from overflowing.
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

int32_t Log2OfNextPowerOfTwo(int32_t v)
{
    int32_t log = 0;
    // The exponent that belongs to NextPowerOfTwo: 100 gives 7, 128 gives 7 and 1 gives 0.
    while ((1 << log) < v && log < 30)
        ++log;
    return log;
}

// A block of images with mip chains: the texture's own data, or a device-sized copy made for one upload.
struct TextureImageSet
{
    // Points either into m_ImageData, with owned left null, or at the buffer in owned. Moving the
    // set keeps the pointer valid because the buffer itself stays where it is.
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t imageSize = 0;
    std::unique_ptr<uint8_t[]> owned;
};

const char* const kNotReadableText =
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
    "readable in the Texture Import Settings.";
} // namespace

bool IsNonPowerOfTwoSupported(bool mipmap)
{
    const int32_t level = GetGraphicsCaps().npotTextureSupport;
    // Level 2 allows such sizes with or without mips, level 1 only without mips, and level 0 not
    // at all.
    return mipmap ? level == 2 : level > 0;
}

int32_t GetDeviceTextureSize(int32_t side, bool mipmap, int32_t format)
{
    const int32_t block = std::max(GetTextureFormatBlockSize(format), 1);
    // Rounds up to whole blocks first: side 50 with block 4 gives 52. That is the result where the
    // device takes such sizes; otherwise it goes on to 64.
    const int32_t s = (side + block - 1) / block * block;
    // The capabilities carry no separate power-of-two rule for compressed formats: they follow the common one.
    return IsNonPowerOfTwoSupported(mipmap) ? s : NextPowerOfTwo(s);
}

int32_t GetMipLevelForSize(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    // The axis that shrinks more decides: from 256x256 to 60x60 the exponents are 8 and 6, so
    // level 2. A target larger than the source gives a negative number, raised to 0 below. The
    // result may lie beyond the stored chain, so callers cap it.
    const int32_t level = std::max(Log2OfNextPowerOfTwo(sourceWidth) - Log2OfNextPowerOfTwo(targetWidth),
                                   Log2OfNextPowerOfTwo(sourceHeight) - Log2OfNextPowerOfTwo(targetHeight));
    return std::max(level, 0);
}

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // A second ID beside the base class's textureID, for the unscaled copy that a texture needs
    // when its device size differs from its own.
    paddedTextureID = CreateTextureIDOnDevice();
}

Texture2D::~Texture2D()
{
    // The loading thread may still hold this texture in its queue.
    ForgetPendingUpload(this);
    m_ImageData.Clear();
    Texture2D::FreeMainThreadResources();
}

bool Texture2D::FreeMainThreadResources()
{
    // The copies are deleted while their IDs are still valid, and only then are the IDs freed; the
    // base class frees textureID last. A second call finds cleared flags and zero IDs and does
    // nothing to the device.
    DestroyGpuCopies();
    if (paddedTextureID.value != 0)
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->FreeTextureID(paddedTextureID);
    paddedTextureID = GpuTextureId{};
    return Super::FreeMainThreadResources();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Texture2D, sizeof(Texture2D), &ProduceObject<Texture2D>);
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    TRANSFER(m_TextureSettings);
    TRANSFER(m_LightmapFormat);
    TRANSFER(m_ColorSpace);
    // Copies already on the device show the old pixels, so they go before the new ones are read.
    // This also clears the uploaded flags.
    if constexpr (TransferFunction::kIsReading)
        DestroyGpuCopies();
    // The pixels go to the resource file beside the asset file when the writer keeps one.
    transfer.Transfer(m_ImageData, "image data", 1);
    if constexpr (TransferFunction::kIsReading)
    {
        // The order matters: UpdateDeviceSize skips bad values, CheckLoadedImage may then reset
        // the sizes to 0, and UpdatePowerOfTwo must see the final ones.
        UpdateDeviceSize();
        CheckLoadedImage();
        UpdatePowerOfTwo();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
// Cubemap stores these fields first.
INSTANTIATE_OBJECT_TRANSFER(Texture2D)

void Texture2D::CheckLoadedImage()
{
    const char* problem = nullptr;
    // Size and format are tested first because the byte size computed further down is only
    // meaningful for valid ones. A texture stored with size 0 and no data passes; UploadToDevice
    // leaves that same state when it drops the pixels.
    if (static_cast<uint32_t>(m_Width) > kMaxTextureSide || static_cast<uint32_t>(m_Height) > kMaxTextureSide)
        problem = "width or height out of range";
    else if (!IsValidTextureFormat(m_TextureFormat))
        problem = "invalid texture format";
    else if (m_ImageCount < 0 || m_ImageCount > 6)
        problem = "invalid image count";
    else if (m_CompleteImageSize != (m_MipMap ? CalculateFullMipChainSize(m_Width, m_Height, m_TextureFormat)
                                              : CalculateImageSize(m_Width, m_Height, m_TextureFormat)) &&
             !(m_CompleteImageSize == 0 && m_ImageData.Empty()))
        problem = "image size does not match width, height and format";
    else if (!m_ImageData.Empty() &&
             uint64_t(m_ImageData.Size()) != uint64_t(m_ImageCount) * uint64_t(m_CompleteImageSize))
        problem = "image data size does not match image count and image size";
    loadRefused = problem != nullptr;
    if (problem == nullptr)
        return;
    // The object stays alive without pixels. Data and image size are cleared together so that they
    // still agree.
    ErrorStringObject(FormatString("Texture '%s' keeps no pixels: %s", GetName(), problem).c_str(), GetInstanceID());
    m_ImageData.Clear();
    m_CompleteImageSize = 0;
    // Only an unusable size or format resets the texture to 0x0; after any other problem width,
    // height and format keep their loaded values.
    if (static_cast<uint32_t>(m_Width) > kMaxTextureSide || static_cast<uint32_t>(m_Height) > kMaxTextureSide ||
        !IsValidTextureFormat(m_TextureFormat))
    {
        m_Width = 0;
        m_Height = 0;
        m_TextureFormat = kTexFormatARGB32;
        deviceWidth = 0;
        deviceHeight = 0;
    }
    if (m_ImageCount < 0 || m_ImageCount > 6)
        m_ImageCount = 0;
}

void Texture2D::UpdatePowerOfTwo()
{
    // Both sides must qualify: 100x64 gives false.
    powerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
    // At support level 1 a non-power-of-two texture without mips is set to clamp. This overwrites
    // the stored wrap mode, not just what the device gets.
    if (!powerOfTwo && !m_MipMap && GetGraphicsCaps().npotTextureSupport == 1)
        m_TextureSettings.m_WrapMode = 1;
}

void Texture2D::UpdateDeviceSize()
{
    // Bad values leave the device size as it was; on loading, CheckLoadedImage then sets it to 0.
    if (static_cast<uint32_t>(m_Width) > kMaxTextureSide || static_cast<uint32_t>(m_Height) > kMaxTextureSide ||
        !IsValidTextureFormat(m_TextureFormat))
        return;
    deviceWidth = GetDeviceTextureSize(m_Width, m_MipMap, m_TextureFormat);
    deviceHeight = GetDeviceTextureSize(m_Height, m_MipMap, m_TextureFormat);
    // Texel size follows the device size, not the stored one. A side of 0 gives 1.0 and avoids a
    // division by zero.
    SetTexelSize(deviceWidth > 0 ? 1.0f / deviceWidth : 1.0f, deviceHeight > 0 ? 1.0f / deviceHeight : 1.0f);
}

bool Texture2D::Reinitialize(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                             uint64_t nativeTexture)
{
    // Everything that can fail runs before the first field changes, so a false result leaves the
    // size, format and pixels as they were.
    if (static_cast<uint32_t>(width) > kMaxTextureSide || static_cast<uint32_t>(height) > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mips = (flags & kTextureMipChain) != 0;
    const int64_t imageSize =
        mips ? CalculateFullMipChainSize(width, height, format) : CalculateImageSize(width, height, format);
    // Computed in 64 bits because the product can pass the int range: 6 images of 400,000,000
    // bytes make 2,400,000,000. The check below also keeps room for one more pixel.
    const int64_t total = int64_t(std::max(imageCount, 0)) * imageSize;
    if (imageCount < 0 || total + GetBytesPerPixel(format) > INT32_MAX)
        return false;

    ResourceBytes storage;
    // A native texture already has its image on the device, so no pixel memory is allocated and
    // m_ImageData ends up empty.
    if (nativeTexture != 0)
    {
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->RegisterNativeTexture(textureID, device->WrapNativeTexture(nativeTexture));
    }
    else if (total > 0)
    {
        // The new block is allocated while the old pixels still exist, so running out of memory
        // loses nothing.
        uint8_t* bytes = storage.Allocate(static_cast<uint32_t>(total));
        if (bytes == nullptr)
            return false;
        // New pixels hold this fill pattern until the caller writes them; they are not cleared to
        // black.
        memset(bytes, 0xCD, static_cast<size_t>(total));
    }
    // The flag spares the old device copies. The old pixels in memory are replaced by the move
    // below in either case.
    if ((flags & kTextureKeepPreviousStorage) == 0)
    {
        m_ImageData.Clear();
        DestroyGpuCopies();
    }
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = static_cast<int32_t>(imageSize);
    m_ImageData = std::move(storage);
    m_MipMap = mips;
    creationFlags = flags;
    m_ImageCount = imageCount;
    // Runs after the size and mip fields are set, since it reads them and may change the wrap
    // mode.
    UpdatePowerOfTwo();
    UpdateDeviceSize();
    return true;
}

bool Texture2D::UsesOwnSizeOnDevice() const
{
    if (GetGraphicsCaps().npotTextureSupport == 0)
        return false;
    return IsNonPowerOfTwoSupported(m_MipMap);
}

int32_t Texture2D::CountMipmaps() const
{
    // Levels of the device-sized image. A 100x100 texture padded to 128x128 has 8 here, but only 7
    // in its own data.
    return m_MipMap ? CalculateMipCount(deviceWidth, deviceHeight, 1) : 1;
}

int32_t Texture2D::DataMipCount() const
{
    // Levels really present in m_ImageData. Any index into the data must be checked against this
    // count, not CountMipmaps.
    return m_MipMap ? CalculateMipCount(m_Width, m_Height, 1) : 1;
}

size_t Texture2D::LevelOffset(int32_t imageIndex, int32_t level) const
{
    // Images lie one after another, each with its whole mip chain: skip the earlier images, then
    // the larger levels of this one. With 64-byte images, image 2 starts at byte 128.
    return size_t(CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, level)) +
           size_t(imageIndex) * size_t(m_CompleteImageSize);
}

void Texture2D::DestroyGpuCopies()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (uploaded && device != nullptr)
        device->DeleteTexture(textureID);
    // The flags are cleared even without a device, so the next upload counts as fresh. The IDs
    // stay reserved for it.
    uploaded = false;
    if (paddedUploaded && device != nullptr)
        device->DeleteTexture(paddedTextureID);
    paddedUploaded = false;
}

void Texture2D::ApplySamplerSettings()
{
    const int32_t colorSpace = ColorSpaceForDevice();
    ApplyTextureSettingsToDevice(m_TextureSettings, textureID, GetDimension(), HasMips(), colorSpace);
    // The padded ID has an image only after its own upload, so it is left alone before that.
    if (paddedUploaded)
        ApplyTextureSettingsToDevice(m_TextureSettings, paddedTextureID, GetDimension(), HasMips(), colorSpace);
    SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture2D::ReleaseFromDevice(bool force)
{
    // With gpuOnly set there are no pixels in memory to upload again, so the device image is
    // dropped only when forced.
    if (gpuOnly && !force)
        return;
    DestroyGpuCopies();
}

void Texture2D::RestoreOnDevice()
{
    if (gpuOnly)
        return;
    if (!m_ImageData.Empty() || m_IsReadable)
    {
        UploadToDevice(true);
        return;
    }
    // The pixels went with the first upload: read them again from the asset file.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = PersistentManager::GetGlobal())
        manager->ReloadFromDisk(*this);
    // Reading the asset again overwrites the sampler settings with the stored ones, so changes
    // made at run time are put back and sent to the device.
    m_TextureSettings = settings;
    ApplySamplerSettings();
}

void Texture2D::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // In these modes an empty texture is left alone; UploadToDevice would report an error for it.
    if ((mode == 0 || mode == 4) && m_ImageData.Empty())
        return;
    if ((mode & 2) != 0)
    {
        // The queue pass may already have uploaded this texture, and a second upload would be
        // wasted work.
        if (uploaded)
            return;
        // Integrated before the main thread's queue pass came to it: the upload here is its one upload.
        ForgetPendingUpload(this);
    }
    UploadToDevice(false);
}

void Texture2D::OnAfterLoadThreaded()
{
    Super::OnAfterLoadThreaded();
    {
        // The lock ends with this block, so it is not held during the sleep that follows.
        MutexLock lock(gPendingUploadMutex);
        gPendingUploads.push_back(this);
    }
    // Lets the main thread take the lock between textures.
    ThreadSleep(0.001);
}

void Texture2D::UploadPendingTextures()
{
    gPendingUploadMutex.Lock();
    std::vector<Texture2D*> batch;
    // Takes the whole queue in one step, so the loading thread can start filling an empty one.
    batch.swap(gPendingUploads);
    uint64_t bytes = 0;
    for (Texture2D* texture : batch)
        bytes += uint64_t(std::max(texture->m_CompleteImageSize, 0));
    // A big batch keeps the loading thread waiting until it is on the device.
    const bool holdLock = !batch.empty() && bytes > kPendingUploadLockBytes;
    // For a small batch the lock is released before the uploads. For a big one it stays held, and
    // OnAfterLoadThreaded blocks on its push until the loop is done.
    if (!holdLock)
        gPendingUploadMutex.Unlock();
    // A queued texture may have lost its pixels or loaded without any; it is skipped so that
    // UploadToDevice logs no error.
    for (Texture2D* texture : batch)
        if (!texture->m_ImageData.Empty())
            texture->UploadToDevice(false);
    if (holdLock)
        gPendingUploadMutex.Unlock();
}

void Texture2D::UploadToDevice(bool force)
{
    // Sends the pixels under textureID, rescaled if the device cannot take the size, plus an
    // unscaled padded copy under paddedTextureID where the sizes differ. At the end the pixels may
    // be freed, so a later call can find none.
    if (m_ImageData.Empty())
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;

    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    const int32_t mipCount = CountMipmaps();
    const bool lightmapSized = m_LightmapFormat == kLightmapFormatDeviceSized;
    const int32_t block = std::max(GetTextureFormatBlockSize(m_TextureFormat), 1);
    TextureImageSet own{m_ImageData.Data(), m_Width, m_Height, m_TextureFormat, m_CompleteImageSize, nullptr};
    TextureImageSet main;
    TextureImageSet padded;
    // The data can go up unchanged if both sides are whole blocks and the device accepts the size.
    // A 50x64 texture with block 4 fails, as 50 % 4 is 2.
    const bool asIs = m_Width % block == 0 && m_Height % block == 0 && (powerOfTwo || UsesOwnSizeOnDevice());
    if (asIs)
    {
        main = {own.data, own.width, own.height, own.format, own.imageSize, nullptr};
        padded = {own.data, own.width, own.height, own.format, own.imageSize, nullptr};
        SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
    }
    else
    {
        auto makeSet = [&](TextureImageSet& set, int32_t format) {
            set.width = deviceWidth;
            set.height = deviceHeight;
            set.format = format;
            set.imageSize = m_MipMap ? CalculateFullMipChainSize(deviceWidth, deviceHeight, format)
                                     : CalculateImageSize(deviceWidth, deviceHeight, format);
            // Room for every image with its full chain. The set owns the buffer, which is freed
            // when the upload is done.
            set.owned.reset(new uint8_t[size_t(set.imageSize) * size_t(std::max(m_ImageCount, 1))]);
            set.data = set.owned.get();
        };
        const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
        // Rescaling needs plain pixels, so a compressed texture is decoded and its main copy goes
        // up as RGBA32. The padded copy keeps the stored format.
        if (!lightmapSized)
            makeSet(main, compressed ? kTexFormatRGBA32 : m_TextureFormat);
        makeSet(padded, m_TextureFormat);
        for (int32_t image = 0; image < m_ImageCount; ++image)
            for (int32_t level = 0; level < mipCount; ++level)
            {
                // Fills one level of one image. The source level is picked from the target size,
                // so a device chain longer than the stored one still gets its last levels.
                auto fill = [&](const TextureImageSet& set, bool scaled) {
                    const int32_t w = std::max(set.width >> level, 1);
                    const int32_t h = std::max(set.height >> level, 1);
                    uint8_t* destination = set.data + CalculateMipChainSize(set.width, set.height, set.format, level) +
                                           size_t(image) * size_t(set.imageSize);
                    // Unscaled compressed data is copied block by block, without decoding.
                    if (!scaled && IsCompressedTextureFormat(set.format))
                        CopyCompressedBlocks(destination, w, h, image);
                    else
                        ExtractImage(PixelImageView(w, h, w * GetBytesPerPixel(set.format), set.format, destination),
                                     scaled, image);
                };
                if (!lightmapSized)
                    fill(main, true);
                fill(padded, false);
            }
        if (lightmapSized)
        {
            // The unscaled image becomes the main one. The padded set is pointed back at the
            // stored data but is not sent, because the second upload below excludes this case.
            main = std::move(padded);
            padded = {own.data, own.width, own.height, own.format, own.imageSize, nullptr};
        }
    }
    if (lightmapSized)
    {
        deviceWidth = main.width;
        deviceHeight = main.height;
        SetTexelSize(1.0f / deviceWidth, 1.0f / deviceHeight);
    }

    // At least one level is kept: with 8 levels a limit of 10 skips 7. A 256x256 texture with 9
    // levels and a limit of 2 starts at 64x64 with 7 levels.
    const int32_t skip = std::min(GetTextureQualityLimit(), mipCount - 1);
    const int32_t colorSpace = ColorSpaceForDevice();
    auto upload = [&](GpuTextureId id, const TextureImageSet& set, bool fresh) {
        // The device takes the chain from its first kept level: skipped levels never reach it.
        const int32_t levelSkip = std::max(skip, 0);
        const size_t offset = size_t(CalculateMipChainSize(set.width, set.height, set.format, levelSkip));
        GfxTextureUpload image;
        image.data = set.data + offset;
        image.dataSizeBytes = static_cast<int32_t>(size_t(set.imageSize) - offset);
        image.width = std::max(set.width >> levelSkip, 1);
        image.height = std::max(set.height >> levelSkip, 1);
        image.format = set.format;
        image.mipCount = mipCount - levelSkip;
        image.uploadFlags = (fresh ? 1u : 0u) | ((creationFlags & kTextureDeviceUploadFlag) != 0 ? 2u : 0u);
        image.colorSpace = colorSpace;
        device->UploadTexture2D(id, GetDimension(), image);
        ApplyTextureSettingsToDevice(m_TextureSettings, id, GetDimension(), m_MipMap, colorSpace);
    };
    // Bit 0 of the upload flags is set for a first or forced upload, and left clear when an
    // existing image is being updated.
    upload(textureID, main, force || !uploaded);
    uploaded = true;
    // The padded copy is needed only where the device size differs from the stored size.
    if ((deviceWidth != m_Width || deviceHeight != m_Height) && !lightmapSized)
    {
        const bool fresh = force || !paddedUploaded;
        paddedUploaded = true;
        upload(paddedTextureID, padded, fresh);
    }
    // The image of a texture updated directly on the device is its only copy after a context loss.
    if (!m_IsReadable && !IsMarkedForDirectDeviceUpdates())
    {
        // The device now holds the image, so the memory is freed. RestoreOnDevice later reads the
        // pixels from the asset file instead.
        m_ImageData.Clear();
        m_CompleteImageSize = 0;
    }
}

// Copies a rectangle into level 0 of the first image in memory and does not touch the device. The
// source rows must be tightly packed, width texels each.
bool Texture2D::StoreDirectDeviceUpdate(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_ImageData.Empty() || pixels == nullptr || IsCompressedTextureFormat(m_TextureFormat) || m_ImageCount < 1)
        return false;
    // The sums are made in 64 bits, since x + width could overflow an int and slip past the test.
    // An empty rectangle is accepted and copies nothing.
    if (x < 0 || y < 0 || width < 0 || height < 0 || int64_t(x) + width > m_Width || int64_t(y) + height > m_Height)
        return false;
    const size_t texel = static_cast<size_t>(GetBytesPerPixel(m_TextureFormat));
    const size_t rowBytes = static_cast<size_t>(GetRowBytes(m_Width, m_TextureFormat));
    if (size_t(m_Height) * rowBytes > m_ImageData.Size())
        return false;
    uint8_t* top = m_ImageData.Data();
    // With 4-byte texels and 400-byte rows, x = 10 and y = 2 start at byte 2 * 400 + 40 = 840.
    for (int32_t r = 0; r < height; ++r)
        memcpy(top + size_t(y + r) * rowBytes + size_t(x) * texel, pixels + size_t(r) * size_t(width) * texel,
               size_t(width) * texel);
    return true;
}

bool Texture2D::GetImageReference(PixelImageView& out, int32_t imageIndex, int32_t mipLevel) const
{
    if (m_ImageData.Empty() || IsCompressedTextureFormat(m_TextureFormat))
        return false;
    // Script callers pass any numbers: out of range is refused rather than read past the data.
    if (imageIndex < 0 || imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= DataMipCount())
        return false;
    // Sides stop at 1: a 100x3 texture is 25x1 at level 2.
    const int32_t width = std::max(m_Width >> mipLevel, 1);
    const int32_t height = std::max(m_Height >> mipLevel, 1);
    // The view points straight into m_ImageData: writing through it changes the texture, and it
    // must not be used after the data is cleared or replaced.
    out = PixelImageView(width, height, GetRowBytes(width, m_TextureFormat), m_TextureFormat,
                         const_cast<uint8_t*>(m_ImageData.Data()) + LevelOffset(imageIndex, mipLevel));
    return true;
}

bool Texture2D::CopyToImage(const PixelImageView& destination, int32_t imageIndex) const
{
    return ExtractImage(destination, true, imageIndex);
}

bool Texture2D::ExtractImage(const PixelImageView& destination, bool scale, int32_t imageIndex) const
{
    if (m_ImageData.Empty())
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    // Starts from the stored level closest to the target size: 256x256 into 64x64 reads level 2.
    // The cap keeps to levels that exist, so without mips it is level 0.
    const int32_t level =
        std::min(GetMipLevelForSize(m_Width, m_Height, destination.GetWidth(), destination.GetHeight()),
                 DataMipCount() - 1);
    const int32_t lw = std::max(m_Width >> level, 1);
    const int32_t lh = std::max(m_Height >> level, 1);
    const uint8_t* levelData = m_ImageData.Data() + LevelOffset(imageIndex, level);
    PixelImage decoded;
    PixelImageView source;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        // Decoding works on whole 4x4 blocks, so a 50-wide level is decoded 52 wide and then cut
        // back to 50 by SubView.
        const int32_t dw = (lw + 3) / 4 * 4;
        const int32_t dh = (lh + 3) / 4 * 4;
        decoded.Reformat(dw, dh, kTexFormatRGBA32, true);
        // Counts the bytes from this level to the end of all data, which bounds what the decoder
        // may read.
        const size_t available = m_ImageData.Size() - (levelData - m_ImageData.Data());
        if (decoded.GetPixels() == nullptr ||
            !DecompressNativeTextureFormat(m_TextureFormat, lw, lh, levelData, available, dw, dh, decoded.GetPixels()))
            return false;
        source = decoded.View().SubView(0, 0, lw, lh);
    }
    else
        source = PixelImageView(lw, lh, GetRowBytes(lw, m_TextureFormat), m_TextureFormat,
                                const_cast<uint8_t*>(levelData));
    if (scale)
        destination.BlitFrom(source, kBlitBilinear);
    else
    {
        // Nothing is stretched here, so the level may cover only part of the destination;
        // FillImageEdges gets its size to deal with the rest.
        destination.BlitFrom(source, kBlitCopy);
        FillImageEdges(destination, lw, lh);
    }
    return true;
}

void Texture2D::CopyCompressedBlocks(uint8_t* destination, int32_t width, int32_t height, int32_t imageIndex) const
{
    if (m_ImageData.Empty())
    {
        ErrorString("Texture data can not be accessed");
        return;
    }
    const int32_t level = std::min(GetMipLevelForSize(m_Width, m_Height, width, height), DataMipCount() - 1);
    const int32_t sw = std::max(m_Width >> level, 1);
    const int32_t sh = std::max(m_Height >> level, 1);
    const int32_t f = m_TextureFormat;
    // Bytes per 4x4 block: 8 for the listed formats and 16 for all others.
    const size_t blockBytes = (f == 10 || f == 34 || f == 35 || f == 41 || f == 42 || f == 45 || f == 46) ? 8 : 16;
    const size_t sourceRow = size_t((sw + 3) / 4) * blockBytes;
    // Widths round up to whole blocks. With 8-byte blocks a 100-wide level has 25 blocks or 200
    // bytes a row, and a 128-wide destination 32 blocks or 256 bytes.
    const size_t destinationRow = size_t((width + 3) / 4) * blockBytes;
    const int32_t sourceRows = (sh + 3) / 4;
    const int32_t destinationRows = (height + 3) / 4;
    const size_t offset = LevelOffset(imageIndex, level);
    const uint8_t* source = m_ImageData.Data() + offset;
    // Formats whose blocks are not 4x4 of these sizes hold fewer bytes than the rows count: never past the data.
    const size_t available = offset < m_ImageData.Size() ? m_ImageData.Size() - offset : 0;
    for (int32_t row = 0; row < destinationRows; ++row)
    {
        uint8_t* out = destination + size_t(row) * destinationRow;
        const size_t start = size_t(row) * sourceRow;
        const size_t copy =
            row < sourceRows && start < available ? std::min({sourceRow, destinationRow, available - start}) : 0;
        if (copy != 0)
            memcpy(out, source + start, copy);
        // Zeroes what the source does not cover: the last 56 bytes of a row in that example, or
        // the whole row below the source's last one.
        memset(out + copy, 0, destinationRow - copy);
    }
}

bool Texture2D::GetPixels32(int32_t mipLevel, PackedColorRGBA* destination) const
{
    PixelImageView level;
    // Uncompressed textures are handled here, converted to RGBA32 by the blit. The destination
    // must have room for the whole level.
    if (GetImageReference(level, 0, mipLevel))
    {
        PixelImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, destination)
            .BlitFrom(level, kBlitCopy);
        return true;
    }
    if (m_ImageData.Empty() || !IsCompressedTextureFormat(m_TextureFormat) || mipLevel < 0 ||
        mipLevel >= DataMipCount())
        return false;
    const int32_t s = std::max(GetTextureFormatMinDimension(m_TextureFormat), 1);
    // A level never counts as smaller than the format's minimum side: 8 wide at level 2 would be
    // 2, but with a minimum of 4 it is written as 4. The destination must have room for e * g
    // pixels.
    const int32_t e = std::max(m_Width >> mipLevel, s);
    const int32_t g = std::max(m_Height >> mipLevel, s);
    const uint8_t* source = m_ImageData.Data() + LevelOffset(0, mipLevel);
    const size_t available = m_ImageData.Size() - (source - m_ImageData.Data());
    // Only PVRTC and ETC2 decode in software; anything else cannot give pixels.
    if (GetDecompressionSourceBytes(m_TextureFormat, e, g) == 0)
        return false;
    // Sides that are whole multiples of the minimum decode straight into the destination.
    if (e % s == 0 && g % s == 0)
        return DecompressNativeTextureFormat(m_TextureFormat, e, g, source, available, e, g,
                                             reinterpret_cast<uint8_t*>(destination));
    // Otherwise the level is decoded rounded up, 50 to 52 for a minimum of 4, and the extra
    // columns and rows are cut off in the copy.
    const int32_t rw = (e + s - 1) / s * s;
    const int32_t rh = (g + s - 1) / s * s;
    PixelImage decoded(rw, rh, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormat(m_TextureFormat, rw, rh, source, available, rw, rh, decoded.GetPixels()))
        return false;
    PixelImageView(e, g, e * 4, kTexFormatRGBA32, destination).BlitFrom(decoded.View().SubView(0, 0, e, g), kBlitCopy);
    return true;
}

bool Texture2D::CheckPixelAccess() const
{
    if (!m_ImageData.Empty())
        return true;
    // The error tells a readable texture that has no pixels from one whose pixels are not kept for
    // scripts.
    if (m_IsReadable)
        ErrorString(FormatString("Texture '%s' has no data", GetName()).c_str());
    else
        ErrorString(FormatString(kNotReadableText, GetName()).c_str());
    return false;
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colourCount,
                          const ColorRGBAf* colours, int32_t mipLevel, int32_t imageIndex)
{
    // An empty block is no error and returns before the access check, so it logs nothing.
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckPixelAccess())
        return;
    if (mipLevel < 0 || mipLevel >= DataMipCount())
    {
        ErrorString("Invalid mip level");
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(FormatString("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1)
                        .c_str());
        return;
    }
    // Changes only the pixels in memory; the device shows them after ApplyPixels.
    SetImagePixelBlock(m_ImageData.Data() + LevelOffset(imageIndex, mipLevel), std::max(m_Width >> mipLevel, 1),
                       std::max(m_Height >> mipLevel, 1), m_TextureFormat, x, y, blockWidth, blockHeight, colourCount,
                       colours);
}

ColorRGBAf Texture2D::GetPixelBilinear(int32_t imageIndex, float u, float v) const
{
    const ColorRGBAf white{1.0f, 1.0f, 1.0f, 1.0f};
    if (!CheckPixelAccess())
        return white;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                 m_ImageCount - 1)
                        .c_str());
        return white;
    }
    // Samples the top level only. Every failure above returns opaque white.
    return GetImagePixelBilinear(m_ImageData.Data() + LevelOffset(imageIndex, 0), m_Width, m_Height, m_TextureFormat,
                                 m_TextureSettings.m_WrapMode == 1, u, v);
}

bool Texture2D::Resize(int32_t width, int32_t height, int32_t format, bool mipmap)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The old pixels are not carried over: the texture becomes a single image holding the fill
    // pattern, and its device copies are deleted.
    return Reinitialize(width, height, format, mipmap ? kTextureMipChain : 0, 1, 0);
}

void Texture2D::ApplyPixels(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Set before the upload, because UploadToDevice frees the pixels of an unreadable texture once
    // they are sent. From then on the device may hold the only image, which gpuOnly records.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        gpuOnly = true;
    }
    // Compressed textures take the other path, since RegenerateMips would only report an error for
    // them.
    if (!IsCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
        RegenerateMipsAndUpload();
    else
        UploadWithoutMipRegeneration();
}

void Texture2D::RegenerateMipsAndUpload()
{
    RegenerateMips();
    UploadToDevice(false);
}

void Texture2D::RegenerateMips()
{
    // Without pixels or a mip chain there is nothing to rebuild, and that is not reported.
    if (m_ImageData.Empty() || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Each image has its own chain, rebuilt in place from its level 0, so anything written to the
    // smaller levels by hand is lost.
    for (int32_t image = 0; image < m_ImageCount; ++image)
        BuildMipChain(m_ImageData.Data() + LevelOffset(image, 0), m_Width, m_Height, 1, m_TextureFormat);
}
