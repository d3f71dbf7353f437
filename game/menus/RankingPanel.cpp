// RankingPanel: the request of its mode, the reply's parse, the rows and the tier ladder, and the way back.
#include "game/menus/RankingPanel.h"

#include "game/menus/PanelParts.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/DragScroller.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/ProfilePanel.h"
#include "game/menus/RankingRows.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/BackendTransport.h"
#include "game/services/ConfigStore.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/JsonPendingNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/OnlineManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIScrollableArea.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace pp = panel_parts;

namespace ranking_panel_parts {

using namespace pp;

// A member or element that is missing, or of a node that is none, reads as a bare node: integers 0, texts none,
// counts 0. A placeholder is swapped for a bare node: reading one would write the read default into the reply's
// tree, and raise where its owner is no container.
JsonValueNode* Readable(JsonValueNode* found)
{
    if (found == nullptr || ravlex::IsInstance(found, ravlex::ClassOf<JsonPendingNode>()) != nullptr)
        return ravlex::New<JsonValueNode>();
    return found;
}

// Gives a node even for a null parent, so calls can be nested without tests between them: with a
// null root, the reply data, its entry list and the list's count read as bare node, bare node and
// 0.
JsonValueNode* Member(JsonValueNode* node, const char* key)
{
    return Readable(node != nullptr ? node->GetByKey(Text(key)) : nullptr);
}

// As Member, by index: a null parent or a missing element gives a bare node, never null.
JsonValueNode* Element(JsonValueNode* node, int32_t index)
{
    return Readable(node != nullptr ? node->GetAt(index) : nullptr);
}

// A member's text; none when it is missing (a placeholder's text is none too).
ravlex::String* TextOf(JsonValueNode* node, const char* key)
{
    JsonValueNode* found = node != nullptr ? node->GetByKey(Text(key)) : nullptr;
    return found != nullptr ? JsonValueNode::ToText(found) : nullptr;
}

// A missing member gives 0, so the result does not tell an absent number from a real 0.
int64_t IntegerOf(JsonValueNode* node, const char* key)
{
    return static_cast<int64_t>(Member(node, key)->GetInt());
}

// Raises when the object is not alive or has no transform, so callers use the result without a
// test.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

// The position is applied before the parent is assigned, so it is a place in the scene and not an
// offset from the parent. The callers build it from GetPosition values accordingly.
TavixEngine::GameObject* Instantiate(TavixEngine::GameObject* prefab, TavixEngine::Vector3 at,
                                     TavixEngine::GameObject* parent)
{
    auto* made = AsClass<TavixEngine::GameObject>(
        TavixEngine::Object::InstantiateAtValues(RequireAlive(prefab), at, TavixEngine::Quaternion::GetIdentity()));
    TransformOf(RequireAlive(made))->AssignParent(TransformOf(parent));
    return made;
}

// The profile panel of the menu screen on the UI camera object.
ProfilePanel* MenuProfilePanel()
{
    // Looked up anew on each call, from the camera object to its MenuScreen and on to the panel
    // object that holds the ProfilePanel.
    TavixEngine::GameObject* camera = TavixEngine::GameObject::Find(Text(names::UiCameraName));
    MenuScreen* menu = ComponentOf<MenuScreen>(camera);
    return ComponentOf<ProfilePanel>(menu->profilePanelObject);
}

} // namespace ranking_panel_parts

namespace rpp = ranking_panel_parts;

// The ladder key starts as the one of the standings; Show replaces it when the panel is in the
// other mode.
RankingPanel::RankingPanel()
    : ladderKey(ravlex::StringNew(names::StandingsLadderKey)),
      rows(ravlex::New<ravlex::List<TavixEngine::GameObject*>>())
{
}

// The ladder document is read and parsed before the request goes out: a backend that is not ready
// answers at once, and OnLoaded may build the tiers from ladderConfig before this method returns.
void RankingPanel::Show()
{
    if (!standingsMode)
        ladderKey = pp::Text(names::RivalsLadderKey);
    // A missing ladder document shows no tiers; the list is still asked for.
    ravlex::String* document = nullptr;
    try
    {
        document = pp::Services()->GetConfigStore()->GetText(pp::Text(names::LadderConfigName));
    }
    catch (const ravlex::ScriptException&)
    {
        TavixEngine::Debug::LogInfo(pp::Text(names::LadderMissingLog));
    }
    // Null without a document; LadderTiers then yields a bare node of count 0 and the ladder stays
    // empty.
    ladderConfig = document != nullptr ? JsonValueParser::Parse(document) : nullptr;
    if (standingsMode)
        pp::Online()->FetchUserEntryB(BackendCallback::Create(this, &RankingPanel::OnStandingsLoaded));
    else
        pp::Online()->FetchB(BackendCallback::Create(this, &RankingPanel::OnRivalsLoaded));
}

void RankingPanel::OnStandingsLoaded(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    // A reply may arrive after the menu was left: the panel is looked at only while it is alive.
    if (TavixEngine::Alive(static_cast<RankingPanel*>(target)))
        static_cast<RankingPanel*>(target)->OnLoaded(status, reply);
}

// Both replies end in OnLoaded, which tells the modes apart by standingsMode; two callbacks exist
// so that each request has its own.
void RankingPanel::OnRivalsLoaded(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (TavixEngine::Alive(static_cast<RankingPanel*>(target)))
        static_cast<RankingPanel*>(target)->OnLoaded(status, reply);
}

// On failure the panel shows the message, hides itself and brings the profile panel back. On
// success it fills the value, the rows and the ladder, in that order.
void RankingPanel::OnLoaded(int32_t status, BackendReply* reply)
{
    if (status != 1)
    {
        ConfirmDialog* dialog = RequireAlive(pp::Online()->GetPopup());
        dialog->ShowMessage(pp::Text(names::ErrorTitleText), pp::Text(names::kPopupDefaultText));
        dialog->SetDestroyOnClose(false);
        // The profile panel was parked when this one opened, so hiding this one alone would leave
        // neither in view.
        RequireAlive(AsClass<TavixEngine::GameObject>(GetGameObject()))->SetActiveRecursively(false);
        rpp::MenuProfilePanel()->Show();
        TavixEngine::Debug::LogInfo(
            pp::Text(standingsMode ? names::StandingsLoadFailedLog : names::RivalsLoadFailedLog));
        return;
    }
    ravlex::String* text = reply != nullptr ? reply->GetRaw() : nullptr;
    // A successful reply without text changes nothing: value, rows and ladder stay as they were.
    if (text == nullptr || text->Length() == 0)
        return;
    // The player's own number, taken from the signed-in account and not from the reply: numberA
    // for the standings, the profile's value5 for the rivals.
    int64_t value = 0;
    if (standingsMode)
        value = ravlex::NullCheck(OnlineManager::GetAccount())->numberA;
    else
        value = ravlex::NullCheck(OnlineManager::GetAccountProfile())->value5;
    sp2dTextMesh* mesh = pp::ComponentOf<sp2dTextMesh>(valueText);
    mesh->ChangeText(ravlex::Int64ToString(value));
    mesh->RebuildMesh();
    RecordPageData* data = ParseRanking(text);
    // Must run before BuildTierLadder: both keep their rows in the same list, and BuildRows starts
    // by destroying all that is in it. The other way round, the new ladder would vanish at once.
    BuildRows(data->items);
    BuildTierLadder(data->numberB, data->numberA);
    auto* analytics = pp::Services()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, pp::Text(names::AnalyticsActionKey),
                           pp::Text(standingsMode ? names::StandingsViewedValue : names::RivalsViewedValue));
    analytics->SendEvent(AnalyticsEventType::Step);
}

// Turns the reply into plain records and puts up with gaps: missing numbers become 0, missing
// texts none, and a missing entry list gives a result with no items. Since items is always
// created, BuildRows can count it.
RecordPageData* RankingPanel::ParseRanking(ravlex::String* text)
{
    JsonValueNode* root = text != nullptr ? JsonValueParser::Parse(text) : nullptr;
    JsonValueNode* d = rpp::Member(root, names::kReplyData);
    auto* result = ravlex::New<RecordPageData>();
    result->numberA = rpp::IntegerOf(d, names::RankingPositionKey);
    result->numberB = rpp::IntegerOf(d, names::TierIdKey);
    result->items = ravlex::New<ravlex::List<PageItemData*>>();
    JsonValueNode* list = rpp::Member(d, names::RankingEntriesKey);
    const int32_t n = list->Count();
    for (int32_t i = 0; i < n; ++i)
    {
        JsonValueNode* e = rpp::Element(list, i);
        auto* entry = ravlex::New<PageItemData>();
        entry->textB = rpp::TextOf(e, names::EntryNameKey);
        entry->numberE = rpp::IntegerOf(e, names::EntryValueCKey);
        entry->numberB = rpp::IntegerOf(e, names::EntryValueBKey);
        // The reply names this number by the same key the prefs use for the premium balance.
        entry->numberD = rpp::IntegerOf(e, names::kPrefPremiumCurrency);
        entry->flag = rpp::Member(e, names::EntryFlagKey)->GetBool();
        entry->numberA = rpp::IntegerOf(e, names::EntryValueAKey);
        entry->textA = rpp::TextOf(e, names::EntryTextKey);
        entry->numberC = rpp::IntegerOf(e, names::EntryChangeKey);
        entry->textC = rpp::TextOf(e, names::EntryTargetIdKey);
        entry->texts = ravlex::New<TextList>();
        JsonValueNode* kinds = rpp::Member(e, names::EntryItemKindsKey);
        const int32_t kindCount = kinds->Count();
        // An element without a text is still added, so position k in the reply stays position k in
        // the list, as BuildRows reads the kinds by index.
        for (int32_t k = 0; k < kindCount; ++k)
            entry->texts->Add(JsonValueNode::ToText(rpp::Element(kinds, k)));
        result->items->Add(entry);
    }
    return result;
}

// Replaces all rows on show, those of the tier ladder included, then sizes the scroll area for the
// new count and sets one row per entry.
void RankingPanel::BuildRows(ravlex::List<PageItemData*>* entries)
{
    for (int32_t i = 0; i < rows->Count(); ++i)
    {
        TavixEngine::GameObject* row = rows->get_Item(i);
        // A row may have been destroyed by other means since it was listed; such a row is skipped.
        if (TavixEngine::Alive(row))
            TavixEngine::Object::DestroyWithoutDelay(row);
        pp::ComponentOf<DragScroller>(listArea)->ResetLayout();
        pp::ComponentOf<DragScroller>(ladderArea)->ResetLayout();
    }
    // The destroyed rows are forgotten, so the list holds only the rows on show.
    rows->Clear();

    const float s = standingsMode ? kStandingsSpacing : kRivalsSpacing;
    const float o = standingsMode ? kStandingsOffset : kRivalsOffset;
    const int32_t count = ravlex::NullCheck(entries)->Count();
    sp2dUIScrollableArea* area = pp::ComponentOf<sp2dUIScrollableArea>(listScrollObject);
    // Below 0 means not measured yet. The length is taken once, before the resize below changes
    // it: with a length of 300 and a divisor of 2, the area becomes 150 at each showing, while
    // measuring again would give 75 the second time.
    if (listVisibleLength < 0)
        listVisibleLength = area->GetVisibleLength();
    const float oldContent = area->GetContentLength();
    const float oldVisible = area->GetVisibleLength();
    // Two steps: first the content length changes to spacing times count while the visible length
    // is held, then the visible length changes while the content is held. No entries give a
    // content length of 0.
    area->ResizeKeepingOffset(oldContent, s * static_cast<float>(count), oldVisible, oldVisible);
    const float divisor = ravlex::NullCheck(pp::Services()->GetDisplayProfile())->GetUiSizeDivisor();
    area->ResizeKeepingOffset(area->GetContentLength(), area->GetContentLength(), oldVisible,
                              listVisibleLength / divisor);

    const TavixEngine::Vector3 origin = rpp::TransformOf(listArea)->GetPosition();
    for (int32_t i = 0; i < count; ++i)
    {
        PageItemData* entry = ravlex::NullCheck(entries->get_Item(i));
        // The first row's centre lies half a spacing above the offset and each next one a full
        // spacing lower. With s 40 and o 100, say, the rows stand at 120, 80 and 40. Only x and z
        // come from the list area.
        const TavixEngine::Vector3 at{origin.x, o + s * 0.5f - s * static_cast<float>(i), origin.z};
        TavixEngine::GameObject* row = rpp::Instantiate(rowPrefab, at, listArea);
        if (standingsMode)
        {
            // A change of 0 passes false here but true for a RivalRow below, so an entry without a
            // change value differs between the modes.
            pp::ComponentOf<StandingRow>(row)->Setup(entry->numberC > 0, entry->textB, entry->numberA, entry->numberC);
        }
        else
        {
            // An entry with fewer than three kinds passes none for the missing ones.
            TextList* kinds = entry->texts;
            auto kind = [kinds](int32_t k) -> ravlex::String* {
                return kinds != nullptr && k < kinds->Count() ? kinds->get_Item(k) : nullptr;
            };
            pp::ComponentOf<RivalRow>(row)->Setup(entry->numberC >= 0, entry->textB, entry->numberA, entry->numberC,
                                              entry->numberE, kind(0), kind(1), kind(2), entry->flag, entry->textC);
        }
        // Listed so that the next BuildRows can destroy it.
        rows->Add(row);
    }
}

// Goes from the document to the ladder of this mode and on to its tiers. A null config or a
// missing ladder gives a bare node, never null, so callers may count it at once.
JsonValueNode* RankingPanel::LadderTiers(JsonValueNode* config, ravlex::String* ladderKey)
{
    const std::string ladder = ravlex::StringToUtf8(ravlex::NullCheck(ladderKey));
    return rpp::Member(rpp::Member(config, ladder.c_str()), names::LadderTiersKey);
}

// Lays the tiers out from the top down, last index first, the player's own tier taking two steps
// of height. With three tiers, step S, top offset T and own index 1, the places are 2 at 3S - T, 1
// at 2S - T and 0 at -T.
std::vector<RankingPanel::TierPlace> RankingPanel::PlaceTiers(JsonValueNode* tiers, int64_t tierId,
                                                              float& markerShift)
{
    const int32_t m = ravlex::NullCheck(tiers)->Count();
    std::vector<TierPlace> places;
    // A negative count would turn into a huge size_t, so it is taken as 0.
    places.reserve(static_cast<size_t>(m > 0 ? m : 0));
    float y = kTierStep * static_cast<float>(m) - kTierTopOffset;
    markerShift = 0;
    for (int32_t n = m - 1; n >= 0; --n)
    {
        // A tier without an id reads as 0 and therefore matches a tierId of 0, which is also what
        // a reply without a tier id gives.
        const bool own = static_cast<int64_t>(rpp::Member(rpp::Element(tiers, n), names::TierIdKey)->GetInt()) == tierId;
        places.push_back({n, own, y});
        y -= own ? 2 * kTierStep : kTierStep;
        // The marker is lifted only for an own tier at the low indices, which are placed last and
        // so lowest. With no own tier the shift stays 0.
        if (own && n <= kMarkerLiftLastIndex)
            markerShift = kMarkerLift;
    }
    return places;
}

// The tier's text is kept under ItemLockedTextField; a tier without it gives none.
ravlex::String* RankingPanel::TierName(JsonValueNode* tiers, int32_t index)
{
    return rpp::TextOf(rpp::Element(tiers, index), names::ItemLockedTextField);
}

// Adds the tier rows to those BuildRows has made and places the marker. The position goes to each
// row alike, next to the flag that tells which one is the player's own.
void RankingPanel::BuildTierLadder(int64_t tierId, int64_t position)
{
    JsonValueNode* tiers = LadderTiers(ladderConfig, ladderKey);
    sp2dUIScrollableArea* area = pp::ComponentOf<sp2dUIScrollableArea>(ladderScrollObject);
    // Only the content length changes, to a fixed length per tier; the visible length is passed as
    // both old and new.
    area->ResizeKeepingOffset(area->GetContentLength(), kTierContentLength * static_cast<float>(tiers->Count()),
                              area->GetVisibleLength(), area->GetVisibleLength());
    float markerShift = 0;
    const std::vector<TierPlace> places = PlaceTiers(tiers, tierId, markerShift);
    const TavixEngine::Vector3 scroll = rpp::TransformOf(ladderScrollObject)->GetPosition();
    const float z = rpp::TransformOf(ladderArea)->GetPosition().z;
    for (const TierPlace& place : places)
    {
        // The row's x comes from the scroll object, its z from the ladder area, and its y straight
        // from PlaceTiers.
        TavixEngine::GameObject* row =
            rpp::Instantiate(tierRowPrefab, {scroll.x - kTierLeftShift, place.y, z}, ladderArea);
        pp::ComponentOf<LeagueTierRow>(row)->Setup(standingsMode, TierName(tiers, place.index), place.own, position);
        rows->Add(row);
    }
    // The marker is the scroll object's child of that name, found while inactive too.
    TavixEngine::Transform* marker =
        ravlex::NullCheck(rpp::TransformOf(ladderScrollObject)->Find(pp::Text(names::OwnTierMarkerName)));
    const TavixEngine::Vector3 r = marker->GetPosition();
    // The height is computed from the scroll object and not from the marker's last place, so
    // shifts do not add up over repeated showings.
    marker->SetPosition({r.x, scroll.y + markerShift, r.z});
}

// The rows are left in the list and destroyed by the next BuildRows. The profile panel's Show
// unparks it and writes its texts anew.
void RankingPanel::Close()
{
    RequireAlive(AsClass<TavixEngine::GameObject>(GetGameObject()))->SetActiveRecursively(false);
    rpp::MenuProfilePanel()->Show();
    pp::PlayClick();
}

// Makes a new popup from the prefab on each call; the page depends on the mode, the depth does
// not.
void RankingPanel::OpenInfo()
{
    auto* popup =
        AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(infoPopupPrefab)));
    pp::ComponentOf<InfoPopup>(popup)->ShowPage(standingsMode ? kStandingsInfoPage : kRivalsInfoPage, kInfoDepth);
    pp::PlayClick();
}

// Forwards to the row's own routine, so that the method table below can offer it here too.
ravlex::String* RankingPanel::StripQuotes(ravlex::String* text)
{
    return StandingRow::StripQuotes(text);
}

} // namespace game

// OnLoaded is not in the method table, as it is reached through the two listed callbacks;
// LadderTiers, PlaceTiers and TierName are called directly from this class's code.
RAVLEX_DEFINE_CLASS(game::RankingPanel, "Assembly-CSharp.dll", "TavixGame", "RankingPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(listArea, listScrollObject, ladderArea, ladderScrollObject, rowPrefab, valueText, tierRowPrefab,
                  standingsMode, ladderKey, infoPopupPrefab, rows, ladderConfig, listVisibleLength);
    RAVLEX_METHODS(Show, OnStandingsLoaded, OnRivalsLoaded, ParseRanking, BuildRows, BuildTierLadder, Close, OpenInfo,
                   StripQuotes, Update);
}
