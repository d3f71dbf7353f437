// BlitCommandEncoder: texture copies and mip-level generation, done on the bytes when the command buffer runs.
#include "kits/metal/BlitCommandEncoder.h"

#include "kits/metal/CommandBuffer.h"
#include "kits/metal/Texture.h"

namespace mtlkit
{
namespace
{

// Checks a copy or mip-level request at the time of the call, and leaves the work on the bytes for
// later. A request that passes is recorded and added to the command buffer as a closure, which
// runs after commit in the order of encoding. A refused one adds no work, so the caller learns of
// it from the result and not from the textures.
std::string BlitOriginText(const MTLOrigin& o)
{
    return "(" + std::to_string(o.x) + "," + std::to_string(o.y) + "," + std::to_string(o.z) + ")";
}

std::string BlitSizeText(const MTLSize& s)
{
    return "(" + std::to_string(s.width) + "," + std::to_string(s.height) + "," + std::to_string(s.depth) + ")";
}

} // namespace

MTLBlitCommandEncoder::MTLBlitCommandEncoder(std::shared_ptr<MTLCommandBuffer> commandBuffer, uint64_t objectId)
    : MTLCommandEncoder(std::move(commandBuffer), "blitEncoder#" + std::to_string(objectId))
{
}

bool MTLBlitCommandEncoder::copyFromTexture(std::shared_ptr<MTLTexture> source, NSUInteger sourceSlice, NSUInteger sourceLevel,
                                            const MTLOrigin& sourceOrigin, const MTLSize& sourceSize,
                                            std::shared_ptr<MTLTexture> destination, NSUInteger destinationSlice,
                                            NSUInteger destinationLevel, const MTLOrigin& destinationOrigin)
{
    // Built before the checks so that a refusal can quote the whole call; a null texture is
    // written as nil.
    const std::string call =
        "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:"
        "destinationOrigin: " +
        (source ? source->Describe() : std::string("nil")) + " " + std::to_string(sourceSlice) + " " +
        std::to_string(sourceLevel) + " " + BlitOriginText(sourceOrigin) + " " + BlitSizeText(sourceSize) + " " +
        (destination ? destination->Describe() : std::string("nil")) + " " + std::to_string(destinationSlice) + " " +
        std::to_string(destinationLevel) + " " + BlitOriginText(destinationOrigin);
    // An ended encoder leaves here with Record's result, before the checks and without adding
    // work.
    if (IsEnded())
        return Record(call);
    // Has to come first, since the checks below dereference both textures.
    if (source == nullptr || destination == nullptr)
        return Refuse(call, "no texture");
    if (source->sampleCount() != 1 || destination->sampleCount() != 1)
        return Refuse(call, "multisample textures cannot be copied");
    if (source->pixelFormat() != destination->pixelFormat())
        return Refuse(call, "pixel formats differ");
    // A copy does not scale, so the source size measures both boxes. For example, 16 texels wide
    // to x = 48 covers 48 to 63 and just fits a level 64 wide.
    if (!source->IsRegionInside(MTLRegion{sourceOrigin, sourceSize}, sourceLevel, sourceSlice) ||
        !destination->IsRegionInside(MTLRegion{destinationOrigin, sourceSize}, destinationLevel, destinationSlice))
        return Refuse(call, "region outside a texture");
    Record(call);
    // Captures by value: the shared pointers keep both textures alive until the work has run, and
    // the origins and sizes are copied because the caller's references may be gone by then.
    m_CommandBuffer->AddWork([=] {
        MTLTexture::CopyRegion(*source, sourceSlice, sourceLevel, sourceOrigin, sourceSize, *destination, destinationSlice,
                               destinationLevel, destinationOrigin);
    });
    return true;
}

bool MTLBlitCommandEncoder::generateMipmapsForTexture(std::shared_ptr<MTLTexture> texture)
{
    const std::string call = "generateMipmapsForTexture: " + (texture ? texture->Describe() : std::string("nil"));
    if (IsEnded())
        return Record(call);
    if (texture == nullptr)
        return Refuse(call, "no texture");
    const PixelFormatInfo* info = GetPixelFormatInfo(texture->pixelFormat());
    // A format without an info entry counts as not filterable, and so does a Uint32 one even when
    // it can be rendered to.
    const bool filterable = info != nullptr && info->colorRenderable && info->kind != PixelChannelKind::Uint32;
    if (texture->sampleCount() != 1 || !filterable)
        return Refuse(call, "the texture cannot be filtered");
    Record(call);
    // The levels are made from the bytes present when this runs, so copies encoded earlier in the
    // same buffer are included.
    m_CommandBuffer->AddWork([texture] { texture->GenerateMipmaps(); });
    return true;
}

} // namespace mtlkit
