// RenderCommandEncoder: one render pass: the attachments' loads and clears at its start, its state and draw calls in
// the transcript (nothing is rasterised), and multisample resolves at its end.
#include "kits/metal/RenderCommandEncoder.h"

#include "kits/metal/Buffer.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/DepthStencilState.h"
#include "kits/metal/Device.h"
#include "kits/metal/RenderPipeline.h"
#include "kits/metal/SamplerState.h"
#include "kits/metal/Texture.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace mtlkit
{
namespace
{

// Tells which derived descriptor type stands behind an attachment, so the clear value can be
// reached by a static_cast, and which format test applies to its texture.
enum class PassAttachmentKind
{
    Color,
    Depth,
    Stencil,
};

// One attachment in use. The descriptor points into the MTLRenderPassDescriptor it was gathered
// from, so an entry must not outlive that pass; work queued for later copies what it needs instead
// of holding one of these. The pointer has the base type, and kind says which derived type it may
// be cast to.
struct PassAttachment
{
    std::string name; // "color0", "depth", "stencil"
    PassAttachmentKind kind;
    const MTLRenderPassAttachmentDescriptor* descriptor;
};

std::string PassNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Attachments without a texture are left out, so the result is empty for a pass that draws to
// nothing. The order is fixed: colours by index, then depth, then stencil. Begin takes the first
// entry as the reference for size and sample count, and the transcript lists them in the same
// order. An unused slot leaves a gap in the names, for example color0 followed by color2.
std::vector<PassAttachment> PassAttachmentsOf(const MTLRenderPassDescriptor& pass)
{
    std::vector<PassAttachment> attachments;
    for (NSUInteger i = 0; i < kMTLRenderPassColorAttachments; ++i)
    {
        if (pass.colorAttachments[i].texture != nullptr)
            attachments.push_back({"color" + std::to_string(i), PassAttachmentKind::Color, &pass.colorAttachments[i]});
    }
    if (pass.depthAttachment.texture != nullptr)
        attachments.push_back({"depth", PassAttachmentKind::Depth, &pass.depthAttachment});
    if (pass.stencilAttachment.texture != nullptr)
        attachments.push_back({"stencil", PassAttachmentKind::Stencil, &pass.stencilAttachment});
    return attachments;
}

// Empty when the attachment is one Metal takes; otherwise why not.
std::string PassCheckAttachment(const PassAttachment& attachment)
{
    const MTLRenderPassAttachmentDescriptor& a = *attachment.descriptor;
    const MTLTexture& texture = *a.texture;
    const PixelFormatInfo* info = GetPixelFormatInfo(texture.pixelFormat());
    const std::string format = std::to_string(texture.pixelFormat());
    // An unknown format number has no info, so the null test must come before colorRenderable is
    // read.
    if (attachment.kind == PassAttachmentKind::Color && (info == nullptr || !info->colorRenderable))
        return attachment.name + " pixel format " + format + " is not colour-renderable";
    if (attachment.kind == PassAttachmentKind::Depth && !IsDepthPixelFormat(texture.pixelFormat()))
        return attachment.name + " pixel format " + format + " has no depth";
    if (attachment.kind == PassAttachmentKind::Stencil && !IsStencilPixelFormat(texture.pixelFormat()))
        return attachment.name + " pixel format " + format + " has no stencil";
    // The level test comes first, so LevelDepth is asked only about a level that exists. Slice and
    // depth plane are counted from zero, so a value equal to the count is already out of range.
    if (a.level >= texture.mipmapLevelCount() || a.slice >= texture.SliceCount() || a.depthPlane >= texture.LevelDepth(a.level))
        return attachment.name + " level, slice or depth plane is out of range";
    // Resolve fields are looked at only for this store action; with another action a leftover
    // resolve texture is ignored. Passing here is what lets PassStoreText and OnEndEncoding
    // dereference resolveTexture without a test of their own.
    if (a.storeAction == MTLStoreActionMultisampleResolve)
    {
        const MTLTexture* resolve = a.resolveTexture.get();
        if (attachment.kind != PassAttachmentKind::Color)
            return attachment.name + " cannot be resolved";
        if (texture.sampleCount() == 1)
            return attachment.name + " resolves a texture that is not multisampled";
        if (resolve == nullptr)
            return attachment.name + " resolves without a resolve texture";
        // The target must be single-sampled, of the same pixel format, and its chosen level must
        // have the size of the multisampled texture. For example, a 512 x 512 source can go into
        // level 1 of a 1024 x 1024 texture, but not into its level 0.
        if (resolve->sampleCount() != 1 || resolve->pixelFormat() != texture.pixelFormat() ||
            resolve->LevelWidth(a.resolveLevel) != texture.width() || resolve->LevelHeight(a.resolveLevel) != texture.height() ||
            a.resolveLevel >= resolve->mipmapLevelCount() || a.resolveSlice >= resolve->SliceCount())
            return attachment.name + " resolve texture does not match";
    }
    return {};
}

// The text for the load action in the transcript line. Clears also show their value, for example
// "clear(0,0,0,1)" for opaque black or "clear(1)" for depth; a load action that is neither load
// nor clear reads "dontcare".
std::string PassLoadText(const PassAttachment& attachment)
{
    const MTLRenderPassAttachmentDescriptor& a = *attachment.descriptor;
    if (a.loadAction == MTLLoadActionLoad)
        return "load";
    if (a.loadAction != MTLLoadActionClear)
        return "dontcare";
    switch (attachment.kind)
    {
    case PassAttachmentKind::Color:
    {
        // The cast is valid because PassAttachmentsOf sets the kind together with the descriptor
        // it took from the colour array; the depth and stencil casts below rest on the same
        // pairing.
        const MTLClearColor& c = static_cast<const MTLRenderPassColorAttachmentDescriptor*>(attachment.descriptor)->clearColor;
        return "clear(" + PassNumber(c.red) + "," + PassNumber(c.green) + "," + PassNumber(c.blue) + "," + PassNumber(c.alpha) + ")";
    }
    case PassAttachmentKind::Depth:
        return "clear(" + PassNumber(static_cast<const MTLRenderPassDepthAttachmentDescriptor*>(attachment.descriptor)->clearDepth) + ")";
    case PassAttachmentKind::Stencil:
        return "clear(" + std::to_string(static_cast<const MTLRenderPassStencilAttachmentDescriptor*>(attachment.descriptor)->clearStencil) + ")";
    }
    return {};
}

// Needs an attachment that PassCheckAttachment has accepted, since the resolve case dereferences
// the resolve texture.
std::string PassStoreText(const MTLRenderPassAttachmentDescriptor& a)
{
    if (a.storeAction == MTLStoreActionStore)
        return "store";
    if (a.storeAction == MTLStoreActionMultisampleResolve)
        return "resolve->" + a.resolveTexture->Describe();
    return "dontcare";
}

// Builds the tail of the transcript line. The first entry starts with a space and later ones with
// "; ", so the result can be appended straight after the encoder's name. Sizes are those of the
// chosen level, not of the whole texture.
std::string PassDescribe(const std::vector<PassAttachment>& attachments)
{
    std::string text;
    for (const PassAttachment& attachment : attachments)
    {
        const MTLRenderPassAttachmentDescriptor& a = *attachment.descriptor;
        const MTLTexture& texture = *a.texture;
        text += (text.empty() ? " " : "; ") + attachment.name + "=" + texture.Describe() +
                " format=" + std::to_string(texture.pixelFormat()) + " " + std::to_string(texture.LevelWidth(a.level)) + "x" +
                std::to_string(texture.LevelHeight(a.level)) + " samples=" + std::to_string(texture.sampleCount());
        // Written only when one of the three is not zero, so the common case of the top level of a
        // plain texture stays short.
        if (a.level != 0 || a.slice != 0 || a.depthPlane != 0)
            text += " level=" + std::to_string(a.level) + " slice=" + std::to_string(a.slice) +
                    " plane=" + std::to_string(a.depthPlane);
        text += " load=" + PassLoadText(attachment) + " store=" + PassStoreText(a);
    }
    return text;
}

// The bytes one pixel of the attachment's texture takes when cleared.
void PassClearPixel(const PassAttachment& attachment, uint8_t* outPixel)
{
    switch (attachment.kind)
    {
    case PassAttachmentKind::Color:
        // The result can be ignored because PassCheckAttachment has already refused colour formats
        // that are not renderable, and those are the ones EncodeClearColor answers with false.
        EncodeClearColor(attachment.descriptor->texture->pixelFormat(),
                         static_cast<const MTLRenderPassColorAttachmentDescriptor*>(attachment.descriptor)->clearColor, outPixel);
        break;
    case PassAttachmentKind::Depth:
    {
        // The clear depth is narrowed to a float before copying, so that the pixel holds the four
        // bytes of a 32-bit float and not part of a wider number.
        const float depth = static_cast<float>(static_cast<const MTLRenderPassDepthAttachmentDescriptor*>(attachment.descriptor)->clearDepth);
        std::memcpy(outPixel, &depth, sizeof(depth));
        break;
    }
    case PassAttachmentKind::Stencil:
        // Stencil pixels are one byte, so only the low eight bits of the clear value are kept: 255
        // stays 255 and 256 becomes 0.
        outPixel[0] = static_cast<uint8_t>(static_cast<const MTLRenderPassStencilAttachmentDescriptor*>(attachment.descriptor)->clearStencil);
        break;
    }
}

} // namespace

// Checks the whole descriptor before it touches the command buffer, so a refused pass returns null
// with outReason filled and leaves no transcript line, retained texture or queued clear behind. On
// success outReason is not written.
std::shared_ptr<MTLRenderCommandEncoder> MTLRenderCommandEncoder::Begin(std::shared_ptr<MTLCommandBuffer> commandBuffer,
                                                                        const MTLRenderPassDescriptor& descriptor,
                                                                        uint64_t objectId, std::string* outReason)
{
    const std::vector<PassAttachment> attachments = PassAttachmentsOf(descriptor);
    if (attachments.empty())
    {
        *outReason = "no attachment has a texture";
        return nullptr;
    }
    // The loop below starts with this same attachment, so its level has been checked before its
    // size is used for comparison with the others.
    const MTLRenderPassAttachmentDescriptor& first = *attachments.front().descriptor;
    for (const PassAttachment& attachment : attachments)
    {
        if (std::string reason = PassCheckAttachment(attachment); !reason.empty())
        {
            *outReason = std::move(reason);
            return nullptr;
        }
        const MTLRenderPassAttachmentDescriptor& a = *attachment.descriptor;
        // Sizes are compared at each attachment's own level, so level 1 of a 1024-wide texture
        // fits beside level 0 of a 512-wide one.
        if (a.texture->LevelWidth(a.level) != first.texture->LevelWidth(first.level) ||
            a.texture->LevelHeight(a.level) != first.texture->LevelHeight(first.level))
        {
            *outReason = "attachment sizes differ";
            return nullptr;
        }
        if (a.texture->sampleCount() != first.texture->sampleCount())
        {
            *outReason = "attachment sample counts differ";
            return nullptr;
        }
    }

    auto encoder = std::make_shared<MTLRenderCommandEncoder>(commandBuffer, descriptor, objectId);
    // Set here and not in the constructor. Since all attachments agree, the first one stands for
    // the pass: the size bounds setScissorRect, and the sample count is what CheckPipeline
    // compares with.
    encoder->m_Width = first.texture->LevelWidth(first.level);
    encoder->m_Height = first.texture->LevelHeight(first.level);
    encoder->m_SampleCount = first.texture->sampleCount();
    commandBuffer->AppendTranscript(commandBuffer->Describe() + " renderCommandEncoderWithDescriptor: -> " +
                                    encoder->Describe() + PassDescribe(attachments));

    // Clears write their value into every pixel of the attachment's level when the pass runs.
    for (const PassAttachment& attachment : attachments)
    {
        const MTLRenderPassAttachmentDescriptor& a = *attachment.descriptor;
        commandBuffer->Retain(a.texture);
        commandBuffer->Retain(a.resolveTexture);
        if (a.loadAction != MTLLoadActionClear)
            continue;
        // 16 bytes hold the largest renderable pixel, four 32-bit channels. Zeroing them first
        // leaves the unused tail defined for smaller formats.
        std::array<uint8_t, 16> pixel{};
        PassClearPixel(attachment, pixel.data());
        // Everything is captured by value, including a shared pointer to the texture, because the
        // work may run after the descriptor and this function's attachment list are gone.
        commandBuffer->AddWork([texture = a.texture, level = a.level, slice = a.slice, plane = a.depthPlane, pixel] {
            texture->FillLevel(level, slice, plane, pixel.data());
        });
    }
    return encoder;
}

// Only names the encoder, for example "renderEncoder#7" for id 7, and takes the pass. It checks
// nothing and leaves the size and sample count to Begin, so encoders have to be made through
// Begin.
MTLRenderCommandEncoder::MTLRenderCommandEncoder(std::shared_ptr<MTLCommandBuffer> commandBuffer,
                                                 const MTLRenderPassDescriptor& descriptor, uint64_t objectId)
    : MTLCommandEncoder(std::move(commandBuffer), "renderEncoder#" + std::to_string(objectId)), m_Pass(descriptor)
{
}

// The state is not compared with the pass here; that waits until a draw calls CheckPipeline.
// Setting nil is accepted and empties m_Pipeline, so a following draw is refused until another
// state is set.
bool MTLRenderCommandEncoder::setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state)
{
    if (!Record("setRenderPipelineState: " + (state ? state->Describe() : std::string("nil"))))
        return false;
    // Retain gets a copy because the pointer is still needed for m_Pipeline on the next line,
    // where it is moved.
    m_CommandBuffer->Retain(state);
    m_Pipeline = std::move(state);
    return true;
}

// The state goes into the transcript and to the command buffer's Retain, but the encoder keeps no
// member for it, and draws do not consult it.
bool MTLRenderCommandEncoder::setDepthStencilState(std::shared_ptr<MTLDepthStencilState> state)
{
    if (!Record("setDepthStencilState: " + (state ? state->Describe() : std::string("nil"))))
        return false;
    m_CommandBuffer->Retain(std::move(state));
    return true;
}

bool MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    return Record("setStencilReferenceValue: " + std::to_string(value));
}

bool MTLRenderCommandEncoder::setViewport(const MTLViewport& v)
{
    return Record("setViewport: " + PassNumber(v.originX) + " " + PassNumber(v.originY) + " " + PassNumber(v.width) + " " +
                  PassNumber(v.height) + " " + PassNumber(v.znear) + " " + PassNumber(v.zfar));
}

bool MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& r)
{
    const std::string call = "setScissorRect: " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                             std::to_string(r.width) + " " + std::to_string(r.height);
    // Written with subtractions because x + width could wrap around for huge values. Each origin
    // is tested first, so the subtraction after it cannot go below zero. On a 640-wide target, x
    // 600 with width 40 passes and width 41 is refused; an empty rectangle at x 640 passes. An
    // ended encoder skips the test and leaves the answer to Record.
    if (!IsEnded() && (r.x > m_Width || r.width > m_Width - r.x || r.y > m_Height || r.height > m_Height - r.y))
        return Refuse(call, "outside the render target");
    return Record(call);
}

bool MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    return Record("setCullMode: " + std::to_string(mode));
}

bool MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    return Record("setFrontFacingWinding: " + std::to_string(winding));
}

bool MTLRenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp)
{
    return Record("setDepthBias:slopeScale:clamp: " + PassNumber(depthBias) + " " + PassNumber(slopeScale) + " " + PassNumber(clamp));
}

bool MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    return Record("setTriangleFillMode: " + std::to_string(mode));
}

bool MTLRenderCommandEncoder::setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index)
{
    if (!SetBuffer("setVertexBuffer:offset:atIndex:", buffer, offset, index))
        return false;
    // Reached only after SetBuffer accepted the call, so the table holds no index beyond the limit
    // and no offset past the end of its buffer at binding time. RecordDraw relies on this. A nil
    // buffer is stored as a null entry, which RecordDraw skips.
    m_VertexBuffers[index] = {std::move(buffer), offset};
    return true;
}

bool MTLRenderCommandEncoder::setFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index)
{
    if (!SetBuffer("setFragmentBuffer:offset:atIndex:", buffer, offset, index))
        return false;
    m_FragmentBuffers[index] = {std::move(buffer), offset};
    return true;
}

// Hands the device a snapshot of the buffers bound at this draw, with copies of selected bytes,
// since the tables and the buffers' contents can change before anyone looks at it. Without a
// device it does nothing, and the draw still reaches the transcript through Record.
void MTLRenderCommandEncoder::RecordDraw(const std::string& call)
{
    const std::shared_ptr<MTLDevice>& device = m_CommandBuffer->device();
    if (device == nullptr)
        return;
    MTLRecordedDraw draw;
    draw.encoder = Describe();
    draw.call = call;
    auto collect = [](const auto& bound, std::vector<MTLRecordedBinding>& out, bool keepStream) {
        for (const auto& [index, binding] : bound)
        {
            if (binding.first == nullptr)
                continue;
            MTLRecordedBinding recorded{index, binding.first, binding.first->ObjectId(), binding.second, {}};
            const MTLBuffer& buffer = *binding.first;
            // Only the vertex buffer at index 1 has bytes kept, at most 1024 from its offset. With
            // a length of 1500 and an offset of 600 that is the remaining 900; with an offset of 0
            // it is 1024. An offset equal to the length gives an empty copy.
            if (keepStream && index == 1 && binding.second <= buffer.length())
            {
                const uint8_t* from = static_cast<const uint8_t*>(buffer.contents()) + binding.second;
                recorded.bytes.assign(from, from + std::min<NSUInteger>(buffer.length() - binding.second, 1024));
            }
            out.push_back(std::move(recorded));
        }
    };
    collect(m_VertexBuffers, draw.vertexBuffers, true);
    collect(m_FragmentBuffers, draw.fragmentBuffers, false);
    if (device->KeepsConstantAreas())
    {
        // Up to 4 KB from the offset (more than any stage's constants): a later frame may reuse the memory.
        auto copy = [](const auto& bound, std::vector<uint8_t>& out) {
            auto found = bound.find(0);
            if (found == bound.end() || found->second.first == nullptr)
                return;
            const MTLBuffer& buffer = *found->second.first;
            const NSUInteger offset = found->second.second;
            const auto* bytes = static_cast<const uint8_t*>(buffer.contents());
            // The end is cut at the buffer's length: with a length of 5000 and an offset of 4000,
            // 1000 bytes are copied. The start cannot lie past that end because SetBuffer refused
            // larger offsets.
            out.assign(bytes + offset, bytes + std::min<NSUInteger>(buffer.length(), offset + 4096));
        };
        copy(m_VertexBuffers, draw.vertexConstants);
        copy(m_FragmentBuffers, draw.fragmentConstants);
        if (auto found = m_VertexBuffers.find(6); found != m_VertexBuffers.end() && found->second.first != nullptr)
        {
            const MTLBuffer& buffer = *found->second.first;
            // The offset is clamped to the length, so the range is at worst empty. Up to 32 bytes
            // follow: a length of 100 with an offset of 80 gives 20.
            const NSUInteger offset = std::min<NSUInteger>(found->second.second, buffer.length());
            const auto* bytes = static_cast<const uint8_t*>(buffer.contents());
            draw.vertexIndex6Bytes.assign(bytes + offset, bytes + std::min<NSUInteger>(buffer.length(), offset + 32));
        }
    }
    device->RecordDraw(std::move(draw));
}

bool MTLRenderCommandEncoder::setVertexTexture(std::shared_ptr<MTLTexture> texture, NSUInteger index)
{
    return SetTexture("setVertexTexture:atIndex:", std::move(texture), index);
}

bool MTLRenderCommandEncoder::setFragmentTexture(std::shared_ptr<MTLTexture> texture, NSUInteger index)
{
    return SetTexture("setFragmentTexture:atIndex:", std::move(texture), index);
}

bool MTLRenderCommandEncoder::setVertexSamplerState(std::shared_ptr<MTLSamplerState> sampler, NSUInteger index)
{
    return SetSampler("setVertexSamplerState:atIndex:", std::move(sampler), index);
}

bool MTLRenderCommandEncoder::setFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, NSUInteger index)
{
    return SetSampler("setFragmentSamplerState:atIndex:", std::move(sampler), index);
}

bool MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount)
{
    const std::string call = "drawPrimitives:vertexStart:vertexCount: " + std::to_string(type) + " " +
                             std::to_string(vertexStart) + " " + std::to_string(vertexCount);
    // On an ended encoder the call goes straight to Record, so neither the draw count nor the
    // device's list of draws changes, and no pipeline mismatch is reported for it.
    if (IsEnded())
        return Record(call);
    if (std::string reason = CheckPipeline(); !reason.empty())
        return Refuse(call, reason);
    // Counted and captured only once the checks have passed; refused draws leave both untouched.
    // The vertex range itself is not compared with any buffer.
    ++m_DrawCount;
    RecordDraw(call);
    return Record(call);
}

bool MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount, MTLIndexType indexType,
                                                    std::shared_ptr<MTLBuffer> indexBuffer, NSUInteger indexBufferOffset)
{
    const std::string call = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset: " +
                             std::to_string(type) + " " + std::to_string(indexCount) + " " + std::to_string(indexType) + " " +
                             (indexBuffer ? indexBuffer->Describe() : std::string("nil")) + " " + std::to_string(indexBufferOffset);
    if (IsEnded())
        return Record(call);
    if (std::string reason = CheckPipeline(); !reason.empty())
        return Refuse(call, reason);
    // Any index type other than UInt32 is taken as 16-bit, two bytes per index.
    const NSUInteger indexBytes = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    if (indexBuffer == nullptr)
        return Refuse(call, "no index buffer");
    // The offset must be a multiple of the index size and lie within the buffer; testing that
    // first keeps the subtraction from wrapping. Dividing the remaining bytes avoids an overflow
    // that indexCount times indexBytes could have. With 100 bytes, an offset of 40 and 16-bit
    // indices, 60 / 2 = 30 indices fit and 31 are refused. The index values are not read.
    if (indexBufferOffset % indexBytes != 0 || indexBufferOffset > indexBuffer->length() ||
        indexCount > (indexBuffer->length() - indexBufferOffset) / indexBytes)
        return Refuse(call, "indices reach past the index buffer");
    m_CommandBuffer->Retain(std::move(indexBuffer));
    ++m_DrawCount;
    RecordDraw(call);
    return Record(call);
}

// Queues the resolves, after the clears that Begin queued. Depth and stencil are not visited
// because Begin refuses a resolve on them.
void MTLRenderCommandEncoder::OnEndEncoding()
{
    for (const MTLRenderPassColorAttachmentDescriptor& a : m_Pass.colorAttachments)
    {
        if (a.texture == nullptr || a.storeAction != MTLStoreActionMultisampleResolve)
            continue;
        // Holds both textures by shared pointer, so they live until the work has run. The resolve
        // texture is not null here, since PassCheckAttachment requires one for this store action.
        m_CommandBuffer->AddWork([texture = a.texture, resolve = a.resolveTexture, level = a.resolveLevel, slice = a.resolveSlice] {
            texture->ResolveInto(*resolve, level, slice);
        });
    }
}

// Shared by the vertex and fragment setters, which store the binding themselves when this returns
// true. The line is built before the buffer is moved away, so refused calls can show their
// arguments too.
bool MTLRenderCommandEncoder::SetBuffer(const char* call, std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index)
{
    const std::string line = std::string(call) + " " + (buffer ? buffer->Describe() : std::string("nil")) + " " +
                             std::to_string(offset) + " " + std::to_string(index);
    if (!IsEnded() && index >= kMTLMaxBufferArguments)
        return Refuse(line, "index out of range");
    // An offset equal to the length is accepted, and a nil buffer is not checked against any
    // offset.
    if (!IsEnded() && buffer != nullptr && offset > buffer->length())
        return Refuse(line, "offset past the buffer's end");
    if (!Record(line))
        return false;
    m_CommandBuffer->Retain(std::move(buffer));
    return true;
}

bool MTLRenderCommandEncoder::SetTexture(const char* call, std::shared_ptr<MTLTexture> texture, NSUInteger index)
{
    return BindArgument(call, std::move(texture), index, kMTLMaxTextureArguments);
}

bool MTLRenderCommandEncoder::SetSampler(const char* call, std::shared_ptr<MTLSamplerState> sampler, NSUInteger index)
{
    return BindArgument(call, std::move(sampler), index, kMTLMaxSamplerArguments);
}

// Used for textures and samplers, which differ only in their table size; the type needs a Describe
// method. The object is handed to the command buffer but not kept in a table here, so RecordDraw
// lists buffers and no textures or samplers.
template <class Object>
bool MTLRenderCommandEncoder::BindArgument(const char* call, std::shared_ptr<Object> object, NSUInteger index, NSUInteger tableSize)
{
    const std::string line = std::string(call) + " " + (object ? object->Describe() : std::string("nil")) + " " + std::to_string(index);
    if (!IsEnded() && index >= tableSize)
        return Refuse(line, "index out of range");
    if (!Record(line))
        return false;
    m_CommandBuffer->Retain(std::move(object));
    return true;
}

// Returns an empty string when the current pipeline fits the pass, otherwise the first mismatch
// found. Both draw calls run it, so a pipeline may be set at any point before the draw that needs
// it.
std::string MTLRenderCommandEncoder::CheckPipeline() const
{
    if (m_Pipeline == nullptr)
        return "no render pipeline state";
    const MTLRenderPipelineDescriptor& pipeline = m_Pipeline->Descriptor();
    for (NSUInteger i = 0; i < kMTLRenderPassColorAttachments; ++i)
    {
        const MTLTexture* texture = m_Pass.colorAttachments[i].texture.get();
        // A slot without a texture counts as format 0, so the pipeline must leave it invalid as
        // well. A pipeline that declares format 80 for color1 is refused in a pass that has only
        // color0.
        const NSUInteger passFormat = texture != nullptr ? texture->pixelFormat() : MTLPixelFormatInvalid;
        if (pipeline.colorAttachments[i].pixelFormat != passFormat)
            return "pipeline color" + std::to_string(i) + " format " + std::to_string(pipeline.colorAttachments[i].pixelFormat) +
                   " differs from the pass's " + std::to_string(passFormat);
    }
    // The value 0 equals MTLPixelFormatInvalid, so depth and stencil follow the same rule: a pass
    // without the attachment needs a pipeline that declares none.
    const NSUInteger depthFormat = m_Pass.depthAttachment.texture ? m_Pass.depthAttachment.texture->pixelFormat() : NSUInteger{0};
    const NSUInteger stencilFormat = m_Pass.stencilAttachment.texture ? m_Pass.stencilAttachment.texture->pixelFormat() : NSUInteger{0};
    if (pipeline.depthAttachmentPixelFormat != depthFormat)
        return "pipeline depth format " + std::to_string(pipeline.depthAttachmentPixelFormat) + " differs from the pass's " +
               std::to_string(depthFormat);
    if (pipeline.stencilAttachmentPixelFormat != stencilFormat)
        return "pipeline stencil format " + std::to_string(pipeline.stencilAttachmentPixelFormat) + " differs from the pass's " +
               std::to_string(stencilFormat);
    if (pipeline.sampleCount != m_SampleCount)
        return "pipeline sample count " + std::to_string(pipeline.sampleCount) + " differs from the pass's " +
               std::to_string(m_SampleCount);
    return {};
}

} // namespace mtlkit
