// AnimatorBindings: path collection, skeleton and exposed-transform binding, animation-set binding with the
// constant optimization and default values, the per-frame writes and the destruction callbacks.
#include "animation/bindings/AnimatorBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "animation/bindings/AnimationSetBindings.h"
#include "animation/bindings/GenericAnimationBinding.h"
#include "animation/kinemar/AnimationSet.h"
#include "animation/kinemar/AvatarConstant.h"
#include "animation/kinemar/ControllerConstant.h"
#include "animation/kinemar/KinemarAllocator.h"
#include "core/Crc32.h"
#include "object/ClassIDs.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/Mesh.h"
#include "render/SkinnedMeshRenderer.h"

namespace
{
using kinemar::ValueArray;
using kinemar::ValueArrayConstant;
using kinemar::animation::AvatarConstant;
using kinemar::animation::ControllerConstant;
using kinemar::memory::KinemarAllocator;

// These values match TransformBinding::attribute, so a binding's attribute serves directly as a
// kind. They also index four-element arrays such as counts and rootIndices, whose slot 0 stands
// for no kind, and FillPoseDefaults relies on them being consecutive. Renumbering them breaks all
// of that.
constexpr uint32_t kPositionKind = 1;
constexpr uint32_t kRotationKind = 2;
constexpr uint32_t kScaleKind = 3;
// Nonzero marks a skeleton binding that got at least one transform, which is what
// FlushTransformChanges tests before it flushes the root.
constexpr uint32_t kBoundFlagWord = 3;
// Absolute difference per component. A stored 1.0 against a current 1.00002 counts as changed,
// while 1.000005 counts as equal.
constexpr float kConstantTolerance = 1e-5f;
// The after-load mode a property write announces.
constexpr int32_t kAnimatedPropertyLoadMode = 16;

// A loaded transform by ID; null once destroyed.
Transform* FindTransform(InstanceID id)
{
    // ID 0 is the empty mark that the destruction callbacks and failed bindings leave behind.
    if (id == 0)
        return nullptr;
    Object* object = FindLoadedObject(id);
    // The class check guards the static_cast below and lets derived classes such as RectTransform
    // through.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassIDs::Transform))
        return nullptr;
    return static_cast<Transform*>(object);
}

// Null when the allocator returns no memory. The object lives in allocator memory, so it has to be
// released through DeleteWithAllocator with the same allocator, not with delete.
template <class T>
T* NewWithAllocator(KinemarAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

// The explicit destructor call releases what the object's members own, such as its vectors, before
// the raw memory goes back. The object must not be null; the callers test that first.
template <class T>
void DeleteWithAllocator(T* object, KinemarAllocator& allocator)
{
    object->~T();
    allocator.Deallocate(object);
}

// Keeps the list free of duplicates, so an object with several bound values gets one callback
// registration and one matching removal.
void AddCallbackTarget(std::vector<InstanceID>& targets, InstanceID id)
{
    if (id != 0 && std::find(targets.begin(), targets.end(), id) == targets.end())
        targets.push_back(id);
}

// Walks the hierarchy depth first, parent before children. The state is the unfinished CRC of the
// path so far, passed by value, so siblings extend the same parent state and no path string is
// built. The order of the output matters: the lookups below take the first match, so among
// transforms with equal paths the earliest in this order wins.
void CollectFrom(Transform& transform, uint32_t state, bool isRoot, const AvatarConstant* avatar,
                 TransformPathLookup lookup, std::vector<TransformPathEntry>& out)
{
    TransformPathEntry entry;
    // Finishes the checksum into the entry; the open state itself is still needed below to extend
    // the path for the children.
    entry.pathHash = CRC32End(state);
    entry.transform = &transform;
    if (avatar != nullptr)
    {
        // The lookup decides what skeletonIndex means: a node of the avatar skeleton found by path
        // hash, or a position in the avatar's name array. Without a match in the name array it
        // keeps the entry's initial value.
        if (lookup == kLookupSkeletonNodes)
            entry.skeletonIndex = kinemar::skeleton::SkeletonFindNode(avatar->m_AvatarSkeleton.Get(), entry.pathHash);
        else
        {
            const uint32_t* names = avatar->m_SkeletonNameIDArray.Get();
            for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount && names != nullptr; ++i)
                if (names[i] == entry.pathHash)
                {
                    entry.skeletonIndex = static_cast<int32_t>(i);
                    break;
                }
        }
    }
    out.push_back(entry);
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChildAt(i);
        if (child != nullptr)
            CollectFrom(*child, AppendPathName(state, isRoot, child->GetName()), false, avatar, lookup, out);
    }
}

// Returns a pointer into the vector, valid as long as the vector is not changed. With duplicate
// hashes the first entry is returned.
const TransformPathEntry* FindPath(const std::vector<TransformPathEntry>& paths, uint32_t hash)
{
    for (const TransformPathEntry& entry : paths)
        if (entry.pathHash == hash)
            return &entry;
    return nullptr;
}

const TransformPathEntry* FindSkeletonEntry(const std::vector<TransformPathEntry>& paths, int32_t node)
{
    // Unmatched entries hold a negative index themselves, so without this test a failed node
    // search would return the first transform that has no node.
    if (node < 0)
        return nullptr;
    for (const TransformPathEntry& entry : paths)
        if (entry.skeletonIndex == node)
            return &entry;
    return nullptr;
}

// Doubles as the stride of the value arrays: rotation index 2 starts at float 8, position or scale
// index 2 at float 6. Kinds outside the three known ones count as 3 values.
uint32_t ValuesOfKind(uint32_t kind)
{
    return kind == kRotationKind ? 4 : 3;
}

// The live value of a kind, as 3 or 4 floats.
void ReadLocalValue(const Transform& transform, uint32_t kind, float out[4])
{
    if (kind == kRotationKind)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    // Anything that is neither rotation nor position reads the scale. The fourth float is just
    // filled up; callers compare or copy ValuesOfKind(kind) floats.
    const Vector3f& v = kind == kPositionKind ? transform.GetLocalPosition() : transform.GetLocalScale();
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0.0f;
}

// Copies all four components whatever the kind; for position and scale the fourth carries no value
// and callers leave it out by using ValuesOfKind.
void ReadPoseValue(const kinemar::math::xform& pose, uint32_t kind, float out[4])
{
    const kinemar::math::float4& v = kind == kPositionKind ? pose.t : kind == kRotationKind ? pose.q : pose.s;
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}

float* KindValues(ValueArray& values, uint32_t kind)
{
    return kind == kPositionKind ? values.m_PositionValues.Get()
           : kind == kRotationKind ? values.m_RotationValues.Get()
                                   : values.m_ScaleValues.Get();
}

// Shares the selection of the mutable overload. The cast does not lead to a write here, and the
// result is const again.
const float* KindValues(const ValueArray& values, uint32_t kind)
{
    return KindValues(const_cast<ValueArray&>(values), kind);
}

uint32_t KindCount(const ValueArray& values, uint32_t kind)
{
    return kind == kPositionKind ? values.m_PositionCount
           : kind == kRotationKind ? values.m_RotationCount
                                   : values.m_ScaleCount;
}

// Any kind other than position and rotation lands in scale, so the caller must pass a valid kind;
// BindAnimationSet does so by testing kindIndex first.
void SetTriple(SkeletonValueTriple& triple, uint32_t kind, int32_t index)
{
    (kind == kPositionKind ? triple.position : kind == kRotationKind ? triple.rotation : triple.scale) = index;
}

// Empties the slots of a destroyed object in place. They must not be erased, because the position
// in floats and references is also the index of the value written to them, and removing one would
// shift all later values to the wrong property.
void ClearBoundSetTarget(BoundAnimationSet& bound, InstanceID id)
{
    for (BoundTransformRecord& record : bound.transforms)
        if (record.target == id)
            record = BoundTransformRecord{};
    for (size_t i = 0; i < bound.floats.size(); ++i)
        if (bound.floatTargets[i] == id)
            bound.floats[i] = BoundProperty{}, bound.floatTargets[i] = 0;
    for (size_t i = 0; i < bound.references.size(); ++i)
        if (bound.referenceTargets[i] == id)
            bound.references[i] = BoundProperty{}, bound.referenceTargets[i] = 0;
    // The object is going away, so the list used to remove callbacks must not name it any longer.
    bound.callbackTargets.erase(std::remove(bound.callbackTargets.begin(), bound.callbackTargets.end(), id),
                                bound.callbackTargets.end());
}

// The user data is the bound set's own address, so the set has to stay where it is until its
// callbacks are removed. The root ID is left as it is; its users look it up again through
// FindTransform.
void BoundSetTargetEvent(void* userData, Object* sender, int32_t eventKind)
{
    if (eventKind == kObjectEventWillUnregister)
        ClearBoundSetTarget(*static_cast<BoundAnimationSet*>(userData), sender->GetInstanceID());
}

void SkeletonTargetEvent(void* userData, Object* sender, int32_t eventKind)
{
    if (eventKind != kObjectEventWillUnregister)
        return;
    auto& binding = *static_cast<AvatarSkeletonBinding*>(userData);
    const InstanceID id = sender->GetInstanceID();
    // Zeroes the ID instead of erasing it, since the position in nodeTransforms is the skeleton
    // node number.
    std::replace(binding.nodeTransforms.begin(), binding.nodeTransforms.end(), id, InstanceID(0));
    for (ExposedTransform& exposed : binding.exposed)
        if (exposed.transform == id)
            exposed.transform = 0;
    binding.callbackTargets.erase(std::remove(binding.callbackTargets.begin(), binding.callbackTargets.end(), id),
                                  binding.callbackTargets.end());
}

// Expects the complete target list, so it runs after the last AddCallbackTarget. Removal has to
// use the same function and user data.
void RegisterCallbacks(const std::vector<InstanceID>& targets, ObjectEventCallbackFunction callback, void* userData)
{
    for (InstanceID id : targets)
        if (Object* object = FindLoadedObject(id))
            object->AddEventCallback(callback, userData);
}

// IDs that no longer resolve to a loaded object are skipped.
void RemoveCallbacks(const std::vector<InstanceID>& targets, ObjectEventCallbackFunction callback, void* userData)
{
    for (InstanceID id : targets)
        if (Object* object = FindLoadedObject(id))
            object->RemoveEventCallback(callback, userData);
}

// The object a bound property writes to, if it is still the one bound.
Object* LiveTarget(const BoundProperty& property, InstanceID id)
{
    if (property.kind == kBoundPropertyUnbound || id == 0)
        return nullptr;
    Object* object = FindLoadedObject(id);
    // The stored pointer is compared but not dereferenced, so a target destroyed since binding, or
    // an ID that now leads to another object, yields null.
    return object == property.target ? object : nullptr;
}

// Announces a written target once per run of writes to it.
class PendingNotice
{
public:
    void Changed(InstanceID id)
    {
        // Successive writes to one object collapse into one notice. Changed writes to A, A, B, A
        // give three notices: A when B arrives, B when A returns, and the last A at the final
        // Flush. There is no flush on destruction, so the user must call Flush after the last
        // write.
        if (id == pending)
            return;
        Flush();
        pending = id;
    }
    void Flush()
    {
        // Resolved by ID at this moment because the object may have been destroyed after the write
        // that queued the notice.
        if (Object* object = FindLoadedObject(pending))
            object->OnAfterLoad(kAnimatedPropertyLoadMode);
        pending = 0;
    }

private:
    InstanceID pending = 0;
};

// The value points at 3 or 4 floats, depending on the kind. A rotation is normalized in local
// copies, so the value array keeps its original numbers. ApplyTransformRecords passes
// hasRectTransform as the flag, so one RectTransform among the bound targets sends the transforms
// of the whole set through the setters.
void WriteTransformValue(Transform& transform, uint32_t kind, const float* value, bool throughSetters)
{
    if (kind == kRotationKind)
    {
        float x = value[0], y = value[1], z = value[2], w = value[3];
        NormalizeQuaternion(x, y, z, w);
        const Quaternionf rotation(x, y, z, w);
        throughSetters ? transform.SetLocalRotation(rotation) : transform.StoreAnimatedLocalRotation(rotation);
        return;
    }
    const Vector3f v(value[0], value[1], value[2]);
    if (kind == kPositionKind)
        throughSetters ? transform.SetLocalPosition(v) : transform.StoreAnimatedLocalPosition(v);
    else
        throughSetters ? transform.SetLocalScale(v) : transform.StoreAnimatedLocalScale(v);
}

// Works out per layer whether its skeleton mask lets the root motion bone through: the bone's path
// hash is searched in the mask, and a weight above 0 gives 1. A weight of 0.5 gives 1, a weight of
// 0 gives 0, and a layer with no mask or no matching entry stays 0.
void FillLayerRootMotion(AnimatorBindingWorkspace& workspace)
{
    const ControllerConstant* controller = workspace.controller;
    if (controller == nullptr)
        return;
    // Without a usable root motion bone this stays 0 and is still compared, so a mask entry with
    // path hash 0 then decides the layer's flag.
    uint32_t identifier = 0;
    const AvatarConstant* avatar = workspace.avatar;
    if (avatar != nullptr && avatar->m_RootMotionBoneIndex >= 0)
    {
        const kinemar::skeleton::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
        const auto node = static_cast<uint32_t>(avatar->m_RootMotionBoneIndex);
        if (skeleton != nullptr && node < skeleton->m_IDCount)
            identifier = skeleton->m_ID[node];
    }
    workspace.layerRootMotion.assign(controller->m_LayerCount, 0);
    for (uint32_t layer = 0; layer < controller->m_LayerCount; ++layer)
    {
        const kinemar::animation::LayerConstant* constant = controller->m_LayerArray[layer].Get();
        const kinemar::skeleton::SkeletonMask* mask = constant != nullptr ? constant->m_SkeletonMask.Get() : nullptr;
        for (uint32_t i = 0; mask != nullptr && i < mask->m_Count; ++i)
            if (mask->m_Data[i].m_PathHash == identifier)
            {
                workspace.layerRootMotion[layer] = mask->m_Data[i].m_Weight > 0.0f ? 1 : 0;
                break;
            }
    }
}

// The value constant of the written values and a default array for it; the trailing transform entries of the
// dropped bindings are cut.
bool CreateWorkspaceValues(AnimatorBindingWorkspace& workspace, const AnimationSetBindings& set, uint32_t dropped,
                           KinemarAllocator& allocator)
{
    const kinemar::animation::AnimationSet* runtime = set.animationSet;
    const ValueArrayConstant* full = runtime != nullptr ? runtime->m_DynamicFullValuesConstant : nullptr;
    if (full == nullptr)
        return false;
    // With 12 constants and 3 dropped bindings the first 9 are kept. The comparison keeps the
    // unsigned subtraction from wrapping when more are dropped than exist. Cutting at the end is
    // correct only while the transform entries stand last, in the order of transformBindings.
    const uint32_t count = full->m_Count >= dropped ? full->m_Count - dropped : 0;
    workspace.valueConstant = kinemar::CreateValueArrayConstant(count, allocator);
    // A null constant is a failure only if there was something to hold; an empty set may go on
    // without one.
    if (workspace.valueConstant == nullptr && count != 0)
        return false;
    if (count != 0)
        std::memcpy(workspace.valueConstant->m_ValueArray.Get(), full->m_ValueArray.Get(),
                    sizeof(kinemar::ValueConstant) * count);
    if (workspace.valueConstant != nullptr)
        workspace.defaultValues = kinemar::CreateValueArray(*workspace.valueConstant, allocator);
    return true;
}

// The controller's default parameter values for the float values linked to parameters.
void CopyParameterDefaults(const AnimatorBindingWorkspace& workspace, ValueArray& defaults)
{
    // Two indirections meet here: the additional index array gives the float slot that parameter p
    // is linked to, and the parameter's m_Index gives its place among the controller's float
    // defaults. If entry 2 holds 5 and parameter 2 has m_Index 1, default float 1 is copied to
    // slot 5.
    const kinemar::animation::AnimationSet* runtime = workspace.animationSet;
    const ControllerConstant* controller = workspace.controller;
    if (runtime == nullptr || controller == nullptr || runtime->m_AdditionalIndexArray == nullptr)
        return;
    const ValueArrayConstant* parameters = controller->m_Values.Get();
    const ValueArray* parameterDefaults = controller->m_DefaultValues.Get();
    if (parameters == nullptr || parameterDefaults == nullptr)
        return;
    for (uint32_t p = 0; p < runtime->m_AdditionalCount && p < parameters->m_Count; ++p)
    {
        const int32_t value = runtime->m_AdditionalIndexArray[p];
        const uint32_t source = parameters->m_ValueArray[p].m_Index;
        // A negative slot means the parameter has no linked value; it must be tested before the
        // cast to unsigned.
        if (value < 0 || static_cast<uint32_t>(value) >= defaults.m_FloatCount ||
            source >= parameterDefaults->m_FloatCount)
            continue;
        defaults.m_FloatValues[static_cast<uint32_t>(value)] = parameterDefaults->m_FloatValues[source];
    }
}

// Takes the defaults from the avatar's skeleton pose instead of the scene, for the optimized
// binding. The avatar is used without a test inside the loop, because skeletonTriples is empty
// when there is none.
void FillPoseDefaults(const AnimatorBindingWorkspace& workspace, ValueArray& defaults)
{
    for (size_t node = 0; node < workspace.skeletonTriples.size(); ++node)
    {
        const kinemar::math::xform* pose = workspace.avatar->SkeletonPoseOf(static_cast<int32_t>(node));
        if (pose == nullptr)
            continue;
        const SkeletonValueTriple& triple = workspace.skeletonTriples[node];
        const int32_t indices[3] = {triple.position, triple.rotation, triple.scale};
        for (uint32_t kind = kPositionKind; kind <= kScaleKind; ++kind)
        {
            const int32_t index = indices[kind - 1];
            // A negative index marks a node whose value of this kind is not bound. The upper bound
            // keeps the copy below inside the array.
            if (index < 0 || static_cast<uint32_t>(index) >= KindCount(defaults, kind))
                continue;
            float value[4];
            ReadPoseValue(*pose, kind, value);
            std::memcpy(KindValues(defaults, kind) + index * ValuesOfKind(kind), value,
                        sizeof(float) * ValuesOfKind(kind));
        }
    }
}

// Writes each bound property its value; a target is told once per run of changed writes to it.
template <class Value, class Write>
void ApplyPropertyValues(const std::vector<BoundProperty>& properties, const std::vector<InstanceID>& targets,
                         const Value* values, uint32_t valueCount, Write write)
{
    PendingNotice notice;
    // Property i takes value i, and the shorter of the two counts ends the loop, so float values
    // beyond the bound properties are not written anywhere.
    for (uint32_t i = 0; i < properties.size() && i < valueCount; ++i)
    {
        // Looked up at every write: a notice sent before may have destroyed it.
        if (LiveTarget(properties[i], targets[i]) == nullptr)
            continue;
        // The write function reports whether the value changed; an unchanged write causes no
        // notice.
        if (write(properties[i], values[i]))
            notice.Changed(targets[i]);
    }
    // The last run has no following target to trigger its notice.
    notice.Flush();
}

// Binds each of the set's float or reference bindings on the transform its path finds.
template <class Bind>
void BindProperties(const GenericBinding* bindings, uint32_t count, Bind bind,
                    const std::function<const TransformPathEntry*(uint32_t)>& entryFor,
                    std::vector<BoundProperty>& outProperties, std::vector<InstanceID>& outTargets,
                    std::vector<InstanceID>& callbackTargets)
{
    const AnimationBindingCache& cache = GetAnimationBindingCache();
    // Creates a slot for each binding up front, including those that fail, so that positions stay
    // equal to value indices.
    outProperties.assign(count, BoundProperty{});
    outTargets.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformPathEntry* entry = entryFor(bindings[i].path);
        // The bind function writes into the slot itself, so a negative result resets it to keep
        // partial data from a failed bind from being used later.
        if (entry == nullptr || bind(cache, bindings[i], *entry->transform, outProperties[i]) < 0)
            outProperties[i] = BoundProperty{};
        else if (outProperties[i].target != nullptr)
            AddCallbackTarget(callbackTargets, outTargets[i] = outProperties[i].target->GetInstanceID());
    }
}

// Shared by both public bind functions. It collects the paths, decides how many transform bindings
// are kept, gives these their indices within the value arrays, binds the properties, creates the
// value arrays and fills their defaults. With optimized set, transform values are mapped to
// skeleton nodes through skeletonTriples and no transform records are made. Null when the bound
// set cannot be allocated.
BoundAnimationSet* BindAnimationSet(const AnimationSetBindings& set, Transform& root, const AvatarConstant* avatar,
                                    const ControllerConstant* controller, bool allowConstantOptimization,
                                    bool optimized, KinemarAllocator& allocator)
{
    auto* bound = NewWithAllocator<BoundAnimationSet>(allocator);
    if (bound == nullptr)
        return nullptr;
    bound->root = root.GetInstanceID();
    std::vector<TransformPathEntry> paths;
    CollectTransformPaths(root, avatar, optimized ? kLookupSkeletonNames : kLookupSkeletonNodes, paths);
    const kinemar::skeleton::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;

    // The kept bindings form a prefix of transformBindings, so a single count is enough to
    // describe them.
    const uint32_t kept = allowConstantOptimization
                              ? CountTransformBindingsToWrite(set, paths, avatar, optimized)
                              : set.transformBindingsCount;
    // Needs at least one constant binding to skip. With 4 animated of 10 bindings, a kept count of
    // 4 gives true and 7 gives false; with 4 of 4 it is false.
    bound->allConstantsSkipped = allowConstantOptimization && kept == set.animatedTransformCount &&
                                 set.transformBindingsCount > set.animatedTransformCount;
    AnimatorBindingWorkspace& workspace = bound->workspace;
    // These three are borrowed pointers that DestroyBoundAnimationSet does not free, so what they
    // point to must outlive the bound set.
    workspace.avatar = avatar;
    workspace.controller = controller;
    workspace.animationSet = set.animationSet;
    workspace.skeletonTriples.assign(avatar != nullptr ? avatar->SkeletonNodeCount() : 0, SkeletonValueTriple{});

    // Next free index per kind. The bindings position, rotation, position, scale get the indices
    // 0, 0, 1, 0.
    int32_t counts[4] = {0, 0, 0, 0};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const uint32_t kind = binding.attribute;
        // The counter advances even if the path is found nowhere. The value array holds an entry
        // for the binding all the same, and skipping it would shift the later indices of that
        // kind.
        const int32_t kindIndex = kind >= 1 && kind <= 3 ? counts[kind]++ : -1;
        const TransformPathEntry* entry = nullptr;
        int32_t node = -1;
        if (optimized)
            node = kinemar::skeleton::SkeletonFindNode(skeleton, binding.path);
        else
        {
            entry = FindPath(paths, binding.path);
            node = entry != nullptr ? entry->skeletonIndex : -1;
        }
        if (kindIndex >= 0 && node >= 0 && static_cast<size_t>(node) < workspace.skeletonTriples.size())
            SetTriple(workspace.skeletonTriples[static_cast<size_t>(node)], kind, kindIndex);
        if (optimized)
            continue;
        BoundTransformRecord record;
        record.kind = kind;
        record.kindIndex = kindIndex;
        if (entry != nullptr && kindIndex >= 0)
        {
            record.target = entry->transform->GetInstanceID();
            // Scale sets one bit more than position and rotation do. FlushTransformChanges merely
            // tests the mask for nonzero.
            bound->transformChangeMask |= kind == kScaleKind ? 11u : 3u;
            if (IsDerivedFrom(entry->transform->GetClassID(), ClassIDs::RectTransform))
                bound->hasRectTransform = true;
            // Remembers the root's own value indices, which ApplyRootTransformValues uses to pick
            // its records.
            if (entry->transform == &root)
                (kind == kPositionKind   ? bound->rootPositionIndex
                 : kind == kRotationKind ? bound->rootRotationIndex
                                         : bound->rootScaleIndex) = kindIndex;
            AddCallbackTarget(bound->callbackTargets, record.target);
        }
        // Pushed even without a target, so that record i continues to belong to transform binding
        // i.
        bound->transforms.push_back(record);
    }
    bound->transformCount = optimized ? 0 : kept;

    // Captures the local paths by reference, and the entries it returns point into them, so
    // neither may be kept after this function. In the optimized case a name array position is
    // compared with a node number, which requires the name array to run parallel to the skeleton
    // nodes.
    const std::function<const TransformPathEntry*(uint32_t)> entryFor = [&](uint32_t path) {
        return optimized ? FindSkeletonEntry(paths, kinemar::skeleton::SkeletonFindNode(skeleton, path))
                         : FindPath(paths, path);
    };
    BindProperties(set.floatBindings, set.floatBindingsCount, &BindFloatCurve, entryFor, bound->floats,
                   bound->floatTargets, bound->callbackTargets);
    BindProperties(set.pptrBindings, set.pptrBindingsCount, &BindObjectReferenceCurve, entryFor, bound->references,
                   bound->referenceTargets, bound->callbackTargets);

    // The dropped count is what the optimization cut off: 10 bindings with 7 kept give 3.
    CreateWorkspaceValues(workspace, set, set.transformBindingsCount - kept, allocator);
    FillLayerRootMotion(workspace);
    // Comes after all three binding steps, since each of them can add targets.
    RegisterCallbacks(bound->callbackTargets, &BoundSetTargetEvent, bound);

    // Default values: the scene's current ones, then the controller's parameter defaults.
    if (ValueArray* defaults = workspace.defaultValues)
    {
        if (optimized)
        {
            if (avatar != nullptr)
                FillPoseDefaults(workspace, *defaults);
        }
        else
        {
            for (uint32_t i = 0; i < bound->transformCount; ++i)
            {
                const BoundTransformRecord& record = bound->transforms[i];
                Transform* target = FindTransform(record.target);
                if (target == nullptr || record.kindIndex < 0 ||
                    static_cast<uint32_t>(record.kindIndex) >= KindCount(*defaults, record.kind))
                    continue;
                float value[4];
                ReadLocalValue(*target, record.kind, value);
                std::memcpy(KindValues(*defaults, record.kind) + record.kindIndex * ValuesOfKind(record.kind), value,
                            sizeof(float) * ValuesOfKind(record.kind));
            }
        }
        // A property that failed to bind keeps the value from the array's creation, as there is no
        // object to read from.
        for (uint32_t i = 0; i < bound->floats.size() && i < defaults->m_FloatCount; ++i)
            if (bound->floats[i].kind != kBoundPropertyUnbound)
                defaults->m_FloatValues[i] = GetBoundFloatValue(bound->floats[i]);
        for (uint32_t i = 0; i < bound->references.size() && i < defaults->m_IntCount; ++i)
            if (bound->references[i].kind != kBoundPropertyUnbound)
                defaults->m_IntValues[i] = GetBoundObjectReferenceValue(bound->references[i]);
        // Has to come after the loop over the float bindings: where a float is linked to a
        // parameter, the controller's default replaces the value just read from the scene.
        CopyParameterDefaults(workspace, *defaults);
    }
    return bound;
}

void ApplyTransformRecords(const BoundAnimationSet& bound, const ValueArray& values, InstanceID excluded,
                           bool rootOnly)
{
    // Indexed by kind. The -1 in slot 0 is not reached, because the loop rejects kinds outside 1
    // to 3 before it uses the array.
    const int32_t rootIndices[4] = {-1, bound.rootPositionIndex, bound.rootRotationIndex, bound.rootScaleIndex};
    for (uint32_t i = 0; i < bound.transformCount && i < bound.transforms.size(); ++i)
    {
        const BoundTransformRecord& record = bound.transforms[i];
        if (record.kind < kPositionKind || record.kind > kScaleKind || record.kindIndex < 0)
            continue;
        const int32_t index = record.kindIndex;
        // An excluded ID of 0 means that nothing is excluded.
        if (record.target == 0 || (excluded != 0 && record.target == excluded))
            continue;
        // For the root pass a record must target the root and also carry the index remembered for
        // its kind, so if two records bind the same root value, the one bound last is written.
        if (rootOnly && (record.target != bound.root || index != rootIndices[record.kind]))
            continue;
        // The passed array may be shorter than the one the set was bound with; such records are
        // skipped instead of read past the end.
        if (static_cast<uint32_t>(index) >= KindCount(values, record.kind))
            continue;
        // Looked up at every write: a setter's handlers may destroy any bound transform.
        Transform* target = FindTransform(record.target);
        if (target == nullptr)
            continue;
        WriteTransformValue(*target, record.kind,
                            KindValues(values, record.kind) + index * ValuesOfKind(record.kind),
                            bound.hasRectTransform);
    }
}
} // namespace

// Children of the root get no leading slash and the root's own name is not part of a path: a child
// Hips hashes as "Hips", and its child Spine as "Hips/Spine". The name must not be null.
uint32_t AppendPathName(uint32_t parentState, bool parentIsRoot, const char* name)
{
    uint32_t state = parentState;
    if (!parentIsRoot)
        state = CRC32Update(state, "/", 1);
    return CRC32Update(state, name, std::strlen(name));
}

// Adds to the vector without clearing it. The first entry added is the root itself, with the hash
// of the empty path.
void CollectTransformPaths(Transform& root, const AvatarConstant* avatar, TransformPathLookup lookup,
                           std::vector<TransformPathEntry>& out)
{
    CollectFrom(root, CRC32Begin(), true, avatar, lookup, out);
}

// Binds scene transforms to the nodes of the human skeleton, leaving other nodes at 0. Null when
// the allocation fails. The result is released with DestroyAvatarSkeletonBinding and the same
// allocator.
AvatarSkeletonBinding* BindAvatarSkeleton(Transform& root, const AvatarConstant& avatar, KinemarAllocator& allocator)
{
    auto* binding = NewWithAllocator<AvatarSkeletonBinding>(allocator);
    if (binding == nullptr)
        return nullptr;
    std::vector<TransformPathEntry> paths;
    CollectTransformPaths(root, &avatar, kLookupSkeletonNodes, paths);
    const kinemar::skeleton::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const uint32_t nodeCount = avatar.SkeletonNodeCount();
    binding->nodeTransforms.assign(nodeCount, 0);
    std::vector<uint8_t> needed(nodeCount, 0);
    const int32_t* human = avatar.m_HumanSkeletonIndexArray.Get();
    // If the hips are node 2 below 1 below 0, this marks 2, 1 and 0. The test for an unmarked node
    // also ends the walk should the parent links form a loop.
    if (human != nullptr && avatar.m_HumanSkeletonIndexCount > 0)
    {
        // The first human bone (the hips) and the chain up to the root.
        for (int32_t node = human[0]; node >= 0 && static_cast<uint32_t>(node) < nodeCount && needed[node] == 0;
             node = skeleton->m_Node[static_cast<uint32_t>(node)].m_ParentId)
            needed[static_cast<uint32_t>(node)] = 1;
        // The other human bones are marked without their parents. A negative entry is a bone that
        // has no node.
        for (uint32_t i = 0; i < avatar.m_HumanSkeletonIndexCount; ++i)
            if (human[i] >= 0 && static_cast<uint32_t>(human[i]) < nodeCount)
                needed[static_cast<uint32_t>(human[i])] = 1;
    }
    for (const TransformPathEntry& entry : paths)
    {
        if (entry.skeletonIndex < 0 || needed[static_cast<uint32_t>(entry.skeletonIndex)] == 0)
            continue;
        InstanceID& slot = binding->nodeTransforms[static_cast<uint32_t>(entry.skeletonIndex)];
        if (slot != 0)
            continue;  // the first in depth-first order keeps the node
        slot = entry.transform->GetInstanceID();
        binding->boundFlags = kBoundFlagWord;
        AddCallbackTarget(binding->callbackTargets, slot);
    }
    RegisterCallbacks(binding->callbackTargets, &SkeletonTargetEvent, binding);
    return binding;
}

// Finds the direct children of the root that follow a skeleton node which has no transform chain
// of its own here. The position in the avatar's name array is used as a node number, so that array
// must run parallel to the skeleton nodes.
AvatarSkeletonBinding* BindExposedTransforms(Transform& root, const AvatarConstant& avatar,
                                             KinemarAllocator& allocator)
{
    auto* binding = NewWithAllocator<AvatarSkeletonBinding>(allocator);
    if (binding == nullptr)
        return nullptr;
    std::vector<TransformPathEntry> paths;
    CollectTransformPaths(root, &avatar, kLookupSkeletonNames, paths);
    const kinemar::skeleton::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    for (const TransformPathEntry& entry : paths)
    {
        if (entry.transform == &root || entry.transform->GetFatherInstanceID() != root.GetInstanceID())
            continue;
        ExposedTransform exposed;
        exposed.transform = entry.transform->GetInstanceID();
        exposed.nameIDIndex = entry.skeletonIndex;
        // Starts as the child's own node and may be replaced by the mesh's root bone below, while
        // nameIDIndex keeps the name match. A child matched at 7 whose mesh names the bone at node
        // 12 ends with nameIDIndex 7 and skeletonIndex 12.
        exposed.skeletonIndex = entry.skeletonIndex;
        GameObject* gameObject = entry.transform->GetGameObjectPtr();
        Component* renderer =
            gameObject != nullptr ? gameObject->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer) : nullptr;
        const Mesh* mesh = renderer != nullptr ? static_cast<SkinnedMeshRenderer*>(renderer)->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->m_RootBoneNameHash != 0)
        {
            const int32_t node = kinemar::skeleton::SkeletonFindNode(skeleton, mesh->m_RootBoneNameHash);
            if (node != -1)
                exposed.skeletonIndex = node;
        }
        // Tested after the mesh lookup, so a child without a name match is still kept if its mesh
        // supplied a node.
        if (exposed.skeletonIndex == -1)
            continue;
        binding->exposed.push_back(exposed);
        AddCallbackTarget(binding->callbackTargets, exposed.transform);
    }
    RegisterCallbacks(binding->callbackTargets, &SkeletonTargetEvent, binding);
    return binding;
}

void DestroyAvatarSkeletonBinding(AvatarSkeletonBinding* binding, KinemarAllocator& allocator)
{
    if (binding == nullptr)
        return;
    // The callbacks hold the binding's address, so they have to go before its memory does; a later
    // destruction event would otherwise write into freed memory.
    RemoveCallbacks(binding->callbackTargets, &SkeletonTargetEvent, binding);
    DeleteWithAllocator(binding, allocator);
}

// Returns the length of the prefix to write: all animated bindings plus the constants up to the
// last one that differs from the current value. With 4 animated of 10 bindings and differences at
// 5 and 7 the result is 8, so the equal constant 6 is kept as well. This keeps the indices of the
// written values contiguous.
uint32_t CountTransformBindingsToWrite(const AnimationSetBindings& set, const std::vector<TransformPathEntry>& paths,
                                       const AvatarConstant* avatar, bool optimized)
{
    uint32_t result = set.animatedTransformCount;
    // Position in the packed default values. Constants of kinds position, rotation, scale start at
    // 0, 3 and 7.
    uint32_t offset = 0;
    const kinemar::skeleton::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    for (uint32_t i = set.animatedTransformCount; i < set.transformBindingsCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const uint32_t size = ValuesOfKind(binding.attribute);
        const float* stored = set.defaultValues != nullptr && offset + size <= set.defaultValuesCount
                                  ? set.defaultValues + offset
                                  : nullptr;
        // Advances before any of the continues below, because a binding without a target still
        // occupies its values.
        offset += size;
        float current[4];
        if (optimized)
        {
            const kinemar::math::xform* pose =
                avatar != nullptr ? avatar->SkeletonPoseOf(kinemar::skeleton::SkeletonFindNode(skeleton, binding.path))
                                  : nullptr;
            // With no node there is nothing to write to, so this constant does not extend the
            // prefix.
            if (pose == nullptr)
                continue;
            ReadPoseValue(*pose, binding.attribute, current);
        }
        else
        {
            const TransformPathEntry* entry = FindPath(paths, binding.path);
            if (entry == nullptr)
                continue;
            ReadLocalValue(*entry->transform, binding.attribute, current);
        }
        if (stored == nullptr)
            continue;
        // The comparison goes component by component, so a rotation stored as the negated
        // quaternion counts as different although it describes the same orientation.
        for (uint32_t c = 0; c < size; ++c)
            if (std::fabs(stored[c] - current[c]) >= kConstantTolerance)
            {
                // Since i only grows, the last assignment is the largest index plus one.
                result = i + 1;
                break;
            }
    }
    return result;
}

// Binds transform values to the scene transforms themselves; ApplyTransformValues can then write
// them directly.
BoundAnimationSet* BindAnimationSetToHierarchy(const AnimationSetBindings& set, Transform& root,
                                               const AvatarConstant* avatar, const ControllerConstant* controller,
                                               bool allowConstantOptimization, KinemarAllocator& allocator)
{
    return BindAnimationSet(set, root, avatar, controller, allowConstantOptimization, false, allocator);
}

// Binds transform values to skeleton nodes. The set has no transform records, so
// ApplyTransformValues writes nothing for it and HasRootTransformBinding stays false; floats and
// references are still bound to scene objects.
BoundAnimationSet* BindAnimationSetToSkeleton(const AnimationSetBindings& set, Transform& root,
                                              const AvatarConstant* avatar, const ControllerConstant* controller,
                                              bool allowConstantOptimization, KinemarAllocator& allocator)
{
    return BindAnimationSet(set, root, avatar, controller, allowConstantOptimization, true, allocator);
}

void DestroyBoundAnimationSet(BoundAnimationSet* bound, KinemarAllocator& allocator)
{
    if (bound == nullptr)
        return;
    // Must come first, since the callbacks point at the set. The value arrays follow while the
    // workspace that holds their pointers still exists.
    RemoveCallbacks(bound->callbackTargets, &BoundSetTargetEvent, bound);
    kinemar::DestroyValueArray(bound->workspace.defaultValues, allocator);
    kinemar::DestroyValueArrayConstant(bound->workspace.valueConstant, allocator);
    DeleteWithAllocator(bound, allocator);
}

// Meant to run after the writes of a frame. If the set binds no transform and the skeleton has no
// bound node, there can be no stored change from them and the root is not looked up. The skeleton
// may be null.
void FlushTransformChanges(const BoundAnimationSet& bound, const AvatarSkeletonBinding* skeleton)
{
    if (bound.transformChangeMask == 0 && (skeleton == nullptr || skeleton->boundFlags == 0))
        return;
    if (Transform* root = FindTransform(bound.root))
        root->FlushPendingChanges();
}

void ApplyFloatValues(const BoundAnimationSet& bound, const ValueArray& values)
{
    ApplyPropertyValues(bound.floats, bound.floatTargets, values.m_FloatValues.Get(), values.m_FloatCount,
                        &SetBoundFloatValue);
}

// References travel in the integer array, with reference binding i at integer i.
void ApplyObjectReferenceValues(const BoundAnimationSet& bound, const ValueArray& values)
{
    ApplyPropertyValues(bound.references, bound.referenceTargets, values.m_IntValues.Get(), values.m_IntCount,
                        &SetBoundObjectReferenceValue);
}

void ApplyTransformValues(const BoundAnimationSet& bound, const ValueArray& values, InstanceID excluded)
{
    ApplyTransformRecords(bound, values, excluded, false);
}

// The indices are set while binding to a hierarchy, for kept bindings that target the root; a root
// constant dropped by the optimization therefore does not count.
bool HasRootTransformBinding(const BoundAnimationSet& bound)
{
    return bound.rootPositionIndex != -1 || bound.rootRotationIndex != -1 || bound.rootScaleIndex != -1;
}

void ApplyRootTransformValues(const BoundAnimationSet& bound, const ValueArray& values)
{
    ApplyTransformRecords(bound, values, 0, true);
    // Flushed here directly, without the test in FlushTransformChanges. The root is looked up
    // again because the writes above may have destroyed it.
    if (Transform* root = FindTransform(bound.root))
        root->FlushPendingChanges();
}

// Writes position and rotation but no scale, starting at node 1 so that node 0 is left alone. The
// pose must be relative to the parents. The values are stored without a flush, so
// FlushTransformChanges, given this same skeleton, belongs after it.
void ApplySkeletonLocalPose(const AvatarSkeletonBinding& skeleton, const kinemar::skeleton::SkeletonPose& localPose)
{
    const kinemar::math::xform* pose = localPose.m_X.Get();
    for (uint32_t node = 1; node < skeleton.nodeTransforms.size() && node < localPose.m_Count; ++node)
    {
        Transform* transform = FindTransform(skeleton.nodeTransforms[node]);
        if (transform == nullptr)
            continue;
        const kinemar::math::xform& x = pose[node];
        float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
        NormalizeQuaternion(qx, qy, qz, qw);
        transform->StoreAnimatedLocalPosition(Vector3f(x.t.x, x.t.y, x.t.z));
        transform->StoreAnimatedLocalRotation(Quaternionf(qx, qy, qz, qw));
    }
}

// Expects a pose already in world space, since the values go to the world setter unchanged. As in
// the local pose, scale is not written.
void ApplyExposedTransforms(const AvatarSkeletonBinding& skeleton, const kinemar::skeleton::SkeletonPose& globalPose)
{
    const kinemar::math::xform* pose = globalPose.m_X.Get();
    for (const ExposedTransform& exposed : skeleton.exposed)
    {
        if (exposed.skeletonIndex < 0 || static_cast<uint32_t>(exposed.skeletonIndex) >= globalPose.m_Count)
            continue;
        // Looked up at every write: the previous write's handlers may have destroyed it.
        Transform* transform = FindTransform(exposed.transform);
        if (transform == nullptr)
            continue;
        const kinemar::math::xform& x = pose[exposed.skeletonIndex];
        float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
        NormalizeQuaternion(qx, qy, qz, qw);
        transform->SetWorldPositionAndRotation(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(qx, qy, qz, qw));
    }
}

// Scales the four values to unit length in place, using the reciprocal square root of their
// squared length.
void NormalizeQuaternion(float& x, float& y, float& z, float& w)
{
    const float d = x * x + y * y + z * z + w * w;
    // Written as a negated comparison so that NaN is caught along with zero; the values are then
    // left unchanged.
    if (!(d > 0.0f))
        return;
#if defined(__SSE__) || defined(__x86_64__)
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
#else
    float r = 1.0f / std::sqrt(d);
#endif
    // Two Newton steps refine the coarse SSE estimate. For d = 4 an estimate of 0.49 becomes about
    // 0.4997 and then 0.4999997, against the exact 0.5. With one step less, the error of the
    // estimate would show more in the written rotations.
    r = r * (1.5f - 0.5f * d * r * r);
    r = r * (1.5f - 0.5f * d * r * r);
    x *= r, y *= r, z *= r, w *= r;
}
