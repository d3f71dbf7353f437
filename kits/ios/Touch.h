// Touch: fingers on the main screen turned into touches delivered to the views under them.
//
// The host reports fingers (from the mouse of a host window, a timed touch script or a test) in the key
// window's coordinates. A finger that goes down is hit-tested once; its touch then belongs to that view
// until it ends. A touch object keeps its address for its whole life and is freed after the event that
// ends it, on the next report. A tap within 0.35 seconds and 40 points of the previous tap's end counts up.
#pragma once

#include "kits/ios/Geometry.h"
#include "kits/ios/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ioskit
{
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Cancelled = 4,
};

class Touch
{
public:
    TouchPhase Phase() const { return m_Phase; }
    int32_t TapCount() const { return m_TapCount; }
    double Timestamp() const { return m_Timestamp; }
    View* GetView() const { return m_View.get(); }
    Window* GetWindow() const { return m_Window; }
    // Positions in a view's coordinates (null: the window's).
    Point LocationInView(const View* view) const;
    Point PreviousLocationInView(const View* view) const;

private:
    friend class TouchScreen;
    int32_t m_FingerId = 0;
    TouchPhase m_Phase = TouchPhase::Began;
    int32_t m_TapCount = 1;
    double m_Timestamp = 0.0;
    Point m_Location;          // window coordinates
    Point m_PreviousLocation;  // window coordinates
    std::shared_ptr<View> m_View;
    Window* m_Window = nullptr;
};

class Event
{
public:
    const TouchSet& AllTouches() const { return m_AllTouches; }
    double Timestamp() const { return m_Timestamp; }

private:
    friend class TouchScreen;
    TouchSet m_AllTouches;
    double m_Timestamp = 0.0;
};

struct FingerReport
{
    int32_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;  // Began, Moved, Ended or Cancelled
    Point location;                         // key-window points
};

struct ScriptedTouch
{
    double delaySeconds = 0.0;  // after the script is scheduled
    FingerReport finger;
};

class TouchScreen
{
public:
    static TouchScreen& Main();

    // One event: the reports change their fingers' touches, which go to their views (one call per view and
    // phase, in the order the touches began). A finger that is not down ignores Moved, Ended and Cancelled;
    // a finger that is down takes a new Began as Moved. False when nothing was delivered (no key window,
    // nothing under the finger, or nothing to change).
    bool Report(const std::vector<FingerReport>& fingers, double timestamp);
    bool Report(const FingerReport& finger, double timestamp) { return Report(std::vector<FingerReport>{finger}, timestamp); }
    // Each finger report is delivered on the main run loop after its delay, stamped with the run loop's time.
    void Schedule(const std::vector<ScriptedTouch>& script);
    // Cancels every touch that is down (e.g. the window closes).
    void CancelAll(double timestamp);
    size_t ActiveTouchCount() const { return m_Active.size(); }
    void Reset();

private:
    std::vector<std::unique_ptr<Touch>> m_Active;    // in the order they began
    std::vector<std::unique_ptr<Touch>> m_Finished;  // freed on the next report
    double m_LastTapEndSeconds = -1.0;
    Point m_LastTapLocation;
    int32_t m_LastTapCount = 0;
};
}
