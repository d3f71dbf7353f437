// DSP: effect units of the mix. A unit sits in one channel group's chain at a time (ChannelGroup::addDSP) or
// plays as a channel's sound (System::playDSP). Every block is interleaved float, the output's channel count wide;
// a unit's output block has its input's channel count.
//
// The built-in units and their formulas (x input, y output, fs the output rate, n the frame; levels in millibels
// become gains g = 10^(mB / 2000)):
//
//  3 low-pass  (0 cutoff fc 10..22000 Hz, default 5000; 1 resonance Q 1..10, default 1)
//  5 high-pass (same parameters). Second-order sections per channel, w = 2 pi fc / fs, a = sin w / (2 Q):
//      low-pass  b0 = b2 = (1 - cos w) / 2, b1 = 1 - cos w
//      high-pass b0 = b2 = (1 + cos w) / 2, b1 = -(1 + cos w)
//      a0 = 1 + a, a1 = -2 cos w, a2 = 1 - a
//      y[n] = (b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) / a0
//    fc is held below 0.49 fs.
//  6 echo (0 delay 10..5000 ms, default 500; 1 decay 0..1, 0.5; 2 max channels 0..16, 0; 3 dry mix 0..1, 1;
//    4 wet mix 0..1, 1). D = round(delay x fs / 1000) frames, e[n] = x[n-D] + decay e[n-D],
//    y[n] = dry x[n] + wet e[n]: an impulse gives dry at 0 and wet decay^(k-1) at k D.
//  8 distortion (0 level 0..1, 0.5). k = 2 L / (1 - L) with L = min(level, 0.999),
//    y = (1 + k) x / (1 + k |x|): level 0 passes x unchanged.
// 12 chorus (0 dry mix 0..1, 0.5; 1..3 wet mix of taps 1 to 3, 0..1, 0.5; 4 delay 0.1..100 ms, 40; 5 rate 0..20 Hz,
//    0.8; 6 depth 0..1, 0.03; 7 feedback 0..1, 0). Tap i (0, 1, 2) reads the delay line at
//    D_i(n) = delay x fs / 1000 x (1 + depth sin(2 pi rate n / fs + 2 pi i / 3)) frames, linearly interpolated;
//    the line holds x[n] + feedback (t1 + t2 + t3) / 3; y = dry x + w1 t1 + w2 t2 + w3 t3. Depth 0 gives three
//    fixed taps at delay x fs / 1000.
// 17 reverb (0 dry level -10000..0 mB, 0; 1 room -10000..0, -10000; 2 room HF -10000..0, 0; 3 decay time 0.1..20 s,
//    1; 4 decay HF ratio 0.1..2, 0.5; 5 reflections -10000..1000 mB, -10000; 6 reflections delay 0..0.3 s, 0.02;
//    7 reverb -10000..2000 mB, 0; 8 reverb delay 0..0.1 s, 0.04; 9 diffusion 0..100 %, 100; 10 density 0..100 %,
//    100; 11 HF reference 20..20000 Hz, 5000; 12 room LF -10000..0 mB, 0; 13 LF reference 20..10000 Hz, 250).
//    The wet input w is x with its band above the HF reference scaled by g(room HF) and its band below the LF
//    reference by g(room LF) (one-pole splits; both 0 mB leave w = x). Reflections: one tap,
//    r[n] = g(reflections) w[n - R], R = reflections delay x fs. Tail: w delayed by R + reverb delay x fs feeds
//    four parallel combs of lengths L_k = (1116, 1188, 1277, 1356) x (0.5 + density / 200) x fs / 44100 with
//    feedback 10^(-3 L_k / (decay time x fs)), so the tail falls 60 dB in the decay time; above the HF reference
//    the comb feedback is damped by a one-pole low-pass when the HF ratio is below 1. The comb sum / 4 goes through
//    two all-pass stages of gain 0.6 x diffusion / 100, scaled by g(reverb). y = g(dry) x + g(room) (r + tail).
//
// A bypassed unit passes its input unchanged and keeps its state; an inactive one does the same. A custom unit's
// read callback finds the output block holding a copy of the input, so a callback that writes nothing passes it on.
#pragma once

#include "kits/audio/Types.h"

namespace audiokit
{
class DSP;

enum DSPType : int32_t
{
    kDspTypeLowPass = 3,
    kDspTypeHighPass = 5,
    kDspTypeEcho = 6,
    kDspTypeDistortion = 8,
    kDspTypeChorus = 12,
    kDspTypeReverb = 17,
};

// Handed to a custom unit's callbacks.
struct DSPState
{
    DSP* instance = nullptr;
    void* pluginData = nullptr;
};

// inBuffer and outBuffer hold length frames of inChannels and outChannels floats; outChannels == inChannels.
using DSPReadCallback = Result (*)(DSPState* state, float* inBuffer, float* outBuffer, unsigned int length,
                                   int inChannels, int outChannels);

// A custom unit: a name, a version, a channel count (0: the mix's), and a read callback. The user data is
// handed back by DSP::getUserData.
struct DSPDescription
{
    char name[32] = {};
    unsigned int version = 0;
    int channels = 0;
    DSPReadCallback read = nullptr;
    void* userData = nullptr;
};

class DSP
{
public:
    // Takes the unit out of the chain it is in, or off the channel that plays it (that channel stops).
    Result remove();
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    // Built-in units: a value outside the parameter's range answers kErrInvalidParam.
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value);
    Result getNumParameters(int* count);
    Result getType(int* type); // the built-in type, or 0 for a custom unit
    Result getUserData(void** userData);
    // Removes and frees the unit; its handle is then gone.
    Result release();

protected:
    DSP() = default;
    ~DSP() = default;
};

// The 3D reverb's environment, passed whole to Reverb::setProperties. Levels in millibels, times in seconds.
//  off size field
//    0    4 instance          0
//    4    4 environment       preset number, or -1 for user values
//    8    4 envDiffusion      0..1
//   12    4 room              -10000..0
//   16    4 roomHF            -10000..0
//   20    4 roomLF            -10000..0
//   24    4 decayTime         0.1..20
//   28    4 decayHFRatio      0.1..2
//   32    4 decayLFRatio      0.1..2
//   36    4 reflections       -10000..1000
//   40    4 reflectionsDelay  0..0.3
//   44    4 reverb            -10000..2000
//   48    4 reverbDelay       0..0.1
//   52    4 modulationTime    0.04..4
//   56    4 modulationDepth   0..1
//   60    4 hfReference       20..20000 Hz
//   64    4 lfReference       20..1000 Hz
//   68    4 diffusion         0..100 %
//   72    4 density           0..100 %
//   76    4 flags
struct ReverbProperties
{
    int32_t instance = 0;
    int32_t environment = -1;
    float envDiffusion = 1.0f;
    int32_t room = -1000;
    int32_t roomHF = -100;
    int32_t roomLF = 0;
    float decayTime = 1.49f;
    float decayHFRatio = 0.83f;
    float decayLFRatio = 1.0f;
    int32_t reflections = -2602;
    float reflectionsDelay = 0.007f;
    int32_t reverb = 200;
    float reverbDelay = 0.011f;
    float modulationTime = 0.25f;
    float modulationDepth = 0.0f;
    float hfReference = 5000.0f;
    float lfReference = 250.0f;
    float diffusion = 100.0f;
    float density = 100.0f;
    uint32_t flags = 0x33f;
};
static_assert(sizeof(ReverbProperties) == 80);

// A reverb placed in the scene: the channels' reverb sends reach it with the weight of the listener's distance,
// 1 within the minimum distance, falling linearly to 0 at the maximum.
class Reverb
{
public:
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance);
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result release();

protected:
    Reverb() = default;
    ~Reverb() = default;
};
}
