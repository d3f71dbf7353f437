// WrappedValues: the script classes that wrap one native engine value (Gradient, AnimationCurve, RectOffset,
// GUIStyle) and their key records. Each wrapper owns its native value from its constructor to its finalizer,
// through its Init and Cleanup internal calls only; the engine reads the pointer right after the object header.
#pragma once

#include "scripting/script/EngineRecords.h"
#include "scripting/script/MathValueTypes.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 0;
    float time = 0;
};

struct Gradient : ravlex::Object {
    void* m_Ptr = nullptr;

    Gradient();
    RAVLEX_STAMP_CONSTRUCTOR(Gradient, ravlex::Object)
    void Finalize();
};

// One key of a curve: time, value and the slopes on either side.
struct Keyframe {
    float m_Time = 0;
    float m_Value = 0;
    float m_InTangent = 0;
    float m_OutTangent = 0;
};

struct AnimationCurve : ravlex::Object {
    void* m_Ptr = nullptr;

    AnimationCurve();
    explicit AnimationCurve(ravlex::ArrayOf<Keyframe>* keys);
    RAVLEX_STAMP_CONSTRUCTOR(AnimationCurve, ravlex::Object)
    void Finalize();
};

struct GUIStyle;

// Four int32 offsets: left, right, top, bottom. An offset read from a style points into the style's record and
// names the style, which frees it; one made by script code owns its record.
struct RectOffset : ravlex::Object {
    void* m_Ptr = nullptr;
    GUIStyle* m_SourceStyle = nullptr;

    RectOffset();
    RAVLEX_STAMP_CONSTRUCTOR(RectOffset, ravlex::Object)
    void Finalize();
};

// One state of a style: a background texture and a text colour. A state read from a style points into the
// style's record and names the style; the background is cached as last read.
struct GUIStyleState : ravlex::Object {
    void* m_Ptr = nullptr;
    GUIStyle* m_SourceStyle = nullptr;
    Texture2D* m_Background = nullptr;
};

// The wrappers of the record's eight states and three of its offsets are made on first access and kept; the font
// is cached as last read or set.
struct GUIStyle : ravlex::Object {
    void* m_Ptr = nullptr;
    GUIStyleState* m_Normal = nullptr;
    GUIStyleState* m_Hover = nullptr;
    GUIStyleState* m_Active = nullptr;
    GUIStyleState* m_Focused = nullptr;
    GUIStyleState* m_OnNormal = nullptr;
    GUIStyleState* m_OnHover = nullptr;
    GUIStyleState* m_OnActive = nullptr;
    GUIStyleState* m_OnFocused = nullptr;
    RectOffset* m_Border = nullptr;
    RectOffset* m_Padding = nullptr;
    RectOffset* m_Margin = nullptr;
    Font* m_FontInternal = nullptr;

    GUIStyle();
    RAVLEX_STAMP_CONSTRUCTOR(GUIStyle, ravlex::Object)
    void Finalize();
};

static_assert(sizeof(GradientColorKey) == 20 && sizeof(GradientAlphaKey) == 8 && sizeof(Keyframe) == 16);

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::GradientColorKey)
RAVLEX_DECLARE_CLASS(TavixEngine::GradientAlphaKey)
RAVLEX_DECLARE_CLASS(TavixEngine::Gradient)
RAVLEX_DECLARE_CLASS(TavixEngine::Keyframe)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimationCurve)
RAVLEX_DECLARE_CLASS(TavixEngine::RectOffset)
RAVLEX_DECLARE_CLASS(TavixEngine::GUIStyleState)
RAVLEX_DECLARE_CLASS(TavixEngine::GUIStyle)
