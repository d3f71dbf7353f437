// KeyCodes: the 570 key codes of the input manager and the two tables between codes and key names.
#pragma once

#include <cstdint>
#include <string>

// Codes 0 to 569; 0 is no key, and no name maps to it.
constexpr int32_t kKeyCodeCount = 570;
// Mouse button b is key code 323 + b.
constexpr int32_t kMouseButtonKeyCode = 323;
// Joystick group j (0 = any joystick, 1-11 = one joystick), button b (0-19) is key code 330 + 20 x j + b.
constexpr int32_t kJoystickButtonKeyCode = 330;
constexpr int32_t kJoystickButtonsPerGroup = 20;

// Built once when the input manager's class is initialised; freed by its clean-up. Lookups made before
// build the tables on the spot.
void BuildKeyNameTables();
void FreeKeyNameTables();

// Exact, case-sensitive; 0 when the name is not in the table.
int32_t KeyNameToCode(const std::string& name);
// "" when the code has no name (out-of-range codes included).
const std::string& KeyCodeToName(int32_t code);
