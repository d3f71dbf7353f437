// TweenCycle: a tween's life after it loaded its arguments: the start delay, the begin with its conflict check and
// preparation, the steps along the curve, the finish, the loops and restarts, and the callbacks by method name.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Coroutine.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

using ravlex::Hashtable;
using ravlex::String;
using namespace TweenText;

bool TextIs(String* text, const char* constant)
{
    return ravlex::StringEquals(text, TweenKey(constant));
}

// The receiver and argument keys of each callback key; made once, so a step's callback allocates nothing.
struct CallbackKeys {
    const char* key;
    const char* target;
    const char* argument;
};
constexpr CallbackKeys kCallbackKeys[] = {
    {ArgOnStart, kOnStartTarget.text, kOnStartParams.text},
    {ArgOnUpdate, kOnUpdateTarget.text, kOnUpdateParams.text},
    {ArgOnComplete, kOnCompleteTarget.text, kOnCompleteParams.text},
};

// The key followed by the suffix: the cached text for the three callback keys, else a new one.
String* CallbackKey(String* key, const char* suffix, bool forTarget)
{
    for (const CallbackKeys& keys : kCallbackKeys)
        if (ravlex::StringEquals(key, TweenKey(keys.key)))
            return TweenKey(forTarget ? keys.target : keys.argument);
    return ravlex::StringConcat(key, TweenKey(suffix));
}

ravlex::Object* WaitSeconds(float seconds)
{
    auto* wait = ravlex::New<TavixEngine::WaitForSeconds>();
    wait->Construct(seconds);
    return wait;
}

} // namespace

void TweenEngine::Awake()
{
    LoadArguments();
    LastRealTime = TavixEngine::Time::get_realtimeSinceStartup();
}

void TweenEngine::OnEnable()
{
    if (!IsSuspended)
        return;
    IsSuspended = false;
    // A real-time tween measures its next step from here, not across the whole pause.
    if (UseRealTime)
        LastRealTime = TavixEngine::Time::get_realtimeSinceStartup();
    // Only a delay wait the pause broke off is waited out again; the loop delay a running tween keeps is not.
    if (IsWaitingDelay)
    {
        ResumeDelayPending = true;
        ResumeDelayWait();
    }
}

ravlex::IEnumerator* TweenEngine::Start()
{
    return StartBody();
}

ravlex::Iterator TweenEngine::StartBody()
{
    if (Args == nullptr)
        co_return;
    // A pause stops the delay wait by name; this start then never goes on, and the wait OnEnable starts again
    // begins the tween instead.
    if (Delay > 0)
        co_yield static_cast<ravlex::Object*>(StartCoroutineByName(TweenKey(WaitStartDelayName)));
    BeginTween();
}

ravlex::IEnumerator* TweenEngine::WaitStartDelay()
{
    return WaitStartDelayBody();
}

ravlex::Iterator TweenEngine::WaitStartDelayBody()
{
    DelayStartedAt = TavixEngine::Time::get_time();
    IsWaitingDelay = true;
    co_yield WaitSeconds(Delay);
    IsWaitingDelay = false;
    if (ResumeDelayPending)
    {
        ResumeDelayPending = false;
        BeginTween();
    }
}

ravlex::IEnumerator* TweenEngine::RestartAfterDelay()
{
    return RestartAfterDelayBody();
}

ravlex::Iterator TweenEngine::RestartAfterDelayBody()
{
    if (Delay > 0)
    {
        DelayStartedAt = TavixEngine::Time::get_time();
        co_yield WaitSeconds(Delay);
    }
    IsRestart = true;
    BeginTween();
}

void TweenEngine::BeginTween()
{
    SendCallback(TweenKey(ArgOnStart));
    if (!IsRestart)
    {
        ResolveConflicts();
        // A kind or method no selector names has nothing to run: the tween ends here.
        if (!PrepareTargets())
        {
            RemoveTween();
            return;
        }
    }
    if (TextIs(KindName, KindClipShot))
    {
        auto* source = static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(TargetAudio));
        source->PlayOneShot(source->get_clip(), 1.0f);
    }
    IsStepping = ApplyFunction != nullptr;
}

void TweenEngine::ResolveConflicts()
{
    auto* components = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        GetComponents(ravlex::ClassGetTypeObject(ravlex::ClassOf<TweenEngine>())));
    for (TavixEngine::Component* component : *components)
    {
        auto* other = static_cast<TweenEngine*>(component);
        if (TextIs(other->KindName, KindValue))
            return;
        if (!other->IsStepping)
            continue;
        if (!ravlex::StringEquals(other->KindName, KindName))
            continue;
        if (!ravlex::StringEquals(other->MethodName, MethodName))
            return;
        if (other->Args->Count() != Args->Count())
        {
            other->RemoveTween();
            return;
        }
        String* idKey = TweenKey(ArgTweenId);
        for (ravlex::DictionaryEntry entry : *Args)
        {
            const bool differs = !other->Args->ContainsKey(entry._key) ||
                                 (!ravlex::ObjectEquals(other->Args->get_Item(entry._key), entry._value) &&
                                  !ravlex::ObjectEquals(entry._key, idKey));
            if (differs)
            {
                other->RemoveTween();
                return;
            }
        }
        // This tween repeats a running one, which stays.
        RemoveTween();
    }
}

void TweenEngine::Update()
{
    if (IsStepping && !UsesPhysics)
        StepOrFinish();
}

void TweenEngine::FixedUpdate()
{
    if (IsStepping && UsesPhysics)
        StepOrFinish();
}

void TweenEngine::StepOrFinish()
{
    if (IsReversed ? Progress > 0 : Progress < 1)
        StepTween();
    else
        FinishTween();
}

void TweenEngine::OnDisable() {}

void TweenEngine::OnDestroy()
{
    // However the component goes (its end, a stop, a failed callback, its game object's destruction), its own
    // table leaves the registry with it; another tween's table with the same id stays.
    if (Args != nullptr)
        GetRegistry()->Remove(Args);
}

void TweenEngine::StepTween()
{
    ravlex::NullCheck(ApplyFunction)->Invoke();
    SendCallback(TweenKey(ArgOnUpdate));
    AdvanceTime();
}

void TweenEngine::AdvanceTime()
{
    const float step =
        UseRealTime ? TavixEngine::Time::get_realtimeSinceStartup() - LastRealTime : TavixEngine::Time::get_deltaTime();
    ElapsedTime = ElapsedTime + step;
    // Not clamped: the next step sees the overshoot and finishes.
    const float fraction = ElapsedTime / Duration;
    Progress = IsReversed ? 1 - fraction : fraction;
    LastRealTime = TavixEngine::Time::get_realtimeSinceStartup();
}

void TweenEngine::FinishTween()
{
    IsStepping = false;
    Progress = Progress > 0.5f ? 1.0f : 0.0f;
    ravlex::NullCheck(ApplyFunction)->Invoke();
    if (TextIs(KindName, KindValue))
        SendCallback(TweenKey(ArgOnUpdate));
    if (Loop == LoopKind::Once)
        RemoveTween();
    else
        LoopTween();
    SendCallback(TweenKey(ArgOnComplete));
}

void TweenEngine::LoopTween()
{
    switch (Loop)
    {
    case LoopKind::Repeat:
        ElapsedTime = 0;
        Progress = 0;
        ravlex::NullCheck(ApplyFunction)->Invoke();
        StartCoroutineByName(TweenKey(RestartAfterDelayName));
        break;
    case LoopKind::PingPong:
        IsReversed = !IsReversed;
        ElapsedTime = 0;
        StartCoroutineByName(TweenKey(RestartAfterDelayName));
        break;
    default:
        // Stopped, not removed.
        break;
    }
}

void TweenEngine::SendCallback(String* key)
{
    if (Args == nullptr || !Args->ContainsKey(key))
        return;
    if (Args->ContainsKey(TweenKey(ArgIsChildCopy)))
        return;
    String* targetKey = CallbackKey(key, ArgTarget, true);
    auto* receiver = static_cast<TavixEngine::GameObject*>(GetGameObject());
    if (Args->ContainsKey(targetKey))
        receiver = static_cast<TavixEngine::GameObject*>(
            ravlex::CastClass(Args->get_Item(targetKey), ravlex::ClassOf<TavixEngine::GameObject>()));
    ravlex::Object* method = ravlex::NullCheck(Args->get_Item(key));
    if (!ravlex::IsExactInstance(method, ravlex::ClassOf<String>()))
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgCallbackNotText));
        TavixEngine::Object::DestroyWithoutDelay(this);
        return;
    }
    ravlex::Object* argument = Args->get_Item(CallbackKey(key, ArgParamsSuffix, false));
    constexpr auto kNoReceiverNeeded = static_cast<int32_t>(TavixEngine::SendMessageOptions::DontRequireReceiver);
    ravlex::NullCheck(receiver)->SendMessage(static_cast<String*>(method), argument, kNoReceiverNeeded);
}

void TweenEngine::ResumeDelayWait()
{
    StartCoroutineByName(TweenKey(WaitStartDelayName));
}

} // namespace game
