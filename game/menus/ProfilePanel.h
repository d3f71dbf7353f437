// ProfilePanel: the menu's panel of the player's name and four numbers of the backend account and profile. It
// opens the two ranking panels, shows the help popup on the first visit, carries a badge with a count and starts
// the online match: the premium balance synchronised, a match asked for, kept in the session store and the next
// scene loaded. It is parked at z -100 and shown at z 0, keeping x and y.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct PrefsStore;

struct ProfilePanel : TavixEngine::MonoBehaviour {
    ProfilePanel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ProfilePanel, TavixEngine::MonoBehaviour)

    static constexpr float kShownDepth = 0.0f;
    static constexpr float kParkedDepth = -100.0f;
    static constexpr int32_t kHelpPage = 6;
    static constexpr float kHelpDepth = 2.0f;

    TavixEngine::GameObject* rankingPanelA = nullptr;  // carries a RankingPanel
    TavixEngine::GameObject* rankingPanelB = nullptr;  // carries the second RankingPanel
    TavixEngine::GameObject* infoPopup = nullptr;
    TavixEngine::GameObject* badge = nullptr;          // its child BadgeCountTextChild shows the count
    TavixEngine::GameObject* helpPopupPrefab = nullptr; // an InfoPopup
    PrefsStore* prefs = nullptr;                       // fetched by Show

    // Without a signed-in account the four numbers keep what they showed.
    void Show();
    void HideBadge() { SetBadge(0); }
    void SetBadge(int32_t count);
    void Close();
    void OpenRankingA();
    void OpenRankingB();
    void OpenHelp();
    void SetInfoPopupVisible(bool visible);
    void PlayClick();
    void FindMatch();
    static void OnPremiumSynced(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void OnMatchReceived(ravlex::Object* target, int32_t status, BackendReply* reply);
    // The badge goes with the panel.
    void OnDisable() { HideBadge(); }
    void Update() {}

private:
    void OpenRanking(TavixEngine::GameObject* panel);
    void ShowFailure(const char* log);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ProfilePanel)
