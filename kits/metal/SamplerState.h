// SamplerState: sampler descriptors and the immutable sampler states made from them.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <cstdint>
#include <string>

namespace mtlkit
{

// Holds the settings of a sampler and the state object made from them. MTLSamplerState copies the
// descriptor when it is constructed and hands it out by const reference only, so a state keeps its
// settings even if the caller changes the descriptor afterwards.
struct MTLSamplerDescriptor
{
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    NSUInteger maxAnisotropy = 1; // 1 to 16
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddressMode = MTLSamplerAddressModeClampToEdge;
    std::string label;
};

class MTLSamplerState
{
public:
    MTLSamplerState(const MTLSamplerDescriptor& descriptor, uint64_t objectId) : m_Descriptor(descriptor), m_ObjectId(objectId) {}

    const std::string& label() const { return m_Descriptor.label; }
    const MTLSamplerDescriptor& Descriptor() const { return m_Descriptor; }
    uint64_t ObjectId() const { return m_ObjectId; }
    // Gives "sampler#7" for object id 7; the label is left out even when set.
    std::string Describe() const { return "sampler#" + std::to_string(m_ObjectId); }

private:
    MTLSamplerDescriptor m_Descriptor;
    uint64_t m_ObjectId = 0;
};

} // namespace mtlkit
