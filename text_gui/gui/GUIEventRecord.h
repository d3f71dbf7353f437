// GUIEventRecord: one immediate-mode GUI input or pass event, as the input queue, the GUI state and script events
// hold it.
#pragma once

#include "core/Vector2.h"

#include <cstddef>
#include <cstdint>

// The event type numbers; scripts see the same numbers.
enum GUIEventType : int32_t
{
    kGUIEventPointerDown = 0,
    kGUIEventPointerUp = 1,
    kGUIEventPointerMove = 2,  // queued, never dispatched to scripts
    kGUIEventPointerDrag = 3,
    kGUIEventKeyPress = 4,
    kGUIEventKeyRelease = 5,
    kGUIEventWheelScroll = 6,  // delta is the scroll amount, not a position difference
    kGUIEventDraw = 7,
    kGUIEventLayoutPass = 8,
    kGUIEventPointerPositioned9 = 9,  // filtered like presses and releases
    kGUIEventPointerPositioned10 = 10,
    kGUIEventIgnored = 11,  // the empty record; never queued
    kGUIEventConsumed = 12,
    kGUIEventCommandQuery = 13,
    kGUIEventCommandRun = 14,
    kGUIEventWindowPositioned15 = 15,
};

// The characters the GUI core reads from key events.
constexpr uint16_t kGUICharacterTab = 9;
constexpr uint16_t kGUICharacterBackTab = 25;
constexpr uint16_t kGUICharacterSpace = 32;
// Modifier bit that turns Tab focus cycling backwards.
constexpr int32_t kGUIModifierReverseTab = 1;

struct GUIEventRecord
{
    int64_t type = kGUIEventIgnored;  // small values; readers may read the low 32 bits
    Vector2f mousePosition;           // pixels, origin top left, y down; local to the current clip during a GUI call
    Vector2f delta;                   // pointer movement since the previous frame; the scroll amount for type 6
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;  // 1 for touch events
    int32_t clickCount = 0;
    uint16_t character = 0;  // UTF-16 unit of a key event
    uint16_t keyCode = 0;
    char* commandName = nullptr;  // owned, NUL-terminated UTF-8, may be null

    GUIEventRecord() = default;
    GUIEventRecord(const GUIEventRecord& other);
    GUIEventRecord& operator=(const GUIEventRecord& other);
    ~GUIEventRecord();

    int32_t Type() const { return static_cast<int32_t>(type); }
    // Replaces the command name by a copy of text (null clears it).
    void SetCommandName(const char* text);
};

// Script objects keep the record's address; both sides share this layout.
static_assert(sizeof(GUIEventRecord) == 56);
static_assert(offsetof(GUIEventRecord, mousePosition) == 8 && offsetof(GUIEventRecord, delta) == 16 &&
              offsetof(GUIEventRecord, button) == 24 && offsetof(GUIEventRecord, modifiers) == 28 &&
              offsetof(GUIEventRecord, pressure) == 32 && offsetof(GUIEventRecord, clickCount) == 36 &&
              offsetof(GUIEventRecord, character) == 40 && offsetof(GUIEventRecord, keyCode) == 42 &&
              offsetof(GUIEventRecord, commandName) == 48);

// A record on the heap for a script event, and its release (the command name first).
GUIEventRecord* NewGUIEventRecord();
void DeleteGUIEventRecord(GUIEventRecord* record);
