// Tests of meshes through tavix-data: skinned meshes with blend shapes built, dumped and rebuilt to the same bytes,
// the compressed form from a description's level, and stored meshes the engine refuses failing the command.
#include "tools/tests/DataToolRun.h"
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

namespace
{
// Three positions (0,0,0), (2,0,0), (0,4,0) as little-endian float bytes.
const char kPositions[] = "[0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,64, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,128,64, 0,0,0,0]";

// Gives the fields of one mesh as a JSON object. The numbers depend on each other: 3 vertices of
// 12 position bytes make the 36 bytes of kPositions, and the 12 index bytes are six 16-bit
// indices, 0 1 2 and 1 2 1, so the second sub-mesh starts at byte 6 and uses vertices 1 and 2. The
// first three rows of the bind pose hold twelve different numbers, so a swap of rows and columns
// shows. The name is pasted in without escaping.
std::string MeshFields(const std::string& name, int compression)
{
    return R"({"m_Name": ")" + name + R"(",
      "m_SubMeshes": [
        {"firstByte": 0, "indexCount": 3, "topology": 0, "firstVertex": 0, "vertexCount": 3,
         "localAABB": {"m_Center": {"x": 1, "y": 2, "z": 0}, "m_Extent": {"x": 1, "y": 2, "z": 0}}},
        {"firstByte": 6, "indexCount": 3, "topology": 0, "firstVertex": 1, "vertexCount": 2,
         "localAABB": {"m_Center": {"x": 1, "y": 2, "z": 0}, "m_Extent": {"x": 1, "y": 2, "z": 0}}}],
      "m_Shapes": {
        "vertices": [{"vertex": {"x": 0, "y": 0, "z": 1}, "index": 2},
                     {"vertex": {"x": 0, "y": 0, "z": 2}, "normal": {"x": 0, "y": 1, "z": 0}, "index": 2}],
        "shapes": [{"firstVertex": 0, "vertexCount": 1}, {"firstVertex": 1, "vertexCount": 1, "hasNormals": true}],
        "channels": [{"name": "lift", "nameHash": 4660, "frameIndex": 0, "frameCount": 2}],
        "fullWeights": [50, 100]},
      "m_BindPose": [{"e00": 1, "e01": 5, "e02": 9, "e03": 13, "e10": 2, "e11": 6, "e12": 10, "e13": 14,
                      "e20": 3, "e21": 7, "e22": 11, "e23": 15, "e30": 0, "e31": 0, "e32": 0, "e33": 1}],
      "m_BoneNameHashes": [171],
      "m_RootBoneNameHash": 171,
      "m_MeshCompression": )" +
           std::to_string(compression) + R"(,
      "m_IndexBuffer": [0,0, 1,0, 2,0, 1,0, 2,0, 1,0],
      "m_Skin": [{"weight[0]": 0.75, "weight[1]": 0.25, "boneIndex[0]": 0},
                 {"weight[0]": 0.5, "weight[1]": 0.5, "boneIndex[1]": 0},
                 {"weight[0]": 1}],
      "m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": )" +
           kPositions + R"(},
      "m_LocalAABB": {"m_Center": {"x": 1, "y": 2, "z": 1}, "m_Extent": {"x": 1, "y": 2, "z": 1}}})";
}

// Looks up one field of a dumped object: if the objects, the fields or the name are absent, the
// answer is a static default value, which outlives the call. Otherwise the reference points into
// the document, which has to stay alive and unchanged while it is used. The object number has to
// lie inside the list.
const JSONValue& Field(const JSONValue& document, size_t object, const char* name)
{
    static const JSONValue missing;
    const JSONValue* fields = document.Find("objects") != nullptr ? (*document.Find("objects"))[object].Find("fields")
                                                                  : nullptr;
    const JSONValue* field = fields != nullptr ? fields->Find(name) : nullptr;
    return field != nullptr ? *field : missing;
}

int CountOf(const std::string& text, const std::string& fragment)
{
    int count = 0;
    // Each search starts one character after the last hit, so overlapping hits count too: aa is
    // found twice in aaa.
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// A null value reads as -1, so a member missing from the dump shows up as a failed comparison.
// None of the numbers expected in these tests is -1, which keeps the two apart.
int64_t Integer(const JSONValue* value)
{
    int64_t read = -1;
    if (value != nullptr)
        value->GetInteger(read);
    return read;
}
} // namespace

TEST(DataToolMesh, SkinnedMeshesBuildDumpAndRebuildToTheSameBytes)
{
    const std::string description = TempPath("meshes.json");
    const std::string built = TempPath("meshes.assets");
    // One file holds the same mesh twice, at level 0 and at level 2, so objects 0 and 1 of the
    // dump can be held against one description.
    WriteWholeFile(description, R"({"objects": [{"class": "Mesh", "fields": )" + MeshFields("Rig", 0) +
                                    R"(}, {"class": "Mesh", "fields": )" + MeshFields("Packed", 2) + "}]}");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    // The plain mesh: everything as described, the bind pose row by row.
    EXPECT_EQ(Field(document, 0, "m_SubMeshes").Size(), 2u);
    // Described as e01 5 and e10 2: a transposed matrix would give them the other way round.
    EXPECT_EQ(Integer(Field(document, 0, "m_BindPose")[0].Find("e01")), 5);
    EXPECT_EQ(Integer(Field(document, 0, "m_BindPose")[0].Find("e10")), 2);
    const JSONValue& shapes = Field(document, 0, "m_Shapes");
    ASSERT_TRUE(shapes.IsObject());
    EXPECT_EQ(Integer(shapes.Find("channels") != nullptr ? (*shapes.Find("channels"))[0].Find("frameCount") : nullptr), 2);
    EXPECT_EQ(Field(document, 0, "m_Skin").Size(), 3u);
    EXPECT_EQ(Field(document, 0, "m_IndexBuffer").Size(), 12u);
    EXPECT_NE(dump.out.find("\"lift\""), std::string::npos);
    // The level-2 mesh: no plain geometry, every channel packed.
    EXPECT_EQ(Field(document, 1, "m_IndexBuffer").Size(), 0u);
    EXPECT_EQ(Field(document, 1, "m_Skin").Size(), 0u);
    const JSONValue& packed = Field(document, 1, "m_CompressedMesh");
    ASSERT_TRUE(packed.IsObject());
    // Nine items are 3 vertices times 3 coordinates, and the six triangle items are the six
    // indices of both sub-meshes.
    EXPECT_EQ(Integer(packed.Find("m_Vertices")->Find("m_NumItems")), 9);
    EXPECT_EQ(Integer(packed.Find("m_Vertices")->Find("m_BitSize")), 16);
    EXPECT_EQ(Integer(packed.Find("m_Triangles")->Find("m_NumItems")), 6);
    // Weights 23 and 8, 15 and 16, then 31 alone.
    EXPECT_EQ(Integer(packed.Find("m_Weights")->Find("m_NumItems")), 5);
    EXPECT_EQ(Field(document, 1, "m_BindPose").Size(), 1u);

    // The dump builds the same bytes again, the packed form included.
    const std::string redescribed = TempPath("meshes-dump.json");
    const std::string rebuilt = TempPath("meshes-rebuilt.assets");
    // The dump's text becomes the description without any change, so the second mesh is now given
    // by its packed data instead of plain geometry and still has to end in the same bytes.
    WriteWholeFile(redescribed, dump.out);
    const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

TEST(DataToolMesh, MeshesWhoseStoredSizesDisagreeFailWithTheMeshesLine)
{
    // One faulty mesh: fields follows the name inside the mesh's JSON object, and line is what the
    // error output has to start with. The fields are a std::string because some cases are put
    // together from shared pieces.
    struct Case
    {
        const char* what;
        std::string fields;
        const char* line;
    };
    // This piece ends inside m_CompressedMesh, so the case that uses it adds a further member and
    // the closing brace. Its 3 packed items are the x, y and z of a single vertex, the 1 that the
    // colour count is measured against.
    const std::string packedVertices =
        R"("m_MeshCompression": 2, "m_SubMeshes": [], "m_CompressedMesh": {"m_Vertices": {"m_NumItems": 3,
           "m_Range": 1, "m_Start": 0, "m_BitSize": 8, "m_Data": [1, 2, 3]})";
    // The numbers in the messages follow from the fields: 3 vertices times 12 bytes is 36 against
    // the 4 given; a sub-mesh from byte 2 with 3 indices of 2 bytes ends at 8; first vertex 2 plus
    // 2 vertices ends at 4; 3 items of 16 bits take 6 bytes where 3 are stored. The item of 40
    // bits has its full 5 bytes, so only its width is at fault. Likewise the two 1-bit colours fit
    // their one byte, and only their count is wrong.
    const Case cases[] = {
        {"vertex bytes short of the layout",
         R"("m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": [0, 0, 0, 0]})",
         "Mesh 'Bad' refused: Vertex data holds 4 bytes, less than the 36 its 3 vertices need (m_DataSize)"},
        {"more vertices than the setters take", R"("m_VertexData": {"m_VertexCount": 65536})",
         "Mesh 'Bad' refused: stored vertex count 65536 is above 65535 (m_VertexData)"},
        {"a sub-mesh past the index buffer",
         R"("m_SubMeshes": [{"firstByte": 2, "indexCount": 3}], "m_IndexBuffer": [0, 0, 0, 0])",
         "Mesh 'Bad' refused: sub-mesh 0 ends at byte 8, past the 4-byte index buffer (m_SubMeshes)"},
        {"an index at the vertex count",
         std::string(R"("m_SubMeshes": [], "m_IndexBuffer": [0, 0, 1, 0, 3, 0], "m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": )") +
             kPositions + "}",
         "Mesh 'Bad' refused: index 3 at byte 4 is not below the vertex count 3 (m_IndexBuffer)"},
        {"a sub-mesh whose vertex range runs past the vertices",
         std::string(R"("m_SubMeshes": [{"firstByte": 0, "indexCount": 3, "firstVertex": 2, "vertexCount": 2}], "m_IndexBuffer": [0, 0, 1, 0, 2, 0], "m_VertexData": {"m_CurrentChannels": 1, "m_VertexCount": 3, "m_DataSize": )") +
             kPositions + "}",
         "Mesh 'Bad' refused: sub-mesh 0 ends at vertex 4, past the 3 vertices (m_SubMeshes)"},
        {"a packed vector shorter than its items",
         R"("m_MeshCompression": 2, "m_SubMeshes": [], "m_CompressedMesh": {"m_Vertices": {"m_NumItems": 3, "m_BitSize": 16, "m_Data": [1, 2, 3]}})",
         "Mesh 'Bad' refused: 3 packed bytes, fewer than 3 items of 16 bits need (m_CompressedMesh.m_Vertices)"},
        {"packed items wider than 32 bits",
         R"("m_MeshCompression": 1, "m_SubMeshes": [], "m_CompressedMesh": {"m_Triangles": {"m_NumItems": 1, "m_BitSize": 40, "m_Data": [1, 2, 3, 4, 5]}})",
         "Mesh 'Bad' refused: packed items of 40 bits, wider than 32 (m_CompressedMesh.m_Triangles)"},
        {"packed colours for another vertex count",
         packedVertices + R"(, "m_Colors": {"m_NumItems": 2, "m_BitSize": 1, "m_Data": [3]}})",
         "Mesh 'Bad' refused: 2 packed items disagree with the 1 vertices (m_CompressedMesh.m_Colors)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string description = TempPath("bad-mesh.json");
        WriteWholeFile(description, R"({"objects": [{"class": "Mesh", "fields": {"m_Name": "Bad", )" + c.fields + "}}]}");
        const ToolRun run = RunTool("build " + description + " " + TempPath("bad-mesh.assets"));
        EXPECT_EQ(run.exitStatus, 1);
        // The engine's error line (with its source trailer), then the tool's.
        EXPECT_EQ(run.err.rfind(std::string(c.line) + "\n", 0), 0u) << run.err;
        // The colon matters: the tool's own line ends in refused without one, so a count of 1
        // means that the engine reported the mesh once.
        EXPECT_EQ(CountOf(run.err, "refused:"), 1);
        EXPECT_NE(run.err.find("\ntavix-data: " + description + ": objects[0]: mesh 'Bad' refused\n"), std::string::npos);
    }

    // A built file whose stored index is changed afterwards: the dump reads the mesh as the player does.
    const std::string description = TempPath("rig.json");
    const std::string built = TempPath("rig.assets");
    WriteWholeFile(description, R"({"objects": [{"class": "Mesh", "fields": )" + MeshFields("Rig", 0) + "}]}");
    ASSERT_EQ(RunTool("build " + description + " " + built).exitStatus, 0);
    std::string bytes = ReadWholeFile(built);
    // The index buffer as the file stores it: a 4-byte count of 12, low byte first, then the six
    // indices 0 1 2 1 2 1. The length 16 is passed along because the text contains zero bytes, and
    // a plain C string would end at the first.
    const std::string indices("\x0c\0\0\0\0\0\x01\0\x02\0\x01\0\x02\0\x01\0", 16);
    const size_t at = bytes.find(indices);
    ASSERT_NE(at, std::string::npos);
    // Four count bytes and four index bytes lie before this one, so it is the low byte of the
    // third index. Turning its 2 into 9 keeps the file's size and gives the message its index 9 at
    // byte 4.
    bytes[at + 8] = 9;
    const std::string corrupt = TempPath("rig-corrupt.assets");
    WriteWholeFile(corrupt, bytes);
    const ToolRun run = RunTool("dump " + corrupt);
    EXPECT_EQ(run.exitStatus, 1);
    // A refused mesh fails the whole dump: nothing of it is printed.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("Mesh 'Rig' refused: index 9 at byte 4 is not below the vertex count 3 (m_IndexBuffer)\n", 0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("\ntavix-data: " + corrupt + ": path ID 1: mesh 'Rig' refused\n"), std::string::npos);
}

namespace
{
// The bytes of a stored float, as the asset file keeps them (little-endian).
std::vector<int64_t> FloatBytes(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    // Shifting takes the low byte first whatever the machine's own byte order. For 1.0f the bits
    // are 0x3f800000, which gives 0, 0, 128, 63.
    return {bits & 0xff, (bits >> 8) & 0xff, (bits >> 16) & 0xff, bits >> 24};
}

std::vector<int64_t> Integers(const JSONValue& list)
{
    std::vector<int64_t> values;
    for (size_t i = 0; i < list.Size(); ++i)
        values.push_back(Integer(&list[i]));
    return values;
}

// Works like Integer for fractions: null reads as -1, a value that none of the bounds checked
// below has.
double Number(const JSONValue* value)
{
    double read = -1.0;
    if (value != nullptr)
        value->GetDouble(read);
    return read;
}
} // namespace

// An off-centre, non-square mesh of two sub-meshes given as plain arrays: the tool packs positions, normals, uvs and
// colours into one interleaved stream in channel order, the triangles into 16-bit indices sub-mesh after sub-mesh,
// and computes the bounds.
TEST(DataToolMesh, ReadableGeometryIsPackedIntoTheStoredChannels)
{
    // These arrays repeat the JSON below and have to be changed along with it. The coordinates are
    // numbers that a float holds exactly, so the bytes can be compared without a tolerance.
    const float positions[4][3] = {{1, 2, 0.5f}, {4, 2, 0.5f}, {4, 3, 0.5f}, {1, 3, -1.5f}};
    const float normals[4][3] = {{0, 0, -1}, {0, 0, -1}, {0, 1, 0}, {0, 0, -1}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}};
    // Colours are stored as bytes: 1 becomes 255, and the alpha of 0.2 becomes 0.2 x 255 = 51.
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 51}};
    const std::string description = TempPath("geometry.json");
    const std::string built = TempPath("geometry.assets");
    WriteWholeFile(description, R"({"objects": [{"class": "Mesh", "fields": {"m_Name": "Slab"}, "geometry": {
        "vertices": [[1, 2, 0.5], [4, 2, 0.5], [4, 3, 0.5], [1, 3, -1.5]],
        "normals": [[0, 0, -1], [0, 0, -1], [0, 1, 0], [0, 0, -1]],
        "uv": [[0, 0], [1, 0], [1, 0.5], [0, 0.5]],
        "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 0.2]],
        "subMeshes": [[0, 2, 1], [0, 3, 2]]}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");
    // The dump keeps the stored bytes: it builds the same file again.
    JSONValue document;
    DumpBuiltFile(built, document, "geometry-dump");

    // Vertex, normal, colour and first uv (channel bits 0, 1, 2, 3): 12 + 12 + 4 + 8 bytes a vertex.
    const JSONValue& vertexData = Field(document, 0, "m_VertexData");
    EXPECT_EQ(Integer(vertexData.Find("m_CurrentChannels")), 0xF);
    EXPECT_EQ(Integer(vertexData.Find("m_VertexCount")), 4);
    const JSONValue& stream = (*vertexData.Find("m_Streams"))[0];
    EXPECT_EQ(Integer(stream.Find("stride")), 36);
    std::vector<int64_t> expected;
    // The outer loop runs over vertices, not channels, because the stream is interleaved. Within a
    // vertex the inner loops follow the channel order, and all together they give 4 x 36 = 144
    // bytes.
    for (int v = 0; v < 4; ++v)
    {
        for (float value : positions[v])
            for (int64_t byte : FloatBytes(value))
                expected.push_back(byte);
        for (float value : normals[v])
            for (int64_t byte : FloatBytes(value))
                expected.push_back(byte);
        for (uint8_t byte : colors[v])
            expected.push_back(byte);
        for (float value : uvs[v])
            for (int64_t byte : FloatBytes(value))
                expected.push_back(byte);
    }
    EXPECT_EQ(Integers(*vertexData.Find("m_DataSize")), expected);

    // Sub-mesh 1 starts after sub-mesh 0's three 16-bit indices.
    EXPECT_EQ(Integers(Field(document, 0, "m_IndexBuffer")), (std::vector<int64_t>{0, 0, 2, 0, 1, 0, 0, 0, 3, 0, 2, 0}));
    const JSONValue& subMeshes = Field(document, 0, "m_SubMeshes");
    ASSERT_EQ(subMeshes.Size(), 2u);
    EXPECT_EQ(Integer(subMeshes[1].Find("firstByte")), 6);
    EXPECT_EQ(Integer(subMeshes[1].Find("indexCount")), 3);
    // Bounds of x 1..4, y 2..3, z -1.5..0.5.
    const JSONValue& bounds = Field(document, 0, "m_LocalAABB");
    // The centre is the middle of the range and the extent half its length: for x (1 + 4) / 2 =
    // 2.5 and (4 - 1) / 2 = 1.5, for z (-1.5 + 0.5) / 2 = -0.5 and 2 / 2 = 1.
    EXPECT_DOUBLE_EQ(Number(bounds.Find("m_Center")->Find("x")), 2.5);
    EXPECT_DOUBLE_EQ(Number(bounds.Find("m_Center")->Find("y")), 2.5);
    EXPECT_DOUBLE_EQ(Number(bounds.Find("m_Center")->Find("z")), -0.5);
    EXPECT_DOUBLE_EQ(Number(bounds.Find("m_Extent")->Find("x")), 1.5);
    EXPECT_DOUBLE_EQ(Number(bounds.Find("m_Extent")->Find("y")), 0.5);
    EXPECT_DOUBLE_EQ(Number(bounds.Find("m_Extent")->Find("z")), 1.0);
}

TEST(DataToolMesh, FaultyReadableGeometryIsRefusedNamingItsPlace)
{
    // Unlike the stored-size cases above, a case gives the whole object, since the fault may lie
    // beside the fields or in the class itself. The message comes without the tool's name and the
    // description's path, which the loop puts in front.
    struct Case
    {
        const char* name;
        const char* object;
        const char* message;
    };
    // Places count from 0: in the index case [2] is where the bad entry stands in the list, while
    // 3 is its value, one more than the highest index that 3 vertices allow.
    const Case cases[] = {
        {"not a mesh", R"({"class": "Texture2D", "geometry": {}})", "objects[0]: \"geometry\" belongs on a Mesh"},
        {"stored fields too",
         R"({"class": "Mesh", "fields": {"m_IndexBuffer": []}, "geometry": {"vertices": [[0, 0, 0]], "triangles": []}})",
         "objects[0]: \"geometry\" and the stored field m_IndexBuffer both describe the mesh; give one of them"},
        {"unknown member", R"({"class": "Mesh", "geometry": {"vertices": [[0, 0, 0]], "triangles": [], "uvs": []}})",
         "objects[0].geometry: unknown member \"uvs\""},
        {"no vertices", R"({"class": "Mesh", "geometry": {"triangles": []}})",
         "objects[0].geometry: \"vertices\" is missing"},
        {"a short vertex", R"({"class": "Mesh", "geometry": {"vertices": [[0, 0, 0], [1, 0]], "triangles": []}})",
         "objects[0].geometry.vertices[1]: expected [x, y, z] of finite numbers"},
        {"normals short",
         R"({"class": "Mesh", "geometry": {"vertices": [[0, 0, 0], [1, 0, 0]], "normals": [[0, 0, 1]], "triangles": []}})",
         "objects[0].geometry.normals: 1 entries for 2 vertices"},
        {"index past the vertices",
         R"({"class": "Mesh", "geometry": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 3]}})",
         "objects[0].geometry.triangles[2]: 3 is not a vertex index (0 to 2)"},
        {"not whole triangles",
         R"({"class": "Mesh", "geometry": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "subMeshes": [[0, 1]]}})",
         "objects[0].geometry.subMeshes[0]: expected an array of vertex indices, three per triangle"},
        {"both index forms",
         R"({"class": "Mesh", "geometry": {"vertices": [[0, 0, 0]], "triangles": [], "subMeshes": [[]]}})",
         "objects[0].geometry: give \"triangles\" (one sub-mesh) or \"subMeshes\" (a list of triangle lists)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string description = TempPath("bad-geometry.json");
        WriteWholeFile(description, std::string(R"({"objects": [)") + c.object + "]}");
        const ToolRun build = RunTool("build " + description + " " + TempPath("bad-geometry.assets"));
        EXPECT_EQ(build.exitStatus, 1);
        // Compared whole, not searched: the tool's one line is all that the error output may
        // contain, with no engine line before it.
        EXPECT_EQ(build.err, "tavix-data: " + description + ": " + c.message + "\n");
    }
}

namespace
{
struct Point
{
    double x, y, z;
};
Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The order of the arguments matters: x (1,0,0) crossed with y (0,1,0) gives z (0,0,1), and
// swapping them turns the sign, which would reverse the winding test below.
Point CrossOf(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double DotOf(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Positions (the first three floats of each vertex) and 16-bit triangle indices of a dumped mesh.
void ReadDumpedMesh(const JSONValue& document, size_t object, std::vector<Point>& positions,
                    std::vector<int32_t>& indices)
{
    const JSONValue& vertexData = Field(document, object, "m_VertexData");
    const int64_t count = Integer(vertexData.Find("m_VertexCount"));
    // The stride is read from the dump instead of assumed, so positions are found whatever other
    // channels a vertex carries, as long as the position comes first in stream 0.
    const int64_t stride = Integer((*vertexData.Find("m_Streams"))[0].Find("stride"));
    const std::vector<int64_t> bytes = Integers(*vertexData.Find("m_DataSize"));
    for (int64_t v = 0; v < count; ++v)
    {
        float xyz[3];
        uint8_t raw[12];
        for (int b = 0; b < 12; ++b)
            raw[b] = static_cast<uint8_t>(bytes[static_cast<size_t>(v * stride + b)]);
        memcpy(xyz, raw, sizeof(xyz));
        positions.push_back({xyz[0], xyz[1], xyz[2]});
    }
    const std::vector<int64_t> indexBytes = Integers(Field(document, object, "m_IndexBuffer"));
    // The low byte comes first: bytes 44 and 1 make 44 + 256 = 300. The loop condition keeps i + 1
    // inside the list, so a single byte at the end would be ignored.
    for (size_t i = 0; i + 1 < indexBytes.size(); i += 2)
        indices.push_back(static_cast<int32_t>(indexBytes[i] | (indexBytes[i + 1] << 8)));
}
} // namespace

// The light volumes: closed, facing outwards (clockwise seen from outside: the cross product of the edges points
// away from the centre), the spheres' every face at least 1 from the centre and the nearest at 1, the pyramid
// the square cone of apex 0 and base (+-1, +-1, 1).
TEST(DataToolMesh, GeneratedLightVolumesEncloseTheirUnitShapesAndFaceOutwards)
{
    const std::string description = TempPath("volumes.json");
    const std::string built = TempPath("volumes.assets");
    WriteWholeFile(description, R"({"objects": [
        {"class": "Mesh", "fields": {"m_Name": "a"}, "geometry": {"generated": "icosahedron"}},
        {"class": "Mesh", "fields": {"m_Name": "b"}, "geometry": {"generated": "icosphere"}},
        {"class": "Mesh", "fields": {"m_Name": "c"}, "geometry": {"generated": "pyramid"}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "volumes-dump");
    // center is a point inside the volume from which outwards is judged, and sphere picks the
    // volumes whose distance is checked too. For the pyramid the point lies at z 0.75, between the
    // apex at 0 and the base at 1.
    struct Case
    {
        const char* name;
        size_t vertices;
        size_t triangles;
        Point center;
        bool sphere;
    };
    // An icosahedron, and one split twice into four: 12 + 30 + 120 vertices, 20 x 16 triangles.
    const Case cases[] = {{"icosahedron", 12, 20, {0, 0, 0}, true},
                          {"icosphere", 162, 320, {0, 0, 0}, true},
                          {"pyramid", 5, 6, {0, 0, 0.75}, false}};
    // m counts the meshes of the description and the cases alike, so both lists have to keep the
    // same order.
    for (size_t m = 0; m < 3; ++m)
    {
        const Case& c = cases[m];
        SCOPED_TRACE(c.name);
        std::vector<Point> positions;
        std::vector<int32_t> indices;
        ReadDumpedMesh(document, m, positions, indices);
        ASSERT_EQ(positions.size(), c.vertices);
        ASSERT_EQ(indices.size(), 3 * c.triangles);
        double nearest = 1e30;
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            const Point a = positions[static_cast<size_t>(indices[t])];
            const Point b = positions[static_cast<size_t>(indices[t + 1])];
            const Point d = positions[static_cast<size_t>(indices[t + 2])];
            // The normal is not scaled to length 1: only its sign counts for the winding, and the
            // length is divided out further down.
            const Point n = CrossOf(Minus(b, a), Minus(d, a));
            const Point mid = {(a.x + b.x + d.x) / 3 - c.center.x, (a.y + b.y + d.y) / 3 - c.center.y,
                               (a.z + b.z + d.z) / 3 - c.center.z};
            // mid runs from the inside point to the middle of the face. A positive product means
            // that the normal points the same way, outwards. A triangle without area has a zero
            // normal and fails too.
            EXPECT_GT(DotOf(n, mid), 0.0) << "triangle " << t / 3;
            const double length = std::sqrt(DotOf(n, n));
            // Distance of the face's plane from the origin, the same whichever corner is used. The
            // origin is the centre only for the spheres; the pyramid's sides pass through it at
            // the apex and give 0.
            nearest = std::min(nearest, DotOf(n, a) / length);
        }
        // The nearest face at 1 means that the unit sphere just fits inside; the small tolerance
        // takes up the rounding of the stored floats.
        if (c.sphere)
            EXPECT_NEAR(nearest, 1.0, 1e-4);
    }
    std::vector<Point> pyramid;
    std::vector<int32_t> unused;
    ReadDumpedMesh(document, 2, pyramid, unused);
    // The order is part of the check: the apex, then the base corners one after the other around
    // the square.
    const Point expected[] = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_DOUBLE_EQ(pyramid[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(pyramid[i].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(pyramid[i].z, expected[i].z) << i;
    }
}

TEST(DataToolMesh, AnUnknownGeneratedVolumeIsRefused)
{
    const std::string description = TempPath("bad-volume.json");
    WriteWholeFile(description, R"({"objects": [{"class": "Mesh", "geometry": {"generated": "cube"}}]})");
    const ToolRun build = RunTool("build " + description + " " + TempPath("bad-volume.assets"));
    EXPECT_EQ(build.exitStatus, 1);
    EXPECT_EQ(build.err, "tavix-data: " + description + ": objects[0].geometry: \"generated\" alone names a generated "
                         "volume (\"icosphere\", \"icosahedron\" or \"pyramid\")\n");
}
