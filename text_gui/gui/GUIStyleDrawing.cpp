// GUI style drawing and measuring over the clip-texture primitives.
#include "text_gui/gui/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/GUIStyle.h"
#include "core/Log.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "object/PPtr.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/RenderHelpers.h"
#include "shaders/Material.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUITexture.h"
#include "text_gui/text/TextMeshCache.h"
#include "text_gui/text/UTF16String.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

namespace
{

constexpr const char* kClipShaderName = "Internal-GUITextureClip.shader";
constexpr const char* kClipTextShaderName = "Internal-GUITextureClipText.shader";
constexpr const char* kBuiltinFontName = "Arial.ttf";
constexpr int32_t kHideFlagsRuntime = 13;
constexpr int32_t kButtonHint = 2001146706;
// Longest text a style lays out; longer texts are measured and drawn cut to it.
constexpr int32_t kMaxLaidOutCharacters = 16382;

// Objects are remembered by instance ID and resolved again at each use, so no pointer is kept
// across frames. The looked-up flags record that a shader search was made, whether or not it
// succeeded. clipVisible starts true, so drawing is allowed before the first SetGUIClipRect.
struct DrawingState
{
    InstanceID clipTexture = 0;
    InstanceID clipMaterial = 0;
    bool clipMaterialLookedUp = false;
    InstanceID textMaterial = 0;
    bool textMaterialLookedUp = false;
    InstanceID defaultFont = 0;
    InstanceID builtinFont = 0;
    bool clipVisible = true;
};

DrawingState& State()
{
    static DrawingState state;
    return state;
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

Font* ResolveFont(InstanceID id)
{
    return static_cast<Font*>(CheckReferencedClass(ResolveObjectRef(id), ClassIDs::Font));
}

Texture* ResolveTexture(InstanceID id)
{
    return static_cast<Texture*>(CheckReferencedClass(ResolveObjectRef(id), ClassIDs::Texture));
}

// A state counts as present for GUIStyleChooseState when its background resolves; a text colour
// alone does not make it so.
bool HasBackground(const GUIStyle& style, int32_t index)
{
    return ResolveTexture(style.m_States[index].m_Background) != nullptr;
}

} // namespace

void SetupGUIClipTexture()
{
    DrawingState& state = State();
    // Repeated calls are cheap: the texture is rebuilt only when the remembered one no longer
    // resolves.
    if (ResolveTexture(state.clipTexture) != nullptr)
        return;
    auto* texture = static_cast<Texture2D*>(
        Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return;
    texture->Reset();
    texture->SetHideFlags(kHideFlagsRuntime);
    // The size check protects the loop below, which writes one byte per texel. On failure the ID
    // is not stored, so the next call starts again.
    if (!texture->Resize(kGUIClipTextureSize, kGUIClipTextureSize, kGUIClipTextureFormat, false) ||
        texture->GetRawImageDataSize() < static_cast<uint32_t>(kGUIClipTextureSize * kGUIClipTextureSize))
        return;
    uint8_t* texels = texture->GetRawImageData();
    for (int32_t y = 0; y < kGUIClipTextureSize; ++y)
        for (int32_t x = 0; x < kGUIClipTextureSize; ++x)
        {
            // The outermost texels are 0 and the interior is 255. Coordinates that
            // GUIClipTextureMatrixFor maps beyond the visible rectangle therefore land on the
            // empty ring.
            const bool ring = x == 0 || y == 0 || x == kGUIClipTextureSize - 1 || y == kGUIClipTextureSize - 1;
            texels[y * kGUIClipTextureSize + x] = ring ? 0 : 255;
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->ApplyPixels(false, false);
    state.clipTexture = texture->GetInstanceID();
    // Published as a global property, so clip shaders find the texture without setting it per
    // material. The matrix named here is the one SetGUIClipRect fills in.
    if (Shadekiln::PropertySheet* global = Shadekiln::GetGlobalProperties())
        if (Shadekiln::TextureSlot* slot = global->SetTexture(FastPropertyName("_GUIClipTexture"), texture))
        {
            slot->SetMatrixProperty(FastPropertyName("_GUIClipTextureMatrix"));
            slot->SetTexGen(3);
        }
}

Texture2D* GetGUIClipTexture()
{
    return static_cast<Texture2D*>(
        CheckReferencedClass(ResolveObjectRef(State().clipTexture), ClassIDs::Texture2D));
}

namespace
{

// A material on a built-in clip shader, made once; it sets up the clip texture it samples.
Material* ClipMaterial(const char* shaderName, InstanceID& materialID, bool& lookedUp)
{
    // Until the asset registry exists the flag stays false and the next call tries again. Once it
    // exists, the search is made a single time, even if the shader is missing, and later calls
    // just resolve the stored ID.
    if (!lookedUp)
    {
        if (BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry())
        {
            lookedUp = true;
            if (Object* shader = registry->Find(ClassIDs::Shader, shaderName))
                if (Material* material = Material::CreateWithShader(static_cast<Shader*>(shader), kHideFlagsRuntime))
                    materialID = material->GetInstanceID();
            SetupGUIClipTexture();
        }
    }
    return static_cast<Material*>(CheckReferencedClass(ResolveObjectRef(materialID), ClassIDs::Material));
}

// Without the clip shader the plain GUI texture material draws.
Material* GetGUIClipMaterial()
{
    DrawingState& state = State();
    return ClipMaterial(kClipShaderName, state.clipMaterial, state.clipMaterialLookedUp);
}

Material* GetGUIClipTextMaterial()
{
    DrawingState& state = State();
    return ClipMaterial(kClipTextShaderName, state.textMaterial, state.textMaterialLookedUp);
}

// Fixed sizes pass through here: NaN and infinity become 0, which the callers read as "not fixed".
float SafeSize(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// Measuring and drawing share this cut, so both see the same characters.
int32_t ClampedLength(const UTF16String& text)
{
    return std::min(text.length, kMaxLaidOutCharacters);
}

// Anchors 0 to 8 run row by row through a 3 by 3 grid. Anchor 5 gives 5 % 3 = 2, hence 1.0 (right
// edge), and AlignY gives 5 / 3 = 1, hence 0.5 (middle). Values outside the grid fall back to the
// top left.
float AlignX(int32_t anchor)
{
    if (anchor < 0 || anchor > 8)
        return 0.0f;
    return static_cast<float>(anchor % 3) * 0.5f;
}

float AlignY(int32_t anchor)
{
    if (anchor < 0 || anchor > 8)
        return 0.0f;
    return static_cast<float>(anchor / 3) * 0.5f;
}

// Rounds halves up to whole pixels: 0.5 times 33 is 16.5 and becomes 17.
float ScaledSide(float k, float side)
{
    return std::floor(k * side + 0.5f);
}

// Repeats the tint that DrawContent gives normal-state text, so measuring asks the mesh cache for
// the same colour as drawing does. A null state leaves the style's colour as it is.
ColorRGBAf MeasuringColor(const GUIFrameState* state, const GUIStyle& style)
{
    ColorRGBAf color = style.m_States[kGUIStateNormal].m_TextColor;
    if (state != nullptr)
    {
        color = Multiply(Multiply(state->m_Color, state->m_ContentColor), color);
        if (state->m_Enabled == 0)
            color.a *= 0.5f;
    }
    return color;
}

// Builds or fetches the mesh through TextMeshCache. Drawing, measuring and cursor lookup should
// all come through here, because a different wrap width would break lines in other places. Callers
// must accept null.
CachedTextMesh* TextMeshForContent(const GUIStyle& style, const Rectf& contentRect, const GUIContent& content,
                                   PackedColorRGBA color)
{
    float wrapWidth = 0.0f;
    if (style.m_WordWrap)
    {
        if (style.m_ImagePosition == kGUIImageOnly)
            return nullptr;
        wrapWidth = contentRect.width;
        if (style.m_ImagePosition == kGUIImageLeft)
            if (Texture* image = ResolveTexture(content.image))
            {
                const float iw = static_cast<float>(image->GetPixelWidth());
                const float ih = static_cast<float>(image->GetPixelHeight());
                if (iw > 0.0f && ih > 0.0f)
                {
                    // The same scale as the image-left case of GUIStylePlaceContent, but before
                    // the text width is known. For a 100 by 20 content area and a 40 by 40 image,
                    // k is 0.5, the image takes 20 and the text wraps at 80.
                    const float k = std::clamp(std::min(contentRect.width / iw, contentRect.height / ih), 0.0f, 1.0f);
                    wrapWidth -= ScaledSide(k, iw);
                }
            }
        // Padding or an image wider than the area would leave a negative width; it is raised to 0,
        // the value also passed when wrapping is off.
        wrapWidth = std::max(0.0f, SafeSize(wrapWidth));
    }
    return TextMeshCache::Get(content.text.text, ClampedLength(content.text), GetStyleFont(style), style.m_Alignment, 3,
                              style.m_RichText, true, color, style.m_FontSize, wrapWidth, 16.0f, 1.0f,
                              style.m_FontStyle);
}

Vector2f ImageSizeOf(const GUIContent& content)
{
    if (Texture* image = ResolveTexture(content.image))
        return Vector2f(static_cast<float>(image->GetPixelWidth()), static_cast<float>(image->GetPixelHeight()));
    return Vector2f(0.0f, 0.0f);
}

// Left and top edges are inside, right and bottom edges are not, so a point on the border between
// two touching rectangles belongs to one of them.
bool Inside(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// Changes the current record itself. Controls that follow in the pass see the consumed type, and
// GetControlID hands them -1.
void UseEvent(GUIEventRecord& event)
{
    event.type = kGUIEventConsumed;
}

} // namespace

Matrix4x4f GUIClipTextureMatrixFor(const Rectf& r)
{
    Matrix4x4f m;
    m.SetIdentity();
    const float inf = std::numeric_limits<float>::infinity();
    // A zero or negative size yields infinity instead of a division by zero. SetGUIClipRect turns
    // such rectangles away before asking for a matrix.
    m[0] = r.width > 0.0f ? 0.875f / r.width : inf;
    m[5] = r.height > 0.0f ? 0.875f / r.height : inf;
    m[12] = 0.0625f - r.x * m[0];
    m[13] = 0.0625f - r.y * m[5];
    // Zero scale and an offset of 1 make the resulting z 1 whatever the vertex depth is.
    m[10] = 0.0f;
    m[14] = 1.0f;
    m[15] = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& visible)
{
    DrawingState& state = State();
    // An empty rect would hand the device an infinite matrix; nothing in it can be seen, so nothing is drawn.
    state.clipVisible = visible.width > 0.0f && visible.height > 0.0f && std::isfinite(visible.x) &&
                        std::isfinite(visible.y) && std::isfinite(visible.width) && std::isfinite(visible.height);
    // The device keeps its previous matrix in this case, so draws have to check
    // IsGUIClipRectVisible first, as the two clipped draw functions do.
    if (!state.clipVisible)
        return;
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    int32_t index = -1;
    if (device == nullptr || !FindBuiltinMatrixParam("_GUIClipTextureMatrix", index))
        return;
    const Matrix4x4f m = GUIClipTextureMatrixFor(visible);
    // Written straight into the device's built-in parameters, where it stays in force for later
    // draws until the next visible clip rectangle.
    std::memcpy(device->GetBuiltinParamValues().Matrix(index), &m[0], sizeof(float) * 16);
}

bool IsGUIClipRectVisible()
{
    return State().clipVisible;
}

void IntersectRects(Rectf& a, const Rectf& b)
{
    // Both far edges are computed before a is modified, because the width and height below need
    // the old right and bottom with the new x and y. For spans 0 to 10 and 20 to 30 the result is
    // x 20 with width 10 - 20, raised to 0.
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    a.x = std::max(a.x, b.x);
    a.y = std::max(a.y, b.y);
    a.width = std::max(0.0f, right - a.x);
    a.height = std::max(0.0f, bottom - a.y);
}

// Converting a float outside the integer range is undefined, so NaN becomes 0 and large values
// saturate. 2147483520 is the largest float below 2^31. Values in range are truncated towards
// zero: 3.9 gives 3.
int32_t GUIBorderToPixels(float border)
{
    if (std::isnan(border))
        return 0;
    if (border >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (border <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(border);
}

void DrawTextureClipped(const Rectf& screenRect, Texture* texture, const ColorRGBAf& color, float left, float right,
                        float top, float bottom)
{
    if (!IsGUIClipRectVisible())
        return;
    // The whole texture is drawn, and the borders are given in whole pixels. A null clip material
    // is passed on as it is.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), GUIBorderToPixels(left),
                   GUIBorderToPixels(right), GUIBorderToPixels(top), GUIBorderToPixels(bottom), GUIColorToPacked(color),
                   GetGUIClipMaterial());
}

void DrawTextMeshClipped(const GUIStyle& style, CachedTextMesh& mesh, const Rectf& rect, const ColorRGBAf& color)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (!IsGUIClipRectVisible() || device == nullptr)
        return;
    Font* font = GetStyleFont(style);
    Material* material = GetGUIClipTextMaterial();
    if (material == nullptr)
        return;
    // One material serves all clipped text, so colour and glyph texture are set again for every
    // mesh, and before SetPass puts the material to use.
    material->SetColor(FastPropertyName("_Color"), color);
    Texture* glyphs = nullptr;
    if (font != nullptr)
    {
        glyphs = font->GetTexture().Resolve();
        // The font's own texture comes first; failing that, the main texture of its material. With
        // neither, a null texture replaces the one left from the previous text.
        if (glyphs == nullptr)
            if (Material* fontMaterial = font->GetMaterial().Resolve())
                glyphs = fontMaterial->GetTexture(FastPropertyName("_MainTex")).Resolve();
    }
    material->SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(glyphs));
    DeviceMatrixScope scope(*device);
    const Vector2f offset = mesh.GetAlignmentOffset(rect);
    Matrix4x4f view;
    // The mesh is placed by moving the view, not by editing its vertices, so a cached mesh can be
    // drawn at any position.
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device->SetViewMatrix(view);
    const int32_t passes = material->GetPassCount();
    for (int32_t pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* bindings = material->SetPass(pass))
            mesh.Render(*bindings);
}

void SetDefaultGUIFont(Font* font)
{
    DrawingState& state = State();
    if (font != nullptr)
    {
        state.defaultFont = font->GetInstanceID();
        return;
    }
    // The built-in font is loaded on first use (GetStyleFont falls back to it), so start-up does not read the
    // font and its glyph texture before any GUI text needs them.
    state.defaultFont = 0;
}

// The stored ID is tried first and the registry searched only when it no longer resolves. A failed
// search is not remembered, so the next call tries again, and the result can be null.
Font* GetBuiltinGUIFont()
{
    DrawingState& state = State();
    if (Font* font = ResolveFont(state.builtinFont))
        return font;
    state.builtinFont = 0;
    if (BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry())
        if (Object* found = registry->Find(ClassIDs::Font, kBuiltinFontName))
            state.builtinFont = found->GetInstanceID();
    Font* font = ResolveFont(state.builtinFont);
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

// Tries the style's font, then the one from SetDefaultGUIFont, then the built-in font. Callers
// must handle null, which is what remains when all three fail.
Font* GetStyleFont(const GUIStyle& style)
{
    if (Font* own = ResolveFont(style.m_Font))
        return own;
    if (Font* fallback = ResolveFont(State().defaultFont))
        return fallback;
    return GetBuiltinGUIFont();
}

// States come in groups of four: base, hover, active, focused, with a second group for "on". Later
// tests override earlier ones, so active beats focus and focus beats hover. The result is always a
// usable index, even if no state has a background.
int32_t GUIStyleChooseState(const bool has[8], bool hover, bool active, bool on, bool keyboardFocus, bool enabled)
{
    const int32_t base = on ? kGUIStateOnNormal : kGUIStateNormal;
    const int32_t hoverState = base + 1;
    const int32_t activeState = base + 2;
    const int32_t focusedState = base + 3;
    int32_t r = -1;
    if (hover && has[hoverState])
        r = hoverState;
    // Focus borrows the hover look when the style has no focused background, even if the pointer
    // is elsewhere.
    if (keyboardFocus)
    {
        if (has[focusedState])
            r = focusedState;
        else if (has[hoverState])
            r = hoverState;
    }
    // Pressed needs hover as well: dragging off a held control drops the pressed look.
    if (active && hover && has[activeState])
        r = activeState;
    // Overrides everything chosen above, so a disabled control shows neither hover, focus nor
    // press.
    if (!enabled)
        r = base;
    // A chosen state without a background gives way to normal. For a disabled control r is the
    // base state, so the answer is normal either way.
    if (!on)
        return r >= 0 && has[r] ? r : kGUIStateNormal;
    if (r >= 0 && has[r] && enabled)
        return r;
    // "On" without its own background falls back to the plain normal state, which leaves on and
    // off looking alike.
    return has[kGUIStateOnNormal] ? kGUIStateOnNormal : kGUIStateNormal;
}

int32_t GUIStyleChooseState(const GUIStyle& style, bool hover, bool active, bool on, bool keyboardFocus,
                            bool enabled)
{
    bool has[GUIStyle::kStateCount];
    for (int32_t i = 0; i < GUIStyle::kStateCount; ++i)
        has[i] = HasBackground(style, i);
    return GUIStyleChooseState(has, hover, active, on, keyboardFocus, enabled);
}

// Images shrink to fit but are not enlarged, while text keeps its measured size. The content size
// is returned even if it exceeds the rectangle, and DrawContent uses that to decide on clipping.
GUIPlacedContent GUIStylePlaceContent(const Rectf& rect, const Vector2f& imageSize, const Vector2f& textSize,
                                      int32_t imagePosition, int32_t alignment, const Vector2f& offset)
{
    GUIPlacedContent out;
    const float w = rect.width;
    const float h = rect.height;
    float iw = imageSize.x;
    float ih = imageSize.y;
    const float tw = textSize.x;
    const float th = textSize.y;
    float cw = 0.0f;
    float ch = 0.0f;
    const auto scale = [&](float k) {
        // A non-finite rectangle can produce such a scale. Zero makes both sides 0, and the image
        // is then left out below.
        if (!std::isfinite(k))
            k = 0.0f;
        iw = ScaledSide(k, iw);
        ih = ScaledSide(k, ih);
    };
    switch (imagePosition)
    {
    case kGUIImageLeft:
        // The image gets what the text leaves. In a 100 by 20 area with a 40 by 40 image and 30 by
        // 16 text, k is min(70 / 40, 20 / 40) = 0.5, so the image is 20 by 20 and the content 50
        // by 20. Text wider than the area gives k = 0 and no image.
        if (iw > 0.0f && ih > 0.0f)
            scale(std::clamp(std::min((w - tw) / iw, h / ih), 0.0f, 1.0f));
        cw = iw + tw;
        ch = std::max(th, ih);
        break;
    case kGUIImageAbove:
        // The same idea turned on its side: here the text height is taken off first, and the full
        // width is available to the image.
        if (iw > 0.0f && ih > 0.0f)
            scale(std::clamp(std::min((h - th) / ih, w / iw), 0.0f, 1.0f));
        cw = std::max(tw, iw);
        ch = ih + th;
        break;
    case kGUIImageOnly:
        // There is no lower bound here. A negative area gives negative sides, which the image test
        // below rejects.
        if (iw > 0.0f && ih > 0.0f)
            scale(std::min(std::min(w / iw, h / ih), 1.0f));
        cw = iw;
        ch = ih;
        break;
    case kGUITextOnly:
        cw = tw;
        ch = th;
        break;
    default:
        // An unknown image position places nothing and reports the default content size.
        return out;
    }
    out.contentWidth = cw;
    out.contentHeight = ch;
    // Rounded to whole pixels. Content larger than the area makes w - cw negative, so centred
    // content sticks out on both sides and right-aligned content on the left.
    const float px = std::floor(rect.x + AlignX(alignment) * (w - cw) + offset.x + 0.5f);
    const float py = std::floor(rect.y + AlignY(alignment) * (h - ch) + offset.y + 0.5f);
    const bool image = iw > 0.0f && ih > 0.0f;
    const bool text = tw > 0.0f && th > 0.0f;
    switch (imagePosition)
    {
    case kGUIImageLeft:
        if (image)
            out.image = Rectf(px, py + (ch - ih) / 2.0f, iw, ih);
        // Text beside an image starts one pixel further right, a gap that contentWidth does not
        // include. With the image at x 25 and 20 wide, the text starts at 46.
        if (text)
            out.text = Rectf(image ? px + iw + 1.0f : px, py + (ch - th) / 2.0f, tw, th);
        break;
    case kGUIImageAbove:
        if (image)
            out.image = Rectf(std::floor(px + (cw - iw) / 2.0f + 0.5f), py, iw, ih);
        if (text)
            out.text = Rectf(std::floor(px + (cw - tw) / 2.0f + 0.5f), py + ih, tw, th);
        break;
    case kGUIImageOnly:
        if (image)
            out.image = Rectf(std::floor(px + (cw - iw) / 2.0f + 0.5f), py, iw, ih);
        break;
    default:
        if (text)
            out.text = Rectf(px, py, tw, th);
        break;
    }
    return out;
}

Rectf GUIStyleSnapRect(const Rectf& rect, float fixedWidth, float fixedHeight)
{
    const float w = fixedWidth != 0.0f ? fixedWidth : rect.width;
    const float h = fixedHeight != 0.0f ? fixedHeight : rect.height;
    const float x0 = std::floor(rect.x + 0.5f);
    const float y0 = std::floor(rect.y + 0.5f);
    return Rectf(x0, y0, std::floor(rect.x + w + 0.5f) - x0, std::floor(rect.y + h + 0.5f) - y0);
}

// Tests the vertical direction alone; horizontal excess is left to the clip texture. A rectangle
// that just touches the visible edge is still drawn.
bool GUIStyleIsCulled(const Rectf& snapped, const Rectf& visible)
{
    return snapped.y + snapped.height < visible.y || snapped.y > visible.y + visible.height;
}

// Padding larger than the rectangle makes the size negative. Nothing is clamped here, so the users
// of the result deal with that themselves.
Rectf GUIStyleRemovePadding(const GUIStyle& style, const Rectf& r)
{
    const RectOffset& p = style.m_Padding;
    return Rectf(r.x + static_cast<float>(p.m_Left), r.y + static_cast<float>(p.m_Top),
                 r.width - static_cast<float>(p.m_Left) - static_cast<float>(p.m_Right),
                 r.height - static_cast<float>(p.m_Top) - static_cast<float>(p.m_Bottom));
}

// Enlarges the background only. The content is laid out in the rectangle without overflow, so
// overflow does not move text.
Rectf GUIStyleAddOverflow(const GUIStyle& style, const Rectf& r)
{
    const RectOffset& o = style.m_Overflow;
    return Rectf(r.x - static_cast<float>(o.m_Left), r.y - static_cast<float>(o.m_Top),
                 r.width + static_cast<float>(o.m_Left) + static_cast<float>(o.m_Right),
                 r.height + static_cast<float>(o.m_Top) + static_cast<float>(o.m_Bottom));
}

namespace
{

void DrawBackground(GUIFrameState& state, const GUIStyle& style, const Rectf& rect, int32_t stateIndex)
{
    // Set before the background test, so the device clip is current even for a style without a
    // background. DrawContent depends on that when it returns early.
    SetGUIClipRect(state.GetClipState().GetVisibleRect());
    Texture* background = ResolveTexture(style.m_States[stateIndex].m_Background);
    if (background == nullptr)
        return;
    ColorRGBAf tint = Multiply(state.m_Color, state.m_BackgroundColor);
    if (state.m_Enabled == 0)
        tint.a *= 0.5f;
    const RectOffset& b = style.m_Border;
    DrawTextureClipped(GUIStyleAddOverflow(style, rect), background, tint, static_cast<float>(b.m_Left),
                       static_cast<float>(b.m_Right), static_cast<float>(b.m_Top), static_cast<float>(b.m_Bottom));
}

void DrawContent(GUIFrameState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                 int32_t stateIndex)
{
    // Images take this tint alone, while text also takes the chosen state's text colour.
    ColorRGBAf tint = Multiply(state.m_Color, state.m_ContentColor);
    ColorRGBAf textColor = Multiply(style.m_States[stateIndex].m_TextColor, tint);
    if (state.m_Enabled == 0)
    {
        tint.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    const Rectf inner = GUIStyleRemovePadding(style, rect);
    CachedTextMesh* mesh = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (style.m_ImagePosition != kGUIImageOnly && content.text.length > 0)
    {
        mesh = TextMeshForContent(style, inner, content, GUIColorToPacked(textColor));
        if (mesh != nullptr)
            textSize = Vector2f(mesh->textRect.width, mesh->textRect.height);
    }
    Texture* image = style.m_ImagePosition != kGUITextOnly ? ResolveTexture(content.image) : nullptr;
    const Vector2f imageSize = image != nullptr ? ImageSizeOf(content) : Vector2f(0.0f, 0.0f);
    const GUIPlacedContent placed = GUIStylePlaceContent(inner, imageSize, textSize, style.m_ImagePosition,
                                                         style.m_Alignment, style.m_ContentOffset);
    const Rectf visible = state.GetClipState().GetVisibleRect();
    bool narrowed = false;
    // Clipping to the content area happens only when something overflows, so content that fits
    // avoids an extra clip change.
    if (style.m_TextClipping != 0 && (placed.contentWidth > inner.width || placed.contentHeight > inner.height))
    {
        // The clip moves along with the content offset, or shifted content would be cut at the
        // unshifted edges.
        Rectf clip(inner.x + style.m_ContentOffset.x, inner.y + style.m_ContentOffset.y, inner.width, inner.height);
        IntersectRects(clip, visible);
        // Nothing of the content would show. The device still holds the visible rectangle set by
        // DrawBackground, so there is nothing to restore.
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipRect(clip);
        narrowed = true;
    }
    else
        SetGUIClipRect(visible);
    if (placed.text.width != 0.0f && mesh != nullptr)
        DrawTextMeshClipped(style, *mesh, placed.text, textColor);
    if (placed.image.width != 0.0f && image != nullptr)
        DrawTextureClipped(placed.image, image, tint, 0.0f, 0.0f, 0.0f, 0.0f);
    // Puts the wider clip back, so whatever is drawn next is not cut to this style's content area.
    if (narrowed)
        SetGUIClipRect(visible);
}

} // namespace

void GUIStyleDraw(GUIFrameState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                  bool hover, bool active, bool on, bool keyboardFocus)
{
    // Snapped once here, so the background and the content work from the same whole-pixel
    // rectangle.
    const Rectf snapped = GUIStyleSnapRect(rect, SafeSize(style.m_FixedWidth), SafeSize(style.m_FixedHeight));
    if (GUIStyleIsCulled(snapped, state.GetClipState().GetVisibleRect()))
        return;
    // Turning hover off globally also removes the pressed look, because GUIStyleChooseState asks
    // for both.
    const bool hoverShown = hover && state.GetSharedState().hoverAllowed != 0;
    const int32_t chosen = GUIStyleChooseState(style, hoverShown, active, on, keyboardFocus, state.m_Enabled != 0);
    DrawBackground(state, style, snapped, chosen);
    DrawContent(state, style, snapped, content, chosen);
}

// Derives the four look flags from the shared input state, draws, and then updates the tooltips.
// It is meant for the draw pass, and what it writes to the state is m_MouseUsed and the two
// tooltip strings.
void GUIStyleDrawWithControlID(GUIFrameState& state, const GUIStyle& style, const Rectf& rect,
                               const GUIContent& content, int32_t controlID, bool on)
{
    const int32_t hot = state.GetSharedState().hotControl;
    const bool isHot = hot == controlID;
    const bool mouseOver = Inside(rect, state.GetCurrentEvent().mousePosition);
    bool hover = false;
    bool overAndVisible = false;
    if (mouseOver && state.GetClipState().IsMouseInside())
    {
        state.m_MouseUsed = 1;
        // While another control holds the mouse, this one shows no hover, though m_MouseUsed is
        // set and its tooltip still counts as pointed at.
        hover = isHot || hot == 0;
        overAndVisible = true;
    }
    const bool enabled = state.m_Enabled != 0;
    const bool keyboardFocus = controlID == state.m_KeyboardControl && enabled && state.m_FocusVisible != 0;
    // The clip is not tested here, but hover is, and the pressed look needs both, so a press
    // outside the clip does not show.
    const bool active = isHot && mouseOver && enabled;
    GUIStyleDraw(state, style, rect, content, hover, active, on, keyboardFocus);
    if (content.tooltip.length > 0)
    {
        // The hot control keeps its tooltip even after the pointer has left it.
        if (active || overAndVisible || isHot)
            state.m_MouseTooltip.Copy(content.tooltip);
        if (keyboardFocus)
            state.m_KeyboardTooltip.Copy(content.tooltip);
    }
}

void GUIStyleSetTooltipFromContent(GUIFrameState& state, const GUIContent& content)
{
    state.m_MouseTooltip.Copy(content.tooltip);
}

Vector2f GUIStyleCalcSize(const GUIStyle& style, const GUIContent& content)
{
    const float fixedW = SafeSize(style.m_FixedWidth);
    const float fixedH = SafeSize(style.m_FixedHeight);
    // With both sides fixed the content cannot matter, so no text mesh is built.
    if (fixedW != 0.0f && fixedH != 0.0f)
        return Vector2f(fixedW, fixedH);
    Vector2f text(0.0f, 0.0f);
    if (content.text.length > 0 && style.m_ImagePosition != kGUIImageOnly)
        if (CachedTextMesh* mesh = TextMeshForContent(style, GUIStyleRemovePadding(style, Rectf()), content,
                                                      GUIColorToPacked(MeasuringColor(GetGUIFrameState(), style))))
            text = Vector2f(mesh->textRect.width, mesh->textRect.height);
    const Vector2f image = style.m_ImagePosition != kGUITextOnly ? ImageSizeOf(content) : Vector2f(0.0f, 0.0f);
    Vector2f size(0.0f, 0.0f);
    switch (style.m_ImagePosition)
    {
    case kGUIImageLeft: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
    case kGUIImageAbove: size = Vector2f(std::max(text.x, image.x), text.y + image.y); break;
    case kGUIImageOnly: size = image; break;
    case kGUITextOnly: size = text; break;
    default: break;
    }
    // Empty content still gets one line of height, so an empty field does not collapse. A line
    // height of 16 with 3 pixels of padding above and below gives 22.
    const bool hasImage = ResolveTexture(content.image) != nullptr;
    if (style.m_ImagePosition != kGUIImageOnly && !hasImage && content.text.length == 0)
        size.y = GUIStyleGetLineHeight(style);
    const RectOffset& p = style.m_Padding;
    // A fixed side is the outer size and gets no padding; each axis decides on its own.
    size.x = fixedW != 0.0f ? fixedW : size.x + static_cast<float>(p.m_Left) + static_cast<float>(p.m_Right);
    size.y = fixedH != 0.0f ? fixedH : size.y + static_cast<float>(p.m_Top) + static_cast<float>(p.m_Bottom);
    return size;
}

float GUIStyleCalcHeight(const GUIStyle& style, const GUIContent& content, float width)
{
    const float fixedH = SafeSize(style.m_FixedHeight);
    if (fixedH != 0.0f)
        return fixedH;
    const float ih = ImageSizeOf(content).y;
    float th = 0.0f;
    if (content.text.length > 0)
        if (CachedTextMesh* mesh = TextMeshForContent(style, GUIStyleRemovePadding(style, Rectf(0.0f, 0.0f, width, 1000.0f)),
                                                      content, GUIColorToPacked(MeasuringColor(GetGUIFrameState(), style))))
            th = mesh->textRect.height;
    float h = 0.0f;
    switch (style.m_ImagePosition)
    {
    // The image counts at full height here, without the shrinking that GUIStylePlaceContent may
    // apply later.
    case kGUIImageLeft: h = std::max(ih, th); break;
    case kGUIImageAbove: h = ih + th; break;
    case kGUIImageOnly: h = ih; break;
    case kGUITextOnly: h = th; break;
    default: break;
    }
    return h + static_cast<float>(style.m_Padding.m_Top) + static_cast<float>(style.m_Padding.m_Bottom);
}

// The maximum is the unwrapped text width and the minimum is what a wrapping style can be squeezed
// to. Both include padding, while a fixed width is returned bare for both.
Vector2f GUIStyleCalcMinMaxWidth(const GUIStyle& style, const GUIContent& content)
{
    const float fixedW = SafeSize(style.m_FixedWidth);
    if (fixedW != 0.0f)
        return Vector2f(fixedW, fixedW);
    float tw = 0.0f;
    if (content.text.length > 0)
    {
        // The style's font size and font style go with its own font; with a fallback font, zeros
        // are passed for both. White will do as the colour, since only the width is read.
        const bool ownFont = ResolveFont(style.m_Font) != nullptr;
        if (CachedTextMesh* mesh = TextMeshCache::Get(content.text.text, ClampedLength(content.text),
                                                      GetStyleFont(style), style.m_Alignment, 3, style.m_RichText,
                                                      true, PackedColorRGBA(255, 255, 255, 255),
                                                      ownFont ? style.m_FontSize : 0, 0.0f, 16.0f, 1.0f,
                                                      ownFont ? style.m_FontStyle : 0))
            tw = mesh->textRect.width;
    }
    float maxW = tw;
    // Wrapping text may shrink to 32 pixels, but not below its own width if that is smaller: 120
    // wide gives 32 and 120, and 20 wide gives 20 and 20.
    float minW = style.m_WordWrap ? std::min(tw, 32.0f) : tw;
    const float iw = ImageSizeOf(content).x;
    if (iw > 0.0f)
    {
        switch (style.m_ImagePosition)
        {
        case kGUIImageOnly: minW = maxW = iw; break;
        case kGUIImageAbove: minW = std::max(minW, iw); maxW = std::max(maxW, iw); break;
        // The image's width adds to both bounds: a 16-pixel image turns 32 and 120 into 48 and
        // 136.
        case kGUIImageLeft: minW += iw; maxW += iw; break;
        default: break;
        }
    }
    const float pad = static_cast<float>(style.m_Padding.m_Left) + static_cast<float>(style.m_Padding.m_Right);
    return Vector2f(minW + pad, maxW + pad);
}

// Uses the same padded area as DrawContent, so lines break where the drawn text breaks, then adds
// the content offset the drawing applies. Without a mesh the answer is the origin, not the
// rectangle's corner.
Vector2f GUIStyleGetCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                        int32_t index)
{
    const Rectf inner = GUIStyleRemovePadding(style, rect);
    CachedTextMesh* mesh =
        TextMeshForContent(style, inner, content, GUIColorToPacked(MeasuringColor(GetGUIFrameState(), style)));
    if (mesh == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = mesh->GetCursorPosition(inner, index);
    return Vector2f(p.x + style.m_ContentOffset.x, p.y + style.m_ContentOffset.y);
}

float GUIStyleGetLineHeight(const GUIStyle& style)
{
    Font* font = GetStyleFont(style);
    return font != nullptr ? font->GetLineHeight(style.m_FontSize) : 0.0f;
}

// Runs once per event pass, and true comes back only in the pass that completes a click or a Space
// press. A click spans several passes, tied together by the shared hot control.
bool GUIDoButton(GUIFrameState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // Requested in every pass, whatever the event, because IDs are matched by call order; skipping
    // it would shift the controls that follow.
    const int32_t id = state.GetControlIDWithRect(kButtonHint, kGUIFocusPlatform, rect);
    GUIEventRecord& event = state.GetCurrentEvent();
    GUISharedState& shared = state.GetSharedState();
    switch (state.GetEventTypeForControl(event, id))
    {
    case kGUIEventPointerDown:
        if (Inside(rect, event.mousePosition))
        {
            // Claiming the mouse makes the matching release come back to this button, even from
            // outside the clip.
            shared.hotControl = id;
            UseEvent(event);
        }
        return false;
    case kGUIEventPointerUp:
        if (shared.hotControl != id)
            return false;
        // Released before the position test, so letting go outside the button cancels the click
        // without leaving the mouse captured.
        shared.hotControl = 0;
        UseEvent(event);
        if (!Inside(rect, event.mousePosition))
            return false;
        state.m_Changed = 1;
        return true;
    case kGUIEventPointerDrag:
        // Swallowed while the button is held, so that controls further on do not react to the same
        // drag.
        if (shared.hotControl == id)
            UseEvent(event);
        return false;
    case kGUIEventKeyPress:
        // Space works when this button has keyboard focus. The ID was requested with
        // kGUIFocusPlatform, so Tab cycling does not stop at it.
        if (event.character != kGUICharacterSpace || id != state.m_KeyboardControl)
            return false;
        UseEvent(event);
        state.m_Changed = 1;
        return true;
    case kGUIEventDraw:
        GUIStyleDrawWithControlID(state, style, rect, content, id, false);
        return false;
    default:
        return false;
    }
}

void GUIDoLabel(GUIFrameState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // A label requests no control ID, so adding or removing one leaves the IDs of other controls
    // alone.
    if (state.GetCurrentEvent().Type() != kGUIEventDraw)
        return;
    // With every flag false, a label shows its normal background and text colour, dimmed if the
    // GUI is disabled.
    GUIStyleDraw(state, style, rect, content, false, false, false, false);
    // A label's tooltip shows while the visible pointer rests on it.
    if (content.tooltip.length > 0 && Inside(rect, state.GetCurrentEvent().mousePosition) &&
        state.GetClipState().IsMouseInside())
        GUIStyleSetTooltipFromContent(state, content);
}
