// MenuScreen: the controller of the menu scene, on its UI camera object. It prepares the services, places the
// currency header, plays the music, submits three statistics, shows the first-run layout until the tutorial fight is
// done and, at most once a minute, asks the backend for a pending result record, whose badge opens the result
// overlay. Its buttons start a fight or open the other screens; while a panel is open over it they are switched off.
// The overlay and the panels reach it on the UI camera object for the record, the badge and the buttons.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct GameObject;
}

namespace game {

struct BackendReply;
struct ItemCatalog;
struct PlayerStatsData;
struct PrefsStore;

struct MenuScreen : TavixEngine::MonoBehaviour {
    MenuScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MenuScreen, TavixEngine::MonoBehaviour)

    // The request for a pending result record goes out at most this often, in seconds of UTC time.
    static constexpr double kResultCheckSeconds = 60.0;
    // How far an opened overlay moves the last check back, so that the next menu start asks again.
    static constexpr double kResultCheckRewindSeconds = 70.0;
    // The header's place under the menu and its anchor offset.
    static constexpr float kHeaderX = 280.0f;
    static constexpr float kHeaderY = 290.0f;
    static constexpr float kHeaderDepthAhead = 20.0f;
    static constexpr float kHeaderAnchorX = 29.0f;
    static constexpr float kHeaderAnchorY = -32.0f;
    // The help popup's page and depth.
    static constexpr int32_t kHelpPage = 10;
    static constexpr float kHelpDepth = 2.0f;
    // The intro played backwards: its speed.
    static constexpr float kReversedIntroSpeed = -2.0f;
    // The badge's sprites go up to this digit; larger counts show it.
    static constexpr int32_t kBadgeMaxDigit = 9;

    TavixEngine::GameObject* profilePanelObject = nullptr;  // carries the profile panel
    TavixEngine::GameObject* resultBadge = nullptr;         // shown while a result record is pending
    TavixEngine::GameObject* resultLimitMark = nullptr;     // shown when value C reached its threshold
    TavixEngine::GameObject* resultCountText = nullptr;     // its text mesh shows value C
    TavixEngine::GameObject* headerWidgetPrefab = nullptr;
    bool inputEnabled = true;                               // the buttons act only while true
    ItemCatalog* itemCatalog = nullptr;                     // set by Start
    PrefsStore* prefs = nullptr;                            // set by Start
    PlayerStatsData* resultRecord = nullptr;                // the last parsed result record
    TavixEngine::GameObject* helpPopupPrefab = nullptr;     // carries an InfoPopup
    bool badgeShown = false;                                // the notification badge was set once

    // The scene the result screens come back to; the menu's own name until they set it. Static data, which the
    // collector scans; read and written through the accessors, which run the class constructor first.
    static ravlex::String* s_returnScene;
    static void StaticConstructor();
    static ravlex::String* GetReturnScene();
    static void SetReturnScene(ravlex::String* scene);

    PlayerStatsData* GetResultRecord() { return resultRecord; }
    void HideResultBadge();
    // inputEnabled and the enabled flag of every toolkit UI item and button on the menu's own object.
    void SetButtonsEnabled(bool flag);

    void Start();
    void Update();
    void Play();
    void OpenResultOverlay();
    void ShowResultOverlay();
    static void OnResultRecordReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    // The stored reply's record; its badge, count and limit mark; a continue flag opens the overlay when the
    // content check ends. A stored value that is no reply, or a reply the record parser refuses, is logged and
    // shows nothing, so a bad reply cannot stop the menu's later start-ups.
    void ShowResultRecord();
    void ShowNotificationBadge(int32_t count);
    static void ShowNoticeCount(int32_t count);
    void CreateHeaderWidget(float x, float y);
    static double SecondsSince1970();
    // The profile panel when the connectivity probe answers, else the online manager's connection-error popup.
    void OpenProfile();
    // The buttons off, then the panel's badge cleared and the panel shown.
    void ShowProfile();
    void SyncPremiumForRank();
    static void OnRankPremiumSynced(ravlex::Object* target, int32_t status, BackendReply* reply);
    void OpenMenuLinkA();
    void OpenMenuLinkB();
    void OpenSummary();
    void OpenLinkScene();
    void OpenHelp();
    void OpenAchievements();
    void OpenPortal();
    void PlayIntroReversed();
    // The three further engine messages, with nothing to do.
    void Awake() {}
    void OnEnable() {}
    void OnDisable() {}

private:
    TavixEngine::GameObject* OwnObject();
    TavixEngine::Animation* MenuAnimation();
    void LoadResultOverlay();
    static void OnResultOverlayDue(ravlex::Object* target);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MenuScreen)
