// sp2dUIMask: the rectangle's mesh and collider.
#include "game/sprites/sp2dUIMask.h"

#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Bounds.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Gizmos.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

using TavixEngine::Vector2;
using TavixEngine::Vector3;

// Hide flags of a mesh made at run time: not saved with the scene.
constexpr int32_t kDontSave = 4;
// Half the collider's thickness: the rectangle is 0.0002 thick.
constexpr float kColliderHalfDepth = 0.0001f;

// Entry i belongs to vertex i of FillMesh, so a change of order here needs the same change there
// and in MakeTriangleIndices.
ravlex::ArrayOf<Vector2>* MakeTexCoords()
{
    auto* coords = ravlex::NewArray<Vector2>(4);
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 4; ++i)
        (*coords)[i] = corners[i];
    return coords;
}

// The numbers index FillMesh's four vertices. Both triangles use the diagonal 1-2, bottom right to
// top left, so together they cover the rectangle without overlap.
ravlex::ArrayOf<int32_t>* MakeTriangleIndices()
{
    // Bottom left, top left, bottom right; then bottom right, top left, top right: both clockwise seen from -z.
    auto* indices = ravlex::NewArray<int32_t>(6);
    const int32_t order[6] = {0, 2, 1, 1, 2, 3};
    for (int32_t i = 0; i < 6; ++i)
        (*indices)[i] = order[i];
    return indices;
}

// Maps 0 to 255 onto 0 to 1; the float divisor keeps the division from truncating, so 96 gives
// about 0.376 and not 0.
TavixEngine::Color ColorOf(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

} // namespace

ravlex::ArrayOf<Vector2>* sp2dUIMask::TexCoords = nullptr;
ravlex::ArrayOf<int32_t>* sp2dUIMask::TriangleIndices = nullptr;

// Each array is tested on its own and made once, then shared by all masks. Code that reads either
// one has to call this first, as FillMesh does.
void sp2dUIMask::EnsureClassData()
{
    if (TexCoords == nullptr)
        TexCoords = MakeTexCoords();
    if (TriangleIndices == nullptr)
        TriangleIndices = MakeTriangleIndices();
}

// Gives the rectangle's bottom left corner in local space, with the object at 0,0. With size 4 by
// 2 and anchor 5, column 5 % 3 = 2 gives x -4 and row 5 / 3 = 1 gives y -1, so the rectangle spans
// x -4 to 0 and y -1 to 1.
Vector2 sp2dUIMask::Origin()
{
    const float w = size.x, h = size.y;
    // Must come before the table lookups: 9 would give row 3, and a negative code a negative
    // index.
    if (anchor < 0 || anchor > 8)
        return {0, 0};
    const float columns[3] = {0, -w / 2, -w};
    const float rows[3] = {0, -h / 2, -h};
    return {columns[anchor % 3], rows[anchor / 3]};
}

// Rewrites the given mesh in place and returns it, so Build can use it both for a new mesh and to
// refresh one already assigned. The mesh must not be null.
TavixEngine::Mesh* sp2dUIMask::FillMesh(TavixEngine::Mesh* mesh)
{
    EnsureClassData();
    const Vector2 origin = Origin();
    const float w = size.x, h = size.y;
    auto* vertices = ravlex::NewArray<Vector3>(4);
    (*vertices)[0] = {origin.x, origin.y, -depth};
    (*vertices)[1] = {origin.x + w, origin.y, -depth};
    (*vertices)[2] = {origin.x, origin.y + h, -depth};
    (*vertices)[3] = {origin.x + w, origin.y + h, -depth};
    // Vertices go in first, because the uvs and triangle indices refer to them by position.
    mesh->set_vertices(vertices);
    mesh->set_uv(TexCoords);
    mesh->set_triangles(TriangleIndices);
    TavixEngine::Bounds bounds;
    // Build reads its collider's x and y from these bounds, so they have to match the vertices'
    // corners. It takes no z from them.
    bounds.SetFromMinMax({origin.x, origin.y, 0}, {origin.x + w, origin.y + h, 0});
    mesh->SetBounds(bounds);
    return mesh;
}

// Can run again after anchor, size, depth or createCollider changes: a live mesh and collider are
// updated, not duplicated. The object must have a mesh filter.
void sp2dUIMask::Build()
{
    TavixEngine::MeshFilter* filter = ravlex::NullCheck(CachedFilter());
    TavixEngine::Mesh* mesh = filter->get_sharedMesh();
    // An assigned mesh is overwritten in place, so whatever else shares it changes too.
    if (!TavixEngine::Alive(mesh))
    {
        mesh = ravlex::New<TavixEngine::Mesh>();
        mesh->Construct();
        mesh->set_hideFlags(kDontSave);
        filter->set_sharedMesh(FillMesh(mesh));
    }
    else
        FillMesh(mesh);
    // Switching the collider off also removes one that was already on the object, not just one
    // added here. The cached pointer is cleared so that a later Build looks again.
    if (!createCollider)
    {
        TavixEngine::BoxCollider* existing = CachedCollider();
        if (TavixEngine::Alive(existing))
            TavixEngine::Object::DestroyWithoutDelay(existing);
        cachedCollider = nullptr;
        return;
    }
    // The lookup comes before the add, so a rebuild does not stack a second collider on the
    // object.
    TavixEngine::BoxCollider* collider = CachedCollider();
    if (!TavixEngine::Alive(collider))
    {
        auto* object = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
        collider = AsClass<TavixEngine::BoxCollider>(object->AddComponentOfType(TypeOf<TavixEngine::BoxCollider>()));
        cachedCollider = collider;
    }
    const TavixEngine::Bounds bounds = mesh->GetBounds();
    // Extents are half sizes. Size 4 by 2 with anchor 4 and depth 1 gives centre 0,0 and extents
    // 2,1, so the collider sits at 0,0,-1 in the plane of the mesh.
    const Vector3 centre = bounds.GetCenter(), extents = bounds.GetExtents();
    ravlex::NullCheck(collider)->set_center({centre.x, centre.y, -depth});
    collider->set_extents({extents.x, extents.y, kColliderHalfDepth});
}

// Destroys whichever mesh the filter holds, made by Build or assigned beforehand. A missing filter
// is no error here, unlike in Build, since this also runs while the object is being torn down.
void sp2dUIMask::DestroyMesh()
{
    TavixEngine::MeshFilter* filter = CachedFilter();
    if (!TavixEngine::Alive(filter))
        return;
    TavixEngine::Mesh* mesh = filter->get_sharedMesh();
    if (TavixEngine::Alive(mesh))
        TavixEngine::Object::DestroyWithoutDelay(mesh);
}

// A destroyed component is returned as a plain null. A failed lookup is not remembered, so the
// next call searches again.
TavixEngine::MeshFilter* sp2dUIMask::CachedFilter()
{
    if (!TavixEngine::Alive(cachedFilter))
        cachedFilter = AsClass<TavixEngine::MeshFilter>(GetComponent(TypeOf<TavixEngine::MeshFilter>()));
    return TavixEngine::Alive(cachedFilter) ? cachedFilter : nullptr;
}

// Works like CachedFilter; Build takes the null result as its cue to add a collider.
TavixEngine::BoxCollider* sp2dUIMask::CachedCollider()
{
    if (!TavixEngine::Alive(cachedCollider))
        cachedCollider = AsClass<TavixEngine::BoxCollider>(GetComponent(TypeOf<TavixEngine::BoxCollider>()));
    return TavixEngine::Alive(cachedCollider) ? cachedCollider : nullptr;
}

void sp2dUIMask::DrawOutline()
{
    auto* transform = AsClass<TavixEngine::Transform>(GetTransform());
    // With the object's matrix set, the cubes below are given in local units and follow its
    // position, rotation and scale.
    TavixEngine::Gizmos::SetMatrix(ravlex::NullCheck(transform)->GetLocalToWorldMatrix());
    const Vector2 origin = Origin();
    // The box runs from the object's plane at z 0 to the mesh at -depth, hence the centre at half
    // the depth.
    const Vector3 centre{origin.x + size.x / 2, origin.y + size.y / 2, -depth / 2};
    const Vector3 extent{size.x, size.y, depth};
    TavixEngine::Gizmos::SetColor(ColorOf(56, 146, 227, 96));
    TavixEngine::Gizmos::DrawCube(centre, extent);
    TavixEngine::Gizmos::SetColor(ColorOf(22, 145, 255, 255));
    TavixEngine::Gizmos::DrawWireCube(centre, extent);
}

} // namespace game

// The two cached components are left out of the saved data, so each loaded mask finds its own
// again.
RAVLEX_DEFINE_CLASS(game::sp2dUIMask, "Assembly-CSharp.dll", "Game", "sp2dUIMask")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(anchor, size, depth, createCollider);
    RAVLEX_FIELD(cachedFilter, Public | NotSerialized);
    RAVLEX_FIELD(cachedCollider, Public | NotSerialized);
    b.StaticField("TexCoords", &game::sp2dUIMask::TexCoords);
    b.StaticField("TriangleIndices", &game::sp2dUIMask::TriangleIndices);
    RAVLEX_METHODS(EnsureClassData, Build, DestroyMesh, FillMesh, Origin, CachedFilter, CachedCollider, DrawOutline);
}
