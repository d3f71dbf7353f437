// ResultRecordPanel: the overlay over the menu that shows the pending result record the menu screen holds, with the
// player's experience within the level, and claims it: the current account is asked for, its premium balance kept,
// the overlay closed and, when the record says so, the flow continues to the level results.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct JsonValueNode;
struct PlayerProfileData;
struct PlayerStatsData;

struct ResultRecordPanel : TavixEngine::MonoBehaviour {
    ResultRecordPanel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ResultRecordPanel, TavixEngine::MonoBehaviour)

    static constexpr int32_t kNumberCount = 6;
    // The experience bar's width at a full level and its height, in the sprite's units.
    static constexpr float kBarFullWidth = 101.0f;
    static constexpr float kBarHeight = 10.0f;

    ravlex::ArrayOf<TavixEngine::GameObject*>* numberTexts = nullptr;  // six, in FillPanel's order
    TavixEngine::GameObject* levelText = nullptr;
    TavixEngine::GameObject* xpText = nullptr;       // progress, separator, span
    TavixEngine::GameObject* xpGainText = nullptr;
    TavixEngine::GameObject* xpBar = nullptr;        // carries the sliced sprite
    TavixEngine::GameObject* continueMark = nullptr; // shown when the record continues the flow
    PlayerProfileData* profile = nullptr;            // the profile the panel was filled from
    JsonValueNode* itemConfig = nullptr;             // the items document, parsed at start-up
    PlayerStatsData* record = nullptr;               // the record shown

    void Start();
    static void OnProfileLoaded(ravlex::Object* target, int32_t status, BackendReply* reply);
    void FillPanel(PlayerStatsData* shown);
    // The claim button's message.
    void Claim();
    static void OnClaimReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    void Update() {}

    // The record the menu screen on UiCameraName holds; null without that screen.
    static PlayerStatsData* MenuResultRecord();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ResultRecordPanel)
