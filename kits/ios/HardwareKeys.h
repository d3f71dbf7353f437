// HardwareKeys: the few keys of the host's keyboard that reach the game's GUI while the on-screen keyboard is
// hidden (Tab, back-tab, space), and timed key steps of a touch script; each goes to one sink as a UTF-16
// character with modifier bits.
#pragma once

#include <cstdint>

namespace ioskit
{
constexpr uint16_t kHardwareKeyTab = 9;
constexpr uint16_t kHardwareKeyBackTab = 25;
constexpr uint16_t kHardwareKeySpace = 32;
// Modifier bit 0: back-tab cycles focus backwards.
constexpr int32_t kHardwareKeyModifierReverse = 1;

using HardwareKeySink = void (*)(uint16_t character, int32_t modifiers);
// Null drops the keys.
void SetHardwareKeySink(HardwareKeySink sink);
void PressHardwareKey(uint16_t character, int32_t modifiers);
}
