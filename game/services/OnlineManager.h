// OnlineManager: how menus and screens talk to the backend. It owns the web transport (added to its own object
// and installed), a busy overlay shown while a call runs and a message popup for connection errors, keeps the
// signed-in account in the session store, and guards the fight entries: a fetched entry's reply stays in the
// player preferences until its result is reported, and one left unreported is reported as abandoned before the
// next fetch. A manager under the services' root, so it survives scene loads.
#pragma once

#include "game/services/BackendTransport.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ConfirmDialog;
struct PlayerProfileData;
struct PlayerStatsData;
struct UserAccountData;
struct UserEntryData;

struct OnlineManager : TavixEngine::MonoBehaviour {
    OnlineManager();
    RAVLEX_STAMP_CONSTRUCTOR(OnlineManager, TavixEngine::MonoBehaviour)

    using Callback = BackendCallback;
    using String = ravlex::String;

    String* signInText = nullptr;                     // sent by SendSignInText; set by other scripts
    TavixEngine::GameObject* busyOverlay = nullptr;   // hidden child; carries a BusyOverlay
    ConfirmDialog* popup = nullptr;                   // on a hidden child
    Callback* pendingEntryCallback = nullptr;         // the latest RequestEntry's

    // The overlay from the resources, hidden under the manager; the placeholder account with an empty profile in
    // the session store.
    void Awake();
    // A transport added and installed unless one is installed already; the popup from the resources, hidden
    // under the manager.
    void Start();

    // The overlay back on its second icon, then hidden.
    void HideBusy();
    void ShowConnectionError();
    void ShowMessage(String* title, String* message);
    ConfirmDialog* GetPopup() { return popup; }
    void HidePopup();

    // A transport is installed (the client's session is not null then).
    static bool IsBackendReady();
    // The SDK's connectivity probe: blocks until the probe address answers; true on HTTP status 200.
    static bool IsNetworkAvailable();

    // The calls, each forwarding to the client's call of the same name. Those that need a ready backend answer
    // at once with status 0 and a failure reply when it is not, so no caller waits for ever.
    void SignIn(String* text2, String* text4, Callback* callback);
    void SignInWithSession(String* session, String* text2, String* text4, Callback* callback);
    void SignInWithId(String* session, String* text, Callback* callback);
    void LoadProfile(Callback* callback);
    void SaveProfile(PlayerProfileData* profile, Callback* callback);
    void FetchUserA(Callback* callback);
    void FetchUserB(Callback* callback);
    void FetchUserC(Callback* callback);
    void FetchUserEntryB(Callback* callback);
    void FetchB(Callback* callback);
    void FetchUserEntryByText(String* text, Callback* callback);
    void FetchBWithText(String* text, Callback* callback);
    void FetchD(Callback* callback);
    void ChangeBalance(int32_t number, Callback* callback);
    void SendNumberG(int32_t number, Callback* callback);
    void SendSignInText(Callback* callback);
    static void SendTextD(String* text, Callback* callback);
    static void FetchC(Callback* callback);
    static String* GetSignInText3();

    // An entry for a fight: a cached one is first reported as abandoned; the callback hears the fetch.
    void RequestEntry(Callback* callback);
    // With a cached entry the callback hears (1, that entry's reply) at once; else RequestEntry.
    void RequestRematch(Callback* callback);
    // The cache goes before the report is sent, so a failed report leaves none.
    void ReportEntryResult(String* entryId, ravlex::List<String*>* results, int32_t number, Callback* callback);
    static void CacheEntry(String* text);
    static void DeleteCachedEntry();
    // Null when nothing (or an empty text) is cached; a cached text that is no entry reply is logged and counts as
    // none.
    static UserEntryData* LoadCachedEntry();

    static void StoreAccount(UserAccountData* account);
    static UserAccountData* GetAccount();
    static void SetAccountProfile(PlayerProfileData* profile);
    static PlayerProfileData* GetAccountProfile();

    // The statistics reply's data: nine 32-bit integers widened and one boolean; a missing member raises.
    static PlayerStatsData* ParseStats(String* text);

    static void OnEntryFetched(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void OnCachedEntryReported(ravlex::Object* target, int32_t status, BackendReply* reply);

private:
    bool ReportCachedEntry();
    void ShowBusy();
    // False after answering the callback with the not-ready failure.
    static bool Ready(Callback* callback);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::OnlineManager)
