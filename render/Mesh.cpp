// Mesh: geometry set from code and from files, sub-meshes, bounds, normals, users, physics shapes, stored form.
//
// [SECTION] HELPERS AND THE SORT-ID POOL
// [SECTION] LIFETIME
// [SECTION] VERTEX LAYOUT
// [SECTION] SCRIPT-FACING SETTERS
// [SECTION] INDICES AND SUB-MESHES
// [SECTION] BOUNDS AND NORMALS
// [SECTION] COPIES
// [SECTION] SKINNING DATA
// [SECTION] PHYSICS
// [SECTION] USERS AND RECEIVERS
// [SECTION] STORED FORM AND REGISTRATION
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/ColorRGBA.h"
#include "core/FormatString.h"
#include "core/IPhysics.h"
#include "core/Log.h"
#include "core/Matrix3x3.h"
#include "core/ModuleInterfaces.h"
#include "core/Vector2.h"
#include "core/Vector4.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/IntrusiveList.h"
#include "object/MessageDispatch.h"
#include "render/MeshCompression.h"
#include "render/TriangleStrips.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/Transfer.h"

// [SECTION] HELPERS AND THE SORT-ID POOL

namespace
{
// Masks with one bit per shader channel, in the form VertexData::GetChannelMask returns, so they
// can be joined, removed and compared with a mesh's mask directly.
constexpr uint32_t kPositionBit = 1u << kShaderChannelVertex;
constexpr uint32_t kNormalBit = 1u << kShaderChannelNormal;
constexpr uint32_t kColorBit = 1u << kShaderChannelColor;
constexpr uint32_t kUvBit = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kUv2Bit = 1u << kShaderChannelTexCoord1;
constexpr uint32_t kTangentBit = 1u << kShaderChannelTangent;
constexpr int32_t kMeshStoredVersion = 8;
// The four bytes are equal, so the value reads as opaque white in either colour byte order.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Null when there is no graphics device; WaitOnRenderThreadUse then skips the wait.
GfxDevice* MeshDevice()
{
    return IsGfxDevicePresent() ? &GetMainGfxDevice() : nullptr;
}

// Whether the device wants vertex colours in its alternative byte order; no device of this engine does.
bool DeviceSwapsVertexColorOrder()
{
    return false;
}

// Bytes one vertex takes in the channel, without the stride's padding: three 4-byte floats give
// 12.
uint32_t ChannelElementBytes(const ChannelInfo& channel)
{
    return static_cast<uint32_t>(GetChannelFormatSize(channel.format)) * channel.dimension;
}

// Writes count values of ValueBytes each into a strided channel.
void WriteChannel(const StrideIterator& channel, const void* values, size_t valueBytes, size_t count)
{
    // A null pointer means the channel is absent or has no memory, and nothing is written. Values
    // are copied as raw bytes without conversion, so the caller must first have brought the
    // channel to the format it writes, as PrepareChannel does for the setters.
    if (channel.pointer == nullptr)
        return;
    const auto* source = static_cast<const uint8_t*>(values);
    for (size_t i = 0; i < count; ++i)
        memcpy(channel.pointer + i * channel.stride, source + i * valueBytes, valueBytes);
}

// Does no range check: vertex must be below the vertex count. Callers that take the number from an
// index buffer or a blend shape test it first.
Vector3f ReadPosition(const StrideIterator& positions, uint32_t vertex)
{
    Vector3f position;
    memcpy(&position, positions.pointer + static_cast<size_t>(vertex) * positions.stride, sizeof(position));
    return position;
}

// Copied byte by byte because the index buffer is a byte array and a sub-mesh's first byte comes
// from stored data, so the address need not be aligned for 16-bit reads.
uint16_t ReadIndex(const uint16_t* indices, uint32_t i)
{
    uint16_t index;
    memcpy(&index, indices + i, sizeof(index));
    return index;
}

PackedColorRGBA ToColorRGBA32(const ColorRGBAf& color)
{
    const auto channel = [](float value) {
        // Clamping first keeps the cast within a byte. Adding 0.5 rounds to nearest: 0.5 gives
        // 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
        const float clamped = std::min(std::max(value, 0.0f), 1.0f);
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// Primitives one sub-mesh draws; counts too short for one primitive give 0.
uint32_t SubMeshPrimitiveCount(const SubMesh& subMesh)
{
    // Examples: 7 triangle indices give 2 primitives, a strip of 5 gives 3, and 8 quad indices
    // give 4, since a quad is drawn as two triangles. The strip cases test the count before
    // subtracting, as an unsigned 1 - 2 would wrap to a huge number.
    const uint32_t count = subMesh.indexCount;
    switch (subMesh.topology)
    {
    case kMeshTopologyTriangles: return count / 3;
    case kMeshTopologyTriangleStrip: return count >= 2 ? count - 2 : 0;
    case kMeshTopologyQuads: return count / 4 * 2;
    case kMeshTopologyLines: return count / 2;
    case kMeshTopologyLineStrip: return count >= 1 ? count - 1 : 0;
    case kMeshTopologyPoints: return count;
    default: return 0;
    }
}

// One global free list: 0 is reserved, so the first ID handed out is 1; the last ID returned is the next one
// handed out. Main thread only.
class MeshSortIDPool
{
public:
    uint32_t Take()
    {
        // New numbers are made only when no returned one is waiting. After 1, 2 and 3 are taken
        // and 2 is released, the next Take gives 2 and the one after it 4.
        if (freeIDs.empty())
            return nextFresh++;
        const uint32_t id = freeIDs.back();
        freeIDs.pop_back();
        return id;
    }
    void Release(uint32_t id)
    {
        // 0 means a mesh that holds no ID, so releasing it does nothing and 0 cannot be handed out
        // later.
        if (id != 0)
            freeIDs.push_back(id);
    }

private:
    std::vector<uint32_t> freeIDs;
    uint32_t nextFresh = 1;
};

MeshSortIDPool& SortIDPool()
{
    static MeshSortIDPool pool;
    return pool;
}
} // namespace

void MeshReceiverNode::Unlink()
{
    UnlinkListNode(*this);
}

// A node that dies while linked takes itself out of the mesh's list, so SendMessageToReceivers
// does not walk into freed memory.
MeshReceiverNode::~MeshReceiverNode()
{
    Unlink();
}

// [SECTION] LIFETIME

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // A new mesh starts with one empty sub-mesh, the state Clear and RefuseLoadedData also return
    // to, so SetTriangles on sub-mesh 0 works without a SetSubMeshCount call.
    m_SubMeshes.push_back(SubMesh());
    InitListHead(receivers);
}

Mesh::~Mesh()
{
    // The object system may destroy a mesh without running FreeMainThreadResources: its users and receivers are
    // still told, with the mesh itself as the data since its instance ID is gone.
    if (!resourcesFreed)
    {
        // The order matters: the render thread must be done with the buffers before DeleteVBO, and
        // receivers hear of the deletion while the physics shapes and buffers still exist.
        WaitOnRenderThreadUse();
        SendMessageToReceivers(kOnDidModifyMeshDeleteMessage, false);
        m_Users.Notify(kObjectUserDestroyed);
        ReleasePhysicsData();
        DeleteVBO();
        SortIDPool().Release(sortID);
        sortID = 0;
    }
    // Nodes belong to the receivers and may outlive the mesh. Detaching them keeps a later Unlink
    // from writing into this mesh's freed list head.
    DetachAllListNodes(receivers);
    // A null next is the second form of an empty list that SendMessageToReceivers accepts.
    receivers.next = nullptr;
    receivers.previous = nullptr;
    m_Users.UnlinkAll();
}

// Does the destructor's teardown while the mesh can still be found by instance ID, so it sends
// through SendMessageToUsers. Setting resourcesFreed makes the destructor skip these steps, and
// with them a second notice and a second release.
bool Mesh::FreeMainThreadResources()
{
    WaitOnRenderThreadUse();
    SendMessageToUsers(kOnDidModifyMeshDeleteMessage);
    m_Users.Notify(kObjectUserDestroyed);
    ReleasePhysicsData();
    DeleteVBO();
    SortIDPool().Release(sortID);
    sortID = 0;
    resourcesFreed = true;
    return true;
}

void Mesh::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    IPhysics* physics = GetPhysicsInterface();
    // Loading may have replaced the geometry a shape was built from, so existing shapes are marked
    // stale when the lowest bit of mode is clear.
    if (m_PhysicsData.HasShape() && (mode & 1) == 0)
        m_PhysicsData.dirty = true;
    // Second half of the work begun in OnAfterLoadThreaded: streams cooked there become physics
    // meshes here. Each stream is deleted once used and its pointer cleared, so ReleasePhysicsData
    // cannot delete it again.
    if ((mode & 2) != 0 && physics != nullptr)
    {
        if (m_PhysicsData.triangleStream != nullptr)
        {
            m_PhysicsData.triangleMesh = physics->CreateCookedMesh(false, *m_PhysicsData.triangleStream);
            physics->DeleteStream(m_PhysicsData.triangleStream);
            m_PhysicsData.triangleStream = nullptr;
        }
        if (m_PhysicsData.convexStream != nullptr)
        {
            m_PhysicsData.convexMesh = physics->CreateCookedMesh(true, *m_PhysicsData.convexStream);
            physics->DeleteStream(m_PhysicsData.convexStream);
            m_PhysicsData.convexStream = nullptr;
        }
    }
    UploadMeshData(false);
    // The ID is taken once and kept over later loads, until the teardown returns it to the pool.
    if (sortID == 0)
        sortID = SortIDPool().Take();
}

void Mesh::OnAfterLoadThreaded()
{
    Super::OnAfterLoadThreaded();
    // Without a physics module nothing is cooked.
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr)
        return;
    // Bit value 2 asks for the triangle shape and bit value 1 for the convex one, so flags of 3
    // cook both. A stream still waiting for OnAfterLoad is kept instead of being cooked over,
    // which would leak it.
    if ((m_MeshUsageFlags & 2) != 0 && m_PhysicsData.triangleStream == nullptr)
        m_PhysicsData.triangleStream = physics->CookMeshToNewStream(*this, false);
    if ((m_MeshUsageFlags & 1) != 0 && m_PhysicsData.convexStream == nullptr)
        m_PhysicsData.convexStream = physics->CookMeshToNewStream(*this, true);
}

// Called before geometry is changed or freed, so the render thread is not still reading it. The
// fence is used up by the wait: a second call returns at once until SetLastUseFence records
// another use.
void Mesh::WaitOnRenderThreadUse()
{
    if (!lastUseFenceValid)
        return;
    if (GfxDevice* device = MeshDevice())
        device->WaitOnCPUFence(lastUseFence);
    lastUseFenceValid = false;
}

void Mesh::SetLastUseFence(uint32_t fence)
{
    lastUseFence = fence;
    lastUseFenceValid = true;
}

// Returns the caches to their not-yet-built states, -1 and empty lists, which the getters test
// before rebuilding. The influence getters do not notice a changed m_Skin by themselves, so code
// that replaces its contents must call this.
void Mesh::DropSkinCaches()
{
    maxBoneIndex = -1;
    cachedBoneBounds.clear();
    twoBoneInfluences.clear();
    oneBoneInfluences.clear();
}

// [SECTION] VERTEX LAYOUT

VertexStreamLayout Mesh::GetStreamLayout() const
{
    // Skinned meshes and those with blend-shape channels use the split layout. The answer follows
    // the present contents, so gaining a skin makes the next ApplyVertexLayout rearrange the
    // streams.
    const bool hasBlendShapeChannels = !m_Shapes.channels.empty();
    return !m_Skin.empty() || hasBlendShapeChannels ? kStreamLayoutSplit : kStreamLayoutSingle;
}

VertexChannelFormats Mesh::GetChannelFormats() const
{
    // Without half-float support in the device, the stored compression is ignored and plain floats
    // are used. Values other than 1 and 2 also give floats.
    const int32_t mode = GetGraphicsCaps().hasHalfFloatVertices ? m_StreamCompression : 0;
    if (mode == 2)
        return kChannelFormatsByte;
    if (mode == 1)
        return kChannelFormatsHalf;
    return kChannelFormatsFloat;
}

void Mesh::ApplyVertexLayout(uint32_t vertexCount, uint32_t channelMask)
{
    ResizeVertices(vertexCount, channelMask, GetStreamLayout(), GetChannelFormats());
}

// Returns the channels that were added: going from mask 0011 to 0110 gives 0100. The result is
// also 0 when nothing had to change.
uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const VertexStreamLayout& streams,
                              const VertexChannelFormats& formats)
{
    const uint32_t oldMask = m_VertexData.GetChannelMask();
    // With the same count, channels, streams and formats the data is left in place, which also
    // spares the wait for the render thread.
    if (vertexCount == m_VertexData.GetVertexCount() && channelMask == oldMask &&
        m_VertexData.StreamsCompatible(streams) && m_VertexData.FormatsEqual(formats))
        return 0;
    WaitOnRenderThreadUse();
    m_VertexData.Resize(vertexCount, channelMask, streams, formats);
    // The skin is kept at one influence per vertex, the rule CheckLoadedGeometry enforces on
    // loaded data.
    if (!m_Skin.empty())
        m_Skin.resize(vertexCount);
    return channelMask & ~oldMask;
}

// Gives the vertices from firstVertex on a neutral value in the channels named by the mask: opaque
// white for colours, a copy of the first UV for the second, and zero for the rest.
void Mesh::FillDefaultChannelValues(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    const StrideIterator uv = m_VertexData.GetChannel(kShaderChannelTexCoord0);
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const StrideIterator channel = m_VertexData.GetChannel(c);
        if (channel.pointer == nullptr)
            continue;
        const uint32_t bytes = ChannelElementBytes(m_VertexData.GetChannelInfo(c));
        for (uint32_t v = firstVertex; v < firstVertex + count; ++v)
        {
            uint8_t* element = channel.pointer + static_cast<size_t>(v) * channel.stride;
            // Copies at most 4 bytes, the size of the constant, even if the channel's element is
            // larger.
            if (c == kShaderChannelColor)
                memcpy(element, &kOpaqueWhite, std::min<uint32_t>(bytes, 4));
            else if (c == kShaderChannelTexCoord1 && uv.pointer != nullptr &&
                     ChannelElementBytes(m_VertexData.GetChannelInfo(kShaderChannelTexCoord0)) == bytes)
                memcpy(element, uv.pointer + static_cast<size_t>(v) * uv.stride, bytes);
            else
                memset(element, 0, bytes);
        }
    }
}

// The common last step of a geometry edit: it flags what changed, drops what was derived from it
// and then tells the receivers. It must run after the data is written, since handlers may read the
// mesh at once.
void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    verticesDirty |= changedChannels != 0;
    indicesDirty |= indicesChanged;
    // Physics shapes and bone boxes depend on positions and indices, so a change of normals, UVs
    // or colours keeps them. An emptied box list is rebuilt by the next GetCachedBoneBounds.
    if ((changedChannels & kPositionBit) != 0 || indicesChanged)
    {
        m_PhysicsData.MarkDirty();
        cachedBoneBounds.clear();
    }
    // The packed form kept from loading no longer matches the geometry; if it stayed,
    // TransferGeometry would write the old shape back.
    if (changedChannels != 0 || indicesChanged)
        keptCompressed.reset();
    SendMessageToUsers(kOnDidModifyMeshMessage);
}

void Mesh::CopyVertices(Vector3f* outVertices) const
{
    // The output must have room for the mesh's whole vertex count. It is left untouched when the
    // positions have been freed.
    const StrideIterator positions = m_VertexData.GetChannel(kShaderChannelVertex);
    if (positions.pointer == nullptr)
        return;
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
        outVertices[v] = ReadPosition(positions, v);
}

void Mesh::CopyUv(int32_t uvIndex, Vector2f* outUvs) const
{
    const int32_t channel = uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    const StrideIterator uvs = m_VertexData.GetChannel(channel);
    const ChannelInfo& info = m_VertexData.GetChannelInfo(channel);
    // Values are copied without conversion, so a channel that is not made of at least two floats
    // is skipped and the output keeps its contents.
    if (uvs.pointer == nullptr || info.format != kChannelFormatFloat || info.dimension < 2)
        return;
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
        memcpy(&outUvs[v], uvs.pointer + static_cast<size_t>(v) * uvs.stride, sizeof(Vector2f));
}

// [SECTION] SCRIPT-FACING SETTERS

void Mesh::NotifyBoundsChanged()
{
    // Two separate audiences hear of new bounds: the receivers linked to the mesh get a message,
    // and the entries in m_Users get a change notice.
    SendMessageToUsers(kOnDidModifyMeshBoundsMessage);
    m_Users.Notify(kObjectUserChanged);
}

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    // With stream compression on, the setters return without an error and leave the mesh as it is.
    if (m_StreamCompression != 0)
        return;
    if (count > kMeshMaxScriptVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t newCount = static_cast<uint32_t>(count);
    const uint32_t oldCount = m_VertexData.GetVertexCount();
    // A smaller array is accepted only if no stored index points past it. Going from 4 vertices to
    // 3 while an index 3 exists is refused before anything is changed.
    if (newCount < oldCount)
    {
        const uint32_t indexCount = GetIndexCount();
        for (uint32_t i = 0; i < indexCount; ++i)
        {
            uint16_t index;
            memcpy(&index, m_IndexBuffer.data() + i * 2, sizeof(index));
            if (index >= newCount)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                            "referenced by the triangles array.");
                return;
            }
        }
    }
    WaitOnRenderThreadUse();
    const uint32_t oldMask = m_VertexData.GetChannelMask();
    // Also brings a position channel of another format back to floats, so the copy below fits it.
    ApplyVertexLayout(newCount, oldMask | kPositionBit);
    // Added vertices get defaults in the channels the mesh already had: growing from 4 to 6 fills
    // vertices 4 and 5. Positions are left out because they are written just below.
    if (newCount != oldCount && oldCount != 0 && oldCount < newCount && (oldMask & ~kPositionBit) != 0)
        FillDefaultChannelValues(oldCount, newCount - oldCount, oldMask & ~kPositionBit);
    if (newCount > 0)
        WriteChannel(m_VertexData.GetChannel(kShaderChannelVertex), vertices, sizeof(Vector3f), newCount);
    SetChannelsDirty(kPositionBit, false);
    // Bounds follow on their own only when the count changes. After moving the same number of
    // vertices, the caller has to use RecalculateBounds or SetBounds.
    if (newCount != oldCount)
    {
        RecalculateBoundsInternal();
        NotifyBoundsChanged();
    }
}

// Shared front half of the channel setters. True means the channel exists, has the right size and
// is ready to be written; false means the setter has nothing left to do, whether the array was
// refused or the channel was removed.
bool Mesh::PrepareChannel(int32_t channel, const void* values, size_t count, const char* arrayName)
{
    if (m_StreamCompression != 0)
        return false;
    WaitOnRenderThreadUse();
    const uint32_t bit = 1u << channel;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    // An empty array is a request to drop the channel. Receivers are told only if the channel was
    // there to drop.
    if (values == nullptr || count == 0)
    {
        if ((m_VertexData.GetChannelMask() & bit) != 0)
        {
            ApplyVertexLayout(vertexCount, m_VertexData.GetChannelMask() & ~bit);
            SetChannelsDirty(bit, false);
        }
        return false;
    }
    // A mismatched array is refused before the layout is touched, so the old channel values
    // survive.
    if (count != vertexCount)
    {
        ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                 "Mesh.vertices array.",
                                 arrayName)
                        .c_str());
        return false;
    }
    // Adds the channel, and turns a loaded channel of another format into the floats the setter writes.
    ApplyVertexLayout(vertexCount, m_VertexData.GetChannelMask() | bit);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    if (!PrepareChannel(kShaderChannelNormal, normals, count, "normals"))
        return;
    WriteChannel(m_VertexData.GetChannel(kShaderChannelNormal), normals, sizeof(Vector3f), count);
    SetChannelsDirty(kNormalBit, false);
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    if (!PrepareChannel(kShaderChannelTangent, tangents, count, "tangents"))
        return;
    WriteChannel(m_VertexData.GetChannel(kShaderChannelTangent), tangents, sizeof(Vector4f), count);
    SetChannelsDirty(kTangentBit, false);
}

void Mesh::SetUv(int32_t uvIndex, const Vector2f* uvs, size_t count)
{
    const int32_t channel = uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    if (!PrepareChannel(channel, uvs, count, uvIndex == 0 ? "uv" : "uv2"))
        return;
    WriteChannel(m_VertexData.GetChannel(channel), uvs, sizeof(Vector2f), count);
    SetChannelsDirty(1u << channel, false);
}

void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    if (!PrepareChannel(kShaderChannelColor, colors, count, "colors"))
        return;
    const StrideIterator channel = m_VertexData.GetChannel(kShaderChannelColor);
    for (size_t i = 0; i < count; ++i)
    {
        // Float colours are stored as four bytes per vertex, the same form SetColors32 writes
        // without conversion.
        const PackedColorRGBA packed = ToColorRGBA32(colors[i]);
        memcpy(channel.pointer + i * channel.stride, &packed, sizeof(packed));
    }
    // Records the order the bytes were just written in; CopyTransformed carries the flag along
    // with the colours.
    colorOrderSwapped = DeviceSwapsVertexColorOrder();
    SetChannelsDirty(kColorBit, false);
}

void Mesh::SetColors32(const PackedColorRGBA* colors, size_t count)
{
    if (!PrepareChannel(kShaderChannelColor, colors, count, "colors"))
        return;
    WriteChannel(m_VertexData.GetChannel(kShaderChannelColor), colors, sizeof(PackedColorRGBA), count);
    colorOrderSwapped = DeviceSwapsVertexColorOrder();
    SetChannelsDirty(kColorBit, false);
}

void Mesh::SetBounds(const AABB& bounds)
{
    // Sets the box of the whole mesh and leaves the sub-meshes' own boxes alone; RecalculateBounds
    // renews both.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

bool Mesh::SetTriangles(const int32_t* triangles, uint32_t count, uint32_t subMesh)
{
    // No 16-bit flag is passed, so SetIndices reads the values as unsigned 32-bit numbers. A
    // negative index such as -1 becomes 4294967295 and fails the vertex range check.
    return SetIndices(triangles, count, subMesh, kMeshTopologyTriangles, kMeshIndicesDirtyPhysics);
}

// Empties the geometry, skin and blend shapes but leaves m_LocalAABB and the bind poses as they
// were.
void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    const uint32_t oldMask = m_VertexData.GetChannelMask();
    if (m_VertexData.GetVertexCount() != 0)
    {
        // Keeping the layout leaves the channels declared with zero vertices, so a later
        // SetVertices brings them back with the new count. Otherwise the channels go as well.
        if (keepVertexLayout)
            ApplyVertexLayout(0, oldMask);
        else
        {
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    m_Skin.clear();
    colorOrderSwapped = false;
    DropSkinCaches();
    // Reports the channels the mesh had before clearing, since by now the mask may be empty.
    SetChannelsDirty(oldMask, true);
}

// [SECTION] INDICES AND SUB-MESHES

void Mesh::SetSubMeshCount(uint32_t count, bool notify)
{
    // Changes the number of index ranges. Shrinking also drops the indices of the removed ones,
    // while growing adds ranges with no indices.
    WaitOnRenderThreadUse();
    const uint32_t current = GetSubMeshCount();
    if (count == 0)
    {
        keptCompressed.reset();
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        keptCompressed.reset();
        // Cuts the buffer where the first removed sub-mesh begins. With sub-meshes of 6 and 3
        // indices, the second begins at byte 12, so a count of 1 keeps 12 bytes. The minimum keeps
        // a range that starts past the buffer from growing it.
        m_IndexBuffer.resize(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
    }
    else if (count > current)
    {
        SubMesh appended;
        // New sub-meshes begin at the end of the buffer, which keeps the ranges in buffer order,
        // as SetIndexData expects when it moves the later ones.
        appended.firstByte = static_cast<uint32_t>(m_IndexBuffer.size());
        m_SubMeshes.resize(count, appended);
        if (notify)
        {
            RecalculateBoundsInternal();
            NotifyBoundsChanged();
        }
    }
}

// Checks the whole request before changing anything, so false leaves the mesh's indices as they
// were. On success the data is stored, then the vertex range and bounds are brought up to date,
// and the receivers are told last.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags)
{
    WaitOnRenderThreadUse();
    // In this mode just the room is made: a null array is accepted and no index is checked, as
    // none is read.
    const bool onlyResize = (flags & kMeshIndicesOnlyResize) != 0;
    if (indices == nullptr && count > 0 && !onlyResize)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh >= GetSubMeshCount())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // This holds for triangle lists alone; for other topologies leftover indices are ignored when
    // primitives are counted.
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!onlyResize)
    {
        const uint32_t vertexCount = m_VertexData.GetVertexCount();
        const bool sixteenBit = (flags & kMeshIndices16Bit) != 0;
        // One index outside the vertices refuses the whole array: with 4 vertices the largest
        // accepted index is 3.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = sixteenBit ? static_cast<const uint16_t*>(indices)[i]
                                              : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }
    SetIndexData(subMesh, indices, count, topology, flags);
    // The caller says the sub-mesh spans the whole mesh, so its range and box are taken from the
    // mesh instead of being found by a walk over the indices.
    if ((flags & kMeshIndicesWholeMesh) != 0)
    {
        SubMesh& range = m_SubMeshes[subMesh];
        range.firstVertex = 0;
        range.vertexCount = m_VertexData.GetVertexCount();
        range.localAABB = m_LocalAABB;
    }
    else
    {
        RecalculateSubMeshVertexRange(subMesh);
        // Renews this sub-mesh's box alone; m_LocalAABB is not recomputed, as setting indices
        // moves no vertex.
        if ((flags & kMeshIndicesNoBounds) == 0)
        {
            RecalculateSubMeshBounds(subMesh);
            NotifyBoundsChanged();
        }
    }
    if ((flags & kMeshIndicesDirtyPhysics) != 0)
        m_PhysicsData.MarkDirty();
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetIndexData(uint32_t subMesh, const void* indices, uint32_t count, int32_t topology, uint32_t flags)
{
    // Sub-meshes lie one after another in a single buffer, so resizing one shifts those behind it.
    // Growing the first of two sub-meshes from 6 to 9 indices inserts 6 bytes at byte 12, and the
    // second one's start moves from 12 to 18.
    SubMesh& range = m_SubMeshes[subMesh];
    // A loaded range may claim bytes the buffer lacks: the buffer grows to hold it before it is resized.
    const size_t oldEnd = static_cast<size_t>(range.firstByte) + static_cast<size_t>(range.indexCount) * 2;
    if (oldEnd > m_IndexBuffer.size())
        m_IndexBuffer.resize(oldEnd, 0);
    const size_t newEnd = static_cast<size_t>(range.firstByte) + static_cast<size_t>(count) * 2;
    if (newEnd > oldEnd)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + static_cast<std::ptrdiff_t>(oldEnd), newEnd - oldEnd, 0);
    else if (newEnd < oldEnd)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + static_cast<std::ptrdiff_t>(newEnd),
                            m_IndexBuffer.begin() + static_cast<std::ptrdiff_t>(oldEnd));
    range.indexCount = count;
    range.topology = topology;
    // Recomputes the later starts from front to back, because each depends on the one before it.
    for (size_t s = subMesh + 1; s < m_SubMeshes.size(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + m_SubMeshes[s - 1].indexCount * 2;
    // A resize leaves the inserted bytes at zero for the caller to fill.
    if ((flags & kMeshIndicesOnlyResize) != 0 || count == 0)
        return;
    uint8_t* out = m_IndexBuffer.data() + range.firstByte;
    if ((flags & kMeshIndices16Bit) != 0)
        memcpy(out, indices, static_cast<size_t>(count) * 2);
    else
        for (uint32_t i = 0; i < count; ++i)
        {
            // Storage is 16 bits per index. The narrowing fits because SetIndices has checked the
            // index against the vertex count, which SetVertices and CheckLoadedGeometry hold to
            // kMeshMaxScriptVertexCount.
            const uint16_t index = static_cast<uint16_t>(static_cast<const uint32_t*>(indices)[i]);
            memcpy(out + i * 2, &index, sizeof(index));
        }
}

const uint16_t* Mesh::GetSubMeshIndexPointer(uint32_t subMesh) const
{
    // Tests just the start of the range. A caller that walks the indices must also check that the
    // end lies within the buffer.
    if (m_IndexBuffer.empty() || subMesh >= m_SubMeshes.size() || m_SubMeshes[subMesh].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[subMesh].firstByte);
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
        total += SubMeshPrimitiveCount(subMesh);
    return total;
}

void Mesh::GetTriangles(std::vector<uint32_t>& outTriangles, uint32_t subMesh) const
{
    // Appends to the output without clearing it, which is how GetTrianglesOfAllSubMeshes joins
    // several sub-meshes into one list.
    if (subMesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& range = m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    // Indices that are gone (freed after upload, or a range beyond the stored bytes) give nothing.
    if (indices == nullptr || range.firstByte + static_cast<size_t>(range.indexCount) * 2 > m_IndexBuffer.size())
        return;
    switch (range.topology)
    {
    case kMeshTopologyTriangles:
        for (uint32_t i = 0; i < range.indexCount; ++i)
            outTriangles.push_back(ReadIndex(indices, i));
        break;
    case kMeshTopologyTriangleStrip:
    {
        // Copied so the strip walk reads aligned indices; an empty strip has nothing to copy (and no buffer).
        if (range.indexCount == 0)
            break;
        std::vector<uint16_t> strip(range.indexCount);
        memcpy(strip.data(), indices, strip.size() * 2);
        AppendStripAsTriangles(strip.data(), range.indexCount, outTriangles);
        break;
    }
    case kMeshTopologyQuads:
        // A quad a, b, c, d becomes the triangles a, b, c and a, c, d, split along the a-c
        // diagonal with the winding kept. Up to three leftover indices are ignored.
        for (uint32_t q = 0; q + 4 <= range.indexCount; q += 4)
        {
            const uint32_t a = ReadIndex(indices, q), b = ReadIndex(indices, q + 1);
            const uint32_t c = ReadIndex(indices, q + 2), d = ReadIndex(indices, q + 3);
            outTriangles.insert(outTriangles.end(), {a, b, c, a, c, d});
        }
        break;
    default:
        ErrorString("Failed getting triangles. Submesh topology is lines or points.");
        break;
    }
}

void Mesh::GetTrianglesOfAllSubMeshes(std::vector<uint32_t>& outTriangles) const
{
    outTriangles.clear();
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
        GetTriangles(outTriangles, s);
}

// [SECTION] BOUNDS AND NORMALS

void Mesh::RecalculateSubMeshVertexRange(uint32_t subMesh)
{
    SubMesh& range = m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    // With no usable indices the range is set to zero vertices, so the search below cannot leave
    // its starting values in it.
    if (range.indexCount == 0 || indices == nullptr ||
        range.firstByte + static_cast<size_t>(range.indexCount) * 2 > m_IndexBuffer.size())
    {
        range.firstVertex = 0;
        range.vertexCount = 0;
        return;
    }
    uint32_t smallest = std::numeric_limits<uint32_t>::max();
    uint32_t largest = 0;
    for (uint32_t i = 0; i < range.indexCount; ++i)
    {
        const uint32_t index = ReadIndex(indices, i);
        smallest = std::min(smallest, index);
        largest = std::max(largest, index);
    }
    // The range runs from the smallest to the largest index used: indices 4, 7 and 5 give a first
    // vertex of 4 and a count of 4, with the unused vertex 6 included.
    range.firstVertex = smallest;
    range.vertexCount = largest - smallest + 1;
}

void Mesh::RecalculateSubMeshBounds(uint32_t subMesh)
{
    SubMesh& range = m_SubMeshes[subMesh];
    const StrideIterator positions = m_VertexData.GetChannel(kShaderChannelVertex);
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    MinMaxAABB box;
    if (positions.pointer != nullptr && indices != nullptr &&
        range.firstByte + static_cast<size_t>(range.indexCount) * 2 <= m_IndexBuffer.size())
        for (uint32_t i = 0; i < range.indexCount; ++i)
        {
            const uint32_t index = ReadIndex(indices, i);
            // Only a loaded buffer can hold such an index; it names no position.
            if (index < vertexCount)
                box.Encapsulate(ReadPosition(positions, index));
        }
    // A box that took in no point holds no valid corners, so a default AABB is stored instead.
    range.localAABB = box.IsEmpty() ? AABB() : box.ToAABB();
}

// Rebuilds the mesh's box and then those of its sub-meshes, without telling anyone; callers follow
// it with NotifyBoundsChanged.
void Mesh::RecalculateBoundsInternal()
{
    const StrideIterator positions = m_VertexData.GetChannel(kShaderChannelVertex);
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    // Positions freed after the upload leave the bounds as they were.
    if (positions.pointer == nullptr && vertexCount != 0)
        return;
    MinMaxAABB box;
    if (positions.pointer != nullptr)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            box.Encapsulate(ReadPosition(positions, v));
        // Blend-shape offsets are added one at a time to their base position, so the box also
        // holds the mesh with one shape applied in full. The index comes from stored data and is
        // checked first.
        for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
            if (shapeVertex.index < vertexCount)
                box.Encapsulate(ReadPosition(positions, shapeVertex.index) + shapeVertex.vertex);
    }
    m_LocalAABB = vertexCount == 0 || box.IsEmpty() ? AABB() : box.ToAABB();
    // The sub-mesh boxes are built from the indexed positions alone, without the blend-shape
    // offsets.
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
        RecalculateSubMeshBounds(s);
}

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    // Adds the normal channel if it is missing and keeps the others. A loaded channel in another
    // format is turned into floats, which is what the write below stores.
    if (vertexCount > 0)
        ApplyVertexLayout(vertexCount, m_VertexData.GetChannelMask() | kNormalBit);
    // No normal channel after that means no memory for one (a loaded count beyond what can be held).
    if (vertexCount > 0 && m_VertexData.GetChannel(kShaderChannelNormal).pointer != nullptr)
    {
        std::vector<uint32_t> triangles;
        GetTrianglesOfAllSubMeshes(triangles);
        std::vector<Vector3f> normals(vertexCount);
        const StrideIterator positions = m_VertexData.GetChannel(kShaderChannelVertex);
        // Adds every triangle's face vector to its three corners, so a vertex shared by several
        // faces ends up with their blend. Corners at (0,0,0), (2,0,0) and (0,2,0) add (0,0,4),
        // while the same triangle at half size adds (0,0,1), a quarter of the weight.
        for (size_t t = 0; positions.pointer != nullptr && t + 3 <= triangles.size(); t += 3)
        {
            const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            // An index without a vertex would write outside normals, so its whole triangle is left
            // out.
            if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                continue;
            const Vector3f p0 = ReadPosition(positions, i0);
            // Not normalised: a larger triangle weighs more.
            const Vector3f face = Cross(ReadPosition(positions, i1) - p0, ReadPosition(positions, i2) - p0);
            normals[i0] += face;
            normals[i1] += face;
            normals[i2] += face;
        }
        for (Vector3f& normal : normals)
        {
            const float length = Magnitude(normal);
            // A vertex that belongs to no triangle, or whose faces cancel out, keeps a zero normal
            // instead of being divided by zero.
            if (length != 0.0f)
                normal = normal / length;
        }
        WriteChannel(m_VertexData.GetChannel(kShaderChannelNormal), normals.data(), sizeof(Vector3f), vertexCount);
    }
    SetChannelsDirty(kNormalBit, false);
}

// [SECTION] COPIES

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const VertexData& from = source.m_VertexData;
    const uint32_t vertexCount = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    if (&source != this)
    {
        ApplyVertexLayout(vertexCount, channels);
        // Either side may have no vertex memory, as with an empty source, and then there is
        // nothing to copy.
        if (from.GetDataPointer() != nullptr && m_VertexData.GetDataPointer() != nullptr)
            VertexData::CopyChannels(vertexCount, channels, from.GetChannels(), from.GetStreams(),
                                     from.GetDataPointer(), m_VertexData.GetChannels(), m_VertexData.GetStreams(),
                                     m_VertexData.GetDataPointer());
        m_IndexBuffer = source.m_IndexBuffer;
        m_SubMeshes = source.m_SubMeshes;
        m_Skin = source.m_Skin;
        colorOrderSwapped = source.colorOrderSwapped;
        m_LocalAABB = source.m_LocalAABB;
    }

    // The transform works on floats. A position or direction channel in another format keeps its
    // values as copied.
    const auto isFloat = [this](int32_t channel, uint8_t dimension) {
        const ChannelInfo& info = m_VertexData.GetChannelInfo(channel);
        return info.format == kChannelFormatFloat && info.dimension >= dimension;
    };
    const StrideIterator positions = m_VertexData.GetChannel(kShaderChannelVertex);
    if (positions.pointer != nullptr && isFloat(kShaderChannelVertex, 3))
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const Vector3f moved = matrix.MultiplyPoint3(ReadPosition(positions, v));
            memcpy(positions.pointer + static_cast<size_t>(v) * positions.stride, &moved, sizeof(moved));
        }
    Matrix3x3f normalMatrix;
    // Normals go through the inverse transpose so they stay perpendicular to the surface under
    // uneven scaling. Scaling x by 2 multiplies a normal's x by 0.5: (1, 1, 0) becomes (0.5, 1,
    // 0), about (0.447, 0.894, 0) once normalised.
    normalMatrix.FromMatrix4x4(matrix);
    normalMatrix.InvertTranspose();
    const auto transformDirections = [&](int32_t channel) {
        const StrideIterator directions = m_VertexData.GetChannel(channel);
        if (directions.pointer == nullptr || !isFloat(channel, 3))
            return;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            uint8_t* element = directions.pointer + static_cast<size_t>(v) * directions.stride;
            Vector3f direction;
            // Reads and writes three floats, so a fourth component, as tangents have, stays as it
            // was.
            memcpy(&direction, element, sizeof(direction));
            direction = normalMatrix.MultiplyVector3(direction);
            const float length = Magnitude(direction);
            // A direction shrunk to almost nothing becomes zero, because dividing by so small a
            // length would give meaningless values.
            direction = length > 1e-5f ? direction / length : Vector3f();
            memcpy(element, &direction, sizeof(direction));
        }
    };
    transformDirections(kShaderChannelNormal);
    transformDirections(kShaderChannelTangent);
    SetChannelsDirty(channels, true);
    // The copied skin makes the cached influence records and the largest bone index stale, and
    // SetChannelsDirty clears just the bone boxes.
    DropSkinCaches();
}

// [SECTION] SKINNING DATA

const void* Mesh::GetSkinInfluences(int32_t bonesPerVertex)
{
    // The type behind the returned pointer depends on bonesPerVertex: the stored four-bone
    // records, two-bone records or plain bone indices. Counts other than 4, 2 and 1 give null. The
    // shorter forms are built on first use and their memory is reused until DropSkinCaches.
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (twoBoneInfluences.empty())
        {
            twoBoneInfluences.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& influence = m_Skin[v];
                BoneInfluence2& record = twoBoneInfluences[v];
                // The first two weights are scaled to add up to 1 again, since the other two are
                // dropped. Weights 0.6 and 0.2 sum to 0.8, so the scale is 1.25 and they become
                // 0.75 and 0.25.
                const float sum = influence.weight[0] + influence.weight[1];
                // Two zero weights leave nothing to share out: the first bone takes the vertex whole.
                if (sum == 0.0f)
                {
                    record.weight[0] = 1.0f;
                    record.weight[1] = 0.0f;
                }
                else
                {
                    const float scale = 1.0f / sum;
                    record.weight[0] = influence.weight[0] * scale;
                    record.weight[1] = scale * influence.weight[1];
                }
                record.boneIndex[0] = influence.boneIndex[0];
                record.boneIndex[1] = influence.boneIndex[1];
            }
        }
        return twoBoneInfluences.data();
    }
    if (bonesPerVertex == 1)
    {
        if (oneBoneInfluences.empty())
        {
            oneBoneInfluences.resize(m_Skin.size());
            // With a single bone the weight is dropped and the first bone moves the vertex alone.
            for (size_t v = 0; v < m_Skin.size(); ++v)
                oneBoneInfluences[v] = m_Skin[v].boneIndex[0];
        }
        return oneBoneInfluences.data();
    }
    return nullptr;
}

int32_t Mesh::GetMaxBoneIndex()
{
    // -1 stands for not yet computed. A mesh without a skin gives 0, and the result is kept until
    // DropSkinCaches.
    if (maxBoneIndex == -1)
    {
        maxBoneIndex = 0;
        // A negative index (a damaged file's) names no bone: it counts as past every bone count, so the checks
        // against the count refuse it as they refuse one too large.
        for (const BoneInfluence& influence : m_Skin)
            for (int32_t bone : influence.boneIndex)
                maxBoneIndex = std::max(maxBoneIndex, bone < 0 ? std::numeric_limits<int32_t>::max() : bone);
    }
    return maxBoneIndex;
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBoneBounds()
{
    // The list is rebuilt when its length differs from the number of bind poses. SetChannelsDirty
    // and DropSkinCaches use this by emptying it.
    if (cachedBoneBounds.size() != m_BindPose.size())
    {
        // The boxes must be in place first, because ComputeBoneBounds takes its bone count from
        // this list and only enlarges the boxes it finds.
        cachedBoneBounds.assign(m_BindPose.size(), MinMaxAABB());
        ComputeBoneBounds();
    }
    return cachedBoneBounds;
}

void Mesh::ComputeBoneBounds()
{
    const StrideIterator positions = m_VertexData.GetChannel(kShaderChannelVertex);
    const ChannelInfo& positionInfo = m_VertexData.GetChannelInfo(kShaderChannelVertex);
    // Takes the shorter of the two lists, so neither the positions nor the skin is read past its
    // end.
    const uint32_t vertexCount = std::min<uint32_t>(m_VertexData.GetVertexCount(), static_cast<uint32_t>(m_Skin.size()));
    // Without readable float positions the bone boxes stay empty.
    if (positions.pointer == nullptr || positionInfo.format != kChannelFormatFloat || positionInfo.dimension < 3)
        return;
    const size_t boneCount = cachedBoneBounds.size();
    // Bone indices come from stored data: one naming no bind pose moves nothing here.
    const auto growBone = [&](const BoneInfluence& influence, const Vector3f* points, int32_t pointCount) {
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            const int32_t bone = influence.boneIndex[slot];
            // Written as a negated comparison so that a weight that is not a number is skipped
            // along with zero and negative ones.
            if (!(influence.weight[slot] > 0.0f) || bone < 0 || static_cast<size_t>(bone) >= boneCount)
                continue;
            // The bind pose takes the point from mesh space into the bone's own space, where the
            // box is kept. The box can then follow the bone without visiting the vertices again.
            for (int32_t p = 0; p < pointCount; ++p)
                cachedBoneBounds[bone].Encapsulate(m_BindPose[bone].MultiplyPoint3(points[p]));
        }
    };
    if (m_Shapes.vertices.empty())
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const Vector3f position = ReadPosition(positions, v);
            growBone(m_Skin[v], &position, 1);
        }
        return;
    }
    // Each vertex's box holds it and every blend-shape offset of it; only the box's two corners are carried over.
    std::vector<MinMaxAABB> boxes(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
        boxes[v].Encapsulate(ReadPosition(positions, v));
    for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
        if (shapeVertex.index < vertexCount)
            boxes[shapeVertex.index].Encapsulate(ReadPosition(positions, shapeVertex.index) + shapeVertex.vertex);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f corners[2] = {boxes[v].m_Min, boxes[v].m_Max};
        growBone(m_Skin[v], corners, 2);
    }
}

// [SECTION] PHYSICS

void* Mesh::GetSharedTriangleMesh()
{
    IPhysics* physics = GetPhysicsInterface();
    // Built on the first request and kept for later callers, who share the one shape. Without a
    // physics module the result is null.
    if (m_PhysicsData.triangleMesh == nullptr && physics != nullptr)
        m_PhysicsData.triangleMesh = physics->CreateMeshFromMesh(*this, false, Matrix4x4f(), 0);
    return m_PhysicsData.triangleMesh;
}

void* Mesh::GetSharedConvexMesh()
{
    IPhysics* physics = GetPhysicsInterface();
    if (m_PhysicsData.convexMesh == nullptr && physics != nullptr)
        m_PhysicsData.convexMesh = physics->CreateMeshFromMesh(*this, true, Matrix4x4f(), 0);
    return m_PhysicsData.convexMesh;
}

// Releases the finished shapes as well as cooked streams that OnAfterLoad has not yet used up.
void Mesh::ReleasePhysicsData()
{
    IPhysics* physics = GetPhysicsInterface();
    if (physics != nullptr)
    {
        if (m_PhysicsData.triangleMesh != nullptr)
            physics->ReleaseTriangleMesh(m_PhysicsData.triangleMesh);
        if (m_PhysicsData.convexMesh != nullptr)
            physics->ReleaseConvexMesh(m_PhysicsData.convexMesh);
        physics->DeleteStream(m_PhysicsData.triangleStream);
        physics->DeleteStream(m_PhysicsData.convexStream);
    }
    // Resetting the record clears the handles, so a second call has nothing left to release.
    m_PhysicsData = MeshPhysicsData();
}

// [SECTION] USERS AND RECEIVERS

void Mesh::AddReceiver(MeshReceiverNode& node)
{
    // A node sits in one list at a time. Unlinking first lets a receiver move here from another
    // mesh, or be added again, without breaking a ring.
    node.Unlink();
    // The node goes in just before the head, which is the end of the ring, so receivers get their
    // messages in the order they were added.
    node.next = &receivers;
    node.previous = receivers.previous;
    receivers.previous->next = &node;
    receivers.previous = &node;
}

void Mesh::SendMessageToUsers(const MessageIdentifier& message)
{
    SendMessageToReceivers(message, true);
}

void Mesh::SendMessageToReceivers(const MessageIdentifier& message, bool meshRegistered)
{
    // An empty ring points back at its own head; the null case is the state the destructor leaves.
    if (receivers.next == &receivers || receivers.next == nullptr)
        return;
    // A receiver's handler may destroy anything, this mesh's other receivers included: the walk holds instance
    // IDs and looks each one up again, and stops once the mesh itself is gone.
    std::vector<InstanceID> targets;
    for (MeshReceiverNode* node = receivers.next; node != &receivers; node = node->next)
        targets.push_back(node->receiver);
    const InstanceID self = GetInstanceID();
    for (InstanceID target : targets)
    {
        // The destructor passes false because the mesh can no longer be found by ID at that point,
        // so the pointer itself is used. In other sends the lookup is repeated for each receiver.
        Object* mesh = meshRegistered ? FindLoadedObject(self) : this;
        if (mesh == nullptr)
            return;
        Object* receiver = FindLoadedObject(target);
        if (receiver == nullptr)
            continue;
        MessageData data = MessageData::FromObject(mesh, ClassIDs::Mesh);
        DispatchMessageToObject(receiver, message, data);
    }
}

// [SECTION] STORED FORM AND REGISTRATION

std::string Mesh::CheckLoadedGeometry() const
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount > kMeshMaxScriptVertexCount)
        return FormatString("stored vertex count %u is above %u (m_VertexData)", vertexCount,
                            kMeshMaxScriptVertexCount);
    if (!m_Skin.empty() && m_Skin.size() != vertexCount)
        return FormatString("%zu bone influences for %u vertices (m_Skin)", m_Skin.size(), vertexCount);
    for (size_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        const SubMesh& range = m_SubMeshes[s];
        // Summed in 64 bits because stored values could wrap in 32: a first byte of 4294967294
        // plus 2 indices would come out as 2 and pass the test.
        const uint64_t end = static_cast<uint64_t>(range.firstByte) + static_cast<uint64_t>(range.indexCount) * 2;
        if (end > m_IndexBuffer.size())
            return FormatString("sub-mesh %zu ends at byte %llu, past the %zu-byte index buffer (m_SubMeshes)", s,
                                static_cast<unsigned long long>(end), m_IndexBuffer.size());
        // The draws hand the vertex range to the device as it stands, which counts it into the frame's statistics.
        const uint64_t vertexEnd = static_cast<uint64_t>(range.firstVertex) + range.vertexCount;
        if (vertexEnd > vertexCount)
            return FormatString("sub-mesh %zu ends at vertex %llu, past the %u vertices (m_SubMeshes)", s,
                                static_cast<unsigned long long>(vertexEnd), vertexCount);
    }
    // Walks the whole buffer and not just the sub-mesh ranges, so bytes between or behind them are
    // held to the same rule. The i + 1 test leaves an odd last byte unread.
    for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
    {
        uint16_t index;
        memcpy(&index, m_IndexBuffer.data() + i, sizeof(index));
        if (index >= vertexCount)
            return FormatString("index %u at byte %zu is not below the vertex count %u (m_IndexBuffer)", index, i,
                                vertexCount);
    }
    return std::string();
}

// Logs the reason and leaves a valid empty mesh with one sub-mesh, so the object still exists for
// whatever refers to it.
void Mesh::RefuseLoadedData(const std::string& reason)
{
    ErrorString(FormatString("Mesh '%s' refused: %s", GetName(), reason.c_str()).c_str());
    loadRefused = true;
    VertexData empty;
    m_VertexData.Swap(empty);
    m_IndexBuffer.clear();
    m_SubMeshes.assign(1, SubMesh());
    m_Skin.clear();
    m_Shapes.Clear();
    keptCompressed.reset();
}

// Fields 12 to 15: the plain geometry, or (compressed and not a clone) empty plain fields and the packed form.
template <class TransferFunction>
void Mesh::TransferGeometry(TransferFunction& transfer)
{
    // A clone is passed the plain geometry even when a compression level is set, so cloning does
    // not go through packing and unpacking.
    const bool compressed = m_MeshCompression != 0 && (transfer.GetOptions() & kTransferCloning) == 0;
    if constexpr (TransferFunction::kIsReading)
    {
        // Read into temporaries first: nothing of the mesh changes until the stored sizes are known to agree.
        IndexBuffer indices;
        std::vector<BoneInfluence> skin;
        VertexData vertices;
        std::string refusal;
        vertices.SetRefusalOutput(&refusal);
        transfer.Transfer(indices, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertices, "m_VertexData");
        // The output string is local to this function, so the vertex data must let go of it before
        // it goes out of scope.
        vertices.SetRefusalOutput(nullptr);
        transfer.Align();
        CompressedMesh packed;
        // Read whichever form is in use, since the field is stored in both and the fields behind
        // it must be found at the right place.
        transfer.Transfer(packed, "m_CompressedMesh");
        keptCompressed.reset();
        if (!refusal.empty())
        {
            RefuseLoadedData(refusal);
            return;
        }
        // A description may give a compression level with plain geometry: the plain fields stand when the packed
        // form is empty. Files written compressed hold empty plain fields.
        const bool packedHoldsGeometry = packed.m_Vertices.m_NumItems != 0 || packed.m_Triangles.m_NumItems != 0;
        if (compressed && packedHoldsGeometry)
        {
            // DecompressMesh fills this mesh directly, so the old geometry is emptied first; if
            // unpacking fails, RefuseLoadedData clears what was written.
            m_IndexBuffer.clear();
            m_Skin.clear();
            VertexData none;
            m_VertexData.Swap(none);
            if (!DecompressMesh(packed, *this, refusal))
            {
                RefuseLoadedData(refusal);
                return;
            }
            // Only the JSON reader keeps the packed form. Writing the unchanged mesh at the same
            // level then returns exactly what was read, instead of packing already unpacked values
            // once more.
            if constexpr (std::is_same_v<TransferFunction, JSONFieldReader>)
            {
                keptCompressed = std::make_unique<CompressedMesh>(std::move(packed));
                keptCompressionLevel = m_MeshCompression;
            }
            return;
        }
        m_IndexBuffer = std::move(indices);
        m_Skin = std::move(skin);
        m_VertexData.Swap(vertices);
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        // Both forms write the same fields in the same order, with the unused one empty, so a
        // reader need not know beforehand which was chosen.
        if (!compressed)
        {
            TRANSFER(m_IndexBuffer);
            TRANSFER(m_Skin);
            TRANSFER(m_VertexData);
            transfer.Align();
            CompressedMesh empty;
            transfer.Transfer(empty, "m_CompressedMesh");
            return;
        }
        IndexBuffer noIndices;
        std::vector<BoneInfluence> noSkin;
        VertexData noVertices;
        transfer.Transfer(noIndices, "m_IndexBuffer");
        transfer.Transfer(noSkin, "m_Skin");
        transfer.Transfer(noVertices, "m_VertexData");
        transfer.Align();
        CompressedMesh packed;
        // The kept copy counts only for the level it was loaded with; after a change of
        // m_MeshCompression the geometry is packed anew.
        if (keptCompressed != nullptr && keptCompressionLevel == m_MeshCompression)
            packed = *keptCompressed;
        else
            CompressMesh(packed, *this, m_MeshCompression);
        transfer.Transfer(packed, "m_CompressedMesh");
    }
    else
    {
        // The type tree and the remapper see both forms' fields; the packed form as a zeroed temporary.
        TRANSFER(m_IndexBuffer);
        TRANSFER(m_Skin);
        TRANSFER(m_VertexData);
        transfer.Align();
        CompressedMesh empty;
        transfer.Transfer(empty, "m_CompressedMesh");
    }
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kMeshStoredVersion);
    // No device of this engine swaps the colour order, so the colours are already in the stored order.
    TRANSFER(m_SubMeshes);
    TRANSFER(m_Shapes);
    TRANSFER(m_BindPose);
    TRANSFER(m_BoneNameHashes);
    TRANSFER(m_RootBoneNameHash);
    TRANSFER(m_MeshCompression);
    TRANSFER(m_StreamCompression);
    TRANSFER(m_IsReadable);
    TRANSFER(m_KeepVertices);
    TRANSFER(m_KeepIndices);
    transfer.Align();
    // Cleared before the geometry is read, so a refusal from an earlier load does not stick to
    // this one.
    if constexpr (TransferFunction::kIsReading)
        loadRefused = false;
    TransferGeometry(transfer);
    // Read even after a refusal in TransferGeometry, so that the remaining fields are consumed as
    // stored.
    TRANSFER(m_LocalAABB);
    TRANSFER(m_MeshUsageFlags);
    if constexpr (TransferFunction::kIsReading)
    {
        // Loaded data has not reached the device yet, so both flags are raised, and caches built
        // from the previous contents are dropped.
        verticesDirty = true;
        indicesDirty = true;
        DropSkinCaches();
        // The sizes can be compared only now that both the sub-meshes and the geometry are in.
        // After a refusal the mesh is already empty, so there is nothing to check.
        if (!loadRefused)
        {
            const std::string reason = CheckLoadedGeometry();
            if (!reason.empty())
                RefuseLoadedData(reason);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

void Mesh::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Mesh, sizeof(Mesh), &ProduceObject<Mesh>);
}
