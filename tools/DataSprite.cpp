// DataSprite: the quad geometry of described sprites, and sprites read as the player reads them.
#include "tools/DataSprite.h"

#include <cmath>

#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/ByteStreamReader.h"
#include "textures/Sprite.h"
#include "textures/Texture2D.h"

namespace
{
// Gives described sprites a quad when they have no geometry, and reports sprites whose geometry
// was refused on reading. BuildDescribedSpriteGeometry picks the sprites and calls BuildQuad,
// which works from the rect, offset and pixelsToUnits, so these must be filled in first. The two
// checks share one test, WasGeometryRefused: one asks the description's live objects, the other
// creates a temporary sprite for each stored entry and reads it from the file. Both stop at the
// first refused sprite.
void BuildQuad(Sprite& sprite)
{
    SpriteRenderData& rd = sprite.GetRenderDataForBuild();
    const Rectf& rect = sprite.GetRect();
    const Vector2f& offset = sprite.GetOffset();
    const float pixelsToUnits = sprite.GetPixelsToUnits();
    // The pixel region the rect covers, clipped to the texture when it is in this description.
    const Texture2D* texture = rd.texture.Resolve();
    const float x0 = std::floor(rect.x);
    const float y0 = std::floor(rect.y);
    // Rounding outwards keeps partly covered pixels: x = 10.5 with width 4 gives x0 = 10 and x1 =
    // 15.
    float x1 = std::ceil(rect.x + rect.width);
    float y1 = std::ceil(rect.y + rect.height);
    if (texture != nullptr)
    {
        x1 = std::min(x1, float(texture->GetPixelWidth()));
        y1 = std::min(y1, float(texture->GetPixelHeight()));
    }
    // The pivot in pixels of that region, and in texture pixels.
    const float pivotX = (x1 - x0) * 0.5f + offset.x - (rect.x - x0);
    // With rect.y = 8, height 20 and offset.y = 5, y0 is 8, y1 is 28 and pivotY is 15. At 100
    // pixels to the unit, bottom becomes -0.15 and top 0.05.
    const float pivotY = (y1 - y0) * 0.5f + offset.y - (rect.y - y0);
    const float left = (rect.x - x0 - pivotX) / pixelsToUnits;
    const float right = (rect.x + rect.width - x0 - pivotX) / pixelsToUnits;
    const float bottom = (rect.y - y0 - pivotY) / pixelsToUnits;
    const float top = (rect.y + rect.height - y0 - pivotY) / pixelsToUnits;
    rd.vertices.resize(4);
    rd.vertices[0].pos = Vector3f(left, top, 0.0f);
    rd.vertices[1].pos = Vector3f(right, top, 0.0f);
    rd.vertices[2].pos = Vector3f(left, bottom, 0.0f);
    rd.vertices[3].pos = Vector3f(right, bottom, 0.0f);
    // Two triangles that share the edge from vertex 1 (top right) to vertex 2 (bottom left).
    rd.indices = {0, 1, 2, 2, 1, 3};
    rd.textureRect = rect;
    rd.textureRectOffset = Vector2f(0.0f, 0.0f);
    rd.settingsRaw |= kSpriteSettingsUVFromTransform;
    // Scale and offset for x, then for y, which take a vertex back to texture pixels: left *
    // pixelsToUnits + pivotX + x0 is rect.x again.
    rd.uvTransform = Vector4f(pixelsToUnits, pivotX + x0, pixelsToUnits, pivotY + y0);
    // No UVs are written here; the flag marks them as still to be made from uvTransform.
    rd.uvRebuildPending = true;
}
} // namespace

void BuildDescribedSpriteGeometry(const AssetFileDescription& description)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        Object* object = description.GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::Sprite)
            continue;
        auto* sprite = static_cast<Sprite*>(object);
        const SpriteRenderData& rd = sprite->GetRenderData();
        // A refused sprite can be empty too. The last test keeps it from getting a quad in place
        // of the geometry it was given.
        if (rd.vertices.empty() && rd.indices.empty() && !sprite->WasGeometryRefused())
            BuildQuad(*sprite);
    }
}

bool CheckDescribedSprites(const AssetFileDescription& description, std::string& outError)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::Sprite)
            continue;
        const auto* sprite = static_cast<const Sprite*>(object);
        if (sprite->WasGeometryRefused())
        {
            outError = FormatString("objects[%zu]: sprite '%s' refused", i, sprite->GetName());
            return false;
        }
    }
    return true;
}

bool CheckStoredSprites(AssetFile& file, std::string& outError)
{
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        if (entry.destroyed != 0 || entry.classID != ClassIDs::Sprite)
            continue;
        auto* sprite =
            static_cast<Sprite*>(Object::CreateFromClassID(ClassIDs::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        if (sprite == nullptr)
            continue;
        ByteStreamReader reader(0);
        reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                                entry.byteSize);
        sprite->SerializeRead(reader);
        // The flag and a copy of the name are taken before the sprite is unloaded, because the
        // error text below still needs them.
        const bool refused = sprite->WasGeometryRefused();
        const std::string name = sprite->GetName();
        UnloadObjectNow(sprite);
        if (refused)
        {
            outError = FormatString("path ID %d: sprite '%s' refused", entry.localID, name.c_str());
            return false;
        }
    }
    return true;
}
