// SlotValueCard: the card reads the items document once, on Awake, and the lobby's profile and the budget on
// every rebuild, so a value placed meanwhile shows on the next refresh.
#include "game/menus/SlotValueCard.h"

#include "game/menus/LobbyScreen.h"
#include "game/menus/PanelParts.h"
#include "game/menus/RosterEntry.h"
#include "game/menus/SelectionPanel.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AchievementReporter.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/EventHub.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/LoadoutBudget.h"
#include "scripting/script/Collision.h"

#include "kits/ravlex/List.h"
#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace pp = panel_parts;

namespace {

// Works out what a card shows as one info record, then draws that record. Setup keeps the name and
// column and Rebuild uses them again; both store a new record from BuildInfo and then call
// Refresh, which sets the child objects and canChoose. Awake has to run first, because BuildInfo
// needs the parsed document and Refresh needs the budget. Choose acts on the canChoose and info
// that the last Refresh worked with. BuildInfoFrom and FindUnlockLevelIn take the document as an
// argument and need no card.
constexpr int32_t kNoLevel = 99;

void SetActive(TavixEngine::GameObject* object, bool active)
{
    RequireAlive(object)->SetActive(active);
}

// Switches only the drawing and leaves the object active. Renderer state and active state are
// separate switches, and a part is seen only while both are on.
void ShowRenderer(TavixEngine::GameObject* object, bool shown)
{
    RequireAlive(AsClass<TavixEngine::Renderer>(RequireAlive(object)->get_renderer()))->set_enabled(shown);
}

// Looks the lobby up by object name on each call instead of keeping a pointer. A null profile is
// caught here, before BuildInfoFrom reads it.
PlayerProfileData* LobbyProfile()
{
    return ravlex::NullCheck(
        pp::ComponentOf<LobbyScreen>(TavixEngine::GameObject::Find(pp::Text(names::UiCameraName)))->GetProfile());
}

// The document keys an entry's kinds by a prefix and the kind's number, so kind 2 gives the prefix
// followed by "2".
ravlex::String* KindKey(int32_t kind)
{
    return ravlex::StringConcat(pp::Text(names::SlotValueKindPrefix), ravlex::Int32ToString(kind, nullptr));
}

// A text of fewer than three characters, or none, stands for a missing entry.
bool Present(ravlex::String* text)
{
    // Null is tested first, so Length is not called on it. A real text of one or two characters
    // would count as missing too.
    return text != nullptr && text->Length() >= 3;
}

// Invariant lowering gives the same text whatever language the device is set to.
ravlex::String* Lower(ravlex::String* text)
{
    return ravlex::StringToLowerInvariant(text);
}

} // namespace

// Refresh tests for this name to pick the locked look, so a record left unfilled is drawn as
// locked.
SlotValueCardInfo::SlotValueCardInfo() : displayName(ravlex::StringNew(names::NoSlotValueName)) {}

// Gives the card an unfilled record, so info is not null before the first Setup.
SlotValueCard::SlotValueCard() : info(ravlex::New<SlotValueCardInfo>()) {}

void SlotValueCard::Awake()
{
    pointsPool = pp::ComponentOf<LoadoutBudget>(TavixEngine::GameObject::Find(pp::Text(names::PointsPoolObjectName)));
    itemConfig = JsonValueParser::Parse(
        ravlex::NullCheck(pp::Services()->GetConfigStore())->GetText(pp::Text(names::kConfigItems)));
}

void SlotValueCard::Setup(ravlex::String* name, int32_t column)
{
    // Kept so that Rebuild can repeat the same card without arguments.
    valueName = name;
    kind = column;
    info = BuildInfo(name, column);
    Refresh();
}

// Counts the holders and reads the player's level again for the last Setup's name and column.
// Refresh alone would draw the old counts, because it reads only the stored record.
void SlotValueCard::Rebuild()
{
    info = BuildInfo(valueName, kind);
    Refresh();
}

SlotValueCardInfo* SlotValueCard::BuildInfo(ravlex::String* name, int32_t column)
{
    return BuildInfoFrom(itemConfig, LobbyProfile(), name, column);
}

// Returns a new record in every case. When the player's level has no name text for this kind, only
// unlockLevel is filled in and the name stays the no-value one.
SlotValueCardInfo* SlotValueCard::BuildInfoFrom(JsonValueNode* config, PlayerProfileData* profile,
                                                ravlex::String* name, int32_t column)
{
    // level1 is used as a zero-based index: 4 reads the fifth row, which FindUnlockLevelIn reports
    // as level 5.
    const int32_t level = static_cast<int32_t>(ravlex::NullCheck(profile)->level1);
    JsonValueNode* valueEntry = ravlex::NullCheck(config)
                                    ->GetByKey(pp::Text(names::SlotValueTableKey))
                                    ->GetByKey(pp::Text(names::SlotValueLevelsKey))
                                    ->GetAt(level)
                                    ->GetByKey(name);
    auto* built = ravlex::New<SlotValueCardInfo>();
    // The lookups are not tested one by one; a name or kind that the document lacks shows up as a
    // missing name text in the test below.
    JsonValueNode* kindEntry = valueEntry->GetByKey(KindKey(column));
    JsonValueNode* nameNode = kindEntry->GetByKey(pp::Text(names::ItemNameField));
    if (!Present(JsonValueNode::ToText(nameNode)))
    {
        built->unlockLevel = FindUnlockLevelIn(config, name, column);
        return built;
    }
    // This is the document's name field, not the argument. The title, the icon and the budget go
    // by this one, while holders are matched by the argument.
    built->displayName = nameNode->GetText();
    // Read from the entry, so it need not equal the column; it selects the kind mark and is what
    // the budget receives.
    built->kindId = kindEntry->GetByKey(pp::Text(names::EntryKindKey))->GetInt();
    built->cost = kindEntry->GetByKey(pp::Text(names::kItemPrice))->GetInt();
    built->limit = kindEntry->GetByKey(pp::Text(names::OfferCountField))->GetInt();
    // Holders are counted by the card's column, the kind the roster entries store.
    ravlex::List<ProfileEntryData*>* entries = profile->entries;
    // A profile without an entry list has no holders, so usedCount stays 0 and the whole limit is
    // free.
    if (entries != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            ProfileEntryData* entry = entries->get_Item(i);
            ravlex::List<NamedValueData*>* values = entry != nullptr ? entry->values : nullptr;
            if (values == nullptr)
                continue;
            for (int32_t j = 0; j < values->Count(); ++j)
            {
                NamedValueData* value = values->get_Item(j);
                // Name and kind must both match, so a holder of the same name in kind 1 takes
                // nothing from kind 0's limit. Each matching value counts, so an entry that lists
                // the pair twice adds two.
                if (value != nullptr && ravlex::StringEquals(value->name, name) &&
                    value->value == static_cast<int64_t>(column))
                    ++built->usedCount;
            }
        }
    built->unlockLevel = FindUnlockLevelIn(config, name, column);
    return built;
}

int32_t SlotValueCard::FindUnlockLevel(ravlex::String* name, int32_t column)
{
    return FindUnlockLevelIn(itemConfig, name, column);
}

// Walks up from the first level and returns the first one that has this name with the wanted kind,
// counted from 1: a match at index 4 gives 5. The kind compared is the number stored inside each
// entry, not the one in its key.
int32_t SlotValueCard::FindUnlockLevelIn(JsonValueNode* config, ravlex::String* name, int32_t column)
{
    JsonValueNode* levels = ravlex::NullCheck(config)
                                ->GetByKey(pp::Text(names::SlotValueTableKey))
                                ->GetByKey(pp::Text(names::SlotValueLevelsKey));
    for (int32_t i = 0; i < levels->Count(); ++i)
    {
        JsonValueNode* valueEntry = levels->GetAt(i)->GetByKey(name);
        // The entry's compact form: a missing one reads empty, an empty object "{}".
        if (!Present(valueEntry->ToString()))
            continue;
        for (int32_t j = 0; j < 3; ++j)
            if (valueEntry->GetByKey(KindKey(j))->GetByKey(pp::Text(names::EntryKindKey))->GetInt() == column)
            {
                // A match at index 98 would give 99, which already means none, so the search moves
                // on; a match at index 99 returns 100.
                if (i + 1 != kNoLevel)
                    return i + 1;
                break;
            }
    }
    return kNoLevel;
}

// Scans the pairs of document name and shown title and returns the first match. The title comes
// back as written; Refresh lowers it.
ravlex::String* SlotValueCard::TitleOf(ravlex::String* name)
{
    static const char* const titles[][2] = {
        {names::SlotValueName1, names::SlotValueTitle1}, {names::SlotValueName2, names::SlotValueTitle2},
        {names::SlotValueName3, names::SlotValueTitle3}, {names::SlotValueName4, names::SlotValueTitle4},
        {names::SlotValueName5, names::SlotValueTitle5}, {names::SlotValueName6, names::SlotValueTitle6},
        {names::SlotValueName7, names::SlotValueTitle7}, {names::SlotValueName8, names::SlotValueTitle8},
        {names::SlotValueName9, names::SlotValueTitle9}};
    for (const auto& row : titles)
        if (ravlex::StringEquals(name, pp::Text(row[0])))
            return pp::Text(row[1]);
    return pp::Text("");
}

// Draws in two passes. The first sets the frame, price look and button from the budget; the second
// handles a filled or a locked card and overrides parts of the first, so the order of the calls
// matters.
void SlotValueCard::Refresh()
{
    LoadoutBudget* pool = RequireAlive(pointsPool);
    const bool current = pool->IsPending(info->displayName, info->kindId);
    const int32_t held = pool->GetPendingCost();
    RequireAlive(AsClass<TavixEngine::Collider>(RequireAlive(infoButton)->get_collider()))->set_enabled(false);
    ShowRenderer(frameNormal, !current);
    ShowRenderer(frameCurrent, current);
    ShowRenderer(currentGlowA, current);
    ShowRenderer(currentGlowB, current);
    SetActive(chooseButton, !current);
    // The current value does not wear the used-up mark, even when its own use fills the limit.
    if (current)
        SetActive(usedUpMark, false);

    const float remaining = pool->GetPoints();
    // The cost held by the pending item counts as available. With 20 held and 15 points left, a
    // cost of 30 passes, as 30 <= 35, though 15 alone would not cover it.
    const bool affordable = static_cast<float>(info->cost) <= static_cast<float>(held) + remaining;
    if (affordable)
    {
        // An affordable value still loses its button when no place is free: limit 2 with 2 used
        // leaves 0.
        if (info->limit - info->usedCount <= 0)
            SetActive(chooseButton, false);
        else if (!current)
            SetActive(chooseButton, true);
        ShowRenderer(tooDearOverlay, false);
        ShowRenderer(affordableLook, true);
        ShowRenderer(tooDearLook, false);
        // A too-dear refresh switched the used-up mark's renderer off; whether it shows is its active state below.
        ShowRenderer(usedUpMark, true);
    }
    else
    {
        SetActive(chooseButton, false);
        ShowRenderer(tooDearOverlay, !current);
        ShowRenderer(affordableLook, false);
        ShowRenderer(tooDearLook, true);
        ShowRenderer(usedUpMark, false);
    }

    // Runs for a locked card too, whose text is replaced at the end of this method.
    pp::SetMeshText(nameText, Lower(TitleOf(info->displayName)));
    pp::ShowChildSprite(this, names::CardIconChild, RosterSlotIcon::SpriteNameOf(info->displayName));

    if (!ravlex::StringEquals(info->displayName, pp::Text(names::NoSlotValueName)))
    {
        // Free places come first, then the limit: limit 3 with 1 used shows 2, the separator and
        // 3.
        const int32_t free = info->limit - info->usedCount;
        pp::SetMeshText(remainingText,
                        ravlex::StringConcat(ravlex::StringConcat(ravlex::Int32ToString(free, nullptr),
                                                                  pp::Text(names::kPathSeparator)),
                                             ravlex::Int32ToString(info->limit, nullptr)));
        if (free > 0)
            SetActive(usedUpMark, false);
        pp::SetMeshText(costText, ravlex::Int32ToString(info->cost, nullptr));
        // Only the two other kinds' marks are hidden; the matching one keeps its prefab state.
        if (info->kindId == 0)
        {
            SetActive(kindMark1, false);
            SetActive(kindMark2, false);
        }
        else if (info->kindId == 1)
        {
            SetActive(kindMark0, false);
            SetActive(kindMark2, false);
        }
        else if (info->kindId == 2)
        {
            SetActive(kindMark0, false);
            SetActive(kindMark1, false);
        }
        // Price plays no part in canChoose. A card that is too dear can still have it true, and
        // the budget check in Choose then stops the purchase.
        if (info->usedCount < info->limit)
        {
            SetActive(usedUpMark, false);
            canChoose = true;
        }
        else
        {
            if (!current)
                SetActive(usedUpMark, true);
            canChoose = false;
        }
        SetActive(lockedMarkA, false);
        SetActive(lockedMarkB, false);
        return;
    }
    // The locked look. Deactivating whole objects hides them whatever renderer state the first
    // pass left, so this has to come after it.
    for (TavixEngine::GameObject* hidden : {remainingText, costText, infoButton})
        SetActive(hidden, false);
    SetActive(lockedMarkA, true);
    SetActive(lockedMarkB, true);
    for (TavixEngine::GameObject* hidden : {kindMark0, kindMark1, kindMark2, extraMark, chooseButton, currentGlowB,
                                            tooDearOverlay, affordableLook, tooDearLook, usedUpMark})
        SetActive(hidden, false);
    canChoose = false;
    pp::SetMeshText(nameText, Lower(ravlex::StringConcat(pp::Text(names::UnlockLevelPrefix),
                                                         ravlex::Int32ToString(info->unlockLevel, nullptr))));
}

// Acts only if the last Refresh found a free place. The budget is asked at the moment of the tap,
// because points may have changed since the card was drawn.
void SlotValueCard::Choose()
{
    if (!canChoose)
        return;
    LoadoutBudget* pool = RequireAlive(pointsPool);
    if (pool->CanAffordPending(info->cost))
    {
        pp::Services()->GetSoundPlayer()->PlaySound(pp::Text(names::PurchaseSoundName), false, 1.0f, 1.0f);
        pool->PlacePendingItem(info->displayName, info->kindId, info->cost, pool->GetPendingSlotNumber());
        // Raised after the item is placed, so listeners already find it in the budget.
        EventHub::Raise(pp::Text(names::SlotValueChosenEvent));
        // The panel the lobby instantiated, found by its clone's name.
        pp::ComponentOf<SelectionPanel>(TavixEngine::GameObject::Find(pp::Text(names::SelectionPanelObjectName)))->Close();
    }
    // Reached also when the budget could not afford the value; only the canChoose return skips it.
    pp::Services()->GetOrCreateManager<AchievementReporter>()->AddProgress(pp::Text(names::UpgradeAchievementId), 100.0f);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SlotValueCardInfo, "Assembly-CSharp.dll", "TavixGame", "SlotValueCardInfo")
{
    RAVLEX_FIELDS(displayName, kindId, cost, limit, usedCount, unlockLevel);
}

RAVLEX_DEFINE_CLASS(game::SlotValueCard, "Assembly-CSharp.dll", "TavixGame", "SlotValueCard")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(itemConfig, frameNormal, frameCurrent, remainingText, costText, infoButton, lockedMarkA, lockedMarkB,
                  usedUpMark, kindMark0, kindMark1, kindMark2, extraMark, currentGlowA, chooseButton, currentGlowB,
                  tooDearOverlay, affordableLook, tooDearLook, nameText, pointsPool, canChoose, valueName, kind, info);
    RAVLEX_METHODS(Awake, Setup, Rebuild, BuildInfo, FindUnlockLevel, Refresh, Choose, TitleOf, BuildInfoFrom,
                   FindUnlockLevelIn);
}
