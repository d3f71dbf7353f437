// The static sprite batcher on the engine's objects: the upgrade of stored data, the entry order, the merged render
// mesh (material runs, transforms, colours, optional attributes) and the merged collider, with its bad inputs.
#include "tests/sprites/ShapeSpriteFixture.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/sprites/sp2dStaticSpriteBatcher.h"
#include "game/sprites/sp2dTextSettings.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Quaternion.h"

#include "render/Renderer.h"
#include "shaders/Material.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using game::sp2dBatchEntry;
using game::sp2dStaticSpriteBatcher;
using TavixEngine::Color32;
using TavixEngine::Matrix4x4;
using TavixEngine::Quaternion;
using TavixEngine::Vector3;

// The batcher's helpers over either the shape sprites' fixture or the text fixture.
template <class Base>
class BatcherFixture : public Base
{
protected:
    // Makes a batcher ready to build on a new game object. Each call overwrites object, so
    // NativeRenderer, RendererMaterials and the component checks refer to the batch made last.
    // Passing false for withFilter leaves out the mesh filter the build needs.
    sp2dStaticSpriteBatcher* NewBatcher(const std::vector<sp2dBatchEntry*>& list, bool withFilter = true)
    {
        // Into a script array first, where the collector sees the entries while the object is made.
        ravlex::ArrayOf<sp2dBatchEntry*>* held = this->template ArrayOfValues<sp2dBatchEntry*>(list);
        object = this->MakeGameObject("batch");
        if (withFilter)
            this->AddComponent(object, ClassIDs::MeshFilter);
        this->AddComponent(object, ClassIDs::MeshRenderer);
        auto* batcher = static_cast<sp2dStaticSpriteBatcher*>(
            this->AddScript(object, ravlex::ClassOf<sp2dStaticSpriteBatcher>())->GetInstance());
        // Marks the data as current, so the build's upgrade leaves the entries as the test wrote
        // them. Tests of older data lower the version afterwards.
        batcher->version = sp2dStaticSpriteBatcher::currentDataVersion;
        batcher->entries = held;
        return batcher;
    }
    // The kinds used here are 0 for an empty entry, 1 for a plain sprite, 2 tiled, 3 sliced, 4
    // clipped and 5 text.
    static sp2dBatchEntry* Entry(int32_t kind, game::sp2dSpriteCollectionData* collection, int32_t index,
                                 Vector3 position = {})
    {
        auto* entry = ravlex::New<sp2dBatchEntry>();
        entry->entryType = kind;
        entry->collection = collection;
        entry->spriteIndex = index;
        entry->localPosition = position;
        // With current data the build places an entry by this matrix and not by localPosition, so
        // both are set to the same move. A test that changes one alone has to know which one is
        // read.
        entry->relativeMatrix = Matrix4x4::TRS(position, Quaternion::GetIdentity(), {1, 1, 1});
        return entry;
    }
    TavixEngine::Material* QueuedMaterial(const char* name, int32_t queue)
    {
        TavixEngine::Material* material = this->NewMaterial(name);
        // Set on the native material, because the batcher sorts its entries by render queue.
        static_cast<::Material*>(material->m_CachedPtr)->SetCustomRenderQueue(queue);
        return material;
    }
    ::Renderer& NativeRenderer()
    {
        return *static_cast<::Renderer*>(this->NativeComponent(object, ClassIDs::MeshRenderer));
    }
    // Lists the materials slot by slot, repeats included, as slot i draws sub-mesh i. Instance IDs
    // are compared, so script and native objects can be matched.
    std::vector<InstanceID> RendererMaterials()
    {
        std::vector<InstanceID> ids;
        for (int32_t i = 0; i < NativeRenderer().GetMaterialCount(); ++i)
            ids.push_back(NativeRenderer().GetMaterial(i).GetInstanceID());
        return ids;
    }
    static InstanceID IdOf(TavixEngine::Material* material)
    {
        return static_cast<::Material*>(material->m_CachedPtr)->GetInstanceID();
    }
    // The indices count through the whole mesh: a sub-mesh made of the third quad alone starts at
    // vertex 8, not at 0.
    static std::vector<uint32_t> SubMesh(const ::Mesh& mesh, uint32_t index)
    {
        std::vector<uint32_t> triangles;
        mesh.GetTriangles(triangles, index);
        return triangles;
    }
    static void ExpectNear(Vector3 got, Vector3 want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        EXPECT_NEAR(got.z, want.z, 1e-4f);
    }
    // Compares all sixteen elements with a tolerance, since products of rotations do not come out
    // exact in floats.
    static void ExpectMatrix(const Matrix4x4& got, const Matrix4x4& want)
    {
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_NEAR(got.GetElementAt(i), want.GetElementAt(i), 1e-4f) << i;
    }

    ::GameObject* object = nullptr;
};

class StaticSpriteBatcherTest : public BatcherFixture<ShapeSpriteTest>
{
};

// Three stored versions are upgraded side by side: current data is left alone, version 1 loses its
// parent links, and version 2 has them multiplied into each entry's matrix.
TEST_F(StaticSpriteBatcherTest, UpgradeLeavesCurrentDataAloneAndDropsOrChainsTheParentsOfOlderData)
{
    game::sp2dSpriteCollectionData* shared = NewCollection({Quad({})});
    game::sp2dSpriteCollectionData* own = NewCollection({Quad({})});
    // The relative matrix is reset to identity, so a correct one afterwards must have been
    // computed by the upgrade from the local fields.
    auto local = [](sp2dBatchEntry* e, Vector3 p, float degrees, Vector3 s) {
        e->localPosition = p;
        e->localRotation = Quaternion::EulerFromDegrees(0, 0, degrees);
        e->localScale = s;
        e->relativeMatrix = Matrix4x4::GetIdentity();
    };
    auto trs = [](sp2dBatchEntry* e) { return Matrix4x4::TRS(e->localPosition, e->localRotation, e->localScale); };

    // Current data: nothing changes, not even a zero scale.
    {
        // Sprite index -1 would make an entry of older data empty. Here the kind stays 1, which
        // shows that the version is tested before any repair.
        sp2dStaticSpriteBatcher* batcher = NewBatcher({Entry(1, nullptr, -1)});
        batcher->batchScale = {0, 0, 0};
        batcher->legacyCollection = shared;
        EXPECT_FALSE(batcher->UpgradeData());
        EXPECT_EQ(batcher->entries->Elements()[0]->entryType, 1);
        EXPECT_EQ(batcher->entries->Elements()[0]->collection, nullptr);
        EXPECT_FLOAT_EQ(batcher->batchScale.x, 0.0f);
        EXPECT_EQ(batcher->legacyCollection, shared);
    }
    // Version 1: the links go, each entry keeps its own transform.
    {
        // This entry has no collection of its own and must inherit the batcher's legacy one; the
        // next already has one and must keep it.
        sp2dBatchEntry* a = Entry(3, nullptr, 0);
        sp2dBatchEntry* b = Entry(1, own, 0);
        local(a, {1, 2, 0}, 0, {2, 1, 1});
        local(b, {-3, 0.5f, 1}, 90, {1, 3, 1});
        // Gives the upgrade a link to drop. If it were chained instead, b's matrix would also
        // contain a's move and its x scale of 2.
        b->parentIndex = 0;
        sp2dStaticSpriteBatcher* batcher = NewBatcher({a, b});
        batcher->version = 1;
        batcher->batchScale = {0, 0, 0};
        batcher->legacyCollection = shared;
        EXPECT_TRUE(batcher->UpgradeData());
        EXPECT_EQ(batcher->version, 3);
        EXPECT_EQ(a->parentIndex, -1);
        EXPECT_EQ(b->parentIndex, -1);
        ExpectMatrix(a->relativeMatrix, trs(a));
        ExpectMatrix(b->relativeMatrix, trs(b));
        EXPECT_EQ(a->entryType, 1); // old data knows plain sprites only
        EXPECT_EQ(a->collection, shared);
        EXPECT_EQ(b->collection, own);
        EXPECT_EQ(batcher->legacyCollection, nullptr);
        // A zero scale in old data counts as unset and becomes 1; otherwise the whole batch would
        // collapse to a point.
        EXPECT_FLOAT_EQ(batcher->batchScale.y, 1.0f);
        // The default collection is gone: it now matches only none.
        EXPECT_FALSE(batcher->IsDefaultCollection(shared));
        EXPECT_TRUE(batcher->IsDefaultCollection(nullptr));
        // The version was raised by the first call, so a second upgrade finds nothing to do.
        EXPECT_FALSE(batcher->UpgradeData());
    }
    // Version 2 chained 2 -> 1 -> 0; an entry of sprite index -1 becomes empty.
    {
        sp2dBatchEntry* e0 = Entry(1, shared, 0);
        sp2dBatchEntry* e1 = Entry(1, shared, 0);
        sp2dBatchEntry* e2 = Entry(1, shared, 0);
        sp2dBatchEntry* gone = Entry(1, shared, -1);
        // Rotations and uneven scales are mixed so that the order of multiplication matters: a
        // product taken the wrong way round would not match.
        local(e0, {4, -1, 0}, 30, {2, 2, 1});
        local(e1, {1, 0, 2}, -45, {1, 0.5f, 1});
        local(e2, {0, 3, 0}, 10, {3, 1, 2});
        e1->parentIndex = 0;
        e2->parentIndex = 1;
        sp2dStaticSpriteBatcher* batcher = NewBatcher({e0, e1, e2, gone});
        batcher->version = 2;
        EXPECT_TRUE(batcher->UpgradeData());
        const Matrix4x4 t0 = trs(e0), t1 = trs(e1), t2 = trs(e2);
        ExpectMatrix(e0->relativeMatrix, t0);
        ExpectMatrix(e1->relativeMatrix, Matrix4x4::Multiply(t0, t1));
        // The parent stands on the left at each level, so e2 is t0 * t1 * t2, and the local fields
        // alone are enough to work it out.
        ExpectMatrix(e2->relativeMatrix, Matrix4x4::Multiply(Matrix4x4::Multiply(t0, t1), t2));
        // The entry stays in the array with kind 0, so the indices of the others, and the parent
        // links that use them, still hold.
        EXPECT_EQ(gone->entryType, 0);
        EXPECT_FALSE(gone->IsDrawn());
        EXPECT_EQ(gone->EntrySpriteRecord(), nullptr);
    }
}

// The build sorts the entry array itself, rewrites the parent links to the new positions, and then
// opens a sub-mesh whenever the material changes from one drawn entry to the next.
TEST_F(StaticSpriteBatcherTest, EntriesAreOrderedByQueueWithParentsFollowingAndEachMaterialRunIsOneSubMesh)
{
    TavixEngine::Material* opaque = QueuedMaterial("opaque", 2000);
    TavixEngine::Material* blended = QueuedMaterial("blended", 3000);
    game::sp2dSpriteCollectionData* collection =
        NewCollection({Quad({.name = "o", .x1 = 2}), Quad({.name = "b", .y1 = 3})}, {opaque, blended});
    collection->spriteRecords->Elements()[1]->material = blended;
    // This entry uses the blended sprite of queue 3000 and stands first; b and d use the opaque
    // one of queue 2000, and c is empty.
    sp2dBatchEntry* a = Entry(1, collection, 1, {10, 0, 0});
    sp2dBatchEntry* b = Entry(1, collection, 0, {20, 0, 0});
    sp2dBatchEntry* c = Entry(0, collection, 0);
    sp2dBatchEntry* d = Entry(1, collection, 0, {30, 0, 0});
    // The link points to a, at position 0 before the sort.
    d->parentIndex = 0;
    sp2dStaticSpriteBatcher* batcher = NewBatcher({a, b, c, d});
    batcher->Build();
    ASSERT_EQ(batcher->entries->Length(), 4);
    // Queue 2000 comes before 3000, entries of equal queue keep their order, and the empty one
    // goes last: a, b, c, d becomes b, d, a, c.
    EXPECT_EQ(batcher->entries->Elements()[0], b);
    EXPECT_EQ(batcher->entries->Elements()[1], d);
    EXPECT_EQ(batcher->entries->Elements()[2], a);
    EXPECT_EQ(batcher->entries->Elements()[3], c);
    // The parent moved from position 0 to 2 and the link follows it. Left at 0 it would name b.
    EXPECT_EQ(d->parentIndex, 2);
    // B and D share the opaque material: one sub-mesh of both quads, then A's.
    const ::Mesh& mesh = NativeMesh(batcher->renderMesh);
    // Three drawn quads of four vertices each; the empty entry adds none.
    ASSERT_EQ(mesh.GetVertexCount(), 12u);
    ASSERT_EQ(mesh.GetSubMeshCount(), 2u);
    // The second quad repeats the pattern of the first with 4 added to each index, the number of
    // vertices before it.
    EXPECT_EQ(SubMesh(mesh, 0), (std::vector<uint32_t>{0, 3, 1, 2, 3, 0, 4, 7, 5, 6, 7, 4}));
    EXPECT_EQ(SubMesh(mesh, 1), (std::vector<uint32_t>{8, 11, 9, 10, 11, 8}));
    EXPECT_EQ(RendererMaterials(), (std::vector<InstanceID>{IdOf(opaque), IdOf(blended)}));
    // Vertex 1 of each quad: D's (2, 0) at x 30, A's (1, 0) at x 10.
    EXPECT_FLOAT_EQ(Element<Vector3>(mesh, kShaderChannelVertex, 5).x, 32.0f);
    // A's quad starts at vertex 8, so 9 is its second vertex. D's 32 is its own 30 plus 2: the
    // parent's 10 is not added, because the matrix of current data already holds the whole
    // transform.
    EXPECT_FLOAT_EQ(Element<Vector3>(mesh, kShaderChannelVertex, 9).x, 11.0f);

    // X, Y, X (all of the opaque queue, so the order keeps them) makes three sub-meshes.
    TavixEngine::Material* x = QueuedMaterial("x", 2000);
    TavixEngine::Material* y = QueuedMaterial("y", 2000);
    game::sp2dSpriteCollectionData* pair = NewCollection({Quad({.name = "x"}), Quad({.name = "y"})}, {x, y});
    pair->spriteRecords->Elements()[1]->material = y;
    sp2dStaticSpriteBatcher* three = NewBatcher({Entry(1, pair, 0), Entry(1, pair, 1), Entry(1, pair, 0)});
    three->Build();
    EXPECT_EQ(NativeMesh(three->renderMesh).GetSubMeshCount(), 3u);
    // Only neighbours are merged, so x fills two slots with y between them. The renderer read here
    // is that of the batcher made last.
    EXPECT_EQ(RendererMaterials(), (std::vector<InstanceID>{IdOf(x), IdOf(y), IdOf(x)}));
}

// The order of the transforms matters, as the batch scale is uneven and one entry is turned. Both
// entries carry the same tint, so their colours differ only through the premultiplied flag of
// their collections.
TEST_F(StaticSpriteBatcherTest, EachVertexGoesThroughBaseScaleMatrixAndBatchScaleWithItsColourAndOptionalChannels)
{
    game::sp2dSpriteRecord* lit = Quad({.name = "lit", .x0 = 1, .y0 = 2, .x1 = 3, .y1 = 5});
    // Only this record has normals. One such record is enough to give the whole mesh the channel.
    lit->vertexNormals = ArrayOfValues<Vector3>({{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}});
    game::sp2dSpriteCollectionData* straight = NewCollection({lit});
    game::sp2dSpriteCollectionData* premultiplied = NewCollection({Quad({.name = "plain", .x1 = 4, .y1 = 2})});
    premultiplied->premultipliedAlpha = true;

    sp2dBatchEntry* turned = Entry(1, straight, 0);
    // The rotation is stored twice, here and inside the matrix: positions go through the matrix
    // while normals use this field.
    turned->localRotation = Quaternion::EulerFromDegrees(0, 0, 90);
    turned->relativeMatrix = Matrix4x4::TRS({5, -1, 2}, turned->localRotation, {2, 1, 1});
    turned->spriteScale = {1, 3, 1};
    turned->tint = {0.5f, 1.0f, 0.25f, 0.5f};
    sp2dBatchEntry* moved = Entry(1, premultiplied, 0, {0, 0, 7});
    moved->tint = {0.5f, 1.0f, 0.25f, 0.5f};
    sp2dStaticSpriteBatcher* batcher = NewBatcher({turned, moved});
    batcher->batchScale = {2, 0.5f, 1};
    batcher->Build();
    const ::Mesh& mesh = NativeMesh(batcher->renderMesh);
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    const Vector3 corners[4] = {{1, 2, 0}, {3, 2, 0}, {1, 5, 0}, {3, 5, 0}};
    for (int32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // Base scale (1, 3, 1), then the matrix's scale (2, 1, 1), a quarter turn (x, y) -> (-y, x), the move, and
        // the batch scale last.
        const Vector3 s{corners[k].x * 2, corners[k].y * 3, 0};
        // For the corner (1, 2) the scales give (2, 6), the turn (-6, 2), the move (-1, 1) and the
        // batch scale (-2, 0.5). Scaling by the batch before the move would give another result.
        const Vector3 world{(-s.y + 5) * 2, (s.x - 1) * 0.5f, 2};
        ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, k), world);
    }
    // The second quad: (4, 2) at z 7, scaled by the batch.
    ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, 7), {8, 1, 7});
    // Normals rotated by the rotation alone; the unlit quad's stay zero.
    EXPECT_NE(mesh.GetChannelMask() & (1u << kShaderChannelNormal), 0u);
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), and an axis along z stays as it is. The
    // lengths stay 1 although the matrix and the batch both scale.
    ExpectNear(Element<Vector3>(mesh, kShaderChannelNormal, 0), {0, 1, 0});
    ExpectNear(Element<Vector3>(mesh, kShaderChannelNormal, 2), {-1, 0, 0});
    ExpectNear(Element<Vector3>(mesh, kShaderChannelNormal, 3), {0, 0, -1});
    // No record in the batch has tangents or second texture coordinates, so these channels are
    // left out instead of being filled with zeros.
    EXPECT_EQ(mesh.GetChannelMask() & (1u << kShaderChannelTangent), 0u);
    EXPECT_EQ(mesh.GetChannelMask() & (1u << kShaderChannelTexCoord1), 0u);
    // Straight colours for the first entry, premultiplied for the second: 0.5 * 255 = 127.5 -> 127, and
    // 0.25 * 0.5 * 255 = 31.875 -> 31.
    const Color32 first = Element<Color32>(mesh, kShaderChannelColor, 1);
    // Vertex 1 belongs to the first quad and vertex 6 to the second. Alpha is 127 in both, as
    // premultiplying changes the other three only.
    const Color32 second = Element<Color32>(mesh, kShaderChannelColor, 6);
    EXPECT_EQ((std::vector<int>{first.r, first.g, first.b, first.a}), (std::vector<int>{127, 255, 63, 127}));
    EXPECT_EQ((std::vector<int>{second.r, second.g, second.b, second.a}), (std::vector<int>{63, 127, 31, 127}));

    // Flattened, every vertex lies at z 0.
    batcher->SetFlag(sp2dStaticSpriteBatcher::kFlattenDepth, true);
    // Setting the flag has already rebuilt the batch, so the mesh is looked up again through the
    // batcher.
    const ::Mesh& flat = NativeMesh(batcher->renderMesh);
    for (uint32_t k = 0; k < flat.GetVertexCount(); ++k)
        EXPECT_FLOAT_EQ(Element<Vector3>(flat, kShaderChannelVertex, k).z, 0.0f) << k;
    // Flattening touches z alone: x is still 4 * 2 = 8.
    EXPECT_FLOAT_EQ(Element<Vector3>(flat, kShaderChannelVertex, 7).x, 8.0f);
    // Without any normals in the batch the mesh has none.
    sp2dStaticSpriteBatcher* unlit = NewBatcher({Entry(1, premultiplied, 0)});
    unlit->Build();
    EXPECT_EQ(NativeMesh(unlit->renderMesh).GetChannelMask() & (1u << kShaderChannelNormal), 0u);
}

// A missing material affects the triangles, the sub-meshes and the material slots, but not the
// vertex numbering, so the quads behind such an entry keep the indices they would have had anyway.
TEST_F(StaticSpriteBatcherTest, AnEntryWithoutAMaterialAddsItsVerticesAndNoTrianglesWhereverItStands)
{
    TavixEngine::Material* x = QueuedMaterial("x", 2000);
    game::sp2dSpriteCollectionData* collection =
        NewCollection({Quad({.name = "drawn", .x1 = 2}), Quad({.name = "bare", .y1 = 4})}, {x});
    collection->get_Effective();
    // Cleared only after get_Effective has run on the collection. EntryMaterial then returns null
    // for this sprite, which the loop checks before it builds.
    collection->spriteRecords->Elements()[1]->materialClone = nullptr;
    // In sprites, 0 is the quad with a material and 1 the bare one. subMeshes holds the expected
    // triangle list of each run, in order.
    struct Case {
        const char* name;
        std::vector<int32_t> sprites; // per entry
        std::vector<std::vector<uint32_t>> subMeshes;
    };
    // When the bare quad stands first it takes vertices 0 to 3, so the indices of the drawn quads
    // begin at 4. Alone, it leaves four vertices and no sub-mesh.
    const Case cases[] = {
        {"first", {1, 0, 0}, {{4, 7, 5, 6, 7, 4, 8, 11, 9, 10, 11, 8}}},
        // The bare quad ends the first run: the same material after it opens a second.
        {"middle", {0, 1, 0}, {{0, 3, 1, 2, 3, 0}, {8, 11, 9, 10, 11, 8}}},
        {"last", {0, 0, 1}, {{0, 3, 1, 2, 3, 0, 4, 7, 5, 6, 7, 4}}},
        {"alone", {1}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<sp2dBatchEntry*> list;
        for (int32_t sprite : c.sprites)
            list.push_back(Entry(1, collection, sprite));
        sp2dStaticSpriteBatcher* batcher = NewBatcher(list);
        // Guards the setup: if the bare sprite had a material after all, the cases below would
        // test nothing.
        ASSERT_EQ(batcher->EntryMaterial(batcher->entries->Elements()[0]) == nullptr, c.sprites[0] == 1);
        batcher->Build();
        const ::Mesh& mesh = NativeMesh(batcher->renderMesh);
        EXPECT_EQ(mesh.GetVertexCount(), 4u * c.sprites.size());
        // Stops the test on a mismatch, since the loop that follows reads as many sub-meshes as
        // the case names.
        ASSERT_EQ(mesh.GetSubMeshCount(), c.subMeshes.size());
        for (uint32_t s = 0; s < c.subMeshes.size(); ++s)
            EXPECT_EQ(SubMesh(mesh, s), c.subMeshes[s]);
        // One slot of the same material for each run, so "middle" expects it twice and "alone" not
        // at all.
        std::vector<InstanceID> expected(c.subMeshes.size(), IdOf(x));
        EXPECT_EQ(RendererMaterials(), expected);
        // The bare quad's vertices are there all the same: (0, 4) is its top-left corner.
        for (size_t e = 0; e < c.sprites.size(); ++e)
            if (c.sprites[e] == 1)
            {
                EXPECT_FLOAT_EQ(Element<Vector3>(mesh, kShaderChannelVertex, 4 * e + 2).y, 4.0f);
            }
    }
}

// The merged collider takes a box or a shape from each entry that has one and skips the rest.
// Flattening removes an entry's move along z but keeps the depth of its box.
TEST_F(StaticSpriteBatcherTest, TheColliderMergesEveryEntrysBoxOrShapeAndFlatteningDropsOnlyTheZMove)
{
    game::sp2dSpriteRecord* boxed = Quad({.name = "boxed", .x1 = 2, .y1 = 4, .colliderKind = 2});
    game::sp2dSpriteRecord* shaped = Quad({.name = "shaped", .colliderKind = 3});
    shaped->colliderPoints = ArrayOfValues<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Both lists hold three indices, so the count below is the same whichever one a scale selects.
    shaped->colliderTrianglesFront = ArrayOfValues<int32_t>({0, 2, 1});
    shaped->colliderTrianglesBack = ArrayOfValues<int32_t>({1, 2, 0});
    game::sp2dSpriteRecord* none = Quad({.name = "none"});
    game::sp2dSpriteCollectionData* collection = NewCollection({boxed, shaped, none});
    sp2dBatchEntry* box = Entry(1, collection, 0, {3, 1, 5});
    // The z scale of 2 deepens the box from half-size 0.5 to 1, and the y scale of 0.5 turns
    // centre and half-height from 2 into 1.
    box->spriteScale = {1, 0.5f, 2};
    sp2dBatchEntry* shape = Entry(1, collection, 1, {-2, 0, 4});
    sp2dBatchEntry* plain = Entry(1, collection, 2);
    sp2dBatchEntry* clipped = Entry(4, collection, 2, {0, 0, 1});
    // The upper clip corner at (1, 1) keeps the whole quad, so the box spans the full unit square
    // in x and y.
    clipped->topRightPair = {1, 1};
    clipped->boxCentreZ = 0.25f;
    clipped->boxHalfDepth = 3;
    // Gets no box flag and must therefore add nothing to the collider, although its sprite is
    // valid.
    sp2dBatchEntry* unboxedTile = Entry(2, collection, 2);
    unboxedTile->pixelSize = {1, 1};
    clipped->SetEntryFlag(sp2dBatchEntry::kBoxColliderFlag, true);
    sp2dStaticSpriteBatcher* batcher = NewBatcher({box, shape, plain, clipped, unboxedTile});
    batcher->Build();
    ASSERT_TRUE(TavixEngine::Alive(batcher->colliderMesh));
    const ::Mesh& mesh = NativeMesh(batcher->colliderMesh);
    // Eight corners for the boxed sprite, three points for the shape and eight corners for the
    // clipped entry. The plain one and the unflagged tile add none.
    ASSERT_EQ(mesh.GetVertexCount(), 8u + 3u + 8u);
    // A box has six faces of two triangles, which is 36 indices; the shape's single triangle adds
    // 3.
    EXPECT_EQ(Triangles(mesh).size(), 36u + 3u + 36u);
    // The boxed record's box: centre (1, 2, 0), half-size (1, 2, 0.5), times the base scale, moved by (3, 1, 5).
    // Corner 7 is the (+, +, +) one, corner 0 the (-, -, -) one.
    ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, 7), {3 + 2, 1 + 2, 5 + 1});
    ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, 0), {3 + 0, 1 + 0, 5 - 1});
    // Vertex 10 is the shape's third point, after the eight corners of the box: (0, 1, 0) moved by
    // (-2, 0, 4).
    ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, 10), {-2, 1, 4});
    // The clipped entry's box: the unit quad, its depth from the entry, moved to z 1.
    ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, 11 + 7), {1, 1, 1 + 0.25f + 3});
    // The test never added this component; the build did.
    EXPECT_NE(NativeComponent(object, ClassIDs::MeshCollider), nullptr);

    batcher->SetFlag(sp2dStaticSpriteBatcher::kFlattenDepth, true);
    const ::Mesh& flat = NativeMesh(batcher->colliderMesh);
    // The move of 5 is gone and the half-depth of 1 remains, so the box now runs from z -1 to 1.
    ExpectNear(Element<Vector3>(flat, kShaderChannelVertex, 7), {5, 3, 1});
    ExpectNear(Element<Vector3>(flat, kShaderChannelVertex, 0), {3, 1, -1});
    // The clipped entry loses its move of 1 but keeps its own centre of 0.25, since that belongs
    // to the box and not to the placement.
    ExpectNear(Element<Vector3>(flat, kShaderChannelVertex, 11 + 0), {0, 0, 0.25f - 3});

    // Generating turned off: the mesh collider goes.
    batcher->SetFlag(sp2dStaticSpriteBatcher::kGenerateCollider, false);
    EXPECT_EQ(batcher->colliderMesh, nullptr);
}

// A tangent's first three components turn like a direction, and its fourth is a sign that must
// pass through unchanged. The values mix both signs so that a constant would be noticed.
TEST_F(StaticSpriteBatcherTest, TangentsTurnWithTheEntrysRotationAndKeepTheirSign)
{
    game::sp2dSpriteRecord* bent = Quad({.name = "bent", .x1 = 2, .y1 = 1});
    bent->vertexTangents =
        ArrayOfValues<TavixEngine::Vector4>({{1, 0, 0, -1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, -1}});
    game::sp2dSpriteCollectionData* collection = NewCollection({bent, Quad({.name = "flat"})});
    sp2dBatchEntry* turned = Entry(1, collection, 0);
    // This field turns the tangents. The matrix below holds the same rotation along with a scale
    // of 3, which must not lengthen them.
    turned->localRotation = Quaternion::EulerFromDegrees(0, 0, 90);
    // The matrix scales as well; tangents follow the rotation alone.
    turned->relativeMatrix = Matrix4x4::TRS({1, 2, 0}, turned->localRotation, {3, 3, 1});
    sp2dStaticSpriteBatcher* batcher = NewBatcher({turned, Entry(1, collection, 1, {5, 0, 0})});
    batcher->Build();
    const ::Mesh& mesh = NativeMesh(batcher->renderMesh);
    ASSERT_NE(mesh.GetChannelMask() & (1u << kShaderChannelTangent), 0u);
    // Tangents and normals are separate options: having one does not bring the other into the
    // mesh.
    EXPECT_EQ(mesh.GetChannelMask() & (1u << kShaderChannelNormal), 0u);
    struct Want {
        uint32_t vertex;
        TavixEngine::Vector4 tangent;
    };
    // A quarter turn takes (x, y) to (-y, x); the plain quad's tangents stay zero.
    const Want wants[] = {{0, {0, 1, 0, -1}}, {1, {-1, 0, 0, 1}}, {2, {0, 1, 0, 1}}, {3, {0, 0, 1, -1}},
                          {5, {0, 0, 0, 0}}};
    // Vertex 0 goes from (1, 0, 0, -1) to (0, 1, 0, -1). Vertex 5 lies in the second quad, whose
    // record has no tangents, and reads zero including the sign.
    for (const Want& w : wants)
    {
        SCOPED_TRACE(w.vertex);
        const auto got = Element<TavixEngine::Vector4>(mesh, kShaderChannelTangent, w.vertex);
        EXPECT_NEAR(got.x, w.tangent.x, 1e-5f);
        EXPECT_NEAR(got.y, w.tangent.y, 1e-5f);
        EXPECT_NEAR(got.z, w.tangent.z, 1e-5f);
        EXPECT_FLOAT_EQ(got.w, w.tangent.w);
    }
}

// Tiled and sliced entries work out their box from their size in pixels during the build. When
// later no entry has anything to collide, only the mesh goes; turning generation off removes the
// component as well.
TEST_F(StaticSpriteBatcherTest, BoxFlaggedTiledAndSlicedEntriesAddTheirBoxesAndAnEmptyColliderKeepsItsComponent)
{
    game::sp2dSpriteRecord* cell = Quad({.name = "cell", .x1 = 4, .y1 = 2});
    // The pixel is not square, so swapping the axes would show: 8 x 4 pixels make 4 x 1 units.
    cell->pixelWorldSize = {0.5f, 0.25f};
    game::sp2dSpriteCollectionData* collection = NewCollection({cell});
    sp2dBatchEntry* tiled = Entry(2, collection, 0, {10, 0, 1});
    tiled->pixelSize = {8, 4};
    tiled->boxCentreZ = 0.5f;
    tiled->boxHalfDepth = 2;
    sp2dBatchEntry* sliced = Entry(3, collection, 0, {0, 20, -1});
    sliced->pixelSize = {6, 6};
    // The borders divide the sliced sprite inside and do not change its box, which spans the full
    // 6 x 6 pixels.
    sliced->bottomLeftPair = {0.25f, 0.25f};
    sliced->topRightPair = {0.25f, 0.25f};
    sliced->boxCentreZ = -0.5f;
    sliced->boxHalfDepth = 0.75f;
    sliced->spriteScale = {1, 2, 1};
    for (sp2dBatchEntry* e : {tiled, sliced})
        e->SetEntryFlag(sp2dBatchEntry::kBoxColliderFlag, true);
    // The third entry is a plain sprite without a collider. It keeps the render mesh filled after
    // the two boxes are gone.
    sp2dStaticSpriteBatcher* batcher = NewBatcher({tiled, sliced, Entry(1, collection, 0)});
    batcher->Build();
    ASSERT_TRUE(TavixEngine::Alive(batcher->colliderMesh));
    const ::Mesh& mesh = NativeMesh(batcher->colliderMesh);
    // Two boxes of eight corners; the plain sprite adds none.
    ASSERT_EQ(mesh.GetVertexCount(), 16u);
    EXPECT_EQ(Triangles(mesh).size(), 72u);
    // The boxes span the entries' sizes in world units (pixels times the pixel's size) from their lower-left anchor:
    // tiled 8 x 4 pixels are 4 x 1, sliced 6 x 6 are 3 x 1.5; the depths are the entries' own.
    struct Box {
        sp2dBatchEntry* entry;
        uint32_t first;
        Vector3 centre, half;
    };
    const Box boxes[] = {{tiled, 0, {2, 0.5f, 0.5f}, {2, 0.5f, 2}},
                         {sliced, 8, {1.5f, 0.75f, -0.5f}, {1.5f, 0.75f, 0.75f}}};
    for (const Box& box : boxes)
    {
        SCOPED_TRACE(box.first);
        sp2dBatchEntry* e = box.entry;
        // The build writes the box back to the entry, before the base scale is applied: the sliced
        // one has half-height 0.75 here although its y scale is 2.
        ExpectNear(e->boxCentre, box.centre);
        ExpectNear(e->boxHalfSize, box.half);
        // Corner 7 (+, +, +) and corner 0 (-, -, -): the box times the base scale, moved by the entry.
        const Vector3 s = e->spriteScale, c = box.centre, h = box.half, p = e->localPosition;
        // For the tiled entry corner 7 is (10 + 4, 0 + 1, 1 + 2.5) = (14, 1, 3.5); for the sliced
        // one it is (3, 20 + 1.5 * 2, -1 + 0.25) = (3, 23, -0.75).
        ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, box.first + 7),
                   {p.x + (c.x + h.x) * s.x, p.y + (c.y + h.y) * s.y, p.z + (c.z + h.z) * s.z});
        ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, box.first + 0),
                   {p.x + (c.x - h.x) * s.x, p.y + (c.y - h.y) * s.y, p.z + (c.z - h.z) * s.z});
    }
    // Kept because the batcher's own pointer becomes null, and the old mesh has to be checked
    // after that.
    TavixEngine::Mesh* previous = batcher->colliderMesh;

    // Nothing left to add: the collider mesh goes and the mesh collider stays.
    for (sp2dBatchEntry* e : {tiled, sliced})
        e->SetEntryFlag(sp2dBatchEntry::kBoxColliderFlag, false);
    // The flags were changed on the entries and not through the batcher, so the rebuild is asked
    // for explicitly.
    batcher->RequestRebuild();
    // Destruction is delayed, so the pending destroys must run before the old mesh can be expected
    // to be dead.
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(previous));
    EXPECT_EQ(batcher->colliderMesh, nullptr);
    EXPECT_NE(NativeComponent(object, ClassIDs::MeshCollider), nullptr);
    EXPECT_GT(NativeMesh(batcher->renderMesh).GetVertexCount(), 0u);

    // Generating turned off: the mesh collider itself is destroyed.
    batcher->SetFlag(sp2dStaticSpriteBatcher::kGenerateCollider, false);
    RunDelayedDestroys();
    // Now the component is gone too. The check needs the delayed destroys to have run, whereas the
    // batcher's pointer to the collider mesh was already null.
    EXPECT_EQ(NativeComponent(object, ClassIDs::MeshCollider), nullptr);
    EXPECT_EQ(batcher->colliderMesh, nullptr);
}

// Three ways to end without a collider mesh: the entries are taken away, the entries are all
// empty, or another collider is the object's primary one. In the last case the render mesh is
// still built.
TEST_F(StaticSpriteBatcherTest, EmptyBatchesAndAForeignPrimaryColliderLeaveNoColliderMesh)
{
    game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "boxed", .colliderKind = 2})});
    // Built once with a box, then with no entries: the render mesh is empty and the old collider mesh destroyed.
    sp2dStaticSpriteBatcher* batcher = NewBatcher({Entry(1, collection, 0)});
    batcher->Build();
    TavixEngine::Mesh* previous = batcher->colliderMesh;
    ASSERT_TRUE(TavixEngine::Alive(previous));
    TavixEngine::Mesh* render = batcher->renderMesh;
    // Only the array is replaced. Both meshes stay as they were until something triggers a
    // rebuild.
    batcher->entries = ArrayOfValues<sp2dBatchEntry*>({});
    // Asking for the state already there does not rebuild.
    batcher->SetFlag(sp2dStaticSpriteBatcher::kGenerateCollider, true);
    // Four vertices are left from the first build, which shows that the call did nothing; a
    // rebuild would have emptied the mesh.
    EXPECT_EQ(NativeMesh(batcher->renderMesh).GetVertexCount(), 4u);
    batcher->RequestRebuild();
    // The render mesh object is reused and emptied, so whoever holds a reference to it keeps a
    // valid one. The collider mesh, in contrast, is destroyed.
    EXPECT_EQ(batcher->renderMesh, render);
    EXPECT_EQ(NativeMesh(render).GetVertexCount(), 0u);
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(previous));
    EXPECT_EQ(batcher->colliderMesh, nullptr);

    // All entries empty: no vertices, no sub-meshes, no materials, no collider mesh.
    sp2dStaticSpriteBatcher* hollow = NewBatcher({Entry(0, collection, 0), Entry(0, collection, 0)});
    hollow->Build();
    EXPECT_EQ(NativeMesh(hollow->renderMesh).GetVertexCount(), 0u);
    EXPECT_EQ(NativeMesh(hollow->renderMesh).GetSubMeshCount(), 0u);
    // The material slots are cleared along with the sub-meshes, so none is left behind without
    // triangles.
    EXPECT_EQ(NativeRenderer().GetMaterialCount(), 0);
    EXPECT_EQ(hollow->colliderMesh, nullptr);

    // A box collider came first: the batch's mesh collider is not the primary one, and the step stops.
    sp2dStaticSpriteBatcher* second = NewBatcher({Entry(1, collection, 0)});
    // The order of these two additions is the point: the box comes first and so is the collider
    // the object finds first.
    AddComponent(object, ClassIDs::BoxCollider);
    AddComponent(object, ClassIDs::MeshCollider);
    second->Build();
    EXPECT_EQ(second->colliderMesh, nullptr);
    // Stopping at the collider does not undo the render mesh.
    EXPECT_EQ(NativeMesh(second->renderMesh).GetVertexCount(), 4u);
}

// Bad data surfaces as the script runtime's own error kinds: an index outside an array gives
// "index", a missing object gives "null". The end of the test covers a loop of parents and a large
// batch.
TEST_F(StaticSpriteBatcherTest, BadEntriesRaiseTheRuntimesErrorsAndTenThousandEntriesBuildInOnePass)
{
    game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "a"}), Quad({.name = "b"})});
    struct Case {
        const char* name;
        // A function and not a ready batcher, so each one is made when its turn comes, and object
        // then belongs to the case being run.
        std::function<sp2dStaticSpriteBatcher*()> make;
        const char* raised;
    };
    const Case cases[] = {
        {"sprite index outside", [&] { return NewBatcher({Entry(1, collection, 2)}); }, "index"},
        {"parent outside", [&] {
             sp2dBatchEntry* e = Entry(1, collection, 0);
             // The batch has one entry, so 5 lies outside. With current data the link is still
             // followed, as it has to be rewritten after sorting.
             e->parentIndex = 5;
             return NewBatcher({e});
         }, "index"},
        {"old parent outside", [&] {
             sp2dBatchEntry* e = Entry(1, collection, 0);
             e->parentIndex = 5;
             sp2dStaticSpriteBatcher* b = NewBatcher({e});
             // The same link in version 2 data, which the upgrade also reads in order to chain the
             // matrices.
             b->version = 2;
             return b;
         }, "index"},
        {"text without its record", [&] {
             sp2dBatchEntry* e = Entry(5, collection, 0);
             // Points at text record 0 while the batcher has been given no text records.
             e->textDataIndex = 0;
             return NewBatcher({e});
         }, "null"},
        {"text record without a font", [&] {
             sp2dBatchEntry* e = Entry(5, collection, 0);
             e->textDataIndex = 0;
             sp2dStaticSpriteBatcher* b = NewBatcher({e});
             // Here the text record exists, and the missing font is what raises the error.
             b->textData = ArrayOfValues<game::sp2dTextSettings*>({ravlex::New<game::sp2dTextSettings>()});
             return b;
         }, "null"},
        {"no mesh filter", [&] { return NewBatcher({Entry(1, collection, 0)}, false); }, "null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dStaticSpriteBatcher* batcher = c.make();
        EXPECT_EQ(RaisedKind([&] { batcher->Build(); }), c.raised);
    }

    // A cycle of old parent links still gives every entry a matrix: 1 (parent 0) goes first with 0's old matrix.
    sp2dBatchEntry* p = Entry(1, collection, 0);
    sp2dBatchEntry* q = Entry(1, collection, 1);
    p->localPosition = {1, 0, 0};
    q->localPosition = {0, 2, 0};
    p->parentIndex = 1;
    q->parentIndex = 0;
    sp2dStaticSpriteBatcher* cycle = NewBatcher({p, q});
    cycle->version = 2;
    // Copied before the build, because the upgrade overwrites this matrix. The entry was made at
    // the origin, so the copy is the identity.
    const Matrix4x4 oldP = p->relativeMatrix;
    EXPECT_EQ(RaisedKind([&] { cycle->Build(); }), "none");
    const Matrix4x4 tq = Matrix4x4::TRS(q->localPosition, q->localRotation, q->localScale);
    const Matrix4x4 tp = Matrix4x4::TRS(p->localPosition, p->localRotation, p->localScale);
    // The upgrade starts with p and turns to its parent q first. As q's parent p is already being
    // worked on, q uses the old matrix, which ends the recursion; p is then built on q's new
    // matrix and lands at (1, 2, 0).
    ExpectMatrix(q->relativeMatrix, Matrix4x4::Multiply(oldP, tq));
    ExpectMatrix(p->relativeMatrix, Matrix4x4::Multiply(Matrix4x4::Multiply(oldP, tq), tp));

    // Ten thousand entries, every third one at its own x: one build, every quad where its entry puts it.
    // Held by a script array from the start: the collector does not see a native vector's entries.
    sp2dStaticSpriteBatcher* big = NewBatcher({});
    // The array is allocated at full size and filled in place, so each entry is held from the
    // moment it is stored.
    big->entries = ravlex::NewArray<sp2dBatchEntry*>(10000);
    for (int32_t i = 0; i < 10000; ++i)
        big->entries->Elements()[i] =
            Entry(1, collection, i % 2, {static_cast<float>(i % 3), static_cast<float>(i), 0});
    EXPECT_EQ(RaisedKind([&] { big->Build(); }), "none");
    const ::Mesh& mesh = NativeMesh(big->renderMesh);
    ASSERT_EQ(mesh.GetVertexCount(), 40000u);
    // 9998 % 3 is 2, so the quad stands at (2, 9998) and its (1, 1) corner at (3, 9999). The quad
    // is found at its own index because equal queues keep the order.
    ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, 4 * 9998 + 3), {2 + 1, 9998 + 1, 0});
    EXPECT_EQ(Triangles(mesh).size(), 60000u);
}

// The same batcher helpers over the text scene, which supplies the fonts.
class StaticBatcherTextTest : public BatcherFixture<TextSceneTest>
{
};

// The expected colours are worked out apart from the batcher: the text is laid out alone, its
// vertex colours are multiplied by the settings' tint in integer steps, and the result is compared
// byte by byte.
TEST_F(StaticBatcherTextTest, TextEntriesDrawWithTheirFontsMaterialTintedByTheirSettingsUnlessPacked)
{
    struct Case {
        const char* name;
        text_test::FontDesc font;
        bool useGradient;
    };
    const Case cases[] = {
        {"gradient pair", {}, true},
        {"one colour", {}, false},
        {"premultiplied", {.premultiplied = true}, true},
        {"packed", {.packed = true}, true},
        {"second uvs", {.gradient = true}, true},
        // A dictionary font whose glyph table no text mesh has built yet.
        {"dictionary font", {.dictionary = true}, true},
    };
    // Top and bottom differ in every channel, alpha included, so using the wrong one of the pair
    // shows.
    const TavixEngine::Color top{1.0f, 0.5f, 0.0f, 0.5f};
    const TavixEngine::Color bottom{0.0f, 0.25f, 1.0f, 1.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::sp2dFontData* font = NewFont(c.font);
        auto* settings = ravlex::New<game::sp2dTextSettings>();
        settings->font = font;
        settings->color = top;
        settings->color2 = bottom;
        settings->useGradient = c.useGradient;
        // Two characters of four vertices each give the eight expected below.
        settings->maxChars = 2;
        // A text entry needs neither a collection nor a sprite index: its font comes from the text
        // record. Index -1 does not empty it, because that rule belongs to the upgrade of older
        // data.
        sp2dBatchEntry* entry = Entry(sp2dBatchEntry::Text, nullptr, -1, {10, 20, 0});
        entry->textDataIndex = 0;
        entry->text = Text("ab");
        sp2dStaticSpriteBatcher* batcher = NewBatcher({entry});
        batcher->textData = ArrayOfValues<game::sp2dTextSettings*>({settings});
        batcher->Build();
        const ::Mesh& mesh = NativeMesh(batcher->renderMesh);
        ASSERT_EQ(mesh.GetVertexCount(), 8u);
        EXPECT_EQ(RendererMaterials(), (std::vector<InstanceID>{IdOf(font->Effective()->materialClone)}));
        // Only the gradient font brings second texture coordinates. The gradient of the settings
        // is a matter of vertex colours and does not need the channel.
        EXPECT_EQ((mesh.GetChannelMask() & (1u << kShaderChannelTexCoord1)) != 0, c.font.gradient);
        // The same text laid out alone: the batch moves it by the entry's matrix.
        auto* positions = ravlex::NewArray<Vector3>(8);
        auto* uvs = ravlex::NewArray<TavixEngine::Vector2>(8);
        auto* uv2s = ravlex::NewArray<TavixEngine::Vector2>(8);
        auto* untinted = ravlex::NewArray<Color32>(8);
        // Lays the text out without the batcher, starting at vertex 0. It gives the positions
        // before the entry's matrix and the colours before the tint.
        game::sp2dTextGeometry::FillGeometry(positions, uvs, uv2s, untinted, 0,
                                             game::sp2dTextGeometry::MakeInput(settings, font->Effective(),
                                                                               Text("ab")));
        // Byte colours: top (255, 127, 0, 127), bottom (0, 63, 255, 255).
        const Color32 c1{255, 127, 0, 127};
        // Without a gradient the second colour is ignored and the first one covers the whole
        // glyph.
        const Color32 c2 = c.useGradient ? Color32{0, 63, 255, 255} : c1;
        for (int32_t k = 0; k < 8; ++k)
        {
            SCOPED_TRACE(k);
            const Vector3 p = (*positions)[k];
            ExpectNear(Element<Vector3>(mesh, kShaderChannelVertex, k), {p.x + 10, p.y + 20, p.z});
            const Color32 u = (*untinted)[k];
            Color32 want = u;
            if (!c.font.packed)
            {
                // Within each glyph the first two vertices take the first colour and the last two
                // the second: vertices 0, 1, 4 and 5 against 2, 3, 6 and 7.
                const Color32 t = k % 4 < 2 ? c1 : c2;
                // Bytes are multiplied before the division by 255 and the remainder is dropped, so
                // a white glyph, with 255 in each channel, returns the tint exactly.
                want = {static_cast<uint8_t>(t.r * u.r / 255), static_cast<uint8_t>(t.g * u.g / 255),
                        static_cast<uint8_t>(t.b * u.b / 255), static_cast<uint8_t>(t.a * u.a / 255)};
                // Premultiplying comes after the tint and uses the tinted alpha. On a white glyph
                // the top green is 127 * 127 / 255 = 63, while alpha stays 127.
                if (c.font.premultiplied)
                    want = {static_cast<uint8_t>(want.r * want.a / 255), static_cast<uint8_t>(want.g * want.a / 255),
                            static_cast<uint8_t>(want.b * want.a / 255), want.a};
            }
            EXPECT_EQ(text_test::Rgba(Element<Color32>(mesh, kShaderChannelColor, k)), text_test::Rgba(want));
        }
        // Packed glyph colours pick channels; the others start white, so the tint shows as given.
        if (!c.font.packed && !c.font.premultiplied)
        {
            // Vertex 6 is the third one of the second glyph, so it carries the second colour.
            EXPECT_EQ(text_test::Rgba(Element<Color32>(mesh, kShaderChannelColor, 6)), text_test::Rgba(c2));
        }
    }
}

} // namespace
