// ResultRecordPanel: the start-up's profile request, the panel's numbers and experience bar, and the claim.
#include "game/menus/ResultRecordPanel.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfigStore.h"
#include "game/services/ContentUpdater.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/Application.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Metadata.h"

namespace game {

namespace {

// Shows the player's result record over the menu and lets the player claim it. Start parses the
// item document and requests the profile; the reply picks the fresh or the stored profile, fetches
// the record from the menu screen and hands over to FillPanel. FillPanel keeps that record,
// because the claim's reply needs its flag and totals later. Claim sends a second request, whose
// reply stores the account and balance, informs the menu, closes the overlay and may load another
// scene. The menu screen is reached only by method name, through the runtime's reflection.
ravlex::String* RecordText(const char* text)
{
    return ravlex::StringNew(text);
}

// The mesh is rebuilt after the text change, as in the ranking rows. A missing holder or component
// raises instead of being skipped.
void ShowRecordText(TavixEngine::GameObject* holder, ravlex::String* text)
{
    auto* mesh = AsClass<sp2dTextMesh>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dTextMesh>()));
    ravlex::NullCheck(mesh)->ChangeText(text);
    mesh->RebuildMesh();
}

// The first component on the menu's UI camera object whose class has the parameterless instance method, and that
// method; the menu screen is reached by its operations' names, so the overlay needs nothing else of it.
struct MenuScreenMethod {
    // Both fields are null when nothing was found, so testing method is enough.
    TavixEngine::Component* screen = nullptr;
    const ravlex::Method* method = nullptr;
};

// Candidates are tried in array order and the first class with a matching instance method wins, so
// the name should be unique among the camera object's scripts.
MenuScreenMethod FindMenuScreenMethod(const char* name)
{
    TavixEngine::GameObject* menu = TavixEngine::GameObject::Find(RecordText(names::UiCameraName));
    if (!TavixEngine::Alive(menu))
        return {};
    auto* components = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        menu->GetComponentsOfType(TypeOf<TavixEngine::MonoBehaviour>()));
    for (int32_t i = 0; components != nullptr && i < components->Length(); ++i)
    {
        TavixEngine::Component* component = (*components)[i];
        if (!TavixEngine::Alive(component))
            continue;
        // The 0 asks for the overload without parameters, which lets CallMenuScreen pass no
        // argument array.
        const ravlex::Method* method =
            ravlex::ClassFindMethod(component->GetClass(), name, 0, ravlex::MethodFilter::RejectStatic);
        if (method != nullptr)
            return {component, method};
    }
    return {};
}

// A null result has two meanings: no such method was found, or the method itself returned null.
// Callers that need a value must check for it.
ravlex::Object* CallMenuScreen(const char* name)
{
    const MenuScreenMethod found = FindMenuScreenMethod(name);
    if (found.method == nullptr)
        return nullptr;
    ravlex::Exception* exception = nullptr;
    ravlex::Object* result = ravlex::RuntimeInvoke(found.method, found.screen, nullptr, &exception);
    // The invoke hands a script exception back through the out parameter, so it has to be raised
    // again here or it would be lost.
    if (exception != nullptr)
        ravlex::Raise(exception);
    return result;
}

// Adds the prefix without looking at the sign; a caller that may have a negative value has to
// choose beforehand, as FillPanel does for stat6.
ravlex::String* RecordPrefixed(int64_t value)
{
    return ravlex::StringConcat(RecordText(names::AmountPrefixText), ravlex::Int64ToString(value));
}

} // namespace

// The class is tested before the cast, so an object of another type becomes null rather than a
// wrongly typed record. FillPanel then raises on that null.
PlayerStatsData* ResultRecordPanel::MenuResultRecord()
{
    return static_cast<PlayerStatsData*>(
        ravlex::IsInstance(CallMenuScreen(names::GetResultRecordMethodName), ravlex::ClassOf<PlayerStatsData>()));
}

void ResultRecordPanel::Start()
{
    GameServices* services = GameServices::Instance();
    services->GetOrCreateManager<ContentUpdater>()->Rearm();
    // The document comes before the request: a backend that is not ready answers at once, and the panel is filled
    // from that answer.
    itemConfig = JsonValueParser::Parse(services->GetConfigStore()->GetText(RecordText(names::kConfigItems)));
    services->GetOrCreateManager<OnlineManager>()->LoadProfile(
        BackendCallback::Create(this, &ResultRecordPanel::OnProfileLoaded));
}

void ResultRecordPanel::OnProfileLoaded(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* self = static_cast<ResultRecordPanel*>(target);
    // The panel may have been closed while the request ran, and a destroyed panel must not be
    // filled.
    if (!TavixEngine::Alive(self))
        return;
    PlayerProfileData* loaded = nullptr;
    if (status == 1 && reply != nullptr)
    {
        // A reply whose data cannot be read as a profile is treated like a failed load, so the
        // panel still gets filled from the stored profile.
        try
        {
            loaded = reply->GetData<PlayerProfileData*>();
        }
        catch (const ravlex::ScriptException&)
        {
            loaded = nullptr;
        }
    }
    // A failed load keeps the stored profile, and the panel shows the signed-in account's.
    if (loaded != nullptr)
        OnlineManager::SetAccountProfile(loaded);
    self->profile = loaded != nullptr ? loaded : OnlineManager::GetAccountProfile();
    // The record is asked for only now, so it is the one the menu holds when the reply arrives,
    // not at Start.
    self->FillPanel(MenuResultRecord());
}

// Needs itemConfig from Start and profile from OnProfileLoaded, and raises when either is null.
void ResultRecordPanel::FillPanel(PlayerStatsData* shown)
{
    // Kept in the field for OnClaimReply, which reads the flag and two totals from it.
    record = ravlex::NullCheck(shown);
    PlayerProfileData* player = ravlex::NullCheck(profile);
    ravlex::NullCheck(numberTexts);
    const int64_t change = record->stat6;
    // The order here must match the order of the scene's numberTexts, as the loop below pairs them
    // by index. A change of 0 is shown with the prefix, a negative one with its own minus sign.
    ravlex::String* numbers[kNumberCount] = {
        ravlex::Int64ToString(record->stat1),
        ravlex::Int64ToString(record->stat4),
        ravlex::Int64ToString(record->stat5),
        ravlex::Int32ToString(static_cast<int32_t>(player->value5)),
        change < 0 ? ravlex::Int64ToString(change) : RecordPrefixed(change),
        ravlex::Int64ToString(record->stat3),
    };
    for (int32_t i = 0; i < kNumberCount; ++i)
        ShowRecordText((*numberTexts)[i], numbers[i]);

    // An index outside the table reads placeholders, whose numbers are 0. A placeholder is spent by its first
    // read, so the entry is looked up afresh for each field.
    const int32_t index = static_cast<int32_t>(record->stat8);
    JsonValueNode* levels = ravlex::NullCheck(itemConfig)
                                ->GetByKey(RecordText(names::kItemEnergy))
                                ->GetByKey(RecordText(names::kCfgLevels));
    const float lo = levels->GetAt(index)->GetByKey(RecordText(names::LevelXpStartField))->GetFloat();
    const float hi = levels->GetAt(index)->GetByKey(RecordText(names::LevelXpEndField))->GetFloat();
    const float xp = static_cast<float>(player->value7);
    // Progress is counted from lo - 1. With lo = 101, hi = 200 and xp = 150, progress is 150 - 100
    // = 50 and span is 200 - 100 + 1 = 101. For placeholders lo and hi are 0, which gives a span
    // of 2, so the division below does not meet zero there.
    const float progress = xp - (lo - 1);
    const float span = hi - (lo - 1) + 1;

    ShowRecordText(levelText, ravlex::Int32ToString(index));
    ShowRecordText(xpText, ravlex::StringConcat({ravlex::SingleToString(progress), RecordText(names::kPathSeparator),
                                           ravlex::SingleToString(span)}));
    ShowRecordText(xpGainText, RecordPrefixed(record->stat7));
    auto* bar = AsClass<sp2dSlicedSprite>(ravlex::NullCheck(xpBar)->GetComponent(TypeOf<sp2dSlicedSprite>()));
    // Only the width follows the progress: 50 of 101 fills just under half. The bar stays within
    // its full width while xp lies between lo - 1 and hi + 1.
    ravlex::NullCheck(bar)->ChangeSize({progress / span * kBarFullWidth, kBarHeight});
    ravlex::NullCheck(continueMark)->SetActive(record->flag);
}

// The sound plays on the press, whatever the backend answers; everything else waits for
// OnClaimReply.
void ResultRecordPanel::Claim()
{
    GameServices* services = GameServices::Instance();
    services->GetOrCreateManager<OnlineManager>()->FetchUserA(
        BackendCallback::Create(this, &ResultRecordPanel::OnClaimReply));
    services->GetSoundPlayer()->PlaySound(RecordText(names::PurchaseSoundName), false, 1.0f, 1.0f);
}

void ResultRecordPanel::OnClaimReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* self = static_cast<ResultRecordPanel*>(target);
    if (!TavixEngine::Alive(self))
        return;
    GameServices* services = GameServices::Instance();
    SceneLoader* loader = services->GetSceneLoader();
    // A failed claim just closes the overlay: account, balance, event and counters stay untouched.
    if (status != 1)
    {
        loader->UnloadLastScene();
        return;
    }
    UserAccountData* account = ravlex::NullCheck(ravlex::NullCheck(reply)->GetData<UserAccountData*>());
    OnlineManager::StoreAccount(account);
    // Boxed as a 64-bit value; RivalRow::Challenge later reads the same key with GetInt.
    services->GetOrCreateManager<PrefsStore>()->SetValue(RecordText(names::kPrefPremiumCurrency),
                                                         ravlex::BoxValue<int64_t>(account->balance));
    CallMenuScreen(names::HideResultBadgeMethodName);
    // Raised after the account and the stored balance are updated, so listeners that read them see
    // the new values.
    EventHub::Raise(RecordText(names::PurchaseMadeEvent));
    loader->UnloadLastScene();
    // Held in a local because the overlay is already being unloaded; the code below uses the
    // record and no longer the panel. FillPanel must have set it before.
    PlayerStatsData* claimed = ravlex::NullCheck(self->record);
    if (claimed->flag)
    {
        SessionStore* session = services->GetOrCreateManager<SessionStore>();
        // Either arm leaves false under this key, and that happens before the scene load, so the
        // loaded scene can read it.
        ravlex::String* key = RecordText(names::kFlowRankUp);
        if (session->Contains(key))
            session->SetValue(key, ravlex::BoxValue(false));
        else
            session->Add(key, ravlex::BoxValue(false));
        TavixEngine::Application::LoadLevelByName(RecordText(names::ContinueSceneName));
    }
    // Reached with or without the scene change above, so each successful claim adds its two totals
    // once.
    AnalyticsEvents* analytics = services->GetOrCreateManager<AnalyticsEvents>();
    analytics->AddToCommonCounter(RecordText(names::ResultTotalAKey), static_cast<int32_t>(claimed->stat1));
    analytics->AddToCommonCounter(RecordText(names::ResultTotalBKey), static_cast<int32_t>(claimed->stat4));
}

} // namespace game

// OnProfileLoaded and OnClaimReply are registered here as well as being passed as callbacks,
// unlike the reply callbacks of RivalRow.
RAVLEX_DEFINE_CLASS(game::ResultRecordPanel, "Assembly-CSharp.dll", "TavixGame", "ResultRecordPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(numberTexts, levelText, xpText, xpGainText, xpBar, continueMark, profile, itemConfig, record);
    RAVLEX_METHODS(Start, OnProfileLoaded, FillPanel, Claim, OnClaimReply, Update, MenuResultRecord);
}
