// Class library collections: List, Dictionary, Stack, Queue, Hashtable and multicast delegates.
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Queue.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/Stack.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>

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
RAVLEX_DEFINE_CLASS(CallLog, "Assembly-CSharp.dll", "Tests", "CallLog") {}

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
