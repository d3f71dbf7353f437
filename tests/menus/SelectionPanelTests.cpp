// The lobby's selection panel on code-built objects: the grid of cards it builds at their places in the rows'
// value order, the entry marks, the points text and bar it keeps from the budget's announcements, opening and
// closing (the roster re-selected, the step recorded, never uploaded), the close button's input switch, the
// information page and what its destruction leaves.
#include "tests/menus/LobbyFixture.h"

#include "game/menus/SelectionPanel.h"
#include "game/menus/SlotValueCard.h"
#include "game/services/EventHub.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIManager.h"

#include "kits/ravlex/Delegate.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace selection_panel_tests {

using namespace lobby_test;
namespace names = game::names;
using game::SelectionPanel;
using game::SlotValueCard;

// The rows' values, top to bottom.
const std::vector<std::string> kRowValues = {names::SlotValueName1, names::SlotValueName2, names::SlotValueName7,
                                             names::SlotValueName4, names::SlotValueName3, names::SlotValueName8,
                                             names::SlotValueName6, names::SlotValueName5};

// The table by level index: level 0 offers value 7 in column 1 (kind 1, price 9, room for 2) and value 4 in
// column 2 (kind 2, price 40, room for 1); nothing else anywhere.
std::string PanelItemsDocument()
{
    // Returns one bare JSON member with no comma before or after it, so members can be placed
    // straight between braces. Called with column 1, value 7, kind 1, price 9 and room 2, it gives
    // the column's key and an object holding the name, 1, 9 and 2.
    auto kind = [](int column, const char* name, int kindId, int price, int count) {
        return "\"" + std::string(names::SlotValueKindPrefix) + std::to_string(column) + "\":{\"" +
               names::ItemNameField + "\":\"" + name + "\",\"" + names::EntryKindKey + "\":" + std::to_string(kindId) +
               ",\"" + names::kItemPrice + "\":" + std::to_string(price) + ",\"" + names::OfferCountField +
               "\":" + std::to_string(count) + "}";
    };
    // The levels array has two elements: level index 0 with the two offers, and an empty object
    // for index 1. A level index of 2 or more is therefore past its end, which the test with level
    // 5 relies on.
    const std::string table = "\"" + std::string(names::SlotValueTableKey) + "\":{\"" + names::SlotValueLevelsKey +
                              "\":[{\"" + names::SlotValueName7 + "\":{" + kind(1, names::SlotValueName7, 1, 9, 2) +
                              "},\"" + names::SlotValueName4 + "\":{" + kind(2, names::SlotValueName4, 2, 40, 1) +
                              "}},{}]}";
    // The rest of the document comes from the fixture, so the items and settings there stay as the
    // other lobby tests have them and just the slot value table is exchanged.
    const std::string document = ItemsDocument();
    const std::string key = ",\"" + std::string(names::SlotValueTableKey) + "\":";
    // The cut starts at the comma before the last occurrence of the table's key and drops
    // everything from there on, the closing brace included, which is why a comma, the new table
    // and a brace are added again. This needs the table to be the document's last member; members
    // after it would be lost.
    return document.substr(0, document.rfind(key)) + "," + table + "}";
}

// Used both for the resource path, whose container key is in lower case, and for the card titles,
// which the cards draw in lower case. The cast to unsigned char is needed because tolower is
// undefined for a negative char.
std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// What the hub carried.
std::vector<int32_t> g_selected;
// Each announcement's text with its ratio, in the order raised. Both lists are globals because the
// handlers are plain functions without a target object; they outlive a test, so SetUp empties
// them.
std::vector<std::pair<std::string, float>> g_points;
// The first parameter stands for the delegate's target, which SetUp gives as null, so it is left
// unnamed and unused.
void HearSelected(ravlex::Object*, int32_t index)
{
    g_selected.push_back(index);
}
void HearPoints(ravlex::Object*, ravlex::String* text, float ratio)
{
    g_points.emplace_back(ravlex::StringToUtf8(text), ratio);
}

// Panel fills lobby and budget, so a test may read them after calling it, not before. It leaves
// Setup to the test, which chooses the entry index and can change fields or take counts first.
class SelectionPanelTest : public LobbyTest
{
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        g_selected.clear();
        g_points.clear();
        const std::string path = Lower(std::string(names::kConfigFolder) + "/" + names::kConfigItems);
        // The fixture's own items document is taken out under its lower-case key before the new
        // one is listed at the same path, so that the panel's lookup meets the table above.
        resources->m_Container.erase(path);
        ListText(std::string(names::kConfigFolder) + "/" + names::kConfigItems, PanelItemsDocument());
        game::EventHub::AddHandler(T(names::RosterSelectEvent),
                                   game::EventCallbackOf<int32_t>::Create(nullptr, &HearSelected));
        game::EventHub::AddHandler(T(names::kEvtPointsChanged),
                                   game::EventCallbackOf<ravlex::String*, float>::Create(nullptr, &HearPoints));
    }

    // The lobby holding a profile whose first entry holds value 7 in column 1, the budget with 25 of 80 left, the
    // card's prefab and the panel's; the panel is the prefab's copy, as the lobby makes it.
    SelectionPanel* Panel(int64_t level = 0)
    {
        Profile profile;
        profile.level1 = level;
        // The first entry holds value 7 in column 1 and the second holds nothing. One of the two
        // places for that value is thus taken in the profile, whichever entry the panel is opened
        // for.
        profile.entries = {{0, 0, 0, {{names::SlotValueName7, 1}}}, {0, 0, 0, {}}};
        lobby = ProfileHolder(profile);
        budget = PointsPool(nullptr);
        budget->InitFromDocument(lobby->GetProfile(), T(ItemsDocument().c_str()));
        // Set after InitFromDocument so that these numbers replace whatever it worked out. The
        // ratio announced is then 25 / 80 = 0.3125, and value 4 at price 40 is too dear.
        budget->maxPoints = 80;
        budget->points = 25;
        SlotValueCard* cardPrefab = SlotValueCardObject(true);
        // Moved far off so the prefab's own card does not stand among the places the grid's cards
        // are checked at.
        TransformOf(static_cast<TavixEngine::GameObject*>(cardPrefab->GetGameObject()))->SetPosition({-900, -900, 0});
        SelectionPanel* prefab = SelectionPanelPrefab(static_cast<TavixEngine::GameObject*>(cardPrefab->GetGameObject()));
        auto* prefabObject = static_cast<TavixEngine::GameObject*>(prefab->GetGameObject());
        // Copied while the prefab is still active, since a clone takes over the active state of
        // its source; switching the prefab off first would give a sleeping panel.
        auto* copy = game::AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(prefabObject));
        // The prefab stays out of the way of the copy's finds.
        prefabObject->SetActive(false);
        EXPECT_EQ(ravlex::StringToUtf8(copy->get_name()), names::SelectionPanelObjectName);
        return ScriptOf<SelectionPanel>(copy);
    }
    static TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
    {
        return static_cast<TavixEngine::GameObject*>(component->GetGameObject());
    }
    static SlotValueCard* CardAt(SelectionPanel* panel, int32_t i)
    {
        // The list runs row by row with three cards to a row, so index i is row i / 3 and column i
        // % 3: card 7 is row 2, column 1.
        return ScriptOf<SlotValueCard>(panel->cards->get_Item(i));
    }
    game::sp2dSlicedSprite* BarOf(SelectionPanel* panel)
    {
        return ScriptOf<game::sp2dSlicedSprite>(panel->pointsBar);
    }

    game::LobbyScreen* lobby = nullptr;
    game::LoadoutBudget* budget = nullptr;
};

TEST_F(SelectionPanelTest, SetupBuildsTwentyFourCardsInTheRowsValueOrderAtTheirPlaces)
{
    SelectionPanel* panel = Panel();
    panel->Setup(1);
    ASSERT_EQ(panel->cards->Count(), 24);
    EXPECT_EQ(panel->rowCount, 8);
    EXPECT_EQ(panel->entryIndex, 1);
    // The grid's starting height, kept by Setup; Open later puts a scrolled grid back to it.
    EXPECT_FLOAT_EQ(panel->gridTopY, -13.0f);
    EXPECT_EQ(panel->pointsPool, budget);
    TavixEngine::Transform* grid = TransformOf(panel->grid);
    for (int32_t k = 0; k < 24; ++k)
    {
        SCOPED_TRACE(k);
        const int32_t row = k / 3;
        const int32_t column = k % 3;
        SlotValueCard* card = CardAt(panel, k);
        const TavixEngine::Vector3 at = TransformOf(ObjectOf(card))->GetPosition();
        // Columns step 143 to the right from 97 and rows 107 down from 150. Card 7, in row 2 and
        // column 1, stands at x 97 + 143 = 240 and y 150 - 214 = -64.
        EXPECT_FLOAT_EQ(at.x, 97.0f + 143.0f * static_cast<float>(column));
        EXPECT_FLOAT_EQ(at.y, 150.0f - 107.0f * static_cast<float>(row));
        // Three nearer the camera than the panel at 7.
        EXPECT_FLOAT_EQ(at.z, 4.0f);
        EXPECT_EQ(TransformOf(ObjectOf(card))->GetParent(), grid);
        EXPECT_EQ(ravlex::StringToUtf8(card->valueName), kRowValues[static_cast<size_t>(row)]);
        EXPECT_EQ(card->kind, column);
        // Only value 7 in column 1 and value 4 in column 2 are offered at level 0; the rest are locked.
        const bool seven = kRowValues[static_cast<size_t>(row)] == names::SlotValueName7 && column == 1;
        const bool four = kRowValues[static_cast<size_t>(row)] == names::SlotValueName4 && column == 2;
        if (seven)
        {
            EXPECT_EQ(TextOf(card->nameText), Lower(names::SlotValueTitle7));
            EXPECT_EQ(TextOf(card->costText), "9");
            // Left over total: room for 2 less the one held by the first entry. The panel was set
            // up for the second entry, so the count goes over the whole profile and not just the
            // entry shown.
            EXPECT_EQ(TextOf(card->remainingText), std::string("1") + names::kPathSeparator + "2");
        }
        else if (four)
        {
            EXPECT_EQ(TextOf(card->nameText), Lower(names::SlotValueTitle4));
            // Nobody holds value 4, so its single place is still free; it is the price and not the
            // room that rules it out.
            EXPECT_EQ(TextOf(card->remainingText), std::string("1") + names::kPathSeparator + "1");
            // 40 against 25 left and nothing held in the slot: too dear.
            EXPECT_TRUE(Shown(card->tooDearLook));
        }
        else
        {
            // A value without an offer at this level still gets a card with its info, carrying the
            // placeholder name, so the grid keeps its 24 places.
            EXPECT_EQ(ravlex::StringToUtf8(card->info->displayName), names::NoSlotValueName);
            EXPECT_TRUE(card->lockedMarkA->get_activeSelf());
        }
    }
}

TEST_F(SelectionPanelTest, AtALevelPastTheTableEveryCardIsLockedWithItsFirstOfferingLevel)
{
    SelectionPanel* panel = Panel(5);
    panel->Setup(0);
    ASSERT_EQ(panel->cards->Count(), 24);
    for (int32_t k = 0; k < 24; ++k)
    {
        SCOPED_TRACE(k);
        SlotValueCard* card = CardAt(panel, k);
        const std::string value = kRowValues[static_cast<size_t>(k / 3)];
        const int32_t column = k % 3;
        // Value 7 is offered in column 1 and value 4 in column 2 from level 1; nothing else at any level. A value's
        // missing kind entry reads kind 0, so column 0 of a value the first level lists also finds level 1.
        const bool listed = value == names::SlotValueName7 || value == names::SlotValueName4;
        const bool offered = (value == names::SlotValueName7 && column == 1) ||
                             (value == names::SlotValueName4 && column == 2) || (listed && column == 0);
        // Unlock levels are counted from 1 while the table is indexed from 0, so an offer at index
        // 0 reads as level 1. A value that no level offers reads as 99.
        const int32_t unlock = offered ? 1 : 99;
        EXPECT_EQ(card->info->unlockLevel, unlock);
        EXPECT_FALSE(card->canChoose);
        EXPECT_TRUE(card->lockedMarkA->get_activeSelf());
        // On a locked card the name's place is taken by the unlock text, in lower case like the
        // titles.
        EXPECT_EQ(TextOf(card->nameText), Lower(std::string(names::UnlockLevelPrefix) + std::to_string(unlock)));
    }
}

TEST_F(SelectionPanelTest, TheEntryMarksShowTheEntryByIndexAndOtherIndicesLeaveThem)
{
    struct Case {
        int32_t index;
        std::string shown; // marks 1 to 3 drawn
    };
    // Indices 0 to 2 draw their own mark alone. For 3 and -1 no mark matches, and all three stay
    // drawn as they were in the prefab.
    const Case cases[] = {{0, "100"}, {1, "010"}, {2, "001"}, {3, "111"}, {-1, "111"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        SelectionPanel* panel = Panel();
        panel->Setup(c.index);
        std::string shown;
        for (const char* mark : {names::EntryMarkChild1, names::EntryMarkChild2, names::EntryMarkChild3})
            shown += Shown(Part(ObjectOf(panel), mark)) ? '1' : '0';
        EXPECT_EQ(shown, c.shown);
        // No frame runs between the cases, so the panel, the pool and the lobby are destroyed at
        // once; Panel then builds a new set, and the next case finds none of the old objects.
        TavixEngine::Object::DestroyImmediateSceneOnly(ObjectOf(panel));
        for (TavixEngine::GameObject* object : {pool, static_cast<TavixEngine::GameObject*>(lobby->GetGameObject())})
            TavixEngine::Object::DestroyImmediateSceneOnly(object);
    }
}

TEST_F(SelectionPanelTest, ThePointsTextAndBarFollowTheBudgetsAnnouncements)
{
    SelectionPanel* panel = Panel();
    // Counted after Panel, so that announcements made while the budget was prepared do not enter
    // the check on Setup's single one.
    const size_t before = g_points.size();
    panel->Setup(0);
    // Setup's announcement fills them at once.
    ASSERT_EQ(g_points.size(), before + 1);
    EXPECT_EQ(TextOf(panel->pointsText), g_points.back().first);
    // The bar is 57 wide when full, so 25 of 80 points give 0.3125 * 57 = 17.8125.
    EXPECT_FLOAT_EQ(BarOf(panel)->panelSize.x, g_points.back().second * 57.0f);
    EXPECT_FLOAT_EQ(g_points.back().second, 25.0f / 80.0f);
    const std::pair<const char*, float> cases[] = {{"full", 1.0f}, {"none", 0.0f}, {"a quarter", 0.25f}};
    for (const auto& [text, ratio] : cases)
    {
        // Raised straight at the hub with texts that are no numbers: the panel must show the text
        // and ratio as they arrive, without reading the budget again.
        game::EventHub::Raise(T(names::kEvtPointsChanged), T(text), ratio);
        EXPECT_EQ(TextOf(panel->pointsText), text);
        EXPECT_FLOAT_EQ(BarOf(panel)->panelSize.x, 57.0f * ratio);
        EXPECT_FLOAT_EQ(BarOf(panel)->panelSize.y, 9.0f);
    }
}

TEST_F(SelectionPanelTest, OpenShowsThePanelForTheEntryRefreshesTheCardsAndScrollsBackToTheTop)
{
    SelectionPanel* panel = Panel();
    panel->Setup(0);
    // Closed first, so that both the panel and its backdrop are off and Open has to bring each of
    // them back.
    panel->Close();
    EXPECT_FALSE(ObjectOf(panel)->get_activeSelf());
    EXPECT_FALSE(panel->backdrop->get_activeSelf());
    // Scrolled meanwhile, and the second entry's slot now holds value 7 in column 1.
    TransformOf(panel->grid)->SetPosition({11, 230, 2});
    // Changed behind the panel's back after Setup had filled the cards, so the new count can show
    // only if Open refreshes them.
    lobby->GetProfile()->entries->get_Item(1)->values->Add(lobby->GetProfile()->entries->get_Item(0)->values->get_Item(0));
    panel->Open(1);
    EXPECT_TRUE(ObjectOf(panel)->get_activeSelf());
    EXPECT_TRUE(panel->backdrop->get_activeSelf());
    EXPECT_EQ(panel->entryIndex, 1);
    // Just the height returns to the stored top; the x of 11 and the z of 2 set above must come
    // through unchanged.
    const TavixEngine::Vector3 at = TransformOf(panel->grid)->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 11.0f);
    EXPECT_FLOAT_EQ(at.y, -13.0f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    // Row 2 is value 7: column 1 now has both its places taken.
    EXPECT_EQ(TextOf(CardAt(panel, 7)->remainingText), std::string("0") + names::kPathSeparator + "2");
}

TEST_F(SelectionPanelTest, CloseReselectsTheEntryRecordsTheStepWithoutUploadingAndHidesThePanel)
{
    SelectionPanel* panel = Panel();
    panel->Setup(1);
    // Emptied after Setup, so that anything found in the list below was sent by Close.
    loadout_test::g_sends.clear();
    panel->Close();
    // Close raises the roster's select event with the panel's own entry index, here the 1 given to
    // Setup.
    EXPECT_EQ(g_selected, std::vector<int32_t>{1});
    // The step is looked up among the pending events: Close fills it in and leaves it there, which
    // goes with the empty send list below.
    game::AnalyticsProperties* step =
        game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>()->GetPendingEvent(
            game::AnalyticsEventType::Step);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(step->get_Item(T(names::AnalyticsActionKey)))),
              names::LobbyTabAction);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(step->get_Item(T(names::AnalyticsValueKey)))),
              names::LobbyTabBLabel);
    EXPECT_TRUE(loadout_test::g_sends.empty());
    EXPECT_FALSE(ObjectOf(panel)->get_activeSelf());
    EXPECT_FALSE(panel->backdrop->get_activeSelf());
}

TEST_F(SelectionPanelTest, TheCloseButtonActsOnlyWhileInputIsEnabledAndCloseStillCloses)
{
    SelectionPanel* panel = Panel();
    panel->Setup(2);
    panel->SetInputEnabled(false);
    // Switching input off disables the scroll area as well as the close button, so the list cannot
    // be dragged meanwhile.
    auto* area = ScriptOf<game::sp2dUIScrollableArea>(panel->scrollArea);
    EXPECT_FALSE(area->get_enabled());
    const int clicks = SoundCount(names::ClickSoundName);
    panel->CloseButton();
    // The button returns before its click sound, so a blocked press leaves no trace: same sound
    // count, panel open, nothing re-selected.
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks);
    EXPECT_TRUE(ObjectOf(panel)->get_activeSelf());
    EXPECT_TRUE(g_selected.empty());
    // Enabling again changes nothing else: the scroll area stays off.
    panel->SetInputEnabled(true);
    EXPECT_FALSE(area->get_enabled());
    panel->CloseButton();
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
    EXPECT_FALSE(ObjectOf(panel)->get_activeSelf());
    // The button ends in the same re-selection as Close, with the index 2 from Setup. The list is
    // not emptied afterwards, so the direct Close below makes it two entries.
    EXPECT_EQ(g_selected, std::vector<int32_t>{2});
    // A direct Close closes while input is off.
    panel->Open(2);
    panel->SetInputEnabled(false);
    panel->Close();
    EXPECT_FALSE(ObjectOf(panel)->get_activeSelf());
    EXPECT_EQ(g_selected, (std::vector<int32_t>{2, 2}));
}

TEST_F(SelectionPanelTest, OpenInfoShowsPageFiveAtDepthOneWithTheClick)
{
    SelectionPanel* panel = Panel();
    panel->Setup(0);
    const int clicks = SoundCount(names::ClickSoundName);
    panel->OpenInfo();
    TavixEngine::GameObject* popup = Find("PanelInfo(Clone)");
    ASSERT_NE(popup, nullptr);
    auto* info = ScriptOf<game::InfoPopup>(popup);
    // Listed in page order, so that the index in the loop is the page's number and every other
    // page is checked to be off.
    TavixEngine::GameObject* pages[] = {info->page0, info->page1, info->page2, info->page3, info->page4, info->page5,
                                        info->page6, info->page7, info->page8, info->page9, info->page10, info->page11};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pages[i]->get_activeSelf(), i == 5) << i;
    // Smaller z is nearer the camera: at 1 the popup lies in front of the cards at 4 and the panel
    // at 7.
    EXPECT_FLOAT_EQ(TransformOf(popup)->GetPosition().z, 1.0f);
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
}

TEST_F(SelectionPanelTest, DestroyingThePanelDetachesTheScrollAreaRemovesItsHandlerAndDestroysTheBackdrop)
{
    SelectionPanel* panel = Panel();
    // A backdrop outside the panel's own objects goes with it too.
    TavixEngine::GameObject* outside = ScriptObject("OutsideBackdrop");
    panel->backdrop = outside;
    ravlex::String* event = T(names::kEvtPointsChanged);
    // HearPoints from SetUp is already on this event, so the table has an entry to count. The test
    // compares against this number instead of zero.
    const int32_t before = ravlex::DelegateInvocationCount(game::EventHub::Table()->get_Item(event));
    panel->Setup(0);
    EXPECT_EQ(ravlex::DelegateInvocationCount(game::EventHub::Table()->get_Item(event)), before + 1);
    // A swipe held on the scroll area hangs it on the UI manager's frame.
    TavixEngine::GameObject* cameraObject = ScriptObject("PickCamera");
    auto* camera = static_cast<::Camera*>(AddComponent(static_cast<::GameObject*>(cameraObject->m_CachedPtr), ClassIDs::Camera));
    camera->Reset();
    camera->SetOrthographic(true);
    camera->SetEnabled(true);
    // Created inactive and switched on after its camera is set, so the manager has the camera when
    // it wakes.
    TavixEngine::GameObject* managerObject = ScriptObject("PanelUIManager", nullptr, false);
    auto* manager = AddScriptOf<game::sp2dUIManager>(managerObject);
    manager->pickCamera = Wrap<TavixEngine::Camera>(camera);
    managerObject->SetActive(true);
    // The scroll area reaches the manager through this static, so it must be set before the press
    // below. It is put back to null at the end because it would outlive the test.
    game::sp2dUIManager::s_current = manager;
    // A scroll area outside the panel's own objects, so only the panel's destruction can detach it.
    panel->scrollArea = ScriptObject("OutsideScroll");
    auto* area = AddScriptOf<game::sp2dUIScrollableArea>(panel->scrollArea);
    area->contentObject = ScriptObject("OutsideContent", panel->scrollArea);
    area->backgroundItem = AddScriptOf<game::sp2dUIItem>(ScriptObject("PanelSwipe"));
    area->allowSwipe = true;
    // Content of 900 in a window of 320 leaves 580 to scroll, so the press has something to swipe.
    area->contentLength = 900;
    area->visibleLength = 320;
    area->HandleBackgroundDown();
    EXPECT_EQ(ravlex::DelegateInvocationCount(manager->FrameInputHandlers), 1);
    // Taken before the panel is destroyed, so the check at the end does not have to read it from a
    // destroyed panel.
    TavixEngine::GameObject* backdrop = panel->backdrop;
    TavixEngine::Object::DestroyImmediateSceneOnly(ObjectOf(panel));
    // Checked before any frame runs: the scroll area still exists, so its handler must have been
    // taken off during the panel's destruction itself.
    EXPECT_EQ(ravlex::DelegateInvocationCount(manager->FrameInputHandlers), 0);
    game::sp2dUIManager::s_current = nullptr;
    EXPECT_EQ(ravlex::DelegateInvocationCount(game::EventHub::Table()->get_Item(event)), before);
    // The backdrop's destruction takes effect with the frame, unlike the two handlers, so one
    // frame has to run before it counts as gone.
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(backdrop));
}

} // namespace selection_panel_tests
