// PcmDecoder: uncompressed frames read in pieces through the source, converted to floats.
#include "kits/audio/PcmDecoder.h"
#include "kits/audio/ByteSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audiokit
{
namespace
{
// Turns fixed-size PCM frames of a ByteSource into floats, one stack buffer at a time. SetData has
// to succeed before Read or Seek, as it records where the data lies and how large a frame is. Read
// places the source from m_Frame, fetches whole frames and passes them to ConvertPcm, while Seek
// moves both the source and m_Frame. The frame position is the authority: a source found elsewhere
// is moved back to it.
constexpr size_t kPieceBytes = 8192;

int32_t Signed24(uint32_t value)
{
    // Moves the 24-bit sign to bit 31 and shifts back so that it fills the top byte: 0xFFFFFF
    // becomes 0xFFFFFF00, then -1.
    return static_cast<int32_t>(value << 8) >> 8;
}
}

int PcmLayoutBytes(PcmLayout layout)
{
    switch (layout)
    {
    case PcmLayout::Unsigned8:
    case PcmLayout::Signed8:
    case PcmLayout::Signed8Be: return 1;
    case PcmLayout::Signed16Le:
    case PcmLayout::Signed16Be: return 2;
    case PcmLayout::Signed24Le:
    case PcmLayout::Signed24Be: return 3;
    case PcmLayout::Signed32Le:
    case PcmLayout::Signed32Be:
    case PcmLayout::Float32Le: return 4;
    }
    return 1;
}

// Here count is in samples, not frames, and b must hold count times PcmLayoutBytes(layout) bytes.
// Bytes are joined one by one, so neither the alignment of b nor the host's byte order matters.
void ConvertPcm(const uint8_t* b, PcmLayout layout, size_t count, float* out)
{
    switch (layout)
    {
    case PcmLayout::Unsigned8:
        // Silence sits at 128: 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
        for (size_t i = 0; i < count; ++i)
            out[i] = float((int(b[i]) - 128) / 128.0);
        break;
    case PcmLayout::Signed8:
    case PcmLayout::Signed8Be:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(int8_t(b[i]) / 128.0);
        break;
    case PcmLayout::Signed16Le:
        // The cast to int16_t brings the sign in: bytes 00 80 make 0x8000, which is -32768 and so
        // -1.0.
        for (size_t i = 0; i < count; ++i)
            out[i] = float(int16_t(uint16_t(b[2 * i] | (b[2 * i + 1] << 8))) / 32768.0);
        break;
    case PcmLayout::Signed16Be:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(int16_t(uint16_t((b[2 * i] << 8) | b[2 * i + 1])) / 32768.0);
        break;
    case PcmLayout::Signed24Le:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = b + 3 * i;
            out[i] = float(Signed24(p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16)) / 8388608.0);
        }
        break;
    case PcmLayout::Signed24Be:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = b + 3 * i;
            out[i] = float(Signed24((uint32_t(p[0]) << 16) | (p[1] << 8) | p[2]) / 8388608.0);
        }
        break;
    case PcmLayout::Signed32Le:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = b + 4 * i;
            const uint32_t v = p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            // The division is done in double, so a 32-bit value is rounded just once, on the cast
            // to float.
            out[i] = float(int32_t(v) / 2147483648.0);
        }
        break;
    case PcmLayout::Signed32Be:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = b + 4 * i;
            const uint32_t v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (p[2] << 8) | p[3];
            out[i] = float(int32_t(v) / 2147483648.0);
        }
        break;
    case PcmLayout::Float32Le:
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t v = b[4 * i] | (b[4 * i + 1] << 8) | (uint32_t(b[4 * i + 2]) << 16) |
                               (uint32_t(b[4 * i + 3]) << 24);
            float f;
            std::memcpy(&f, &v, 4);
            // A NaN or infinity in the data would poison every sound it is mixed with.
            out[i] = std::isfinite(f) ? f : 0.0f;
        }
        break;
    }
}

bool PcmDecoder::SetData(ByteSource& source, uint64_t dataOffset, uint64_t frameCount, int channels,
                         PcmLayout layout)
{
    m_Source = &source;
    m_DataOffset = dataOffset;
    m_Frames = frameCount;
    m_Channels = channels;
    m_Layout = layout;
    m_FrameBytes = PcmLayoutBytes(layout) * channels;
    m_Frame = 0;
    // Has to come before the division below, which would otherwise divide by a zero frame size or
    // wrap the subtraction.
    if (channels <= 0 || dataOffset > source.Size())
        return false;
    // Dividing the room avoids an overflow from multiplying a huge frame count. With 1000 bytes,
    // offset 44 and 4-byte frames, 239 frames fit and 240 do not.
    return frameCount <= (source.Size() - dataOffset) / uint64_t(m_FrameBytes);
}

Result PcmDecoder::Read(float* frames, uint32_t frameCount, uint32_t* framesRead)
{
    *framesRead = 0;
    const uint64_t expected = m_DataOffset + m_Frame * uint64_t(m_FrameBytes);
    // Continuous reading skips the seek. It is needed after a read that stopped inside a frame,
    // whose odd bytes were fetched but not counted.
    if (m_Source->Tell() != expected)
    {
        const Result sought = m_Source->Seek(expected);
        if (sought != kOk)
            return sought;
    }
    uint8_t piece[kPieceBytes];
    // Whole frames only: 6-byte frames give 1365 per piece, or 8190 of the 8192 bytes.
    const uint32_t pieceFrames = uint32_t(kPieceBytes / size_t(m_FrameBytes));
    uint32_t done = 0;
    while (done < frameCount)
    {
        const uint64_t left = m_Frames - m_Frame;
        // Reached only while frames are still wanted. With 100 left, asking for 100 returns kOk,
        // and asking for 150 returns 100 with kErrFileEof.
        if (left == 0)
        {
            *framesRead = done;
            return kErrFileEof;
        }
        const uint32_t count = uint32_t(std::min<uint64_t>({frameCount - done, pieceFrames, left}));
        size_t got = 0;
        const Result read = m_Source->ReadWhole(piece, size_t(count) * size_t(m_FrameBytes), &got);
        // A failed read may still have brought frames, so the complete ones are converted and
        // counted before the result is examined.
        const uint32_t whole = uint32_t(got / size_t(m_FrameBytes));
        ConvertPcm(piece, m_Layout, size_t(whole) * size_t(m_Channels), frames + size_t(done) * size_t(m_Channels));
        done += whole;
        m_Frame += whole;
        if (read != kOk)
        {
            *framesRead = done;
            if (read == kErrFileEof)
            {
                // The data was checked against the source's size, so only a source that shrank ends early.
                m_Frames = m_Frame;
                return kErrFileEof;
            }
            return read;
        }
    }
    *framesRead = done;
    return kOk;
}

Result PcmDecoder::Seek(uint64_t frame)
{
    // The position just after the last frame is allowed; the next Read there gives no frames and
    // kErrFileEof.
    if (frame > m_Frames)
        return kErrInvalidParam;
    const Result sought = m_Source->Seek(m_DataOffset + frame * uint64_t(m_FrameBytes));
    if (sought != kOk)
        return sought;
    // Moved only once the source has followed, so a failed seek leaves the frame position as it
    // was.
    m_Frame = frame;
    return kOk;
}
}
