// TimeManager: game time: the frame clock, the fixed-step clock, the time scale and the clock readers see.
#include "player/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/PlatformTime.h"
#include "object/ClassRegistry.h"
#include "object/DelayedCallManager.h"
#include "object/ManagerContext.h"
#include "scripting/TimeBindings.h"
#include "serialize/Transfer.h"

namespace
{
constexpr float kTimeNominalStep = 0.02f;       // seconds: a frame after a pause or a level load
constexpr float kTimeMinimumStep = 0.00001f;    // seconds: the least a measured frame advances
constexpr float kTimeDefaultFixedStep = 0.02f;
constexpr float kTimeMinFixedStep = 0.0001f;
constexpr float kTimeMaxFixedStep = 10.0f;
constexpr float kTimeMaxScale = 100.0f;

double TimeActiveTimeForDelayedCalls()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int32_t TimeFrameCountForDelayedCalls()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? static_cast<int32_t>(time->GetFrameCount()) : 0;
}

// What TavixEngine.Time reads, from the manager in slot 7 at each call; without one, 0 and no change.
template <auto Read>
auto TimeReadForScripts()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? (time->*Read)() : decltype((time->*Read)()){};
}

void TimeSetScaleForScripts(float scale)
{
    if (TimeManager* time = TimeManager::Instance())
        time->SetTimeScale(scale);
}

double TimeRealtimeForScripts()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}
} // namespace

float SafeInverseDeltaTime(float x)
{
    return x > 0.00001f ? 1.0f / x : 1.0f;
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    fixedClock.deltaTime = kTimeDefaultFixedStep;
    ResetTime();
}

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(fixedClock.deltaTime, "Fixed Timestep", kMetaPlainField);
    transfer.Transfer(maximumTimestep, "Maximum Allowed Timestep", kMetaPlainField);
    transfer.Transfer(timeScale, "m_TimeScale", kMetaPlainField);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

void TimeManager::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    fixedClock.invDeltaTime = 1.0f / fixedClock.deltaTime;
    fixedClock.smoothDeltaTime = fixedClock.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as negated comparisons so that a NaN read from a file ends up at the lower bound.
    if (!(fixedClock.deltaTime >= kTimeMinFixedStep))
        fixedClock.deltaTime = kTimeMinFixedStep;
    if (fixedClock.deltaTime > kTimeMaxFixedStep)
        fixedClock.deltaTime = kTimeMaxFixedStep;
    // A negative or NaN maximum would run game time backwards or stop it: the smallest allowed is one fixed step.
    if (!(maximumTimestep >= fixedClock.deltaTime))
        maximumTimestep = fixedClock.deltaTime;
    // A NaN scale has no side to clamp to, so it gets the default; infinities go to the nearer bound.
    if (std::isnan(timeScale))
        timeScale = 1.0f;
    timeScale = std::clamp(timeScale, 0.0f, kTimeMaxScale);
    fixedClock.invDeltaTime = 1.0f / fixedClock.deltaTime;
    fixedClock.smoothDeltaTime = fixedClock.deltaTime;
}

TimeManager* TimeManager::Instance()
{
    return static_cast<TimeManager*>(GetManagerContext().GetManager(kTimeManagerSlot));
}

void TimeManager::UpdateFrameClockDerivedValues()
{
    frameClock.invDeltaTime = SafeInverseDeltaTime(frameClock.deltaTime);
    frameClock.smoothingWeight = frameClock.smoothingWeight * 0.8f + 0.2f;
    // The weight is 0 after a reset, so the first smoothed value is the first delta itself.
    const float weight = 0.2f / frameClock.smoothingWeight;
    frameClock.smoothDeltaTime = (1.0f - weight) * frameClock.smoothDeltaTime + weight * frameClock.deltaTime;
    activeClock = frameClock;
}

void TimeManager::SetFrameTime(double t)
{
    frameClock.lastTime = frameClock.curTime;
    frameClock.curTime = t;
    frameClock.deltaTime = static_cast<float>(t - frameClock.lastTime);
    UpdateFrameClockDerivedValues();
    zeroTime = GetMonotonicSeconds() - frameClock.curTime;
}

void TimeManager::AdvanceFrameTime()
{
    if (fixedStepsThisFrame < kMaxFixedStepsPerFrame)
        fixedStepCapReported = false;
    fixedStepsThisFrame = 0;
    frameCount += 1;
    renderFrameCount += 1;
    if (firstFrame)
    {
        firstFrame = false;
        return;
    }
    if (nominalStepPending)
    {
        nominalStepPending = false;
        SetFrameTime(frameClock.curTime + timeScale * kTimeNominalStep);
        frameClock.smoothingWeight = 0.0f;
        activeClock.smoothingWeight = 0.0f;
        return;
    }

    const double now = GetMonotonicSeconds();
    const double t = now - zeroTime;
    const double sinceReset = now - realtimeStart;
    unscaledDeltaTime = sinceReset - unscaledTime;
    unscaledTime = sinceReset;
    const float elapsed = static_cast<float>(t - frameClock.curTime);

    if (elapsed > maximumTimestep)
        SetFrameTime(frameClock.curTime + maximumTimestep * timeScale);
    else if (elapsed < kTimeMinimumStep)
        SetFrameTime(frameClock.curTime + timeScale * kTimeMinimumStep);
    else if (std::fabs(timeScale - 1.0f) < 0.000001f)
    {
        // The measured time itself, and the anchor stays: an unscaled game clock does not drift.
        frameClock.lastTime = frameClock.curTime;
        frameClock.curTime = t;
        frameClock.deltaTime = elapsed;
        UpdateFrameClockDerivedValues();
    }
    else
        SetFrameTime(frameClock.curTime + elapsed * timeScale);
}

bool TimeManager::StepFixedTime()
{
    const double next = fixedClock.curTime + fixedClock.deltaTime;
    if (next > frameClock.curTime && !firstFixedStep)
    {
        activeClock = frameClock;
        inFixedStep = false;
        return false;
    }
    if (fixedStepsThisFrame >= kMaxFixedStepsPerFrame)
    {
        // The fixed clock could not keep up with this frame: it skips to the frame time instead of carrying
        // an ever growing backlog into the next frames.
        if (!fixedStepCapReported)
        {
            fixedStepCapReported = true;
            const std::string message = FormatString(
                "Fixed update ran %u steps in one frame; skipping %.6f seconds of fixed time (Fixed Timestep %g).",
                kMaxFixedStepsPerFrame, frameClock.curTime - fixedClock.curTime, fixedClock.deltaTime);
            WarningString(message.c_str());
        }
        fixedClock.curTime = frameClock.curTime;
        activeClock = frameClock;
        inFixedStep = false;
        return false;
    }
    ++fixedStepsThisFrame;
    fixedClock.lastTime = fixedClock.curTime;
    // The one step after a reset runs at the unchanged fixed time.
    if (!firstFixedStep)
        fixedClock.curTime = next;
    activeClock = fixedClock;
    inFixedStep = true;
    firstFixedStep = false;
    return true;
}

void TimeManager::ResetTime()
{
    frameClock = TimeHolder{0.0, 0.0, kTimeNominalStep, 0.0f, 0.0f, 1.0f / kTimeNominalStep};
    fixedClock.curTime = 0.0;
    fixedClock.lastTime = 0.0;
    fixedClock.invDeltaTime = 1.0f / fixedClock.deltaTime;
    activeClock = frameClock;
    firstFrame = true;
    nominalStepPending = true;
    firstFixedStep = true;
    frameCount = 0;
    renderFrameCount = 0;
    zeroTime = GetMonotonicSeconds();
    realtimeStart = zeroTime;
    levelLoadOffset = 0.0;
    unscaledTime = 0.0;
    unscaledDeltaTime = 0.0;
}

void TimeManager::ResetForLevelLoad()
{
    levelLoadOffset = -frameClock.curTime;
    firstFrame = true;
    nominalStepPending = true;
}

void TimeManager::RequestNominalStep()
{
    nominalStepPending = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // Negated so that NaN is refused too.
    if (!(scale >= 0.0f && scale <= kTimeMaxScale))
    {
        CoreErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.", 364);
        return;
    }
    timeScale = scale;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetMonotonicSeconds() - realtimeStart;
}

void TimeManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::TimeManager, sizeof(TimeManager), &ProduceObject<TimeManager>);
}

void TimeManager::InitializeClass()
{
    SetDelayedCallClock(DelayedCallClock{&TimeActiveTimeForDelayedCalls, &TimeFrameCountForDelayedCalls});
    ScriptTimeSource scripts;
    scripts.getTime = &TimeReadForScripts<&TimeManager::GetCurTime>;
    scripts.getDeltaTime = &TimeReadForScripts<&TimeManager::GetDeltaTime>;
    scripts.getUnscaledTime = &TimeReadForScripts<&TimeManager::GetUnscaledTime>;
    scripts.getUnscaledDeltaTime = &TimeReadForScripts<&TimeManager::GetUnscaledDeltaTime>;
    scripts.getMaximumDeltaTime = &TimeReadForScripts<&TimeManager::GetMaximumTimestep>;
    scripts.getTimeScale = &TimeReadForScripts<&TimeManager::GetTimeScale>;
    scripts.setTimeScale = &TimeSetScaleForScripts;
    scripts.getRealtimeSinceStartup = &TimeRealtimeForScripts;
    SetScriptTimeSource(scripts);
}

void TimeManager::CleanupClass()
{
    SetDelayedCallClock(DelayedCallClock{});
    SetScriptTimeSource(ScriptTimeSource{});
}
