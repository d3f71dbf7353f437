// Touch: fingers on the main screen turned into touches delivered to the views under them.
#include "kits/ios/Touch.h"

#include "kits/ios/RunLoop.h"
#include "kits/ios/TouchScriptRecorder.h"
#include "kits/ios/Window.h"

#include <algorithm>
#include <cmath>

namespace ioskit
{
namespace
{
// Turns finger reports into Touch objects and hands them to views. All input passes through
// Report: it finds or creates the touch for each finger, calls the views' handlers once the whole
// batch is applied, then moves finished touches from m_Active to m_Finished. Schedule and
// CancelAll only build reports and feed them to it. The end time, place and count of the last tap
// outlive the touches, so that the next finger down can continue the count.
constexpr double kTouchTapSeconds = 0.35;
constexpr double kTouchTapDistance = 40.0;

bool TouchPhaseIsFinished(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}
}

Point Touch::LocationInView(const View* view) const
{
    // Touches store window coordinates only; the conversion is done anew on each call.
    return view != nullptr ? view->ConvertPointFromView(m_Location, nullptr) : m_Location;
}

Point Touch::PreviousLocationInView(const View* view) const
{
    return view != nullptr ? view->ConvertPointFromView(m_PreviousLocation, nullptr) : m_PreviousLocation;
}

TouchScreen& TouchScreen::Main()
{
    static TouchScreen screen;
    return screen;
}

bool TouchScreen::Report(const std::vector<FingerReport>& fingers, double timestamp)
{
    if (TouchScriptRecorder* recorder = ActiveTouchScriptRecorder())
        recorder->RecordFingers(fingers);
    // Frees the touches that ended in the previous report, so a Touch pointer kept by a view is
    // valid only up to this point.
    m_Finished.clear();
    Window* window = Window::KeyWindow();
    std::vector<Touch*> changed;
    for (const FingerReport& finger : fingers)
    {
        // A finger id is in m_Active only from its Began to the report that finishes it, so the
        // same id can be used again for a later touch.
        const auto found = std::find_if(m_Active.begin(), m_Active.end(),
                                        [&](const auto& touch) { return touch->m_FingerId == finger.fingerId; });
        Touch* touch = found != m_Active.end() ? found->get() : nullptr;
        if (touch == nullptr)
        {
            if (finger.phase != TouchPhase::Began || window == nullptr)
                continue;
            View* hit = window->HitTest(window->ConvertPointFromView(finger.location, nullptr));
            if (hit == nullptr)
                continue;
            // A view without multiple touch takes one touch at a time.
            const bool busy = std::any_of(m_Active.begin(), m_Active.end(), [hit](const auto& t) { return t->GetView() == hit; });
            if (busy && !hit->IsMultipleTouchEnabled())
                continue;
            auto made = std::make_unique<Touch>();
            made->m_FingerId = finger.fingerId;
            made->m_Phase = TouchPhase::Began;
            made->m_Location = made->m_PreviousLocation = finger.location;
            // The touch shares ownership of its view, which keeps the view alive until the touch
            // is freed.
            made->m_View = hit->weak_from_this().lock();
            made->m_Window = window;
            const bool nearLastTap = std::hypot(finger.location.x - m_LastTapLocation.x, finger.location.y - m_LastTapLocation.y) <= kTouchTapDistance;
            // After a tap with count 1 ends at 10.0 s, a finger down nearby at 10.3 s gets count
            // 2, while one at 10.4 s starts again at 1. A negative end time means there is no
            // earlier tap.
            made->m_TapCount = m_LastTapEndSeconds >= 0.0 && timestamp - m_LastTapEndSeconds <= kTouchTapSeconds && nearLastTap
                                   ? m_LastTapCount + 1
                                   : 1;
            made->m_Timestamp = timestamp;
            touch = made.get();
            m_Active.push_back(std::move(made));
        }
        else
        {
            touch->m_Phase = finger.phase == TouchPhase::Began ? TouchPhase::Moved : finger.phase;
            touch->m_PreviousLocation = touch->m_Location;
            touch->m_Location = finger.location;
            touch->m_Timestamp = timestamp;
            // A cancelled touch leaves the record of the last tap as it was.
            if (touch->m_Phase == TouchPhase::Ended)
            {
                m_LastTapEndSeconds = timestamp;
                m_LastTapLocation = finger.location;
                m_LastTapCount = touch->m_TapCount;
            }
        }
        // Two reports for one finger in the same call change one touch, which is listed once and
        // delivered with its latest phase.
        if (std::find(changed.begin(), changed.end(), touch) == changed.end())
            changed.push_back(touch);
    }
    if (changed.empty())
        return false;

    Event event;
    event.m_Timestamp = timestamp;
    // The event lists the touches that did not change as well, and those finishing now, since they
    // leave m_Active only after delivery.
    for (const auto& touch : m_Active)
        event.m_AllTouches.push_back(touch.get());
    // One call per view and phase, views in the order their first touch began.
    std::vector<View*> views;
    for (Touch* touch : changed)
    {
        if (std::find(views.begin(), views.end(), touch->GetView()) == views.end())
            views.push_back(touch->GetView());
    }
    for (View* view : views)
    {
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
        {
            TouchSet set;
            for (Touch* touch : changed)
            {
                if (touch->GetView() == view && touch->Phase() == phase)
                    set.push_back(touch);
            }
            if (set.empty())
                continue;
            switch (phase)
            {
            case TouchPhase::Began: view->TouchesBegan(set, event); break;
            case TouchPhase::Moved: view->TouchesMoved(set, event); break;
            case TouchPhase::Ended: view->TouchesEnded(set, event); break;
            default: view->TouchesCancelled(set, event); break;
            }
        }
    }
    // Finished touches keep their address until the next report.
    for (auto it = m_Active.begin(); it != m_Active.end();)
    {
        if (TouchPhaseIsFinished((*it)->Phase()))
        {
            // Moving the unique_ptr hands over ownership without moving the Touch itself.
            m_Finished.push_back(std::move(*it));
            it = m_Active.erase(it);
        }
        else
            ++it;
    }
    return true;
}

void TouchScreen::Schedule(const std::vector<ScriptedTouch>& script)
{
    for (const ScriptedTouch& scripted : script)
    {
        const FingerReport finger = scripted.finger;
        // The finger is captured by value, as the script may be gone when the delay runs out. Each
        // entry makes its own Report call, so entries with equal delays are still separate events.
        RunLoop::Main().PerformAfterDelay(scripted.delaySeconds,
                                          [this, finger] { Report(finger, RunLoop::Main().Now()); });
    }
}

void TouchScreen::CancelAll(double timestamp)
{
    // The list is built first because Report changes m_Active. Each finger is cancelled at its
    // last known location.
    std::vector<FingerReport> fingers;
    for (const auto& touch : m_Active)
        fingers.push_back(FingerReport{touch->m_FingerId, TouchPhase::Cancelled, touch->m_Location});
    if (!fingers.empty())
        Report(fingers, timestamp);
}

void TouchScreen::Reset()
{
    // Drops the touches without calling TouchesCancelled; use CancelAll when the views have to
    // hear of it. The last tap's location can stay, since the negative end time already rules out
    // a repeat tap.
    m_Active.clear();
    m_Finished.clear();
    m_LastTapEndSeconds = -1.0;
    m_LastTapCount = 0;
}
}
