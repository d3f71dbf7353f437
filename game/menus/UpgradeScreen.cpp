// UpgradeScreen: the header's rank, points and experience bar, the upgrade and gear cards, the two tabs, the gear
// detail panel and its purchase.
#include "game/menus/UpgradeScreen.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/ConsumableShopItem.h"
#include "game/menus/GearCard.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/PanelParts.h"
#include "game/menus/UpgradeCard.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "scripting/script/Application.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace upgrade_screen_parts {

using panel_parts::Text;
using GearSelectedEvent = EventCallbackOf<ravlex::String*, bool>;

// Checks both the object and its transform before returning, so callers chain calls on the result
// without checks of their own.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

// A screen object by name: below the screen's object (found while inactive too), else any active object.
TavixEngine::GameObject* ScreenPart(TavixEngine::Component* screen, const char* name)
{
    return RequireAlive(FindOwnPart(screen, name));
}

// Compares the text by content, not by pointer, which matters because item and tab names arrive as
// separate string objects.
bool Is(ravlex::String* text, const char* name)
{
    return ravlex::StringEquals(text, Text(name));
}

// Takes 64 bits so that the account's points and the 32-bit preference numbers can share one
// formatter.
ravlex::String* Decimal(int64_t value)
{
    return ravlex::Int64ToString(value);
}

// The camera is looked up by name at each call and not kept, so the object with that name must be
// active whenever a card is added.
sp2dCamera* ScreenCamera()
{
    auto* holder = RequireAlive(TavixEngine::GameObject::Find(Text(names::UiCameraName)));
    return panel_parts::ComponentOf<sp2dCamera>(holder);
}

// Creates the copy unrotated at the given position and without a parent. Callers attach it to its
// parent themselves as a later step.
TavixEngine::GameObject* InstantiateAt(TavixEngine::GameObject* prefab, TavixEngine::Vector3 position)
{
    TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
    return AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAt(RequireAlive(prefab), &position, &rotation));
}

// Switches only the drawing. The object stays active, unlike with SetActive, so code that must
// bring an object back may have to undo both kinds of hiding.
void ShowRenderer(TavixEngine::GameObject* object, bool shown)
{
    RequireAlive(AsClass<TavixEngine::Renderer>(object->get_renderer()))->set_enabled(shown);
}

} // namespace upgrade_screen_parts

namespace usp = upgrade_screen_parts;
namespace pp = panel_parts;

// The card lists exist from construction on, because AddUpgradeCard and AddGearCard append to them
// without creating them.
UpgradeScreen::UpgradeScreen()
    : gearCards(ravlex::New<ravlex::List<TavixEngine::GameObject*>>()),
      upgradeCards(ravlex::New<ravlex::List<TavixEngine::GameObject*>>())
{
}

// Collects what the rest of the screen relies on. Start and the card builders use prefs,
// playerLevels, catalog and detailPanel without fetching them again, so these must be set before
// Start runs.
void UpgradeScreen::Awake()
{
    GameServices* services = pp::Services();
    services->GetOrCreateManager<LoadingOverlay>()->Hide();
    prefs = services->GetOrCreateManager<PrefsStore>();
    ConfigStore* config = ravlex::NullCheck(services->GetConfigStore());
    // Both documents are parsed once here and kept as trees. Start reads the rank table, and
    // ShowGearDetails reads the items document at each redraw.
    playerLevels = JsonValueParser::Parse(config->GetText(usp::Text(names::kConfigRankTable)));
    itemConfig = JsonValueParser::Parse(config->GetText(usp::Text(names::kConfigItems)));
    catalog = services->GetOrCreateManager<ItemCatalog>();
    // The four tab pictures are cached because ResetTabs and ShowTab keep switching them on and
    // off, and a search among active objects would miss the ones that are off.
    tabAOff = usp::ScreenPart(this, names::TabAOffName);
    tabAOn = usp::ScreenPart(this, names::TabAOnName);
    tabBOff = usp::ScreenPart(this, names::TabBOffName);
    tabBOn = usp::ScreenPart(this, names::TabBOnName);
    detailPanel = usp::ScreenPart(this, names::UpgradeDetailPanelName);
}

// Builds the visible screen in a fixed order: header, rank and experience, cards, event handler,
// first tab. The cards must exist before the first tab is shown, since AddUpgradeCard reads a
// depth that ShowTab changes.
void UpgradeScreen::Start()
{
    GameServices* services = pp::Services();
    services->GetOrCreateManager<LoadingOverlay>()->Hide();

    TavixEngine::GameObject* header = usp::InstantiateAt(headerWidgetPrefab, {375, 290, 25});
    usp::TransformOf(header)->AssignParent(usp::TransformOf(RequireAlive(TavixEngine::GameObject::Find(usp::Text(names::UiCameraName)))));
    auto* widget = pp::ComponentOf<HeaderWidget>(header);
    // The anchor follows the screen's own toolkit camera, so the offset is measured from its visible corner.
    HeaderWidget::BindAnchorCamera(widget);
    widget->Setup(false, 124, -32);

    pp::ComponentOf<ConsumableShopItem>(usp::ScreenPart(this, names::ConsumablePanelName))->Refresh();

    // The rank both fills the header text and serves as the index of its record in playerLevels,
    // so the table's entries have to stay in rank order.
    const int32_t rank = prefs->GetInt(usp::Text(names::kPrefRank));
    pp::SetMeshText(usp::ScreenPart(this, names::LevelTextName), PadLeft(usp::Decimal(rank), 2));
    pp::SetMeshText(usp::ScreenPart(this, names::AccountPointsTextName),
                    usp::Decimal(ravlex::NullCheck(OnlineManager::GetAccount())->numberA));

    // The bar shows progress by its width alone. Its height stays at kBarHeight in both branches.
    auto* bar = pp::ComponentOf<sp2dSlicedSprite>(usp::ScreenPart(this, names::XpBarName));
    if (rank < kTopRank)
    {
        // A rank past the table's end reads 0 needed: the width is then infinite or not a number, as the division
        // gives; the sliced sprite is left to draw what it makes of that.
        JsonValueNode* record = playerLevels->GetAt(rank);
        // The quotient is a fraction of the full bar: 50 points of 200 needed give 0.25, so the
        // width is 0.25 * 193 = 48.25.
        const float points = static_cast<float>(prefs->GetInt(usp::Text(names::PlayerXpKey)));
        const float needed = record->GetByKey(usp::Text(names::kRankPointsNeeded))->GetFloat();
        bar->ChangeSize({points / needed * kBarWidth, kBarHeight});
        // The text has the form points, separator, needed points. It uses the same two sources as
        // the bar, so a change to one should be made to the other as well.
        pp::SetMeshText(usp::ScreenPart(this, names::XpTextName),
                        ravlex::StringConcat({prefs->GetString(usp::Text(names::PlayerXpKey)),
                                              usp::Text(names::kPathSeparator),
                                              JsonValueNode::ToText(playerLevels->GetAt(rank)->GetByKey(
                                                  usp::Text(names::kRankPointsNeeded)))}));
        pp::SetMeshText(usp::ScreenPart(this, names::LevelStatTextName),
                        usp::Decimal(playerLevels->GetAt(rank)->GetByKey(usp::Text(names::kRankValue))->GetInt()));
    }
    else
    {
        // From rank 10 on no record is read: the bar is drawn at its full 193 and the text says
        // that the maximum is reached.
        bar->ChangeSize({kBarWidth, kBarHeight});
        pp::SetMeshText(usp::ScreenPart(this, names::XpTextName), usp::Text(names::MaxLevelText));
    }

    // The three cards stand 40 units apart, at -20, -60 and -100. A fourth one in the same rhythm
    // would go to -140.
    capacityCard = AddUpgradeCard(usp::Text(names::kItemCapacity), -20);
    statBCard = AddUpgradeCard(usp::Text(names::kItemUpgradeA), -60);
    statCCard = AddUpgradeCard(usp::Text(names::kItemUpgradeB), -100);
    BuildGearCards();
    // The handler is added after BuildGearCards, so a selection event raised during the cards'
    // setup would not reach this screen. BuildGearCards therefore fills the detail panel by a
    // direct call.
    EventHub::AddHandler(usp::Text(names::GearCardSelectedEvent),
                         usp::GearSelectedEvent::Create(this, &UpgradeScreen::GearCardSelectedOnEvent));
    // Calls ShowTab and not ShowTabA, so the screen opens without the click sound.
    ShowTab(usp::Text(names::UpgradeTabA));
}

// Creates a card for one of the player's own items with its price and buy controls shown, places
// it through its camera anchor and records it in upgradeCards, which RefreshUpgradeCards walks
// after a purchase.
TavixEngine::GameObject* UpgradeScreen::AddUpgradeCard(ravlex::String* item, float anchorY)
{
    // The card takes the depth that the first tab has at this moment. During Start that is still
    // the scene's own depth, because ShowTab has not yet moved the tab to kFrontDepth or
    // kBackDepth.
    const float z = usp::TransformOf(usp::ScreenPart(this, names::UpgradeTabA))->GetPosition().z;
    TavixEngine::GameObject* card = usp::InstantiateAt(upgradeCardPrefab, {0, 0, z});
    auto* anchor = pp::ComponentOf<sp2dCameraAnchor>(card);
    // The anchor gets its camera and offset before the card is set up and attached to its parent.
    // Only the vertical offset differs between cards.
    anchor->toolkitCamera = usp::ScreenCamera();
    anchor->offset = {45, anchorY};
    pp::ComponentOf<UpgradeCard>(card)->SetupWithoutProfile(item, true, true);
    usp::TransformOf(card)->AssignParent(usp::TransformOf(usp::ScreenPart(this, names::UpgradeCardParentName)));
    upgradeCards->Add(card);
    return card;
}

// Adds the three gear cards and marks the first as selected. The last call must name that same
// item, so that the panel's content and the marked card agree when the screen opens.
void UpgradeScreen::BuildGearCards()
{
    AddGearCard(usp::Text(names::GearItemA), -80, true);
    AddGearCard(usp::Text(names::GearItemB), 0, false);
    AddGearCard(usp::Text(names::GearItemC), 80, false);
    ShowGearDetails(usp::Text(names::GearItemA), false);
}

// Creates one gear card below the detail panel. The x value is used twice, for the starting
// position and for the anchor's offset, so the two agree.
void UpgradeScreen::AddGearCard(ravlex::String* item, float x, bool selected)
{
    TavixEngine::GameObject* card = usp::InstantiateAt(gearCardPrefab, {x, 190, -100});
    auto* anchor = pp::ComponentOf<sp2dCameraAnchor>(card);
    // The anchor is switched on explicitly, so the card follows the camera even if the prefab has
    // the anchor disabled.
    anchor->set_enabled(true);
    anchor->toolkitCamera = usp::ScreenCamera();
    anchor->offset = {x, 30};
    usp::TransformOf(card)->AssignParent(usp::TransformOf(detailPanel));
    // The rank lock is asked from the catalogue once, here. The card receives the answer as a
    // plain flag, so a later change of rank does not reach it through this code.
    pp::ComponentOf<GearCard>(card)->Setup(usp::Text(names::UpgradeCardMode), item, RequireAlive(catalog)->IsLockedByRank(item),
                                           selected);
    gearCards->Add(card);
}

// Redraws the upgrade cards only. Gear cards are kept in their own list and are not touched here.
void UpgradeScreen::RefreshUpgradeCards()
{
    for (int32_t i = 0; i < upgradeCards->Count(); ++i)
        pp::ComponentOf<UpgradeCard>(upgradeCards->get_Item(i))->Refresh();
}

// Brings one tab to the front and reports it. The tab is chosen by name. With an unknown name the
// method returns before it changes a picture, a depth or the analytics, so the current tab stays
// as it was.
void UpgradeScreen::ShowTab(ravlex::String* tab)
{
    bool aFront = false;
    const char* value = nullptr;
    if (usp::Is(tab, names::UpgradeTabA))
    {
        // All pictures go back to the off state first, so the tab that was lit before goes dark
        // without this method having to know which one it was.
        ResetTabs();
        tabAOff->SetActive(false);
        tabAOn->SetActive(true);
        value = names::UpgradeTabAValue;
        aFront = true;
    }
    else if (usp::Is(tab, names::UpgradeTabB))
    {
        ResetTabs();
        tabBOff->SetActive(false);
        tabBOn->SetActive(true);
        value = names::UpgradeTabBValue;
    }
    else
    {
        return;
    }
    // Both depths are set at each switch. For the first tab it moves to 20 and the second to -100;
    // for the second tab the values are swapped.
    SetTabDepth(names::UpgradeTabA, aFront);
    SetTabDepth(names::UpgradeTabB, !aFront);
    AnalyticsEvents* analytics = pp::Services()->GetOrCreateManager<AnalyticsEvents>();
    // The event must be begun before its properties are set. The two properties tell the screen
    // and the tab, the latter through the value chosen above.
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, usp::Text(names::AnalyticsActionKey), usp::Text(names::UpgradeScreenValue));
    analytics->SetProperty(AnalyticsEventType::Step, usp::Text(names::AnalyticsValueKey), usp::Text(value));
}

void UpgradeScreen::SetTabDepth(const char* tab, bool front)
{
    TavixEngine::Transform* transform = usp::TransformOf(usp::ScreenPart(this, tab));
    // Reads the whole position and writes it back with a new z, so the tab keeps its place on the
    // screen.
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = static_cast<float>(front ? kFrontDepth : kBackDepth);
    transform->SetPosition(position);
}

// Puts both tabs into the same unselected state: off pictures shown, on pictures hidden. ShowTab
// then swaps the pair of the chosen tab.
void UpgradeScreen::ResetTabs()
{
    tabAOff->SetActive(true);
    tabAOn->SetActive(false);
    tabBOff->SetActive(true);
    tabBOn->SetActive(false);
}

// The click belongs to the tab handlers and not to ShowTab, which Start also uses.
void UpgradeScreen::ShowTabA()
{
    ShowTab(usp::Text(names::UpgradeTabA));
    pp::PlayClick();
}

void UpgradeScreen::ShowTabB()
{
    ShowTab(usp::Text(names::UpgradeTabB));
    pp::PlayClick();
}

// Creates a new popup at each call and hands it the page number. OpenInfoPage0 and OpenInfoPage1
// are its forms without a parameter, for callers that cannot pass one.
void UpgradeScreen::OpenInfoPage(int32_t page)
{
    auto* popup = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(infoPopupPrefab)));
    pp::ComponentOf<InfoPopup>(popup)->ShowPage(page, 2.0f);
    pp::PlayClick();
}

void UpgradeScreen::GoToMenu()
{
    TavixEngine::Application::LoadLevelByName(usp::Text(names::MenuSceneName));
    pp::PlayClick();
}

// Starts the purchase of the item in the detail panel. This method changes nothing on the screen
// itself: the redraw, the sound or the error message follow from whichever callback the catalogue
// invokes.
void UpgradeScreen::BuyUpgrade()
{
    RequireAlive(catalog)->TryBuyWithCallbacks(selectedItem,
                                               CatalogCallback::Create(this, &UpgradeScreen::UpgradeBoughtOnCallback),
                                               CatalogCallback::Create(this, &UpgradeScreen::UpgradeFailedOnCallback));
}

// A static entry for the catalogue, which hands the screen back as a plain object. The screen may
// have been destroyed before the answer arrives, so the method checks that it is alive before
// calling into it.
void UpgradeScreen::UpgradeBoughtOnCallback(ravlex::Object* target)
{
    auto* screen = static_cast<UpgradeScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnUpgradeBought();
}

void UpgradeScreen::UpgradeFailedOnCallback(ravlex::Object* target)
{
    auto* screen = static_cast<UpgradeScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnUpgradeFailed();
}

// Redraws the panel before the upgrade cards. The panel shows selectedItem as it stands when the
// callback runs, which need not be the item that was selected when the purchase began.
void UpgradeScreen::OnUpgradeBought()
{
    ShowGearDetails(selectedItem, false);
    RefreshUpgradeCards();
    pp::Services()->GetSoundPlayer()->PlaySound(usp::Text(names::PurchaseSoundName), false, 1.0f, 1.0f);
}

// The dialog is the online service's own popup and is not created here, so it is told not to
// destroy itself when closed.
void UpgradeScreen::OnUpgradeFailed()
{
    ConfirmDialog* dialog = RequireAlive(pp::Online()->GetPopup());
    dialog->ShowMessage(usp::Text(names::ErrorTitleText), usp::Text(names::kPopupDefaultText));
    dialog->SetDestroyOnClose(false);
}

void UpgradeScreen::RefreshDetails()
{
    ShowGearDetails(selectedItem, false);
}

// Redraws the whole detail panel for an item and makes it selectedItem, the item that BuyUpgrade
// will buy. It reads the level from the preferences each time, so calling it again after a
// purchase is enough to show the new state.
void UpgradeScreen::ShowGearDetails(ravlex::String* item, bool locked)
{
    selectedItem = item;
    TavixEngine::Transform* panel = usp::TransformOf(detailPanel);
    const char* const highlights[][2] = {{names::GearItemA, names::GearAHighlightName},
                                         {names::GearItemB, names::GearBHighlightName},
                                         {names::GearItemC, names::GearCHighlightName}};
    // The highlights change only if the item is one of the three in the table. For another item
    // the previous highlight stays, while the title, price and pips are still redrawn.
    bool known = false;
    for (const auto& row : highlights)
        known = known || usp::Is(item, row[0]);
    if (known)
        for (const auto& row : highlights)
            pp::ChildPart(panel, row[1])->SetActive(usp::Is(item, row[0]));

    pp::SetMeshText(pp::ChildPart(panel, names::ItemTitleTextName),
                    JsonValueNode::ToText(itemConfig->GetByKey(item)->GetByKey(usp::Text(names::ItemDisplayNameField))));
    // The item's name is also its preference key and its key in the items document, so the three
    // must stay the same.
    const int32_t level = prefs->GetInt(item);
    const bool top = level >= kTopGearLevel;
    // The mark and the price share one place in logic: at level 5 or above the mark is shown and
    // both price parts are hidden, and below that it is the other way round.
    pp::ChildPart(panel, names::MaxLevelMarkName)->SetActive(top);
    pp::ChildPart(panel, names::PriceTextName)->SetActive(!top);
    pp::ChildPart(panel, names::PriceIconName)->SetActive(!top);
    // The top level wins over the lock. A locked item at level 5 shows neither the buy button nor
    // its locked form, just the mark.
    const bool lockedLook = !top && locked;
    // Shown again both ways: its renderer was switched off by an earlier locked or top item.
    TavixEngine::GameObject* buy = pp::ChildPart(panel, names::BuyButtonName);
    if (locked || top)
    {
        usp::ShowRenderer(buy, false);
    }
    else
    {
        buy->SetActive(true);
        usp::ShowRenderer(buy, true);
    }
    usp::ShowRenderer(pp::ChildPart(panel, names::BuyButtonLockedName), lockedLook);
    // Pips are numbered from 1 in their object names. At level 3 the renderers of pips 1 to 3 are
    // on and those of 4 and 5 are off; at level 0 none is drawn.
    for (int32_t i = 1; i <= kTopGearLevel; ++i)
    {
        const std::string pip = std::string(names::LevelPipPrefix) + std::to_string(i);
        usp::ShowRenderer(pp::ChildPart(panel, pip.c_str()), i <= level);
    }
    // The top level's entry, or a level past the table, has no price: it reads 0, as the cards read it, rather than
    // raising at the padding once the item reaches the top.
    ravlex::String* price = JsonValueNode::ToText(itemConfig->GetByKey(item)
                                                      ->GetByKey(usp::Text(names::kCfgLevels))
                                                      ->GetAt(level)
                                                      ->GetByKey(usp::Text(names::kLevelPrice)));
    // The lock replaces the price with a fixed text. Otherwise the price is padded to five places,
    // so 750 gets two fill characters in front.
    ravlex::String* priceText = locked ? usp::Text(names::LockedPriceText)
                                       : PadLeft(price != nullptr ? price : usp::Decimal(0), 5);
    pp::SetMeshText(pp::ChildPart(panel, names::PriceTextName), priceText);
}

void UpgradeScreen::GearCardSelectedOnEvent(ravlex::Object* target, ravlex::String* item, bool locked)
{
    auto* screen = static_cast<UpgradeScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnGearCardSelected(item, locked);
}

// Handles a click on a gear card. It first deselects each card in the list, without needing to
// know the previous choice, then moves the marker and redraws the panel.
void UpgradeScreen::OnGearCardSelected(ravlex::String* item, bool locked)
{
    for (int32_t i = 0; i < gearCards->Count(); ++i)
        pp::ComponentOf<GearCard>(gearCards->get_Item(i))->Deselect();
    // The marker starts at the first card's place and moves for the other two: 0 for the second,
    // 81 for the third. An unknown item leaves it at -81.
    float x = -81;
    if (usp::Is(item, names::GearItemB))
        x = 0;
    else if (usp::Is(item, names::GearItemC))
        x = 81;
    auto* marker = pp::ComponentOf<sp2dCameraAnchor>(pp::ChildPart(usp::TransformOf(detailPanel), names::SelectionMarkerName));
    // Only the horizontal offset changes. The anchor keeps the vertical offset it already has.
    marker->offset.x = x;
    ShowGearDetails(item, locked);
    pp::PlayClick();
}

// Takes the screen's handler out of the hub, using the same target and method as the registration
// in Start. If either changes there, it must change here too.
void UpgradeScreen::OnDestroy()
{
    // A scene load forgets the name before the screen goes, and removing from a forgotten name raises.
    ravlex::String* event = usp::Text(names::GearCardSelectedEvent);
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, usp::GearSelectedEvent::Create(this, &UpgradeScreen::GearCardSelectedOnEvent));
}

ravlex::String* UpgradeScreen::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

} // namespace game

// Registers the class with its fields and methods under their names. SetTabDepth is not in the
// list, so it can be called from C++ code but not by name through this table. A new method that is
// to be reached by name has to be added here.
RAVLEX_DEFINE_CLASS(game::UpgradeScreen, "Assembly-CSharp.dll", "TavixGame", "UpgradeScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(upgradeCardPrefab, headerWidgetPrefab, gearCardPrefab, infoPopupPrefab, capacityCard, statBCard,
                  statCCard, prefs, playerLevels, catalog, itemConfig, selectedItem, gearCards, upgradeCards, tabAOff,
                  tabAOn, tabBOff, tabBOn, detailPanel);
    RAVLEX_METHODS(Awake, Start, ShowTab, ResetTabs, ShowTabA, ShowTabB, OpenInfoPage0, OpenInfoPage1, GoToMenu,
                   BuyUpgrade, OnUpgradeBought, OnUpgradeFailed, RefreshDetails, AddUpgradeCard, BuildGearCards,
                   AddGearCard, RefreshUpgradeCards, ShowGearDetails, OnGearCardSelected, OnDestroy, PadLeft,
                   OpenInfoPage, GearCardSelectedOnEvent, UpgradeBoughtOnCallback,
                   UpgradeFailedOnCallback);
}
