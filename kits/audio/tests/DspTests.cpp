// DspTests: the built-in units against their formulas, custom units, group chains and units played as a channel's
// sound. A custom generator unit played on a channel feeds exact float samples into a group that carries the unit
// under test, so each output sample can be checked against the formula.
#include "kits/audio/DSP.h"
#include "kits/audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
constexpr double kRate = 44100.0;

// Writes the next samples of its signal, the same on every output channel.
struct Generator
{
    std::vector<float> signal;
    size_t cursor = 0;
    static Result Read(DSPState* state, float*, float* out, unsigned int length, int inChannels, int)
    {
        void* data = nullptr;
        state->instance->getUserData(&data);
        Generator& self = *static_cast<Generator*>(data);
        for (unsigned int f = 0; f < length; ++f, ++self.cursor)
            for (int c = 0; c < inChannels; ++c)
                out[size_t(f) * size_t(inChannels) + size_t(c)] =
                    self.cursor < self.signal.size() ? self.signal[self.cursor] : 0.0f;
        return kOk;
    }
};

// A rig whose generator plays into a group that carries the units a test adds.
struct EffectRig
{
    CaptureRig rig;
    Generator generator;
    DSP* source = nullptr;
    ChannelGroup* group = nullptr;
    Channel channel;

    explicit EffectRig(std::vector<float> signal)
    {
        generator.signal = std::move(signal);
        DSPDescription description;
        description.read = Generator::Read;
        description.userData = &generator;
        EXPECT_EQ(rig.system->createDSP(&description, &source), kOk);
        EXPECT_EQ(rig.system->createChannelGroup("effects", &group), kOk);
    }
    DSP* Add(int type)
    {
        DSP* unit = nullptr;
        EXPECT_EQ(rig.system->createDSPByType(type, &unit), kOk);
        EXPECT_EQ(group->addDSP(unit), kOk);
        return unit;
    }
    // Plays the generator into the group and answers the left side of the first frames.
    std::vector<float> Run(size_t frames)
    {
        EXPECT_EQ(rig.system->playDSP(kChannelFree, source, true, &channel), kOk);
        EXPECT_EQ(channel.setChannelGroup(group), kOk);
        EXPECT_EQ(channel.setPaused(false), kOk);
        rig.Run(frames);
        std::vector<float> left = rig.Side(0);
        EXPECT_GE(left.size(), frames);
        left.resize(frames);
        return left;
    }
};

std::vector<float> Impulse(size_t frames, float height = 1.0f)
{
    std::vector<float> out(frames, 0.0f);
    out[0] = height;
    return out;
}

struct Biquad
{
    double b0, b1, b2, a0, a1, a2;
};

// The coefficients the units document, computed here on their own.
Biquad Coefficients(bool highPass, double cutoff, double q)
{
    const double w = 2.0 * kPi * cutoff / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double b0 = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    return {b0, highPass ? -(1.0 + c) : 1.0 - c, b0, 1.0 + alpha, -2.0 * c, 1.0 - alpha};
}

double Magnitude(const Biquad& f, double frequency)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * frequency / kRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((f.b0 + f.b1 * z1 + f.b2 * z2) / (f.a0 + f.a1 * z1 + f.a2 * z2));
}

// Amplitude of a steady sine over the last whole periods of a signal: sqrt(2 x mean square).
double Amplitude(const std::vector<float>& samples, double frequency, size_t from)
{
    const size_t period = size_t(std::lround(kRate / frequency));
    const size_t usable = (samples.size() - from) / period * period;
    double sum = 0.0;
    for (size_t n = from; n < from + usable; ++n)
        sum += double(samples[n]) * double(samples[n]);
    return std::sqrt(2.0 * sum / double(usable));
}
}

TEST(AudioDsp, LowAndHighPassFollowTheirTransferFunctionAndDifferenceEquation)
{
    // A cutoff of 1470 Hz puts 0.1, 1 and 10 times it at 147, 1470 and 14700 Hz: whole periods of 300, 30 and 3
    // samples, so the amplitude measure has no window error.
    const double cutoff = 1470.0;
    for (const bool highPass : {false, true})
        for (const double q : {1.0, 3.0})
            for (const double ratio : {0.1, 1.0, 10.0})
            {
                SCOPED_TRACE(testing::Message() << "high " << highPass << " q " << q << " ratio " << ratio);
                const double frequency = cutoff * ratio;
                EffectRig fx(Sine(44100, frequency, 0.5));
                DSP* unit = fx.Add(highPass ? kDspTypeHighPass : kDspTypeLowPass);
                ASSERT_EQ(unit->setParameter(0, float(cutoff)), kOk);
                ASSERT_EQ(unit->setParameter(1, float(q)), kOk);
                const std::vector<float> out = fx.Run(44100);
                const double expected = 0.5 * Magnitude(Coefficients(highPass, cutoff, q), frequency);
                EXPECT_NEAR(Amplitude(out, frequency, 22050), expected, 0.01 * expected + 1e-5);
            }

    // Impulse responses against the difference equation, with an off-centre cutoff.
    for (const bool highPass : {false, true})
    {
        SCOPED_TRACE(highPass);
        EffectRig fx(Impulse(2048, 0.75f));
        DSP* unit = fx.Add(highPass ? kDspTypeHighPass : kDspTypeLowPass);
        ASSERT_EQ(unit->setParameter(0, 3000.0f), kOk);
        ASSERT_EQ(unit->setParameter(1, 2.0f), kOk);
        const std::vector<float> out = fx.Run(2048);
        const Biquad f = Coefficients(highPass, 3000.0, 2.0);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t n = 0; n < out.size(); ++n)
        {
            const double x = n == 0 ? 0.75 : 0.0;
            const double y = (f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2) / f.a0;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            ASSERT_NEAR(out[n], y, 1e-6) << n;
        }
    }
}

TEST(AudioDsp, EchoTapsSitAtTheDelayWithTheDecaysPowers)
{
    // 100 ms at 44100 Hz: D = 4410 frames. dry 0.6, wet 0.8, decay 0.5: 0.6 at 0, then 0.8 x 0.5^(k-1) at k D.
    EffectRig fx(Impulse(4 * 4410 + 100));
    DSP* echo = fx.Add(kDspTypeEcho);
    ASSERT_EQ(echo->setParameter(0, 100.0f), kOk);
    ASSERT_EQ(echo->setParameter(1, 0.5f), kOk);
    ASSERT_EQ(echo->setParameter(3, 0.6f), kOk);
    ASSERT_EQ(echo->setParameter(4, 0.8f), kOk);
    const std::vector<float> out = fx.Run(4 * 4410 + 100);
    for (size_t n = 0; n < out.size(); ++n)
    {
        double expected = 0.0;
        if (n == 0)
            expected = 0.6;
        else if (n % 4410 == 0)
            expected = 0.8 * std::pow(0.5, double(n / 4410 - 1));
        ASSERT_NEAR(out[n], expected, 1e-6) << n;
    }
}

TEST(AudioDsp, DistortionMapsARampThroughItsCurve)
{
    std::vector<float> ramp;
    for (int n = 0; n < 2048; ++n)
        ramp.push_back(-1.0f + 2.0f * float(n) / 2047.0f);
    for (const float level : {0.0f, 0.5f, 0.8f})
    {
        SCOPED_TRACE(level);
        EffectRig fx(ramp);
        DSP* unit = fx.Add(kDspTypeDistortion);
        ASSERT_EQ(unit->setParameter(0, level), kOk);
        const std::vector<float> out = fx.Run(2048);
        const double k = 2.0 * level / (1.0 - level);
        for (size_t n = 0; n < ramp.size(); ++n)
        {
            const double x = ramp[n];
            ASSERT_NEAR(out[n], (1.0 + k) * x / (1.0 + k * std::fabs(x)), 1e-6) << n;
        }
    }
}

TEST(AudioDsp, ChorusWithoutDepthIsThreeFixedTapsAndTheDrySignal)
{
    // 10.01 ms is 441.441 frames: each tap reads between frames 441 and 442 by linear interpolation.
    EffectRig fx(Impulse(2048));
    DSP* chorus = fx.Add(kDspTypeChorus);
    const float params[] = {0.5f, 0.3f, 0.2f, 0.1f, 10.01f, 3.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(chorus->setParameter(i, params[i]), kOk);
    const std::vector<float> out = fx.Run(2048);
    const double delay = 10.01 * kRate / 1000.0;
    const double fraction = delay - 441.0;
    for (size_t n = 0; n < out.size(); ++n)
    {
        double expected = 0.0;
        if (n == 0)
            expected = 0.5;
        else if (n == 441)
            expected = 0.6 * (1.0 - fraction);
        else if (n == 442)
            expected = 0.6 * fraction;
        ASSERT_NEAR(out[n], expected, 1e-5) << n;
    }
}

TEST(AudioDsp, ReverbReflectionLandsAtItsDelayAndTheTailFallsSixtyDecibelsInTheDecayTime)
{
    const size_t frames = 2 * 44100;
    EffectRig fx(Impulse(frames));
    DSP* reverb = fx.Add(kDspTypeReverb);
    // Dry off, room whole, no band shaping, reflections -600 mB after 50 ms, the tail 50 ms later, decay 0.8 s.
    const std::pair<int, float> settings[] = {{0, -10000.0f}, {1, 0.0f},   {2, 0.0f},  {3, 0.8f},   {4, 1.0f},
                                              {5, -600.0f},   {6, 0.05f},  {7, 0.0f},  {8, 0.05f},  {12, 0.0f}};
    for (const auto& [index, value] : settings)
        ASSERT_EQ(reverb->setParameter(index, value), kOk);
    const std::vector<float> out = fx.Run(frames);
    const size_t reflection = 2205;
    for (size_t n = 0; n < 4410; ++n)
        ASSERT_NEAR(out[n], n == reflection ? std::pow(10.0, -600.0 / 2000.0) : 0.0, 1e-6) << n;

    // Energy in 20 ms windows on a log scale: a straight fit's slope gives the 60 dB time.
    const size_t window = 882;
    std::vector<double> times, levels;
    for (size_t start = 6000; start + window < size_t(0.9 * 44100); start += window)
    {
        double energy = 0.0;
        for (size_t n = start; n < start + window; ++n)
            energy += double(out[n]) * double(out[n]);
        ASSERT_GT(energy, 0.0) << start;
        times.push_back(double(start + window / 2) / kRate);
        levels.push_back(10.0 * std::log10(energy));
    }
    double mt = 0, ml = 0;
    for (size_t i = 0; i < times.size(); ++i)
        mt += times[i], ml += levels[i];
    mt /= double(times.size()), ml /= double(times.size());
    double num = 0, den = 0;
    for (size_t i = 0; i < times.size(); ++i)
        num += (times[i] - mt) * (levels[i] - ml), den += (times[i] - mt) * (times[i] - mt);
    const double slope = num / den; // dB a second, negative
    EXPECT_NEAR(-60.0 / slope, 0.8, 0.08);
}

TEST(AudioDsp, BypassedAndInactiveUnitsPassSamplesUnchanged)
{
    const std::vector<float> input = Pattern(3000);
    for (const int type : {kDspTypeLowPass, kDspTypeHighPass, kDspTypeEcho, kDspTypeDistortion, kDspTypeChorus,
                           kDspTypeReverb})
        for (const bool bypass : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " bypass " << bypass);
            EffectRig fx(input);
            DSP* unit = fx.Add(type);
            ASSERT_EQ(bypass ? unit->setBypass(true) : unit->setActive(false), kOk);
            const std::vector<float> out = fx.Run(3000);
            for (size_t n = 0; n < input.size(); ++n)
                ASSERT_EQ(out[n], input[n]) << n;
        }
}

namespace
{
// Custom units: add a constant or double the block, recording what the kit hands them.
struct Step
{
    float add = 0.0f;
    float scale = 1.0f;
    unsigned int length = 0;
    int inChannels = 0;
    int outChannels = 0;
    static Result Read(DSPState* state, float* in, float* out, unsigned int length, int inChannels, int outChannels)
    {
        void* data = nullptr;
        state->instance->getUserData(&data);
        Step& self = *static_cast<Step*>(data);
        self.length = length, self.inChannels = inChannels, self.outChannels = outChannels;
        for (size_t i = 0; i < size_t(length) * size_t(inChannels); ++i)
            out[i] = in[i] * self.scale + self.add;
        return kOk;
    }
};

DSP* Custom(System* system, Step& step)
{
    DSPDescription description;
    description.read = Step::Read;
    description.userData = &step;
    DSP* unit = nullptr;
    EXPECT_EQ(system->createDSP(&description, &unit), kOk);
    return unit;
}
}

TEST(AudioDsp, GroupChainRunsUnitsInTheOrderTheyWereAdded)
{
    // Adding 0.25 then doubling gives 2 x + 0.5; the other order would give 2 x + 0.25.
    const std::vector<float> input = Pattern(2048);
    EffectRig fx(input);
    Step add{0.25f, 1.0f};
    Step twice{0.0f, 2.0f};
    ASSERT_EQ(fx.group->addDSP(Custom(fx.rig.system, add)), kOk);
    ASSERT_EQ(fx.group->addDSP(Custom(fx.rig.system, twice)), kOk);
    const std::vector<float> out = fx.Run(2048);
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_FLOAT_EQ(out[n], 2.0f * input[n] + 0.5f) << n;
    // Blocks of the mix's length, as wide in as out.
    EXPECT_EQ(add.length, 1024u);
    EXPECT_EQ(add.inChannels, 2);
    EXPECT_EQ(add.outChannels, 2);
}

TEST(AudioDsp, CustomUnitsGetBlocksOfTheirInputsChannelCount)
{
    for (const SpeakerMode mode : {kSpeakerModeMono, kSpeakerModeStereo, kSpeakerMode5Point1})
    {
        SCOPED_TRACE(int(mode));
        CaptureRig rig(16, mode);
        Step step;
        DSP* unit = Custom(rig.system, step);
        ChannelGroup* master = nullptr;
        ASSERT_EQ(rig.system->getMasterChannelGroup(&master), kOk);
        ASSERT_EQ(master->addDSP(unit), kOk);
        rig.Run(1024);
        EXPECT_EQ(step.inChannels, SpeakerModeChannels(mode));
        EXPECT_EQ(step.outChannels, step.inChannels);
    }
}

TEST(AudioDsp, RemovingMovingAndReleasingUnits)
{
    const std::vector<float> input = Pattern(4096);
    EffectRig fx(input);
    Step twice{0.0f, 2.0f};
    DSP* unit = Custom(fx.rig.system, twice);
    ASSERT_EQ(fx.group->addDSP(unit), kOk);
    std::vector<float> out = fx.Run(2048);
    EXPECT_FLOAT_EQ(out[5], 2.0f * input[5]);

    // Taken out of the chain, the group's mix passes untouched.
    ASSERT_EQ(unit->remove(), kOk);
    fx.rig.Run(1024);
    out = fx.rig.Side(0);
    EXPECT_FLOAT_EQ(out[2048 + 5], input[2048 + 5]);

    // Played as a channel's sound, a unit leaves its chain; removing it stops that channel.
    ASSERT_EQ(fx.group->addDSP(unit), kOk);
    Channel played;
    ASSERT_EQ(fx.rig.system->playDSP(kChannelFree, unit, false, &played), kOk);
    fx.rig.Run(1024);
    out = fx.rig.Side(0);
    EXPECT_FLOAT_EQ(out[3072 + 5], input[3072 + 5]); // the unit played from silence adds nothing
    ASSERT_EQ(unit->remove(), kOk);
    EXPECT_TRUE(Gone(played));

    // Bad asks.
    DSP* none = nullptr;
    EXPECT_EQ(fx.rig.system->createDSPByType(4, &none), kErrInvalidParam);
    EXPECT_EQ(none, nullptr);
    DSP* lowPass = fx.Add(kDspTypeLowPass);
    EXPECT_EQ(lowPass->setParameter(0, 5.0f), kErrInvalidParam);
    EXPECT_EQ(lowPass->setParameter(0, std::nanf("")), kErrInvalidParam);
    EXPECT_EQ(lowPass->setParameter(2, 1.0f), kErrInvalidParam);
    float cutoff = 0.0f;
    ASSERT_EQ(lowPass->getParameter(0, &cutoff), kOk);
    EXPECT_EQ(cutoff, 5000.0f);

    // A released unit's group goes on without it; its handle answers 36.
    ASSERT_EQ(lowPass->release(), kOk);
    EXPECT_EQ(fx.rig.system->playDSP(kChannelFree, lowPass, false, &played), kErrInvalidParam);
}

TEST(AudioDsp, ReleasingAGroupKeepsItsUnits)
{
    // A group released with a unit in its chain leaves the unit alive and free to join another chain.
    EffectRig fx(Pattern(2048));
    Step twice{0.0f, 2.0f};
    DSP* unit = Custom(fx.rig.system, twice);
    ASSERT_EQ(fx.group->addDSP(unit), kOk);
    ASSERT_EQ(fx.group->release(), kOk);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(fx.rig.system->getMasterChannelGroup(&master), kOk);
    ASSERT_EQ(master->addDSP(unit), kOk);
    bool bypass = true;
    ASSERT_EQ(unit->getBypass(&bypass), kOk);
    EXPECT_FALSE(bypass);
}

namespace
{
// The left side of a generator's impulse with one 3D reverb at (3, 1, -2), minimum 2 and maximum 8, and the
// listener at distance along x from it; room is the channel's reverb send.
std::vector<float> ImpulseWithReverbAt(float distance, int room, size_t frames)
{
    EffectRig fx(Impulse(frames, 0.5f));
    Reverb* reverb = nullptr;
    EXPECT_EQ(fx.rig.system->createReverb(&reverb), kOk);
    const Vector place{3.0f, 1.0f, -2.0f};
    EXPECT_EQ(reverb->set3DAttributes(&place, 2.0f, 8.0f), kOk);
    ReverbProperties environment; // the user record of the generic room
    environment.reflectionsDelay = 0.02f;
    EXPECT_EQ(reverb->setProperties(&environment), kOk);
    EXPECT_EQ(reverb->setActive(true), kOk);
    const Vector listener{place.x + distance, place.y, place.z};
    EXPECT_EQ(fx.rig.system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(fx.rig.system->playDSP(kChannelFree, fx.source, true, &fx.channel), kOk);
    const ReverbChannelProperties send{0, room, 0};
    EXPECT_EQ(fx.channel.setReverbProperties(&send), kOk);
    EXPECT_EQ(fx.channel.setPaused(false), kOk);
    fx.rig.Run(frames);
    std::vector<float> left = fx.rig.Side(0);
    left.resize(frames);
    return left;
}
}

TEST(AudioDsp, ReverbSendFollowsTheZonesWeightAtTheListenersDistance)
{
    const size_t frames = 8192;
    const std::vector<float> inside = ImpulseWithReverbAt(1.0f, 0, frames);
    const std::vector<float> between = ImpulseWithReverbAt(5.0f, 0, frames); // (8 - 5) / (8 - 2) = 0.5
    const std::vector<float> beyond = ImpulseWithReverbAt(9.0f, 0, frames);
    const std::vector<float> unsent = ImpulseWithReverbAt(1.0f, -10000, frames);
    // The dry impulse is the same everywhere; the reverb's share follows the weight.
    double wetEnergy = 0.0;
    for (size_t n = 0; n < frames; ++n)
    {
        const double dry = n == 0 ? 0.5 : 0.0;
        const double wet = inside[n] - dry;
        wetEnergy += wet * wet;
        ASSERT_NEAR(between[n] - dry, 0.5 * wet, 1e-6) << n;
        ASSERT_EQ(beyond[n], float(dry)) << n;
        ASSERT_EQ(unsent[n], float(dry)) << n;
    }
    EXPECT_GT(wetEnergy, 1e-4);
    // The first reflection of the generic room, 20 ms (882 frames) on: reflections -2602 mB and room -1000 mB
    // scale the impulse as its first sample leaves the room HF split (-100 mB above the 5000 Hz pole p).
    const double p = std::exp(-2.0 * kPi * 5000.0 / kRate);
    const double shaped = (1.0 - p) + std::pow(10.0, -100.0 / 2000.0) * p;
    EXPECT_NEAR(inside[882], 0.5 * shaped * std::pow(10.0, (-1000.0 - 2602.0) / 2000.0), 1e-6);
    for (size_t n = 1; n < 882; ++n)
        ASSERT_EQ(inside[n], 0.0f) << n;
}
