// ArraySort: Array.Sort and List.Sort. One fixed algorithm, so that equal elements always end in the
// same order: introspective sort (median-of-three quicksort; insertion sort for ranges of at most 16;
// heapsort past a depth of 2 * floor(log2(length))). Not stable.
#pragma once

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"

#include <type_traits>

namespace ravlex {

// The default comparer: numbers and enums by value (a float NaN sorts first), strings ordinally, null
// before anything else. Other elements cannot be compared: InvalidOperationException with an
// ArgumentException inside.
[[noreturn]] void RaiseNotComparable();

// The branch is picked at compile time from the element type, so a type with no ordering still
// compiles and raises only when two of its elements are actually compared.
template <class T>
int32_t DefaultCompare(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, String*> || std::is_same_v<T, const String*>) {
        return StringCompare(a, b);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (a < b)
            return -1;
        if (a > b)
            return 1;
        if (a == b)
            return 0;
        // Reached only if a NaN is involved, since the three tests above are then all false. NaN
        // against 1 gives -1, 1 against NaN gives 1, and two NaNs give 0, which keeps the order
        // consistent for the sort.
        return a != a ? (b != b ? 0 : -1) : 1;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        // Compares instead of subtracting, because a difference such as INT32_MIN - 1 would
        // overflow.
        return a < b ? -1 : (b < a ? 1 : 0);
    } else if constexpr (std::is_pointer_v<T>) {
        // Two nulls are equal and a null sorts before a non-null; only a pair of non-null pointers
        // goes on to raise.
        if (!a || !b)
            return a ? 1 : (b ? -1 : 0);
        RaiseNotComparable();
    } else {
        (void)a;
        (void)b;
        RaiseNotComparable();
    }
}

namespace detail {

// The sort over keys[lo..hi]; every scan is bounded, so a comparison that contradicts itself gives some
// order but never reads outside the range.
template <class T, class Compare>
class IntrospectiveSorter {
public:
    // The comparer is held by reference, so it must outlive the sorter.
    IntrospectiveSorter(T* keys, Compare& compare) : keys(keys), compare(compare) {}

    // Sorts the inclusive range by recursing into the right part and looping on the left.
    // depthLimit falls by one per partition on either path, which bounds the recursion depth and
    // sends badly split ranges to Heapsort.
    void Sort(int32_t lo, int32_t hi, int32_t depthLimit)
    {
        while (hi > lo) {
            const int32_t partitionSize = hi - lo + 1;
            if (partitionSize <= 16) {
                if (partitionSize == 2) {
                    SwapIfGreater(lo, hi);
                } else if (partitionSize == 3) {
                    // Three compare-and-swap steps order three elements: 3,2,1 becomes 2,3,1, then
                    // 1,3,2, then 1,2,3.
                    SwapIfGreater(lo, hi - 1);
                    SwapIfGreater(lo, hi);
                    SwapIfGreater(hi - 1, hi);
                } else {
                    InsertionSort(lo, hi);
                }
                return;
            }
            if (depthLimit == 0) {
                Heapsort(lo, hi);
                return;
            }
            --depthLimit;
            const int32_t pivot = PickPivotAndPartition(lo, hi);
            // The pivot is already in its final place, so neither side includes it and both ranges
            // shrink.
            Sort(pivot + 1, hi, depthLimit);
            hi = pivot - 1;
        }
    }

private:
    void Swap(int32_t i, int32_t j)
    {
        T t = keys[i];
        keys[i] = keys[j];
        keys[j] = t;
    }
    void SwapIfGreater(int32_t i, int32_t j)
    {
        if (i != j && compare(keys[i], keys[j]) > 0)
            Swap(i, j);
    }
    // Partitions around the median of the first, middle and last elements and returns the pivot's
    // final index. Sort calls it only for ranges of at least 17 elements, so the three sampled
    // positions and hi - 1 are distinct.
    int32_t PickPivotAndPartition(int32_t lo, int32_t hi)
    {
        const int32_t middle = lo + ((hi - lo) >> 1);
        SwapIfGreater(lo, middle);
        SwapIfGreater(lo, hi);
        SwapIfGreater(middle, hi);
        // A copy is needed because the swaps that follow move the element out of the middle slot.
        // The pivot is parked at hi - 1, and the scans start inside it, at lo + 1 and hi - 2.
        const T pivot = keys[middle];
        Swap(middle, hi - 1);
        int32_t left = lo;
        int32_t right = hi - 1;
        while (left < right) {
            // The bound is tested before the index moves, so left stops at hi and right at lo even
            // if the comparer is inconsistent. Both scans also stop on elements equal to the
            // pivot.
            while (left < hi && compare(keys[++left], pivot) < 0) {}
            while (right > lo && compare(pivot, keys[--right]) < 0) {}
            if (left >= right)
                break;
            Swap(left, right);
        }
        // left has stopped at the first slot of the upper part, so swapping the parked pivot there
        // puts it between the two parts.
        if (left != hi - 1)
            Swap(left, hi - 1);
        return left;
    }
    void InsertionSort(int32_t lo, int32_t hi)
    {
        for (int32_t i = lo; i < hi; ++i) {
            int32_t j = i;
            const T t = keys[i + 1];
            // Larger elements shift right until t fits. The strict test stops at an equal element,
            // and j can end at lo - 1, which makes the write below land on lo.
            while (j >= lo && compare(t, keys[j]) < 0) {
                keys[j + 1] = keys[j];
                --j;
            }
            keys[j + 1] = t;
        }
    }
    // Sifts one element down a max-heap of n nodes. Nodes are numbered from 1, so node i is
    // keys[lo + i - 1] and its children are 2i and 2i + 1.
    void DownHeap(int32_t i, int32_t n, int32_t lo)
    {
        const T d = keys[lo + i - 1];
        while (i <= n / 2) {
            int32_t child = 2 * i;
            // child < n ensures that a right sibling exists before it is read; the larger child is
            // the one that may move up.
            if (child < n && compare(keys[lo + child - 1], keys[lo + child]) < 0)
                ++child;
            if (!(compare(d, keys[lo + child - 1]) < 0))
                break;
            keys[lo + i - 1] = keys[lo + child - 1];
            i = child;
        }
        keys[lo + i - 1] = d;
    }
    void Heapsort(int32_t lo, int32_t hi)
    {
        const int32_t n = hi - lo + 1;
        // Nodes past n / 2 are leaves, so building starts at the last parent. The second loop then
        // moves the maximum behind the shrinking heap and repairs the root.
        for (int32_t i = n / 2; i >= 1; --i)
            DownHeap(i, n, lo);
        for (int32_t i = n; i > 1; --i) {
            Swap(lo, lo + i - 1);
            DownHeap(1, i - 1, lo);
        }
    }

    T* keys;
    Compare& compare;
};

// Halving counts floor(log2(length)): 100 goes 50, 25, 12, 6, 3, 1, which is 6 steps and a limit
// of 12.
inline int32_t SortDepthLimit(int32_t length)
{
    int32_t log2 = 0;
    while (length > 1) {
        length >>= 1;
        ++log2;
    }
    return 2 * log2;
}

} // namespace detail

// Sorts keys[0..length) with compare(a, b) -> negative, zero or positive.
template <class T, class Compare>
void IntrospectiveSort(T* keys, int32_t length, Compare compare)
{
    if (length < 2)
        return;
    detail::IntrospectiveSorter<T, Compare> sorter(keys, compare);
    sorter.Sort(0, length - 1, detail::SortDepthLimit(length));
}

// Array.Sort(array, index, length, comparison); a null comparison uses the default comparer.
template <class T>
void ArraySort(ArrayOf<T>* array, int32_t index, int32_t length, std::type_identity_t<Comparison<T>>* comparison)
{
    if (!array)
        Raise<ArgumentNullException>("Value cannot be null.");
    if (index < 0 || length < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    // Runs after the sign checks, so the subtraction cannot overflow. With 10 elements and index
    // 4, length 6 passes and 7 raises.
    if (array->Length() - index < length)
        Raise<ArgumentException>("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
    T* keys = array->Elements() + index;
    if (comparison)
        IntrospectiveSort(keys, length, [comparison](const T& a, const T& b) { return comparison->Invoke(a, b); });
    else
        IntrospectiveSort(keys, length, [](const T& a, const T& b) { return DefaultCompare(a, b); });
}

template <class T>
void ArraySort(ArrayOf<T>* array, std::type_identity_t<Comparison<T>>* comparison = nullptr)
{
    // A null array is passed on with length 0, so the full overload raises its
    // ArgumentNullException instead of Length() being called on null here.
    ArraySort(array, 0, array ? array->Length() : 0, comparison);
}

} // namespace ravlex
