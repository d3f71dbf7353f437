// AnimationClip: the asset holding one animation: legacy curve sets and events, and for the Kinemar runtime a
// precompiled muscle clip constant with its binding table.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "animation/clips/AnimationEvent.h"
#include "animation/clips/ClipCurveRecords.h"
#include "animation/clips/CompressedAnimationCurve.h"
#include "animation/clips/Motion.h"
#include "animation/kinemar/ChainedAllocator.h"
#include "core/AABB.h"
#include "object/AnimationBinding.h"

class AnimationState;
class Component;
namespace kinemar::animation
{
struct ClipMuscleConstant;
}

// One legacy state's link into the list of states playing a clip; the states link and unlink their nodes.
struct AnimationClipStateNode
{
    AnimationClipStateNode* next = nullptr;      // both null while unlinked; an empty head points at itself
    AnimationClipStateNode* previous = nullptr;
    AnimationState* state = nullptr;             // null in the head
};

// Called with the reloaded flag set after a clip (re)loads: every listed state refreshes what it took from the
// clip. With the flag clear (the clip goes away): every listed state drops the clip and the list ends empty.
using AnimationClipStateHook = void (*)(bool reloaded, AnimationClipStateNode& stateList);
// Null removes the hook.
void SetAnimationClipStateHook(AnimationClipStateHook hook);
AnimationClipStateHook GetAnimationClipStateHook();

// The clip's bindings as stored; nothing here builds them.
struct AnimationClipBindingConstant
{
    std::vector<GenericBinding> genericBindings;
    std::vector<PPtr<Object>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(genericBindings);
        TRANSFER(pptrCurveMapping);
    }
};

// The first key of a curve that a clip cannot use: not finite, a NaN slope, or a time not after the one before.
struct ClipCurveFault
{
    const char* arrayName = nullptr;  // "m_RotationCurves", ...; null when every curve is sound
    size_t curveIndex = 0;
    std::string path;
    int32_t keyIndex = 0;
    std::string reason;               // "time is not finite", ...
};

class AnimationClip : public Motion
{
    using Super = Motion;

public:
    static constexpr int32_t kClassID = ClassIDs::AnimationClip;
    static constexpr int32_t kLegacyType = 1;
    static constexpr float kDefaultSampleRate = 60.0f;

    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    // The state hook first (flag clear), then the muscle clip, the bindings, the dependants' message.
    ~AnimationClip() override;

    void OnAfterLoad(int32_t mode) override;  // FinishLoading
    // Types outside 1 to 3 become legacy clips and lose their muscle clip and bindings.
    void CheckConsistency() override;
    int32_t GetClassID() const override { return ClassIDs::AnimationClip; }
    // The stored form of the root is version 4.
    DECLARE_OBJECT_SERIALIZE()

    // Muscle-clip types are 2 and 3.
    virtual bool IsMuscleClipType() const { return m_AnimationType == 2 || m_AnimationType == 3; }
    // Null when none was allocated or m_MuscleClipSize is 0.
    kinemar::animation::ClipMuscleConstant* GetMuscleClip() const;

    // (start, stop) over every curve and event, (0, 1) for an empty clip; cached until the next FinishLoading.
    std::pair<float, float> GetRange();
    // A muscle-clip constant's stop - start, else the stop of the range.
    float GetLength();
    bool HasEvents() const { return !m_Events.empty(); }
    // The events the passage from one time to the other crosses, through FireAnimationEvent with no state. A time
    // that wrapped past the end (from > to) fires the events after from, then those before to.
    void FireEvents(Component& target, float fromTime, float toTime);

    // Compressed records are written for the rotation curves when set.
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int32_t GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int32_t type) { m_AnimationType = type; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float sampleRate) { m_SampleRate = sampleRate; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t wrapMode) { m_WrapMode = wrapMode; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }

    // The curve arrays; changing the rotation curves drops the compressed records they were read from.
    const std::vector<QuaternionCurve>& GetRotationCurves() const { return m_RotationCurves; }
    std::vector<QuaternionCurve>& GetRotationCurves()
    {
        storedCompressedCurves.clear();
        return m_RotationCurves;
    }
    std::vector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    std::vector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    std::vector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    std::vector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    const std::vector<Vector3Curve>& GetPositionCurves() const { return m_PositionCurves; }
    const std::vector<Vector3Curve>& GetScaleCurves() const { return m_ScaleCurves; }
    const std::vector<FloatCurve>& GetFloatCurves() const { return m_FloatCurves; }
    const std::vector<PPtrCurve>& GetPPtrCurves() const { return m_PPtrCurves; }
    std::vector<AnimationEvent>& GetEvents() { return m_Events; }
    const std::vector<AnimationEvent>& GetEvents() const { return m_Events; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    const AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }
    AnimationClipStateNode& GetStateList() { return stateList; }
    const kinemar::memory::ChainedAllocator& GetClipAllocator() const { return clipAllocator; }

    // The first unusable curve of the five arrays, in stored order; false when every curve is sound.
    bool FindCurveFault(ClipCurveFault& outFault) const;
    // Every unusable curve leaves its array, each with one line naming the clip and the curve's path; the other
    // curves stay. Reading a stored clip runs it, since evaluation relies on finite, increasing key times.
    void DropInvalidCurves();
    // A positive finite number of frames per second; anything else (0, negative, NaN, infinite) is refused by the
    // data tool and, in a stored clip, read as the default with one line naming the clip and the rate.
    static bool IsValidSampleRate(float sampleRate);
    void RepairSampleRate();

    static void RegisterClass();
    static void InitializeClass();

private:
    template <class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    void DropMuscleClip();

    kinemar::memory::ChainedAllocator clipAllocator{4096};  // owns the muscle clip constant
    AnimationClipStateNode stateList;                       // head of the legacy states playing this clip
    float m_SampleRate = kDefaultSampleRate;                // frames per second, positive and finite once loaded
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;                                 // 0: the Animation component's own
    std::vector<QuaternionCurve> m_RotationCurves;          // always the plain curves at run time
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;                   // stored order: the first is taken as the earliest
    int32_t m_AnimationType = kLegacyType;
    kinemar::animation::ClipMuscleConstant* muscleClip = nullptr;  // inside clipAllocator
    uint32_t m_MuscleClipSize = 0;                          // bytes the constant needs
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> cachedRange;                    // (+inf, -inf) while not computed
    AABB m_Bounds;
    // The records the plain rotation curves were decompressed from, written back unchanged while the curves are:
    // packing decompressed values again would not give the same bits.
    std::vector<CompressedAnimationCurve> storedCompressedCurves;
};
