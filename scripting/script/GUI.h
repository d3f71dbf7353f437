// GUI: the immediate-mode controls game scripts call from OnGUI (label, box, button, hold button, button grid), the
// skin of the running pass and the class-wide GUI state.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Stack.h"

#include <cstdint>

namespace TavixEngine {

struct GUIContent;
struct GUISkin;
struct GUIStyle;
struct ScrollRegionState;
struct EditableTextState;

// GUI.WindowFunction: a window's function, given the window's ID.
struct WindowFunctionKind {};
using WindowFunction = ravlex::DelegateOf<void(int32_t), WindowFunctionKind>;

struct GUI : ravlex::Object {
    // Set up by the first use of the class and never reset.
    struct Statics {
        float stepButtonDistance = 10.0f;
        int32_t lastStepBarID = 0;
        int32_t touchTextFieldID = -1;
        // The changed flag as last written to the native frame state: by set_changed, by a native button that
        // answered true, and cleared where the native side starts a script's or a window's call.
        bool changed = false;
        GUISkin* currentSkin = nullptr;
        int32_t boxHint = 0;
        int32_t holdButtonHint = 0;
        int32_t spareHint = 0;
        int32_t gridHint = 0;
        int32_t barHint = 0;
        int32_t groupHint = 0;
        int32_t scrollRegionHint = 0;
        int64_t nextStepTime = 0;  // wall-clock ticks
        int32_t troughPressSide = 0;
        ravlex::Stack<ScrollRegionState*>* scrollRegionStack = nullptr;
    };
    // The wall-clock time of the script runtime, in ticks of 100 ns.
    static int64_t NowTicks();
    static Statics& Get();
    // The string hash of a kind name: h = 31 * h + unit over the UTF-16 units, wrapping.
    static int32_t KindHint(const char16_t* name);

    static GUISkin* GetSkin();
    static void SetSkin(GUISkin* skin);
    static void SetBackgroundColor(Color color);
    static void SetContentColor(Color color);
    static void set_changed(bool value);
    static bool get_changed();
    static bool get_enabled();
    static void SetTooltip(ravlex::String* tooltip);
    static Matrix4x4 get_matrix();
    static void set_matrix(Matrix4x4 matrix);
    static bool get_usePageScrollbars();

    static void LabelText(Rect position, ravlex::String* text);
    static void LabelTextStyled(Rect position, ravlex::String* text, GUIStyle* style);
    static void LabelContent(Rect position, GUIContent* content, GUIStyle* style);
    static void BoxText(Rect position, ravlex::String* text);
    static void BoxTextStyled(Rect position, ravlex::String* text, GUIStyle* style);
    static void BoxContent(Rect position, GUIContent* content, GUIStyle* style);
    static bool ButtonText(Rect position, ravlex::String* text);
    static bool ButtonContent(Rect position, GUIContent* content, GUIStyle* style);
    static bool HoldButton(Rect position, GUIContent* content, GUIStyle* style, int32_t focusType);
    static int32_t ChoiceGridTexts(Rect position, int32_t selected, ravlex::ArrayOf<ravlex::String*>* texts,
                                   int32_t columns);
    static int32_t ChoiceGrid(Rect position, int32_t selected, ravlex::ArrayOf<GUIContent*>* contents,
                              int32_t columns, GUIStyle* style);
    // Text fields: what is typed comes from the on-screen keyboard a press inside opens. The result is the content's
    // text after the call, cut to the maximum length when that is 0 or more.
    static ravlex::String* TextFieldText(Rect position, ravlex::String* text);
    static ravlex::String* TextFieldLimited(Rect position, ravlex::String* text, int32_t maxLength);
    // A mask text (null for none) is what the keyboard shows; the field then draws mask characters.
    static void EditTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                              GUIStyle* style, ravlex::String* maskText, char16_t maskChar);
    static void HandleTextFieldTouch(Rect position, int32_t id, GUIContent* content, bool multiline,
                                     int32_t maxLength, GUIStyle* style, ravlex::String* maskText, char16_t maskChar,
                                     EditableTextState* state);
    // On drawing and press events the mask character once per UTF-16 unit of the text; else the text itself.
    static ravlex::String* MaskedFieldText(ravlex::String* text, char16_t maskChar);
    static int32_t RunButtonGrid(Rect position, int32_t selected, ravlex::ArrayOf<GUIContent*>* contents,
                                 int32_t columns, GUIStyle* style, GUIStyle* first, GUIStyle* middle,
                                 GUIStyle* last);

    // A clip space of its own: what is drawn until the close is clipped to rect and placed from its corner.
    static void OpenGroup(Rect position, GUIContent* content, GUIStyle* style);
    static void CloseGroup();
    static Rect WindowText(int32_t id, Rect clientRect, WindowFunction* function, ravlex::String* text);
    static Rect WindowContent(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* content,
                              GUIStyle* style);
    // What the native windows call to run a window's function with its own layout and skin.
    static void CallWindowDelegate(WindowFunction* function, int32_t id, GUISkin* skin, int32_t forceRect,
                                   float width, float height, GUIStyle* style);

    static float SliderControl(Rect position, float value, float size, float start, float end, GUIStyle* troughStyle,
                               GUIStyle* thumbStyle, bool horizontal, int32_t controlID);
    static Vector2 OpenScrollRegion(Rect position, Vector2 scrollOffset, Rect contentRect, bool alwaysHorizontal,
                                    bool alwaysVertical, GUIStyle* horizontalStyle, GUIStyle* verticalStyle,
                                    GUIStyle* background);
    static void CloseScrollRegion(bool handleWheel);
    static float HorizontalBar(Rect position, float value, float size, float leftValue, float rightValue,
                               GUIStyle* style);
    static float VerticalBar(Rect position, float value, float size, float topValue, float bottomValue,
                             GUIStyle* style);
    static float ScrollBarControl(Rect position, float value, float size, float start, float end,
                                  GUIStyle* troughStyle, GUIStyle* thumbStyle, GUIStyle* decreaseStyle,
                                  GUIStyle* increaseStyle, bool horizontal);
    static bool ScrollStepButton(int32_t barID, Rect position, GUIStyle* style);

    // The horizontal gaps of a row of that many columns, from the styles' margins.
    static int32_t GridSpacingTotal(int32_t columns, GUIStyle* first, GUIStyle* middle, GUIStyle* last);
    static ravlex::ArrayOf<Rect>* GridCellRects(Rect position, int32_t count, int32_t columns, float cellWidth,
                                                float cellHeight, GUIStyle* style, GUIStyle* first,
                                                GUIStyle* middle, GUIStyle* last, bool withMargins);
    // The cell that holds the point; with nearest the closest cell within the square root of ten million; else -1.
    static int32_t GridCellAt(ravlex::ArrayOf<Rect>* cells, Vector2 point, bool nearest);
};

} // namespace TavixEngine

namespace ravlex {
// GUI.WindowFunction is a delegate type of its own.
template <>
struct ClassDecl<TavixEngine::WindowFunction> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(TavixEngine::GUI)
