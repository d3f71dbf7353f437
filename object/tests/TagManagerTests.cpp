// Tests of the tag and layer registry and of the TagManager's stored form and sorting layers.
#include "object/TagManager.h"

#include "object/tests/GameObjectFixture.h"
#include "tests/support/LogCapture.h"

// Drives one TagManager through its stored form and checks what the global lookups between names
// and numbers then answer. The tests fill a TagManagerStoredForm, pass it to ReadStoredForm and
// look at the result through those lookups, WriteStoredForm or the sorting layer methods. The log
// is part of the expected result, so the capture is emptied once the manager exists.
class TagManagerTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        manager = Create<TagManager>(ClassIDs::TagManager);
        capture.Clear();   // the message table logs the conflicting test messages of another file
    }
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        // A text without a line break is kept whole: find gives npos and substr then takes
        // everything.
        for (const std::string& text : capture.Texts())
            lines.push_back(text.substr(0, text.find('\n')));
        return lines;
    }
    TagManager* manager = nullptr;
    LogCapture capture;
};

TEST_F(TagManagerTest, UserTagsAreNumberedFrom20000AndWrittenBackWithTheTrailingEmptyName)
{
    TagManagerStoredForm stored;
    stored.tags = {"A", "B", ""};
    manager->ReadStoredForm(stored);
    EXPECT_EQ(StringToTag("A"), 20000);
    EXPECT_EQ(StringToTag("B"), 20001);
    // The trailing empty name takes a number like the others: 20000 + 2.
    EXPECT_EQ(StringToTag(""), 20002);
    EXPECT_EQ(StringToTag("MainCamera"), 5);
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(StringToTag("Nobody"), -1);
    EXPECT_EQ(TagToString(4), "");
    EXPECT_EQ(TagToString(7), "GameController");

    TagManagerStoredForm written;
    manager->WriteStoredForm(written);
    EXPECT_EQ(written.tags, (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(written.layers[2], "Ignore Raycast");
    EXPECT_TRUE(capture.Texts().empty());

    // Without user tags the list written is one empty name.
    manager->ReadStoredForm(TagManagerStoredForm{});
    manager->WriteStoredForm(written);
    // The form still held three names from the first write, so writing replaces the list instead
    // of adding to it.
    EXPECT_EQ(written.tags, (std::vector<std::string>{""}));
}

TEST_F(TagManagerTest, DuplicateNamesKeepTheFirstNumberAndAreLogged)
{
    TagManagerStoredForm stored;
    stored.tags = {"Player"};
    stored.layers[3] = "Ignored";
    stored.layers[8] = "Water";
    stored.layers[31] = "Top";
    manager->ReadStoredForm(stored);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Default GameObject Tag: Player already registered",
                                                     "Default GameObject BitMask: Water already registered"}));
    // The name leads to its first number, 6, while 20000 still leads back to the name.
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(TagToString(20000), "Player");
    EXPECT_EQ(NameToLayer("Water"), 4);
    EXPECT_EQ(LayerToName(8), "Water");
    // Index 3 is dropped without a log line, and neither lookup knows the name.
    EXPECT_EQ(LayerToName(3), "");
    EXPECT_EQ(NameToLayer("Ignored"), -1);
    EXPECT_EQ(LayerToName(31), "Top");

    capture.Clear();
    // Here the number is taken, not the name; that has its own message, and the first name stays.
    RegisterLayer(31, "Again");
    RegisterTag(20000, "Other");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Default GameObject BitMask for name: Again already registered",
                                                     "Default GameObject Tag for name: Other already registered"}));
    EXPECT_EQ(LayerToName(31), "Top");
}

TEST_F(TagManagerTest, LayerIndexOutOfBounds)
{
    // Valid indices run from 0 to 31, so 32 and -1 are the nearest ones outside.
    for (int32_t index : {32, -1, 1000})
    {
        SCOPED_TRACE(index);
        capture.Clear();
        EXPECT_EQ(LayerToName(index), "");
        EXPECT_EQ(LogLines(), (std::vector<std::string>{"Layer index out of bounds"}));
    }
}

TEST_F(TagManagerTest, SortingLayerValuesAreRelativeToTheDefaultLayer)
{
    TagManagerStoredForm stored;
    stored.sortingLayers = {{"Back", 3, 7}, {"Default", 0, 0}, {"Front", 5, 9}};
    manager->ReadStoredForm(stored);
    // A value is the entry's index minus the index of "Default": "Back" gives 0 - 1 = -1 and
    // "Front" 2 - 1 = 1.
    EXPECT_EQ(manager->GetDefaultSortingLayer(), 1);
    EXPECT_EQ(manager->GetSortingLayerValue(7), -1);
    EXPECT_EQ(manager->GetSortingLayerValue(0), 0);
    EXPECT_EQ(manager->GetSortingLayerValue(9), 1);
    // An unknown ID gives 0, which is also the value of "Default".
    EXPECT_EQ(manager->GetSortingLayerValue(42), 0);
    EXPECT_EQ(manager->GetSortingLayerUserIDFromValue(-1), 3u);
    EXPECT_EQ(manager->GetSortingLayerUserIDFromValue(1), 5u);
    // Value 2 would mean index 3 and -2 index -1, both outside the three entries, so the answer is
    // 0.
    EXPECT_EQ(manager->GetSortingLayerUserIDFromValue(2), 0u);
    EXPECT_EQ(manager->GetSortingLayerUserIDFromValue(-2), 0u);

    // Without a userID-0 entry, "Default" goes in front.
    stored.sortingLayers = {{"Back", 3, 7}};
    manager->ReadStoredForm(stored);
    ASSERT_EQ(manager->GetSortingLayers().size(), 2u);
    EXPECT_EQ(manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(manager->GetDefaultSortingLayer(), 0);
    EXPECT_EQ(manager->GetSortingLayerValue(7), 1);
}
