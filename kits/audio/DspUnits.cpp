// DspUnits: the built-in units' parameter tables and processing; the formulas are those of DSP.h.
#include "kits/audio/DspUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audiokit
{
namespace
{
// Holds the parameter ranges of the built-in effects and runs each effect in place on interleaved
// float blocks. A unit starts with its table defaults and no processor; RunUnit makes the
// processor on the first block it handles, when the rate and channel count are known, and makes a
// new one when either changes. Processors keep only signal history and read the parameters afresh
// for each block, so a new value takes effect at the next block without clearing an echo or a
// tail. The delaying effects share one ring class, whose reads must come before the frame's write.
constexpr double kPi = 3.14159265358979323846;

struct ParameterInfo
{
    float minimum;
    float maximum;
    float initial;
};

// The position of a row in params is the parameter's public index, so rows cannot be reordered;
// count marks where the valid rows end.
struct UnitInfo
{
    int type;
    int count;
    ParameterInfo params[kMaxDspParameters];
};

const UnitInfo kUnits[] = {
    {kDspTypeLowPass, 2, {{10.0f, 22000.0f, 5000.0f}, {1.0f, 10.0f, 1.0f}}},
    {kDspTypeHighPass, 2, {{10.0f, 22000.0f, 5000.0f}, {1.0f, 10.0f, 1.0f}}},
    {kDspTypeEcho,
     5,
     {{10.0f, 5000.0f, 500.0f}, {0.0f, 1.0f, 0.5f}, {0.0f, 16.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}}},
    {kDspTypeDistortion, 1, {{0.0f, 1.0f, 0.5f}}},
    {kDspTypeChorus,
     8,
     {{0.0f, 1.0f, 0.5f},
      {0.0f, 1.0f, 0.5f},
      {0.0f, 1.0f, 0.5f},
      {0.0f, 1.0f, 0.5f},
      {0.1f, 100.0f, 40.0f},
      {0.0f, 20.0f, 0.8f},
      {0.0f, 1.0f, 0.03f},
      {0.0f, 1.0f, 0.0f}}},
    {kDspTypeReverb,
     14,
     {{-10000.0f, 0.0f, 0.0f},
      {-10000.0f, 0.0f, -10000.0f},
      {-10000.0f, 0.0f, 0.0f},
      {0.1f, 20.0f, 1.0f},
      {0.1f, 2.0f, 0.5f},
      {-10000.0f, 1000.0f, -10000.0f},
      {0.0f, 0.3f, 0.02f},
      {-10000.0f, 2000.0f, 0.0f},
      {0.0f, 0.1f, 0.04f},
      {0.0f, 100.0f, 100.0f},
      {0.0f, 100.0f, 100.0f},
      {20.0f, 20000.0f, 5000.0f},
      {-10000.0f, 0.0f, 0.0f},
      {20.0f, 10000.0f, 250.0f}}},
};

// Answers null for a type outside the table, which includes 0, the type of a custom unit.
const UnitInfo* FindUnit(int type)
{
    for (const UnitInfo& info : kUnits)
        if (info.type == type)
            return &info;
    return nullptr;
}

// Gain of a level in millibels; -10000 and below is silence.
double MillibelGain(double level)
{
    // The cut makes the lowest level exact silence, where the formula alone would leave 0.00001.
    // Otherwise 0 mB gives 1 and -2000 mB gives 0.1.
    return level <= -10000.0 ? 0.0 : std::pow(10.0, level / 2000.0);
}

// A per-channel ring of samples: Write one frame a step, Read at a delay of d frames (d >= 1 reads the past).
class Ring
{
public:
    bool Allocate(size_t frames)
    {
        m_Frames = frames;
        m_Cursor = 0;
        if (!m_Data.Allocate(frames, kMemoryDspBuffer))
            return false;
        // Cleared so that reads reaching back before the first write give silence.
        std::memset(m_Data.Data(), 0, frames * sizeof(float));
        return true;
    }
    bool Ready() const { return m_Frames > 0 && m_Data.Data(); }
    size_t Frames() const { return m_Frames; }
    float Read(size_t delay) const
    {
        // The cursor is the next slot to write, so the frame d writes old sits d slots behind it:
        // with 5 frames, cursor 1 and delay 3, slot 3. A delay of 0 lands on the oldest frame, not
        // the newest, and one longer than the ring wraps to a shorter delay, so users size the
        // ring for their longest delay.
        return m_Data.Data()[(m_Cursor + m_Frames - (delay % m_Frames)) % m_Frames];
    }
    // Linear interpolation between whole delays.
    float ReadFraction(double delay) const
    {
        // A delay of 2.25 mixes three quarters of Read(2) with one quarter of Read(3). The ring
        // must therefore hold one frame more than the whole part of the delay.
        const size_t whole = size_t(delay);
        const float fraction = float(delay - double(whole));
        const float a = Read(whole);
        const float b = Read(whole + 1);
        return a + (b - a) * fraction;
    }
    // Writes the frame at the cursor, which then moves on: Read(1) is that frame.
    void Write(float value)
    {
        m_Data.Data()[m_Cursor] = value;
        m_Cursor = (m_Cursor + 1) % m_Frames;
    }

private:
    FloatBuffer m_Data;
    size_t m_Frames = 0;
    size_t m_Cursor = 0;
};

// Keeps the last two inputs and outputs of each channel in double precision and works out the
// coefficients once per block.
class Biquad final : public UnitProcessor
{
public:
    Biquad(bool highPass, int channels) : m_HighPass(highPass), m_Channels(std::min(channels, kMaxChannels)) {}
    void Process(float* samples, unsigned int frames, int channels, int rate, const float* params) override
    {
        // At half the rate or above, sin w is no longer positive and the filter would stop being
        // stable. At 44100 Hz a cutoff of 22000 is held at 21609.
        const double cutoff = std::min(double(params[0]), 0.49 * double(rate));
        const double q = params[1];
        const double w = 2.0 * kPi * cutoff / double(rate);
        const double cosw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        const double b0 = m_HighPass ? (1.0 + cosw) / 2.0 : (1.0 - cosw) / 2.0;
        const double b1 = m_HighPass ? -(1.0 + cosw) : 1.0 - cosw;
        const double b2 = b0;
        const double a0 = 1.0 + alpha;
        const double a1 = -2.0 * cosw;
        const double a2 = 1.0 - alpha;
        // Channels beyond the kept state pass through unfiltered; the sample index still steps by
        // the full channel count.
        const int used = std::min(channels, m_Channels);
        for (unsigned int f = 0; f < frames; ++f)
            for (int c = 0; c < used; ++c)
            {
                State& s = m_State[c];
                float& sample = samples[size_t(f) * size_t(channels) + size_t(c)];
                const double x = sample;
                const double y = (b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2) / a0;
                // The older value moves first; the other order would lose x[n-1] before it becomes
                // x[n-2].
                s.x2 = s.x1;
                s.x1 = x;
                s.y2 = s.y1;
                s.y1 = y;
                sample = float(y);
            }
    }

private:
    static constexpr int kMaxChannels = 16;
    struct State
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };
    bool m_HighPass;
    int m_Channels;
    State m_State[kMaxChannels];
};

// Per-channel delay lines for the units that delay.
class DelayLines
{
public:
    // Stops at the first ring that cannot be allocated; the owner then leaves its ready flag
    // false, and its Process returns with the samples untouched.
    bool Allocate(int channels, size_t frames)
    {
        m_Count = std::min(channels, kMaxChannels);
        for (int c = 0; c < m_Count; ++c)
            if (!m_Lines[c].Allocate(frames))
                return false;
        return true;
    }
    int Count() const { return m_Count; }
    Ring& operator[](int c) { return m_Lines[c]; }

private:
    static constexpr int kMaxChannels = 16;
    Ring m_Lines[kMaxChannels];
    int m_Count = 0;
};

class Echo final : public UnitProcessor
{
public:
    // Room for the longest delay, 5000 ms, at this rate: 240002 frames per channel at 48000 Hz.
    Echo(int channels, int rate) { m_Ready = m_Lines.Allocate(channels, size_t(5.0 * rate) + 2); }
    void Process(float* samples, unsigned int frames, int channels, int rate, const float* params) override
    {
        if (!m_Ready)
            return;
        // At least one frame, since Read(0) would return the oldest frame in the ring. 500 ms at
        // 48000 Hz gives 24000.
        const size_t delay = std::max<size_t>(1, size_t(std::lround(double(params[0]) * rate / 1000.0)));
        const float decay = params[1];
        const float dry = params[3];
        const float wet = params[4];
        const int used = std::min(channels, m_Lines.Count());
        for (unsigned int f = 0; f < frames; ++f)
            for (int c = 0; c < used; ++c)
            {
                float& sample = samples[size_t(f) * size_t(channels) + size_t(c)];
                // The line holds x + decay e; its value D frames back is e now. Read(d) sees the frame written d
                // writes ago, so D back is Read(D) before this frame's write.
                const float echo = m_Lines[c].Read(delay);
                // Written before sample is overwritten, because the line needs the dry input. With
                // decay 0.5 an impulse of 1 comes back as 1 after one delay and 0.5 after two.
                m_Lines[c].Write(sample + decay * echo);
                sample = dry * sample + wet * echo;
            }
    }

private:
    DelayLines m_Lines;
    bool m_Ready = false;
};

class Distortion final : public UnitProcessor
{
public:
    void Process(float* samples, unsigned int frames, int channels, int, const float* params) override
    {
        const double level = std::min(double(params[0]), 0.999);
        // The 0.999 limit keeps the divisor above zero. Level 0.5 gives k = 2, which turns 0.5
        // into 0.75 and leaves 1 at 1.
        const double k = 2.0 * level / (1.0 - level);
        const size_t count = size_t(frames) * size_t(channels);
        for (size_t i = 0; i < count; ++i)
        {
            const double x = samples[i];
            samples[i] = float((1.0 + k) * x / (1.0 + k * std::fabs(x)));
        }
    }
};

class Chorus final : public UnitProcessor
{
public:
    // The longest delay of 100 ms doubles at full depth, hence 0.2 s; the spare frames cover the
    // second read of the interpolation.
    Chorus(int channels, int rate) { m_Ready = m_Lines.Allocate(channels, size_t(0.2 * rate) + 4); }
    void Process(float* samples, unsigned int frames, int channels, int rate, const float* params) override
    {
        if (!m_Ready)
            return;
        const float dry = params[0];
        const float wet[3] = {params[1], params[2], params[3]};
        const double base = double(params[4]) * rate / 1000.0;
        const double phaseStep = 2.0 * kPi * double(params[5]) / double(rate);
        const double depth = params[6];
        const float feedback = params[7];
        const int used = std::min(channels, m_Lines.Count());
        for (unsigned int f = 0; f < frames; ++f)
        {
            double delays[3];
            // Worked out once per frame, so all channels sweep together. The floor of 1 keeps a
            // deep sweep or a short delay from reaching Read(0), the oldest frame.
            for (int i = 0; i < 3; ++i)
                delays[i] = std::max(1.0, base * (1.0 + depth * std::sin(m_Phase + 2.0 * kPi * i / 3.0)));
            for (int c = 0; c < used; ++c)
            {
                float& sample = samples[size_t(f) * size_t(channels) + size_t(c)];
                float taps[3];
                for (int i = 0; i < 3; ++i)
                    taps[i] = m_Lines[c].ReadFraction(delays[i]);
                m_Lines[c].Write(sample + feedback * (taps[0] + taps[1] + taps[2]) / 3.0f);
                sample = dry * sample + wet[0] * taps[0] + wet[1] * taps[1] + wet[2] * taps[2];
            }
            // Wrapped at a full turn so the phase stays small and keeps its precision over long
            // play.
            m_Phase = std::fmod(m_Phase + phaseStep, 2.0 * kPi);
        }
    }

private:
    DelayLines m_Lines;
    double m_Phase = 0.0;
    bool m_Ready = false;
};

// Shapes the input's bands, sends it through one pre-delay line that feeds both the early tap and
// the tail, then runs the tail through parallel combs and two all-pass stages in series. Each
// channel has its own lines and filter state, so channels do not mix.
class ReverbUnit final : public UnitProcessor
{
public:
    ReverbUnit(int channels, int rate)
    {
        m_Channels = std::min(channels, kMaxChannels);
        const double scale = double(rate) / 44100.0;
        // Holds the two longest delays added together, 0.3 s and 0.1 s. The loops below stop as
        // soon as one allocation fails.
        m_Ready = m_Pre.Allocate(m_Channels, size_t(0.4 * rate) + 2);
        for (int k = 0; k < 4 && m_Ready; ++k)
            m_Ready = m_Combs[k].Allocate(m_Channels, size_t(kCombLengths[k] * scale) + 2);
        for (int k = 0; k < 2 && m_Ready; ++k)
            m_Ready = m_Allpasses[k].Allocate(m_Channels, size_t(kAllpassLengths[k] * scale) + 1);
    }
    void Process(float* samples, unsigned int frames, int channels, int rate, const float* params) override
    {
        if (!m_Ready)
            return;
        const double dry = MillibelGain(params[0]);
        const double room = MillibelGain(params[1]);
        const double roomHF = MillibelGain(params[2]);
        const double decayTime = params[3];
        const double hfRatio = params[4];
        const double reflections = MillibelGain(params[5]);
        const size_t reflectionsDelay = size_t(std::lround(double(params[6]) * rate));
        const double reverb = MillibelGain(params[7]);
        const size_t tailDelay = reflectionsDelay + size_t(std::lround(double(params[8]) * rate));
        // Stays within 0..0.6; an all-pass gain below 1 is what keeps its feedback loop stable.
        const double diffusion = 0.6 * double(params[9]) / 100.0;
        const double densityScale = (0.5 + double(params[10]) / 200.0) * double(rate) / 44100.0;
        // Pole of a one-pole low-pass at the reference frequency: 5000 Hz at 44100 Hz gives about
        // 0.49.
        const double hfPole = std::exp(-2.0 * kPi * double(params[11]) / double(rate));
        const double roomLF = MillibelGain(params[12]);
        const double lfPole = std::exp(-2.0 * kPi * double(params[13]) / double(rate));
        // Comb damping: none at a ratio of 1 or more; towards the HF pole as the ratio falls.
        const double damping = hfRatio >= 1.0 ? 0.0 : hfPole * (1.0 - hfRatio);

        size_t lengths[4];
        double feedback[4];
        for (int k = 0; k < 4; ++k)
        {
            // The combs were allocated for full density, so a lower density only shortens the read
            // distance: at 44100 Hz the first comb goes from 1116 frames down to 558 at density 0.
            lengths[k] = std::max<size_t>(1, std::min(size_t(kCombLengths[k] * densityScale),
                                                      m_Combs[k][0].Frames() - 1));
            // Longer combs lose more per pass, so all four fade at the same pace. For 1116 frames,
            // 1 s and 44100 Hz it is about 0.84, and some 39.5 passes in that second make 60 dB.
            feedback[k] = std::pow(10.0, -3.0 * double(lengths[k]) / (decayTime * double(rate)));
        }
        const int used = std::min(channels, m_Channels);
        for (unsigned int f = 0; f < frames; ++f)
            for (int c = 0; c < used; ++c)
            {
                float& sample = samples[size_t(f) * size_t(channels) + size_t(c)];
                const double x = sample;
                ChannelState& s = m_State[c];
                // Shape the wet input's bands: high band by room HF, low band by room LF.
                s.hf = (1.0 - hfPole) * x + hfPole * s.hf;
                const double shaped = s.hf + roomHF * (x - s.hf);
                s.lf = (1.0 - lfPole) * shaped + lfPole * s.lf;
                const double w = roomLF * s.lf + (shaped - s.lf);

                // This frame is not in the line yet, so a delay of zero takes w directly; Read(0)
                // would give the oldest frame.
                const double early = reflectionsDelay == 0 ? w : m_Pre[c].Read(reflectionsDelay);
                const double tailIn = tailDelay == 0 ? w : m_Pre[c].Read(tailDelay);
                m_Pre[c].Write(float(w));
                double tail = 0.0;
                for (int k = 0; k < 4; ++k)
                {
                    const double out = m_Combs[k][c].Read(lengths[k]);
                    // The low-pass sits in the feedback path only: the sum below takes the
                    // undamped comb output, and high frequencies fade a little more with each
                    // pass.
                    s.damp[k] = out * (1.0 - damping) + s.damp[k] * damping;
                    m_Combs[k][c].Write(float(tailIn + feedback[k] * s.damp[k]));
                    tail += out;
                }
                tail *= 0.25;
                for (int k = 0; k < 2; ++k)
                {
                    const size_t length = std::max<size_t>(1, m_Allpasses[k][c].Frames() - 1);
                    const double delayed = m_Allpasses[k][c].Read(length);
                    // Passes all frequencies at equal level and only spreads them in time. At gain
                    // 0.6 an impulse of 1 gives -0.6 now, stores 0.64, and returns that 0.64 one
                    // length later.
                    const double out = -diffusion * tail + delayed;
                    m_Allpasses[k][c].Write(float(tail + diffusion * out));
                    tail = out;
                }
                sample = float(dry * x + room * (reflections * early + reverb * tail));
            }
    }

private:
    static constexpr int kMaxChannels = 8;
    static constexpr double kCombLengths[4] = {1116.0, 1188.0, 1277.0, 1356.0};
    static constexpr double kAllpassLengths[2] = {225.0, 341.0};
    struct ChannelState
    {
        double hf = 0.0;
        double lf = 0.0;
        double damp[4] = {};
    };
    int m_Channels = 0;
    DelayLines m_Pre;
    DelayLines m_Combs[4];
    DelayLines m_Allpasses[2];
    ChannelState m_State[kMaxChannels];
    bool m_Ready = false;
};

// Answers null for a type without a processor and when memory runs out; RunUnit then leaves the
// block as it is.
UnitProcessor* MakeProcessor(int type, int channels, int rate)
{
    switch (type)
    {
    case kDspTypeLowPass:
        return KitNew<Biquad>(kMemoryDspBuffer, false, channels);
    case kDspTypeHighPass:
        return KitNew<Biquad>(kMemoryDspBuffer, true, channels);
    case kDspTypeEcho:
        return KitNew<Echo>(kMemoryDspBuffer, channels, rate);
    case kDspTypeDistortion:
        return KitNew<Distortion>(kMemoryDspBuffer);
    case kDspTypeChorus:
        return KitNew<Chorus>(kMemoryDspBuffer, channels, rate);
    case kDspTypeReverb:
        return KitNew<ReverbUnit>(kMemoryDspBuffer, channels, rate);
    default:
        return nullptr;
    }
}
}

// Unlike ParameterInRange, which refuses a value, this pulls each one into the unit's range. The
// unit must be a reverb, as the values go in by that type's parameter order. The dry level is set
// to silence, so the unit puts out the wet signal alone.
void ApplyReverbProperties(DspUnit& unit, const ReverbProperties& p)
{
    const UnitInfo* info = FindUnit(kDspTypeReverb);
    const float values[14] = {-10000.0f,         float(p.room),        float(p.roomHF),  p.decayTime,
                              p.decayHFRatio,    float(p.reflections), p.reflectionsDelay, float(p.reverb),
                              p.reverbDelay,     p.diffusion,          p.density,        p.hfReference,
                              float(p.roomLF),   p.lfReference};
    for (int i = 0; i < 14; ++i)
    {
        const ParameterInfo& range = info->params[i];
        // Checked before the clamp, which would let a NaN through.
        const float value = std::isfinite(values[i]) ? values[i] : range.initial;
        unit.params[i] = std::clamp(value, range.minimum, range.maximum);
    }
}

// With minimum 10 and maximum 50, a distance of 20 weighs 0.75. When the two limits are equal one
// of the early answers is taken, so the division never meets zero.
float ReverbWeight(float distance, float minDistance, float maxDistance)
{
    if (distance <= minDistance)
        return 1.0f;
    if (distance >= maxDistance)
        return 0.0f;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

// Both ends of a range are allowed. A custom unit has no table entry, so any index answers false
// for it.
bool ParameterInRange(int type, int index, float value)
{
    const UnitInfo* info = FindUnit(type);
    if (!info || index < 0 || index >= info->count || !std::isfinite(value))
        return false;
    return value >= info->params[index].minimum && value <= info->params[index].maximum;
}

// Answers null for an unknown type or when memory runs out. The caller owns the unit and frees it
// with DeleteUnit.
DspUnit* NewBuiltInUnit(SystemState* system, int type)
{
    const UnitInfo* info = FindUnit(type);
    if (!info)
        return nullptr;
    DspUnit* unit = KitNew<DspUnit>(kMemoryDspBuffer);
    if (!unit)
        return nullptr;
    unit->system = system;
    unit->type = type;
    unit->paramCount = info->count;
    for (int i = 0; i < info->count; ++i)
        unit->params[i] = info->params[i].initial;
    unit->state.instance = unit;
    return unit;
}

DspUnit* NewCustomUnit(SystemState* system, const DSPDescription& description)
{
    DspUnit* unit = KitNew<DspUnit>(kMemoryDspBuffer);
    if (!unit)
        return nullptr;
    unit->system = system;
    unit->description = description;
    // The caller's 32 bytes may have no terminator; the last one is given up for it.
    unit->description.name[sizeof(unit->description.name) - 1] = 0;
    unit->state.instance = unit;
    return unit;
}

void DeleteUnit(DspUnit* unit)
{
    if (!unit)
        return;
    // Unlinked before anything is freed, so the group's chain does not keep a pointer to a dead
    // unit.
    UnlinkFromGroup(*unit);
    KitDelete(unit->processor, kMemoryDspBuffer);
    KitDelete(unit, kMemoryDspBuffer);
}

// Works on samples in place. scratch must hold frames x channels floats and is used only for
// custom units.
void RunUnit(DspUnit& unit, float* samples, float* scratch, unsigned int frames, int channels, int rate)
{
    if (!unit.active || unit.bypass)
        return;
    if (unit.type == 0)
    {
        if (!unit.description.read)
            return;
        // The callback reads the input from scratch and writes samples, which already holds the input.
        const size_t count = size_t(frames) * size_t(channels);
        std::memcpy(scratch, samples, count * sizeof(float));
        unit.description.read(&unit.state, scratch, samples, frames, channels, channels);
        return;
    }
    // Ring sizes and filter state depend on rate and channel count, so a change of either needs a
    // new processor, which starts from silence. If none could be made, the next block tries again.
    if (!unit.processor || unit.processorRate != rate || unit.processorChannels != channels)
    {
        KitDelete(unit.processor, kMemoryDspBuffer);
        unit.processor = MakeProcessor(unit.type, channels, rate);
        unit.processorRate = rate;
        unit.processorChannels = channels;
    }
    if (unit.processor)
        unit.processor->Process(samples, frames, channels, rate, unit.params);
}
}
