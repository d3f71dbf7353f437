// The placeholders of missing keys and positions: they read as null and empty, and an assignment through one
// builds every missing level, once.
#include "game/services/JsonPendingNode.h"
#include "game/services/tests/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using game::JsonArrayNode;
using game::JsonObjectNode;
using game::JsonPendingNode;
using game::JsonValueNode;
using json_test::Leaf;
using json_test::RaisedBy;
using json_test::S;
using json_test::Shape;

namespace {

constexpr const char* kNullReference =
    "System.NullReferenceException: Object reference not set to an instance of an object";

JsonValueNode* EmptyObject()
{
    return ravlex::New<JsonObjectNode>();
}

JsonValueNode* ObjectWithLeaf()
{
    JsonValueNode* object = ravlex::New<JsonObjectNode>();
    object->AddWithKey(S("x"), Leaf("1"));
    return object;
}

JsonValueNode* EmptyArray()
{
    return ravlex::New<JsonArrayNode>();
}

JsonValueNode* ArrayOfTwo()
{
    JsonValueNode* array = ravlex::New<JsonArrayNode>();
    array->Add(Leaf("1"));
    array->Add(Leaf("2"));
    return array;
}

struct ChainCase {
    const char* name;
    JsonValueNode* (*make)();
    const char* afterGetInt;     // the root's shape after GetInt on root["k"]
    const char* afterTwoLevels;  // after root["a"]["b"] = 'v'
    const char* afterThreeLevels; // after root["a"]["b"]["c"] = 'v'
    const char* afterGetAt5;     // after root[5] set to the integer 7; null when root[5] is null
    const char* afterSetAtMinus1; // after SetAt(-1, 'w')
};

const ChainCase kChainCases[] = {
    {"empty object", &EmptyObject, "{k='0'}", "{a={b='v'}}", "{a={b={c='v'}}}", "null", "{}"},
    {"object holding a leaf", &ObjectWithLeaf, "{x='1';k='0'}", "{x='1';a={b='v'}}", "{x='1';a={b={c='v'}}}",
     "null", "{x='1'}"},
    // An array ignores the key a: the first level is appended as an object.
    {"empty array", &EmptyArray, "['0']", "[{b='v'}]", "[{b={c='v'}}]", "['7']", "['w']"},
    {"array of two", &ArrayOfTwo, "['1','2','0']", "['1','2',{b='v'}]", "['1','2',{b={c='v'}}]", "['1','2','7']",
     "['1','2','w']"},
};

TEST(JsonPendingNode, ChainsOnEachKindOfRootBuildEveryMissingLevel)
{
    for (const ChainCase& c : kChainCases) {
        SCOPED_TRACE(c.name);
        JsonValueNode* root = c.make();
        JsonValueNode* missing = root->GetByKey(S("k"));
        EXPECT_EQ(JsonValueNode::ToText(missing), nullptr);
        EXPECT_TRUE(JsonValueNode::op_Equality(missing, nullptr));
        EXPECT_TRUE(JsonValueNode::op_Equality(nullptr, missing));
        EXPECT_FALSE(JsonValueNode::Exists(missing));
        EXPECT_EQ(missing->GetInt(), 0);
        EXPECT_EQ(Shape(root), c.afterGetInt);

        root = c.make();
        root->GetByKey(S("a"))->SetByKey(S("b"), Leaf("v"));
        EXPECT_EQ(Shape(root), c.afterTwoLevels);

        root = c.make();
        root->GetByKey(S("a"))->GetByKey(S("b"))->SetByKey(S("c"), Leaf("v"));
        EXPECT_EQ(Shape(root), c.afterThreeLevels);

        // An object's position past its end is null, not a placeholder.
        root = c.make();
        JsonValueNode* past = root->GetAt(5);
        if (past != nullptr)
            past->SetInt(7);
        EXPECT_EQ(past == nullptr ? "null" : Shape(root), c.afterGetAt5);

        root = c.make();
        root->SetAt(-1, Leaf("w"));
        EXPECT_EQ(Shape(root), c.afterSetAtMinus1);
    }
}

TEST(JsonPendingNode, ASpentPlaceholderRaisesTheNullReferenceErrorOnItsSecondAssignment)
{
    const std::function<void(JsonValueNode*)> assignments[] = {
        [](JsonValueNode* p) { p->SetInt(1); },
        [](JsonValueNode* p) { p->SetByKey(S("k"), Leaf("v")); },
        [](JsonValueNode* p) { p->Add(Leaf("v")); },
        [](JsonValueNode* p) { p->AsObject(); },
        [](JsonValueNode* p) { p->GetBool(); },
        // A read through a spent placeholder attaches through it too, so it fails the same way.
        [](JsonValueNode* p) { p->GetByKey(S("deeper"))->SetDouble(2.5); },
    };
    for (size_t i = 0; i < std::size(assignments); ++i) {
        SCOPED_TRACE(i);
        JsonValueNode* root = ravlex::New<JsonObjectNode>();
        JsonValueNode* pending = root->GetByKey(S("k"));
        pending->SetText(S("ignored")); // a placeholder's text setter is the bare node's: nothing
        EXPECT_EQ(Shape(root), "{}");
        pending->SetFloat(0.5f);
        EXPECT_EQ(Shape(root), "{k='0.5'}");
        EXPECT_EQ(RaisedBy([&] { assignments[i](pending); }), kNullReference);
        EXPECT_EQ(Shape(root), "{k='0.5'}") << "the failed assignment left the tree alone";
    }
}

TEST(JsonPendingNode, AsArrayAndAsObjectAttachANewEmptyContainerAndReturnIt)
{
    JsonValueNode* root = ravlex::New<JsonObjectNode>();
    JsonArrayNode* list = root->GetByKey(S("list"))->AsArray();
    ASSERT_NE(list, nullptr);
    list->Add(Leaf("1"));
    JsonObjectNode* inner = root->GetByKey(S("map"))->AsObject();
    ASSERT_NE(inner, nullptr);
    inner->AddWithKey(S("z"), Leaf("2"));
    EXPECT_EQ(Shape(root), "{list=['1'];map={z='2'}}");
    // On a node that is not a placeholder they only look at its kind.
    EXPECT_EQ(root->AsArray(), nullptr);
    EXPECT_EQ(root->AsObject(), root);
    EXPECT_EQ(Leaf("1")->AsObject(), nullptr);
}

TEST(JsonPendingNode, ReadsAsEmptyAndEqualsOnlyNullAndItself)
{
    JsonValueNode* root = ravlex::New<JsonObjectNode>();
    JsonValueNode* first = root->GetByKey(S("k"));
    JsonValueNode* second = root->GetByKey(S("k"));
    EXPECT_EQ(json_test::U8(first->ToString()), "");
    EXPECT_EQ(json_test::U8(first->ToIndentedString(S("  "))), "");
    EXPECT_EQ(json_test::U8(first->GetText()), "");
    EXPECT_EQ(first->Count(), 0);
    EXPECT_TRUE(first->Equals(nullptr));
    EXPECT_TRUE(first->Equals(first));
    EXPECT_FALSE(first->Equals(second));
    EXPECT_FALSE(JsonValueNode::op_Equality(first, second));
    EXPECT_TRUE(JsonValueNode::op_Inequality(first, second));
    // A placeholder reached from a placeholder by position has no key: it is appended to a new array.
    root->GetByKey(S("list"))->GetAt(3)->SetBool(true);
    EXPECT_EQ(Shape(root), "{list=['true']}");
}

} // namespace
