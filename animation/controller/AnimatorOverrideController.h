// AnimatorOverrideController: plays another controller's state machines with some of its clips swapped, and
// builds its own animation set from the resulting clip list.
#pragma once

#include <cstdint>
#include <vector>

#include "animation/controller/RuntimeAnimatorController.h"
#include "animation/kinemar/KinemarAllocator.h"

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    using Super = RuntimeAnimatorController;

public:
    static constexpr int32_t kClassID = ClassIDs::AnimatorOverrideController;

    AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode);
    // The set goes, then the link into the base controller's dependants.
    ~AnimatorOverrideController() override;

    int32_t GetClassID() const override { return ClassIDs::AnimatorOverrideController; }
    // Joins the base controller's dependants, then tells its own.
    void OnAfterLoad(int32_t mode) override;

    const kinemar::animation::ControllerConstant* GetControllerConstant() const override;
    AnimationSetBindings* GetAnimationSetBindings() override;
    // Same length and order as the base controller's list; a resolving override replaces its original.
    AnimationClipList GetAnimationClips() const override;
    const char* StringFromID(uint32_t id) const override;
    // A found pair gives its override even when that is empty (and so registers nothing).
    AnimationClipList GetDependencyClips() const override;

    virtual void BuildAnimationSet();
    virtual void ClearAnimationSet();

    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }
    void SetController(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }
    std::vector<AnimationClipOverride>& GetClips() { return m_Clips; }
    bool HasAnimationSet() const { return animationSet != nullptr; }
    bool IsLinkedToController() const { return dependencyNode.list != nullptr; }

    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void InitializeClass();

private:
    // The first pair whose original is the clip, or null.
    const AnimationClipOverride* FindOverride(const PPtr<AnimationClip>& clip) const;
    // The base controller's clips with the overrides found for them; without keepEmptyOverrides only overrides
    // that resolve replace their original.
    AnimationClipList OverriddenClips(bool keepEmptyOverrides) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    AnimationSetBindings* animationSet = nullptr;   // not stored
    kinemar::memory::KinemarAllocator allocator;    // not stored
    NotifyNode dependencyNode;                      // not stored; in m_Controller's dependants
};
