// Sprite: stored form, bounds and UV rectangles, the UV rebuild from uvTransform, and the users told of its end.
#include "textures/Sprite.h"

#include <algorithm>
#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "shaders/TextureSlot.h"
#include "textures/Polygon2D.h"
#include "textures/Texture2D.h"

namespace
{
// The sprite's rectangles are stored as Rectf nodes of version 2; the fields are the plain rectangle's.
struct StoredRect
{
    // A reference, so reading fills the caller's rectangle directly; the wrapper must not outlive
    // it.
    Rectf& rect;

    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect.x, "x");
        transfer.Transfer(rect.y, "y");
        transfer.Transfer(rect.width, "width");
        transfer.Transfer(rect.height, "height");
    }
};

template <class TransferFunction>
void TransferRect(TransferFunction& transfer, Rectf& rect, const char* name)
{
    StoredRect stored{rect};
    transfer.Transfer(stored, name);
}

bool IsPowerOfTwoSide(int32_t side)
{
    // Clearing the lowest set bit leaves zero only when at most one bit was set: 256 & 255 is 0,
    // but 300 & 299 is 296. Zero passes too.
    return (side & (side - 1)) == 0;
}
} // namespace

template <class TransferFunction>
void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos", kMathValueTypeMetaFlag);
}

template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    TRANSFER(texture);
    TRANSFER(vertices);
    TRANSFER(indices);
    // The 16-bit indices can end off the alignment boundary when their count is odd, so the stream
    // is padded before the rectangle. Moving this step would change the stored layout.
    transfer.Align();
    TransferRect(transfer, textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kMathValueTypeMetaFlag);
    TRANSFER(settingsRaw);
    transfer.Transfer(uvTransform, "uvTransform", kMathValueTypeMetaFlag);
}

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Sprite::~Sprite()
{
    // The object system may destroy a sprite without running FreeMainThreadResources.
    ReleaseForDestruction();
}

bool Sprite::FreeMainThreadResources()
{
    ReleaseForDestruction();
    return Super::FreeMainThreadResources();
}

void Sprite::ReleaseForDestruction()
{
    // FreeMainThreadResources and the destructor both come through here; the second one stops, so
    // users are told only once.
    if (releasedForDestruction)
        return;
    // Set before the notification, so a user that calls back into the release returns at once.
    releasedForDestruction = true;
    // The device may still be reading a batch that copied the geometry.
    if (drawFenceHeld)
    {
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->WaitOnCPUFence(drawFence);
        drawFenceHeld = false;
    }
    // Notify has to come before UnlinkAll, since an emptied list would leave nobody to tell.
    users.Notify(kObjectUserDestroyed);
    users.UnlinkAll();
}

void Sprite::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Sprite, sizeof(Sprite), &ProduceObject<Sprite>);
}

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferRect(transfer, m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kMathValueTypeMetaFlag);
    transfer.Transfer(m_Border, "m_Border", kMathValueTypeMetaFlag);
    TRANSFER(m_PixelsToUnits);
    TRANSFER(m_Extrude);
    TRANSFER(m_RD);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        m_RD.vertices.shrink_to_fit();
        m_RD.indices.shrink_to_fit();
        // Needs both arrays loaded, so it runs after m_RD and only when reading; storing leaves
        // the geometry untouched.
        CheckLoadedGeometry();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)

void Sprite::CheckLoadedGeometry()
{
    std::string problem;
    const size_t vertexCount = m_RD.vertices.size();
    // Empty geometry passes, as zero divides by three and the loop has nothing to visit. With 4
    // vertices, 6 indices pass the first test, but an index of 4 is refused because the valid ones
    // are 0 to 3.
    if (m_RD.indices.size() % 3 != 0)
        problem = FormatString("%zu indices do not make whole triangles", m_RD.indices.size());
    else
        for (uint16_t index : m_RD.indices)
            if (index >= vertexCount)
            {
                problem = FormatString("index %u reaches past its %zu vertices", unsigned(index), vertexCount);
                break;
            }
    // Assigned on both outcomes, so loading good data again clears an earlier refusal.
    geometryRefused = !problem.empty();
    if (problem.empty())
        return;
    ErrorStringObject(FormatString("Sprite '%s' keeps no geometry: %s", GetName(), problem.c_str()).c_str(),
                      GetInstanceID());
    // Both arrays are emptied together, so no index is left pointing at a missing vertex. The
    // rectangles, border and texture reference stay usable.
    m_RD.vertices = SpriteRenderData::Vertices();
    m_RD.indices = SpriteRenderData::Indices();
}

void Sprite::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    RebuildUVs();
}

void Sprite::RebuildUVs()
{
    // The pending flag is the whole protocol: MarkForUVRebuild requests the work, and a texture
    // that does not resolve leaves the flag set, so a later call tries again.
    if (!m_RD.uvRebuildPending)
        return;
    if ((m_RD.settingsRaw & kSpriteSettingsUVFromTransform) == 0)
    {
        // These sprites keep their stored UVs, so the request is dropped instead of being retried.
        m_RD.uvRebuildPending = false;
        return;
    }
    const Texture2D* texture = m_RD.texture.Resolve();
    if (texture == nullptr)
        return;
    // A non-power-of-two 2D texture padded or rescaled on the device is sampled at its device size.
    const int32_t pixelWidth = texture->GetPixelWidth();
    const int32_t pixelHeight = texture->GetPixelHeight();
    // One side is enough: a 300 by 256 texture takes the device size unless it keeps its own size
    // there.
    const bool deviceSized = texture->GetDimension() == kTexDim2D &&
                             (!IsPowerOfTwoSide(pixelWidth) || !IsPowerOfTwoSide(pixelHeight)) &&
                             !texture->UsesOwnSizeOnDevice();
    const float width = float(deviceSized ? texture->GetGLWidth() : pixelWidth);
    const float height = float(deviceSized ? texture->GetGLHeight() : pixelHeight);
    const Vector4f& t = m_RD.uvTransform;
    // In uvTransform, x and y are scale and offset for the horizontal axis, z and w for the
    // vertical, both in texels. With pos.x 0.64, scale 100, offset 64 and width 256, u is (64 +
    // 64) / 256 = 0.5. Working from the position and not the old UV lets the rebuild repeat
    // without drift.
    for (SpriteVertex& vertex : m_RD.vertices)
        vertex.uv = Vector2f((vertex.pos.x * t.x + t.y) / width, (vertex.pos.y * t.z + t.w) / height);
    m_RD.uvRebuildPending = false;
}

AABB Sprite::GetBounds(float offsetX, float offsetY) const
{
    const float p = m_PixelsToUnits;
    const float w = m_Rect.width / p;
    const float h = m_Rect.height / p;
    const float px = m_Offset.x / p;
    const float py = m_Offset.y / p;
    // The box is centred on the rectangle and shifted back by the pivot offset. A width of 100 at
    // 100 pixels per unit spans -0.5 to 0.5; a pivot offset of 50 pixels moves that to -1 to 0.
    const float x0 = -w * 0.5f - px + offsetX;
    const float x1 = w * 0.5f - px + offsetX;
    const float y0 = -h * 0.5f - py + offsetY;
    const float y1 = h * 0.5f - py + offsetY;
    // Folded with min and max, so a negative width still gives a valid box.
    const Vector3f minimum(std::min(x0, x1), std::min(y0, y1), -0.1f);
    const Vector3f maximum(std::max(x0, x1), std::max(y0, y1), 0.1f);
    // AABB takes a centre and half extents, so the fixed depth of -0.1 to 0.1 becomes centre 0 and
    // extent 0.1.
    return AABB(Vector3f((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, 0.0f),
                Vector3f((maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f, 0.1f));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // Ordered left, bottom, right, top, in pixels. If the full width is 100 and the trimmed part
    // starts at 10 and is 70 wide, the right padding is 100 - 80 = 20.
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + r.width), m_Rect.height - (o.y + r.height));
}

Vector4f Sprite::GetOuterUV() const
{
    const Texture2D* texture = m_RD.texture.Resolve();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    // Always divides by the device size, whereas RebuildUVs chooses between the two sizes. The
    // result holds the minimum corner in x and y and the maximum corner in z and w.
    const float invWidth = 1.0f / float(texture->GetGLWidth());
    const float invHeight = 1.0f / float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x * invWidth, r.y * invHeight, (r.x + r.width) * invWidth, (r.y + r.height) * invHeight);
}

Vector4f Sprite::GetInnerUV() const
{
    const Texture2D* texture = m_RD.texture.Resolve();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float invWidth = 1.0f / float(texture->GetGLWidth());
    const float invHeight = 1.0f / float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    const Vector4f padding = GetPadding();
    // Borders are measured from the full rectangle but textureRect is already trimmed, so the
    // padding is taken off first: a left border of 12 with 10 pixels of padding lies 2 pixels
    // inside the trimmed edge.
    return Vector4f((r.x + m_Border.x - padding.x) * invWidth, (r.y + m_Border.y - padding.y) * invHeight,
                    (r.x + r.width - (m_Border.z - padding.z)) * invWidth,
                    (r.y + r.height - (m_Border.w - padding.w)) * invHeight);
}

void MarkAllSpritesForUVRebuild()
{
    std::vector<InstanceID> ids;
    // The class filter is what makes the static_cast below valid. Sprites are only marked here;
    // the UVs change when RebuildUVs next runs on each.
    FindInstanceIDsOfClass(ClassIDs::Sprite, &ids, true);
    for (InstanceID id : ids)
        if (auto* sprite = static_cast<Sprite*>(FindLoadedObject(id)))
            sprite->MarkForUVRebuild();
}

SpriteOutlineSource Sprite::GetOutlineSource() const
{
    SpriteOutlineSource source;
    source.texture = m_RD.texture;
    // The full rectangle, not the trimmed textureRect, so it matches the pivot offset and the
    // bounds.
    source.rect = m_Rect;
    source.pivotOffset = m_Offset;
    source.pixelsToUnits = m_PixelsToUnits;
    source.extrude = m_Extrude;
    return source;
}

void Sprite::GenerateOutline(int32_t alphaThreshold, int32_t detectHoles, Polygon2D& outPaths, int32_t extrude,
                             float detail) const
{
    // The extrude argument travels separately from the sprite's own m_Extrude, which is already in
    // the source.
    GenerateSpriteOutlinePaths(GetOutlineSource(), alphaThreshold, detectHoles, outPaths, extrude, detail);
}
