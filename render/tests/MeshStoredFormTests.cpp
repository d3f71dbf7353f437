// Tests of the mesh's stored form: the field layout written by hand, a full round trip, the type tree's field
// order, a mesh filled from a description as the data tool builds it, a skinned mesh with blend shapes byte by
// byte, and a table of stored meshes whose sizes disagree.
#include "render/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/ColorRGBA.h"
#include "object/ObjectTypeTree.h"
#include "object/tests/SerializeTestSupport.h"
#include "render/MeshCompression.h"
#include "render/PackedBitVector.h"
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
    // Writes the low byte first whatever the host's byte order, so 0x1234 becomes 34 12 00 00. It
    // adds no padding: after single bytes the caller must call Align first.
    StoredBytes& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    StoredBytes& Float(float value)
    {
        // memcpy takes the bit pattern without breaking the aliasing rules; 1.0f becomes 00 00 80
        // 3F.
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
    // Pads by the size of the whole buffer, not of the last field, so it does nothing when the row
    // already ends on a multiple of 4.
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // The length counts the characters without the padding: "Bad" takes 4 + 3 + 1 = 8 bytes, and
    // an empty text is just the zero length.
    StoredBytes& Text(const std::string& text)
    {
        Word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Align();
    }
    // The data and the lone bit-size byte are each padded to 4, so an empty float vector takes 20
    // bytes: four words, one byte and three of padding.
    StoredBytes& Packed(const PackedFloatVector& vector)
    {
        Word(vector.m_NumItems).Float(vector.m_Range).Float(vector.m_Start).Word(static_cast<uint32_t>(vector.m_Data.size()));
        bytes.insert(bytes.end(), vector.m_Data.begin(), vector.m_Data.end());
        return Align().Byte(vector.m_BitSize).Align();
    }
    // Integer vectors have no range or start, which makes an empty one 12 bytes.
    StoredBytes& Packed(const PackedIntVector& vector)
    {
        Word(vector.m_NumItems).Word(static_cast<uint32_t>(vector.m_Data.size()));
        bytes.insert(bytes.end(), vector.m_Data.begin(), vector.m_Data.end());
        return Align().Byte(vector.m_BitSize).Align();
    }
    // Five float vectors come first, then six integer ones. The overload is picked by type, so
    // swapping two vectors of the same type would still compile and only show as wrong bytes.
    StoredBytes& Packed(const CompressedMesh& packed)
    {
        Packed(packed.m_Vertices).Packed(packed.m_UV).Packed(packed.m_BindPoses).Packed(packed.m_Normals);
        Packed(packed.m_Tangents).Packed(packed.m_Weights).Packed(packed.m_NormalSigns).Packed(packed.m_TangentSigns);
        return Packed(packed.m_BoneIndices).Packed(packed.m_Triangles).Packed(packed.m_Colors);
    }
    // One sub-mesh record: ranges, then the bounds' centre and extent.
    StoredBytes& Range(uint32_t firstByte, uint32_t indexCount, uint32_t firstVertex, uint32_t vertexCount,
                       Vector3f center, Vector3f extent)
    {
        // The third word is the topology, 0 for triangles. With the six floats after it the record
        // takes 44 bytes.
        Word(firstByte).Word(indexCount).Word(0).Word(firstVertex).Word(vertexCount);
        return Float(center.x).Float(center.y).Float(center.z).Float(extent.x).Float(extent.y).Float(extent.z);
    }
    // Vertex data of positions only, in stream 0 (12-byte stride), with dataBytes bytes of data.
    StoredBytes& PositionVertexData(uint32_t vertexCount, const std::vector<float>& positions, uint32_t dataBytes)
    {
        Word(vertexCount != 0 ? 1 : 0).Word(vertexCount);
        // Six channels of 4 bytes are stored whatever the mask says; only the first is filled
        // here, and the other five are the 20 zeros.
        Word(6).Byte(0).Byte(0).Byte(0).Byte(vertexCount != 0 ? 3 : 0).Zeros(20);
        // Four streams of 12 bytes: channel mask, offset, then the stride byte and three more
        // bytes. The three unused streams are the 36 zeros.
        Word(4).Word(vertexCount != 0 ? 1 : 0).Word(0).Byte(vertexCount != 0 ? 12 : 0).Byte(0).Byte(0).Byte(0).Zeros(36);
        Word(dataBytes);
        // Writes exactly dataBytes bytes whatever the positions hold: 35 gives eight floats and
        // three zero bytes, and floats past the end of the list are 0. Align then pads the row
        // without changing the stored size.
        for (uint32_t i = 0; i < dataBytes / 4; ++i)
            Float(i < positions.size() ? positions[i] : 0.0f);
        Zeros(dataBytes % 4);
        return Align();
    }
    std::vector<uint8_t> bytes;
};

// A stored mesh named "Bad" over three vertices, with what a table row changes.
struct HandMadeMesh
{
    std::vector<std::array<uint32_t, 4>> ranges = {{0, 3, 0, 3}};  // firstByte, indexCount, firstVertex, vertexCount
    std::vector<uint16_t> indices = {0, 1, 2};
    uint32_t skinCount = 0;
    uint32_t vertexCount = 3;
    // Kept apart from vertexCount so that a row can make the two disagree; 36 is 3 vertices of 12
    // bytes.
    uint32_t dataBytes = 36;
    uint8_t compression = 0;
    CompressedMesh packed;

    // Writes the fields in stored order without going through a Mesh, so sizes that disagree reach
    // the reader just as the row gives them.
    std::vector<uint8_t> Bytes() const
    {
        StoredBytes out;
        out.Text("Bad").Word(static_cast<uint32_t>(ranges.size()));
        for (const auto& range : ranges)
            out.Range(range[0], range[1], range[2], range[3], {}, {});
        // Seven empty fields: the four blend-shape arrays, the bind poses, the bone name hashes
        // and the root bone's hash.
        out.Word(0).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0);
        // The five single bytes share one padding at the end, 8 bytes in all. The third marks the
        // mesh readable.
        out.Byte(compression).Byte(0).Byte(1).Byte(0).Byte(0).Align();
        // The length is in bytes, not indices: three 16-bit indices store a 6, and the data is
        // padded to 8.
        out.Word(static_cast<uint32_t>(indices.size() * 2));
        for (uint16_t index : indices)
            out.Byte(static_cast<uint8_t>(index)).Byte(static_cast<uint8_t>(index >> 8));
        // An influence takes 32 bytes, four weights and four bone indices, all left at zero.
        out.Align().Word(skinCount).Zeros(skinCount * 32);
        out.PositionVertexData(vertexCount, {0, 0, 0, 2, 0, 0, 0, 4, 0}, dataBytes);
        // After the packed form come the 24 bytes of the mesh's bounds and the usage flags.
        out.Packed(packed).Zeros(24).Word(0);
        return out.bytes;
    }
};

// The top-level field names of a dumped type tree, in order.
std::vector<std::string> TopLevelFields(const std::string& dump)
{
    std::vector<std::string> names;
    std::istringstream lines(dump);
    std::string line;
    // The root line has no indent and nested fields have more than two spaces, so only lines
    // indented by exactly two count. The name runs up to the next space.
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
    // A new mesh has one sub-mesh even without geometry, so the count is 1 and a 44-byte record
    // follows.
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
    // The six channels and four streams are written even when there are no vertices, so this part
    // has the same size in every mesh.
    expected.Word(6).Zeros(24);              //   m_Channels
    expected.Word(4).Zeros(48);              //   m_Streams
    expected.Word(0);                        //   m_DataSize
    for (int i = 0; i < 5; ++i)              // m_CompressedMesh: five float vectors
        expected.Word(0).Float(0).Float(0).Word(0).Byte(0).Align();
    for (int i = 0; i < 6; ++i)              //   and six integer vectors
        expected.Word(0).Word(0).Byte(0).Align();
    expected.Zeros(24);                      // m_LocalAABB
    expected.Word(0);                        // m_MeshUsageFlags
    // Compares the whole object, so a field that moves, grows or loses its padding fails here even
    // if reading and writing still agree with each other.
    EXPECT_EQ(WriteObjectToBytes(*mesh, 0), expected.bytes);
}

TEST_F(MeshTest, StoredGeometryReadsBackWhole)
{
    Mesh* mesh = NewQuad();
    mesh->SetName("Quad");
    const PackedColorRGBA colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    mesh->SetColors32(colors, 4);
    // Sub-mesh 0 must keep the quad's triangles when the second is added, as both are read back
    // below.
    mesh->SetSubMeshCount(2, true);
    const int32_t second[] = {3, 2, 1};
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1));
    mesh->m_BindPose.resize(1);
    // Memory is column by column, so element 12 is row 0 of column 3.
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
    // The count returned is the bytes consumed; matching the full size shows that the reader
    // stopped exactly at the end.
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
    // Sub-mesh 0 has six 16-bit indices, so the second starts at byte 12.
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
    // rfind from position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ(dump.rfind("Base Mesh ", 0), 0u) << dump;
    EXPECT_NE(dump.find(" v8\n"), std::string::npos) << dump;
    // The names must come in the order in which the bytes are written, as the first test of this
    // file spells them out.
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
    // Writes each byte of the floats as a decimal number, in the host's order: on a little-endian
    // host 1.0f becomes 0, 0, 128, 63.
    for (size_t i = 0; i < sizeof(positions); ++i)
        bytes += (i == 0 ? "" : ", ") + std::to_string(reinterpret_cast<const uint8_t*>(positions)[i]);
    const std::string text = R"({"m_Name": "Triangle",
        "m_SubMeshes": [{"firstByte": 0, "indexCount": 3, "topology": 0, "firstVertex": 0, "vertexCount": 3}],
        "m_IndexBuffer": [0, 0, 1, 0, 2, 0],
        "m_IsReadable": false,
        "m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": [)" +
                             bytes + R"(]},
        "m_LocalAABB": {"m_Center": {"x": 0.5, "y": 0.5, "z": 0}, "m_Extent": {"x": 0.5, "y": 0.5, "z": 0}}})";
    // The text gives no channels or streams; the positions check below passes only if the mesh
    // works out the 12-byte layout from the mask. The index buffer is given as bytes too, low byte
    // first.
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(text, fields, error)) << error;
    Mesh* mesh = NewMesh();
    JSONFieldReader reader(fields, nullptr);
    mesh->SerializeReadJSON(reader);
    // Must follow the read, since only then is it known which root members the mesh took; the Ok
    // check below picks up the result.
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
    // The recording buffer keeps what it was handed, so the upload can still be checked once the
    // mesh has let go of its own data.
    EXPECT_EQ(vbo->lastVertexData.vertexCount, 3);
    EXPECT_EQ(vbo->indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr);

    // Too few bytes for the layout: refused with the vertex data's own line, the data left empty.
    const std::string shortText = R"({"m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": [1, 2]}})";
    ASSERT_TRUE(ParseJSON(shortText, fields, error)) << error;
    Mesh* refused = NewMesh();
    JSONFieldReader shortReader(fields, nullptr);
    // Must exist before the read to catch the line it logs.
    LogCapture capture;
    refused->SerializeReadJSON(shortReader);
    // The name is empty because this description gives none; three positions of 12 bytes need 36.
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{
                  "Mesh '' refused: Vertex data holds 2 bytes, less than the 36 its 3 vertices need (m_DataSize)"});
    EXPECT_EQ(refused->GetVertexCount(), 0u);
}

TEST_F(MeshTest, SkinnedMeshWithBlendShapesStoresTheseBytes)
{
    Mesh* mesh = NewMesh();
    mesh->SetName("Rig");
    // A skin before the positions: they go to a stream of their own.
    mesh->m_Skin.resize(3);
    const Vector3f positions[] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}};
    mesh->SetVertices(positions, 3);
    mesh->SetSubMeshCount(2, false);
    const int32_t first[] = {0, 1, 2};
    const int32_t second[] = {1, 2, 1};
    ASSERT_TRUE(mesh->SetTriangles(first, 3, 0));
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1));
    for (uint32_t v = 0; v < 3; ++v)
    {
        mesh->m_Skin[v].weight[0] = 0.75f;
        mesh->m_Skin[v].weight[1] = 0.25f;
        mesh->m_Skin[v].boneIndex[0] = static_cast<int32_t>(v);
        mesh->m_Skin[v].boneIndex[1] = 1;
    }
    Matrix4x4f bindPose;
    // Sixteen different values, so that a swapped row and column shows up in the bytes.
    for (int i = 0; i < 16; ++i)
        bindPose.m_Data[i] = static_cast<float>(i + 1);   // memory is column by column
    mesh->m_BindPose = {bindPose};
    mesh->m_BoneNameHashes = {0xAB};
    mesh->m_RootBoneNameHash = 0xCD;
    // One channel of two frames: a shape per frame, one offset vertex each.
    BlendShapeVertex lift;
    lift.vertex = {0, 0, 1};
    lift.index = 2;
    BlendShapeVertex liftMore = lift;
    liftMore.vertex = {0, 0, 2};
    liftMore.normal = {0, 1, 0};
    mesh->m_Shapes.vertices = {lift, liftMore};
    mesh->m_Shapes.shapes = {MeshBlendShape{0, 1, false, false}, MeshBlendShape{1, 1, true, false}};
    mesh->m_Shapes.channels = {MeshBlendShapeChannel{"lift", 0x1234, 0, 2}};
    mesh->m_Shapes.fullWeights = {50.0f, 100.0f};
    mesh->RecalculateBounds();

    StoredBytes expected;
    expected.Text("Rig");
    expected.Word(2);                                                  // m_SubMeshes
    // The triangle spans 0 to 2 in x and 0 to 4 in y, so centre and extent are both (1, 2, 0). The
    // blend-shape offsets along z do not enter the sub-mesh bounds.
    expected.Range(0, 3, 0, 3, {1, 2, 0}, {1, 2, 0});
    // Starts at byte 6, after three 16-bit indices. It uses only vertices 1 and 2, hence first
    // vertex 1 and count 2; those two corners span the same box.
    expected.Range(6, 3, 1, 2, {1, 2, 0}, {1, 2, 0});
    expected.Word(2);                                                  // m_Shapes.vertices
    // An offset vertex takes 40 bytes: position, normal and tangent offsets of 12 bytes each, then
    // the index of the vertex it moves.
    expected.Float(0).Float(0).Float(1).Zeros(24).Word(2);
    expected.Float(0).Float(0).Float(2).Float(0).Float(1).Float(0).Zeros(12).Word(2);
    expected.Word(2);                                                  //   shapes: 10 bytes each
    // First offset vertex, count, then two flag bytes with no padding between the records; two of
    // them make 20 bytes, so the next word is aligned again.
    expected.Word(0).Word(1).Byte(0).Byte(0).Word(1).Word(1).Byte(1).Byte(0);
    // After the name and its hash come the first shape and the frame count: shapes 0 and 1 are
    // this channel's two frames, with one full weight for each.
    expected.Word(1).Text("lift").Word(0x1234).Word(0).Word(2);       //   channels
    expected.Word(2).Float(50).Float(100);                            //   fullWeights
    expected.Word(1);                                                  // m_BindPose: row by row
    // Memory element column * 4 + row holds that number plus 1, so the first stored row is 1, 5,
    // 9, 13.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            expected.Float(static_cast<float>(column * 4 + row + 1));
    expected.Word(1).Word(0xAB);                                       // m_BoneNameHashes
    expected.Word(0xCD);                                               // m_RootBoneNameHash
    expected.Byte(0).Byte(0).Byte(1).Byte(0).Byte(0).Align();
    expected.Word(12).Byte(0).Byte(0).Byte(1).Byte(0).Byte(2).Byte(0); // m_IndexBuffer
    expected.Byte(1).Byte(0).Byte(2).Byte(0).Byte(1).Byte(0);
    expected.Word(3);                                                  // m_Skin
    // The four weights come before the four bone indices; unused slots are stored as zeros.
    for (uint32_t v = 0; v < 3; ++v)
        expected.Float(0.75f).Float(0.25f).Float(0).Float(0).Word(v).Word(1).Word(0).Word(0);
    expected.PositionVertexData(3, {0, 0, 0, 2, 0, 0, 0, 4, 0}, 36);
    // An uncompressed mesh still writes the packed form, with all its vectors empty.
    expected.Packed(CompressedMesh());
    // Unlike the sub-mesh bounds, these include the blend shapes: vertex 2 rises to z = 2, so
    // centre and extent in z are both 1.
    expected.Float(1).Float(2).Float(1).Float(1).Float(2).Float(1);    // m_LocalAABB
    expected.Word(0);                                                  // m_MeshUsageFlags
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*mesh, 0);
    EXPECT_EQ(bytes, expected.bytes);

    Mesh* copy = NewMesh();
    ASSERT_EQ(ReadObjectFromBytes(bytes, *copy, 64, 0), bytes.size());
    // Row 0, column 1 is memory element 4, which held 5. A reader that took the stored rows for
    // columns would give 2 here.
    EXPECT_EQ(copy->m_BindPose[0].Get(0, 1), 5.0f);
    EXPECT_EQ(copy->m_Shapes.channels[0].frameCount, 2);
    EXPECT_TRUE(copy->m_Shapes.shapes[1].hasNormals);
    EXPECT_EQ(copy->m_Skin[2].boneIndex[0], 2);
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), bytes);
}

TEST_F(MeshTest, StoredMeshesWhoseSizesDisagreeAreRefusedWithOneLine)
{
    // The packed form of the same triangle at level 2, spoilt row by row below.
    Mesh* source = NewMesh();
    const Vector3f positions[] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}};
    source->SetVertices(positions, 3);
    const int32_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(source->SetTriangles(triangle, 3, 0));
    // The skin must be set before packing, so that the packed form has weights for the row that
    // shortens them.
    source->m_Skin.resize(3);
    CompressedMesh good;
    CompressMesh(good, *source, 2);
    // The plain indices and vertices are emptied, so the geometry can only come from the packed
    // form. The sub-mesh range is kept and has to fit what is unpacked.
    HandMadeMesh packedMesh;
    packedMesh.indices.clear();
    packedMesh.vertexCount = 0;
    packedMesh.dataBytes = 0;
    packedMesh.compression = 2;
    packedMesh.packed = good;

    struct Case
    {
        const char* what;
        // Held by value, so row can be reset and reused after each push_back.
        HandMadeMesh stored;
        const char* line;   // null: loads
    };
    std::vector<Case> cases;
    cases.push_back({"plain and whole", HandMadeMesh(), nullptr});
    cases.push_back({"packed and whole", packedMesh, nullptr});
    HandMadeMesh row;
    row.dataBytes = 35;
    cases.push_back({"vertex bytes short of the layout", row,
                     "Mesh 'Bad' refused: Vertex data holds 35 bytes, less than the 36 its 3 vertices need "
                     "(m_DataSize)"});
    row = HandMadeMesh();
    row.vertexCount = 65536;
    // Enough bytes for every vertex, so the byte check passes and the row is refused for its
    // count, one above the limit.
    row.dataBytes = 65536 * 12;
    cases.push_back({"more vertices than the setters take", row,
                     "Mesh 'Bad' refused: stored vertex count 65536 is above 65535 (m_VertexData)"});
    row = HandMadeMesh();
    // The second range ends at 6 + 3 * 2 = 12, while the buffer has 6 bytes.
    row.ranges = {{0, 3, 0, 3}, {6, 3, 0, 3}};
    cases.push_back({"a sub-mesh past the index buffer", row,
                     "Mesh 'Bad' refused: sub-mesh 1 ends at byte 12, past the 6-byte index buffer (m_SubMeshes)"});
    row = HandMadeMesh();
    // The end is 4294967294 + 2 * 2147483647 = 8589934588. A 32-bit sum would wrap and report
    // 4294967292.
    row.ranges = {{0xFFFFFFFE, 0x7FFFFFFF, 0, 3}};
    cases.push_back({"a sub-mesh range that overflows 32 bits", row,
                     "Mesh 'Bad' refused: sub-mesh 0 ends at byte 8589934588, past the 6-byte index buffer "
                     "(m_SubMeshes)"});
    row = HandMadeMesh();
    row.ranges = {{0, 3, 1, 3}};
    cases.push_back({"a sub-mesh whose vertex range runs past the vertices", row,
                     "Mesh 'Bad' refused: sub-mesh 0 ends at vertex 4, past the 3 vertices (m_SubMeshes)"});
    row = HandMadeMesh();
    // The two halves add up to 2^32, which is 0 in 32 bits and would pass as within the vertices.
    // The index count is 0, so only the vertex range can be at fault.
    row.ranges = {{0, 3, 0, 3}, {0, 0, 0x80000000u, 0x80000000u}};
    cases.push_back({"a sub-mesh vertex range that overflows 32 bits", row,
                     "Mesh 'Bad' refused: sub-mesh 1 ends at vertex 4294967296, past the 3 vertices (m_SubMeshes)"});
    row = HandMadeMesh();
    // Indices run from 0 to 2; the 3 is the third 16-bit index, hence byte 4.
    row.indices = {0, 1, 3};
    cases.push_back({"an index at the vertex count", row,
                     "Mesh 'Bad' refused: index 3 at byte 4 is not below the vertex count 3 (m_IndexBuffer)"});
    row = HandMadeMesh();
    // A skin is either absent, as in the whole rows, or has one influence per vertex.
    row.skinCount = 2;
    cases.push_back({"a skin of another length", row, "Mesh 'Bad' refused: 2 bone influences for 3 vertices (m_Skin)"});
    row = packedMesh;
    // Three vertices give 9 items of 16 bits, which need 18 bytes; this leaves one too few.
    row.packed.m_Vertices.m_Data.resize(17);
    cases.push_back({"a packed vector shorter than its items", row,
                     "Mesh 'Bad' refused: 17 packed bytes, fewer than 9 items of 16 bits need "
                     "(m_CompressedMesh.m_Vertices)"});
    row = packedMesh;
    row.packed.m_Triangles.m_BitSize = 33;
    cases.push_back({"packed items wider than 32 bits", row,
                     "Mesh 'Bad' refused: packed items of 33 bits, wider than 32 (m_CompressedMesh.m_Triangles)"});
    row = packedMesh;
    row.packed.m_Colors.m_NumItems = 2;
    row.packed.m_Colors.m_BitSize = 1;
    // One byte is enough for two items of 1 bit, so the vector is sound in itself and only its
    // count is wrong.
    row.packed.m_Colors.m_Data = {3};
    cases.push_back({"colours for another vertex count", row,
                     "Mesh 'Bad' refused: 2 packed items disagree with the 3 vertices (m_CompressedMesh.m_Colors)"});
    row = packedMesh;
    // Only the count drops; the data left over is not what the row is refused for.
    row.packed.m_Weights.m_NumItems = 2;
    cases.push_back({"weights that run out", row,
                     "Mesh 'Bad' refused: 2 packed items disagree with the 3 vertices (m_CompressedMesh.m_Weights)"});
    row = packedMesh;
    row.packed.m_Vertices.m_NumItems = 3 * 70000;
    // Items of 0 bits need no data, so 210000 of them pass the length check and the count, 210000
    // / 3 = 70000, is what gets refused.
    row.packed.m_Vertices.m_BitSize = 0;
    cases.push_back({"a packed vertex count above the limit", row,
                     "Mesh 'Bad' refused: stored vertex count 70000 is above 65535 (m_CompressedMesh.m_Vertices)"});
    row = packedMesh;
    const uint16_t outside[] = {0, 1, 5};
    // Packs the indices anew, so the vector itself is sound. The bad index shows only once
    // unpacked, which is why the line names m_IndexBuffer.
    PackedBitVector::PackShorts(row.packed.m_Triangles, outside, 3);
    cases.push_back({"a packed index past the vertices", row,
                     "Mesh 'Bad' refused: index 5 at byte 4 is not below the vertex count 3 (m_IndexBuffer)"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.stored.Bytes();
        Mesh* mesh = NewMesh();
        LogCapture capture;
        // A refused mesh must still consume all its bytes, or whatever is read after it would
        // start at the wrong place.
        EXPECT_EQ(ReadObjectFromBytes(bytes, *mesh, 1 << 20, 0), bytes.size());
        if (c.line == nullptr)
        {
            EXPECT_TRUE(capture.Texts().empty());
            EXPECT_FALSE(mesh->WasLoadRefused());
            EXPECT_EQ(mesh->GetVertexCount(), 3u);
            EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{0, 1, 2}));
            continue;
        }
        // The full list is compared, so a second complaint about the same mesh fails too.
        EXPECT_EQ(LogMessages(capture.Texts()), std::vector<std::string>{c.line});
        EXPECT_TRUE(mesh->WasLoadRefused());
        // A refused mesh ends up with the counts of a new one: no vertices, no indices and one
        // sub-mesh, rather than the part read before the fault.
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetIndexCount(), 0u);
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        // Nothing refused is left to walk.
        mesh->RecalculateBounds();
        mesh->RecalculateNormals();
        EXPECT_TRUE(Triangles(*mesh).empty());
        EXPECT_EQ(mesh->GetSkinInfluences(2), nullptr);
        mesh->OnAfterLoad(0);
    }
}
