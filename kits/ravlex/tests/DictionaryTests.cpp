// Class library collections: Dictionary, and the Hashtable beside it, their order, enumeration and key equality.
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/ScriptErrorText.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ravlex;
using ravlex_test::ExceptionText;

namespace {

// Runs "+key" (Add) and "-key" (Remove) and "=key" (set_Item) steps, "!" clears.
template <class Table>
void RunTableSteps(Table* table, const std::vector<std::string>& steps)
{
    for (const std::string& step : steps) {
        String* key = StringNew(step.c_str() + 1);
        if (step[0] == '+')
            table->Add(key, BoxValue(int32_t{1}));
        else if (step[0] == '-')
            table->Remove(key);
        else if (step[0] == '=')
            table->set_Item(key, BoxValue(int32_t{2}));
        else
            table->Clear();
    }
}


} // namespace

TEST(Dictionary, IgnoreCaseComparerAndErrors)
{
    auto* table = New<Dictionary<String*, int32_t>>(StringComparer::OrdinalIgnoreCase());
    table->Add(StringNew("Health"), 10);
    table->set_Item(StringNew("HEALTH"), 20);
    EXPECT_EQ(table->Count(), 1);
    EXPECT_EQ(table->get_Item(StringNew("health")), 20);
    try {
        table->Add(StringNew("hEALTH"), 1);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "ArgumentException: An element with the same key already exists in the dictionary.");
    }
    auto* ordinal = New<Dictionary<String*, int32_t>>();
    ordinal->Add(StringNew("Health"), 1);
    EXPECT_FALSE(ordinal->ContainsKey(StringNew("health")));
    try {
        ordinal->get_Item(StringNew("health"));
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "KeyNotFoundException: The given key was not present in the dictionary.");
    }
    EXPECT_THROW(ordinal->ContainsKey(nullptr), ScriptException);

    // Many keys, removals and reuse of freed entries.
    auto* numbers = New<Dictionary<int32_t, String*>>();
    for (int32_t i = 0; i < 200; ++i)
        numbers->Add(i, Int32ToString(i));
    for (int32_t i = 0; i < 200; i += 2)
        EXPECT_TRUE(numbers->Remove(i));
    EXPECT_FALSE(numbers->Remove(0));
    for (int32_t i = 1000; i < 1050; ++i)
        numbers->Add(i, Int32ToString(i));
    GCCollect();
    EXPECT_EQ(numbers->Count(), 150);
    String* value = nullptr;
    EXPECT_TRUE(numbers->TryGetValue(1049, value));
    EXPECT_EQ(StringToUtf8(value), "1049");
    EXPECT_FALSE(numbers->TryGetValue(2, value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(StringToUtf8(numbers->get_Item(199)), "199");
    EXPECT_EQ(numbers->GetClass()->genericArguments.size(), 2u);
}

TEST(Dictionary, EnumeratesInInsertionOrderReusingTheLastFreedEntryFirst)
{
    struct OrderCase {
        const char* name;
        std::vector<std::string> steps;
        const char* order;
    };
    std::vector<std::string> many;
    for (int32_t i = 0; i < 20; ++i)
        many.push_back("+k" + std::to_string(i));
    for (int32_t i : {3, 11, 7})
        many.push_back("-k" + std::to_string(i));
    for (const char* key : {"+x", "+y", "+z", "+w"})
        many.push_back(key);
    const OrderCase cases[] = {
        {"insertion order", {"+b", "+a", "+c"}, "b,a,c"},
        {"freed entry reused", {"+a", "+b", "+c", "-b", "+d"}, "a,d,c"},
        {"most recently freed first", {"+a", "+b", "+c", "+d", "-a", "-c", "+e", "+f"}, "f,b,e,d"},
        {"set keeps the place", {"+a", "+b", "=a", "=c"}, "a,b,c"},
        {"clear starts over", {"+a", "+b", "!", "+c"}, "c"},
        {"growth keeps the order",
         many, "k0,k1,k2,z,k4,k5,k6,x,k8,k9,k10,y,k12,k13,k14,k15,k16,k17,k18,k19,w"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dictionary = New<Dictionary<String*, Object*>>();
        RunTableSteps(dictionary, c.steps);
        std::string viaRange, viaKeys, viaScript;
        for (const KeyValuePair<String*, Object*>& pair : *dictionary)
            viaRange += (viaRange.empty() ? "" : ",") + StringToUtf8(pair.key);
        for (String* key : dictionary->Keys())
            viaKeys += (viaKeys.empty() ? "" : ",") + StringToUtf8(key);
        for (Object* item : Enumerate(static_cast<IEnumerator*>(dictionary->GetEnumerator()))) {
            const auto pair = UnboxValue<KeyValuePair<String*, Object*>>(item);
            viaScript += (viaScript.empty() ? "" : ",") + StringToUtf8(pair.get_Key());
        }
        std::string viaTyped, viaKeyObject;
        for (KeyValuePair<String*, Object*> pair : EnumerateItems(dictionary))
            viaTyped += (viaTyped.empty() ? "" : ",") + StringToUtf8(pair.get_Key());
        for (String* key : EnumerateItems(dictionary->get_Keys()))
            viaKeyObject += (viaKeyObject.empty() ? "" : ",") + StringToUtf8(key);
        EXPECT_EQ(viaRange, c.order);
        EXPECT_EQ(viaKeys, c.order);
        EXPECT_EQ(viaScript, c.order);
        EXPECT_EQ(viaTyped, c.order);
        EXPECT_EQ(viaKeyObject, c.order);

        Hashtable* hashtable = New<Hashtable>();
        RunTableSteps(hashtable, c.steps);
        std::string viaTable, viaEntries;
        for (const DictionaryEntry& entry : *hashtable)
            viaTable += (viaTable.empty() ? "" : ",") + StringToUtf8(static_cast<String*>(entry.get_Key()));
        for (Object* item : Enumerate(hashtable->GetEnumerator())) {
            EXPECT_EQ(item->GetClass()->FullName(), "System.Collections.DictionaryEntry");
            viaEntries += (viaEntries.empty() ? "" : ",") + StringToUtf8(static_cast<String*>(UnboxValue<DictionaryEntry>(item)._key));
        }
        EXPECT_EQ(viaTable, c.order);
        EXPECT_EQ(viaEntries, c.order);
    }
    EXPECT_EQ(TypeGetName(&ClassOf<KeyValuePair<String*, int32_t>>()->byval),
              "System.Collections.Generic.KeyValuePair`2<System.String,System.Int32>");
}

TEST(Dictionary, EnumerationFailsOnceTheTableChanged)
{
    auto* dictionary = New<Dictionary<int32_t, int32_t>>();
    dictionary->Add(1, 10);
    dictionary->Add(2, 20);
    const char* const expected = "InvalidOperationException: Collection was modified; enumeration operation may not execute.";
    try {
        for (const auto& pair : *dictionary)
            dictionary->set_Item(pair.key, 0); // even overwriting a value counts as a change
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), expected);
    }
    IEnumerator* walk = dictionary->GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    dictionary->Remove(2);
    try {
        walk->MoveNext();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), expected);
    }
    try {
        New<Dictionary<int32_t, int32_t>>()->GetEnumerator()->get_Current();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Enumeration has either not started or has already finished.");
    }
}

TEST(Dictionary, KeysUseTheirOwnEquality)
{
    // Engine objects: the class's Equals and GetHashCode (instance IDs) decide, not identity.
    auto* props = New<Dictionary<ravlex_test::EngineObject*, int32_t>>();
    auto* first = New<ravlex_test::EngineObject>();
    auto* twin = New<ravlex_test::EngineObject>();
    props->Add(first, 1);
    EXPECT_FALSE(props->ContainsKey(twin)); // no own Equals: identity
    props->Add(twin, 2);
    EXPECT_EQ(props->Count(), 2);

    // Interface keys compare the objects behind them.
    auto* targets = New<Dictionary<ravlex_test::IHittable*, int32_t>>();
    ravlex_test::Enemy* enemy = New<ravlex_test::Enemy>();
    targets->Add(enemy, 5);
    EXPECT_EQ(targets->get_Item(static_cast<ravlex_test::IHittable*>(enemy)), 5);
    EXPECT_FALSE(targets->ContainsKey(New<ravlex_test::Enemy>()));
    EXPECT_THROW(targets->ContainsKey(nullptr), ScriptException);

    // Value keys: by value with float rules; enums by value.
    auto* cells = New<Dictionary<ravlex_test::Vector3, String*>>();
    cells->Add(ravlex_test::Vector3{0.0f, 1, 2}, StringNew("origin"));
    EXPECT_EQ(StringToUtf8(cells->get_Item(ravlex_test::Vector3{-0.0f, 1, 2})), "origin");
    EXPECT_FALSE(cells->ContainsKey(ravlex_test::Vector3{0, 2, 1}));
    auto* teams = New<Dictionary<ravlex_test::Team, int32_t>>();
    teams->Add(ravlex_test::Team::Blue, 2);
    EXPECT_TRUE(teams->ContainsKey(ravlex_test::Team::Blue));
    EXPECT_FALSE(teams->ContainsKey(ravlex_test::Team::Red));

    // Object keys of a Hashtable: boxed values by value and exact type, strings by the comparer.
    Hashtable* table = New<Hashtable>(StringComparer::OrdinalIgnoreCase());
    table->Add(BoxValue(int32_t{1}), StringNew("int"));
    table->Add(BoxValue(int64_t{1}), StringNew("long"));
    table->Add(BoxValue(ravlex_test::Team::Red), StringNew("enum"));
    table->Add(StringNew("Key"), StringNew("text"));
    EXPECT_EQ(table->Count(), 4);
    EXPECT_EQ(StringToUtf8(static_cast<String*>(table->get_Item(BoxValue(ravlex_test::Team::Red)))), "enum");
    EXPECT_EQ(StringToUtf8(static_cast<String*>(table->get_Item(BoxValue(int64_t{1})))), "long");
    EXPECT_TRUE(table->Contains(StringNew("KEY")));
    EXPECT_TRUE(table->ContainsValue(StringNew("long")));
    EXPECT_EQ(table->get_Item(BoxValue(int16_t{1})), nullptr); // a missing key reads as null
    try {
        table->Add(StringNew("kEy"), nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "ArgumentException: An element with the same key already exists in the dictionary.");
    }
    Hashtable* ordinal = New<Hashtable>();
    ordinal->Add(StringNew("Key"), nullptr);
    EXPECT_FALSE(ordinal->Contains(StringNew("KEY")));
}
