// RuntimeAnimatorController: the abstract base of the controllers an animator plays: what they answer (constant,
// animation set, clips, names) and the two link lists that carry change notices between clips, controllers and
// the animators using them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/NotifyList.h"
#include "object/NamedObject.h"
#include "object/PPtr.h"

class AnimationClip;
struct AnimationSetBindings;
struct MessageIdentifier;

namespace kinemar::animation
{
struct ControllerConstant;
}

using AnimationClipList = std::vector<PPtr<AnimationClip>>;

class RuntimeAnimatorController : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::RuntimeAnimatorController;

    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);
    // Both lists are unlinked.
    ~RuntimeAnimatorController() override;

    int32_t GetClassID() const override { return ClassIDs::RuntimeAnimatorController; }

    // Null when there is none.
    virtual const kinemar::animation::ControllerConstant* GetControllerConstant() const = 0;
    // Built on first request; null when it could not be built.
    virtual AnimationSetBindings* GetAnimationSetBindings() = 0;
    // The clips the controller's states index, in order.
    virtual AnimationClipList GetAnimationClips() const = 0;
    // The name a hashed identifier stands for, or "".
    virtual const char* StringFromID(uint32_t id) const = 0;
    // Relinks the clip-dependency list with the dependants of every clip of GetDependencyClips that resolves, so
    // a changed clip tells this controller.
    virtual void RegisterClipDependencies();
    virtual AnimationClipList GetDependencyClips() const { return GetAnimationClips(); }

    // Animators and controllers built on this one link here.
    NotifyList& GetDependants() { return dependants; }
    void NotifyDependants(const MessageIdentifier& message);
    const NotifyList& GetClipDependencies() const { return clipDependencies; }

    // Only the NamedObject part is stored.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

private:
    NotifyList dependants;        // not stored
    NotifyList clipDependencies;  // not stored; mutual with the clips' dependants lists
};
