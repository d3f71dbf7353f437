// SelectionPanel: the cards are built once by Setup and only rebuilt in place afterwards; the panel hears the
// budget's points from Setup until it is destroyed.
#include "game/menus/SelectionPanel.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/PanelParts.h"
#include "game/menus/SlotValueCard.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/EventHub.h"
#include "game/services/LoadoutBudget.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dUIScrollableArea.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

namespace game {

namespace pp = panel_parts;

namespace {

using PointsEvent = EventCallbackOf<ravlex::String*, float>;

// Callers use the result without a check of their own, because the object goes through
// RequireAlive and the transform through NullCheck here.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

// Setup registers and OnDestroy removes a callback built here, so both name the same panel and the
// same static function. Keep the two calls on this helper; a handler built differently in one
// place would no longer match the other.
PointsEvent* PointsHandler(SelectionPanel* panel)
{
    return PointsEvent::Create(panel, &SelectionPanel::PointsOnEvent);
}

} // namespace

// The list exists from construction on, so BuildRow can add to it and RefreshAll can walk it,
// empty or not, without a null test.
SelectionPanel::SelectionPanel() : cards(ravlex::New<ravlex::List<TavixEngine::GameObject*>>()) {}

// Meant to run once per panel: rowCount and cards are not reset here, so a second call would place
// another 24 cards below the first ones and add the handler again. The handler is added before
// AnnouncePoints is called, so that points announced there already reach the text and bar.
void SelectionPanel::Setup(int32_t index)
{
    pointsPool = pp::ComponentOf<LoadoutBudget>(TavixEngine::GameObject::Find(pp::Text(names::PointsPoolObjectName)));
    EventHub::AddHandler(pp::Text(names::kEvtPointsChanged), PointsHandler(this));
    entryIndex = index;
    const char* const marks[] = {names::EntryMarkChild1, names::EntryMarkChild2, names::EntryMarkChild3};
    // Index 1 shows the second mark and hides the other two. An index outside 0 to 2 leaves the
    // three marks as they are, though it is still kept in entryIndex.
    if (index >= 0 && index < 3)
        for (int32_t i = 0; i < 3; ++i)
            pp::ShowChild(this, marks[i], i == index);
    pointsPool->AnnouncePoints();
    // The rows' order of values, top to bottom.
    for (const char* value : {names::SlotValueName1, names::SlotValueName2, names::SlotValueName7, names::SlotValueName4,
                              names::SlotValueName3, names::SlotValueName8, names::SlotValueName6, names::SlotValueName5})
        BuildRow(pp::Text(value));
    // Remembers the unscrolled height for RefreshAll, so it has to be read before the player can
    // move the grid.
    gridTopY = TransformOf(grid)->GetPosition().y;
}

// Adds one row of three cards below those already built. rowCount is the new row's number, so the
// order of Setup's calls is the order on screen. With rowCount 1 and i 2, the card goes to x 97 +
// 143 * 2 = 383 and y 150 - 107 = 43.
void SelectionPanel::BuildRow(ravlex::String* valueName)
{
    // The depth comes from the panel's own transform, while the cards are parented to the grid.
    const float z = AsClass<TavixEngine::Transform>(GetTransform())->GetPosition().z;
    TavixEngine::Transform* parent = TransformOf(grid);
    for (int32_t i = 0; i < kKinds; ++i)
    {
        TavixEngine::Vector3 position{kFirstColumnX + kColumnStep * static_cast<float>(i),
                                      kFirstRowY - kRowStep * static_cast<float>(rowCount), z - kCardLift};
        TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
        auto* card = AsClass<TavixEngine::GameObject>(
            TavixEngine::Object::InstantiateAt(RequireAlive(cardPrefab), &position, &rotation));
        TransformOf(card)->AssignParent(parent);
        auto* slot = pp::ComponentOf<SlotValueCard>(card);
        // The name and kind stay on the card because RefreshAll reads them back to rebuild its
        // info; BuildInfo and Refresh come after them.
        slot->valueName = valueName;
        slot->kind = i;
        slot->info = slot->BuildInfo(valueName, i);
        slot->Refresh();
        cards->Add(card);
    }
    // Raised only after the whole row, since all three cards share the same y.
    ++rowCount;
}

// Shows the cards Setup built and creates none. The new index is what Close later reports, and
// RefreshAll brings the cards up to date and the grid back to its top.
void SelectionPanel::Open(int32_t index)
{
    entryIndex = index;
    static_cast<TavixEngine::GameObject*>(GetGameObject())->SetActive(true);
    RequireAlive(backdrop)->SetActive(true);
    RefreshAll();
}

// The selection event carries entryIndex and goes out while the panel is still active; hiding the
// backdrop and the panel comes last. There is no test of inputEnabled here, so code calling this
// directly closes the panel even when the button is blocked.
void SelectionPanel::Close()
{
    EventHub::Raise(pp::Text(names::RosterSelectEvent), entryIndex);
    AnalyticsEvents* analytics = pp::Services()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, pp::Text(names::AnalyticsActionKey), pp::Text(names::LobbyTabAction));
    analytics->SetProperty(AnalyticsEventType::Step, pp::Text(names::AnalyticsValueKey), pp::Text(names::LobbyTabBLabel));
    analytics->SendEvent(AnalyticsEventType::Step);
    RequireAlive(backdrop)->SetActive(false);
    static_cast<TavixEngine::GameObject*>(GetGameObject())->SetActive(false);
}

// Rebuilds each card's info from the name and kind stored on it, so no card is created or moved
// within the grid.
void SelectionPanel::RefreshAll()
{
    for (int32_t i = 0; i < cards->Count(); ++i)
    {
        auto* slot = pp::ComponentOf<SlotValueCard>(cards->get_Item(i));
        slot->info = slot->BuildInfo(slot->valueName, slot->kind);
        slot->Refresh();
    }
    TavixEngine::Transform* transform = TransformOf(grid);
    TavixEngine::Vector3 position = transform->GetPosition();
    // Only y is replaced, which undoes the scrolling and keeps the grid's x and z.
    position.y = gridTopY;
    transform->SetPosition(position);
}

// The bar's width follows the ratio and its height is fixed: 0.5 gives 28.5 by 9. The ratio is not
// clamped, so a value above 1 makes the bar wider than 57.
void SelectionPanel::OnPointsChanged(ravlex::String* text, float ratio)
{
    pp::SetMeshText(pointsText, text);
    pp::ComponentOf<sp2dSlicedSprite>(pointsBar)->ChangeSize({ratio * kBarWidth, kBarHeight});
}

void SelectionPanel::PointsOnEvent(ravlex::Object* target, ravlex::String* text, float ratio)
{
    auto* panel = static_cast<SelectionPanel*>(target);
    // The hub holds the panel as a plain target, so a panel already destroyed is skipped instead
    // of having its text and bar touched.
    if (TavixEngine::Alive(panel))
        panel->OnPointsChanged(text, ratio);
}

void SelectionPanel::CloseButton()
{
    if (!inputEnabled)
        return;
    pp::PlayClick();
    Close();
}

// Passing false also disables the scroll area, looked up by name; passing true sets the flag and
// leaves the scroll area alone.
void SelectionPanel::SetInputEnabled(bool flag)
{
    inputEnabled = flag;
    if (!flag)
        pp::ComponentOf<sp2dUIScrollableArea>(TavixEngine::GameObject::Find(pp::Text(names::ScrollAreaObjectName)))
            ->set_enabled(false);
}

// Each call creates a new popup from the prefab and opens it on page 5, whatever inputEnabled
// holds.
void SelectionPanel::OpenInfo()
{
    auto* popup = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(infoPopupPrefab)));
    pp::ComponentOf<InfoPopup>(popup)->ShowPage(kInfoPage, 1.0f);
    pp::PlayClick();
}

void SelectionPanel::OnDestroy()
{
    // The scroll area may go first when the scene is torn down; a gone one has left the manager already.
    if (TavixEngine::Alive(scrollArea))
    {
        auto* area = AsClass<sp2dUIScrollableArea>(scrollArea->GetComponent(TypeOf<sp2dUIScrollableArea>()));
        if (TavixEngine::Alive(area))
            area->DetachFromManager();
    }
    // A scene load forgets the hub's names before the panel goes; removing from a forgotten name would raise.
    ravlex::String* event = pp::Text(names::kEvtPointsChanged);
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, PointsHandler(this));
    // The backdrop is an object of its own, so it has to be destroyed explicitly, unless the scene
    // teardown got to it first.
    if (TavixEngine::Alive(backdrop))
        TavixEngine::Object::DestroyWithoutDelay(backdrop);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SelectionPanel, "Assembly-CSharp.dll", "TavixGame", "SelectionPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(cardPrefab, pointsText, pointsBar, infoPopupPrefab, grid, backdrop, scrollArea, pointsPool, rowCount,
                  entryIndex, inputEnabled, gridTopY, cards);
    RAVLEX_METHODS(Setup, BuildRow, Open, Close, RefreshAll, OnPointsChanged, CloseButton, SetInputEnabled, OpenInfo,
                   OnDestroy, PointsOnEvent);
}
