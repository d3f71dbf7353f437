// HardwareKeys: the keys of the host's keyboard that reach the game while the on-screen keyboard is hidden, and
// timed key steps of a touch script. A key goes to the GUI's sink as a UTF-16 character with modifier bits and types
// its character into the text sink; text the host types goes to the text sink too.
#pragma once

#include <cstdint>
#include <string_view>

namespace ioskit
{
constexpr uint16_t kHardwareKeyBackspace = 8;
constexpr uint16_t kHardwareKeyTab = 9;
constexpr uint16_t kHardwareKeyBackTab = 25;
constexpr uint16_t kHardwareKeySpace = 32;
// Modifier bit 0: back-tab cycles focus backwards.
constexpr int32_t kHardwareKeyModifierReverse = 1;

using HardwareKeySink = void (*)(uint16_t character, int32_t modifiers);
// The characters typed, UTF-8 as the host gave them.
using HardwareTextSink = void (*)(std::string_view utf8);
// Null drops the keys.
void SetHardwareKeySink(HardwareKeySink sink);
// Null drops the text.
void SetHardwareTextSink(HardwareTextSink sink);
// To both sinks; back-tab types a tab.
void PressHardwareKey(uint16_t character, int32_t modifiers);
// Text typed on the host's keyboard: each character of the basic plane is pressed as a key, so it is recorded and
// reaches the GUI; the rest (other planes, bytes that are not UTF-8) goes to the text sink alone, as it came.
void TypeHardwareText(std::string_view utf8);
}
