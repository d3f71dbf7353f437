// GUIEventKind: the GUI event type numbers, as the native GUI numbers them, and the focus types of control IDs.
#pragma once

#include <cstdint>

namespace TavixEngine {

namespace GUIEventKind {
constexpr int32_t kPointerDown = 0;
constexpr int32_t kPointerUp = 1;
constexpr int32_t kPointerMove = 2;
constexpr int32_t kPointerDrag = 3;
constexpr int32_t kKeyPress = 4;
constexpr int32_t kKeyRelease = 5;
constexpr int32_t kWheelScroll = 6;
constexpr int32_t kDraw = 7;
constexpr int32_t kLayoutPass = 8;
constexpr int32_t kIgnored = 11;
constexpr int32_t kConsumed = 12;
constexpr int32_t kCommandQuery = 13;
constexpr int32_t kCommandRun = 14;
} // namespace GUIEventKind

namespace FocusType {
constexpr int32_t kPlatformFocus = 0;
constexpr int32_t kKeyboardFocus = 1;
constexpr int32_t kNoFocus = 2;
} // namespace FocusType

} // namespace TavixEngine
