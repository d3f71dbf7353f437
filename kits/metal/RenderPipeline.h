// RenderPipeline: vertex descriptors, render pipeline descriptors and the immutable pipeline states made from them.
#pragma once

#include "kits/metal/PixelFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mtlkit
{

class MTLFunction;

constexpr NSUInteger kMTLMaxVertexAttributes = 31;
constexpr NSUInteger kMTLMaxVertexBuffers = 31;
constexpr NSUInteger kMTLMaxColorAttachments = 8;

struct MTLVertexAttributeDescriptor
{
    MTLVertexFormat format = MTLVertexFormatInvalid;
    NSUInteger offset = 0;      // bytes into the vertex
    NSUInteger bufferIndex = 0; // the buffer argument table entry it reads from
};

struct MTLVertexBufferLayoutDescriptor
{
    NSUInteger stride = 0; // bytes from one vertex to the next
    MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
    NSUInteger stepRate = 1;
};

struct MTLVertexDescriptor
{
    std::array<MTLVertexAttributeDescriptor, kMTLMaxVertexAttributes> attributes{};
    std::array<MTLVertexBufferLayoutDescriptor, kMTLMaxVertexBuffers> layouts{};

    static MTLVertexDescriptor vertexDescriptor() { return MTLVertexDescriptor{}; }
};

struct MTLRenderPipelineColorAttachmentDescriptor
{
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperationAdd;
    NSUInteger writeMask = MTLColorWriteMaskAll;
};

struct MTLRenderPipelineDescriptor
{
    std::string label;
    std::shared_ptr<MTLFunction> vertexFunction;
    std::shared_ptr<MTLFunction> fragmentFunction;
    std::optional<MTLVertexDescriptor> vertexDescriptor;
    std::array<MTLRenderPipelineColorAttachmentDescriptor, kMTLMaxColorAttachments> colorAttachments{};
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    NSUInteger sampleCount = 1;
};

class MTLRenderPipelineState
{
public:
    // The state of a descriptor, or null with the reason in outError when the descriptor is not one Metal would
    // build: no vertex function or one of the wrong kind, attachment formats of the wrong kind, a sample count other
    // than 1, 2 or 4, a stage input without a valid vertex format, or a per-vertex layout of stride 0.
    static std::shared_ptr<MTLRenderPipelineState> Create(const MTLRenderPipelineDescriptor& descriptor, uint64_t objectId,
                                                          MTLError* outError);

    MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor, uint64_t objectId)
        : m_Descriptor(descriptor), m_ObjectId(objectId)
    {
    }

    const std::string& label() const { return m_Descriptor.label; }
    const MTLRenderPipelineDescriptor& Descriptor() const { return m_Descriptor; }
    uint64_t ObjectId() const { return m_ObjectId; }
    std::string Describe() const;

private:
    MTLRenderPipelineDescriptor m_Descriptor;
    uint64_t m_ObjectId = 0;
};

} // namespace mtlkit
