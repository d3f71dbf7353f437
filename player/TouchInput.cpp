// TouchInput: the live touch table, its per-frame ageing into the snapshot, and the queries on the snapshot.
#include "player/TouchInput.h"

#include "core/Log.h"
#include "kits/ios/Device.h"
#include "kits/ios/Touch.h"
#include "player/ScreenManager.h"
#include "player/SensorData.h"
#include "player/Sensors.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace
{
// Main thread only, like every caller of this file; no lock.
struct TouchInputState
{
    // The slot index is the touch's finger id for as long as the touch lives, so entries are never
    // moved or compacted; a freed slot simply becomes a hole.
    TouchEntry live[kMaxTouchCount];
    uint32_t liveCount = 0;  // one more than the highest slot in use, not the number of touches
    TouchEntry snapshot[kMaxTouchCount];
    uint32_t snapshotCount = 0;
    std::set<const ioskit::View*> ignoredViews;
    std::set<const ioskit::View*> mainCoordinateViews;
    ioskit::View* mainView = nullptr;  // borrowed
    TouchFrameHook frameHook = nullptr;
};

TouchInputState s_TouchInput;
// Read by acceleration samples on the sensors' thread too.
std::atomic<uint32_t> s_InputFrameCounter{0};

bool IsFinishedTouchPhase(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

// Starts the entry's record over for the first event of an input frame.
void ResetTouchEntryForFrame(TouchEntry& entry, int32_t phase)
{
    // Position and time deltas add up over the events of one input frame, so they restart here,
    // and a finish left pending by an earlier use of the slot goes too.
    entry.record.deltaPosition = Vector2f();
    entry.record.deltaTime = 0.0f;
    entry.record.tapCount = 0;
    entry.record.phase = phase;
    entry.pendingPhase = 0;
}

// An entry that already holds a finish for this input frame, shown or pending, is never matched again.
TouchEntry* FindTouchEntry(const void* touch, uint32_t frame)
{
    for (uint32_t i = 0; i < s_TouchInput.liveCount; ++i)
    {
        TouchEntry& entry = s_TouchInput.live[i];
        // A platform touch is known only by its address, which a new touch may reuse. Skipping an
        // entry finished in this frame gives the new touch its own slot, and the finish is still
        // reported.
        if (entry.touch == touch && !IsFinishedTouchPhase(entry.pendingPhase) &&
            (entry.frameStamp < frame || !IsFinishedTouchPhase(entry.record.phase)))
            return &entry;
    }
    return nullptr;
}

// The lowest free slot of the whole table, taken for the touch; null when all 128 are taken.
TouchEntry* TakeFreeTouchEntry(const void* touch)
{
    // Scans past liveCount, up to the table's end. The finger id needs no writing, since
    // ResetTouchTable gave each slot its own.
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        TouchEntry& entry = s_TouchInput.live[i];
        if (entry.touch != nullptr)
            continue;
        entry.touch = touch;
        // Filling a hole must not shrink the range: with slots 0 and 2 in use, the new touch gets
        // slot 1 and liveCount stays 3.
        s_TouchInput.liveCount = std::max(s_TouchInput.liveCount, i + 1);
        return &entry;
    }
    return nullptr;
}

// Frees slots whose finish belongs to an earlier input frame and has therefore had its snapshot. A
// finish stamped with the current frame stays, or readers would never see the touch end.
void RetireReportedTouches(uint32_t frame)
{
    uint32_t highestUsed = 0;
    for (uint32_t i = 0; i < s_TouchInput.liveCount; ++i)
    {
        TouchEntry& entry = s_TouchInput.live[i];
        if (entry.frameStamp < frame && (entry.touch == nullptr || IsFinishedTouchPhase(entry.record.phase)))
            entry.touch = nullptr;
        // Recomputes the range from the slots still held: when slot 2 is freed and only slot 0
        // remains, liveCount drops from 3 to 1.
        if (entry.touch != nullptr)
            highestUsed = i + 1;
    }
    s_TouchInput.liveCount = highestUsed;
}

// Folds one platform event into the entry. The first event of an input frame starts the record
// over; later ones in the same frame merge into it, so a reader gets one record per touch and
// frame.
void ApplyTouchEvent(TouchEntry& entry, const ioskit::Touch& touch, uint32_t frame)
{
    const int32_t phase = static_cast<int32_t>(touch.Phase());
    if (phase == kTouchBegan)
    {
        // The slot may still hold an earlier touch's time; starting from this event's own
        // timestamp makes the first deltaTime 0.
        entry.lastTimestamp = static_cast<float>(touch.Timestamp());
        ResetTouchEntryForFrame(entry, kTouchBegan);
    }
    else if (entry.frameStamp < frame)
    {
        // The previous phase has already been published, so any phase, a finish included, can be
        // taken at once.
        ResetTouchEntryForFrame(entry, phase);
    }
    else
    {
        // A finish right after a beginning waits a frame, so the beginning is seen first.
        if (IsFinishedTouchPhase(phase))
        {
            // Began and Ended both arriving in input frame 7: the snapshot of frame 7 shows Began,
            // and the BeginInputFrame that closes frame 8 puts Ended in its place.
            if (entry.record.phase == kTouchBegan)
                entry.pendingPhase = phase;
            else
                entry.record.phase = phase;
        }
        // Only Stationary gives way to Moved. A touch that began in this frame stays Began, though
        // its position and deltas still follow the move.
        if (phase == kTouchMoved && entry.record.phase == kTouchStationary)
            entry.record.phase = kTouchMoved;
    }

    const ioskit::View* view = touch.GetView();
    // The view is replaced before the points are read, so both the location and the bounds it is
    // scaled by belong to the main view.
    if (s_TouchInput.mainView != nullptr && s_TouchInput.mainCoordinateViews.count(view) != 0)
        view = s_TouchInput.mainView;
    const ioskit::Point location = touch.LocationInView(view);
    const ioskit::Point previous = touch.PreviousLocationInView(view);
    const Vector2f position = ViewPointToScreen(view, static_cast<float>(location.x), static_cast<float>(location.y));
    const Vector2f previousPosition =
        ViewPointToScreen(view, static_cast<float>(previous.x), static_cast<float>(previous.y));
    entry.record.position = position;
    entry.record.rawPosition = Vector2f(static_cast<float>(location.x), static_cast<float>(location.y));
    // Sums the moves of the frame: x going from 10 to 14 and then to 19 gives 4 + 5 = 9.
    entry.record.deltaPosition = entry.record.deltaPosition + (position - previousPosition);
    entry.record.tapCount = touch.TapCount();
    const float timestamp = static_cast<float>(touch.Timestamp());
    // A timestamp that runs backwards adds 0. With the last event at 2.00, events at 2.01 and 2.03
    // in one frame add up to 0.03. The last timestamp may be overwritten only after this.
    entry.record.deltaTime += std::max(0.0f, timestamp - entry.lastTimestamp);
    entry.record.deltaTime = std::max(0.0f, entry.record.deltaTime);
    entry.frameStamp = frame;
    entry.lastTimestamp = std::max(0.0f, timestamp);
}

// A touch the platform no longer lists vanished without an end: it is cancelled where it stands.
void CancelStaleTouches(const ioskit::TouchSet& all)
{
    for (uint32_t i = 0; i < s_TouchInput.liveCount; ++i)
    {
        TouchEntry& entry = s_TouchInput.live[i];
        // Entries already finished, or with a finish waiting, need no cancel.
        if (entry.touch == nullptr || IsFinishedTouchPhase(entry.record.phase) || IsFinishedTouchPhase(entry.pendingPhase))
            continue;
        if (std::find(all.begin(), all.end(), entry.touch) != all.end())
            continue;
        entry.record.phase = kTouchCanceled;
        CoreErrorString("Stale touch detected!", 347);
    }
}

bool IsReportedInFrame(const TouchEntry& entry, uint32_t frame)
{
    return entry.frameStamp == frame && entry.touch != nullptr;
}
}

void SetTouchMainView(ioskit::View* view)
{
    s_TouchInput.mainView = view;
}

void ProcessTouchEvents(const ioskit::TouchSet& changed, const ioskit::TouchSet& all)
{
    const uint32_t frame = s_InputFrameCounter;
    // Has to run before the matching below, so that slots whose finish was published are free
    // again and a reused address cannot meet its old entry.
    RetireReportedTouches(frame);
    for (const ioskit::Touch* touch : changed)
    {
        if (s_TouchInput.ignoredViews.count(touch->GetView()) != 0)
            continue;
        TouchEntry* entry = FindTouchEntry(touch, frame);
        if (entry == nullptr)
            entry = TakeFreeTouchEntry(touch);
        if (entry == nullptr)
            continue;  // the table is full: this event of the touch is dropped
        ApplyTouchEvent(*entry, *touch, frame);
    }
    CancelStaleTouches(all);
}

void SetViewTouchMode(const ioskit::View* view, int32_t mode)
{
    // Clearing first keeps a view in at most one of the two sets.
    ClearViewTouchMode(view);
    if (mode == kViewTouchIgnored)
        s_TouchInput.ignoredViews.insert(view);
    else if (mode == kViewTouchMainCoordinates)
        s_TouchInput.mainCoordinateViews.insert(view);
}

void ClearViewTouchMode(const ioskit::View* view)
{
    s_TouchInput.ignoredViews.erase(view);
    s_TouchInput.mainCoordinateViews.erase(view);
}

// Closes the current input frame: touches without an event are aged, the live table is copied, and
// the counter moves on. Events arriving afterwards belong to the next frame.
void BeginInputFrame()
{
    const uint32_t frame = s_InputFrameCounter;
    for (uint32_t i = 0; i < s_TouchInput.liveCount; ++i)
    {
        TouchEntry& entry = s_TouchInput.live[i];
        // Entries stamped with this frame had an event and are published as they are. Finished
        // ones are not stamped again, so they drop out of the following frames' reports.
        if (entry.frameStamp >= frame || entry.touch == nullptr || IsFinishedTouchPhase(entry.record.phase))
            continue;
        if (IsFinishedTouchPhase(entry.pendingPhase))
        {
            entry.record.phase = entry.pendingPhase;
            entry.pendingPhase = 0;
        }
        else
        {
            // No event this frame; deltaTime keeps its last value.
            entry.record.phase = kTouchStationary;
        }
        entry.record.deltaPosition = Vector2f();
        // The new stamp keeps a resting finger among the touches reported for this frame.
        entry.frameStamp = frame;
    }
    s_TouchInput.snapshotCount = s_TouchInput.liveCount;
    std::copy(s_TouchInput.live, s_TouchInput.live + s_TouchInput.liveCount, s_TouchInput.snapshot);
    // Readers look for stamps equal to the counter minus 1: entries published with stamp 7 are
    // found once the counter is 8. The hook below therefore already queries the new snapshot.
    s_InputFrameCounter.fetch_add(1);

    if (s_TouchInput.frameHook != nullptr)
        s_TouchInput.frameHook();
    PollGamePads();
}

uint32_t GetFrameTouchCount()
{
    const uint32_t reported = s_InputFrameCounter - 1;
    uint32_t count = 0;
    for (uint32_t i = 0; i < s_TouchInput.snapshotCount; ++i)
        count += IsReportedInFrame(s_TouchInput.snapshot[i], reported) ? 1 : 0;
    return count;
}

// The index counts reported entries in slot order and is not a finger id: with slots 0 and 3
// reported, index 1 returns the touch with finger id 3.
bool GetFrameTouch(uint32_t index, TouchRecord& out)
{
    const uint32_t reported = s_InputFrameCounter - 1;
    for (uint32_t i = 0; i < s_TouchInput.snapshotCount; ++i)
    {
        const TouchEntry& entry = s_TouchInput.snapshot[i];
        if (!IsReportedInFrame(entry, reported))
            continue;
        if (index == 0)
        {
            out = entry.record;
            return true;
        }
        --index;
    }
    return false;
}

// Unlike GetFrameTouchCount, this leaves out touches that ended or were cancelled in the snapshot.
uint32_t CountTouchesDown()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < s_TouchInput.snapshotCount; ++i)
    {
        const TouchEntry& entry = s_TouchInput.snapshot[i];
        count += (entry.touch != nullptr && !IsFinishedTouchPhase(entry.record.phase)) ? 1 : 0;
    }
    return count;
}

bool IsMultiTouchEnabled()
{
    return s_TouchInput.mainView != nullptr && s_TouchInput.mainView->IsMultipleTouchEnabled();
}

// Without a main view the request is dropped, not kept for a later view.
void SetMultiTouchEnabled(bool enabled)
{
    if (s_TouchInput.mainView != nullptr)
        s_TouchInput.mainView->SetMultipleTouchEnabled(enabled);
}

void InitInputBridge()
{
    // Starting at 1 makes the stamp 0 of a reset slot older than the first input frame, so the
    // slot's first event starts its record over.
    s_InputFrameCounter = 1;
    ResetTouchTable();
    ClearAccelerationEvents();
}

void ShutdownInputBridge()
{
    ResetTouchTable();
    ClearAccelerationEvents();
    ioskit::Device& device = ioskit::Device::Current();
    if (device.IsGeneratingDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

// Empties both tables through their counts; the main view, the view modes and the frame hook stay
// as they are.
void ResetTouchTable()
{
    s_TouchInput.liveCount = 0;
    s_TouchInput.snapshotCount = 0;
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        TouchEntry& entry = s_TouchInput.live[i];
        entry.record.fingerId = static_cast<int32_t>(i);
        entry.touch = nullptr;
        entry.frameStamp = 0;
        entry.record.phase = kTouchCanceled;
        entry.pendingPhase = 0;
    }
}

// Scales by the view's bounds and flips y. In a 320x480 view on a 640x960 screen, point (80, 120)
// becomes (160, 720). The view must not be null; without a screen manager the size counts as 0.
Vector2f ViewPointToScreen(const ioskit::View* view, float x, float y)
{
    const ioskit::Rect& bounds = view->Bounds();
    const ScreenManager* screen = ScreenManager::Instance();
    const float width = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    return Vector2f(width * (x / static_cast<float>(bounds.size.width)),
                    height * (1.0f - y / static_cast<float>(bounds.size.height)));
}

uint32_t GetInputFrameCounter()
{
    return s_InputFrameCounter;
}

void SetTouchFrameHook(TouchFrameHook hook)
{
    s_TouchInput.frameHook = hook;
}
