// sp2dBaseSprite: the common base of the toolkit's mesh sprites.
#include "game/sprites/sp2dBaseSprite.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dPixelPerfectHelper.h"

#include "scripting/script/Application.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace game {

namespace {

// 1 for zero and above, so an unmirrored axis stays unmirrored.
float SignOf(float value)
{
    return value >= 0 ? 1.0f : -1.0f;
}

// GetTransform's result passes through IsInstance, which gives null when the object is not of the
// class, and NullCheck turns that null into a raised error before the position is read.
TavixEngine::Vector3 PositionOf(TavixEngine::Component* component)
{
    auto* transform = static_cast<TavixEngine::Transform*>(
        ravlex::IsInstance(component->GetTransform(), ravlex::ClassOf<TavixEngine::Transform>()));
    return ravlex::NullCheck(transform)->GetPosition();
}

// The first component of the class on the sprite's object, or null.
template <class C>
C* FindComponent(TavixEngine::Component* self)
{
    TavixEngine::Component* found = self->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<C>()));
    return static_cast<C*>(ravlex::IsInstance(found, ravlex::ClassOf<C>()));
}

// Adds a new component without looking for one that is already there, so the collider code tests
// its stored reference before it calls this.
template <class C>
C* AddComponent(TavixEngine::Component* self)
{
    auto* object = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(self->GetGameObject()));
    TavixEngine::Component* added = object->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<C>()));
    return static_cast<C*>(ravlex::IsInstance(added, ravlex::ClassOf<C>()));
}

// Takes entry 0 of the box as the centre and entry 1 as the size, and multiplies both by the scale
// axis by axis. Centre (1, 2, 0) and size (4, 6, 0) at scale (2, 1, 1) give centre (2, 2, 0) and
// size (8, 6, 0): the box grows about the sprite's origin, not about its own middle.
TavixEngine::Bounds ScaledBox(ravlex::ArrayOf<TavixEngine::Vector3>* box, TavixEngine::Vector3 scale)
{
    TavixEngine::Bounds bounds;
    bounds.Construct(TavixEngine::Vector3::MultiplyComponents((*ravlex::NullCheck(box))[0], scale), TavixEngine::Vector3::MultiplyComponents((*box)[1], scale));
    return bounds;
}

} // namespace

// Changes only the two references. The mesh, material and collider stay as they are until a
// refresh or RebuildAll, and a null collection raises.
void sp2dBaseSprite::AssignCollection(sp2dSpriteCollectionData* collection)
{
    sourceCollection = collection;
    activeCollection = ravlex::NullCheck(collection)->get_Effective();
}

// Resolves the effective collection on first need. One that is still alive is kept, even if the
// source would now resolve to another; RefreshActiveCollection is the call that resolves again
// regardless.
void sp2dBaseSprite::EnsureActiveCollection()
{
    if (!TavixEngine::Alive(activeCollection) && TavixEngine::Alive(sourceCollection))
        activeCollection = sourceCollection->get_Effective();
}

void sp2dBaseSprite::RefreshActiveCollection()
{
    if (TavixEngine::Alive(sourceCollection))
        activeCollection = sourceCollection->get_Effective();
}

// An equal colour returns early and costs no refresh. The tint must be stored before
// RefreshColors, because FillColors reads it from the field. Positions and collider do not depend
// on it and are left alone.
void sp2dBaseSprite::ChangeColor(TavixEngine::Color color)
{
    if (!TavixEngine::Color::NotEqual(color, tint))
        return;
    tint = color;
    EnsureActiveCollection();
    RefreshColors();
}

// The scale is baked into the vertex positions and the box collider rather than set on the
// transform, so both have to be recomputed here, after the field holds the new value.
void sp2dBaseSprite::ChangeScale(TavixEngine::Vector3 scale)
{
    if (!TavixEngine::Vector3::NotEqual(scale, spriteScale))
        return;
    spriteScale = scale;
    EnsureActiveCollection();
    RefreshVertices();
    RefreshCollider();
}

void sp2dBaseSprite::FitPixelPerfect()
{
    float size = 1.0f;
    TavixEngine::Camera* main = TavixEngine::Camera::get_main();
    if (TavixEngine::Alive(sp2dCamera::s_instance))
    {
        // An old collection version is only logged; the size is still taken from its
        // halfReferenceHeight and the scaling goes on.
        sp2dSpriteCollectionData* collection = ravlex::NullCheck(sourceCollection);
        if (collection->version <= 1)
            TavixEngine::Debug::LogAsError(ravlex::StringNew(names::OldCollectionPixelPerfectError));
        size = collection->halfReferenceHeight;
    }
    else if (TavixEngine::Alive(main))
    {
        if (main->get_orthographic())
            size = main->get_orthographicSize();
        else
        {
            // Depth is the difference along world z, so it fits a camera that looks along that
            // axis: a camera at z -10 and a sprite at z 0 give 10.
            const float depth = PositionOf(this).z - PositionOf(main).z;
            size = sp2dPixelPerfectHelper::PerspectiveHalfHeight(main->get_fieldOfView(), depth);
        }
    }
    else
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::NoCameraPixelPerfectError));
    // The result replaces the old scale and keeps only its signs. Size 5 with an inverse of 0.1
    // gives k = 0.5, so a scale of (-2, 3, 1) becomes (-0.5, 0.5, 0.5). A zero component counts as
    // positive and becomes k.
    const float k = size * ravlex::NullCheck(sourceCollection)->inverseOrthographicSize;
    ChangeScale({k * SignOf(spriteScale.x), k * SignOf(spriteScale.y), k * SignOf(spriteScale.z)});
}

void sp2dBaseSprite::SetFlipX(bool flipped)
{
    TavixEngine::Vector3 scale = spriteScale;
    // Taking the absolute value first makes the call repeatable: flipping a scale of -2 again
    // gives -2, which ChangeScale drops as unchanged, instead of toggling back.
    scale.x = flipped ? -std::fabs(scale.x) : std::fabs(scale.x);
    ChangeScale(scale);
}

void sp2dBaseSprite::SetFlipY(bool flipped)
{
    TavixEngine::Vector3 scale = spriteScale;
    scale.y = flipped ? -std::fabs(scale.y) : std::fabs(scale.y);
    ChangeScale(scale);
}

// Moves the sprite to another record, rewriting only the vertices when the old and new records
// share a mesh layout and rebuilding the geometry otherwise.
void sp2dBaseSprite::SelectSpriteIndex(int32_t value)
{
    // The unclamped value is compared, so selecting past the end goes through the switch every time.
    if (value == spriteIndex)
        return;
    EnsureActiveCollection();
    ravlex::ArrayOf<sp2dSpriteRecord*>* records = ravlex::NullCheck(ravlex::NullCheck(activeCollection)->spriteRecords);
    const int32_t count = records->Length();
    // Out-of-range values are clamped to the nearest end: with 10 records, -3 selects 0 and 12
    // selects 9.
    const int32_t newIndex = value < 0 ? 0 : value > count - 1 ? count - 1 : value;
    sp2dSpriteRecord* next = ravlex::NullCheck((*records)[newIndex]);
    // The old index is tested for range before it is used to read a record, since it is -1 during
    // a collection switch and may lie past the end of a shorter collection. In both cases the
    // layout counts as different, which forces a full rebuild.
    bool sameLayout = spriteIndex >= 0 && spriteIndex < count &&
                      CurrentVertexCount() == ravlex::NullCheck(next->vertexPositions)->Length();
    if (sameLayout)
        sameLayout = ravlex::NullCheck(records->Elements()[spriteIndex])->layoutVariant == next->layoutVariant;
    // The layout comparison above needs the old index and the refreshes below need the new one, so
    // the assignment has to stand between them.
    spriteIndex = newIndex;
    if (sameLayout)
        RefreshVertices();
    else
        RebuildGeometry();
    RefreshMaterial();
    RefreshCollider();
}

// Returns false and leaves the shown sprite unchanged when the name is unknown. The -1 passed to
// the lookup is what tells a missing name from record 0.
bool sp2dBaseSprite::SelectSpriteByName(ravlex::String* spriteName)
{
    const int32_t index = ravlex::NullCheck(sourceCollection)->FindSpriteIndex(spriteName, -1);
    if (index == -1)
    {
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::MissingSpriteNameError));
        return false;
    }
    SelectSpriteIndex(index);
    return true;
}

void sp2dBaseSprite::SelectCollectionAndSprite(sp2dSpriteCollectionData* collection, int32_t index)
{
    if (!TavixEngine::Object::InequalityOperator(collection, sourceCollection))
    {
        SelectSpriteIndex(index);
        return;
    }
    sourceCollection = collection;
    activeCollection = ravlex::NullCheck(collection)->get_Effective();
    // Resetting the index keeps SelectSpriteIndex from returning early when the same number is
    // chosen in the new collection, as in going from record 0 to record 0. It also rules out the
    // vertices-only path, because the old mesh was built from another collection's record.
    spriteIndex = -1;
    SelectSpriteIndex(index);
    RefreshMaterial();
}

// The name is looked up in the new collection before anything is switched, so a failed lookup
// leaves both the collection and the sprite as they were.
bool sp2dBaseSprite::SelectCollectionAndSpriteByName(sp2dSpriteCollectionData* collection, ravlex::String* spriteName)
{
    const int32_t index = ravlex::NullCheck(collection)->FindSpriteIndex(spriteName, -1);
    if (index == -1)
    {
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::MissingSpriteNameError));
        return false;
    }
    SelectCollectionAndSprite(collection, index);
    return true;
}

// An unknown name gives 0, not -1, and nothing is logged, so a caller cannot tell it from the
// first record.
int32_t sp2dBaseSprite::LookupSpriteIndex(ravlex::String* spriteName)
{
    EnsureActiveCollection();
    return ravlex::NullCheck(activeCollection)->FindSpriteIndex(spriteName, 0);
}

int32_t sp2dBaseSprite::RecordVertexCount()
{
    return ravlex::NullCheck(ravlex::NullCheck(CurrentRecord())->vertexPositions)->Length();
}

int32_t sp2dBaseSprite::RecordIndexCount()
{
    return ravlex::NullCheck(ravlex::NullCheck(CurrentRecord())->triangleIndices)->Length();
}

// Fills arrays the caller has sized; each one in use needs room for RecordVertexCount entries.
// Passing an empty normals or tangents array means that the mesh does without them, while a null
// one raises. Only positions are multiplied by the scale.
void sp2dBaseSprite::FillScaledPositions(ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                         ravlex::ArrayOf<TavixEngine::Vector3>* normals,
                                         ravlex::ArrayOf<TavixEngine::Vector4>* tangents)
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    const int32_t count = RecordVertexCount();
    ravlex::NullCheck(positions);
    for (int32_t i = 0; i < count; ++i)
        (*positions)[i] = TavixEngine::Vector3::MultiplyComponents((*record->vertexPositions)[i], spriteScale);
    if (ravlex::NullCheck(normals)->Length() > 0)
        for (int32_t i = 0; i < count; ++i)
            (*normals)[i] = (*ravlex::NullCheck(record->vertexNormals))[i];
    if (ravlex::NullCheck(tangents)->Length() > 0)
        for (int32_t i = 0; i < count; ++i)
            (*tangents)[i] = (*ravlex::NullCheck(record->vertexTangents))[i];
}

void sp2dBaseSprite::FillColors(ravlex::ArrayOf<TavixEngine::Color32>* colors)
{
    TavixEngine::Color color = tint;
    // Reads activeCollection directly, so it must be resolved by now, as ChangeColor does before
    // its refresh. With premultiplied alpha a tint of (1, 0.5, 0, 0.5) is written as (0.5, 0.25,
    // 0, 0.5); alpha itself is unchanged.
    if (ravlex::NullCheck(activeCollection)->premultipliedAlpha)
    {
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }
    const TavixEngine::Color32 bytes = TavixEngine::Color32::FromColor(color);
    const int32_t count = RecordVertexCount();
    ravlex::NullCheck(colors);
    for (int32_t i = 0; i < count; ++i)
        (*colors)[i] = bytes;
}

TavixEngine::Bounds sp2dBaseSprite::ScaledBounds()
{
    EnsureActiveCollection();
    return ScaledBox(ravlex::NullCheck(CurrentRecord())->trimmedBox, spriteScale);
}

TavixEngine::Bounds sp2dBaseSprite::ScaledFullBounds()
{
    EnsureActiveCollection();
    return ScaledBox(ravlex::NullCheck(CurrentRecord())->fullBox, spriteScale);
}

// Null means that no collection could be resolved; the callers in this class turn that into an
// error with NullCheck. The index is used as it stands, without clamping.
sp2dSpriteRecord* sp2dBaseSprite::CurrentRecord()
{
    EnsureActiveCollection();
    if (!TavixEngine::Alive(activeCollection))
        return nullptr;
    return (*ravlex::NullCheck(activeCollection->spriteRecords))[spriteIndex];
}

// Compares with the collection as assigned, not with the effective one it resolves to.
bool sp2dBaseSprite::UsesCollection(sp2dSpriteCollectionData* collection)
{
    return TavixEngine::Object::EqualityOperator(collection, sourceCollection);
}

void sp2dBaseSprite::RebuildAll()
{
    if (!TavixEngine::Alive(sourceCollection))
        return;
    activeCollection = sourceCollection->get_Effective();
    // An index the collection does not have is brought back to 0 first, so that BuildMesh finds a
    // record to build from.
    if (spriteIndex < 0 || spriteIndex >= ravlex::NullCheck(activeCollection->spriteRecords)->Length())
        SelectSpriteIndex(0);
    BuildMesh();
}

// Brings the box collider in line with the current record and scale. A mesh collider is not
// touched here; its points are scaled in MakeCollider.
void sp2dBaseSprite::RefreshCollider()
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    const auto kind = static_cast<ColliderKind>(record->colliderKind);
    if (kind == ColliderKind::Box && !TavixEngine::Alive(attachedBoxCollider))
    {
        // A box already on the object is adopted before a new one is added, so the object does not
        // end up with two.
        attachedBoxCollider = FindComponent<TavixEngine::BoxCollider>(this);
        if (!TavixEngine::Alive(attachedBoxCollider))
            attachedBoxCollider = AddComponent<TavixEngine::BoxCollider>(this);
    }
    // An Unset record makes no statement about colliders, so a box that is already there keeps its
    // centre and extents.
    if (!TavixEngine::Alive(attachedBoxCollider) || kind == ColliderKind::Unset)
        return;
    if (kind == ColliderKind::Box)
    {
        // Point 0 is the centre and point 1 the half size, both unscaled in the record.
        ravlex::ArrayOf<TavixEngine::Vector3>* points = ravlex::NullCheck(record->colliderPoints);
        attachedBoxCollider->set_center(TavixEngine::Vector3::MultiplyComponents((*points)[0], spriteScale));
        attachedBoxCollider->set_extents(TavixEngine::Vector3::MultiplyComponents((*points)[1], spriteScale));
        return;
    }
    // Out of the way and of no size: a box the object keeps while the record wants another collider or none.
    attachedBoxCollider->set_center({0.0f, 0.0f, -100000.0f});
    attachedBoxCollider->set_extents({0.0f, 0.0f, 0.0f});
}

// Creates the collider the record asks for. An object keeps to one sort: a box is not added beside
// a mesh collider, nor a mesh collider beside a box.
void sp2dBaseSprite::MakeCollider()
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    const auto kind = static_cast<ColliderKind>(record->colliderKind);
    if (kind == ColliderKind::Unset)
        return;
    if (TavixEngine::Alive(get_collider()))
    {
        attachedBoxCollider = FindComponent<TavixEngine::BoxCollider>(this);
        attachedMeshCollider = FindComponent<TavixEngine::MeshCollider>(this);
    }
    if ((WantsBoxCollider() || kind == ColliderKind::Box) && !TavixEngine::Alive(attachedMeshCollider))
    {
        if (!TavixEngine::Alive(attachedBoxCollider))
            attachedBoxCollider = AddComponent<TavixEngine::BoxCollider>(this);
    }
    else if (kind == ColliderKind::Mesh && !TavixEngine::Alive(attachedBoxCollider))
    {
        if (!TavixEngine::Alive(attachedMeshCollider))
            attachedMeshCollider = AddComponent<TavixEngine::MeshCollider>(this);
        if (!TavixEngine::Alive(colliderMesh))
        {
            colliderMesh = ravlex::New<TavixEngine::Mesh>();
            colliderMesh->Construct();
        }
        else
        {
            // The mesh is reused, so the last record's data is cleared before the new points go
            // in; old triangles could otherwise refer to points a smaller shape no longer has.
            colliderMesh->Clear(true);
        }
        ravlex::ArrayOf<TavixEngine::Vector3>* points = ravlex::NullCheck(record->colliderPoints);
        colliderMeshPositions = ravlex::NewArray<TavixEngine::Vector3>(points->Length());
        for (int32_t i = 0; i < points->Length(); ++i)
            colliderMeshPositions->Elements()[i] = TavixEngine::Vector3::MultiplyComponents(points->Elements()[i], spriteScale);
        colliderMesh->set_vertices(colliderMeshPositions);
        // A scale that mirrors the sprite an odd number of times turns its faces round.
        const bool keepsHandedness = spriteScale.x * spriteScale.y * spriteScale.z >= 0.0f;
        // Scale (-1, 1, 1) has the product -1 and takes the back list, while (-1, -1, 1) has the
        // product 1 and keeps the front list. Triangles follow the vertices because they index
        // into them.
        colliderMesh->set_triangles(keepsHandedness ? record->colliderTrianglesFront : record->colliderTrianglesBack);
        // Handed over only once points and triangles are set, so the collider receives a finished
        // shape.
        ravlex::NullCheck(attachedMeshCollider)->set_sharedMesh(colliderMesh);
        attachedMeshCollider->set_convex(record->convexCollider);
        auto* body = static_cast<TavixEngine::Rigidbody*>(
            ravlex::IsInstance(get_rigidbody(), ravlex::ClassOf<TavixEngine::Rigidbody>()));
        // Pins the centre of mass to the object's origin, so the body turns about that point and
        // not about one worked out from the collider's shape.
        if (TavixEngine::Alive(body))
            body->set_centerOfMass({0.0f, 0.0f, 0.0f});
    }
    else if (kind != ColliderKind::None && TavixEngine::Application::get_isPlaying())
    {
        // Reached when the object already has the other sort of collider, such as a box where the
        // record wants a mesh. It is logged only while playing.
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::ColliderRequestError));
    }
    // Gives a box found or added above its centre and extents; until this call a new one still has
    // those it was created with.
    RefreshCollider();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dBaseSprite, "Assembly-CSharp.dll", "Game", "sp2dBaseSprite")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sourceCollection, activeCollection, tint, spriteScale, spriteIndex, attachedBoxCollider,
                  attachedMeshCollider, colliderMeshPositions, colliderMesh);
    // Listed in the order in which the class declares its virtual methods, RefreshMaterial first
    // and RebuildAll last.
    RAVLEX_VIRTUAL_METHOD(RefreshMaterial);
    RAVLEX_VIRTUAL_METHOD(RefreshColors);
    RAVLEX_VIRTUAL_METHOD(RefreshVertices);
    RAVLEX_VIRTUAL_METHOD(RebuildGeometry);
    RAVLEX_VIRTUAL_METHOD(CurrentVertexCount);
    RAVLEX_VIRTUAL_METHOD(BuildMesh);
    RAVLEX_VIRTUAL_METHOD(WantsBoxCollider);
    RAVLEX_VIRTUAL_METHOD(RefreshCollider);
    RAVLEX_VIRTUAL_METHOD(MakeCollider);
    RAVLEX_VIRTUAL_METHOD(RebuildAll);
    RAVLEX_METHODS(GetCollection, AssignCollection, EnsureActiveCollection, RefreshActiveCollection, CurrentColor,
                   ChangeColor, CurrentScale, ChangeScale, FitPixelPerfect, IsFlippedX, IsFlippedY, SetFlipX, SetFlipY,
                   CurrentSpriteIndex, SelectSpriteIndex, SwitchSprite, SelectSpriteByName, SelectCollectionAndSprite,
                   SelectCollectionAndSpriteByName, LookupSpriteIndex, RecordVertexCount, RecordIndexCount,
                   FillScaledPositions, FillColors, ScaledBounds, ScaledFullBounds, CurrentRecord, UsesCollection);
}
