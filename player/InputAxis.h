// InputAxis: one named virtual axis or button of the input settings, and how it follows its input each frame.
#pragma once

#include <cstdint>
#include <string>

class InputManager;

enum InputAxisType : int32_t
{
    kInputAxisKeyOrMouseButton = 0,
    kInputAxisMouseMovement = 1,
    kInputAxisJoystick = 2,   // any other value leaves the axis unchanged
};

struct InputAxis
{
    virtual ~InputAxis() = default;

    static const char* GetTypeString() { return "InputAxis"; }
    // Stored with the four buttons as key names.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One frame; deltaTime is the seconds the time manager's active clock advanced.
    virtual void Update(const InputManager& input, float deltaTime);
    // rawValue for key axes, value for mouse and joystick axes.
    float GetRawValue() const { return type == kInputAxisKeyOrMouseButton ? rawValue : value; }

    std::string m_Name;               // several axes may share one name
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int32_t positiveButton = 0;       // key codes; 0 = none
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;               // 0 = all joysticks, 1-11 = one joystick
    int32_t type = kInputAxisKeyOrMouseButton;
    float value = 0.0f;               // already negated when invert is set
    float rawValue = 0.0f;            // key axes: -1, 0 or 1; mouse and joystick axes: the unscaled input
    int32_t axis = 0;                 // mouse: 0 delta x, 1 delta y, 3 scroll x, other scroll y; joystick: column 0-19
    float gravity = 0.0f;             // units per second back to 0 (key axes)
    float dead = 0.001f;              // joystick dead zone
    float sensitivity = 0.1f;         // key axes: units per second; mouse and joystick: scale
    bool snap = false;                // a key axis jumps to 0 when the opposite direction is pressed
    bool invert = false;
};
