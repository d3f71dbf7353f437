// MovementControls: the on-screen movement controls of the left half (a direction pad, a floating joystick and a
// fixed joystick) behind their common base, which gives the player's movement a direction and the control's kind,
// and the small settings panel that picks the control kind and its option.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct SettingsManager;
struct SettingsRecord;

// Positions are world units (screen pixels divided by the content scale).
struct MovementControl : TavixEngine::MonoBehaviour {
    MovementControl() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MovementControl, TavixEngine::MonoBehaviour)

    ravlex::String* controlName = nullptr;  // set at start by the pad and the floating joystick

    // The base gives (0, 0) and kind -1: only the three controls read input.
    virtual TavixEngine::Vector2 GetDirection();
    virtual int32_t GetKind();  // 0 pad, 1 floating joystick, 2 fixed joystick
    ravlex::String* GetName();
    void AttachToToolkitCamera();
};

struct DirectionPad : MovementControl {
    DirectionPad();
    RAVLEX_STAMP_CONSTRUCTOR(DirectionPad, MovementControl)

    TavixEngine::Vector2 direction{0, 0};
    ravlex::String* lastHitName = nullptr;  // the button the last ray hit; empty at creation

    void Start();
    void Update();
    void SetX(float x);
    void SetY(float y);
    void PlaceButton(ravlex::String* directionName);
    TavixEngine::Vector2 Direction();
    TavixEngine::Vector2 GetDirection() override;
    int32_t GetKind() override;
};

struct FixedJoystick : MovementControl {
    FixedJoystick() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FixedJoystick, MovementControl)

    TavixEngine::Vector2 origin{80, 80};  // the stick's centre
    TavixEngine::Vector2 touchPos{0, 0};  // the last left-half touch
    TavixEngine::Vector2 output{0, 0};    // the raw stick vector
    float maxRadius = 7;  // beyond it (times the content scale) the output follows the finger
    float deadZone = 7;   // at or below it the output is zero
    TavixEngine::Vector2 recentreOffset{30, 30};
    int32_t trackedFinger = -1;
    bool active = false;

    void Start();
    void Update();
    void Recentre(ravlex::String* axis);
    float Length(float x, float y);
    TavixEngine::Vector2 Direction();
    TavixEngine::Vector2 GetDirection() override;
    int32_t GetKind() override;
};

struct FloatingJoystick : MovementControl {
    FloatingJoystick() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FloatingJoystick, MovementControl)

    TavixEngine::GameObject* knob = nullptr;
    TavixEngine::GameObject* base = nullptr;
    TavixEngine::Vector2 rest{0, 0};  // the knob's centre; the knob's position at start
    int32_t trackedFinger = -1;
    bool active = false;
    TavixEngine::Rect hitRect{};  // the 86 x 86 square centred on the base
    float radius = 15;            // how far the knob may leave rest; 8 on screen class 4
    float deadZone = 10;          // 5 on screen class 4
    bool floating = true;         // a press moves the whole stick to the finger
    float fadeTimer = 0.25f;      // seconds before an untouched stick hides
    bool moved = false;           // the knob has been dragged

    void Start();
    void Update();
    void SetFloating(bool enabled);
    TavixEngine::Rect ComputeHitRect();
    float Length(float x, float y);
    TavixEngine::Vector2 Direction();
    TavixEngine::Vector2 GetDirection() override;
    int32_t GetKind() override;
};

struct ControlSettingsPanel : TavixEngine::MonoBehaviour {
    ControlSettingsPanel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ControlSettingsPanel, TavixEngine::MonoBehaviour)

    SettingsManager* settingsManager = nullptr;
    SettingsRecord* settings = nullptr;
    ravlex::ArrayOf<ravlex::String*>* kindLabels = nullptr;    // kKindLabel0-kKindLabel2, filled at start
    ravlex::ArrayOf<ravlex::String*>* optionLabels = nullptr;  // kOptionLabel0-kOptionLabel2
    int32_t kindChoice = 0;
    int32_t optionChoice = 0;  // the grid cell: 2 and 1 swap against the stored option

    void Start();
    void OnGUI();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MovementControl)
RAVLEX_DECLARE_CLASS(game::DirectionPad)
RAVLEX_DECLARE_CLASS(game::FixedJoystick)
RAVLEX_DECLARE_CLASS(game::FloatingJoystick)
RAVLEX_DECLARE_CLASS(game::ControlSettingsPanel)
