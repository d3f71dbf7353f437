// Tests of the animation runtime's value constants, value arrays, masks and sets.
#include "animation/kinemar/AnimationSet.h"

#include <gtest/gtest.h>

#include "animation/kinemar/KinemarAllocator.h"
#include "core/MemoryManager.h"

namespace
{
using namespace kinemar;

// Seven constants of mixed types size one array and one mask. A type's count is its largest index
// plus one, not its number of entries: float indices 2 and 0 give three floats, and the gap at 1
// still has its slot.
TEST(AnimationSetRuntimeTest, ValueArraysAndMasksAreSizedPerTypeByTheLargestIndex)
{
    memory::KinemarAllocator allocator(kMemAnimation);
    ValueArrayConstant* constant = CreateValueArrayConstant(7, allocator);
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_Count, 7u);
    // A fresh entry carries the unused type, which adds no slots, until a test or builder fills it
    // in.
    EXPECT_EQ(constant->m_ValueArray[6].m_Type, static_cast<uint32_t>(kUnusedValueType));
    // Floats 0 and 2 (a gap at 1), one reference, rotations up to 1, a scale and a type without slots.
    const ValueConstant values[] = {
        {100, 0, kFloatValueType, 2}, {101, 0, kFloatValueType, 0}, {102, 0, kIntValueType, 0},
        {103, 0, kRotationValueType, 1}, {104, 0, kScaleValueType, 0}, {105, 0, kUnusedValueType, 4},
        {101, 0, kPositionValueType, 0},
    };
    for (uint32_t i = 0; i < 7; ++i)
        constant->m_ValueArray[i] = values[i];

    EXPECT_EQ(FindValueIndex(constant, 101), 1);  // the first of two entries with the identifier
    // An unknown identifier and a null constant both give -1, which can't be confused with a
    // position in the array.
    EXPECT_EQ(FindValueIndex(constant, 999), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 101), -1);

    ValueArray* array = CreateValueArray(*constant, allocator);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_FloatCount, 3u);
    EXPECT_EQ(array->m_IntCount, 1u);
    EXPECT_EQ(array->m_PositionCount, 1u);
    EXPECT_EQ(array->m_RotationCount, 2u);
    EXPECT_EQ(array->m_ScaleCount, 1u);
    // Two rotations of four floats each make the eight floats read here. They start as plain
    // zeros, not as identity quaternions.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(array->m_RotationValues[i], 0.0f);
    EXPECT_EQ(array->m_FloatValues[2], 0.0f);
    EXPECT_EQ(array->m_IntValues[0], 0);

    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->m_FloatCount, 3u);
    EXPECT_EQ(mask->m_RotationCount, 2u);
    // The slot follows from the type and index of the entry, not from its place in the constant:
    // the first entry is float 2, so it maps to the third float flag.
    bool* slot = FindMaskSlot(*mask, values[0]);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, &mask->m_FloatValues[2]);
    EXPECT_FALSE(*slot);
    EXPECT_EQ(FindMaskSlot(*mask, values[3]), &mask->m_RotationValues[1]);
    EXPECT_EQ(FindMaskSlot(*mask, values[5]), nullptr);
    // An index past the constant's values has no slot.
    EXPECT_EQ(FindMaskSlot(*mask, ValueConstant{0, 0, kScaleValueType, 1}), nullptr);

    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(array, allocator);
    DestroyValueArrayConstant(constant, allocator);
    // A count of zero gives null instead of an empty constant, so a caller without values has to
    // expect null.
    EXPECT_EQ(CreateValueArrayConstant(0, allocator), nullptr);
}

TEST(AnimationSetRuntimeTest, SetHasAnEmptyEntryPerClipAMaskSlotPerLayerAndUnlinkedParameters)
{
    memory::KinemarAllocator allocator(kMemAnimation);
    ValueConstant parameters[2] = {{1, 0, kFloatValueType, 0}, {2, 0, kFloatValueType, 1}};
    ValueArrayConstant parameterConstant;
    parameterConstant.m_Count = 2;
    // The constant refers to the local array, so the array has to stay alive while the controller
    // is in use.
    parameterConstant.m_ValueArray.Set(parameters);
    animation::ControllerConstant controller;
    controller.m_LayerCount = 3;
    controller.m_Values.Set(&parameterConstant);

    // The clip count is an argument, while the layer and parameter counts come from the
    // controller.
    animation::AnimationSet* set = animation::CreateAnimationSet(controller, 4, allocator);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_ClipCount, 4u);
    EXPECT_EQ(set->m_LayerCount, 3u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(set->m_ClipConstArray[i].m_Clip, nullptr);
        EXPECT_EQ(set->m_ClipConstArray[i].m_ClipIndex, -1);
        EXPECT_EQ(set->m_ClipConstArray[i].m_FloatIndex, nullptr);
    }
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(set->m_DynamicValuesMaskArray[i], nullptr);
    ASSERT_EQ(set->m_AdditionalCount, 2u);
    // There is one link per controller parameter, and -1 means that no float value drives it yet.
    EXPECT_EQ(set->m_AdditionalIndexArray[0], -1);
    EXPECT_EQ(set->m_AdditionalIndexArray[1], -1);
    EXPECT_EQ(set->m_GravityWeightIndex, -1);
    animation::DestroyAnimationSet(set, allocator);
    animation::DestroyAnimationSet(nullptr, allocator);
}
} // namespace
