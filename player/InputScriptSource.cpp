// InputScriptSource: each hook reads the input manager or the touch table at the call, so scripts see the
// state of the frame they run in.
#include "player/InputScriptSource.h"

#include "player/InputManager.h"
#include "player/TouchInput.h"
#include "scripting/InputBindings.h"
#include "scripting/script/Input.h"

#include <cstring>
#include <string>

namespace {

static_assert(sizeof(TavixEngine::TouchPoint) == sizeof(TouchRecord));

const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

template <class Result, class Query>
Result AskInput(Query query, Result fallback)
{
    const InputManager* input = InputManager::Instance();
    return input != nullptr ? query(*input) : fallback;
}

float GetAxisForScripts(std::string_view name)
{
    return AskInput([name](const InputManager& input) { return input.GetAxis(name); }, 0.0f);
}

float GetAxisRawForScripts(std::string_view name)
{
    return AskInput([name](const InputManager& input) { return input.GetAxisRaw(name); }, 0.0f);
}

bool GetButtonForScripts(std::string_view name)
{
    return AskInput([name](const InputManager& input) { return input.GetButton(name); }, false);
}

bool GetButtonDownForScripts(std::string_view name)
{
    return AskInput([name](const InputManager& input) { return input.GetButtonDown(name); }, false);
}

bool IsKeyPressedForScripts(int32_t code)
{
    return AskInput([code](const InputManager& input) { return input.GetKeyPressed().Test(code); }, false);
}

bool IsKeyDownForScripts(int32_t code)
{
    return AskInput([code](const InputManager& input) { return input.GetKeyDown().Test(code); }, false);
}

bool IsKeyUpForScripts(int32_t code)
{
    return AskInput([code](const InputManager& input) { return input.GetKeyUp().Test(code); }, false);
}

void GetMousePositionForScripts(float& x, float& y)
{
    const Vector2f position = AskInput([](const InputManager& input) { return input.GetMousePosition(); },
                                       Vector2f(0.0f, 0.0f));
    x = position.x;
    y = position.y;
}

void GetMouseScrollDeltaForScripts(float& x, float& y)
{
    const Vector2f delta = AskInput([](const InputManager& input) { return input.GetMouseScrollDelta(); },
                                    Vector2f(0.0f, 0.0f));
    x = delta.x;
    y = delta.y;
}

const std::string& GetInputStringForScripts()
{
    const InputManager* input = InputManager::Instance();
    return input != nullptr ? input->GetInputString() : EmptyText();
}

const std::string& GetCompositionStringForScripts()
{
    const InputManager* input = InputManager::Instance();
    return input != nullptr ? input->GetCompositionString() : EmptyText();
}

bool GetFrameTouchForScripts(uint32_t index, TavixEngine::TouchPoint& out)
{
    TouchRecord record;
    if (!GetFrameTouch(index, record))
        return false;
    std::memcpy(static_cast<void*>(&out), &record, sizeof(record));
    return true;
}

void SetIMECompositionModeForScripts(int32_t mode)
{
    if (InputManager* input = InputManager::Instance())
        input->SetIMECompositionMode(mode);
}

void SetCompositionCursorPosForScripts(float x, float y)
{
    if (InputManager* input = InputManager::Instance())
        input->SetCompositionCursorPos(Vector2f(x, y));
}

} // namespace

ScriptInputSource MakePlayerScriptInputSource()
{
    ScriptInputSource source;
    source.getAxis = &GetAxisForScripts;
    source.getAxisRaw = &GetAxisRawForScripts;
    source.getButton = &GetButtonForScripts;
    source.getButtonDown = &GetButtonDownForScripts;
    source.isKeyPressed = &IsKeyPressedForScripts;
    source.isKeyDown = &IsKeyDownForScripts;
    source.isKeyUp = &IsKeyUpForScripts;
    source.getMousePosition = &GetMousePositionForScripts;
    source.getMouseScrollDelta = &GetMouseScrollDeltaForScripts;
    source.getInputString = &GetInputStringForScripts;
    source.getFrameTouchCount = &GetFrameTouchCount;
    source.getFrameTouch = &GetFrameTouchForScripts;
    source.getMultiTouchEnabled = &IsMultiTouchEnabled;
    source.setMultiTouchEnabled = &SetMultiTouchEnabled;
    source.setIMECompositionMode = &SetIMECompositionModeForScripts;
    source.getCompositionString = &GetCompositionStringForScripts;
    source.setCompositionCursorPos = &SetCompositionCursorPosForScripts;
    return source;
}
