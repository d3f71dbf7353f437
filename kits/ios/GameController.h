// GameController: game pads as profiles of buttons, d-pads and sticks: SDL2 game controllers where the host
// has them, and virtual pads that a test or the host connects and drives.
//
// Axes run from -1 to 1 with up and right positive; buttons and triggers from 0 to 1. A pause press runs
// the pad's pause handler on the main run loop. Connecting and disconnecting post
// "GCControllerDidConnectNotification" and "GCControllerDidDisconnectNotification" with the pad as object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _SDL_GameController;

namespace ioskit
{
extern const char* const kControllerDidConnectNotification;
extern const char* const kControllerDidDisconnectNotification;

struct ButtonInput
{
    float value = 0.0f;
    bool pressed = false;
    static ButtonInput Of(float value) { return ButtonInput{value, value > 0.0f}; }
};

struct DirectionPad
{
    float xAxis = 0.0f;
    float yAxis = 0.0f;
    ButtonInput up, down, left, right;
    // The four directions follow the axes.
    static DirectionPad Of(float x, float y);
};

// The standard profile.
struct GamepadProfile
{
    DirectionPad dpad;
    ButtonInput buttonA, buttonB, buttonX, buttonY;
    ButtonInput leftShoulder, rightShoulder;
};

// The extended profile: the standard one plus sticks and triggers.
struct ExtendedGamepadProfile : GamepadProfile
{
    DirectionPad leftThumbstick, rightThumbstick;
    ButtonInput leftTrigger, rightTrigger;
};

class GameController
{
public:
    using PauseHandler = std::function<void(GameController&)>;

    // Makes the pads available: with host controllers, the SDL2 game-controller subsystem is started
    // (when it cannot be, there are only virtual pads). True once loaded.
    static bool LoadFramework(bool useHostControllers = true);
    static bool IsFrameworkLoaded();
    // The connected pads in connection order; host controllers are taken in (and their state read) first.
    static std::vector<GameController*> Controllers();
    static GameController* ConnectVirtual(const std::string& vendorName, bool extended);
    // False for a pad that is not connected. The object stays valid until ForgetDisconnected.
    static bool Disconnect(GameController* controller);
    static bool IsConnected(const GameController* controller);
    // Drops every pad, closes host controllers and unloads: the next LoadFramework starts afresh.
    static void ResetAll();

    const std::string& VendorName() const { return m_VendorName; }
    bool HasExtendedGamepad() const { return m_Extended; }
    const GamepadProfile* Gamepad() const { return &m_State; }
    // Null for a pad with only the standard profile.
    const ExtendedGamepadProfile* ExtendedGamepad() const { return m_Extended ? &m_State : nullptr; }
    int32_t PlayerIndex() const { return m_PlayerIndex; }
    void SetPlayerIndex(int32_t index) { m_PlayerIndex = index; }
    bool HasPauseHandler() const { return m_PauseHandler != nullptr; }
    void SetPauseHandler(PauseHandler handler) { m_PauseHandler = std::move(handler); }

    // A virtual pad's input. Sticks and triggers of a standard pad are ignored.
    void SetState(const ExtendedGamepadProfile& state);
    void PressPause();

    ~GameController();

private:
    GameController(std::string vendorName, bool extended) : m_VendorName(std::move(vendorName)), m_Extended(extended) {}
    static void SyncHostControllers();
    void ReadHostState();

    std::string m_VendorName;
    bool m_Extended = true;
    ExtendedGamepadProfile m_State;
    int32_t m_PlayerIndex = -1;
    PauseHandler m_PauseHandler;
    _SDL_GameController* m_Host = nullptr;  // owned; null for a virtual pad
    int32_t m_HostInstance = -1;
    bool m_HostPauseDown = false;
};
}
