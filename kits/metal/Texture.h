// Texture: Metal textures with their bytes in host memory, and the descriptor they are made from.
#pragma once

#include "kits/metal/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mtlkit
{

class MTLDevice;

struct MTLTextureDescriptor
{
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    NSUInteger width = 1;            // pixels
    NSUInteger height = 1;           // pixels
    NSUInteger depth = 1;            // depth planes; above 1 only for 3D textures
    NSUInteger mipmapLevelCount = 1; // 1 to the full chain of the size
    NSUInteger sampleCount = 1;      // above 1 only for 2D multisample textures
    NSUInteger arrayLength = 1;

    static MTLTextureDescriptor texture2DDescriptorWithPixelFormat(MTLPixelFormat pixelFormat, NSUInteger width,
                                                                  NSUInteger height, bool mipmapped);
};

// Mip levels of a full chain for a size: 1 + floor(log2(largest side)).
NSUInteger FullMipmapLevelCount(NSUInteger width, NSUInteger height, NSUInteger depth);

// The bytes of every slice, level and sample live in one block, zeroed at creation. Uploads and read-backs run on
// the caller's thread, command execution on the queue's worker; each takes the texture's lock, so a texture may be
// read on one thread while a command buffer writes it on another.
class MTLTexture
{
public:
    MTLTexture(std::shared_ptr<MTLDevice> device, const MTLTextureDescriptor& descriptor, uint64_t objectId);
    MTLTexture(const MTLTexture&) = delete;
    MTLTexture& operator=(const MTLTexture&) = delete;

    const std::shared_ptr<MTLDevice>& device() const { return m_Device; }
    MTLTextureType textureType() const { return m_Descriptor.textureType; }
    MTLPixelFormat pixelFormat() const { return m_Descriptor.pixelFormat; }
    NSUInteger width() const { return m_Descriptor.width; }
    NSUInteger height() const { return m_Descriptor.height; }
    NSUInteger depth() const { return m_Descriptor.depth; }
    NSUInteger mipmapLevelCount() const { return m_Descriptor.mipmapLevelCount; }
    NSUInteger sampleCount() const { return m_Descriptor.sampleCount; }
    NSUInteger arrayLength() const { return m_Descriptor.arrayLength; }
    // Labels are set and read by the thread that encodes.
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label);

    // replaceRegion:mipmapLevel:withBytes:bytesPerRow: and the form with slice and bytes per image. A bytesPerRow
    // of 0 means tightly packed rows (the form compressed PVRTC data uses). False, with nothing written, for a
    // multisample texture, a level or slice out of range, a region outside the level or off the block grid, or
    // rows shorter than the region's.
    bool replaceRegion(const MTLRegion& region, NSUInteger level, const void* bytes, NSUInteger bytesPerRow);
    bool replaceRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, const void* bytes,
                       NSUInteger bytesPerRow, NSUInteger bytesPerImage);
    // getBytes:bytesPerRow:fromRegion:mipmapLevel: and the form with bytes per image and slice; refused as above.
    bool getBytes(void* outBytes, NSUInteger bytesPerRow, const MTLRegion& region, NSUInteger level) const;
    bool getBytes(void* outBytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, const MTLRegion& region,
                  NSUInteger level, NSUInteger slice) const;

    // Kit side.
    uint64_t ObjectId() const { return m_ObjectId; }
    std::string Describe() const; // texture#N and the label, for transcripts
    NSUInteger SliceCount() const;
    NSUInteger LevelWidth(NSUInteger level) const;
    NSUInteger LevelHeight(NSUInteger level) const;
    NSUInteger LevelDepth(NSUInteger level) const;
    size_t StorageBytes() const { return m_Bytes.size(); }

    // Command execution. Every pixel of a level of a slice (one depth plane of 3D textures, all samples) takes the
    // pixel's bytes (bytesPerBlock of them).
    void FillLevel(NSUInteger level, NSUInteger slice, NSUInteger depthPlane, const uint8_t* pixel);
    // Sample 0 of this multisample texture goes to a level and slice of a single-sample texture of the same format
    // and size.
    void ResolveInto(MTLTexture& destination, NSUInteger level, NSUInteger slice);
    // Copies a block-aligned box between textures of one format (the same texture allowed).
    static void CopyRegion(MTLTexture& source, NSUInteger sourceSlice, NSUInteger sourceLevel, const MTLOrigin& sourceOrigin,
                           const MTLSize& size, MTLTexture& destination, NSUInteger destinationSlice,
                           NSUInteger destinationLevel, const MTLOrigin& destinationOrigin);
    // Each level below the first, of every slice, made from the level above it.
    void GenerateMipmaps();

    // Checks for the encoders: a level and slice that exist, and a region inside that level on the block grid.
    bool IsRegionInside(const MTLRegion& region, NSUInteger level, NSUInteger slice) const;

private:
    uint8_t* ImageBytes(NSUInteger level, NSUInteger slice);
    const uint8_t* ImageBytes(NSUInteger level, NSUInteger slice) const;
    size_t LevelImageBytes(NSUInteger level) const; // one depth plane of one sample
    size_t BlockRowsOf(NSUInteger level, NSUInteger y, NSUInteger height) const;
    size_t BlockColumnsOf(NSUInteger level, NSUInteger x, NSUInteger width) const;
    // Moves the region's rows between the texture and host memory, under the lock; false when refused.
    bool CopyRows(const MTLRegion& region, NSUInteger level, NSUInteger slice, uint8_t* hostBytes,
                  NSUInteger bytesPerRow, NSUInteger bytesPerImage, bool toTexture);

    std::shared_ptr<MTLDevice> m_Device;
    MTLTextureDescriptor m_Descriptor;
    uint64_t m_ObjectId = 0;
    std::string m_Label;
    mutable std::mutex m_BytesMutex;
    std::vector<size_t> m_LevelOffsets; // byte offset of each level inside one slice
    size_t m_SliceBytes = 0;            // bytes of all levels (and samples) of one slice
    std::vector<uint8_t> m_Bytes;
};

} // namespace mtlkit
