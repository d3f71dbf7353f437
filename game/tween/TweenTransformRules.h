// TweenTransformRules: the rules the transform tweens and their operations share: what counts as a transform
// value, the points of a path given as Vector3s or transforms, the one axis a look may keep, and what a tween writes
// to a transform (a component that is not a finite number becomes 0, as the transform itself does when it loads,
// so an infinite amount or a NaN position never reaches a transform).
#pragma once

#include "game/tween/TweenEngine.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace game {

// Argument table look-ups by a key constant of TweenTexts.h: a wrong type raises the runtime's invalid cast, a
// missing value its null reference.
bool HasArg(ravlex::Hashtable* args, const char* key);
ravlex::Object* ArgValue(ravlex::Hashtable* args, const char* key);
float FloatArg(ravlex::Hashtable* args, const char* key);
// `value` with each of ArgX, ArgY, ArgZ that the table holds put in its component.
TavixEngine::Vector3 WithAxisKeys(ravlex::Hashtable* args, TavixEngine::Vector3 value);

inline TavixEngine::Vector3 FiniteOrZero(TavixEngine::Vector3 v)
{
    auto finite = [](float c) { return std::isfinite(c) ? c : 0.0f; };
    return TavixEngine::Vector3{finite(v.x), finite(v.y), finite(v.z)};
}

// The object's transform, the tween's own, and the game object of a transform's child. A null object, an object
// without a transform or an empty child slot (all three can come from a damaged level) raise the runtime's null
// reference, as a compiled member access on them does.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* target);
TavixEngine::Transform* OwnTransform(TweenEngine& tween);
TavixEngine::GameObject* ChildObject(TavixEngine::Transform* parent, int32_t index);

// What a transform given as a value stands for: its world position, its world angles, its local scale.
TavixEngine::Vector3 WorldPositionOf(TavixEngine::Transform* t);
TavixEngine::Vector3 WorldAnglesOf(TavixEngine::Transform* t);
TavixEngine::Vector3 LocalScaleOf(TavixEngine::Transform* t);

// The value's type is exactly the engine's transform (not a derived one); a destroyed transform counts too.
bool IsExactTransform(ravlex::Object* value);
// A copy of a Vector3 array, or the world positions of a transform array at this moment; null raises
// null-reference (also for a null element), another type invalid-cast.
TweenEngine::Vector3Array* CopyPathPoints(ravlex::Object* value);
// With ArgLookAxis naming one axis (exactly the text of ArgX, ArgY or ArgZ), `after` with the other two angles
// of `before`; any other text, or none, keeps `after`. A value that is not a text raises invalid-cast.
TavixEngine::Vector3 KeepLookAxis(ravlex::Hashtable* args, TavixEngine::Vector3 before, TavixEngine::Vector3 after);

// The colour of whatever shows the object, the first that exists of its GUI texture, its GUI text's material, its
// renderer's material and its light; false (and nothing written) when it has none.
bool ReadShownColor(TavixEngine::GameObject* target, TavixEngine::Color& color);
void WriteShownColor(TavixEngine::GameObject* target, TavixEngine::Color color);
// The colour under ArgColor, else `color` with each channel key present (ArgColorR ... ArgColorA) put in.
TavixEngine::Color GivenColor(ravlex::Hashtable* args, TavixEngine::Color color);

// The table of a short form: its values under their keys, then the time under ArgDuration.
ravlex::Hashtable* ShortFormTable(std::initializer_list<std::pair<const char*, ravlex::Object*>> entries, float time);

// The rigid-body hand-over at the end of an apply: PostUpdate read (the world position, or the world angles); with
// a rigid body the transform goes back to PreUpdate and the body is asked to go where the step had put it.
void HandOverPosition(TweenEngine& tween, TavixEngine::Transform* self);
void HandOverAngles(TweenEngine& tween, TavixEngine::Transform* self);

} // namespace game
