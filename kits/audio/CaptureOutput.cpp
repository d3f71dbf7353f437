// CaptureOutput: frames kept in kit memory (a ring of the latest ones when a file takes every block), read back
// or written as a 16-bit PCM WAV file.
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

// The samples as 16-bit little-endian PCM; false when the file takes fewer bytes.
bool WritePcm16(std::FILE* file, const float* samples, size_t sampleCount)
{
    uint8_t piece[4096];
    size_t used = 0;
    for (size_t i = 0; i < sampleCount; ++i)
    {
        PutLe16(piece + used, uint16_t(ToPcm16(samples[i])));
        used += 2;
        if (used == sizeof(piece) || i + 1 == sampleCount)
        {
            if (std::fwrite(piece, 1, used, file) != used)
                return false;
            used = 0;
        }
    }
    return true;
}

// The 44-byte header of a 16-bit PCM WAV file holding dataBytes of samples.
void WavHeader(uint8_t* header, int rate, int channelCount, uint32_t dataBytes)
{
    const uint16_t channels = uint16_t(channelCount);
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1); // PCM
    PutLe16(header + 22, channels);
    PutLe32(header + 24, uint32_t(rate));
    PutLe32(header + 28, uint32_t(rate) * channels * 2);
    PutLe16(header + 32, uint16_t(channels * 2));
    PutLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, dataBytes);
}

constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFu - 36;
constexpr size_t kHeaderBytes = 44;
} // namespace

CaptureOutput::~CaptureOutput()
{
    Close();
}

Result CaptureOutput::SetFile(const char* path)
{
    m_Path.clear();
    if (path == nullptr || *path == '\0')
        return kOk;
    try
    {
        m_Path.assign(path, path + std::strlen(path) + 1);
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    return kOk;
}

Result CaptureOutput::Open(const OutputFormat& format)
{
    m_Format = format;
    m_Limit = 0;
    Clear();
    m_KeptFrames = m_Path.empty() ? UINT64_MAX : kKeptFramesWithFile;
    m_FileDataBytes = 0;
    m_FileFailed = false;
    m_FileFull = false;
    if (m_Path.empty())
        return kOk;
    // A file that will not open leaves the mix running; the failure is told when the file is finished.
    m_File = std::fopen(m_Path.data(), "wb");
    uint8_t header[kHeaderBytes];
    WavHeader(header, m_Format.rate, m_Format.channels, 0);
    m_FileFailed = m_File == nullptr || std::fwrite(header, 1, sizeof(header), m_File) != sizeof(header);
    return kOk;
}

void CaptureOutput::Close()
{
    if (m_File != nullptr)
    {
        FinishFile();
        std::fclose(m_File);
        m_File = nullptr;
    }
    KitVector<float>().swap(m_Samples);
}

void CaptureOutput::Write(const float* frames, uint32_t frameCount)
{
    if (!m_Path.empty())
        WriteToFile(frames, frameCount);
    Keep(frames, frameCount);
}

void CaptureOutput::Keep(const float* frames, uint32_t frameCount)
{
    if (!m_Keeps)
    {
        m_FrameCount += frameCount;
        m_UnreadableBefore = m_FrameCount;
        return;
    }
    const size_t channels = size_t(m_Format.channels);
    try
    {
        // With a file the ring is taken whole at its first block, so the mixer thread does not grow it in steps.
        if (m_KeptFrames != UINT64_MAX && m_Samples.capacity() == 0)
            m_Samples.reserve(size_t(m_KeptFrames) * channels);
        uint32_t done = 0;
        while (done < frameCount)
        {
            const uint64_t at = (m_FrameCount + done) % m_KeptFrames;
            const uint32_t run = uint32_t(std::min<uint64_t>(frameCount - done, m_KeptFrames - at));
            const size_t end = size_t(at + run) * channels;
            if (m_Samples.size() < end)
                m_Samples.resize(end);
            std::memcpy(m_Samples.data() + size_t(at) * channels, frames + size_t(done) * channels,
                        size_t(run) * channels * sizeof(float));
            done += run;
        }
    }
    catch (const std::bad_alloc&)
    {
        // The allocator said no: the frames are not kept, the mix and its clock go on. Without a file they are not
        // counted either; with one they are in the file, and nothing before them can be read back.
        if (m_KeptFrames == UINT64_MAX)
            return;
        m_Samples.clear();
        m_UnreadableBefore = m_FrameCount + frameCount;
    }
    m_FrameCount += frameCount;
}

void CaptureOutput::WriteToFile(const float* frames, uint32_t frameCount)
{
    if (m_File == nullptr || m_FileFailed || m_FileFull)
        return;
    const size_t samples = size_t(frameCount) * size_t(m_Format.channels);
    if (m_FileDataBytes + uint64_t(samples) * 2 > kMaxWavDataBytes)
    {
        m_FileFull = true;
        return;
    }
    m_FileFailed = !WritePcm16(m_File, frames, samples);
    m_FileDataBytes += uint64_t(samples) * 2;
}

Result CaptureOutput::FinishFile()
{
    if (m_Path.empty())
        return kErrInvalidParam;
    if (m_File == nullptr || m_FileFailed)
        return kErrFileBad;
    uint8_t header[kHeaderBytes];
    WavHeader(header, m_Format.rate, m_Format.channels, uint32_t(m_FileDataBytes));
    // Only the two sizes change: the rest of the header was written when the file opened.
    const bool ok = std::fflush(m_File) == 0 && std::fseek(m_File, 4, SEEK_SET) == 0 &&
                    std::fwrite(header + 4, 1, 4, m_File) == 4 && std::fseek(m_File, 40, SEEK_SET) == 0 &&
                    std::fwrite(header + 40, 1, 4, m_File) == 4 && std::fseek(m_File, 0, SEEK_END) == 0 &&
                    std::fflush(m_File) == 0;
    if (!ok)
    {
        m_FileFailed = true;
        return kErrFileBad;
    }
    return m_FileFull ? kErrInvalidParam : kOk;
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
    if (firstFrame < OldestKeptFrame() || firstFrame > m_FrameCount || frameCount > m_FrameCount - firstFrame)
        return kErrInvalidParam;
    const size_t channels = size_t(m_Format.channels);
    uint64_t done = 0;
    while (done < frameCount)
    {
        const uint64_t at = (firstFrame + done) % m_KeptFrames;
        const uint64_t run = std::min(frameCount - done, m_KeptFrames - at);
        std::memcpy(frames + size_t(done) * channels, m_Samples.data() + size_t(at) * channels,
                    size_t(run) * channels * sizeof(float));
        done += run;
    }
    return kOk;
}

void CaptureOutput::Clear()
{
    m_Samples.clear();
    m_FrameCount = 0;
    m_UnreadableBefore = 0;
}

Result CaptureOutput::WriteWav(const char* path) const
{
    if (OldestKeptFrame() != 0)
        return kErrInvalidParam;
    const size_t sampleCount = size_t(m_FrameCount) * size_t(m_Format.channels);
    const uint64_t dataBytes = uint64_t(sampleCount) * 2;
    if (dataBytes > kMaxWavDataBytes)
        return kErrInvalidParam;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return kErrFileBad;
    uint8_t header[kHeaderBytes];
    WavHeader(header, m_Format.rate, m_Format.channels, uint32_t(dataBytes));
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
              WritePcm16(file, m_Samples.data(), sampleCount);
    ok = std::fclose(file) == 0 && ok;
    return ok ? kOk : kErrFileBad;
}
}
