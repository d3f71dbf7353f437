// The array node: children in order, placeholders past the end, appends for every out-of-range assignment, insertion
// within 0 to count, and removal that returns the node it was given.
#include "game/services/JsonArrayNode.h"
#include "game/services/tests/JsonTestSupport.h"

#include <gtest/gtest.h>

using game::JsonArrayNode;
using game::JsonValueNode;
using json_test::Leaf;
using json_test::RaisedBy;
using json_test::S;
using json_test::Shape;
using json_test::U8;

namespace {

JsonArrayNode* ArrayOf(std::initializer_list<const char*> texts)
{
    auto* array = ravlex::New<JsonArrayNode>();
    for (const char* text : texts)
        array->Add(Leaf(text));
    return array;
}

TEST(JsonArrayNode, PositionsPastTheEndArePlaceholdersAndAssignmentsThereAppend)
{
    JsonArrayNode* array = ArrayOf({"a", "b"});
    EXPECT_EQ(U8(array->GetAt(1)->GetText()), "b");
    for (int32_t position : {-1, 2, 9}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Shape(array->GetAt(position)), "?");
    }
    // Only this assignment finds a child to replace. The next four grow the array by one each and
    // drop any key, so c lands at 2, d at 3, e at 4 and f at 5.
    array->SetAt(0, Leaf("A"));
    array->SetAt(-1, Leaf("c"));
    array->SetAt(7, Leaf("d"));
    array->SetByKey(S("ignored"), Leaf("e"));
    array->AddWithKey(S("ignored"), Leaf("f"));
    EXPECT_EQ(Shape(array), "['A','b','c','d','e','f']");
    EXPECT_EQ(Shape(array->GetByKey(S("b"))), "?") << "an array has no keys";
    EXPECT_EQ(array->RemoveKey(S("b")), nullptr);
}

TEST(JsonArrayNode, InsertTakesAnIndexFromZeroToTheCountOnly)
{
    JsonArrayNode* array = ArrayOf({"a", "b"});
    // Index 2 equals the count, so this insertion appends. The later ones shift what follows them:
    // 'start' moves a to 1 and b to 2, then 'mid' at 2 pushes b to 3.
    array->Insert(2, Leaf("end"));
    array->Insert(0, Leaf("start"));
    array->Insert(2, Leaf("mid"));
    EXPECT_EQ(Shape(array), "['start','a','mid','b','end']");
    // Five children make 5 the last index accepted, so 6 is the first one refused.
    for (int32_t index : {-1, 6}) {
        SCOPED_TRACE(index);
        EXPECT_NE(RaisedBy([&] { array->Insert(index, Leaf("x")); }).find("System.ArgumentOutOfRangeException"),
                  std::string::npos);
    }
    EXPECT_EQ(array->Count(), 5);
}

TEST(JsonArrayNode, RemoveReturnsTheNodeWhetherOrNotItWasAChild)
{
    JsonArrayNode* array = ArrayOf({"1", "2", "3"});
    JsonValueNode* second = array->GetAt(1);
    // Same text as the second child but another node: removal goes by identity. Remove hands back
    // its argument in both cases, so only the shape tells whether a child went.
    JsonValueNode* stranger = Leaf("2");
    EXPECT_EQ(array->Remove(stranger), stranger);
    EXPECT_EQ(Shape(array), "['1','2','3']");
    EXPECT_EQ(array->Remove(second), second);
    EXPECT_EQ(Shape(array), "['1','3']");
    // Position 1 now holds '3'. Once it is gone the count is 1, and the same call finds nothing
    // and returns null.
    EXPECT_EQ(U8(array->RemoveAt(1)->GetText()), "3");
    EXPECT_EQ(array->RemoveAt(1), nullptr);
    EXPECT_EQ(array->RemoveAt(-1), nullptr);
    EXPECT_EQ(Shape(array), "['1']");
}

TEST(JsonArrayNode, IterationAndChildrenGiveTheChildrenInOrder)
{
    JsonArrayNode* array = ArrayOf({"x", "y", "z"});
    std::string walked;
    ravlex::IEnumerator* walk = array->GetEnumerator();
    while (walk->MoveNext())
        walked += U8(static_cast<JsonValueNode*>(walk->get_Current())->GetText());
    EXPECT_EQ(walked, "xyz");
    ravlex::List<JsonValueNode*>* children = array->Children();
    ASSERT_EQ(children->Count(), 3);
    // The copy holds the same node pointers, so editing a child through the list also edits the
    // array's child.
    EXPECT_EQ(children->get_Item(2), array->GetAt(2));
    // Children is a copy: changing it leaves the array alone.
    children->RemoveAt(0);
    EXPECT_EQ(array->Count(), 3);
}

} // namespace
