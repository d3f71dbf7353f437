// The level results screen and its reward popup on a code-built scene in the player loop: level mode over a rank
// table of the test's own, account mode over a profile answered through the recording transport, the three stat
// cards, the bar's frames, the rewards' filters in both modes, the popups' timeline and the way on.
#include "tests/menus/UpgradeFixture.h"

#include "game/menus/LevelResultsScreen.h"
#include "game/menus/RewardPopup.h"
#include "game/services/AchievementReporter.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace level_results_tests {

using game::LevelResultsScreen;
using game::RewardPopup;
using namespace upgrade_test;
namespace names = game::names;
using account_flow_test::g_loads;
using account_flow_test::g_sent;

// The rank table: needs and values that grow unevenly, so a wrong record or a wrong previous one shows.
inline int Needed(int rank) { return 120 + 40 * rank * rank; }
// The squares make neighbouring gains differ: ranks 1 and 2 have the values 4 and 7, a gain of 3,
// while ranks 4 and 5 have 19 and 28, a gain of 9. A gain taken from the wrong pair of records
// therefore gives another number.
inline int RankValue(int rank) { return rank * rank + 3; }
// Valid ranks are 0 to 7. The tests with rewards use ranks up to 6, and the bar test without a
// record uses the last one, 7, against a shorter table.
constexpr int kRanks = 8;

// A level-mode reward candidate: its key, item name, effects, required rank and whether its text holds the
// ladder's key.
struct Candidate {
    std::string key;
    std::string item;
    std::string effects;
    int rank;
    // Defaults to false so that the rows in Candidates() can leave it out; a row that sets it gets
    // an extra "mode" member in the document.
    bool ladder = false;
};
// The order here is the order in the items document and so the order expected of the screen. Rank
// 2 holds five rows, of which three qualify: the ladder row and the "grant_coins" row are there to
// be filtered out. Rank 3 has none, which the test without rewards relies on.
inline std::vector<Candidate> Candidates()
{
    return {
        {"reward_gear_c", names::GearItemC, names::UpgradeCardMode, 2},
        {"reward_boost_a", names::BoostItemA, names::BoostKind, 1},
        {"reward_ladder", names::BoostItemC, names::BoostKind, 2, true},
        {"reward_ability", names::AbilityBoostItem, names::BoostKind, 2},
        {"reward_coins", names::BoostItemB, "grant_coins", 2},
        {"reward_boost_d", names::BoostItemD, names::UpgradeCardMode, 2},
        {"reward_gear_b", names::GearItemB, names::UpgradeCardMode, 5},
    };
}
// The title goes into the display name field and the label into the locked text field. The popup
// shows them the other way round from what their names suggest: the label in its title text and
// the title in its description, so the different endings reveal a swap.
inline std::string TitleText(const std::string& key) { return key + " title"; }
inline std::string LabelText(const std::string& key) { return key + " label"; }

// The account levels of the profile item: level i spans [10 i^2, 10 (i + 1)^2 - 1] and has the value i^2 + 2.
inline int XpStart(int level) { return 10 * level * level; }
// The end is inclusive and one below the next level's start: level 2 spans 40 to 89 and level 3
// starts at 90, so the ranges have no gap and no overlap.
inline int XpEnd(int level) { return 10 * (level + 1) * (level + 1) - 1; }
inline int LevelValue(int level) { return level * level + 2; }
// Levels 0 to 6. Each level used in Unlocks() must stay below this, since LevelResultsItems()
// writes a row per level and would silently drop an unlock beyond the last one.
constexpr int kAccountLevels = 7;

// Where a slot value's kind unlocks: the row of the slot-value table that lists it.
struct Unlock {
    // The name is the slot value's, the kind is 0, 1 or 2, and the level is the index of the table
    // row that lists the pair.
    std::string name;
    int kind;
    int level;
};
// Level 2 is the crowded one: it has a slot value with two kinds, one with a doubled entry, one
// without an entry (slot value 8) and one the screen's order leaves out (slot value 9). Slot value
// 1 spreads its three kinds over levels 2, 3 and 4, so a search that ignores the kind finds the
// wrong row.
inline std::vector<Unlock> Unlocks()
{
    return {
        {names::SlotValueName1, 2, 2}, {names::SlotValueName1, 0, 3}, {names::SlotValueName1, 1, 4},
        {names::SlotValueName5, 0, 2}, {names::SlotValueName6, 1, 2}, {names::SlotValueName7, 0, 2},
        {names::SlotValueName7, 2, 2}, {names::SlotValueName2, 1, 3}, {names::SlotValueName8, 0, 2},
        {names::SlotValueName9, 0, 2}, {names::SlotValueName3, 0, 5},
    };
}
// The slot values with an item entry (slot value 8 has none); slot value 6 has two, the second its reward.
inline std::vector<std::string> SlotEntries()
{
    return {names::SlotValueName1, names::SlotValueName2, names::SlotValueName3, names::SlotValueName5,
            names::SlotValueName6, names::SlotValueName7, names::SlotValueName9};
}
// Takes the last character of the slot value's name, so the names must be non-empty and differ in
// that character for the rewards to be told apart.
inline std::string SlotReward(const std::string& slot) { return "slot_reward_" + slot.substr(slot.size() - 1); }
inline std::string SlotTitle(const std::string& slot) { return slot + " title"; }

// Shared by the whole test program, so a test has to set it to 0 before it counts.
inline int g_closes = 0;
// A free function because the handler is created with a null target and a plain function pointer;
// it cannot reach the fixture and so counts in a global.
inline void CountClose(ravlex::Object*) { ++g_closes; }
// A sent request's path: the recorded line's first word.
inline std::string PathOf(const std::string& line) { return line.substr(0, line.find(' ')); }

// Adds the quotes and escapes nothing, so the text must not hold quotes or backslashes.
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
// The value is inserted as it stands: texts must be passed through Quoted(), while numbers,
// objects and arrays go in directly.
inline std::string Member(const std::string& key, const std::string& json) { return Quoted(key) + ":" + json; }

// Extends the base items document with everything the two modes read: the level-mode candidates,
// the account levels, the slot-value table and the slot values' entries. The text is put together
// by hand, so each added member starts with a comma and the braces must balance.
inline std::string LevelResultsItems()
{
    std::string text = ItemsDocument();
    // Drops the closing brace of the base document so that members can be appended; the return
    // statement puts it back. The base object must not be empty, or the first comma would stand
    // right after the opening brace.
    text.pop_back();
    for (const Candidate& c : Candidates())
        text += "," + Member(c.key, "{" + Member(names::ItemNameField, Quoted(c.item)) + "," +
                                        Member(names::kItemEffects, Quoted(c.effects)) + "," +
                                        Member(names::kRequiredRank, std::to_string(c.rank)) + "," +
                                        Member(names::ItemLockedTextField, Quoted(LabelText(c.key))) + "," +
                                        Member(names::ItemDisplayNameField, Quoted(TitleText(c.key))) +
                                        (c.ladder ? "," + Member("mode", Quoted(names::RivalsLadderKey)) : "") + "}");
    std::string levels;
    for (int i = 0; i < kAccountLevels; ++i)
        levels += std::string(i ? "," : "") + "{" + Member(names::LevelXpStartField, std::to_string(XpStart(i))) + "," +
                  Member(names::LevelXpEndField, std::to_string(XpEnd(i))) + "," +
                  Member(names::kLevelValue, std::to_string(LevelValue(i))) + "}";
    // The position in the array is the level number, so the loop above must write the levels in
    // ascending order and without gaps.
    text += "," + Member(names::kItemEnergy, "{" + Member(names::kCfgLevels, "[" + levels + "]") + "}");
    // One row per account level; a row's cell of a slot value lists the kinds it unlocks there.
    std::string rows;
    // A level without unlocks still writes an empty object. Without it the later rows would move
    // down and each unlock would seem to come at a lower level.
    for (int level = 0; level < kAccountLevels; ++level)
    {
        // Collects the kinds of one slot value into one cell. At level 2 slot value 7 gets kinds 0
        // and 2 in the same cell, where two members with the same name would clash.
        std::map<std::string, std::vector<int>> cells;
        for (const Unlock& u : Unlocks())
            if (u.level == level)
                cells[u.name].push_back(u.kind);
        std::string row;
        for (const auto& [name, kinds] : cells)
        {
            // The number after the prefix is the position in the cell, not the kind. Slot value 7
            // at level 2 has positions 0 and 1 for kinds 0 and 2, so code that took the kind from
            // the key would read 1 instead of 2.
            std::string cell;
            for (size_t j = 0; j < kinds.size(); ++j)
                cell += std::string(j ? "," : "") +
                        Member(names::SlotValueKindPrefix + std::to_string(j),
                               "{" + Member(names::EntryKindKey, std::to_string(kinds[j])) + "}");
            row += std::string(row.empty() ? "" : ",") + Member(name, "{" + cell + "}");
        }
        rows += std::string(level ? "," : "") + "{" + row + "}";
    }
    text += "," + Member(names::SlotValueTableKey, "{" + Member(names::SlotValueLevelsKey, "[" + rows + "]") + "}");
    // Numbers the entry keys across all slot values, so the two entries of slot value 6 get
    // different keys and both stay in the document.
    int n = 0;
    for (const std::string& slot : SlotEntries())
    {
        // Both copies have the same entry name and reward and differ in the display name: the
        // first says "old six". The title on the reward thus tells which of the two entries was
        // taken.
        const bool twice = slot == names::SlotValueName6;
        for (int copy = 0; copy < (twice ? 2 : 1); ++copy)
            text += "," + Member("slot_entry_" + std::to_string(n++),
                                 "{" + Member(names::ItemEntryNameField, Quoted(slot)) + "," +
                                     Member(names::ItemNameField, Quoted(SlotReward(slot))) + "," +
                                     Member(names::ItemLockedTextField, Quoted(slot + " label")) + "," +
                                     Member(names::ItemDisplayNameField,
                                            Quoted(twice && copy == 0 ? "old six" : SlotTitle(slot))) +
                                     "}");
    }
    return text + "}";
}

// A reward as the tests compare it: the item name and the kind member's text.
struct RewardSeen {
    std::string item;
    std::string kind;
    // Lets whole vectors of rewards be compared, which checks order, count, item and kind in one
    // expectation.
    bool operator==(const RewardSeen&) const = default;
};
// Gives the test library a readable form, item#kind, for its failure messages.
inline std::ostream& operator<<(std::ostream& out, const RewardSeen& s) { return out << s.item << "#" << s.kind; }

// Level mode's rule over the candidates: the document's order, the rank, not the ladder's, a gear or unlock.
inline std::vector<std::string> ExpectedLevelRewards(int rank)
{
    // Works from the same Candidates() rows that the document is written from, so a new row
    // changes the document and the expectation together. For rank 2 it gives the items of
    // reward_gear_c, reward_ability and reward_boost_d, in that order.
    std::vector<std::string> items;
    for (const Candidate& c : Candidates())
        if (c.rank == rank && !c.ladder && (c.effects == names::BoostKind || c.effects == names::UpgradeCardMode))
            items.push_back(c.item);
    return items;
}
// Account mode's rule: the slot values in the screen's order, each kind whose first listing row is the level,
// when the slot value has an entry.
inline std::vector<RewardSeen> ExpectedSlotRewards(int level)
{
    // For level 2 this gives slot value 1 with kind 2, slot value 6 with kind 1, slot value 7 with
    // kinds 0 and 2, and slot value 5 with kind 0. Slot value 8 falls out for want of an entry,
    // and slot value 9 because the order below does not hold it.
    std::vector<RewardSeen> shown;
    for (const char* slot : {names::SlotValueName1, names::SlotValueName2, names::SlotValueName3,
                             names::SlotValueName4, names::SlotValueName6, names::SlotValueName7,
                             names::SlotValueName5, names::SlotValueName8})
        for (int kind = 0; kind < 3; ++kind)
        {
            // Starts above every level in use, so a pair that no row lists keeps 99 and can't
            // match the level asked for.
            int row = 99;
            for (const Unlock& u : Unlocks())
                if (u.name == slot && u.kind == kind && u.level < row)
                    row = u.level;
            // Entries are checked by name alone; a doubled one, as for slot value 6, still yields
            // one reward per kind.
            bool entry = false;
            for (const std::string& e : SlotEntries())
                entry = entry || e == slot;
            if (row == level && entry)
                shown.push_back({SlotReward(slot), std::to_string(kind)});
        }
    return shown;
}

// Builds on the upgrade card fixture and adds the documents, sounds, account and popup sprites the
// results screen needs. A test calls Scene() or AccountScene(), reads the screen through the
// helpers and, when it loops over cases, calls Clean() before the next scene. The pointers below
// belong to the latest scene and are stale after Clean().
class LevelResultsTest : public UpgradeCardTest
{
protected:
    void SetUp() override
    {
        // Must come first: the stores, the profile and the resources used below are the base
        // fixture's.
        UpgradeCardTest::SetUp();
        std::string ranks = "[";
        for (int rank = 0; rank < kRanks; ++rank)
            ranks += std::string(rank ? "," : "") + "{" + Member(names::kRankPointsNeeded, std::to_string(Needed(rank))) +
                     "," + Member(names::kRankValue, std::to_string(RankValue(rank))) + "}";
        ranks += "]";
        // Has to be set before UseItems(), which hands this text to the configuration store, the
        // preferences and the catalogue.
        rankTable = ranks;
        UseItems(LevelResultsItems());
        for (const char* sound : {names::ResultsOpenSoundName, names::PanelToggleSoundName,
                                  names::ResultsExtraSoundName, names::RewardPopupSoundName})
            Store(std::string(names::SoundPathPrefix) + sound, // Ten seconds long, so each play's sound object stays to be counted.
                  Wrap<TavixEngine::AudioClip>(NewClip(sound, 441000)));
        // Puts the base fixture's profile into the session store under the account key, so that
        // the session has an account before any screen starts.
        auto* account = ravlex::New<game::UserAccountData>();
        account->profile = g_profile;
        Sessions()->SetValue(T(names::kAccountStoreKey), account);
        std::vector<game::sp2dSpriteRecord*> records;
        // All sprites are the same square because the tests compare the icon by its index in the
        // collection and not by its shape.
        for (const std::string& name : PopupSprites())
            records.push_back(Quad({.name = name.c_str(), .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4}));
        popupIcons = NewCollection(records);
    }
    // The items document and the test's rank table for the store, the progress and the catalogue: the stored rank
    // takes only the table's indexes.
    void UseItems(const std::string& items)
    {
        // The documents go in first and the rank table replaces the one listed for that path. The
        // catalogue is loaded last because it is given the preferences loaded just before it.
        UseDocuments(items);
        ListRanks(rankTable);
        Prefs()->Load(T(DefaultPrefs().c_str()), T(rankTable.c_str()));
        Catalog()->Load(T(items.c_str()), T(rankTable.c_str()), Prefs());
    }
    // The rank table the configuration store gives.
    void ListRanks(const std::string& ranks)
    {
        // Replaces the table in the configuration store alone. The preferences and the catalogue
        // keep the table they were loaded with, which is how a test gets a stored rank that the
        // listed table doesn't reach.
        const std::string rankPath = std::string(names::kConfigFolder) + "/" + names::kConfigRankTable;
        std::string lowered = rankPath;
        // The cast matters: tolower() is undefined for a negative char value.
        for (char& ch : lowered)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Containers are keyed by the lowered path. The old entry is removed before the new one is
        // listed, so a second call replaces the table and doesn't leave two under one path.
        resources->m_Container.erase(lowered);
        ListText(rankPath, ranks);
    }
    // The popup's collection: a first sprite of its own, the empty text's, then the table's sprites in another order.
    static std::vector<std::string> PopupSprites()
    {
        // Index 0 is what a new popup's icon starts with and no item maps to "first", so an icon
        // that was never set shows up as a wrong index. The order differs from the icon table's,
        // so an index taken from the table's position fails too.
        return {"first",
                "",
                names::SlotValueSprite6,
                names::GearCSpriteName,
                names::ShopItemDSprite,
                names::SlotValueSprite1,
                names::AbilityBoostSprite,
                names::GearBSpriteName,
                names::ShopItemASprite,
                names::ShopItemBSprite,
                names::ShopItemCSprite,
                names::SlotValueSprite2,
                names::SlotValueSprite3,
                names::SlotValueSprite4,
                names::SlotValueSprite5,
                names::SlotValueSprite7,
                names::SlotValueSprite8,
                names::SlotValueSprite9};
    }
    // Gives -1 for a sprite that isn't in the list, so a misspelt name in a test doesn't pass as
    // index 0.
    static int32_t PopupIndex(const std::string& sprite)
    {
        const std::vector<std::string> all = PopupSprites();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == sprite)
                return static_cast<int32_t>(i);
        return -1;
    }

    // The popup object: its icon, texts and three marks, switched off until a reward shows.
    RewardPopup* NewPopup(TavixEngine::GameObject* parent)
    {
        // Replaces the fixture's popup and popupObject; an earlier popup stays in the scene, but
        // the tests no longer reach it through these members.
        popupObject = ScriptObject(names::RewardPopupName, parent, false);
        popup = AddScriptOf<RewardPopup>(popupObject);
        game::sp2dSprite* sprite = NewSprite(popupIcons, 0, names::RewardIconName);
        popup->iconSprite = static_cast<TavixEngine::GameObject*>(sprite->GetGameObject());
        // The sprite is created on an object of its own, so it has to be moved under the popup to
        // be switched on and off with it.
        TransformOf(popup->iconSprite)->SetParent(TransformOf(popupObject), true);
        popup->titleText = TextChild(names::RewardTitleName, popupObject);
        popup->descriptionText = TextChild(names::RewardDescriptionName, popupObject);
        // The marks start off, so one that is on afterwards was switched on by Show().
        popup->variantMark0 = ScriptObject("Mark0", popupObject, false);
        popup->variantMark1 = ScriptObject("Mark1", popupObject, false);
        popup->variantMark2 = ScriptObject("Mark2", popupObject, false);
        return popup;
    }

    // The scene: the camera object at depth 7 with its toolkit camera, the two panels, the texts, the bar and its
    // text, the rewards panel, the popup and the card prefab; the screen starts on the next frame with the flag as
    // given (none: no key in the session store).
    LevelResultsScreen* Scene(const char* flag, int rank = 0, int points = 0, const std::string& shownRanks = "")
    {
        SetPrefInt(names::kPrefRank, rank);
        SetPrefInt(names::kPrefRankPoints, points);
        // Comes after the preferences are set: the rank is stored against the full table, and the
        // screen then finds the shorter one in the configuration store.
        if (!shownRanks.empty())
            ListRanks(shownRanks);
        // A flag set earlier would turn the "none" case into one of the other two, so the key is
        // removed before it is optionally set again.
        Sessions()->Remove(T(names::kFlowRankUp));
        if (std::string(flag) != "none")
            Sessions()->SetValue(T(names::kFlowRankUp), ravlex::BoxValue(std::string(flag) == "true"));
        camera = ScriptObject(names::UiCameraName);
        // The depth of 7 is checked again in the card test, where each card must stand 10 behind
        // it, at 17.
        TransformOf(camera)->SetPosition({3, 4, 7});
        uiCamera = AddScriptOf<game::sp2dCamera>(camera);
        uiCamera->set_enabled(false);
        levelPanel = ScriptObject(names::LevelUpPanelName, camera, false);
        accountPanel = ScriptObject(names::AccountLevelPanelName, camera, false);
        for (const char* text : {names::LevelTextName, names::LevelStatTextName, names::StatGainTextName})
            TextChild(text, camera);
        // Created inactive so that the sprite script gets its collection, index and size before it
        // wakes; it is switched on once they are set.
        TavixEngine::GameObject* barObject = ScriptObject(names::ResultsBarName, camera, false);
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshFilter);
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshRenderer);
        bar = AddScriptOf<game::sp2dSlicedSprite>(barObject);
        bar->sourceCollection = icons;
        bar->spriteIndex = 0;
        // The width of 7 marks a bar that was never resized, as the bar test expects for 0 points.
        // The height of 10 must survive every resize.
        bar->panelSize = {7, 10};
        barObject->SetActive(true);
        barText = TextChild(names::ResultsBarTextName, camera);
        rewardsPanel = ScriptObject(names::RewardsPanelName, camera);
        continueButton = ScriptObject(names::ResultsContinueName, camera);
        NewPopup(camera);
        NewCard();
        cardPrefab = cardObject;
        // The anchor has to be on the prefab, since the card test reads its camera and offset from
        // the copies.
        AddScriptOf<game::sp2dCameraAnchor>(cardPrefab);
        overlayPrefab = ScriptObject("BuildOverlay");
        // Switched off before the screen script is added, so the script can't start until the
        // references below are set.
        camera->SetActive(false);
        screen = AddScriptOf<LevelResultsScreen>(camera);
        screen->statRowPrefab = cardPrefab;
        screen->rewardPopupObject = popupObject;
        screen->buildOverlayPrefab = overlayPrefab;
        screen->levelUpPanel = levelPanel;
        screen->accountLevelPanel = accountPanel;
        screen->progressBar = barObject;
        screen->progressText = barText;
        camera->SetActive(true);
        // The index that the next RunFrame() fills in frameTimes. It must be read before that
        // call, because the delays are measured from the screen's first frame.
        startFrame = frameTimes.size();
        RunFrame();
        return screen;
    }
    // Account mode's scene with its profile request answered.
    LevelResultsScreen* AccountScene(int level, int experience)
    {
        Scene("false");
        EXPECT_FALSE(g_sent.empty());
        EXPECT_EQ(PathOf(g_sent.back()), names::kPathLoadProfile);
        Reply(static_cast<int32_t>(g_sent.size()) - 1, 1,
              "{\"error\":false,\"data\":{\"level1\":" + std::to_string(level) +
                  ",\"level2\":1,\"level3\":2,\"level4\":3,\"value5\":0,\"value6\":0,\"value7\":" +
                  std::to_string(experience) + ",\"value8\":0,\"entries\":[],\"timed_items\":[]}}");
        return screen;
    }
    std::string CameraText(const char* name) { return TextOf(Part(camera, name)); }
    // Walks the camera's direct children and keeps those with a card script. They come in child
    // order, which the card test matches against its rows by index. The prefab isn't among them,
    // as it doesn't stand under the camera.
    std::vector<TavixEngine::GameObject*> Cards()
    {
        std::vector<TavixEngine::GameObject*> cards;
        TavixEngine::Transform* transform = TransformOf(camera);
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        {
            auto* child = static_cast<TavixEngine::GameObject*>(transform->GetChild(i)->GetGameObject());
            if (child->GetComponent(game::TypeOf<UpgradeCard>()) != nullptr)
                cards.push_back(child);
        }
        return cards;
    }
    // Reads the screen's list in its own order. A reward without a kind member gives an empty kind
    // here, whereas the popup treats it as kind 0.
    std::vector<RewardSeen> Rewards()
    {
        std::vector<RewardSeen> shown;
        for (int32_t i = 0; i < screen->rewards->Count(); ++i)
        {
            game::JsonValueNode* reward = screen->rewards->get_Item(i);
            ravlex::String* kind = game::JsonValueNode::ToText(reward->GetByKey(T(names::EntryKindKey)));
            shown.push_back({ravlex::StringToUtf8(game::JsonValueNode::ToText(reward->GetByKey(T(names::ItemNameField)))),
                             kind != nullptr ? ravlex::StringToUtf8(kind) : ""});
        }
        return shown;
    }
    // For level mode, where the candidates carry no kind and the expectation is a plain list of
    // items.
    std::vector<std::string> RewardItems()
    {
        std::vector<std::string> items;
        for (const RewardSeen& s : Rewards())
            items.push_back(s.item);
        return items;
    }
    // The one level event sent.
    static const loadout_test::Send* LevelEvent()
    {
        const loadout_test::Send* found = nullptr;
        int count = 0;
        for (const loadout_test::Send& send : loadout_test::g_sends)
            if (send.name == names::AnalyticsEventTypeMenuChoice)
            {
                found = &send;
                ++count;
            }
        return count == 1 ? found : nullptr;
    }
    // The game time since the screen's start frame.
    double SinceStart(size_t frame) { return frameTimes[frame] - frameTimes[startFrame]; }
    // Nobody is signed in during the tests, so an attempt to report an achievement is seen by the
    // log line it leaves.
    int Achievements(const LogCapture& log) { return log.Count(names::kLogCannotReportNotSignedIn); }
    // Destroying the camera object takes the panels, texts, popup and cards below it along. The
    // card prefab stands outside it and goes separately. The frame afterwards lets the engine
    // finish before the next scene is built with the same names.
    void Clean()
    {
        TavixEngine::Object::DestroyImmediate(camera, false);
        TavixEngine::Object::DestroyImmediate(cardPrefab, false);
        RunFrame();
    }

    std::string rankTable;
    game::sp2dSpriteCollectionData* popupIcons = nullptr;
    TavixEngine::GameObject* popupObject = nullptr;
    RewardPopup* popup = nullptr;
    TavixEngine::GameObject* camera = nullptr;
    game::sp2dCamera* uiCamera = nullptr;
    TavixEngine::GameObject* levelPanel = nullptr;
    TavixEngine::GameObject* accountPanel = nullptr;
    game::sp2dSlicedSprite* bar = nullptr;
    TavixEngine::GameObject* barText = nullptr;
    TavixEngine::GameObject* rewardsPanel = nullptr;
    TavixEngine::GameObject* continueButton = nullptr;
    TavixEngine::GameObject* cardPrefab = nullptr;
    TavixEngine::GameObject* overlayPrefab = nullptr;
    LevelResultsScreen* screen = nullptr;
    size_t startFrame = 0;
};

// Formats with the runtime's own conversion, so the expected bar texts have the same form as the
// screen's.
inline std::string FloatText(float value)
{
    return ravlex::StringToUtf8(ravlex::SingleToString(value));
}

TEST_F(LevelResultsTest, LevelModeShowsTheRanksRecordItsGainTheRewardsAndSendsItsEvent)
{
    // Rank 0 has no rank before it, rank 1 is the first with one, rank 2 has the most candidates
    // and the achievement, and rank 5 has a single reward and a wide gain.
    const int ranks[] = {0, 1, 2, 5};
    for (int rank : ranks)
    {
        SCOPED_TRACE(rank);
        LogCapture log;
        // The logs of events and sends outlive a scene; without clearing, the second rank would
        // find two level events and LevelEvent() would return null.
        account_flow_test::g_events.clear();
        loadout_test::g_sends.clear();
        const int points = 17 + rank;
        Scene("true", rank, points);
        // Rank 0 is compared with itself, so its gain is 0. For rank 5 the gain is 28 - 19 = 9.
        const int prev = rank < 1 ? 0 : rank - 1;
        EXPECT_FLOAT_EQ(screen->barMaximum, static_cast<float>(Needed(rank)));
        EXPECT_FLOAT_EQ(screen->barCurrent, static_cast<float>(points));
        EXPECT_EQ(CameraText(names::LevelTextName), Padded(std::to_string(rank), 2));
        EXPECT_EQ(CameraText(names::LevelStatTextName), std::to_string(RankValue(rank)));
        EXPECT_EQ(CameraText(names::StatGainTextName),
                  std::string(names::StatGainPrefix) + std::to_string(RankValue(rank) - RankValue(prev)));
        EXPECT_TRUE(levelPanel->get_activeSelf());
        EXPECT_FALSE(accountPanel->get_activeSelf());
        EXPECT_EQ(Achievements(log), rank == 2 ? 1 : 0);
        EXPECT_EQ(RewardItems(), ExpectedLevelRewards(rank));
        // The screen takes the flag out of the session once read, so a later visit doesn't repeat
        // level mode.
        EXPECT_FALSE(Sessions()->Contains(T(names::kFlowRankUp)));
        EXPECT_TRUE(g_sent.empty() || PathOf(g_sent.back()) != names::kPathLoadProfile) << "no profile asked for";
        // Event 9 with the rank as an integer and false.
        const loadout_test::Send* found = LevelEvent();
        ASSERT_NE(found, nullptr);
        const loadout_test::Send& sent = *found;
        // Guards the reads from the end of the list. The event may carry other fields in front, so
        // just the last two are fixed.
        ASSERT_GE(sent.fields.size(), 2u);
        EXPECT_EQ(sent.fields[sent.fields.size() - 2],
                  (std::pair<std::string, std::string>{names::LevelEventLevelKey, std::to_string(rank)}));
        EXPECT_EQ(sent.fields.back(), (std::pair<std::string, std::string>{names::LevelEventSourceKey, "false"}));
        Clean();
    }
}

TEST_F(LevelResultsTest, TheStatCardsStandAtTheirAnchorsAndRevealTheirNumberedEffectsAtTheirDelays)
{
    struct Row {
        const char* levelItem;
        const char* accountItem;
        float y;
        int number;
        double delay;
    };
    const Row rows[] = {{names::kItemCapacity, names::kCfgBudget, 40, 2, 1.5},
                        {names::kItemUpgradeA, names::UpgradeItemName2, 0, 3, 2.0},
                        {names::kItemUpgradeB, names::kItemStrike, -40, 4, 2.5}};
    // Both modes place the cards alike but differ in the items, in who owns them and in whether a
    // profile is passed on: level mode gives the cards null.
    for (const bool level : {true, false})
    {
        SCOPED_TRACE(level ? "level mode" : "account mode");
        if (level)
            Scene("true", 3, 40);
        else
            AccountScene(3, 95);
        // The test relies on the cards being created in the order of the rows, from top (40) to
        // bottom (-40).
        const std::vector<TavixEngine::GameObject*> cards = Cards();
        ASSERT_EQ(cards.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            auto* card = ScriptOf<UpgradeCard>(cards[i]);
            EXPECT_EQ(ravlex::StringToUtf8(card->itemName), level ? rows[i].levelItem : rows[i].accountItem);
            EXPECT_EQ(card->ownItem, level);
            EXPECT_FALSE(card->showControls);
            EXPECT_EQ(card->profile, level ? nullptr : screen->profile);
            auto* anchor = ScriptOf<game::sp2dCameraAnchor>(cards[i]);
            EXPECT_EQ(anchor->toolkitCamera, uiCamera);
            EXPECT_FLOAT_EQ(anchor->offset.x, 73.0f);
            EXPECT_FLOAT_EQ(anchor->offset.y, rows[i].y);
            EXPECT_FLOAT_EQ(TransformOf(cards[i])->GetPosition().z, 7.0f + 10.0f);
            EXPECT_EQ(ScriptOf<game::NumberedSoundPlayer>(Part(cards[i], "EffectParent/Effect"))->number,
                      rows[i].number);
        }
        // Each effect's parent shows in the first frame whose time since the start reaches its delay.
        std::vector<size_t> shownAt(3, 0);
        for (int frame = 0; frame < 100 && shownAt[2] == 0; ++frame)
        {
            RunFrame();
            for (size_t i = 0; i < 3; ++i)
                if (shownAt[i] == 0 && Part(cards[i], "EffectParent")->get_activeSelf())
                    shownAt[i] = frameTimes.size() - 1;
        }
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_NE(shownAt[i], 0u);
            // The small allowance covers rounding in the frame times. Together with the next check
            // it pins the exact frame: this one has reached the delay and the one before it
            // hasn't.
            EXPECT_GE(SinceStart(shownAt[i]) + 1e-9, rows[i].delay);
            EXPECT_LT(SinceStart(shownAt[i] - 1), rows[i].delay);
        }
        Clean();
    }
}

TEST_F(LevelResultsTest, TheBarGrowsFrameByFrameAfterItsDelayThenHoldsWhileTheTextShowsThePoints)
{
    struct Case {
        int rank;
        int points;
    };
    // Rank 2 needs 280: 80 missing, so each frame adds 4/3; rank 1 needs 160 with 40 points: 2 a frame, past the
    // points at frame 21; 0 points never grow.
    for (const Case& c : {Case{2, 200}, Case{1, 40}, Case{3, 0}})
    {
        SCOPED_TRACE(c.rank);
        Scene("true", c.rank, c.points);
        const float maximum = static_cast<float>(Needed(c.rank));
        const float current = static_cast<float>(c.points);
        float width = 7;  // the scene's own until the bar is first resized
        std::string text = "";
        // The start's frame counts the first of the delay; from then on frame f (the counter's value) draws.
        for (int f = 1; f < 160; ++f)
        {
            RunFrame();
            // The half frame keeps the first value above 0. For 40 of 160 points, frame 1 gives
            // ceil(0.5 * 120 / 60) = 1, frame 20 gives 39 and frame 21 gives 41. As 41 is past the
            // points, the width stays at 39 / 160 * 192 = 46.8 while the text jumps to 40/160.
            const float shown = std::ceil((static_cast<float>(f) - 0.5f) * (maximum - current) / 60.0f);
            if (!(shown / maximum > current / maximum))
            {
                width = shown / maximum * 192.0f;
                text = FloatText(shown) + "/" + FloatText(maximum);
            }
            else
            {
                text = FloatText(current) + "/" + FloatText(maximum);
            }
            // Asserted rather than expected, so a wrong formula stops at the first frame and
            // doesn't report every later one.
            ASSERT_FLOAT_EQ(bar->panelSize.x, width) << f;
            ASSERT_FLOAT_EQ(bar->panelSize.y, 10.0f) << f;
            ASSERT_EQ(TextOf(barText), text) << f;
        }
        // The start's frame and the 159 frames of the loop have been counted, which leaves the
        // counter one past the last frame drawn.
        EXPECT_FLOAT_EQ(screen->barFrames, 160.0f);
        if (c.points == 0)
        {
            EXPECT_FLOAT_EQ(bar->panelSize.x, 7.0f) << "never grown";
            EXPECT_EQ(TextOf(barText), "0/" + std::to_string(Needed(c.rank)));
        }
        else
        {
            EXPECT_GT(bar->panelSize.x, 7.0f);
            EXPECT_LE(bar->panelSize.x, current / maximum * 192.0f) << "held at or below the points";
        }
        Clean();
    }
}

TEST_F(LevelResultsTest, ABarWithoutARecordIsDrawnEmptyAndItsTextIsAsTheRuleGives)
{
    // A rank the stored table held, read against a shorter one (a downloaded table), and -1: no need, no value.
    for (const int rank : {kRanks - 1, -1})
    {
        SCOPED_TRACE(rank);
        LogCapture log;
        // The listed table has a single record, for rank 0, and that one has no value. Ranks 7 and
        // -1 both fall outside it, so need and value must read as 0 without an exception.
        Scene("true", rank, 30, "[{\"" + std::string(names::kRankPointsNeeded) + "\":50}]");
        EXPECT_FLOAT_EQ(screen->barMaximum, 0.0f);
        EXPECT_EQ(CameraText(names::LevelStatTextName), "0");
        RunFrames(5);
        EXPECT_FLOAT_EQ(bar->panelSize.x, 0.0f);
        // The share is a division by a maximum of 0, which gives an infinity; it must not reach
        // the sprite's size.
        EXPECT_TRUE(std::isfinite(bar->panelSize.x));
        // shown = ceil((f - 0.5) (0 - 30) / 60) is negative: -inf against inf is not above, so shown is displayed.
        const float shown = std::ceil((5.0f - 0.5f) * (0.0f - 30.0f) / 60.0f);
        EXPECT_EQ(TextOf(barText), FloatText(shown) + "/0");
        EXPECT_FALSE(log.Contains("Exception"));
        Clean();
    }
}

TEST_F(LevelResultsTest, RewardsShowOneAtATimeFromTheirDelayAndThePanelAfterTheLast)
{
    Scene("true", 2, 100);
    const std::vector<std::string> expected = ExpectedLevelRewards(2);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_FALSE(rewardsPanel->get_activeSelf()) << "the first toggle hides it";
    EXPECT_EQ(SoundCount(names::PanelToggleSoundName), 1);
    EXPECT_EQ(SoundCount(names::ResultsOpenSoundName), 1);
    // The popup must open in the first frame at or after 3.3 seconds. The 200 frames are just an
    // upper bound that ends the loop if it never does.
    size_t shownAt = 0;
    for (int frame = 0; frame < 200 && shownAt == 0; ++frame)
    {
        RunFrame();
        if (popupObject->get_activeSelf())
            shownAt = frameTimes.size() - 1;
    }
    ASSERT_NE(shownAt, 0u);
    EXPECT_GE(SinceStart(shownAt) + 1e-6, 3.3);
    EXPECT_LT(SinceStart(shownAt - 1), 3.3);
    const std::vector<Candidate> candidates = Candidates();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Finds the candidate behind the expected item to get at its key, from which the label and
        // title texts are made.
        SCOPED_TRACE(i);
        const Candidate* c = nullptr;
        for (const Candidate& candidate : candidates)
            if (candidate.item == expected[i])
                c = &candidate;
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(popupObject->get_activeSelf());
        // Takes the sprite name from the popup's own table, so this checks that the right reward
        // is shown; the table itself is checked item by item in the popup's own test.
        EXPECT_EQ(SpriteIndexOf(popup->iconSprite), PopupIndex(ravlex::StringToUtf8(RewardPopup::IconFor(T(c->item.c_str())))));
        EXPECT_EQ(TextOf(popup->titleText), LabelText(c->key));
        EXPECT_EQ(TextOf(popup->descriptionText), TitleText(c->key));
        EXPECT_EQ(SoundCount(names::RewardPopupSoundName), static_cast<int>(i) + 1);
        EXPECT_FALSE(rewardsPanel->get_activeSelf());
        // Closing raises the popup's closed event, and the screen answers it at once by showing
        // the next reward or, after the last, the panel. That is why no frame is run between the
        // closes.
        popup->Close();
        EXPECT_EQ(screen->shownRewards, static_cast<int32_t>(i) + 1);
    }
    EXPECT_FALSE(popupObject->get_activeSelf());
    EXPECT_TRUE(rewardsPanel->get_activeSelf());
    // One toggle hid the panel at the start and the second has now shown it.
    EXPECT_EQ(SoundCount(names::PanelToggleSoundName), 2);
    // A close heard again past the last counts and shows nothing more.
    popup->Close();
    // Three rewards and four closes: the counter goes past the end of the list, so the screen must
    // compare it with the count before it takes the next reward.
    EXPECT_EQ(screen->shownRewards, 4);
    EXPECT_FALSE(popupObject->get_activeSelf());
    EXPECT_TRUE(rewardsPanel->get_activeSelf());
}

TEST_F(LevelResultsTest, WithoutRewardsThePanelShowsAtTheDelayAndNoPopupOpens)
{
    Scene("true", 3, 10);
    ASSERT_TRUE(ExpectedLevelRewards(3).empty());
    EXPECT_FALSE(rewardsPanel->get_activeSelf());
    size_t shownAt = 0;
    for (int frame = 0; frame < 200 && shownAt == 0; ++frame)
    {
        RunFrame();
        if (rewardsPanel->get_activeSelf())
            shownAt = frameTimes.size() - 1;
    }
    ASSERT_NE(shownAt, 0u);
    EXPECT_GE(SinceStart(shownAt) + 1e-6, 3.3);
    EXPECT_LT(SinceStart(shownAt - 1), 3.3);
    EXPECT_FALSE(popupObject->get_activeSelf());
    // The same two toggles as with rewards, but here the second comes from the delay itself and
    // not from a close.
    EXPECT_EQ(SoundCount(names::PanelToggleSoundName), 2);
    EXPECT_EQ(SoundCount(names::RewardPopupSoundName), 0);
}

TEST_F(LevelResultsTest, AccountModeShowsTheProfilesLevelAgainstTheItemsTableAndItsSlotRewards)
{
    struct Case {
        int level;
        int experience;
    };
    // Level 2 has the most slot rewards and the achievement, level 3 has two rewards, level 0 has
    // no level before it and no rewards, and level 5 has one. Each experience lies inside its
    // level's span.
    for (const Case& c : {Case{2, 47}, Case{3, 101}, Case{0, 4}, Case{5, 300}})
    {
        SCOPED_TRACE(c.level);
        LogCapture log;
        loadout_test::g_sends.clear();
        AccountScene(c.level, c.experience);
        ASSERT_NE(screen->profile, nullptr);
        EXPECT_EQ(screen->profile->level1, c.level);
        EXPECT_EQ(screen->accountLevelIndex, c.level);
        // For level 2 with 47 points the span is 40 to 89, so the maximum is 89 - 40 + 2 = 51 and
        // the current value 47 - 40 + 1 = 8. The bar thus starts at 1 for a player who has just
        // reached the level and never quite fills within it.
        EXPECT_FLOAT_EQ(screen->barMaximum, static_cast<float>(XpEnd(c.level) - XpStart(c.level) + 2));
        EXPECT_FLOAT_EQ(screen->barCurrent, static_cast<float>(c.experience - XpStart(c.level) + 1));
        const int prev = c.level < 1 ? 0 : c.level - 1;
        EXPECT_EQ(CameraText(names::LevelTextName), Padded(std::to_string(c.level), 2));
        EXPECT_EQ(CameraText(names::LevelStatTextName), std::to_string(LevelValue(c.level)));
        EXPECT_EQ(CameraText(names::StatGainTextName),
                  std::string(names::StatGainPrefix) + std::to_string(LevelValue(c.level) - LevelValue(prev)));
        EXPECT_TRUE(accountPanel->get_activeSelf());
        EXPECT_FALSE(levelPanel->get_activeSelf());
        EXPECT_EQ(Achievements(log), c.level == 2 ? 1 : 0);
        // Compares the kinds too, since one slot value can give several rewards that share an item
        // name.
        EXPECT_EQ(Rewards(), ExpectedSlotRewards(c.level));
        // The build overlay was made for the build and is gone at the frame's end.
        EXPECT_TRUE(TavixEngine::Alive(Find("BuildOverlay(Clone)")));
        RunFrame();
        EXPECT_FALSE(TavixEngine::Alive(Find("BuildOverlay(Clone)")));
        ASSERT_NE(LevelEvent(), nullptr);
        EXPECT_EQ(LevelEvent()->fields.back(),
                  (std::pair<std::string, std::string>{names::LevelEventSourceKey, "true"}));
        Clean();
    }
}

TEST_F(LevelResultsTest, SlotRewardsTakeTheLastEntryOfTheirNameAndKeepEachKind)
{
    AccountScene(2, 47);
    // Slot value 7 unlocks kinds 0 and 2 at level 2: two rewards, each with its own kind; slot value 6's second
    // entry is its reward.
    const std::vector<RewardSeen> rewards = Rewards();
    int sevens = 0;
    for (int32_t i = 0; i < screen->rewards->Count(); ++i)
    {
        game::JsonValueNode* reward = screen->rewards->get_Item(i);
        const std::string item = ravlex::StringToUtf8(game::JsonValueNode::ToText(reward->GetByKey(T(names::ItemNameField))));
        if (item == SlotReward(names::SlotValueName6))
        {
            EXPECT_EQ(ravlex::StringToUtf8(game::JsonValueNode::ToText(reward->GetByKey(T(names::ItemDisplayNameField)))),
                      SlotTitle(names::SlotValueName6));
        }
        if (item == SlotReward(names::SlotValueName7))
        {
            // The kinds of one slot value come in ascending order, so the first hit must be kind 0
            // and the second kind 2.
            EXPECT_EQ(rewards[i].kind, sevens++ == 0 ? "0" : "2");
        }
    }
    EXPECT_EQ(sevens, 2);
    // Slot value 1's kind 0 is listed at level 3 only: its row at level 2 lists kind 2 alone.
    EXPECT_EQ(screen->FindSlotRow(T(names::SlotValueName1), 0), 3);
    EXPECT_EQ(screen->FindSlotRow(T(names::SlotValueName1), 2), 2);
    EXPECT_EQ(screen->FindSlotRow(T(names::SlotValueName4), 0), LevelResultsScreen::kNoSlotRow);
    // A name without an entry gives an empty node, which takes no kind.
    game::JsonValueNode* none = screen->FindItemEntry(T(names::SlotValueName8));
    // Callers read members of the result without a null check of their own, so a missing entry
    // must be an empty node and not null.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(RewardPopup::TextForm(none)), "");
}

TEST_F(LevelResultsTest, AFailedOrForeignProfileReplyLeavesOnlyTheContinueButtonWhichLeadsToTheLobby)
{
    struct Case {
        const char* name;
        int code;
        std::string text;
        int status;
    };
    // A valid profile, used with a failing status: the first case shows that the status alone is
    // enough to refuse it.
    const std::string profile =
        "{\"level1\":2,\"level2\":0,\"level3\":0,\"level4\":0,\"value5\":0,\"value6\":0,\"value7\":47,\"value8\":0,"
        "\"entries\":[],\"timed_items\":[]}";
    // The second case has a good status but data of the wrong type, and the third an error flag in
    // the reply itself. The last number is the status the log must name, which for the error reply
    // is 0 although the code was 1.
    const Case cases[] = {
        {"status 2", 2, "{\"error\":false,\"data\":" + profile + "}", 2},
        {"data that is no profile", 1, "{\"error\":false,\"data\":\"nothing\"}", 1},
        {"an error reply", 1, "{\"error\":true,\"data\":{\"messages\":[\"no\"]}}", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Scene("false");
        Reply(static_cast<int32_t>(g_sent.size()) - 1, c.code, c.text);
        EXPECT_EQ(log.Count(std::string(names::ResultsProfileFailedLog) + std::to_string(c.status)), 1);
        EXPECT_FALSE(log.Contains("Exception"));
        // The texts, the bar and the rewards panel stood in the scene before the reply, so the
        // failure has to switch them off; otherwise a screen without data would show.
        for (const char* part : {names::LevelTextName, names::LevelStatTextName, names::StatGainTextName,
                                 names::ResultsBarName, names::ResultsBarTextName, names::RewardsPanelName})
            EXPECT_FALSE(Part(camera, part)->get_activeSelf()) << part;
        EXPECT_FALSE(accountPanel->get_activeSelf());
        EXPECT_TRUE(continueButton->get_activeSelf());
        // Account mode's cards need the profile, so none may have been made before the reply was
        // judged.
        EXPECT_TRUE(Cards().empty());
        EXPECT_TRUE(screen->rewards->Count() == 0);
        g_loads.clear();
        screen->Continue();
        EXPECT_EQ(g_loads, std::vector<std::string>{names::RankResultsNextScene});
        Clean();
    }
}

TEST_F(LevelResultsTest, ContinueLoadsTheModesNextScreenWithAClickAtTheScreen)
{
    // A missing flag must behave like "false". In both of those cases the profile request is still
    // unanswered here, so Continue() must work without a profile.
    for (const char* flag : {"true", "false", "none"})
    {
        SCOPED_TRACE(flag);
        if (std::string(flag) == "true")
            Scene(flag, 1, 20);
        else
            Scene(flag);
        EXPECT_FALSE(Sessions()->Contains(T(names::kFlowRankUp)));
        g_loads.clear();
        // Compared by difference, since the sound objects stay in the scene for a while after they
        // are played.
        const int clicks = SoundCount(names::ClickSoundName, camera);
        screen->Continue();
        EXPECT_EQ(g_loads, std::vector<std::string>{std::string(flag) == "true" ? names::ResultsSceneName
                                                                                 : names::RankResultsNextScene});
        EXPECT_EQ(SoundCount(names::ClickSoundName, camera), clicks + 1) << "at the screen's own transform";
        Clean();
    }
}

TEST_F(LevelResultsTest, ThePopupsIconTableVariantsTextsAndClose)
{
    // A bare root instead of the full scene: no results screen listens here, so each close leaves
    // the popup shut and doesn't open a next reward.
    TavixEngine::GameObject* root = ScriptObject("Root");
    NewPopup(root);
    RunFrame();  // the sound player's first frame
    struct Case {
        const char* item;
        const char* sprite;
    };
    // Every item with an icon of its own is listed once. The last two rows have none and must give
    // the collection's entry for the empty text, not keep the icon of the row before.
    const Case table[] = {
        {names::GearItemB, names::GearBSpriteName},          {names::GearItemC, names::GearCSpriteName},
        {names::BoostItemA, names::ShopItemASprite},         {names::RewardBoostItemB, names::ShopItemBSprite},
        {names::BoostItemC, names::ShopItemCSprite},         {names::BoostItemD, names::ShopItemDSprite},
        {names::AbilityBoostItem, names::AbilityBoostSprite}, {names::SlotRewardName1, names::SlotValueSprite1},
        {names::SlotRewardName2, names::SlotValueSprite2},   {names::SlotRewardName3, names::SlotValueSprite3},
        {names::SlotRewardName4, names::SlotValueSprite4},   {names::SlotRewardName5, names::SlotValueSprite5},
        {names::SlotRewardName6, names::SlotValueSprite6},   {names::SlotRewardName7, names::SlotValueSprite7},
        {names::SlotRewardName8, names::SlotValueSprite8},   {names::SlotRewardName9, names::SlotValueSprite9},
        {names::GearItemA, ""},                              {"unknown", ""},
    };
    int closes = 0;
    // The popup reports its closing through the event hub; this handler stands in for the screen
    // and counts the events.
    game::EventHub::AddHandler(T(names::RewardPopupClosedEvent),
                               game::EventCallback::Create(nullptr, &CountClose));
    g_closes = 0;
    for (const Case& c : table)
    {
        SCOPED_TRACE(c.item);
        // Holds no kind member on purpose: the marks checked after the loop depend on it.
        const std::string reward = "{" + Member(names::ItemNameField, Quoted(c.item)) + "," +
                                   Member(names::ItemLockedTextField, Quoted(std::string(c.item) + " locked")) + "," +
                                   Member(names::ItemDisplayNameField, Quoted(std::string(c.item) + " shown")) + "}";
        popup->Show(game::JsonValueParser::Parse(T(reward.c_str())));
        EXPECT_EQ(SpriteIndexOf(popup->iconSprite), PopupIndex(c.sprite));
        EXPECT_EQ(TextOf(popup->titleText), std::string(c.item) + " locked");
        EXPECT_EQ(TextOf(popup->descriptionText), std::string(c.item) + " shown");
        EXPECT_TRUE(popupObject->get_activeSelf());
        EXPECT_EQ(SoundCount(names::RewardPopupSoundName, popupObject), closes + 1) << "one a show, at the popup";
        popup->Close();
        EXPECT_FALSE(popupObject->get_activeSelf());
        // Counts up as part of the comparison, so each close must raise exactly one event; the
        // sound check above uses the count before it.
        EXPECT_EQ(g_closes, ++closes);
    }

    // A reward without a kind reads 0: the table's shows left mark 0 on.
    EXPECT_TRUE(popup->variantMark0->get_activeSelf());
    EXPECT_FALSE(popup->variantMark1->get_activeSelf());
    // On a fresh popup marks are switched on only: another number none, variant 1 after 0 leaves both.
    NewPopup(root);
    // The kind is inserted as a bare number, not as a quoted text. The lambda reads the popup
    // member on each call and so uses the new popup.
    auto show = [&](const std::string& kind) {
        popup->Show(game::JsonValueParser::Parse(
            T(("{" + Member(names::ItemNameField, Quoted(names::GearItemB)) + "," + Member(names::EntryKindKey, kind) + "}").c_str())));
    };
    show("7");
    EXPECT_FALSE(popup->variantMark0->get_activeSelf() || popup->variantMark1->get_activeSelf() ||
                 popup->variantMark2->get_activeSelf());
    show("0");
    EXPECT_TRUE(popup->variantMark0->get_activeSelf());
    EXPECT_FALSE(popup->variantMark1->get_activeSelf());
    // With 0 shown before, marks 0 and 1 are now both on. A caller that reuses a popup for
    // different kinds gets the marks of all of them together.
    show("1");
    EXPECT_TRUE(popup->variantMark0->get_activeSelf());
    EXPECT_TRUE(popup->variantMark1->get_activeSelf());
    EXPECT_FALSE(popup->variantMark2->get_activeSelf());
    show("2");
    EXPECT_TRUE(popup->variantMark2->get_activeSelf());
}

// Checks that a long list is worked through one close at a time, without skipping, repeating or
// running into a depth limit.
TEST_F(LevelResultsTest, TwoHundredRewardsAreWalkedToThePanel)
{
    std::string items = LevelResultsItems();
    items.pop_back();
    // Rank 6 is used by no candidate, so the count below is exactly the 200 added here. The two
    // items alternate, so a skipped or repeated reward shows as the wrong icon.
    for (int i = 0; i < 200; ++i)
        items += "," + Member("many_" + std::to_string(i),
                              "{" + Member(names::ItemNameField, Quoted(i % 2 ? names::BoostItemD : names::GearItemB)) +
                                  "," + Member(names::kItemEffects, Quoted(names::BoostKind)) + "," +
                                  Member(names::kRequiredRank, "6") + "}");
    items += "}";
    // Must come before Scene(), as the screen reads the stored documents when it starts.
    UseItems(items);
    Scene("true", 6, 10);
    ASSERT_EQ(screen->rewards->Count(), 200);
    // Long enough to pass the delay before the first popup. The 200 closes after it all happen
    // without another frame.
    RunFrames(120);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(popupObject->get_activeSelf()) << i;
        ASSERT_EQ(SpriteIndexOf(popup->iconSprite), PopupIndex(i % 2 ? names::ShopItemDSprite : names::GearBSpriteName)) << i;
        popup->Close();
    }
    EXPECT_TRUE(rewardsPanel->get_activeSelf());
    EXPECT_FALSE(popupObject->get_activeSelf());
}

TEST_F(LevelResultsTest, LevelRewardsOfALargeDocumentKeepItsOrder)
{
    std::string items = "{";
    std::vector<std::string> expected;
    for (int i = 0; i < 10000; ++i)
    {
        // Picks numbers 3, 10, 17 and so on, 1429 of the 10000. They get rank 4 while the rest get
        // 3 or 5, so the filter has to match the rank exactly: a comparison with "at least" or "at
        // most" would let others in.
        const bool reward = i % 7 == 3;
        const std::string item = "item_" + std::to_string(i);
        items += std::string(i ? "," : "") +
                 Member(item, "{" + Member(names::ItemNameField, Quoted(item)) + "," +
                                  Member(names::kItemEffects, Quoted(i % 2 ? names::BoostKind : names::UpgradeCardMode)) +
                                  "," + Member(names::kRequiredRank, reward ? "4" : std::to_string(i % 5 == 4 ? 5 : 3)) +
                                  "}");
        if (reward)
            expected.push_back(item);
    }
    items += "}";
    // The screen is made without a scene object and never started; AddLevelRewards() needs just
    // the items document and the screen's own list.
    auto* built = ravlex::New<LevelResultsScreen>();
    built->itemConfig = game::JsonValueParser::Parse(T(items.c_str()));
    built->AddLevelRewards(4);
    std::vector<std::string> got;
    for (int32_t i = 0; i < built->rewards->Count(); ++i)
        got.push_back(ravlex::StringToUtf8(game::JsonValueNode::ToText(built->rewards->get_Item(i)->GetByKey(T(names::ItemNameField)))));
    EXPECT_EQ(got, expected);
    // The document has no slot-value table at all. Adding slot rewards must then do nothing and
    // leave the level rewards already in the list untouched.
    built->accountLevelIndex = 0;
    built->AddSlotRewards();
    EXPECT_EQ(built->rewards->Count(), static_cast<int32_t>(expected.size())) << "no slot table: no slot rewards";
}

} // namespace level_results_tests
