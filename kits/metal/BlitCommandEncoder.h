// BlitCommandEncoder: texture copies and mip-level generation, done on the bytes when the command buffer runs.
#pragma once

#include "kits/metal/CommandEncoder.h"
#include "kits/metal/MetalTypes.h"

#include <memory>

namespace mtlkit
{

class MTLTexture;

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    MTLBlitCommandEncoder(std::shared_ptr<MTLCommandBuffer> commandBuffer, uint64_t objectId);

    // copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:
    // destinationOrigin:. Refused unless both textures are single-sample, share a pixel format, and both boxes lie
    // inside their levels on the block grid.
    bool copyFromTexture(std::shared_ptr<MTLTexture> source, NSUInteger sourceSlice, NSUInteger sourceLevel,
                         const MTLOrigin& sourceOrigin, const MTLSize& sourceSize, std::shared_ptr<MTLTexture> destination,
                         NSUInteger destinationSlice, NSUInteger destinationLevel, const MTLOrigin& destinationOrigin);
    // Refused for multisample textures and formats that cannot be filtered (compressed, packed integer).
    bool generateMipmapsForTexture(std::shared_ptr<MTLTexture> texture);
};

} // namespace mtlkit
