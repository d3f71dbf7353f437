// FightHud: the fight's heads-up display on the touch-controls object: the digit counters, the two health bars, the
// power meter, the selected power and its launch, the stage pop-up, the alert and flash animations, the countdown's
// calls and the caption.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Animation;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct AnimatedRendererToggle;
struct DigitDisplay;
struct FightCountdown;
struct GameFlowManager;
struct JsonValueNode;
struct PowerButton;
struct PrefsStore;
struct sp2dSlicedSprite;

// The power meter's full width and height, and the health bars' full width and height.
inline constexpr float kMeterFullWidth = 58.0f;
inline constexpr float kMeterHeight = 6.0f;
inline constexpr float kBarFullWidth = 100.0f;
inline constexpr float kBarHeight = 8.0f;
// A health ratio at or below it blinks.
inline constexpr float kBarBlinkRatio = 0.2f;

// The meter fill's width for the charges out of the capacity; 0 (the fill hidden) for no charges, and for a
// capacity of 0 or below, or none at all, which would make the width infinite or no number.
float MeterFillWidth(int32_t charges, float capacity);

// How a health bar shows a ratio: its renderer on above 0, the blink at or below kBarBlinkRatio, else white and
// still, and its width (a ratio not above 0 is drawn as 0).
struct HealthBarLook {
    bool shown;
    bool blinks;
    float width;
};
HealthBarLook HealthBarLookOf(float ratio);

// The selected power for the stored item name: the three upgrades 0, 1 and 2, any other text (null included) 3.
int32_t SelectedPowerOf(ravlex::String* itemName);

// The stage pop-up's sprite for the stage.
const char* StageSpriteOf(int32_t stage);

struct FightHud : TavixEngine::MonoBehaviour {
    FightHud();
    RAVLEX_STAMP_CONSTRUCTOR(FightHud, TavixEngine::MonoBehaviour)

    DigitDisplay* scoreCounter = nullptr;       // kScoreCounterName
    DigitDisplay* tallyCounter = nullptr;       // kTallyCounterName
    DigitDisplay* chargesCounter = nullptr;     // kChargesCounterName: the power charges
    DigitDisplay* multiplierCounter = nullptr;  // kMultiplierCounterName
    DigitDisplay* stageCounter = nullptr;       // kStageCounterName
    TavixEngine::GameObject* playerBar = nullptr;       // kPlayerBarName
    TavixEngine::GameObject* bossBar = nullptr;         // kBossBarName
    TavixEngine::Animation* alertAnimation = nullptr;   // of kAlertObjectName
    ravlex::List<PowerButton*>* powerButtons = nullptr;  // the three buttons, in order A, B, C
    TavixEngine::Animation* flashAnimation = nullptr;       // of kFlashObjectName
    TavixEngine::Animation* multiplierAnimation = nullptr;  // of kMultiplierAnimName
    int64_t storedRecord = 0;  // kPrefRecord; a stored 0 reads as the largest int64
    GameFlowManager* gameFlow = nullptr;
    FightCountdown* countdown = nullptr;               // among the children
    int32_t selectedPower = 0;                        // 0, 1, 2 or 3
    AnimatedRendererToggle* stagePopup = nullptr;     // among the children
    PrefsStore* prefs = nullptr;
    float meterCapacity = 0;  // charges that fill the power meter
    sp2dSlicedSprite* meterFill = nullptr;  // kMeterFillName
    JsonValueNode* gameConfig = nullptr;    // the parsed kConfigItems document

    // Finds its counters, bars, animations and services, reads the meter's capacity and the selected power, and
    // sets up the stage counter, the power buttons, what the fight's mode shows and the flash's size.
    void Start();
    void SetScore(int64_t score);
    void SetTally(int32_t tally);
    void SetMultiplier(int32_t multiplier, bool animate);
    void SetPlayerHealth(float health);
    void SetBossHealth(float ratio);
    void ShowStage(int32_t stage, bool playSound, bool changeSprite);
    void SetPowerButtonState(int32_t button, int32_t state);
    void ShowPopupA();
    void ShowPopupB();
    void PlayFlash();
    void PlayAlertA();
    void PlayAlertB();
    void UseSelectedPower();
    void LaunchPower(int32_t kind);
    void RefreshMeter();
    int32_t GetCharges();
    void StartCountdown(int32_t seconds);
    void AddCountdownTime(int32_t seconds);
    void StartCountdownTicking();
    void StopCountdownTicking();
    int32_t GetCountdown();
    void ShowCaption(ravlex::String* text);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightHud)
