// Buffer: a Metal buffer: bytes the CPU writes through contents and the device reads.
#include "kits/metal/Buffer.h"

#include <cstring>
#include <new>

namespace mtlkit
{
namespace
{
constexpr std::align_val_t kBufferAlignment{256};
}

MTLBuffer::MTLBuffer(std::shared_ptr<MTLDevice> device, NSUInteger length, uint64_t objectId)
    : m_Device(std::move(device)), m_Length(length), m_ObjectId(objectId)
{
    m_Bytes = ::operator new(length, kBufferAlignment);
    std::memset(m_Bytes, 0, length);
}

MTLBuffer::~MTLBuffer()
{
    ::operator delete(m_Bytes, kBufferAlignment);
}

std::string MTLBuffer::Describe() const
{
    std::string text = "buffer#" + std::to_string(m_ObjectId);
    if (!m_Label.empty())
        text += " \"" + m_Label + "\"";
    return text;
}

} // namespace mtlkit
