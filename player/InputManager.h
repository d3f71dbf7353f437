// InputManager: key, mouse and joystick state, and the named axes and buttons scripts read from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Vector2.h"
#include "object/GameManager.h"
#include "player/InputAxis.h"
#include "player/KeyCodes.h"
#include "serialize/SerializeObject.h"

// One bit per key code: code c is bit c % 64 of word c / 64; the bits above 569 in the last word stay clear.
struct KeyStateBits
{
    static constexpr int32_t kWordCount = (kKeyCodeCount + 63) / 64;
    uint64_t words[kWordCount] = {};

    // False for codes outside 0-569.
    bool Test(int32_t code) const
    {
        return static_cast<uint32_t>(code) < static_cast<uint32_t>(kKeyCodeCount) &&
               ((words[code >> 6] >> (code & 63)) & 1u) != 0;
    }
    // Codes 0-569 only.
    void Set(int32_t code) { words[code >> 6] |= uint64_t{1} << (code & 63); }
    void Reset(int32_t code) { words[code >> 6] &= ~(uint64_t{1} << (code & 63)); }
    void Clear();
};

constexpr int32_t kJoystickRowCount = 12;      // row 0 = all joysticks combined, rows 1-11 = joysticks 1-11
constexpr int32_t kJoystickColumnCount = 20;   // axes per joystick

class InputManager : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::InputManager;

    // Starts with the 18 default axes.
    InputManager(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::InputManager; }

    DECLARE_OBJECT_SERIALIZE()
    // Clears the input state (ResetInputState).
    void CheckConsistency() override;
    // Back to the default axes.
    void Reset() override;

    // The manager in manager-context slot 1; null when there is none.
    static InputManager* Instance();

    // Named queries; names compare byte for byte. A name no axis bears answers 0 or false.
    // Of all axes of that name, the value of the largest magnitude; the first wins a tie.
    float GetAxis(std::string_view name) const;
    // As GetAxis over rawValue for key axes and value for mouse and joystick axes.
    float GetAxisRaw(std::string_view name) const;
    // Some axis of that name, of any type, has a button held or gone down this frame.
    bool GetButton(std::string_view name) const;
    // Some key axis of that name has a button gone down this frame.
    bool GetButtonDown(std::string_view name) const;

    // Writers: the game pads and the touch-to-mouse emulation, before each frame's UpdateInput.
    // A down while held does not mark the key gone down again; codes outside 0-569 are ignored.
    void SetKeyState(int32_t code, bool down);
    // Stored only for row < 12 and column < 20.
    void SetJoystickPosition(int32_t row, int32_t column, float value);
    void SetMousePosition(const Vector2f& position) { mousePosition = position; }
    void SetMouseDelta(const Vector2f& delta) { mouseDelta = delta; }
    void SetMouseScrollDelta(const Vector2f& delta) { mouseScrollDelta = delta; }

    // Once per frame before the script updates: combines the joysticks into row 0, then updates every axis
    // with the time manager's delta time.
    void UpdateInput();
    // After rendering: forgets what went down or up, the mouse movement and the typed text.
    void EndFrame() { ClearFrameInput(); }
    void ClearFrameInput();
    // Every axis value, key state, joystick position and mouse movement to zero.
    void ResetInputState();
    // The 18 built-in axes appended to the list.
    void AddDefaultAxes();

    // 0 outside the table.
    float GetJoystickPosition(int32_t row, int32_t column) const;
    // Held now or gone down this frame.
    bool IsKeyHeld(int32_t code) const { return keyPressed.Test(code) || keyDown.Test(code); }
    const KeyStateBits& GetKeyPressed() const { return keyPressed; }
    const KeyStateBits& GetKeyDown() const { return keyDown; }
    const KeyStateBits& GetKeyUp() const { return keyUp; }
    const Vector2f& GetMouseDelta() const { return mouseDelta; }
    const Vector2f& GetMouseScrollDelta() const { return mouseScrollDelta; }
    const Vector2f& GetMousePosition() const { return mousePosition; }

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    const std::string& GetInputString() const { return inputString; }
    // The host's hardware keys type here between frames; EndFrame forgets it.
    void AppendInputString(std::string_view utf8) { inputString.append(utf8); }
    const std::string& GetCompositionString() const { return compositionString; }
    void SetCompositionString(const std::string& text) { compositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return compositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { compositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return imeCompositionMode; }
    void SetIMECompositionMode(int32_t mode) { imeCompositionMode = mode; }
    // Set at the start of the quit sequence; the shell ends the process after the frame.
    bool IsQuitRequested() const { return quitRequested; }
    void SetQuitRequested(bool requested) { quitRequested = requested; }
    bool GetSimulateMouseWithTouches() const { return simulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { simulateMouseWithTouches = simulate; }

    static void RegisterClass();
    // The key-name tables and the game pads' link to the manager live from class initialisation to clean-up.
    static void InitializeClass();
    static void CleanupClass();

private:
    std::vector<InputAxis> m_Axes;    // in stored order
    KeyStateBits keyPressed;          // held now
    KeyStateBits keyDown;             // went down since the last EndFrame
    KeyStateBits keyUp;               // went up since the last EndFrame
    Vector2f mouseDelta;              // pixels moved this frame
    Vector2f mouseScrollDelta;
    Vector2f mousePosition;           // screen pixels, origin bottom-left
    float joystickPositions[kJoystickRowCount][kJoystickColumnCount] = {};
    std::string inputString;          // characters typed this frame, UTF-8 as the host gave them
    std::string compositionString;
    Vector2f compositionCursorPos;
    int32_t imeCompositionMode = 0;
    bool quitRequested = false;
    bool simulateMouseWithTouches = true;
};
