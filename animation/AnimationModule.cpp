// AnimationModule: the animation module's classes, registered through the module table.
#include "animation/AnimationModule.h"

#include "animation/AnimationScriptBindings.h"
#include "animation/bindings/GenericAnimationBinding.h"
#include "animation/clips/AnimationClip.h"
#include "animation/clips/Motion.h"
#include "animation/controller/AnimatorOverrideController.h"
#include "animation/legacy/Animation.h"
#include "object/ClassRegistry.h"
#include "core/InitCleanupRegistrar.h"
#include "object/ModuleRegistration.h"

namespace
{
// The field tables of generic curve bindings live from engine start-up to clean-up.
InitCleanupRegistrar gAnimationBindingCacheRegistrar(&InitializeAnimationBindingCache, &CleanupAnimationBindingCache, 0);

void RegisterAnimationClassCallbacks()
{
    // Animation's set-up installs the states' clip hook and creates the legacy animation manager.
    ClassRegistry::AddClassCallbacks(ClassIDs::Animation, &Animation::RegisterClass, &Animation::InitializeClass,
                                     nullptr, &Animation::CleanupClass);
    ClassRegistry::AddClassCallbacks(ClassIDs::Motion, &Motion::RegisterClass, nullptr, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::AnimationClip, &AnimationClip::RegisterClass,
                                     &AnimationClip::InitializeClass, nullptr, nullptr);
    // The controller base first: the override controller derives from it.
    ClassRegistry::AddClassCallbacks(ClassIDs::RuntimeAnimatorController, &RuntimeAnimatorController::RegisterClass,
                                     nullptr, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::AnimatorOverrideController, &AnimatorOverrideController::RegisterClass,
                                     &AnimatorOverrideController::InitializeClass, nullptr, nullptr);
}
} // namespace

void RegisterAnimationModule()
{
    RegisterModuleCallbacks(&RegisterAnimationClassCallbacks, &RegisterAnimationScriptBindings);
}

void InstallAnimationModule()
{
    SetModuleRegistrar(kAnimationModule, &RegisterAnimationModule);
}
