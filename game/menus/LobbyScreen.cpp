// LobbyScreen: the start-up from the backend's profile, the panels built from it and the items document, the four
// tabs, the shop and the selection panel, the road back to the menu through the profile's save, with the loadout's
// report at every back save's answer, and the road to the challenge fight through the save and a match.
#include "game/menus/LobbyScreen.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/LoadoutReport.h"
#include "game/menus/PanelParts.h"
#include "game/menus/RosterEntry.h"
#include "game/menus/SelectionPanel.h"
#include "game/menus/ShopItemButton.h"
#include "game/menus/StatRow.h"
#include "game/menus/UpgradeCard.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfigStore.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/EventHub.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/JsonWriter.h"
#include "game/services/LoadoutBudget.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/OnlineManager.h"
#include "game/services/SessionStore.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"

#include <algorithm>

namespace game {

namespace lobby_parts {

using panel_parts::Text;
using IntEvent = EventCallbackOf<int32_t>;
using PointsEvent = EventCallbackOf<ravlex::String*, float>;
using PlainEvent = EventCallbackOf<>;
using TextEvent = EventCallbackOf<ravlex::String*>;
using DialogCallback = ConfirmDialog::DialogCallback;

// Both steps are checked: the object has to be alive and its transform has to come back as a
// Transform, so callers use the result without testing it.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

// A lobby object by name: below the screen's object (found while inactive too), else any active object.
TavixEngine::GameObject* Part(TavixEngine::Component* screen, const char* name)
{
    return RequireAlive(FindOwnPart(screen, name));
}

// A child by name below the parent, found while inactive too; a missing one is the null-reference error.
TavixEngine::GameObject* ChildOf(TavixEngine::GameObject* parent, const char* name)
{
    TavixEngine::Transform* found = TransformOf(parent)->Find(Text(name));
    return static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(found)->GetGameObject());
}

// Searches the whole scene instead of below a known parent. It suits the tab buttons, the points
// pool and the UI camera, which are looked up while they are shown.
TavixEngine::GameObject* Named(const char* name)
{
    return RequireAlive(TavixEngine::GameObject::Find(Text(name)));
}

bool Is(ravlex::String* text, const char* name)
{
    return ravlex::StringEquals(text, Text(name));
}

// Places the copy with no rotation. The position is a starting place only: several callers then
// parent the copy or hand its placement to a camera anchor.
TavixEngine::GameObject* InstantiateAt(TavixEngine::GameObject* prefab, TavixEngine::Vector3 position)
{
    TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
    return AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAt(RequireAlive(prefab), &position, &rotation));
}

AnalyticsEvents* Analytics()
{
    return panel_parts::Services()->GetOrCreateManager<AnalyticsEvents>();
}

// The tabs: button, on look, off look (as 1-based look numbers) and analytics label, in the order they are tested.
struct TabRow {
    const char* button;
    int on;
    int off;
    const char* label;
};
// Look numbers do not follow the order of the rows: the second tab owns looks 7 and 8, the fourth
// 3 and 4. ShowTab subtracts 1 for the array, so the second tab's on look is element 6 of
// tabLooks.
constexpr TabRow kTabs[] = {{names::LobbyTabAName, 1, 2, names::LobbyTabALabel},
                            {names::LobbyTabBName, 7, 8, names::LobbyTabBLabel},
                            {names::LobbyTabCName, 5, 6, names::LobbyTabCLabel},
                            {names::LobbyTabDName, 3, 4, names::LobbyTabDLabel}};

void SizeBar(TavixEngine::Component* screen, const char* name, float width, float height)
{
    panel_parts::ComponentOf<sp2dSlicedSprite>(Part(screen, name))->ChangeSize({width, height});
}

// Adds or removes a handler; a scene load forgets the names before the screen goes, and removing from a forgotten
// name raises, so a forgotten one is left alone.
template <class... A>
void Hook(bool add, const char* name, EventCallbackOf<A...>* handler)
{
    ravlex::String* event = Text(name);
    if (add)
        EventHub::AddHandler(event, handler);
    else if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, handler);
}

// The table is indexed by the level itself: LevelMember reads entry 7 for level 7, and LevelUp
// takes Count() - 1 as the highest level.
JsonValueNode* PlayerLevels(JsonValueNode* itemConfig)
{
    return itemConfig->GetByKey(Text(names::PlayerLevelItemName))->GetByKey(Text(names::kCfgLevels));
}

// A member of the player level's entry, read through the document each time: a placeholder read once is detached.
JsonValueNode* LevelMember(JsonValueNode* itemConfig, int64_t level, const char* key)
{
    return PlayerLevels(itemConfig)->GetAt(static_cast<int32_t>(level))->GetByKey(Text(key));
}

// A missing member (a level past the table) reads 0 without being written into the document, which a placeholder's
// read would do, growing the table the level purchase counts.
int32_t IntOf(JsonValueNode* node)
{
    return JsonValueNode::Exists(node) ? node->GetInt() : 0;
}

float FloatOf(JsonValueNode* node)
{
    return JsonValueNode::Exists(node) ? node->GetFloat() : 0.0f;
}

// Played by LevelUp and BuyShopItem as their last step, so a refused purchase stays silent.
void PlayPurchase()
{
    panel_parts::Services()->GetSoundPlayer()->PlaySound(Text(names::PurchaseSoundName), false, 1.0f, 1.0f);
}

} // namespace lobby_parts

namespace lp = lobby_parts;
namespace pp = panel_parts;

// The lists exist from construction because the event handlers are hooked up before the profile
// arrives. A selection event heard in that time loops over empty lists instead of a null one.
LobbyScreen::LobbyScreen()
    : upgradeCards(ravlex::New<ravlex::List<TavixEngine::GameObject*>>()),
      statRows(ravlex::New<ravlex::List<TavixEngine::GameObject*>>()),
      rosterEntries(ravlex::New<ravlex::List<TavixEngine::GameObject*>>()),
      shopButtons(ravlex::New<ravlex::List<TavixEngine::GameObject*>>())
{
}

// Removes at most one entry for each call. With the names A, B, A, a call for A removes the entry
// at index 2 and keeps the one at index 0. It returns false, with the list unchanged, when no
// entry matches, and it needs a loaded profile with a list.
bool LobbyScreen::RemoveNameEntry(ravlex::String* name)
{
    ravlex::List<NameEntryData*>* items = ravlex::NullCheck(ravlex::NullCheck(profile)->timedItems);
    int32_t last = -1;
    // The scan does not stop at a match, so the last duplicate wins; removal waits until the loop
    // is over, and the indices stay valid during it.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (ravlex::StringEquals(items->get_Item(i)->name, name))
            last = i;
    if (last < 0)
        return false;
    items->RemoveAt(last);
    return true;
}

// InitScreen comes first because the reply leads to BuildScreen, which reads the tab button, the
// parsed items document, the catalog and the tab looks that InitScreen fetches.
void LobbyScreen::Start()
{
    InitScreen();
    RequestProfile();
}

// Prepares whatever does not depend on the profile. The tabs already work when it returns; the
// cards, rows, shop and selection panel follow once OnProfileLoaded has a profile.
void LobbyScreen::InitScreen()
{
    GameServices* services = pp::Services();
    tabBButton = lp::Named(names::LobbyTabBName);
    pointsPool = pp::ComponentOf<LoadoutBudget>(lp::Named(names::PointsPoolObjectName));
    itemConfig = JsonValueParser::Parse(ravlex::NullCheck(services->GetConfigStore())->GetText(lp::Text(names::kConfigItems)));
    itemCatalog = services->GetOrCreateManager<ItemCatalog>();
    // The counterpart is StorePremiumBalance, which runs only after the backend has accepted a
    // save, in OnExitSaved or OnFightSaved.
    itemCatalog->LoadPremiumBalance();
    Subscribe(true);
    const char* const looks[] = {names::LobbyTabLook1, names::LobbyTabLook2, names::LobbyTabLook3, names::LobbyTabLook4,
                                 names::LobbyTabLook5, names::LobbyTabLook6, names::LobbyTabLook7, names::LobbyTabLook8};
    tabLooks = ravlex::NewArray<TavixEngine::GameObject*>(8);
    // The looks are kept as references because the tabs switch half of them off, and an inactive
    // object cannot be counted on to be found by name again. The results are stored unchecked: a
    // look that was not found shows up at RequireAlive in ResetTabs, which the ShowTab call below
    // reaches at once.
    for (int32_t i = 0; i < 8; ++i)
        (*tabLooks)[i] = TavixEngine::GameObject::Find(lp::Text(looks[i]));
    ShowTab(lp::Text(names::LobbyTabAName));
}

// One list serves both directions, so an event added here is also removed in OnDestroy. A removal
// passes newly created callbacks with the same target and function, not the objects that were
// added. The roster and stat events share SelectOnEvent, since both carry an entry index.
void LobbyScreen::Subscribe(bool add)
{
    lp::Hook(add, names::RosterSelectEvent, lp::IntEvent::Create(this, &LobbyScreen::SelectOnEvent));
    lp::Hook(add, names::kEvtPointsChanged, lp::PointsEvent::Create(this, &LobbyScreen::PointsOnEvent));
    lp::Hook(add, names::ShowSelectionEvent, lp::PlainEvent::Create(this, &LobbyScreen::SelectionOnEvent));
    lp::Hook(add, names::StatSelectEvent, lp::IntEvent::Create(this, &LobbyScreen::SelectOnEvent));
    lp::Hook(add, names::ShopItemSelectEvent, lp::TextEvent::Create(this, &LobbyScreen::ShopItemOnEvent));
    lp::Hook(add, names::ItemUpgradedEvent, lp::TextEvent::Create(this, &LobbyScreen::UpgradedOnEvent));
}

void LobbyScreen::RequestProfile()
{
    pp::Online()->LoadProfile(BackendCallback::Create(this, &LobbyScreen::ProfileLoadedOnReply));
}

// The reply can arrive after the screen was destroyed, for example after a scene change. The
// static function receives the screen as a plain target and calls the member only while it is
// alive; the other reply, dialog and event functions below follow the same pattern.
void LobbyScreen::ProfileLoadedOnReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnProfileLoaded(status, reply);
}

// There are three outcomes. A status other than 1 goes back to the menu, a reply that cannot be
// read as a profile leaves the lobby open but unbuilt, and a readable one is stored, shared as the
// account profile and built into the screen.
void LobbyScreen::OnProfileLoaded(int32_t status, BackendReply* reply)
{
    if (status != 1)
    {
        TavixEngine::Debug::LogInfo(lp::Text(names::LobbyProfileFailedLog));
        TavixEngine::Application::LoadLevelByName(lp::Text(names::MenuSceneName));
        return;
    }
    PlayerProfileData* loaded = nullptr;
    // Only the read is guarded, and that includes the null check on the reply. The result goes
    // into a local first, so after a failure the profile field is still null, which SaveAndExit
    // and StartFight test for.
    try
    {
        loaded = ravlex::NullCheck(reply)->GetData<PlayerProfileData*>();
    }
    catch (const ravlex::ScriptException& error)
    {
        // A reply that is no profile builds nothing; the back button still leads to the menu.
        TavixEngine::Debug::LogExceptionNoContext(error.Get());
        return;
    }
    profile = loaded;
    OnlineManager::SetAccountProfile(profile);
    auto* own = static_cast<TavixEngine::GameObject*>(GetGameObject());
    // The budget gets the profile before anything is built, because selecting a roster entry
    // passes its index on to the budget in SelectRosterEntry.
    RequireAlive(AsClass<LoadoutBudget>(own->GetComponentInChildrenOfType(TypeOf<LoadoutBudget>())))->Init(profile);
    TavixEngine::GameObject* overlay = lp::InstantiateAt(buildOverlayPrefab, {0, 0, 1});
    BuildScreen();
    TavixEngine::Object::DestroyWithoutDelay(overlay);
}

void LobbyScreen::ShowTabA()
{
    ShowTab(lp::Text(names::LobbyTabAName));
    pp::PlayClick();
}

void LobbyScreen::ShowTabB()
{
    ShowTab(lp::Text(names::LobbyTabBName));
    pp::PlayClick();
}

// Besides switching the tab, this turns on the buttons of the roster entries and stat rows. A
// direct ShowTab call with the same name leaves those buttons as they are.
void LobbyScreen::ShowTabC()
{
    ShowTab(lp::Text(names::LobbyTabCName));
    pp::PlayClick();
    EnableTabCButtons();
}

void LobbyScreen::ShowTabD()
{
    ShowTab(lp::Text(names::LobbyTabDName));
    pp::PlayClick();
}

// The name is matched before anything changes, so an unknown name leaves the current tab, the
// depths and the analytics untouched. InitScreen and BuildScreen call it too, so the first tab is
// also recorded as a step without a tap.
void LobbyScreen::ShowTab(ravlex::String* name)
{
    const lp::TabRow* matched = nullptr;
    for (const lp::TabRow& tab : lp::kTabs)
        if (matched == nullptr && lp::Is(name, tab.button))
            matched = &tab;
    if (matched == nullptr)
        return;
    // ResetTabs puts each tab into its off state, and then only the matched pair is flipped. For
    // the second tab, look 7 goes from hidden to shown and look 8 from shown to hidden, whichever
    // tab was open before.
    ResetTabs();
    RequireAlive((*tabLooks)[matched->on - 1])->SetActive(true);
    RequireAlive((*tabLooks)[matched->off - 1])->SetActive(false);
    // Every button is set on each switch, so exactly one stands at the front depth and the
    // previous one moves back without having to be remembered.
    for (const lp::TabRow& tab : lp::kTabs)
        SetTabButtonDepth(tab.button, &tab == matched);
    AnalyticsEvents* analytics = lp::Analytics();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, lp::Text(names::AnalyticsActionKey), lp::Text(names::LobbyTabAction));
    analytics->SetProperty(AnalyticsEventType::Step, lp::Text(names::AnalyticsValueKey), lp::Text(matched->label));
}

// The off state of a tab is its odd-numbered look hidden and its even-numbered look shown. ShowTab
// must follow with the chosen pair, or no tab looks selected.
void LobbyScreen::ResetTabs()
{
    // Look number and whether it is shown, in the order they are set.
    const std::pair<int, bool> order[] = {{1, false}, {2, true}, {7, false}, {8, true},
                                          {5, false}, {6, true}, {3, false}, {4, true}};
    for (const auto& [look, shown] : order)
        RequireAlive((*tabLooks)[look - 1])->SetActive(shown);
}

// Only z changes; x and y are written back as read. The upgrade cards, stat rows and roster
// entries take their starting depth from a tab button's z, so the depth set here also decides
// where they are created.
void LobbyScreen::SetTabButtonDepth(const char* tab, bool front)
{
    TavixEngine::Transform* transform = lp::TransformOf(lp::Named(tab));
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = front ? kFrontDepth : kBackDepth;
    transform->SetPosition(position);
}

// Each call creates a popup of its own, and the screen keeps no reference to it, so nothing here
// closes it later.
void LobbyScreen::OpenInfoPopup(int32_t page)
{
    auto* popup = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(infoPopupPrefab)));
    pp::ComponentOf<InfoPopup>(popup)->ShowPage(page, 2.0f);
    pp::PlayClick();
}

// The menu is not loaded here when there is a profile: the save is only requested, and OnExitSaved
// loads the menu once it succeeds. The retry button of the failure dialog enters here again, so
// each retry sends the profile as it is at that moment.
void LobbyScreen::SaveAndExit()
{
    if (profile == nullptr)
    {
        // No profile arrived (its reply was no profile): there is nothing to save, and the menu stays reachable.
        GoToMenu();
        pp::PlayClick();
        return;
    }
    pp::Online()->SaveProfile(profile, BackendCallback::Create(this, &LobbyScreen::ExitSavedOnReply));
    TavixEngine::Debug::LogInfo(lp::Text(names::LobbySaveLog));
    pp::PlayClick();
}

void LobbyScreen::ExitSavedOnReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnExitSaved(status, reply);
}

// Runs for each answer to a back save, good or bad, and each one sends a loadout report. A failed
// save followed by a successful retry therefore reports twice: first the screen's own profile,
// then the one the backend returned.
void LobbyScreen::OnExitSaved(int32_t status, BackendReply* reply)
{
    PlayerProfileData* reported = profile;
    if (status == 1)
    {
        // The balance is stored only after a status of 1, so a failed save leaves the stored value
        // as it was.
        RequireAlive(itemCatalog)->StorePremiumBalance();
        OnlineManager::SetAccountProfile(ravlex::NullCheck(reply)->GetData<PlayerProfileData*>());
        // Read again, so the report holds a profile of its own.
        reported = reply->GetData<PlayerProfileData*>();
        // The panel is created last in BuildScreen, so it is checked before it is destroyed.
        if (TavixEngine::Alive(selectionPanel))
            TavixEngine::Object::DestroyWithoutDelay(selectionPanel);
        TavixEngine::Application::LoadLevelByName(lp::Text(names::MenuSceneName));
    }
    else
        OfferSaveRetry();
    ReportLoadout(reported);
}

// A failed save, the back's or the fight's: its retry always saves with the back's completion.
void LobbyScreen::OfferSaveRetry()
{
    TavixEngine::Debug::LogInfo(lp::Text(names::LobbySaveFailedLog));
    ConfirmDialog* dialog = RequireAlive(pp::Online()->GetPopup());
    // The first callback saves again and the second goes to the menu without saving. If the retry
    // fails too, OnExitSaved opens the dialog again, so the player can repeat this until a save
    // succeeds or the menu is chosen.
    dialog->ShowTwoButtons(lp::Text(names::kConnectionErrorTitle), lp::Text(names::LobbySaveFailedText),
                           lp::DialogCallback::Create(this, &LobbyScreen::RetryOnDialog),
                           lp::DialogCallback::Create(this, &LobbyScreen::MenuOnDialog));
    // The dialog is borrowed from the online manager and fetched from it again at the next
    // failure, so closing it should not destroy it.
    dialog->SetDestroyOnClose(false);
}

// First of three steps, each started by the answer to the one before: the save leads to
// OnFightSaved, which requests a match, and OnMatchReceived stores that match and loads the fight
// scene.
void LobbyScreen::StartFight()
{
    // Without a profile (its reply was no profile) there is nothing to fight with.
    if (profile == nullptr)
        return;
    pp::Online()->SaveProfile(profile, BackendCallback::Create(this, &LobbyScreen::FightSavedOnReply));
}

void LobbyScreen::FightSavedOnReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnFightSaved(status, reply);
}

// The match is requested only after the backend has accepted the profile, so a failed save never
// reaches the matchmaking request. Unlike OnExitSaved, this path sends no loadout report.
void LobbyScreen::OnFightSaved(int32_t status, BackendReply* reply)
{
    if (status != 1)
    {
        OfferSaveRetry();
        return;
    }
    RequireAlive(itemCatalog)->StorePremiumBalance();
    // From here on the account profile is the backend's returned copy, while the screen's own
    // profile field still points to the object it was built from.
    OnlineManager::SetAccountProfile(ravlex::NullCheck(reply)->GetData<PlayerProfileData*>());
    pp::Online()->RequestEntry(BackendCallback::Create(this, &LobbyScreen::MatchOnReply));
}

void LobbyScreen::MatchOnReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnMatchReceived(status, reply);
}

// Nothing is stored and no scene is loaded until the match has been read, so either kind of
// failure leaves the player in a working lobby, free to press fight again.
void LobbyScreen::OnMatchReceived(int32_t status, BackendReply* reply)
{
    // A failed match leaves the lobby as it is, with no message.
    if (status != 1)
        return;
    UserEntryData* match = nullptr;
    try
    {
        match = ravlex::NullCheck(reply)->GetData<UserEntryData*>();
    }
    catch (const ravlex::ScriptException& error)
    {
        // A reply that is no match counts as a failed one: the lobby stays, the reader's error is logged.
        TavixEngine::Debug::LogExceptionNoContext(error.Get());
        return;
    }
    // StartFight goes on only with a profile, and BuildScreen creates this panel once the profile
    // is set, so the panel is expected to exist when a match arrives.
    pp::ComponentOf<SelectionPanel>(selectionPanel)->Close();
    SessionStore* sessions = pp::Services()->GetOrCreateManager<SessionStore>();
    // A match still stored (no fight since) is replaced: the fight reads the newest.
    sessions->SetValue(lp::Text(names::kFlowOpponentRecord), match);
    // The flag is boxed because the store keeps objects, as it does for the match record. Both
    // values are written before the scene load at the end, so the fight finds them when it starts.
    sessions->SetValue(lp::Text(names::kFlowChallengeFight), ravlex::BoxValue(true));
    AnalyticsEvents* analytics = lp::Analytics();
    analytics->StartFightTrackingFromProfile();
    analytics->IncrementCommonCounter(lp::Text(names::MatchCounterKey));
    TavixEngine::Application::LoadLevelByName(lp::Text(names::FightSceneName));
}

// The event is begun, filled and sent within this one call. The profile is a parameter because
// OnExitSaved chooses between the screen's own and the one the backend returned.
void LobbyScreen::ReportLoadout(PlayerProfileData* reported)
{
    AnalyticsEvents* analytics = lp::Analytics();
    analytics->BeginEvent(AnalyticsEventType::ProfileStats);
    analytics->SetProperty(AnalyticsEventType::ProfileStats, lp::Text(names::AnalyticsSlotKey), nullptr);
    auto* report = ravlex::New<LoadoutReport>();
    // The records go as the writer's JSON text: the uploads carry texts and numbers only, and drop a list.
    analytics->SetProperty(AnalyticsEventType::ProfileStats, lp::Text(names::AnalyticsItemsKey),
                           JsonWriter::Serialize(report->Build(reported)));
    analytics->SetProperty(AnalyticsEventType::ProfileStats, lp::Text(names::AnalyticsMatchIdKey),
                           LoadoutReport::MakeMatchId());
    analytics->SendEvent(AnalyticsEventType::ProfileStats);
}

// Goes through the whole of SaveAndExit, click sound and null test included, so a retry behaves
// exactly like pressing the back button.
void LobbyScreen::RetryOnDialog(ravlex::Object* target)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->SaveAndExit();
}

// Leaves without another save: neither the premium balance nor a profile returned by the backend
// is stored on this road.
void LobbyScreen::MenuOnDialog(ravlex::Object* target)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->GoToMenu();
}

void LobbyScreen::GoToMenu()
{
    TavixEngine::Application::LoadLevelByName(lp::Text(names::MenuSceneName));
}

// The hub's handlers hold this screen as their target, so they are taken out when it goes. Hook
// copes with event names that a scene load has already forgotten.
void LobbyScreen::OnDestroy()
{
    Subscribe(false);
}

void LobbyScreen::SelectOnEvent(ravlex::Object* target, int32_t index)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->SelectRosterEntry(index);
}

void LobbyScreen::PointsOnEvent(ravlex::Object* target, ravlex::String* text, float ratio)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnPointsChanged(text, ratio);
}

void LobbyScreen::SelectionOnEvent(ravlex::Object* target)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->ShowSelectionPanel();
}

void LobbyScreen::ShopItemOnEvent(ravlex::Object* target, ravlex::String* item)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->SelectShopItem(item);
}

void LobbyScreen::UpgradedOnEvent(ravlex::Object* target, ravlex::String* item)
{
    auto* screen = static_cast<LobbyScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnItemUpgraded(item);
}

// Needs the loaded profile and what InitScreen fetched. The order matters: the stat rows exist
// before the first roster entry is selected, so that a selection can reach them, and the selection
// panel comes last because it is set up with the selected index.
void LobbyScreen::BuildScreen()
{
    CreateHeaderWidget(375, 290);
    UpdateLevelDisplay();
    CreateUpgradeCards();
    CreateStatRow(0, lp::Text(names::SlotItemAName));
    CreateStatRow(1, lp::Text(names::SlotItemBName));
    CreateStatRow(2, lp::Text(names::SlotItemCName));
    // Rows and entries start slightly off the second tab button's depth, by kRowLift, as that
    // depth stands when the screen is built.
    const float z = lp::TransformOf(RequireAlive(tabBButton))->GetPosition().z;
    TavixEngine::Transform* poolObject = lp::TransformOf(lp::Named(names::PointsPoolObjectName));
    ravlex::List<ProfileEntryData*>* entries = ravlex::NullCheck(profile->entries);
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        TavixEngine::GameObject* entry =
            lp::InstantiateAt(rosterEntryPrefab, {kRosterX, kRowsTop - kRosterStep * static_cast<float>(i), z - kRowLift});
        lp::TransformOf(entry)->AssignParent(poolObject);
        auto* card = pp::ComponentOf<RosterEntry>(entry);
        // The position in the profile's list is the entry's index everywhere else: the selection
        // event, the budget and the stat rows all use it. Entry 2 therefore sits two kRosterStep
        // below kRowsTop.
        card->Setup(i);
        rosterEntries->Add(entry);
        // The first entry starts out selected. With an empty list nothing is selected here, and
        // selectedRosterIndex keeps its initial value.
        if (i == 0)
            card->Select();
    }
    CreateShopButtons();
    ShowTab(lp::Text(names::LobbyTabAName));
    CreateSelectionPanel();
}

// The panel is made once and kept. ShowSelectionPanel opens this same object again,
// OnMatchReceived closes it, and OnExitSaved destroys it before leaving.
void LobbyScreen::CreateSelectionPanel()
{
    selectionPanel = lp::InstantiateAt(selectionPanelPrefab, {0, 0, kPanelZ});
    auto* panel = pp::ComponentOf<SelectionPanel>(selectionPanel);
    panel->Setup(selectedRosterIndex);
    // Built hidden: Close re-selects the entry and hides the panel.
    panel->Close();
}

// Opens on the entry selected now, which may differ from the one the panel was set up with. The
// step is recorded under the tabs' action with a label of its own, so it counts next to the tab
// switches.
void LobbyScreen::ShowSelectionPanel()
{
    pp::ComponentOf<SelectionPanel>(selectionPanel)->Open(selectedRosterIndex);
    AnalyticsEvents* analytics = lp::Analytics();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, lp::Text(names::AnalyticsActionKey), lp::Text(names::LobbyTabAction));
    analytics->SetProperty(AnalyticsEventType::Step, lp::Text(names::AnalyticsValueKey),
                           lp::Text(names::SelectionPanelLabel));
}

// Appends to shopButtons without clearing it, so it is meant to run once, from BuildScreen. The
// buttons stand 81 apart, at x 159, 240 and 321.
void LobbyScreen::CreateShopButtons()
{
    CreateShopButton(lp::Text(names::ShopItemName1), 159, true);
    CreateShopButton(lp::Text(names::ShopItemName2), 240, false);
    CreateShopButton(lp::Text(names::ShopItemName3), 321, false);
    // Set before the first button is selected and before the repeat starts, because
    // RefreshShopAffordability finds its button by comparing names with this field.
    selectedShopItem = lp::Text(names::ShopItemName1);
    pp::ComponentOf<ShopItemButton>(shopButtons->get_Item(0))->Select();
    // The repeat runs every second from now on. Its method is given as text, so renaming that
    // method means changing the name constant as well.
    InvokeRepeating(lp::Text(names::ShopRefreshMethodName), 0.0f, 1.0f);
}

void LobbyScreen::CreateShopButton(ravlex::String* item, float x, bool first)
{
    TavixEngine::Transform* container = lp::TransformOf(shopContainer);
    TavixEngine::GameObject* button =
        lp::InstantiateAt(shopButtonPrefab, {x, kShopButtonY, container->GetPosition().z + kShopButtonLift});
    lp::TransformOf(button)->AssignParent(container);
    pp::ComponentOf<ShopItemButton>(button)->Setup(item, first, false);
    shopButtons->Add(button);
}

// Called for a shop button's selection event and again by BuyShopItem with the unchanged item,
// which makes it the way to refresh the title, price and buy looks. The chosen button itself is
// not touched, only the others are deselected.
void LobbyScreen::SelectShopItem(ravlex::String* item)
{
    selectedShopItem = item;
    for (int32_t i = 0; i < shopButtons->Count(); ++i)
    {
        auto* button = pp::ComponentOf<ShopItemButton>(shopButtons->get_Item(i));
        if (!ravlex::StringEquals(button->GetItemName(), item))
            button->Deselect();
    }
    // Looks below the shop container and finds inactive children too, which the highlights need:
    // two of the three are switched off at any selection.
    auto child = [&](const char* name) { return lp::ChildOf(shopContainer, name); };
    // Each shop item with its highlight, in the order of the marker's places.
    const char* const items[] = {names::ShopItemName1, names::ShopItemName2, names::ShopItemName3};
    const char* const highlights[] = {names::ShopHighlight1Name, names::ShopHighlight2Name, names::ShopHighlight3Name};
    // The marker has three places: k = 0 gives -kMarkerStep, k = 1 gives 0 and k = 2 gives
    // +kMarkerStep. An item that is none of the three leaves the highlights as they were and puts
    // the marker at the first place.
    float markerX = -kMarkerStep;
    for (int32_t k = 0; k < 3; ++k)
        if (lp::Is(item, items[k]))
        {
            for (int32_t j = 0; j < 3; ++j)
                child(highlights[j])->SetActive(j == k);
            markerX = kMarkerStep * static_cast<float>(k - 1);
        }
    pp::ComponentOf<sp2dCameraAnchor>(child(names::SelectionMarkerName))->offset.x = markerX;
    // A member the item lacks shows as no text; a missing price is not padded into a price of zeros.
    auto member = [&](const char* key) {
        ravlex::String* text = JsonValueNode::ToText(ravlex::NullCheck(itemConfig)->GetByKey(item)->GetByKey(lp::Text(key)));
        return text != nullptr ? text : lp::Text("");
    };
    pp::SetMeshText(child(names::ItemTitleTextName), member(names::ItemDisplayNameField));
    ravlex::String* price = member(names::kItemPrice);
    pp::SetMeshText(child(names::ShopPriceTextName),
                    price->Length() > 0 ? TextFormatUtil::PadLeft(price, kPriceWidth) : price);
    RefreshShopAffordability();
}

// Only the selected item's button is asked, and its answer drives both looks in opposite ways, so
// one of them shows and the other is hidden. If no button carries the selected name, both stay as
// they are.
void LobbyScreen::RefreshShopAffordability()
{
    for (int32_t i = 0; i < shopButtons->Count(); ++i)
    {
        auto* button = pp::ComponentOf<ShopItemButton>(shopButtons->get_Item(i));
        if (!ravlex::StringEquals(button->GetItemName(), selectedShopItem))
            continue;
        const bool rebuy = button->CanRebuy();
        lp::ChildOf(shopContainer, names::ShopBuyLookName)->SetActive(rebuy);
        lp::ChildOf(shopContainer, names::ShopCannotBuyLookName)->SetActive(!rebuy);
    }
}

// When the catalog refuses the purchase, nothing on the screen changes and no sound plays. After a
// success every button is refreshed, not just the bought item's, and the item is selected again to
// update its price and the buy looks.
void LobbyScreen::BuyShopItem()
{
    if (!RequireAlive(itemCatalog)->TryBuy(selectedShopItem))
        return;
    for (int32_t i = 0; i < shopButtons->Count(); ++i)
        pp::ComponentOf<ShopItemButton>(shopButtons->get_Item(i))->Refresh();
    SelectShopItem(selectedShopItem);
    lp::PlayPurchase();
}

// The order is parent, camera, then Setup: the widget hangs below the UI camera's object and has
// its anchor camera bound before Setup passes the offset that is measured from that camera.
void LobbyScreen::CreateHeaderWidget(float x, float y)
{
    TavixEngine::GameObject* header = lp::InstantiateAt(headerWidgetPrefab, {x, y, 25});
    lp::TransformOf(header)->AssignParent(lp::TransformOf(lp::Named(names::UiCameraName)));
    auto* widget = pp::ComponentOf<HeaderWidget>(header);
    // The anchor follows the lobby's own toolkit camera, so the offset is measured from its visible corner.
    HeaderWidget::BindAnchorCamera(widget);
    widget->Setup(true, 124, -32);
}

// Reads the level and experience from the profile anew on each call, so LevelUp only has to call
// it after a purchase. The level's own entry in the player level table supplies the range for the
// bar.
void LobbyScreen::UpdateLevelDisplay()
{
    const int64_t level = ravlex::NullCheck(profile)->level1;
    auto member = [&](const char* key) { return lp::LevelMember(itemConfig, level, key); };
    pp::SetMeshText(lp::Part(this, names::LevelStatTextName),
                    ravlex::Int32ToString(lp::IntOf(member(names::kLevelValue)), nullptr));
    const float hi = lp::FloatOf(member(names::LevelXpEndField));
    // Base is one below the level's first point, but never below 0. For a level from 101 to 250,
    // base is 100 and span is 151; with 160 points the progress is 60 of 151. If both members are
    // missing they read 0, base is 0 and span is 1, so the division below never meets a zero span.
    const float base = std::max(lp::FloatOf(member(names::LevelXpStartField)) - 1.0f, 0.0f);
    const float span = hi - base + 1.0f;
    const float progress = static_cast<float>(profile->value7) - base;
    // From kTopLevel on there is no next level to fill towards: the bar is drawn at full width and
    // a fixed text replaces the numbers.
    if (level < kTopLevel)
    {
        pp::SetMeshText(lp::Part(this, names::XpTextName),
                        ravlex::StringConcat({ravlex::SingleToString(progress), lp::Text(names::kPathSeparator),
                                              ravlex::SingleToString(span)}));
        lp::SizeBar(this, names::XpBarName, progress / span * kBarWidth, kBarHeight);
    }
    else
    {
        lp::SizeBar(this, names::XpBarName, kBarWidth, kBarHeight);
        pp::SetMeshText(lp::Part(this, names::XpTextName), lp::Text(names::MaxLevelText));
    }
    // Padded to two places: level 7 shows as 07, level 12 stays 12.
    pp::SetMeshText(lp::Part(this, names::LevelTextName),
                    TextFormatUtil::PadLeft(ravlex::Int64ToString(level, nullptr), 2));
    pp::SetMeshText(lp::Part(this, names::ProfileValueTextName), ravlex::Int64ToString(profile->value5, nullptr));
}

// Ends with a redraw of whatever depends on the level: the level texts and bar, the upgrade cards,
// which are built anew, and the points, which the budget announces again.
void LobbyScreen::LevelUp()
{
    const int64_t level = ravlex::NullCheck(profile)->level1;
    // The level is an index into the table, so the last entry is the ceiling. With 50 entries,
    // level 48 may still buy and level 49 returns here, before the catalog is asked to charge
    // anything.
    if (level >= lp::PlayerLevels(itemConfig)->Count() - 1)
        return;
    if (!RequireAlive(itemCatalog)->TryBuy(lp::Text(names::PlayerLevelItemName)))
        return;
    UpdateLevelDisplay();
    CreateUpgradeCards();
    RequireAlive(pointsPool)->AnnouncePoints();
    lp::PlayPurchase();
}

// Replaces the whole set, so it serves the first build, where the list is empty, as well as every
// level-up. The three card fields are assigned again too, so none of them keeps pointing to a
// destroyed card.
void LobbyScreen::CreateUpgradeCards()
{
    for (int32_t i = 0; i < upgradeCards->Count(); ++i)
        if (TavixEngine::Alive(upgradeCards->get_Item(i)))
            TavixEngine::Object::DestroyWithoutDelay(upgradeCards->get_Item(i));
    upgradeCards = ravlex::New<ravlex::List<TavixEngine::GameObject*>>();
    capacityCard = CreateUpgradeCard(lp::Text(names::PointsItemName), -20);
    secondCard = CreateUpgradeCard(lp::Text(names::UpgradeItemName2), -60);
    thirdCard = CreateUpgradeCard(lp::Text(names::UpgradeItemName3), -100);
}

// The card starts at x and y of 0 because its place comes from the anchor's offset; only the depth
// is taken from the first tab's button. As a child of that button, it moves along when
// SetTabButtonDepth changes the depth. The profile must be loaded, since the card is set up with
// it.
TavixEngine::GameObject* LobbyScreen::CreateUpgradeCard(ravlex::String* item, float anchorY)
{
    TavixEngine::GameObject* tabA = lp::Named(names::LobbyTabAName);
    const float z = lp::TransformOf(tabA)->GetPosition().z;
    TavixEngine::GameObject* card = lp::InstantiateAt(upgradeCardPrefab, {0, 0, z});
    auto* anchor = pp::ComponentOf<sp2dCameraAnchor>(card);
    anchor->toolkitCamera = pp::ComponentOf<sp2dCamera>(lp::Named(names::UiCameraName));
    anchor->offset = {kCardAnchorX, anchorY};
    pp::ComponentOf<UpgradeCard>(card)->Setup(item, true, false, profile);
    lp::TransformOf(card)->AssignParent(lp::TransformOf(tabA));
    upgradeCards->Add(card);
    return card;
}

// The row is set up for the entry selected at the time and does not stay tied to it:
// SelectRosterEntry later points every row in statRows at the new index.
void LobbyScreen::CreateStatRow(int32_t index, ravlex::String* item)
{
    const float z = lp::TransformOf(RequireAlive(tabBButton))->GetPosition().z;
    TavixEngine::GameObject* row =
        lp::InstantiateAt(statRowPrefab, {kStatRowX, kRowsTop - kStatRowStep * static_cast<float>(index), z - kRowLift});
    lp::TransformOf(row)->AssignParent(lp::TransformOf(lp::Named(names::PointsPoolObjectName)));
    pp::ComponentOf<sp2dCameraAnchor>(row)->offset.y = kRowsTop - kRosterStep * static_cast<float>(index);
    pp::ComponentOf<StatRow>(row)->Setup(selectedRosterIndex, item);
    statRows->Add(row);
}

// Passes one index to all who follow the selection: the other entries lose their highlight, and
// the budget and every stat row switch to it. The matching entry is not selected here. Calling it
// with the current index is also how OnItemUpgraded and ResetPoints refresh the rows.
void LobbyScreen::SelectRosterEntry(int32_t index)
{
    for (int32_t i = 0; i < rosterEntries->Count(); ++i)
    {
        auto* entry = pp::ComponentOf<RosterEntry>(rosterEntries->get_Item(i));
        if (entry->GetIndex() != index)
            entry->Deselect();
    }
    selectedRosterIndex = index;
    RequireAlive(pointsPool)->SetEntryIndex(index);
    for (int32_t i = 0; i < statRows->Count(); ++i)
        pp::ComponentOf<StatRow>(statRows->get_Item(i))->SetEntryIndex(index);
}

// The points are shown in two places, and both are updated together. Part also finds inactive
// objects below the screen, so a copy on a hidden tab stays current. A ratio of 0.5 draws half of
// kPointsBarWidth; the ratio is used as it comes, without clamping.
void LobbyScreen::OnPointsChanged(ravlex::String* text, float ratio)
{
    pp::SetMeshText(lp::Part(this, names::PointsTextName1), text);
    lp::SizeBar(this, names::PointsBarName1, kPointsBarWidth * ratio, kPointsBarHeight);
    pp::SetMeshText(lp::Part(this, names::PointsTextName2), text);
    lp::SizeBar(this, names::PointsBarName2, kPointsBarWidth * ratio, kPointsBarHeight);
}

// Only the points item changes the budget, so other upgrades are ignored. The budget is refreshed
// first, so that the entry selected again below works from the new amount.
void LobbyScreen::OnItemUpgraded(ravlex::String* item)
{
    if (!lp::Is(item, names::PointsItemName))
        return;
    RequireAlive(pointsPool)->RefreshBudget();
    SelectRosterEntry(selectedRosterIndex);
}

// The reset comes before the reselection; the other way round, the stat rows would be refreshed
// from the points as they were before the reset.
void LobbyScreen::ResetPoints()
{
    pp::PlayClick();
    RequireAlive(pointsPool)->ResetAll();
    SelectRosterEntry(selectedRosterIndex);
}

void LobbyScreen::EnableTabCButtons()
{
    for (int32_t i = 0; i < rosterEntries->Count(); ++i)
        pp::ComponentOf<RosterEntry>(rosterEntries->get_Item(i))->SetButtonsEnabled(true);
    for (int32_t i = 0; i < statRows->Count(); ++i)
        pp::ComponentOf<StatRow>(statRows->get_Item(i))->SetButtonsEnabled(true);
}

} // namespace game

// Lists the fields and methods known to the script runtime, including the static functions the
// callbacks are created from; helpers such as Subscribe, SetTabButtonDepth, OfferSaveRetry and
// ReportLoadout are left out. The prefab fields and shopContainer are read by the building methods
// and not assigned by them, so they must be set before the profile arrives.
RAVLEX_DEFINE_CLASS(game::LobbyScreen, "Assembly-CSharp.dll", "TavixGame", "LobbyScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(upgradeCardPrefab, headerWidgetPrefab, buildOverlayPrefab, selectionPanel, infoPopupPrefab, pointsPool,
                  itemCatalog, itemConfig, profile, selectedRosterIndex, upgradeCards, rosterEntryPrefab, statRowPrefab,
                  selectionPanelPrefab, tabBButton, statRows, rosterEntries, capacityCard, thirdCard, secondCard,
                  shopContainer, shopButtonPrefab, shopButtons, selectedShopItem, tabLooks);
    RAVLEX_METHODS(GetSelectedRosterIndex, GetProfile, RemoveNameEntry, Start, InitScreen, RequestProfile,
                   OnProfileLoaded, ShowTabA, ShowTabB, ShowTabC, ShowTabD, ShowTab, ResetTabs, OpenInfoPopup2,
                   OpenInfoPopup3, OpenInfoPopup4, OpenInfoPopup11, OpenInfoPopup, SaveAndExit, OnExitSaved, GoToMenu,
                   StartFight, OnFightSaved, OnMatchReceived, OnDestroy, Update, BuildScreen, CreateHeaderWidget, UpdateLevelDisplay, LevelUp, CreateUpgradeCards,
                   CreateUpgradeCard, CreateStatRow, SelectRosterEntry, OnPointsChanged, OnItemUpgraded, ResetPoints,
                   ShowSelectionPanel, CreateSelectionPanel, CreateShopButtons, CreateShopButton, SelectShopItem,
                   RefreshShopAffordability, BuyShopItem, EnableTabCButtons, ProfileLoadedOnReply, ExitSavedOnReply,
                   FightSavedOnReply, MatchOnReply, SelectOnEvent, PointsOnEvent, SelectionOnEvent,
                   ShopItemOnEvent, UpgradedOnEvent, RetryOnDialog, MenuOnDialog);
}
