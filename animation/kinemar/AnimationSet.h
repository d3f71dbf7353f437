// AnimationSet: the animation runtime's set of a controller's clips over one shared value array: per clip where
// each value's curves start, the value array constant, the per-layer value masks and the parameter links.
#pragma once

#include <cstdint>

#include "animation/kinemar/ControllerConstant.h"

class Object;
template <class T>
class PPtr;

namespace kinemar::memory
{
class KinemarAllocator;
}

namespace kinemar
{
// Which values of a ValueArrayConstant one layer sees, by type and index within the type.
struct ValueArrayMask
{
    uint32_t m_FloatCount = 0;
    bool* m_FloatValues = nullptr;
    uint32_t m_IntCount = 0;
    bool* m_IntValues = nullptr;
    uint32_t m_PositionCount = 0;
    bool* m_PositionValues = nullptr;
    uint32_t m_RotationCount = 0;
    bool* m_RotationValues = nullptr;
    uint32_t m_ScaleCount = 0;
    bool* m_ScaleValues = nullptr;
};

// count entries of type 10, identifier 0, index 0; null for 0 entries or when memory ran out.
ValueArrayConstant* CreateValueArrayConstant(uint32_t count, memory::KinemarAllocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::KinemarAllocator& allocator);
// The first entry with the identifier, or -1.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t identifier);
// Per type one more than the largest index of that type's entries.
uint32_t CountValuesOfType(const ValueArrayConstant& constant, uint32_t type);

// Every value off; types other than 1, 3, 6, 7 and 8 have no slot.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::KinemarAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::KinemarAllocator& allocator);
// The slot of the constant's entry, or null for a type without slots.
bool* FindMaskSlot(ValueArrayMask& mask, const ValueConstant& value);

// Zeroed lists sized for the constant.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::KinemarAllocator& allocator);
void DestroyValueArray(ValueArray* values, memory::KinemarAllocator& allocator);

namespace animation
{
struct ClipMuscleConstant;

// One clip of a set. Empty (no muscle constant, no maps) for a clip that could not be used.
struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_ClipIndex = -1;                   // position in the controller's clip list
    // Per value of each kind, the index of the clip's first curve for it; -1 where the clip has none.
    int16_t* m_PositionIndex = nullptr;
    int16_t* m_RotationIndex = nullptr;
    int16_t* m_ScaleIndex = nullptr;
    int16_t* m_FloatIndex = nullptr;
    int16_t* m_IntIndex = nullptr;
    int32_t m_CurveCount = 0;                   // curves to evaluate
    const PPtr<Object>* m_PPtrCurveMapping = nullptr;  // the clip's own storage, not owned
    uint32_t m_PPtrCurveMappingCount = 0;
};

struct AnimationSet
{
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_ClipConstArray = nullptr;
    ValueArrayConstant* m_DynamicFullValuesConstant = nullptr;
    ValueArrayMask** m_DynamicValuesMaskArray = nullptr;  // one per layer
    uint32_t m_AdditionalCount = 0;
    int32_t* m_AdditionalIndexArray = nullptr;  // per controller parameter: the float value driving it, or -1
    int32_t m_GravityWeightIndex = -1;          // index within its type of "GravityWeight", or -1
    int32_t m_BuilderValue = 0;                 // written by the set's builder (4); read by the animator
};

// One empty entry per clip and a null mask slot per layer of the controller; the parameter links all -1.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 memory::KinemarAllocator& allocator);
// Frees the entries' maps, the masks, the constant and the set; null is ignored.
void DestroyAnimationSet(AnimationSet* set, memory::KinemarAllocator& allocator);
} // namespace animation
} // namespace kinemar
