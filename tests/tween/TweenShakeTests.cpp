// Tests of the shake and punch tweens in the player loop: every shaken value recomputed from the seeded shared
// generator (three draws a step, x then y then z) and the shrinking bound, the punch against its decay formula at
// chosen sample times, the loops, the spaces, the operations' kinds and easing, and a bad amount.
#include "tests/tween/TweenFrameFixture.h"

#include "scripting/script/Quaternion.h"
#include "scripting/script/Random.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <cmath>
#include <numbers>

namespace {

using game::EaseKind;
using game::LoopKind;
using game::TweenEngine;
using tween_test::AngleGap;
using TavixEngine::Transform;
using TavixEngine::Vector3;
using namespace game::TweenText;

Vector3 V3(float x, float y, float z)
{
    return Vector3{x, y, z};
}

// The engine's generator as its description gives it: xorshift over four words seeded by the multiplier chain; a
// unit float from the low 23 bits; Range(min, max) = f * min + (1 - f) * max.
struct SeededSequence {
    uint32_t x, y, z, w;
    explicit SeededSequence(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    float Range(float min, float max)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        const float f = static_cast<float>(w & 0x7FFFFFu) * 0x1.000002p-23f;
        return f * min + (1.0f - f) * max;
    }
    // One step's offset for the amplitude at bound factor d.
    Vector3 Offset(Vector3 amplitude, float d)
    {
        Vector3 o;
        o.x = Range(-(d * amplitude.x), d * amplitude.x);
        o.y = Range(-(d * amplitude.y), d * amplitude.y);
        o.z = Range(-(d * amplitude.z), d * amplitude.z);
        return o;
    }
};

// The punch curve from its formula, in double: a sine of period 0.3 under 2^(-10 v), zero at both ends.
double Decay(double amplitude, double v)
{
    if (v == 0 || v == 1)
        return 0;
    return std::pow(2.0, -10 * v) * amplitude * std::sin(v * 2 * std::numbers::pi / 0.3);
}

constexpr int32_t kSeed = 20261219;

class TweenShakeTest : public TweenFrameTest
{
protected:
    // A raw launch of one kind and method; the generator is seeded after the launch drew the tween's id.
    TweenEngine* Launch(TavixEngine::GameObject* target, const char* kind, const char* method,
                        std::initializer_list<std::pair<const char*, ravlex::Object*>> entries)
    {
        TweenEngine* tween = LaunchKind(target, kind, method, MakeTable(entries));
        TavixEngine::Random::set_seed(kSeed);
        return tween;
    }
};

TEST_F(TweenShakeTest, AShakeOfPositionIsTheRestPointPlusTheSeededOffsetInAShrinkingBound)
{
    struct Case {
        const char* what;
        Vector3 amplitude;
    };
    // A negative amplitude passes -d * a first, then the larger, d * a: the other order gives another value.
    const Case cases[] = {{"along x", V3(1, 0, 0)}, {"negative x, some z", V3(-2, 0, 0.5f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector3 rest = V3(2, 3, 4);
        TavixEngine::GameObject* target = At("Shaken", rest);
        Launch(target, KindShake, MethodPosition, {{ArgAmount, Boxed(c.amplitude)}, {ArgDuration, Single(1)}});
        SeededSequence expected(kSeed);
        // Steps at progress 0, 1/8 ... 7/8, then the last step at exactly 1, where the bound is 0.
        for (int32_t step = 0; step <= 8; ++step)
        {
            RunFrame(0.125);
            const float d = 1.0f - static_cast<float>(step) / 8.0f;
            const Vector3 o = expected.Offset(c.amplitude, d);
            const Vector3 got = T(target)->GetPosition();
            EXPECT_FLOAT_EQ(got.x, rest.x + o.x) << "step " << step;
            EXPECT_FLOAT_EQ(got.y, rest.y + o.y) << "step " << step;
            EXPECT_FLOAT_EQ(got.z, rest.z + o.z) << "step " << step;
            EXPECT_LE(std::fabs(got.x - rest.x), d * std::fabs(c.amplitude.x) + 1e-6f);
            if (c.amplitude.y == 0)
            {
                EXPECT_EQ(got.y, rest.y);
            }
        }
        EXPECT_EQ(T(target)->GetPosition().x, rest.x);
        EXPECT_EQ(T(target)->GetPosition().z, rest.z);
        EXPECT_TRUE(TweensOn(target).empty());
        EXPECT_EQ(RegistryCount(), 0);
    }
}

TEST_F(TweenShakeTest, AShakeOverwritesOutsideChangesAndUseLocalWritesTheWorldRestPointLocally)
{
    TavixEngine::GameObject* parent = At("Parent", V3(10, 0, 0));
    TavixEngine::GameObject* child = NewObject("Child");
    T(child)->SetParent(T(parent), false);
    T(child)->SetLocalPosition(V3(1, 2, 0));
    // The rest point is the world position (11, 2, 0); under UseLocal it goes to the local position.
    Launch(child, KindShake, MethodPosition,
           {{ArgAmount, Boxed(V3(0, 0.5f, 0))}, {ArgDuration, Single(1)}, {ArgUseLocal, Boxed(true)}});
    SeededSequence expected(kSeed);
    RunFrame(0.125);
    Vector3 o = expected.Offset(V3(0, 0.5f, 0), 1.0f);
    EXPECT_EQ(T(child)->GetLocalPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(T(child)->GetLocalPosition().y, 2.0f + o.y);
    EXPECT_FLOAT_EQ(T(child)->GetPosition().x, 21.0f);
    // Moved by someone else between steps: the next step starts again from the rest point.
    T(child)->SetLocalPosition(V3(-7, -7, -7));
    RunFrame(0.125);
    o = expected.Offset(V3(0, 0.5f, 0), 1.0f - 0.125f);
    EXPECT_EQ(T(child)->GetLocalPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(T(child)->GetLocalPosition().y, 2.0f + o.y);
    EXPECT_EQ(T(child)->GetLocalPosition().z, 0.0f);
    TweenEngine::Stop(child);
}

TEST_F(TweenShakeTest, AShakeOfRotationTurnsAboutTheObjectsOwnAxesAfterTheReset)
{
    struct Case {
        const char* what;
        TavixEngine::Space space;
    };
    const Case cases[] = {{"self", TavixEngine::Space::Self}, {"world", TavixEngine::Space::World}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = NewObject("Turned");
        T(target)->SetEulerAngles(V3(0, 90, 0));
        Launch(target, KindShake, MethodRotation,
               {{ArgAmount, Boxed(V3(20, 0, 0))}, {ArgDuration, Single(1)}, {ArgSpace, Boxed(c.space)}});
        SeededSequence expected(kSeed);
        RunFrame(0.125);
        RunFrame(0.125);
        expected.Offset(V3(20, 0, 0), 1.0f);
        const Vector3 o = expected.Offset(V3(20, 0, 0), 0.875f);
        ASSERT_GT(std::fabs(o.x), 0.5f);
        // Own axes: the rest rotation times the offset's; world axes: the offset's times the rest.
        const TavixEngine::Quaternion rest = TavixEngine::Quaternion::EulerFromDegrees(0, 90, 0);
        const TavixEngine::Quaternion turn = TavixEngine::Quaternion::EulerFromDegrees(o.x, 0, 0);
        const TavixEngine::Quaternion want = c.space == TavixEngine::Space::Self
                                                 ? TavixEngine::Quaternion::Multiply(rest, turn)
                                                 : TavixEngine::Quaternion::Multiply(turn, rest);
        const TavixEngine::Quaternion got = T(target)->GetRotation();
        const float dot = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
        if (c.space == TavixEngine::Space::Self)
        {
            EXPECT_LE(AngleGap(T(target)->GetEulerAngles().x, o.x), 1e-3f);
            EXPECT_LE(AngleGap(T(target)->GetEulerAngles().y, 90), 1e-3f);
        }
        TweenEngine::Stop(target);
        RunFrame(0.125);
    }
}

TEST_F(TweenShakeTest, LoopsKeepTheRestValueRepeatStartsAtFullSizeAndPingPongEndsOnAFullSizeOffset)
{
    struct Case {
        const char* what;
        LoopKind loop;
        // The bound factor of each draw triple, frame by frame: steps at 0, 1/4, 1/2, 3/4, the finish at 1, then a
        // repeat's jump back to 0 in the same frame, or a ping-pong's return run from 1 down to its finish at 0.
        std::vector<std::vector<float>> draws;
    };
    const Case cases[] = {
        {"repeat", LoopKind::Repeat, {{1}, {0.75f}, {0.5f}, {0.25f}, {0, 1}, {1}, {0.75f}}},
        {"ping-pong", LoopKind::PingPong, {{1}, {0.75f}, {0.5f}, {0.25f}, {0}, {0}, {0.25f}, {0.5f}, {0.75f}, {1}}},
    };
    const Vector3 amplitude = V3(0, 0, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector3 rest = V3(-1, 5, 2);
        TavixEngine::GameObject* target = At("Looped", rest);
        TweenEngine* tween = Launch(target, KindShake, MethodPosition,
                                    {{ArgAmount, Boxed(amplitude)},
                                     {ArgDuration, Single(0.5f)},
                                     {ArgLoopKind, Boxed(c.loop)}});
        SeededSequence expected(kSeed);
        for (size_t f = 0; f < c.draws.size(); ++f)
        {
            RunFrame(0.125);
            Vector3 o{};
            for (float d : c.draws[f])
                o = expected.Offset(amplitude, d);
            EXPECT_FLOAT_EQ(T(target)->GetPosition().z, rest.z + o.z) << "frame " << f;
            EXPECT_EQ(T(target)->GetPosition().x, rest.x) << "frame " << f;
        }
        EXPECT_EQ((*tween->Vector3Values)[0].z, rest.z);
        TweenEngine::Stop(target);
        RunFrame(0.125);
    }
}

TEST_F(TweenShakeTest, APunchFollowsTheDecayCurveAndEndsWhereItBegan)
{
    // Frame deltas chosen so the steps fall on the sample times 0.025 ... 0.5 of a one-second run.
    const std::vector<double> samples = {0.025, 0.05, 0.075, 0.1, 0.15, 0.25, 0.5};
    struct Case {
        const char* what;
        float amplitude; // along y
    };
    const Case cases[] = {{"up", 2.0f}, {"mirrored", -2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector3 start = V3(1, -3, 2);
        TavixEngine::GameObject* target = At("Punched", start);
        TweenEngine::TweenPunchPosition(target, V3(0, c.amplitude, 0), 1.0f);
        RunFrame(samples[0]); // the first step, at 0
        double at = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const double next = i + 1 < samples.size() ? samples[i + 1] : 1.0;
            at = samples[i];
            RunFrame(next - at);
            const Vector3 got = T(target)->GetPosition();
            EXPECT_NEAR(got.y, start.y + Decay(c.amplitude, at), 1e-4) << "at " << at;
            EXPECT_EQ(got.x, start.x);
            EXPECT_EQ(got.z, start.z);
        }
        // The curve's own anchors: about 1.22 up at 0.05 for an amplitude of 2 (0.6124 per unit).
        EXPECT_NEAR(Decay(c.amplitude, 0.05), 0.6124 * c.amplitude, 1e-3);
        // The deltas add up to about 1 (0.025 is no binary fraction): a step just short of it may come first; the
        // last step, at exactly 1, puts the offset back to 0.
        RunFrames(2, 0.25);
        EXPECT_NEAR(T(target)->GetPosition().y, start.y, 1e-6f);
        EXPECT_TRUE(TweensOn(target).empty());
    }
}

TEST_F(TweenShakeTest, APunchKeepsOutsideChangesAndAPunchOfScaleSwellsAndEndsOnTheRestScale)
{
    TavixEngine::GameObject* moved = At("Moved", V3(0, 0, 0));
    TavixEngine::GameObject* swollen = NewObject("Swollen");
    TweenEngine::TweenPunchPosition(moved, V3(1.5f, 0, 0), 1.0f);
    TweenEngine::TweenPunchScale(swollen, V3(0.5f, 0.5f, 0.5f), 1.0f);
    RunFrame(0.05); // step at 0
    RunFrame(0.05); // step at 0.05
    const float swell = 1.0f + static_cast<float>(Decay(0.5, 0.05));
    EXPECT_NEAR(T(swollen)->GetLocalScale().x, swell, 1e-4f);
    EXPECT_NEAR(T(swollen)->GetLocalScale().z, swell, 1e-4f);
    EXPECT_NEAR(swell, 1.3062f, 1e-3f);
    // Someone else moves the punched object by 5 along y: the punch only adds its steps to that.
    T(moved)->SetPosition(Vector3::Add(T(moved)->GetPosition(), V3(0, 5, 0)));
    RunFrames(30, 0.05);
    EXPECT_NEAR(T(moved)->GetPosition().x, 0.0f, 1e-5f);
    EXPECT_EQ(T(moved)->GetPosition().y, 5.0f);
    EXPECT_EQ(T(swollen)->GetLocalScale().x, 1.0f);
    EXPECT_EQ(T(swollen)->GetLocalScale().y, 1.0f);
    EXPECT_TRUE(TweensOn(moved).empty());
    EXPECT_TRUE(TweensOn(swollen).empty());
}

TEST_F(TweenShakeTest, TheOperationsSetKindAndMethodAndPunchesAlwaysTheirCurve)
{
    using Table = ravlex::Hashtable;
    struct Case {
        const char* what;
        void (*operation)(TavixEngine::GameObject*, Table*);
        const char* kind;
        const char* method;
        EaseKind ease; // with Linear (21) given by the caller
    };
    const Case cases[] = {
        {"shake position", &TweenEngine::TweenShakePosition, KindShake, MethodPosition, EaseKind::Linear},
        {"shake scale", &TweenEngine::TweenShakeScale, KindShake, MethodScale, EaseKind::Linear},
        {"shake rotation", &TweenEngine::TweenShakeRotation, KindShake, MethodRotation, EaseKind::Linear},
        {"punch position", &TweenEngine::TweenPunchPosition, KindPunch, MethodPosition, EaseKind::PunchCurve},
        {"punch rotation", &TweenEngine::TweenPunchRotation, KindPunch, MethodRotation, EaseKind::PunchCurve},
        {"punch scale", &TweenEngine::TweenPunchScale, KindPunch, MethodScale, EaseKind::PunchCurve},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = NewObject("Operated");
        c.operation(target, MakeTable({{"Amount", Boxed(V3(1, 2, 3))}, {"Ease", Boxed(EaseKind::Linear)}}));
        Table* launched = RegistryAt(0);
        EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(launched->get_Item(Text(ArgKind)))), c.kind);
        EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(launched->get_Item(Text(ArgMethod)))), c.method);
        EXPECT_EQ(ravlex::UnboxValue<EaseKind>(launched->get_Item(Text(ArgEase))), c.ease);
        RunFrame(0.125);
        TweenEngine* tween = LastTweenOn(target);
        ASSERT_NE(tween, nullptr);
        EXPECT_TRUE(tween->IsStepping);
        EXPECT_EQ(tween->Ease, c.ease);
        // Only the amplitude is kept from the table's amount: slot 1.
        EXPECT_EQ((*tween->Vector3Values)[1].z, 3.0f);
        TweenEngine::Stop(target);
        RunFrame(0.125);
    }
    // The per-axis keys give the amplitude when there is no amount; a missing one is 0.
    TavixEngine::GameObject* target = NewObject("PerAxis");
    Launch(target, KindPunch, MethodRotation, {{ArgY, Single(4)}, {ArgZ, Single(-1)}});
    RunFrame(0.125);
    const Vector3 amplitude = (*LastTweenOn(target)->Vector3Values)[1];
    EXPECT_EQ(amplitude.x, 0.0f);
    EXPECT_EQ(amplitude.y, 4.0f);
    EXPECT_EQ(amplitude.z, -1.0f);
    EXPECT_EQ(LastTweenOn(target)->Vector3Values->Length(), 4);
}

TEST_F(TweenShakeTest, AWrongAmountRaisesInThePreparationAndTheComponentStaysIdleUntilStopped)
{
    struct Case {
        const char* what;
        const char* kind;
        const char* key;
        ravlex::Object* value;
    };
    const Case cases[] = {
        {"shake amount a float", KindShake, ArgAmount, Single(2)},
        {"punch amount a text", KindPunch, ArgAmount, Text("(1, 0, 0)")},
        {"shake x a text", KindShake, ArgX, Text("1")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = At("Faulty", V3(1, 1, 1));
        LogCapture log;
        TweenEngine* tween = Launch(target, c.kind, MethodPosition, {{c.key, c.value}, {ArgDuration, Single(1)}});
        RunFrames(3, 0.125);
        EXPECT_GE(log.Count("InvalidCastException"), 1);
        ASSERT_EQ(TweensOn(target).size(), 1u);
        EXPECT_FALSE(tween->IsStepping);
        EXPECT_EQ(tween->Vector3Values, nullptr);
        EXPECT_EQ(T(target)->GetPosition().x, 1.0f);
        EXPECT_EQ(TweenEngine::Count(target), 1);
        TweenEngine::Stop(target);
        RunFrame(0.125);
        EXPECT_TRUE(TweensOn(target).empty());
        EXPECT_EQ(RegistryCount(), 0);
    }
}

} // namespace
