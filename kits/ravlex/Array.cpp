// Array: allocation and element access of one-dimensional script arrays.
#include "kits/ravlex/Array.h"

#include "kits/ravlex/Exception.h"

#include <cstring>

namespace ravlex {

// Allocates script arrays as a header followed directly by the elements, and checks and copies
// those elements by computed address. ArrayNew rejects a negative length before it becomes a huge
// unsigned size, then takes scanned memory only if the elements hold references. No constructor
// runs, so the vtable pointer, class and length are written by hand. Ten 8-byte elements take 32 +
// 80 = 112 bytes.
Array* ArrayNew(Class* elementClass, int32_t length)
{
    if (length < 0)
        Raise<OverflowException>("Arithmetic operation resulted in an overflow.");
    Class* klass = ArrayClass(elementClass, 1);
    const size_t bytes = sizeof(Array) + static_cast<size_t>(length) * static_cast<size_t>(klass->elementSize);
    void* memory = klass->hasReferences ? AllocateScanned(bytes) : AllocateAtomic(bytes);
    const void* vtable = ClassVtable(klass);
    std::memcpy(memory, &vtable, sizeof(vtable));
    Array* array = static_cast<Array*>(memory);
    array->runtimeClass = klass;
    array->length = static_cast<uint64_t>(length);
    return array;
}

void* ArrayElementAddress(Array* array, int32_t index, int32_t elementSize)
{
    // Both factors are widened before multiplying: index 300000000 with 8-byte elements gives
    // 2400000000, which does not fit in int32_t.
    return array->Data() + static_cast<size_t>(index) * static_cast<size_t>(elementSize);
}

void ArrayCheckIndex(const Array* array, int32_t index)
{
    if (!array)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    // An index equal to the length is already outside, so an empty array rejects every index.
    if (index < 0 || static_cast<uint64_t>(index) >= array->length)
        Raise<IndexOutOfRangeException>("Array index is out of range.");
}

void ArrayCopy(Array* source, int32_t sourceIndex, Array* destination, int32_t destinationIndex, int32_t count)
{
    if (!source || !destination)
        Raise<ArgumentNullException>("Value cannot be null.");
    // Subtracting count from the length avoids the overflow that index + count could have. With
    // length 10 and count 4, index 6 passes and index 7 raises.
    if (count < 0 || sourceIndex < 0 || destinationIndex < 0 || sourceIndex > source->Length() - count ||
        destinationIndex > destination->Length() - count)
        Raise<ArgumentException>("Destination array was not long enough. Check destIndex and length, and the array's lower bounds");
    Class* sourceElement = source->GetClass()->elementClass;
    Class* destinationElement = destination->GetClass()->elementClass;
    // Differing element classes pass only if both are reference types, whose elements share one
    // size, so the source's size serves both arrays.
    if (sourceElement != destinationElement && (sourceElement->valueType || destinationElement->valueType))
        Raise<ArrayTypeMismatchException>("Source array type cannot be assigned to destination array type.");
    const size_t elementSize = static_cast<size_t>(source->GetClass()->elementSize);
    // memmove, not memcpy, because source and destination may be overlapping ranges of the same
    // array.
    std::memmove(destination->Data() + static_cast<size_t>(destinationIndex) * elementSize,
                 source->Data() + static_cast<size_t>(sourceIndex) * elementSize, static_cast<size_t>(count) * elementSize);
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::Array, ravlex::kCorlibAssembly, "System", "Array")
{
    b.Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Serializable);
}
