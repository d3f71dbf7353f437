// PixelBuffer: CoreVideo pixel buffers in host memory.
#include "kits/ios/PixelBuffer.h"

namespace ioskit
{
namespace
{
// Creates image buffers in host memory and moves their pixels in and out by whole copies.
// CVPixelBufferCreate checks the request before it builds a buffer; from then on CopyBytes and
// ReplaceBytes share one mutex, so a reader gets the image before or after a replacement, not a
// mix.
constexpr uint32_t kPixelBufferMaxSide = 16384;
}

// The width is widened to size_t before the multiplication, as the constructor itself checks no
// limit.
CVPixelBuffer::CVPixelBuffer(const CVPixelBufferAttributes& attributes)
    : m_Attributes(attributes), m_Bytes(static_cast<size_t>(attributes.width) * attributes.height * 4, 0)
{
}

std::vector<uint8_t> CVPixelBuffer::CopyBytes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Bytes;
}

bool CVPixelBuffer::ReplaceBytes(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (bytes.size() != m_Bytes.size())
        return false;
    m_Bytes = bytes;
    return true;
}

CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormatType,
                             const CVPixelBufferAttributes& attributes, std::shared_ptr<CVPixelBuffer>* outBuffer)
{
    // Past this check *outBuffer is cleared first, so a refused request leaves null there.
    if (outBuffer == nullptr)
        return kCVReturnInvalidArgument;
    *outBuffer = nullptr;
    if (pixelFormatType != kCVPixelFormatType_32BGRA || attributes.pixelFormatType != pixelFormatType)
        return kCVReturnInvalidPixelFormat;
    if (width == 0 || height == 0 || width > kPixelBufferMaxSide || height > kPixelBufferMaxSide ||
        attributes.width != width || attributes.height != height)
        return kCVReturnInvalidSize;
    *outBuffer = std::make_shared<CVPixelBuffer>(attributes);
    return kCVReturnSuccess;
}

} // namespace ioskit
