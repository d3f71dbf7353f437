// DisplayLink: a frame timer tied to the screen's refresh, firing on the main run loop every frameInterval refreshes.
//
// The screen refreshes 60 times a second on the run loop's clock (real or virtual). Refresh n happens at
// start + n / 60, start being when the link was added to the run loop. The link fires on refresh n when
// it is not paused and at least frameInterval refreshes have passed since it last fired (the first firing
// is frameInterval refreshes after start). A paused link lets refreshes pass; un-paused, it fires on the
// next refresh that is due.
#pragma once

#include <cstdint>
#include <functional>

#include "kits/ios/RunLoop.h"

namespace ioskit
{
class DisplayLink
{
public:
    using Action = std::function<void(DisplayLink&)>;
    static constexpr double kRefreshSeconds = 1.0 / 60.0;

    explicit DisplayLink(Action action);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    int32_t FrameInterval() const { return m_FrameInterval; }
    // Values below 1 are taken as 1.
    void SetFrameInterval(int32_t interval) { m_FrameInterval = interval < 1 ? 1 : interval; }
    bool IsPaused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }

    // Starts the refreshes on that loop; a second call (on any loop) is ignored.
    void AddToRunLoop(RunLoop& loop);
    // Stops for good: the action is dropped and the link never fires again.
    void Invalidate();
    bool IsValid() const { return m_Action != nullptr; }

    // The time of the refresh the link fired on last, and the time between refreshes.
    double Timestamp() const { return m_Timestamp; }
    double Duration() const { return kRefreshSeconds; }
    uint64_t FireCount() const { return m_FireCount; }
    // Firings of every display link of the process (a frame limit counts these).
    static uint64_t TotalFireCount();

    // The frame clock the game reads its time from. With a fixed step it stands at start + firings x step, so
    // every frame lasts exactly the step whatever the frame cost; without one (0 or less) it is the host clock.
    static void UseFixedFrameClock(double secondsPerFrame);
    static double FrameClockSeconds();

private:
    void Refresh();

    Action m_Action;
    RunLoop* m_Loop = nullptr;
    TimerHandle m_Timer;
    double m_StartSeconds = 0.0;
    int64_t m_LastFireRefresh = 0;  // refresh 0 is the start
    int32_t m_FrameInterval = 1;
    bool m_Paused = false;
    double m_Timestamp = 0.0;
    uint64_t m_FireCount = 0;
};
}
