// Tests of MeshFilter and MeshRenderer on the recording device: the batch routine's runs, the scaled copy, the
// bounds, the filter's push of its mesh, and both stored forms.
#include "render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ThreadID.h"
#include "core/Vector4.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RenderBatcher.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "gfx/VertexChannelBindings.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/BuildSettings.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/MeshFilter.h"
#include "render/RenderClasses.h"
#include "render/SceneRenderLoop.h"
#include "render/tests/RenderSceneFixture.h"
#include "scripting/TextAsset.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"

namespace
{
// Compares exactly, without tolerance. Centre and extent are checked separately, so a failure
// shows whether the box moved or changed size; the extent is half the size.
void ExpectBox(const AABB& actual, const AABB& expected)
{
    EXPECT_EQ(actual.m_Center, expected.m_Center);
    EXPECT_EQ(actual.m_Extent, expected.m_Extent);
}

// Adds nothing to the scene fixture; it gives these tests a suite name of their own.
class MeshRendererTest : public RenderSceneFixture
{
};

TEST_F(MeshRendererTest, SmallMeshesOfOnePassMergeIntoOneBatchAndDrawApartWithBatchingOff)
{
    Mesh* quad = NewQuad();
    std::vector<MeshRenderer*> renderers = {NewRenderer(quad, Vector3f(0, 0, 0)), NewRenderer(quad, Vector3f(3, 0, 0))};
    const VertexChannelBindings channels = Channels();

    device->ClearCalls();
    DrawThroughBatcher(renderers, channels);
    ASSERT_EQ(CallsStarting("DynamicBatchBeginTransformed").size(), 1u);
    // The 8 vertices and 12 indices are those of both quads, 4 and 6 each, reserved in one go for
    // the whole run.
    EXPECT_EQ(CallsStarting("DynamicBatchBeginTransformed")[0], "DynamicBatchBeginTransformed 1 8 12 0");
    EXPECT_EQ(device->dynamic.draws, 1);
    // The second quad's vertices were written in world space, 3 to the right.
    float written[3];
    // Skips the first quad's 4 vertices of 12 bytes, three floats of position each, to reach the
    // first vertex of the second quad.
    std::memcpy(written, device->dynamic.vertices.data() + 4 * 12, sizeof(written));
    EXPECT_EQ(written[0], 3.0f);
    EXPECT_EQ(CountCalls("DynamicBatchAddTransformedMesh"), 2u);
    EXPECT_EQ(CountCalls("DynamicBatchEndTransformed"), 1u);
    EXPECT_EQ(CountCalls("DrawVBO"), 0u);

    // The same renderers again, so the setting is the one difference between the two halves. Each
    // quad now costs a draw of its own.
    settings->enableDynamicBatching = false;
    device->ClearCalls();
    DrawThroughBatcher(renderers, channels);
    EXPECT_EQ(CountCalls("DynamicBatch"), 0u);
    EXPECT_EQ(CountCalls("DrawVBO"), 2u);
}

// Each row gives one renderer per entry, added in order, with the number of merged runs and of
// single draws expected from them.
TEST_F(MeshRendererTest, WhatEndsOrPreventsADynamicRun)
{
    const VertexChannelBindings positions = Channels();
    struct Case
    {
        const char* name;
        // This list and the scales below are read with the same index, so they need equal lengths.
        std::vector<int> vertexCounts;   // one renderer per entry
        std::vector<float> uniformScales;
        int batches;
        int aloneDraws;
    };
    // In the third row two unscaled grids merge and the one scaled by 2 is left alone. In the
    // fourth the 301-vertex grid splits its neighbours into runs of one, so all three are drawn
    // singly and no batch is begun and ended.
    const Case cases[] = {
        {"301 vertices never batch", {301, 301}, {1, 1}, 0, 2},
        {"300 vertices do", {300, 300}, {1, 1}, 1, 0},
        {"a kind change ends the run", {4, 4, 4}, {1, 1, 2}, 1, 1},
        {"a run of one draws alone", {4, 301, 4}, {1, 1, 1}, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MeshRenderer*> renderers;
        for (size_t i = 0; i < c.vertexCounts.size(); ++i)
            renderers.push_back(NewRenderer(NewGrid(c.vertexCounts[i]), Vector3f(static_cast<float>(i) * 3, 0, 0),
                                            Vector3f(c.uniformScales[i], c.uniformScales[i], c.uniformScales[i])));
        device->ClearCalls();
        DrawThroughBatcher(renderers, positions);
        EXPECT_EQ(CountCalls("DynamicBatchEndTransformed"), static_cast<size_t>(c.batches));
        EXPECT_EQ(CountCalls("DrawVBO"), static_cast<size_t>(c.aloneDraws));
    }
    // 200 vertices with five channels are 1000 elements: too many.
    Mesh* wide = NewGrid(200);
    // Five mask bits times 200 vertices are refused, while four bits, 800 elements, pass. The
    // vertex count is the same in both calls, so the number of channels decides.
    EXPECT_FALSE(CanDynamicBatchMesh(*wide, 0x1F, 200));
    EXPECT_TRUE(CanDynamicBatchMesh(*wide, 0x0F, 200));
    // With position alone the mesh is far below the element limit, so the refusal that follows
    // comes from the stream compression.
    wide->m_StreamCompression = 1;
    EXPECT_FALSE(CanDynamicBatchMesh(*wide, 1, 200));
}

TEST_F(MeshRendererTest, AUniformScaleRunRenormalisesAndTangentsWithTheCapabilityDrawApart)
{
    Mesh* quad = NewQuad();
    std::vector<MeshRenderer*> scaled = {NewRenderer(quad, Vector3f(0, 0, 0), Vector3f(2, 2, 2)),
                                         NewRenderer(quad, Vector3f(5, 0, 0), Vector3f(2, 2, 2))};
    // Called for its effect, not its result: the world bounds are brought up to date before the
    // transform kind is read.
    scaled[0]->GetWorldAABB();
    ASSERT_EQ(scaled[0]->GetTransformKind() & 3, 1);
    device->ClearCalls();
    DrawThroughBatcher(scaled, Channels());
    const std::vector<std::string> ends = CallsStarting("DynamicBatchEndTransformed");
    ASSERT_EQ(ends.size(), 1u);
    // Replaces the two low bits, which hold the kind of scale, and keeps the rest: a kind of 5
    // would become 6. The uniform scale has gone into the written vertices, so the batch ends with
    // a kind that asks for normals to be renormalised.
    const int32_t expectedKind = (scaled[0]->GetTransformKind() & ~3) | 2;
    EXPECT_EQ(ends[0], "DynamicBatchEndTransformed " + std::to_string(expectedKind));
    EXPECT_NE(CountCalls("SetInverseScale 1"), 0u);

    const Vector4f tangents[] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    quad->SetTangents(tangents, 4);
    const VertexChannelBindings withTangents = Channels((1u << kShaderChannelVertex) | (1u << kShaderChannelTangent));
    // These two are unscaled, so the tangents and the capability are all that can decide how they
    // are drawn.
    std::vector<MeshRenderer*> plain = {NewRenderer(quad, Vector3f(0, 3, 0)), NewRenderer(quad, Vector3f(3, 3, 0))};
    device->ClearCalls();
    DrawThroughBatcher(plain, withTangents);
    EXPECT_EQ(CountCalls("DynamicBatchEndTransformed"), 1u);
    // Same renderers and same channels as just before: the flag alone turns the merged draw into
    // two separate ones.
    GetGraphicsCaps().vertexFormatSwitch = true;
    device->ClearCalls();
    DrawThroughBatcher(plain, withTangents);
    EXPECT_EQ(CountCalls("DynamicBatch"), 0u);
    EXPECT_EQ(CountCalls("DrawVBO"), 2u);
}

// Renderers whose sub-meshes lie in one combined mesh need no vertices rewritten; their index
// ranges are collected into a single batch instead.
TEST_F(MeshRendererTest, ItemsOfOneStaticBatchMeshDrawInOneIndexBatch)
{
    const auto [a, b] = NewStaticBatchPair();
    const Mesh* combined = a->GetSharedMesh().Resolve();
    ASSERT_NE(combined, nullptr);
    ASSERT_TRUE(a->IsStaticallyBatched());
    // The combined mesh's instance ID is what identifies the batch, so two renderers with the same
    // ID can be drawn together.
    EXPECT_EQ(a->GetStaticBatchMeshID(), combined->GetInstanceID());

    const VertexChannelBindings channels = Channels();
    RenderBatcher batcher;
    for (MeshRenderer* renderer : {a, b})
    {
        renderer->GetWorldAABB();
        // Goes to the batcher directly instead of through DrawThroughBatcher, with the sub-mesh
        // that material slot 0 stands for. Nothing is looked at until Flush, which ends the
        // pending run.
        batcher.Add(static_cast<BaseRenderer*>(renderer), renderer->GetSubsetIndex(0), &channels,
                    renderer->GetWorldMatrix(), renderer->GetTransformKind());
    }
    device->ClearCalls();
    batcher.Flush();
    // The space at the end of the name keeps DynamicBatchBeginTransformed out of the count; the
    // same goes for DynamicBatchEnd below.
    EXPECT_EQ(CountCalls("DynamicBatchBegin "), 1u);
    const std::vector<std::string> added = CallsStarting("DynamicBatchAddMesh");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0], "DynamicBatchAddMesh 0 3 0 3");
    EXPECT_EQ(added[1], "DynamicBatchAddMesh 4 4 6 6");
    EXPECT_EQ(CountCalls("DynamicBatchEnd "), 1u);
    EXPECT_EQ(CountCalls("DrawVBO"), 0u);
}

// Follows one scaled copy through its life: made for a non-uniform scale, left alone for a tiny
// change, rebuilt in place for a larger one or for a changed source, and destroyed once the scale
// is uniform.
TEST_F(MeshRendererTest, NonUniformScaleDrawsAScaledCopyRebuiltOnlyWhenNeeded)
{
    Mesh* quad = NewQuad();
    MeshRenderer* renderer = NewRenderer(quad, Vector3f(0, 0, 0), Vector3f(2, 1, 1));
    Transform& transform = *renderer->GetGameObjectPtr()->FindTransform();
    Mesh* copy = renderer->GetMeshForRendering();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, quad);
    EXPECT_EQ(copy->GetHideFlags(), 13);
    std::vector<Vector3f> positions(4);
    copy->CopyVertices(positions.data());
    // The quad's last corner (1, 1, 0) times the scale (2, 1, 1). The scale is already in the
    // copy's vertices.
    EXPECT_EQ(positions[3], Vector3f(2, 1, 0));
    // Remembers the ID rather than relying on the pointer, since the copy is gone by the time it
    // is looked up at the end.
    const InstanceID copyID = renderer->GetScaledMeshID();

    // Marks the copy so that a rebuild shows.
    const auto markCopy = [&] {
        // Writes positions into the copy that no rebuild could produce. If the 9s are still there
        // after the next request, the copy was reused as it was; if not, it was filled again from
        // the shared mesh.
        const Vector3f marked[] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
        copy->SetVertices(marked, 4);
    };
    const auto copyMarked = [&] {
        copy->CopyVertices(positions.data());
        return positions[0] == Vector3f(9, 9, 9);
    };
    markCopy();
    // A change of 0.000005, half the tolerance of 1e-5.
    transform.SetLocalScale(Vector3f(2.000005f, 1, 1));
    EXPECT_EQ(renderer->GetMeshForRendering(), copy);
    EXPECT_TRUE(copyMarked()) << "rebuilt for a change within 1e-5";
    transform.SetLocalScale(Vector3f(2.5f, 1, 1));
    // A rebuild refills the same object, so the pointer stays equal and only the contents tell the
    // difference.
    EXPECT_EQ(renderer->GetMeshForRendering(), copy);
    EXPECT_FALSE(copyMarked()) << "kept for a larger change";
    markCopy();
    const Vector3f moved[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The scale is untouched here, so a rebuild can come only from the change to the shared mesh.
    quad->SetVertices(moved, 4);
    EXPECT_EQ(renderer->GetMeshForRendering(), copy);
    EXPECT_FALSE(copyMarked()) << "kept after the shared mesh changed";

    // A scale equal on all axes needs no copy, however large it is, and the shared mesh itself is
    // returned again.
    transform.SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(renderer->GetMeshForRendering(), quad);
    EXPECT_EQ(FindLoadedObject(copyID), nullptr) << "the copy is destroyed at once";
    EXPECT_EQ(renderer->GetScaledMeshID(), 0);
}

TEST_F(MeshRendererTest, BoundsOfNoMeshOfAMeshAndOfAStaticBatch)
{
    MeshRenderer* empty = NewRenderer(nullptr);
    empty->GetWorldAABB();
    // Without a mesh the local box is a point at the origin, and rendering quietly does nothing.
    ExpectBox(empty->GetLocalAABB(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    device->ClearCalls();
    empty->Render(0, Channels());
    EXPECT_EQ(CountCalls("DrawVBO"), 0u);

    Mesh* combined = NewGrid(8);
    combined->SetSubMeshCount(2, false);
    // The two sub-meshes use vertices 0 to 2 and 5 to 7, so each has a box of its own, and the
    // vertex ranges in the last check can be told apart.
    const int32_t low[] = {0, 1, 2};
    const int32_t high[] = {5, 6, 7};
    ASSERT_TRUE(combined->SetTriangles(low, 3, 0));
    ASSERT_TRUE(combined->SetTriangles(high, 3, 1));
    MeshRenderer* renderer = NewRenderer(combined);
    renderer->GetWorldAABB();
    // Before any subset index is set, the renderer takes the bounds of the whole mesh, not of
    // single sub-meshes.
    ExpectBox(renderer->GetLocalAABB(), combined->GetBounds());

    // From here the renderer names its sub-meshes through its material slots, and its box becomes
    // the union of just those.
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 0);
    renderer->SetSubsetIndex(1, 1);
    renderer->UpdateLocalAABB();
    const AABB a = combined->GetSubMesh(0).localAABB;
    const AABB b = combined->GetSubMesh(1).localAABB;
    // The union is worked out from the corners, then turned back into centre and half size, the
    // form in which AABB stores it.
    const Vector3f lo = MinVector(a.GetMin(), b.GetMin());
    const Vector3f hi = MaxVector(a.GetMax(), b.GetMax());
    ExpectBox(renderer->GetLocalAABB(), AABB((hi + lo) * 0.5f, (hi - lo) * 0.5f));
    // With one slot left, sub-mesh 1 no longer counts and the box shrinks to that of sub-mesh 0.
    renderer->SetMaterialCount(1);
    renderer->UpdateLocalAABB();
    ExpectBox(renderer->GetLocalAABB(), a);

    // A subset index past the last sub-mesh draws the last.
    device->ClearCalls();
    renderer->Render(5, Channels());
    const std::vector<std::string> draws = CallsStarting("DrawVBO");
    ASSERT_EQ(draws.size(), 1u);
    // Byte 6 is where the second sub-mesh starts, after 3 indices of 2 bytes; then come 3 indices,
    // topology 0, first vertex 5 and 3 vertices. That is the range of sub-mesh 1 although 5 was
    // asked for.
    EXPECT_NE(draws[0].find(" 6 3 0 5 3"), std::string::npos) << draws[0];
}

TEST_F(MeshRendererTest, TheFilterPushesItsMeshAndANewMeshEndsStaticBatching)
{
    Mesh* first = NewQuad();
    MeshRenderer* renderer = NewRenderer(first);
    EXPECT_EQ(renderer->GetCachedMesh(), first);
    // Puts the renderer into the statically batched state, so that the check after the change of
    // mesh has something to see end.
    renderer->SetSubsetIndex(0, 0);
    renderer->GetWorldAABB();
    // The bounds must be clean at this point, or the dirty flag checked below would prove nothing
    // about the filter.
    ASSERT_FALSE(renderer->IsBoundsDirty());
    auto* filter = static_cast<MeshFilter*>(renderer->GetGameObjectPtr()->FindComponentOfExactClass(ClassIDs::MeshFilter));
    Mesh* second = NewGrid(6);
    // The filter alone is told about the new mesh. The renderer's cached mesh, its batching state
    // and its bounds all follow from that one call.
    filter->SetSharedMesh(PPtr<Mesh>(second->GetInstanceID()));
    EXPECT_EQ(renderer->GetCachedMesh(), second);
    EXPECT_FALSE(renderer->IsStaticallyBatched());
    EXPECT_TRUE(renderer->IsBoundsDirty());
    filter->SetSharedMeshObject(nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);

    // A renderer added after the filter takes the filter's mesh.
    GameObject* later = CreateGameObjectWithComponents("Later", {"Transform", "MeshFilter"});
    static_cast<MeshFilter*>(later->FindComponentOfExactClass(ClassIDs::MeshFilter))
        ->SetSharedMesh(PPtr<Mesh>(first->GetInstanceID()));
    // The filter already has its mesh when this renderer is added, so no push is coming and the
    // renderer has to fetch the mesh itself.
    auto* added = static_cast<MeshRenderer*>(AddComponent(*later, ClassIDs::MeshRenderer, nullptr, nullptr));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetCachedMesh(), first);

    // A destroyed mesh leaves the renderer with nothing to draw.
    DeleteObjectNow(first);
    // The renderer was not told of the deletion, yet it reports null instead of the old address.
    EXPECT_EQ(added->GetCachedMesh(), nullptr);
    EXPECT_EQ(added->GetMeshForRendering(), nullptr);
}

TEST_F(MeshRendererTest, StoredFormsOfFilterAndRenderer)
{
    auto* filter = static_cast<MeshFilter*>(
        Object::CreateFromClassID(ClassIDs::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    StoredBytes filterBytes;
    filterBytes.Int(0).Int(0);     // m_GameObject
    filterBytes.Int(0).Int(0);     // m_Mesh
    // The return value is the number of bytes consumed, so equality means the reader neither
    // stopped early nor expected more fields.
    ASSERT_EQ(ReadStoredForm(*filter, filterBytes.bytes), filterBytes.bytes.size());
    // Writing gives back exactly the bytes that were read, which fixes the order and the width of
    // the fields.
    EXPECT_EQ(WriteStoredForm(*filter), filterBytes.bytes);
    const std::string tree = DumpStoredTypeTree(*filter);
    EXPECT_NE(tree.find("m_Mesh PPtr<Mesh> 8 0x800\n"), std::string::npos) << tree;
    EXPECT_EQ(tree.rfind("Base MeshFilter", 0), 0u) << tree;

    // Data of the older field name reaches m_Mesh (whose reference then needs a description to resolve); another
    // class's reader does not know the old name.
    auto* old = static_cast<MeshFilter*>(
        Object::CreateFromClassID(ClassIDs::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON("{\"m_LodMesh\": {\"file\": 0, \"pathID\": 3}}", fields, error)) << error;
    JSONFieldReader reader(fields, nullptr);
    // Renamed fields are looked up per class, so the reader has to be told whose data it holds
    // before it is read.
    reader.SetRenamedFieldsClass("MeshFilter");
    old->SerializeReadJSON(reader);
    // An error that starts with the new name is the proof wanted here: the value was found under
    // the old name and handed to m_Mesh, and failed only there.
    EXPECT_EQ(reader.GetError().rfind("m_Mesh:", 0), 0u) << reader.GetError();
    JSONFieldReader otherClass(fields, nullptr);
    otherClass.SetRenamedFieldsClass("MeshRenderer");
    old->SerializeReadJSON(otherClass);
    EXPECT_EQ(otherClass.GetError().find("m_Mesh:"), std::string::npos) << otherClass.GetError();
    // Read as another class's data, the old name is an unknown field, and the error speaks of it
    // instead.
    EXPECT_NE(otherClass.GetError().find("m_LodMesh"), std::string::npos) << otherClass.GetError();

    auto* renderer = static_cast<MeshRenderer*>(
        Object::CreateFromClassID(ClassIDs::MeshRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    StoredBytes rendererBytes;
    rendererBytes.Int(0).Int(0);                                // m_GameObject
    // Four single bytes fill one 4-byte word, so no padding follows them, unlike the lone byte of
    // m_UseLightProbes further down.
    rendererBytes.Byte(1).Byte(1).Byte(0).Byte(255);            // enabled, cast, receive, no lightmap
    rendererBytes.Float(1).Float(1).Float(0).Float(0);          // m_LightmapTilingOffset
    rendererBytes.Int(1).Int(0).Int(0);                         // m_Materials: one empty slot
    rendererBytes.Int(0);                                       // m_SubsetIndices
    rendererBytes.Int(0).Int(0);                                // m_StaticBatchRoot
    rendererBytes.Byte(0).Align();                              // m_UseLightProbes
    rendererBytes.Int(0).Int(0);                                // m_LightProbeAnchor
    rendererBytes.Int(0);                                       // m_SortingLayerID
    // The sorting order takes two bytes with the low one first, so 2 and 0 make the value 2; Align
    // then fills up the word.
    rendererBytes.Byte(2).Byte(0).Align();                      // m_SortingOrder 2
    ASSERT_EQ(ReadStoredForm(*renderer, rendererBytes.bytes), rendererBytes.bytes.size());
    EXPECT_EQ(renderer->GetSortingOrder(), 2);
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_EQ(WriteStoredForm(*renderer), rendererBytes.bytes);
    EXPECT_EQ(DumpStoredTypeTree(*renderer).rfind("Base MeshRenderer", 0), 0u);
}

// Runs the whole path of registration, culling, sorting and batching with one transparent and
// three opaque quads of the same mesh.
TEST_F(MeshRendererTest, ACameraDrawsTheSceneInQueueOrderWithOneBatchPerRunOfAMaterial)
{
    Material* opaque = NewMaterial(2000);
    Material* transparent = NewMaterial(3000);
    Mesh* quad = NewQuad();
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 4; ++i)
    {
        renderers.push_back(NewRenderer(quad, Vector3f(static_cast<float>(i) * 2, 0, 0)));
        // The first renderer created gets the transparent material. Drawing in order of creation
        // would put it first, so finding it last shows that the queue decides.
        renderers.back()->StoreMaterialSlot(PPtr<Material>(i == 0 ? transparent : opaque), 0);
    }
    // The third opaque one has its own colour: a batch would draw it in the first one's.
    renderers[3]->GetOrCreatePropertyBlock().SetVector(FastPropertyName("_Color"), Vector4f(0, 1, 0, 1));
    // Brings the hash up to date with the block's new colour; the hash is what tells this renderer
    // from the other opaque ones when runs are formed.
    renderers[3]->UpdateCustomPropertiesHash();
    // New renderers wait in a pending list, and culling can find them only after they have been
    // entered into the scene.
    Renderer::FlushPendingSceneRegistrations();
    GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
    // At x = 3 the camera is centred on the quads, which stand at x from 0 to 6, and it looks at
    // them from 10 units away.
    eye->FindTransform()->SetLocalPosition(Vector3f(3, 0, -10));
    auto* camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
    camera->SetCullingMask(0xFFFFFFFFu);

    // Results not culled draw nothing; the camera draws what its cull found.
    device->ClearCalls();
    CullResults notCulled;
    RenderSceneRenderers(*camera, notCulled);
    EXPECT_EQ(CountCalls("DrawVBO") + CountCalls("DynamicBatch"), 0u);
    CullResults cull1;
    // Cull, render and finish belong together in this order: rendering draws what the results
    // hold, and finishing closes the camera's frame before the next cull.
    CullCameraForRender(*camera, cull1);
    RenderSceneRenderers(*camera, cull1);
    FinishCameraRender(*camera);
    std::vector<std::string> draws;
    // Reduces the log to one entry per draw, the end of a batch or a single draw, and cuts off the
    // arguments, so the comparison is about order and merging alone.
    for (const std::string& call : device->Calls())
        if (call.rfind("DynamicBatchEndTransformed", 0) == 0 || call.rfind("DrawVBO", 0) == 0)
            draws.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(draws, (std::vector<std::string>{"DynamicBatchEndTransformed", "DrawVBO", "DrawVBO"}))
        << "two opaque quads merged, the overridden one alone, the transparent one last";

    // A layer outside the camera's mask is not drawn.
    camera->SetCullingMask(0);
    device->ClearCalls();
    // Fresh results, so that nothing found by the earlier cull can be drawn again.
    CullResults cull2;
    CullCameraForRender(*camera, cull2);
    RenderSceneRenderers(*camera, cull2);
    FinishCameraRender(*camera);
    EXPECT_EQ(CountCalls("DrawVBO") + CountCalls("DynamicBatch"), 0u);
}
} // namespace
