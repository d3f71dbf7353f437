// HashSet: distinct elements, insertion order with slot reuse, the set operations and their errors.
#include "kits/ravlex/HashSet.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <string>

using namespace ravlex;
using ravlex_test::RaisedBy;

namespace {

// Adds one by one, so the order of the list is the order of the slots. Repeated values are dropped
// by Add.
HashSet<int32_t>* SetOf(std::initializer_list<int32_t> values)
{
    HashSet<int32_t>* set = New<HashSet<int32_t>>();
    for (int32_t value : values)
        set->Add(value);
    return set;
}

// Keeps repeats, unlike SetOf. ListOf({2, 1, 2}) has three elements, which the set operations have
// to treat as two.
List<int32_t>* ListOf(std::initializer_list<int32_t> values)
{
    List<int32_t>* list = New<List<int32_t>>();
    for (int32_t value : values)
        list->Add(value);
    return list;
}

// The elements in enumeration order, through the C++ walk and through the script enumerator, which must agree.
std::string Text(HashSet<int32_t>* set)
{
    std::string walked, enumerated;
    for (int32_t value : *set)
        walked += std::to_string(value) + ",";
    // EnumerateItems goes through the script enumerator, while the loop above uses the set's own
    // C++ iteration. They must visit the same slots in the same order.
    for (int32_t value : EnumerateItems(set))
        enumerated += std::to_string(value) + ",";
    EXPECT_EQ(walked, enumerated);
    return walked;
}

} // namespace

TEST(HashSet, KeepsDistinctElementsInInsertionOrderReusingFreedSlots)
{
    HashSet<int32_t>* set = SetOf({5, 3, 9});
    EXPECT_FALSE(set->Add(3));
    EXPECT_EQ(set->Count(), 3);
    EXPECT_EQ(Text(set), "5,3,9,");
    // Slots now hold 5, 3, 9. Removing 5 and then 9 frees slots 0 and 2, and a freed slot is
    // skipped by the walk rather than closed up, so 3 keeps its place.
    EXPECT_TRUE(set->Remove(5));
    EXPECT_FALSE(set->Remove(5));
    EXPECT_TRUE(set->Remove(9));
    set->Add(7); // takes the most recently freed slot (9's), then 5's
    set->Add(8);
    // No freed slot is left, so 1 goes to the end. The slots then read 8, 3, 7, 1, which shows
    // that insertion order holds only until something is removed.
    set->Add(1);
    EXPECT_EQ(Text(set), "8,3,7,1,");
    for (int32_t i = 100; i < 200; ++i) // grows past its first buckets
        set->Add(i);
    // The four elements from before plus the hundred values 100 to 199.
    EXPECT_EQ(set->Count(), 104);
    EXPECT_TRUE(set->Contains(150));
    EXPECT_FALSE(set->Contains(99));
    set->Clear();
    EXPECT_EQ(set->Count(), 0);
    EXPECT_EQ(Text(set), "");

    // Strings by content, with one null allowed.
    HashSet<String*>* names = New<HashSet<String*>>();
    EXPECT_TRUE(names->Add(StringNew("ann")));
    // Each StringNew call is expected to match by its characters, so the second "ann" is refused
    // although it is created separately.
    EXPECT_FALSE(names->Add(StringNew("ann")));
    EXPECT_TRUE(names->Add(nullptr));
    EXPECT_FALSE(names->Add(nullptr));
    EXPECT_TRUE(names->Contains(nullptr));
    EXPECT_TRUE(names->Remove(nullptr));
    EXPECT_EQ(names->Count(), 1);

    // Elements stay alive through collections while the set holds them.
    HashSet<String*>* kept = New<HashSet<String*>>();
    // The strings are referenced by nothing but the set, so the collector has to find them through
    // the set's storage.
    for (int32_t i = 0; i < 200; ++i)
        kept->Add(Int32ToString(i));
    GCCollect();
    // The lookup uses a newly made string, so it succeeds only if the stored characters survived
    // the collection.
    EXPECT_TRUE(kept->Contains(StringNew("199")));
    EXPECT_EQ(kept->Count(), 200);

    EXPECT_EQ(TypeGetName(&set->GetClass()->byval), "System.Collections.Generic.HashSet`1<System.Int32>");
    EXPECT_EQ(set->GetClass()->image->name, "System.Core");
    EXPECT_TRUE(ClassIsSubclassOf(set->GetClass(), ClassOf<IEnumerableOf<int32_t>>()));
}

TEST(HashSet, SetOperationsOverSetsListsAndEnumerables)
{
    // Each row gives the two inputs, the text expected from each modifying operation, and the
    // answers to the four queries. Results are compared in enumeration order, so the expected
    // texts also fix which slots get reused.
    struct SetCase {
        const char* name;
        std::initializer_list<int32_t> left;
        std::initializer_list<int32_t> right;
        const char* unionText;
        const char* intersection;
        const char* difference;
        const char* symmetric;
        // These flags belong to the left side: subset asks whether left lies within right,
        // superset whether left contains all of right. Neither is strict, so equal sets give true
        // for both.
        bool subset, superset, overlaps, equal;
    };
    const SetCase cases[] = {
        {"disjoint", {1, 2}, {3, 4}, "1,2,3,4,", "", "1,2,", "1,2,3,4,", false, false, false, false},
        {"overlapping", {1, 2, 3}, {3, 4}, "1,2,3,4,", "3,", "1,2,", "1,2,4,", false, false, true, false},
        {"equal with repeats", {1, 2}, {2, 1, 2}, "1,2,", "1,2,", "", "", true, true, true, true},
        // 1 is added, 2 removed, and 3 takes 2's freed slot.
        {"proper subset", {2}, {1, 2, 3}, "2,1,3,", "2,", "", "3,1,", true, false, true, false},
        {"superset", {1, 2, 3}, {3}, "1,2,3,", "3,", "1,2,", "1,2,", false, true, true, false},
        {"empty left", {}, {1}, "1,", "", "", "1,", true, false, false, false},
        {"both empty", {}, {}, "", "", "", "", true, true, false, true},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The other side as a List, as a HashSet and through IEnumerable<T>: the same answers.
        List<int32_t>* asList = ListOf(c.right);
        // Built from the list, so repeats disappear in the two set forms but remain in asList. The
        // row with {2, 1, 2} therefore tests both kinds of input.
        HashSet<int32_t>* asSet = New<HashSet<int32_t>>(asList);
        IEnumerableOf<int32_t>* asEnumerable = New<HashSet<int32_t>>(asList);

        HashSet<int32_t>* left = SetOf(c.left);
        left->UnionWith(asList);
        EXPECT_EQ(Text(left), c.unionText);
        // The operations change the set in place, so each one starts from a new copy of the left
        // side.
        left = SetOf(c.left);
        left->IntersectWith(asSet);
        EXPECT_EQ(Text(left), c.intersection);
        left = SetOf(c.left);
        left->ExceptWith(asEnumerable);
        EXPECT_EQ(Text(left), c.difference);
        left = SetOf(c.left);
        // Takes the list with its repeats. For {1, 2} against {2, 1, 2}, toggling each item in
        // turn would remove 2, remove 1 and add 2 again. The expected empty result requires a
        // repeated value to count once.
        left->SymmetricExceptWith(asList);
        EXPECT_EQ(Text(left), c.symmetric);

        HashSet<int32_t>* probe = SetOf(c.left);
        EXPECT_EQ(probe->IsSubsetOf(asList), c.subset);
        EXPECT_EQ(probe->IsSubsetOf(asEnumerable), c.subset);
        EXPECT_EQ(probe->IsSupersetOf(asList), c.superset);
        EXPECT_EQ(probe->Overlaps(asSet), c.overlaps);
        // SetEquals compares distinct values, not counts: {1, 2} equals the list {2, 1, 2}
        // although the list is longer.
        EXPECT_EQ(probe->SetEquals(asList), c.equal);
        EXPECT_EQ(probe->SetEquals(asEnumerable), c.equal);
        EXPECT_EQ(Text(probe), Text(SetOf(c.left))); // the queries change nothing
    }

    // A set against itself.
    HashSet<int32_t>* self = SetOf({1, 2});
    // Changing a set while walking it raises an exception, as the next test shows. Operations
    // whose argument is the set itself must therefore finish without tripping over their own
    // changes.
    self->UnionWith(self);
    EXPECT_EQ(Text(self), "1,2,");
    self->IntersectWith(self);
    EXPECT_EQ(Text(self), "1,2,");
    // The cast selects the overload for any enumerable, where the argument's static type no longer
    // says that it is a set.
    self->SymmetricExceptWith(static_cast<IEnumerableOf<int32_t>*>(self));
    EXPECT_EQ(self->Count(), 0);
    self = SetOf({1, 2});
    self->ExceptWith(self);
    EXPECT_EQ(self->Count(), 0);

    HashSet<int32_t>* odd = SetOf({1, 2, 3, 4, 5});
    Predicate<int32_t>* isOdd = Predicate<int32_t>::Bind([](int32_t value) { return value % 2 == 1; });
    // Returns how many elements were removed: 1, 3 and 5. The two left over keep their order.
    EXPECT_EQ(odd->RemoveWhere(isOdd), 3);
    EXPECT_EQ(Text(odd), "2,4,");
    // Exactly large enough: two elements starting at index 1 need length 3. The error test uses
    // length 2 with the same start and must fail.
    ArrayOf<int32_t>* copy = NewArray<int32_t>(3);
    odd->CopyTo(copy, 1);
    EXPECT_EQ(copy->Elements()[1], 2);
    EXPECT_EQ(copy->Elements()[2], 4);
}

TEST(HashSet, ErrorsAndEnumeration)
{
    HashSet<int32_t>* set = SetOf({1, 2});
    // The cast picks the List overload, since a bare nullptr would not say which one is meant. The
    // set methods name their parameter "other", while the constructor below reports "collection".
    EXPECT_EQ(RaisedBy([&] { set->UnionWith(static_cast<List<int32_t>*>(nullptr)); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: other");
    EXPECT_EQ(RaisedBy([&] { New<HashSet<int32_t>>(static_cast<List<int32_t>*>(nullptr)); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: collection");
    EXPECT_EQ(RaisedBy([&] { set->RemoveWhere(nullptr); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: match");
    EXPECT_EQ(RaisedBy([&] { set->CopyTo(NewArray<int32_t>(2), 1); }),
              "ArgumentException: Destination array is not long enough to copy all the items in the collection. Check "
              "array index and length.");
    EXPECT_EQ(RaisedBy([&] { set->CopyTo(NewArray<int32_t>(2), -1); }),
              "ArgumentOutOfRangeException: Non-negative number required.\nParameter name: arrayIndex");

    IEnumeratorOf<int32_t>* walk = set->GetEnumerator();
    // A new enumerator stands before the first element, so get_Current raises until MoveNext has
    // returned true.
    EXPECT_EQ(RaisedBy([&] { walk->get_Current(); }),
              "InvalidOperationException: Enumeration has either not started or has already finished.");
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(walk->Current(), 1);
    // get_Current returns the element boxed as an object, while Current gives the value directly.
    // Both must refer to the same position.
    EXPECT_EQ(UnboxValue<int32_t>(walk->get_Current()), 1);
    EXPECT_FALSE(set->Add(1)); // no change: the walk goes on
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_FALSE(walk->MoveNext());
    // Reset puts the walk back before the first element, even after it has finished, so another
    // MoveNext is needed before reading.
    walk->Reset();
    ASSERT_TRUE(walk->MoveNext());
    // Unlike the refused Add(1) above, this one changes the set and so invalidates the walk. The
    // error appears at the next MoveNext, not at the Add.
    set->Add(3);
    EXPECT_EQ(RaisedBy([&] { walk->MoveNext(); }),
              "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
    // The C++ loop follows the same rule: the first Remove succeeds, and the step to the next
    // element raises.
    EXPECT_EQ(RaisedBy([&] {
                  for (int32_t value : *set)
                      set->Remove(value);
              }),
              "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
}
