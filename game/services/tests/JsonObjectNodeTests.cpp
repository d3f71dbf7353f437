// The object node: entries in insertion order with the freed slot reused first, position access, keyless adds under
// fresh identifiers, and removal by key, position and node.
#include "game/services/JsonObjectNode.h"
#include "game/services/tests/JsonTestSupport.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using game::JsonObjectNode;
using game::JsonValueNode;
using json_test::Leaf;
using json_test::S;
using json_test::Shape;
using json_test::U8;

namespace {

// Entries go in one after another through AddWithKey, so a key repeated in the braces would
// replace the earlier value and leave fewer entries than pairs.
JsonObjectNode* ObjectOf(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    auto* object = ravlex::New<JsonObjectNode>();
    for (const auto& [key, text] : entries)
        object->AddWithKey(S(key), Leaf(text));
    return object;
}

TEST(JsonObjectNode, KeepsInsertionOrderForPositionsIterationAndText)
{
    // The keys are out of alphabetical order, so a sorted container would fail here.
    JsonObjectNode* object = ObjectOf({{"zeta", "1"}, {"alpha", "2"}, {"mid", "3"}});
    EXPECT_EQ(Shape(object), "{zeta='1';alpha='2';mid='3'}");
    EXPECT_EQ(U8(object->GetAt(0)->GetText()), "1");
    EXPECT_EQ(U8(object->GetAt(2)->GetText()), "3");
    // Unlike the array, an object answers a position outside its entries with null, so a caller
    // must test the result before using it.
    EXPECT_EQ(object->GetAt(3), nullptr);
    EXPECT_EQ(object->GetAt(-1), nullptr);
    // The compact text follows the same order.
    EXPECT_EQ(U8(object->ToString()), "{\"zeta\":1,\"alpha\":2,\"mid\":3}");

    std::string children;
    ravlex::List<JsonValueNode*>* values = object->Children();
    for (int32_t i = 0; i < values->Count(); ++i)
        children += U8(values->get_Item(i)->GetText());
    EXPECT_EQ(children, "123");

    // Direct iteration gives the entries as key and value pairs.
    std::string pairs;
    ravlex::IEnumerator* walk = object->GetEnumerator();
    while (walk->MoveNext()) {
        // The enumerator yields the entry as a boxed object. Its key and value have to be cast
        // back to their own types before they can be read.
        auto entry = ravlex::UnboxValue<ravlex::DictionaryEntry>(walk->get_Current());
        pairs += U8(static_cast<ravlex::String*>(entry._key)) + "=" +
                 U8(static_cast<JsonValueNode*>(entry._value)->GetText()) + ";";
    }
    EXPECT_EQ(pairs, "zeta=1;alpha=2;mid=3;");
}

TEST(JsonObjectNode, AnEntryAddedAfterARemovalTakesTheFreedPosition)
{
    // The entries take slots 0 to 3. Removing b frees slot 1 and removing d frees slot 3, so x
    // goes to 3, y to 1, and z, with no freed slot left, to a new slot 4. Positions follow slots,
    // not the time of adding.
    JsonObjectNode* object = ObjectOf({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    EXPECT_EQ(U8(object->RemoveKey(S("b"))->GetText()), "2");
    EXPECT_EQ(U8(object->RemoveAt(2)->GetText()), "4"); // position 2 is now d
    EXPECT_EQ(Shape(object), "{a='1';c='3'}");
    // The most recently freed slot (d's) is reused first, then b's, then the end.
    object->AddWithKey(S("x"), Leaf("5"));
    object->AddWithKey(S("y"), Leaf("6"));
    object->AddWithKey(S("z"), Leaf("7"));
    EXPECT_EQ(Shape(object), "{a='1';y='6';c='3';x='5';z='7'}");
    EXPECT_EQ(U8(object->GetAt(1)->GetText()), "6");
}

TEST(JsonObjectNode, AddWithoutAKeyStoresUnderAFreshIdentifierAndNeverReplaces)
{
    JsonObjectNode* object = ObjectOf({{"k", "1"}});
    object->Add(Leaf("2"));
    object->Add(Leaf("3"));
    object->AddWithKey(nullptr, Leaf("4"));
    object->AddWithKey(S(""), Leaf("5"));
    ASSERT_EQ(object->Count(), 5);
    // The form of a random version 4 identifier in lower case: 4 opens the third group and 8, 9, a
    // or b the fourth.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> keys;
    // Position 0 is k, so the four keyless entries are 1 to 4 and position i holds the text i + 1.
    for (int32_t i = 1; i < 5; ++i) {
        const std::string key = U8(object->KeyAt(i));
        EXPECT_EQ(key.size(), 36u);
        EXPECT_TRUE(std::regex_match(key, form)) << key;
        keys.insert(key);
        EXPECT_EQ(U8(object->GetAt(i)->GetText()), std::to_string(i + 1));
    }
    EXPECT_EQ(keys.size(), 4u) << "every keyless add has a key of its own";
    // A key that is present is replaced in place.
    object->AddWithKey(S("k"), Leaf("9"));
    EXPECT_EQ(object->Count(), 5);
    EXPECT_EQ(U8(object->GetAt(0)->GetText()), "9");
}

TEST(JsonObjectNode, SetAtReplacesTheValueAndKeepsTheKeyOrDoesNothing)
{
    JsonObjectNode* object = ObjectOf({{"a", "1"}, {"b", "2"}});
    object->SetAt(1, Leaf("x"));
    // The count is 2, so this and the next call change nothing, where an array would append.
    object->SetAt(2, Leaf("y"));
    object->SetAt(-1, Leaf("z"));
    EXPECT_EQ(Shape(object), "{a='1';b='x'}");
    object->SetByKey(S("a"), Leaf("w"));
    // By key there is no such limit: c is absent, so a new entry is added at the end.
    object->SetByKey(S("c"), Leaf("v"));
    EXPECT_EQ(Shape(object), "{a='w';b='x';c='v'}");
}

TEST(JsonObjectNode, RemoveByNodeReturnsTheNodeOrNullWhenNoEntryHoldsIt)
{
    JsonObjectNode* object = ObjectOf({{"a", "1"}, {"b", "2"}});
    JsonValueNode* second = object->GetByKey(S("b"));
    JsonValueNode* stranger = Leaf("2");
    // The object returns null for a node it does not hold, where the array returns the node
    // itself.
    EXPECT_EQ(object->Remove(stranger), nullptr) << "an equal text is not the same node";
    EXPECT_EQ(object->Remove(second), second);
    EXPECT_EQ(Shape(object), "{a='1'}");
    EXPECT_EQ(object->Remove(second), nullptr);
    EXPECT_EQ(object->RemoveKey(S("missing")), nullptr);
    EXPECT_EQ(object->RemoveAt(5), nullptr);
    EXPECT_EQ(Shape(object), "{a='1'}");
}

} // namespace
