// Tests of the transform tweens in the player loop on the engine's game objects: the start, end and duration each
// preparation works out, the per-frame writes against the ease formulas, the relative kinds combining with outside
// changes, path moves and their control points, the operations scripts call, the look
// follower, and bad input that must raise the runtime's exception and leave the component idle.
#include "tests/tween/TweenFrameFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "scripting/script/Quaternion.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using game::EaseKind;
using game::LoopKind;
using game::TweenEngine;
using tween_test::AngleGap;
using TavixEngine::Transform;
using TavixEngine::Vector2;
using TavixEngine::Vector3;
using namespace game::TweenText;

// The two non-finite constants go into a target position and an amount in the test of non-finite
// values, where the written positions must still be finite after the whole run.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Vector3 V3(float x, float y, float z)
{
    return Vector3{x, y, z};
}

// The progress is clamped first, so a sample outside 0 to 1 gives one of the two ends. Start and
// end are taken as given, with no wrapping of angles: from 10 to -10 at a quarter is 5.
float Linear(float start, float end, float t)
{
    return start + (end - start) * std::clamp(t, 0.0f, 1.0f);
}

// The back-out curve: it passes the end before settling on it.
float BackOut(float start, float end, float t)
{
    // v runs from -1 to 0 while t runs from 0 to 1. At t = 0 the bracket is -(s + 1) + s + 1 = 0,
    // which gives the start; at t = 1 v is 0 and the result is the end. Between them it can exceed
    // the end: at t = 0.5 the factor is 0.25 * 0.35079 + 1 = 1.0877, so a run from 0 to 4 stands
    // at about 4.35.
    const float s = 1.70158f, v = t - 1.0f;
    return (end - start) * (v * v * ((s + 1.0f) * v + s) + 1.0f) + start;
}

// The do-while wrapper makes the three checks one statement, so the macro can stand in an if/else
// without braces, as the move test uses it. Both values are copied to locals first, so an argument
// with a call in it is evaluated once. A tolerance of 0 asks for equal components.
#define EXPECT_V3_NEAR(actual, expected, tolerance)                                                                 \
    do                                                                                                              \
    {                                                                                                               \
        const Vector3 a_ = (actual), e_ = (expected);                                                               \
        EXPECT_NEAR(a_.x, e_.x, tolerance);                                                                         \
        EXPECT_NEAR(a_.y, e_.y, tolerance);                                                                         \
        EXPECT_NEAR(a_.z, e_.z, tolerance);                                                                         \
    } while (0)

// Goes through AngleGap on each axis instead of a plain difference, because a prepared end may lie
// outside one turn. A run prepared to end at -10 or 370 has to match the 350 or 10 an object may
// report for the same pose.
#define EXPECT_ANGLES_NEAR(actual, expected, tolerance)                                                             \
    do                                                                                                              \
    {                                                                                                               \
        const Vector3 a_ = (actual), e_ = (expected);                                                               \
        EXPECT_LE(AngleGap(a_.x, e_.x), tolerance);                                                                 \
        EXPECT_LE(AngleGap(a_.y, e_.y), tolerance);                                                                 \
        EXPECT_LE(AngleGap(a_.z, e_.z), tolerance);                                                                 \
    } while (0)

// Adds to the frame fixture a launcher with a linear default and readers for the values a
// preparation leaves in Vector3Values. A plain move, scale, rotation or look has its start in slot
// 0 and its end in slot 1; a path move has its control points there. Run a frame before using the
// readers, since the preparation fills the array during the frames and not at the launch.
class TweenTransformTest : public TweenFrameTest
{
protected:
    // A table in the keys' own texts, launched raw with the kind and method.
    TweenEngine* Launch(TavixEngine::GameObject* target, const char* kind, const char* method,
                        std::initializer_list<std::pair<const char*, ravlex::Object*>> entries)
    {
        Table* table = MakeTable(entries);
        // Linear is a default only: an ease given in the entries stays, which the overshoot test
        // relies on for its back-out curves. Without the default the expected values from Linear
        // would not match the applied ones.
        if (!table->ContainsKey(Text(ArgEase)))
            table->set_Item(Text(ArgEase), Boxed(EaseKind::Linear));
        return LaunchKind(target, kind, method, table);
    }

    // Both readers dereference the array without a check, so they suit a tween whose preparation
    // has succeeded, not one that raised.
    static Vector3 StartOf(TweenEngine* tween) { return (*tween->Vector3Values)[0]; }
    static Vector3 EndOf(TweenEngine* tween) { return (*tween->Vector3Values)[1]; }

    // Copies the control points out, so the result stays usable after the tween has finished and
    // its component is gone.
    static std::vector<Vector3> Points(TweenEngine* tween)
    {
        std::vector<Vector3> points;
        for (int32_t i = 0; i < tween->Vector3Values->Length(); ++i)
            points.push_back((*tween->Vector3Values)[i]);
        return points;
    }

    // Builds an array of the runtime's own kind, which a table can hold as an object. Its length
    // comes from the list, so an empty list gives an array of length 0.
    static ravlex::Object* Array(std::initializer_list<Vector3> points)
    {
        auto* array = ravlex::NewArray<Vector3>(static_cast<int32_t>(points.size()));
        int32_t i = 0;
        for (Vector3 p : points)
            (*array)[i++] = p;
        return array;
    }
};

// Each case runs the preparation in one frame, compares start, end and duration, then lets the
// tween finish and checks where the object landed. A given axis replaces that axis of the start
// and the missing ones keep it. A position of an unsuitable type, here a Vector2 or a text, raises
// nothing and makes the end equal to the start.
TEST_F(TweenTransformTest, MovePreparationsWorkOutStartEndAndDuration)
{
    TavixEngine::GameObject* marker = At("Marker", V3(3, 4, 5));
    TavixEngine::GameObject* parent = At("Parent", V3(10, 0, 0));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, ravlex::Object*>> entries;
        // Picks the space for both the expected start and the final position, and whether the
        // mover is put under the parent before the launch.
        bool local;
        Vector3 end;
        float duration;
    };
    const Vector3 start = V3(1, 2, 3);
    const Case cases[] = {
        {"only y", {{ArgY, Single(7)}}, false, V3(1, 7, 3), 1.0f},
        // (1, 2, 3) to (7, 10, 3) is 10 units: 2 per second takes 5 s.
        {"speed", {{ArgPosition, Boxed(V3(7, 10, 3))}, {ArgSpeed, Single(2)}}, false, V3(7, 10, 3), 5.0f},
        {"a Vector2", {{ArgPosition, Boxed(Vector2{8, 9})}}, false, start, 1.0f},
        {"a text", {{ArgPosition, Text("far")}}, false, start, 1.0f},
        // The local start under a parent at x = 10 is (-9, 2, 3); the end is the marker's world position.
        {"a transform, local", {{ArgPosition, T(marker)}, {ArgUseLocal, Boxed(true)}}, true, V3(3, 4, 5), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new mover for each case, so a finished run cannot shift the start of the next one.
        TavixEngine::GameObject* mover = At("Mover", start);
        if (c.local)
            T(mover)->SetParent(T(parent), true);
        // The duration of 1 goes in before the case's own entries. In the speed case it is
        // therefore present together with the speed, and the expected 5 seconds show that the
        // speed decides.
        Table* table = MakeTable({{ArgDuration, Single(1)}, {ArgEase, Boxed(EaseKind::Linear)}});
        for (const auto& [key, value] : c.entries)
            table->set_Item(Text(key), value);
        TweenEngine::TweenPositionTo(mover, table);
        // Taken before the first frame: the call has already added the component, and the pointer
        // is needed for the values that the next frame's preparation writes.
        TweenEngine* tween = LastTweenOn(mover);
        RunFrame(0.25);
        EXPECT_V3_NEAR(StartOf(tween), c.local ? V3(-9, 2, 3) : start, 1e-5f);
        EXPECT_V3_NEAR(EndOf(tween), c.end, 1e-5f);
        EXPECT_FLOAT_EQ(tween->Duration, c.duration);
        // The first frame applies progress 0, so a run of 1 second in steps of 0.25 needs five
        // frames. One has run already, four are left, and the count here is 4 + 2 = 6. The
        // 5-second case gets 20 + 2 = 22.
        RunFrames(static_cast<int32_t>(c.duration / 0.25f) + 2, 0.25);
        EXPECT_TRUE(TweensOn(mover).empty());
        if (c.local)
            EXPECT_V3_NEAR(T(mover)->GetLocalPosition(), c.end, 1e-5f);
        else
            EXPECT_V3_NEAR(T(mover)->GetPosition(), c.end, 1e-5f);
    }
}

// The method decides how the value meets the current scale of (1, 2, 3): To replaces, By
// multiplies, Add adds. A single axis key leaves the other two as they are, so By with y = 3 ends
// at (1, 6, 3) and Add with z = -1 at (1, 2, 2). The three start values differ, so mixed-up axes
// would show.
TEST_F(TweenTransformTest, ScalePreparationsSetMultiplyOrAdd)
{
    struct Case {
        const char* method;
        const char* key;
        ravlex::Object* value;
        Vector3 end;
    };
    const Vector3 start = V3(1, 2, 3);
    const Case cases[] = {
        {MethodTo, ArgScale, Boxed(V3(2, 5, 0.5f)), V3(2, 5, 0.5f)},
        {MethodBy, ArgAmount, Boxed(V3(2, 2, 2)), V3(2, 4, 6)},
        {MethodAdd, ArgAmount, Boxed(V3(1, 1, 1)), V3(2, 3, 4)},
        {MethodBy, ArgY, Single(3), V3(1, 6, 3)},
        {MethodAdd, ArgZ, Single(-1), V3(1, 2, 2)},
        {MethodTo, ArgX, Single(4), V3(4, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + c.key);
        TavixEngine::GameObject* target = NewObject("Scaled");
        T(target)->SetLocalScale(start);
        // With a duration of 0.5 and frames of 0.25, the frames apply progress 0, 0.5 and 1 in
        // turn. The checks below are placed by that count.
        TweenEngine* tween = Launch(target, KindScale, c.method, {{c.key, c.value}, {ArgDuration, Single(0.5f)}});
        RunFrame(0.25);
        EXPECT_V3_NEAR(StartOf(tween), start, 0);
        EXPECT_V3_NEAR(EndOf(tween), c.end, 0);
        // Halfway at the second frame's apply.
        RunFrame(0.25);
        EXPECT_V3_NEAR(T(target)->GetLocalScale(),
                       V3(Linear(1, c.end.x, 0.5f), Linear(2, c.end.y, 0.5f), Linear(3, c.end.z, 0.5f)), 1e-5f);
        // The first of these frames applies the end and the second is a spare one for the
        // component's removal.
        RunFrames(2, 0.25);
        EXPECT_V3_NEAR(T(target)->GetLocalScale(), c.end, 0);
        EXPECT_TRUE(TweensOn(target).empty());
    }
}

// Checks the prepared end as a raw number, which shows the direction of the turn, and then the
// pose on the way, which shows that the object really takes that direction.
TEST_F(TweenTransformTest, RotateToTakesTheShortWayAndTheRelativeKindsTurnTheWholeAmount)
{
    struct Case {
        const char* what;
        const char* method;
        float startY;
        const char* key;
        ravlex::Object* value;
        float endY; // the prepared end, before any wrapping
    };
    // To moves the end by a whole turn when the difference is over 180: from 10 to 350 is 340, so
    // the end becomes 350 - 360 = -10, and from 300 to 40 it becomes 400. A difference of exactly
    // 180 is left alone. By counts in whole turns, so 0.5 adds 180 to 20 and gives 200. Add takes
    // degrees and keeps the long way, 20 + 270 = 290.
    const Case cases[] = {
        {"to across 0 downward", MethodTo, 10, ArgRotation, Boxed(V3(0, 350, 0)), -10},
        {"to across 360 upward", MethodTo, 350, ArgRotation, Boxed(V3(0, 10, 0)), 370},
        {"to, exactly 180 stays", MethodTo, 10, ArgRotation, Boxed(V3(0, 190, 0)), 190},
        {"to, only y", MethodTo, 300, ArgY, Single(40), 400},
        {"by half a turn", MethodBy, 20, ArgAmount, Boxed(V3(0, 0.5f, 0)), 200},
        {"add the long way", MethodAdd, 20, ArgAmount, Boxed(V3(0, 270, 0)), 290},
        {"by, only y", MethodBy, 20, ArgY, Single(0.25f), 110},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = NewObject("Turned");
        T(target)->SetEulerAngles(V3(0, c.startY, 0));
        TweenEngine* tween = Launch(target, KindRotate, c.method,
                                    {{c.key, c.value}, {ArgDuration, Single(1)}, {ArgSpace, Boxed(TavixEngine::Space::World)}});
        RunFrame(0.25);
        EXPECT_NEAR(StartOf(tween).y, c.startY, 1e-3f);
        EXPECT_NEAR(EndOf(tween).y, c.endY, 1e-3f);
        // The second apply is at a quarter: the object stands a quarter of the way along the chosen direction.
        RunFrame(0.25);
        // The quarter point tells the two directions apart: from 10 toward -10 the yaw is 5 here,
        // while the long way up to 350 would stand at 95. The end pose alone could not show it.
        EXPECT_LE(AngleGap(T(target)->GetEulerAngles().y, Linear(c.startY, c.endY, 0.25f)), 1e-2f);
        // Applies 0.5, 0.75 and 1, with one spare frame for the removal.
        RunFrames(4, 0.25);
        EXPECT_LE(AngleGap(T(target)->GetEulerAngles().y, c.endY), 1e-2f);
        EXPECT_TRUE(TweensOn(target).empty());
    }
}

TEST_F(TweenTransformTest, LookTurnsTowardItsTargetOrLogsAndGoes)
{
    // From the origin toward (0, 1, 1): a 45-degree pitch up (x = -45) and no yaw; toward (1, 0, 1): yaw 45.
    TavixEngine::GameObject* aim = At("Aim", V3(1, 1, 0));
    struct Case {
        const char* what;
        ravlex::Object* target;
        // Null means that the case has no axis entry at all. The axis text must match the key
        // exactly: a capital Y leaves both pitch and yaw in the turn.
        ravlex::Object* axis;
        Vector3 end;
    };
    TavixEngine::GameObject* doomed = At("Doomed", V3(5, 0, 0));
    const Case cases[] = {
        {"a point", Boxed(V3(1, 0, 1)), nullptr, V3(0, 45, 0)},
        // Toward (1, 1, sqrt 2), two units away: a pitch of 30 up and a yaw of atan(1 / sqrt 2).
        {"a point, only x", Boxed(V3(1, 1, 1.41421356f)), Text(ArgX), V3(-30, 0, 0)},
        {"a point, only y", Boxed(V3(1, 1, 1.41421356f)), Text(ArgY), V3(0, 35.264389f, 0)},
        {"Y in capitals restricts nothing", Boxed(V3(0, 1, 1)), Text("Y"), V3(-45, 0, 0)},
        {"a transform", T(aim), nullptr, V3(-45, 90, 0)},
        {"a destroyed transform", T(doomed), nullptr, V3(0, 0, 0)},
    };
    // Destroyed after the cases have stored its transform, so the table entry is a reference to a
    // transform that is already gone, not a null. The expected end is then the unturned pose, and
    // the tween still runs and finishes as in the other cases.
    TavixEngine::Object::DestroyWithoutDelay(doomed);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* looker = At("Looker", V3(0, 0, 0));
        // Launched as it stands: the facing operation would read a destroyed transform's position and raise.
        Table* table = MakeTable({{ArgLookTarget, c.target}, {ArgDuration, Single(0.5f)}, {ArgKind, Text(KindLook)},
                                  {ArgMethod, Text(MethodTo)}, {ArgEase, Boxed(EaseKind::ExpoOut)}});
        // Added only when the case names an axis, so the unrestricted cases have no such key
        // instead of a key with a null value.
        if (c.axis != nullptr)
            table->set_Item(Text(ArgLookAxis), c.axis);
        TweenEngine::LaunchTween(looker, table);
        TweenEngine* tween = LastTweenOn(looker);
        RunFrame(0.25);
        EXPECT_ANGLES_NEAR(StartOf(tween), V3(0, 0, 0), 1e-3f);
        EXPECT_ANGLES_NEAR(EndOf(tween), c.end, 1e-3f);
        // The first apply, at progress 0, left the object unturned.
        EXPECT_ANGLES_NEAR(T(looker)->GetEulerAngles(), V3(0, 0, 0), 1e-3f);
        // The run lasts 0.5 seconds, so these frames apply 0.5 and 1 and leave one over. For the
        // 45-degree case the final yaw is 45 * 1023 / 1024, about 44.956, which a tolerance of
        // 0.001 tells apart from a full 45.
        RunFrames(3, 0.25);
        // No end snap: exponential out stops short of the end at 1, by 2^-10 of the turn.
        EXPECT_ANGLES_NEAR(T(looker)->GetEulerAngles(), Vector3::MultiplyScalar(c.end, 1.0f - 1.0f / 1024.0f), 1e-3f);
    }

    // Without a target: the message, the removal, no step.
    TavixEngine::GameObject* blind = NewObject("Blind");
    // A yaw other than 0, so that a reset to the default pose would be noticed at the end as well
    // as a turn.
    T(blind)->SetEulerAngles(V3(0, 30, 0));
    LogCapture log;
    TweenEngine::TweenFacingTo(blind, MakeTable({{ArgDuration, Single(0.5f)}}));
    RunFrame(0.25);
    EXPECT_EQ(log.Count(MsgNoLookTarget), 1);
    // The message comes in the frame of the preparation; one more frame is run before the
    // component and the registry entry are checked to be gone.
    RunFrame(0.25);
    EXPECT_TRUE(TweensOn(blind).empty());
    EXPECT_EQ(RegistryCount(), 0);
    EXPECT_ANGLES_NEAR(T(blind)->GetEulerAngles(), V3(0, 30, 0), 1e-3f);
}

// Runs the same curve through a move, a scale and a rotation at once. Each intermediate frame is
// compared with BackOut, including the values beyond the end, and then the closing frame must put
// the objects on the end.
TEST_F(TweenTransformTest, OvershootingEasesOvershootAndStillLandOnTheEnd)
{
    TavixEngine::GameObject* mover = At("Mover", V3(0, 0, 0));
    TavixEngine::GameObject* scaled = NewObject("Scaled");
    TavixEngine::GameObject* turned = NewObject("Turned");
    Launch(mover, KindMove, MethodTo,
           {{ArgPosition, Boxed(V3(4, -2, 0))}, {ArgDuration, Single(1)}, {ArgEase, Boxed(EaseKind::BackOut)}});
    Launch(scaled, KindScale, MethodTo,
           {{ArgScale, Boxed(V3(3, 1, 2))}, {ArgDuration, Single(1)}, {ArgEase, Boxed(EaseKind::BackOut)}});
    Launch(turned, KindRotate, MethodTo,
           {{ArgRotation, Boxed(V3(0, 60, 0))}, {ArgDuration, Single(1)}, {ArgEase, Boxed(EaseKind::BackOut)}});
    bool passed = false;
    // The eight frames apply progress 0 to 0.875; the ninth, after the loop, applies 1. Steps of
    // 0.125 are exact in binary, so t matches the accumulated progress without drift.
    for (int32_t step = 0; step < 8; ++step)
    {
        RunFrame(0.125);
        const float t = static_cast<float>(step) * 0.125f;
        EXPECT_V3_NEAR(T(mover)->GetPosition(), V3(BackOut(0, 4, t), BackOut(0, -2, t), 0), 1e-4f);
        EXPECT_V3_NEAR(T(scaled)->GetLocalScale(), V3(BackOut(1, 3, t), 1, BackOut(1, 2, t)), 1e-4f);
        EXPECT_LE(AngleGap(T(turned)->GetEulerAngles().y, BackOut(0, 60, t)), 1e-2f);
        // Remembers one sighting beyond 4 over all steps, since the object comes back before the
        // loop ends. At progress 0.5 it is at about 4.35. Without this check an ease clamped to
        // the end in both the curve and the tween would go unnoticed.
        passed = passed || T(mover)->GetPosition().x > 4.0f;
    }
    EXPECT_TRUE(passed); // the curve went beyond the end on the way
    RunFrame(0.125);
    EXPECT_EQ(T(mover)->GetPosition().x, 4.0f);
    EXPECT_EQ(T(mover)->GetPosition().y, -2.0f);
    EXPECT_EQ(T(scaled)->GetLocalScale().x, 3.0f);
    EXPECT_LE(AngleGap(T(turned)->GetEulerAngles().y, 60), 1e-3f);
    EXPECT_TRUE(TweensOn(mover).empty());
}

// The amount is meant in the object's axes at the start, but facing the motion turns the object
// during the run. The test pins down both: the turn happens, and the displacement does not bend
// with it.
TEST_F(TweenTransformTest, MoveByInItsOwnAxesWhileFacingTheMotionEndsAlongTheStartingAxes)
{
    // Turned a quarter to the right, its own z is the world's x.
    TavixEngine::GameObject* mover = At("Mover", V3(1, 0, 0));
    T(mover)->SetEulerAngles(V3(0, 90, 0));
    Launch(mover, KindMove, MethodBy,
           {{ArgAmount, Boxed(V3(0, 0, 4))}, {ArgFaceMotion, Boxed(true)}, {ArgDuration, Single(1)},
            {ArgSpace, Boxed(TavixEngine::Space::Self)}});
    TweenEngine* tween = LastTweenOn(mover);
    RunFrame(0.25);
    // The look target is the start plus the amount in world coordinates.
    EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(tween->Args->get_Item(Text(ArgLookTarget))), V3(1, 0, 4), 1e-5f);
    RunFrame(0.25);
    // The look follower has turned it toward (1, 0, 4), away from its yaw of 90.
    EXPECT_GT(AngleGap(T(mover)->GetEulerAngles().y, 90), 1.0f);
    // The amount of 4 along the object's own z becomes 4 along the world's x, because of the yaw
    // of 90 at the start, so the end is (5, 0, 0). If each step used the current axes, the turn
    // toward (1, 0, 4) would carry the object off along the world's z.
    RunFrames(4, 0.25);
    EXPECT_TRUE(TweensOn(mover).empty());
    EXPECT_V3_NEAR(T(mover)->GetPosition(), V3(5, 0, 0), 1e-4f);
}

// By and Add apply the difference between one step and the next instead of writing an absolute
// value. A change made by other code between frames therefore survives, and a restart has to take
// the whole amount back.
TEST_F(TweenTransformTest, RelativeKindsCombineWithOutsideChangesAndRepeatMovesBackFirst)
{
    TavixEngine::GameObject* mover = At("Mover", V3(0, 0, 0));
    TavixEngine::GameObject* turned = NewObject("Turned");
    Launch(mover, KindMove, MethodAdd,
           {{ArgAmount, Boxed(V3(4, 0, 0))}, {ArgDuration, Single(1)}, {ArgSpace, Boxed(TavixEngine::Space::World)}});
    Launch(turned, KindRotate, MethodAdd,
           {{ArgAmount, Boxed(V3(0, 80, 0))}, {ArgDuration, Single(1)}, {ArgSpace, Boxed(TavixEngine::Space::World)}});
    RunFrames(3, 0.25); // applies at 0, 0.25, 0.5
    // At this point the tween has moved the object to x = 2 and turned the other to a yaw of 40.
    // The outside change adds 10 to y and 5 to the yaw; the remaining halves still bring x to 4
    // and the yaw to 80 + 5 = 85.
    T(mover)->SetPosition(Vector3::Add(T(mover)->GetPosition(), V3(0, 10, 0)));
    T(turned)->SetEulerAngles(V3(0, T(turned)->GetEulerAngles().y + 5, 0));
    RunFrames(3, 0.25);
    EXPECT_TRUE(TweensOn(mover).empty());
    EXPECT_V3_NEAR(T(mover)->GetPosition(), V3(4, 10, 0), 1e-4f);
    EXPECT_LE(AngleGap(T(turned)->GetEulerAngles().y, 85), 1e-2f);

    // Repeat: the restart applies progress 0 at once, one whole amount back, and the next run goes again.
    TavixEngine::GameObject* repeated = At("Repeated", V3(0, 0, 0));
    Launch(repeated, KindMove, MethodBy,
           {{ArgAmount, Boxed(V3(0, 2, 0))}, {ArgDuration, Single(0.5f)}, {ArgLoopKind, Boxed(LoopKind::Repeat)},
            {ArgSpace, Boxed(TavixEngine::Space::World)}});
    RunFrames(3, 0.25); // applies 0, 0.5, then the finish at 1 and the restart's apply at 0
    // The finish had brought the object to (0, 2, 0), and the restart in the same frame subtracts
    // that 2 again.
    EXPECT_V3_NEAR(T(repeated)->GetPosition(), V3(0, 0, 0), 1e-5f);
    // The first of these frames applies progress 0 once more and adds nothing; the second applies
    // 0.5, half of the amount of 2.
    RunFrames(2, 0.25);
    EXPECT_V3_NEAR(T(repeated)->GetPosition(), V3(0, 1, 0), 1e-5f);
}

// A path is stored with one helper point before and one after the points to travel. On an open
// path each helper mirrors the neighbour through the end point, 2p - q: with A = (0, 0, 0) and B =
// (4, 0, 2) the first is (-4, 0, -2) and the last (8, 0, 4). On a closed path the helpers are the
// neighbours from the other end, so A, B, C, A gets C in front and B behind.
TEST_F(TweenTransformTest, PathControlPointsFollowTheLeadInAndTheClosingRules)
{
    const Vector3 a = V3(0, 0, 0), b = V3(4, 0, 2), c = V3(-2, 3, 0);
    auto sub = [](Vector3 p, Vector3 q) { return Vector3::Subtract(p, q); };
    auto add = [](Vector3 p, Vector3 q) { return Vector3::Add(p, q); };
    struct Case {
        const char* what;
        Vector3 start;
        ravlex::Object* points;
        // When true and the object stands away from the first point, its own position is put in
        // front as an extra point. When false the object jumps to the first point on the first
        // step. An object already on the first point gets no extra one.
        bool moveToPath;
        std::vector<Vector3> expected;
        // The position after the first frame, which applies progress 0: the first point travelled,
        // not the helper before it.
        Vector3 firstStep;
    };
    const Case cases[] = {
        {"at A", a, Array({a, b}), true, {sub(add(a, a), b), a, b, sub(add(b, b), a)}, a},
        {"elsewhere at C", c, Array({a, b}), true, {sub(add(c, c), a), c, a, b, sub(add(b, b), a)}, c},
        {"at C, no lead-in", c, Array({a, b}), false, {sub(add(a, a), b), a, b, sub(add(b, b), a)}, a},
        {"closed", a, Array({a, b, c, a}), true, {c, a, b, c, a, b}, a},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        TavixEngine::GameObject* mover = At("Mover", k.start);
        TweenEngine* tween = Launch(mover, KindMove, MethodTo,
                                    {{ArgPathPoints, k.points}, {ArgMoveToPath, Boxed(k.moveToPath)},
                                     {ArgDuration, Single(1)}});
        RunFrame(0.25);
        const std::vector<Vector3> points = Points(tween);
        // Stops the test on a wrong count, because the loop below indexes the expected list by the
        // size of the actual one.
        ASSERT_EQ(points.size(), k.expected.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_V3_NEAR(points[i], k.expected[i], 1e-5f);
        EXPECT_V3_NEAR(T(mover)->GetPosition(), k.firstStep, 1e-5f);
        RunFrames(5, 0.25);
        // The last element is a helper beyond the path, so the arrival point is the one before it.
        // For the closed path that is A again.
        EXPECT_V3_NEAR(T(mover)->GetPosition(), k.expected[k.expected.size() - 2], 1e-4f);
        EXPECT_TRUE(TweensOn(mover).empty());
    }
}

TEST_F(TweenTransformTest, PathMovesKeepTheirPathTimeTheSpeedFaceAheadAndWriteLocally)
{
    // Transforms given as points are read once.
    TavixEngine::GameObject* first = At("First", V3(0, 0, 0));
    TavixEngine::GameObject* second = At("Second", V3(0, 6, 0));
    // An array of transforms is accepted as a path as well as an array of vectors; the preparation
    // turns it into plain positions.
    auto* transforms = ravlex::NewArray<Transform*>(2);
    (*transforms)[0] = T(first);
    (*transforms)[1] = T(second);
    TavixEngine::GameObject* mover = At("Mover", V3(0, 0, 0));
    TweenEngine* tween = Launch(mover, KindMove, MethodTo, {{ArgPathPoints, transforms}, {ArgDuration, Single(1)}});
    RunFrame(0.25);
    // Moved after the preparation has run and before the points are read, so a path that followed
    // its transforms would show (9, 9, 9) below.
    T(second)->SetPosition(V3(9, 9, 9));
    RunFrame(0.25);
    const std::vector<Vector3> fixed = Points(tween);
    // The two given positions stand in the middle, with their mirrored helpers at y = 0 - 6 = -6
    // and y = 12 - 0 = 12.
    const Vector3 expected[] = {V3(0, -6, 0), V3(0, 0, 0), V3(0, 6, 0), V3(0, 12, 0)};
    ASSERT_EQ(fixed.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_V3_NEAR(fixed[i], expected[i], 0);
    RunFrames(4, 0.25);
    EXPECT_V3_NEAR(T(mover)->GetPosition(), V3(0, 6, 0), 1e-4f);

    // Speed 4 on a straight 12-unit path from the object: the control points span 36 units, so 9 s.
    TavixEngine::GameObject* fast = At("Fast", V3(0, 0, 0));
    // The control points lie at x = -12, 0, 12 and 24, so the helpers count in the length: 36 / 4
    // = 9. The duration of 1 in the same table gives way to the speed.
    TweenEngine* speedy = Launch(fast, KindMove, MethodTo,
                                 {{ArgPathPoints, Array({V3(0, 0, 0), V3(12, 0, 0)})}, {ArgSpeed, Single(4)},
                                  {ArgDuration, Single(1)}});
    RunFrame(0.25);
    EXPECT_NEAR(speedy->Duration, 9.0f, 1e-3f);

    // Facing with the default look-ahead of 0.05: near the end the look-ahead is capped at the end point.
    TavixEngine::GameObject* facing = At("Facing", V3(0, 0, 0));
    TweenEngine* ahead = Launch(facing, KindMove, MethodTo,
                                {{ArgPathPoints, Array({V3(0, 0, 0), V3(0, 0, 10)})}, {ArgFaceMotion, Boxed(true)},
                                 {ArgDuration, Single(1)}});
    RunFrame(0.25);
    // Progress is set and the step applied by hand to sample chosen places, which is possible only
    // after the frame above has prepared the path. Here 0.97 + 0.05 would pass 1, so the target is
    // the end at z = 10; at 0.5 it lies at 0.55 of the 10 units, which is 5.5.
    ahead->Progress = 0.97f;
    ahead->ApplyMovePath();
    EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(ahead->Args->get_Item(Text(ArgLookTarget))), V3(0, 0, 10), 1e-4f);
    ahead->Progress = 0.5f;
    ahead->ApplyMovePath();
    EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(ahead->Args->get_Item(Text(ArgLookTarget))), V3(0, 0, 5.5f), 1e-4f);

    // Local: every point, the inserted start among them, is written as a local position.
    TavixEngine::GameObject* parent = At("Parent", V3(100, 0, 0));
    TavixEngine::GameObject* child = At("Child", V3(1, 1, 1));
    // The child keeps its world place of (1, 1, 1), so its local position becomes (-99, 1, 1). The
    // start put in front of the path is the world position, and under UseLocal it is written as a
    // local one. The first step therefore sets the local position to (1, 1, 1).
    T(child)->SetParent(T(parent), true);
    Launch(child, KindMove, MethodTo,
           {{ArgPathPoints, Array({V3(2, 0, 0), V3(2, 5, 0)})}, {ArgUseLocal, Boxed(true)}, {ArgDuration, Single(1)}});
    RunFrame(0.25);
    EXPECT_V3_NEAR(T(child)->GetLocalPosition(), V3(1, 1, 1), 1e-4f);
    RunFrames(5, 0.25);
    EXPECT_V3_NEAR(T(child)->GetLocalPosition(), V3(2, 5, 0), 1e-4f);
    EXPECT_V3_NEAR(T(child)->GetPosition(), V3(102, 5, 0), 1e-4f);

    // One point: the message and the removal; the object never steps.
    TavixEngine::GameObject* lonely = At("Lonely", V3(0, 0, 0));
    LogCapture log;
    // A single point, met by an object that stands elsewhere, ends in a logged message and a
    // removal. An empty path is a different case and raises an exception, as the test of bad input
    // shows.
    Launch(lonely, KindMove, MethodTo, {{ArgPathPoints, Array({V3(3, 0, 0)})}, {ArgDuration, Single(1)}});
    RunFrames(2, 0.25);
    EXPECT_EQ(log.Count(MsgPathTooShort), 1);
    EXPECT_TRUE(TweensOn(lonely).empty());
    EXPECT_V3_NEAR(T(lonely)->GetPosition(), V3(0, 0, 0), 0);
}

// A transform given under a To operation's main key is replaced at the call by plain values of its
// position and rotation, and for three of the four operations its scale. Those values overwrite
// entries the caller had under the same keys.
TEST_F(TweenTransformTest, ToOperationsCopyATransformsStateAtTheCall)
{
    TavixEngine::GameObject* model = At("Model", V3(1, 2, 3));
    T(model)->SetEulerAngles(V3(0, 30, 0));
    T(model)->SetLocalScale(V3(2, 2, 1));
    struct Case {
        const char* what;
        // The type of this field also picks the overload that takes a table, since some operations
        // share their name with a version that takes a vector and a duration.
        void (*operation)(TavixEngine::GameObject*, Table*);
        const char* key;
        // Whether the model's scale is copied too. Facing copies position and rotation only, so
        // the caller's (7, 7, 7) has to remain.
        bool scale;
    };
    const Case cases[] = {
        {"position", &TweenEngine::TweenPositionTo, ArgPosition, true},
        {"scale", &TweenEngine::TweenScaleTo, ArgScale, true},
        {"rotation", &TweenEngine::TweenRotationTo, ArgRotation, true},
        {"facing", &TweenEngine::TweenFacingTo, ArgLookTarget, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = NewObject("Target");
        // The rotation and the scale are markers that the copy has to overwrite. The delay of 5
        // seconds keeps the tween from starting, so the table can be examined while the target is
        // untouched.
        Table* table = MakeTable(
            {{ArgRotation, Boxed(V3(9, 9, 9))}, {ArgScale, Boxed(V3(7, 7, 7))}, {ArgStartDelay, Single(5)}});
        table->set_Item(Text(c.key), T(model));
        c.operation(target, table);
        Table* launched = RegistryAt(0);
        // Moving the model afterwards changes nothing.
        T(model)->SetPosition(V3(-1, -1, -1));
        EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(launched->get_Item(Text(ArgPosition))), V3(1, 2, 3), 1e-5f);
        EXPECT_ANGLES_NEAR(ravlex::UnboxValue<Vector3>(launched->get_Item(Text(ArgRotation))), V3(0, 30, 0), 1e-3f);
        EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(launched->get_Item(Text(ArgScale))),
                       c.scale ? V3(2, 2, 1) : V3(7, 7, 7), 0);
        // Puts the model back, because the next case expects to copy (1, 2, 3) from it.
        T(model)->SetPosition(V3(1, 2, 3));
        TavixEngine::Object::DestroyWithoutDelay(target);
        RunFrame(0.25);
        // Empties the registry so that entry 0 belongs to the next case's launch.
        TweenEngine::GetRegistry()->Clear();
    }
    // A Vector3 leaves the caller's other entries alone.
    TavixEngine::GameObject* plain = NewObject("Plain");
    TweenEngine::TweenPositionTo(plain, MakeTable({{ArgPosition, Boxed(V3(4, 5, 6))}, {ArgRotation, Boxed(V3(9, 9, 9))},
                                                   {ArgStartDelay, Single(5)}}));
    Table* launched = RegistryAt(0);
    EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(launched->get_Item(Text(ArgPosition))), V3(4, 5, 6), 0);
    EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(launched->get_Item(Text(ArgRotation))), V3(9, 9, 9), 0);
    EXPECT_FALSE(launched->ContainsKey(Text(ArgScale)));
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(launched->get_Item(Text(ArgKind)))), KindMove);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(launched->get_Item(Text(ArgMethod)))), MethodTo);
}

// A From operation sets the given value on the object during the call and stores the value it
// found there as the destination, so the tween leads back. Each case looks at the object before a
// frame has run, at the stored destination, and at the object after the run.
TEST_F(TweenTransformTest, FromOperationsChangeTheTargetAtOnceAndTweenBack)
{
    struct Case {
        const char* what;
        void (*operation)(TavixEngine::GameObject*, Table*);
        std::vector<std::pair<const char*, ravlex::Object*>> entries;
        Vector3 atOnce;   // position, scale or angles right after the call
        int32_t property; // 0 position, 1 scale, 2 angles
        // The key under which the original value is stored. It is the property's full key even
        // when the caller gave one axis, and it replaces a text that could not be used as a
        // position.
        const char* stored;
    };
    const Case cases[] = {
        {"position", &TweenEngine::TweenPositionFrom, {{ArgPosition, Boxed(V3(5, 5, 5))}}, V3(5, 5, 5), 0, ArgPosition},
        {"position beats x", &TweenEngine::TweenPositionFrom, {{ArgPosition, Boxed(V3(5, 5, 5))}, {ArgX, Single(-8)}},
         V3(5, 5, 5), 0, ArgPosition},
        {"only x", &TweenEngine::TweenPositionFrom, {{ArgX, Single(-8)}}, V3(-8, 2, 3), 0, ArgPosition},
        {"a text does not move", &TweenEngine::TweenPositionFrom, {{ArgPosition, Text("there")}}, V3(1, 2, 3), 0,
         ArgPosition},
        {"scale, only y", &TweenEngine::TweenScaleFrom, {{ArgY, Single(2)}}, V3(1, 2, 1), 1, ArgScale},
        {"rotation", &TweenEngine::TweenRotationFrom, {{ArgRotation, Boxed(V3(0, 70, 0))}}, V3(0, 70, 0), 2,
         ArgRotation},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = At("Target", V3(1, 2, 3));
        Table* table = MakeTable({{ArgDuration, Single(0.5f)}, {ArgEase, Boxed(EaseKind::Linear)}});
        for (const auto& [key, value] : c.entries)
            table->set_Item(Text(key), value);
        c.operation(target, table);
        // Read before the first frame, so the change must come from the call and not from a step.
        const Vector3 now = c.property == 0   ? T(target)->GetPosition()
                            : c.property == 1 ? T(target)->GetLocalScale()
                                              : T(target)->GetEulerAngles();
        EXPECT_ANGLES_NEAR(now, c.atOnce, 1e-3f);
        // The state each new target has before the call: the place it was created at, a scale of 1
        // and no rotation. It is both the stored destination and the final value.
        const Vector3 before = c.property == 0 ? V3(1, 2, 3) : c.property == 1 ? V3(1, 1, 1) : V3(0, 0, 0);
        EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(RegistryAt(0)->get_Item(Text(c.stored))), before, 1e-5f);
        RunFrames(4, 0.25);
        EXPECT_TRUE(TweensOn(target).empty());
        const Vector3 after = c.property == 0   ? T(target)->GetPosition()
                              : c.property == 1 ? T(target)->GetLocalScale()
                                                : T(target)->GetEulerAngles();
        EXPECT_ANGLES_NEAR(after, before, 1e-3f);
    }
}

// The place where the object stands is appended as the last point, unless the path already ends
// there, so the object comes home either way. The call then puts the object on the first point.
TEST_F(TweenTransformTest, PositionFromAPathGrowsByThePlaceOnlyWhenThePathEndsElsewhere)
{
    TavixEngine::GameObject* parent = At("Parent", V3(10, 0, 0));
    struct Case {
        const char* what;
        std::vector<Vector3> path;
        bool local;
        // The path expected in the launched table. In the last case the path ends at (1, 2, 0),
        // which is the object's local place but not its world place of (11, 2, 0), so the local
        // place is appended and the point stands there twice.
        std::vector<Vector3> stored;
    };
    // The target stands at world (11, 2, 0), local (1, 2, 0) under the parent.
    const Case cases[] = {
        {"ends elsewhere", {V3(0, 0, 0), V3(4, 0, 0)}, false, {V3(0, 0, 0), V3(4, 0, 0), V3(11, 2, 0)}},
        {"ends at the target", {V3(0, 0, 0), V3(11, 2, 0)}, false, {V3(0, 0, 0), V3(11, 2, 0)}},
        // Compared in world terms, appended in local ones.
        {"local, ends at the world place", {V3(0, 0, 0), V3(11, 2, 0)}, true, {V3(0, 0, 0), V3(11, 2, 0)}},
        {"local, ends elsewhere", {V3(0, 0, 0), V3(1, 2, 0)}, true, {V3(0, 0, 0), V3(1, 2, 0), V3(1, 2, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = At("Target", V3(11, 2, 0));
        T(target)->SetParent(T(parent), true);
        auto* points = ravlex::NewArray<Vector3>(static_cast<int32_t>(c.path.size()));
        for (size_t i = 0; i < c.path.size(); ++i)
            (*points)[static_cast<int32_t>(i)] = c.path[i];
        TweenEngine::TweenPositionFrom(target, MakeTable({{ArgPathPoints, points}, {ArgUseLocal, Boxed(c.local)},
                                                         {ArgStartDelay, Single(5)}}));
        auto* stored = static_cast<TweenEngine::Vector3Array*>(RegistryAt(0)->get_Item(Text(ArgPathPoints)));
        // The length is settled first, both as the main result and because the loop below reads as
        // many elements as the case expects.
        ASSERT_EQ(stored->Length(), static_cast<int32_t>(c.stored.size()));
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_V3_NEAR((*stored)[static_cast<int32_t>(i)], c.stored[i], 1e-5f);
        // At once on the first point, in the chosen space.
        EXPECT_V3_NEAR(c.local ? T(target)->GetLocalPosition() : T(target)->GetPosition(), V3(0, 0, 0), 1e-5f);
        TavixEngine::Object::DestroyWithoutDelay(target);
        RunFrame(0.25);
        // Clearing after the frame leaves no entry of this case, whose tween was still in its
        // delay, to be taken for the next case's entry 0.
        TweenEngine::GetRegistry()->Clear();
    }
}

TEST_F(TweenTransformTest, FacingFromTurnsOneAngleAtOnceAndPrimeLaunchesAZeroMove)
{
    TavixEngine::GameObject* target = At("Target", V3(0, 0, 0));
    T(target)->SetEulerAngles(V3(0, 10, 0));
    // Toward (1, 1, sqrt 2): a pitch of 30 up and a yaw of 35.26; only the yaw is kept.
    TweenEngine::TweenFacingFrom(target, MakeTable({{ArgLookTarget, Boxed(V3(1, 1, 1.41421356f))},
                                                   {ArgLookAxis, Text(ArgY)}, {ArgDuration, Single(0.5f)},
                                                   {ArgEase, Boxed(EaseKind::Linear)}}));
    // The pitch stays at the object's own 0 although the target lies 30 degrees up, and the yaw of
    // 10 is replaced by the one toward the target.
    EXPECT_ANGLES_NEAR(T(target)->GetEulerAngles(), V3(0, 35.264389f, 0), 1e-3f);
    Table* launched = RegistryAt(0);
    EXPECT_ANGLES_NEAR(ravlex::UnboxValue<Vector3>(launched->get_Item(Text(ArgRotation))), V3(0, 10, 0), 1e-3f);
    // The way back is an ordinary rotation to the stored angles, not a look, so the tween needs no
    // target and ends on the exact former yaw.
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(launched->get_Item(Text(ArgKind)))), KindRotate);
    RunFrames(4, 0.25);
    EXPECT_ANGLES_NEAR(T(target)->GetEulerAngles(), V3(0, 10, 0), 1e-3f);

    TavixEngine::GameObject* primed = At("Primed", V3(2, 3, 4));
    // Launches a move by nothing over no time. It runs through the normal launch and removal
    // within two frames and leaves the object exactly where it was.
    TweenEngine::PrimeTarget(primed);
    Table* prime = RegistryAt(0);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(prime->get_Item(Text(ArgKind)))), KindMove);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(prime->get_Item(Text(ArgMethod)))), MethodBy);
    EXPECT_V3_NEAR(ravlex::UnboxValue<Vector3>(prime->get_Item(Text(ArgAmount))), V3(0, 0, 0), 0);
    EXPECT_EQ(ravlex::UnboxValue<float>(prime->get_Item(Text(ArgDuration))), 0.0f);
    RunFrames(2, 0.25);
    EXPECT_TRUE(TweensOn(primed).empty());
    EXPECT_V3_NEAR(T(primed)->GetPosition(), V3(2, 3, 4), 0);
}

TEST_F(TweenTransformTest, TheLookFollowerClosesTheDampedFractionOfTheTurn)
{
    TavixEngine::GameObject* looker = At("Looker", V3(0, 0, 0));
    // Toward (1, 0, 1) the yaw is 45; with only a duration of 1 the smooth time is 1 * 0.15 * 0.05.
    RunFrame(0.0625);
    TweenEngine::FollowLook(looker, V3(1, 0, 1), 1.0f);
    // The follower uses the time of the frame just run, 0.0625. For a damped spring starting at
    // rest, x = 2 * 0.0625 / 0.0075 is about 16.67, and the share of the turn that is left is (1 +
    // x) over the cubic approximation of the exponential, about 0.0143. One call therefore brings
    // the yaw to about 44.36 and not to the full 45.
    const float s = 0.0075f, x = 2.0f * 0.0625f / s;
    const float kept = (1 + x) / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    EXPECT_NEAR(T(looker)->GetEulerAngles().y, 45.0f - 45.0f * kept, 1e-3f);

    // Without a look target: the message, no turn.
    LogCapture log;
    T(looker)->SetEulerAngles(V3(0, 0, 0));
    // The table version reports a missing look target with a message and returns, unlike wrongly
    // typed input, which raises.
    TweenEngine::FollowLook(looker, MakeTable({{ArgDuration, Single(1)}}));
    EXPECT_EQ(log.Count(MsgFollowNoLookTarget), 1);
    EXPECT_ANGLES_NEAR(T(looker)->GetEulerAngles(), V3(0, 0, 0), 0);
}

// An exception in the preparation goes to the log, and the component stays on the object without
// stepping or removing itself. The kinds differ by cause: a wrong type gives a cast error, an
// empty path an index error, and a null transform or position a null reference.
TEST_F(TweenTransformTest, BadInputRaisesInThePreparationAndLeavesTheComponentIdle)
{
    auto* vector2s = ravlex::NewArray<Vector2>(2);
    // Two slots, of which only the first is filled below; the second stays null and is the hole
    // the path case needs.
    auto* withHole = ravlex::NewArray<Transform*>(2);
    struct Case {
        const char* what;
        const char* kind;
        const char* method;
        const char* key;
        ravlex::Object* value;
        const char* raised;
    };
    TavixEngine::GameObject* holder = NewObject("Holder");
    (*withHole)[0] = T(holder);
    const Case cases[] = {
        {"amount a float", KindMove, MethodBy, ArgAmount, Single(3), "InvalidCastException"},
        {"x a text", KindMove, MethodTo, ArgX, Text("1"), "InvalidCastException"},
        {"face motion a float", KindMove, MethodTo, ArgFaceMotion, Single(1), "InvalidCastException"},
        {"path of Vector2", KindMove, MethodTo, ArgPathPoints, vector2s, "InvalidCastException"},
        {"look axis a number", KindLook, MethodTo, ArgLookAxis, Single(1), "InvalidCastException"},
        {"empty path", KindMove, MethodTo, ArgPathPoints, ravlex::NewArray<Vector3>(0), "IndexOutOfRangeException"},
        {"a null transform", KindMove, MethodTo, ArgPathPoints, withHole, "NullReferenceException"},
        {"a null position", KindMove, MethodTo, ArgPosition, nullptr, "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = At("Faulty", V3(1, 1, 1));
        LogCapture log;
        // The look target is given in every case so that the look case gets as far as its faulty
        // axis instead of ending early with the message for a missing target. The move cases
        // launch with it as well, and it does not change which exception they expect.
        TweenEngine* tween = Launch(target, c.kind, c.method,
                                    {{c.key, c.value}, {ArgLookTarget, Boxed(V3(0, 0, 5))}, {ArgDuration, Single(1)}});
        RunFrames(3, 0.25);
        EXPECT_GE(log.Count(c.raised), 1);
        ASSERT_EQ(TweensOn(target).size(), 1u);
        EXPECT_FALSE(tween->IsStepping);
        EXPECT_V3_NEAR(T(target)->GetPosition(), V3(1, 1, 1), 0);
        // The idle component does not go away by itself, so it is destroyed here, with a frame for
        // the destruction to take effect.
        TavixEngine::Object::DestroyWithoutDelay(tween);
        RunFrame(0.25);
    }
    // The from-operations read before they change anything.
    TavixEngine::GameObject* target = At("Untouched", V3(1, 1, 1));
    // These raise from the call itself and not in a later frame. The x of 3 is valid, so if it
    // were written before UseLocal is read, the object would have moved by the check at the end.
    EXPECT_THROW(TweenEngine::TweenPositionFrom(target, MakeTable({{ArgUseLocal, Single(1)}, {ArgX, Single(3)}})),
                 ravlex::ScriptException);
    EXPECT_THROW(TweenEngine::TweenPositionFrom(target, MakeTable({{ArgX, Text("3")}})), ravlex::ScriptException);
    EXPECT_V3_NEAR(T(target)->GetPosition(), V3(1, 1, 1), 0);
}

TEST_F(TweenTransformTest, NonFiniteValuesAndLongPathsStayFiniteAndLinear)
{
    TavixEngine::GameObject* target = At("Target", V3(1, 1, 1));
    TweenEngine::TweenPositionTo(target, MakeTable({{ArgPosition, Boxed(V3(kNaN, kInfinity, 2))},
                                                   {ArgDuration, Single(0.5f)}}));
    TavixEngine::GameObject* pushed = At("Pushed", V3(1, 1, 1));
    // The amount takes the other path into the position, through added steps instead of written
    // values, and brings the negative infinity. The finite 1 on z shares the vector with the bad
    // components.
    TweenEngine::TweenPositionBy(pushed, V3(-kInfinity, kNaN, 1), 0.5f);
    RunFrames(4, 0.25);
    for (TavixEngine::GameObject* object : {target, pushed})
    {
        const Vector3 p = T(object)->GetPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }

    // 10,000 points along x, one unit apart, at 100 units a second: the mirrored ends add a unit at each end.
    constexpr int32_t kCount = 10000;
    auto* points = ravlex::NewArray<Vector3>(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        (*points)[i] = V3(static_cast<float>(i), 0, 0);
    TavixEngine::GameObject* walker = At("Walker", V3(0, 0, 0));
    TweenEngine* tween = Launch(walker, KindMove, MethodTo, {{ArgPathPoints, points}, {ArgSpeed, Single(100)}});
    RunFrame(0.25);
    // The points span 9,999 units and the two helpers add one each, which makes 10,001 units, or
    // 100.01 seconds at 100 a second. The tolerance of a second is about one percent of that.
    EXPECT_NEAR(tween->Duration, (kCount + 1) / 100.0f, 1.0f);
}

} // namespace

// A damaged level can hold a game object without its transform: every tween that reaches for one raises the
// runtime's null reference, in the preparation or at the call, as compiled script code does, and nothing moves.
TEST_F(TweenTransformTest, AnObjectWithoutATransformRaisesNullReference)
{
    // Built directly from its class on the engine's side, so it gets none of the components that
    // the fixture's helper gives an object. The script object is then made for it further down.
    auto* bare =
        static_cast<::GameObject*>(Object::CreateFromClassID(ClassIDs::GameObject, 0, 40, kCreateObjectDefault));
    bare->SetName("Bare");
    bare->Activate();
    auto* target = static_cast<TavixEngine::GameObject*>(GetOrCreateScriptingObject(bare));
    // The whole test depends on this, so it stops here if the object has a transform after all.
    ASSERT_EQ(target->get_transform(), nullptr);

    struct Launched {
        const char* what;
        const char* kind;
        const char* method;
    };
    const Launched launched[] = {{"move to", KindMove, MethodTo},
                                 {"scale by", KindScale, MethodBy},
                                 {"rotate add", KindRotate, MethodAdd},
                                 {"shake", KindShake, MethodPosition},
                                 {"punch", KindPunch, MethodScale}};
    for (const Launched& c : launched)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The table has valid values for all the launched kinds, so the missing transform is the
        // one thing left that can raise.
        TweenEngine* tween = Launch(target, c.kind, c.method,
                                    {{ArgAmount, Boxed(V3(1, 2, 3))}, {ArgPosition, Boxed(V3(1, 2, 3))},
                                     {ArgScale, Boxed(V3(1, 2, 3))}, {ArgDuration, Single(1)}});
        RunFrames(2, 0.25);
        EXPECT_GE(log.Count("NullReferenceException"), 1);
        EXPECT_FALSE(tween->IsStepping);
        TavixEngine::Object::DestroyWithoutDelay(tween);
        RunFrame(0.25);
    }

    struct Called {
        const char* what;
        std::function<void()> call;
    };
    // These raise in the call itself, so they are caught around it instead of being looked up in
    // the log. The requests for children belong here too, since an object's children are reached
    // through its transform.
    const Called calls[] = {
        {"colour to, children", [&] { TweenEngine::TweenColorTo(target, MakeTable({{ArgDuration, Single(1)}})); }},
        {"follow colour", [&] { TweenEngine::FollowColor(target, MakeTable({{ArgDuration, Single(1)}})); }},
        {"stop with children", [&] { TweenEngine::Stop(target, true); }},
        {"pause with children", [&] { TweenEngine::Pause(target, true); }},
        {"position from", [&] { TweenEngine::TweenPositionFrom(target, MakeTable({{ArgX, Single(3)}})); }},
    };
    for (const Called& c : calls)
    {
        SCOPED_TRACE(c.what);
        // The full type name with its namespace is expected here, while the log checks above look
        // for the short name within a message.
        EXPECT_EQ(RaisedBy(c.call), "System.NullReferenceException");
    }
}
