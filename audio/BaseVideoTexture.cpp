// BaseVideoTexture: the video textures' list and frame hooks, and the CPU-side path of pixel buffer uploads.
#include "audio/BaseVideoTexture.h"

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/PixelImage.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "serialize/Transfer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
std::vector<BaseVideoTexture*>& VideoTextureList()
{
    // A function-local static is built on first use, so a texture constructed during static
    // initialisation still finds a working list.
    static std::vector<BaseVideoTexture*> list;
    return list;
}

// In little-endian memory this is the bytes 255, 0, 0, 0: full alpha first, then black.
constexpr uint32_t kOpaqueBlackARGB = 255;
// Temporary fill images below this many texels live on the stack.
constexpr int64_t kStackTexels = 500;

// Rounds up: 320 gives 512, 256 stays 256, and zero or less gives 1. The 64-bit side lets the loop
// end for values above 2^30, where the result is clamped to INT32_MAX.
int32_t NextPowerOfTwo(int32_t value)
{
    int64_t side = 1;
    while (side < value)
        side <<= 1;
    return side > INT32_MAX ? INT32_MAX : static_cast<int32_t>(side);
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The list holds plain pointers and owns nothing; the destructor takes this entry out again.
    VideoTextureList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // An id of 0 means there is no device texture to delete, and the device itself may already be
    // gone.
    if (textureID.value != 0)
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->DeleteTexture(textureID);
}

template <class TransferFunction>
void BaseVideoTexture::Transfer(TransferFunction& transfer)
{
    // No fields of its own: the stored form is the named object's.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(BaseVideoTexture)
INSTANTIATE_OBJECT_TRANSFER(BaseVideoTexture)

const std::vector<BaseVideoTexture*>& BaseVideoTexture::VideoTextures()
{
    // This is the live list, so creating or destroying a video texture invalidates iterators into
    // it.
    return VideoTextureList();
}

void BaseVideoTexture::UpdateVideoTextures()
{
    // A frame step may not add or remove textures, but walk a copy so that one that does cannot break the walk.
    const std::vector<BaseVideoTexture*> textures = VideoTextureList();
    for (BaseVideoTexture* texture : textures)
    {
        // Cleared before UpdateFrame, because an upload made during the step sets it again.
        texture->m_DidUpdateThisFrame = false;
        if (texture->IsPlaying())
            texture->UpdateFrame();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextureList();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextureList();
    for (BaseVideoTexture* texture : textures)
    {
        texture->Stop();
        texture->ReleaseFromDevice(false);
        texture->RestoreOnDevice();
    }
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_Allocation != nullptr)
        TAVIX_FREE(kMemTexture, m_Allocation);
    // Both pointers go together, since the image pointer points into the allocation. A null
    // m_ImageBuffer is how the other methods recognise that there is no CPU image.
    m_Allocation = nullptr;
    m_ImageBuffer = nullptr;
}

bool BaseVideoTexture::CopyToImage(const PixelImageView& destination, int32_t) const
{
    return ExtractImage(destination);
}

bool BaseVideoTexture::ExtractImage(const PixelImageView& destination) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The row pitch comes from the data width and the visible width from the video, so the edge
    // column is skipped: a 320 wide video stored 321 wide has rows of 1284 bytes.
    const PixelImageView source(m_VideoWidth, m_VideoHeight, m_DataWidth * 4, GetBufferFormat(), m_ImageBuffer);
    destination.BlitFrom(source, 0);
    return true;
}

void BaseVideoTexture::InitVideoMemory(int32_t width, int32_t height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    if (GetGraphicsCaps().npotTextureSupport != 0)
    {
        m_PaddedWidth = width;
        m_PaddedHeight = height;
    }
    else
    {
        // A 320x240 video is padded to 512x256 and gets 321x241 of data; a 256x256 one has no room
        // for an edge copy and keeps 256x256.
        m_PaddedWidth = NextPowerOfTwo(width);
        m_PaddedHeight = NextPowerOfTwo(height);
    }
    // One texel of edge copy on each side where the padding leaves room.
    m_DataWidth = static_cast<int32_t>(std::min<int64_t>(int64_t(width) + 1, m_PaddedWidth));
    m_DataHeight = static_cast<int32_t>(std::min<int64_t>(int64_t(height) + 1, m_PaddedHeight));

    // Without a CPU image, only the sampling parameters and UV scale are set here.
    if (!m_IsReadable)
    {
        UploadTexture(false);
        return;
    }
    if (m_DataHeight == INT32_MAX)
    {
        ErrorString("integer overflow in addition");
        return;
    }
    // The extra row is the one in front of the image. 321x241 of data needs 321 * 242 = 77682
    // texels, or 310728 bytes.
    const int64_t rows = int64_t(m_DataHeight) + 1;
    const int64_t texels = int64_t(m_DataWidth) * rows;
    if (m_DataWidth < 0 || rows < 0 || texels > INT32_MAX ||
        texels > int64_t(std::numeric_limits<size_t>::max() / 4))
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    ReleaseVideoMemory();
    auto* allocation = static_cast<uint32_t*>(TAVIX_MALLOC(kMemTexture, static_cast<size_t>(texels) * 4));
    if (allocation == nullptr)
        return;
    // The image starts one row into the allocation.
    AdoptImageBuffer(allocation, allocation + m_DataWidth);
    // Covers the image only; the leading row stays unwritten.
    std::fill(m_ImageBuffer, m_ImageBuffer + int64_t(m_DataWidth) * m_DataHeight, kOpaqueBlackARGB);
    UploadTexture(false);
}

void BaseVideoTexture::UploadWholeTexture(const uint32_t* data)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    // The texture is recreated under the same id at the padded size.
    device->DeleteTexture(textureID);
    GfxTextureUpload image;
    image.data = reinterpret_cast<const uint8_t*>(data);
    image.dataSizeBytes = m_PaddedWidth * m_PaddedHeight * 4;
    image.width = m_PaddedWidth;
    image.height = m_PaddedHeight;
    image.format = GetBufferFormat();
    image.mipCount = 1;
    image.uploadFlags = 1;
    image.colorSpace = ColorSpaceForDevice();
    device->UploadTexture2D(textureID, 2, image);
}

void BaseVideoTexture::UploadTexture(bool updateSubImage)
{
    if (m_IsReadable)
    {
        // Equal sizes mean the buffer already has the texture's layout, so it goes up whole
        // whatever updateSubImage says.
        if (m_PaddedWidth == m_DataWidth && m_PaddedHeight == m_DataHeight)
            UploadWholeTexture(m_ImageBuffer);
        else
        {
            const int64_t texels = int64_t(m_PaddedWidth) * m_PaddedHeight;
            uint32_t stackTexels[kStackTexels];
            std::unique_ptr<uint32_t[]> heapTexels;
            uint32_t* fill = stackTexels;
            // Exactly 500 texels already go to the heap.
            if (texels >= kStackTexels)
            {
                heapTexels.reset(new uint32_t[static_cast<size_t>(texels)]);
                fill = heapTexels.get();
            }
            // Texels outside the data rectangle are never uploaded from the buffer, so the fill
            // gives them a defined colour.
            std::fill(fill, fill + texels, kOpaqueBlackARGB);
            UploadWholeTexture(fill);
            if (updateSubImage)
                UploadSubImage();
        }
        m_DidUpdateThisFrame = true;
    }
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->SetTextureParams(textureID, 2, 1, 1, 1, false);
    // Maps 0 to 1 onto the visible part: 320x240 in 512x256 gives 0.625 and 0.9375. A padded size
    // of zero falls back to 1.
    const float scaleX = m_PaddedWidth > 0 ? float(m_VideoWidth) / float(m_PaddedWidth) : 1.0f;
    const float scaleY = m_PaddedHeight > 0 ? float(m_VideoHeight) / float(m_PaddedHeight) : 1.0f;
    // Every slot showing the texture learns the new scale.
    SetUVScale(scaleX, scaleY);
}

void BaseVideoTexture::UploadSubImage()
{
    if (m_ImageBuffer != nullptr)
    {
        const int64_t rowTexels = m_DataWidth;
        // Repeats the last video row below the picture, so filtering at the border blends with the
        // picture's own colour instead of the black fill.
        if (m_DataHeight > m_VideoHeight && m_DataHeight >= 2)
            std::memcpy(m_ImageBuffer + rowTexels * m_VideoHeight, m_ImageBuffer + rowTexels * (m_VideoHeight - 1),
                        static_cast<size_t>(rowTexels) * 4);
        if (m_DataWidth > m_VideoWidth && m_DataWidth > 1)
        {
            // Runs after the row copy and includes the added row, which also fills the corner: for
            // 320x240, texel (320, 240) ends up equal to (319, 239).
            for (int64_t row = 0; row < m_DataHeight; ++row)
                m_ImageBuffer[row * rowTexels + m_VideoWidth] = m_ImageBuffer[row * rowTexels + m_VideoWidth - 1];
        }
        // Only the data rectangle at the origin is replaced; the padding beyond it keeps the fill
        // from the whole upload.
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->UploadTextureSubData2D(textureID, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                           m_DataWidth * m_DataHeight * 4, 0, GfxRectInt{0, 0, m_DataWidth, m_DataHeight},
                                           GetBufferFormat(), ColorSpaceForDevice());
        m_DidUpdateThisFrame = true;
    }
    else
        m_DidUpdateThisFrame = !m_IsReadable;
}
