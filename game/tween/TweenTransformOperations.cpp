// TweenTransformOperations: the operations scripts call to tween a transform: position, scale and rotation to,
// from, add and by, and facing a look target. A to-operation takes a transform in place of a value and copies its
// state at the call; a from-operation puts the target into the given state at once and tweens it back.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTransformRules.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

using TavixEngine::GameObject;
using TavixEngine::Transform;
using TavixEngine::Vector3;
using Table = ravlex::Hashtable;
using namespace TweenText;

bool Has(Table* args, const char* key)
{
    return args->ContainsKey(TweenKey(key));
}

ravlex::Object* Value(Table* args, const char* key)
{
    return args->get_Item(TweenKey(key));
}

void Store(Table* args, const char* key, ravlex::Object* value)
{
    args->set_Item(TweenKey(key), value);
}

bool LocalFlag(Table* args)
{
    TweenDefaults::Load();
    return Has(args, ArgUseLocal) ? ravlex::UnboxValue<bool>(Value(args, ArgUseLocal)) : TweenDefaults::DefaultUseLocal;
}

void Launch(GameObject* target, Table* args, const char* kind, const char* method)
{
    Store(args, ArgKind, TweenKey(kind));
    Store(args, ArgMethod, TweenKey(method));
    TweenEngine::LaunchTween(target, args);
}

// A transform under the main key becomes its position, angles and (unless only facing) scale at this moment.
void CopyTransformState(Table* args, const char* mainKey, bool withScale)
{
    if (!Has(args, mainKey))
        return;
    ravlex::Object* value = ravlex::NullCheck(Value(args, mainKey));
    if (!IsExactTransform(value))
        return;
    auto* t = static_cast<Transform*>(value);
    Store(args, ArgPosition, ravlex::BoxValue(t->GetPosition()));
    Store(args, ArgRotation, ravlex::BoxValue(t->GetEulerAngles()));
    if (withScale)
        Store(args, ArgScale, ravlex::BoxValue(t->GetLocalScale()));
}

// The given value of a from-operation: the main key (a transform read by `read`, a Vector3, another value leaves
// the current one), else the per-axis keys; every read comes before the caller changes the target.
template <class Read>
Vector3 GivenValue(Table* args, const char* mainKey, Vector3 current, Read read)
{
    Vector3 given = current;
    if (Has(args, mainKey))
    {
        ravlex::Object* value = ravlex::NullCheck(Value(args, mainKey));
        if (IsExactTransform(value))
            given = read(static_cast<Transform*>(value));
        else if (ravlex::IsExactInstance(value, ravlex::ClassOf<Vector3>()))
            given = ravlex::UnboxValue<Vector3>(value);
        return given;
    }
    if (Has(args, ArgX))
        given.x = ravlex::UnboxValue<float>(Value(args, ArgX));
    if (Has(args, ArgY))
        given.y = ravlex::UnboxValue<float>(Value(args, ArgY));
    if (Has(args, ArgZ))
        given.z = ravlex::UnboxValue<float>(Value(args, ArgZ));
    return given;
}

// The path form of a position from-operation: the path gains the target's place as its end when it does not end
// there, and the target jumps to the first point.
void PreparePathFrom(Transform* self, Table* args, bool local)
{
    TweenEngine::Vector3Array* points = CopyPathPoints(Value(args, ArgPathPoints));
    const Vector3 first = (*points)[0]; // an empty path raises here
    const int32_t n = points->Length();
    if (Vector3::NotEqual((*points)[n - 1], self->GetPosition()))
    {
        auto* grown = ravlex::NewArray<Vector3>(n + 1);
        for (int32_t i = 0; i < n; ++i)
            (*grown)[i] = (*points)[i];
        (*grown)[n] = local ? self->GetLocalPosition() : self->GetPosition();
        points = grown;
    }
    if (local)
        self->SetLocalPosition(FiniteOrZero(first));
    else
        self->SetPosition(FiniteOrZero(first));
    Store(args, ArgPathPoints, points);
}


// The short forms: the main value and the duration in a table of their own.
Table* ShortTable(const char* key, Vector3 value, float duration)
{
    auto* items = ravlex::NewArray<ravlex::Object*>(4);
    (*items)[0] = TweenKey(key);
    (*items)[1] = ravlex::BoxValue(value);
    (*items)[2] = TweenKey(ArgDuration);
    (*items)[3] = ravlex::BoxValue(duration);
    return TweenEngine::MakeArgs(items);
}

} // namespace

void TweenEngine::PrimeTarget(GameObject* target)
{
    TweenPositionBy(target, Vector3{}, 0.0f);
}

void TweenEngine::TweenFacingFrom(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    Transform* self = TransformOf(target);
    const Vector3 before = self->GetEulerAngles();
    ravlex::Object* lookTarget = ravlex::NullCheck(Value(args, ArgLookTarget));
    TweenDefaults::Load();
    Vector3 up = TweenDefaults::DefaultUp;
    if (Has(args, ArgUpVector) && Value(args, ArgUpVector) != nullptr)
        up = ravlex::UnboxValue<Vector3>(Value(args, ArgUpVector));
    if (IsExactTransform(lookTarget))
        self->LookAtTransform(static_cast<Transform*>(lookTarget), up);
    else if (ravlex::IsExactInstance(lookTarget, ravlex::ClassOf<Vector3>()))
        self->LookAtPoint(ravlex::UnboxValue<Vector3>(lookTarget), up);
    if (Has(args, ArgLookAxis))
        self->SetEulerAngles(KeepLookAxis(args, before, self->GetEulerAngles()));
    Store(args, ArgRotation, ravlex::BoxValue(before));
    Launch(target, args, KindRotate, MethodTo);
}

void TweenEngine::TweenPositionFrom(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    const bool local = LocalFlag(args);
    Transform* self = TransformOf(target);
    if (Has(args, ArgPathPoints))
        PreparePathFrom(self, args, local);
    else
    {
        const Vector3 current = local ? self->GetLocalPosition() : self->GetPosition();
        const Vector3 given = FiniteOrZero(GivenValue(args, ArgPosition, current, &WorldPositionOf));
        if (local)
            self->SetLocalPosition(given);
        else
            self->SetPosition(given);
        Store(args, ArgPosition, ravlex::BoxValue(current));
    }
    Launch(target, args, KindMove, MethodTo);
}

void TweenEngine::TweenScaleFrom(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    Transform* self = TransformOf(target);
    const Vector3 current = self->GetLocalScale();
    self->SetLocalScale(FiniteOrZero(GivenValue(args, ArgScale, current, &LocalScaleOf)));
    Store(args, ArgScale, ravlex::BoxValue(current));
    Launch(target, args, KindScale, MethodTo);
}

void TweenEngine::TweenRotationFrom(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    const bool local = LocalFlag(args);
    Transform* self = TransformOf(target);
    const Vector3 current = local ? self->GetLocalEulerAngles() : self->GetEulerAngles();
    const Vector3 given = FiniteOrZero(GivenValue(args, ArgRotation, current, &WorldAnglesOf));
    if (local)
        self->SetLocalEulerAngles(given);
    else
        self->SetEulerAngles(given);
    Store(args, ArgRotation, ravlex::BoxValue(current));
    Launch(target, args, KindRotate, MethodTo);
}

// To-operations: a transform under the main key stands for its state at the call.
#define TAVIX_TWEEN_TO_FORM(name, mainKey, withScale, kind)                                                         \
    void TweenEngine::name(GameObject* target, Table* args)                                                         \
    {                                                                                                               \
        args = NormalizeArguments(args);                                                                            \
        CopyTransformState(args, mainKey, withScale);                                                               \
        Launch(target, args, kind, MethodTo);                                                                       \
    }
TAVIX_TWEEN_TO_FORM(TweenFacingTo, ArgLookTarget, false, KindLook)
TAVIX_TWEEN_TO_FORM(TweenPositionTo, ArgPosition, true, KindMove)
TAVIX_TWEEN_TO_FORM(TweenScaleTo, ArgScale, true, KindScale)
TAVIX_TWEEN_TO_FORM(TweenRotationTo, ArgRotation, true, KindRotate)
#undef TAVIX_TWEEN_TO_FORM

// Add and by: the amount is read when the tween begins.
#define TAVIX_TWEEN_RELATIVE_FORM(name, kind, method)                                                               \
    void TweenEngine::name(GameObject* target, Table* args)                                                         \
    {                                                                                                               \
        Launch(target, NormalizeArguments(args), kind, method);                                                     \
    }
TAVIX_TWEEN_RELATIVE_FORM(TweenPositionAdd, KindMove, MethodAdd)
TAVIX_TWEEN_RELATIVE_FORM(TweenPositionBy, KindMove, MethodBy)
TAVIX_TWEEN_RELATIVE_FORM(TweenScaleAdd, KindScale, MethodAdd)
TAVIX_TWEEN_RELATIVE_FORM(TweenScaleBy, KindScale, MethodBy)
TAVIX_TWEEN_RELATIVE_FORM(TweenRotationAdd, KindRotate, MethodAdd)
TAVIX_TWEEN_RELATIVE_FORM(TweenRotationBy, KindRotate, MethodBy)
TAVIX_TWEEN_RELATIVE_FORM(TweenShakePosition, KindShake, MethodPosition)
TAVIX_TWEEN_RELATIVE_FORM(TweenShakeScale, KindShake, MethodScale)
TAVIX_TWEEN_RELATIVE_FORM(TweenShakeRotation, KindShake, MethodRotation)
#undef TAVIX_TWEEN_RELATIVE_FORM

// Punches always run on the punch curve, whatever easing the caller gave.
#define TAVIX_TWEEN_PUNCH_FORM(name, method)                                                                        \
    void TweenEngine::name(GameObject* target, Table* args)                                                         \
    {                                                                                                               \
        args = NormalizeArguments(args);                                                                            \
        Store(args, ArgEase, ravlex::BoxValue(EaseKind::PunchCurve));                                               \
        Launch(target, args, KindPunch, method);                                                                    \
    }
TAVIX_TWEEN_PUNCH_FORM(TweenPunchPosition, MethodPosition)
TAVIX_TWEEN_PUNCH_FORM(TweenPunchRotation, MethodRotation)
TAVIX_TWEEN_PUNCH_FORM(TweenPunchScale, MethodScale)
#undef TAVIX_TWEEN_PUNCH_FORM

// Short forms: the facing operations take a look point, the add, by, shake and punch ones an amount.
#define TAVIX_TWEEN_SHORT_FORM(name, key)                                                                           \
    void TweenEngine::name(GameObject* target, Vector3 value, float duration)                                       \
    {                                                                                                               \
        name(target, ShortTable(key, value, duration));                                                             \
    }
TAVIX_TWEEN_SHORT_FORM(TweenFacingFrom, ArgLookTarget)
TAVIX_TWEEN_SHORT_FORM(TweenFacingTo, ArgLookTarget)
TAVIX_TWEEN_SHORT_FORM(TweenPositionTo, ArgPosition)
TAVIX_TWEEN_SHORT_FORM(TweenPositionFrom, ArgPosition)
TAVIX_TWEEN_SHORT_FORM(TweenPositionAdd, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenPositionBy, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenScaleTo, ArgScale)
TAVIX_TWEEN_SHORT_FORM(TweenScaleFrom, ArgScale)
TAVIX_TWEEN_SHORT_FORM(TweenScaleAdd, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenScaleBy, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenRotationTo, ArgRotation)
TAVIX_TWEEN_SHORT_FORM(TweenRotationFrom, ArgRotation)
TAVIX_TWEEN_SHORT_FORM(TweenRotationAdd, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenRotationBy, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenShakePosition, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenShakeScale, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenShakeRotation, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenPunchPosition, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenPunchRotation, ArgAmount)
TAVIX_TWEEN_SHORT_FORM(TweenPunchScale, ArgAmount)
#undef TAVIX_TWEEN_SHORT_FORM

} // namespace game
