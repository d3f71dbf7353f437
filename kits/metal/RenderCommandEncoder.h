// RenderCommandEncoder: one render pass: the attachments' loads and clears at its start, its state and draw calls in
// the transcript (nothing is rasterised), and multisample resolves at its end.
#pragma once

#include "kits/metal/CommandEncoder.h"
#include "kits/metal/PixelFormat.h"
#include "kits/metal/RenderPass.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace mtlkit
{

class MTLBuffer;
class MTLDepthStencilState;
class MTLRenderPipelineState;
class MTLSamplerState;
class MTLTexture;

constexpr NSUInteger kMTLMaxBufferArguments = 31;
constexpr NSUInteger kMTLMaxTextureArguments = 31;
constexpr NSUInteger kMTLMaxSamplerArguments = 16;

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    // The encoder of a pass, or null with the reason when Metal would refuse the pass: no attachment with a texture,
    // a texture of the wrong kind for its attachment, a level, slice or plane it lacks, attachments of different
    // sizes or sample counts, or a multisample resolve without a matching single-sample resolve texture.
    static std::shared_ptr<MTLRenderCommandEncoder> Begin(std::shared_ptr<MTLCommandBuffer> commandBuffer,
                                                          const MTLRenderPassDescriptor& descriptor, uint64_t objectId,
                                                          std::string* outReason);

    MTLRenderCommandEncoder(std::shared_ptr<MTLCommandBuffer> commandBuffer, const MTLRenderPassDescriptor& descriptor,
                            uint64_t objectId);

    bool setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state);
    bool setDepthStencilState(std::shared_ptr<MTLDepthStencilState> state);
    bool setStencilReferenceValue(uint32_t value);
    bool setViewport(const MTLViewport& viewport);
    // Refused when the rectangle reaches outside the attachments.
    bool setScissorRect(const MTLScissorRect& rect);
    bool setCullMode(MTLCullMode mode);
    bool setFrontFacingWinding(MTLWinding winding);
    bool setDepthBias(float depthBias, float slopeScale, float clamp);
    bool setTriangleFillMode(MTLTriangleFillMode mode);
    // Buffers and textures may be null to unbind; an offset past the buffer's end or an index past the table's is
    // refused.
    bool setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index);
    bool setFragmentBuffer(std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index);
    bool setVertexTexture(std::shared_ptr<MTLTexture> texture, NSUInteger index);
    bool setFragmentTexture(std::shared_ptr<MTLTexture> texture, NSUInteger index);
    bool setVertexSamplerState(std::shared_ptr<MTLSamplerState> sampler, NSUInteger index);
    bool setFragmentSamplerState(std::shared_ptr<MTLSamplerState> sampler, NSUInteger index);
    // Draws are refused without a pipeline state, with one whose formats or sample count differ from the pass's,
    // and (indexed) when the indices reach past the index buffer.
    bool drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount);
    bool drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount, MTLIndexType indexType,
                               std::shared_ptr<MTLBuffer> indexBuffer, NSUInteger indexBufferOffset);

    // Kit side: draws recorded so far.
    NSUInteger DrawCount() const { return m_DrawCount; }

private:
    void OnEndEncoding() override;
    bool SetBuffer(const char* call, std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index);
    bool SetTexture(const char* call, std::shared_ptr<MTLTexture> texture, NSUInteger index);
    bool SetSampler(const char* call, std::shared_ptr<MTLSamplerState> sampler, NSUInteger index);
    // Binds a texture or sampler at an argument table index below tableSize; null unbinds.
    template <class Object>
    bool BindArgument(const char* call, std::shared_ptr<Object> object, NSUInteger index, NSUInteger tableSize);
    // Empty when the pipeline state fits the pass; otherwise why not.
    std::string CheckPipeline() const;

    // Records the accepted draw with what is bound.
    void RecordDraw(const std::string& call);

    MTLRenderPassDescriptor m_Pass;
    std::map<NSUInteger, std::pair<std::shared_ptr<MTLBuffer>, NSUInteger>> m_VertexBuffers;
    std::map<NSUInteger, std::pair<std::shared_ptr<MTLBuffer>, NSUInteger>> m_FragmentBuffers;
    NSUInteger m_Width = 0;       // pixels of the attachments at their levels
    NSUInteger m_Height = 0;
    NSUInteger m_SampleCount = 1;
    std::shared_ptr<MTLRenderPipelineState> m_Pipeline;
    NSUInteger m_DrawCount = 0;
};

} // namespace mtlkit
