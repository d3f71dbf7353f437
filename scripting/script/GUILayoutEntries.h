// GUILayoutEntries: the records of the automatic GUI layout. The layout pass records one entry per control and one
// group per row, column or area; after the pass the groups measure all widths, then all heights, and place their
// children; the later events read the placed rectangles back in recording order.
#pragma once

#include "scripting/script/Rect.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace TavixEngine {

struct GUIContent;
struct GUIStyle;
struct RectOffset;

namespace AutoLayoutOptionKind {
constexpr int32_t kFixedWidth = 0;
constexpr int32_t kFixedHeight = 1;
constexpr int32_t kMinWidth = 2;
constexpr int32_t kMaxWidth = 3;
constexpr int32_t kMinHeight = 4;
constexpr int32_t kMaxHeight = 5;
constexpr int32_t kStretchWidth = 6;
constexpr int32_t kStretchHeight = 7;
constexpr int32_t kSpacing = 13;
} // namespace AutoLayoutOptionKind

// lo below lo, else hi above hi, else v: the low bound is tested first, so an inverted range answers hi.
inline float ClampLowFirst(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A size or stretch request of a layout call: the value is boxed as the kind needs (float sizes, int32 weights).
struct AutoLayoutOption : ravlex::Object {
    int32_t kind = 0;
    ravlex::Object* value = nullptr;

    AutoLayoutOption() = default;
    AutoLayoutOption(int32_t kind, ravlex::Object* value) : kind(kind), value(value) {}
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutOption, ravlex::Object)
};
using AutoLayoutOptions = ravlex::ArrayOf<AutoLayoutOption*>;

struct AutoLayoutEntry : ravlex::Object {
    float minWidth = 0;
    float maxWidth = 0;
    float minHeight = 0;
    float maxHeight = 0;
    Rect rect{0, 0, 0, 0};
    int32_t stretchWidth = 0;
    int32_t stretchHeight = 0;
    GUIStyle* m_Style = nullptr;

    AutoLayoutEntry() = default;
    // A null style becomes the empty style.
    AutoLayoutEntry(GUIStyle* style, float minWidth, float maxWidth, float minHeight, float maxHeight);
    // The style is read as given (null raises where it is read); the options are applied after it.
    AutoLayoutEntry(GUIStyle* style, AutoLayoutOptions* options, float minWidth, float maxWidth, float minHeight,
                    float maxHeight);
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutEntry, ravlex::Object)

    virtual RectOffset* Margin();
    virtual void MeasureWidth() {}
    virtual void MeasureHeight() {}
    virtual void PlaceHorizontal(float x, float width);
    virtual void PlaceVertical(float y, float height);
    virtual void ApplyStyle(GUIStyle* style);
    virtual void ApplyLayoutOptions(AutoLayoutOptions* options);
    virtual ravlex::String* Describe();

    GUIStyle* get_style() { return m_Style; }
    void set_style(GUIStyle* style);
    // Spaces take no margins and no spacing when measured.
    bool IsSpace() const;

    static int32_t s_Indent;
};

struct AutoLayoutGroup : AutoLayoutEntry {
    ravlex::List<AutoLayoutEntry*>* entries = nullptr;
    bool isVertical = true;
    bool resetCoords = false;
    float spacing = 0;
    bool isWindow = false;
    int32_t windowID = -1;
    int32_t cursor = 0;
    int32_t stretchableCountX = 100;
    int32_t stretchableCountY = 100;
    bool keepPaddingInWidth = false;
    bool keepPaddingInHeight = false;
    float childMinWidth = 100;
    float childMaxWidth = 100;
    float childMinHeight = 100;
    float childMaxHeight = 100;
    RectOffset* margin = nullptr;

    AutoLayoutGroup();
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutGroup, AutoLayoutEntry)

    RectOffset* Margin() override { return margin; }
    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceHorizontal(float x, float width) override;
    void PlaceVertical(float y, float height) override;
    void ApplyStyle(GUIStyle* style) override;
    void ApplyLayoutOptions(AutoLayoutOptions* options) override;
    ravlex::String* Describe() override;

    void AddEntry(AutoLayoutEntry* entry) { entries->Add(entry); }
    // The next recorded entry; past the last one an ArgumentException names the cursor, the count and the event.
    AutoLayoutEntry* GetNext();
    void ResetCursor() { cursor = 0; }
};

struct AutoLayoutScrollGroup : AutoLayoutGroup {
    float calcMinWidth = 0;
    float calcMaxWidth = 0;
    float calcMinHeight = 0;
    float calcMaxHeight = 0;
    float clientWidth = 0;
    float clientHeight = 0;
    bool allowHorizontalScroll = true;
    bool allowVerticalScroll = true;
    bool needsHorizontalScrollbar = false;
    bool needsVerticalScrollbar = false;
    GUIStyle* horizontalScrollbarStyle = nullptr;
    GUIStyle* verticalScrollbarStyle = nullptr;

    AutoLayoutScrollGroup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutScrollGroup, AutoLayoutGroup)

    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceHorizontal(float x, float width) override;
    void PlaceVertical(float y, float height) override;
};

// An entry whose height follows its placed width (word-wrapped text).
struct AutoLayoutWrappedEntry : AutoLayoutEntry {
    GUIContent* content = nullptr;
    float forcedMinHeight = 0;
    float forcedMaxHeight = 0;

    AutoLayoutWrappedEntry() = default;
    AutoLayoutWrappedEntry(GUIStyle* style, GUIContent* content, AutoLayoutOptions* options);
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutWrappedEntry, AutoLayoutEntry)

    void MeasureWidth() override;
    void MeasureHeight() override;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutOption)
RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutEntry)
RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutGroup)
RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutScrollGroup)
RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutWrappedEntry)
