// The selection panel's slot value card on code-built objects over a slot value table of the test's own: the
// card's looks, texts and icon by the level's entry, the roster's holders and the budget, and its tap.
#include "tests/menus/LobbyFixture.h"

#include "game/menus/SelectionPanel.h"
#include "game/menus/SlotValueCard.h"
#include "game/services/EventHub.h"
#include "scripting/script/Collision.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace slot_value_card_tests {

using namespace lobby_test;
namespace names = game::names;
using game::SlotValueCard;

std::string V(int k) { return SlotValueName(k); }

// One kind entry of the table.
std::string KindEntry(int kind, const std::string& name, int kindId, int price, int count)
{
    return "\"" + std::string(names::SlotValueKindPrefix) + std::to_string(kind) + "\":{\"" + names::ItemNameField +
           "\":\"" + name + "\",\"" + names::EntryKindKey + "\":" + std::to_string(kindId) + ",\"" + names::kItemPrice +
           "\":" + std::to_string(price) + ",\"" + names::OfferCountField + "\":" + std::to_string(count) + "}";
}

// The table by level index: value 1 at level 0 (its column 1 entry is of kind 2), value 2 with a two-character
// name at level 0 and offered at level 1, value 3 in column 2 at level 0, value 5 at level 2, value 4 only at
// levels 98 and 99, value 6 nowhere.
std::string SlotValueTable()
{
    std::string levels;
    for (int i = 0; i < 100; ++i)
    {
        std::string level;
        if (i == 0)
            level = "\"" + V(1) + "\":{" + KindEntry(0, V(1), 0, 30, 2) + "," + KindEntry(1, V(1), 2, 12, 3) + "},\"" +
                    V(2) + "\":{" + KindEntry(1, "ab", 7, 7, 4) + "},\"" + V(3) + "\":{" + KindEntry(2, V(3), 2, 30, 1) + "}";
        else if (i == 1)
            level = "\"" + V(2) + "\":{" + KindEntry(1, V(2), 1, 8, 4) + "}";
        else if (i == 2)
            level = "\"" + V(5) + "\":{" + KindEntry(1, V(5), 1, 9, 1) + "}";
        else if (i == 98 || i == 99)
            level = "\"" + V(4) + "\":{" + KindEntry(1, V(4), 1, 3, 1) + "}";
        levels += std::string(i == 0 ? "" : ",") + "{" + level + "}";
    }
    return "\"" + std::string(names::SlotValueTableKey) + "\":{\"" + names::SlotValueLevelsKey + "\":[" + levels + "]}";
}

// The lobby's items document with its slot value table replaced by the card's.
std::string CardItemsDocument()
{
    const std::string document = ItemsDocument();
    const std::string table = ",\"" + std::string(names::SlotValueTableKey) + "\":";
    return document.substr(0, document.rfind(table)) + "," + SlotValueTable() + "}";
}

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

int g_chosen = 0;
void HearChosen(ravlex::Object*)
{
    ++g_chosen;
}

// The roster: value 1 held in column 0 twice, in column 1 once and as kind 2 twice; value 3 held in column 0.
Profile Roster(int64_t level)
{
    Profile profile;
    profile.level1 = level;
    profile.entries = {{0, 0, 0, {{V(1), 0}, {V(1), 2}, {V(1), 2}}}, {0, 0, 0, {{V(1), 0}, {V(1), 1}}},
                       {0, 0, 0, {{V(3), 0}}}};
    return profile;
}

// The budget's state the card reads: the slot's current value, its cost, the points left.
struct Pending {
    const char* name;
    int32_t level;
    int32_t cost;
    float points;
};

class SlotValueCardTest : public LobbyTest
{
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        g_chosen = 0;
        const std::string path = Lower(std::string(names::kConfigFolder) + "/" + names::kConfigItems);
        resources->m_Container.erase(path);
        ListText(std::string(names::kConfigFolder) + "/" + names::kConfigItems, CardItemsDocument());
    }

    // The lobby with the profile, the budget on the points pool in the given state, and the card's prefab shape
    // (every part active and drawn, the info button's collider on), made active so its Awake runs.
    SlotValueCard* Card(int64_t level, const Pending& pending)
    {
        lobby = ProfileHolder(Roster(level));
        budget = PointsPool(nullptr);
        budget->InitFromDocument(lobby->GetProfile(), T(ItemsDocument().c_str()));
        budget->maxPoints = 500;
        budget->points = pending.points;
        budget->pendingItem = T(pending.name);
        budget->pendingLevel = pending.level;
        budget->pendingCost = pending.cost;
        budget->pendingSlotNumber = 1;
        budget->pendingValueIndex = 1;
        SlotValueCard* card = SlotValueCardObject(true);
        root = static_cast<TavixEngine::GameObject*>(card->GetGameObject());
        return card;
    }
    void Clear()
    {
        for (TavixEngine::GameObject* object : {root, pool, static_cast<TavixEngine::GameObject*>(lobby->GetGameObject())})
            TavixEngine::Object::DestroyImmediateSceneOnly(object);
    }

    // Active parts, one digit each: remaining, cost, info, locked A, locked B, used up, kind 0-2, extra, glow B,
    // choose, too-dear overlay, affordable, too dear.
    static std::string ActiveParts(SlotValueCard* c)
    {
        std::string parts;
        for (TavixEngine::GameObject* part :
             {c->remainingText, c->costText, c->infoButton, c->lockedMarkA, c->lockedMarkB, c->usedUpMark, c->kindMark0,
              c->kindMark1, c->kindMark2, c->extraMark, c->currentGlowB, c->chooseButton, c->tooDearOverlay,
              c->affordableLook, c->tooDearLook})
            parts += part->get_activeSelf() ? '1' : '0';
        return parts;
    }
    // Drawn renderers: normal frame, current frame, glow A, glow B, too-dear overlay, affordable, too dear, used up.
    static std::string DrawnParts(SlotValueCard* c)
    {
        std::string parts;
        for (TavixEngine::GameObject* part : {c->frameNormal, c->frameCurrent, c->currentGlowA, c->currentGlowB,
                                              c->tooDearOverlay, c->affordableLook, c->tooDearLook, c->usedUpMark})
            parts += Shown(part) ? '1' : '0';
        return parts;
    }

    game::LobbyScreen* lobby = nullptr;
    game::LoadoutBudget* budget = nullptr;
    TavixEngine::GameObject* root = nullptr;
};

// The card cases: the entry of the card's value and column at the profile's level against the budget's state.
struct CardCase {
    const char* what;
    int64_t level;
    int value;
    int32_t column;
    Pending pending;
    std::string name;      // the title in lower case, or the unlock text
    const char* remaining; // nullptr while locked
    const char* cost;
    std::string active;
    std::string drawn;
    bool canChoose;
    int32_t unlockLevel;
};

std::string Title(int k)
{
    const char* titles[] = {names::SlotValueTitle1, names::SlotValueTitle2, names::SlotValueTitle3,
                            names::SlotValueTitle4, names::SlotValueTitle5};
    return Lower(titles[k - 1]);
}
std::string Unlocks(int level)
{
    return Lower(std::string(names::UnlockLevelPrefix) + std::to_string(level));
}

TEST_F(SlotValueCardTest, CardLooksFollowTheLevelsEntryTheHoldersAndTheBudget)
{
    const CardCase cases[] = {
        {"limit 2 with two holders in column 0: used up", 0, 1, 0, {"slot_value_5", 1, 0, 100}, Title(1), "0/2", "30",
         "111001100110111", "10000101", false, 1},
        {"the same as the slot's current value: no used-up mark", 0, 1, 0, {"slot_value_1", 0, 30, 5}, Title(1), "0/2",
         "30", "111000100110111", "01110101", false, 1},
        {"30 against 20 held and 5 left: too dear", 0, 3, 2, {"slot_value_1", 0, 20, 5}, Title(3), "1/1", "30",
         "111000001110111", "10001010", true, 1},
        {"30 against 20 held and 10 left: affordable", 0, 3, 2, {"slot_value_1", 0, 20, 10}, Title(3), "1/1", "30",
         "111000001111111", "10000101", true, 1},
        {"column 1 of kind 2: holders counted by the column, current by the kind", 0, 1, 1, {"slot_value_1", 1, 0, 100},
         Title(1), "2/3", "12", "111000001111111", "10000101", true, 99},
        {"a two-character name at this level: locked until level 2", 0, 2, 1, {"slot_value_5", 1, 0, 100}, Unlocks(2),
         nullptr, nullptr, "000110000000000", "10000101", false, 2},
        {"offered at no level", 0, 6, 1, {"slot_value_5", 1, 0, 100}, Unlocks(99), nullptr, nullptr, "000110000000000",
         "10000101", false, 99},
        {"first offered at level 99: skipped for level 100", 0, 4, 1, {"slot_value_5", 1, 0, 100}, Unlocks(100),
         nullptr, nullptr, "000110000000000", "10000101", false, 100},
        {"a level past the table: locked, offered from level 1", 200, 1, 0, {"slot_value_5", 1, 0, 100}, Unlocks(1),
         nullptr, nullptr, "000110000000000", "10000101", false, 1},
    };
    const char* sprites[] = {names::SlotValueSprite1, names::SlotValueSprite2, names::SlotValueSprite3,
                             names::SlotValueSprite4, names::SlotValueSprite5, names::SlotValueSprite6};
    for (const CardCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SlotValueCard* card = Card(c.level, c.pending);
        card->Setup(T(V(c.value).c_str()), c.column);
        EXPECT_EQ(TextOf(card->nameText), c.name);
        EXPECT_EQ(ActiveParts(card), c.active);
        EXPECT_EQ(DrawnParts(card), c.drawn);
        EXPECT_EQ(card->canChoose, c.canChoose);
        EXPECT_EQ(card->info->unlockLevel, c.unlockLevel);
        EXPECT_FALSE(game::AsClass<TavixEngine::Collider>(card->infoButton->get_collider())->get_enabled());
        if (c.remaining != nullptr)
        {
            EXPECT_EQ(TextOf(card->remainingText), c.remaining);
            EXPECT_EQ(TextOf(card->costText), c.cost);
            EXPECT_EQ(SpriteIndexOf(Part(root, names::CardIconChild)), SlotSpriteIndex(sprites[c.value - 1]));
        }
        else
        {
            EXPECT_EQ(ravlex::StringToUtf8(card->info->displayName), names::NoSlotValueName);
            EXPECT_EQ(SpriteIndexOf(Part(root, names::CardIconChild)), SlotSpriteIndex(""));
        }
        Clear();
    }
}

// A card refreshed while too dear (its used-up mark's renderer switched off) and again once the points allow it: used
// up and not current, its mark is drawn again; points falling back hide it once more.
TEST_F(SlotValueCardTest, AUsedUpCardShowsItsMarkAfterARefreshThatFoundItTooDear)
{
    SlotValueCard* card = Card(0, {"slot_value_5", 1, 0, 5});
    card->Setup(T(V(1).c_str()), 0);
    EXPECT_EQ(DrawnParts(card), "10001010");
    budget->points = 100;
    card->Refresh();
    EXPECT_TRUE(card->usedUpMark->get_activeSelf());
    EXPECT_EQ(DrawnParts(card), "10000101");
    EXPECT_FALSE(card->chooseButton->get_activeSelf());
    budget->points = 5;
    card->Refresh();
    EXPECT_EQ(DrawnParts(card), "10001010");
    Clear();
}

TEST_F(SlotValueCardTest, BuildInfoReadsTheEntryAndCountsTheColumnsHolders)
{
    SlotValueCard* card = Card(0, {"slot_value_5", 1, 0, 100});
    card->valueName = T(V(1).c_str());
    card->kind = 1;
    game::SlotValueCardInfo* info = card->BuildInfo(card->valueName, 1);
    EXPECT_EQ(ravlex::StringToUtf8(info->displayName), V(1));
    EXPECT_EQ(info->kindId, 2);
    EXPECT_EQ(info->cost, 12);
    EXPECT_EQ(info->limit, 3);
    // One holder in column 1; the two of kind 2 are not the card's.
    EXPECT_EQ(info->usedCount, 1);
    // A value placed meanwhile shows on the rebuild.
    lobby->GetProfile()->entries->get_Item(2)->values->get_Item(0)->value = 1;
    lobby->GetProfile()->entries->get_Item(2)->values->get_Item(0)->name = T(V(1).c_str());
    card->Rebuild();
    EXPECT_EQ(card->info->usedCount, 2);
    EXPECT_EQ(TextOf(card->remainingText), "1/3");
    Clear();
}

TEST_F(SlotValueCardTest, ChooseTakesAnAffordableCardAndCountsEveryTapThatMayChoose)
{
    struct ChooseCase {
        const char* what;
        int value;
        int32_t column;
        Pending pending;
        bool placed;
        int achievements;
    };
    const ChooseCase cases[] = {
        {"affordable: 12 against 4 held and 100 left", 1, 1, {"slot_value_5", 1, 4, 100}, true, 1},
        {"available, too dear: 30 against 20 held and 5 left", 3, 2, {"slot_value_1", 0, 20, 5}, false, 1},
        {"locked", 2, 1, {"slot_value_5", 1, 4, 100}, false, 0},
        {"used up", 1, 0, {"slot_value_5", 1, 4, 100}, false, 0},
    };
    game::EventHub::AddHandler(T(names::SlotValueChosenEvent), game::EventCallback::Create(nullptr, &HearChosen));
    for (const ChooseCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_chosen = 0;
        // The panel the lobby instantiated, by its clone's name.
        TavixEngine::GameObject* panelObject = ScriptObject(names::SelectionPanelObjectName);
        auto* panel = AddScriptOf<game::SelectionPanel>(panelObject);
        TavixEngine::GameObject* backdrop = ScriptObject("Backdrop");
        panel->backdrop = backdrop;
        SlotValueCard* card = Card(0, c.pending);
        card->Setup(T(V(c.value).c_str()), c.column);
        const int soundsBefore = SoundCount(names::PurchaseSoundName);
        LogCapture log;
        card->Choose();
        game::NamedValueData* slot = lobby->GetProfile()->entries->get_Item(1)->values->get_Item(1);
        EXPECT_EQ(SoundCount(names::PurchaseSoundName) - soundsBefore, c.placed ? 1 : 0);
        EXPECT_EQ(g_chosen, c.placed ? 1 : 0);
        EXPECT_EQ(panelObject->get_activeSelf(), !c.placed);
        EXPECT_EQ(backdrop->get_activeSelf(), !c.placed);
        EXPECT_EQ(log.Count(names::kLogCannotReportNotSignedIn), c.achievements);
        if (c.placed)
        {
            EXPECT_EQ(ravlex::StringToUtf8(slot->name), V(c.value));
            EXPECT_EQ(slot->value, card->info->kindId);
            EXPECT_FLOAT_EQ(budget->points, c.pending.points + static_cast<float>(c.pending.cost) -
                                                static_cast<float>(card->info->cost));
        }
        else
        {
            EXPECT_EQ(ravlex::StringToUtf8(slot->name), V(1));
            EXPECT_EQ(slot->value, 1);
            EXPECT_FLOAT_EQ(budget->points, c.pending.points);
        }
        Clear();
        for (TavixEngine::GameObject* object : {panelObject, backdrop})
            if (TavixEngine::Alive(object))
                TavixEngine::Object::DestroyImmediateSceneOnly(object);
    }
}

} // namespace slot_value_card_tests
