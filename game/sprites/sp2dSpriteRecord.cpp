// sp2dSpriteRecord: one sprite of a collection.
#include "game/sprites/sp2dSpriteRecord.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Material.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

sp2dSpriteRecord::sp2dSpriteRecord()
{
    // Each record gets an array of its own, so changing one sprite's triangles touches neither the
    // shared table nor another record. Six entries are the two triangles of a plain quad.
    triangleIndices = ravlex::NewArray<int32_t>(6);
    for (int32_t i = 0; i < 6; ++i)
        triangleIndices->Elements()[i] = names::kNewRecordTriangles[i];
}

bool sp2dSpriteRecord::IsUsable()
{
    // Only the name decides; the mesh arrays are not looked at, so a usable record may still lack
    // geometry.
    return !ravlex::StringIsNullOrEmpty(name);
}

TavixEngine::Bounds sp2dSpriteRecord::TrimmedBounds()
{
    TavixEngine::Bounds bounds;
    // The box arrays hold the centre in entry 0 and the size in entry 1, the layout the clipped
    // writer also reads.
    bounds.Construct((*ravlex::NullCheck(trimmedBox))[0], (*trimmedBox)[1]);
    return bounds;
}

TavixEngine::Bounds sp2dSpriteRecord::FullBounds()
{
    TavixEngine::Bounds bounds;
    bounds.Construct((*ravlex::NullCheck(fullBox))[0], (*fullBox)[1]);
    return bounds;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ColliderKind, "Assembly-CSharp.dll", "Game", "ColliderKind")
{
    b.Value("Unset", game::ColliderKind::Unset);
    b.Value("None", game::ColliderKind::None);
    b.Value("Box", game::ColliderKind::Box);
    b.Value("Mesh", game::ColliderKind::Mesh);
}

RAVLEX_DEFINE_CLASS(game::sp2dSpriteRecord, "Assembly-CSharp.dll", "Game", "sp2dSpriteRecord")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(name, trimmedBox, fullBox, pixelWorldSize, vertexPositions, vertexNormals, vertexTangents, vertexUVs,
                  triangleIndices, material);
    // Registered on its own because it needs the NotSerialized flag: the clone is not saved with
    // the record, while material is.
    RAVLEX_FIELD(materialClone, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(materialIndex, extraPadding, sourceRegion, complexGeometry, atlasRotation, layoutVariant,
                  colliderKind, colliderPoints, colliderTrianglesFront, colliderTrianglesBack, convexCollider);
    RAVLEX_METHODS(IsUsable, TrimmedBounds, FullBounds);
}
