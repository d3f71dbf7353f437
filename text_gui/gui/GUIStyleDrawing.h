// GUI style drawing: the clip-texture matrix and the clipped drawing primitives, the GUI's font choice, and how a
// GUIStyle picks its state, places its content, draws and measures it. The style record itself is core/GUIStyle.h.
// Main thread only.
#pragma once

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Rect.h"
#include "core/Vector2.h"

#include <cstdint>

class CachedTextMesh;
class Font;
class GUIFrameState;
class Texture;
class Texture2D;
struct GUIContent;
struct GUIStyle;

// Indices of a style's eight states, in stored order.
enum GUIStyleStateIndex : int32_t
{
    kGUIStateNormal = 0,
    kGUIStateHover = 1,
    kGUIStateActive = 2,
    kGUIStateFocused = 3,
    kGUIStateOnNormal = 4,
    kGUIStateOnHover = 5,
    kGUIStateOnActive = 6,
    kGUIStateOnFocused = 7,
};

// Where a style puts its image relative to its text.
enum GUIImagePosition : int32_t
{
    kGUIImageLeft = 0,
    kGUIImageAbove = 1,
    kGUIImageOnly = 2,
    kGUITextOnly = 3,
};

// The clip texture matrix that maps the visible rect onto the opaque inside (1/16 to 15/16) of the clip texture.
// A side of width or height 0 gives +infinity in that direction.
Matrix4x4f GUIClipTextureMatrixFor(const Rectf& visible);
// Stores the matrix as the device's "_GUIClipTextureMatrix". A visible rect without area (or not finite) is no
// clip at all: the clipped primitives then draw nothing until the next rect with area.
void SetGUIClipRect(const Rectf& visible);
// Whether the last SetGUIClipRect left anything visible.
bool IsGUIClipRectVisible();
// The clip texture: 16 x 16 alpha bytes, a transparent outer ring around an opaque inside, bound globally to
// "_GUIClipTexture" with its coordinates generated from the position through "_GUIClipTextureMatrix". Made once.
constexpr int32_t kGUIClipTextureSize = 16;
constexpr int32_t kGUIClipTextureFormat = 1;
void SetupGUIClipTexture();
// Null before SetupGUIClipTexture.
Texture2D* GetGUIClipTexture();
// a := the intersection of a and b; an empty result keeps a's corner and has width or height 0.
void IntersectRects(Rectf& a, const Rectf& b);

// Nine-sliced texture in the clip material; borders truncated toward zero.
void DrawTextureClipped(const Rectf& screenRect, Texture* texture, const ColorRGBAf& color, float left, float right,
                        float top, float bottom);
// The cached text mesh in the clip text material, moved into the rect by its alignment offset; the style's font
// gives the glyph texture.
void DrawTextMeshClipped(const GUIStyle& style, CachedTextMesh& mesh, const Rectf& rect, const ColorRGBAf& color);
// Borders as the drawing takes them: truncated toward zero, NaN 0, saturated at the int range.
int32_t GUIBorderToPixels(float border);

// The GUI default font: a font, or null for the built-in "Arial.ttf".
void SetDefaultGUIFont(Font* font);
// The style's font when it resolves, else the default font, else the built-in font.
Font* GetStyleFont(const GUIStyle& style);
// The built-in "Arial.ttf"; null with "Couldn't load default font or font material!" when it is not there.
Font* GetBuiltinGUIFont();

// The state a style draws in: a state is chosen only for its background, normal (or on normal) otherwise.
// `hasBackground` tells which of the eight states have a live background texture.
int32_t GUIStyleChooseState(const bool hasBackground[8], bool hover, bool active, bool on, bool keyboardFocus,
                            bool enabled);
// The same over the style's own backgrounds.
int32_t GUIStyleChooseState(const GUIStyle& style, bool hover, bool active, bool on, bool keyboardFocus,
                            bool enabled);

struct GUIPlacedContent
{
    Rectf image;  // width 0: no image drawn
    Rectf text;   // width 0: no text drawn
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
};
// Places image and text inside the rect by the image position, the anchor (0 to 8) and the content offset.
GUIPlacedContent GUIStylePlaceContent(const Rectf& rect, const Vector2f& imageSize, const Vector2f& textSize,
                                      int32_t imagePosition, int32_t alignment, const Vector2f& contentOffset);
// The rect a style draws in: fixed sizes applied, corners snapped to whole pixels.
Rectf GUIStyleSnapRect(const Rectf& rect, float fixedWidth, float fixedHeight);
// Only controls wholly above or below the visible rect are skipped.
bool GUIStyleIsCulled(const Rectf& snapped, const Rectf& visible);
Rectf GUIStyleRemovePadding(const GUIStyle& style, const Rectf& rect);
Rectf GUIStyleAddOverflow(const GUIStyle& style, const Rectf& rect);

void GUIStyleDraw(GUIFrameState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                  bool hover, bool active, bool on, bool keyboardFocus);
// Also sets the frame state's tooltips from a content with a tooltip: the mouse tooltip when the control is
// active, hot or under the visible pointer, the keyboard tooltip when it has keyboard focus.
void GUIStyleDrawWithControlID(GUIFrameState& state, const GUIStyle& style, const Rectf& rect,
                               const GUIContent& content, int32_t controlID, bool on);
// The frame state's mouse tooltip := the content's tooltip.
void GUIStyleSetTooltipFromContent(GUIFrameState& state, const GUIContent& content);

Vector2f GUIStyleCalcSize(const GUIStyle& style, const GUIContent& content);
float GUIStyleCalcHeight(const GUIStyle& style, const GUIContent& content, float width);
// (min width, max width).
Vector2f GUIStyleCalcMinMaxWidth(const GUIStyle& style, const GUIContent& content);
Vector2f GUIStyleGetCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                        int32_t index);
float GUIStyleGetLineHeight(const GUIStyle& style);

// The native button: true once when pressed and released inside; the label draws on draw events only.
bool GUIDoButton(GUIFrameState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
void GUIDoLabel(GUIFrameState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
