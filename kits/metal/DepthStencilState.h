// DepthStencilState: depth and stencil descriptors and the immutable states made from them.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mtlkit
{

// Carries depth and stencil settings from a caller's editable descriptors into a state object that
// keeps its own copy, so editing a descriptor afterwards does not change a state already made from
// it. The defaults describe tests that pass everything and write no depth.
struct MTLStencilDescriptor
{
    MTLCompareFunction stencilCompareFunction = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPassOperation = MTLStencilOperationKeep;
    // All 32 bits set, so by default no stencil bit is masked out of the comparison.
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};

struct MTLDepthStencilDescriptor
{
    MTLCompareFunction depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    std::optional<MTLStencilDescriptor> frontFaceStencil; // none: that side does no stencil test
    std::optional<MTLStencilDescriptor> backFaceStencil;
    std::string label;
};

class MTLDepthStencilState
{
public:
    MTLDepthStencilState(const MTLDepthStencilDescriptor& descriptor, uint64_t objectId)
        : m_Descriptor(descriptor), m_ObjectId(objectId)
    {
    }

    const std::string& label() const { return m_Descriptor.label; }
    const MTLDepthStencilDescriptor& Descriptor() const { return m_Descriptor; }
    uint64_t ObjectId() const { return m_ObjectId; }
    // The name used in transcript lines; object 7 gives "depthStencil#7".
    std::string Describe() const { return "depthStencil#" + std::to_string(m_ObjectId); }

private:
    MTLDepthStencilDescriptor m_Descriptor;
    uint64_t m_ObjectId = 0;
};

} // namespace mtlkit
