// AnimationSetBindings: the map of distinct bindings over all clips, their kinds and indices, the clips' curve-index
// maps, the value array constant, the layer masks and the parameter links.
#include "animation/bindings/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "animation/clips/AnimationClip.h"
#include "animation/kinemar/AnimationSet.h"
#include "animation/kinemar/ClipMuscleConstant.h"
#include "animation/kinemar/KinemarAllocator.h"
#include "core/Crc32.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassIDs.h"

namespace
{
using kinemar::ValueArrayConstant;
using kinemar::ValueConstant;
using kinemar::animation::AnimationSet;
using kinemar::animation::AnimationSetClip;
using kinemar::animation::ClipMuscleConstant;
using kinemar::animation::ControllerConstant;
using kinemar::memory::KinemarAllocator;

constexpr size_t kStackScratchBytes = 2000;
// With 8-byte pointers this is 250 slots.
constexpr size_t kStackScratchSlots = kStackScratchBytes / sizeof(void*);
// The per-clip maps store curve positions as int16_t, whose largest value this is.
constexpr int32_t kMaxMappedCurves = 32767;
constexpr uint32_t kTransformPosition = 1;
constexpr uint32_t kTransformRotation = 2;
constexpr uint32_t kTransformScale = 3;
// Animator curves of this custom type carry no value of their own.
constexpr uint8_t kAnimatorNoValueCustomType = 8;

int32_t gHeapScratchCount = 0;

// Only the three attributes above count. A Transform binding with another attribute is treated
// like an ordinary single-curve value, although BindingOrder still sorts it among the Transform
// ones.
bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.classID == ClassIDs::Transform && binding.attribute >= kTransformPosition &&
           binding.attribute <= kTransformScale;
}

int32_t CurveCountOf(const GenericBinding& binding)
{
    if (!IsTransformBinding(binding))
        return 1;
    // A rotation is a quaternion with four curves; position and scale have three.
    return binding.attribute == kTransformRotation ? 4 : 3;
}

// Decides both which bindings are the same and which value index each gets. Bindings that compare
// equal in both directions share one map entry, so a field left out of a branch does not tell
// bindings apart there. Transform bindings sort first, by attribute and then path: all positions,
// then rotations, then scales.
struct BindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool aTransform = a.classID == ClassIDs::Transform;
        const bool bTransform = b.classID == ClassIDs::Transform;
        if (aTransform != bTransform)
            return aTransform;
        if (aTransform)
        {
            if (a.attribute != b.attribute)
                return a.attribute < b.attribute;
            return a.path < b.path;
        }
        if (a.classID != b.classID)
            return static_cast<int32_t>(a.classID) < static_cast<int32_t>(b.classID);
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// An entry moves from New to Constant or Varying, and from Constant to Varying, but never back.
// Constant means that every clip merged so far that has the binding holds the same values for it.
enum class EntryState
{
    New,
    Constant,
    Varying,
};

struct BindingEntry
{
    // Kind and index stay unset until all clips are merged and AssignKind runs, because the index
    // depends on the final state of all the bindings.
    uint32_t kind = kinemar::kUnusedValueType;
    int32_t index = -1;
    EntryState state = EntryState::New;
    // The constants from the first clip that held them: three are used for position and scale,
    // four for rotation. They mean something only while the state is Constant.
    float values[4] = {};
};

using BindingMap = std::map<GenericBinding, BindingEntry, BindingOrder>;

struct ClipCurveLayout
{
    uint32_t animatedCurves = 0;    // streamed + dense: curves below this are animated
    const float* constants = nullptr;
    uint32_t constantCount = 0;
};

// Without clip data all counts are zero, so each binding has neither an animated curve nor a
// constant and merges as Varying.
ClipCurveLayout LayoutOf(const ClipMuscleConstant& muscle)
{
    ClipCurveLayout layout;
    if (const kinemar::animation::Clip* clip = muscle.m_Clip.Get())
    {
        layout.animatedCurves = clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount;
        layout.constants = clip->m_ConstantClip.data.Get();
        // A null pointer forces the count to zero, so later range checks on the count also guard
        // the pointer.
        layout.constantCount = layout.constants != nullptr ? clip->m_ConstantClip.dataSize : 0;
    }
    return layout;
}

// False (with one line naming the clip) when the clip's curves do not fit the int16 curve indices, or its stored
// index array points before -1 or past its curves.
bool ClipFitsCurveIndices(const AnimationSetClipSource& source)
{
    // Summed in 64 bits so that a huge binding count cannot wrap round and appear to fit. For
    // instance, 8191 rotations need 32764 curves and fit, while 8192 need 32768 and do not.
    int64_t needed = 0;
    for (uint32_t i = 0; i < source.bindingCount; ++i)
        needed += CurveCountOf(source.bindings[i]);
    const ClipCurveLayout layout = LayoutOf(*source.muscleClip);
    const int64_t clipCurves = static_cast<int64_t>(layout.animatedCurves) + layout.constantCount;
    bool fits = needed <= kMaxMappedCurves;
    for (int32_t value : source.muscleClip->m_IndexArray)
        if (value < -1 || value >= clipCurves || value >= kMaxMappedCurves)
            fits = false;
    if (!fits)
        ErrorString(FormatString("The animation clip '%s' has curve indices an animation set cannot map; it is left "
                                 "out of the set.",
                                 source.name != nullptr ? source.name : "")
                        .c_str());
    return fits;
}

// Bindings take the clip's curves in order, animated ones first and constants after them, so a
// running count tells where each binding's values lie. If clips A and B both hold a position
// constant at (1, 2, 3), it stays Constant; a clip C with (1, 2, 4) makes it Varying for the whole
// set.
void MergeClipBindings(const AnimationSetClipSource& source, BindingMap& map)
{
    const ClipCurveLayout layout = LayoutOf(*source.muscleClip);
    uint32_t running = 0;
    for (uint32_t i = 0; i < source.bindingCount; ++i)
    {
        const GenericBinding& binding = source.bindings[i];
        const uint32_t size = static_cast<uint32_t>(CurveCountOf(binding));
        // Creates the entry in the New state when this is the first clip with the binding, and
        // otherwise finds the shared one.
        BindingEntry& entry = map[binding];
        const bool animated = running < layout.animatedCurves;
        // The minimum keeps the unsigned subtraction from wrapping. With 5 animated curves,
        // running 7 gives constant 2, and running 3 gives 0, which is not used because that
        // binding is animated.
        const uint32_t constantAt = running - std::min(running, layout.animatedCurves);
        // All of the binding's values must lie within the constants, or the copy and comparison
        // below would read past their end.
        const bool hasConstants = !animated && constantAt + size <= layout.constantCount;
        // Only transforms can stay constant, as only their values are later stored as defaults. A
        // transform whose constants are missing counts as varying too.
        if (animated || !IsTransformBinding(binding) || !hasConstants)
            entry.state = EntryState::Varying;
        else if (entry.state == EntryState::New)
        {
            entry.state = EntryState::Constant;
            // Copied from the first clip; later clips are compared with it byte by byte, so 0.0
            // and -0.0 count as different.
            std::memcpy(entry.values, layout.constants + constantAt, size * sizeof(float));
        }
        else if (entry.state == EntryState::Constant &&
                 std::memcmp(entry.values, layout.constants + constantAt, size * sizeof(float)) != 0)
            entry.state = EntryState::Varying;
        // Advances whatever the state, since the next binding's curves follow directly.
        running += size;
    }
}

// Holds the next free index of each kind while indices are handed out, and afterwards the number
// of values of each kind, which sizes the clips' index maps.
struct ValueCounts
{
    int32_t position = 0;
    int32_t rotation = 0;
    int32_t scale = 0;
    int32_t floats = 0;
    int32_t pptrs = 0;
};

// Indices count separately per kind, so the first position and the first float both get 0. The
// order of the calls fixes the numbering, and the caller builds its float and reference lists in
// that same order.
void AssignKind(const GenericBinding& binding, BindingEntry& entry, ValueCounts& counts)
{
    if (IsTransformBinding(binding))
    {
        switch (binding.attribute)
        {
        case kTransformPosition: entry.kind = kinemar::kPositionValueType; entry.index = counts.position++; break;
        case kTransformRotation: entry.kind = kinemar::kRotationValueType; entry.index = counts.rotation++; break;
        default: entry.kind = kinemar::kScaleValueType; entry.index = counts.scale++; break;
        }
    }
    else if (binding.isPPtrCurve != 0)
    {
        entry.kind = kinemar::kIntValueType;
        entry.index = counts.pptrs++;
    }
    else if (binding.classID == ClassIDs::Animator && binding.customType == kAnimatorNoValueCustomType)
    {
        entry.kind = kinemar::kUnusedValueType;
        entry.index = -1;
    }
    else
    {
        entry.kind = kinemar::kFloatValueType;
        entry.index = counts.floats++;
    }
}

// Slots start at -1, which means that the clip has no curve for that value. A failed allocation
// gives null, which the filling loop tests for.
int16_t* NewIndexMap(KinemarAllocator& allocator, int32_t count)
{
    int16_t* map = allocator.AllocateArray<int16_t>(static_cast<size_t>(count));
    if (map != nullptr)
        std::fill(map, map + count, static_cast<int16_t>(-1));
    return map;
}

// Turns value indices into this clip's curve positions. It must run after every binding has its
// index, because the counts are the array sizes. For a clip with a position followed by a
// rotation, the position's slot gets 0 and the rotation's gets 3.
void FillClipIndexMaps(const AnimationSetClipSource& source, const BindingMap& map, const ValueCounts& counts,
                       AnimationSetClip& clip, KinemarAllocator& allocator)
{
    clip.m_PositionIndex = NewIndexMap(allocator, counts.position);
    clip.m_RotationIndex = NewIndexMap(allocator, counts.rotation);
    clip.m_ScaleIndex = NewIndexMap(allocator, counts.scale);
    clip.m_FloatIndex = NewIndexMap(allocator, counts.floats);
    clip.m_IntIndex = NewIndexMap(allocator, counts.pptrs);
    int32_t running = 0;
    int32_t lastVarying = 0;
    for (uint32_t i = 0; i < source.bindingCount; ++i)
    {
        const GenericBinding& binding = source.bindings[i];
        // The lookup cannot miss: a source that gets here was merged into this same map before.
        const BindingEntry& entry = map.find(binding)->second;
        int16_t* slots = nullptr;
        switch (entry.kind)
        {
        case kinemar::kPositionValueType: slots = clip.m_PositionIndex; break;
        case kinemar::kRotationValueType: slots = clip.m_RotationIndex; break;
        case kinemar::kScaleValueType: slots = clip.m_ScaleIndex; break;
        case kinemar::kFloatValueType: slots = clip.m_FloatIndex; break;
        case kinemar::kIntValueType: slots = clip.m_IntIndex; break;
        default: break;
        }
        // Null slots mean either a kind without values or a failed allocation. The narrowing to
        // int16_t holds because ClipFitsCurveIndices turned away clips with too many curves.
        if (slots != nullptr && entry.index >= 0)
            slots[entry.index] = static_cast<int16_t>(running);
        running += CurveCountOf(binding);
        // Only varying bindings extend the count, so constant ones at the end of the clip need not
        // be sampled.
        if (entry.state == EntryState::Varying)
            lastVarying = running;
    }
    int32_t largestIndex = -1;
    for (int32_t value : source.muscleClip->m_IndexArray)
        largestIndex = std::max(largestIndex, value);
    // The clip's own index array can also require curves. With a varying position, then a constant
    // rotation, lastVarying is 3; if the array refers to curve 4, the count becomes 5.
    clip.m_CurveCount = std::max(lastVarying, largestIndex + 1);
}

template <class T>
T* CopyToAllocator(const std::vector<T>& values, KinemarAllocator& allocator)
{
    T* copy = allocator.AllocateArray<T>(values.size());
    // The allocator returns raw storage, so the elements are constructed there and not assigned.
    if (copy != nullptr)
        std::uninitialized_copy(values.begin(), values.end(), copy);
    return copy;
}

// Gives each layer a mask saying which values it may drive, in the layout of the value array
// constant, so that constant has to be complete first.
void FillLayerMasks(const ControllerConstant& controller, const ValueArrayConstant& constant, AnimationSet& set,
                    KinemarAllocator& allocator)
{
    const ValueConstant* values = constant.m_ValueArray.Get();
    for (uint32_t layer = 0; layer < controller.m_LayerCount && set.m_DynamicValuesMaskArray != nullptr; ++layer)
    {
        kinemar::ValueArrayMask* mask = kinemar::CreateValueArrayMask(constant, allocator);
        set.m_DynamicValuesMaskArray[layer] = mask;
        if (mask == nullptr)
            continue;
        const kinemar::animation::LayerConstant* layerConstant =
            controller.m_LayerArray.IsNull() ? nullptr : controller.m_LayerArray[layer].Get();
        const kinemar::skeleton::SkeletonMask* skeletonMask =
            layerConstant != nullptr ? layerConstant->m_SkeletonMask.Get() : nullptr;
        // A layer with no skeleton mask, or an empty one, lets all values through.
        const bool masksNothing = skeletonMask == nullptr || skeletonMask->m_Count == 0;
        for (uint32_t i = 0; i < constant.m_Count; ++i)
        {
            bool* slot = kinemar::FindMaskSlot(*mask, values[i]);
            if (slot == nullptr)
                continue;
            // Float values are on in every layer, because a skeleton mask names transform paths
            // only.
            bool on = masksNothing || values[i].m_Type == kinemar::kFloatValueType;
            // The test of the flag comes first for a reason: when the layer has no skeleton mask
            // the flag is already true, and the null mask is not read.
            for (uint32_t m = 0; !on && m < skeletonMask->m_Count; ++m)
            {
                const kinemar::skeleton::SkeletonMaskElement& element = skeletonMask->m_Data[m];
                // An element with weight 0 does not switch the value on, even when its path
                // matches.
                on = element.m_PathHash == values[i].m_ID && element.m_Weight > 0.0f;
            }
            *slot = on;
        }
    }
}
} // namespace

// Works in passes that depend on each other: merge all clips into one map, order the entries,
// number them, fill each clip's index maps, then build the value array, masks and parameter links.
// Numbering has to wait for the last merge, since any clip can still turn a constant binding into
// a varying one. Without a controller there is no result.
AnimationSetBindings* BuildAnimationSetBindingsFromSources(const ControllerConstant* controller,
                                                           const AnimationSetClipSource* clips, uint32_t clipCount,
                                                           KinemarAllocator& allocator)
{
    if (controller == nullptr)
        return nullptr;

    // Per clip: its runtime entry, and its source when the clip takes part.
    AnimationSetClip* stackEntries[kStackScratchSlots];
    const AnimationSetClipSource* stackSources[kStackScratchSlots];
    AnimationSetClip** entries = stackEntries;
    const AnimationSetClipSource** sources = stackSources;
    // With 8-byte pointers, 249 clips use 1992 bytes and stay on the stack, while 250 reach 2000
    // and go to the heap.
    const bool onHeap = static_cast<size_t>(clipCount) * sizeof(void*) >= kStackScratchBytes;
    if (onHeap)
    {
        ++gHeapScratchCount;
        entries = allocator.AllocateArray<AnimationSetClip*>(clipCount);
        sources = allocator.AllocateArray<const AnimationSetClipSource*>(clipCount);
        if (entries == nullptr || sources == nullptr)
        {
            allocator.Deallocate(entries);
            allocator.Deallocate(sources);
            return nullptr;
        }
    }

    // A failed set does not stop the build. The entries then stay null, no clip is merged, and the
    // bindings come out empty with a null set.
    AnimationSet* set = kinemar::animation::CreateAnimationSet(*controller, clipCount, allocator);
    if (set != nullptr)
        set->m_BuilderValue = 4;
    BindingMap map;
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        entries[i] = set != nullptr && set->m_ClipConstArray != nullptr ? &set->m_ClipConstArray[i] : nullptr;
        const AnimationSetClipSource& source = clips[i];
        // Points into the caller's array, so that array has to last for the whole call. A null
        // source marks a clip that keeps its place in the set but adds no bindings.
        sources[i] = source.muscleClip != nullptr && ClipFitsCurveIndices(source) ? &source : nullptr;
        if (entries[i] == nullptr)
            continue;
        // Set even for clips left out, so the set's entries keep the caller's numbering.
        entries[i]->m_ClipIndex = static_cast<int32_t>(i);
        if (sources[i] == nullptr)
            continue;
        // The set refers to the clip's data and reference mapping without copying them, so both
        // must outlive it.
        entries[i]->m_Clip = source.muscleClip;
        entries[i]->m_PPtrCurveMapping = source.pptrCurveMapping;
        entries[i]->m_PPtrCurveMappingCount = source.pptrCurveMappingCount;
        MergeClipBindings(source, map);
    }

    // Varying bindings take the first values of each kind, constant ones the rest, each group in map order.
    std::vector<BindingMap::iterator> ordered;
    // Map iterators stay valid because nothing is inserted from here on. They allow the entries to
    // be changed while the keys, which carry the order, stay fixed.
    ordered.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->second.state == EntryState::Varying)
            ordered.push_back(it);
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->second.state != EntryState::Varying)
            ordered.push_back(it);

    ValueCounts counts;
    std::vector<GenericBinding> floats;
    std::vector<GenericBinding> pptrs;
    std::vector<TransformBinding> transforms;
    std::vector<float> defaults;
    uint32_t animatedTransforms = 0;
    for (BindingMap::iterator it : ordered)
    {
        const GenericBinding& binding = it->first;
        BindingEntry& entry = it->second;
        // Numbered in this loop, so a binding's place in the float or reference list equals the
        // index its entry receives.
        AssignKind(binding, entry, counts);
        if (IsTransformBinding(binding))
        {
            transforms.push_back(TransformBinding{binding.path, binding.attribute});
            // Varying transforms come first, so the count marks where the constant ones begin. The
            // defaults hold only the constant ones, packed in the same order: a constant position
            // then a constant rotation give 3 + 4 = 7 floats.
            if (entry.state == EntryState::Varying)
                ++animatedTransforms;
            else
                defaults.insert(defaults.end(), entry.values, entry.values + CurveCountOf(binding));
        }
        else if (entry.kind == kinemar::kFloatValueType)
            floats.push_back(binding);
        else if (entry.kind == kinemar::kIntValueType)
            pptrs.push_back(binding);
    }

    for (uint32_t i = 0; i < clipCount && set != nullptr; ++i)
        if (sources[i] != nullptr && entries[i] != nullptr)
            FillClipIndexMaps(*sources[i], map, counts, *entries[i], allocator);

    // Bindings of the unused kind are in none of the three lists and take no place in the value
    // array.
    const uint32_t valueCount = static_cast<uint32_t>(floats.size() + pptrs.size() + transforms.size());
    ValueArrayConstant* constant = kinemar::CreateValueArrayConstant(valueCount, allocator);
    if (constant != nullptr)
    {
        ValueConstant* values = constant->m_ValueArray.Get();
        uint32_t at = 0;
        // Floats and references are identified by their attribute, transforms further down by
        // their path. The last member is the index within the kind, not the place in the array:
        // with two floats, one reference and one position, the indices read 0, 1, 0, 0.
        for (size_t i = 0; i < floats.size(); ++i, ++at)
            values[at] = ValueConstant{floats[i].attribute, 0, kinemar::kFloatValueType, static_cast<uint32_t>(i)};
        for (size_t i = 0; i < pptrs.size(); ++i, ++at)
            values[at] = ValueConstant{pptrs[i].attribute, 0, kinemar::kIntValueType, static_cast<uint32_t>(i)};
        // Goes back to the ordered entries because the transform list does not carry the kind and
        // index. The order is the same in both.
        for (BindingMap::iterator it : ordered)
            if (IsTransformBinding(it->first))
                values[at++] = ValueConstant{it->first.path, 0, it->second.kind,
                                             static_cast<uint32_t>(it->second.index)};
    }
    if (set != nullptr)
    {
        // From here the constant belongs to the set. In the branch without a set nothing would
        // hold it, so it is destroyed there.
        set->m_DynamicFullValuesConstant = constant;
        if (constant != nullptr)
            FillLayerMasks(*controller, *constant, *set, allocator);
        const ValueArrayConstant* parameters = controller->m_Values.Get();
        for (size_t i = 0; i < floats.size(); ++i)
        {
            // Only Animator curves can drive controller parameters. The curve's attribute is
            // matched with the parameter's ID, and the parameter's slot receives the index of the
            // float value.
            if (floats[i].classID != ClassIDs::Animator)
                continue;
            const int32_t parameter = kinemar::FindValueIndex(parameters, floats[i].attribute);
            // Slots are indexed by parameter, so the bound is the set's own slot count and not the
            // number of floats.
            if (parameter >= 0 && static_cast<uint32_t>(parameter) < set->m_AdditionalCount)
                set->m_AdditionalIndexArray[parameter] = static_cast<int32_t>(i);
        }
        const int32_t gravity = kinemar::FindValueIndex(constant, ComputeCrc32("GravityWeight"));
        // Stores the index among the values of its kind, not the place in the array. It is -1 when
        // no clip in the set has such a curve.
        set->m_GravityWeightIndex =
            gravity >= 0 ? static_cast<int32_t>(constant->m_ValueArray[static_cast<uint32_t>(gravity)].m_Index) : -1;
    }
    else
        kinemar::DestroyValueArrayConstant(constant, allocator);

    if (onHeap)
    {
        // Frees only the two pointer arrays; the entries they point to are part of the set, and
        // the sources belong to the caller.
        allocator.Deallocate(entries);
        allocator.Deallocate(sources);
    }

    void* memory = allocator.Allocate(sizeof(AnimationSetBindings), alignof(AnimationSetBindings));
    if (memory == nullptr)
    {
        // Without the result structure nobody could reach the set, so it is destroyed before
        // giving up.
        kinemar::animation::DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    // Constructed in allocator memory, so it must be released through DestroyAnimationSetBindings
    // with the same allocator, not with delete.
    auto* result = new (memory) AnimationSetBindings();
    result->floatBindingsCount = static_cast<uint32_t>(floats.size());
    result->floatBindings = CopyToAllocator(floats, allocator);
    result->pptrBindingsCount = static_cast<uint32_t>(pptrs.size());
    result->pptrBindings = CopyToAllocator(pptrs, allocator);
    result->animatedTransformCount = animatedTransforms;
    result->transformBindingsCount = static_cast<uint32_t>(transforms.size());
    result->transformBindings = CopyToAllocator(transforms, allocator);
    result->defaultValuesCount = static_cast<uint32_t>(defaults.size());
    result->defaultValues = CopyToAllocator(defaults, allocator);
    result->animationSet = set;
    return result;
}

AnimationSetBindings* BuildAnimationSetBindings(const ControllerConstant* controller, const PPtr<AnimationClip>* clips,
                                                uint32_t clipCount, KinemarAllocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    std::vector<AnimationSetClipSource> sources(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        const AnimationClip* clip = clips[i].Resolve();
        // An unresolved clip leaves its source empty. It is then skipped by the build but still
        // counts, so the clips after it keep their indices.
        if (clip == nullptr)
            continue;
        const AnimationClipBindingConstant& constant = clip->GetBindingConstant();
        AnimationSetClipSource& source = sources[i];
        source.name = clip->GetName();
        source.muscleClip = clip->GetMuscleClip();
        // These pointers lead into the clip's own arrays. The bindings are read only during the
        // build, but the set keeps the reference mapping, so the clip must not change or free it
        // while the set is in use.
        source.bindings = constant.genericBindings.data();
        source.bindingCount = static_cast<uint32_t>(constant.genericBindings.size());
        source.pptrCurveMapping = constant.pptrCurveMapping.data();
        source.pptrCurveMappingCount = static_cast<uint32_t>(constant.pptrCurveMapping.size());
    }
    return BuildAnimationSetBindingsFromSources(controller, sources.data(), clipCount, allocator);
}

void DestroyAnimationSetBindings(AnimationSetBindings* bindings, KinemarAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->floatBindings);
    allocator.Deallocate(bindings->pptrBindings);
    allocator.Deallocate(bindings->transformBindings);
    allocator.Deallocate(bindings->defaultValues);
    // The set and the arrays are reached through the structure, so the structure itself goes last.
    kinemar::animation::DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}

int32_t GetAnimationSetHeapScratchCount()
{
    return gHeapScratchCount;
}
