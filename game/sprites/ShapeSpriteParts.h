// ShapeSpriteParts: what the sliced, clipped and tiled sprites share around their generated meshes: the mesh of
// their own on the object's mesh filter, the record's material, the box collider's depth and the box they keep.
#pragma once

#include "scripting/script/Color32.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"

#include <cstdint>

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
// The whole mesh from the caches, in the order the mesh checks them, into the sprite's mesh (made when missing,
// else cleared), its bounds from the vertices, handed to the mesh filter; gives the mesh.
TavixEngine::Mesh* WriteWholeMesh(sp2dBaseSprite* sprite, TavixEngine::Mesh* mesh,
                                  ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                  ravlex::ArrayOf<TavixEngine::Color32>* colors,
                                  ravlex::ArrayOf<TavixEngine::Vector2>* uvs, ravlex::ArrayOf<int32_t>* triangles);
// New positions and uvs into the mesh, its bounds from them.
void RewritePositions(TavixEngine::Mesh* mesh, ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                      ravlex::ArrayOf<TavixEngine::Vector2>* uvs);
// A refresh can rewrite the mesh in place only while the mesh and the cache it rewrites exist; else it rebuilds.
bool CanRefreshInPlace(TavixEngine::Mesh* mesh, ravlex::Array* cache);
void DestroyMesh(TavixEngine::Mesh* mesh);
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
