// Class library collections: List, Stack, Queue and Hashtable, and foreach over every collection.
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/HashSet.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Queue.h"
#include "kits/ravlex/Stack.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/ScriptErrorText.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ravlex;
using ravlex_test::ExceptionText;

TEST(List, CountVersionAndLayout)
{
    List<int32_t>* list = New<List<int32_t>>();
    EXPECT_EQ(list->Count(), 0);
    // The version counts changes, and enumerators rely on it to notice them. Here it must go up by
    // exactly one for each Add, set_Item, Remove and Insert.
    EXPECT_EQ(list->_version, 0);
    for (int32_t i = 0; i < 5; ++i)
        list->Add(i * 3);
    EXPECT_EQ(list->Count(), 5);
    // The first Add makes room for 4 and the fifth doubles that to 8.
    EXPECT_EQ(list->Capacity(), 8);
    EXPECT_EQ(list->_version, 5);
    list->set_Item(1, 7);
    EXPECT_EQ(list->_version, 6);
    list->get_Item(1);
    list->Contains(7);
    EXPECT_EQ(list->_version, 6); // reads leave the version alone
    // Removing 7 leaves 0, 6, 9, 12. Inserting 42 in front moves 12 to index 4, and the two
    // changes take the version from 6 to 8.
    EXPECT_TRUE(list->Remove(7));
    list->Insert(0, 42);
    EXPECT_EQ(list->_version, 8);
    EXPECT_EQ(list->IndexOf(42), 0);
    EXPECT_EQ(list->get_Item(4), 12);

    Class* klass = list->GetClass();
    // The class name alone carries the number of type parameters, while the type name below adds
    // the namespace and the actual argument.
    EXPECT_EQ(klass->name, "List`1");
    EXPECT_TRUE(IsCorlibGenericList(klass));
    EXPECT_EQ(TypeGetName(&klass->byval), "System.Collections.Generic.List`1<System.Int32>");
    EXPECT_EQ(klass->byval.code, TypeCode::GenericInst);
    EXPECT_TRUE(klass->genericClass->genericDefinition);
    const Field* items = GetGenericListItemsField(klass);
    // An ASSERT and not an EXPECT, because the lines below go through this pointer.
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->name, "_items");
    EXPECT_EQ(items->offset, 16);
    // Reads the object through raw offsets to pin its layout: the array pointer at 16 and, eight
    // bytes on, the count at 24. Moving or adding a member before them would break code that
    // relies on these positions.
    EXPECT_EQ(*reinterpret_cast<Array**>(reinterpret_cast<unsigned char*>(list) + items->offset), list->_items);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(list) + 24), 5); // the size follows the items
    EXPECT_EQ(GetGenericListItemsField(ClassOf<ravlex_test::Enemy>()), nullptr);

    try {
        // The array has room for 8, so slot 5 exists in memory. The check must go by the count of
        // 5 and not by the capacity.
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
    // The interface pointer has to be cast across to Object before its class can be asked for.
    // ClassIsSubclassOf also answers for interfaces.
    EXPECT_TRUE(ClassIsSubclassOf(dynamic_cast<Object*>(walk)->GetClass(), ClassOf<IEnumerator>()));
    // The change itself goes through; the enumerator notices it only at its next step.
    names->Add(StringNew("c"));
    try {
        walk->MoveNext();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    }
    // This is a new string object, so a comparison of pointers would not find it.
    EXPECT_TRUE(names->Contains(StringNew("b"))); // strings compare by value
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
    // The items are single digits, so the joined text shows their order without separators.
    std::string stackOrder, queueOrder;
    while (stack->Count() > 0)
        stackOrder += std::to_string(stack->Pop());
    while (queue->Count() > 0)
        queueOrder += std::to_string(queue->Dequeue());
    EXPECT_EQ(stackOrder, "654321");
    EXPECT_EQ(queueOrder, "234567");
    try {
        // The loops above have emptied both collections, so taking from the stack and looking at
        // the queue must both raise.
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

    // Created from its Class at run time, which gives back a plain object and so needs the cast.
    Hashtable* hashtable = static_cast<Hashtable*>(ObjectNew(ClassOf<Hashtable>()));
    hashtable->set_Item(BoxValue(int32_t{3}), StringNew("three"));
    hashtable->set_Item(StringNew("key"), BoxValue(1.5f));
    // The key is a new box, so it is found by type and value and not by identity.
    EXPECT_EQ(StringToUtf8(static_cast<String*>(hashtable->get_Item(BoxValue(int32_t{3})))), "three"); // equal boxes match
    EXPECT_EQ(UnboxValue<float>(hashtable->get_Item(StringNew("key"))), 1.5f);
    // A missing key gives null and does not raise.
    EXPECT_EQ(hashtable->get_Item(BoxValue(int32_t{4})), nullptr);
    EXPECT_EQ(hashtable->Count(), 2);
}

TEST(List, CapacityGrowsByDoublingOrToTheNeed)
{
    struct GrowthCase {
        int32_t adds;
        int32_t capacity;
    };
    // An empty list has room for nothing and the first item makes room for 4. After that the
    // capacity doubles only when an item no longer fits: 4 stay in 4, while the fifth needs 8.
    const GrowthCase cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {9, 16}, {17, 32}, {33, 64}};
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.adds);
        List<int32_t>* list = New<List<int32_t>>();
        for (int32_t i = 0; i < c.adds; ++i)
            list->Add(i);
        EXPECT_EQ(list->Capacity(), c.capacity);
    }
    // A capacity asked for is taken as given and not rounded up to 4.
    List<int32_t>* list = New<List<int32_t>>(3);
    EXPECT_EQ(list->Capacity(), 3);
    list->Add(1);
    List<int32_t>* more = New<List<int32_t>>();
    for (int32_t i = 0; i < 9; ++i)
        more->Add(i);
    // One item plus nine need 10 slots. The capacity becomes exactly that, since twice 3 would be
    // too few.
    list->AddRange(more); // doubling (6) is not enough for 10
    EXPECT_EQ(list->Capacity(), 10);
    EXPECT_EQ(list->Count(), 10);
    EXPECT_EQ(list->get_Item(9), 8);
    list->SetCapacity(12);
    EXPECT_EQ(list->Capacity(), 12);
    try {
        // Ten items are stored, so a capacity of 9 is refused and nothing is cut off.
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
    // A 0 from Find could also be a matching element. FindIndex and Exists tell the two apart.
    EXPECT_EQ(list->Find(big), 0); // the default value when nothing matches
    EXPECT_EQ(list->FindIndex(even), 1);
    EXPECT_EQ(list->FindIndex(big), -1);
    EXPECT_TRUE(list->Exists(even));
    EXPECT_EQ(list->FindAll(even)->Count(), 3);

    // Remembered so that a RemoveAll without a match can be shown to leave running enumerations
    // valid.
    const int32_t version = list->_version;
    EXPECT_EQ(list->RemoveAll(big), 0);
    EXPECT_EQ(list->_version, version); // nothing removed, nothing changed
    EXPECT_EQ(list->RemoveAll(even), 3);
    std::string rest;
    for (int32_t value : *list)
        rest += std::to_string(value);
    // The survivors keep their order: 5, 8, 3, 8, 1, 6 without the even numbers is 5, 3, 1.
    EXPECT_EQ(rest, "531");
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->_items->Elements()[3], 0); // freed slots are cleared

    // A negative result puts the first argument in front: for 5 and 1 it is 1 - 5 = -4, so the
    // order is descending.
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
    // The default order has to cope with the null element and puts it first.
    names->Sort();
    EXPECT_EQ(names->get_Item(0), nullptr);
    EXPECT_EQ(StringToUtf8(names->get_Item(1)), "a");
    // The predicate is handed the null at index 0 before it gets to "a", so it must test the
    // pointer before it asks for the length.
    EXPECT_EQ(names->Find(Predicate<String*>::Bind([](String* name) { return name && name->Length() == 1; }))->Chars()[0], u'a');

    try {
        // The first pass adds an item, and the step to the next element then finds the version
        // changed. Without that check the loop would never end, as each pass adds another item.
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
    // A second element is needed, since a single one has nothing to be compared with.
    actors->Add(New<ravlex_test::Actor>());
    try {
        actors->Sort();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Failed to compare two elements in the array.");
        // The outer exception says only that a comparison failed, and the reason is carried
        // inside. The ASSERT keeps the lines below from following a null pointer.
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
    // The stack is walked from its top and the queue from its head, and walking removes nothing:
    // the Peek calls below still find the first items.
    for (String* name : *stack)
        stackOrder += StringToUtf8(name);
    for (String* name : *queue)
        queueOrder += StringToUtf8(name);
    EXPECT_EQ(stackOrder, "edcba");
    EXPECT_EQ(queueOrder, "cdef");
    // ToArray uses the order of the walk, so the stack's top comes first and "f", added last, is
    // the fourth of the queue's remaining items.
    EXPECT_EQ(StringToUtf8(stack->ToArray()->Elements()[0]), "e");
    EXPECT_EQ(StringToUtf8(queue->ToArray()->Elements()[3]), "f");
    EXPECT_TRUE(stack->Contains(StringNew("a")));
    // "a" has been taken out, so the search must cover only the items still queued.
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

TEST(List, RangeOperations)
{
    // Builds a list from literal values. Together with text below, which joins the items into one
    // string, it lets each expectation show the whole content; the values are single digits to
    // keep that readable.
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
    // An index equal to the count is allowed as long as no items are asked for.
    EXPECT_EQ(list->GetRange(6, 0)->Count(), 0);

    const int32_t version = list->_version;
    list->RemoveRange(1, 2);
    EXPECT_EQ(text(list), "0345");
    EXPECT_NE(list->_version, version);
    EXPECT_EQ(list->_items->Elements()[4], 0); // the freed slots are cleared
    // An empty range right at the end is accepted too and changes no item.
    list->RemoveRange(4, 0);
    EXPECT_EQ(text(list), "0345");

    list->InsertRange(1, listOf({7, 8}));
    EXPECT_EQ(text(list), "078345");
    list->InsertRange(6, listOf({1}));      // at the end
    EXPECT_EQ(text(list), "0783451");
    // The source is the very list being shifted, so its items must not be read from places that
    // have already moved. The right result is the old text twice.
    list->InsertRange(0, list);             // itself, before its own items
    EXPECT_EQ(text(list), "07834510783451");
    List<int32_t>* grown = listOf({1, 2});
    // The cast selects the overload for a general enumerable, which has to walk the set instead of
    // copying a list's array. The set keeps one of the two 5s, so only 5 and 6 go in between 1 and
    // 2.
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
        // A plain function pointer, so the lambdas in the table cannot capture a list and are
        // handed one instead.
        void (*action)(List<int32_t>*);
        const char* expected;
    };
    // Each action runs on the items 1, 2, 3. GetRange(2, 2) would need a fourth item, and
    // InsertRange at 4 is refused even though the source is empty. The cast of the null pointer is
    // there to choose an overload.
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
        // A new list for each case, so that one failure cannot affect the next.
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
    // EnumerateItems accepts the collection by pointer, and the loop variable is the typed element
    // without any boxing in the test.
    for (int32_t value : EnumerateItems(numbers))
        sum += value;
    EXPECT_EQ(sum, 60);

    auto* ages = New<Dictionary<String*, int32_t>>();
    ages->Add(StringNew("ann"), 31);
    ages->Add(StringNew("bob"), 27);
    auto* keys = ages->get_Keys();
    auto* values = ages->get_Values();
    // The view has two type parameters, key and value, although it yields only keys. FullName adds
    // the namespace but not the type arguments.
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
    // The view was obtained before this entry was added, so it must read the dictionary live and
    // not hold a copy.
    EXPECT_EQ(values->Count(), 3);
    ArrayOf<String*>* names = NewArray<String*>(4);
    // Copying starts at slot 1: slot 0 stays null and the three keys fill slots 1 to 3, with "cy"
    // last.
    keys->CopyTo(names, 1);
    EXPECT_EQ(names->Elements()[0], nullptr);
    EXPECT_EQ(StringToUtf8(names->Elements()[3]), "cy");

    // Through the interfaces, as script code holding an IEnumerable<T> sees them.
    IEnumerableOf<int32_t>* asEnumerable = values;
    IEnumeratorOf<int32_t>* walk = asEnumerable->GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    // Current gives the typed value, while get_Current, the non-generic form, gives the same value
    // in a box.
    EXPECT_EQ(walk->Current(), 31);
    EXPECT_EQ(UnboxValue<int32_t>(walk->get_Current()), 31);
    EXPECT_TRUE(ClassIsSubclassOf(dynamic_cast<Object*>(walk)->GetClass(), ClassOf<IEnumeratorOf<int32_t>>()));
    EXPECT_TRUE(ClassIsSubclassOf(dynamic_cast<Object*>(walk)->GetClass(), ClassOf<IEnumerator>()));
    // The change is made to the dictionary and not to the view, yet the walk over the view has to
    // notice it.
    ages->Remove(StringNew("bob"));
    try {
        walk->MoveNext();
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    }
    try {
        // Two entries are left, which do not fit into one slot.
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
    // The enumerator starts before the first element, so one step is needed before there is a
    // current value.
    fresh->MoveNext();
    const Method* current = ClassFindMethod(enumeratorClass, "get_Current", 0, 0);
    ASSERT_NE(current, nullptr);
    // The method found on the interface is called on the concrete enumerator. It takes no
    // arguments, hence the null, and the int comes back boxed: 10, the first item of the list.
    Object* boxed = current->invoker(*current, dynamic_cast<Object*>(fresh), nullptr);
    EXPECT_EQ(UnboxValue<int32_t>(boxed), 10);
}
