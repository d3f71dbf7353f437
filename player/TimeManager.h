// TimeManager: game time: the frame clock, the fixed-step clock, the time scale and the clock readers see.
#pragma once

#include <cstdint>

#include "object/GameManager.h"
#include "serialize/SerializeObject.h"

// One clock.
struct TimeHolder
{
    double curTime = 0.0;          // seconds: time of the current frame or step
    double lastTime = 0.0;         // seconds: time of the previous frame or step
    float deltaTime = 0.0f;        // curTime - lastTime; in the fixed clock, the fixed timestep
    float smoothDeltaTime = 0.0f;
    float smoothingWeight = 0.0f;  // grows from 0 towards 1
    float invDeltaTime = 0.0f;     // 1 / deltaTime, or 1 when deltaTime is not above 0.00001
};

// 1 / x when x > 0.00001, else 1.
float SafeInverseDeltaTime(float x);

class TimeManager : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::TimeManager;
    // Fixed steps one frame may run; the defaults need at most 18 (17 plus the one after a reset).
    static constexpr uint32_t kMaxFixedStepsPerFrame = 100;

    TimeManager(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::TimeManager; }

    DECLARE_OBJECT_SERIALIZE()
    // Derives the fixed clock's inverse and smoothed delta from the loaded fixed timestep.
    void OnAfterLoad(int32_t mode) override;
    // Fixed timestep into [0.0001, 10] (0 and non-finite values become 0.0001); the maximum timestep at least
    // the fixed timestep; the time scale into [0, 100], a NaN one back to 1. Refreshes the fixed clock's
    // derived values, so it can run after the manager has loaded.
    void CheckConsistency() override;

    // The manager in manager-context slot 7; null when there is none.
    static TimeManager* Instance();

    // Once at the start of every frame.
    virtual void AdvanceFrameTime();
    // The condition of the frame's fixed-update loop: true grants one more fixed step and shows the fixed
    // clock to readers; false puts the frame clock back in front of them. A frame gets at most
    // kMaxFixedStepsPerFrame steps: the fixed time it still owes is dropped, with a message.
    bool StepFixedTime();
    // Game time 0 is the next frame.
    void ResetTime();
    // After a level's objects are awake: the next frame keeps its time, the one after advances nominally.
    void ResetForLevelLoad();
    // On every change of the pause state: the next frame advances by the nominal 0.02 s x time scale.
    void RequestNominalStep();
    // Accepts 0 to 100 (both included); anything else, NaN too, is refused with an error.
    void SetTimeScale(float scale);
    // Monotonic seconds since the last reset.
    double GetRealtimeSinceStartup() const;

    // What readers see: the frame clock, or the fixed clock while a fixed step runs.
    const TimeHolder& GetActiveClock() const { return activeClock; }
    const TimeHolder& GetFrameClock() const { return frameClock; }
    const TimeHolder& GetFixedClock() const { return fixedClock; }
    double GetCurTime() const { return activeClock.curTime; }
    float GetDeltaTime() const { return activeClock.deltaTime; }
    float GetFixedDeltaTime() const { return fixedClock.deltaTime; }
    double GetFixedTime() const { return fixedClock.curTime; }
    uint32_t GetFrameCount() const { return frameCount; }
    uint32_t GetRenderFrameCount() const { return renderFrameCount; }
    // Time since the last level load is GetCurTime() + this.
    double GetLevelLoadOffset() const { return levelLoadOffset; }
    double GetUnscaledTime() const { return unscaledTime; }
    double GetUnscaledDeltaTime() const { return unscaledDeltaTime; }
    bool IsInFixedStep() const { return inFixedStep; }
    float GetTimeScale() const { return timeScale; }
    float GetMaximumTimestep() const { return maximumTimestep; }

    static void RegisterClass();
    // The delayed calls read the active time and the frame count from the manager in slot 7.
    static void InitializeClass();
    static void CleanupClass();

private:
    // The common frame step: the frame clock moves to t, and the monotonic anchor follows it.
    void SetFrameTime(double t);
    // Delta-derived values of the frame clock, then the copy readers see.
    void UpdateFrameClockDerivedValues();

    TimeHolder fixedClock;          // deltaTime is the stored "Fixed Timestep"
    TimeHolder frameClock;
    TimeHolder activeClock;
    bool firstFrame = false;
    bool nominalStepPending = false;
    bool firstFixedStep = false;
    uint32_t frameCount = 0;
    uint32_t renderFrameCount = 0;
    double zeroTime = 0.0;          // monotonic seconds at game time 0
    double realtimeStart = 0.0;     // monotonic seconds at the last reset
    double levelLoadOffset = 0.0;   // minus the game time at the last level load
    double unscaledTime = 0.0;      // monotonic seconds since realtimeStart, sampled once per frame
    double unscaledDeltaTime = 0.0;
    bool inFixedStep = false;
    float timeScale = 1.0f;                 // stored "m_TimeScale"; 0 to 100
    float maximumTimestep = 1.0f / 3.0f;    // stored "Maximum Allowed Timestep"; bounds one frame's advance
    uint32_t fixedStepsThisFrame = 0;       // steps granted since the frame clock last advanced
    bool fixedStepCapReported = false;      // the cap's message is logged once until a frame stays under it
};
