// InputBindings: what TavixEngine.Input's internal calls read and set. The input manager and the touch table
// live in the player, above this layer, so the player plugs them in here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TavixEngine {
struct TouchPoint;
}

// The key codes of the input manager's key state: mouse button b is code 323 + b.
constexpr int32_t kScriptKeyCodeCount = 570;
constexpr int32_t kScriptMouseButton0KeyCode = 323;

// Every member is required once the player runs; a missing one reports the unset hook and the call answers
// 0, false or the empty text.
struct ScriptInputSource
{
    float (*getAxis)(std::string_view name) = nullptr;
    float (*getAxisRaw)(std::string_view name) = nullptr;
    bool (*getButton)(std::string_view name) = nullptr;
    bool (*getButtonDown)(std::string_view name) = nullptr;
    // Key state by code 0-569: held now, gone down this frame, gone up this frame.
    bool (*isKeyPressed)(int32_t code) = nullptr;
    bool (*isKeyDown)(int32_t code) = nullptr;
    bool (*isKeyUp)(int32_t code) = nullptr;
    void (*getMousePosition)(float& x, float& y) = nullptr;       // screen pixels, origin bottom-left
    void (*getMouseScrollDelta)(float& x, float& y) = nullptr;
    const std::string& (*getInputString)() = nullptr;             // UTF-8
    uint32_t (*getFrameTouchCount)() = nullptr;
    bool (*getFrameTouch)(uint32_t index, TavixEngine::TouchPoint& out) = nullptr;  // false: no such touch
    bool (*getMultiTouchEnabled)() = nullptr;
    void (*setMultiTouchEnabled)(bool enabled) = nullptr;
    void (*setIMECompositionMode)(int32_t mode) = nullptr;
    const std::string& (*getCompositionString)() = nullptr;       // UTF-8
    void (*setCompositionCursorPos)(float x, float y) = nullptr;
};

// Replaces the whole source; an empty one unplugs it (shutdown, tests).
void SetScriptInputSource(const ScriptInputSource& source);
