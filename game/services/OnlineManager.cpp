// OnlineManager: the overlay and popup, the call wrappers with their ready check and overlay timing, the entry
// protocol over the player preferences, the account in the session store and the statistics reader.
#include "game/services/OnlineManager.h"

#include "game/names/BackendKeys.h"
#include "game/names/MenuNames.h"
#include "game/names/SdkPluginCalls.h"
#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeSettingsRecord.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/BackendWebTransport.h"
#include "game/services/BusyOverlay.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValueParser.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/PluginCall.h"

namespace game {

namespace {

namespace calls {
RAVLEX_PLUGIN_CALL_WRAPPERS(SDK_PLUGIN_CALLS)
} // namespace calls

ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

// A copy of the resource prefab, which must be a game object, hidden under the parent. A Data folder without the
// prefab (a test level, a build that lacks it) gives null after a log line: the calls still run, unseen.
TavixEngine::GameObject* HiddenCopy(const char* resource, TavixEngine::Component* parent)
{
    // The null test below covers a resource that was not found, and the log line names it so a bad
    // build can be recognised.
    TavixEngine::Object* source = TavixEngine::Resources::LoadAnyType(Text(resource));
    if (!TavixEngine::Alive(source))
    {
        TavixEngine::Debug::Log(ravlex::StringConcat(Text(names::kMsgOnlinePrefabMissing), Text(resource)));
        return nullptr;
    }
    // Any kind of asset can carry the resource's name, so the copy's type is tested here:
    // IsInstance gives null for a copy that is not a game object, and the raise below stops it
    // from being used as one.
    auto* copy = static_cast<TavixEngine::GameObject*>(ravlex::IsInstance(
        TavixEngine::Object::InstantiateClone(source), ravlex::ClassOf<TavixEngine::GameObject>()));
    if (copy == nullptr) // raw null test: the cast's answer for a copy of another kind
        ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
    // Hidden before it joins the manager's hierarchy; from here on only ShowBusy or ShowMessage
    // brings a copy into view.
    copy->SetActive(false);
    static_cast<TavixEngine::Transform*>(copy->get_transform())
        ->SetParent(static_cast<TavixEngine::Transform*>(parent->GetTransform()), true);
    return copy;
}

SessionStore* Sessions()
{
    return GameServices::Instance()->GetOrCreateManager<SessionStore>();
}

PrefsStore* Prefs()
{
    return GameServices::Instance()->GetOrCreateManager<PrefsStore>();
}

// A preference that was never written reads as the empty string, so the sign-in calls always have
// a text to pass on, not null.
ravlex::String* Setting(const char* setting)
{
    return TavixEngine::PlayerPrefs::GetString(Text(setting), ravlex::StringEmpty());
}

void LogWithReason(const char* prefix, const ravlex::ScriptException& error)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(Text(prefix), error.Get()->m_message));
}

} // namespace

// Starts as the empty string, so SendSignInText has a text to send even before another script has
// set one.
OnlineManager::OnlineManager() : signInText(ravlex::StringEmpty()) {}

void OnlineManager::Awake()
{
    busyOverlay = HiddenCopy(names::kBusyOverlayPrefabName, this);
    // The placeholder lets GetAccount and GetAccountProfile answer with objects before any
    // sign-in. It goes in through Add and not StoreAccount: its profile is not null, so
    // StoreAccount would take it for a signed-in account and start analytics now.
    auto* account = ravlex::New<UserAccountData>();
    account->profile = ravlex::New<PlayerProfileData>();
    Sessions()->Add(Text(names::kAccountStoreKey), account);
}

void OnlineManager::Start()
{
    // A screen that carries its own transport installed it before the first call made this manager; that one
    // stays, and the manager adds none of its own.
    if (BackendApi::GetTransport() == nullptr)
    {
        // The transport is a component of the manager's own object, so it lives exactly as long as
        // that object does.
        auto* transport = static_cast<BackendWebTransport*>(static_cast<TavixEngine::GameObject*>(GetGameObject())
            ->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<BackendWebTransport>())));
        BackendApi::InstallTransport(transport);
    }
    // The popup exists only from here on. A message asked for earlier, or in a build without the
    // prefab, is dropped by ShowMessage without an error.
    TavixEngine::GameObject* popupObject = HiddenCopy(names::MessagePopupResource, this);
    if (!TavixEngine::Alive(popupObject))
        return;
    popup = static_cast<ConfirmDialog*>(
        popupObject->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<ConfirmDialog>())));
    // A missing prefab is tolerated above, but a prefab without its dialog component is not:
    // NullCheck of null raises the script null error here instead of leaving a popup that silently
    // never shows.
    if (!TavixEngine::Alive(popup))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    // The same popup serves every message, so closing it must leave the object in place; otherwise
    // the first closed message would be the last one shown.
    popup->SetDestroyOnClose(false);
}

// No wrapper in this class hides the overlay after its call; that is left to the code that
// receives the answer.
void OnlineManager::HideBusy()
{
    if (!TavixEngine::Alive(busyOverlay))
        return;
    auto* overlay = static_cast<BusyOverlay*>(
        busyOverlay->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<BusyOverlay>())));
    if (!TavixEngine::Alive(overlay))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    // Undoes the first icon that SaveProfile may have chosen, while the overlay is still active,
    // so the next call starts from the second icon again.
    overlay->ShowSecondIcon();
    busyOverlay->SetActive(false);
}

// There is no count of running calls: two calls that each show the overlay, followed by one
// HideBusy, leave it hidden.
void OnlineManager::ShowBusy()
{
    if (TavixEngine::Alive(busyOverlay))
        busyOverlay->SetActive(true);
}

void OnlineManager::ShowConnectionError()
{
    ShowMessage(Text(names::kConnectionErrorTitle), Text(names::kPopupDefaultText));
}

void OnlineManager::ShowMessage(String* title, String* message)
{
    if (!TavixEngine::Alive(popup))
        return;
    // The popup's object is inactive between messages, so it is activated before the dialog is
    // given its texts.
    static_cast<TavixEngine::GameObject*>(popup->GetGameObject())->SetActive(true);
    popup->ShowMessage(title, message);
}

void OnlineManager::HidePopup()
{
    if (TavixEngine::Alive(popup))
        static_cast<TavixEngine::GameObject*>(popup->GetGameObject())->SetActive(false);
}

bool OnlineManager::IsBackendReady()
{
    // Says only that the client has a session object; it tells nothing about the network or about
    // whether a user has signed in.
    return BackendApi::GetSession() != nullptr;
}

bool OnlineManager::IsNetworkAvailable()
{
    return calls::CheckInternetConnection();
}

// The refusal is synchronous: the callback runs before the wrapper returns, so a caller must have
// its own state in place before it calls. For example, FetchD without a session invokes the
// callback with status 0 and returns, with the overlay untouched and nothing handed to the client.
bool OnlineManager::Ready(Callback* callback)
{
    if (IsBackendReady())
        return true;
    // Answered at once, like a transport failure, so a waiting screen or a purchase learns that nothing was sent.
    if (callback != nullptr)
        callback->Invoke(0, BackendReply::Create(BackendWebTransport::FailureDocument(nullptr)));
    return false;
}

// Sign-in goes to the client without the ready check. The first and third texts are read from the
// player preferences at each call, so a changed preference counts from the next sign-in; the
// second and fourth come from the caller.
void OnlineManager::SignIn(String* text2, String* text4, Callback* callback)
{
    ShowBusy();
    BackendApi::SignIn(Setting(names::kSignInText1), text2, Setting(names::kSignInText3), text4, callback);
}

void OnlineManager::SignInWithSession(String* session, String* text2, String* text4, Callback* callback)
{
    ShowBusy();
    BackendApi::SignInWithSession(session, Setting(names::kSignInText1), text2, Setting(names::kSignInText3), text4,
                                  callback);
}

void OnlineManager::SignInWithId(String* session, String* text, Callback* callback)
{
    ShowBusy();
    BackendApi::SignInWithId(session, text, callback);
}

void OnlineManager::LoadProfile(Callback* callback)
{
    // The check comes before the overlay: a refused call has already been answered, and an overlay
    // shown for it could stay up with no later answer to hide it.
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::LoadProfile(callback);
}

void OnlineManager::SaveProfile(PlayerProfileData* profile, Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    // ShowFirstIcon is static and takes no overlay, so the test makes sure there is one to act on.
    // The choice lasts until HideBusy puts the second icon back.
    if (TavixEngine::Alive(busyOverlay))
        BusyOverlay::ShowFirstIcon();
    BackendApi::SaveProfile(profile, callback);
}

void OnlineManager::FetchUserA(Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::FetchUserA(callback);
}

void OnlineManager::FetchUserB(Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::FetchUserB(callback);
}

void OnlineManager::FetchUserC(Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::FetchUserC(callback);
}

void OnlineManager::FetchUserEntryB(Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::FetchUserEntryB(callback);
}

void OnlineManager::FetchB(Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::FetchB(callback);
}

void OnlineManager::FetchUserEntryByText(String* text, Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::FetchUserEntryByText(text, callback);
}

void OnlineManager::FetchBWithText(String* text, Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    BackendApi::FetchBWithText(text, callback);
}

void OnlineManager::FetchD(Callback* callback)
{
    if (!Ready(callback))
        return;
    BackendApi::FetchD(callback);
    ShowBusy();
}

void OnlineManager::ChangeBalance(int32_t number, Callback* callback)
{
    if (!Ready(callback))
        return;
    BackendApi::ChangeBalance(number, callback);
    ShowBusy();
}

void OnlineManager::SendNumberG(int32_t number, Callback* callback)
{
    if (!Ready(callback))
        return;
    BackendApi::SendNumberG(number, callback);
    ShowBusy();
}

void OnlineManager::SendSignInText(Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    // Sends the field as it stands at this moment; a later change to signInText does not alter a
    // call already made.
    BackendApi::SendSignInText(signInText, callback);
}

// Checked like the other calls but without the overlay, so the player can go on while it runs.
void OnlineManager::SendTextD(String* text, Callback* callback)
{
    if (!Ready(callback))
        return;
    BackendApi::SendTextD(text, callback);
}

// Forwarded as it is, with neither the ready check nor the overlay, so the callback hears only
// what the client answers.
void OnlineManager::FetchC(Callback* callback)
{
    BackendApi::FetchC(callback);
}

ravlex::String* OnlineManager::GetSignInText3()
{
    return Setting(names::kSignInText3);
}

void OnlineManager::RequestEntry(Callback* callback)
{
    if (!Ready(callback))
        return;
    ShowBusy();
    // Kept before the cached entry is looked at, because both ways on from here find the callback
    // through this field: OnEntryFetched to answer it and OnCachedEntryReported to ask again. The
    // single slot holds the latest request's callback.
    pendingEntryCallback = callback;
    // True means that a report is on its way and the fetch must wait. OnCachedEntryReported
    // deletes the cache and calls RequestEntry again; that second pass finds nothing cached and
    // goes on to the fetch.
    if (ReportCachedEntry())
        return;
    // The answer goes through OnEntryFetched and not straight to the caller, so the entry is
    // cached before the caller hears of it.
    BackendApi::FetchUserEntry(Prefs()->GetInt(Text(names::kItemUpgradeA)),
                               Callback::Create(this, &OnlineManager::OnEntryFetched));
}

void OnlineManager::RequestRematch(Callback* callback)
{
    // The raw text is read apart from LoadCachedEntry, which only proves that it parses. A good
    // text is wrapped in a new reply and handed over without any network call. An unreadable one
    // leads to RequestEntry, where ReportCachedEntry finds no entry either, so the fetch starts
    // directly and a successful one overwrites the bad text.
    ravlex::String* cached =
        TavixEngine::PlayerPrefs::GetString(Text(names::kEntryCachePrefKey), ravlex::StringEmpty());
    if (LoadCachedEntry() == nullptr)
    {
        RequestEntry(callback);
        return;
    }
    if (callback != nullptr)
        callback->Invoke(1, BackendReply::Create(cached));
}

void OnlineManager::OnEntryFetched(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* self = static_cast<OnlineManager*>(target);
    // The raw text is kept before the screen sees the entry, so a game ended during the fight still reports it.
    if (status == 1)
        CacheEntry(reply->GetRaw());
    // Failures are passed on with their status too, and they write nothing to the cache.
    if (self->pendingEntryCallback != nullptr)
        self->pendingEntryCallback->Invoke(status, reply);
}

bool OnlineManager::ReportCachedEntry()
{
    UserEntryData* cached = LoadCachedEntry();
    if (cached == nullptr)
        return false;
    // An abandoned fight is reported with three texts in a fixed order, one of the first kind and
    // then two of the other, together with the number 0.
    auto* results = ravlex::New<ravlex::List<String*>>();
    results->Add(Text(names::kAbandonResultFirst));
    results->Add(Text(names::kAbandonResultOther));
    results->Add(Text(names::kAbandonResultOther));
    BackendApi::ReportEntry(cached->id, results, 0, Callback::Create(this, &OnlineManager::OnCachedEntryReported));
    // Returned once the report has been handed over, not when it is answered; the answer arrives
    // in OnCachedEntryReported.
    return true;
}

void OnlineManager::OnCachedEntryReported(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* self = static_cast<OnlineManager*>(target);
    if (status == 1)
    {
        try
        {
            auto* account = reply->GetData<UserAccountData*>();
            StoreAccount(account);
            // The balance from the reply is copied to the preferences store as well, so both
            // places show the amount after the abandoned fight was settled.
            Prefs()->SetValue(Text(names::kPrefPremiumCurrency), ravlex::BoxValue(ravlex::NullCheck(account)->balance));
        }
        catch (const ravlex::ScriptException& error)
        {
            // The cache still goes and the fetch still runs, so the waiting screen gets its entry.
            LogWithReason(names::kMsgReportedAccountUnreadable, error);
        }
    }
    // Deleted whatever the status was. If a failed report kept the cache, the RequestEntry below
    // would find the same entry and report it again, round and round for as long as the backend
    // refused it.
    DeleteCachedEntry();
    self->ShowBusy();
    // Passes the kept callback back in, so the original caller hears the fetch. If the session has
    // gone in the meantime, Ready answers that callback with status 0.
    self->RequestEntry(self->pendingEntryCallback);
}

void OnlineManager::ReportEntryResult(String* entryId, ravlex::List<String*>* results, int32_t number,
                                      Callback* callback)
{
    // A refusal here leaves the cache alone, so the fight is not forgotten: the next RequestEntry
    // with a ready backend reports it as abandoned.
    if (!Ready(callback))
        return;
    ShowBusy();
    DeleteCachedEntry();
    BackendApi::ReportEntry(entryId, results, number, callback);
}

void OnlineManager::CacheEntry(String* text)
{
    TavixEngine::PlayerPrefs::SetStringOrThrow(Text(names::kEntryCachePrefKey), text);
}

void OnlineManager::DeleteCachedEntry()
{
    TavixEngine::PlayerPrefs::DeleteKey(Text(names::kEntryCachePrefKey));
}

UserEntryData* OnlineManager::LoadCachedEntry()
{
    // The empty default makes a missing key and a stored empty text look the same, and both count
    // as nothing cached.
    String* text = TavixEngine::PlayerPrefs::GetString(Text(names::kEntryCachePrefKey), ravlex::StringEmpty());
    if (ravlex::StringIsNullOrEmpty(text))
        return nullptr;
    try
    {
        // NullCheck turns a reply that parses but holds no entry into a script exception, so it
        // takes the same path as a malformed text: logged, then null. The text itself stays in the
        // preferences.
        return ravlex::NullCheck(BackendReply::Create(text)->GetData<UserEntryData*>());
    }
    catch (const ravlex::ScriptException& error)
    {
        LogWithReason(names::kMsgCachedEntryUnreadable, error);
        return nullptr;
    }
}

void OnlineManager::StoreAccount(UserAccountData* account)
{
    SessionStore* store = Sessions();
    // The store has separate calls for a new key and a held one. Awake adds the key, so later
    // accounts normally replace the value.
    if (store->Contains(Text(names::kAccountStoreKey)))
        store->SetValue(Text(names::kAccountStoreKey), account);
    else
        store->Add(Text(names::kAccountStoreKey), account);
    // Signed in with the profile, analytics starts: its start reports the sessions, whose common properties read
    // the stored account and its profile. Raw null tests: plain records.
    GameServices* services = GameServices::Instance();
    // An account that is null or lacks a profile is still stored; it only keeps analytics from
    // being started here. The root test keeps a manager from being created once the services'
    // object is gone.
    if (account != nullptr && account->profile != nullptr && TavixEngine::Alive(services->GetRoot()))
        services->GetOrCreateManager<AnalyticsEvents>();
}

UserAccountData* OnlineManager::GetAccount()
{
    ravlex::Object* value = Sessions()->GetValue(Text(names::kAccountStoreKey));
    // The store holds plain objects, so the type is proved before the cast below. Null passes as
    // null, while a value of another class raises instead of being read as an account.
    if (value != nullptr && ravlex::IsInstance(value, ravlex::ClassOf<UserAccountData>()) == nullptr)
        ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
    return static_cast<UserAccountData*>(value);
}

void OnlineManager::SetAccountProfile(PlayerProfileData* profile)
{
    UserAccountData* account = ravlex::NullCheck(GetAccount());
    account->profile = profile;
    // The account is the same object the store already holds; it goes through StoreAccount again
    // because a profile that was missing until now may be what lets analytics start.
    StoreAccount(account);
}

PlayerProfileData* OnlineManager::GetAccountProfile()
{
    // Only a missing key gives null. A key that holds a null account raises in the NullCheck
    // below.
    if (!Sessions()->Contains(Text(names::kAccountStoreKey)))
        return nullptr;
    return ravlex::NullCheck(GetAccount())->profile;
}

PlayerStatsData* OnlineManager::ParseStats(String* text)
{
    JsonValueNode* data = ravlex::NullCheck(JsonValueParser::Parse(text))->GetByKey(Text(names::kReplyData));
    auto* stats = ravlex::New<PlayerStatsData>();
    // Numbers are assigned by position, not by key: the order of the PlayerStatsData rows in
    // kBackendFields decides which stat each one fills. If the Boolean row came third, the two
    // rows before it would fill stat1 and stat2, and the next number would fill stat3, because the
    // flag does not advance the index. Reordering those rows moves values between stats.
    int64_t* const numbers[] = {&stats->stat1, &stats->stat2, &stats->stat3, &stats->stat4, &stats->stat5,
                                &stats->stat6, &stats->stat7, &stats->stat8, &stats->stat9};
    size_t next = 0;
    for (const names::BackendField& field : names::kBackendFields)
    {
        // The table describes the fields of several records, so rows of the others are passed over
        // without moving the index.
        if (field.record != names::BackendRecord::PlayerStatsData)
            continue;
        JsonValueNode* member = data->GetByKey(Text(field.key.text));
        // Tested for each row before its type matters, so a reply lacking even one member raises
        // instead of leaving a zero that looks like a real statistic.
        if (!JsonValueNode::Exists(member))
            ravlex::NullCheck<ravlex::Object>(nullptr);
        if (field.type == names::BackendFieldType::Boolean)
            stats->flag = member->GetBool();
        else if (next < std::size(numbers))
            *numbers[next++] = member->GetInt();
    }
    return stats;
}

} // namespace game

// Registered under the namespace TavixGame, not the C++ namespace game, so a lookup by name must
// use the registered one. The private helpers ReportCachedEntry, ShowBusy and Ready are left out
// of the method list; the two static answer handlers are in it.
RAVLEX_DEFINE_CLASS(game::OnlineManager, "Assembly-CSharp.dll", "TavixGame", "OnlineManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(signInText, busyOverlay, popup, pendingEntryCallback);
    RAVLEX_METHODS(Awake, Start, HideBusy, ShowConnectionError, ShowMessage, GetPopup, HidePopup, IsBackendReady,
                   IsNetworkAvailable, SignIn, SignInWithSession, SignInWithId, LoadProfile, SaveProfile, FetchUserA,
                   FetchUserB, FetchUserC, FetchUserEntryB, FetchB, FetchUserEntryByText, FetchBWithText, FetchD,
                   ChangeBalance, SendNumberG, SendSignInText, SendTextD, FetchC, GetSignInText3, RequestEntry,
                   RequestRematch, ReportEntryResult, CacheEntry, DeleteCachedEntry, LoadCachedEntry, StoreAccount,
                   GetAccount, SetAccountProfile, GetAccountProfile, ParseStats, OnEntryFetched,
                   OnCachedEntryReported);
}
