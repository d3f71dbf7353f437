// LevelResultsScreen: the two modes' start-up, the level's texts and stat cards, the bar's frames, the rewards'
// filters and their popups, and the way on.
#include "game/menus/LevelResultsScreen.h"

#include "game/menus/PanelParts.h"
#include "game/menus/RewardPopup.h"
#include "game/menus/UpgradeCard.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AchievementReporter.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfigStore.h"
#include "game/services/EventHub.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/StringOperations.h"

#include <cmath>
#include <string>

namespace game {

namespace level_results_parts {

using panel_parts::Text;

TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

// Creates the prefab unrotated. Position and rotation are local variables because the engine call
// takes their addresses.
TavixEngine::GameObject* InstantiateAt(TavixEngine::GameObject* prefab, TavixEngine::Vector3 position)
{
    TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
    return AsClass<TavixEngine::GameObject>(
        TavixEngine::Object::InstantiateAt(RequireAlive(prefab), &position, &rotation));
}

// A member of a node, or null when the node is missing or a leaf; never a read that raises.
JsonValueNode* Member(JsonValueNode* node, const char* key)
{
    return node != nullptr ? node->GetByKey(Text(key)) : nullptr;
}

bool Is(JsonValueNode* node, const char* text)
{
    return ravlex::StringEquals(JsonValueNode::ToText(node), Text(text));
}

// An entry's own members in a new object, so each reward keeps the kind it was found for while the members'
// values stay shared; anything else is itself.
JsonValueNode* CopyOf(JsonValueNode* entry)
{
    auto* members = dynamic_cast<JsonObjectNode*>(entry);
    if (members == nullptr)
        return entry;
    // The copy is shallow: setting a member on it leaves the configuration's entry alone, but
    // changing a member's value in place would change both.
    auto* copy = ravlex::New<JsonObjectNode>();
    for (int32_t i = 0; i < members->Count(); ++i)
        copy->AddWithKey(members->KeyAt(i), members->GetAt(i));
    return copy;
}

} // namespace level_results_parts

namespace lrp = level_results_parts;
namespace pp = panel_parts;

// The list is made here because the reward methods use it without a check.
LevelResultsScreen::LevelResultsScreen() : rewards(ravlex::New<ravlex::List<JsonValueNode*>>()) {}

// Loads the two configuration tables first, as both modes read them, and then chooses the mode. A
// fight that raised the rank shows the rank from the preferences at once; otherwise the screen
// waits for the account's profile and is built when the reply arrives.
void LevelResultsScreen::Start()
{
    GameServices* services = pp::Services();
    prefs = services->GetOrCreateManager<PrefsStore>();
    ConfigStore* config = ravlex::NullCheck(services->GetConfigStore());
    levelsConfig = JsonValueParser::Parse(config->GetText(lrp::Text(names::kConfigRankTable)));
    itemConfig = JsonValueParser::Parse(config->GetText(lrp::Text(names::kConfigItems)));
    itemCatalog = services->GetOrCreateManager<ItemCatalog>();
    // Registered before a popup can be shown, since each closed popup has to move the reward chain
    // on.
    EventHub::AddHandler(lrp::Text(names::RewardPopupClosedEvent),
                         EventCallback::Create(this, &LevelResultsScreen::RewardClosedOnEvent));
    PlayAtSelf(names::ResultsOpenSoundName);

    // Without the flag no fight has just raised the rank: the screen was opened after a claim or the rank
    // results, and shows the account's level.
    SessionStore* sessions = services->GetOrCreateManager<SessionStore>();
    ravlex::String* key = lrp::Text(names::kFlowRankUp);
    // The key is tested first, so a missing flag is not unboxed. A stored false leads the account
    // way, just like no flag.
    const bool flag = sessions->Contains(key) && ravlex::UnboxValue<bool>(sessions->GetValue(key));
    // Known from here on, so continue leads the mode's way also before the account's profile has come.
    levelMode = flag;
    if (flag)
    {
        const int32_t rank = prefs->GetInt(lrp::Text(names::kPrefRank));
        ShowProgress(true, rank, prefs->GetInt(lrp::Text(names::kPrefRankPoints)));
        SendLevelEvent(rank, false);
    }
    else
    {
        // Until the reply comes barRunning is not set here, so Update has no bar to draw.
        pp::Online()->LoadProfile(BackendCallback::Create(this, &LevelResultsScreen::ProfileLoadedOnCallback));
    }
    // The flag is used up by this opening in either mode; left in place, it would make the next
    // opening show a rank rise again.
    sessions->Remove(key);
}

void LevelResultsScreen::ProfileLoadedOnCallback(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* screen = static_cast<LevelResultsScreen*>(target);
    // The reply may arrive after the player has left the screen, so a destroyed screen drops it.
    if (TavixEngine::Alive(screen))
        screen->OnProfileLoaded(status, reply);
}

void LevelResultsScreen::OnProfileLoaded(int32_t status, BackendReply* reply)
{
    // A failed load or a reply that holds no profile leaves only the way on: its document is no profile.
    PlayerProfileData* loaded = nullptr;
    // Status 1 is the one value taken as success; any other status skips the reply altogether.
    if (status == 1 && reply != nullptr)
    {
        try
        {
            // Reading the reply as a profile can raise; the handler turns that into the same null
            // as a failed load, so one path below serves both.
            loaded = reply->GetData<PlayerProfileData*>();
        }
        catch (const ravlex::ScriptException&)
        {
            loaded = nullptr;
        }
    }
    if (loaded == nullptr)
    {
        TavixEngine::Debug::Log(
            ravlex::StringConcat(lrp::Text(names::ResultsProfileFailedLog), ravlex::Int32ToString(status)));
        ShowOnlyContinue();
        return;
    }
    // Stored before ShowProgress, because the stat cards built there are given this profile.
    profile = loaded;
    // The overlay covers the building of the screen and is destroyed as soon as ShowProgress
    // returns.
    TavixEngine::GameObject* overlay = lrp::InstantiateAt(buildOverlayPrefab, {0, 0, 1});
    const auto level = static_cast<int32_t>(profile->level1);
    ShowProgress(false, level, static_cast<int32_t>(profile->value7));
    TavixEngine::Object::DestroyWithoutDelay(overlay);
    SendLevelEvent(level, true);
}

// Hides everything that would need a level. barRunning is not set on this path, so the bar stays
// still, and with levelMode false Continue takes the account way's next scene.
void LevelResultsScreen::ShowOnlyContinue()
{
    levelMode = false;
    // A part may be absent or already gone, so each one is tested before it is hidden.
    for (TavixEngine::GameObject* part : {levelUpPanel, accountLevelPanel, progressBar, progressText,
                                          FindOwnPart(this, names::LevelTextName),
                                          FindOwnPart(this, names::LevelStatTextName),
                                          FindOwnPart(this, names::StatGainTextName),
                                          FindOwnPart(this, names::RewardsPanelName)})
        if (TavixEngine::Alive(part))
            part->SetActive(false);
}

// Gathers the level's numbers from the mode's own table, then collects the rewards, builds the
// texts and stat cards, schedules the first popup and starts the bar. The configurations must be
// loaded, and in account mode the profile stored, before it is called.
void LevelResultsScreen::ShowProgress(bool mode, int32_t level, int32_t points)
{
    levelMode = mode;
    // The row to compare with, held at the first row: level 5 compares with 4, levels 1 and 0 with
    // 0. At level 0 the gain is therefore 0.
    const int32_t prev = level < 1 ? 0 : level - 1;
    float maximum = 0;
    float current = 0;
    float stat = 0;
    float prevStat = 0;
    TavixEngine::GameObject* panel = nullptr;
    const char* achievement = nullptr;
    // Each value is read afresh from the root: a missing record's placeholder is spent by its first read.
    if (mode)
    {
        JsonValueNode* table = ravlex::NullCheck(levelsConfig);
        // The rank table is indexed by level directly, and the points are taken as they are, with
        // no starting offset.
        maximum = table->GetAt(level)->GetByKey(lrp::Text(names::kRankPointsNeeded))->GetFloat();
        current = static_cast<float>(points);
        stat = table->GetAt(level)->GetByKey(lrp::Text(names::kRankValue))->GetFloat();
        prevStat = table->GetAt(prev)->GetByKey(lrp::Text(names::kRankValue))->GetFloat();
        panel = levelUpPanel;
        achievement = names::SlotThreeText;
    }
    else
    {
        // Must be set before AddSlotRewards, which picks the rewards by comparing with it.
        accountLevelIndex = level;
        auto table = [this] {
            return ravlex::NullCheck(itemConfig)
                ->GetByKey(lrp::Text(names::PlayerLevelItemName))
                ->GetByKey(lrp::Text(names::kCfgLevels));
        };
        const int32_t start = table()->GetAt(level)->GetByKey(lrp::Text(names::LevelXpStartField))->GetInt();
        const int32_t end = table()->GetAt(level)->GetByKey(lrp::Text(names::LevelXpEndField))->GetInt();
        // Counts from the level's own start. With a range of 100 to 199 and 150 points, the bar
        // shows 51 of 101. Points equal to the start give 1, so the bar is not empty at the
        // beginning of a level.
        maximum = static_cast<float>(end - start + 2);
        current = static_cast<float>(points - start + 1);
        stat = table()->GetAt(level)->GetByKey(lrp::Text(names::kLevelValue))->GetFloat();
        prevStat = table()->GetAt(prev)->GetByKey(lrp::Text(names::kLevelValue))->GetFloat();
        panel = accountLevelPanel;
        achievement = names::SlotTwoText;
    }
    RequireAlive(panel)->SetActive(true);
    // Tests for that exact level, so a higher level adds nothing. Each time the screen is shown at
    // it, the step is added again.
    if (level == kAchievementLevel)
        pp::Services()->GetOrCreateManager<AchievementReporter>()->AddProgress(lrp::Text(achievement),
                                                                               kAchievementStep);
    // Kept for Update, which hands them to StepBar on each frame.
    barCurrent = current;
    barMaximum = maximum;
    const float gain = stat - prevStat;

    if (mode)
        AddLevelRewards(level);
    else
        AddSlotRewards();
    // The first reward is chosen here because the scheduled ShowCurrentReward takes no argument
    // and reads currentReward.
    if (rewards->Count() > 0)
        currentReward = rewards->get_Item(0);

    // TogglePanel needs the panel, so the search comes first. This toggle is the first of two; the
    // second, after the last reward or after the delay when there is none, gives the panel the
    // opposite state.
    rewardsPanel = TavixEngine::GameObject::Find(lrp::Text(names::RewardsPanelName));
    TogglePanel();

    pp::SetMeshText(FindOwnPart(this, names::LevelTextName), PadLeft(ravlex::Int32ToString(level), 2));
    pp::SetMeshText(FindOwnPart(this, names::LevelStatTextName), ravlex::SingleToString(stat));
    pp::SetMeshText(FindOwnPart(this, names::StatGainTextName),
                    ravlex::StringConcat(lrp::Text(names::StatGainPrefix), ravlex::SingleToString(gain)));

    // One stat card: its item in each mode, its height on the screen, and the number and delay of
    // its effect.
    struct Row {
        const char* levelItem;
        const char* accountItem;
        float y;
        int32_t number;
        float delay;
    };
    // The heights lie 40 apart and the delays grow by 0.5, so the cards form a column and their
    // effects start one after another from the top.
    static const Row rows[] = {{names::kItemCapacity, names::kCfgBudget, 40, 2, 1.5f},
                               {names::kItemUpgradeA, names::UpgradeItemName2, 0, 3, 2.0f},
                               {names::kItemUpgradeB, names::UpgradeItemName3, -40, 4, 2.5f}};
    for (const Row& row : rows)
    {
        TavixEngine::GameObject* card = CreateStatRow(lrp::Text(mode ? row.levelItem : row.accountItem), row.y);
        pp::ComponentOf<UpgradeCard>(card)->PlayEffectDelayed(row.number, row.delay);
    }

    // Without rewards the panel is toggled after the delay. With rewards the popup chain starts
    // instead, and its last close toggles the panel.
    Invoke(lrp::Text(rewards->Count() == 0 ? names::TogglePanelMethodName : names::ShowCurrentRewardMethodName),
           kRewardsDelay);
    // Set last, so Update does not draw before the bar's values are ready.
    barRunning = true;
}

// Works out one frame of the bar from its arguments alone. If kBarSteps were 100, with current 50
// and maximum 200, 20 frames past the delay would show ceil(20 * 150 / 100) = 30 at 30/200 of the
// full width. At 33 frames it would show 50, and at 34 the 51 would pass the target, so the number
// stays at 50.
LevelResultsScreen::BarFrame LevelResultsScreen::StepBar(float frames, float delay, float current, float maximum)
{
    // The frame equal to the delay still waits. Written as a negated test, it also treats a count
    // that is not a number as waiting.
    if (!(frames > delay))
        return {true, false, 0, 0};
    // Rounded up, so the counter shows whole numbers and already leaves 0 on the first frame past
    // the delay when there is something to count.
    const float shown = std::ceil((frames - delay) * (maximum - current) / kBarSteps);
    // A bar without points to fill (no record for the level) is drawn empty: the division below is not finite.
    if (!(maximum > 0))
        return {false, true, 0, shown / maximum > current / maximum ? current : shown};
    // Past the target the exact value is shown and the bar keeps its last width, so rounding up
    // cannot carry it too far.
    if (shown / maximum > current / maximum)
        return {false, false, 0, current};
    return {false, true, shown / maximum * kBarWidth, shown};
}

void LevelResultsScreen::Update()
{
    if (!barRunning)
        return;
    // The count is in frames, not seconds, so the pace of the bar follows the frame rate.
    const BarFrame frame = StepBar(barFrames, barDelay, barCurrent, barMaximum);
    if (frame.counting)
    {
        // During the delay the counter alone moves; the bar and its text stay as they are.
        barFrames += 1;
        return;
    }
    // A frame past the target asks for no new size, so the sprite is left alone while the text is
    // still set.
    if (frame.resized)
        pp::ComponentOf<sp2dSlicedSprite>(progressBar)->ChangeSize({frame.width, kBarHeight});
    pp::SetMeshText(progressText,
                    ravlex::StringConcat({ravlex::SingleToString(frame.shown), lrp::Text(names::kPathSeparator),
                                          ravlex::SingleToString(barMaximum)}));
    barFrames += 1;
}

// Collects the items whose required rank is exactly this level, in the order of the configuration.
// These entries are added as they stand, without a copy, because nothing is written into them
// here.
void LevelResultsScreen::AddLevelRewards(int32_t level)
{
    JsonValueNode* items = ravlex::NullCheck(itemConfig);
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        JsonValueNode* entry = items->GetAt(i);
        JsonValueNode* rank = lrp::Member(entry, names::kRequiredRank);
        // An entry without a required rank is skipped, not taken as rank 0.
        if (rank == nullptr || rank->GetInt() != level)
            continue;
        // The whole text of the entry is searched, so the key excludes an item wherever it appears
        // in it, also deep inside.
        if (ravlex::StringContains(RewardPopup::TextForm(entry), lrp::Text(names::RivalsLadderKey)))
            continue;
        JsonValueNode* effects = lrp::Member(entry, names::kItemEffects);
        if (lrp::Is(effects, names::BoostKind) || lrp::Is(effects, names::UpgradeCardMode))
            rewards->Add(entry);
    }
}

// The order of the names is the order in which the popups appear; note that the fifth comes after
// the seventh.
void LevelResultsScreen::AddSlotRewards()
{
    for (const char* name : {names::SlotValueName1, names::SlotValueName2, names::SlotValueName3,
                             names::SlotValueName4, names::SlotValueName6, names::SlotValueName7,
                             names::SlotValueName5, names::SlotValueName8})
        AddSlotReward(lrp::Text(name));
}

// Adds one reward for each kind of the named slot that is first unlocked at the account's level.
// If the first row holding kind 1 is row 7, the reward comes at level 7 and at no other. One name
// can give several rewards at the same level.
void LevelResultsScreen::AddSlotReward(ravlex::String* name)
{
    for (int32_t kind = 0; kind < kSlotKinds; ++kind)
    {
        if (FindSlotRow(name, kind) != accountLevelIndex)
            continue;
        // Copied before the kind is written: without the copy, two kinds of one name would share
        // an entry and both show the later kind, and the loaded configuration would change too.
        JsonValueNode* entry = lrp::CopyOf(FindItemEntry(name));
        // A bare node (no entry of the name) takes no member, and its empty text makes it no reward.
        entry->SetByKey(lrp::Text(names::EntryKindKey), JsonValueNode::FromText(ravlex::Int32ToString(kind)));
        // Text shorter than 3 characters, such as an empty object's two braces, holds nothing to
        // show.
        if (RewardPopup::TextForm(entry)->Length() >= 3)
            rewards->Add(entry);
    }
}

// Answers the index of the first row that unlocks the kind, and that index is the level.
// kNoSlotRow has to stay outside the range of levels, because AddSlotReward compares the result
// directly with one.
int32_t LevelResultsScreen::FindSlotRow(ravlex::String* name, int32_t kind)
{
    JsonValueNode* rows = lrp::Member(lrp::Member(ravlex::NullCheck(itemConfig), names::SlotValueTableKey),
                                      names::SlotValueLevelsKey);
    // A configuration without the slot table unlocks nothing, so no slot reward is added.
    if (rows == nullptr)
        return kNoSlotRow;
    for (int32_t i = 0; i < rows->Count(); ++i)
    {
        JsonValueNode* cell = lrp::Member(rows->GetAt(i), ravlex::StringToUtf8(name).c_str());
        // A cell with at most two characters of text is missing or empty, so this row says nothing
        // about the slot.
        if (RewardPopup::TextForm(cell)->Length() <= 2)
            continue;
        // The number in the variant's name is only its place in the cell. What decides is the kind
        // stored inside it, so variant 0 may well unlock kind 2.
        for (int32_t j = 0; j < kSlotKinds; ++j)
        {
            const std::string variant = std::string(names::SlotValueKindPrefix) + std::to_string(j);
            // A variant the row does not hold is none: read as 0 it would unlock kind 0 where no row says so.
            JsonValueNode* unlocked = lrp::Member(lrp::Member(cell, variant.c_str()), names::EntryKindKey);
            if (JsonValueNode::Exists(unlocked) && unlocked->GetInt() == kind)
                return i;
        }
    }
    return kNoSlotRow;
}

// Goes through the whole list without stopping, so of several entries with the same name the last
// one counts. The answer is not null: without a match it is a bare node, which AddSlotReward then
// leaves out.
JsonValueNode* LevelResultsScreen::FindItemEntry(ravlex::String* name)
{
    JsonValueNode* items = ravlex::NullCheck(itemConfig);
    JsonValueNode* found = nullptr;
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        JsonValueNode* entry = items->GetAt(i);
        if (ravlex::StringEquals(JsonValueNode::ToText(lrp::Member(entry, names::ItemEntryNameField)), name))
            found = entry;
    }
    return found != nullptr ? found : ravlex::New<JsonValueNode>();
}

// Shows or hides the panel and plays the sound each time, also for the call made while the screen
// is being built. rewardsPanel must have been found before.
void LevelResultsScreen::TogglePanel()
{
    RequireAlive(rewardsPanel)->SetActive(!panelToggle);
    panelToggle = !panelToggle;
    PlayToggleSound();
}

void LevelResultsScreen::PlayToggleSound()
{
    PlayAtSelf(names::PanelToggleSoundName);
}

void LevelResultsScreen::PlayExtraSound()
{
    PlayAtSelf(names::ResultsExtraSoundName);
}

// Finds the clip by name and plays it at the screen's own transform, not looped, with both
// trailing values at 1.
void LevelResultsScreen::PlayAtSelf(const char* sound)
{
    SoundPlayer* player = pp::Services()->GetSoundPlayer();
    player->PlayClipAt(player->FindClip(lrp::Text(sound)), AsClass<TavixEngine::Transform>(GetTransform()), false,
                       1.0f, 1.0f);
}

// Called by the delayed invoke for the first reward and directly by OnRewardClosed for the later
// ones; currentReward has to be set before either.
void LevelResultsScreen::ShowCurrentReward()
{
    pp::ComponentOf<RewardPopup>(rewardPopupObject)->Show(currentReward);
}

void LevelResultsScreen::RewardClosedOnEvent(ravlex::Object* target)
{
    auto* screen = static_cast<LevelResultsScreen*>(target);
    // The event may come when the screen is already destroyed, and no further popup may be opened
    // then.
    if (TavixEngine::Alive(screen))
        screen->OnRewardClosed();
}

// Drives the popup chain, one step for each close. With 3 rewards, the first close shows index 1,
// the second index 2, and the third toggles the rewards panel.
void LevelResultsScreen::OnRewardClosed()
{
    // Raised before it is used: the number of closed popups is also the index of the next reward.
    shownRewards += 1;
    if (shownRewards == rewards->Count())
    {
        TogglePanel();
        return;
    }
    // Past the last (a close heard again after the panel showed) there is no reward to show.
    if (shownRewards > rewards->Count())
        return;
    currentReward = rewards->get_Item(shownRewards);
    ShowCurrentReward();
}

// A rank rise after a fight leads to the results scene, every other case to the scene after the
// rank results. levelMode is set in Start, so this works before the profile has come.
void LevelResultsScreen::Continue()
{
    TavixEngine::Application::LoadLevelByName(
        lrp::Text(levelMode ? names::ResultsSceneName : names::RankResultsNextScene));
    PlayAtSelf(names::ClickSoundName);
}

void LevelResultsScreen::OnDestroy()
{
    // A scene load forgets the name before the screen goes, and removing from a forgotten name raises.
    ravlex::String* event = lrp::Text(names::RewardPopupClosedEvent);
    // Built from the same target and method as in Start, since the callback itself is not kept.
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, EventCallback::Create(this, &LevelResultsScreen::RewardClosedOnEvent));
}

// The event is begun, given its two properties and then sent, each step under the same event type;
// a property set after the send would miss it. The second property tells whether the level came
// from the account's profile or from the preferences.
void LevelResultsScreen::SendLevelEvent(int32_t level, bool fromProfile)
{
    AnalyticsEvents* analytics = pp::Services()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::MenuChoice);
    analytics->SetProperty(AnalyticsEventType::MenuChoice, lrp::Text(names::LevelEventLevelKey),
                           ravlex::BoxValue<int32_t>(level));
    analytics->SetProperty(AnalyticsEventType::MenuChoice, lrp::Text(names::LevelEventSourceKey),
                           ravlex::BoxValue(fromProfile));
    analytics->SendEvent(AnalyticsEventType::MenuChoice);
}

// The card is created at the camera's depth plus kStatRowDepth. Its place across the screen comes
// from the anchor's offset, which is why it starts at 0, 0.
TavixEngine::GameObject* LevelResultsScreen::CreateStatRow(ravlex::String* item, float y)
{
    TavixEngine::GameObject* ui = RequireAlive(TavixEngine::GameObject::Find(lrp::Text(names::UiCameraName)));
    const float z = lrp::TransformOf(ui)->GetPosition().z;
    TavixEngine::GameObject* row = lrp::InstantiateAt(statRowPrefab, {0, 0, z + kStatRowDepth});
    auto* anchor = pp::ComponentOf<sp2dCameraAnchor>(row);
    // The anchor measures from the interface camera, so it needs that camera as well as the
    // offset.
    anchor->toolkitCamera = pp::ComponentOf<sp2dCamera>(ui);
    anchor->offset = {kStatRowX, y};
    auto* card = pp::ComponentOf<UpgradeCard>(row);
    // In level mode no profile has been loaded, so the card is set up without one. levelMode and
    // profile must both be settled before a row is made.
    if (levelMode)
        card->SetupWithoutProfile(item, false, true);
    else
        card->Setup(item, false, false, profile);
    lrp::TransformOf(row)->AssignParent(lrp::TransformOf(ui));
    return row;
}

ravlex::String* LevelResultsScreen::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::LevelResultsScreen, "Assembly-CSharp.dll", "TavixGame", "LevelResultsScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(statRowPrefab, rewardPopupObject, rewardsPanel, buildOverlayPrefab, levelUpPanel, accountLevelPanel,
                  progressBar, progressText, panelToggle, prefs, profile, levelsConfig, itemCatalog, itemConfig,
                  accountLevelIndex, levelMode, barCurrent, barMaximum, barRunning, rewards, currentReward,
                  shownRewards, barDelay, barFrames);
    // ShowProgress starts TogglePanel and ShowCurrentReward through Invoke by their names;
    // renaming either means changing the matching name constant too.
    RAVLEX_METHODS(Start, Update, ShowProgress, OnProfileLoaded, TogglePanel, PlayToggleSound, PlayExtraSound,
                   ShowCurrentReward, OnRewardClosed, Continue, OnDestroy, SendLevelEvent, CreateStatRow,
                   AddLevelRewards, AddSlotRewards, AddSlotReward, FindSlotRow, FindItemEntry, PadLeft,
                   ProfileLoadedOnCallback, RewardClosedOnEvent);
}
