// AccountStartup: start-up, the decision after the intro, the random names and the three replies.
#include "game/menus/AccountStartup.h"

#include "game/menus/AccountCreation.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeScriptApi.h"
#include "game/services/AchievementReporter.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ContentUpdater.h"
#include "game/services/GameServices.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/ReminderScheduler.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Animation.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/StringBuilder.h"
#include "kits/ravlex/SystemMath.h"

namespace game {

namespace {

using account_creation::Text;

// Drives the account scene from the intro to the menu or the name entry scene. Update polls until
// the intro stops, then runs Decide a single time; from there control moves through backend
// callbacks. Each static callback checks that its screen is still alive before it acts on it.
// Account creation can loop: a taken name lowers attemptsLeft and calls CreateRandomAccount again.
// A sign-in chains into a balance sync, whose callback opens the menu whether or not the sync
// succeeded.
void LogLine(ravlex::String* line)
{
    TavixEngine::Debug::Log(line);
}

void LogPrefixed(const char* prefix, ravlex::String* value)
{
    LogLine(ravlex::StringConcat(Text(prefix), value));
}

// The publisher's remote boolean; false while the SDK is not started or not ready.
bool AutomaticAccountAllowed()
{
    // Both pointers are tested because the interface can exist before its analytics part does. The
    // false returned then sends a player without an account to the name entry scene.
    PelladromeScriptApi* api = PelladromeScriptApi::GetInstance();
    if (api == nullptr || api->analytics == nullptr)
        return false;
    ravlex::String* flag = Text(names::AutoAccountFlagName);
    return api->analytics->GetResourceAsBool(flag, flag, false);
}

void LoadMenuAfterUpdateCheck()
{
    // The returned manager is not used: the call is made so that the updater exists before the
    // menu scene is loaded.
    GameServices::Instance()->GetOrCreateManager<ContentUpdater>();
    account_creation::LoadScene(names::MenuSceneName);
}

// A reply may arrive after the scene was left: the screen is looked at only while it is alive.
bool Live(ravlex::Object* target)
{
    return TavixEngine::Alive(static_cast<AccountStartup*>(target));
}

} // namespace

// Both texts start from the same default, but Decide replaces playerId with the stored id while
// loginField goes to the sign-in as it is. The clock's ticks are a 64-bit count, so the cast keeps
// just their low 32 bits as the seed, which is the fast-changing part.
AccountStartup::AccountStartup()
    : playerId(ravlex::StringNew(names::LoginDefaultText)), loginField(ravlex::StringNew(names::LoginDefaultText)),
      random(ravlex::New<ravlex::Random>(static_cast<int32_t>(ravlex::DateTime::Now().Ticks())))
{
}

void AccountStartup::Start()
{
    if (TavixEngine::Alive(introAnimation))
        introAnimation->Play();
    GameServices* services = GameServices::Instance();
    services->GetOrCreateManager<OnlineManager>();
    achievements = services->GetOrCreateManager<AchievementReporter>();
    achievements->SignIn();
    services->GetOrCreateManager<ReminderScheduler>();
}

// Runs every frame, so the wait for the intro is a plain early return. A scene without the intro
// object, or whose object has no animation, does not wait at all and decides on the first frame.
void AccountStartup::Update()
{
    account_creation::Online();
    if (TavixEngine::Alive(introAnimationObject))
    {
        auto* intro = AsClass<TavixEngine::Animation>(
            introAnimationObject->GetComponent(TypeOf<TavixEngine::Animation>()));
        if (TavixEngine::Alive(intro) && intro->get_isPlaying())
            return;
    }
    if (decided)
        return;
    // Set before Decide is called, because Update keeps running while a reply is pending and a
    // second decision would send a second request.
    decided = true;
    Decide();
}

// The stored id is examined before the network matters. With an id and a network the player signs
// in; with an id but no network the menu opens directly. Without an id the creation path is taken
// in both cases, and no network check is made here.
void AccountStartup::Decide()
{
    OnlineManager* online = account_creation::Online();
    playerId = account_creation::Prefs()->GetString(Text(names::kPrefAccountId));
    GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    const bool noAccount = account_creation::IsNoAccount(playerId);
    if (OnlineManager::IsNetworkAvailable() && !noAccount)
    {
        online->SignInWithId(playerId, loginField, BackendCallback::Create(this, &AccountStartup::OnLoggedIn));
        return;
    }
    if (noAccount)
    {
        const bool allowed = AutomaticAccountAllowed();
        LogPrefixed(names::AutoAccountFlagLogPrefix, Text(allowed ? "True" : "False"));
        // When the flag refuses, attemptsLeft keeps its initial 0, so the call below goes straight
        // to the name entry scene. When it allows, the counter starts at 5.
        if (allowed)
            attemptsLeft = kRandomNameAttempts;
        CreateRandomAccount();
        return;
    }
    LoadMenuAfterUpdateCheck();
}

// Serves both as the first try and as the retry after a taken name, with attemptsLeft as the only
// brake. Five taken names in a row count it down from 5 to 0, and the sixth call loads the name
// entry scene instead of sending a request.
void AccountStartup::CreateRandomAccount()
{
    if (attemptsLeft < 1)
    {
        account_creation::LoadScene(names::NameEntrySceneName);
        return;
    }
    ravlex::String* alphabet = Text(names::AccountCodeAlphabet);
    LogPrefixed(names::AttemptsLogPrefix, ravlex::Int32ToString(attemptsLeft));
    auto* name = ravlex::New<ravlex::StringBuilder>();
    name->Append(Text(names::AccountCodePrefix));
    // The prefix counts towards the length: a prefix of 3 characters would leave 6 to draw. The
    // upper bound of Next is exclusive, so the index stays inside the alphabet.
    while (name->Length() < kRandomNameLength)
        name->Append(alphabet->View()[static_cast<size_t>(random->Next(0, alphabet->Length()))]);
    ravlex::String* text = name->ToString();
    LogPrefixed(names::RandomNameLogPrefix, text);
    account_creation::Online()->SignIn(text, Text(names::NewAccountKind),
                                       BackendCallback::Create(this, &AccountStartup::OnAccountCreated));
}

void AccountStartup::OnAccountCreated(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (Live(target))
        static_cast<AccountStartup*>(target)->HandleAccountCreated(status, reply);
}

// Status 1 is the success case, yet it returns early only if the account could be kept. Otherwise
// it falls through to the same failure path as an error other than a taken name. A retry spends
// one attempt; the failure path leaves the counter alone.
void AccountStartup::HandleAccountCreated(int32_t status, BackendReply* reply)
{
    if (status == 1)
    {
        LogLine(Text(names::AccountCreatedLog));
        if (account_creation::KeepCreatedAccount(reply))
            return;
    }
    else if (account_creation::IsNameTaken(account_creation::ErrorTextOf(reply)))
    {
        LogLine(Text(names::NameTakenLog));
        --attemptsLeft;
        CreateRandomAccount();
        return;
    }
    // Any other failure, also a reply without a readable error or a success whose data is no account: nothing is
    // stored and the overlay's retry tries again.
    LogLine(Text(names::AccountFailedLog));
    account_creation::OpenConnectionError();
}

void AccountStartup::OnLoggedIn(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (Live(target))
        static_cast<AccountStartup*>(target)->HandleLoggedIn(status, reply);
}

// Status 2 opens the menu without reading the reply. Status 0, a null reply and data that cannot
// be read as an account all end with a null account, so one branch below handles every failed
// sign-in.
void AccountStartup::HandleLoggedIn(int32_t status, BackendReply* reply)
{
    if (status == 2)
    {
        LoadMenuAfterUpdateCheck();
        return;
    }
    UserAccountData* account = nullptr;
    if (status != 0 && reply != nullptr)
    {
        try
        {
            account = ravlex::NullCheck(reply->GetData<UserAccountData*>());
        }
        catch (const ravlex::ScriptException&)
        {
            account = nullptr;
        }
    }
    if (account == nullptr)
    {
        // A failed sign-in (or an answer that is no account): the menu opens on the stored progress.
        account_creation::Online()->HidePopup();
        account_creation::LoadScene(names::MenuSceneName);
        return;
    }
    PrefsStore* prefs = account_creation::Prefs();
    ravlex::String* premiumKey = Text(names::kPrefPremiumCurrency);
    int64_t balance = prefs->GetInt(premiumKey);
    // The larger balance wins. Stored 120 against an answered 100 keeps 120, while stored 80
    // against 100 becomes 100. The result is written to the preferences first, since the value
    // sent to the backend is read back from there.
    if (balance < account->balance)
        balance = account->balance;
    prefs->SetValue(premiumKey, ravlex::BoxValue<int64_t>(balance));
    OnlineManager::StoreAccount(account);
    account_creation::Online()->ChangeBalance(prefs->GetInt(premiumKey),
                                              BackendCallback::Create(this, &AccountStartup::OnPremiumSynced));
}

void AccountStartup::OnPremiumSynced(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (!Live(target))
        return;
    bool stored = false;
    if (status == 1 && reply != nullptr)
    {
        try
        {
            // The conversion comes before the write, so an answer that is no number leaves the
            // merged balance in the preferences untouched and stored stays false.
            const int64_t answered = reply->GetData<int64_t>();
            account_creation::Prefs()->SetValue(Text(names::kPrefPremiumCurrency), ravlex::BoxValue<int64_t>(answered));
            stored = true;
        }
        catch (const ravlex::ScriptException&)
        {
            stored = false;
        }
    }
    if (!stored)
        LogPrefixed(names::PremiumSyncFailedLogPrefix, account_creation::ErrorTextOf(reply));
    // Reached on success and on failure alike: a failed sync is logged but does not keep the
    // player from the menu.
    LoadMenuAfterUpdateCheck();
}

} // namespace game

// Decide and the two Handle methods are not listed: they are private and reached only through
// Update and the static callbacks.
RAVLEX_DEFINE_CLASS(game::AccountStartup, "Assembly-CSharp.dll", "TavixGame", "AccountStartup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(introAnimationObject, playerId, loginField, attemptsLeft, introAnimation, random, achievements,
                  decided);
    RAVLEX_METHODS(Start, Update, CreateRandomAccount, OnAccountCreated, OnLoggedIn, OnPremiumSynced);
}
