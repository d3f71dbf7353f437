// GameController: game pads as profiles of buttons, d-pads and sticks, from SDL2 game controllers and virtual pads.
#include "kits/ios/GameController.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"

#include <SDL.h>

#include <algorithm>

namespace ioskit
{
// Keeps one process-wide registry that owns the pads and hands out plain pointers to them.
// Controllers drives host input: each call polls SDL, retires detached pads, opens new ones and
// then reads their state, so host pads change only when someone asks for the list. Virtual pads
// join the same list but get their input through SetState. A pad is in the connected list before
// its connect notification goes out and has left it before its disconnect notification, so
// observers that query the registry see the new situation. ResetAll ends the life of every pad.
const char* const kControllerDidConnectNotification = "GCControllerDidConnectNotification";
const char* const kControllerDidDisconnectNotification = "GCControllerDidDisconnectNotification";

namespace
{
// Owns every pad through one of two lists. Disconnect moves a pad from the first to the second,
// and ResetAll empties both.
struct GameControllerRegistry
{
    bool loaded = false;
    // True only while this registry holds a started SDL subsystem, so ResetAll knows whether there
    // is one to quit.
    bool hostControllers = false;
    std::vector<std::unique_ptr<GameController>> connected;
    std::vector<std::unique_ptr<GameController>> disconnected;  // kept so pointers held elsewhere stay valid
};

GameControllerRegistry& GameControllers()
{
    static GameControllerRegistry registry;
    return registry;
}

float GameControllerAxis(SDL_GameController* pad, SDL_GameControllerAxis axis)
{
    // SDL axes run from -32768 to 32767, so full negative deflection divides to slightly below -1
    // and the clamp brings it back to -1.
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f, 1.0f);
}

ButtonInput GameControllerButton(SDL_GameController* pad, SDL_GameControllerButton button)
{
    return ButtonInput::Of(SDL_GameControllerGetButton(pad, button) != 0 ? 1.0f : 0.0f);
}
}

// Splits each signed axis into two one-sided buttons, so opposite directions are never pressed
// together. For x = -0.5 and y = 0.25, left is 0.5, up is 0.25, and right and down are 0 and not
// pressed.
DirectionPad DirectionPad::Of(float x, float y)
{
    DirectionPad pad;
    pad.xAxis = x;
    pad.yAxis = y;
    pad.right = ButtonInput::Of(std::max(0.0f, x));
    pad.left = ButtonInput::Of(std::max(0.0f, -x));
    pad.up = ButtonInput::Of(std::max(0.0f, y));
    pad.down = ButtonInput::Of(std::max(0.0f, -y));
    return pad;
}

bool GameController::LoadFramework(bool useHostControllers)
{
    GameControllerRegistry& registry = GameControllers();
    // The first call decides about host controllers; a later call with another argument changes
    // nothing until ResetAll.
    if (registry.loaded)
        return true;
    registry.loaded = true;
    // Without the subsystem only virtual pads exist; that is no error.
    registry.hostControllers = useHostControllers && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return true;
}

bool GameController::IsFrameworkLoaded()
{
    return GameControllers().loaded;
}

std::vector<GameController*> GameController::Controllers()
{
    // Polling comes first because it can add and remove entries of the list copied below.
    SyncHostControllers();
    std::vector<GameController*> pads;
    for (const auto& pad : GameControllers().connected)
        pads.push_back(pad.get());
    return pads;
}

// The registry owns the new pad and the caller gets a borrowed pointer. Its host handle stays
// null, so polling neither retires the pad nor overwrites its state.
GameController* GameController::ConnectVirtual(const std::string& vendorName, bool extended)
{
    GameController* pad = new GameController(vendorName, extended);
    GameControllers().connected.emplace_back(pad);
    NotificationCenter::Default().Post(kControllerDidConnectNotification, pad);
    return pad;
}

bool GameController::Disconnect(GameController* controller)
{
    GameControllerRegistry& registry = GameControllers();
    const auto found = std::find_if(registry.connected.begin(), registry.connected.end(),
                                    [controller](const auto& pad) { return pad.get() == controller; });
    // The search compares addresses only, so null or an unknown pointer returns false without
    // being dereferenced.
    if (found == registry.connected.end())
        return false;
    // Ownership moves before the erase; erasing first would destroy the pad that the lines below
    // and the observers still use.
    registry.disconnected.push_back(std::move(*found));
    registry.connected.erase(found);
    if (controller->m_Host != nullptr)
    {
        SDL_GameControllerClose(controller->m_Host);
        // Cleared so that the destructor does not close the same handle again.
        controller->m_Host = nullptr;
    }
    NotificationCenter::Default().Post(kControllerDidDisconnectNotification, controller);
    return true;
}

bool GameController::IsConnected(const GameController* controller)
{
    const auto& connected = GameControllers().connected;
    return std::any_of(connected.begin(), connected.end(), [controller](const auto& pad) { return pad.get() == controller; });
}

void GameController::ResetAll()
{
    GameControllerRegistry& registry = GameControllers();
    // Destroying the pads closes their SDL handles, which has to happen before the subsystem
    // quits. No disconnect notifications are posted, and pointers obtained earlier dangle from
    // here on.
    registry.connected.clear();
    registry.disconnected.clear();
    if (registry.hostControllers)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    registry.hostControllers = false;
    registry.loaded = false;
}

GameController::~GameController()
{
    if (m_Host != nullptr)
        SDL_GameControllerClose(m_Host);
}

void GameController::SetState(const ExtendedGamepadProfile& state)
{
    if (m_Extended)
    {
        m_State = state;
        return;
    }
    m_State = ExtendedGamepadProfile{};
    // Assigns just the standard part of the state, so the sticks and triggers keep the zeros set
    // above.
    static_cast<GamepadProfile&>(m_State) = state;
}

void GameController::PressPause()
{
    // The handler runs on the main run loop, and only if the pad is still connected then.
    RunLoop::Main().DispatchAsync([this] {
        if (IsConnected(this) && m_PauseHandler != nullptr)
        {
            // Runs a copy, so a handler that calls SetPauseHandler does not destroy the function
            // being executed.
            const PauseHandler handler = m_PauseHandler;
            handler(*this);
        }
    });
}

void GameController::SyncHostControllers()
{
    GameControllerRegistry& registry = GameControllers();
    if (!registry.hostControllers)
        return;
    // Also detects pads plugged in or pulled since the last call.
    SDL_GameControllerUpdate();
    // Collected first, because Disconnect erases from the list this loop walks.
    std::vector<GameController*> gone;
    for (const auto& pad : registry.connected)
    {
        if (pad->m_Host != nullptr && !SDL_GameControllerGetAttached(pad->m_Host))
            gone.push_back(pad.get());
    }
    for (GameController* pad : gone)
        Disconnect(pad);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
    {
        if (!SDL_IsGameController(index))
            continue;
        // Device indexes shift as pads come and go, while the instance id stays with one
        // connection. It is therefore what tells an already opened pad from a new one.
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        const bool known = std::any_of(registry.connected.begin(), registry.connected.end(),
                                       [instance](const auto& pad) { return pad->m_Host != nullptr && pad->m_HostInstance == instance; });
        if (known)
            continue;
        SDL_GameController* host = SDL_GameControllerOpen(index);
        // A device that fails to open is not registered, so the next call tries it again.
        if (host == nullptr)
            continue;
        const char* name = SDL_GameControllerName(host);
        GameController* pad = new GameController(name != nullptr ? name : "Game Controller", true);
        pad->m_Host = host;
        pad->m_HostInstance = instance;
        registry.connected.emplace_back(pad);
        // Handle and instance id are set by now, so an observer that calls Controllers finds this
        // device known and does not open it twice.
        NotificationCenter::Default().Post(kControllerDidConnectNotification, pad);
    }
    // Runs after the additions, so a new pad has its first state before Controllers returns.
    for (const auto& pad : registry.connected)
    {
        if (pad->m_Host != nullptr)
            pad->ReadHostState();
    }
}

void GameController::ReadHostState()
{
    SDL_GameController* pad = m_Host;
    ExtendedGamepadProfile state;
    // Opposite buttons cancel: right alone gives 1 - 0 = 1, both together 1 - 1 = 0.
    const float dpadX = float(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) -
                        float(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    const float dpadY = float(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) -
                        float(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    state.dpad = DirectionPad::Of(dpadX, dpadY);
    state.buttonA = GameControllerButton(pad, SDL_CONTROLLER_BUTTON_A);
    state.buttonB = GameControllerButton(pad, SDL_CONTROLLER_BUTTON_B);
    state.buttonX = GameControllerButton(pad, SDL_CONTROLLER_BUTTON_X);
    state.buttonY = GameControllerButton(pad, SDL_CONTROLLER_BUTTON_Y);
    state.leftShoulder = GameControllerButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    state.rightShoulder = GameControllerButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    // SDL's stick y grows downwards; the pads' grows upwards.
    state.leftThumbstick = DirectionPad::Of(GameControllerAxis(pad, SDL_CONTROLLER_AXIS_LEFTX), -GameControllerAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state.rightThumbstick = DirectionPad::Of(GameControllerAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX), -GameControllerAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    state.leftTrigger = ButtonInput::Of(std::max(0.0f, GameControllerAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
    state.rightTrigger = ButtonInput::Of(std::max(0.0f, GameControllerAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
    m_State = state;
    const bool pauseDown = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_START) != 0;
    // Fires on the change from up to down, so holding the button over several polls queues one
    // pause.
    if (pauseDown && !m_HostPauseDown)
        PressPause();
    m_HostPauseDown = pauseDown;
}
}
