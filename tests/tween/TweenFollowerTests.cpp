// Tests of the per-frame followers of rotation, scale, position and audio: one call's step against the damped
// approach formula for chosen frame times and smooth times, the short way round for angles, the look target the
// position follower leaves in the caller's table, the rigid-body hand-over, and missing or wrong sources.
#include "tests/tween/TweenFrameFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "player/TimeManager.h"
#include "scripting/script/Transform.h"

#include <cmath>

namespace {

using game::TweenEngine;
using tween_test::AngleGap;
using TavixEngine::GameObject;
using TavixEngine::Vector3;
using namespace game::TweenText;

Vector3 V3(float x, float y, float z)
{
    return Vector3{x, y, z};
}

// One step from rest toward the target: with x = 2 dt / max(s, 0.0001) the part of the difference kept is
// (1 + x) / (1 + x + 0.48 x^2 + 0.235 x^3).
double Kept(double dt, double smooth)
{
    const double x = 2 * dt / std::max(smooth, 0.0001);
    return (1 + x) / (1 + x + 0.48 * x * x + 0.235 * x * x * x);
}

double Approach(double current, double target, double dt, double smooth)
{
    return target + (current - target) * Kept(dt, smooth);
}

class TweenFollowerTest : public TweenFrameTest
{
};

TEST_F(TweenFollowerTest, AScaleOrPositionStepClosesThePartOfTheDifferenceTheApproachGives)
{
    struct Case {
        const char* what;
        double dt;
        float duration;  // the smooth time is 0.05 of it
        bool timeStopped;
    };
    const Case cases[] = {
        {"a 64th of a second, s 0.05", 1.0 / 64, 1.0f, false},
        {"a 16th of a second, s 0.1", 1.0 / 16, 2.0f, false},
        {"a quarter second, s 0.025", 0.25, 0.5f, false},
        {"s 0: raised to 0.0001, lands on the target", 1.0 / 64, 0.0f, false},
        {"game time stopped", 1.0 / 64, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        time->SetTimeScale(c.timeStopped ? 0.0f : 1.0f);
        RunFrame(c.dt);
        const double dt = c.timeStopped ? 0.0 : c.dt, s = c.duration * 0.05;
        GameObject* scaled = NewObject("Scaled");
        T(scaled)->SetLocalScale(V3(1, 2, 3));
        // Only y has a key: x and z aim at themselves and stay.
        TweenEngine::FollowScale(scaled, MakeTable({{ArgY, Single(-6)}, {ArgDuration, Single(c.duration)}}));
        EXPECT_EQ(T(scaled)->GetLocalScale().x, 1.0f);
        EXPECT_NEAR(T(scaled)->GetLocalScale().y, Approach(2, -6, dt, s), 1e-4);
        EXPECT_EQ(T(scaled)->GetLocalScale().z, 3.0f);
        GameObject* moved = At("Moved", V3(4, -1, 0));
        TweenEngine::FollowPosition(moved, V3(0, 7, 2), c.duration);
        EXPECT_NEAR(T(moved)->GetPosition().x, Approach(4, 0, dt, s), 1e-4);
        EXPECT_NEAR(T(moved)->GetPosition().y, Approach(-1, 7, dt, s), 1e-4);
        EXPECT_NEAR(T(moved)->GetPosition().z, Approach(0, 2, dt, s), 1e-4);
    }
    time->SetTimeScale(1.0f);
    // At 60 frames a second and s = 0.05 each call keeps 0.8549 of the difference.
    EXPECT_NEAR(Kept(1.0 / 60, 0.05), 0.8549, 1e-4);
}

TEST_F(TweenFollowerTest, ALocalPositionApproachesAnotherTransformsWorldPosition)
{
    GameObject* parent = At("Parent", V3(10, 0, 0));
    GameObject* child = NewObject("Child");
    T(child)->SetParent(T(parent), false);
    GameObject* marker = At("Marker", V3(2, 4, 0));
    RunFrame(1.0 / 16);
    TweenEngine::FollowPosition(child, MakeTable({{ArgPosition, T(marker)}, {ArgUseLocal, Boxed(true)}}));
    // No duration: the default update time, 0.05.
    EXPECT_NEAR(T(child)->GetLocalPosition().x, Approach(0, 2, 1.0 / 16, 0.05), 1e-4);
    EXPECT_NEAR(T(child)->GetLocalPosition().y, Approach(0, 4, 1.0 / 16, 0.05), 1e-4);
}

TEST_F(TweenFollowerTest, RotationTakesTheShortWayAndWithoutATargetTurnsTowardZero)
{
    struct Case {
        const char* what;
        Vector3 start;
        ravlex::Object* rotation; // null: no key
        Vector3 goal;              // the unwrapped target of the short way
    };
    const Case cases[] = {
        {"350 toward 10 through 360", V3(0, 350, 0), Boxed(V3(0, 10, 0)), V3(0, 370, 0)},
        {"10 toward 350 through 0", V3(0, 10, 0), Boxed(V3(0, 350, 0)), V3(0, -10, 0)},
        {"no rotation: toward zero", V3(30, 200, 0), nullptr, V3(0, 360, 0)},
        {"another type: toward zero", V3(0, 0, 40), Text("up"), V3(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunFrame(1.0 / 16);
        GameObject* turned = NewObject("Turned");
        T(turned)->SetEulerAngles(c.start);
        Table* table = MakeTable({{ArgDuration, Single(2)}});
        if (c.rotation != nullptr)
            table->set_Item(Text(ArgRotation), c.rotation);
        TweenEngine::FollowRotation(turned, table);
        const Vector3 got = T(turned)->GetEulerAngles();
        EXPECT_LE(AngleGap(got.x, static_cast<float>(Approach(c.start.x, c.goal.x, 1.0 / 16, 0.1))), 1e-3f);
        EXPECT_LE(AngleGap(got.y, static_cast<float>(Approach(c.start.y, c.goal.y, 1.0 / 16, 0.1))), 1e-3f);
        EXPECT_LE(AngleGap(got.z, static_cast<float>(Approach(c.start.z, c.goal.z, 1.0 / 16, 0.1))), 1e-3f);
    }
}

TEST_F(TweenFollowerTest, FacingTheMotionLeavesTheLookTargetInTheCallersTable)
{
    RunFrame(1.0 / 16);
    GameObject* runner = At("Runner", V3(0, 0, 0));
    Table* table = MakeTable({{ArgPosition, Boxed(V3(10, 0, 0))}, {ArgFaceMotion, Boxed(true)}});
    TweenEngine::FollowPosition(runner, table);
    ASSERT_TRUE(table->ContainsKey(Text(ArgLookTarget)));
    const Vector3 stored = ravlex::UnboxValue<Vector3>(table->get_Item(Text(ArgLookTarget)));
    EXPECT_EQ(stored.x, T(runner)->GetPosition().x);
    EXPECT_GT(stored.x, 0.0f);
    // Facing +x is a yaw of 90; the look follower closes part of the turn from 0.
    const float yaw = T(runner)->GetEulerAngles().y;
    EXPECT_GT(yaw, 1.0f);
    EXPECT_LT(yaw, 90.0f);
    // Put back where it began, unturned: without face-motion the stored point still draws the turn.
    table->Remove(Text(ArgFaceMotion));
    T(runner)->SetPosition(V3(0, 0, 0));
    T(runner)->SetEulerAngles(V3(0, 0, 0));
    TweenEngine::FollowPosition(runner, table);
    EXPECT_NEAR(T(runner)->GetEulerAngles().y, yaw, 1e-3f);
    // The stored point stays what the first call wrote.
    EXPECT_EQ(ravlex::UnboxValue<Vector3>(table->get_Item(Text(ArgLookTarget))).x, stored.x);
}

// Lights, GUI elements and renderers need the player's rendering, which the end-to-end follower run has; here, an
// object showing no colour and the failures.
TEST_F(TweenFollowerTest, AColourFollowerOnNothingShownChangesNothingAndBadChannelsRaise)
{
    RunFrame(1.0 / 16);
    GameObject* parent = NewObject("Parent");
    GameObject* child = NewObject("Child");
    T(child)->SetParent(T(parent), false);
    LogCapture log;
    TweenEngine::FollowColor(parent, TavixEngine::Color{1, 0, 0, 1}, 1.0f);
    EXPECT_TRUE(log.Texts().empty());
    // Without ArgAlpha the fade stores nothing under the alpha channel, and the colour step raises.
    EXPECT_EQ(RaisedBy([&] { TweenEngine::FollowFade(parent, MakeTable({})); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { TweenEngine::FollowColor(child, MakeTable({{ArgColor, Single(1)}})); }),
              "System.InvalidCastException");
    EXPECT_EQ(RaisedBy([&] { TweenEngine::FollowColor(child, MakeTable({{ArgIncludeChildren, Single(0)}})); }),
              "System.InvalidCastException");
}

// A source and a rigid body need the player's audio and physics, which the end-to-end follower run has; here, the
// failures that need neither.
TEST_F(TweenFollowerTest, AudioWithoutASourceLogsAndAWrongSourceRaises)
{
    GameObject* silent = NewObject("Silent");
    RunFrame(1.0 / 16);
    LogCapture log;
    TweenEngine::FollowAudio(silent, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(log.Count(MsgUpdateNoAudioSource), 1);
    EXPECT_EQ(RaisedBy([&] { TweenEngine::FollowAudio(silent, MakeTable({{ArgAudioSource, Text("x")}})); }),
              "System.InvalidCastException");
    EXPECT_EQ(RaisedBy([&] { TweenEngine::FollowAudio(silent, MakeTable({{ArgAudioSource, nullptr}})); }),
              "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([] { TweenEngine::FollowScale(nullptr, MakeTable({})); }), "System.NullReferenceException");
}

} // namespace
