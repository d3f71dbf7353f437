// GameFlowManager: one fight scene's flow from its first frame to the results: it finds the fight's actors by name,
// picks the fight mode from the session store, runs the fight machine (idle, then scoring), pauses and resumes
// everything that moves, takes the player's hits, ends the fight after a death or offers a continue, opens the
// pause menu and the control popup, and hands the results on through the carrier and the session store.
#pragma once

#include "game/services/FightPause.h"
#include "game/services/StateMachine.h"

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct Stopwatch;
struct String;
} // namespace ravlex

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct AbilityManager;
struct BossUnit;
struct AnalyticsEvents;
struct BossBanner;
struct DepthSorter;
struct FightController;
struct FightHud;
struct FightItemRecord;
struct FightStats;
struct ItemCatalog;
struct LevelProgress;
struct PlayerFighter;
struct PlayerRankProgress;
struct PrefsStore;
struct SettingsManager;
struct SoundPlayer;
struct SpawnZoneSelector;

struct GameFlowManager : TavixEngine::MonoBehaviour, FightPause, FightContinues {
    GameFlowManager();
    RAVLEX_STAMP_CONSTRUCTOR(GameFlowManager, TavixEngine::MonoBehaviour)

    SoundPlayer* soundPlayer = nullptr;
    DepthSorter* depthSorter = nullptr;  // on this object
    FightController* boss = nullptr;     // kBossObjectName
    PlayerFighter* player = nullptr;     // kPlayerObjectName
    ItemCatalog* itemCatalog = nullptr;
    PrefsStore* prefs = nullptr;
    FightHud* hud = nullptr;  // kTouchControlsObjectName
    LevelProgress* levelProgress = nullptr;
    AbilityManager* powerLauncher = nullptr;  // on this object
    BossBanner* messageBanner = nullptr;      // kMessageBannerObjectName
    SettingsManager* settingsManager = nullptr;
    TavixEngine::GameObject* pauseMenuPrefab = nullptr;
    TavixEngine::GameObject* pauseMenu = nullptr;
    TavixEngine::GameObject* controlPopupPrefab = nullptr;
    TavixEngine::GameObject* controlPopup = nullptr;
    TavixEngine::GameObject* continueOfferPrefab = nullptr;
    TavixEngine::GameObject* exitOverlayPrefab = nullptr;
    int32_t patternIndex = 0;
    int32_t stepsDone = 0;  // also the index into the step lists
    int64_t score = 0;
    int32_t multiplier = 1;  // at most 99
    TavixEngine::GameObject* clearEffectPrefab = nullptr;
    int32_t continuesUsed = 0;  // only grows
    bool untouchedStep = true;
    bool untouchedFight = true;
    bool pursuitClean = true;
    bool powerUsed = false;
    bool paused = false;  // true between PauseFight and ResumeFight
    FightStats* fightStats = nullptr;
    ravlex::String* opponentEntryId = nullptr;  // modes 1 and 2
    ravlex::List<int32_t>* stepResults = nullptr;
    ravlex::List<int32_t>* stepOutcomes = nullptr;
    int32_t powerChargeCap = 1;
    ravlex::String* opponentName = nullptr;  // shown in mode 1
    SpawnZoneSelector* layoutToggle = nullptr;  // kLayoutObjectName
    AnalyticsEvents* analytics = nullptr;
    ravlex::Stopwatch* fightClock = nullptr;  // real time from Awake
    int32_t mode = 0;  // 0 normal, 1 against a recorded opponent, 2 challenge
    TavixEngine::Vector3 offsetScreenClass4{0, 32, 0};
    TavixEngine::Vector3 offsetScreenClass3{55, 0, 0};

    // The rank record Start made and handed to the fighter; not stored with the scene.
    PlayerRankProgress* rankProgress = nullptr;

    // The fight's machine; each Awake replaces it.
    static StateMachine<GameFlowManager>* fightMachine;

    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    static void ChangeFightState(State<GameFlowManager>* state);
    void StartScoring();
    void AddScore(int32_t points);
    void DamagePlayer(bool knockback, float damage, float distance);
    void ScheduleFinish(bool longDelay);
    void OfferContinue();
    void OpenControlPopup();
    void CloseControlPopup();
    void RevivePlayer();
    void OnTimeUp();
    void FinishFight();
    void QuitFight();
    void PauseFight();
    void ResumeFight();
    void FreezeFighters();
    void UnfreezeFighters();
    void OpenPauseMenu() override;
    void ClosePauseMenu();
    void ShakeCamera(int32_t amount, float time);
    void ResetCameraPosition();
    void SetSettingsManager(SettingsManager* manager);
    void ShowBanner(ravlex::String* text);
    void InstantiateExitOverlay();
    float GetFightMillis();

    SettingsManager* GetSettingsManager() { return settingsManager; }
    LevelProgress* GetLevelProgress() { return levelProgress; }
    FightHud* GetFightHud() { return hud; }
    int32_t GetMode() { return mode; }
    bool IsPaused() override { return paused; }
    int32_t GetContinuesUsed() override { return continuesUsed; }
    AbilityManager* GetPowerLauncher() { return powerLauncher; }
    int64_t GetScore() { return score; }
    int32_t GetMultiplier() { return multiplier; }
    int32_t GetPremiumCollected() override;
    // Modes 1 and 2 cap the boss's units.
    bool HasFightUnitLimit() { return mode == 1 || mode == 2; }

    // The fight's bookkeeping: score, counters, the fighters' forwarded operations, the clearing of the boss's
    // units, its patterns and completed steps, the powers and the per-screen-class offsets.
    void AddMultiplier(int32_t amount);
    void AddCollected();
    void AddPremiumCollected();
    void AddToBalance(int32_t amount);
    void HealPlayer();
    void ShowHealth(float health);
    void RaisePlayerShield();
    void StartPlayerPowerEffect();
    void StartPlayerHurt();
    void SetPlayerCounter();
    void FreezeBoss(float seconds);
    int32_t ClearUnits();       // the tagged objects visited
    int32_t ClearUnitsAtEnd();  // the units visited
    void PreparePatterns();
    bool AdvancePattern();
    void OnStepCompleted();
    void MarkStepTouched() { untouchedStep = false; }
    void MarkPursuitSpoiled() { pursuitClean = false; }
    void NotePowerUsed() { powerUsed = true; }
    void SetClock(int32_t seconds);
    void StartClock();
    void StopClock();
    void AwardClockBonus();
    bool UsePower(int32_t kind);  // true when the power was launched
    int32_t GetPowerCharges();
    void SetPowerChargeCap(int32_t cap) { powerChargeCap = cap; }
    TavixEngine::Vector3 GetScreenOffset();
    void SelectLayoutFirst();
    void SelectLayoutSecond();
    bool CheckUntouchedStep();  // true when the step passed without a hit
    void CheckPursuitClean();
    void CheckNoPowerUsed();
    int32_t GetCollected();
    int32_t GetStepsDone() { return stepsDone; }
    int32_t GetPatternIndex() { return patternIndex; }
    void SetPatternIndex(int32_t index) { patternIndex = index; }
    FightController* GetBoss() { return boss; }
    // The fight's current segment, null while no fight tracking runs (a fight started without it).
    FightItemRecord* CurrentSegment();

private:
    // A fight summary property; nothing while no fight tracking runs.
    void SummaryProperty(const char* key, ravlex::Object* value, bool replace);
    void Schedule(const char* method, float seconds);
    void SetInputsEnabled(bool enabled);
    // The clear effect at the unit, its loot dropped, the unit back in its pool.
    void ClearUnit(BossUnit* unit);
    // Every unit tagged kUnitTag cleared but the idle ones (at a phase's end: the detached ones), each reported missed
    // to the combo panel; answers the units visited.
    int32_t ClearBossUnits(bool atEnd);
};

// The outcome of a completed step in modes 1 and 2: 1 when the boss's energy was used up, else 2; 4 when used up
// without a hit, where the step's result was still open.
int32_t StepOutcomeOf(bool energyDepleted, bool untouched, bool resultOpen);
// The pattern index after a pattern's last step in mode 0: the next pattern, or back by 4 from the last one, never
// below the first.
int32_t NextPatternIndex(int32_t index, int32_t patternCount);

} // namespace game

RAVLEX_DECLARE_CLASS(game::GameFlowManager)
