// DisplayLink: a frame timer tied to the screen's refresh, firing on the main run loop every frameInterval refreshes.
#include "kits/ios/DisplayLink.h"

#include "kits/ios/Clock.h"

#include <atomic>
#include <cmath>

namespace ioskit
{
namespace
{
std::atomic<uint64_t> s_DisplayLinkTotalFires{0};
std::atomic<double> s_FrameClockStepSeconds{0.0};
std::atomic<uint64_t> s_FrameClockStartFires{0};
}

DisplayLink::DisplayLink(Action action) : m_Action(std::move(action))
{
}

DisplayLink::~DisplayLink()
{
    Invalidate();
}

void DisplayLink::AddToRunLoop(RunLoop& loop)
{
    if (m_Loop != nullptr || m_Action == nullptr)
        return;
    m_Loop = &loop;
    m_StartSeconds = loop.Now();
    m_LastFireRefresh = 0;
    m_Timer = loop.AddTimer(kRefreshSeconds, true, [this] { Refresh(); });
}

void DisplayLink::Invalidate()
{
    if (m_Loop != nullptr)
        m_Loop->InvalidateTimer(m_Timer);
    m_Action = nullptr;
}

void DisplayLink::Refresh()
{
    // The refresh that is due now; a late turn (a slow frame on real time) skips the refreshes it missed.
    const int64_t refresh = static_cast<int64_t>(std::floor((m_Loop->Now() - m_StartSeconds) / kRefreshSeconds + 1e-6));
    // Measured from the last firing, so a changed interval applies to the very next refresh.
    if (m_Paused || refresh < m_LastFireRefresh + m_FrameInterval || m_Action == nullptr)
        return;
    m_LastFireRefresh = refresh;
    m_Timestamp = m_StartSeconds + static_cast<double>(refresh) * kRefreshSeconds;
    ++m_FireCount;
    s_DisplayLinkTotalFires.fetch_add(1);
    // A copy: the action may invalidate (or destroy) its own link; nothing of this object is touched after it.
    const Action action = m_Action;
    action(*this);
}

uint64_t DisplayLink::TotalFireCount()
{
    return s_DisplayLinkTotalFires.load();
}
void DisplayLink::UseFixedFrameClock(double secondsPerFrame)
{
    s_FrameClockStartFires.store(s_DisplayLinkTotalFires.load());
    s_FrameClockStepSeconds.store(secondsPerFrame > 0.0 ? secondsPerFrame : 0.0);
}

double DisplayLink::FrameClockSeconds()
{
    const double step = s_FrameClockStepSeconds.load();
    if (step <= 0.0)
        return HostSeconds();
    return static_cast<double>(s_DisplayLinkTotalFires.load() - s_FrameClockStartFires.load()) * step;
}
}
