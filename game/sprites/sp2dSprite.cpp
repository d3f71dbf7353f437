// sp2dSprite: the plain toolkit sprite.
#include "game/sprites/sp2dSprite.h"

#include "game/sprites/sp2dCollectionSizing.h"
#include "game/sprites/sp2dSpriteCreation.h"

#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Hidden from the scene and never saved with it: the mesh belongs to the sprite.
constexpr int32_t kDontSave = 4;

// Gives null when the object has no mesh filter. MakeRenderMesh treats that as an error, while
// RebuildAll just skips the step.
TavixEngine::MeshFilter* FindMeshFilter(TavixEngine::Component* self)
{
    using TavixEngine::MeshFilter;
    TavixEngine::Component* found = self->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<MeshFilter>()));
    return static_cast<MeshFilter*>(ravlex::IsInstance(found, ravlex::ClassOf<MeshFilter>()));
}

// Takes the untyped array base, so only the length matters. A null source gives an empty array and
// not null, so a record without normals or tangents can still be built.
template <class E>
ravlex::ArrayOf<E>* SameLengthAs(ravlex::Array* source)
{
    return ravlex::NewArray<E>(source != nullptr ? source->Length() : 0);
}

} // namespace

void sp2dSprite::Awake()
{
    RefreshActiveCollection();
    MakeRenderMesh();
    // The mesh already exists at this point, but without a collection there is no record to fill
    // it from.
    if (!TavixEngine::Alive(sourceCollection))
        return;
    // A stored index can outlive the sprite it named: index 12 in a collection of 10 becomes 0,
    // and the field itself is changed.
    if (spriteIndex < 0 || spriteIndex >= sourceCollection->get_SpriteCount())
        spriteIndex = 0;
    BuildMesh();
}

// The sprite owns both meshes and must release them itself. Each is tested first because it may
// never have been made or may already be gone.
void sp2dSprite::OnDestroy()
{
    if (TavixEngine::Alive(renderMesh))
        TavixEngine::Object::DestroyImmediate(renderMesh, false);
    if (TavixEngine::Alive(colliderMesh))
        TavixEngine::Object::DestroyImmediate(colliderMesh, false);
}

void sp2dSprite::BuildMesh()
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    const int32_t count = ravlex::NullCheck(record->vertexPositions)->Length();
    // Positions and colours follow the vertex count, while normals and tangents follow the
    // record's own arrays, which may be empty.
    positionCache = ravlex::NewArray<TavixEngine::Vector3>(count);
    colorCache = ravlex::NewArray<TavixEngine::Color32>(count);
    normalCache = SameLengthAs<TavixEngine::Vector3>(record->vertexNormals);
    tangentCache = SameLengthAs<TavixEngine::Vector4>(record->vertexTangents);
    FillScaledPositions(positionCache, normalCache, tangentCache);
    FillColors(colorCache);
    // BuildMesh can be called when the mesh from Awake does not exist, and WriteWholeMesh uses
    // renderMesh without checking it.
    if (!TavixEngine::Alive(renderMesh))
        MakeRenderMesh();
    WriteWholeMesh(record, false);
    RefreshMaterial();
    MakeCollider();
}

// Refills the existing mesh for the current record and, unlike BuildMesh, leaves the material and
// the collider alone. Without a live mesh it does nothing.
void sp2dSprite::RebuildGeometry()
{
    if (!TavixEngine::Alive(renderMesh))
        return;
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    const int32_t count = ravlex::NullCheck(record->vertexPositions)->Length();
    // Going from one 4-vertex record to another reuses the arrays; going from 4 to 12 vertices
    // replaces all four of them.
    if (positionCache == nullptr || positionCache->Length() != count)
    {
        positionCache = ravlex::NewArray<TavixEngine::Vector3>(count);
        normalCache = SameLengthAs<TavixEngine::Vector3>(record->vertexNormals);
        tangentCache = SameLengthAs<TavixEngine::Vector4>(record->vertexTangents);
        colorCache = ravlex::NewArray<TavixEngine::Color32>(count);
    }
    FillScaledPositions(positionCache, normalCache, tangentCache);
    FillColors(colorCache);
    WriteWholeMesh(record, true);
}

// Overwrites renderMesh without destroying an earlier mesh, so BuildMesh calls it only when none
// is alive. The object needs a mesh filter, or the null check fails.
void sp2dSprite::MakeRenderMesh()
{
    renderMesh = ravlex::New<TavixEngine::Mesh>();
    renderMesh->Construct();
    renderMesh->set_hideFlags(kDontSave);
    ravlex::NullCheck(FindMeshFilter(this))->set_mesh(renderMesh);
}

void sp2dSprite::WriteWholeMesh(sp2dSpriteRecord* record, bool withBounds)
{
    // Clearing first keeps old triangles from pointing past the end of a shorter vertex array, as
    // when 12 vertices become 4.
    renderMesh->Clear(true);
    renderMesh->set_vertices(positionCache);
    renderMesh->set_normals(normalCache);
    renderMesh->set_tangents(tangentCache);
    renderMesh->set_colors32(colorCache);
    // Texture coordinates and triangles are passed straight from the record, so they have to match
    // the vertex count the caches were sized for.
    renderMesh->set_uv(record->vertexUVs);
    if (withBounds)
        renderMesh->SetBounds(ScaledBounds());
    // Triangles go in last because their indices refer to the vertices set above.
    renderMesh->set_triangles(record->triangleIndices);
}

// Updates the mesh in place without clearing it or touching its triangles, so it suits a record
// with the same vertex count and triangle layout; RebuildGeometry handles a different one.
void sp2dSprite::RefreshVertices()
{
    // Nothing has been built yet, so there is nothing to refresh; BuildMesh will write everything
    // later.
    if (!TavixEngine::Alive(renderMesh) || positionCache == nullptr || positionCache->Length() == 0)
        return;
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    // A record without the arrays (rather than empty ones) is a data error, as any missing reference is.
    if (ravlex::NullCheck(record->vertexNormals)->Length() != ravlex::NullCheck(normalCache)->Length())
        normalCache = ravlex::NewArray<TavixEngine::Vector3>(record->vertexNormals->Length());
    if (ravlex::NullCheck(record->vertexTangents)->Length() != ravlex::NullCheck(tangentCache)->Length())
        tangentCache = ravlex::NewArray<TavixEngine::Vector4>(record->vertexTangents->Length());
    FillScaledPositions(positionCache, normalCache, tangentCache);
    renderMesh->set_vertices(positionCache);
    renderMesh->set_normals(normalCache);
    renderMesh->set_tangents(tangentCache);
    renderMesh->set_uv(record->vertexUVs);
    // The positions may have grown or moved with the scale, so the bounds have to follow them or
    // the sprite could be culled wrongly.
    renderMesh->SetBounds(ScaledBounds());
}

void sp2dSprite::RefreshColors()
{
    // Without a mesh or colours the call is dropped, not turned into a build; BuildMesh fills the
    // colours from the current settings when it runs.
    if (!TavixEngine::Alive(renderMesh) || colorCache == nullptr || colorCache->Length() == 0)
        return;
    FillColors(colorCache);
    renderMesh->set_colors32(colorCache);
}

void sp2dSprite::RefreshMaterial()
{
    TavixEngine::Material* drawWith = ravlex::NullCheck(CurrentRecord())->materialClone;
    auto* renderer = static_cast<TavixEngine::Renderer*>(
        ravlex::IsInstance(get_renderer(), ravlex::ClassOf<TavixEngine::Renderer>()));
    // Assigns only on a real difference, so repeated refreshes with the same material leave the
    // renderer untouched.
    if (TavixEngine::Object::InequalityOperator(ravlex::NullCheck(renderer)->get_sharedMaterial(), drawWith))
        renderer->set_material(drawWith);
}

// Counts the vertices last cached, not those of the current record, and is 0 before the first
// build.
int32_t sp2dSprite::CurrentVertexCount()
{
    return positionCache != nullptr ? positionCache->Length() : 0;
}

// After the base class has done its rebuild, the mesh is attached again, since the filter may by
// then hold a different one or none.
void sp2dSprite::RebuildAll()
{
    sp2dBaseSprite::RebuildAll();
    TavixEngine::MeshFilter* filter = FindMeshFilter(this);
    if (TavixEngine::Alive(filter))
        filter->set_mesh(renderMesh);
}

// This and the two functions below fix the base class templates to sp2dSprite, giving plain
// functions whose addresses can be registered.
sp2dSprite* sp2dSprite::AddSpriteComponent(TavixEngine::GameObject* object, sp2dSpriteCollectionData* collection,
                                           int32_t spriteIndex)
{
    return sp2dBaseSprite::AddSpriteComponent<sp2dSprite>(object, collection, spriteIndex);
}

sp2dSprite* sp2dSprite::AddSpriteComponentByName(TavixEngine::GameObject* object,
                                                 sp2dSpriteCollectionData* collection, ravlex::String* spriteName)
{
    return sp2dBaseSprite::AddSpriteComponentByName<sp2dSprite>(object, collection, spriteName);
}

TavixEngine::GameObject* sp2dSprite::CreateFromTexture(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                       TavixEngine::Rect region, TavixEngine::Vector2 anchor)
{
    // The rectangle and the anchor are passed on as loose numbers in the order x, y, width,
    // height, anchor x, anchor y.
    return sp2dBaseSprite::CreateFromTexture<sp2dSprite>(texture, size, region.m_XMin, region.m_YMin,
                                                         region.m_Width, region.m_Height, anchor.x, anchor.y);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSprite, "Assembly-CSharp.dll", "Game", "sp2dSprite")
{
    b.Parent<game::sp2dBaseSprite>();
    // The mesh and caches are left out of stored scenes; Awake makes the mesh again and BuildMesh
    // refills the arrays.
    RAVLEX_FIELD(renderMesh, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(positionCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(normalCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(tangentCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(colorCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_VIRTUAL_METHOD(BuildMesh);
    RAVLEX_VIRTUAL_METHOD(RebuildGeometry);
    RAVLEX_VIRTUAL_METHOD(RefreshVertices);
    RAVLEX_VIRTUAL_METHOD(RefreshColors);
    RAVLEX_VIRTUAL_METHOD(RefreshMaterial);
    RAVLEX_VIRTUAL_METHOD(CurrentVertexCount);
    RAVLEX_VIRTUAL_METHOD(RebuildAll);
    // Registered by name and address; the base class templates of the same names have no single
    // address to give.
    b.Method("AddSpriteComponent", &game::sp2dSprite::AddSpriteComponent);
    b.Method("AddSpriteComponentByName", &game::sp2dSprite::AddSpriteComponentByName);
    b.Method("CreateFromTexture", &game::sp2dSprite::CreateFromTexture);
}
