// TweenArguments: the tween's argument tables (making, normalising, launching, reading them into a component),
// the registry shared by every tween, and the dispatch from a tween's kind and method to its preparation and apply.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cfloat>
#include <cmath>

namespace game {

namespace {

using ravlex::Hashtable;
using ravlex::String;
using namespace TweenText;

// The id alphabet: 61 characters, of which MakeTweenId draws from the first 60.
constexpr char16_t kIdAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
static_assert(sizeof(kIdAlphabet) / sizeof(char16_t) - 1 == 61);
constexpr int32_t kIdLength = 15;
constexpr int32_t kIdDrawnFrom = 60;

// A double as the runtime narrows it: to the nearest float, so beyond half a step above the largest float an
// infinity of its sign (a plain conversion out of range is undefined).
float NarrowToSingle(double value)
{
    const double roundsToInfinity = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (std::fabs(value) > FLT_MAX)
    {
        const float magnitude = std::fabs(value) < roundsToInfinity ? FLT_MAX : HUGE_VALF;
        return value > 0 ? magnitude : -magnitude;
    }
    return static_cast<float>(value);
}

String* TextValue(ravlex::Object* value)
{
    return static_cast<String*>(ravlex::CastClass(value, ravlex::ClassOf<String>()));
}

// An enumeration argument: its own type as it is, else a member name in any letter case; anything else warns and
// takes the fallback.
template <class E>
E ReadEnumArgument(Hashtable* args, const char* key, E absent, E fallback, const char* warning)
{
    String* keyText = TweenKey(key);
    if (!args->ContainsKey(keyText))
        return absent;
    ravlex::Object* value = args->get_Item(keyText);
    if (ravlex::IsExactInstance(value, ravlex::ClassOf<E>()))
        return ravlex::UnboxValue<E>(value);
    ravlex::Object* parsed = nullptr;
    if (ravlex::IsExactInstance(value, ravlex::ClassOf<String>()) &&
        ravlex::EnumTryParse(ravlex::ClassOf<E>(), static_cast<String*>(value), true, parsed) && parsed != nullptr)
        return ravlex::UnboxValue<E>(parsed);
    TavixEngine::Debug::LogAsWarning(TweenKey(warning));
    return fallback;
}

// One row of the dispatch: the pair of selectors (no method: none compared), an optional key the table must hold
// or must lack, the preparation and the apply.
struct TweenDispatch {
    const char* kind;
    const char* method;
    const char* requiredKey;
    const char* excludedKey;
    void (TweenEngine::*prepare)();
    TweenApplyFunction::Function apply;
};

template <void (TweenEngine::*Apply)()>
void CallApply(ravlex::Object* target)
{
    (static_cast<TweenEngine*>(target)->*Apply)();
}

// Kinds join as their tweens land; the first matching row wins.
constexpr TweenDispatch kDispatch[] = {
    {KindValue, MethodFloat, nullptr, nullptr, &TweenEngine::PrepareFloatValue,
     &CallApply<&TweenEngine::ApplyFloatValue>},
    {KindValue, MethodVector2, nullptr, nullptr, &TweenEngine::PrepareVector2Value,
     &CallApply<&TweenEngine::ApplyVector2Value>},
    {KindValue, MethodVector3, nullptr, nullptr, &TweenEngine::PrepareVector3Value,
     &CallApply<&TweenEngine::ApplyVector3Value>},
    {KindValue, MethodColor, nullptr, nullptr, &TweenEngine::PrepareColorValue,
     &CallApply<&TweenEngine::ApplyColorValue>},
    {KindValue, MethodRect, nullptr, nullptr, &TweenEngine::PrepareRectValue,
     &CallApply<&TweenEngine::ApplyRectValue>},
    {KindMove, MethodTo, ArgPathPoints, nullptr, &TweenEngine::PrepareMovePath,
     &CallApply<&TweenEngine::ApplyMovePath>},
    {KindMove, MethodTo, nullptr, nullptr, &TweenEngine::PrepareMoveTo, &CallApply<&TweenEngine::ApplyMoveTo>},
    {KindMove, MethodBy, nullptr, nullptr, &TweenEngine::PrepareMoveBy, &CallApply<&TweenEngine::ApplyMoveBy>},
    {KindMove, MethodAdd, nullptr, nullptr, &TweenEngine::PrepareMoveBy, &CallApply<&TweenEngine::ApplyMoveBy>},
    {KindScale, MethodTo, nullptr, nullptr, &TweenEngine::PrepareScaleTo, &CallApply<&TweenEngine::ApplyScale>},
    {KindScale, MethodBy, nullptr, nullptr, &TweenEngine::PrepareScaleBy, &CallApply<&TweenEngine::ApplyScale>},
    {KindScale, MethodAdd, nullptr, nullptr, &TweenEngine::PrepareScaleAdd, &CallApply<&TweenEngine::ApplyScale>},
    {KindRotate, MethodTo, nullptr, nullptr, &TweenEngine::PrepareRotateTo,
     &CallApply<&TweenEngine::ApplyRotateTo>},
    {KindRotate, MethodAdd, nullptr, nullptr, &TweenEngine::PrepareRotateAdd,
     &CallApply<&TweenEngine::ApplyRotateBy>},
    {KindRotate, MethodBy, nullptr, nullptr, &TweenEngine::PrepareRotateBy,
     &CallApply<&TweenEngine::ApplyRotateBy>},
    {KindLook, MethodTo, nullptr, nullptr, &TweenEngine::PrepareLook, &CallApply<&TweenEngine::ApplyLook>},
    {KindColor, MethodTo, nullptr, nullptr, &TweenEngine::PrepareObjectColour,
     &CallApply<&TweenEngine::ApplyObjectColour>},
    {KindAudio, MethodTo, nullptr, nullptr, &TweenEngine::PrepareSourceAudio,
     &CallApply<&TweenEngine::ApplySourceAudio>},
    {KindClipShot, nullptr, nullptr, nullptr, &TweenEngine::PrepareClipShot, &CallApply<&TweenEngine::ApplyClipShot>},
    {KindShake, MethodPosition, nullptr, nullptr, &TweenEngine::PrepareShakePosition,
     &CallApply<&TweenEngine::ApplyShakePosition>},
    {KindShake, MethodScale, nullptr, nullptr, &TweenEngine::PrepareShakeScale,
     &CallApply<&TweenEngine::ApplyShakeScale>},
    {KindShake, MethodRotation, nullptr, nullptr, &TweenEngine::PrepareShakeRotation,
     &CallApply<&TweenEngine::ApplyShakeRotation>},
    {KindPunch, MethodPosition, nullptr, nullptr, &TweenEngine::PreparePunchPosition,
     &CallApply<&TweenEngine::ApplyPunchPosition>},
    {KindPunch, MethodRotation, nullptr, nullptr, &TweenEngine::PreparePunchRotation,
     &CallApply<&TweenEngine::ApplyPunchRotation>},
    {KindPunch, MethodScale, nullptr, nullptr, &TweenEngine::PreparePunchScale,
     &CallApply<&TweenEngine::ApplyPunchScale>},
};

template <float (*Curve)(float, float, float)>
float CallCurve(ravlex::Object*, float start, float end, float value)
{
    return Curve(start, end, value);
}

constexpr TweenEaseFunction::Function kCurves[] = {
#define TAVIX_TWEEN_CURVE_THUNK(name) &CallCurve<&TweenEngine::name>,
    TAVIX_TWEEN_CURVES(TAVIX_TWEEN_CURVE_THUNK)
#undef TAVIX_TWEEN_CURVE_THUNK
};
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == static_cast<size_t>(EaseKind::PunchCurve));

} // namespace

ravlex::String* TweenKey(const char* constant)
{
    // Keyed by the constant's address: each constant of TweenTexts.h has one. Static storage, so the collector
    // sees the texts.
    struct Entry {
        const char* constant;
        String* text;
    };
    static Entry entries[128];
    static int32_t count = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].constant == constant)
            return entries[i].text;
    String* text = ravlex::StringNew(constant);
    if (count < static_cast<int32_t>(sizeof(entries) / sizeof(entries[0])))
        entries[count++] = {constant, text};
    return text;
}

TweenEngine::TableList* TweenEngine::Registry = nullptr;
TavixEngine::GameObject* TweenEngine::CameraFade = nullptr;

void TweenEngine::StaticConstructor()
{
    Registry = ravlex::New<TableList>();
}

TweenEngine::TableList* TweenEngine::GetRegistry()
{
    ravlex::RunClassConstructor(ravlex::ClassOf<TweenEngine>());
    return Registry;
}

ravlex::Hashtable* TweenEngine::MakeArgs(ravlex::ArrayOf<ravlex::Object*>* items)
{
    ravlex::NullCheck(items);
    auto* args = ravlex::New<Hashtable>();
    if (items->Length() % 2 != 0)
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgOddArgumentCount));
        return nullptr;
    }
    for (int32_t i = 0; i < items->Length() - 1; i += 2)
        args->Add((*items)[i], (*items)[i + 1]);
    return args;
}

ravlex::Hashtable* TweenEngine::NormalizeArguments(Hashtable* args)
{
    ravlex::NullCheck(args);
    // The caller's table changes while the copy is walked.
    auto* scratch = ravlex::New<Hashtable>();
    for (ravlex::DictionaryEntry entry : *args)
        scratch->Add(entry._key, entry._value);
    for (ravlex::DictionaryEntry entry : *scratch)
    {
        if (ravlex::IsExactInstance(entry._value, ravlex::ClassOf<int32_t>()))
            args->set_Item(entry._key,
                           ravlex::BoxValue(static_cast<float>(ravlex::UnboxValue<int32_t>(entry._value))));
        else if (ravlex::IsExactInstance(entry._value, ravlex::ClassOf<double>()))
            args->set_Item(entry._key, ravlex::BoxValue(NarrowToSingle(ravlex::UnboxValue<double>(entry._value))));
    }
    auto* normalized = ravlex::New<Hashtable>();
    for (ravlex::DictionaryEntry entry : *args)
        normalized->Add(ravlex::StringToLowerInvariant(ravlex::ObjectToString(entry._key)), entry._value);
    return normalized;
}

ravlex::String* TweenEngine::MakeTweenId()
{
    char16_t id[kIdLength];
    for (char16_t& unit : id)
        unit = kIdAlphabet[TavixEngine::Random::RandomRangeInt(0, kIdDrawnFrom)];
    return ravlex::StringNewUtf16(id, kIdLength);
}

void TweenEngine::LaunchTween(TavixEngine::GameObject* target, Hashtable* args)
{
    // Checked before the table enters the registry, so a failed launch leaves no table without a component.
    if (!TavixEngine::Alive(target))
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    ravlex::NullCheck(args);
    if (!args->ContainsKey(TweenKey(ArgTarget)))
        args->set_Item(TweenKey(ArgTarget), target);
    // A target given as null or as another type raises here (null reference, invalid cast): in the registry the
    // table would never be matched by a component, so nothing would ever take it out again.
    ravlex::NullCheck(
        ravlex::CastClass(args->get_Item(TweenKey(ArgTarget)), ravlex::ClassOf<TavixEngine::GameObject>()));
    if (!args->ContainsKey(TweenKey(ArgTweenId)))
        args->set_Item(TweenKey(ArgTweenId), MakeTweenId());
    GetRegistry()->Insert(0, args);
    target->AddComponent(TweenKey(TweenEngineClassName));
}

void TweenEngine::LoadArguments()
{
    TweenDefaults::Load();
    auto* self = static_cast<TavixEngine::GameObject*>(GetGameObject());
    TableList* registry = GetRegistry();
    for (int32_t i = 0; i < registry->Count(); ++i)
    {
        Hashtable* table = registry->get_Item(i);
        // A table whose target is no game object (a script can put one into the registry) is no one's.
        auto* target = static_cast<TavixEngine::GameObject*>(
            ravlex::IsInstance(table->get_Item(TweenKey(ArgTarget)), ravlex::ClassOf<TavixEngine::GameObject>()));
        if (TavixEngine::Object::EqualityOperator(target, self))
        {
            Args = table;
            break;
        }
    }
    // Added by other means than a launch: no arguments, and the tween never begins.
    if (Args == nullptr)
        return;

    TweenId = TextValue(Args->get_Item(TweenKey(ArgTweenId)));
    KindName = TextValue(Args->get_Item(TweenKey(ArgKind)));
    TweenName = TextValue(Args->get_Item(TweenKey(ArgTweenName)));
    MethodName = TextValue(Args->get_Item(TweenKey(ArgMethod)));
    Duration = Args->ContainsKey(TweenKey(ArgDuration))
                   ? ravlex::UnboxValue<float>(Args->get_Item(TweenKey(ArgDuration)))
                   : TweenDefaults::DefaultDuration;
    if (TavixEngine::Alive(get_rigidbody()))
        UsesPhysics = true;
    Delay = Args->ContainsKey(TweenKey(ArgStartDelay))
                ? ravlex::UnboxValue<float>(Args->get_Item(TweenKey(ArgStartDelay)))
                : TweenDefaults::DefaultDelay;
    ColorProperty = ReadEnumArgument(Args, ArgColorProperty,
                                     static_cast<ColorPropertyName>(TweenDefaults::DefaultColorProperty),
                                     ColorPropertyName::MainColor, MsgBadColorProperty);
    Loop = ReadEnumArgument(Args, ArgLoopKind, LoopKind::Once, LoopKind::Once, MsgBadLoopKind);
    Ease = ReadEnumArgument(Args, ArgEase, TweenDefaults::DefaultEase, TweenDefaults::DefaultEase, MsgBadEase);
    MoveSpace =
        ReadEnumArgument(Args, ArgSpace, TweenDefaults::DefaultSpace, TweenDefaults::DefaultSpace, MsgBadSpace);
    UseLocal = Args->ContainsKey(TweenKey(ArgUseLocal))
                   ? ravlex::UnboxValue<bool>(Args->get_Item(TweenKey(ArgUseLocal)))
                   : TweenDefaults::DefaultUseLocal;
    UseRealTime = Args->ContainsKey(TweenKey(ArgUseRealTime))
                      ? ravlex::UnboxValue<bool>(Args->get_Item(TweenKey(ArgUseRealTime)))
                      : TweenDefaults::DefaultUseRealTime;
    SelectEaseFunction();
}

void TweenEngine::SelectEaseFunction()
{
    const auto index = static_cast<int32_t>(Ease);
    if (index >= 0 && index < static_cast<int32_t>(EaseKind::PunchCurve))
        EaseFunction = TweenEaseFunction::Create(this, kCurves[index]);
}

bool TweenEngine::PrepareTargets()
{
    if (KindName == nullptr)
        return false;
    for (const TweenDispatch& row : kDispatch)
    {
        if (!ravlex::StringEquals(KindName, TweenKey(row.kind)))
            continue;
        if (row.method != nullptr &&
            (MethodName == nullptr || !ravlex::StringEquals(MethodName, TweenKey(row.method))))
            continue;
        if (row.requiredKey != nullptr && !Args->ContainsKey(TweenKey(row.requiredKey)))
            continue;
        if (row.excludedKey != nullptr && Args->ContainsKey(TweenKey(row.excludedKey)))
            continue;
        (this->*row.prepare)();
        // A preparation that removed its tween (a path too short for a curve) binds no apply: it never steps.
        if (row.prepare == &TweenEngine::PrepareMovePath && PathSpline == nullptr)
            return true;
        if (row.prepare == &TweenEngine::PrepareSourceAudio && Vector2Values == nullptr)
            return true;
        ApplyFunction = TweenApplyFunction::Create(this, row.apply);
        return true;
    }
    return false;
}

void TweenEngine::RemoveTween()
{
    TableList* registry = GetRegistry();
    // Looked up once: the walk meets every running tween's table.
    String* idKey = TweenKey(ArgTweenId);
    ravlex::Class* stringClass = ravlex::ClassOf<String>();
    for (int32_t i = 0; i < registry->Count(); ++i)
    {
        // A null a script put into the registry raises when the walk reaches it, as script code would.
        Hashtable* table = registry->get_Item(i);
        ravlex::NullCheck(table);
        ravlex::Object* id = table->get_Item(idKey);
        // The table's own id text is this very string unless a script replaced it.
        const bool sameText = id != nullptr && id == TweenId;
        if (sameText || ravlex::StringEquals(static_cast<String*>(ravlex::IsInstance(id, stringClass)), TweenId))
        {
            registry->RemoveAt(i);
            break;
        }
    }
    TavixEngine::Object::DestroyWithoutDelay(this);
}

} // namespace game
