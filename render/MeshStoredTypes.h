// MeshStoredTypes: the records a mesh keeps and stores: sub-meshes, bone influences, blend shapes, and the
// packed vectors of the compressed form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/AABB.h"
#include "core/Vector3.h"
#include "core/VertexKernels.h"
#include "serialize/SerializeObject.h"

// One index range of a mesh (44 bytes).
struct SubMesh
{
    // Counted in bytes while indexCount counts indices: with 2-byte indices, a range that starts
    // at index 300 has firstByte 600.
    uint32_t firstByte = 0;     // byte offset of the first index in the index buffer
    uint32_t indexCount = 0;
    int32_t topology = 0;       // MeshTopology
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The fields go to the transfer in this order, so adding, moving or renaming one changes
        // the stored form as well as the struct.
        TRANSFER(firstByte);
        TRANSFER(indexCount);
        TRANSFER(topology);
        TRANSFER(firstVertex);
        TRANSFER(vertexCount);
        TRANSFER(localAABB);
    }
};
// Five 4-byte fields make 20 bytes, and the box (a centre and an extent of three floats each) adds
// 24. The assert stops the build when a new field or padding changes that sum.
static_assert(sizeof(SubMesh) == 44);

// Four bone weights and indices of one vertex (32 bytes).
struct BoneInfluence
{
    // weight[i] belongs to boneIndex[i], so reordering one array means reordering the other. A
    // default record names bone 0 four times, each with weight 0.
    float weight[4] = {};
    int32_t boneIndex[4] = {};

    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Each element is transferred as a field of its own, with the brackets as part of its
        // name, instead of the array going as one field.
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneInfluence) == 32);

// BoneInfluence2 (the first two influences of a vertex, their weights scaled to sum 1) is the skinning kernels'
// record: one definition for the mesh and the kernels.

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(vertex);
        TRANSFER(normal);
        TRANSFER(tangent);
        TRANSFER(index);
    }
};

// Stored in 10 bytes: no padding after the two flags.
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(firstVertex);
        TRANSFER(vertexCount);
        // The two flags follow each other directly: 4 + 4 + 1 + 1 = 10 stored bytes. In memory the
        // 4-byte alignment of the counts rounds the struct up to 12, so an array of these cannot
        // be copied to or from the stored form as one block.
        TRANSFER(hasNormals);
        TRANSFER(hasTangents);
    }
};

struct MeshBlendShapeChannel
{
    std::string name;
    // Held and stored beside the name; nothing in this struct derives it, so code that changes the
    // name has to set the hash too.
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(nameHash);
        TRANSFER(frameIndex);
        TRANSFER(frameCount);
    }
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    // One non-empty list is enough to make the data count as present, even if there are no shape
    // vertices at all.
    bool IsEmpty() const { return vertices.empty() && shapes.empty() && channels.empty() && fullWeights.empty(); }
    // Empties all four lists together so that none is left describing the others' old contents.
    // The vectors keep their capacity.
    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(vertices);
        TRANSFER(shapes);
        TRANSFER(channels);
        TRANSFER(fullWeights);
    }
};

// A bit-packed stream of quantised floats.
struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    // An item q unpacks to m_Start + q * m_Range / (2^m_BitSize - 1). With start -1, range 2 and 8
    // bits, item 0 gives -1 and item 255 gives 1.
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    // The stored type name differs from the C++ name and is shared with PackedIntVector; the two
    // stored forms differ by the range and start fields.
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Range);
        TRANSFER(m_Start);
        TRANSFER(m_Data);
        TRANSFER(m_BitSize);
        // The last field is a single byte, so the stream is aligned again before whatever follows
        // this vector.
        transfer.Align();
    }
};

// A bit-packed stream of integers.
struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    // One width for the whole stream. The byte could say up to 255, but HoldsItems accepts no more
    // than 32.
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

// Each stream carries its own item count and bit size, so they are packed and unpacked
// independently. A default record has zero items in every stream.
struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_BindPoses);
        TRANSFER(m_Normals);
        TRANSFER(m_Tangents);
        TRANSFER(m_Weights);
        TRANSFER(m_NormalSigns);
        TRANSFER(m_TangentSigns);
        TRANSFER(m_BoneIndices);
        TRANSFER(m_Triangles);
        TRANSFER(m_Colors);
    }
};
