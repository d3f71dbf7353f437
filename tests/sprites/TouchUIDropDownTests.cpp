// The drop-down menu on real items: its entries cloned from a template into a column below the menu, the column
// opened by the menu's press, one entry lit while a pointer slides over them, and an entry's press selecting it.
#include "tests/sprites/TouchUIFormFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dUIDropDownItem.h"
#include "game/sprites/sp2dUIDropDownMenu.h"
#include "game/sprites/sp2dUIUpDownButton.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Transform.h"

#include "physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui_test;
using game::sp2dUIDropDownItem;
using game::sp2dUIDropDownMenu;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Vector3;

// The menu's origin is item A's centre, world (-212, 116, 10); entries start 100 below it, 60 apart, so entry i
// is on screen (300 + 7, 400 - 60 i) with the template's local x of 7.
constexpr float kButtonHeight = 100;
// Has to match the template's collider: a 50-unit-tall box on a 60-unit pitch leaves 10 units
// between neighbours, so a point at one entry's centre can't also hit another.
constexpr float kItemHeight = 60;
constexpr float kTemplateX = 7;
// The clones keep the template's x and z while their y is replaced, so the template gets non-zero
// values here to make a lost offset visible.
constexpr float kTemplateZ = 2;

// Starts from the menu's world y of 116, goes down one button height and i entries, then adds 384
// to turn world y into screen y. For i = 2: 116 - 100 - 120 + 384 = 280.
float EntryScreenY(int32_t i) { return 116 - kButtonHeight - i * kItemHeight + 384; }
// 300 is the menu's world x of -212 plus 512, half the window's width, so entries are pressed at x
// = 307.
constexpr float kEntryScreenX = 300 + kTemplateX;

class TouchUIDropDownTest : public TouchUIFormTest
{
protected:
    void SetUp() override
    {
        // Runs first because it creates itemA and the font that NewTemplate and NewMenu hand to
        // the objects they build.
        TouchUIFormTest::SetUp();
        selections = 0;
    }

    // The template: an inactive object with a 100 x 50 collider, a hover-enabled item, a label on the object
    // itself, the entry and (withHover) an up/down/hover button lighting a child "lit".
    sp2dUIDropDownItem* NewTemplate(bool withHover = true, bool withItem = true)
    {
        ::GameObject* object = MakeGameObject("entry template", nullptr, false);
        Transform* transform = static_cast<Transform*>(object->FindComponentDerivedFrom(ClassIDs::Transform));
        // The local y of 55 matches no place in the column (-100, -160, ...), so an entry that
        // kept it would fail the position check.
        transform->SetLocalPosition(Vector3f(kTemplateX, 55, kTemplateZ));
        transform->SetLocalScale(Vector3f(1, 1.5f, 1));
        auto* box = Create<BoxCollider>(ClassIDs::BoxCollider);
        box->Reset();
        object->AddComponentInternal(box);
        // The collider is scaled with its object, so the height is divided by the 1.5 y scale:
        // 33.33 * 1.5 gives 50 world units.
        box->SetSize(Vector3f(100, 50 / 1.5f, 1));
        AddComponent(object, ClassIDs::MeshFilter);
        AddComponent(object, ClassIDs::MeshRenderer);
        auto* label = static_cast<game::sp2dTextMesh*>(
            AddScript(object, ravlex::ClassOf<game::sp2dTextMesh>())->GetInstance());
        label->settings->version = 1;
        label->settings->font = font;
        label->settings->text = Text("");
        game::sp2dUIItem* entryItem = nullptr;
        // Without the item, entryItem stays null, and both the entry and the hover button below
        // are left with a null item.
        if (withItem)
        {
            entryItem = ItemOf(object);
            entryItem->hoverEnabled = true;
        }
        auto* entry = static_cast<sp2dUIDropDownItem*>(
            AddScript(object, ravlex::ClassOf<sp2dUIDropDownItem>())->GetInstance());
        // These references point at components of the template's own object. In a clone they have
        // to lead to the clone's components, which the tests check through the label texts and the
        // hover button's object.
        entry->item = entryItem;
        entry->label = label;
        entry->itemHeight = kItemHeight;
        if (withHover)
        {
            ::GameObject* lit = MakeGameObject("lit", transform);
            auto* button = static_cast<game::sp2dUIUpDownHoverButton*>(
                AddScript(object, ravlex::ClassOf<game::sp2dUIUpDownHoverButton>())->GetInstance());
            // Entry and hover button share one item, so a press and a hover on the same collider
            // reach both.
            button->item = entryItem;
            button->hoverStateObject = Wrap<TavixEngine::GameObject>(lit);
        }
        return entry;
    }

    // The menu on an object at item A's centre, with A as its button, woken with the texts.
    sp2dUIDropDownMenu* NewMenu(std::vector<const char*> texts, int32_t initialIndex, sp2dUIDropDownItem* entry)
    {
        ::GameObject* holder = MakeGameObject("menu", nullptr, false);
        // Puts the menu on A's centre, which is what makes EntryScreenY and kEntryScreenX valid
        // for the entries parented to it.
        static_cast<Transform*>(holder->FindComponentDerivedFrom(ClassIDs::Transform))
            ->SetWorldPosition(Vector3f(-212, 116, 10));
        auto* menu = static_cast<sp2dUIDropDownMenu*>(
            AddScript(holder, ravlex::ClassOf<sp2dUIDropDownMenu>())->GetInstance());
        // The item belongs to a different object than the menu, so the menu is pressed through A's
        // collider at screen (300, 500).
        menu->item = itemA;
        menu->selectedLabel = NewText(font, "", {}, "selected");
        menu->buttonHeight = kButtonHeight;
        // May be null. That holds up only while there is no text to show, as the last test
        // demonstrates.
        menu->entryTemplate = entry;
        std::vector<ravlex::String*> strings;
        for (const char* text : texts)
            strings.push_back(Text(text));
        menu->initialEntries = ArrayOfValues<ravlex::String*>(strings);
        menu->initialIndex = initialIndex;
        // Subscribed before the object is activated, so the announcement made while waking is
        // counted too: selections is already 1 when NewMenu returns.
        menu->AddSelectionChangedHandlers(ravlex::Action::Bind([this] { ++selections; }));
        // The holder was created inactive, so the menu wakes here, with each field above already
        // set. Activating earlier would build the entries from unset fields.
        holder->Activate();
        return menu;
    }

    // SetEntries takes a list, whereas initialEntries is an array, hence the separate conversion
    // from the one in NewMenu.
    static ravlex::List<ravlex::String*>* Texts(std::vector<const char*> texts)
    {
        auto* list = ravlex::New<ravlex::List<ravlex::String*>>();
        for (const char* text : texts)
            list->Add(Text(text));
        return list;
    }

    static TavixEngine::Transform* TransformOf(TavixEngine::Component* component)
    {
        return static_cast<TavixEngine::Transform*>(component->GetTransform());
    }
    // Indexes the entry objects, not the texts. After a shorter list there are more entries than
    // texts, so a valid i may name a hidden surplus entry.
    static sp2dUIDropDownItem* Entry(sp2dUIDropDownMenu* menu, int32_t i) { return menu->entryItems->get_Item(i); }
    static bool EntryShown(sp2dUIDropDownMenu* menu, int32_t i) { return Shown(ObjectOf(Entry(menu, i))); }
    // Needs a template built with a hover button; with NewTemplate(false) hoverButton is null and
    // this would dereference it.
    static bool EntryLit(sp2dUIDropDownMenu* menu, int32_t i) { return Entry(menu, i)->hoverButton->IsOver(); }
    // Gives one flag per entry object, so comparing the whole vector proves both that the expected
    // entry is lit and that no other is.
    std::vector<bool> Lit(sp2dUIDropDownMenu* menu)
    {
        std::vector<bool> lit;
        for (int32_t i = 0; i < menu->entryItems->Count(); ++i)
            lit.push_back(EntryLit(menu, i));
        return lit;
    }

    // Sends only the Began phase, so a test can look at the menu between press and release.
    void PressMenu() { FormFrame({Touch(0, Began, 300, 500)}); }
    void ReleaseMenu() { FormFrame({Touch(0, Ended, 300, 500)}); }
    // Leaves the buttons up and the touches empty, so the frame only moves the mouse pointer.
    void HoverAt(float x, float y)
    {
        FrameInput input;
        input.mouseX = x;
        input.mouseY = y;
        FormFrame(input);
    }
    // A click with the mouse: a touch would end the manager's hover checks for good.
    void ClickMenuWithMouse()
    {
        FrameInput input;
        input.mouseX = 300;
        input.mouseY = 500;
        // Down and held are answered separately by the input source, so the press frame has to set
        // both.
        input.mouseDown = input.mouseHeld = true;
        FormFrame(input);
        // The same input is reused, so the release happens at the position of the press.
        input.mouseDown = input.mouseHeld = false;
        input.mouseUp = true;
        FormFrame(input);
    }

    int selections = 0;
};

TEST_F(TouchUIDropDownTest, AnEmptyListShowsTheEmptyTextAndKeepsSelectionZero)
{
    // The initial index of 3 lies outside the empty list and has to come out as 0.
    sp2dUIDropDownMenu* menu = NewMenu({}, 3, NewTemplate());
    EXPECT_EQ(menu->GetSelectedIndex(), 0);
    EXPECT_EQ(Utf8(menu->selectedLabel->CurrentText()), "");
    EXPECT_EQ(Utf8(menu->SelectedText()), "");
    EXPECT_EQ(menu->entryItems->Count(), 0);
    menu->SetSelectedIndex(5);
    EXPECT_EQ(menu->GetSelectedIndex(), 0);
    EXPECT_EQ(selections, 2) << "the wake's show and this one";
    PressMenu();
    EXPECT_TRUE(menu->expanded) << "an expand with no entry lights nothing";
}

TEST_F(TouchUIDropDownTest, EntriesAreClonesInAColumnBelowTheMenuWithTheirTextsAndIndices)
{
    sp2dUIDropDownItem* source = NewTemplate();
    // Turned before NewMenu, because the clones are made while the menu wakes. A 30 degree turn
    // about z gives a quaternion z of sin(15°), about 0.259, so a lost rotation would show.
    TransformOf(source)->SetLocalRotation(TavixEngine::Quaternion::EulerFromDegrees(0, 0, 30));
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b", "X"}, 1, source);
    EXPECT_EQ(Utf8(menu->selectedLabel->CurrentText()), "b");
    EXPECT_EQ(selections, 1);
    ASSERT_EQ(menu->entryItems->Count(), 3);
    const char* texts[] = {"ab", "b", "X"};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        sp2dUIDropDownItem* entry = Entry(menu, i);
        EXPECT_NE(entry, source);
        EXPECT_EQ(Utf8(ObjectOf(entry)->get_name()), game::names::DropDownEntryName);
        EXPECT_EQ(TransformOf(entry)->GetParent(), TransformOf(menu));
        const Vector3 local = TransformOf(entry)->GetLocalPosition();
        EXPECT_FLOAT_EQ(local.x, kTemplateX);
        // Local to the menu: -100, -160 and -220 for the three entries.
        EXPECT_FLOAT_EQ(local.y, -kButtonHeight - i * kItemHeight);
        EXPECT_FLOAT_EQ(local.z, kTemplateZ);
        EXPECT_FLOAT_EQ(TransformOf(entry)->GetLocalScale().y, 1.5f);
        EXPECT_NEAR(TransformOf(entry)->GetLocalRotation().z, TransformOf(source)->GetLocalRotation().z, 1e-6f);
        EXPECT_EQ(Utf8(entry->GetLabelText()), texts[i]);
        EXPECT_EQ(entry->GetIndex(), i);
        EXPECT_FALSE(EntryShown(menu, i)) << "a clone keeps the inactive template's state";
        ASSERT_NE(entry->hoverButton, nullptr);
        // The button must sit on the clone itself. A reference still leading to the template would
        // light the template's object for each entry.
        EXPECT_EQ(ObjectOf(entry->hoverButton), ObjectOf(entry));
    }
}

TEST_F(TouchUIDropDownTest, TheMenusPressOpensTheColumnAndASecondPressFoldsItKeepingTheSelection)
{
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b", "X"}, 2, NewTemplate());
    PressMenu();
    EXPECT_TRUE(menu->expanded) << "on the press, before any click";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(EntryShown(menu, i)) << i;
    EXPECT_EQ(Lit(menu), (std::vector<bool>{false, false, true})) << "the selected entry is lit";
    ReleaseMenu();
    EXPECT_TRUE(menu->expanded) << "the click does not fold it";
    PressMenu();
    ReleaseMenu();
    EXPECT_FALSE(menu->expanded);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(EntryShown(menu, i)) << i;
    EXPECT_EQ(menu->GetSelectedIndex(), 2);
    EXPECT_EQ(Utf8(menu->selectedLabel->CurrentText()), "X");
}

TEST_F(TouchUIDropDownTest, SlidingOverTheUnfoldedEntriesLightsOneAtATime)
{
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b", "X"}, 0, NewTemplate());
    ClickMenuWithMouse();
    ASSERT_TRUE(menu->expanded);
    // Entry 0 is lit because it is selected, though the pointer is still on the menu at (300,
    // 500).
    EXPECT_EQ(Lit(menu), (std::vector<bool>{true, false, false}));
    HoverAt(kEntryScreenX, EntryScreenY(2));
    // Entry 0 goes dark although the pointer was never over it, so moving the light can't depend
    // on the old entry noticing the pointer leave.
    EXPECT_EQ(Lit(menu), (std::vector<bool>{false, false, true}));
    HoverAt(kEntryScreenX, EntryScreenY(1));
    EXPECT_EQ(Lit(menu), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(Shown(Entry(menu, 1)->hoverButton->hoverStateObject));
    EXPECT_FALSE(Shown(Entry(menu, 2)->hoverButton->hoverStateObject));
}

TEST_F(TouchUIDropDownTest, PressingAnEntrySelectsItFoldsTheColumnAndShowsItsText)
{
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b", "X"}, 0, NewTemplate());
    PressMenu();
    ReleaseMenu();
    // Taken after opening, so the wake's announcement is left out and the tap alone has to add
    // exactly one.
    const int before = selections;
    TapAt(kEntryScreenX, EntryScreenY(2));
    EXPECT_FALSE(menu->expanded);
    EXPECT_EQ(menu->GetSelectedIndex(), 2);
    EXPECT_EQ(Utf8(menu->selectedLabel->CurrentText()), "X");
    EXPECT_EQ(Utf8(menu->SelectedText()), "X");
    EXPECT_EQ(selections, before + 1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(EntryShown(menu, i)) << i;
    // Shown again with nothing changed, it still announces.
    menu->SetSelectedIndex(2);
    EXPECT_EQ(selections, before + 2);
}

TEST_F(TouchUIDropDownTest, AShorterListHidesTheSurplusEntriesForReuseAndResetsTheSelection)
{
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b", "X"}, 2, NewTemplate());
    PressMenu();
    sp2dUIDropDownItem* first = Entry(menu, 0);
    menu->SetEntries(Texts({"X", "a"}));
    EXPECT_EQ(menu->GetSelectedIndex(), 2) << "the setter only replaces the list";
    // Index 2 doesn't fit two texts and is reset to 0, not clamped to 1. An index that fits
    // survives a rebuild, as the longer list below shows.
    menu->RebuildEntries();
    EXPECT_EQ(menu->entryItems->Count(), 3) << "kept for reuse";
    EXPECT_EQ(Entry(menu, 0), first);
    // The column was open before the rebuild and stays open, so the two entries in use are visible
    // at once.
    EXPECT_TRUE(EntryShown(menu, 0));
    EXPECT_TRUE(EntryShown(menu, 1));
    EXPECT_FALSE(EntryShown(menu, 2));
    EXPECT_EQ(menu->GetSelectedIndex(), 0);
    EXPECT_EQ(Utf8(menu->selectedLabel->CurrentText()), "X");
    EXPECT_EQ(Utf8(Entry(menu, 1)->GetLabelText()), "a");
    // Folded and unfolded again, the surplus entry stays hidden.
    PressMenu();
    // Each Began counts as a new press even with no Ended between them: the first of these two
    // folds the column, the second opens it.
    PressMenu();
    EXPECT_TRUE(menu->expanded);
    EXPECT_EQ((std::vector<bool>{EntryShown(menu, 0), EntryShown(menu, 1), EntryShown(menu, 2)}),
              (std::vector<bool>{true, true, false}));
    // A longer list reuses the three and clones a fourth.
    menu->SetEntries(Texts({"a", "b", "X", "ab"}));
    // Clamped against the new list of four texts while only three entry objects exist: 9 becomes
    // 3, an index whose entry is first created by the rebuild.
    menu->SetSelectedIndex(9);
    EXPECT_EQ(menu->GetSelectedIndex(), 3) << "clamped to the last entry";
    menu->RebuildEntries();
    ASSERT_EQ(menu->entryItems->Count(), 4);
    EXPECT_FLOAT_EQ(TransformOf(Entry(menu, 3))->GetLocalPosition().y, -kButtonHeight - 3 * kItemHeight);
    EXPECT_EQ(Utf8(menu->SelectedText()), "ab");
}

TEST_F(TouchUIDropDownTest, AnEntryWithoutAHoverButtonGetsNoHoverWiringAndStillSelects)
{
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b"}, 1, NewTemplate(false));
    EXPECT_EQ(Entry(menu, 0)->hoverButton, nullptr);
    PressMenu();
    ReleaseMenu();
    HoverAt(kEntryScreenX, EntryScreenY(0));
    TapAt(kEntryScreenX, EntryScreenY(0));
    EXPECT_EQ(menu->GetSelectedIndex(), 0);
    EXPECT_FALSE(menu->expanded);
}

TEST_F(TouchUIDropDownTest, DestructionLeavesNoHandlerOnTheEntries)
{
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b"}, 0, NewTemplate());
    // Collected beforehand so the same entries can be examined after the menu's teardown.
    std::vector<sp2dUIDropDownItem*> entries{Entry(menu, 0), Entry(menu, 1)};
    for (sp2dUIDropDownItem* entry : entries)
    {
        EXPECT_NE(entry->SelectedHandlers, nullptr);
        EXPECT_NE(entry->hoverButton->OverChangedHandlers, nullptr);
    }
    // Called directly rather than by destroying the object, so the entries stay alive and their
    // handler fields can be read.
    menu->OnDestroy();
    for (sp2dUIDropDownItem* entry : entries)
    {
        // Null rather than merely shorter, because the menu was the only subscriber on these
        // entries.
        EXPECT_EQ(entry->SelectedHandlers, nullptr);
        EXPECT_EQ(entry->hoverButton->OverChangedHandlers, nullptr);
    }
}

TEST_F(TouchUIDropDownTest, ATemplateWithoutItsItemOrNoTemplateAtAllDoesNotCrash)
{
    sp2dUIDropDownMenu* menu = NewMenu({"ab", "b"}, 1, NewTemplate(true, false));
    ASSERT_EQ(menu->entryItems->Count(), 2);
    PressMenu();
    EXPECT_TRUE(EntryShown(menu, 0));
    TapAt(kEntryScreenX, EntryScreenY(0));
    EXPECT_EQ(menu->GetSelectedIndex(), 1) << "an entry without an item takes no press";

    // Waking with no texts needs no clone, so the null template goes unnoticed until the rebuild.
    sp2dUIDropDownMenu* bare = NewMenu({}, 0, nullptr);
    bare->SetEntries(Texts({"a"}));
    // One text now requires a clone, and the missing template surfaces as a raised null error that
    // the test can catch.
    EXPECT_EQ(RaisedKind([&] { bare->RebuildEntries(); }), "null");
}

} // namespace
