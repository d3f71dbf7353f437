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

struct GUIContent;
struct GUIStyle;

// Four int32 offsets: left, right, top, bottom. An offset read from a style points into the style's record and
// names the style, which frees it; one made by script code owns its record.
struct RectOffset : ravlex::Object {
    void* m_Ptr = nullptr;
    GUIStyle* m_SourceStyle = nullptr;

    RectOffset();
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // An offset inside a style's record, which the style frees.
    RectOffset(GUIStyle* sourceStyle, void* record);
    RAVLEX_STAMP_CONSTRUCTOR(RectOffset, ravlex::Object)
    void Finalize();

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    // (x - left, y - top, width + left + right, height + top + bottom).
    Rect Add(Rect rect);
    // (x + left, y + top, width - left - right, height - top - bottom).
    Rect Remove(Rect rect);
    ravlex::String* Describe();
};

// One state of a style: a background texture and a text colour. A state read from a style points into the
// style's record and names the style; the background is cached as last read.
struct GUIStyleState : ravlex::Object {
    void* m_Ptr = nullptr;
    GUIStyle* m_SourceStyle = nullptr;
    Texture2D* m_Background = nullptr;

    // A state of its own: no background, text colour (0, 0, 0, 1).
    GUIStyleState();
    // A state inside a style's record; the background cache starts from the record.
    GUIStyleState(GUIStyle* sourceStyle, void* record);
    RAVLEX_STAMP_CONSTRUCTOR(GUIStyleState, ravlex::Object)
    void Finalize();

    Texture2D* get_background() { return m_Background; }
    void set_background(Texture2D* value);
    void RefreshBackground();
    void set_textColor(Color value);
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

    // Made on first use with the native defaults; every layout and drawing call's empty style.
    static GUIStyle* get_none();

    ravlex::String* get_name();
    void set_name(ravlex::String* value);
    Font* get_font() { return m_FontInternal; }
    void set_font(Font* value);
    void RefreshFont();
    // State 0 to 7: normal, hover, active, focused, onNormal, onHover, onActive, onFocused.
    GUIStyleState* StateAt(int32_t index);
    GUIStyleState* get_normal() { return StateAt(0); }
    GUIStyleState* get_hover() { return StateAt(1); }
    GUIStyleState* get_active() { return StateAt(2); }
    GUIStyleState* get_focused() { return StateAt(3); }
    GUIStyleState* get_onNormal() { return StateAt(4); }
    GUIStyleState* get_onHover() { return StateAt(5); }
    GUIStyleState* get_onActive() { return StateAt(6); }
    GUIStyleState* get_onFocused() { return StateAt(7); }
    RectOffset* get_border();
    RectOffset* get_margin();
    RectOffset* get_padding();
    // Copies the values into the style's own margin; a null value raises NullReferenceException.
    void set_margin(RectOffset* value);
    int32_t get_imagePosition();
    void set_alignment(int32_t value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    void set_contentOffset(Vector2 value);
    float get_fixedWidth();
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    void set_fontStyle(int32_t value);
    // The native line height rounded to the nearest integer, halves away from zero.
    float get_lineHeight();
    void DrawForControl(Rect position, GUIContent* content, int32_t controlID, bool on);
    void DrawWithFlags(Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                       bool hasKeyboardFocus);
    Vector2 CalcSize(GUIContent* content);
    float CalcHeight(GUIContent* content, float width);
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    static void SetDefaultFont(Font* font);
    ravlex::String* Describe();

private:
    RectOffset* OffsetAt(RectOffset*& cache, int32_t index);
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
