// WrappedValueBindings: the native values that script wrappers of Gradient, AnimationCurve, RectOffset and
// GUIStyle own, made by their Init internal calls and freed by their Cleanup ones.
#pragma once

#include <cstdint>

// Registers the AnimationCurve, RectOffset and GUIStyle calls (the Gradient file has its own registrar); scripting
// start-up runs it after the engine's bindings files.
void RegisterWrappedValueBindings();

// Wrapper classes made from a metadata file (the data tool's) carry no code: this gives the four their constructor
// and finalizer, which make and free the native value as the compiled classes' do, so the values built into their
// fields are kept. Classes with code of their own are left alone.
void InstallWrappedValueMethodsOnDataClasses();

// Native values that script wrappers own right now, by type.
int32_t GetScriptOwnedGradientCount();
int32_t GetScriptOwnedAnimationCurveCount();
int32_t GetScriptOwnedRectOffsetCount();
int32_t GetScriptOwnedGUIStyleCount();
