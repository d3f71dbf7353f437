// PixelBuffer: CoreVideo pixel buffers: an image in host memory that textures of the GL and Metal texture
// caches are made from and read back into.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ioskit
{

using CVReturn = int32_t;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;
constexpr CVReturn kCVReturnInvalidSize = -6681;
constexpr CVReturn kCVReturnPixelBufferNotOpenGLCompatible = -6683;
constexpr CVReturn kCVReturnPixelBufferNotMetalCompatible = -6684;

// Four-character pixel format codes.
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241; // 'BGRA'

// The attributes a buffer is made with (the dictionary's keys the shell sets).
struct CVPixelBufferAttributes
{
    uint32_t pixelFormatType = kCVPixelFormatType_32BGRA;
    uint32_t width = 0;
    uint32_t height = 0;
    bool openGLESCompatibility = false; // "OpenGLESCompatibility"
    bool metalCompatibility = false;
    bool ioSurfaceBacked = false;       // an IOSurface properties dictionary was given
};

// Rows are tightly packed, top row first, 4 bytes per pixel in B, G, R, A order. Textures read back into the
// buffer from the flushing thread while others may read it: every access takes the buffer's lock.
class CVPixelBuffer
{
public:
    explicit CVPixelBuffer(const CVPixelBufferAttributes& attributes);

    uint32_t Width() const { return m_Attributes.width; }
    uint32_t Height() const { return m_Attributes.height; }
    uint32_t PixelFormatType() const { return m_Attributes.pixelFormatType; }
    size_t BytesPerRow() const { return static_cast<size_t>(m_Attributes.width) * 4; }
    const CVPixelBufferAttributes& Attributes() const { return m_Attributes; }

    std::vector<uint8_t> CopyBytes() const;
    // False, with nothing written, when the size differs from the buffer's.
    bool ReplaceBytes(const std::vector<uint8_t>& bytes);

private:
    CVPixelBufferAttributes m_Attributes;
    mutable std::mutex m_Mutex;
    std::vector<uint8_t> m_Bytes;
};

// CVPixelBufferCreate: a zeroed buffer. Fails for a format other than 'BGRA', an empty size or one above
// 16384 on a side, or attributes that disagree with the arguments.
CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormatType,
                             const CVPixelBufferAttributes& attributes, std::shared_ptr<CVPixelBuffer>* outBuffer);

} // namespace ioskit
