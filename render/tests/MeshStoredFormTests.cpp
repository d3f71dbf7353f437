// Tests of the mesh's stored form: the field layout written by hand, a full round trip, the type tree's field
// order, a mesh filled from a description as the data tool builds it, and loaded ranges the buffer lacks.
#include "render/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/ColorRGBA.h"
#include "object/ObjectTypeTree.h"
#include "object/tests/SerializeTestSupport.h"
#include "render/tests/MeshTestSupport.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "serialize/TypeTree.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Little-endian bytes of stored rows.
class StoredBytes
{
public:
    StoredBytes& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    StoredBytes& Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return Word(bits);
    }
    StoredBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    StoredBytes& Zeros(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// The top-level field names of a dumped type tree, in order.
std::vector<std::string> TopLevelFields(const std::string& dump)
{
    std::vector<std::string> names;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line))
        if (line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ')
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}
} // namespace

TEST_F(MeshTest, NewMeshStoresEachFieldInItsPlace)
{
    Mesh* mesh = NewMesh();
    StoredBytes expected;
    expected.Word(0);                        // m_Name: empty
    expected.Word(1).Zeros(44);              // m_SubMeshes: one zero sub-mesh
    expected.Word(0).Word(0).Word(0).Word(0); // m_Shapes: vertices, shapes, channels, fullWeights
    expected.Word(0);                        // m_BindPose
    expected.Word(0);                        // m_BoneNameHashes
    expected.Word(0);                        // m_RootBoneNameHash
    expected.Byte(0).Byte(0);                // m_MeshCompression, m_StreamCompression
    expected.Byte(1).Byte(0).Byte(0).Align(); // m_IsReadable, m_KeepVertices, m_KeepIndices
    expected.Word(0);                        // m_IndexBuffer
    expected.Word(0);                        // m_Skin
    expected.Word(0).Word(0);                // m_VertexData: m_CurrentChannels, m_VertexCount
    expected.Word(6).Zeros(24);              //   m_Channels
    expected.Word(4).Zeros(48);              //   m_Streams
    expected.Word(0);                        //   m_DataSize
    for (int i = 0; i < 5; ++i)              // m_CompressedMesh: five float vectors
        expected.Word(0).Float(0).Float(0).Word(0).Byte(0).Align();
    for (int i = 0; i < 6; ++i)              //   and six integer vectors
        expected.Word(0).Word(0).Byte(0).Align();
    expected.Zeros(24);                      // m_LocalAABB
    expected.Word(0);                        // m_MeshUsageFlags
    EXPECT_EQ(WriteObjectToBytes(*mesh, 0), expected.bytes);
}

TEST_F(MeshTest, StoredGeometryReadsBackWhole)
{
    Mesh* mesh = NewQuad();
    mesh->SetName("Quad");
    const PackedColorRGBA colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    mesh->SetColors32(colors, 4);
    mesh->SetSubMeshCount(2, true);
    const int32_t second[] = {3, 2, 1};
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1));
    mesh->m_BindPose.resize(1);
    mesh->m_BindPose[0].m_Data[12] = 7;
    mesh->m_BoneNameHashes = {11, 22};
    mesh->m_RootBoneNameHash = 33;
    mesh->m_MeshUsageFlags = 2;
    mesh->m_KeepIndices = true;
    MeshBlendShapeChannel channel;
    channel.name = "smile";
    channel.nameHash = 99;
    mesh->m_Shapes.channels.push_back(channel);
    mesh->m_Shapes.fullWeights.push_back(100.0f);
    mesh->RecalculateBounds();

    const std::vector<uint8_t> bytes = WriteObjectToBytes(*mesh, 0);
    Mesh* copy = NewMesh();
    EXPECT_EQ(ReadObjectFromBytes(bytes, *copy, 16, 0), bytes.size());
    EXPECT_STREQ(copy->GetName(), "Quad");
    EXPECT_EQ(copy->GetVertexCount(), 4u);
    EXPECT_EQ(copy->GetChannelMask(), mesh->GetChannelMask());
    EXPECT_EQ(Positions(*copy), Positions(*mesh));
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(Element<uint32_t>(*copy, kShaderChannelColor, v), colors[v].GetWord());
    ASSERT_EQ(copy->GetSubMeshCount(), 2u);
    EXPECT_EQ(Triangles(*copy, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(Triangles(*copy, 1), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(copy->GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(copy->GetSubMesh(1).localAABB.m_Center, mesh->GetSubMesh(1).localAABB.m_Center);
    EXPECT_EQ(copy->GetBounds().m_Extent, (Vector3f{0.5f, 0.5f, 0}));
    ASSERT_EQ(copy->m_BindPose.size(), 1u);
    EXPECT_EQ(copy->m_BindPose[0].m_Data[12], 7.0f);
    EXPECT_EQ(copy->m_BoneNameHashes, (std::vector<uint32_t>{11, 22}));
    EXPECT_EQ(copy->m_RootBoneNameHash, 33u);
    EXPECT_EQ(copy->m_MeshUsageFlags, 2);
    EXPECT_TRUE(copy->m_KeepIndices);
    ASSERT_EQ(copy->m_Shapes.channels.size(), 1u);
    EXPECT_EQ(copy->m_Shapes.channels[0].name, "smile");
    EXPECT_EQ(copy->m_Shapes.fullWeights, (std::vector<float>{100.0f}));
    // Read data is new to any buffer.
    EXPECT_TRUE(copy->AreVerticesDirty());
    EXPECT_TRUE(copy->AreIndicesDirty());
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), bytes);
}

TEST_F(MeshTest, TypeTreeListsTheStoredFieldsInOrder)
{
    Mesh* mesh = NewMesh();
    TypeTree tree;
    GenerateTypeTree(*mesh, tree, 0);
    const std::string dump = DumpTypeTree(tree);
    EXPECT_EQ(dump.rfind("Base Mesh ", 0), 0u) << dump;
    EXPECT_NE(dump.find(" v8\n"), std::string::npos) << dump;
    EXPECT_EQ(TopLevelFields(dump),
              (std::vector<std::string>{"m_Name", "m_SubMeshes", "m_Shapes", "m_BindPose", "m_BoneNameHashes",
                                        "m_RootBoneNameHash", "m_MeshCompression", "m_StreamCompression",
                                        "m_IsReadable", "m_KeepVertices", "m_KeepIndices", "m_IndexBuffer", "m_Skin",
                                        "m_VertexData", "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags"}));
}

TEST_F(MeshTest, DescriptionFillsAMeshAsTheDataToolBuildsIt)
{
    // A triangle of positions only: the description gives the channel mask, the count and the raw floats.
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::string bytes;
    for (size_t i = 0; i < sizeof(positions); ++i)
        bytes += (i == 0 ? "" : ", ") + std::to_string(reinterpret_cast<const uint8_t*>(positions)[i]);
    const std::string text = R"({"m_Name": "Triangle",
        "m_SubMeshes": [{"firstByte": 0, "indexCount": 3, "topology": 0, "firstVertex": 0, "vertexCount": 3}],
        "m_IndexBuffer": [0, 0, 1, 0, 2, 0],
        "m_IsReadable": false,
        "m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": [)" +
                             bytes + R"(]},
        "m_LocalAABB": {"m_Center": {"x": 0.5, "y": 0.5, "z": 0}, "m_Extent": {"x": 0.5, "y": 0.5, "z": 0}}})";
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(text, fields, error)) << error;
    Mesh* mesh = NewMesh();
    JSONFieldReader reader(fields, nullptr);
    mesh->SerializeReadJSON(reader);
    reader.CheckRootMembersUsed();
    ASSERT_TRUE(reader.Ok()) << reader.GetError();
    EXPECT_STREQ(mesh->GetName(), "Triangle");
    EXPECT_FALSE(mesh->GetIsReadable());
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(Positions(*mesh)[1], (Vector3f{1, 0, 0}));
    EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{0, 1, 2}));

    // Loading uploads it and, being unreadable, drops the CPU copy the buffer no longer needs.
    mesh->OnAfterLoad(0);
    RecordingVBO* vbo = SharedBuffer(*mesh, 0);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->lastVertexData.vertexCount, 3);
    EXPECT_EQ(vbo->indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr);

    // Too few bytes for the layout: refused with the vertex data's own line, the data left empty.
    const std::string shortText = R"({"m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": [1, 2]}})";
    ASSERT_TRUE(ParseJSON(shortText, fields, error)) << error;
    Mesh* refused = NewMesh();
    JSONFieldReader shortReader(fields, nullptr);
    LogCapture capture;
    refused->SerializeReadJSON(shortReader);
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{
                  "Vertex data holds 2 bytes, less than the 36 its 3 vertices need (m_DataSize)"});
    EXPECT_EQ(refused->GetVertexCount(), 0u);
}

TEST_F(MeshTest, LoadedRangesBeyondTheStoredIndicesOrVerticesAreNotFollowed)
{
    // A sub-mesh claiming 6 indices over a 3-index buffer, one of them naming vertex 200 of 3.
    Mesh* source = NewMesh();
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    source->SetVertices(positions, 3);
    const int32_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(source->SetTriangles(triangle, 3, 0));
    std::vector<uint8_t> bytes = WriteObjectToBytes(*source, 0);
    // m_SubMeshes[0].indexCount sits after the name (4 bytes), the count (4) and firstByte (4).
    bytes[12] = 6;
    // The index buffer's last index (2) becomes 200: find the buffer's count word 6 followed by 0 0 1 0 2 0.
    const std::vector<uint8_t> pattern = {6, 0, 0, 0, 0, 0, 1, 0, 2, 0};
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, bytes.end());
    *(at + 8) = 200;
    Mesh* mesh = NewMesh();
    ReadObjectFromBytes(bytes, *mesh, 64, 0);
    ASSERT_EQ(mesh->GetSubMesh(0).indexCount, 6u);
    LogCapture quiet;
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    EXPECT_TRUE(Triangles(*mesh).empty());
    EXPECT_EQ(mesh->GetBounds().m_Extent, (Vector3f{0.5f, 0.5f, 0}));
    // Setting the range again makes it whole.
    const int32_t fixed[] = {2, 1, 0};
    ASSERT_TRUE(mesh->SetTriangles(fixed, 3, 0));
    EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(mesh->GetIndexCount(), 3u);
}

TEST_F(MeshTest, LoadedVertexCountBeyondWhatCanBeHeldAddsNoChannel)
{
    // A stored vertex count of 2^30 with no channels needs no bytes and reads; a normal channel for it would need
    // 12 GiB, beyond the 32-bit data size, and must not be laid out over a narrowed block.
    Mesh* source = NewMesh();
    std::vector<uint8_t> bytes = WriteObjectToBytes(*source, 0);
    // m_VertexCount follows m_CurrentChannels, which starts at byte 96 of a new mesh.
    const size_t vertexCountAt = 4 + 48 + 16 + 4 + 4 + 4 + 8 + 4 + 4 + 4;
    ASSERT_EQ(bytes[vertexCountAt], 0);
    bytes[vertexCountAt + 3] = 0x40;
    Mesh* mesh = NewMesh();
    ReadObjectFromBytes(bytes, *mesh, 64, 0);
    ASSERT_EQ(mesh->GetVertexCount(), 0x40000000u);
    LogCapture quiet;
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetChannelMask(), 0u);
    EXPECT_EQ(mesh->GetVertexData().GetDataSize(), 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0x40000000u);
}
