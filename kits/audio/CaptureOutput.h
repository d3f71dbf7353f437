// CaptureOutput: the sink that mixes up to a clock its creator gives; it keeps the frames to be read back or
// written as a 16-bit PCM WAV file, or writes that file as it mixes and keeps only the latest frames.
#pragma once

#include <algorithm>
#include <cstdio>

#include "kits/audio/KitMemory.h"
#include "kits/audio/Output.h"

namespace audiokit
{
class CaptureOutput final : public Output
{
public:
    // With a file, the frames kept for reading back: about 12 seconds at 44100 Hz.
    static constexpr uint64_t kKeptFramesWithFile = uint64_t(1) << 19;

    ~CaptureOutput() override;
    // Before Open: the WAV file every mixed block goes to from then on (null: none, every frame is kept).
    Result SetFile(const char* path);
    // Before Open: false keeps no frame at all, so the sink only paces the mix by its clock (nothing to read back).
    void SetKeepsFrames(bool keeps) { m_Keeps = keeps; }
    Result Open(const OutputFormat& format) override;
    void Close() override;
    uint64_t MixLimit() override { return m_Limit; }
    Clock::time_point NextDue() override { return Clock::time_point::max(); }
    void Write(const float* frames, uint32_t frameCount) override;

    // Lets the mix reach frameClock, rounded up to whole blocks; answers the DSP clock the mix will stop at.
    uint64_t AdvanceTo(uint64_t frameClock);
    // Frames mixed since Open or the last Clear; with a file only the latest kKeptFramesWithFile can be read.
    uint64_t FrameCount() const { return m_FrameCount; }
    Result Read(uint64_t firstFrame, float* frames, uint64_t frameCount) const;
    void Clear();
    // The kept frames as a WAV file; refused once frames were let go.
    Result WriteWav(const char* path) const;
    // Brings the file's header up to the frames written and flushes it: kErrFileBad when the file could not be
    // opened or written, kErrInvalidParam once it reached the WAV size limit (the frames past it are not in it).
    Result FinishFile();

private:
    uint64_t OldestKeptFrame() const
    {
        return std::max(m_FrameCount > m_KeptFrames ? m_FrameCount - m_KeptFrames : 0, m_UnreadableBefore);
    }
    void Keep(const float* frames, uint32_t frameCount);
    void WriteToFile(const float* frames, uint32_t frameCount);

    OutputFormat m_Format;
    uint64_t m_Limit = 0;
    uint64_t m_FrameCount = 0;
    uint64_t m_KeptFrames = UINT64_MAX;  // a ring of this many frames with a file; without one, all
    uint64_t m_UnreadableBefore = 0;     // with a file: frames before this were not kept
    KitVector<float> m_Samples;          // interleaved; frame n at (n % m_KeptFrames)
    KitVector<char> m_Path;              // with its terminator; empty without a file
    std::FILE* m_File = nullptr;
    uint64_t m_FileDataBytes = 0;
    bool m_FileFailed = false;
    bool m_FileFull = false;
    bool m_Keeps = true;
};
}
