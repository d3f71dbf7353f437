// FightTouchSource: the script input source of the fight's scene tests: the frame's touches are what the test put
// in FrameTouches for that frame; everything else reads nothing.
#pragma once

#include "scripting/InputBindings.h"
#include "scripting/script/Input.h"

#include <string>
#include <vector>

namespace {

// Keeps one touch list per translation unit, which a test fills and the source's lambdas read at
// call time, so edits made after PlayerTouchSource returns are still seen. Nothing here empties
// the list: touches stay until the test changes them.
std::vector<TavixEngine::TouchPoint>& FrameTouches()
{
    static std::vector<TavixEngine::TouchPoint> touches;
    return touches;
}

TavixEngine::TouchPoint Finger(int32_t id, int32_t phase, float x, float y)
{
    TavixEngine::TouchPoint touch{};
    touch.m_FingerId = id;
    touch.m_Position = {x, y};
    // Both positions get the same point, so code reading either one sees the same place.
    touch.m_RawPosition = {x, y};
    touch.m_Phase = phase;
    return touch;
}

ScriptInputSource PlayerTouchSource()
{
    // Static because two lambdas return a reference to it and run after this function has
    // returned; a plain local would dangle.
    static const std::string empty;
    ScriptInputSource source;
    source.getAxis = [](std::string_view) { return 0.0f; };
    source.getAxisRaw = [](std::string_view) { return 0.0f; };
    source.getButton = [](std::string_view) { return false; };
    source.getButtonDown = [](std::string_view) { return false; };
    source.isKeyPressed = [](int32_t) { return false; };
    source.isKeyDown = [](int32_t) { return false; };
    source.isKeyUp = [](int32_t) { return false; };
    source.getMousePosition = [](float& x, float& y) { x = y = 0; };
    source.getMouseScrollDelta = [](float& x, float& y) { x = y = 0; };
    source.getInputString = []() -> const std::string& { return empty; };
    source.getFrameTouchCount = [] { return static_cast<uint32_t>(FrameTouches().size()); };
    source.getFrameTouch = [](uint32_t index, TavixEngine::TouchPoint& out) {
        // With two touches listed, index 2 returns false and leaves out unwritten.
        if (index >= FrameTouches().size())
            return false;
        out = FrameTouches()[index];
        return true;
    };
    source.getMultiTouchEnabled = [] { return true; };
    // The setter drops its value, so multi-touch still reads as enabled after being switched off.
    source.setMultiTouchEnabled = [](bool) {};
    source.setIMECompositionMode = [](int32_t) {};
    source.getCompositionString = []() -> const std::string& { return empty; };
    source.setCompositionCursorPos = [](float, float) {};
    return source;
}

// Values for Finger's phase argument.
constexpr int32_t kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3, kCancelled = 4;

} // namespace
