// GUIText: a screen-space text label whose transform position, in viewport units, places one point of the laid-out
// text block; drawn in whole pixels at the font's size, or scaled by the font's pixel scale and the transform.
#pragma once

#include <cstdint>
#include <string>

#include "core/ColorRGBA.h"
#include "core/Rect.h"
#include "core/Vector2.h"
#include "object/PPtr.h"
#include "text_gui/gui/GUIElement.h"

class CachedTextMesh;
class Font;
class Material;
struct Matrix4x4f;

// Where a text block of width w and height h goes: the inputs of both the drawing and the screen rectangle.
struct GUITextPlacementInput
{
    Vector2f position;       // the transform's world position x, y (viewport units)
    Vector2f scale{1, 1};    // the transform's approximate world scale x, y
    Vector2f pixelOffset;    // m_PixelOffset
    Vector2f anchorOffset;   // (ox, oy) the generator gives for the rectangle (0, 0, -w, 2h)
    float width = 0.0f;      // w
    float height = 0.0f;     // h
    float fontPixelScale = 1.0f;
    bool pixelCorrect = true;
};

// The view matrix of the text mesh inside the given area (the camera's pixel size in pixel-correct mode; the
// projection is then (0, area) pixels, else (0, 1) viewport units). `alignment` is m_Alignment.
void GUITextViewMatrix(const GUITextPlacementInput& in, int32_t alignment, const Vector2f& area, Matrix4x4f& out);
// The block's rectangle in screen pixels (y up, height made positive) in a window of the given size.
Rectf GUITextScreenRect(const GUITextPlacementInput& in, const Vector2f& window);

class GUIText : public GUIElement
{
    using Super = GUIElement;

public:
    static constexpr int32_t kClassID = ClassIDs::GUIText;

    GUIText(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::GUIText; }
    // Pixel correct, upper-left anchor, left alignment, line spacing 1, tab size 4, no pixel offset.
    void Reset() override;

    void Render(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material drawing uses: the element's own, the font's default material, or the built-in font
    // "Arial.ttf" and its material. False (with a log line) when the built-in font or its material is missing.
    bool GetFontAndMaterial(Font*& outFont, Material*& outMaterial);
    Material* GetMaterialForScript();
    void SetMaterial(Material* material);

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    PPtr<Font> GetFont() const { return m_Font; }
    void SetFont(Font* font);
    int16_t GetAnchor() const { return m_Anchor; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    int16_t GetAlignment() const { return m_Alignment; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    int32_t GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int32_t style) { m_FontStyle = style; }
    PackedColorRGBA GetColor() const { return m_Color; }
    void SetColor(PackedColorRGBA color) { m_Color = color; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool on) { m_PixelCorrect = on; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool on) { m_RichText = on; }

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // The kept built-in font is looked up again after this.
    static void CleanupClass();

private:
    CachedTextMesh* GetTextMesh(Font* font);
    // Position, scale and the font's pixel scale of the element; false without a text mesh.
    bool MakePlacement(Font& font, CachedTextMesh*& outMesh, GUITextPlacementInput& out);

    std::string m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    PackedColorRGBA m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;
};
