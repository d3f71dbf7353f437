// TweenValues: value tweens, which change no object and hand a float, Vector2, Vector3, Color or Rect to the
// script's update callback each step; their launch from a table; and the frame-step helpers for scripts.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace game {

namespace {

using TavixEngine::Color;
using TavixEngine::Rect;
using TavixEngine::Vector2;
using TavixEngine::Vector3;
using namespace TweenText;

// Slots of the three-entry arrays. The prepare methods fill start and end once, and the applies
// rewrite only kCurrent, so every step eases from the original start.
constexpr int32_t kStart = 0;
constexpr int32_t kEnd = 1;
constexpr int32_t kCurrent = 2;

template <class T>
T ArgumentAs(ravlex::Hashtable* args, const char* key)
{
    return ravlex::UnboxValue<T>(args->get_Item(TweenKey(key)));
}

// Three entries: start and end from the table, the current value left for the apply.
template <class T>
ravlex::ArrayOf<T>* StartAndEnd(ravlex::Hashtable* args)
{
    auto* values = ravlex::NewArray<T>(3);
    (*values)[kStart] = ArgumentAs<T>(args, ArgFrom);
    (*values)[kEnd] = ArgumentAs<T>(args, ArgTo);
    return values;
}

// The duration a speed gives over a distance, when the table holds one.
void DurationFromSpeed(TweenEngine& tween, float distance)
{
    if (tween.Args->ContainsKey(TweenKey(ArgSpeed)))
        tween.Duration = distance / ArgumentAs<float>(tween.Args, ArgSpeed);
}

// The update callback's argument: the current value, or the exact end once the run is complete.
template <class T>
void ReportValue(TweenEngine& tween, ravlex::ArrayOf<T>* values)
{
    ravlex::String* key = TweenKey(ArgOnUpdateParams);
    tween.Args->set_Item(key, ravlex::BoxValue((*values)[kCurrent]));
    if (tween.Progress == 1)
        tween.Args->set_Item(key, ravlex::BoxValue((*values)[kEnd]));
}

} // namespace

// The absolute difference keeps the duration positive when the value falls: from 10 to 4 at speed
// 3 takes 2.
void TweenEngine::PrepareFloatValue()
{
    FloatValues = StartAndEnd<float>(Args);
    DurationFromSpeed(*this, std::fabs((*FloatValues)[kStart] - (*FloatValues)[kEnd]));
}

void TweenEngine::PrepareVector2Value()
{
    Vector2Values = StartAndEnd<Vector2>(Args);
    DurationFromSpeed(*this, Vector3::DistanceBetween(Vector2::ToVector3((*Vector2Values)[kStart]),
                                                      Vector2::ToVector3((*Vector2Values)[kEnd])));
}

void TweenEngine::PrepareVector3Value()
{
    Vector3Values = StartAndEnd<Vector3>(Args);
    DurationFromSpeed(*this, Vector3::DistanceBetween((*Vector3Values)[kStart], (*Vector3Values)[kEnd]));
}

// ColorValues is an array of rows, and a value tween uses a single row at index 0, which
// ApplyColorValue reads back. Duration is not touched.
void TweenEngine::PrepareColorValue()
{
    ColorValues = ravlex::NewArray<ColorRow*>(1);
    (*ColorValues)[0] = StartAndEnd<Color>(Args);
}

void TweenEngine::PrepareRectValue()
{
    RectValues = StartAndEnd<Rect>(Args);
}

// Each apply needs its prepare to have run, because the arrays are created there. A missing ease
// function raises before any value changes.
void TweenEngine::ApplyFloatValue()
{
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    (*FloatValues)[kCurrent] = ease->Invoke((*FloatValues)[kStart], (*FloatValues)[kEnd], Progress);
    ReportValue(*this, FloatValues);
}

void TweenEngine::ApplyVector2Value()
{
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    const Vector2 from = (*Vector2Values)[kStart], to = (*Vector2Values)[kEnd];
    // A reference into the array: the component writes below are what ReportValue then reads from
    // kCurrent.
    Vector2& current = (*Vector2Values)[kCurrent];
    current.x = ease->Invoke(from.x, to.x, Progress);
    current.y = ease->Invoke(from.y, to.y, Progress);
    ReportValue(*this, Vector2Values);
}

void TweenEngine::ApplyVector3Value()
{
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    const Vector3 from = (*Vector3Values)[kStart], to = (*Vector3Values)[kEnd];
    Vector3& current = (*Vector3Values)[kCurrent];
    current.x = ease->Invoke(from.x, to.x, Progress);
    current.y = ease->Invoke(from.y, to.y, Progress);
    current.z = ease->Invoke(from.z, to.z, Progress);
    ReportValue(*this, Vector3Values);
}

void TweenEngine::ApplyColorValue()
{
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    // The row is an array object, so changes through this pointer reach the one held in
    // ColorValues.
    ColorRow* row = (*ColorValues)[0];
    const Color from = (*row)[kStart], to = (*row)[kEnd];
    Color& current = (*row)[kCurrent];
    current.r = ease->Invoke(from.r, to.r, Progress);
    current.g = ease->Invoke(from.g, to.g, Progress);
    current.b = ease->Invoke(from.b, to.b, Progress);
    current.a = ease->Invoke(from.a, to.a, Progress);
    ReportValue(*this, row);
}

// Eases position and size as four separate numbers, so a rect can move and grow at the same time.
void TweenEngine::ApplyRectValue()
{
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    const Rect from = (*RectValues)[kStart], to = (*RectValues)[kEnd];
    Rect& current = (*RectValues)[kCurrent];
    current.SetX(ease->Invoke(from.GetX(), to.GetX(), Progress));
    current.SetY(ease->Invoke(from.GetY(), to.GetY(), Progress));
    current.SetWidth(ease->Invoke(from.GetWidth(), to.GetWidth(), Progress));
    current.SetHeight(ease->Invoke(from.GetHeight(), to.GetHeight(), Progress));
    ReportValue(*this, RectValues);
}

// Covers a share of the remaining gap, so the steps shrink as the value nears the target. From 0
// to 10 at speed 5 with a frame time of 0.02 the result is 1, and the next such step adds 0.9. The
// result stays between the two values while speed times frame time lies between 0 and 1.
float TweenEngine::StepTowards(float current, float target, float speed)
{
    return current + (target - current) * speed * TavixEngine::Time::get_deltaTime();
}

// Every component takes the same share of its own gap, so the point heads straight for the target.
TavixEngine::Vector2 TweenEngine::StepTowards(Vector2 current, Vector2 target, float speed)
{
    Vector2 next;
    next.Construct(StepTowards(current.x, target.x, speed), StepTowards(current.y, target.y, speed));
    return next;
}

TavixEngine::Vector3 TweenEngine::StepTowards(Vector3 current, Vector3 target, float speed)
{
    Vector3 next;
    next.Construct(StepTowards(current.x, target.x, speed), StepTowards(current.y, target.y, speed),
                   StepTowards(current.z, target.z, speed));
    return next;
}

TavixEngine::Rect TweenEngine::StepTowards(Rect current, Rect target, float speed)
{
    Rect next;
    next.Construct(StepTowards(current.GetX(), target.GetX(), speed), StepTowards(current.GetY(), target.GetY(), speed),
                   StepTowards(current.GetWidth(), target.GetWidth(), speed),
                   StepTowards(current.GetHeight(), target.GetHeight(), speed));
    return next;
}

// Checks and completes the table, then launches it. ArgKind together with ArgMethod names the kind
// of value tween. On a missing key or an unsupported type it logs an error and returns without
// launching.
void TweenEngine::TweenValue(TavixEngine::GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    if (!args->ContainsKey(TweenKey(ArgOnUpdate)) || !args->ContainsKey(TweenKey(ArgFrom)) ||
        !args->ContainsKey(TweenKey(ArgTo)))
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgValueKeysMissing));
        return;
    }
    // Written before the type is tested, so the table keeps this kind even when the launch is
    // given up below.
    args->set_Item(TweenKey(ArgKind), TweenKey(KindValue));
    // By the exact type of the from value, in this order; the to value is not tested here.
    struct ValueMethod {
        ravlex::Class* type;
        const char* method;
    };
    const ValueMethod methods[] = {
        {ravlex::ClassOf<Vector2>(), MethodVector2}, {ravlex::ClassOf<Vector3>(), MethodVector3},
        {ravlex::ClassOf<Rect>(), MethodRect},       {ravlex::ClassOf<float>(), MethodFloat},
        {ravlex::ClassOf<Color>(), MethodColor},
    };
    // ContainsKey is also true for a key stored with null, so the value itself is checked here.
    ravlex::Object* from = ravlex::NullCheck(args->get_Item(TweenKey(ArgFrom)));
    const char* method = nullptr;
    for (const ValueMethod& candidate : methods)
        if (ravlex::IsExactInstance(from, candidate.type))
        {
            method = candidate.method;
            break;
        }
    if (method == nullptr)
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgValueTypeUnsupported));
        return;
    }
    args->set_Item(TweenKey(ArgMethod), TweenKey(method));
    // An ease the caller gave is kept; otherwise a value tween runs linearly. It has to be set
    // before the launch, which is handed the table.
    if (!args->ContainsKey(TweenKey(ArgEase)))
        args->set_Item(TweenKey(ArgEase), ravlex::BoxValue(EaseKind::Linear));
    LaunchTween(target, args);
}

} // namespace game
