// AnimationModule: the animation module's registrar, which hands its classes to the engine's module table.
#pragma once

// Hands the registrar over as the animation module's (kAnimationModule); once, before start-up.
void InstallAnimationModule();
// The registrar itself: Animation, Motion and AnimationClip join the class registration.
void RegisterAnimationModule();
