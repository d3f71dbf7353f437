// AnimationSetBindings: the bindings of all clips of a controller unified into one set: one slot per distinct
// binding in a shared value array, where each clip's curves for it start, which transform values never change,
// the values each layer sees and the curves that drive animator parameters.
#pragma once

#include <cstdint>

#include "object/AnimationBinding.h"

class AnimationClip;

namespace kinemar
{
namespace memory
{
class KinemarAllocator;
}
namespace animation
{
struct AnimationSet;
struct ClipMuscleConstant;
struct ControllerConstant;
} // namespace animation
} // namespace kinemar

struct TransformBinding
{
    uint32_t path = 0;       // path hash
    uint32_t attribute = 0;  // 1 position, 2 rotation, 3 scale
};

struct AnimationSetBindings
{
    uint32_t floatBindingsCount = 0;
    GenericBinding* floatBindings = nullptr;      // non-transform float bindings, in value order
    uint32_t pptrBindingsCount = 0;
    GenericBinding* pptrBindings = nullptr;       // object-reference bindings, in value order
    uint32_t animatedTransformCount = 0;          // the first ones of transformBindings
    uint32_t transformBindingsCount = 0;
    TransformBinding* transformBindings = nullptr;
    uint32_t defaultValuesCount = 0;
    float* defaultValues = nullptr;               // per constant transform binding, in order, 3 or 4 values
    kinemar::animation::AnimationSet* animationSet = nullptr;
};

// One clip as the builder reads it; a null muscle constant is a clip that is missing or has none.
struct AnimationSetClipSource
{
    const char* name = "";
    const kinemar::animation::ClipMuscleConstant* muscleClip = nullptr;
    const GenericBinding* bindings = nullptr;
    uint32_t bindingCount = 0;
    const PPtr<Object>* pptrCurveMapping = nullptr;
    uint32_t pptrCurveMappingCount = 0;
};

// Null when the controller constant is null. Clips that do not resolve leave their entries empty.
AnimationSetBindings* BuildAnimationSetBindings(const kinemar::animation::ControllerConstant* controller,
                                                const PPtr<AnimationClip>* clips, uint32_t clipCount,
                                                kinemar::memory::KinemarAllocator& allocator);
AnimationSetBindings* BuildAnimationSetBindingsFromSources(const kinemar::animation::ControllerConstant* controller,
                                                           const AnimationSetClipSource* clips, uint32_t clipCount,
                                                           kinemar::memory::KinemarAllocator& allocator);
// Null is ignored.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, kinemar::memory::KinemarAllocator& allocator);
// Builds whose per-clip scratch arrays were too large for the stack, since the program started.
int32_t GetAnimationSetHeapScratchCount();
