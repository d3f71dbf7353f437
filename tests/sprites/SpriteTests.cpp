// The base sprite and the plain sprite on the engine's game objects: which record shows, what a switch, a tint or a
// scale rewrites of the mesh, and the colliders a record asks for.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Mesh.h"
#include "tests/support/LogCapture.h"

#include "physics/BoxCollider.h"
#include "physics/MeshCollider.h"
#include "render/MeshFilter.h"

#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

namespace {

using game::sp2dSprite;
using game::sp2dSpriteRecord;
using sprite_test::QuadDesc;
using TavixEngine::Color32;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

// Adds shorthand for five known records and for reading single vertices back. The readers go to
// the native mesh rather than to the sprite's own caches, so an expectation covers what reached
// the engine and not just what the sprite computed.
class SpriteTest : public SpriteSceneTest
{
protected:
    // Five quads of different sizes, record i from (0, 0) to (i + 1, 2 (i + 1)).
    game::sp2dSpriteCollectionData* FiveQuads()
    {
        std::vector<sp2dSpriteRecord*> records;
        for (int32_t i = 0; i < 5; ++i)
        {
            // Every record gets its own size, so vertex 3, the (x1, y1) corner, tells which one is
            // shown: record 3 puts it at (4, 8).
            const float side = static_cast<float>(i + 1);
            records.push_back(Quad({.name = kNames[i], .x1 = side, .y1 = 2 * side}));
        }
        return NewCollection(records);
    }

    // Reads through renderMesh each time, so a caller may switch sprites between two calls without
    // holding a stale native reference.
    static Vector3 Position(sp2dSprite* sprite, uint32_t vertex)
    {
        return Element<Vector3>(NativeMesh(sprite->renderMesh), kShaderChannelVertex, vertex);
    }
    static Color32 ColourOf(sp2dSprite* sprite, uint32_t vertex)
    {
        return Element<Color32>(NativeMesh(sprite->renderMesh), kShaderChannelColor, vertex);
    }

    // The position of a name is its record index. The lookup test relies on that, on "three" being
    // at 3 and on "five" being absent.
    static constexpr const char* kNames[5] = {"zero", "one", "two", "three", "four"};
};

// Indices are clamped to the record range before they are compared with the shown one, and an
// equal index returns without touching the mesh.
TEST_F(SpriteTest, SelectingPastTheEndShowsTheLastAndTheShownIndexDoesNothing)
{
    game::sp2dSpriteCollectionData* collection = FiveQuads();
    sp2dSprite* sprite = NewSprite(collection, 1);
    EXPECT_FLOAT_EQ(Position(sprite, 3).x, 2.0f);

    // With five records the last index is 4, so 7 becomes 4, whose quad has side 5 and ends at (5,
    // 10).
    sprite->SelectSpriteIndex(7);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 4);
    EXPECT_FLOAT_EQ(Position(sprite, 3).x, 5.0f);
    EXPECT_FLOAT_EQ(Position(sprite, 3).y, 10.0f);
    // Negative indices clamp at the other end: -3 becomes 0, whose quad ends at (1, 2).
    sprite->SelectSpriteIndex(-3);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 0);
    EXPECT_FLOAT_EQ(Position(sprite, 3).y, 2.0f);

    // The shown index again: nothing is rewritten, even though its record changed underneath.
    sp2dSpriteRecord* shown = (*collection->spriteRecords)[0];
    (*shown->vertexPositions)[3] = {9, 9, 0};
    // The record's corner is now (9, 9), yet the mesh still reads 1. An edit made to a record in
    // place does not show by selecting the same index again.
    sprite->SelectSpriteIndex(0);
    EXPECT_FLOAT_EQ(Position(sprite, 3).x, 1.0f);
}

// Two records share a layout when both their layout flag and their vertex count agree. Such a
// switch may leave colours and triangles alone; any other switch has to write the whole mesh.
TEST_F(SpriteTest, ASwitchOfTheSameLayoutRewritesVerticesOnlyAndAnotherLayoutReallocates)
{
    sp2dSpriteRecord* a = Quad({.name = "a", .x1 = 2, .y1 = 1, .u1 = 0.5f});
    sp2dSpriteRecord* b = Quad({.name = "b", .x0 = -3, .y0 = -1, .x1 = 1, .y1 = 4, .u0 = 0.5f, .v0 = 0.25f});
    // These differ on purpose from the first quad's list, 0 3 1 2 3 0, so a switch that rewrote
    // the triangles would be seen below.
    b->triangleIndices = ArrayOfValues<int32_t>({1, 2, 0, 3, 2, 1});
    // Has four vertices like the first two and differs from them by the layout flag; the strip
    // after it differs by its vertex count of six.
    sp2dSpriteRecord* c = Quad({.name = "c", .layoutVariant = true});
    sp2dSpriteRecord* d = Strip("d", 6);
    game::sp2dSpriteCollectionData* collection = NewCollection({a, b, c, d});
    sp2dSprite* sprite = NewSprite(collection, 0);
    // A colour the sprite would never write, set on the mesh behind its back, shows whether a switch rewrote them.
    auto* marked = ArrayOfValues<Color32>({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}});
    sprite->renderMesh->set_colors32(marked);
    // Kept to compare identities: a reused cache is the same array object, while its contents are
    // expected to change.
    auto* positions = sprite->positionCache;
    auto* colours = sprite->colorCache;

    sprite->SelectSpriteIndex(1);
    ::Mesh& mesh = NativeMesh(sprite->renderMesh);
    EXPECT_EQ(sprite->positionCache, positions) << "the caches are reused";
    EXPECT_EQ(sprite->colorCache, colours);
    EXPECT_FLOAT_EQ(Position(sprite, 0).x, -3.0f);
    EXPECT_FLOAT_EQ(Position(sprite, 3).y, 4.0f);
    // Texture coordinates belong to the cheap switch too: 0.5 is the second quad's u0, where the
    // first quad starts at 0.
    EXPECT_FLOAT_EQ(Element<Vector2>(mesh, kShaderChannelTexCoord0, 0).x, 0.5f);
    EXPECT_EQ(ColourOf(sprite, 2).g, 2) << "colours untouched";
    // This is still the first quad's list, although the record now shown carries another one.
    EXPECT_EQ(Triangles(mesh), (std::vector<uint32_t>{0, 3, 1, 2, 3, 0})) << "triangles untouched";
    // The bounds follow the new positions: y runs from -1 to 4, centre 1.5, and x from -3 to 1,
    // half-size 2.
    EXPECT_FLOAT_EQ(mesh.GetBounds().m_Center.y, 1.5f);
    EXPECT_FLOAT_EQ(mesh.GetBounds().m_Extent.x, 2.0f);

    // Another layout flag, then another vertex count: all four caches anew, the whole mesh rewritten.
    struct Case {
        int32_t index;
        uint32_t vertexCount;
    };
    // The steps build on each other: the sprite goes from record 1 to 2, then from 2 to 3, and the
    // old caches are read afresh before each step.
    for (const Case& c : {Case{2, 4}, Case{3, 6}})
    {
        SCOPED_TRACE(c.index);
        auto* oldPositions = sprite->positionCache;
        auto* oldNormals = sprite->normalCache;
        auto* oldTangents = sprite->tangentCache;
        auto* oldColours = sprite->colorCache;
        sprite->SelectSpriteIndex(c.index);
        // The arrays depend on the vertex count alone. Record 2 has four vertices, so its full
        // rewrite still fills the same arrays; record 3 has six and each of the four must be a
        // different object.
        const bool sameCount = c.vertexCount == 4;
        EXPECT_EQ(sprite->positionCache == oldPositions, sameCount);
        EXPECT_EQ(sprite->colorCache == oldColours, sameCount);
        EXPECT_EQ(sprite->normalCache == oldNormals, sameCount);
        EXPECT_EQ(sprite->tangentCache == oldTangents, sameCount);
        EXPECT_EQ(NativeMesh(sprite->renderMesh).GetVertexCount(), c.vertexCount);
        // The marker's green was 2 and the untouched white tint gives 255, so this value can only
        // come from a full rewrite.
        EXPECT_EQ(ColourOf(sprite, 1).g, 255) << "the colours are written again from the tint";
        sp2dSpriteRecord* record = (*collection->spriteRecords)[c.index];
        // The record stores signed indices and the native mesh returns unsigned ones, hence the
        // converted copy.
        std::vector<uint32_t> wanted(record->triangleIndices->begin(), record->triangleIndices->end());
        EXPECT_EQ(Triangles(NativeMesh(sprite->renderMesh)), wanted);
        EXPECT_EQ(sprite->CurrentVertexCount(), static_cast<int32_t>(c.vertexCount));
    }
}

// Markers written straight to the mesh reveal which channel a change rewrites: a tint must leave
// the positions, a scale must leave the colours, and a change below the tolerance must leave both.
TEST_F(SpriteTest, TintRewritesColoursOnlyAndScaleRewritesPositionsAndBoundsWithinTheTolerance)
{
    game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.x0 = -1, .y0 = -2, .x1 = 3, .y1 = 2})});
    collection->premultipliedAlpha = true;
    sp2dSprite* sprite = NewSprite(collection, 0);
    // A position the sprite would never write, set behind its back, shows whether a tint rewrote the positions.
    auto* marked = ArrayOfValues<Vector3>({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
    sprite->renderMesh->set_vertices(marked);
    sprite->ChangeColor({0.5f, 1.0f, 0.25f, 0.5f});
    const Color32 colour = ColourOf(sprite, 3);
    // The collection is premultiplied, so red is 0.5 * 0.5 * 255 = 63.75, cut to 63 and not
    // rounded to 64. Alpha itself is not multiplied again and becomes 127.
    EXPECT_EQ(colour.r, static_cast<uint8_t>(0.25f * 255.0f));
    EXPECT_EQ(colour.g, static_cast<uint8_t>(0.5f * 255.0f));
    EXPECT_EQ(colour.b, static_cast<uint8_t>(0.125f * 255.0f));
    EXPECT_EQ(colour.a, static_cast<uint8_t>(0.5f * 255.0f));
    EXPECT_FLOAT_EQ(Position(sprite, 0).x, 7.0f) << "positions untouched by the tint";

    // Within the tolerance nothing is written.
    sprite->renderMesh->set_colors32(ArrayOfValues<Color32>({{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}));
    // The step of 5e-6 is large enough to be a different float, so an exact comparison would
    // rewrite the colours and lose the marker 9.
    sprite->ChangeColor({0.5f + 5e-6f, 1.0f, 0.25f, 0.5f});
    EXPECT_EQ(ColourOf(sprite, 0).r, 9);
    sprite->ChangeScale({1.0f + 5e-6f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(Position(sprite, 0).x, 7.0f);

    // Each corner is multiplied by the scale: (-1, -2) becomes (-2, 1) and (3, 2) becomes (6, -1).
    // The position marker 7 is overwritten here for the first time.
    sprite->ChangeScale({2.0f, -0.5f, 1.0f});
    EXPECT_FLOAT_EQ(Position(sprite, 0).x, -2.0f);
    EXPECT_FLOAT_EQ(Position(sprite, 0).y, 1.0f);
    EXPECT_FLOAT_EQ(Position(sprite, 3).x, 6.0f);
    EXPECT_FLOAT_EQ(Position(sprite, 3).y, -1.0f);
    EXPECT_EQ(ColourOf(sprite, 0).r, 9) << "colours untouched by the scale";
    const AABB& bounds = NativeMesh(sprite->renderMesh).GetBounds();
    // The scaled x runs from -2 to 6, so the centre is 2; y runs from 1 to -1 around 0.
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 0.0f);
    // The quad is 4 high and 4 * -0.5 is -2. Code that uses this size as a length has to allow for
    // the sign.
    EXPECT_FLOAT_EQ(sprite->ScaledBounds().GetSize().y, -2.0f) << "a negative scale gives a negative size";
}

// A flip sets a sign and keeps the magnitude, so 3 and 2 survive each step, and setting the same
// flip twice is the same as setting it once.
TEST_F(SpriteTest, FlipsSetTheSignOfOneComponent)
{
    sp2dSprite* sprite = NewSprite(NewCollection({Quad({})}), 0);
    sprite->ChangeScale({3, 2, 1});
    struct Step {
        bool x;
        bool flip;
        Vector3 expected;
    };
    // The steps run in order on one sprite. The repeated first step would return x to 3 if the
    // call toggled, and the third shows that flipping y keeps the earlier flip of x.
    const Step steps[] = {{true, true, {-3, 2, 1}}, {true, true, {-3, 2, 1}}, {false, true, {-3, -2, 1}},
                          {true, false, {3, -2, 1}}, {false, false, {3, 2, 1}}};
    for (const Step& s : steps)
    {
        if (s.x)
            sprite->SetFlipX(s.flip);
        else
            sprite->SetFlipY(s.flip);
        EXPECT_FLOAT_EQ(sprite->CurrentScale().x, s.expected.x);
        EXPECT_FLOAT_EQ(sprite->CurrentScale().y, s.expected.y);
        // The flip state agrees with the sign of the scale component, so a caller can read either.
        EXPECT_EQ(sprite->IsFlippedX(), s.expected.x < 0);
        EXPECT_EQ(sprite->IsFlippedY(), s.expected.y < 0);
    }
}

// Mirroring along one axis reverses the winding of a triangle and mirroring along both restores
// it, so the sign of x times y picks the list: -1 * 1 takes the back list, -1 * -1 the front list.
TEST_F(SpriteTest, AMeshColliderTakesTheTriangleListOfTheScalesHandedness)
{
    struct Case {
        Vector3 scale;
        bool front;
    };
    for (const Case& c : {Case{{-1, 1, 1}, false}, Case{{-1, -1, 1}, true}, Case{{2, 1, 1}, true}})
    {
        SCOPED_TRACE(c.scale.x * c.scale.y);
        sp2dSpriteRecord* record = Quad({.colliderKind = 3});
        record->colliderPoints = ArrayOfValues<Vector3>({{0, 0, -1}, {2, 0, -1}, {0, 3, -1}, {1, 1, 1}});
        record->colliderTrianglesFront = ArrayOfValues<int32_t>({0, 1, 2, 0, 2, 3});
        // The same two triangles as in the front list, each wound the other way.
        record->colliderTrianglesBack = ArrayOfValues<int32_t>({2, 1, 0, 3, 2, 0});
        record->convexCollider = true;
        sp2dSprite* sprite = AddSleepingSprite(NewCollection({record}), 0, "meshed");
        // The field is set while the sprite still sleeps, so Awake builds the collider with this
        // scale from the start and no later scale change is involved.
        sprite->spriteScale = c.scale;
        sprite->Awake();
        ASSERT_TRUE(TavixEngine::Alive(sprite->attachedMeshCollider));
        ASSERT_TRUE(TavixEngine::Alive(sprite->colliderMesh));
        ::Mesh& mesh = NativeMesh(sprite->colliderMesh);
        ravlex::ArrayOf<int32_t>* list = c.front ? record->colliderTrianglesFront : record->colliderTrianglesBack;
        EXPECT_EQ(Triangles(mesh), std::vector<uint32_t>(list->begin(), list->end()));
        // The points are scaled as well as the list chosen: point 1 has x 2 and point 2 has y 3
        // before scaling.
        EXPECT_FLOAT_EQ(Element<Vector3>(mesh, kShaderChannelVertex, 1).x, 2.0f * c.scale.x);
        EXPECT_FLOAT_EQ(Element<Vector3>(mesh, kShaderChannelVertex, 2).y, 3.0f * c.scale.y);
        auto* native = static_cast<::MeshCollider*>(NativeComponent(NativeObjectOf(sprite), ClassIDs::MeshCollider));
        ASSERT_NE(native, nullptr);
        EXPECT_TRUE(native->GetConvex());
    }
}

// The sprite keeps one box collider through its switches. A record of kind 1 does not destroy it
// but shrinks it to nothing and parks it far away.
TEST_F(SpriteTest, BoxCollidersFollowTheRecordAndMoveAwayForColliderKindNone)
{
    sp2dSpriteRecord* boxed = Quad({.name = "boxed", .x0 = -1, .y0 = -1, .x1 = 3, .y1 = 5, .colliderKind = 2});
    sp2dSpriteRecord* bare = Quad({.name = "bare", .colliderKind = 1});
    sp2dSprite* sprite = NewSprite(NewCollection({boxed, bare}), 0);
    ASSERT_TRUE(TavixEngine::Alive(sprite->attachedBoxCollider));
    sprite->ChangeScale({2, 1, 1});
    Vector3 centre = sprite->attachedBoxCollider->get_center();
    Vector3 extents = sprite->attachedBoxCollider->get_extents();
    // The quad from (-1, -1) to (3, 5) has centre (1, 2) and half-size (2, 3); the x scale of 2
    // doubles both x values and leaves y alone.
    EXPECT_FLOAT_EQ(centre.x, 2.0f);
    EXPECT_FLOAT_EQ(centre.y, 2.0f);
    EXPECT_FLOAT_EQ(extents.x, 4.0f);
    EXPECT_FLOAT_EQ(extents.y, 3.0f);
    EXPECT_FLOAT_EQ(extents.z, 0.5f);

    sprite->SelectSpriteIndex(1);
    centre = sprite->attachedBoxCollider->get_center();
    extents = sprite->attachedBoxCollider->get_extents();
    // The pointer is the same collider as before the switch, now with zero extents at a distant z.
    EXPECT_FLOAT_EQ(centre.z, -100000.0f);
    EXPECT_FLOAT_EQ(centre.x, 0.0f);
    EXPECT_FLOAT_EQ(extents.x, 0.0f);
    EXPECT_FLOAT_EQ(extents.y, 0.0f);
    EXPECT_FLOAT_EQ(extents.z, 0.0f);
}

TEST_F(SpriteTest, AColliderRequestThatCannotBeMetIsLoggedAndTheColliderStillRefreshed)
{
    // The player is always in play mode, so the request error is always logged.
    struct Case {
        const char* name;
        int32_t kind;
        bool boxFirst; // the object carries a box collider before the sprite wakes
        int errors;
    };
    // Kind 3 asks for a mesh collider, which fails beside an existing box; kind 7 is not known at
    // all. Kinds 1 and 2 can be met and must log nothing.
    const Case cases[] = {{"a mesh beside a box", 3, true, 1}, {"an unknown kind", 7, false, 1},
                          {"none", 1, false, 0}, {"a box", 2, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dSpriteRecord* record = Quad({.x1 = 2, .y1 = 2, .colliderKind = c.kind});
        sp2dSprite* sprite = AddSleepingSprite(NewCollection({record}), 0, c.name);
        // The box has to be there before Awake, which is when the sprite finds the colliders its
        // object already carries.
        if (c.boxFirst)
            AddComponent(NativeObjectOf(sprite), ClassIDs::BoxCollider);
        LogCapture log;
        sprite->Awake();
        EXPECT_EQ(log.Count(game::names::ColliderRequestError), c.errors);
        EXPECT_FALSE(TavixEngine::Alive(sprite->attachedMeshCollider)) << "no mesh collider beside a box";
        // A box exists in two of the cases only: the one added above and the one the sprite makes
        // for kind 2. The other two have no box to look at.
        if (c.boxFirst || c.kind == 2)
        {
            ASSERT_TRUE(TavixEngine::Alive(sprite->attachedBoxCollider));
            // Refreshed all the same: a box the record does not ask for is moved away.
            EXPECT_FLOAT_EQ(sprite->attachedBoxCollider->get_center().z, c.kind == 2 ? 0.0f : -100000.0f);
        }
    }
}

// A failed selection by name returns false, logs and leaves the shown index; the plain lookup
// answers 0 instead.
TEST_F(SpriteTest, AMissingNameLogsOnceAndChangesNothing)
{
    game::sp2dSpriteCollectionData* collection = FiveQuads();
    sp2dSprite* sprite = NewSprite(collection, 2);
    LogCapture log;
    EXPECT_FALSE(sprite->SelectSpriteByName(Text("five")));
    EXPECT_EQ(log.Count(game::names::MissingSpriteNameError), 1);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 2);
    // The capture keeps counting, so the second failure brings the total to 2.
    EXPECT_FALSE(sprite->SelectCollectionAndSpriteByName(collection, Text("five")));
    EXPECT_EQ(log.Count(game::names::MissingSpriteNameError), 2);
    // A missing name gives 0, the same answer as for the first record. A caller that must tell
    // them apart needs the selecting call, which returns false.
    EXPECT_EQ(sprite->LookupSpriteIndex(Text("five")), 0);
    EXPECT_EQ(sprite->LookupSpriteIndex(Text("three")), 3);
    EXPECT_TRUE(sprite->SelectSpriteByName(Text("three")));
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 3);
    EXPECT_FLOAT_EQ(Position(sprite, 3).x, 4.0f);
}

TEST_F(SpriteTest, ACollectionSwitchRebuildsFromTheNewCollection)
{
    game::sp2dSpriteCollectionData* first = FiveQuads();
    // No quad of the first collection ends at x 7, so this corner proves that the geometry came
    // from the second one.
    game::sp2dSpriteCollectionData* second = NewCollection({Strip("wide", 8), Quad({.name = "q", .x1 = 7})});
    sp2dSprite* sprite = NewSprite(first, 3);
    sprite->SelectCollectionAndSprite(second, 1);
    // Both references must move together: the collection that was assigned and the one the sprite
    // draws from.
    EXPECT_EQ(sprite->sourceCollection, second);
    EXPECT_EQ(sprite->activeCollection, second);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 1);
    EXPECT_FLOAT_EQ(Position(sprite, 3).x, 7.0f);
    EXPECT_TRUE(sprite->UsesCollection(second));
    EXPECT_FALSE(sprite->UsesCollection(first));
}

// Waking still creates the mesh and hands it to the filter when there is no collection; only the
// caches stay null, and the vertex count then reads 0.
TEST_F(SpriteTest, WithoutACollectionTheSpriteWakesWithAnEmptyMesh)
{
    sp2dSprite* sprite = NewSprite(nullptr, 0);
    ASSERT_TRUE(TavixEngine::Alive(sprite->renderMesh));
    EXPECT_EQ(NativeMesh(sprite->renderMesh).GetVertexCount(), 0u);
    EXPECT_EQ(sprite->positionCache, nullptr);
    EXPECT_EQ(sprite->CurrentVertexCount(), 0);
    auto* filter = static_cast<::MeshFilter*>(NativeComponent(NativeObjectOf(sprite), ClassIDs::MeshFilter));
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), sprite->renderMesh->GetInstanceID());
}

// A rebuild with an index that is no longer valid starts again at record 0. It does not clamp to
// the last record as selecting an index does.
TEST_F(SpriteTest, RebuildingAfterTheCollectionShrankShowsRecordZero)
{
    game::sp2dSpriteCollectionData* collection = FiveQuads();
    sp2dSprite* sprite = NewSprite(collection, 4);
    // Two records replace five while the sprite still holds index 4. Clamping would show the
    // second one, ending at x 8.
    collection->spriteRecords = ArrayOfValues<sp2dSpriteRecord*>(
        {Quad({.name = "small", .x1 = 0.5f, .y1 = 0.25f}), Quad({.name = "other", .x1 = 8})});
    sprite->RebuildAll();
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 0);
    EXPECT_FLOAT_EQ(Position(sprite, 3).x, 0.5f);
    EXPECT_FLOAT_EQ(Position(sprite, 3).y, 0.25f);
}

TEST_F(SpriteTest, TheRendererDrawsWithTheRecordsMaterial)
{
    TavixEngine::Material* first = NewMaterial("first");
    TavixEngine::Material* second = NewMaterial("second");
    sp2dSpriteRecord* a = Quad({.name = "a"});
    sp2dSpriteRecord* b = Quad({.name = "b"});
    a->material = first;
    b->material = second;
    sp2dSprite* sprite = NewSprite(NewCollection({a, b}, {first, second}), 1);
    // The renderer is fetched once and read again after the switch, so the sprite must change the
    // material on this renderer.
    auto* renderer = static_cast<TavixEngine::Renderer*>(sprite->get_renderer());
    EXPECT_EQ(renderer->get_sharedMaterial(), second);
    sprite->SelectSpriteIndex(0);
    EXPECT_EQ(renderer->get_sharedMaterial(), first);
}

} // namespace
