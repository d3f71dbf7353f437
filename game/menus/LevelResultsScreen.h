// LevelResultsScreen: the screen after a fight that raised the rank (level mode) or after the rank results and the
// result record's claim (account mode, the backend profile's account level). It shows the level, its stat value and
// the gain over the level before, three stat cards revealed one after another, a progress bar that fills frame by
// frame, then every reward of the level one popup at a time, and the rewards panel once none is left.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct ItemCatalog;
struct JsonValueNode;
struct PlayerProfileData;
struct PrefsStore;

struct LevelResultsScreen : TavixEngine::MonoBehaviour {
    LevelResultsScreen();
    RAVLEX_STAMP_CONSTRUCTOR(LevelResultsScreen, TavixEngine::MonoBehaviour)

    static constexpr float kBarWidth = 192;
    static constexpr float kBarHeight = 10;
    // The bar grows by the missing points over this many frames.
    static constexpr float kBarSteps = 60;
    static constexpr float kRewardsDelay = 3.3f;
    static constexpr float kStatRowX = 73;
    static constexpr float kStatRowDepth = 10;
    static constexpr int32_t kAchievementLevel = 2;
    static constexpr float kAchievementStep = 100;
    // FindSlotRow's answer when no row of the table unlocks the kind.
    static constexpr int32_t kNoSlotRow = 99;
    static constexpr int32_t kSlotKinds = 3;

    TavixEngine::GameObject* statRowPrefab = nullptr;
    TavixEngine::GameObject* rewardPopupObject = nullptr;
    TavixEngine::GameObject* rewardsPanel = nullptr;
    TavixEngine::GameObject* buildOverlayPrefab = nullptr;
    TavixEngine::GameObject* levelUpPanel = nullptr;
    TavixEngine::GameObject* accountLevelPanel = nullptr;
    TavixEngine::GameObject* progressBar = nullptr;
    TavixEngine::GameObject* progressText = nullptr;
    bool panelToggle = true;
    PrefsStore* prefs = nullptr;
    PlayerProfileData* profile = nullptr;
    JsonValueNode* levelsConfig = nullptr;
    ItemCatalog* itemCatalog = nullptr;
    JsonValueNode* itemConfig = nullptr;
    int32_t accountLevelIndex = -1;
    bool levelMode = true;
    float barCurrent = 0;
    float barMaximum = 0;
    bool barRunning = false;
    ravlex::List<JsonValueNode*>* rewards = nullptr;
    JsonValueNode* currentReward = nullptr;
    int32_t shownRewards = 0;
    float barDelay = 0.5f;
    float barFrames = 0;

    // One frame of the bar: whether it is redrawn, its width, and the value its text shows.
    struct BarFrame {
        bool counting;   // still before the delay: nothing drawn
        bool resized;
        float width;
        float shown;
    };
    static BarFrame StepBar(float frames, float delay, float current, float maximum);

    void Start();
    void Update();
    void ShowProgress(bool mode, int32_t level, int32_t points);
    void OnProfileLoaded(int32_t status, BackendReply* reply);
    void TogglePanel();
    void PlayToggleSound();
    void PlayExtraSound();
    void ShowCurrentReward();
    void OnRewardClosed();
    void Continue();
    void OnDestroy();
    static void SendLevelEvent(int32_t level, bool fromProfile);
    TavixEngine::GameObject* CreateStatRow(ravlex::String* item, float y);
    // Level mode's rewards: the entries of the items document unlocked at the level, in the document's order.
    void AddLevelRewards(int32_t level);
    void AddSlotRewards();
    void AddSlotReward(ravlex::String* name);
    int32_t FindSlotRow(ravlex::String* name, int32_t kind);
    JsonValueNode* FindItemEntry(ravlex::String* name);
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);

    static void ProfileLoadedOnCallback(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void RewardClosedOnEvent(ravlex::Object* target);

private:
    void PlayAtSelf(const char* sound);
    void ShowOnlyContinue();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LevelResultsScreen)
