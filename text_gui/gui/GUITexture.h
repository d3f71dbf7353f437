// GUITexture: a screen-space image whose transform position and scale, in viewport units, give a rectangle on the
// camera's image, grown by a pixel inset and drawn as a nine-slice quad with fixed-size borders; and DrawGUITexture,
// the same drawing for other callers.
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "core/Rect.h"
#include "object/PPtr.h"
#include "text_gui/gui/GUIElement.h"

class Material;
class Texture;

// One vertex of a GUI quad: position (z 0), colour, one texture coordinate.
struct GUIQuadVertex
{
    float x, y, z;
    PackedColorRGBA color;
    float u, v;
};
static_assert(sizeof(GUIQuadVertex) == 24);

// The nine-slice quad: 16 vertices row by row and 54 indices, two triangles per cell in row-major order.
constexpr int32_t kSlicedQuadVertexCount = 16;
constexpr int32_t kSlicedQuadIndexCount = 54;
void FillSlicedQuadIndices(uint16_t indices[kSlicedQuadIndexCount]);

// round(v) = floor(v + 0.5).
float RoundGUIPixel(float v);

class GUITexture : public GUIElement
{
    using Super = GUIElement;

public:
    static constexpr int32_t kClassID = ClassIDs::GUITexture;

    GUITexture(MemoryLabel label, ObjectCreationMode mode);
    ~GUITexture() override;
    int32_t GetClassID() const override { return ClassIDs::GUITexture; }
    // Tint (0.5, 0.5, 0.5, 0.5), no inset, no borders, the texture kept.
    void Reset() override;
    void OnAfterLoad(int32_t mode) override;

    void Render(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom);
    int32_t GetLeftBorder() const { return m_LeftBorder; }
    int32_t GetRightBorder() const { return m_RightBorder; }
    int32_t GetTopBorder() const { return m_TopBorder; }
    int32_t GetBottomBorder() const { return m_BottomBorder; }

    // The element's own material of the GUI texture shader, holding its texture (none without a texture).
    Material* GetOwnMaterial() const;
    // The 16 vertices of the nine-slice quad over the rectangle; false without a texture.
    bool BuildSlicedQuad(const Rectf& rect, GUIQuadVertex out[kSlicedQuadVertexCount]) const;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // The shared GUI texture material goes.
    static void CleanupClass();

private:
    void UpdatePropertySheet();
    void RememberTextureState(Texture* texture);
    void DrawSlicedQuad(const Rectf& rect);

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset;
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;

    // Not stored: the element's material (its property sheet) and the texture's state when last seen.
    InstanceID ownMaterial = 0;
    int32_t seenWidth = -1;
    int32_t seenHeight = -1;
    int32_t seenMipLimit = -1;
};

// Four bytes of a float colour: channels clamped to 0..1 (NaN 0) and rounded.
PackedColorRGBA GUIColorToPacked(const ColorRGBAf& color);

// Draws the texture's source rectangle over the screen rectangle, with borders in pixels kept unstretched, in the
// material (none: the shared GUI texture material). "DrawGUITexture: texture is null" without a texture.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t left, int32_t right,
                    int32_t top, int32_t bottom, PackedColorRGBA color, Material* material);
void DrawGUITextureSimple(const Rectf& screenRect, Texture* texture, PackedColorRGBA color, Material* material);
void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int32_t left, int32_t right, int32_t top,
                            int32_t bottom, PackedColorRGBA color, Material* material);

// What the GUI texture's _MainTex scale is for the texture: below 1 for a non-power-of-two texture the device
// keeps padded.
Vector2f GUITextureScaleFor(const Texture& texture);
