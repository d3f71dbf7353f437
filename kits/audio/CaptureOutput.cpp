// CaptureOutput: frames kept in kit memory, read back or written as a 16-bit PCM WAV file.
#include "kits/audio/CaptureOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace audiokit
{
namespace
{
void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

int16_t ToPcm16(float sample)
{
    const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    return int16_t(scaled);
}
}

Result CaptureOutput::Open(const OutputFormat& format)
{
    m_Format = format;
    m_Limit = 0;
    m_Samples.clear();
    return kOk;
}

void CaptureOutput::Close()
{
    KitVector<float>().swap(m_Samples);
}

void CaptureOutput::Write(const float* frames, uint32_t frameCount)
{
    try
    {
        m_Samples.insert(m_Samples.end(), frames, frames + size_t(frameCount) * size_t(m_Format.channels));
    }
    catch (const std::bad_alloc&)
    {
        // The allocator said no: the frames are dropped, the mix and its clock go on.
    }
}

uint64_t CaptureOutput::AdvanceTo(uint64_t frameClock)
{
    const uint64_t block = m_Format.blockFrames;
    const uint64_t reach = (frameClock + block - 1) / block * block;
    m_Limit = std::max(m_Limit, reach);
    return m_Limit;
}

Result CaptureOutput::Read(uint64_t firstFrame, float* frames, uint64_t frameCount) const
{
    if (firstFrame > FrameCount() || frameCount > FrameCount() - firstFrame)
        return kErrInvalidParam;
    if (frameCount)
        std::memcpy(frames, m_Samples.data() + size_t(firstFrame) * size_t(m_Format.channels),
                    size_t(frameCount) * size_t(m_Format.channels) * sizeof(float));
    return kOk;
}

Result CaptureOutput::WriteWav(const char* path) const
{
    const uint64_t dataBytes = uint64_t(m_Samples.size()) * 2;
    if (dataBytes > 0xFFFFFFFFu - 36)
        return kErrInvalidParam;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return kErrFileBad;
    const uint16_t channels = uint16_t(m_Format.channels);
    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, uint32_t(36 + dataBytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1); // PCM
    PutLe16(header + 22, channels);
    PutLe32(header + 24, uint32_t(m_Format.rate));
    PutLe32(header + 28, uint32_t(m_Format.rate) * channels * 2);
    PutLe16(header + 32, uint16_t(channels * 2));
    PutLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, uint32_t(dataBytes));
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    uint8_t piece[4096];
    size_t used = 0;
    for (size_t i = 0; ok && i < m_Samples.size(); ++i)
    {
        PutLe16(piece + used, uint16_t(ToPcm16(m_Samples[i])));
        used += 2;
        if (used == sizeof(piece) || i + 1 == m_Samples.size())
        {
            ok = std::fwrite(piece, 1, used, file) == used;
            used = 0;
        }
    }
    ok = std::fclose(file) == 0 && ok;
    return ok ? kOk : kErrFileBad;
}
}
