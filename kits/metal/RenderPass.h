// RenderPass: the render pass descriptor: which textures a pass draws into, and how each is loaded and stored.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mtlkit
{

class MTLTexture;

struct MTLRenderPassAttachmentDescriptor
{
    std::shared_ptr<MTLTexture> texture;
    NSUInteger level = 0;
    NSUInteger slice = 0;      // array slice or cube face
    NSUInteger depthPlane = 0; // of a 3D texture
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    std::shared_ptr<MTLTexture> resolveTexture; // single-sample target of a multisample resolve
    NSUInteger resolveLevel = 0;
    NSUInteger resolveSlice = 0;
};

struct MTLRenderPassColorAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    MTLRenderPassColorAttachmentDescriptor() { storeAction = MTLStoreActionStore; }
    MTLClearColor clearColor = {0.0, 0.0, 0.0, 1.0};
};

struct MTLRenderPassDepthAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    double clearDepth = 1.0;
};

struct MTLRenderPassStencilAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    uint32_t clearStencil = 0;
};

constexpr NSUInteger kMTLRenderPassColorAttachments = 8;

struct MTLRenderPassDescriptor
{
    std::array<MTLRenderPassColorAttachmentDescriptor, kMTLRenderPassColorAttachments> colorAttachments{};
    MTLRenderPassDepthAttachmentDescriptor depthAttachment;
    MTLRenderPassStencilAttachmentDescriptor stencilAttachment;

    static MTLRenderPassDescriptor renderPassDescriptor() { return MTLRenderPassDescriptor{}; }
};

} // namespace mtlkit
