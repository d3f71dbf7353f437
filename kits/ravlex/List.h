// List: the core library's List`1. Its items array is its second declared field (after the constant
// DefaultCapacity), followed by the int32 size and the version counter; the items sit at offset 16.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ArraySort.h"
#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/IEnumerator.h"

namespace ravlex {

// Implements the growable list that scripts see as List`1, with its enumerator and the class
// metadata for both. Elements sit in an array that may be longer than the list; _size marks the
// part in use, and growth replaces the array with a larger copy. Operations that change the
// contents raise _version, which the enumerator and ForEach compare to notice changes made during
// a walk. Removing operations reset the slots they free, so the array does not keep dropped
// objects alive. Describe registers fields and methods by name, and the ClassDecl specializations
// build the class for each element type from it.
template <class T>
struct ListEnumerator;
template <class T>
struct List : Object {
    static constexpr int32_t kDefaultCapacity = 4;

    ArrayOf<T>* _items = nullptr; // capacity = its length; null in an object made without constructor
    int32_t _size = 0;            // elements in use
    int32_t _version = 0;         // changes with every modification; enumerators compare it

    // Starts with an array of length 0; the first Add allocates kDefaultCapacity slots.
    List() : _items(NewArray<T>(0)) {}
    explicit List(int32_t capacity)
    {
        if (capacity < 0)
            Raise<ArgumentOutOfRangeException>("Non-negative number required.");
        _items = NewArray<T>(capacity);
    }

    int32_t Count() const { return _size; }
    int32_t Capacity() const { return _items ? _items->Length() : 0; }
    // Replaces the array by one of exactly this length, so it can also shrink the list's storage
    // down to _size. _version stays as it is: the elements do not change, and enumerators read
    // _items afresh at each step.
    void SetCapacity(int32_t capacity)
    {
        if (capacity < _size)
            Raise<ArgumentOutOfRangeException>("capacity was less than the current size.");
        ArrayOf<T>* items = NewArray<T>(capacity);
        // With no elements the copy is skipped, which also covers an object whose _items is still
        // null.
        if (_size > 0)
            ArrayCopy(_items, 0, items, 0, _size);
        _items = items;
    }
    // The check is against _size, not the capacity, so unused slots cannot be reached. The
    // reference points into the current array: after growth it leads to the old one, and writing
    // through it does not raise _version as set_Item does.
    T& ItemRef(int32_t index)
    {
        if (index < 0 || index >= _size)
            RaiseIndexOutOfRange();
        return _items->Elements()[index];
    }
    T get_Item(int32_t index) { return ItemRef(index); }
    void set_Item(int32_t index, T value)
    {
        ItemRef(index) = value;
        ++_version;
    }
    // Room for at least min elements: the capacity doubles (4 for an empty list), or becomes min when
    // doubling is not enough.
    void EnsureCapacity(int32_t min)
    {
        if (Capacity() >= min)
            return;
        // Adding one by one gives capacities 4, 8, 16 and so on. Appending 10 items to a full list
        // of 4 asks for 14; doubling gives only 8, so the capacity becomes 14.
        int32_t capacity = Capacity() == 0 ? kDefaultCapacity : Capacity() * 2;
        if (capacity < min)
            capacity = min;
        SetCapacity(capacity);
    }
    void Add(T item)
    {
        // A null _items counts as capacity 0, so a list made without its constructor gets its
        // array here.
        if (_size == Capacity())
            EnsureCapacity(_size + 1);
        _items->Elements()[_size++] = item;
        ++_version;
    }
    void AddRange(List<T>* items)
    {
        NullCheckArgument(items);
        // Read before anything changes, so a list can be appended to itself: after growth
        // items->_items is the new array, whose first count elements are still the source. [1, 2]
        // becomes [1, 2, 1, 2].
        const int32_t count = items->_size;
        EnsureCapacity(_size + count);
        if (count > 0)
            ArrayCopy(items->_items, 0, _items, _size, count);
        _size += count;
        ++_version;
    }
    void AddRange(IEnumerableOf<T>* items) { InsertRange(_size, items); }
    // Inserts the items before index, in their order; the list may insert itself.
    void InsertRange(int32_t index, List<T>* items)
    {
        if (!items)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: collection");
        // ToArray takes a snapshot, so shifting elements cannot disturb the source when the list
        // inserts itself: [1, 2] into itself at 1 gives [1, 1, 2, 2].
        InsertItems(index, items->ToArray());
    }
    void InsertRange(int32_t index, IEnumerableOf<T>* items)
    {
        if (!items)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: collection");
        List* copy = New<List>(); // the source may be this list, or change while it is read
        for (T item : Enumerate(items->GetEnumerator()))
            copy->Add(item);
        InsertItems(index, copy->ToArray());
    }
    // A new list of count elements from index on (a shallow copy).
    List* GetRange(int32_t index, int32_t count)
    {
        CheckRange(index, count);
        // Created with count slots so that the copy can write straight into its array; _size is
        // still 0 then and has to be set by hand.
        List* range = New<List>(count);
        if (count > 0)
            ArrayCopy(_items, index, range->_items, 0, count);
        range->_size = count;
        return range;
    }
    void RemoveRange(int32_t index, int32_t count)
    {
        CheckRange(index, count);
        if (count == 0)
            return;
        T* elements = _items->Elements();
        // Moves the tail down, lowest slot first, so each element is read before it is
        // overwritten. With 5 elements, index 1 and count 2, slots 3 and 4 move to 1 and 2, and
        // then slots 3 and 4 are reset.
        for (int32_t i = index; i + count < _size; ++i)
            elements[i] = elements[i + count];
        for (int32_t i = _size - count; i < _size; ++i)
            elements[i] = T{}; // drop the references so the collector may free them
        _size -= count;
        ++_version;
    }
    void Insert(int32_t index, T item)
    {
        // An index equal to _size is allowed and appends.
        if (index < 0 || index > _size)
            Raise<ArgumentOutOfRangeException>("Index must be within the bounds of the List.");
        if (_size == Capacity())
            EnsureCapacity(_size + 1);
        T* elements = _items->Elements();
        // Runs from the end down, since going upwards would copy the element at index over all
        // that follow.
        for (int32_t i = _size; i > index; --i)
            elements[i] = elements[i - 1];
        elements[index] = item;
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= _size)
            RaiseIndexOutOfRange();
        T* elements = _items->Elements();
        for (int32_t i = index; i + 1 < _size; ++i)
            elements[i] = elements[i + 1];
        // _size drops first, so the slot reset is the old last one: with 3 elements that is slot
        // 2, now a duplicate or the removed element itself.
        elements[--_size] = T{}; // drop the reference so the collector may free it
        ++_version;
    }
    int32_t IndexOf(T item) const
    {
        for (int32_t i = 0; i < _size; ++i) {
            if (ElementEquals(_items->Elements()[i], item))
                return i;
        }
        return -1;
    }
    bool Contains(T item) const { return IndexOf(item) >= 0; }
    // Takes out only the first equal element; later ones stay.
    bool Remove(T item)
    {
        const int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    // The array is kept, so the capacity does not change and refilling needs no new allocation up
    // to it.
    void Clear()
    {
        for (int32_t i = 0; i < _size; ++i)
            _items->Elements()[i] = T{};
        _size = 0;
        ++_version;
    }
    // The first element the predicate accepts, or the default value.
    T Find(Predicate<T>* match)
    {
        const int32_t index = FindIndex(match);
        // A default value may also be an element that matched; FindIndex tells the two apart with
        // -1.
        return index >= 0 ? _items->Elements()[index] : T{};
    }
    int32_t FindIndex(Predicate<T>* match)
    {
        NullCheckArgument(match);
        // _items and _size are read again in each round, because the predicate is script code that
        // may change the list. No version check is made here.
        for (int32_t i = 0; i < _size; ++i) {
            if (match->Invoke(_items->Elements()[i]))
                return i;
        }
        return -1;
    }
    bool Exists(Predicate<T>* match) { return FindIndex(match) >= 0; }
    List* FindAll(Predicate<T>* match)
    {
        NullCheckArgument(match);
        List* found = New<List>();
        for (int32_t i = 0; i < _size; ++i) {
            if (match->Invoke(_items->Elements()[i]))
                found->Add(_items->Elements()[i]);
        }
        return found;
    }
    // Removes every element the predicate accepts, keeping the order of the rest; answers the count.
    int32_t RemoveAll(Predicate<T>* match)
    {
        NullCheckArgument(match);
        T* elements = _items->Elements();
        int32_t kept = 0;
        // Skips the leading elements that stay, without writing. If the predicate accepts none,
        // the list and its _version are left alone.
        while (kept < _size && !match->Invoke(elements[kept]))
            ++kept;
        if (kept >= _size)
            return 0;
        // Starts after the first accepted element, which was tested above, so the predicate sees
        // each element once. Removing even numbers from [1, 2, 3, 4]: kept stops at 1, 3 moves to
        // slot 1, 4 is passed over, and slots 2 and 3 are reset.
        for (int32_t current = kept + 1; current < _size; ++current) {
            if (!match->Invoke(elements[current]))
                elements[kept++] = elements[current];
        }
        for (int32_t i = kept; i < _size; ++i)
            elements[i] = T{};
        const int32_t removed = _size - kept;
        _size = kept;
        ++_version;
        return removed;
    }
    void ForEach(ActionOf<T>* action)
    {
        NullCheckArgument(action);
        const int32_t version = _version;
        // A change made by the action stops the walk before the next element.
        for (int32_t i = 0; i < _size && version == _version; ++i)
            action->Invoke(_items->Elements()[i]);
        // Checked after the loop as well, so a change made during the last call is also raised.
        if (version != _version)
            RaiseCollectionModified();
    }
    // Sorts with the comparison, or with the default comparer when it is null (see ArraySort.h).
    void Sort(Comparison<T>* comparison = nullptr)
    {
        // Only the part in use is sorted; the unused slots behind it must stay out of the order.
        // _version rises even when there is nothing to sort.
        if (_size > 1)
            ArraySort(_items, 0, _size, comparison);
        ++_version;
    }
    void Reverse()
    {
        T* elements = _items->Elements();
        // Swaps from both ends until the indexes meet; with an odd count the middle element stays
        // in place.
        for (int32_t i = 0, j = _size - 1; i < j; ++i, --j) {
            T t = elements[i];
            elements[i] = elements[j];
            elements[j] = t;
        }
        ++_version;
    }
    ArrayOf<T>* ToArray() const
    {
        // As long as the list, not its capacity, and separate from it, so the caller may change
        // the array freely.
        ArrayOf<T>* array = NewArray<T>(_size);
        if (_size > 0)
            ArrayCopy(_items, 0, array, 0, _size);
        return array;
    }
    // Does no bounds check; begin and end give the walk the positions 0 and _size.
    T& WalkItem(int32_t position) { return _items->Elements()[position]; }
    CollectionWalk<List> begin() { return {this, 0}; }
    CollectionWalk<List> end() { return {this, _size}; }
    IEnumeratorOf<T>* GetEnumerator() { return New<ListEnumerator<T>>(this); }

    static void Describe(ClassBuilder<List>& b)
    {
        b.Flags(TypeAttributes::Serializable);
        // Must be declared before _items: the items array is found as the second declared field,
        // so reordering these lines or adding one above would break that lookup.
        b.Literal("DefaultCapacity", kDefaultCapacity, FieldAttributes::Private);
        b.Field("_items", &List::_items, FieldAttributes::Private);
        b.Field("_size", &List::_size, FieldAttributes::Private);
        b.Field("_version", &List::_version, FieldAttributes::Private);
        b.Method("get_Count", &List::Count);
        b.Method("get_Item", &List::get_Item);
        b.Method("set_Item", &List::set_Item);
        b.Method("Add", &List::Add);
        b.Method("Insert", &List::Insert);
        b.Method("RemoveAt", &List::RemoveAt);
        b.Method("Remove", &List::Remove);
        b.Method("Contains", &List::Contains);
        b.Method("IndexOf", &List::IndexOf);
        b.Method("Clear", &List::Clear);
        b.Method("ToArray", &List::ToArray);
        b.Method("GetEnumerator", &List::GetEnumerator);
        b.Method("get_Capacity", &List::Capacity);
        b.Method("set_Capacity", &List::SetCapacity);
        // The cast picks one of two overloads. Only the form that takes a List is registered by
        // name; the one over an enumerable is for native callers.
        b.Method("AddRange", static_cast<void (List::*)(List*)>(&List::AddRange));
        b.Method("InsertRange", static_cast<void (List::*)(int32_t, List*)>(&List::InsertRange));
        b.Method("GetRange", &List::GetRange);
        b.Method("RemoveRange", &List::RemoveRange);
        b.Method("Find", &List::Find);
        b.Method("FindIndex", &List::FindIndex);
        b.Method("FindAll", &List::FindAll);
        b.Method("Exists", &List::Exists);
        b.Method("RemoveAll", &List::RemoveAll);
        b.Method("ForEach", &List::ForEach);
        b.Method("Sort", &List::Sort);
        b.Method("Reverse", &List::Reverse);
    }

private:
    static void NullCheckArgument(const void* argument)
    {
        if (!argument)
            Raise<ArgumentNullException>("Value cannot be null.");
    }
    void CheckRange(int32_t index, int32_t count) const
    {
        if (index < 0)
            Raise<ArgumentOutOfRangeException>("Non-negative number required.\nParameter name: index");
        if (count < 0)
            Raise<ArgumentOutOfRangeException>("Non-negative number required.\nParameter name: count");
        // Written as a subtraction so that index + count cannot overflow. With 5 elements, index 4
        // and count 2 leave 1 < 2 and raise, while index 5 with count 0 passes.
        if (_size - index < count)
            Raise<ArgumentException>("Offset and length were out of bounds for the array or count is greater than the "
                                     "number of elements from index to the end of the source collection.");
    }
    void InsertItems(int32_t index, ArrayOf<T>* items)
    {
        // Checked before the count, so even an empty insertion raises for a bad index. A valid
        // empty one returns without raising _version.
        if (index < 0 || index > _size)
            Raise<ArgumentOutOfRangeException>("Index must be within the bounds of the List.\nParameter name: index");
        const int32_t count = items->Length();
        if (count == 0)
            return;
        EnsureCapacity(_size + count);
        // Fetched after EnsureCapacity, which may have replaced the array.
        T* elements = _items->Elements();
        // Shifts from the last element down so nothing is overwritten before it is moved. With 3
        // elements, index 1 and count 2, slot 2 goes to 4 and slot 1 to 3, which leaves 1 and 2
        // for the new items.
        for (int32_t i = _size - 1; i >= index; --i)
            elements[i + count] = elements[i];
        for (int32_t i = 0; i < count; ++i)
            elements[index + i] = items->Elements()[i];
        _size += count;
        ++_version;
    }
};

// Walks a list and fails once the list changed under it.
template <class T>
struct ListEnumerator : Object, IEnumeratorOf<T> {
    List<T>* list = nullptr;
    // The element the next MoveNext reads, one ahead of current; _size + 1 once the walk has
    // ended.
    int32_t index = 0;
    int32_t version = 0;
    T current{};

    ListEnumerator() = default;
    // Remembers the version at creation, so a change before the first MoveNext is noticed too.
    explicit ListEnumerator(List<T>* list) : list(list), version(list->_version) {}

    bool MoveNext() override
    {
        // Comes before the end test, so a list changed after the last element still raises instead
        // of ending quietly.
        if (version != list->_version)
            RaiseCollectionModified();
        if (index < list->_size) {
            current = list->_items->Elements()[index++];
            return true;
        }
        // Past the end for good: with 3 elements index becomes 4, and further calls keep answering
        // false until Reset.
        index = list->_size + 1;
        current = T{};
        return false;
    }
    T Current() override { return current; }
    // The untyped form for scripts; native code uses Current, which answers T directly.
    Object* get_Current() override { return ElementToObject(current); }
    void Reset() override
    {
        // Reset does not take up the new version, so an enumerator over a changed list stays
        // unusable and a new one is needed.
        if (version != list->_version)
            RaiseCollectionModified();
        index = 0;
        current = T{};
    }

    static void Describe(ClassBuilder<ListEnumerator>& b)
    {
        b.template Interface<IEnumeratorOf<T>>();
        b.template Interface<IEnumerator>();
        // The script-side names differ from the C++ ones here (next for index, ver for version),
        // so a lookup by name must use these.
        b.Field("list", &ListEnumerator::list, FieldAttributes::Private);
        b.Field("next", &ListEnumerator::index, FieldAttributes::Private);
        b.Field("ver", &ListEnumerator::version, FieldAttributes::Private);
        b.Field("current", &ListEnumerator::current, FieldAttributes::Private);
        b.VirtualMethod("MoveNext", &ListEnumerator::MoveNext);
        b.VirtualMethod("get_Current", &ListEnumerator::get_Current);
        b.VirtualMethod("Reset", &ListEnumerator::Reset);
    }
};

template <class T>
struct ClassDecl<List<T>> {
    // Builds the class from the one-parameter generic definition, with the storage class of T as
    // its argument and Describe to fill in the members.
    static Class* Get()
    {
        return BuildGenericInstance<List<T>>(GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "List", 1),
                                             {detail::StorageClassOf<T>()}, &List<T>::Describe);
    }
};

template <class T>
struct ClassDecl<ListEnumerator<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<ListEnumerator<T>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "ListEnumerator", 1),
            {detail::StorageClassOf<T>()}, &ListEnumerator<T>::Describe);
    }
};

// The class is the core library's List`1 (or an instance of it).
bool IsCorlibGenericList(const Class* klass);
// For a core-library List`1: its second declared field, the items array; null for any other class.
const Field* GetGenericListItemsField(const Class* klass);

} // namespace ravlex
