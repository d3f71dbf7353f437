// The gear card on a code-built card in the player loop: the looks each mode's setup leaves over the lock and the
// selection, the sprites chosen, the touch in each mode and the select requests while active.
#include "tests/menus/LoadoutFixture.h"

#include "game/menus/GearCard.h"
#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gear_card_tests {

using game::GearCard;
namespace names = game::names;

// Kept at namespace scope because the handler is a plain function with no target object to hold
// state. SetUp empties it, and a test that loops over cases has to empty it between them.
std::vector<std::string> g_selected;

// Item and lock state are folded into one string, such as the item's name followed by " free", so
// a single comparison checks both arguments and the number of announcements.
void HearSelected(ravlex::Object*, ravlex::String* item, bool locked)
{
    g_selected.push_back(ravlex::StringToUtf8(item) + (locked ? " locked" : " free"));
}

// The looks in the test's order; the two card icons and the icon group by their activity, the others drawn or not.
const char* const kLooks[] = {names::LockMarkName,   names::CardFrameName,   names::SelectedFrameName,
                              names::CardIconName,   names::CardIconBName,   names::SelectGlowName,
                              names::HiddenChildName, names::ModeBLockedName, names::FrameAltName,
                              names::HighlightChild, names::CardBackName,    names::ShopIconSpriteChild,
                              names::CheckMarkName,  names::IconGroupName};

// Tests build a card with NewCard, run Setup on it, and compare the string from Looks with the one
// ExpectedLooks derives from mode, lock and selection. Both strings follow the order of kLooks, so
// a change to that array must be carried into ExpectedLooks and its literal.
class GearCardTest : public LoadoutTest
{
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        g_selected.clear();
        game::EventHub::AddHandler(T(names::GearCardSelectedEvent),
                                   game::EventCallbackOf<ravlex::String*, bool>::Create(nullptr, &HearSelected));
        std::vector<game::sp2dSpriteRecord*> records;
        // The quads are identical apart from their names. Adding them in the order of SpriteNames
        // is what lets SpriteIndex predict the index an icon should hold.
        for (const std::string& name : SpriteNames())
            records.push_back(Quad({.name = name.c_str(), .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4}));
        icons = NewCollection(records);
    }
    // The card's collection: a blank first, the mode-B sprite and the gear sprites in an order of their own.
    static std::vector<std::string> SpriteNames()
    {
        // The blank sits at index 0 so that falling back to the first sprite can't be mistaken for
        // a gear match. The gear sprites A, B and C land at 4, 1 and 3, so an index taken from the
        // item order would fail.
        return {"blank", names::GearBSpriteName, names::ModeBIconSprite, names::GearCSpriteName,
                names::GearASpriteName};
    }
    static int32_t SpriteIndex(const std::string& sprite)
    {
        const std::vector<std::string> all = SpriteNames();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == sprite)
                return static_cast<int32_t>(i);
        // No icon is expected to hold -1, so a sprite name missing from the collection makes the
        // comparison fail.
        return -1;
    }
    // A card with its fourteen children, every look drawn and active at first so each hiding shows.
    GearCard* NewCard()
    {
        // The card stays inactive until its children and script are in place, so the script first
        // becomes active on a complete card. The member is overwritten by each call, and earlier
        // cards stay alive.
        card = ScriptObject(names::GearCardRootName, nullptr, false);
        for (const char* look : kLooks)
        {
            // Copied into a std::string so that the comparisons below go by text and not by
            // pointer.
            const std::string path = look;
            if (path == names::CardIconName || path == names::CardIconBName || path == names::ShopIconSpriteChild)
                Icon(look, card);
            else if (path == names::IconGroupName)
                ScriptObject(look, card);
            else
                Look(look, card);
        }
        auto* script = AddScriptOf<GearCard>(card);
        card->SetActive(true);
        return script;
    }
    // Gives one character per look, '1' for showing, and reads the card built last. A test with
    // several cards can't use it for the earlier ones.
    std::string Looks()
    {
        std::string looks;
        for (const char* look : kLooks)
        {
            const std::string path = look;
            TavixEngine::GameObject* part = Part(card, look);
            // The shop icon is built like the two card icons but is judged by whether it is drawn,
            // because only the three names here are switched by activity.
            const bool byActivity =
                path == names::CardIconName || path == names::CardIconBName || path == names::IconGroupName;
            looks += (byActivity ? part->get_activeSelf() : Shown(part)) ? '1' : '0';
        }
        return looks;
    }
    // The looks the setup rule gives, in kLooks' order.
    static std::string ExpectedLooks(const std::string& mode, bool locked, bool selected)
    {
        auto bit = [](bool on) { return on ? '1' : '0'; };
        // For example, a free unselected card gives 01011000000001: frame, both icons and icon
        // group. A locked selected one gives 11100000000000: lock mark, frame and selected frame.
        if (mode == names::UpgradeCardMode)
            return {bit(locked), '1', bit(selected), bit(!locked), bit(!locked), '0', '0', '0', '0', '0', '0', '0',
                    '0', bit(!locked)};
        // Step 2 leaves the second icon and the icon group as they were.
        if (mode == names::BoostKind)
            return {'0', '0', '0', '0', '1', '0', '0', bit(locked), '0', bit(selected), '0', bit(!locked),
                    bit(selected), '1'};
        // In a mode that is neither of the two, lock and selection have no effect: the second icon
        // and the icon group keep the state NewCard gave them, and every other look is hidden.
        return "00001000000001";
    }

    TavixEngine::GameObject* card = nullptr;
};

TEST_F(GearCardTest, SetupLeavesTheLooksOfItsModeLockAndSelection)
{
    const struct {
        const char* mode;
        const char* item;
        bool locked;
        bool selected;
    } cases[] = {
        {names::UpgradeCardMode, names::GearItemA, false, false},
        {names::UpgradeCardMode, names::GearItemB, false, true},
        {names::UpgradeCardMode, names::GearItemC, true, false},
        {names::UpgradeCardMode, names::GearItemA, true, true},
        {names::BoostKind, names::GearItemB, false, false},
        {names::BoostKind, names::GearItemB, false, true},
        {names::BoostKind, names::GearItemC, true, true},
        {"neither", names::GearItemA, false, true},
        {"neither", names::GearItemC, true, false},
    };
    // A new card for each case starts with every look on, so nothing hidden by an earlier Setup
    // can make a later case pass.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " " + c.item + (c.locked ? " locked" : "") + (c.selected ? " selected" : ""));
        GearCard* script = NewCard();
        script->Setup(T(c.mode), T(c.item), c.locked, c.selected);
        EXPECT_EQ(Looks(), ExpectedLooks(c.mode, c.locked, c.selected));
        EXPECT_EQ(script->selected, c.selected);
        EXPECT_EQ(script->locked, c.locked);
        EXPECT_EQ(ravlex::StringToUtf8(script->itemName), c.item);
        EXPECT_EQ(ravlex::StringToUtf8(script->mode), c.mode);
        if (std::string(c.mode) == names::UpgradeCardMode)
        {
            const std::string sprite = std::string(c.item) == names::GearItemA   ? names::GearASpriteName
                                       : std::string(c.item) == names::GearItemB ? names::GearBSpriteName
                                                                                 : names::GearCSpriteName;
            // Checked for locked cards too: their icons are inactive, yet both still receive the
            // item's sprite. Item C, for instance, gives index 3 on each.
            EXPECT_EQ(SpriteIndexOf(Part(card, names::CardIconName)), SpriteIndex(sprite));
            EXPECT_EQ(SpriteIndexOf(Part(card, names::CardIconBName)), SpriteIndex(sprite));
        }
        if (std::string(c.mode) == names::BoostKind)
            EXPECT_EQ(SpriteIndexOf(Part(card, names::ShopIconSpriteChild)), SpriteIndex(names::ModeBIconSprite));
    }
}

// An item that matches none of the three gear names raises no error and ends on index 0, the
// blank.
TEST_F(GearCardTest, AnotherItemInGearModeShowsTheCollectionsFirstSpriteOnBothIcons)
{
    GearCard* script = NewCard();
    script->Setup(T(names::UpgradeCardMode), T(names::BoostItemA), false, false);
    EXPECT_EQ(SpriteIndexOf(Part(card, names::CardIconName)), 0);
    EXPECT_EQ(SpriteIndexOf(Part(card, names::CardIconBName)), 0);
}

TEST_F(GearCardTest, ATouchAnnouncesInGearModeSelectsAFreeBoostAndDoesNothingOtherwise)
{
    const struct {
        const char* mode;
        bool locked;
        bool selected;
        // A locked gear card is announced and also becomes selected, whereas a locked boost
        // ignores the touch. A gear card that is already selected stays silent.
        const char* announced;  // null: nothing announced
        bool selectedAfter;
    } cases[] = {
        {names::UpgradeCardMode, false, false, "free", true},
        {names::UpgradeCardMode, true, false, "locked", true},
        {names::UpgradeCardMode, false, true, nullptr, true},
        {names::BoostKind, false, false, nullptr, true},
        {names::BoostKind, true, false, nullptr, false},
        {"neither", false, false, nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + (c.locked ? " locked" : "") + (c.selected ? " selected" : ""));
        g_selected.clear();
        GearCard* script = NewCard();
        script->Setup(T(c.mode), T(names::GearItemB), c.locked, c.selected);
        // Taken after Setup and before the touch, so it serves as the reference for cases where
        // the touch must change nothing.
        const std::string before = Looks();
        script->OnTap();
        if (c.announced != nullptr)
            EXPECT_EQ(g_selected, std::vector<std::string>{std::string(names::GearItemB) + " " + c.announced});
        else
            EXPECT_TRUE(g_selected.empty());
        EXPECT_EQ(script->selected, c.selectedAfter);
        // Only a card that goes from unselected to selected is redrawn, and it must then look just
        // as if Setup had been called with the selection on.
        if (c.selectedAfter && !c.selected)
            EXPECT_EQ(Looks(), ExpectedLooks(c.mode, c.locked, true));
        else
            EXPECT_EQ(Looks(), before);
    }
}

TEST_F(GearCardTest, ASelectRequestReachesTheActiveUnlockedCardOfItsItemOnly)
{
    GearCard* gearB = NewCard();
    gearB->Setup(T(names::UpgradeCardMode), T(names::GearItemB), false, false);
    // The next NewCard call overwrites the member, so the first card's object is saved here for
    // the look and activity checks below.
    TavixEngine::GameObject* gearBObject = card;
    GearCard* lockedBoost = NewCard();
    lockedBoost->Setup(T(names::BoostKind), T(names::GearItemC), true, false);
    GearCard* gearA = NewCard();
    gearA->Setup(T(names::UpgradeCardMode), T(names::GearItemA), true, false);
    ravlex::String* request = T(names::GearCardSelectRequestEvent);

    // All three cards are active, so the lock alone keeps this boost from answering a request for
    // its own item.
    game::EventHub::Raise(request, T(names::GearItemC));
    EXPECT_FALSE(lockedBoost->selected);
    game::EventHub::Raise(request, T(names::GearItemA));
    EXPECT_FALSE(gearA->selected) << "a locked card stays unselected";
    game::EventHub::Raise(request, T(names::GearItemB));
    EXPECT_TRUE(gearB->selected);
    EXPECT_TRUE(Shown(Part(gearBObject, names::SelectedFrameName)));
    EXPECT_TRUE(g_selected.empty()) << "a request selects without announcing";

    // Inactive, the card no longer hears requests; active again, it does.
    gearB->Deselect();
    // The card was deselected while still active, so a selection seen after the next request could
    // come only from that request.
    gearBObject->SetActive(false);
    game::EventHub::Raise(request, T(names::GearItemB));
    EXPECT_FALSE(gearB->selected);
    gearBObject->SetActive(true);
    game::EventHub::Raise(request, T(names::GearItemB));
    EXPECT_TRUE(gearB->selected);
}

TEST_F(GearCardTest, ACardShortOfAChildFailsWithTheNullReferenceAtThatStep)
{
    GearCard* script = NewCard();
    // The check mark is the last look step 2 hides.
    TavixEngine::Object::DestroyImmediate(Part(card, names::CheckMarkName), false);
    EXPECT_EQ(RaisedBy([&] { script->Setup(T(names::UpgradeCardMode), T(names::GearItemA), false, false); }),
              "System.NullReferenceException");
    // Step 2 hid the frame before the missing check mark; step 3, which shows it again, never ran.
    EXPECT_FALSE(Shown(Part(card, names::CardFrameName)));
    // A completed Setup would leave this icon active on an unlocked gear card, so finding it
    // inactive shows that the work stopped partway and that the looks already hidden are not
    // restored.
    EXPECT_FALSE(Part(card, names::CardIconName)->get_activeSelf());
}

} // namespace gear_card_tests
