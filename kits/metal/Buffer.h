// Buffer: a Metal buffer: bytes the CPU writes through contents and the device reads.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mtlkit
{

class MTLDevice;

// The bytes are zeroed at creation and aligned to 256 bytes, as buffer offsets for constants need.
class MTLBuffer
{
public:
    MTLBuffer(std::shared_ptr<MTLDevice> device, NSUInteger length, uint64_t objectId);
    ~MTLBuffer();
    MTLBuffer(const MTLBuffer&) = delete;
    MTLBuffer& operator=(const MTLBuffer&) = delete;

    const std::shared_ptr<MTLDevice>& device() const { return m_Device; }
    NSUInteger length() const { return m_Length; }
    void* contents() const { return m_Bytes; }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }

    uint64_t ObjectId() const { return m_ObjectId; }
    std::string Describe() const; // buffer#N and the label, for transcripts

private:
    std::shared_ptr<MTLDevice> m_Device;
    NSUInteger m_Length = 0;
    uint64_t m_ObjectId = 0;
    std::string m_Label;
    void* m_Bytes = nullptr;
};

} // namespace mtlkit
