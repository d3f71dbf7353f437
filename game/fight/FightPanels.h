// FightPanels: the fight's small panels and behaviours: the pause menu, the offer to continue after a death, a
// sound played on call and the trigger that applies the stage dressing. Declared with their stored fields; the
// behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct Stopwatch;
} // namespace ravlex

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct ItemCatalog;
struct JsonValueNode;
struct SoundPlayer;

struct PauseMenu : TavixEngine::MonoBehaviour {
    PauseMenu() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PauseMenu, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* optionsPanel = nullptr;
    bool buttonsEnabled = true;
    ravlex::Stopwatch* stopwatch = nullptr;  // real time of one showing

    void Subscribe();
    void Unsubscribe();
    void Show(int64_t value, int32_t layout);
    void Resume();
    void OpenOptions();
    void CloseOptions();
    void Quit();
    void SetButtonsEnabled(bool on);
    void StopTiming();
};

struct ContinueOffer : TavixEngine::MonoBehaviour {
    ContinueOffer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ContinueOffer, TavixEngine::MonoBehaviour)

    JsonValueNode* gameConfig = nullptr;  // kConfigItems
    ItemCatalog* catalog = nullptr;

    void Start();
    void Refresh();
    void Buy();
    void Accept();
    void Decline();
    void Revive();
    void Teardown();
};

struct SoundOnCall : TavixEngine::MonoBehaviour {
    SoundOnCall() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SoundOnCall, TavixEngine::MonoBehaviour)

    SoundPlayer* soundPlayer = nullptr;

    void Start();
    void Play();
};

struct StageDressingTrigger : TavixEngine::MonoBehaviour {
    StageDressingTrigger() = default;
    RAVLEX_STAMP_CONSTRUCTOR(StageDressingTrigger, TavixEngine::MonoBehaviour)

    void Apply();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PauseMenu)
RAVLEX_DECLARE_CLASS(game::ContinueOffer)
RAVLEX_DECLARE_CLASS(game::SoundOnCall)
RAVLEX_DECLARE_CLASS(game::StageDressingTrigger)
