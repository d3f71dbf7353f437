// MeshRenderer: the mesh it draws, the scaled copy for non-uniform scale, its bounds, and the batch routine that
// merges runs of small meshes (or ranges of one statically batched mesh) into single draws.
#include "render/MeshRenderer.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#include "core/VertexChannels.h"
#include "gfx/DynamicBatching.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderBatcher.h"
#include "gfx/VBO.h"
#include "gfx/VertexChannelBindings.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/BuildSettings.h"
#include "render/ImmediateDrawing.h"
#include "render/RendererBatchHooks.h"
#include "serialize/Transfer.h"
#include "shaders/CustomPropertyBlock.h"

namespace
{
// Objects made by code rather than read from a file finish loading in this mode, hidden and unsaved.
constexpr int32_t kFinishCreatedFromCode = 4;
constexpr int32_t kHiddenDontSaveFlags = 13;
constexpr float kScaleMatrixTolerance = 1e-5f;

// Both per-mesh limits apply: three channels allow 300 vertices (3 * 300 = 900), four allow 225,
// and one or two still stop at 300.
constexpr uint32_t kDynamicBatchMaxVertexCount = 300;
constexpr uint32_t kDynamicBatchMaxChannelElements = 900;
constexpr uint32_t kDynamicBatchMaxRunVertices = 65535;
constexpr uint32_t kDynamicBatchMaxRunIndices = 32000;
// One below the run limit. The value compared includes the extra index of a strip, so a first
// strip may have at most 31998 indices of its own.
constexpr uint32_t kDynamicBatchMaxFirstIndices = 31999;
constexpr uint32_t kStaticBatchMaxIndices = 49152;
constexpr uint32_t kTangentBit = 1u << kShaderChannelTangent;

// Compares element by element with an absolute tolerance: 2.0 against 2.000005 counts as equal,
// 2.0 against 2.0001 does not. GetMeshForRendering uses it to avoid rebaking a copy for tiny scale
// changes.
bool ScaleMatricesEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::abs(a[i] - b[i]) > kScaleMatrixTolerance)
            return false;
    return true;
}

void MeshRendererTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(data.intValue);
}

void MeshRendererMeshBoundsChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshBoundsModified();
}

void MeshRendererMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

void MeshRendererMeshModified(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshModified();
}

// --- Batching ---

MeshRenderer* EntryRenderer(const RenderBatchEntry& entry)
{
    return static_cast<MeshRenderer*>(static_cast<BaseRenderer*>(entry.renderer));
}

// Out-of-range subsets fall back to the nearest sub-mesh: with three sub-meshes, 5 gives 2 and -1
// gives 0. The mesh must have at least one sub-mesh, or the clamp range is inverted; ResolveItem
// checks that before calling.
const SubMesh& ClampedSubMesh(const Mesh& mesh, int32_t subsetIndex)
{
    const int32_t last = static_cast<int32_t>(mesh.GetSubMeshCount()) - 1;
    return mesh.GetSubMesh(static_cast<uint32_t>(std::clamp(subsetIndex, 0, last)));
}

const uint16_t* MeshIndexData(const Mesh& mesh)
{
    const Mesh::IndexBuffer& indices = mesh.GetIndexBuffer();
    return indices.empty() ? nullptr : reinterpret_cast<const uint16_t*>(indices.data());
}

// Borrowed pointers, valid only while the mesh, its buffer and its sub-mesh list stay as they are.
struct BatchItem
{
    Mesh* mesh = nullptr;
    VBO* vbo = nullptr;
    const SubMesh* subMesh = nullptr;
};

// The mesh and buffer of an entry, when it has both and the mesh has a sub-mesh to draw.
bool ResolveItem(const RenderBatchEntry& entry, uint32_t needed, BatchItem& out)
{
    // More than a lookup: GetMeshForRendering may bake the scaled copy, and GetSharedVBO may
    // upload vertex or index data.
    MeshRenderer* renderer = EntryRenderer(entry);
    out.mesh = renderer->GetMeshForRendering();
    if (out.mesh == nullptr || out.mesh->GetSubMeshCount() == 0)
        return false;
    out.vbo = out.mesh->GetSharedVBO(needed);
    if (out.vbo == nullptr)
        return false;
    out.subMesh = &ClampedSubMesh(*out.mesh, entry.subMesh);
    return true;
}

// Kept from run to run so that a frame's batches allocate nothing.
std::vector<BatchItem>& RunItems()
{
    // Each thread has its own list. It keeps its old pointers after a run, so the user clears it
    // before filling it.
    static thread_local std::vector<BatchItem> items;
    return items;
}

// Draws entries [first, end) one by one, the fallback for whatever cannot be merged. All state is
// set again for each draw, because a merged draw earlier in the same batch may have left another
// inverse scale or matrix on the device. Entries without a mesh or buffer are skipped.
void DrawItemsAlone(const RenderBatchEntry* entries, int32_t first, int32_t end, const VertexChannelBindings& channels,
                    const CustomPropertyBlock* block, float inverseScale)
{
    GfxDevice& device = GetMainGfxDevice();
    for (int32_t i = first; i < end; ++i)
    {
        BatchItem item;
        if (!ResolveItem(entries[i], channels.GetChannelMask(), item))
            continue;
        if (block != nullptr)
            device.SetMaterialProperties(block->GetView());
        device.SetInverseScale(inverseScale);
        device.SetWorldMatrixAndType(entries[i].matrix, entries[i].transformType);
        DrawMeshSubMeshRange(*item.vbo, *item.mesh, channels, entries[i].subMesh);
    }
}

} // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode)
{
}

MeshRenderer::~MeshRenderer()
{
    DropScaledMesh();
    // The node is a member of this object, so it has to leave the mesh's receiver list before its
    // memory goes.
    receiverNode.Unlink();
}

void MeshRenderer::OnAfterLoad(int32_t mode)
{
    Renderer::OnAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int32_t operation)
{
    Renderer::Deactivate(operation);
    DropScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    sharedMesh = mesh;
    UpdateCachedMesh();
}

// Brings cachedMesh in line with sharedMesh. When the reference still resolves to the same mesh,
// nothing is touched, so the scaled copy, the subset indices and the receiver link survive
// repeated calls.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = sharedMesh.Resolve();
    if (mesh == cachedMesh)
        return;
    // Static-batch data names sub-meshes of the old mesh.
    if (cachedMesh != nullptr)
        ClearSubsetIndices();
    scaledMeshDirty = true;
    meshChanged = true;
    cachedMesh = mesh;
    MarkTransformDirty();
    // The one node can be linked to one mesh at a time, so it leaves the old list before joining
    // the new one.
    receiverNode.Unlink();
    if (mesh != nullptr)
    {
        receiverNode.receiver = GetInstanceID();
        mesh->AddReceiver(receiverNode);
    }
}

InstanceID MeshRenderer::GetScaledMeshID() const
{
    return scaledMesh != nullptr ? scaledMesh->mesh : 0;
}

// Deletes the copy and its record. The copy is found by ID, as it may already have been destroyed
// elsewhere. With the dirty flag cleared, GetMeshForRendering returns the shared mesh until a
// scale or mesh change sets the flag again.
void MeshRenderer::DropScaledMesh()
{
    if (scaledMesh != nullptr)
    {
        if (Object* copy = FindLoadedObject(scaledMesh->mesh))
            DeleteObjectNow(copy);
        delete scaledMesh;
        scaledMesh = nullptr;
    }
    scaledMeshDirty = false;
}

// Builds the scaled copy lazily, at the first request after a change. The dirty flag decides
// whether the transform is examined at all; after that, the copy is dropped, reused or rebaked.
Mesh* MeshRenderer::GetMeshForRendering()
{
    if (cachedMesh == nullptr)
        return nullptr;
    // A statically batched renderer does not bake a copy here: a copy has its own buffer, and the
    // batch routine merges only entries that share one.
    if (!scaledMeshDirty || IsStaticallyBatched())
    {
        // If the copy was destroyed in the meantime, the lookup fails and the shared mesh is drawn
        // instead.
        if (scaledMesh != nullptr)
            if (auto* copy = static_cast<Mesh*>(FindLoadedObject(scaledMesh->mesh)))
                return copy;
        return cachedMesh;
    }
    scaledMeshDirty = false;
    Transform* transform = GetRenderTransform();
    if (transform == nullptr)
        return cachedMesh;
    Matrix4x4f world;
    Matrix4x4f scale;
    float uniformScale = 1.0f;
    const uint32_t kind = transform->ComputeWorldMatrixSplitScale(world, scale, uniformScale);
    // Without non-uniform scale, or without vertices, there is nothing to bake, and a copy left
    // from an earlier scale is released.
    if ((kind & kTransformKindNonUniformScale) == 0 || cachedMesh->GetVertexCount() == 0)
    {
        DropScaledMesh();
        meshChanged = false;
        return cachedMesh;
    }
    Mesh* copy = scaledMesh != nullptr ? static_cast<Mesh*>(FindLoadedObject(scaledMesh->mesh)) : nullptr;
    // The flag only says that something may have changed. A scale that moved and came back to the
    // baked value, with the mesh untouched, needs no new copy.
    if (copy != nullptr && !meshChanged && ScaleMatricesEqual(scaledMesh->scale, scale))
        return copy;
    if (copy == nullptr)
    {
        // The record may outlive its copy, so it is reused when only the mesh has to be made
        // again.
        if (scaledMesh == nullptr)
            scaledMesh = new ScaledMesh();
        copy = CreateHiddenMesh();
        if (copy == nullptr)
            return cachedMesh;
        scaledMesh->mesh = copy->GetInstanceID();
    }
    meshChanged = false;
    // The baked scale is remembered for the comparison at the next request.
    scaledMesh->scale = scale;
    copy->CopyTransformed(*cachedMesh, scale);
    return copy;
}

// Takes the whole mesh's bounds without subset indices, the sub-mesh's own box with one, and the
// union of the named boxes with several. No mesh, or no valid index, gives a zero box at the
// origin.
void MeshRenderer::UpdateLocalAABB()
{
    if (cachedMesh == nullptr)
    {
        localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const SubsetIndexArray& subsets = GetSubsetIndices();
    const uint32_t subMeshCount = cachedMesh->GetSubMeshCount();
    if (subsets.empty())
    {
        localBounds = cachedMesh->GetBounds();
        return;
    }
    if (subsets.size() == 1)
    {
        localBounds = subsets[0] < subMeshCount ? cachedMesh->GetSubMesh(subsets[0]).localAABB
                                                : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    // Sub-meshes the indices do not name contribute nothing.
    const float inf = std::numeric_limits<float>::infinity();
    // Starting from inverted infinities, the first box replaces both corners. If no index is valid
    // they stay infinite, and their sum would be NaN, so the flag selects the zero box.
    Vector3f minimum(inf, inf, inf);
    Vector3f maximum(-inf, -inf, -inf);
    bool any = false;
    for (uint32_t index : subsets)
    {
        if (index >= subMeshCount)
            continue;
        const AABB& box = cachedMesh->GetSubMesh(index).localAABB;
        minimum = MinVector(minimum, box.GetMin());
        maximum = MaxVector(maximum, box.GetMax());
        any = true;
    }
    // Converts corners to centre and half size: boxes spanning -1 to 1 and 3 to 5 on one axis give
    // centre 2 and extent 3.
    localBounds = any ? AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f)
                      : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void MeshRenderer::SetSubsetIndex(int32_t slot, int32_t subMesh)
{
    Renderer::SetSubsetIndex(slot, subMesh);
    // GetMeshForRendering prefers an existing copy even for a statically batched renderer, so a
    // copy left here would be drawn in place of the combined mesh.
    DropScaledMesh();
}

void MeshRenderer::Render(int32_t subsetIndex, const VertexChannelBindings& channels)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr || !IsGfxDevicePresent())
        return;
    if (propertyBlock != nullptr)
        GetMainGfxDevice().SetMaterialProperties(propertyBlock->GetView());
    DrawMeshSubMesh(channels, *mesh, subsetIndex);
}

InstanceID MeshRenderer::GetStaticBatchMeshID() const
{
    // The 0 for a renderer that is not batched ends a static run in RenderMeshRendererBatch, since
    // it differs from the ID of the run's mesh.
    return cachedMesh != nullptr && IsStaticallyBatched() ? cachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshSortID() const
{
    return cachedMesh != nullptr ? cachedMesh->GetSortID() : 0;
}

void MeshRenderer::OnTransformChanged(int32_t changeMask)
{
    // Moves and rotations keep the baked copy, which depends on scale alone; the transform is
    // marked dirty for any change.
    if ((changeMask & kScaleChanged) != 0)
        scaledMeshDirty = true;
    MarkTransformDirty();
}

// Changed bounds say nothing about the vertices, so the scaled copy stays valid and only the
// bounds are refreshed.
void MeshRenderer::OnMeshBoundsModified()
{
    transformDirty = true;
    MarkBoundsDirty();
}

void MeshRenderer::OnMeshModified()
{
    // Without this, an unchanged scale would let GetMeshForRendering reuse a copy baked from the
    // old vertices.
    meshChanged = true;
    scaledMeshDirty = true;
    transformDirty = true;
    MarkBoundsDirty();
}

void MeshRenderer::RegisterClass()
{
    // The base class has to be known before this one is added, and another renderer kind may have
    // registered it already.
    if (ClassRegistry::FindClass(ClassIDs::Renderer) == nullptr)
        Renderer::RegisterClass();
    ClassRegistry::AddClassFromTable(ClassIDs::MeshRenderer, sizeof(MeshRenderer), &ProduceObject<MeshRenderer>);
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::MeshRenderer, kOnTransformChangedMessage, &MeshRendererTransformChanged, 0);
    RegisterMessageHandler(ClassIDs::MeshRenderer, kOnDidModifyMeshBoundsMessage, &MeshRendererMeshBoundsChanged, 0);
    RegisterMessageHandler(ClassIDs::MeshRenderer, kOnDidModifyMeshDeleteMessage, &MeshRendererMeshDeleted,
                           ClassIDs::Mesh);
    RegisterMessageHandler(ClassIDs::MeshRenderer, kOnDidModifyMeshMessage, &MeshRendererMeshModified, 0);
    InstallMeshRendererBatchHooks();
}

void MeshRenderer::CleanupClass()
{
    RemoveMeshRendererBatchHooks();
}

// The caller takes charge of the mesh; MeshRenderer, for one, deletes its copy in DropScaledMesh.
Mesh* CreateHiddenMesh()
{
    Object* object = Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->OnAfterLoad(kFinishCreatedFromCode);
    object->SetHideFlags(kHiddenDontSaveFlags);
    return static_cast<Mesh*>(object);
}

// --- Batching ---

bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    return mesh.m_StreamCompression == 0 && !mesh.GetIndexBuffer().empty() &&
           vertexCount <= kDynamicBatchMaxVertexCount &&
           static_cast<uint32_t>(std::popcount(channelMask)) * vertexCount <= kDynamicBatchMaxChannelElements;
}

// Walks the entries in order and grows a run from each one until an entry does not fit; that entry
// then starts the next run. Static runs merge index ranges of one shared buffer, dynamic runs
// merge vertices transformed on the CPU, and the rest go through DrawItemsAlone. Draw order is
// kept, since entries are never rearranged.
void RenderMeshRendererBatch(const RenderBatchEntry* entries, int32_t count, const VertexChannelBindings& channels)
{
    if (count <= 0 || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    // Read before the loop because the dynamic path sets the inverse scale to 1; entries drawn
    // alone get this value back.
    const float savedInverseScale = device.GetBuiltinParamValues().scale[3];
    // The first entry's property block serves the whole batch, so the entries passed in have to
    // share it.
    const CustomPropertyBlock* block = EntryRenderer(entries[0])->GetCustomProperties();
    if (block != nullptr)
        device.SetMaterialProperties(block->GetView());
    const uint32_t needed = channels.GetChannelMask();
    const BuildSettings* settings = FindBuildSettings();
    // Without build settings, dynamic batching is on.
    const bool dynamic = settings == nullptr || settings->enableDynamicBatching;

    int32_t i = 0;
    while (i < count)
    {
        BatchItem first;
        if (!ResolveItem(entries[i], needed, first))
        {
            ++i;
            continue;
        }
        const int32_t topology = first.subMesh->topology;
        const bool strip = topology == kMeshTopologyTriangleStrip;
        const uint32_t channelsUsed = first.mesh->GetChannelMask() & needed;
        // Strips need extra indices to be joined: one is counted for the first and three for each
        // later one. Strips of 10 and 8 indices count as 11 + 11 = 22.
        uint32_t indexTotal = first.subMesh->indexCount + (strip ? 1 : 0);
        MeshRenderer* firstRenderer = EntryRenderer(entries[i]);
        int32_t end = i + 1;

        if (firstRenderer->IsStaticallyBatched())
        {
            const InstanceID batchMesh = firstRenderer->GetStaticBatchMeshID();
            for (; end < count; ++end)
            {
                const RenderBatchEntry& next = entries[end];
                MeshRenderer* renderer = EntryRenderer(next);
                if (next.transformType != entries[i].transformType || renderer->GetStaticBatchMeshID() != batchMesh)
                    break;
                BatchItem item;
                // An entry that cannot be resolved also ends the run; the outer loop then skips it
                // when its turn comes.
                if (!ResolveItem(next, needed, item) || item.subMesh->topology != topology || item.vbo != first.vbo ||
                    (item.mesh->GetChannelMask() & needed) != channelsUsed)
                    break;
                const uint32_t added = item.subMesh->indexCount + (strip ? 3 : 0);
                // The limit is tested before adding: a list run at 40000 indices accepts 9152 more
                // and ends at 9153.
                if (indexTotal + added > kStaticBatchMaxIndices)
                    break;
                indexTotal += added;
            }
            const uint16_t* indices = MeshIndexData(*first.mesh);
            if (end - i >= 2 && indices != nullptr)
            {
                device.DynamicBatchBegin(channels, topology);
                for (int32_t j = i; j < end; ++j)
                {
                    BatchItem item;
                    ResolveItem(entries[j], needed, item);
                    // A refused range is drawn by itself at once, so no entry is lost while the
                    // others stay in the batch.
                    if (!device.DynamicBatchAddMesh(item.subMesh->firstVertex, item.subMesh->vertexCount, indices,
                                                    item.subMesh->firstByte, item.subMesh->indexCount))
                        DrawItemsAlone(entries, j, j + 1, channels, block, savedInverseScale);
                }
                // One matrix serves the whole run, the first entry's.
                device.DynamicBatchEnd(*first.vbo, entries[i].matrix, entries[i].transformType);
                first.mesh->SetLastUseFence(device.InsertCPUFence());
            }
            else
                DrawItemsAlone(entries, i, end, channels, block, savedInverseScale);
            i = end;
            continue;
        }

        // A mesh that cannot start a run is drawn alone, and the scan moves on by a single entry.
        // Line strips are excluded because joining two would draw a line between them.
        const bool canStart = dynamic && CanDynamicBatchMesh(*first.mesh, needed, first.subMesh->vertexCount) &&
                              indexTotal <= kDynamicBatchMaxFirstIndices && topology != kMeshTopologyLineStrip;
        if (!canStart)
        {
            DrawItemsAlone(entries, i, i + 1, channels, block, savedInverseScale);
            ++i;
            continue;
        }
        uint32_t vertexTotal = first.subMesh->vertexCount;
        // The run's items as the scan resolved them, for the merge below.
        std::vector<BatchItem>& run = RunItems();
        run.clear();
        run.push_back(first);
        for (; end < count; ++end)
        {
            const RenderBatchEntry& next = entries[end];
            MeshRenderer* renderer = EntryRenderer(next);
            // A statically batched entry ends the run so that it can start a static one of its
            // own.
            if (next.transformType != entries[i].transformType || renderer->IsStaticallyBatched())
                break;
            BatchItem item;
            if (!ResolveItem(next, needed, item) || item.subMesh->topology != topology ||
                !CanDynamicBatchMesh(*item.mesh, needed, item.subMesh->vertexCount) ||
                (item.mesh->GetChannelMask() & needed) != channelsUsed)
                break;
            const uint32_t addedIndices = item.subMesh->indexCount + (strip ? 3 : 0);
            if (vertexTotal + item.subMesh->vertexCount > kDynamicBatchMaxRunVertices ||
                indexTotal + addedIndices > kDynamicBatchMaxRunIndices)
                break;
            vertexTotal += item.subMesh->vertexCount;
            indexTotal += addedIndices;
            run.push_back(item);
        }
        // A run with no vertices or no indices draws nothing and is passed over whole.
        if (vertexTotal == 0 || indexTotal == 0)
        {
            i = end;
            continue;
        }
        const bool tangentsForbidBatch = GetGraphicsCaps().vertexFormatSwitch && (needed & kTangentBit) != 0;
        // The device call comes last on purpose: it is reached only for two or more entries that
        // may be merged, so no batch is begun and then abandoned. If it refuses, the run is drawn
        // entry by entry.
        if (end - i == 1 || tangentsForbidBatch ||
            !device.DynamicBatchBeginTransformed(channels, channelsUsed, vertexTotal, indexTotal, topology))
        {
            DrawItemsAlone(entries, i, end, channels, block, savedInverseScale);
            i = end;
            continue;
        }
        // The number of the fence inserted after the draw below, taken early so that every source
        // mesh can be marked with it while it is added.
        const uint32_t fence = device.GetNextCPUFence();
        for (int32_t j = i; j < end; ++j)
        {
            // The run list starts at entry i, hence the offset.
            const BatchItem& item = run[static_cast<size_t>(j - i)];
            const VertexData& vertices = item.mesh->GetVertexData();
            const BatchVertexSource source{vertices.GetDataPointer(), vertices.GetChannels(), vertices.GetStreams()};
            item.mesh->SetLastUseFence(fence);
            // Unlike in a static run, each entry brings its own matrix, which is applied to its
            // vertices here.
            device.DynamicBatchAddTransformedMesh(entries[j].matrix, source, item.subMesh->firstVertex,
                                                  item.subMesh->vertexCount, MeshIndexData(*item.mesh),
                                                  item.subMesh->firstByte, item.subMesh->indexCount);
        }
        int32_t kind = entries[i].transformType;
        // The vertices are in world space now: uniformly scaled normals need renormalising.
        if ((kind & kTransformKindUniformScale) != 0)
            kind = (kind & ~3) | 2;
        // The scale is already in the transformed vertices, so the draw must not correct for it
        // again.
        device.SetInverseScale(1.0f);
        device.DynamicBatchEndTransformed(kind);
        device.InsertCPUFence();
        i = end;
    }
}

void InstallMeshRendererBatchHooks()
{
    InstallRendererBatchHooks();
    // The current hooks are read back after the general install and only the mesh routine is
    // replaced, so the other entries survive the write.
    RenderBatcherHooks hooks = GetRenderBatcherHooks();
    hooks.batchMeshes = &RenderMeshRendererBatch;
    SetRenderBatcherHooks(hooks);
}

void RemoveMeshRendererBatchHooks()
{
    RenderBatcherHooks hooks = GetRenderBatcherHooks();
    // Clears this routine alone; the general renderer hooks stay installed.
    hooks.batchMeshes = nullptr;
    SetRenderBatcherHooks(hooks);
}
