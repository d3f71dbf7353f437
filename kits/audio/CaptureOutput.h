// CaptureOutput: the sink that mixes up to a clock its creator gives and keeps every frame, to be read back or
// written as a 16-bit PCM WAV file.
#pragma once

#include "kits/audio/KitMemory.h"
#include "kits/audio/Output.h"

namespace audiokit
{
class CaptureOutput final : public Output
{
public:
    Result Open(const OutputFormat& format) override;
    void Close() override;
    uint64_t MixLimit() override { return m_Limit; }
    Clock::time_point NextDue() override { return Clock::time_point::max(); }
    void Write(const float* frames, uint32_t frameCount) override;

    // Lets the mix reach frameClock, rounded up to whole blocks; answers the DSP clock the mix will stop at.
    uint64_t AdvanceTo(uint64_t frameClock);
    uint64_t FrameCount() const { return m_Samples.size() / size_t(m_Format.channels); }
    Result Read(uint64_t firstFrame, float* frames, uint64_t frameCount) const;
    void Clear() { m_Samples.clear(); }
    Result WriteWav(const char* path) const;

private:
    OutputFormat m_Format;
    uint64_t m_Limit = 0;
    KitVector<float> m_Samples;
};
}
