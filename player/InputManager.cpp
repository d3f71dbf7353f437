// InputManager: key, mouse and joystick state, and the named axes and buttons scripts read from it.
#include "player/InputManager.h"

#include <cmath>

#include "kits/ios/HardwareKeys.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "player/InputScriptSource.h"
#include "player/SensorData.h"
#include "player/TimeManager.h"
#include "scripting/InputBindings.h"
#include "serialize/Transfer.h"

namespace
{
// The game pads' way into the manager of slot 1; their input is dropped while there is none.
class InputManagerPadInput : public IPadInput
{
public:
    // The leading :: picks the free function; without it the method would call itself without end.
    int32_t KeyNameToCode(const std::string& name) override { return ::KeyNameToCode(name); }
    void SetJoystickPosition(int32_t row, int32_t axis, float value) override
    {
        // The manager is looked up on every call, so this object holds no pointer that could
        // outlive it.
        if (InputManager* input = InputManager::Instance())
            input->SetJoystickPosition(row, axis, value);
    }
    void SetKeyState(int32_t code, bool down) override
    {
        if (InputManager* input = InputManager::Instance())
            input->SetKeyState(code, down);
    }
};

// Static storage keeps the address valid from InitializeClass, which hands it to the pads, until
// CleanupClass withdraws it.
InputManagerPadInput gInputManagerPadInput;

// The host's typed characters reach Input.inputString of the next frame; dropped while there is no manager.
void InputManagerTypeText(std::string_view utf8)
{
    if (InputManager* input = InputManager::Instance())
        input->AppendInputString(utf8);
}

// Key and button presets differ only in speed and snapping.
InputAxis InputDefaultKeys(const char* name, const char* positive, const char* negative, const char* altPositive,
                           const char* altNegative, float speed, bool snap)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.positiveButton = KeyNameToCode(positive);
    axis.negativeButton = KeyNameToCode(negative);
    axis.altPositiveButton = KeyNameToCode(altPositive);
    axis.altNegativeButton = KeyNameToCode(altNegative);
    axis.type = kInputAxisKeyOrMouseButton;
    axis.sensitivity = speed;
    // Gravity equals sensitivity, so a value falls back as fast as it rises. At speed 3 and 0.02 s
    // a frame it moves 0.06 per frame and is clamped to 1 on the 17th.
    axis.gravity = speed;
    axis.snap = snap;
    return axis;
}

InputAxis InputDefaultKeyPair(const char* name, const char* positive, const char* negative, const char* altPositive,
                              const char* altNegative)
{
    return InputDefaultKeys(name, positive, negative, altPositive, altNegative, 3.0f, true);
}

InputAxis InputDefaultButton(const char* name, const char* positive, const char* altPositive)
{
    // Speed 1000 makes the axis act as a switch: a frame of 1 ms or longer takes the value from 0
    // to its clamp at 1, and release drops it as fast.
    return InputDefaultKeys(name, positive, "", altPositive, "", 1000.0f, false);
}

InputAxis InputDefaultMouse(const char* name, int32_t mouseAxis)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.type = kInputAxisMouseMovement;
    axis.axis = mouseAxis;
    // Mouse axes never read the dead zone; their value is just sensitivity times movement, so a
    // delta of 30 gives 3.
    axis.dead = 0.0f;
    axis.sensitivity = 0.1f;
    return axis;
}

InputAxis InputDefaultJoystick(const char* name, int32_t column, bool invert)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.type = kInputAxisJoystick;
    axis.axis = column;
    axis.sensitivity = 1.0f;
    axis.gravity = 0.0f;
    // Input inside the dead zone reads 0 and the rest is stretched over the full range: 0.595
    // becomes (0.595 - 0.19) / 0.81 = 0.5. joyNum keeps its default 0, so the axis follows all
    // joysticks.
    axis.dead = 0.19f;
    axis.snap = false;
    axis.invert = invert;
    return axis;
}

// Of the axes of that name, the reading of the largest magnitude; strictly larger replaces, so the first wins a tie.
template <class Reading>
float InputStrongestAxis(const std::vector<InputAxis>& axes, std::string_view name, Reading reading)
{
    // A name no axis carries therefore reads 0, the same as an axis at rest.
    float best = 0.0f;
    for (const InputAxis& axis : axes)
    {
        if (axis.m_Name != name)
            continue;
        const float candidate = reading(axis);
        // Magnitudes are compared but the signed reading is kept: a key axis at -1 beats a stick
        // at 0.4, and the result is -1.
        if (std::fabs(candidate) > std::fabs(best))
            best = candidate;
    }
    return best;
}

bool InputAxisHasButtonIn(const InputAxis& axis, const KeyStateBits& bits)
{
    // The negative buttons count too, so a two-way axis read as a button answers to either
    // direction.
    return bits.Test(axis.positiveButton) || bits.Test(axis.negativeButton) || bits.Test(axis.altPositiveButton) ||
           bits.Test(axis.altNegativeButton);
}
} // namespace

void KeyStateBits::Clear()
{
    for (uint64_t& word : words)
        word = 0;
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    AddDefaultAxes();
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Only the axis list is stored here; key, mouse and joystick state is never part of the
    // transfer.
    transfer.Transfer(m_Axes, "m_Axes", kMetaPlainField);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // A key held at this moment reads as released, without a key-up, until SetKeyState reports it
    // down again.
    ResetInputState();
}

void InputManager::Reset()
{
    Super::Reset();
    // AddDefaultAxes only appends, so without this the 18 defaults would join the old axes.
    m_Axes.clear();
    compositionString.clear();
    AddDefaultAxes();
}

InputManager* InputManager::Instance()
{
    // The cast is unchecked: the slot must hold an InputManager or nothing. An empty slot gives
    // null, which callers have to test.
    return static_cast<InputManager*>(GetManagerContext().GetManager(kInputManagerSlot));
}

float InputManager::GetAxis(std::string_view name) const
{
    return InputStrongestAxis(m_Axes, name, [](const InputAxis& axis) { return axis.value; });
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return InputStrongestAxis(m_Axes, name, [](const InputAxis& axis) { return axis.GetRawValue(); });
}

bool InputManager::GetButton(std::string_view name) const
{
    // keyDown is tested as well because a key pressed and released between two frames has already
    // left keyPressed; it still counts as held for that frame. The axis type does not matter here,
    // unlike in GetButtonDown.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name && (InputAxisHasButtonIn(axis, keyPressed) || InputAxisHasButtonIn(axis, keyDown)))
            return true;
    return false;
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    // Each button has its own edge: with left ctrl held, pressing mouse 0 makes Fire1 report down
    // again.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name && axis.type == kInputAxisKeyOrMouseButton && InputAxisHasButtonIn(axis, keyDown))
            return true;
    return false;
}

void InputManager::SetKeyState(int32_t code, bool down)
{
    // Callers pass table codes; anything else would write past the bit sets.
    if (static_cast<uint32_t>(code) >= static_cast<uint32_t>(kKeyCodeCount))
        return;
    if (down)
    {
        // Only the change from up to down sets keyDown, so repeated down reports for a held key
        // give one press.
        if (!keyPressed.Test(code))
            keyDown.Set(code);
        keyPressed.Set(code);
    }
    else
    {
        // A release without a recorded press raises no keyUp. Down and up within one frame leave
        // both keyDown and keyUp set.
        if (keyPressed.Test(code))
            keyUp.Set(code);
        keyPressed.Reset(code);
    }
}

void InputManager::SetJoystickPosition(int32_t row, int32_t column, float value)
{
    // The unsigned casts turn negative indices into huge ones, so one comparison covers both ends.
    // A value written to row 0 lasts only until UpdateInput rebuilds that row.
    if (static_cast<uint32_t>(row) < static_cast<uint32_t>(kJoystickRowCount) &&
        static_cast<uint32_t>(column) < static_cast<uint32_t>(kJoystickColumnCount))
        joystickPositions[row][column] = value;
}

float InputManager::GetJoystickPosition(int32_t row, int32_t column) const
{
    if (static_cast<uint32_t>(row) < static_cast<uint32_t>(kJoystickRowCount) &&
        static_cast<uint32_t>(column) < static_cast<uint32_t>(kJoystickColumnCount))
        return joystickPositions[row][column];
    // Row and column come from axis settings, so a column past the table reads as a centred stick.
    return 0.0f;
}

void InputManager::UpdateInput()
{
    // Row 0 carries, per column, the strongest input of any joystick.
    float* combined = joystickPositions[0];
    // Row 0 must be zeroed first: only a larger magnitude replaces an entry, so last frame's peak
    // would otherwise stick.
    for (int32_t column = 0; column < kJoystickColumnCount; ++column)
        combined[column] = 0.0f;
    for (int32_t row = 1; row < kJoystickRowCount; ++row)
        for (int32_t column = 0; column < kJoystickColumnCount; ++column)
            if (std::fabs(joystickPositions[row][column]) > std::fabs(combined[column]))
                combined[column] = joystickPositions[row][column];

    const TimeManager* time = TimeManager::Instance();
    // With a delta of 0 key axes neither climb nor fall, while mouse and joystick axes still
    // follow their input.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // This has to come after row 0 is combined, since axes with joyNum 0 read it.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::ClearFrameInput()
{
    // Per-frame events go, while held keys and joystick positions stay, as they last until the
    // next report. Run ahead of UpdateInput, this would take the gathered mouse movement from the
    // axes.
    keyDown.Clear();
    keyUp.Clear();
    mouseDelta = Vector2f();
    mouseScrollDelta = Vector2f();
    inputString.clear();
}

void InputManager::ResetInputState()
{
    // Zeroing the values stops a key axis from gliding back from its old position by gravity.
    for (InputAxis& axis : m_Axes)
        axis.value = 0.0f;
    keyPressed.Clear();
    keyDown.Clear();
    keyUp.Clear();
    for (auto& row : joystickPositions)
        for (float& position : row)
            position = 0.0f;
    mouseDelta = Vector2f();
    mouseScrollDelta = Vector2f();
}

void InputManager::AddDefaultAxes()
{
    // Order matters when readings tie, as the earlier axis wins. Axes sharing a name act as one:
    // keys here, joystick further down.
    m_Axes.push_back(InputDefaultKeyPair("Horizontal", "right", "left", "d", "a"));
    m_Axes.push_back(InputDefaultKeyPair("Vertical", "up", "down", "w", "s"));
    m_Axes.push_back(InputDefaultButton("Fire1", "left ctrl", "mouse 0"));
    m_Axes.push_back(InputDefaultButton("Fire2", "left alt", "mouse 1"));
    m_Axes.push_back(InputDefaultButton("Fire3", "left cmd", "mouse 2"));
    m_Axes.push_back(InputDefaultButton("Jump", "space", ""));
    m_Axes.push_back(InputDefaultMouse("Mouse X", 0));
    m_Axes.push_back(InputDefaultMouse("Mouse Y", 1));
    // Axis 2 has no case of its own in the mouse lookup and falls to the default, vertical
    // scrolling.
    m_Axes.push_back(InputDefaultMouse("Mouse ScrollWheel", 2));
    m_Axes.push_back(InputDefaultJoystick("Horizontal", 0, false));
    // Inverted, so a raw 0.595 in column 1 reads as -0.5.
    m_Axes.push_back(InputDefaultJoystick("Vertical", 1, true));
    // Joystick buttons are key codes, so these are key axes fed through SetKeyState, not through
    // the joystick positions.
    m_Axes.push_back(InputDefaultButton("Fire1", "joystick button 0", ""));
    m_Axes.push_back(InputDefaultButton("Fire2", "joystick button 1", ""));
    m_Axes.push_back(InputDefaultButton("Fire3", "joystick button 2", ""));
    m_Axes.push_back(InputDefaultButton("Jump", "joystick button 3", ""));
    m_Axes.push_back(InputDefaultButton("Submit", "return", "joystick button 0"));
    // An axis has room for two positive buttons, so the further Submit keys need a second axis.
    // Space also triggers Jump.
    m_Axes.push_back(InputDefaultButton("Submit", "enter", "space"));
    m_Axes.push_back(InputDefaultButton("Cancel", "escape", "joystick button 1"));
}

void InputManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::InputManager, sizeof(InputManager), &ProduceObject<InputManager>);
}

void InputManager::InitializeClass()
{
    // The tables come first, because once the pads have their target they can ask it for key
    // codes.
    BuildKeyNameTables();
    SetPadInputTarget(&gInputManagerPadInput);
    ioskit::SetHardwareTextSink(&InputManagerTypeText);
    SetScriptInputSource(MakePlayerScriptInputSource());
}

void InputManager::CleanupClass()
{
    // Teardown runs in reverse: the sources and sinks are detached before the key name tables they
    // may use are freed.
    SetScriptInputSource(ScriptInputSource{});
    ioskit::SetHardwareTextSink(nullptr);
    SetPadInputTarget(nullptr);
    FreeKeyNameTables();
}
