// FightPanels: the fight's small panels and behaviours: the pause menu, the offer to continue after a death, a
// sound played on call and the trigger that applies the stage dressing.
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

    // Subscribes while it lives: Resume is its handler of kPauseEvent, CloseOptions of PanelClosedEvent (the
    // options panel, the settings' pause form, raises it when it closes itself).
    void Start() { Subscribe(); }
    void OnDestroy() { Unsubscribe(); }

    void Subscribe();
    // A name the event hub has forgotten (a scene load clears it) has nothing left to remove.
    void Unsubscribe();
    // Layout 0 shows the value on kPauseItemC's digits; 1 and 2 rearrange the items and drop optional ones.
    void Show(int64_t value, int32_t layout);
    void Resume();
    void OpenOptions();
    // Deactivates the options panel again besides enabling the buttons, so a closed panel does not stay drawn
    // over the menu.
    void CloseOptions();
    void Quit();
    // The toolkit buttons and UI items below the panel whose object names carry kButtonWordA, kButtonWordB or
    // the menu's word.
    void SetButtonsEnabled(bool on);
    // Adds the showing's milliseconds to kPropSummaryA of the pending fight summary.
    void StopTiming();
};

struct ContinueOffer : TavixEngine::MonoBehaviour {
    ContinueOffer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ContinueOffer, TavixEngine::MonoBehaviour)

    JsonValueNode* gameConfig = nullptr;  // kConfigItems
    ItemCatalog* catalog = nullptr;

    // Revive answers kContinueTakenEvent and Refresh kContinueEvent; the texts are refreshed once here.
    void Start();
    void OnDestroy() { Teardown(); }
    // The price of the continue the fight has reached, its title and the premium balance, padded.
    void Refresh();
    void Buy();
    void Accept();
    void Decline();
    void Revive();
    // A name the event hub has forgotten has nothing left to remove.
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
