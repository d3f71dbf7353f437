// GUIAutoLayout: the GUI calls that leave their rectangles to the layout engine: labels, buttons, spaces, rows,
// columns, fixed areas and windows, and the layout options they take.
#pragma once

#include "scripting/script/GUI.h"
#include "scripting/script/GUILayoutEntries.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

struct GUIContent;
struct GUIStyle;
struct Texture;

// What AutoWindow runs as the window's function: the window's root takes the screen rect, options and style on the
// layout pass, then the script's own function runs.
struct AutoLayoutWindowCallback : ravlex::Object {
    WindowFunction* userFunction = nullptr;
    Rect screenRect;
    AutoLayoutOptions* options = nullptr;
    GUIStyle* style = nullptr;

    AutoLayoutWindowCallback() = default;
    AutoLayoutWindowCallback(WindowFunction* function, Rect screenRect, AutoLayoutOptions* options, GUIStyle* style)
        : userFunction(function), screenRect(screenRect), options(options), style(style)
    {
    }
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutWindowCallback, ravlex::Object)
    void DoWindow(int32_t windowID);
};

struct GUIAutoLayout : ravlex::Object {
    static void LabelImage(Texture* image, AutoLayoutOptions* options);
    static void LabelText(ravlex::String* text, AutoLayoutOptions* options);
    static bool ButtonText(ravlex::String* text, AutoLayoutOptions* options);
    static void FixedSpace(float pixels);
    static void StretchSpace();
    static void BeginRow(AutoLayoutOptions* options);
    static void BeginRowStyled(GUIStyle* style, AutoLayoutOptions* options);
    static void BeginRowContent(GUIContent* content, GUIStyle* style, AutoLayoutOptions* options);
    static void EndRow();
    static void BeginColumn(AutoLayoutOptions* options);
    static void BeginColumnContent(GUIContent* content, GUIStyle* style, AutoLayoutOptions* options);
    static void EndColumn();
    static void BeginFixedArea(Rect screenRect);
    static void BeginFixedAreaContent(Rect screenRect, GUIContent* content, GUIStyle* style);
    static void EndFixedArea();
    static Vector2 BeginScrollArea(Vector2 scrollPosition, AutoLayoutOptions* options);
    static Vector2 BeginScrollAreaStyled(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                         GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                         GUIStyle* background, AutoLayoutOptions* options);
    static void EndScrollArea();
    static void EndScrollAreaWheel(bool handleScrollWheel);
    static Rect AutoWindow(int32_t id, Rect screenRect, WindowFunction* function, ravlex::String* text,
                           AutoLayoutOptions* options);

    static AutoLayoutOption* FixedWidthOption(float width);
    static AutoLayoutOption* FixedHeightOption(float height);
    static AutoLayoutOption* StretchWidthOption(bool expand);
    static AutoLayoutOption* StretchHeightOption(bool expand);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutWindowCallback)
RAVLEX_DECLARE_CLASS(TavixEngine::GUIAutoLayout)
