// InputAxis: one named virtual axis or button of the input settings, and how it follows its input each frame.
#include "player/InputAxis.h"

#include <algorithm>
#include <cmath>

#include "player/InputManager.h"
#include "player/KeyCodes.h"
#include "serialize/Transfer.h"

namespace
{
// A button is stored as its key name; a code without a name writes "", a name not in the table reads as 0.
// A reader that leaves the field out (a description) keeps the button.
template <class TransferFunction>
void TransferInputAxisButton(TransferFunction& transfer, int32_t& code, const char* name)
{
    std::string keyName = KeyCodeToName(code);
    transfer.Transfer(keyName, name, kMetaPlainField);
    if constexpr (TransferFunction::kIsReading)
        code = KeyNameToCode(keyName);
}

float InputAxisJoystickValue(float scaled, float dead)
{
    if (scaled > 1.0f)
        return 1.0f;
    if (scaled < -1.0f)
        return -1.0f;
    if (scaled > -dead && scaled < dead)
        return 0.0f;
    const float sign = scaled < 0.0f ? -1.0f : 1.0f;
    return sign * (std::fabs(scaled) - dead) / (1.0f - dead);
}

float InputAxisMouseInput(const InputManager& input, int32_t axis)
{
    switch (axis)
    {
    case 0:
        return input.GetMouseDelta().x;
    case 1:
        return input.GetMouseDelta().y;
    case 3:
        return input.GetMouseScrollDelta().x;
    default:
        return input.GetMouseScrollDelta().y;
    }
}
} // namespace

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(m_Name);
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);
    TransferInputAxisButton(transfer, negativeButton, "negativeButton");
    TransferInputAxisButton(transfer, positiveButton, "positiveButton");
    TransferInputAxisButton(transfer, altNegativeButton, "altNegativeButton");
    TransferInputAxisButton(transfer, altPositiveButton, "altPositiveButton");
    TRANSFER(gravity);
    TRANSFER(dead);
    transfer.Transfer(sensitivity, "sensitivity", kMetaPlainField);
    TRANSFER(snap);
    TRANSFER(invert);
    transfer.Align();
    transfer.Transfer(type, "type", kMetaPlainField);
    TRANSFER(axis);
    TRANSFER(joyNum);
}

// The manager's transfer reaches the axes with every visitor kind.
#define TAVIX_INPUT_AXIS_TRANSFER(Class, Visitor, Slot) template void Class::Transfer(Visitor&);
TAVIX_TRANSFER_VISITOR_SLOTS(TAVIX_INPUT_AXIS_TRANSFER, InputAxis)
#undef TAVIX_INPUT_AXIS_TRANSFER
// Stored counts of axes are bounded by the bytes one axis takes at the least.
template void InputAxis::Transfer(MinStoredBytesCounter&);

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value carries last frame's inversion.
    if (invert)
        value = -value;

    switch (type)
    {
    case kInputAxisJoystick:
        rawValue = input.GetJoystickPosition(joyNum, axis);
        value = InputAxisJoystickValue(sensitivity * rawValue, dead);
        break;
    case kInputAxisMouseMovement:
        rawValue = InputAxisMouseInput(input, axis);
        value = sensitivity * rawValue;
        break;
    case kInputAxisKeyOrMouseButton:
    {
        const bool positive = input.IsKeyHeld(positiveButton) || input.IsKeyHeld(altPositiveButton);
        const bool negative = input.IsKeyHeld(negativeButton) || input.IsKeyHeld(altNegativeButton);
        rawValue = 0.0f;
        if (positive && negative)
            break;   // both directions: the value freezes, gravity included
        if (positive)
        {
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                value += deltaTime * sensitivity;
                if (value < 0.0f)
                    value += deltaTime * gravity;
            }
            value = std::min(value, 1.0f);
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.0f)
                    value -= deltaTime * gravity;
            }
            value = std::max(value, -1.0f);
            rawValue = -1.0f;
        }
        else if (gravity != 0.0f)
        {
            if (value > 0.0f)
                value = std::max(value - deltaTime * gravity, 0.0f);
            else if (value < 0.0f)
                value = std::min(value + deltaTime * gravity, 0.0f);
        }
        break;
    }
    default:
        break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}
