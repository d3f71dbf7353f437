// NoSoundOutput: mixes at the real clock's pace, a few buffers ahead, and drops the frames.
#include "kits/audio/KitMemory.h"
#include "kits/audio/Output.h"

#include <chrono>

namespace audiokit
{
namespace
{
class NoSoundOutput final : public Output
{
public:
    Result Open(const OutputFormat& format) override
    {
        m_Format = format;
        m_Start = Clock::now();
        return kOk;
    }

    void Close() override {}

    uint64_t MixLimit() override
    {
        return m_Format.startClock + FramesAt(Clock::now()) + uint64_t(m_Format.numBuffers) * m_Format.blockFrames;
    }

    Clock::time_point NextDue() override
    {
        // The limit grows by a block every block's length of real time.
        const uint64_t frames = FramesAt(Clock::now()) + m_Format.blockFrames;
        const auto offset = std::chrono::duration<double>(double(frames) / double(m_Format.rate));
        return m_Start + std::chrono::duration_cast<Clock::duration>(offset);
    }

    void Write(const float*, uint32_t) override {}

private:
    uint64_t FramesAt(Clock::time_point now) const
    {
        const double seconds = std::chrono::duration<double>(now - m_Start).count();
        return seconds > 0.0 ? uint64_t(seconds * double(m_Format.rate)) : 0;
    }

    OutputFormat m_Format;
    Clock::time_point m_Start;
};
}

Output* NewNoSoundOutput()
{
    return KitNew<NoSoundOutput>(kMemoryNormal);
}

void DeleteOutput(Output* output)
{
    KitDelete(output, kMemoryNormal);
}
}
