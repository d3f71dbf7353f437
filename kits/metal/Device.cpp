// Device: the recording Metal device: makes queues, resources and states, and keeps the transcript of calls.
#include "kits/metal/Device.h"

#include "kits/metal/Buffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/DepthStencilState.h"
#include "kits/metal/Library.h"
#include "kits/metal/RenderPipeline.h"
#include "kits/metal/SamplerState.h"
#include "kits/metal/Texture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mtlkit
{
namespace
{

// The texture's storage in bytes, as MTLTexture lays it out; false when the count does not fit 64 bits.
bool DeviceTextureBytes(const MTLTextureDescriptor& d, uint64_t& outBytes)
{
    // Bytes of one slice over all its levels. If the images of three levels take 64, 16 and 4
    // bytes, with depth and sample count 1, this ends at 84, and a cube's six faces bring the
    // result to 504.
    uint64_t sliceBytes = 0;
    for (NSUInteger level = 0; level < d.mipmapLevelCount; ++level)
    {
        // Each level halves the size but stops at 1: a width of 5 gives 5, 2, 1. The shift needs a
        // level below the bit width of the size, so DeviceCheckTexture compares the level count
        // with the size before it calls this.
        const uint64_t image = PixelFormatBytesPerImage(d.pixelFormat, std::max<NSUInteger>(1, d.width >> level),
                                                        std::max<NSUInteger>(1, d.height >> level));
        uint64_t levelBytes = 0;
        // The builtins return true on overflow and the chain stops at the first one, so a wrapped
        // level size is not added to the sum.
        if (__builtin_mul_overflow(image, std::max<NSUInteger>(1, d.depth >> level), &levelBytes) ||
            __builtin_mul_overflow(levelBytes, uint64_t{d.sampleCount}, &levelBytes) ||
            __builtin_add_overflow(sliceBytes, levelBytes, &sliceBytes))
            return false;
    }
    const uint64_t slices = uint64_t{d.textureType == MTLTextureTypeCube ? 6u : 1u} * d.arrayLength;
    // On overflow outBytes receives the wrapped product, so it means something only when true is
    // returned.
    return !__builtin_mul_overflow(sliceBytes, slices, &outBytes);
}

// Empty when Metal would make the texture; otherwise why not.
std::string DeviceCheckTexture(const MTLTextureDescriptor& d)
{
    // The order of the checks matters: info is dereferenced further down, and the byte count is
    // taken only from sizes already known to be nonzero and within the limits.
    const PixelFormatInfo* info = GetPixelFormatInfo(d.pixelFormat);
    if (info == nullptr)
        return "pixel format " + std::to_string(d.pixelFormat) + " is not supported";
    if (d.width == 0 || d.height == 0 || d.depth == 0 || d.arrayLength == 0 || d.mipmapLevelCount == 0)
        return "a size, array length or level count is 0";
    const bool is3D = d.textureType == MTLTextureType3D;
    // A 3D texture has the smaller limit on each side: a width of 4096 passes here as 2D and is
    // refused as 3D.
    const NSUInteger limit = is3D ? kMTLMaxTextureDimension3D : kMTLMaxTextureDimension2D;
    if (d.width > limit || d.height > limit || d.depth > limit || d.arrayLength > kMTLMaxTextureArrayLength)
        return "the size exceeds the device's limits";
    switch (d.textureType)
    {
    case MTLTextureType1D:
    case MTLTextureType1DArray:
        if (d.height != 1 || d.depth != 1)
            return "a 1D texture has height and depth 1";
        break;
    case MTLTextureType2D:
    case MTLTextureType2DArray:
    case MTLTextureType2DMultisample:
        if (d.depth != 1)
            return "a 2D texture has depth 1";
        break;
    // The six faces are not counted in arrayLength, which must be 1 for a cube; DeviceTextureBytes
    // multiplies by 6 itself.
    case MTLTextureTypeCube:
        if (d.width != d.height || d.depth != 1)
            return "a cube texture is square with depth 1";
        break;
    case MTLTextureType3D:
        break;
    // Refusing other values here means the checks that follow see only the types listed above.
    default:
        return "texture type " + std::to_string(d.textureType) + " is not supported";
    }
    const bool isArray = d.textureType == MTLTextureType1DArray || d.textureType == MTLTextureType2DArray;
    if (!isArray && d.arrayLength != 1)
        return "only array textures have an array length above 1";
    if (d.textureType == MTLTextureType2DMultisample)
    {
        // One sample is refused too: a single-sample texture has to use one of the other types.
        if (d.sampleCount != 2 && d.sampleCount != 4)
            return "a multisample texture has 2 or 4 samples";
        if (d.mipmapLevelCount != 1)
            return "a multisample texture has one level";
        if (info->kind == PixelChannelKind::Compressed)
            return "a compressed format cannot be multisampled";
    }
    else if (d.sampleCount != 1)
        return "only 2D multisample textures have more than one sample";
    // An 8x4 texture has the levels 8x4, 4x2, 2x1 and 1x1, so 4 levels pass and 5 do not. Depth
    // counts only for 3D.
    if (d.mipmapLevelCount > FullMipmapLevelCount(d.width, d.height, is3D ? d.depth : 1))
        return "more levels than the size has";
    if (info->kind == PixelChannelKind::Compressed && is3D)
        return "a compressed format cannot be 3D";
    uint64_t bytes = 0;
    if (!DeviceTextureBytes(d, bytes))
        return "the byte size overflows";
    // A texture of exactly the budget passes. At 4 bytes per pixel an 8192x8192 slice takes
    // 268435456 bytes, so an array of 8 such single-level slices equals the limit and 9 exceed it.
    if (bytes > kMTLMaxTextureBytes)
        return "the texture needs " + std::to_string(bytes) + " bytes, above the device's budget of " +
               std::to_string(kMTLMaxTextureBytes);
    return {};
}

std::string DeviceDescribeTexture(const MTLTextureDescriptor& d)
{
    // Enumerators appear as their numeric values. The text is built before the descriptor is
    // checked, so refused textures are described in the transcript as well.
    return "type=" + std::to_string(d.textureType) + " " + std::to_string(d.width) + "x" + std::to_string(d.height) + "x" +
           std::to_string(d.depth) + " format=" + std::to_string(d.pixelFormat) + " levels=" + std::to_string(d.mipmapLevelCount) +
           " samples=" + std::to_string(d.sampleCount) + " array=" + std::to_string(d.arrayLength);
}

} // namespace

std::shared_ptr<MTLDevice> MTLDevice::Create(std::string name)
{
    // make_shared cannot reach the private constructor. Ownership by a shared_ptr from the start
    // is also what lets the creation methods call shared_from_this.
    return std::shared_ptr<MTLDevice>(new MTLDevice(std::move(name)));
}

MTLDevice::MTLDevice(std::string name) : m_Name(std::move(name))
{
}

bool MTLDevice::supportsTextureSampleCount(NSUInteger sampleCount) const
{
    // Agrees with DeviceCheckTexture, where 2 and 4 need the 2D multisample type and the other
    // types take 1.
    return sampleCount == 1 || sampleCount == 2 || sampleCount == 4;
}

std::shared_ptr<MTLCommandQueue> MTLDevice::newCommandQueue()
{
    auto queue = std::make_shared<MTLCommandQueue>(shared_from_this(), NextObjectId());
    m_Transcript.Append("device newCommandQueue -> " + queue->Describe());
    return queue;
}

std::shared_ptr<MTLTexture> MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    const std::string described = DeviceDescribeTexture(descriptor);
    // A refusal returns before NextObjectId is called, so it uses up no object number.
    if (std::string reason = DeviceCheckTexture(descriptor); !reason.empty())
    {
        m_Transcript.Append("device newTextureWithDescriptor: " + described + " -> nil (" + reason + ")");
        return nullptr;
    }
    auto texture = std::make_shared<MTLTexture>(shared_from_this(), descriptor, NextObjectId());
    m_Transcript.Append("device newTextureWithDescriptor: " + described + " -> " + texture->Describe());
    return texture;
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithLength(NSUInteger length, NSUInteger options)
{
    (void)options; // every buffer is shared with the CPU here
    // Exactly kMTLMaxBufferLength (268435456) is accepted.
    if (length == 0 || length > kMTLMaxBufferLength)
    {
        m_Transcript.Append("device newBufferWithLength: " + std::to_string(length) + " -> nil (length out of range)");
        return nullptr;
    }
    auto buffer = std::make_shared<MTLBuffer>(shared_from_this(), length, NextObjectId());
    m_Transcript.Append("device newBufferWithLength: " + std::to_string(length) + " -> " + buffer->Describe());
    return buffer;
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithBytes(const void* bytes, NSUInteger length, NSUInteger options)
{
    // The range check and the transcript line come from newBufferWithLength, so the transcript
    // shows that call's name.
    std::shared_ptr<MTLBuffer> buffer = newBufferWithLength(length, options);
    // A refused length leaves nothing to copy into. With null bytes the buffer is still returned,
    // only not filled here; otherwise bytes must point to at least length readable bytes.
    if (buffer != nullptr && bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

std::shared_ptr<MTLSamplerState> MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor& d)
{
    const std::string described = "min=" + std::to_string(d.minFilter) + " mag=" + std::to_string(d.magFilter) +
                                  " mip=" + std::to_string(d.mipFilter) + " anisotropy=" + std::to_string(d.maxAnisotropy) +
                                  " address=" + std::to_string(d.sAddressMode) + "," + std::to_string(d.tAddressMode) + "," +
                                  std::to_string(d.rAddressMode) + " \"" + d.label + "\"";
    // Both 1 and 16 are accepted.
    if (d.maxAnisotropy < 1 || d.maxAnisotropy > 16)
    {
        m_Transcript.Append("device newSamplerStateWithDescriptor: " + described + " -> nil (anisotropy out of range)");
        return nullptr;
    }
    auto sampler = std::make_shared<MTLSamplerState>(d, NextObjectId());
    m_Transcript.Append("device newSamplerStateWithDescriptor: " + described + " -> " + sampler->Describe());
    return sampler;
}

std::shared_ptr<MTLDepthStencilState> MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& d)
{
    // No setting is refused here, so unlike the texture, buffer and sampler calls this one has no
    // null result.
    auto state = std::make_shared<MTLDepthStencilState>(d, NextObjectId());
    m_Transcript.Append("device newDepthStencilStateWithDescriptor: compare=" + std::to_string(d.depthCompareFunction) +
                        " write=" + std::to_string(d.depthWriteEnabled ? 1 : 0) + " front=" + (d.frontFaceStencil ? "stencil" : "none") +
                        " back=" + (d.backFaceStencil ? "stencil" : "none") + " \"" + d.label + "\" -> " + state->Describe());
    return state;
}

std::shared_ptr<MTLRenderPipelineState> MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& d,
                                                                                        MTLError* outError)
{
    std::string described = "vertex=" + (d.vertexFunction ? d.vertexFunction->name() : std::string("nil")) +
                            " fragment=" + (d.fragmentFunction ? d.fragmentFunction->name() : std::string("nil"));
    // Slots without a format are left out, but the others keep their index: formats in slots 0 and
    // 2 are logged as color0 and color2.
    for (NSUInteger i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        if (d.colorAttachments[i].pixelFormat != MTLPixelFormatInvalid)
            described += " color" + std::to_string(i) + "=" + std::to_string(d.colorAttachments[i].pixelFormat);
    }
    described += " depth=" + std::to_string(d.depthAttachmentPixelFormat) + " stencil=" +
                 std::to_string(d.stencilAttachmentPixelFormat) + " samples=" + std::to_string(d.sampleCount);
    // A local error, so the reason can be logged even when the caller passes no outError.
    MTLError error;
    // The object number is taken before Create decides, so a refused pipeline leaves a gap: after
    // object 7 a failure uses 8 and the next object is 9.
    std::shared_ptr<MTLRenderPipelineState> state = MTLRenderPipelineState::Create(d, NextObjectId(), &error);
    if (state == nullptr)
    {
        // Logged before the error is moved to the caller, since the move may empty its strings.
        m_Transcript.Append("device newRenderPipelineStateWithDescriptor:error: " + described + " -> nil (" +
                            error.localizedFailureReason + ")");
        if (outError != nullptr)
            *outError = std::move(error);
        return nullptr;
    }
    m_Transcript.Append("device newRenderPipelineStateWithDescriptor:error: " + described + " -> " + state->Describe());
    return state;
}

std::shared_ptr<MTLLibrary> MTLDevice::newLibraryWithSource(std::string_view source, MTLError* outError)
{
    MTLError error;
    std::shared_ptr<MTLLibrary> library = MTLLibrary::FromSource(shared_from_this(), source, &error);
    if (library == nullptr)
    {
        m_Transcript.Append("device newLibraryWithSource:options:error: -> nil (" + error.localizedFailureReason + ")");
        if (outError != nullptr)
            *outError = std::move(error);
        return nullptr;
    }
    // Libraries get no object number; the transcript identifies one by its function names in
    // source order, such as [vs,fs].
    std::string names;
    for (const std::string& name : library->functionNames())
        names += (names.empty() ? "" : ",") + name;
    m_Transcript.Append("device newLibraryWithSource:options:error: -> library [" + names + "]");
    return library;
}

void MTLDevice::RecordDraw(MTLRecordedDraw draw)
{
    std::lock_guard<std::mutex> lock(m_DrawMutex);
    m_Draws.push_back(std::move(draw));
}

std::vector<MTLRecordedDraw> MTLDevice::RecordedDraws() const
{
    std::lock_guard<std::mutex> lock(m_DrawMutex);
    // Copied under the lock, so the caller can go through the result while more draws are
    // recorded. The buffers in it are weak references and may have expired.
    return m_Draws;
}

void MTLDevice::ClearRecordedDraws()
{
    std::lock_guard<std::mutex> lock(m_DrawMutex);
    m_Draws.clear();
}

} // namespace mtlkit
