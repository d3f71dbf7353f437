// Sprite: a rectangle cut out of a 2D texture with the ready-made geometry that draws it, pivot at the origin.
#pragma once

#include <cstdint>
#include <vector>

#include "core/AABB.h"
#include "core/LabelledAllocator.h"
#include "core/Rect.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "object/NamedObject.h"
#include "object/ObjectUserList.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"
#include "textures/SpriteOutline.h"

class Texture2D;

// Only pos is stored; uv lives in memory and comes from the UV rebuild.
struct SpriteVertex
{
    Vector3f pos;  // local units, pivot at the origin
    Vector2f uv;   // texture coordinates 0..1

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Settings bit: the vertex UVs are derived from uvTransform.
constexpr uint32_t kSpriteSettingsUVFromTransform = 1u << 7;

// Everything the renderer needs to draw the sprite.
struct SpriteRenderData
{
    using Vertices = std::vector<SpriteVertex, LabelledAllocator<SpriteVertex, kMemGeometry>>;
    using Indices = std::vector<uint16_t, LabelledAllocator<uint16_t, kMemGeometry>>;

    PPtr<Texture2D> texture;
    Vertices vertices;
    Indices indices;               // triangle list into vertices
    Rectf textureRect;             // texture pixels holding the sprite's pixels (packed or trimmed)
    Vector2f textureRectOffset;    // textureRect's lower-left corner inside the sprite's rect, in pixels
    uint32_t settingsRaw = 0;      // kSpriteSettingsUVFromTransform; other bits are kept as read
    // uv = ((pos.x * x + y) / texture width, (pos.y * z + w) / texture height), in texture pixels before division.
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvRebuildPending = true;  // not stored

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Polygon2D;

class Sprite : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::Sprite;

    Sprite(MemoryLabel label, ObjectCreationMode mode);
    ~Sprite() override;

    int32_t GetClassID() const override { return ClassIDs::Sprite; }
    // Waits for the device's last use of the geometry and tells the users the sprite is going.
    bool FreeMainThreadResources() override;
    // Rebuilds the vertex UVs when they are pending (see RebuildUVs).
    void OnAfterLoad(int32_t mode) override;
    int32_t GetMemoryFootprint() const override { return sizeof(Sprite); }
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    const SpriteRenderData& GetRenderData() const { return m_RD; }
    // For the data tool, which writes the geometry of described sprites; nothing at run time changes it.
    SpriteRenderData& GetRenderDataForBuild() { return m_RD; }
    // The last read dropped geometry that would have read past its vertices.
    bool WasGeometryRefused() const { return geometryRefused; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsUVRebuildPending() const { return m_RD.uvRebuildPending; }
    void MarkForUVRebuild() { m_RD.uvRebuildPending = true; }

    // Local bounds moved by the offset (callers pass 0, 0); z spans -0.1 .. 0.1.
    AABB GetBounds(float offsetX, float offsetY) const;
    // Transparent margins around textureRect inside the rect: left, bottom, right, top, in pixels.
    Vector4f GetPadding() const;
    // u min, v min, u max, v max of textureRect; (0, 0, 1, 1) while the texture does not resolve.
    Vector4f GetOuterUV() const;
    // The same inside the border; (0, 0, 1, 1) while the texture does not resolve.
    Vector4f GetInnerUV() const;
    // The vertex channels a sprite supplies: position, colour and uv always, normal and tangent when asked.
    static uint32_t GetChannelMask(uint32_t requestedChannels) { return (requestedChannels & 0x22u) | 0x0Du; }

    // Stays pending while settingsRaw asks for UVs from uvTransform and the texture does not resolve.
    void RebuildUVs();

    // What outline generation reads of the sprite: texture, rectangle, pivot, pixels per unit, extrusion.
    SpriteOutlineSource GetOutlineSource() const;
    // The closed outline paths of the sprite's alpha in local units (simplification mode 1); a negative extrude
    // takes m_Extrude. An unreadable texture is reported and leaves outPaths as it was.
    void GenerateOutline(int32_t alphaThreshold, int32_t detectHoles, Polygon2D& outPaths, int32_t extrude,
                         float detail) const;

    // The renderer that copied the geometry into a vertex batch records the batch's device fence.
    void SetDrawFence(uint32_t fence)
    {
        drawFence = fence;
        drawFenceHeld = true;
    }
    ObjectUserList& GetUsers() { return users; }

private:
    void ReleaseForDestruction();
    // Geometry that would read past its vertices or leave a partial triangle is dropped with a message.
    void CheckLoadedGeometry();

    Rectf m_Rect;                 // the sprite in pixels of the source image
    Vector2f m_Offset;            // pivot relative to the centre of m_Rect, in pixels
    Vector4f m_Border;            // left, bottom, right, top border widths in pixels
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;       // default outline extrusion in pixels
    uint32_t drawFence = 0;
    bool drawFenceHeld = false;
    bool releasedForDestruction = false;
    bool geometryRefused = false;
    ObjectUserList users;
};

// Every live sprite rebuilds its UVs at its next finishing step (textures changed size on the device).
void MarkAllSpritesForUVRebuild();
