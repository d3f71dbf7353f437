// FightEffects: ComboPopup, the running count of consecutive hits on the boss in digit sprites, shown and hidden
// with legacy clips; SpriteEffect, a one-shot sprite driven by a legacy clip that destroys itself when the clip
// ends. Declared with their stored fields; the behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct DigitDisplay;
struct sp2dBaseSprite;

struct ComboPopup : TavixEngine::MonoBehaviour {
    ComboPopup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ComboPopup, TavixEngine::MonoBehaviour)

    TavixEngine::Animation* animation = nullptr;
    DigitDisplay* digits = nullptr;                     // ComboDigitsObjectName
    TavixEngine::GameObject* depthReference = nullptr;  // the touch-controls object, whose z it takes

    void Start();
    void Show();
    void SetCount(int32_t count);
    void Hide();
    // The delayed hide, invoked by the name ComboHideMethod.
    void Deactivate();
};

struct SpriteEffect : TavixEngine::MonoBehaviour {
    SpriteEffect() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SpriteEffect, TavixEngine::MonoBehaviour)

    sp2dBaseSprite* sprite = nullptr;           // the first on the object or below
    TavixEngine::Animation* animation = nullptr;  // the first on the object or below

    void Awake();
    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ComboPopup)
RAVLEX_DECLARE_CLASS(game::SpriteEffect)
