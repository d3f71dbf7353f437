// AccountCreation: the managers, the name rule and the created account's stores.
#include "game/menus/AccountCreation.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/GameServices.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Regex.h"

namespace game::account_creation {

namespace {

// Gives the account screens their shared steps: reaching managers through GameServices, testing or
// cleaning a typed name against one filter pattern, and turning a creation reply into stored
// state. ErrorTextOf and IsNameTaken both accept null, so a missing reply simply reads as a name
// that is not taken. KeepCreatedAccount checks the reply's data before its first write, then
// stores the account, writes the preferences, starts the analytics session and loads the menu.
ravlex::Regex* NameFilter()
{
    return ravlex::New<ravlex::Regex>(Text(names::NameFilterPattern));
}

} // namespace

OnlineManager* Online()
{
    return GameServices::Instance()->GetOrCreateManager<OnlineManager>();
}

PrefsStore* Prefs()
{
    return GameServices::Instance()->GetOrCreateManager<PrefsStore>();
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

bool IsNoAccount(ravlex::String* storedId)
{
    return storedId == nullptr || storedId->Length() == 0 || ravlex::StringEquals(storedId, Text(names::EmptyText));
}

ravlex::String* WithoutRefusedCharacters(ravlex::String* text)
{
    if (text == nullptr)
        return text;
    ravlex::Regex* filter = NameFilter();
    return filter->IsMatch(text) ? filter->Replace(text, ravlex::StringEmpty()) : text;
}

// The null test stands first so that Length is never asked of a null text. Both bounds are
// inclusive: 3 and 12 characters pass, 2 and 13 fail. The filter runs last, so it only sees names
// of a fitting length.
bool IsAcceptableName(ravlex::String* name)
{
    return name != nullptr && name->Length() >= kMinNameLength && name->Length() <= kMaxNameLength &&
           !NameFilter()->IsMatch(name);
}

bool IsNameTaken(ravlex::String* errorText)
{
    return errorText != nullptr && ravlex::StringEquals(errorText, Text(names::NameTakenError));
}

ravlex::String* ErrorTextOf(BackendReply* reply)
{
    return reply != nullptr ? reply->ErrorText() : nullptr;
}

bool KeepCreatedAccount(BackendReply* reply)
{
    UserAccountData* account = nullptr;
    try
    {
        // A null reply and null data both raise here, and the catch turns either into false before
        // anything has been written. The account pointer is therefore valid for all the writes
        // after the try block.
        account = ravlex::NullCheck(reply)->GetData<UserAccountData*>();
        ravlex::NullCheck(account);
    }
    catch (const ravlex::ScriptException&)
    {
        return false;
    }
    OnlineManager::StoreAccount(account);
    PrefsStore* prefs = Prefs();
    prefs->SetValue(Text(names::kPrefPremiumCurrency), ravlex::BoxValue<int64_t>(account->balance));
    // A missing text is stored as the empty text: the preferences refuse null.
    prefs->SetValue(Text(names::kPrefAccountId), account->session != nullptr ? account->session : ravlex::StringEmpty());
    prefs->SetValue(Text(names::PlayerNameKey), account->textA != nullptr ? account->textA : ravlex::StringEmpty());
    GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>()->StartSession();
    // The scene change comes after the writes, so the menu starts with the new account already
    // stored.
    TavixEngine::Application::LoadLevelByName(Text(names::MenuSceneName));
    return true;
}

void OpenConnectionError()
{
    GameServices::Instance()->GetSceneLoader()->LoadScene(Text(names::ConnectionErrorSceneName),
                                                          static_cast<int32_t>(SceneLoadMode::Additive), nullptr);
}

void LoadScene(const char* name)
{
    TavixEngine::Application::LoadLevelByName(Text(name));
}

} // namespace game::account_creation
