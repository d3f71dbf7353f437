// SpatialTests: positional channels against listener 0: distance attenuation, the rolloff callback, pan between
// the 2D pan and the place, spread, cone and doppler, each read back from the capture sink.
#include "kits/audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
constexpr float kLsb16 = 1.0f / 32768.0f;
constexpr float kLevel = 0.5f; // the constant sound's sample value

struct Place
{
    const char* name;
    Vector position;           // of the channel
    Vector forward{0, 0, 1};   // of the listener, at the origin
    Vector up{0, 1, 0};
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float rolloffScale = 1.0f;
    float panLevel = 1.0f;
    float pan2D = 0.0f;
    float spread = 0.0f;
    Vector cone{0, 0, 0};      // orientation; zero: no cone
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    // Expected: gain factor and the pan the mix uses, from the formulas beside the kit's code.
    float gain;
    float pan;
};

// Left and right of the first mixed frame of a constant mono sound placed as the case says.
void MixPlaced(const Place& c, float& outLeft, float& outRight)
{
    CaptureRig rig;
    ASSERT_EQ(rig.system->set3DSettings(1.0f, 1.0f, c.rolloffScale), kOk);
    ASSERT_EQ(rig.system->set3DListenerAttributes(0, nullptr, nullptr, &c.forward, &c.up), kOk);
    Sound* sound = rig.Make(MonoWav16(std::vector<float>(4096, kLevel)), kModeCreateSample | kMode3D);
    Channel channel = rig.Play(sound, true);
    ASSERT_EQ(channel.set3DAttributes(&c.position, nullptr), kOk);
    ASSERT_EQ(channel.set3DMinMaxDistance(c.minDistance, c.maxDistance), kOk);
    ASSERT_EQ(channel.set3DPanLevel(c.panLevel), kOk);
    ASSERT_EQ(channel.setPan(c.pan2D), kOk);
    ASSERT_EQ(channel.set3DSpread(c.spread), kOk);
    ASSERT_EQ(channel.set3DConeSettings(c.coneInside, c.coneOutside, c.coneOutsideVolume), kOk);
    ASSERT_EQ(channel.set3DConeOrientation(&c.cone), kOk);
    ASSERT_EQ(channel.setPaused(false), kOk);
    rig.Run(1024);
    const std::vector<float> left = rig.Side(0);
    const std::vector<float> right = rig.Side(1);
    ASSERT_FALSE(left.empty());
    outLeft = left[0];
    outRight = right[0];
}

std::atomic<int> gRolloffCalls{0};
std::atomic<bool> gRolloffOnMainThread{false};
std::atomic<float> gRolloffDistance{0.0f};
std::atomic<void*> gRolloffUserData{nullptr};
std::atomic<float> gRolloffAnswer{1.0f};
std::thread::id gMainThread;

float RecordingRolloff(Channel channel, float distance)
{
    void* userData = nullptr;
    // Asking the channel from inside the mix must not wait for the lock the mix holds.
    channel.getUserData(&userData);
    gRolloffUserData = userData;
    gRolloffDistance = distance;
    gRolloffOnMainThread = std::this_thread::get_id() == gMainThread;
    ++gRolloffCalls;
    return gRolloffAnswer;
}
} // namespace

TEST(AudioSpatial, PlaceSetsGainAndPanAroundTheListener)
{
    // Inverse rolloff: gain = min / (min + scale (clamp(d, min, max) - min)); pan3D = toSource . right / d, right =
    // up x forward; spread s narrows it by (1 - s / 360); pan level L: pan = (1 - L) pan2D + L pan3D, gain =
    // (1 - L) + L x rolloff x cone.
    const Place cases[] = {
        {.name = "ahead at 4", .position = {0, 0, 4}, .gain = 0.25f, .pan = 0.0f},
        {.name = "right at 3", .position = {3, 0, 0}, .gain = 1.0f / 3.0f, .pan = 1.0f},
        {.name = "half 2D, left at 2", .position = {-2, 0, 0}, .panLevel = 0.5f, .pan2D = 0.4f,
         .gain = 0.5f + 0.5f * 0.5f, .pan = 0.5f * 0.4f - 0.5f},
        {.name = "spread 180", .position = {3, 0, 0}, .spread = 180.0f, .gain = 1.0f / 3.0f, .pan = 0.5f},
        {.name = "listener facing x: z is left", .position = {0, 0, 2}, .forward = {1, 0, 0}, .gain = 0.5f,
         .pan = -1.0f},
        {.name = "rolloff scale 2", .position = {0, 0, 4}, .rolloffScale = 2.0f, .gain = 1.0f / 7.0f, .pan = 0.0f},
        {.name = "beyond max distance", .position = {0, 0, 4}, .maxDistance = 2.0f, .gain = 0.5f, .pan = 0.0f},
        {.name = "inside min distance", .position = {0, 0, 0.5f}, .gain = 1.0f, .pan = 0.0f},
        {.name = "cone facing away", .position = {0, 0, 4}, .cone = {0, 0, 1}, .coneInside = 90, .coneOutside = 180,
         .coneOutsideVolume = 0.3f, .gain = 0.25f * 0.3f, .pan = 0.0f},
        {.name = "cone facing the listener", .position = {0, 0, 4}, .cone = {0, 0, -1}, .coneInside = 90,
         .coneOutside = 180, .coneOutsideVolume = 0.3f, .gain = 0.25f, .pan = 0.0f},
        // 90 degrees off, inside 30 and outside 120 (halves): (90 - 30) / 90 of the way to 0.3.
        {.name = "cone side on", .position = {0, 0, 4}, .cone = {1, 0, 0}, .coneInside = 60, .coneOutside = 240,
         .coneOutsideVolume = 0.3f, .gain = 0.25f * (1.0f - 0.7f * 2.0f / 3.0f), .pan = 0.0f},
    };
    for (const Place& c : cases)
    {
        SCOPED_TRACE(c.name);
        float left = 0.0f;
        float right = 0.0f;
        MixPlaced(c, left, right);
        EXPECT_NEAR(left, kLevel * c.gain * std::sqrt((1.0f - c.pan) / 2.0f), 1e-5f);
        EXPECT_NEAR(right, kLevel * c.gain * std::sqrt((1.0f + c.pan) / 2.0f), 1e-5f);
    }
}

TEST(AudioSpatial, TwoDimensionalChannelIgnoresItsPlace)
{
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(std::vector<float>(4096, kLevel)), kModeCreateSample | kMode3D);
    Channel channel = rig.Play(sound, true);
    const Vector far{40, 0, 0};
    ASSERT_EQ(channel.set3DAttributes(&far, nullptr), kOk);
    ASSERT_EQ(channel.setMode(kMode2D), kOk);
    ASSERT_EQ(channel.setPan(-1.0f), kOk);
    ASSERT_EQ(channel.setPaused(false), kOk);
    rig.Run(1024);
    EXPECT_NEAR(rig.Side(0)[0], kLevel, kLsb16);
    EXPECT_EQ(rig.Side(1)[0], 0.0f);
}

TEST(AudioSpatial, CustomRolloffAsksTheCallbackOnTheMixerThread)
{
    gMainThread = std::this_thread::get_id();
    for (const float answer : {0.2f, 1.7f, -0.5f})
    {
        SCOPED_TRACE(answer);
        gRolloffCalls = 0;
        gRolloffAnswer = answer;
        CaptureRig rig;
        ASSERT_EQ(rig.system->set3DRolloffCallback(&RecordingRolloff), kOk);
        Sound* sound = rig.Make(MonoWav16(std::vector<float>(4096, kLevel)),
                                kModeCreateSample | kMode3D | kMode3DCustomRolloff);
        Channel channel = rig.Play(sound, true);
        int tag = 0;
        ASSERT_EQ(channel.setUserData(&tag), kOk);
        const Vector place{-3, 0, 4}; // distance 5, on the left: pan3D = -3 / 5
        ASSERT_EQ(channel.set3DAttributes(&place, nullptr), kOk);
        ASSERT_EQ(channel.setPaused(false), kOk);
        rig.Run(2048);
        EXPECT_GE(gRolloffCalls.load(), 2) << "once a block";
        EXPECT_FALSE(gRolloffOnMainThread.load());
        EXPECT_FLOAT_EQ(gRolloffDistance.load(), 5.0f);
        EXPECT_EQ(gRolloffUserData.load(), &tag);
        // The answer is kept to 0 to 1.
        const float gain = std::clamp(answer, 0.0f, 1.0f);
        EXPECT_NEAR(rig.Side(0)[0], kLevel * gain * std::sqrt((1.0f + 0.6f) / 2.0f), 1e-5f);
        EXPECT_NEAR(rig.Side(1)[0], kLevel * gain * std::sqrt((1.0f - 0.6f) / 2.0f), 1e-5f);
    }
}

TEST(AudioSpatial, DopplerScalesThePitchByTheClosingSpeeds)
{
    // A ramp (sample n = n / 8192) read back shows the position: frame k holds k x pitchScale / 8192. The channel
    // sits at (-1, 0, 0), alone on the left, so n = (-1, 0, 0); with c = 340:
    //   pitchScale = (c + k vListener . n) / (c + k vChannel . n).
    struct Case
    {
        const char* name;
        Vector listenerVelocity;
        Vector channelVelocity;
        float dopplerLevel;
        float dopplerScale;
        float pitchScale;
    };
    const Case cases[] = {
        {"still", {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f},
        {"listener closing at 34", {-34, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 374.0f / 340.0f},
        {"channel leaving at 34", {0, 0, 0}, {-34, 0, 0}, 1.0f, 1.0f, 340.0f / 374.0f},
        {"channel leaving, level 2, scale 0.5", {0, 0, 0}, {-34, 0, 0}, 2.0f, 0.5f, 340.0f / 374.0f},
        {"doppler level 0", {-34, 0, 0}, {0, 0, 0}, 0.0f, 1.0f, 1.0f},
        {"sideways motion", {0, 0, 50}, {0, 30, 0}, 1.0f, 1.0f, 1.0f},
    };
    std::vector<float> ramp(4096);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = float(n) / 8192.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        ASSERT_EQ(rig.system->set3DSettings(c.dopplerScale, 1.0f, 1.0f), kOk);
        ASSERT_EQ(rig.system->set3DListenerAttributes(0, nullptr, &c.listenerVelocity, nullptr, nullptr), kOk);
        Sound* sound = rig.Make(MonoWav16(ramp), kModeCreateSample | kMode3D);
        Channel channel = rig.Play(sound, true);
        const Vector place{-1, 0, 0};
        ASSERT_EQ(channel.set3DAttributes(&place, &c.channelVelocity), kOk);
        ASSERT_EQ(channel.set3DDopplerLevel(c.dopplerLevel), kOk);
        ASSERT_EQ(channel.setPaused(false), kOk);
        rig.Run(1024);
        const std::vector<float> left = rig.Side(0);
        ASSERT_GE(left.size(), 1024u);
        for (const size_t k : {size_t(100), size_t(1000)})
            EXPECT_NEAR(left[k], float(k) * c.pitchScale / 8192.0f, 2e-5f) << k;
    }
}
