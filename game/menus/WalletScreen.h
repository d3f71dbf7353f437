// WalletScreen: the wallet, loaded over the current screen: both currency counters, a main page and the two offer
// pages. The counters redraw whenever a purchase is announced; the wallet is left through the premium sync, whose
// reply, success or failure, closes it.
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

struct WalletScreen : TavixEngine::MonoBehaviour {
    WalletScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(WalletScreen, TavixEngine::MonoBehaviour)

    static constexpr int32_t kSoftDigits = 8;
    static constexpr int32_t kPremiumDigits = 4;

    TavixEngine::GameObject* mainPage = nullptr;
    TavixEngine::GameObject* softOffersPage = nullptr;     // carries the soft offers' list
    TavixEngine::GameObject* premiumOffersPage = nullptr;  // carries the premium offers' list
    PrefsStore* prefs = nullptr;                           // set by Awake

    void Awake();
    void Start();
    void RefreshCounters();
    void OpenSoftPage();
    void OpenPremiumPage();
    void ShowMain();
    void Back();
    void SyncPremium();
    void OnSyncReply(int32_t status, BackendReply* reply);
    void OnDestroy();

    static void RefreshOnEvent(ravlex::Object* target);
    static void SyncReplyThunk(ravlex::Object* target, int32_t status, BackendReply* reply);

private:
    void OpenPage(TavixEngine::GameObject* page, const char* value);
    void ReportScreen();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::WalletScreen)
