// ControllerConstant: what an animator controller's constant holds that its animation set reads: the layers with
// their skeleton masks, the parameter identifiers and the parameters' default values.
#pragma once

#include <cstdint>

#include "animation/kinemar/Clip.h"
#include "animation/kinemar/OffsetPtr.h"

namespace kinemar
{
// The runtime's value types in a ValueArrayConstant.
enum ValueType : uint32_t
{
    kFloatValueType = 1,
    kIntValueType = 3,      // object references travel as instance IDs
    kPositionValueType = 6,
    kRotationValueType = 7,
    kScaleValueType = 8,
    kUnusedValueType = 10,
};

// Values of one ValueArrayConstant, by type, each list indexed by the entries' m_Index.
struct ValueArray
{
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;  // 3 floats each
    uint32_t m_RotationCount = 0;
    OffsetPtr<float> m_RotationValues;  // 4 floats each (x, y, z, w)
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;     // 3 floats each
};

namespace skeleton
{
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
};
} // namespace skeleton

namespace animation
{
struct LayerConstant
{
    OffsetPtr<skeleton::SkeletonMask> m_SkeletonMask;  // none, or an empty one, masks nothing
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    OffsetPtr<ValueArrayConstant> m_Values;      // the parameters: identifier, type and index of each
    OffsetPtr<ValueArray> m_DefaultValues;       // the parameters' default values
};
} // namespace animation
} // namespace kinemar
