// RenderPipeline: vertex descriptors, render pipeline descriptors and the immutable pipeline states made from them.
#include "kits/metal/RenderPipeline.h"

#include "kits/metal/Library.h"

namespace mtlkit
{
namespace
{

// Turns a render pipeline descriptor into an immutable pipeline state, or says in words why it
// can't. Create runs PipelineCheck first, which goes through the functions, attachment formats,
// sample count and vertex inputs in that order and returns at the first problem; an empty string
// means the descriptor passed. Create then makes the state with its own copy of the descriptor, so
// later edits to the caller's descriptor don't reach it. Describe names a state by its object id
// and, if set, its label.
std::string PipelineCheck(const MTLRenderPipelineDescriptor& descriptor)
{
    const MTLFunction* vertex = descriptor.vertexFunction.get();
    if (vertex == nullptr)
        return "No vertex function was set.";
    if (vertex->functionType() != MTLFunctionTypeVertex)
        return "Function " + vertex->name() + " is not a vertex function.";
    // A missing fragment function is accepted; its kind is checked only when one is set.
    if (descriptor.fragmentFunction != nullptr && descriptor.fragmentFunction->functionType() != MTLFunctionTypeFragment)
        return "Function " + descriptor.fragmentFunction->name() + " is not a fragment function.";
    for (NSUInteger i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        const MTLPixelFormat format = descriptor.colorAttachments[i].pixelFormat;
        const PixelFormatInfo* info = GetPixelFormatInfo(format);
        // MTLPixelFormatInvalid marks an unused slot and passes. The null test must stay ahead of
        // the colorRenderable read, as info can be null here.
        if (format != MTLPixelFormatInvalid && (info == nullptr || !info->colorRenderable))
            return "Color attachment " + std::to_string(i) + " has pixel format " + std::to_string(format) +
                   ", which is not color-renderable.";
    }
    if (descriptor.depthAttachmentPixelFormat != MTLPixelFormatInvalid && !IsDepthPixelFormat(descriptor.depthAttachmentPixelFormat))
        return "Depth attachment pixel format " + std::to_string(descriptor.depthAttachmentPixelFormat) + " has no depth.";
    if (descriptor.stencilAttachmentPixelFormat != MTLPixelFormatInvalid &&
        !IsStencilPixelFormat(descriptor.stencilAttachmentPixelFormat))
        return "Stencil attachment pixel format " + std::to_string(descriptor.stencilAttachmentPixelFormat) + " has no stencil.";
    if (descriptor.sampleCount != 1 && descriptor.sampleCount != 2 && descriptor.sampleCount != 4)
        return "Sample count " + std::to_string(descriptor.sampleCount) + " is not supported.";

    const std::vector<NSUInteger>& inputs = vertex->StageInputAttributes();
    // This return also guards the loop below: past it, having a stage input implies having a
    // vertex descriptor, so the dereferences there are valid.
    if (!inputs.empty() && !descriptor.vertexDescriptor.has_value())
        return "Function " + vertex->name() + " has stage inputs but no vertex descriptor was set.";
    // Checks just the attributes the vertex function reads. With inputs 0 and 2, a descriptor that
    // leaves attribute 1 unset still passes.
    for (NSUInteger index : inputs)
    {
        if (index >= kMTLMaxVertexAttributes)
            return "Vertex attribute " + std::to_string(index) + " is out of range.";
        const MTLVertexAttributeDescriptor& attribute = descriptor.vertexDescriptor->attributes[index];
        if (attribute.format == MTLVertexFormatInvalid)
            return "Vertex attribute " + std::to_string(index) + " of function " + vertex->name() + " has an invalid format.";
        // This bound has to hold before bufferIndex is used to index layouts below.
        if (attribute.bufferIndex >= kMTLMaxVertexBuffers)
            return "Vertex attribute " + std::to_string(index) + " reads buffer " + std::to_string(attribute.bufferIndex) +
                   ", which is out of range.";
        const MTLVertexBufferLayoutDescriptor& layout = descriptor.vertexDescriptor->layouts[attribute.bufferIndex];
        // Stride 0 is accepted for the constant step function, where the data doesn't advance from
        // vertex to vertex.
        if (layout.stepFunction != MTLVertexStepFunctionConstant && layout.stride == 0)
            return "Vertex buffer layout " + std::to_string(attribute.bufferIndex) + " has stride 0.";
    }
    return {};
}

} // namespace

std::shared_ptr<MTLRenderPipelineState> MTLRenderPipelineState::Create(const MTLRenderPipelineDescriptor& descriptor,
                                                                       uint64_t objectId, MTLError* outError)
{
    if (std::string reason = PipelineCheck(descriptor); !reason.empty())
    {
        if (outError != nullptr)
            *outError = MTLError{"Render pipeline state creation failed", std::move(reason)};
        return nullptr;
    }
    return std::make_shared<MTLRenderPipelineState>(descriptor, objectId);
}

std::string MTLRenderPipelineState::Describe() const
{
    std::string text = "pipeline#" + std::to_string(m_ObjectId);
    if (!m_Descriptor.label.empty())
        text += " \"" + m_Descriptor.label + "\"";
    return text;
}

} // namespace mtlkit
