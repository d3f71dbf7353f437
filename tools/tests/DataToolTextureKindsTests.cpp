// Tests of cubemaps and volume textures through tavix-data: a cubemap built from six face files (in face order,
// mips rebuilt per face), faces the build refuses with the face named, and a volume whose byte count its sizes do
// not explain failing the build with the engine's line.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ImagePNG.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "serialize/JSONValue.h"

namespace
{
// A name's index is its face number: it sets the face's fill bytes or colours, its place in the
// "faces" array and where the tests look for it in the resource file.
const char* const kFaceNames[6] = {"px", "nx", "py", "ny", "pz", "nz"};

// Six side x side RGBA32 face files beside the description, face f's bytes all 10 * (f + 1); the faces array.
std::string WriteFaces(int side, const std::string& prefix)
{
    std::string faces = "[";
    for (int face = 0; face < 6; ++face)
    {
        const std::string name = prefix + kFaceNames[face] + ".rgba";
        // The size follows side, so a 4x4 face gets 64 bytes. The largest fill value is 60, which
        // fits a char whether or not char is signed.
        WriteWholeFile(TempPath(name), std::string(size_t(side * side * 4), char(10 * (face + 1))));
        // Cutting the temp folder off the path leaves a bare file name, which works because the
        // description is written into the same folder. Entries are joined with ", {", a sequence
        // found nowhere inside an entry; the refusal test relies on that to cut off the last face.
        faces += (face ? ", " : "") + std::string("{\"file\": \"") + TempPath(name).substr(testing::TempDir().size()) +
                 "\", \"width\": " + std::to_string(side) + ", \"height\": " + std::to_string(side) + "}";
    }
    return faces + "]";
}

int64_t Integer(const JSONValue* value)
{
    // A missing field reads as -1, which no test here expects, so the check fails with a message
    // instead of following a null pointer.
    int64_t read = -1;
    if (value != nullptr)
        value->GetInteger(read);
    return read;
}
} // namespace

TEST(DataToolTextureKinds, ACubemapIsBuiltFromSixFacesInFaceOrder)
{
    const std::string description = TempPath("cube.json");
    const std::string built = TempPath("cube.assets");
    WriteWholeFile(description, R"({"objects": [{"class": "Cubemap", "faces": )" + WriteFaces(4, "cube_") +
                                    R"(, "fields": {"m_Name": "Sky", "m_MipMap": true}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    // Each face's 4x4 chain (64 + 16 + 4 bytes) follows the one before, its smaller levels rebuilt from it.
    const std::string resource = ReadWholeFile(built + ".resS");
    // Faces are packed without padding: face 2 starts at byte 168, although 84 is no multiple of
    // 16. The size must be asserted first, because the loop below indexes the string by these
    // numbers.
    ASSERT_EQ(resource.size(), 6u * 84u);
    for (int face = 0; face < 6; ++face)
        for (size_t offset : {size_t(0), size_t(63), size_t(64), size_t(83)})
            EXPECT_EQ(uint8_t(resource[size_t(face) * 84 + offset]), 10 * (face + 1))
                << "face " << face << " byte " << offset;

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    // These references point into document, which has to stay alive while they are used.
    const JSONValue& object = (*document.Find("objects"))[0];
    EXPECT_EQ(object.Find("class")->GetText(), "Cubemap");
    const JSONValue& fields = *object.Find("fields");
    // The description set only the name and the mip flag, so these values come from the build. The
    // complete image size covers one face with its mips, 84 bytes, not the 504 of all six.
    EXPECT_EQ(Integer(fields.Find("m_Width")), 4);
    EXPECT_EQ(Integer(fields.Find("m_ImageCount")), 6);
    EXPECT_EQ(Integer(fields.Find("m_CompleteImageSize")), 84);
    EXPECT_EQ(Integer(fields.Find("m_TextureDimension")), 4);
    ASSERT_NE(fields.Find("m_SourceTextures"), nullptr);
    EXPECT_EQ(fields.Find("m_SourceTextures")->Size(), 6u);
}

TEST(DataToolTextureKinds, ACubemapIsBuiltFromSixPNGFiles)
{
    // Face f is a 4x4 PNG whose bottom row is (f, 2f, 3f, 255) x 10 and whose other rows are white.
    std::string faces = "[";
    for (int face = 0; face < 6; ++face)
    {
        PixelImage image(4, 4, kTexFormatRGBA32);
        // The 64 bytes are 4 * 4 pixels of 4 bytes. This also sets the alpha of the bottom row,
        // whose colours alone are overwritten below.
        memset(image.GetPixels(), 255, 64);
        for (int x = 0; x < 4; ++x)
        {
            // Row 0 in memory is the bottom row, so the first 16 bytes take the face's colour;
            // face 5 gets (50, 100, 150).
            uint8_t* pixel = image.GetPixels() + 4 * x;
            pixel[0] = uint8_t(10 * face);
            pixel[1] = uint8_t(20 * face);
            pixel[2] = uint8_t(30 * face);
        }
        const std::string name = std::string("png_") + kFaceNames[face] + ".png";
        ASSERT_TRUE(WriteImageAsPNGFile(image.View(), TempPath(name)));
        // Here an entry is a plain file name without width or height, so the size has to come from
        // the PNG itself.
        faces += (face ? ", \"" : "\"") + TempPath(name).substr(testing::TempDir().size()) + "\"";
    }
    faces += "]";
    const std::string description = TempPath("pngcube.json");
    const std::string built = TempPath("pngcube.assets");
    WriteWholeFile(description, R"({"objects": [{"class": "Cubemap", "faces": )" + faces +
                                    R"(, "fields": {"m_Name": "Sky"}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const std::string resource = ReadWholeFile(built + ".resS");
    // The description asks for no mips, so a face is its 4x4 level alone: 64 bytes.
    ASSERT_EQ(resource.size(), 6u * 64u);
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(resource.data()) + face * 64;
        const uint8_t bottom[4] = {uint8_t(10 * face), uint8_t(20 * face), uint8_t(30 * face), 255};
        // The second pixel of row 0 must still hold the bottom row's colour, so the rows keep
        // their order through the PNG. Byte 48 starts the top row, where red is 255; in the bottom
        // row red is at most 50.
        EXPECT_EQ(memcmp(pixels + 4, bottom, 4), 0) << "face " << face;
        EXPECT_EQ(pixels[63], 255) << "face " << face;
        EXPECT_EQ(pixels[48], 255) << "face " << face;
    }
}

TEST(DataToolTextureKinds, FacesTheBuildRefusesAreNamed)
{
    struct Case
    {
        const char* what;
        std::string faces;
        const char* message;
    };
    // The cases edit copies of this valid array, so each one differs from a working description in
    // one respect.
    const std::string good = WriteFaces(4, "good_");
    // The file holds the full 256 bytes of an 8x8 face, so the mixed case is refused for its size
    // and not for missing pixels.
    WriteWholeFile(TempPath("big_px.rgba"), std::string(8 * 8 * 4, 'a'));
    WriteWholeFile(TempPath("short.rgba"), std::string(10, 'a'));
    std::string mixed = good;
    // find returns the first match, so the three edits all land in face 0. Face 1 is then the
    // first to disagree, which is why the message names faces[1] and gives 8 before 4.
    mixed.replace(mixed.find("good_px.rgba"), 12, "big_px.rgba");
    mixed.replace(mixed.find("\"width\": 4"), 10, "\"width\": 8");
    mixed.replace(mixed.find("\"height\": 4"), 11, "\"height\": 8");
    std::string outside = good;
    // Only the opening quote is replaced, which puts "../" in front of face 0's file name.
    outside.replace(outside.find("\"tavix_data_"), 1, "\"../");
    std::string shortFile = good;
    // Face 1 now points at 10 bytes where 4x4 needs 64.
    shortFile.replace(shortFile.find("good_nx.rgba"), 12, "short.rgba");
    std::string nonSquare = good;
    nonSquare.replace(nonSquare.find("\"height\": 4"), 11, "\"height\": 2");
    // The cut falls before the sixth entry and takes the closing bracket with it, so the bracket
    // is added again.
    std::string five = good.substr(0, good.rfind(", {")) + "]";
    // Messages are matched as substrings. Two of them stop just after a quote or "../", because
    // the rest is a path made at run time.
    const Case cases[] = {
        {"five faces", five, "objects[0].faces: expected six faces (+X, -X, +Y, -Y, +Z, -Z)"},
        {"faces of two sizes", mixed, "objects[0].faces[1]: the faces differ in size (8 and 4)"},
        {"path outside the folder", outside, "objects[0].faces[0]: \"../"},
        {"file short of the pixels", shortFile, "objects[0].faces[1]: \""},
        {"face not square", nonSquare, "objects[0].faces[0]: a face must be square"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string description = TempPath("badcube.json");
        WriteWholeFile(description, R"({"objects": [{"class": "Cubemap", "faces": )" + c.faces + "}]}");
        const ToolRun build = RunTool("build " + description + " " + TempPath("badcube.assets"));
        EXPECT_EQ(build.exitStatus, 1);
        EXPECT_NE(build.err.find(c.message), std::string::npos) << build.err;
    }

    // Faces belong to cubemaps only.
    const std::string description = TempPath("notcube.json");
    // The faces are the valid set, so the class is the one thing left to refuse.
    WriteWholeFile(description, R"({"objects": [{"class": "Texture2D", "faces": )" + good + "}]}");
    const ToolRun build = RunTool("build " + description + " " + TempPath("notcube.assets"));
    EXPECT_EQ(build.exitStatus, 1);
    EXPECT_NE(build.err.find("objects[0]: \"faces\" is for Cubemap objects only"), std::string::npos) << build.err;
}

TEST(DataToolTextureKinds, AVolumeItsSizesDoNotExplainFailsTheBuild)
{
    const std::string description = TempPath("volume.json");
    const std::string built = TempPath("volume.assets");
    // dataSize is what the description claims, bytes is how many values it lists. The closing
    // bracket is written with the last value, so bytes must be at least 1.
    auto volume = [](int dataSize, int bytes) {
        std::string blob = "[";
        for (int i = 0; i < bytes; ++i)
            blob += std::to_string(i) + (i + 1 < bytes ? "," : "]");
        return R"({"objects": [{"class": "Texture3D", "fields": {"m_Name": "Fog", "m_Width": 2, "m_Height": 2,
                  "m_Depth": 2, "m_Format": 1, "m_DataSize": )" +
               std::to_string(dataSize) + R"(, "image data": )" + blob + "}}]}";
    };
    // The sizes give 2 * 2 * 2 = 8 voxels, and 8 bytes are both claimed and listed. This build
    // must pass, so that the next failure can be put down to the byte count.
    WriteWholeFile(description, volume(8, 8));
    ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"m_Depth\": 2"), std::string::npos) << dump.out;

    // The claim stays at 8 while the list shrinks to 6. The output path still holds the first
    // build's file, so the failure is judged by exit status and messages, not by a missing file.
    WriteWholeFile(description, volume(8, 6));
    build = RunTool("build " + description + " " + built);
    EXPECT_EQ(build.exitStatus, 1);
    // The engine's line knows the texture by its m_Name; the tool's line adds the position in
    // "objects".
    EXPECT_NE(build.err.find("Texture3D 'Fog' keeps no voxels"), std::string::npos) << build.err;
    EXPECT_NE(build.err.find("objects[0]: texture 'Fog' refused"), std::string::npos) << build.err;
}
