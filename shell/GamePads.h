// GamePads: game pads as joystick axes and buttons of the engine, polled once per frame, with pause presses
// seen as button 0 for one frame.
#pragma once

#include <cstdint>

namespace ioskit
{
class GameController;
}

// Once: makes the game-pad framework available (SDL2 game controllers on the host when asked for).
void LoadGameControllerFramework(bool useHostControllers = true);
// Once per frame: every pad's axes and buttons go to the engine as joystick axes and buttons.
void PollGamePads();
// A pad's pause button: toggles its pause flag (pads 0-3 only).
void OnPadPausePressed(ioskit::GameController& controller);
// Sets "joystick <joystick> button <button>" and "joystick button <button>".
void ReportPadButton(int32_t joystick, int32_t button, bool pressed);
// Forgets the framework and the pause flags (the host is torn down).
void ResetGamePads();
