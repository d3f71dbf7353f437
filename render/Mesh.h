// Mesh: the geometry asset: vertex data, 16-bit indices cut into sub-meshes, bounds, the users told of changes,
// and the device buffer filled lazily from the CPU data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/AABB.h"
#include "core/LabelledAllocator.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"
#include "object/NamedObject.h"
#include "render/MeshStoredTypes.h"
#include "object/ObjectUserList.h"
#include "render/VertexData.h"
#include "serialize/SerializeObject.h"

struct ColorRGBAf;
struct PackedColorRGBA;
struct Vector2f;
struct Vector4f;
class VBO;
struct VertexBufferData;
struct IndexBufferData;
class MemoryStream;
struct MessageIdentifier;

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

// Mesh::SetIndices flags.
enum MeshIndexFlags : uint32_t
{
    kMeshIndices16Bit = 1,           // the indices are uint16_t, else uint32_t
    kMeshIndicesDirtyPhysics = 4,    // mark the cooked physics shapes stale
    kMeshIndicesOnlyResize = 8,      // resize the range only: no index is read or checked
    kMeshIndicesWholeMesh = 16,      // the sub-mesh spans every vertex and takes the mesh bounds
    kMeshIndicesNoBounds = 32,       // neither recompute the sub-mesh bounds nor notify
};

// The script setters' vertex limit: indices are 16-bit.
constexpr uint32_t kMeshMaxScriptVertexCount = 65535;

// A receiver's link into a mesh's message list; the receiving object owns it and is looked up by instance ID
// whenever a message goes out.
struct MeshReceiverNode
{
    MeshReceiverNode* previous = nullptr;
    MeshReceiverNode* next = nullptr;
    InstanceID receiver = 0;

    MeshReceiverNode() = default;
    ~MeshReceiverNode();
    MeshReceiverNode(const MeshReceiverNode&) = delete;
    MeshReceiverNode& operator=(const MeshReceiverNode&) = delete;
    bool IsLinked() const { return next != nullptr; }
    void Unlink();
};

// Cooked physics shapes: a kit mesh, or between loading and finishing a cooked stream.
struct MeshPhysicsData
{
    void* convexMesh = nullptr;
    void* triangleMesh = nullptr;
    MemoryStream* convexStream = nullptr;
    MemoryStream* triangleStream = nullptr;
    bool dirty = false;

    bool HasShape() const
    {
        return convexMesh != nullptr || triangleMesh != nullptr || convexStream != nullptr ||
               triangleStream != nullptr;
    }
    void MarkDirty()
    {
        if (HasShape())
            dirty = true;
    }
};

class Mesh : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::Mesh;
    using IndexBuffer = std::vector<uint8_t, LabelledAllocator<uint8_t, kMemVertexData>>;
    using SubMeshes = std::vector<SubMesh, LabelledAllocator<SubMesh, kMemGeometry>>;

    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;

    int32_t GetClassID() const override { return ClassIDs::Mesh; }
    // Before destruction: users told, physics shapes released, buffer deleted, sort ID returned.
    bool FreeMainThreadResources() override;
    // Finishing a load: physics streams, the upload of Mesh::UploadMeshData, a sort ID.
    void OnAfterLoad(int32_t mode) override;
    // On the loading thread: cooks what m_MeshUsageFlags asks for into streams.
    void OnAfterLoadThreaded() override;
    bool SkipReferenceScan() const override { return true; }

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // [Script-facing geometry]
    void Clear(bool keepVertexLayout);
    void SetVertices(const Vector3f* vertices, size_t count);
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    // uvIndex 0 "uv", 1 "uv2".
    void SetUv(int32_t uvIndex, const Vector2f* uvs, size_t count);
    void SetColors(const ColorRGBAf* colors, size_t count);
    void SetColors32(const PackedColorRGBA* colors, size_t count);
    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateNormals();
    bool SetTriangles(const int32_t* triangles, uint32_t count, uint32_t subMesh);
    void SetSubMeshCount(uint32_t count, bool notify);
    uint32_t GetSubMeshCount() const { return static_cast<uint32_t>(m_SubMeshes.size()); }
    bool GetIsReadable() const { return m_IsReadable; }

    // [Indices and sub-meshes]
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags);
    // Appends one sub-mesh's triangle list; strips and quads are expanded.
    void GetTriangles(std::vector<uint32_t>& outTriangles, uint32_t subMesh) const;
    void GetTrianglesOfAllSubMeshes(std::vector<uint32_t>& outTriangles) const;
    const SubMesh& GetSubMesh(uint32_t subMesh) const { return m_SubMeshes[subMesh]; }
    // Null when the index data is absent or the offset lies outside it.
    const uint16_t* GetSubMeshIndexPointer(uint32_t subMesh) const;
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / 2); }
    uint32_t GetPrimitiveCount() const;
    const IndexBuffer& GetIndexBuffer() const { return m_IndexBuffer; }

    // [Vertex layout]
    uint32_t GetChannelMask() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexStreamLayout GetStreamLayout() const;
    VertexChannelFormats GetChannelFormats() const;
    void ApplyVertexLayout(uint32_t vertexCount, uint32_t channelMask);
    // The mask of channels that were added.
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const VertexStreamLayout& streams,
                            const VertexChannelFormats& formats);
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void CopyVertices(Vector3f* outVertices) const;
    void CopyUv(int32_t uvIndex, Vector2f* outUvs) const;

    // [Bounds]
    void RecalculateBoundsInternal();
    void RecalculateSubMeshBounds(uint32_t subMesh);
    void RecalculateSubMeshVertexRange(uint32_t subMesh);

    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // [Skinning data]
    // The influences for bonesPerVertex 4 (m_Skin itself, BoneInfluence), 2 (BoneInfluence2) or 1 (int32_t bone
    // indices), built on first request; null for other counts or without a skin.
    const void* GetSkinInfluences(int32_t bonesPerVertex);
    // The largest bone index of any influence, whatever its weight, a negative one as INT32_MAX; 0 without a skin.
    int32_t GetMaxBoneIndex();
    // One box per bind pose, in that bone's space, of the vertices (and blend-shape offsets) it moves; a bone that
    // moves none keeps an empty box.
    const std::vector<MinMaxAABB>& GetCachedBoneBounds();
    // Whether the last read refused the stored data (one error line named the mesh; its geometry is empty).
    bool WasLoadRefused() const { return loadRefused; }

    // [Physics]
    void* GetSharedTriangleMesh();
    void* GetSharedConvexMesh();
    const MeshPhysicsData& GetPhysicsData() const { return m_PhysicsData; }

    // [Users and receivers]
    void AddReceiver(MeshReceiverNode& node);
    ObjectUserList& GetUsers() { return m_Users; }
    // Sends the message, with the mesh as its data, to every receiver still alive.
    void SendMessageToUsers(const MessageIdentifier& message);
    // The batch that last read this mesh; every geometry change waits for it first.
    void SetLastUseFence(uint32_t fence);
    void WaitOnRenderThreadUse();

    // [Device buffer]
    // The buffer with at least the wanted channels (0 means position), refreshed when stale; null when there is
    // nothing to draw or no device.
    VBO* GetSharedVBO(uint32_t wantedChannels);
    bool CopyToVBO(uint32_t wantedChannels, VBO& vbo);
    void GetVertexBufferData(VertexBufferData& outData, uint32_t wantedChannels);
    void GetIndexBufferData(IndexBufferData& outData) const;
    void MarkDynamic() { dynamic = true; }
    void UploadMeshData(bool markNotReadable);
    uint32_t GetUploadedChannels() const { return uploadedChannels; }
    bool AreVerticesDirty() const { return verticesDirty; }
    bool AreIndicesDirty() const { return indicesDirty; }
    void SetBufferFlag(bool flag) { bufferFlag = flag; }
    uint32_t GetSortID() const { return sortID; }

    uint8_t m_MeshCompression = 0;      // 0 plain; 1-3 stored compressed at that level
    uint8_t m_StreamCompression = 0;    // 0 float channels, 1 half, 2 byte normals and tangents
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    int32_t m_MeshUsageFlags = 0;       // bit 1 cook convex, bit 2 cook triangles, while loading
    // Mesh colliders cook a copy of their own even without scale (not stored): for a mesh whose shared cooked
    // data must not serve them, such as one edited at run time.
    bool m_CookCollisionPrivately = false;

    // Skinning and blend shapes: stored and copied here, used by the skinning code.
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<BoneInfluence> m_Skin;

private:
    void FillDefaultChannelValues(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    // The common part of the per-channel setters: false when the caller must not copy.
    bool PrepareChannel(int32_t channel, const void* values, size_t count, const char* arrayName);
    void NotifyBoundsChanged();
    void SetIndexData(uint32_t subMesh, const void* indices, uint32_t count, int32_t topology, uint32_t flags);
    void UpdateVBO(uint32_t wantedChannels);
    void EnsureColorChannel();
    void SyncColorOrder();
    void DeleteVBO();
    void DropSkinCaches();
    void ComputeBoneBounds();
    // After reading: the stored sizes checked against each other; empty when they agree.
    std::string CheckLoadedGeometry() const;
    // One error line naming the mesh; the geometry is emptied so nothing reads what was refused.
    void RefuseLoadedData(const std::string& reason);
    template <class TransferFunction>
    void TransferGeometry(TransferFunction& transfer);
    friend bool DecompressMesh(const CompressedMesh& source, Mesh& mesh, std::string& outRefusal);
    void ReleasePhysicsData();
    // meshRegistered false: the mesh is being destroyed and is handed over without a lookup.
    void SendMessageToReceivers(const MessageIdentifier& message, bool meshRegistered);

    VertexData m_VertexData;
    IndexBuffer m_IndexBuffer;
    SubMeshes m_SubMeshes;
    AABB m_LocalAABB;
    MeshPhysicsData m_PhysicsData;
    MeshReceiverNode receivers;            // ring head
    ObjectUserList m_Users;
    uint32_t sortID = 0;                   // from the sort-ID pool; 0 none
    uint32_t lastUseFence = 0;
    bool lastUseFenceValid = false;
    VBO* vbo = nullptr;                    // owned; deleted through the device
    uint32_t uploadedChannels = 0;         // the channels the buffer holds
    bool verticesDirty = true;
    bool indicesDirty = true;
    bool dynamic = false;
    bool bufferFlag = false;               // copied into the buffer when it is made
    bool colorOrderSwapped = false;        // colours are in the device's alternative byte order
    int32_t maxBoneIndex = -1;             // -1: not computed
    std::vector<MinMaxAABB> cachedBoneBounds;
    std::vector<BoneInfluence2> twoBoneInfluences;
    std::vector<int32_t> oneBoneInfluences;
    // A description's packed form, written back as it was while the geometry stays unchanged (requantising
    // would move values by a step); only the data tool's reader keeps one.
    std::unique_ptr<CompressedMesh> keptCompressed;
    uint8_t keptCompressionLevel = 0;
    bool loadRefused = false;
    bool resourcesFreed = false;           // FreeMainThreadResources ran
};
