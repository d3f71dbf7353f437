// RewardResultsScreen: the results screen after a fight against a recorded opponent: the result reported to the
// backend, the account's points and the premium gained shown from the reply, a random bonus when nothing was
// gained, the prize handed to the prize pick overlay, the fight's three reward icons revealed after it, the fight's
// analytics report, the rematch, the way back to the menu and the retry of a failed report.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct FightResultsCarrier;
struct PrefsStore;
struct PrizePickPopup;
struct UserAccountData;

struct RewardResultsScreen : TavixEngine::MonoBehaviour {
    RewardResultsScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RewardResultsScreen, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* rewardIconPrefab = nullptr;  // a RewardIcon with an Animation in its children
    TavixEngine::GameObject* pointsUpMark = nullptr;
    TavixEngine::GameObject* pointsKeptMark = nullptr;
    TavixEngine::GameObject* pointsText = nullptr;        // with an sp2dTextMesh
    TavixEngine::GameObject* premiumGainText = nullptr;   // with an sp2dTextMesh
    TavixEngine::GameObject* premiumGainGroup = nullptr;  // hidden when nothing was gained
    PrizePickPopup* prizePopup = nullptr;                 // on the overlay's root, once the reply came
    PrefsStore* prefs = nullptr;
    int64_t score = 0;
    int32_t coinBonus = 0;
    FightResultsCarrier* carrier = nullptr;  // its object destroyed in Awake, its values read on
    UserAccountData* accountBefore = nullptr;
    int32_t premiumBefore = 0;

    // The carrier read and its object destroyed, the report sent in a recorded-opponent session, the prize
    // overlay loaded at z -20, the opponent's message shown.
    void Awake();
    // The pools cleared and the screen's step event begun.
    void Start();
    // After the prize: the buttons on the active camera, the screen's clip (its events reveal the icons), the
    // content check.
    void ResumeAfterPrize();
    static void OnSubmitReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    void RetrySubmit();
    void GiveUp();
    // The failure dialog's two buttons.
    static void RetryChosen(ravlex::Object* target);
    static void GiveUpChosen(ravlex::Object* target);
    void RequestRematch();
    static void OnRematchReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    void RevealReward0() { RevealReward(0); }
    void RevealReward1() { RevealReward(1); }
    void RevealReward2() { RevealReward(2); }
    void RevealReward(int32_t slot);
    void GoToMenu();
    void PlayClick();
    // The text with PadText put in front up to the width; a longer text stays whole.
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);

    // The reply's account taken: the marks, texts and stored premium, the prize or bonus, the badge, the reports.
    void ShowReply(UserAccountData* account);
    void GrantConsumables();
    void GrantCoinBonus();
    void SendReport();
    void SendSubmission();
    // The capacity of the consumables at the stored capacity level, from the items document read afresh.
    int32_t ConsumableCapacity();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::RewardResultsScreen)
