// GamePads: game pads as joystick axes and buttons of the engine, polled once per frame, with pause presses
// seen as button 0 for one frame.
#include "shell/GamePads.h"

#include "core/FormatString.h"
#include "kits/ios/GameController.h"
#include "shell/EngineCalls.h"

#include <algorithm>
#include <array>

namespace
{
// Turns the state of connected game pads into joystick axis and button reports to the engine.
// LoadGameControllerFramework has to succeed first, otherwise PollGamePads returns at once. Each
// poll walks the controller list, installs missing pause handlers, and reports axes, buttons and
// the pause flag. Presses of pause arrive between polls through OnPadPausePressed, which leaves
// them in the shared s_GamePads for the next poll.
constexpr size_t kGamePadPausablePads = 4;

struct GamePadState
{
    bool frameworkLoaded = false;
    bool frameworkAttempted = false;
    std::array<bool, kGamePadPausablePads> paused{};  // toggled by each pad's pause button, cleared by the poll
};

GamePadState s_GamePads;

void GamePadReportPadAxis(int32_t joystick, int32_t axis, float value)
{
    if (const auto setAxis = GetEngineCalls().setJoystickAxisValue)
        setAxis(joystick, axis, value);
}

// Numbers run clockwise from up, 4 to 7. Both pad profiles use this, so a direction has the same
// button number on either.
void GamePadReportDirectionPad(int32_t joystick, const ioskit::DirectionPad& dpad)
{
    ReportPadButton(joystick, 4, dpad.up.pressed);
    ReportPadButton(joystick, 5, dpad.right.pressed);
    ReportPadButton(joystick, 6, dpad.down.pressed);
    ReportPadButton(joystick, 7, dpad.left.pressed);
}

void GamePadReportFaceButtons(int32_t joystick, const ioskit::GamepadProfile& pad)
{
    ReportPadButton(joystick, 12, pad.buttonY.pressed);
    ReportPadButton(joystick, 13, pad.buttonB.pressed);
    ReportPadButton(joystick, 14, pad.buttonA.pressed);
    ReportPadButton(joystick, 15, pad.buttonX.pressed);
}
}

// Only the first call loads. A failed attempt is remembered as well, and later calls return
// whatever their argument, until ResetGamePads clears the state.
void LoadGameControllerFramework(bool useHostControllers)
{
    if (s_GamePads.frameworkAttempted)
        return;
    s_GamePads.frameworkAttempted = true;
    s_GamePads.frameworkLoaded = ioskit::GameController::LoadFramework(useHostControllers);
}

void PollGamePads()
{
    if (!s_GamePads.frameworkLoaded)
        return;
    const std::vector<ioskit::GameController*> controllers = ioskit::GameController::Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        ioskit::GameController& pad = *controllers[i];
        // The engine's joystick numbers start at 1: the controller at index 0 is joystick 1.
        const int32_t joystick = static_cast<int32_t>(i) + 1;
        // Checked on each poll, so a pad connected later gets its handler the first time it is
        // seen.
        if (!pad.HasPauseHandler())
            pad.SetPauseHandler(&OnPadPausePressed);

        if (const ioskit::ExtendedGamepadProfile* extended = pad.ExtendedGamepad())
        {
            GamePadReportPadAxis(joystick, 0, extended->leftThumbstick.xAxis);
            // Vertical axes are negated for the engine: a stick at 0.5 is reported as -0.5.
            GamePadReportPadAxis(joystick, 1, -extended->leftThumbstick.yAxis);
            GamePadReportPadAxis(joystick, 2, extended->rightThumbstick.xAxis);
            GamePadReportPadAxis(joystick, 3, -extended->rightThumbstick.yAxis);
            GamePadReportDirectionPad(joystick, extended->dpad);
            ReportPadButton(joystick, 8, extended->leftShoulder.pressed);
            ReportPadButton(joystick, 9, extended->rightShoulder.pressed);
            ReportPadButton(joystick, 10, extended->leftTrigger.pressed);
            ReportPadButton(joystick, 11, extended->rightTrigger.pressed);
            GamePadReportFaceButtons(joystick, *extended);
        }
        else
        {
            const ioskit::GamepadProfile& standard = *pad.Gamepad();
            // Without thumbsticks the direction pad feeds axes 0 and 1 as well as buttons 4 to 7.
            // Axes 2 and 3 and buttons 10 and 11 get no report from such a pad.
            GamePadReportPadAxis(joystick, 0, standard.dpad.xAxis);
            GamePadReportPadAxis(joystick, 1, -standard.dpad.yAxis);
            GamePadReportDirectionPad(joystick, standard.dpad);
            ReportPadButton(joystick, 8, standard.leftShoulder.pressed);
            ReportPadButton(joystick, 9, standard.rightShoulder.pressed);
            GamePadReportFaceButtons(joystick, standard);
        }

        // A pause press shows as button 0 held for one poll. Only four pads have a pause flag; the fifth and
        // later report button 0 released rather than reading past the flags.
        bool paused = false;
        if (i < kGamePadPausablePads)
        {
            paused = s_GamePads.paused[i];
            s_GamePads.paused[i] = false;
        }
        ReportPadButton(joystick, 0, paused);
    }
}

void OnPadPausePressed(ioskit::GameController& controller)
{
    // The flag's index is the pad's position in the current controller list, the same numbering
    // the poll uses. A controller no longer listed is ignored.
    const std::vector<ioskit::GameController*> controllers = ioskit::GameController::Controllers();
    const auto found = std::find(controllers.begin(), controllers.end(), &controller);
    const size_t index = static_cast<size_t>(found - controllers.begin());
    if (found != controllers.end() && index < kGamePadPausablePads)
        s_GamePads.paused[index] = !s_GamePads.paused[index];
}

// Sends the state under two key names: joystick 2, button 14 sets "joystick 2 button 14" and also
// "joystick button 14", which names no pad. Nothing is sent unless both engine calls are
// installed.
void ReportPadButton(int32_t joystick, int32_t button, bool pressed)
{
    const EngineCalls& engine = GetEngineCalls();
    if (engine.keyCodeForName == nullptr || engine.setJoystickButtonState == nullptr)
        return;
    engine.setJoystickButtonState(engine.keyCodeForName(FormatString("joystick %d button %d", joystick, button).c_str()),
                                  pressed);
    engine.setJoystickButtonState(engine.keyCodeForName(FormatString("joystick button %d", button).c_str()), pressed);
}

// Forgets the load attempt and pending pause presses; polling then does nothing until the
// framework is loaded again.
void ResetGamePads()
{
    s_GamePads = GamePadState{};
}
