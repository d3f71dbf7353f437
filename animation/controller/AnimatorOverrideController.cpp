// AnimatorOverrideController: the effective clip list, the animation set built from it and the change notices
// that drop it.
#include "animation/controller/AnimatorOverrideController.h"

#include "animation/bindings/AnimationSetBindings.h"
#include "animation/clips/AnimationClip.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "serialize/Transfer.h"

namespace
{
// Presents a base controller's state machines with a substituted clip list, and caches the
// animation set bound to that list. The constant and the names are passed through from the base
// controller, which may itself be an override controller. The set is built on first request, and
// building also links this object to the clips it depends on. A change message from the base
// controller or from a linked clip only drops the set; the next request builds it again.
void OverrideControllerDropSet(Object* receiver, int32_t, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->ClearAnimationSet();
}
} // namespace

template <class TransferFunction>
void AnimationClipOverride::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_OriginalClip);
    TRANSFER(m_OverrideClip);
}

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), allocator(label)
{
    dependencyNode.owner = this;
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The set comes from the allocator member, so it must be freed in this body, before the
    // members are destroyed.
    ClearAnimationSet();
    dependencyNode.Unlink();
    std::vector<AnimationClipOverride>().swap(m_Clips);
}

void AnimatorOverrideController::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if (RuntimeAnimatorController* controller = m_Controller.Resolve())
    {
        // Leaving the old list first lets a repeated load move the node to the current controller
        // instead of linking it twice.
        dependencyNode.Unlink();
        NotifyList::AddNode(controller->GetDependants(), dependencyNode);
    }
    NotifyDependants(kOnDidModifyAnimatorControllerMessage);
}

const kinemar::animation::ControllerConstant* AnimatorOverrideController::GetControllerConstant() const
{
    const RuntimeAnimatorController* controller = m_Controller.Resolve();
    return controller != nullptr ? controller->GetControllerConstant() : nullptr;
}

AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    // When the build leaves the set null, for instance with no base controller, the next request
    // tries again.
    if (animationSet == nullptr)
        BuildAnimationSet();
    return animationSet;
}

const AnimationClipOverride* AnimatorOverrideController::FindOverride(const PPtr<AnimationClip>& clip) const
{
    for (const AnimationClipOverride& pair : m_Clips)
    {
        // Comparing instance IDs finds the pair without resolving either reference; with duplicate
        // originals the first pair wins.
        if (pair.m_OriginalClip.GetInstanceID() == clip.GetInstanceID())
            return &pair;
    }
    return nullptr;
}

AnimationClipList AnimatorOverrideController::OverriddenClips(bool keepEmptyOverrides) const
{
    const RuntimeAnimatorController* controller = m_Controller.Resolve();
    if (controller == nullptr)
        return {};
    AnimationClipList clips = controller->GetAnimationClips();
    for (PPtr<AnimationClip>& clip : clips)
    {
        // With base clips A, B, C and pairs A to X and B to an empty override, GetAnimationClips
        // gives X, B, C, while GetDependencyClips gives X, empty, C. Entries are replaced in
        // place, so the positions the states index stay valid.
        const AnimationClipOverride* pair = FindOverride(clip);
        if (pair != nullptr && (keepEmptyOverrides || pair->m_OverrideClip.Resolve() != nullptr))
            clip = pair->m_OverrideClip;
    }
    return clips;
}

AnimationClipList AnimatorOverrideController::GetAnimationClips() const
{
    return OverriddenClips(false);
}

AnimationClipList AnimatorOverrideController::GetDependencyClips() const
{
    return OverriddenClips(true);
}

const char* AnimatorOverrideController::StringFromID(uint32_t id) const
{
    const RuntimeAnimatorController* controller = m_Controller.Resolve();
    return controller != nullptr ? controller->StringFromID(id) : "";
}

void AnimatorOverrideController::BuildAnimationSet()
{
    ClearAnimationSet();
    const RuntimeAnimatorController* controller = m_Controller.Resolve();
    const kinemar::animation::ControllerConstant* constant =
        controller != nullptr ? controller->GetControllerConstant() : nullptr;
    if (constant == nullptr)
    {
        // Swapping with an empty vector also releases the storage, which clear() would keep. The
        // override pairs are gone after this, and the set stays null.
        std::vector<AnimationClipOverride>().swap(m_Clips);
        return;
    }
    // Links are renewed with each build, so they follow the override pairs as they are now.
    RegisterClipDependencies();
    const AnimationClipList clips = GetAnimationClips();
    animationSet = BuildAnimationSetBindings(constant, clips.data(), static_cast<uint32_t>(clips.size()), allocator);
}

void AnimatorOverrideController::ClearAnimationSet()
{
    DestroyAnimationSetBindings(animationSet, allocator);
    // The null marks the set as missing, which is what makes GetAnimationSetBindings build a new
    // one.
    animationSet = nullptr;
}

template <class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Controller);
    TRANSFER(m_Clips);
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(AnimatorOverrideController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

void AnimatorOverrideController::RegisterClass()
{
    // The base class has to be registered before the derived one; the lookup keeps it from being
    // added twice.
    if (ClassRegistry::FindClass(ClassIDs::RuntimeAnimatorController) == nullptr)
        RuntimeAnimatorController::RegisterClass();
    ClassRegistry::AddClassFromTable(ClassIDs::AnimatorOverrideController, sizeof(AnimatorOverrideController),
                                     &ProduceObject<AnimatorOverrideController>);
}

void AnimatorOverrideController::InitializeClass()
{
    // Both messages share one handler, because a changed base controller and a changed clip each
    // make the built set stale.
    RegisterMessageHandler(ClassIDs::AnimatorOverrideController, kOnDidModifyAnimatorControllerMessage,
                           &OverrideControllerDropSet, 0);
    RegisterMessageHandler(ClassIDs::AnimatorOverrideController, kOnDidModifyMotionMessage,
                           &OverrideControllerDropSet, 0);
}
