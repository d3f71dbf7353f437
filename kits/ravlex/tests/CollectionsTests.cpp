// Class library collections: List, Dictionary, Stack, Queue, Hashtable and multicast delegates.
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/HashSet.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Queue.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/Stack.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ravlex;

namespace {

std::string ExceptionText(const ScriptException& error)
{
    return error.Get()->GetClass()->name + ": " + StringToUtf8(error.Get()->m_message);
}

struct CallLog : Object {
    String* m_text = nullptr;
};

void AppendToLog(Object* target, int32_t value)
{
    CallLog* log = static_cast<CallLog*>(target);
    log->m_text = StringConcat(log->m_text, Int32ToString(value));
}

void AppendTimesTen(Object* target, int32_t value)
{
    AppendToLog(target, value * 10);
}

} // namespace

RAVLEX_DECLARE_CLASS(CallLog)
RAVLEX_DEFINE_CLASS(CallLog, "Assembly-CSharp.dll", "Tests", "CallLog")
{
    RAVLEX_FIELDS(m_text);
}

TEST(List, CountVersionAndLayout)
{
    List<int32_t>* list = New<List<int32_t>>();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->_version, 0);
    for (int32_t i = 0; i < 5; ++i)
        list->Add(i * 3);
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(list->Capacity(), 8);
    EXPECT_EQ(list->_version, 5);
    list->set_Item(1, 7);
    EXPECT_EQ(list->_version, 6);
    list->get_Item(1);
    list->Contains(7);
    EXPECT_EQ(list->_version, 6); // reads leave the version alone
    EXPECT_TRUE(list->Remove(7));
    list->Insert(0, 42);
    EXPECT_EQ(list->_version, 8);
    EXPECT_EQ(list->IndexOf(42), 0);
    EXPECT_EQ(list->get_Item(4), 12);

    Class* klass = list->GetClass();
    EXPECT_EQ(klass->name, "List`1");
    EXPECT_TRUE(IsCorlibGenericList(klass));
    EXPECT_EQ(TypeGetName(&klass->byval), "System.Collections.Generic.List`1<System.Int32>");
    EXPECT_EQ(klass->byval.code, TypeCode::GenericInst);
    EXPECT_TRUE(klass->genericClass->genericDefinition);
    const Field* items = GetGenericListItemsField(klass);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->name, "_items");
    EXPECT_EQ(items->offset, 16);
    EXPECT_EQ(*reinterpret_cast<Array**>(reinterpret_cast<unsigned char*>(list) + items->offset), list->_items);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(list) + 24), 5); // the size follows the items
    EXPECT_EQ(GetGenericListItemsField(ClassOf<ravlex_test::Enemy>()), nullptr);

    try {
        list->get_Item(5);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error),
                  "ArgumentOutOfRangeException: Index was out of range. Must be non-negative and less than the size of the collection.");
    }
}

TEST(List, EnumeratorFailsAfterAModification)
{
    List<String*>* names = New<List<String*>>();
    names->Add(StringNew("a"));
    names->Add(StringNew("b"));
    IEnumerator* walk = names->GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(StringToUtf8(static_cast<String*>(walk->get_Current())), "a");
    EXPECT_TRUE(ClassIsSubclassOf(dynamic_cast<Object*>(walk)->GetClass(), ClassOf<IEnumerator>()));
    names->Add(StringNew("c"));
    try {
        walk->MoveNext();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    }
    EXPECT_TRUE(names->Contains(StringNew("b"))); // strings compare by value
}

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

TEST(Collections, StackQueueAndHashtable)
{
    Stack<int32_t>* stack = New<Stack<int32_t>>();
    Queue<int32_t>* queue = New<Queue<int32_t>>();
    for (int32_t i = 1; i <= 6; ++i) {
        stack->Push(i);
        queue->Enqueue(i);
    }
    queue->Dequeue();
    queue->Enqueue(7); // wraps around the ring
    std::string stackOrder, queueOrder;
    while (stack->Count() > 0)
        stackOrder += std::to_string(stack->Pop());
    while (queue->Count() > 0)
        queueOrder += std::to_string(queue->Dequeue());
    EXPECT_EQ(stackOrder, "654321");
    EXPECT_EQ(queueOrder, "234567");
    try {
        stack->Pop();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Stack empty.");
    }
    try {
        queue->Peek();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Queue empty.");
    }

    Hashtable* hashtable = static_cast<Hashtable*>(ObjectNew(ClassOf<Hashtable>()));
    hashtable->set_Item(BoxValue(int32_t{3}), StringNew("three"));
    hashtable->set_Item(StringNew("key"), BoxValue(1.5f));
    EXPECT_EQ(StringToUtf8(static_cast<String*>(hashtable->get_Item(BoxValue(int32_t{3})))), "three"); // equal boxes match
    EXPECT_EQ(UnboxValue<float>(hashtable->get_Item(StringNew("key"))), 1.5f);
    EXPECT_EQ(hashtable->get_Item(BoxValue(int32_t{4})), nullptr);
    EXPECT_EQ(hashtable->Count(), 2);
}

TEST(Delegate, CombineAndRemoveKeepInvocationOrder)
{
    using IntAction = DelegateOf<void(int32_t)>;
    CallLog* log = New<CallLog>();
    auto* a = IntAction::Create(log, &AppendToLog);
    auto* b = IntAction::Create(log, &AppendTimesTen);
    auto* c = IntAction::Create(log, &AppendToLog);
    EXPECT_TRUE(DelegateEquals(a, c));

    auto* all = static_cast<IntAction*>(DelegateCombine(DelegateCombine(a, b), c));
    all->Invoke(1);
    EXPECT_EQ(StringToUtf8(log->m_text), "1101");
    EXPECT_EQ(DelegateInvocationCount(all), 3);

    // Removing a removes its last occurrence (c, equal to a).
    log->m_text = nullptr;
    auto* rest = static_cast<IntAction*>(DelegateRemove(all, a));
    rest->Invoke(2);
    EXPECT_EQ(StringToUtf8(log->m_text), "220");
    EXPECT_EQ(DelegateRemove(DelegateRemove(rest, a), b), nullptr);
    EXPECT_EQ(DelegateRemove(a, b), a);
    EXPECT_EQ(DelegateCombine(nullptr, b), b);
    // A sub-list is removed as a whole.
    auto* pair = static_cast<IntAction*>(DelegateCombine(a, b));
    log->m_text = nullptr;
    static_cast<IntAction*>(DelegateRemove(all, pair))->Invoke(3);
    EXPECT_EQ(StringToUtf8(log->m_text), "3");
    EXPECT_EQ(TypeGetName(&all->GetClass()->byval), "System.Action`1<System.Int32>");
    EXPECT_TRUE(ClassIsSubclassOf(all->GetClass(), ClassOf<MulticastDelegate>()));

    // Bound to metadata: the method's invoker runs with the target.
    ravlex_test::Enemy* enemy = New<ravlex_test::Enemy>();
    auto* hit = DelegateOf<int32_t(int32_t)>::Create(enemy, ClassFindMethod(ClassOf<ravlex_test::Enemy>(), "Hit", 1, 0));
    auto* twice = static_cast<DelegateOf<int32_t(int32_t)>*>(DelegateCombine(hit, hit));
    EXPECT_EQ(twice->Invoke(10), 80); // the last result
    EXPECT_EQ(enemy->m_Health, 80);
}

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

TEST(List, CapacityGrowsByDoublingOrToTheNeed)
{
    struct GrowthCase {
        int32_t adds;
        int32_t capacity;
    };
    const GrowthCase cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {9, 16}, {17, 32}, {33, 64}};
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.adds);
        List<int32_t>* list = New<List<int32_t>>();
        for (int32_t i = 0; i < c.adds; ++i)
            list->Add(i);
        EXPECT_EQ(list->Capacity(), c.capacity);
    }
    List<int32_t>* list = New<List<int32_t>>(3);
    EXPECT_EQ(list->Capacity(), 3);
    list->Add(1);
    List<int32_t>* more = New<List<int32_t>>();
    for (int32_t i = 0; i < 9; ++i)
        more->Add(i);
    list->AddRange(more); // doubling (6) is not enough for 10
    EXPECT_EQ(list->Capacity(), 10);
    EXPECT_EQ(list->Count(), 10);
    EXPECT_EQ(list->get_Item(9), 8);
    list->SetCapacity(12);
    EXPECT_EQ(list->Capacity(), 12);
    try {
        list->SetCapacity(9);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "ArgumentOutOfRangeException: capacity was less than the current size.");
    }
}

TEST(List, FindRemoveAllSortAndForeach)
{
    List<int32_t>* list = New<List<int32_t>>();
    for (int32_t value : {5, 8, 3, 8, 1, 6})
        list->Add(value);
    auto* even = Predicate<int32_t>::Bind([](int32_t value) { return value % 2 == 0; });
    auto* big = Predicate<int32_t>::Bind([](int32_t value) { return value > 100; });
    EXPECT_EQ(list->Find(even), 8);
    EXPECT_EQ(list->Find(big), 0); // the default value when nothing matches
    EXPECT_EQ(list->FindIndex(even), 1);
    EXPECT_EQ(list->FindIndex(big), -1);
    EXPECT_TRUE(list->Exists(even));
    EXPECT_EQ(list->FindAll(even)->Count(), 3);

    const int32_t version = list->_version;
    EXPECT_EQ(list->RemoveAll(big), 0);
    EXPECT_EQ(list->_version, version); // nothing removed, nothing changed
    EXPECT_EQ(list->RemoveAll(even), 3);
    std::string rest;
    for (int32_t value : *list)
        rest += std::to_string(value);
    EXPECT_EQ(rest, "531");
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->_items->Elements()[3], 0); // freed slots are cleared

    list->Sort(Comparison<int32_t>::Bind([](int32_t a, int32_t b) { return b - a; }));
    EXPECT_EQ(list->get_Item(0), 5);
    EXPECT_EQ(list->get_Item(2), 1);
    list->Sort();
    EXPECT_EQ(list->get_Item(0), 1);
    list->Reverse();
    EXPECT_EQ(list->get_Item(0), 5);

    List<String*>* names = New<List<String*>>();
    names->Add(StringNew("b"));
    names->Add(nullptr);
    names->Add(StringNew("a"));
    names->Sort();
    EXPECT_EQ(names->get_Item(0), nullptr);
    EXPECT_EQ(StringToUtf8(names->get_Item(1)), "a");
    EXPECT_EQ(names->Find(Predicate<String*>::Bind([](String* name) { return name && name->Length() == 1; }))->Chars()[0], u'a');

    try {
        for (int32_t value : *list)
            list->Add(value);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    }
    try {
        list->Find(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "ArgumentNullException: Value cannot be null.");
    }
    // Elements without an order cannot be sorted by the default comparer.
    List<ravlex_test::Actor*>* actors = New<List<ravlex_test::Actor*>>();
    actors->Add(New<ravlex_test::Actor>());
    actors->Add(New<ravlex_test::Actor>());
    try {
        actors->Sort();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Failed to compare two elements in the array.");
        ASSERT_NE(error.Get()->m_innerException, nullptr);
        EXPECT_EQ(error.Get()->m_innerException->GetClass(), ClassOf<ArgumentException>());
        EXPECT_EQ(StringToUtf8(error.Get()->m_innerException->m_message), "At least one object must implement IComparable.");
    }
}

TEST(Collections, StackAndQueueEnumerateInTakeOrder)
{
    Stack<String*>* stack = New<Stack<String*>>();
    Queue<String*>* queue = New<Queue<String*>>();
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        stack->Push(StringNew(name));
        queue->Enqueue(StringNew(name));
    }
    queue->Dequeue();
    queue->Dequeue();
    queue->Enqueue(StringNew("f")); // wraps the ring
    std::string stackOrder, queueOrder;
    for (String* name : *stack)
        stackOrder += StringToUtf8(name);
    for (String* name : *queue)
        queueOrder += StringToUtf8(name);
    EXPECT_EQ(stackOrder, "edcba");
    EXPECT_EQ(queueOrder, "cdef");
    EXPECT_EQ(StringToUtf8(stack->ToArray()->Elements()[0]), "e");
    EXPECT_EQ(StringToUtf8(queue->ToArray()->Elements()[3]), "f");
    EXPECT_TRUE(stack->Contains(StringNew("a")));
    EXPECT_FALSE(queue->Contains(StringNew("a")));
    EXPECT_EQ(StringToUtf8(stack->Peek()), "e");
    EXPECT_EQ(StringToUtf8(queue->Peek()), "c");
    try {
        for (String* name : *queue)
            queue->Enqueue(name);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    }
}

TEST(Delegate, TypesClosuresAndMulticastRules)
{
    struct TypeCase {
        Class* klass;
        const char* name;
    };
    const TypeCase types[] = {
        {ClassOf<Action>(), "System.Action"},
        {ClassOf<ActionOf<int32_t>>(), "System.Action`1<System.Int32>"},
        {ClassOf<ActionOf<int32_t, String*>>(), "System.Action`2<System.Int32,System.String>"},
        {ClassOf<FuncOf<bool>>(), "System.Func`1<System.Boolean>"},
        {ClassOf<FuncOf<String*, int32_t, float>>(), "System.Func`3<System.Int32,System.Single,System.String>"},
        {ClassOf<Predicate<int32_t>>(), "System.Predicate`1<System.Int32>"},
        {ClassOf<Comparison<String*>>(), "System.Comparison`1<System.String>"},
    };
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeGetName(&c.klass->byval), c.name);
        EXPECT_TRUE(ClassIsSubclassOf(c.klass, ClassOf<MulticastDelegate>()));
    }
    EXPECT_NE(ClassOf<Predicate<int32_t>>(), (ClassOf<FuncOf<bool, int32_t>>()));

    // A closure keeps its captured script reference alive through a collection.
    CallLog* log = New<CallLog>();
    auto* append = ActionOf<String*>::Bind([log](String* text) { log->m_text = StringConcat(log->m_text, text); });
    auto* shout = ActionOf<String*>::Bind([log](String* text) { log->m_text = StringConcat(log->m_text, StringToUpperInvariant(text)); });
    log = nullptr;
    GCCollect();
    EXPECT_FALSE(DelegateEquals(append, ActionOf<String*>::Bind([](String*) {})));
    EXPECT_TRUE(ClassIsSubclassOf(append->m_target->GetClass(), ClassOf<Closure>()));

    // Invocation in combine order; removal takes the last equal entry (same target and method).
    auto* all = static_cast<ActionOf<String*>*>(DelegateCombine(DelegateCombine(DelegateCombine(append, shout), append), shout));
    all->Invoke(StringNew("x"));
    CallLog* target = *static_cast<CallLog**>(static_cast<Closure*>(append->m_target)->m_state);
    EXPECT_EQ(StringToUtf8(target->m_text), "xXxX");
    target->m_text = nullptr;
    auto* fewer = static_cast<ActionOf<String*>*>(DelegateRemove(all, append));
    fewer->Invoke(StringNew("y"));
    EXPECT_EQ(StringToUtf8(target->m_text), "yYY"); // the third entry went, the first stayed
    EXPECT_EQ(DelegateInvocationCount(all), 4);    // delegates are immutable

    using IntFunc = FuncOf<int32_t, int32_t>;
    auto* twice = IntFunc::Bind([](int32_t value) { return value * 2; });
    auto* plusOne = IntFunc::Bind([](int32_t value) { return value + 1; });
    EXPECT_EQ(static_cast<IntFunc*>(DelegateCombine(twice, plusOne))->Invoke(10), 11); // the last result
    try {
        DelegateCombine(twice, Predicate<int32_t>::Bind([](int32_t) { return true; }));
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "ArgumentException: Delegates must be of the same type.");
    }
}

TEST(List, RangeOperations)
{
    auto listOf = [](std::initializer_list<int32_t> values) {
        List<int32_t>* list = New<List<int32_t>>();
        for (int32_t value : values)
            list->Add(value);
        return list;
    };
    auto text = [](List<int32_t>* list) {
        std::string out;
        for (int32_t value : *list)
            out += std::to_string(value);
        return out;
    };
    List<int32_t>* list = listOf({0, 1, 2, 3, 4, 5});
    List<int32_t>* middle = list->GetRange(1, 3);
    EXPECT_EQ(text(middle), "123");
    middle->set_Item(0, 9); // a copy: the source keeps its values
    EXPECT_EQ(text(list), "012345");
    EXPECT_EQ(list->GetRange(6, 0)->Count(), 0);

    const int32_t version = list->_version;
    list->RemoveRange(1, 2);
    EXPECT_EQ(text(list), "0345");
    EXPECT_NE(list->_version, version);
    EXPECT_EQ(list->_items->Elements()[4], 0); // the freed slots are cleared
    list->RemoveRange(4, 0);
    EXPECT_EQ(text(list), "0345");

    list->InsertRange(1, listOf({7, 8}));
    EXPECT_EQ(text(list), "078345");
    list->InsertRange(6, listOf({1}));      // at the end
    EXPECT_EQ(text(list), "0783451");
    list->InsertRange(0, list);             // itself, before its own items
    EXPECT_EQ(text(list), "07834510783451");
    List<int32_t>* grown = listOf({1, 2});
    grown->InsertRange(1, static_cast<IEnumerableOf<int32_t>*>(New<HashSet<int32_t>>(listOf({5, 5, 6}))));
    EXPECT_EQ(text(grown), "1562");
    grown->AddRange(static_cast<IEnumerableOf<int32_t>*>(New<HashSet<int32_t>>(listOf({4}))));
    EXPECT_EQ(text(grown), "15624");

    // References in removed slots are dropped, so the collector may free what they named.
    List<String*>* names = New<List<String*>>();
    names->Add(StringNew("a"));
    names->Add(StringNew("b"));
    names->RemoveRange(0, 2);
    EXPECT_EQ(names->_items->Elements()[0], nullptr);
    EXPECT_EQ(names->_items->Elements()[1], nullptr);

    struct RangeError {
        const char* name;
        void (*action)(List<int32_t>*);
        const char* expected;
    };
    const RangeError errors[] = {
        {"GetRange negative index", [](List<int32_t>* l) { l->GetRange(-1, 1); },
         "ArgumentOutOfRangeException: Non-negative number required.\nParameter name: index"},
        {"GetRange negative count", [](List<int32_t>* l) { l->GetRange(0, -1); },
         "ArgumentOutOfRangeException: Non-negative number required.\nParameter name: count"},
        {"GetRange past the end", [](List<int32_t>* l) { l->GetRange(2, 2); },
         "ArgumentException: Offset and length were out of bounds for the array or count is greater than the number "
         "of elements from index to the end of the source collection."},
        {"RemoveRange past the end", [](List<int32_t>* l) { l->RemoveRange(0, 4); },
         "ArgumentException: Offset and length were out of bounds for the array or count is greater than the number "
         "of elements from index to the end of the source collection."},
        {"InsertRange past the end", [](List<int32_t>* l) { l->InsertRange(4, New<List<int32_t>>()); },
         "ArgumentOutOfRangeException: Index must be within the bounds of the List.\nParameter name: index"},
        {"InsertRange null", [](List<int32_t>* l) { l->InsertRange(0, static_cast<List<int32_t>*>(nullptr)); },
         "ArgumentNullException: Value cannot be null.\nParameter name: collection"},
    };
    for (const RangeError& e : errors) {
        SCOPED_TRACE(e.name);
        List<int32_t>* small = listOf({1, 2, 3});
        try {
            e.action(small);
            ADD_FAILURE() << "no exception";
        } catch (const ScriptException& error) {
            EXPECT_EQ(ExceptionText(error), e.expected);
        }
        EXPECT_EQ(text(small), "123"); // a refused call changes nothing
    }
}

TEST(Collections, TypedForeachOverEveryCollection)
{
    List<int32_t>* numbers = New<List<int32_t>>();
    for (int32_t i = 1; i <= 3; ++i)
        numbers->Add(i * 10);
    int32_t sum = 0;
    for (int32_t value : EnumerateItems(numbers))
        sum += value;
    EXPECT_EQ(sum, 60);

    auto* ages = New<Dictionary<String*, int32_t>>();
    ages->Add(StringNew("ann"), 31);
    ages->Add(StringNew("bob"), 27);
    auto* keys = ages->get_Keys();
    auto* values = ages->get_Values();
    EXPECT_EQ(keys->GetClass()->FullName(), "System.Collections.Generic.KeyCollection`2");
    EXPECT_TRUE(ClassIsSubclassOf(keys->GetClass(), ClassOf<IEnumerableOf<String*>>()));
    EXPECT_TRUE(ClassIsSubclassOf(keys->GetClass(), ClassOf<IEnumerable>()));
    EXPECT_EQ(keys->Count(), 2);
    int32_t total = 0;
    for (int32_t age : EnumerateItems(values))
        total += age;
    EXPECT_EQ(total, 58);
    // The views follow the dictionary.
    ages->Add(StringNew("cy"), 2);
    EXPECT_EQ(values->Count(), 3);
    ArrayOf<String*>* names = NewArray<String*>(4);
    keys->CopyTo(names, 1);
    EXPECT_EQ(names->Elements()[0], nullptr);
    EXPECT_EQ(StringToUtf8(names->Elements()[3]), "cy");

    // Through the interfaces, as script code holding an IEnumerable<T> sees them.
    IEnumerableOf<int32_t>* asEnumerable = values;
    IEnumeratorOf<int32_t>* walk = asEnumerable->GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(walk->Current(), 31);
    EXPECT_EQ(UnboxValue<int32_t>(walk->get_Current()), 31);
    EXPECT_TRUE(ClassIsSubclassOf(dynamic_cast<Object*>(walk)->GetClass(), ClassOf<IEnumeratorOf<int32_t>>()));
    EXPECT_TRUE(ClassIsSubclassOf(dynamic_cast<Object*>(walk)->GetClass(), ClassOf<IEnumerator>()));
    ages->Remove(StringNew("bob"));
    try {
        walk->MoveNext();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    }
    try {
        values->CopyTo(NewArray<int32_t>(1), 0);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "ArgumentException: Destination array is not long enough to copy all the items "
                                        "in the collection. Check array index and length.");
    }

    // The generic interface's metadata: IEnumerator<T> carries the non-generic one, and calls by name reach
    // the typed Current through the invoke boundary.
    Class* enumeratorClass = ClassOf<IEnumeratorOf<int32_t>>();
    EXPECT_EQ(TypeGetName(&enumeratorClass->byval), "System.Collections.Generic.IEnumerator`1<System.Int32>");
    EXPECT_TRUE(enumeratorClass->interfaceType);
    EXPECT_TRUE(ClassIsSubclassOf(enumeratorClass, ClassOf<IEnumerator>()));
    IEnumeratorOf<int32_t>* fresh = numbers->GetEnumerator();
    fresh->MoveNext();
    const Method* current = ClassFindMethod(enumeratorClass, "get_Current", 0, 0);
    ASSERT_NE(current, nullptr);
    Object* boxed = current->invoker(*current, dynamic_cast<Object*>(fresh), nullptr);
    EXPECT_EQ(UnboxValue<int32_t>(boxed), 10);
}
