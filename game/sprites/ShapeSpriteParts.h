// ShapeSpriteParts: what the sliced, clipped and tiled sprites share around their generated meshes: the mesh of
// their own on the object's mesh filter, the record's material, the box collider's depth and the box they keep.
#pragma once

#include "scripting/script/Vector3.h"

namespace TavixEngine {
struct BoxCollider;
struct Mesh;
} // namespace TavixEngine

namespace game {

struct sp2dBaseSprite;

namespace shape_parts {

// A new mesh, hidden and never saved (it belongs to the sprite), handed to the object's mesh filter.
TavixEngine::Mesh* MakeRenderMesh(sp2dBaseSprite* sprite);
void HandToMeshFilter(sp2dBaseSprite* sprite, TavixEngine::Mesh* mesh);
// The renderer draws with the current record's material unless it already does.
void ApplyRecordMaterial(sp2dBaseSprite* sprite);
// The depth the writers give the box: the attached box collider's centre z and half its z size, else 0 and 0.5.
void ColliderDepth(sp2dBaseSprite* sprite, float& outCentreZ, float& outHalfDepth);
// Wanted: the attached box collider (else the object's, else a new one) is set to the box. Not wanted: an attached
// one is destroyed, and the reference stays on it, counting as missing once it is gone.
void KeepBoxCollider(sp2dBaseSprite* sprite, bool wanted, TavixEngine::Vector3 centre, TavixEngine::Vector3 halfSize);
// False without a collection; else a sprite index outside the collection becomes 0.
bool RepairSpriteIndex(sp2dBaseSprite* sprite);
// Takes the object's box collider when none is attached.
void AdoptBoxCollider(sp2dBaseSprite* sprite);

} // namespace shape_parts

} // namespace game
