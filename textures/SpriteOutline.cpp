// SpriteOutline: the pixel region of a sprite, the generator run over it and the conversion to local units.
#include "textures/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ColorRGBA.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "textures/Polygon2D.h"
#include "textures/SpriteOutlineGenerator.h"
#include "textures/Texture2D.h"

namespace
{
// 16-bit indices reach this many vertices.
constexpr uint64_t kMaxMeshVertices = 65536;

// A pixel buffer that lives for one call.
class PixelBuffer
{
public:
    // A count of 0 allocates nothing and leaves Get() null, so a null buffer means failure only
    // when pixels were asked for.
    explicit PixelBuffer(uint64_t pixelCount)
    {
        if (pixelCount != 0)
            m_Pixels = static_cast<PackedColorRGBA*>(
                AllocWithLabel(pixelCount * sizeof(PackedColorRGBA), 16, kMemDefault, 0, __FILE__, __LINE__));
    }
    ~PixelBuffer()
    {
        if (m_Pixels != nullptr)
            FreeWithLabel(m_Pixels, kMemDefault);
    }
    // A copy would make two destructors free the same block.
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    PackedColorRGBA* Get() const { return m_Pixels; }

private:
    PackedColorRGBA* m_Pixels = nullptr;
};

// Where the region lies in the texture. The lattice shift is how far the region starts right of (above) the first
// pixel column (row) of the sprite's rectangle, when that rectangle starts outside the texture.
struct PixelRegion
{
    int32_t x0 = 0, y0 = 0, width = 0, height = 0;
    float shiftX = 0.0f, shiftY = 0.0f;
    float pivotX = 0.0f, pivotY = 0.0f;     // in the rectangle's lattice
};

// Works per axis. With rect.x = -3, width 10, no pivot offset and a texture 64 wide: firstX is -3,
// endX 7, x0 0, so the region is 7 pixels wide, shiftX is 3 and pivotX is 5. Texture column 0 then
// lies at 0 + 3 - 5 = -2 pixels from the pivot, which sits at texture column 2.
PixelRegion FindRegion(const Rectf& rect, Vector2f pivotOffset, int32_t textureWidth, int32_t textureHeight)
{
    // Reading starts at the texture's first column and row; the outline keeps the coordinates the rectangle gives.
    const double firstX = std::floor(rect.x);
    const double firstY = std::floor(rect.y);
    // Doubles keep the sum of position and size from being rounded to float precision before ceil,
    // which could otherwise add or lose a column.
    const double endX = std::min(std::ceil(static_cast<double>(rect.x) + rect.width), double(textureWidth));
    const double endY = std::min(std::ceil(static_cast<double>(rect.y) + rect.height), double(textureHeight));
    const double x0 = std::clamp(firstX, 0.0, double(textureWidth));
    const double y0 = std::clamp(firstY, 0.0, double(textureHeight));
    PixelRegion region;
    region.x0 = static_cast<int32_t>(x0);
    region.y0 = static_cast<int32_t>(y0);
    // The difference is negative when the rectangle ends left of or below the texture; it becomes
    // 0 here.
    region.width = static_cast<int32_t>(std::max(endX - x0, 0.0));
    region.height = static_cast<int32_t>(std::max(endY - y0, 0.0));
    // A rectangle that misses the texture covers no pixel at all.
    if (region.width == 0 || region.height == 0)
        region.width = region.height = 0;
    // Zero when the rectangle starts inside the texture. Generator coordinates count from x0, so
    // whoever turns them back into rectangle coordinates has to add the shift first.
    region.shiftX = static_cast<float>(x0 - firstX);
    region.shiftY = static_cast<float>(y0 - firstY);
    const float unclampedWidth = static_cast<float>(std::max(endX - firstX, 0.0));
    const float unclampedHeight = static_cast<float>(std::max(endY - firstY, 0.0));
    region.pivotX = unclampedWidth * 0.5f + pivotOffset.x - (rect.x - static_cast<float>(firstX));
    region.pivotY = unclampedHeight * 0.5f + pivotOffset.y - (rect.y - static_cast<float>(firstY));
    return region;
}

// False when the mesh was too large to give.
bool WriteMesh(const SpriteOutlineGenerator& generator, const PixelRegion& region, float pixelsToUnits,
               SpriteMeshOutput& mesh)
{
    LabeledArray<Vector2f> vertices(kMemDefault);
    LabeledArray<int32_t> indices(kMemDefault);
    generator.Tessellate(vertices, indices);
    // With no triangles the mesh output is not called and keeps what it had; the caller still
    // reports Done.
    if (indices.Empty())
        return true;
    // Exactly 65536 vertices still fit, because the highest index is then 65535. Passing this
    // check is also what makes the narrowing cast below lossless.
    if (vertices.Size() > kMaxMeshVertices)
    {
        ErrorString(FormatString("Sprite outline generation failed - the mesh has %llu vertices, more than 16-bit "
                                 "indices can address (%llu).",
                                 static_cast<unsigned long long>(vertices.Size()),
                                 static_cast<unsigned long long>(kMaxMeshVertices))
                        .c_str());
        return false;
    }
    // Reversed whole: the triangle order and every triangle's winding turn round for the renderer.
    LabeledArray<uint16_t> meshIndices(kMemDefault);
    uint16_t* indexSlots = meshIndices.AppendSlots(indices.Size());
    LabeledArray<Vector2f> positions(kMemDefault);
    Vector2f* positionSlots = positions.AppendSlots(vertices.Size());
    if (indexSlots == nullptr || positionSlots == nullptr)
        return true;
    // For example 0 1 2, 2 1 3 becomes 3 1 2, 2 1 0: the last triangle comes first and each one
    // runs the other way round.
    for (uint64_t i = 0; i < indices.Size(); ++i)
        indexSlots[i] = static_cast<uint16_t>(indices[indices.Size() - 1 - i]);
    // Region pixels to local units: x = 7 with shift 0, pivot 5 and 100 pixels per unit gives
    // 0.02. WritePaths uses the same formula, and the two must stay alike for paths and mesh to
    // coincide.
    for (uint64_t i = 0; i < vertices.Size(); ++i)
        positionSlots[i] = Vector2f((vertices[i].x + region.shiftX - region.pivotX) / pixelsToUnits,
                                    (vertices[i].y + region.shiftY - region.pivotY) / pixelsToUnits);
    mesh.ReplaceMesh(positions.Data(), static_cast<uint32_t>(positions.Size()), meshIndices.Data(),
                     static_cast<uint32_t>(meshIndices.Size()));
    return true;
}

// Path i of the generator goes to slot i of the polygon, so the count is set before the first
// SetPath.
void WritePaths(const SpriteOutlineGenerator& generator, const PixelRegion& region, float pixelsToUnits,
                Polygon2D& paths)
{
    paths.SetPathCount(static_cast<int32_t>(generator.GetPathCount()));
    Polygon2D::Path points(kMemDynamicArray);
    for (size_t i = 0; i < generator.GetPathCount(); ++i)
    {
        // A path that could not be copied is skipped without moving the later ones; its slot stays
        // as SetPathCount left it.
        if (!generator.GetPath(i, points))
            continue;
        for (Vector2f& point : points)
            point = Vector2f((point.x + region.shiftX - region.pivotX) / pixelsToUnits,
                             (point.y + region.shiftY - region.pivotY) / pixelsToUnits);
        paths.SetPath(static_cast<int32_t>(i), points);
    }
}
} // namespace

// Everything that can end the call early comes before the first write to an output, so NoTexture
// and Unreadable leave all outputs untouched. Keep new failure checks above the uvTransform
// assignment.
SpriteOutlineResult GenerateSpriteOutline(const SpriteOutlineDesc& desc, const SpriteOutlineOutputs& outputs)
{
    Texture2D* texture = desc.sprite.texture.Resolve();
    if (texture == nullptr)
        return SpriteOutlineResult::NoTexture;
    // A negative size would turn into a huge pixel count in the unsigned casts below.
    const int32_t textureWidth = std::max(texture->GetPixelWidth(), 0);
    const int32_t textureHeight = std::max(texture->GetPixelHeight(), 0);
    const PixelRegion region = FindRegion(desc.sprite.rect, desc.sprite.pivotOffset, textureWidth, textureHeight);

    PixelBuffer regionPixels(static_cast<uint64_t>(region.width) * static_cast<uint64_t>(region.height));
    // An empty region has a null buffer by design and goes on; only a null buffer for a region
    // with pixels is an allocation failure.
    if (region.width != 0 && regionPixels.Get() == nullptr)
        return SpriteOutlineResult::Unreadable;   // the allocator reported it
    {
        // The whole mip 0 is read even for a small sprite. The inner scope frees that copy before
        // the generator allocates its own data.
        PixelBuffer texturePixels(static_cast<uint64_t>(textureWidth) * static_cast<uint64_t>(textureHeight));
        // A texture of size zero also ends here, since its buffer is null.
        if (texturePixels.Get() == nullptr || !texture->GetPixels32(0, texturePixels.Get()))
        {
            ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                        "make the texture readable?");
            return SpriteOutlineResult::Unreadable;
        }
        // Copies row by row because the texture's rows are longer than the region's: with x0 = 4,
        // y0 = 2 and a texture 64 wide, row 0 starts at pixel 2 * 64 + 4 = 132. Widening before
        // the multiplication keeps large textures from overflowing 32 bits.
        for (int32_t row = 0; row < region.height; ++row)
            memcpy(regionPixels.Get() + static_cast<uint64_t>(row) * region.width,
                   texturePixels.Get() + static_cast<uint64_t>(region.y0 + row) * textureWidth + region.x0,
                   static_cast<size_t>(region.width) * sizeof(PackedColorRGBA));
    }

    // 0 becomes 1 and 50 becomes 32. A negative value wraps to a large unsigned number and so ends
    // at 32 as well.
    const uint32_t extrude = desc.extrude == 0 ? 1u : std::min(static_cast<uint32_t>(desc.extrude), 32u);
    // Detail and tolerance run in opposite directions: detail 0.25 gives tolerance 0.75, detail 3
    // gives 0. A negative detail passes through unchanged and tells Build to work out the
    // tolerance itself.
    const float tolerance = desc.detail >= 0.0f ? 1.0f - std::clamp(desc.detail, 0.0f, 1.0f) : desc.detail;
    SpriteOutlineGenerator generator;
    generator.Build(regionPixels.Get(), region.width, region.height, desc.alphaThreshold, desc.detectHoles, extrude,
                    desc.mode, tolerance, 1.0f);

    const float ppu = desc.sprite.pixelsToUnits;
    // Depends on the region alone, so it is filled even when no outline was found.
    if (outputs.uvTransform != nullptr)
        *outputs.uvTransform =
            Vector4f(ppu, region.pivotX + desc.sprite.rect.x, ppu, region.pivotY + desc.sprite.rect.y);
    if (outputs.paths != nullptr)
        WritePaths(generator, region, ppu, *outputs.paths);
    SpriteOutlineResult result = SpriteOutlineResult::Done;
    // A mesh that is too large does not end the call; the rectangle below is still written.
    if (outputs.mesh != nullptr && !WriteMesh(generator, region, ppu, *outputs.mesh))
        result = SpriteOutlineResult::MeshTooLarge;
    if (outputs.rect != nullptr)
    {
        Rectf bounds;
        // Without outlines the rectangle covers the region itself, with no shift added.
        if (generator.GetBounds(bounds))
            *outputs.rect = Rectf(bounds.x + region.shiftX, bounds.y + region.shiftY, bounds.width, bounds.height);
        else
            *outputs.rect = Rectf(0.0f, 0.0f, static_cast<float>(region.width), static_cast<float>(region.height));
    }
    return result;
}

// The result code is dropped: on failure the caller sees only the logged message, if there is one,
// and an unchanged outPaths.
void GenerateSpriteOutlinePaths(const SpriteOutlineSource& sprite, int32_t alphaThreshold, int32_t detectHoles,
                                Polygon2D& outPaths, int32_t extrude, float detail)
{
    SpriteOutlineDesc desc;
    desc.sprite = sprite;
    desc.alphaThreshold = alphaThreshold;
    desc.detectHoles = detectHoles;
    // A sprite extrusion of 0 taken here still grows the mask by 1, because GenerateSpriteOutline
    // raises 0 to 1.
    desc.extrude = extrude < 0 ? static_cast<int32_t>(sprite.extrude) : extrude;
    desc.mode = 1;
    desc.detail = detail;
    SpriteOutlineOutputs outputs;
    outputs.paths = &outPaths;
    GenerateSpriteOutline(desc, outputs);
}
