// The lobby's shop button on code-built objects at the fixture's fixed UTC clock: the running period's marks and
// timer text by the time left, the entry's removal at the end, the rebuy threshold, the taps, and Setup's end time
// and icon from the signed-in profile.
#include "tests/menus/LobbyFixture.h"

#include "game/menus/ShopItemButton.h"
#include "game/services/EventHub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shop_button_tests {

using namespace lobby_test;
namespace names = game::names;
using game::ShopItemButton;

// The fixture's clock in seconds since 1970 (account_flow_test::kClockTicks).
constexpr int64_t kNow = 1893456000;

// Filled by HearItem and kept outside the fixture, because the handler is made from a plain
// function with a null target and has no test object to reach.
std::vector<std::string> g_selected;
void HearItem(ravlex::Object*, ravlex::String* item)
{
    g_selected.push_back(ravlex::StringToUtf8(item));
}

class ShopItemButtonTest : public LobbyTest
{
protected:
    // The list of heard names outlives a test, so it is emptied here; otherwise a tap heard in one
    // test would count in the next.
    void SetUp() override
    {
        LobbyTest::SetUp();
        g_selected.clear();
    }
    // The lobby on the camera object, its profile holding timed entries of the names, with the toolkit camera.
    game::LobbyScreen* Lobby(const std::vector<std::string>& timed)
    {
        // These timed entries belong to the lobby's profile, the list a tick removes an ended
        // entry from. The end time that Setup reads comes from the account's profile instead,
        // which Signed fills. Call this before Button, since the button looks for the toolkit
        // camera in its start-up.
        Profile profile;
        profile.timed = timed;
        game::LobbyScreen* lobby = ProfileHolder(profile);
        camera = AddScriptOf<game::sp2dCamera>(static_cast<TavixEngine::GameObject*>(lobby->GetGameObject()));
        return lobby;
    }
    // The signed-in account's timed entries.
    void Signed(const std::vector<std::pair<const char*, int64_t>>& entries)
    {
        // Replaces the account's whole profile with a new one holding just these entries, in the
        // order given. The order matters: when a name comes twice, Setup takes the later entry.
        auto* profile = ravlex::New<game::PlayerProfileData>();
        profile->timedItems = ravlex::New<ravlex::List<game::NameEntryData*>>();
        for (const auto& [name, expiry] : entries)
        {
            auto* entry = ravlex::New<game::NameEntryData>();
            entry->name = T(name);
            entry->expiry = expiry;
            profile->timedItems->Add(entry);
        }
        account->profile = profile;
    }
    // The button's prefab shape, made active so its start-up runs.
    ShopItemButton* Button()
    {
        // Sets root and anchor, which Marks, Timer and IconIndex depend on, so those helpers work
        // after this call and describe the newest button. A test that builds several buttons
        // destroys the old root first, as the pointer is overwritten here.
        root = ShopButtonObject();
        anchor = ScriptOf<game::sp2dCameraAnchor>(root);
        return ScriptOf<ShopItemButton>(root);
    }
    // Which marks are drawn: long, short, ending.
    std::string Marks()
    {
        // One digit per mark, in the order of the list below: "100" is the long mark alone, "011"
        // the short and ending marks together.
        std::string marks;
        for (const char* mark : {names::LongTimeMarkChild, names::ShortTimeMarkChild, names::EndingMarkChild})
            marks += Shown(Part(root, mark)) ? '1' : '0';
        return marks;
    }
    std::string Timer() { return TextOf(Part(root, names::TimerTextChild)); }
    int32_t IconIndex() { return SpriteIndexOf(Part(root, names::ShopIconSpriteChild)); }
    // The sprite's place in the collection SetUp made.
    static int32_t SpriteIndexIn(const std::string& sprite)
    {
        // The order has to match the collection's, since the position found here is compared with
        // the index the icon really has. ShopItemSprite3 stands before ShopItemSprite1, so
        // ShopItemSprite1 gives 2 and not 1. A name outside the list gives -1.
        const std::vector<std::string> order = {"", names::ShopItemSprite3, names::ShopItemSprite1, names::ShopItemSprite2};
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == sprite)
                return static_cast<int32_t>(i);
        return -1;
    }

    // Plain pointers into the scene, set by Lobby and Button. They are not cleared when a test
    // destroys the objects, so they hold good until then.
    game::sp2dCamera* camera = nullptr;
    game::sp2dCameraAnchor* anchor = nullptr;
    TavixEngine::GameObject* root = nullptr;
};

std::string Joined(const char* h, const char* m, const char* s)
{
    return std::string(h) + names::TimeSeparatorText + m + names::TimeSeparatorText + s;
}

TEST_F(ShopItemButtonTest, StartUpFindsTheCameraAndTheTimerTextAndStartsTheTick)
{
    Lobby({});
    ShopItemButton* button = Button();
    EXPECT_EQ(anchor->toolkitCamera, camera);
    EXPECT_EQ(button->timerText, TransformOf(Part(root, names::TimerTextChild)));
    // The tick is a repeating call looked up by its method name, so the name in the registry has
    // to match the one the button schedules; StopTimer ends that same call.
    EXPECT_TRUE(button->IsInvoking(T(names::TimerTickMethodName)));
    button->StopTimer();
    EXPECT_FALSE(button->IsInvoking(T(names::TimerTickMethodName)));
}

TEST_F(ShopItemButtonTest, EachTickShowsTheMarksAndTheTimeLeftAndRemovesAnEndedEntry)
{
    // The zero-padded parts are "0" repeated from the registry's pad text; the registry's pad is one character.
    const std::string z(names::kPadText);
    const std::string zz = z + z;
    const struct {
        const char* what;
        double left;
        const char* marks;  // long, short, ending
        std::string text;   // empty: the text kept
        bool removed;
    } cases[] = {
        {"exactly the threshold", 3600.0, "011", Joined((z + "1").c_str(), zz.c_str(), zz.c_str()), false},
        {"half a second above it", 3600.5, "100", Joined((z + "1").c_str(), zz.c_str(), zz.c_str()), false},
        {"one hour, two minutes, five seconds", 3725.0, "100", Joined((z + "1").c_str(), (z + "2").c_str(), (z + "5").c_str()), false},
        {"under a minute", 59.75, "011", Joined(zz.c_str(), zz.c_str(), "59"), false},
        {"a hundred hours", 360000.0, "100", Joined("100", zz.c_str(), zz.c_str()), false},
        {"ended exactly now", 0.0, "001", Joined(zz.c_str(), zz.c_str(), zz.c_str()), true},
        {"ended a second ago", -1.0, "001", "", true},
    };
    const char* item = names::ShopItemName2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        game::LobbyScreen* lobby = Lobby({names::ShopItemName1, item});
        ShopItemButton* button = Button();
        // The end is placed relative to the fixed clock, so the time left is exact: 3600.5 becomes
        // 1893459600.5, which a double holds without rounding. That half second switches the marks
        // from "011" to "100" while the text stays at one hour, because fractions are dropped from
        // the text but not from the comparison.
        button->endTime = static_cast<double>(kNow) + c.left;
        game::sp2dTextMesh* mesh = game::AsClass<game::sp2dTextMesh>(
            Part(root, names::TimerTextChild)->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
        // A text no tick would write, so the case that ended a second ago can prove that the timer
        // text was left alone.
        mesh->ChangeText(T("earlier"));
        // Removal goes by this name. It is set directly and not through Setup, which would also
        // work out an end time of its own.
        button->itemName = T(item);
        button->UpdateTimer();
        EXPECT_DOUBLE_EQ(button->remaining, c.left);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(Timer(), c.text.empty() ? std::string("earlier") : c.text);
        // Only the button's own entry goes; the other stays.
        EXPECT_EQ(lobby->GetProfile()->timedItems->Count(), c.removed ? 1 : 2);
        // The button's item is the second entry, so the first must be ShopItemName1 whether or not
        // a removal took place.
        EXPECT_EQ(ravlex::StringToUtf8(lobby->GetProfile()->timedItems->get_Item(0)->name), names::ShopItemName1);
        // A later tick with the entry gone removes nothing more.
        button->UpdateTimer();
        EXPECT_EQ(lobby->GetProfile()->timedItems->Count(), c.removed ? 1 : 2);
        // Destroyed at once and not at the end of the frame, so the next case's button starts up
        // beside its own lobby and camera.
        TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::Object*>(root));
        TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::Object*>(lobby->GetGameObject()));
    }
}

TEST_F(ShopItemButtonTest, TheDurationIsCountedInSinglePrecision)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {7322.9, "02:02:02"},
        {86399.0, "23:59:59"},
        // 1e9 s is exact as a float, but 277777 h x 3600 rounds to 999997184 there: 2816 s are left over, not the
        // 2800 whole-number arithmetic leaves.
        {1e9, "277777:46:56"},
    };
    // Worked through for 7322.9: two hours take 7200 and leave 122.9, two minutes take 120 and
    // leave 2.9, shown as 02. For the large value, the 2816 seconds left over give 46 minutes
    // (2760) and 56 seconds; 2800 would have given 40 seconds.
    for (const auto& c : cases)
        EXPECT_EQ(ravlex::StringToUtf8(ShopItemButton::FormatDuration(c.seconds)), c.text) << c.seconds;
}

TEST_F(ShopItemButtonTest, TheHugeEndsOfAnExpiryGiveTextsAndRaiseNothing)
{
    // The second value is what an end time of 0 leaves at the fixture's clock. Just the shape of
    // the text is checked, two separators and no exception, because the digits at these extremes
    // are not pinned down.
    for (double seconds : {static_cast<double>(INT64_MAX), -static_cast<double>(kNow), -1.0})
    {
        std::string text;
        EXPECT_NO_THROW(text = ravlex::StringToUtf8(ShopItemButton::FormatDuration(seconds))) << seconds;
        EXPECT_EQ(std::count(text.begin(), text.end(), names::TimeSeparatorText[0]), 2) << text;
    }
}

TEST_F(ShopItemButtonTest, RebuyIsAllowedAtTheThresholdAndNotASecondAbove)
{
    Lobby({});
    ShopItemButton* button = Button();
    const struct {
        int32_t threshold;
        double remaining;
        bool rebuy;
    } cases[] = {
        {3600, 3600.0, true}, {3600, 3601.0, false}, {3600, -5.0, true}, {100, 100.0, true}, {100, 101.0, false},
        {100, 3600.0, false},
    };
    // Both fields are written by hand, so no tick is needed. The 3600 seconds left that pass with
    // a threshold of 3600 fail with one of 100, which shows that the field decides and not a fixed
    // hour. A negative time left, an ended period, still allows the rebuy.
    for (const auto& c : cases)
    {
        button->threshold = c.threshold;
        button->remaining = c.remaining;
        EXPECT_EQ(button->CanRebuy(), c.rebuy) << c.threshold << " " << c.remaining;
    }
}

TEST_F(ShopItemButtonTest, ATapSelectsAndClicksAndANotSelectableButtonOnlyClicks)
{
    Lobby({});
    ShopItemButton* button = Button();
    game::EventHub::AddHandler(T(names::ShopItemSelectEvent), game::EventCallbackOf<ravlex::String*>::Create(nullptr, &HearItem));
    button->Setup(T(names::ShopItemName3), false, false);
    EXPECT_FALSE(Shown(Part(root, names::HighlightChild)));

    // The refused tap comes first, while nothing has been heard or highlighted, so a wrong
    // selection could not hide behind an earlier one. The sound counts add up over the test: 1
    // after this tap, 2 after the next.
    button->SetSelectable(false);
    button->OnTap();
    EXPECT_FALSE(button->highlighted);
    EXPECT_FALSE(Shown(Part(root, names::HighlightChild)));
    EXPECT_TRUE(g_selected.empty());
    EXPECT_EQ(SoundCount(names::ClickSoundName), 1);

    button->SetSelectable(true);
    button->OnTap();
    EXPECT_TRUE(button->highlighted);
    EXPECT_TRUE(Shown(Part(root, names::HighlightChild)));
    EXPECT_EQ(g_selected, (std::vector<std::string>{names::ShopItemName3}));
    EXPECT_EQ(SoundCount(names::ClickSoundName), 2);

    // Deselecting is silent: it drops the highlight but raises no select event and plays no click,
    // so both counts stay as they were.
    button->Deselect();
    EXPECT_FALSE(button->highlighted);
    EXPECT_FALSE(Shown(Part(root, names::HighlightChild)));
    EXPECT_EQ(g_selected.size(), 1u);
    EXPECT_EQ(SoundCount(names::ClickSoundName), 2);
}

TEST_F(ShopItemButtonTest, SetupTakesTheLastEntryOfTheNameAndTheIconTablesSpriteAndPlace)
{
    const struct {
        const char* item;
        const char* sprite;
        float x, y;  // the anchor offset; the prefab's (7, -3) for an unlisted item
        double end;
    } cases[] = {
        {names::ShopItemName1, names::ShopItemSprite1, -80, 35, kNow + 40.0},
        {names::ShopItemName2, names::ShopItemSprite2, 0, 35, kNow + 700.0},
        {names::ShopItemName3, names::ShopItemSprite3, 80, 35, 0},
        {"another_item", "", 7, -3, kNow + 9.0},
    };
    // ShopItemName1 is listed twice, with 500 and then 40 seconds left. The expected end is 40, so
    // the later entry wins even though it ends sooner. ShopItemName3 has no entry and ends at 0.
    Signed({{names::ShopItemName1, kNow + 500}, {names::ShopItemName2, kNow + 700}, {"another_item", kNow + 9},
            {names::ShopItemName1, kNow + 40}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        game::LobbyScreen* lobby = Lobby({});
        ShopItemButton* button = Button();
        // This compares pointers, not text; it holds because the row was filled from the same
        // constant. One row is highlighted and the others are not, so both outcomes are covered.
        const bool highlighted = c.item == names::ShopItemName2;
        button->Setup(T(c.item), highlighted, true);
        EXPECT_EQ(ravlex::StringToUtf8(button->GetItemName()), c.item);
        EXPECT_EQ(button->highlighted, highlighted);
        EXPECT_TRUE(button->extraFlag);
        EXPECT_EQ(Shown(Part(root, names::HighlightChild)), highlighted);
        EXPECT_DOUBLE_EQ(button->endTime, c.end);
        EXPECT_EQ(IconIndex(), SpriteIndexIn(c.sprite));
        EXPECT_FLOAT_EQ(anchor->offset.x, c.x);
        EXPECT_FLOAT_EQ(anchor->offset.y, c.y);
        TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::Object*>(root));
        TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::Object*>(lobby->GetGameObject()));
    }
}

TEST_F(ShopItemButtonTest, RefreshPicksUpANewEntryAndKeepsTheStoredArguments)
{
    Lobby({});
    ShopItemButton* button = Button();
    Signed({{names::ShopItemName2, kNow + 30}});
    button->Setup(T(names::ShopItemName2), true, false);
    EXPECT_DOUBLE_EQ(button->endTime, kNow + 30.0);
    // Appended behind the entry Setup has already read, with the same name, so Refresh must read
    // the list again and take the last one: the end moves from 30 to 86430 seconds ahead.
    account->profile->timedItems->Add([&] {
        auto* entry = ravlex::New<game::NameEntryData>();
        entry->name = T(names::ShopItemName2);
        entry->expiry = kNow + 86430;
        return entry;
    }());
    button->Refresh();
    EXPECT_DOUBLE_EQ(button->endTime, kNow + 86430.0);
    // Refresh takes no arguments, so these come from the earlier Setup call. The two flags were
    // given opposite values, so mixing them up would show.
    EXPECT_TRUE(button->highlighted);
    EXPECT_FALSE(button->extraFlag);
    EXPECT_TRUE(Shown(Part(root, names::HighlightChild)));
}

TEST_F(ShopItemButtonTest, WithoutAnAccountOrProfileSetupKeepsTheEndAndStillSetsTheIcon)
{
    for (bool withAccount : {false, true})
    {
        SCOPED_TRACE(withAccount ? "an account without a profile" : "no account");
        game::LobbyScreen* lobby = Lobby({});
        ShopItemButton* button = Button();
        if (withAccount)
            account->profile = nullptr;
        else
            Sessions()->Remove(T(names::kAccountStoreKey));
        // A marker value: with a profile present, an item without an entry gets an end of 0, so
        // 123 seconds still standing after Setup shows that the end was not touched.
        button->endTime = kNow + 123.0;
        EXPECT_NO_THROW(button->Setup(T(names::ShopItemName1), false, false));
        EXPECT_DOUBLE_EQ(button->endTime, kNow + 123.0);
        // The icon and its offset depend on the item's name alone, so they must be set even when
        // there is no end time to read.
        EXPECT_EQ(IconIndex(), SpriteIndexIn(names::ShopItemSprite1));
        EXPECT_FLOAT_EQ(anchor->offset.x, -80);
        TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::Object*>(root));
        TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::Object*>(lobby->GetGameObject()));
    }
}

} // namespace shop_button_tests
