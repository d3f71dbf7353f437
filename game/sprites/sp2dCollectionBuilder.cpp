// sp2dCollectionBuilder: sprite collections made at run time.
#include "game/sprites/sp2dCollectionBuilder.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dAtlasDescription.h"
#include "game/sprites/sp2dCollectionSizing.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dSpriteRecord.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Random.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// How far the uvs keep from a region's edge, in pixels: inside it across, outside it along v.
constexpr float kUvInset = 0.001f;
// The engine's integer range excludes its maximum, so stamps run from 0 to 2147483646.
constexpr int32_t kStampLimit = 2147483647;
// Goes into a record's atlasRotation when its region lies turned in the texture; upright records
// get 0.
constexpr int32_t kRotatedInAtlas = 2;

// A parallel array shorter than the region list ends the build, with the error its last index would raise,
// before anything is made.
void CheckCovers(ravlex::Array* list, int32_t regionCount)
{
    // The region list sets the count, so a longer array passes and its surplus entries are
    // ignored. With 3 regions and 2 names, index 2 is checked against a length of 2 and raises.
    // With no regions the test is false even for an empty array, so index -1 is never asked for; a
    // null array still raises.
    if (ravlex::NullCheck(list)->Length() < regionCount)
        ravlex::ArrayCheckIndex(list, regionCount - 1);
}

// Returns the centre first and then the full size, not the half size, with y up so that top is the
// larger value. Left -10, right 30, top 20 and bottom -20 give the centre (10, 0) and the size
// (40, 40).
ravlex::ArrayOf<TavixEngine::Vector3>* Box(float left, float right, float top, float bottom)
{
    auto* box = ravlex::NewArray<TavixEngine::Vector3>(2);
    box->Elements()[0] = {(left + right) / 2, (top + bottom) / 2, 0};
    box->Elements()[1] = {right - left, top - bottom, 0};
    return box;
}

template <class T>
ravlex::ArrayOf<T>* ArrayOfList(ravlex::List<T>* list)
{
    return ravlex::NullCheck(list)->ToArray();
}

} // namespace

// Wraps its one region in arrays of length one and takes the general path, so a single sprite gets
// the same checks and the same record layout as a larger collection.
sp2dSpriteCollectionData* sp2dCollectionBuilder::BuildSingleSprite(TavixEngine::Texture* texture,
                                                                   sp2dCollectionSizing* size, TavixEngine::Rect region,
                                                                   TavixEngine::Vector2 anchor)
{
    auto* names = ravlex::NewArray<ravlex::String*>(1);
    names->Elements()[0] = ravlex::StringNew(names::SingleSpriteName);
    auto* regions = ravlex::NewArray<TavixEngine::Rect>(1);
    regions->Elements()[0] = region;
    auto* anchors = ravlex::NewArray<TavixEngine::Vector2>(1);
    anchors->Elements()[0] = anchor;
    return BuildFromRegions(texture, size, names, regions, anchors);
}

sp2dSpriteCollectionData* sp2dCollectionBuilder::BuildFromRegions(TavixEngine::Texture* texture,
                                                                  sp2dCollectionSizing* size,
                                                                  ravlex::ArrayOf<ravlex::String*>* names,
                                                                  ravlex::ArrayOf<TavixEngine::Rect>* regions,
                                                                  ravlex::ArrayOf<TavixEngine::Vector2>* anchors)
{
    // This check cannot be left to BuildCollection: the texture's width and height are read while
    // the arguments are put together, before that method's own checks run.
    ravlex::NullCheck(texture);
    return BuildCollection(nullptr, texture, size, names, regions, nullptr, anchors, texture->get_width(),
                           texture->get_height(), nullptr);
}

sp2dSpriteCollectionData* sp2dCollectionBuilder::BuildFromRegionsFull(
    TavixEngine::Texture* texture, sp2dCollectionSizing* size, ravlex::ArrayOf<ravlex::String*>* names,
    ravlex::ArrayOf<TavixEngine::Rect>* regions, ravlex::ArrayOf<TavixEngine::Rect>* frames,
    ravlex::ArrayOf<TavixEngine::Vector2>* anchors, ravlex::ArrayOf<bool>* rotatedFlags, int32_t textureWidth,
    int32_t textureHeight)
{
    // The size comes from the caller and not from the texture, so regions may be measured in
    // another resolution than the one loaded. A region starting at x 512 of a stated width of 1024
    // maps to u 0.5 whatever the texture's real width.
    return BuildCollection(nullptr, texture, size, names, regions, frames, anchors, textureWidth, textureHeight,
                           rotatedFlags);
}

// The builders that take regions or a description end here. All argument checks come first, then
// the material, the host object and the component, and last one record per region, in region
// order.
sp2dSpriteCollectionData* sp2dCollectionBuilder::BuildCollection(
    TavixEngine::GameObject* parent, TavixEngine::Texture* texture, sp2dCollectionSizing* size,
    ravlex::ArrayOf<ravlex::String*>* names, ravlex::ArrayOf<TavixEngine::Rect>* regions,
    ravlex::ArrayOf<TavixEngine::Rect>* frames, ravlex::ArrayOf<TavixEngine::Vector2>* anchors,
    int32_t textureWidth, int32_t textureHeight, ravlex::ArrayOf<bool>* rotatedFlags)
{
    ravlex::NullCheck(size);
    ravlex::NullCheck(texture);
    const int32_t count = ravlex::NullCheck(regions)->Length();
    CheckCovers(names, count);
    CheckCovers(anchors, count);
    if (frames != nullptr)
        CheckCovers(frames, count);
    if (rotatedFlags != nullptr)
        CheckCovers(rotatedFlags, count);

    // The material first: a missing shader then leaves nothing behind either.
    auto* material = ravlex::New<TavixEngine::Material>();
    material->ConstructWithShader(TavixEngine::Shader::Find(ravlex::StringNew(names::BuiltCollectionShaderName)));
    material->SetMainTexture(texture);

    // The component goes onto the given object itself, not onto a child of it. Without a live one,
    // a new object is made to carry the collection.
    TavixEngine::GameObject* host = parent;
    if (!TavixEngine::Alive(host))
        host = TavixEngine::GameObject::New(ravlex::StringNew(names::BuiltCollectionObjectName));
    auto* collection = static_cast<sp2dSpriteCollectionData*>(ravlex::IsInstance(
        host->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dSpriteCollectionData>())),
        ravlex::ClassOf<sp2dSpriteCollectionData>()));
    // A result that is not of the collection class became null in the cast above, so this raises
    // before any field is written.
    ravlex::NullCheck(collection);

    const bool pixelUnits = size->sizingMode == sp2dCollectionSizing::kPixelUnits;
    collection->ownsResources = true;
    collection->version = 3;
    // The two stored factors multiply to pixels per world unit, the inverse of WorldUnitsPerPixel,
    // so they must change together with it. Size 10 and height 640 give 0.1 * 320 = 32, against 20
    // / 640 = 1/32 unit per pixel. In pixel units it is 2 * 0.5 = 1, where 2 is the inverse of the
    // effective size 0.5.
    collection->inverseOrthographicSize = pixelUnits ? 2.0f : 1.0f / size->orthographicSize;
    collection->halfReferenceHeight = size->EffectiveHeight() * 0.5f;
    collection->premultipliedAlpha = false;
    collection->primaryMaterial = material;
    // One entry in each list is enough because all records built here draw from the same texture
    // with the same material.
    collection->materials = ravlex::NewArray<TavixEngine::Material*>(1);
    collection->materials->Elements()[0] = material;
    collection->textures = ravlex::NewArray<TavixEngine::Texture*>(1);
    collection->textures->Elements()[0] = texture;
    collection->buildStamp = TavixEngine::Random::RandomRangeInt(0, kStampLimit);

    const float unitsPerPixel = size->WorldUnitsPerPixel();
    collection->spriteRecords = ravlex::NewArray<sp2dSpriteRecord*>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const bool rotated = rotatedFlags != nullptr && rotatedFlags->Elements()[i];
        const TavixEngine::Rect region = regions->Elements()[i];
        TavixEngine::Rect frame;
        if (frames != nullptr)
            frame = frames->Elements()[i];
        else
        {
            // A region is measured as it lies in the texture, a frame as the sprite stands
            // upright. A rotated region 40 wide and 100 high therefore belongs to a sprite 100
            // wide and 40 high.
            frame.m_Width = rotated ? region.m_Height : region.m_Width;
            frame.m_Height = rotated ? region.m_Width : region.m_Height;
        }
        sp2dSpriteRecord* record = BuildRecord(names->Elements()[i], rotated, textureWidth, textureHeight,
                                               unitsPerPixel, region, frame, anchors->Elements()[i]);
        // BuildRecord leaves the material unset, so any other caller of it has to assign one too.
        record->material = material;
        collection->spriteRecords->Elements()[i] = record;
    }
    return collection;
}

// Turns one pixel rectangle into a quad in world units around the anchor. The frame's x and y say
// where the region sits inside the untrimmed sprite, and its width and height give the untrimmed
// size. Positions come from region and frame together, the boxes from the frame's size alone.
sp2dSpriteRecord* sp2dCollectionBuilder::BuildRecord(ravlex::String* name, bool rotated, int32_t textureWidth,
                                                     int32_t textureHeight, float u, TavixEngine::Rect r,
                                                     TavixEngine::Rect f, TavixEngine::Vector2 a)
{
    auto* record = ravlex::New<sp2dSpriteRecord>();
    record->atlasRotation = rotated ? kRotatedInAtlas : 0;
    record->colliderKind = static_cast<int32_t>(ColliderKind::Unset);
    record->name = name;
    record->complexGeometry = false;

    const float w = static_cast<float>(textureWidth);
    const float h = static_cast<float>(textureHeight);
    const float uMin = (r.m_XMin + kUvInset) / w;
    const float uMax = (r.m_XMin + r.m_Width - kUvInset) / w;
    // Pixel y runs down while v runs up, so the region's lower edge gives vMin. In a texture 200
    // high, a region at y 50 with height 100 runs from about v 0.25 to v 0.75.
    const float vMin = 1 - (r.m_YMin + r.m_Height + kUvInset) / h;
    const float vMax = 1 - (r.m_YMin - kUvInset) / h;

    // The origin's offset from the quad's top-left (upright) or bottom-left (rotated) corner.
    const float ox = (f.m_XMin - a.x) * u;
    // A rotated quad stands as high as its region is wide. Taking that width off here starts at
    // the bottom edge, and y1 adds it back, so the top edge lands at (a.y - f.m_YMin) * u as in
    // the upright case.
    const float oy = rotated ? (a.y - f.m_YMin - r.m_Width) * u : (a.y - f.m_YMin) * u;

    auto* positions = ravlex::NewArray<TavixEngine::Vector3>(4);
    auto* uvs = ravlex::NewArray<TavixEngine::Vector2>(4);
    TavixEngine::Vector3* p = positions->Elements();
    TavixEngine::Vector2* t = uvs->Elements();
    if (rotated)
    {
        const float x1 = ox + r.m_Height * u;
        const float y1 = oy + r.m_Width * u;
        // Both branches write the corners as lower left, lower right, upper left, upper right. The
        // shared triangle list below indexes them in that order, so a change here has to be made
        // in both branches and in the list.
        p[0] = {ox, oy, 0};
        p[1] = {x1, oy, 0};
        p[2] = {ox, y1, 0};
        p[3] = {x1, y1, 0};
        // Going right along the sprite moves down the texture, and going up the sprite moves right
        // in it. This undoes a clockwise quarter turn made when the image was packed.
        t[0] = {uMin, vMax};
        t[1] = {uMin, vMin};
        t[2] = {uMax, vMax};
        t[3] = {uMax, vMin};
    }
    else
    {
        const float x1 = ox + r.m_Width * u;
        // With u 1, anchor (32, 32), frame (4, 6, 64, 64) and a region of 50 by 40, ox is -28 and
        // oy is 26, so the quad runs from (-28, -14) to (22, 26).
        const float y0 = oy - r.m_Height * u;
        p[0] = {ox, y0, 0};
        p[1] = {x1, y0, 0};
        p[2] = {ox, oy, 0};
        p[3] = {x1, oy, 0};
        t[0] = {uMin, vMin};
        t[1] = {uMax, vMin};
        t[2] = {uMin, vMax};
        t[3] = {uMax, vMax};
    }
    record->vertexPositions = positions;
    record->vertexUVs = uvs;
    // Empty arrays and not null, so that their length can still be read.
    record->vertexNormals = ravlex::NewArray<TavixEngine::Vector3>(0);
    record->vertexTangents = ravlex::NewArray<TavixEngine::Vector4>(0);
    // Each record gets its own copy of the indices, so changing one record's triangles leaves the
    // others alone.
    record->triangleIndices = ravlex::NewArray<int32_t>(6);
    for (int32_t i = 0; i < 6; ++i)
        record->triangleIndices->Elements()[i] = names::kNewRecordTriangles[i];

    // Both boxes are the untrimmed frame around the anchor.
    const float left = -u * a.x;
    const float right = u * (f.m_Width - a.x);
    // The anchor's y counts down from the sprite's top, so the top edge lies a.y pixels above the
    // origin. A 64 by 64 frame with anchor (32, 32) and u 1 spans -32 to 32 both ways, however
    // much was trimmed.
    const float top = u * a.y;
    const float bottom = u * (a.y - f.m_Height);
    // Two separate arrays, so a later change to one box does not alter the other.
    record->trimmedBox = Box(left, right, top, bottom);
    record->fullBox = Box(left, right, top, bottom);
    record->pixelWorldSize = {u, u};
    return record;
}

sp2dSpriteCollectionData* sp2dCollectionBuilder::BuildFromAtlasDescription(sp2dCollectionSizing* size,
                                                                           ravlex::String* text,
                                                                           TavixEngine::Texture* texture)
{
    sp2dAtlasDescription* description = sp2dAtlasDescription::Read(text);
    // The lists are copied to arrays before BuildCollection starts, so a null list raises before
    // any object is made. Frames and rotation flags are passed every time here, so these lists too
    // must cover all regions. The atlas size is the description's, not the texture's.
    return BuildCollection(nullptr, texture, size, ArrayOfList(description->spriteNames),
                           ArrayOfList(description->regions), ArrayOfList(description->frames),
                           ArrayOfList(description->anchors), description->atlasWidth, description->atlasHeight,
                           ArrayOfList(description->rotatedFlags));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dCollectionBuilder, "Assembly-CSharp.dll", "Game", "sp2dCollectionBuilder")
{
    RAVLEX_METHODS(BuildSingleSprite, BuildFromRegions, BuildFromRegionsFull, BuildCollection, BuildRecord,
                   BuildFromAtlasDescription);
}
