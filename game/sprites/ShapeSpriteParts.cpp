// ShapeSpriteParts: the generated-mesh sprites' shared steps.
#include "game/sprites/ShapeSpriteParts.h"

#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Exception.h"

namespace game::shape_parts {

namespace {

// Hidden from the scene and never saved with it.
constexpr int32_t kShapeMeshHideFlags = 4;

// Looks the component up by C's type object, then checks the class again before the cast, so the
// result is either a real C or null. Callers have to deal with the null.
template <class C>
C* FindOnObject(TavixEngine::Component* self)
{
    TavixEngine::Component* found = self->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<C>()));
    return static_cast<C*>(ravlex::IsInstance(found, ravlex::ClassOf<C>()));
}

} // namespace

// The sprite's own fields are not touched here: the caller has to store the returned mesh, or the
// next write will make another one.
TavixEngine::Mesh* MakeRenderMesh(sp2dBaseSprite* sprite)
{
    auto* mesh = ravlex::New<TavixEngine::Mesh>();
    mesh->Construct();
    mesh->set_hideFlags(kShapeMeshHideFlags);
    HandToMeshFilter(sprite, mesh);
    return mesh;
}

void HandToMeshFilter(sp2dBaseSprite* sprite, TavixEngine::Mesh* mesh)
{
    // The object must already have a mesh filter. None is added here, unlike the box collider in
    // KeepBoxCollider.
    ravlex::NullCheck(FindOnObject<TavixEngine::MeshFilter>(sprite))->set_mesh(mesh);
}

TavixEngine::Mesh* WriteWholeMesh(sp2dBaseSprite* sprite, TavixEngine::Mesh* mesh,
                                  ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                  ravlex::ArrayOf<TavixEngine::Color32>* colors,
                                  ravlex::ArrayOf<TavixEngine::Vector2>* uvs, ravlex::ArrayOf<int32_t>* triangles)
{
    // A mesh that was never made and one that has since been destroyed both take the first branch.
    // Clearing a live mesh first keeps its old triangles from pointing past the end of a shorter
    // new vertex array.
    if (!TavixEngine::Alive(mesh))
        mesh = MakeRenderMesh(sprite);
    else
        mesh->Clear(true);
    // Positions go in first because colours and uvs are matched to them one for one and the
    // triangles index into them.
    mesh->set_vertices(positions);
    mesh->set_colors32(colors);
    mesh->set_uv(uvs);
    mesh->set_triangles(triangles);
    mesh->RecalculateBounds();
    // A mesh just made is already on the filter; this call matters for the reused one, which the
    // filter may no longer hold. The returned mesh can differ from the one passed in, so callers
    // must keep the result.
    HandToMeshFilter(sprite, mesh);
    return mesh;
}

// Colours and triangles stay as they are, so the arrays must hold as many vertices as the mesh
// already has. The mesh is used without a test; CanRefreshInPlace is the question to ask first.
void RewritePositions(TavixEngine::Mesh* mesh, ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                      ravlex::ArrayOf<TavixEngine::Vector2>* uvs)
{
    mesh->set_vertices(positions);
    mesh->set_uv(uvs);
    mesh->RecalculateBounds();
}

bool CanRefreshInPlace(TavixEngine::Mesh* mesh, ravlex::Array* cache)
{
    // The null test has to stand before the length is read. An empty cache also answers false,
    // since it has no vertices to rewrite.
    return TavixEngine::Alive(mesh) && cache != nullptr && cache->Length() > 0;
}

void DestroyMesh(TavixEngine::Mesh* mesh)
{
    // The caller's pointer is not reset, so later code must go on asking Alive before using it.
    if (TavixEngine::Alive(mesh))
        TavixEngine::Object::Destroy(mesh, 0.0f);
}

void ApplyRecordMaterial(sp2dBaseSprite* sprite)
{
    // The sprite needs a current record here, and its materialClone is what gets compared and set.
    TavixEngine::Material* drawWith = ravlex::NullCheck(sprite->CurrentRecord())->materialClone;
    auto* renderer = static_cast<TavixEngine::Renderer*>(
        ravlex::IsInstance(sprite->get_renderer(), ravlex::ClassOf<TavixEngine::Renderer>()));
    if (TavixEngine::Object::InequalityOperator(ravlex::NullCheck(renderer)->get_sharedMaterial(), drawWith))
        renderer->set_material(drawWith);
}

void ColliderDepth(sp2dBaseSprite* sprite, float& outCentreZ, float& outHalfDepth)
{
    TavixEngine::BoxCollider* box = sprite->attachedBoxCollider;
    if (!TavixEngine::Alive(box))
    {
        outCentreZ = 0.0f;
        outHalfDepth = 0.5f;
        return;
    }
    outCentreZ = box->get_center().z;
    // The size is the full depth, so it is halved: a box with centre z 2 and size z 3 gives 2 and
    // 1.5, reaching from 0.5 to 3.5. Without a box the defaults reach from -0.5 to 0.5.
    outHalfDepth = box->get_size().z * 0.5f;
}

void KeepBoxCollider(sp2dBaseSprite* sprite, bool wanted, TavixEngine::Vector3 centre, TavixEngine::Vector3 halfSize)
{
    if (!wanted)
    {
        if (TavixEngine::Alive(sprite->attachedBoxCollider))
            TavixEngine::Object::Destroy(sprite->attachedBoxCollider, 0.0f);
        return;
    }
    // Adoption comes before the test below, so an object that already has a box collider does not
    // get a second one.
    AdoptBoxCollider(sprite);
    if (!TavixEngine::Alive(sprite->attachedBoxCollider))
    {
        auto* object = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(sprite->GetGameObject()));
        TavixEngine::Component* added =
            object->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<TavixEngine::BoxCollider>()));
        sprite->attachedBoxCollider = static_cast<TavixEngine::BoxCollider*>(
            ravlex::IsInstance(added, ravlex::ClassOf<TavixEngine::BoxCollider>()));
    }
    TavixEngine::BoxCollider* box = ravlex::NullCheck(sprite->attachedBoxCollider);
    // Extents are half sizes, as ColliderDepth gives them: a half depth of 0.5 makes a size z of
    // 1, which ColliderDepth reads back as 0.5.
    box->set_extents(halfSize);
    box->set_center(centre);
}

bool RepairSpriteIndex(sp2dBaseSprite* sprite)
{
    if (!TavixEngine::Alive(sprite->sourceCollection))
        return false;
    // With 10 sprites, index 9 stays, while 10 and -1 become 0.
    if (sprite->spriteIndex < 0 || sprite->spriteIndex >= sprite->sourceCollection->get_SpriteCount())
        sprite->spriteIndex = 0;
    return true;
}

// A live attached collider is kept without a search. Otherwise the field takes the search result,
// which is null when the object has no box collider.
void AdoptBoxCollider(sp2dBaseSprite* sprite)
{
    if (!TavixEngine::Alive(sprite->attachedBoxCollider))
        sprite->attachedBoxCollider = FindOnObject<TavixEngine::BoxCollider>(sprite);
}

} // namespace game::shape_parts
