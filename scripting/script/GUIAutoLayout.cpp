// GUIAutoLayout: the laid-out GUI calls; each records on the layout pass and replays its rectangle afterwards.
#include "scripting/script/GUIAutoLayout.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
// Offers GUI controls without explicit positions: a call asks GUILayoutUtility for a rectangle and
// passes it to the matching GUI control. On the layout event, groups, areas and windows also write
// their settings into the layout group; on other events they use what that group holds. The caller
// must therefore make the same calls in the same order for each event, and match every begin with
// its end. Automatic windows run later through a delegate, so their arguments travel in a callback
// object.
int32_t CurrentType()
{
    Event* current = Event::get_current();
    return current != nullptr ? current->get_type() : -1;
}

// GetSkin requires a running GUI pass, and a missing skin raises here, so callers use the result
// unchecked.
GUISkin* Skin()
{
    return ravlex::NullCheck(GUI::GetSkin());
}

// The layout calls take an array of options, so a single one has to be wrapped.
AutoLayoutOptions* OneOption(AutoLayoutOption* option)
{
    AutoLayoutOptions* options = ravlex::NewArray<AutoLayoutOption*>(1);
    options->Elements()[0] = option;
    return options;
}

// Spaces ask this to learn along which axis they have to take room.
bool CurrentGroupIsVertical()
{
    return GUILayoutUtility::Current()->topLevel->isVertical;
}

// Opens the layout group first, because the box behind it is drawn in the group's rectangle. With
// drawContentAlone, content is drawn even without a style; rows ask for that and columns do not.
AutoLayoutGroup* BeginPlainGroup(GUIContent* content, GUIStyle* style, AutoLayoutOptions* options, bool vertical,
                                 bool drawContentAlone)
{
    AutoLayoutGroup* group =
        GUILayoutUtility::BeginGroupOfKind(style, options, ravlex::ClassOf<AutoLayoutGroup>());
    group->isVertical = vertical;
    // Compared by identity: another style that merely looks empty still counts as styled and gets
    // a box.
    const bool styled = style != GUIStyle::get_none();
    if (styled || (drawContentAlone && content != GUIContent::none()))
        GUI::BoxContent(group->rect, content, style);
    return group;
}

// The delegate calls a plain function with its target first. The cast is unchecked, which holds
// because AutoWindow makes the target an AutoLayoutWindowCallback.
void WindowCallbackFunction(ravlex::Object* target, int32_t windowID)
{
    static_cast<AutoLayoutWindowCallback*>(target)->DoWindow(windowID);
}
} // namespace

// Runs as the body of an automatic window. The layout event copies the stored rectangle, options
// and style into the top-level group; any other event rewinds that group, so the user's calls meet
// their entries from the start.
void AutoLayoutWindowCallback::DoWindow(int32_t windowID)
{
    AutoLayoutGroup* top = GUILayoutUtility::Current()->topLevel;
    if (CurrentType() == GUIEventKind::kLayoutPass)
    {
        top->resetCoords = true;
        // Set before the options are applied, so the options work on a group that already has its
        // rectangle.
        top->rect = screenRect;
        if (options != nullptr)
            top->ApplyLayoutOptions(options);
        top->isWindow = true;
        top->windowID = windowID;
        top->set_style(style);
    }
    else
    {
        top->ResetCursor();
    }
    // A null user function raises only here, when the window runs, not in AutoWindow.
    ravlex::NullCheck(userFunction)->Invoke(windowID);
}

void GUIAutoLayout::LabelImage(Texture* image, AutoLayoutOptions* options)
{
    GUIContent* content = GUIContent::scratchImage();
    // Set before the rectangle is requested, because the layout receives this content.
    content->image = image;
    GUIStyle* style = Skin()->get_label();
    GUI::LabelContent(GUILayoutUtility::GetLayoutRect(content, style, options), content, style);
}

void GUIAutoLayout::LabelText(ravlex::String* text, AutoLayoutOptions* options)
{
    GUIContent* content = GUIContent::ScratchFromText(text);
    GUIStyle* style = Skin()->get_label();
    GUI::LabelContent(GUILayoutUtility::GetLayoutRect(content, style, options), content, style);
}

bool GUIAutoLayout::ButtonText(ravlex::String* text, AutoLayoutOptions* options)
{
    GUIContent* content = GUIContent::ScratchFromText(text);
    GUIStyle* style = Skin()->get_button();
    return GUI::ButtonContent(GUILayoutUtility::GetLayoutRect(content, style, options), content, style);
}

// Takes room only along the group's direction. FixedSpace(12) in a row asks for width 12 to 12 and
// height 0 to 0; in a column the two pairs swap. The added option fixes the same size.
void GUIAutoLayout::FixedSpace(float pixels)
{
    GUIUtility::RequireGUIPass();
    GUIStyle* space = GUILayoutUtility::SpaceStyle();
    if (CurrentGroupIsVertical())
        GUILayoutUtility::GetLayoutRectSized(0, 0, pixels, pixels, space, OneOption(FixedHeightOption(pixels)));
    else
        GUILayoutUtility::GetLayoutRectSized(pixels, pixels, 0, 0, space, OneOption(FixedWidthOption(pixels)));
}

void GUIAutoLayout::StretchSpace()
{
    GUIUtility::RequireGUIPass();
    // The factory boxes 1 for true; the value is then replaced by a larger one, again boxed as
    // int32_t.
    AutoLayoutOption* option = CurrentGroupIsVertical() ? StretchHeightOption(true) : StretchWidthOption(true);
    // A space takes practically all the room that is left.
    option->value = ravlex::BoxValue(int32_t{10000});
    GUILayoutUtility::GetLayoutRectSized(0, 0, 0, 0, GUILayoutUtility::SpaceStyle(), OneOption(option));
}

void GUIAutoLayout::BeginRow(AutoLayoutOptions* options)
{
    BeginRowContent(GUIContent::none(), GUIStyle::get_none(), options);
}

void GUIAutoLayout::BeginRowStyled(GUIStyle* style, AutoLayoutOptions* options)
{
    BeginRowContent(GUIContent::none(), style, options);
}

void GUIAutoLayout::BeginRowContent(GUIContent* content, GUIStyle* style, AutoLayoutOptions* options)
{
    // Horizontal, and content is drawn even when the style is none.
    BeginPlainGroup(content, style, options, false, true);
}

void GUIAutoLayout::EndRow()
{
    GUILayoutUtility::EndGroup();
}

void GUIAutoLayout::BeginColumn(AutoLayoutOptions* options)
{
    BeginColumnContent(GUIContent::none(), GUIStyle::get_none(), options);
}

void GUIAutoLayout::BeginColumnContent(GUIContent* content, GUIStyle* style, AutoLayoutOptions* options)
{
    // Vertical; content given together with the none style is not drawn.
    BeginPlainGroup(content, style, options, true, false);
}

void GUIAutoLayout::EndColumn()
{
    GUILayoutUtility::EndGroup();
}

void GUIAutoLayout::BeginFixedArea(Rect screenRect)
{
    BeginFixedAreaContent(screenRect, GUIContent::none(), GUIStyle::get_none());
}

// Places a layout group at a fixed screen rectangle and opens a clip space over it, so what
// follows is positioned from the area's corner.
void GUIAutoLayout::BeginFixedAreaContent(Rect screenRect, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    AutoLayoutGroup* group = GUILayoutUtility::BeginAreaOfKind(style, ravlex::ClassOf<AutoLayoutGroup>());
    if (CurrentType() == GUIEventKind::kLayoutPass)
    {
        group->resetCoords = true;
        // Equal minimum and maximum leave the layout no freedom, so the area keeps the requested
        // size.
        group->minWidth = group->maxWidth = screenRect.m_Width;
        group->minHeight = group->maxHeight = screenRect.m_Height;
        // The left and top edges move to the area's corner; the right and bottom edges stay.
        const float right = group->rect.m_XMin + group->rect.m_Width;
        const float bottom = group->rect.m_YMin + group->rect.m_Height;
        // Both far edges were read beforehand, since they depend on the old corner. A group at 0,0
        // of size 100 by 50 moved to corner 10,20 becomes 90 by 30.
        group->rect.m_XMin = screenRect.m_XMin;
        group->rect.m_YMin = screenRect.m_YMin;
        group->rect.m_Width = right - screenRect.m_XMin;
        group->rect.m_Height = bottom - screenRect.m_YMin;
    }
    GUI::OpenGroup(group->rect, content, style);
}

void GUIAutoLayout::EndFixedArea()
{
    GUIUtility::RequireGUIPass();
    if (CurrentType() == GUIEventKind::kConsumed)
        return;
    GUILayoutUtility::EndGroup();
    // Closes the clip space that OpenGroup opened for the area.
    GUIClip::Pop();
}

Vector2 GUIAutoLayout::BeginScrollArea(Vector2 scrollPosition, AutoLayoutOptions* options)
{
    GUISkin* skin = Skin();
    return BeginScrollAreaStyled(scrollPosition, false, false, skin->get_horizontalScrollbar(),
                                 skin->get_verticalScrollbar(), skin->get_scrollView(), options);
}

// Opens a scroll group and the scroll region drawn in it. The returned offset is the new scroll
// position; the caller keeps it and passes it in again on the next call.
Vector2 GUIAutoLayout::BeginScrollAreaStyled(Vector2 scrollPosition, bool alwaysShowHorizontal,
                                             bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                             GUIStyle* verticalScrollbar, GUIStyle* background,
                                             AutoLayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    // The options are not passed here; they are applied below, once the group has its defaults.
    AutoLayoutGroup* opened =
        GUILayoutUtility::BeginGroupOfKind(background, nullptr, ravlex::ClassOf<AutoLayoutScrollGroup>());
    // A plain group recorded where a scroll area replays is a mismatch: the scroll group's fields are missing.
    AutoLayoutScrollGroup* group = dynamic_cast<AutoLayoutScrollGroup*>(opened);
    ravlex::NullCheck(group);
    if (CurrentType() == GUIEventKind::kLayoutPass)
    {
        group->resetCoords = true;
        group->isVertical = true;
        group->stretchWidth = group->stretchHeight = 1;
        group->horizontalScrollbarStyle = horizontalScrollbar;
        group->verticalScrollbarStyle = verticalScrollbar;
        group->needsHorizontalScrollbar = alwaysShowHorizontal;
        group->needsVerticalScrollbar = alwaysShowVertical;
        // Comes last, so a caller's option can override the stretching set above.
        group->ApplyLayoutOptions(options);
    }
    // The client size held by the group serves as the content rectangle, starting at 0,0.
    return GUI::OpenScrollRegion(group->rect, scrollPosition, Rect{0, 0, group->clientWidth, group->clientHeight},
                                 alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                 background);
}

void GUIAutoLayout::EndScrollArea()
{
    EndScrollAreaWheel(true);
}

// Ends both things the begin call opened: the layout group and the scroll region.
void GUIAutoLayout::EndScrollAreaWheel(bool handleScrollWheel)
{
    GUILayoutUtility::EndGroup();
    GUI::CloseScrollRegion(handleScrollWheel);
}

Rect GUIAutoLayout::AutoWindow(int32_t id, Rect screenRect, WindowFunction* function, ravlex::String* text,
                               AutoLayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    GUIStyle* style = Skin()->get_window();
    // The window's function is called through a delegate, so everything DoWindow needs is stored
    // in a new object on each call.
    auto* callback = ravlex::New<AutoLayoutWindowCallback>(function, screenRect, options, style);
    // The delegate has the callback as its target and carries the window ID to DoWindow, which
    // calls the user's function.
    WindowFunction* wrapped = WindowFunction::Create(callback, &WindowCallbackFunction);
    return GUI::WindowContent(id, screenRect, wrapped, GUIContent::ScratchFromText(text), style);
}

AutoLayoutOption* GUIAutoLayout::FixedWidthOption(float width)
{
    return ravlex::New<AutoLayoutOption>(AutoLayoutOptionKind::kFixedWidth, ravlex::BoxValue(width));
}

AutoLayoutOption* GUIAutoLayout::FixedHeightOption(float height)
{
    return ravlex::New<AutoLayoutOption>(AutoLayoutOptionKind::kFixedHeight, ravlex::BoxValue(height));
}

// The flag is boxed as an int32_t of 1 or 0, not as a bool, so StretchSpace can put a larger
// number in its place.
AutoLayoutOption* GUIAutoLayout::StretchWidthOption(bool expand)
{
    return ravlex::New<AutoLayoutOption>(AutoLayoutOptionKind::kStretchWidth, ravlex::BoxValue(int32_t{expand ? 1 : 0}));
}

AutoLayoutOption* GUIAutoLayout::StretchHeightOption(bool expand)
{
    return ravlex::New<AutoLayoutOption>(AutoLayoutOptionKind::kStretchHeight,
                                         ravlex::BoxValue(int32_t{expand ? 1 : 0}));
}

} // namespace TavixEngine

using namespace TavixEngine;

// DoWindow is registered as well, although AutoWindow's delegate reaches it through
// WindowCallbackFunction.
RAVLEX_DEFINE_CLASS(AutoLayoutWindowCallback, "TavixEngine.dll", "TavixEngine", "AutoLayoutWindowCallback")
{
    RAVLEX_FIELDS(userFunction, screenRect, options, style);
    RAVLEX_METHOD(DoWindow);
}
RAVLEX_DEFINE_CLASS(GUIAutoLayout, "TavixEngine.dll", "TavixEngine", "GUIAutoLayout")
{
    RAVLEX_METHODS(LabelImage, LabelText, ButtonText, FixedSpace, StretchSpace, BeginRow, BeginRowStyled,
                   BeginRowContent, EndRow, BeginColumn, BeginColumnContent, EndColumn, BeginFixedArea,
                   BeginFixedAreaContent, EndFixedArea, BeginScrollArea, BeginScrollAreaStyled, EndScrollArea,
                   EndScrollAreaWheel, AutoWindow, FixedWidthOption, FixedHeightOption,
                   StretchWidthOption, StretchHeightOption);
}
