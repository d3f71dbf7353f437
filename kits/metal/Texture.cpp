// Texture: Metal textures with their bytes in host memory, and the descriptor they are made from.
#include "kits/metal/Texture.h"

#include <algorithm>
#include <cstring>

namespace mtlkit
{
namespace
{

// Keeps a texture's pixels in one host byte array and does uploads, readbacks, clears, resolves,
// copies and mipmap generation on it. The array is ordered by slice, then level, then plane, then
// block row; the constructor fixes the level offsets, and ImageBytes turns a level and slice into
// an address. replaceRegion, getBytes and CopyRegion end in CopyRows, which checks the region and
// moves the rows. ImageBytes takes no lock and checks no range, so its callers validate the level
// and slice and hold m_BytesMutex first.
NSUInteger TextureLevelSize(NSUInteger size, NSUInteger level)
{
    return std::max<NSUInteger>(1, size >> level);
}

} // namespace

MTLTextureDescriptor MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormat pixelFormat, NSUInteger width,
                                                                             NSUInteger height, bool mipmapped)
{
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.mipmapLevelCount = mipmapped ? FullMipmapLevelCount(width, height, 1) : 1;
    return descriptor;
}

// Counts halvings until the largest side is 1, so a smaller side doesn't shorten the chain: 256 x
// 64 x 1 takes 8 halvings and gives 9 levels. The 1 in the max makes an all-zero size yield one
// level.
NSUInteger FullMipmapLevelCount(NSUInteger width, NSUInteger height, NSUInteger depth)
{
    NSUInteger largest = std::max({width, height, depth, NSUInteger{1}});
    NSUInteger levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

MTLTexture::MTLTexture(std::shared_ptr<MTLDevice> device, const MTLTextureDescriptor& descriptor, uint64_t objectId)
    : m_Device(std::move(device)), m_Descriptor(descriptor), m_ObjectId(objectId)
{
    for (NSUInteger level = 0; level < m_Descriptor.mipmapLevelCount; ++level)
    {
        // The offset is taken before this level's size is added, so it is the sum of the earlier
        // levels. With 4 x 4 pixels of 4 bytes, one sample and three levels, sizes 64, 16 and 4
        // give offsets 0, 64 and 80 and a slice of 84 bytes.
        m_LevelOffsets.push_back(m_SliceBytes);
        m_SliceBytes += LevelImageBytes(level) * LevelDepth(level) * m_Descriptor.sampleCount;
    }
    // Slices share one layout, so a single offset table serves them all. The pixels start zeroed.
    m_Bytes.assign(m_SliceBytes * SliceCount(), 0);
}

void MTLTexture::setLabel(std::string label)
{
    m_Label = std::move(label);
}

bool MTLTexture::replaceRegion(const MTLRegion& region, NSUInteger level, const void* bytes, NSUInteger bytesPerRow)
{
    return replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
}

bool MTLTexture::replaceRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, const void* bytes,
                               NSUInteger bytesPerRow, NSUInteger bytesPerImage)
{
    if (bytes == nullptr)
        return false;
    // The const is cast away just to share CopyRows; with toTexture true it only reads from these
    // bytes.
    return CopyRows(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage, true);
}

bool MTLTexture::getBytes(void* outBytes, NSUInteger bytesPerRow, const MTLRegion& region, NSUInteger level) const
{
    return getBytes(outBytes, bytesPerRow, 0, region, level, 0);
}

bool MTLTexture::getBytes(void* outBytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, const MTLRegion& region,
                          NSUInteger level, NSUInteger slice) const
{
    if (outBytes == nullptr)
        return false;
    // Reading leaves the texture as it is; the shared row walk is written for both directions.
    return const_cast<MTLTexture*>(this)->CopyRows(region, level, slice, static_cast<uint8_t*>(outBytes), bytesPerRow,
                                                   bytesPerImage, false);
}

std::string MTLTexture::Describe() const
{
    std::string text = "texture#" + std::to_string(m_ObjectId);
    if (!m_Label.empty())
        text += " \"" + m_Label + "\"";
    return text;
}

NSUInteger MTLTexture::SliceCount() const
{
    // A cube has six faces per array element, so an arrayLength of 2 gives 12 slices.
    const NSUInteger faces = m_Descriptor.textureType == MTLTextureTypeCube ? 6 : 1;
    return faces * m_Descriptor.arrayLength;
}

NSUInteger MTLTexture::LevelWidth(NSUInteger level) const
{
    return TextureLevelSize(m_Descriptor.width, level);
}

NSUInteger MTLTexture::LevelHeight(NSUInteger level) const
{
    return TextureLevelSize(m_Descriptor.height, level);
}

NSUInteger MTLTexture::LevelDepth(NSUInteger level) const
{
    return TextureLevelSize(m_Descriptor.depth, level);
}

// Writes one pixel value over a whole plane, or over every sample plane of a multisample level. A
// level, slice or plane out of range is ignored without a report. pixel must point to at least
// bytesPerBlock bytes.
void MTLTexture::FillLevel(NSUInteger level, NSUInteger slice, NSUInteger depthPlane, const uint8_t* pixel)
{
    const PixelFormatInfo* info = GetPixelFormatInfo(m_Descriptor.pixelFormat);
    if (info == nullptr || level >= m_Descriptor.mipmapLevelCount || slice >= SliceCount() || depthPlane >= LevelDepth(level))
        return;
    std::lock_guard<std::mutex> lock(m_BytesMutex);
    const size_t planeBytes = LevelImageBytes(level);
    uint8_t* image = ImageBytes(level, slice);
    // 3D levels hold one plane per depth; multisample levels one plane per sample.
    const size_t firstPlane = m_Descriptor.textureType == MTLTextureType3D ? depthPlane : 0;
    const size_t planeCount = m_Descriptor.textureType == MTLTextureType3D ? 1 : m_Descriptor.sampleCount;
    for (size_t plane = firstPlane; plane < firstPlane + planeCount; ++plane)
    {
        uint8_t* out = image + plane * planeBytes;
        for (size_t offset = 0; offset + info->bytesPerBlock <= planeBytes; offset += info->bytesPerBlock)
            std::memcpy(out + offset, pixel, info->bytesPerBlock);
    }
}

void MTLTexture::ResolveInto(MTLTexture& destination, NSUInteger level, NSUInteger slice)
{
    // The self test has to come before the lock, because scoped_lock must not be given the same
    // mutex twice.
    if (&destination == this || level >= destination.mipmapLevelCount() || slice >= destination.SliceCount())
        return;
    // Takes both mutexes with deadlock avoidance, so two threads resolving in opposite directions
    // can't block each other for good.
    std::scoped_lock lock(m_BytesMutex, destination.m_BytesMutex);
    const size_t bytes = std::min(LevelImageBytes(0), destination.LevelImageBytes(level));
    // Copies the first sample plane of level 0, slice 0 as it is, without averaging samples. The
    // smaller of the two image sizes bounds the copy.
    std::memcpy(destination.ImageBytes(level, slice), ImageBytes(0, 0), bytes);
}

void MTLTexture::CopyRegion(MTLTexture& source, NSUInteger sourceSlice, NSUInteger sourceLevel, const MTLOrigin& sourceOrigin,
                            const MTLSize& size, MTLTexture& destination, NSUInteger destinationSlice,
                            NSUInteger destinationLevel, const MTLOrigin& destinationOrigin)
{
    const PixelFormatInfo* info = GetPixelFormatInfo(source.pixelFormat());
    if (info == nullptr)
        return;
    const MTLRegion sourceRegion{sourceOrigin, size};
    const size_t rowBytes = source.BlockColumnsOf(sourceLevel, sourceOrigin.x, size.width) * info->bytesPerBlock;
    const size_t rows = source.BlockRowsOf(sourceLevel, sourceOrigin.y, size.height);
    // Through a staging copy, so a copy inside one texture may overlap itself.
    std::vector<uint8_t> staging(rowBytes * rows * size.depth);
    // CopyRows locks the source here and the destination below, each for its own call. No lock may
    // be held around them, since std::mutex isn't recursive and both may be the same texture.
    if (!source.CopyRows(sourceRegion, sourceLevel, sourceSlice, staging.data(), rowBytes, rowBytes * rows, false))
        return;
    const MTLRegion destinationRegion{destinationOrigin, size};
    destination.CopyRows(destinationRegion, destinationLevel, destinationSlice, staging.data(), rowBytes, rowBytes * rows, true);
}

void MTLTexture::GenerateMipmaps()
{
    std::lock_guard<std::mutex> lock(m_BytesMutex);
    for (NSUInteger slice = 0; slice < SliceCount(); ++slice)
    {
        // Levels must go in ascending order, because each is made from the one before it; level 0
        // is the input and stays unchanged.
        for (NSUInteger level = 1; level < m_Descriptor.mipmapLevelCount; ++level)
        {
            // 3D textures take each plane from the plane of twice its depth.
            for (NSUInteger plane = 0; plane < LevelDepth(level); ++plane)
            {
                // A level 5 planes deep is followed by one of 2, whose planes 0 and 1 read planes
                // 0 and 2.
                const NSUInteger sourcePlane = std::min(plane * 2, LevelDepth(level - 1) - 1);
                DownsamplePixels(m_Descriptor.pixelFormat, ImageBytes(level - 1, slice) + sourcePlane * LevelImageBytes(level - 1),
                                 LevelWidth(level - 1), LevelHeight(level - 1),
                                 ImageBytes(level, slice) + plane * LevelImageBytes(level), LevelWidth(level), LevelHeight(level));
            }
        }
    }
}

bool MTLTexture::IsRegionInside(const MTLRegion& region, NSUInteger level, NSUInteger slice) const
{
    const PixelFormatInfo* info = GetPixelFormatInfo(m_Descriptor.pixelFormat);
    if (info == nullptr || level >= m_Descriptor.mipmapLevelCount || slice >= SliceCount())
        return false;
    const NSUInteger width = LevelWidth(level);
    const NSUInteger height = LevelHeight(level);
    const NSUInteger depth = LevelDepth(level);
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    if (s.width == 0 || s.height == 0 || s.depth == 0)
        return false;
    // Compares with the space left instead of adding, so a huge size can't wrap round and pass. At
    // width 16 and x 12, 4 pixels remain and a width of 8 is refused.
    if (o.x > width || s.width > width - o.x || o.y > height || s.height > height - o.y || o.z > depth || s.depth > depth - o.z)
        return false;
    // Compressed regions start on a block and end on one or at the level's edge.
    const bool columnsOnGrid = o.x % info->blockWidth == 0 && (s.width % info->blockWidth == 0 || o.x + s.width == width);
    // With blocks 4 high and a level 10 high, y 8 with height 2 passes because it ends at the
    // edge, while y 4 with height 2 fails.
    const bool rowsOnGrid = o.y % info->blockHeight == 0 && (s.height % info->blockHeight == 0 || o.y + s.height == height);
    return columnsOnGrid && rowsOnGrid;
}

uint8_t* MTLTexture::ImageBytes(NSUInteger level, NSUInteger slice)
{
    return m_Bytes.data() + slice * m_SliceBytes + m_LevelOffsets[level];
}

const uint8_t* MTLTexture::ImageBytes(NSUInteger level, NSUInteger slice) const
{
    return m_Bytes.data() + slice * m_SliceBytes + m_LevelOffsets[level];
}

size_t MTLTexture::LevelImageBytes(NSUInteger level) const
{
    return PixelFormatBytesPerImage(m_Descriptor.pixelFormat, LevelWidth(level), LevelHeight(level));
}

size_t MTLTexture::BlockRowsOf(NSUInteger level, NSUInteger y, NSUInteger height) const
{
    const PixelFormatInfo* info = GetPixelFormatInfo(m_Descriptor.pixelFormat);
    const size_t levelRows = LevelImageBytes(level) / PixelFormatBytesPerRow(m_Descriptor.pixelFormat, LevelWidth(level));
    // A region reaching the edge takes all the block rows left in storage, including a partly
    // covered last one. If a level 10 high is stored as 3 rows of 4-high blocks, y 8 gives 3 - 2 =
    // 1.
    if (y + height == LevelHeight(level))
        return levelRows - y / info->blockHeight;
    return (height + info->blockHeight - 1) / info->blockHeight;
}

size_t MTLTexture::BlockColumnsOf(NSUInteger level, NSUInteger x, NSUInteger width) const
{
    const PixelFormatInfo* info = GetPixelFormatInfo(m_Descriptor.pixelFormat);
    const size_t levelColumns = PixelFormatBytesPerRow(m_Descriptor.pixelFormat, LevelWidth(level)) / info->bytesPerBlock;
    if (x + width == LevelWidth(level))
        return levelColumns - x / info->blockWidth;
    return (width + info->blockWidth - 1) / info->blockWidth;
}

bool MTLTexture::CopyRows(const MTLRegion& region, NSUInteger level, NSUInteger slice, uint8_t* hostBytes,
                          NSUInteger bytesPerRow, NSUInteger bytesPerImage, bool toTexture)
{
    // The region check comes first because the row and column arithmetic below relies on a known
    // format, a valid level and a block-aligned origin.
    if (m_Descriptor.sampleCount > 1 || !IsRegionInside(region, level, slice))
        return false;
    const PixelFormatInfo* info = GetPixelFormatInfo(m_Descriptor.pixelFormat);
    const size_t rowBytes = BlockColumnsOf(level, region.origin.x, region.size.width) * info->bytesPerBlock;
    const size_t rows = BlockRowsOf(level, region.origin.y, region.size.height);
    // Zero means tightly packed rows. A larger stride leaves the host's padding bytes untouched; a
    // smaller one is refused below because rows would overlap.
    const size_t hostRowBytes = bytesPerRow == 0 ? rowBytes : bytesPerRow;
    if (hostRowBytes < rowBytes)
        return false;
    const size_t hostImageBytes = bytesPerImage == 0 ? hostRowBytes * rows : bytesPerImage;
    // The image stride matters only from the second plane on, so a too small value is tolerated at
    // depth 1.
    if (region.size.depth > 1 && hostImageBytes < hostRowBytes * rows)
        return false;

    std::lock_guard<std::mutex> lock(m_BytesMutex);
    const size_t textureRowBytes = PixelFormatBytesPerRow(m_Descriptor.pixelFormat, LevelWidth(level));
    const size_t planeBytes = LevelImageBytes(level);
    uint8_t* image = ImageBytes(level, slice);
    // Pixels become whole blocks before bytes: x 8 with 4-wide blocks of 16 bytes is block 2, at
    // offset 32.
    const size_t columnOffset = region.origin.x / info->blockWidth * info->bytesPerBlock;
    const size_t firstRow = region.origin.y / info->blockHeight;
    for (NSUInteger plane = 0; plane < region.size.depth; ++plane)
    {
        for (size_t row = 0; row < rows; ++row)
        {
            uint8_t* texel = image + (region.origin.z + plane) * planeBytes + (firstRow + row) * textureRowBytes + columnOffset;
            uint8_t* host = hostBytes + plane * hostImageBytes + row * hostRowBytes;
            if (toTexture)
                std::memcpy(texel, host, rowBytes);
            else
                std::memcpy(host, texel, rowBytes);
        }
    }
    return true;
}

} // namespace mtlkit
