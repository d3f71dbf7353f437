// The lobby's parts on code-built objects in the player loop: the timed item removal, the loadout report's records
// and match id, the stat row's looks over the budget's three levels and its buttons, the roster entry's looks and
// icon row with the slot icons' sprites, marks, cost numbers and taps.
#include "tests/menus/LobbyFixture.h"

#include "game/menus/LoadoutReport.h"
#include "game/services/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lobby_parts_tests {

using namespace lobby_test;
namespace names = game::names;

std::vector<int32_t> g_heard;
void HearInt(ravlex::Object*, int32_t value)
{
    g_heard.push_back(value);
}
int g_selections = 0;
void HearSelection(ravlex::Object*)
{
    ++g_selections;
}

class LobbyPartsTest : public LobbyTest
{
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        g_heard.clear();
        g_selections = 0;
    }
    game::PlayerProfileData* Read(const Profile& profile)
    {
        return game::BackendReply::Create(T(ProfileReply(profile).c_str()))->GetData<game::PlayerProfileData*>();
    }
    // The budget on the points pool object, over the profile.
    game::LoadoutBudget* Budget(game::PlayerProfileData* profile)
    {
        game::LoadoutBudget* budget = PointsPool(nullptr);
        budget->InitFromDocument(profile, T(ItemsDocument().c_str()));
        return budget;
    }
    static std::string RowLooks(TavixEngine::GameObject* row);
    static std::string Names(game::PlayerProfileData* profile)
    {
        std::string names;
        for (int32_t i = 0; i < profile->timedItems->Count(); ++i)
            names += ravlex::StringToUtf8(profile->timedItems->get_Item(i)->name) +
                     ":" + std::to_string(profile->timedItems->get_Item(i)->expiry) + " ";
        return names;
    }
};

TEST_F(LobbyPartsTest, RemoveNameEntryRemovesOnlyTheLastEntryOfThatName)
{
    struct Case {
        std::vector<std::string> timed;
        const char* removed;
        bool result;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{"a", "b", "a", "c"}, "a", true, {"a", "b", "c"}},
        {{"a", "b", "c"}, "c", true, {"a", "b"}},
        {{"a", "b"}, "z", false, {"a", "b"}},
        {{}, "a", false, {}},
    };
    for (const Case& c : cases)
    {
        Profile profile;
        profile.timed = c.timed;
        game::LobbyScreen* lobby = ProfileHolder(profile);
        // Tell the copies apart: the first "a" is marked by a distinct expiry.
        if (!c.timed.empty())
            lobby->GetProfile()->timedItems->get_Item(0)->expiry = 99;
        std::string expected;
        for (size_t i = 0; i < c.left.size(); ++i)
            expected += c.left[i] + ":" + (i == 0 ? "99" : "5") + " ";
        EXPECT_EQ(lobby->RemoveNameEntry(T(c.removed)), c.result) << c.removed;
        EXPECT_EQ(Names(lobby->GetProfile()), expected) << c.removed;
        TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::Object*>(lobby->GetGameObject()));
    }
}

TEST_F(LobbyPartsTest, TheLoadoutReportHoldsEachEntrysSlotRecordsThenItsNamedValues)
{
    Profile profile;
    profile.level1 = 2;
    profile.entries = {{1, 2, 3, {{SlotValueName(3), 1}, {SlotValueName(1), 2}}}, {3, 0, 1, {}}};
    auto* report = ravlex::New<game::LoadoutReport>();
    ravlex::List<game::AnalyticsProperties*>* records = report->Build(Read(profile));
    std::vector<std::string> texts;
    for (int32_t i = 0; i < records->Count(); ++i)
        texts.push_back(ravlex::StringToUtf8(game::JsonWriter::Serialize(records->get_Item(i))));
    auto record = [](const char* kind, const std::string& item, int slot, int price) {
        return std::string("{\"") + names::RecordKindProp + "\":\"" + kind + "\",\"" + names::RecordItemProp + "\":\"" +
               item + "\",\"" + names::AnalyticsSlotKey + "\":" + std::to_string(slot) + ",\"" +
               names::RecordPriceProp + "\":" + std::to_string(price) + "}";
    };
    auto price = [](const char* item, int level) { return SlotPrices(item)[static_cast<size_t>(level)]; };
    const std::vector<std::string> expected = {
        record(names::LoadoutKindSlotB, "2", 0, price(names::SlotItemBName, 2)),
        record(names::LoadoutKindSlotC, "3", 0, price(names::SlotItemCName, 3)),
        record(names::LoadoutKindSlotA, "1", 0, price(names::SlotItemAName, 1)),
        record(names::LoadoutKindNamed, SlotValueName(3) + names::JoinText + "1", 0, SlotValuePrice(2, 3, 1)),
        record(names::LoadoutKindNamed, SlotValueName(1) + names::JoinText + "2", 0, SlotValuePrice(2, 1, 2)),
        record(names::LoadoutKindSlotB, "0", 1, price(names::SlotItemBName, 0)),
        record(names::LoadoutKindSlotC, "1", 1, price(names::SlotItemCName, 1)),
        record(names::LoadoutKindSlotA, "3", 1, price(names::SlotItemAName, 3)),
    };
    EXPECT_EQ(texts, expected);

    EXPECT_EQ(ravlex::New<game::LoadoutReport>()->Build(Read(Profile{}))->Count(), 0);
}

TEST_F(LobbyPartsTest, TheMatchIdCarriesTheSessionsDigestNeverTheSession)
{
    const std::string id = ravlex::StringToUtf8(game::LoadoutReport::MakeMatchId());
    const std::string digest = ravlex::StringToUtf8(game::AnalyticsEvents::UserText(T("lobby-session")));
    ASSERT_EQ(digest.size(), 40u);
    EXPECT_EQ(id, digest + names::IdJoinText + std::to_string(ravlex::DateTime::Now().Ticks()));
    EXPECT_EQ(id.find("lobby-session"), std::string::npos);
}

// The stat row's looks: renderers of the icons A, B, variants 1-3, the no-previous, cannot-afford (both) and max
// marks and the previous and next prices, then the active buttons down, down C, up, up C.
std::string LobbyPartsTest::RowLooks(TavixEngine::GameObject* row)
{
    std::string looks;
    for (const char* child : {names::ItemAIconChild, names::ItemBIconChild, names::VariantOneIconChild,
                              names::VariantTwoIconChild, names::VariantThreeIconChild, names::NoPreviousMarkChild,
                              names::CannotAffordMarkChild, names::ItemCCannotAffordMarkChild, names::MaxLevelMarkChild,
                              names::PreviousPriceTextChild, names::NextPriceTextChild})
        looks += Shown(Part(row, child)) ? '1' : '0';
    looks += ' ';
    for (const char* child : {names::DownButtonChild, names::ItemCDownButtonChild, names::UpButtonChild,
                              names::ItemCUpButtonChild})
        looks += Part(row, child)->get_activeSelf() ? '1' : '0';
    return looks;
}

TEST_F(LobbyPartsTest, TheStatRowShowsTheBudgetsThreeLevelsOfItsItem)
{
    struct Case {
        const char* item;
        int level;
        float points;
        bool priorUpC;    // the third item's raise button and mark before the redraw
        bool priorMarkC;
        const char* looks;
    };
    // Looks: A B V1 V2 V3 noPrev cannot cannotC max prevText nextText, then down downC up upC. The icons A and B
    // start off and the variant icons on, so only the third item switches the variants off.
    const Case cases[] = {
        // The first level: no previous cost; affordable.
        {names::SlotItemAName, 0, 100, true, true, "10111100001 0010"},
        // Remaining points equal to the next cost: affordable.
        {names::SlotItemBName, 1, 17, true, true, "01111000011 1010"},
        // Below it: the cannot-afford mark, no raise button.
        {names::SlotItemBName, 1, 16.5f, true, true, "01111010011 1000"},
        // The third item's own buttons and mark, its variant icon by its level's value.
        {names::SlotItemCName, 0, 100, false, true, "00100100001 0001"},
        {names::SlotItemCName, 1, 5, true, false, "00010001011 0100"},
        // The last level, whose value is no variant: no icon, the max mark, the third item's raise button and mark
        // as they were, both ways.
        // (The cannot-afford mark is not touched there either: it stays as the prefab draws it.)
        {names::SlotItemCName, 3, 100, true, false, "00000010110 0101"},
        {names::SlotItemCName, 3, 100, false, true, "00000011110 0100"},
        {names::SlotItemAName, 3, 100, true, true, "10111011110 1001"},
    };
    for (const Case& c : cases)
    {
        Profile profile;
        profile.entries = {{0, 0, 0, {}}, {0, 0, 0, {}}};
        Entry& shown = profile.entries[1];
        (std::string(c.item) == names::SlotItemAName ? shown.a : std::string(c.item) == names::SlotItemBName ? shown.b
                                                                                                          : shown.c) =
            c.level;
        game::LoadoutBudget* budget = Budget(Read(profile));
        budget->SetEntryIndex(1);
        budget->points = c.points;
        TavixEngine::GameObject* row = StatRowPrefab();
        for (const char* icon : {names::ItemAIconChild, names::ItemBIconChild})
            game::AsClass<TavixEngine::Renderer>(Part(row, icon)->get_renderer())->set_enabled(false);
        Part(row, names::ItemCUpButtonChild)->SetActive(c.priorUpC);
        game::AsClass<TavixEngine::Renderer>(Part(row, names::ItemCCannotAffordMarkChild)->get_renderer())
            ->set_enabled(c.priorMarkC);
        ScriptOf<game::StatRow>(row)->Setup(1, T(c.item));
        const std::string where = std::string(c.item) + " level " + std::to_string(c.level);
        EXPECT_EQ(RowLooks(row), c.looks) << where;
        const std::vector<int> prices = SlotPrices(c.item);
        EXPECT_EQ(TextOf(Part(row, names::CurrentPriceTextChild)), std::to_string(prices[c.level])) << where;
        if (c.level > 0)
            EXPECT_EQ(TextOf(Part(row, names::PreviousPriceTextChild)), std::to_string(prices[c.level - 1])) << where;
        if (c.level + 1 < static_cast<int>(prices.size()))
            EXPECT_EQ(TextOf(Part(row, names::NextPriceTextChild)), std::to_string(prices[c.level + 1])) << where;
        TavixEngine::Object::DestroyImmediateSceneOnly(row);
        TavixEngine::Object::DestroyImmediateSceneOnly(pool);
    }
}

TEST_F(LobbyPartsTest, ARaiseGoesThroughTheBudgetAndIsCountedEvenWhenRefused)
{
    Profile profile;
    profile.entries = {{0, 0, 0, {}}, {2, 0, 0, {}}};
    game::PlayerProfileData* read = Read(profile);
    game::LoadoutBudget* budget = Budget(read);
    TavixEngine::GameObject* row = StatRowPrefab();
    auto* stat = ScriptOf<game::StatRow>(row);
    stat->Setup(1, T(names::SlotItemAName));
    game::EventHub::AddHandler(T(names::StatSelectEvent), game::EventCallbackOf<int32_t>::Create(nullptr, &HearInt));

    struct Press {
        bool enabled;
        bool raise;
        int64_t levelAfter;
        int sounds;  // purchase sounds so far
        int counted; // achievement steps so far
    };
    // Level 2 of 4: a raise to 3, a refused raise at the top, a lower, then nothing while the buttons are off.
    const Press presses[] = {{true, true, 3, 1, 1}, {true, true, 3, 2, 2}, {true, false, 2, 3, 2},
                             {false, true, 2, 3, 2}, {false, false, 2, 3, 2}};
    LogCapture log;
    int heard = 0;
    for (const Press& p : presses)
    {
        stat->SetButtonsEnabled(p.enabled);
        p.raise ? stat->Raise() : stat->Lower();
        heard += p.enabled ? 1 : 0;
        EXPECT_EQ(read->entries->get_Item(1)->valueA, p.levelAfter);
        EXPECT_EQ(SoundCount(names::PurchaseSoundName), p.sounds);
        EXPECT_EQ(log.Count(names::kLogCannotReportNotSignedIn), p.counted);
        EXPECT_EQ(static_cast<int>(g_heard.size()), heard);
    }
    EXPECT_EQ(g_heard, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(budget->entryIndex, 1);
}

class RosterTest : public LobbyPartsTest
{
protected:
    // The lobby holding the profile, the budget over it and a roster entry set up for the index.
    game::RosterEntry* Card(const Profile& profile, int32_t index)
    {
        lobby = ProfileHolder(profile);
        budget = Budget(lobby->GetProfile());
        iconPrefab = SlotIconPrefab();
        TavixEngine::Vector3 at{100, 50, 7};
        TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
        auto* object = game::AsClass<TavixEngine::GameObject>(
            TavixEngine::Object::InstantiateAt(RosterEntryPrefab(iconPrefab), &at, &rotation));
        card = ScriptOf<game::RosterEntry>(object);
        card->Setup(index);
        return card;
    }
    TavixEngine::Vector3 AnchorPosition() { return TransformOf(card->iconAnchor)->GetPosition(); }
    game::RosterSlotIcon* IconAt(int32_t i) { return ScriptOf<game::RosterSlotIcon>(card->icons->get_Item(i)); }
    // An icon's state: its value, kind, entry, position, sprite index, number and marks.
    std::string IconState(int32_t i)
    {
        game::RosterSlotIcon* icon = IconAt(i);
        std::string marks;
        for (TavixEngine::GameObject* mark : {icon->kindMark0, icon->kindMark1, icon->kindMark2})
            marks += Shown(mark) ? '1' : '0';
        return ravlex::StringToUtf8(icon->valueName) + " " + std::to_string(icon->kind) + " " +
               std::to_string(icon->entryIndex) + " " + std::to_string(icon->position) + " " +
               std::to_string(SpriteIndexOf(Part(card->icons->get_Item(i), names::SlotIconSpriteChild))) + " " +
               TextOf(icon->numberText) + " " + marks;
    }
    std::string Expected(const Named& v, int entry, int position, int tier)
    {
        const bool known = v.name.rfind("slot_value_", 0) == 0 && v.name.size() == SlotValueName(1).size();
        const std::string sprite = known ? v.name : "";
        const int price = NamedPrice(tier, v.name, v.value);
        // Another kind leaves the marks as the prefab draws them.
        std::string marks = "111";
        if (v.value >= 0 && v.value <= 2)
        {
            marks = "000";
            marks[static_cast<size_t>(v.value)] = '1';
        }
        return v.name + " " + std::to_string(v.value) + " " + std::to_string(entry) + " " + std::to_string(position) +
               " " + std::to_string(SlotSpriteIndex(sprite)) + " " + std::to_string(price) + " " + marks;
    }

    game::LobbyScreen* lobby = nullptr;
    game::LoadoutBudget* budget = nullptr;
    TavixEngine::GameObject* iconPrefab = nullptr;
    game::RosterEntry* card = nullptr;
};

TEST_F(RosterTest, AnEntryTakesItsIndexPlaceAndLookAndARowOfIcons)
{
    Profile profile;
    profile.level1 = 1;
    const std::vector<Named> values = {{SlotValueName(2), 0}, {SlotValueName(3), 2}, {SlotValueName(1), 1}};
    profile.entries = {{0, 0, 0, {}}, {1, 1, 1, values}, {0, 0, 0, {}}};
    Card(profile, 1);
    EXPECT_FLOAT_EQ(ScriptOf<game::sp2dCameraAnchor>(static_cast<TavixEngine::GameObject*>(card->GetGameObject()))->offset.y,
                    156 - 63 * 1);
    // Index look 1 shown; the others as Init and the prefab left them.
    EXPECT_EQ(Looks(card), "010001110");
    ASSERT_EQ(card->icons->Count(), 3);
    const TavixEngine::Vector3 p = AnchorPosition();
    for (int32_t i = 0; i < 3; ++i)
    {
        const TavixEngine::Vector3 at = TransformOf(card->icons->get_Item(i))->GetPosition();
        EXPECT_FLOAT_EQ(at.x, p.x + 55.0f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(at.y, p.y) << i;
        EXPECT_FLOAT_EQ(at.z, p.z - 5) << i;
        EXPECT_EQ(TransformOf(card->icons->get_Item(i))->GetParent(), TransformOf(card->iconAnchor)) << i;
        EXPECT_EQ(IconState(i), Expected(values[static_cast<size_t>(i)], 1, i, 1)) << i;
    }
}

TEST_F(RosterTest, SelectAnnouncesTheEntryAndDeselectChangesOnlyTheLooks)
{
    Profile profile;
    profile.entries = {{0, 0, 0, {}}, {0, 0, 0, {}}, {0, 0, 0, {}}};
    Card(profile, 2);
    game::EventHub::AddHandler(T(names::RosterSelectEvent), game::EventCallbackOf<int32_t>::Create(nullptr, &HearInt));
    card->Select();
    EXPECT_EQ(Looks(card), "001110001");
    EXPECT_EQ(g_heard, (std::vector<int32_t>{2}));
    card->Deselect();
    EXPECT_EQ(Looks(card), "001001110");
    EXPECT_EQ(g_heard, (std::vector<int32_t>{2}));
    card->OnTap();
    EXPECT_EQ(Looks(card), "001110001");
    EXPECT_EQ(g_heard, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(SoundCount(names::ClickSoundName), 1);
}

TEST_F(RosterTest, AChangedEntryRefillsOnlyItsOwnCardAndGainedValuesGetTheirIcons)
{
    Profile profile;
    profile.entries = {{0, 0, 0, {{SlotValueName(1), 0}, {SlotValueName(2), 1}}}, {0, 0, 0, {}}};
    Card(profile, 0);
    ravlex::List<game::NamedValueData*>* values = lobby->GetProfile()->entries->get_Item(0)->values;
    values->get_Item(0)->name = T(SlotValueName(3).c_str());

    struct Step {
        int32_t changed;
        std::function<void()> edit;
        std::vector<Named> shown;  // the icons' contents after the event; the active ones first
        int32_t made;              // icons made so far
    };
    auto add = [&](const char* name, int64_t value) {
        auto* v = ravlex::New<game::NamedValueData>();
        v->name = T(name);
        v->value = value;
        values->Add(v);
    };
    const std::string third = SlotValueName(3), second = SlotValueName(2), first = SlotValueName(1);
    const Step steps[] = {
        // Another entry's change leaves the icons as they were.
        {1, [] {}, {{first, 0}, {second, 1}}, 2},
        // Its own: refilled in order.
        {0, [] {}, {{third, 0}, {second, 1}}, 2},
        // Two values gained between two announcements: their icons where the first Setup would have put them.
        {0, [&] { add(first.c_str(), 2); add(second.c_str(), 0); }, {{third, 0}, {second, 1}, {first, 2}, {second, 0}}, 4},
        // Three gone: their icons hidden.
        {0, [&] { values->RemoveRange(1, 3); }, {{third, 0}}, 4},
    };
    for (const Step& s : steps)
    {
        s.edit();
        game::EventHub::Raise(T(names::kEvtEntryChanged), s.changed);
        ASSERT_EQ(card->icons->Count(), s.made);
        const TavixEngine::Vector3 p = AnchorPosition();
        for (int32_t i = 0; i < s.made; ++i)
        {
            const bool active = i < static_cast<int32_t>(s.shown.size());
            EXPECT_EQ(card->icons->get_Item(i)->get_activeSelf(), active) << i;
            if (active)
                EXPECT_EQ(IconState(i), Expected(s.shown[static_cast<size_t>(i)], 0, i, 0)) << i;
            EXPECT_FLOAT_EQ(TransformOf(card->icons->get_Item(i))->GetPosition().x, p.x + 55.0f * static_cast<float>(i));
        }
    }
}

TEST_F(RosterTest, AnIconReadsItsCostAtTheProfilesTierAndMissingMembersReadZero)
{
    Profile profile;
    profile.level1 = 2;
    const std::string longName(64 * 1024, 'q');
    const std::vector<Named> values = {{SlotValueName(2), 2}, {"unknown", 1}, {SlotValueName(1), 5}, {longName, 0}};
    profile.entries = {{0, 0, 0, values}};
    Card(profile, 0);
    ASSERT_EQ(card->icons->Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(IconState(i), Expected(values[static_cast<size_t>(i)], 0, i, 2)) << i;
}

TEST_F(RosterTest, AnIconsTapChoosesItsValueAndDisabledButtonsDoNothing)
{
    Profile profile;
    profile.level1 = 1;
    profile.entries = {{0, 0, 0, {}}, {0, 0, 0, {{SlotValueName(1), 0}, {SlotValueName(3), 2}}}};
    Card(profile, 1);
    game::EventHub::AddHandler(T(names::ShowSelectionEvent), game::EventCallbackOf<>::Create(nullptr, &HearSelection));
    game::EventHub::AddHandler(T(names::RosterSelectEvent), game::EventCallbackOf<int32_t>::Create(nullptr, &HearInt));
    IconAt(1)->OnTap();
    EXPECT_EQ(ravlex::StringToUtf8(budget->pendingItem), SlotValueName(3));
    EXPECT_EQ(budget->pendingLevel, 2);
    EXPECT_EQ(budget->pendingSlotNumber, 1);
    EXPECT_EQ(budget->pendingValueIndex, 1);
    EXPECT_EQ(budget->pendingCost, SlotValuePrice(1, 3, 2));
    EXPECT_EQ(g_selections, 1);
    EXPECT_EQ(SoundCount(names::ClickSoundName), 1);

    card->SetButtonsEnabled(false);
    EXPECT_FALSE(IconAt(0)->buttonsEnabled);
    EXPECT_FALSE(IconAt(1)->buttonsEnabled);
    IconAt(0)->OnTap();
    card->OnTap();
    EXPECT_EQ(ravlex::StringToUtf8(budget->pendingItem), SlotValueName(3));
    EXPECT_EQ(g_selections, 1);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(SoundCount(names::ClickSoundName), 1);
}

} // namespace lobby_parts_tests
