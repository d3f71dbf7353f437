// LoadoutScreen: the start-up, the offline and online forms, the grant check, the fight start, the buttons, and the
// gear and boost rows with their handlers and loadout records.
#include "game/menus/LoadoutScreen.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/ConsumableShopItem.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/LoadoutTiles.h"
#include "game/menus/MatchIntroPopup.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfigStore.h"
#include "game/services/ContentUpdater.h"
#include "game/services/EventHub.h"
#include "game/services/FightTracker.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/JsonWriter.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/DateTimeFormat.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/SystemMath.h"

#include <string>

namespace game {

namespace loadout_screen_parts {

inline ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

using TextEvent = EventCallbackOf<ravlex::String*>;
using TextFlagsEvent = EventCallbackOf<ravlex::String*, bool, bool>;

ravlex::String* Decimal(int64_t value)
{
    return Text(std::to_string(value).c_str());
}

AnalyticsEvents* Analytics()
{
    return panel_parts::Services()->GetOrCreateManager<AnalyticsEvents>();
}

TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform());
}

// A screen object by name: a child of the camera object (found while inactive too), else any active object.
TavixEngine::GameObject* ScreenPart(TavixEngine::Component* screen, const char* name)
{
    return RequireAlive(FindOwnPart(screen, name));
}

// A tile copied from its prefab at the row's place plus (dx, 0, 1), identity rotation, below the row.
TavixEngine::GameObject* PlaceTile(TavixEngine::GameObject* prefab, TavixEngine::GameObject* row, float dx)
{
    TavixEngine::Transform* rowTransform = TransformOf(row);
    const TavixEngine::Vector3 at = rowTransform->GetPosition();
    TavixEngine::Vector3 position{at.x + dx, at.y, at.z + LoadoutScreen::kTileDepthAhead};
    TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
    auto* tile = AsClass<TavixEngine::GameObject>(
        TavixEngine::Object::InstantiateAt(RequireAlive(prefab), &position, &rotation));
    TransformOf(tile)->AssignParent(rowTransform);
    return tile;
}

// An item record's name member as text.
ravlex::String* ItemNameOf(JsonValueNode* item)
{
    return JsonValueNode::ToText(ravlex::NullCheck(item)->GetByKey(Text(names::ItemNameField)));
}

// The renderer of a screen part switched on or off.
void ShowPart(TavixEngine::Component* screen, const char* name, bool shown)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(ScreenPart(screen, name)->get_renderer());
    RequireAlive(renderer)->set_enabled(shown);
}

void SetAnchorOffset(TavixEngine::Component* screen, const char* name, float x, float y)
{
    panel_parts::ComponentOf<sp2dCameraAnchor>(ScreenPart(screen, name))->offset = TavixEngine::Vector2{x, y};
}

SessionStore* Sessions()
{
    return panel_parts::Services()->GetOrCreateManager<SessionStore>();
}

template <class Handler>
void RemoveIfListed(const char* event, Handler* handler)
{
    // A scene load forgets the names before the screen goes, and removing from a forgotten name raises.
    ravlex::String* name = Text(event);
    if (EventHub::Table()->ContainsKey(name))
        EventHub::RemoveHandler(name, handler);
}

} // namespace loadout_screen_parts

namespace lsp = loadout_screen_parts;

LoadoutScreen::LoadoutScreen()
    : loadoutRecords(ravlex::New<ravlex::List<ravlex::String*>>()),
      gearTiles(ravlex::New<ravlex::List<TavixEngine::GameObject*>>()),
      boostTiles(ravlex::New<ravlex::List<TavixEngine::GameObject*>>())
{
}

void LoadoutScreen::Initialize()
{
    GameServices* services = panel_parts::Services();
    services->GetOrCreateManager<LoadingOverlay>()->Hide();
    services->GetOrCreateManager<ContentUpdater>()->Rearm();
    itemCatalog = services->GetOrCreateManager<ItemCatalog>();
    itemConfig = JsonValueParser::Parse(ravlex::NullCheck(services->GetConfigStore())->GetText(lsp::Text(names::kConfigItems)));
    prefs = services->GetOrCreateManager<PrefsStore>();
    // Each store saves, so no boost bought for an earlier fight stays active.
    for (const char* slot : {names::BoostItemA, names::BoostItemB, names::BoostItemC, names::BoostItemD,
                             names::AbilityBoostItem})
        prefs->SetSlotValue(lsp::Text(names::kPrefBoostSlots), lsp::Text(slot), ravlex::BoxValue(false));
    EventHub::AddHandler(lsp::Text(names::DisableButtonsEvent), EventCallback::Create(this, &DisableButtonsOnEvent));
    EventHub::AddHandler(lsp::Text(names::EnableButtonsEvent), EventCallback::Create(this, &EnableButtonsOnEvent));
    EventHub::AddHandler(lsp::Text(names::GearSelectedEvent), lsp::TextEvent::Create(this, &GearSelectedOnEvent));
    EventHub::AddHandler(lsp::Text(names::BoostSelectedEvent), lsp::TextFlagsEvent::Create(this, &BoostSelectedOnEvent));
    CheckGrant();
}

void LoadoutScreen::CheckGrant()
{
    ravlex::String* timeKey = lsp::Text(names::GrantCheckTimeKey);
    ravlex::String* checked = ShownTimeText(prefs->GetString(timeKey));
    // The preferences hold the pad text until the first check.
    bool first = false;
    if (ravlex::StringEquals(checked, lsp::Text(names::kPadText)))
    {
        checked = ravlex::DateTime::Now().ToString();
        prefs->SetValue(timeKey, StoredTimeText(checked));
        first = true;
    }
    // A text that no longer parses (a changed date format) counts as just checked.
    double elapsed = 0;
    ravlex::DateTime then;
    if (checked != nullptr && ravlex::DateTimeTryParse(checked, then))
        elapsed = ravlex::DateTime::Now().Subtract(then).TotalSeconds();
    // Read wide: the count is stored as a 64-bit number, which a 32-bit read of a large one would take for 0.
    if (elapsed <= kGrantCheckSeconds && !first && prefs->GetDouble(lsp::Text(names::GrantCountKey)) != 0.0)
        return;
    if (!OnlineManager::IsNetworkAvailable())
        return;
    panel_parts::Online()->SendNumberG(prefs->GetInt(lsp::Text(names::kPrefRank)),
                                       BackendCallback::Create(this, &GrantReplyOnCallback));
}

void LoadoutScreen::OnGrantReply(int32_t status, BackendReply* reply)
{
    // The store is a lasting manager: a reply that comes after the screen was left (the fight button pressed at
    // once) still keeps the count the fight reads.
    PrefsStore* store = TavixEngine::Alive(prefs) ? prefs : panel_parts::Services()->GetOrCreateManager<PrefsStore>();
    if (status != 1)
    {
        // Only logged: the stored time and count stay, so the next entry asks again.
        ravlex::String* error = reply != nullptr ? reply->ErrorText() : nullptr;
        TavixEngine::Debug::LogInfo(ravlex::StringConcat(lsp::Text(names::GrantFailedLog), error));
        return;
    }
    store->SetValue(lsp::Text(names::GrantCheckTimeKey), StoredTimeText(ravlex::DateTime::Now().ToString()));
    const int64_t count = ravlex::NullCheck(reply)->GetData<int64_t>();
    store->SetValue(lsp::Text(names::GrantCountKey), ravlex::BoxValue<int64_t>(count));
    TavixEngine::Debug::LogInfo(ravlex::StringConcat(lsp::Text(names::GrantReceivedLog), lsp::Decimal(count)));
}

void LoadoutScreen::GrantReplyOnCallback(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    // Also once a level load took the screen: the reply only touches the lasting store and the log.
    if (target != nullptr)
        static_cast<LoadoutScreen*>(target)->OnGrantReply(status, reply);
}

ravlex::String* LoadoutScreen::StoredTimeText(ravlex::String* shown)
{
    ravlex::String* colons = ravlex::StringReplace(shown, lsp::Text(":"), lsp::Text("#"));
    return ravlex::StringReplace(colons, lsp::Text(" "), lsp::Text("_"));
}

ravlex::String* LoadoutScreen::ShownTimeText(ravlex::String* stored)
{
    if (stored == nullptr)
        return nullptr;
    ravlex::String* colons = ravlex::StringReplace(stored, lsp::Text("#"), lsp::Text(":"));
    return ravlex::StringReplace(colons, lsp::Text("_"), lsp::Text(" "));
}

void LoadoutScreen::BuildScreen()
{
    auto* frame = AsClass<sp2dSlicedSprite>(lsp::ScreenPart(this, names::FrameSpriteName)->GetComponent(TypeOf<sp2dSlicedSprite>()));
    RequireAlive(frame)->set_AnchorPoint(0);
    panel_parts::ComponentOf<ConsumableShopItem>(lsp::ScreenPart(this, names::ConsumablePanelName))->Refresh();
    CreateHeaderWidget();
    BuildGearRow();
    BuildBoostRow();
    // A value of another type than a boolean is the invalid-cast error, which stops the start-up here.
    if (SessionModeFlag())
        ShowMatchForm();
    else
    {
        ShowOfflineForm();
    }
    BeginFightStartEvents();
    if (!prefs->GetBool(lsp::Text(names::kPrefTutorialDone)))
    {
        // The player's first fight, the tutorial, skips the loadout.
        RequireAlive(tutorialOverlay)->SetActive(true);
        StartFight();
        return;
    }
    RequireAlive(tutorialOverlay)->SetActive(false);
    ravlex::String* hintKey = lsp::Text(names::LoadoutHintShownKey);
    if (!prefs->GetBool(hintKey))
    {
        RequireAlive(firstVisitHint)->SetActive(true);
        prefs->SetValue(hintKey, ravlex::BoxValue(true));
    }
}

void LoadoutScreen::ShowOfflineForm()
{
    PlayIntroAnimation();
    ravlex::String* visitsKey = lsp::Text(names::LoadoutVisitsKey);
    prefs->SetValue(visitsKey, ravlex::BoxValue(prefs->GetInt(visitsKey) + 1));
    RequireAlive(offlinePanel)->SetActive(true);
    RequireAlive(matchPanel)->SetActive(false);
    panel_parts::SetMeshText(lsp::ScreenPart(this, names::ScoreTextName),
                             PadLeft(lsp::Decimal(prefs->GetInt(lsp::Text(names::kLeaderboardId))), kScoreDigits));
    AnalyticsEvents* analytics = lsp::Analytics();
    analytics->StartFightTracking(nullptr);
    analytics->IncrementCommonCounter(lsp::Text(names::MatchCounterKey));
    lsp::ScreenPart(this, names::OfflineHiddenObjectA)->SetActive(false);
    lsp::ScreenPart(this, names::MatchIntroObjectName)->SetActive(false);
}

void LoadoutScreen::ShowMatchForm()
{
    RequireAlive(matchPanel)->SetActive(true);
    RequireAlive(offlinePanel)->SetActive(false);
    SessionStore* sessions = lsp::Sessions();
    // None stays none; a value of another type is the invalid-cast error, which stops the start-up here.
    auto* match = static_cast<UserEntryData*>(
        ravlex::CastClass(sessions->GetValue(lsp::Text(names::kFlowOpponentRecord)), ravlex::ClassOf<UserEntryData>()));
    AnalyticsEvents* analytics = lsp::Analytics();
    analytics->StartFightTracking(match);
    analytics->IncrementCommonCounter(lsp::Text(names::OnlineMatchCounterKey));
    UserAccountData* opponent = ravlex::NullCheck(ravlex::NullCheck(match)->account);
    opponentProfile = opponent->profile;
    PlayerProfileData* profile = ravlex::NullCheck(opponentProfile);
    const std::pair<const char*, int64_t> numbers[] = {{names::OpponentLevel3TextName, profile->level3},
                                                       {names::OpponentLevel2TextName, profile->level2},
                                                       {names::OpponentLevel1TextName, profile->level1},
                                                       {names::OpponentValue5TextName, profile->value5}};
    for (const auto& [name, value] : numbers)
        panel_parts::SetMeshText(lsp::ScreenPart(this, name), lsp::Decimal(value));
    panel_parts::SetMeshText(lsp::ScreenPart(this, names::OpponentNameTextName), opponent->textA);
    // Every badge off, then each shop item the opponent has running lit.
    const char* badges[3][3] = {{names::ShopItemName1, names::ShopBadge1OnName, names::ShopBadge1OffName},
                                {names::ShopItemName2, names::ShopBadge2OnName, names::ShopBadge2OffName},
                                {names::ShopItemName3, names::ShopBadge3OnName, names::ShopBadge3OffName}};
    for (const auto& badge : badges)
    {
        lsp::ShowPart(this, badge[1], false);
        lsp::ShowPart(this, badge[2], false);
    }
    ravlex::List<NameEntryData*>* running = profile->timedItems;
    const int32_t count = running != nullptr ? running->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        NameEntryData* entry = running->get_Item(i);
        ravlex::String* item = entry != nullptr ? entry->name : nullptr;
        for (const auto& badge : badges)
            if (ravlex::StringEquals(item, lsp::Text(badge[0])))
            {
                lsp::ShowPart(this, badge[1], true);
                lsp::ShowPart(this, badge[2], false);
                break;
            }
    }
    lsp::SetAnchorOffset(this, names::MatchLayoutObjectName, kMatchLayoutAnchorX, kMatchLayoutAnchorY);
    lsp::SetAnchorOffset(this, names::BoostRowName, kMatchBoostRowAnchorX, kMatchBoostRowAnchorY);
    // Only a rival's challenge and this screen write the key: a match from the profile panel finds none, and gets
    // the popup.
    ravlex::String* skipKey = lsp::Text(names::MatchIntroSkipKey);
    const bool skip = sessions->Contains(skipKey) && ravlex::UnboxValue<bool>(sessions->GetValue(skipKey));
    TavixEngine::GameObject* intro = lsp::ScreenPart(this, names::MatchIntroObjectName);
    if (skip)
    {
        PlayIntroAnimation();
        intro->SetActive(false);
    }
    else
    {
        panel_parts::ComponentOf<MatchIntroPopup>(intro)->SetTexts(opponent->textA, lsp::Decimal(profile->level1));
    }
    sessions->SetValue(skipKey, ravlex::BoxValue(false));
}

void LoadoutScreen::BeginFightStartEvents()
{
    AnalyticsEvents* analytics = lsp::Analytics();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, lsp::Text(names::AnalyticsActionKey), lsp::Text(names::LoadoutScreenValue));
    // The fight-start event stays pending until the fight button sends it.
    analytics->BeginEvent(AnalyticsEventType::PanelReward);
    FightTracker* tracker = analytics->GetFightTracker();
    analytics->SetProperty(AnalyticsEventType::PanelReward, lsp::Text(names::MissionSessionProp),
                           tracker != nullptr ? tracker->id : nullptr);
    analytics->SetProperty(AnalyticsEventType::PanelReward, lsp::Text(names::LoadoutShownProp), ravlex::BoxValue(true));
}

void LoadoutScreen::StartFight()
{
    // The load completes by the next frame, so the steps below still run in this scene.
    TavixEngine::Application::LoadLevelByName(lsp::Text(names::FightSceneName));
    SoundPlayer* sounds = panel_parts::Services()->GetSoundPlayer();
    sounds->StopMusic();
    panel_parts::PlayClick();
    loadoutRecords->Add(RecordText(lsp::Text(names::kItemConsumable), lsp::Text(names::NeutralItemText),
                                   lsp::Decimal(prefs->GetInt(lsp::Text(names::kPrefPowerCharges)))));
    AnalyticsEvents* analytics = lsp::Analytics();
    analytics->SetProperty(AnalyticsEventType::PanelReward, lsp::Text(names::AnalyticsItemsKey),
                           JsonWriter::Serialize(loadoutRecords));
    analytics->SendEvent(AnalyticsEventType::PanelReward);
}

void LoadoutScreen::GoToMenu()
{
    TavixEngine::Application::LoadLevelByName(lsp::Text(names::MenuSceneName));
    panel_parts::PlayClick();
}

void LoadoutScreen::SetButtonsEnabled(bool flag)
{
    auto* buttons = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(GetComponentsInChildrenOfType(TypeOf<sp2dButton>()));
    for (ravlex::Object* button : *buttons)
        if (TavixEngine::Alive(static_cast<sp2dButton*>(button)))
            static_cast<sp2dButton*>(button)->set_enabled(flag);
}

void LoadoutScreen::PlayIntroAnimation()
{
    auto* animation = AsClass<TavixEngine::Animation>(GetComponent(TypeOf<TavixEngine::Animation>()));
    RequireAlive(animation)->Play();
}

void LoadoutScreen::CreateHeaderWidget()
{
    auto* header = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(headerWidgetPrefab)));
    lsp::TransformOf(header)->AssignParent(lsp::TransformOf(RequireAlive(TavixEngine::GameObject::Find(lsp::Text(names::UiCameraName)))));
    auto* widget = panel_parts::ComponentOf<HeaderWidget>(header);
    // The anchor follows the screen's own toolkit camera, so the offset is measured from its visible corner.
    HeaderWidget::BindAnchorCamera(widget);
    widget->Setup(false, kHeaderAnchorX, kHeaderAnchorY);
    header->set_name(lsp::Text(names::HeaderWidgetObjectName));
}

void LoadoutScreen::OnDestroy()
{
    lsp::RemoveIfListed(names::DisableButtonsEvent, EventCallback::Create(this, &DisableButtonsOnEvent));
    lsp::RemoveIfListed(names::EnableButtonsEvent, EventCallback::Create(this, &EnableButtonsOnEvent));
    lsp::RemoveIfListed(names::GearSelectedEvent, lsp::TextEvent::Create(this, &GearSelectedOnEvent));
    lsp::RemoveIfListed(names::BoostSelectedEvent, lsp::TextFlagsEvent::Create(this, &BoostSelectedOnEvent));
}

// --- The rows ---

void LoadoutScreen::BuildGearRow()
{
    ravlex::List<JsonValueNode*>* items = RequireAlive(itemCatalog)->ItemsWithEffect(lsp::Text(names::UpgradeCardMode));
    TavixEngine::GameObject* row = lsp::ScreenPart(this, names::GearRowName);
    ravlex::String* saved = prefs->GetString(lsp::Text(names::SelectedGearKey));
    GearTile* remembered = nullptr;
    for (int32_t k = 1; k <= items->Count(); ++k)
    {
        TavixEngine::GameObject* tile = lsp::PlaceTile(gearTilePrefab, row, kGearTileStep * static_cast<float>(k));
        gearTiles->Add(tile);
        ravlex::String* name = lsp::ItemNameOf(items->get_Item(k - 1));
        const bool locked = itemCatalog->IsLockedByRank(name);
        const bool isSaved = ravlex::StringEquals(name, saved);
        auto* gear = panel_parts::ComponentOf<GearTile>(tile);
        gear->Setup(name, locked, isSaved);
        if (isSaved)
            remembered = gear;
    }
    // A store without the key (older than it) keeps the empty text, which names no item.
    OnGearSelected(saved != nullptr ? saved : ravlex::StringEmpty());
    if (TavixEngine::Alive(remembered))
        remembered->Select();
}

void LoadoutScreen::BuildBoostRow()
{
    ravlex::List<JsonValueNode*>* items = RequireAlive(itemCatalog)->ItemsWithEffect(lsp::Text(names::BoostKind));
    TavixEngine::GameObject* row = lsp::ScreenPart(this, names::BoostRowName);
    float offset = kBoostTileStep;
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        ravlex::String* name = lsp::ItemNameOf(items->get_Item(i));
        const bool online = SessionModeFlag();
        // An online match takes only the two boosts its rules allow.
        if (online && !ravlex::StringEquals(name, lsp::Text(names::BoostItemC)) &&
            !ravlex::StringEquals(name, lsp::Text(names::BoostItemD)))
            continue;
        TavixEngine::GameObject* tile = lsp::PlaceTile(boostTilePrefab, row, offset);
        boostTiles->Add(tile);
        const bool locked = online ? false : itemCatalog->IsLockedByRank(name);
        panel_parts::ComponentOf<BoostTile>(tile)->Setup(name, locked, false);
        offset += kBoostTileStep;
    }
    if (boostTiles->Count() > 0)
        panel_parts::ComponentOf<BoostTile>(boostTiles->get_Item(0))->Select();
}

void LoadoutScreen::OnGearSelected(ravlex::String* item)
{
    for (int32_t i = 0; i < gearTiles->Count(); ++i)
        panel_parts::ComponentOf<GearTile>(gearTiles->get_Item(i))->Deselect();
    prefs->SetValue(lsp::Text(names::SelectedGearKey), item);
    // The last record naming the gear kind is the one earlier gear record.
    ravlex::String* gearKind = lsp::Text(names::UpgradeCardMode);
    int32_t last = -1;
    for (int32_t i = 0; i < loadoutRecords->Count(); ++i)
        if (ravlex::StringIndexOf(loadoutRecords->get_Item(i), gearKind) >= 0)
            last = i;
    if (last >= 0)
        loadoutRecords->RemoveAt(last);
    loadoutRecords->Add(RecordText(gearKind, item, lsp::Text(names::UpgradeAchievementId)));
}

void LoadoutScreen::OnBoostSelected(ravlex::String* item, bool bought, bool locked)
{
    selectedBoost = item;
    for (int32_t i = 0; i < boostTiles->Count(); ++i)
        panel_parts::ComponentOf<BoostTile>(boostTiles->get_Item(i))->Deselect();
    JsonValueNode* entry = ravlex::NullCheck(itemConfig)->GetByKey(item);
    const bool owned = bought || locked;
    ravlex::String* price = owned ? lsp::Text(names::LockedPriceText)
                                  : PadLeft(lsp::Decimal(entry->GetByKey(lsp::Text(names::kItemPrice))->GetInt()), kBoostPriceDigits);
    panel_parts::SetMeshText(lsp::ScreenPart(this, names::BoostPriceTextName), price);
    auto* mark = AsClass<TavixEngine::Renderer>(lsp::ScreenPart(this, names::BoostOwnedMarkName)->get_renderer());
    RequireAlive(mark)->set_enabled(owned);
    lsp::ScreenPart(this, names::BoostBuyButtonName)->SetActive(!owned);
    // A fresh lookup: the price's placeholder of a missing item attaches once.
    JsonValueNode* described = itemConfig->GetByKey(item);
    ravlex::String* info =
        JsonValueNode::ToText(described->GetByKey(lsp::Text(locked ? names::ItemLockedTextField : names::ItemDisplayNameField)));
    panel_parts::SetMeshText(lsp::ScreenPart(this, names::BoostInfoTextName),
                             ravlex::StringToUpperInvariant(info != nullptr ? info : ravlex::StringEmpty()));
}

void LoadoutScreen::BuySelectedBoost()
{
    // The tile of that name buys; a tile that already bought does nothing. The record counts every press.
    EventHub::Raise(lsp::Text(names::BuyBoostEvent), selectedBoost);
    loadoutRecords->Add(RecordText(lsp::Text(names::BoostKind), selectedBoost, lsp::Text(names::UpgradeAchievementId)));
}

ravlex::String* LoadoutScreen::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

ravlex::String* LoadoutScreen::RecordText(ravlex::String* kind, ravlex::String* item, ravlex::String* count)
{
    auto* record = ravlex::New<ravlex::Dictionary<ravlex::String*, ravlex::String*>>();
    record->set_Item(lsp::Text(names::RecordKindProp), kind);
    record->set_Item(lsp::Text(names::RecordItemProp), item);
    record->set_Item(lsp::Text(names::RecordCountProp), count);
    return JsonWriter::Serialize(record);
}

void LoadoutScreen::DisableButtonsOnEvent(ravlex::Object* target)
{
    auto* self = static_cast<LoadoutScreen*>(target);
    if (TavixEngine::Alive(self))
        self->DisableButtons();
}

void LoadoutScreen::EnableButtonsOnEvent(ravlex::Object* target)
{
    auto* self = static_cast<LoadoutScreen*>(target);
    if (TavixEngine::Alive(self))
        self->EnableButtons();
}

void LoadoutScreen::GearSelectedOnEvent(ravlex::Object* target, ravlex::String* item)
{
    auto* self = static_cast<LoadoutScreen*>(target);
    if (TavixEngine::Alive(self))
        self->OnGearSelected(item);
}

void LoadoutScreen::BoostSelectedOnEvent(ravlex::Object* target, ravlex::String* item, bool bought, bool locked)
{
    auto* self = static_cast<LoadoutScreen*>(target);
    if (TavixEngine::Alive(self))
        self->OnBoostSelected(item, bought, locked);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::LoadoutScreen, "Assembly-CSharp.dll", "TavixGame", "LoadoutScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(loadoutRecords, gearTilePrefab, boostTilePrefab, headerWidgetPrefab, offlinePanel, matchPanel,
                  firstVisitHint, tutorialOverlay, opponentProfile, selectedBoost, itemCatalog, prefs, itemConfig,
                  gearTiles, boostTiles);
    RAVLEX_METHODS(Start, Initialize, BuildScreen, StartFight, GoToMenu, DisableButtons, EnableButtons,
                   SetButtonsEnabled, PlayIntroAnimation, CreateHeaderWidget, OnDestroy, ResetView, BuildGearRow,
                   BuildBoostRow, OnGearSelected, OnBoostSelected, BuySelectedBoost, PadLeft, RecordText,
                   DisableButtonsOnEvent, EnableButtonsOnEvent, GearSelectedOnEvent, BoostSelectedOnEvent,
                   CheckGrant, OnGrantReply, GrantReplyOnCallback, StoredTimeText, ShownTimeText);
}
