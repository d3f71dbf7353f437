// AnimationSet: creation and destruction of the runtime's value constants, masks, value arrays and sets.
#include "animation/kinemar/AnimationSet.h"

#include <algorithm>
#include <new>

#include "animation/kinemar/KinemarAllocator.h"

namespace kinemar
{
namespace
{
// Allocates raw memory for one T and runs its constructor in place, so the member defaults (zero
// counts, null pointers, -1 links) hold before a caller touches the record. Null comes back when
// the allocator gives none. The destroy functions below only hand memory back and run no
// destructor.
template <class T>
T* NewRecord(memory::KinemarAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

// Plain assignment by std::fill is enough because the element types used in this file are bool,
// float, int32_t and a raw pointer, none of which needs a constructor run first. A failed
// allocation gives null, which the callers store as it is.
template <class T>
T* NewFilledArray(memory::KinemarAllocator& allocator, size_t count, T fill)
{
    T* values = allocator.AllocateArray<T>(count);
    if (values != nullptr)
        std::fill(values, values + count, fill);
    return values;
}
} // namespace

ValueArrayConstant* CreateValueArrayConstant(uint32_t count, memory::KinemarAllocator& allocator)
{
    // Zero entries give null rather than an empty record, and FindValueIndex accepts that null as
    // a constant without entries.
    if (count == 0)
        return nullptr;
    auto* constant = NewRecord<ValueArrayConstant>(allocator);
    ValueConstant* values = allocator.AllocateArray<ValueConstant>(count);
    // Both requests are made before either is checked, so one may have succeeded; both pointers go
    // back to the allocator so that a half-built constant does not leak.
    if (constant == nullptr || values == nullptr)
    {
        allocator.Deallocate(constant);
        allocator.Deallocate(values);
        return nullptr;
    }
    // The constructor sets type 10, which has no slots, so an entry that is not filled in yet adds
    // nothing to the counts behind masks and value arrays.
    for (uint32_t i = 0; i < count; ++i)
        new (&values[i]) ValueConstant();
    constant->m_Count = count;
    constant->m_ValueArray.Set(values);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::KinemarAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // The pointer to the entries lives inside the record, so the entries have to go first.
    allocator.Deallocate(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

// The result is a position in m_ValueArray, not the m_Index that addresses a slot within a type.
// Identifier 0 also matches an entry that still has its defaults.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t identifier)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* values = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (values[i].m_ID == identifier)
            return static_cast<int32_t>(i);
    return -1;
}

// Gives the list length needed to index by m_Index, not the number of entries: two float entries
// with indices 0 and 4 give 5. Entries sharing an index need one slot, their order does not
// matter, and a type without entries gives 0.
uint32_t CountValuesOfType(const ValueArrayConstant& constant, uint32_t type)
{
    uint32_t count = 0;
    const ValueConstant* values = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
        if (values[i].m_Type == type)
            count = std::max(count, values[i].m_Index + 1);
    return count;
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::KinemarAllocator& allocator)
{
    auto* mask = NewRecord<ValueArrayMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    // A list that could not be allocated stays null beside its count, and the mask is still
    // returned. FindMaskSlot tests for that, so reach slots through it rather than by the count
    // alone.
    mask->m_FloatCount = CountValuesOfType(constant, kFloatValueType);
    mask->m_FloatValues = NewFilledArray<bool>(allocator, mask->m_FloatCount, false);
    mask->m_IntCount = CountValuesOfType(constant, kIntValueType);
    mask->m_IntValues = NewFilledArray<bool>(allocator, mask->m_IntCount, false);
    mask->m_PositionCount = CountValuesOfType(constant, kPositionValueType);
    mask->m_PositionValues = NewFilledArray<bool>(allocator, mask->m_PositionCount, false);
    mask->m_RotationCount = CountValuesOfType(constant, kRotationValueType);
    mask->m_RotationValues = NewFilledArray<bool>(allocator, mask->m_RotationCount, false);
    mask->m_ScaleCount = CountValuesOfType(constant, kScaleValueType);
    mask->m_ScaleValues = NewFilledArray<bool>(allocator, mask->m_ScaleCount, false);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::KinemarAllocator& allocator)
{
    if (mask == nullptr)
        return;
    // The lists are reached through the mask, so the mask itself is freed last.
    for (bool* list : {mask->m_FloatValues, mask->m_IntValues, mask->m_PositionValues, mask->m_RotationValues,
                       mask->m_ScaleValues})
        allocator.Deallocate(list);
    allocator.Deallocate(mask);
}

bool* FindMaskSlot(ValueArrayMask& mask, const ValueConstant& value)
{
    bool* list = nullptr;
    uint32_t count = 0;
    switch (value.m_Type)
    {
    case kFloatValueType: list = mask.m_FloatValues; count = mask.m_FloatCount; break;
    case kIntValueType: list = mask.m_IntValues; count = mask.m_IntCount; break;
    case kPositionValueType: list = mask.m_PositionValues; count = mask.m_PositionCount; break;
    case kRotationValueType: list = mask.m_RotationValues; count = mask.m_RotationCount; break;
    case kScaleValueType: list = mask.m_ScaleValues; count = mask.m_ScaleCount; break;
    default: return nullptr;
    }
    // Null also covers a list that was never allocated and an index past its end, which can happen
    // when the value comes from another constant than the mask. With a float count of 5, index 4
    // gives the last slot and index 5 gives null. The pointer leads into the mask, so writing
    // through it switches the value.
    return list != nullptr && value.m_Index < count ? &list[value.m_Index] : nullptr;
}

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::KinemarAllocator& allocator)
{
    auto* values = NewRecord<ValueArray>(allocator);
    if (values == nullptr)
        return nullptr;
    // The lengths come from the same function as the mask's, so for one constant an entry's
    // m_Index addresses the same value in both.
    values->m_FloatCount = CountValuesOfType(constant, kFloatValueType);
    values->m_FloatValues.Set(NewFilledArray<float>(allocator, values->m_FloatCount, 0.0f));
    values->m_IntCount = CountValuesOfType(constant, kIntValueType);
    values->m_IntValues.Set(NewFilledArray<int32_t>(allocator, values->m_IntCount, 0));
    values->m_PositionCount = CountValuesOfType(constant, kPositionValueType);
    // The count stays in values while the list is sized in floats, three per position or scale and
    // four per rotation: a largest position index of 1 gives count 2 and 6 floats.
    values->m_PositionValues.Set(NewFilledArray<float>(allocator, values->m_PositionCount * 3u, 0.0f));
    values->m_RotationCount = CountValuesOfType(constant, kRotationValueType);
    values->m_RotationValues.Set(NewFilledArray<float>(allocator, values->m_RotationCount * 4u, 0.0f));
    values->m_ScaleCount = CountValuesOfType(constant, kScaleValueType);
    values->m_ScaleValues.Set(NewFilledArray<float>(allocator, values->m_ScaleCount * 3u, 0.0f));
    return values;
}

void DestroyValueArray(ValueArray* values, memory::KinemarAllocator& allocator)
{
    if (values == nullptr)
        return;
    // The list pointers are read out of the record, so it must outlive these calls.
    allocator.Deallocate(values->m_FloatValues.Get());
    allocator.Deallocate(values->m_IntValues.Get());
    allocator.Deallocate(values->m_PositionValues.Get());
    allocator.Deallocate(values->m_RotationValues.Get());
    allocator.Deallocate(values->m_ScaleValues.Get());
    allocator.Deallocate(values);
}

namespace animation
{
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 memory::KinemarAllocator& allocator)
{
    auto* set = NewRecord<AnimationSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->m_LayerCount = controller.m_LayerCount;
    set->m_ClipCount = clipCount;
    set->m_ClipConstArray = allocator.AllocateArray<AnimationSetClip>(clipCount);
    // Entries start without maps and with clip index -1, so a set can be destroyed before its
    // clips are filled in. The null test skips the loop when the array could not be allocated.
    for (uint32_t i = 0; i < clipCount && set->m_ClipConstArray != nullptr; ++i)
        new (&set->m_ClipConstArray[i]) AnimationSetClip();
    set->m_DynamicValuesMaskArray = NewFilledArray<ValueArrayMask*>(allocator, set->m_LayerCount, nullptr);
    const ValueArrayConstant* parameters = controller.m_Values.Get();
    // A controller without a value constant has no parameters, which leaves no links to make.
    set->m_AdditionalCount = parameters != nullptr ? parameters->m_Count : 0;
    set->m_AdditionalIndexArray = NewFilledArray<int32_t>(allocator, set->m_AdditionalCount, -1);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::KinemarAllocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_ClipCount && set->m_ClipConstArray != nullptr; ++i)
    {
        AnimationSetClip& clip = set->m_ClipConstArray[i];
        // The set owns these five maps. m_Clip and m_PPtrCurveMapping are borrowed from the clip
        // and are left alone.
        for (int16_t* map : {clip.m_PositionIndex, clip.m_RotationIndex, clip.m_ScaleIndex, clip.m_FloatIndex,
                             clip.m_IntIndex})
            allocator.Deallocate(map);
    }
    allocator.Deallocate(set->m_ClipConstArray);
    // Slots still null from creation are fine here, since DestroyValueArrayMask ignores null.
    for (uint32_t i = 0; i < set->m_LayerCount && set->m_DynamicValuesMaskArray != nullptr; ++i)
        DestroyValueArrayMask(set->m_DynamicValuesMaskArray[i], allocator);
    allocator.Deallocate(set->m_DynamicValuesMaskArray);
    allocator.Deallocate(set->m_AdditionalIndexArray);
    // Creation leaves this constant null; once one is stored here the set owns it, and it must
    // come from the same allocator.
    DestroyValueArrayConstant(set->m_DynamicFullValuesConstant, allocator);
    allocator.Deallocate(set);
}
} // namespace animation
} // namespace kinemar
