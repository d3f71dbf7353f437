// TouchInput: the engine side of touch input. Touch callbacks of the main view land in a live table of 128
// slots; each frame start ages that table and publishes it as the frame's snapshot, which is all that the
// readers (script touch queries, the touch-to-mouse emulation) ever see.
#pragma once

#include "core/Vector2.h"
#include "kits/ios/View.h"

#include <cstddef>
#include <cstdint>

// Touch phases, in the platform's own numbering. Ended and Canceled are "finished".
enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// The touch record handed to scripts, byte for byte.
struct TouchRecord
{
    int32_t fingerId = 0;     // the slot the touch occupies, 0-127
    Vector2f position;        // screen pixels, origin at the bottom left
    Vector2f rawPosition;     // platform points in the coordinate view, origin at the top left
    Vector2f deltaPosition;   // pixels moved since the touch's first event of the input frame
    float deltaTime = 0.0f;   // seconds between the touch's last two events (summed over the frame), >= 0
    int32_t tapCount = 0;
    int32_t phase = kTouchBegan;  // TouchPhase
};

static_assert(sizeof(TouchRecord) == 40);
static_assert(offsetof(TouchRecord, fingerId) == 0);
static_assert(offsetof(TouchRecord, position) == 4);
static_assert(offsetof(TouchRecord, rawPosition) == 12);
static_assert(offsetof(TouchRecord, deltaPosition) == 20);
static_assert(offsetof(TouchRecord, deltaTime) == 28);
static_assert(offsetof(TouchRecord, tapCount) == 32);
static_assert(offsetof(TouchRecord, phase) == 36);

// One slot of the touch tables: the record, then what the bridge keeps to age it.
struct TouchEntry
{
    TouchRecord record;
    const void* touch = nullptr;  // the platform touch, by address only (not retained); null = free slot
    uint32_t frameStamp = 0;      // the input frame in which the entry was last written
    float lastTimestamp = 0.0f;   // platform seconds of the touch's latest event, >= 0
    int32_t pendingPhase = 0;     // an Ended or Canceled held back for the next frame; 0 when none
};

static_assert(offsetof(TouchEntry, touch) == 40);

constexpr uint32_t kMaxTouchCount = 128;

// Touch modes of overlay views.
enum ViewTouchMode : int32_t
{
    kViewTouchIgnored = 0,          // its touches never reach the engine
    kViewTouchMainCoordinates = 1,  // its touches are measured in the main view
};

// The main view: its touches are the engine's, and it carries the multi-touch switch. Borrowed; the shell
// sets it when the view is made and clears it (null) before the view goes.
void SetTouchMainView(ioskit::View* view);

// One of the main view's four touch callbacks: the touches that changed and all touches of the event.
void ProcessTouchEvents(const ioskit::TouchSet& changed, const ioskit::TouchSet& all);
// Another mode clears the view's entry, leaving it handled like any view.
void SetViewTouchMode(const ioskit::View* view, int32_t mode);
void ClearViewTouchMode(const ioskit::View* view);

// Once before every frame (not while paused): publishes the touches of the input frame that ends.
void BeginInputFrame();
uint32_t GetFrameTouchCount();
// False, leaving out alone, when the frame has not that many touches.
bool GetFrameTouch(uint32_t index, TouchRecord& out);
// Touches down in the snapshot, whatever frame last reported them.
uint32_t CountTouchesDown();

bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);

// After the sensors are started, at graphics start-up.
void InitInputBridge();
// Player clean-up; also ends the device's orientation notifications.
void ShutdownInputBridge();
void ResetTouchTable();

// A point in a view's points to screen pixels, origin at the bottom left.
Vector2f ViewPointToScreen(const ioskit::View* view, float x, float y);

// The input frame counter: 1 after InitInputBridge, one more at each BeginInputFrame.
uint32_t GetInputFrameCounter();

// Run by BeginInputFrame once the snapshot is published, before the game pads are polled; the touch-to-mouse
// emulation installs itself here. Null runs nothing.
using TouchFrameHook = void (*)();
void SetTouchFrameHook(TouchFrameHook hook);
