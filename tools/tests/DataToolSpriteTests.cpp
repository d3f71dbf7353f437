// Tests of images and sprites through tavix-data: a PNG becomes a texture's pixels in its own format, a sprite gets
// its quad and UV transform, a dump builds the same bytes again, and images or geometry the engine cannot take
// fail the build naming them.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "serialize/JSONValue.h"

namespace
{
// Tests only read from this folder; the tool is given copies, or descriptions that name them.
const std::string kImages = std::string(TAVIX_TOOLS_TEST_DATA) + "/images";

// A folder of its own with copies of the test images, and the description written into it.
std::string WriteDescription(const std::string& name, const std::string& text)
{
    // The folder is the same on every call, so a description written under a name used before
    // replaces the earlier one, and create_directories accepts a folder that already exists.
    const std::string folder = TempPath("images");
    std::filesystem::create_directories(folder);
    // The tool takes an image only from inside the description's folder, so the copies have to lie
    // beside the description.
    for (const char* image : {"three-by-two.png", "not-an-image.png"})
        WriteWholeFile(folder + "/" + image, ReadWholeFile(kImages + "/" + image));
    const std::string path = folder + "/" + name;
    WriteWholeFile(path, text);
    return path;
}

// Gives no m_Width or m_Height, so the tool has to take the size from the image. The tests find
// the texture at objects[0] and the sprite at objects[1], so this order must stay.
std::string SheetAndSprite(int format, bool mips)
{
    return R"({"objects": [
      {"id": "sheet", "class": "Texture2D", "image": "three-by-two.png",
       "fields": {"m_Name": "Sheet", "m_TextureFormat": )" +
           std::to_string(format) + R"(, "m_MipMap": )" + (mips ? "true" : "false") + R"(}},
      {"class": "Sprite", "fields": {"m_Name": "Corner", "m_Rect": {"x": 1, "y": 0, "width": 2, "height": 2},
       "m_Offset": {"x": 0.5, "y": -1}, "m_PixelsToUnits": 4, "m_RD": {"texture": "@sheet"}}}]})";
}

// Stops with null at the first name that is missing, and gives the root itself for an empty list.
// Number accepts the null, so the two can be chained without a check between them.
const JSONValue* Path(const JSONValue& root, std::initializer_list<const char*> names)
{
    const JSONValue* at = &root;
    for (const char* name : names)
        if (at == nullptr || (at = at->Find(name)) == nullptr)
            return nullptr;
    return at;
}

double Number(const JSONValue* value)
{
    // No expectation here uses this start value, so a missing member shows up as a failed
    // comparison instead of a null dereference.
    double read = -1e9;
    if (value != nullptr)
        value->GetDouble(read);
    return read;
}
} // namespace

TEST(DataToolSprite, PNGPixelsAreStoredInTheTexturesFormat)
{
    // three-by-two.png, top row first: red, green, blue / white, clear black, (16, 32, 64, 128).
    struct Case
    {
        int format;
        bool mips;
        std::vector<uint8_t> level0;  // texture row 0 (the picture's bottom row) first
        size_t totalBytes;
    };
    // Sizes are width * height * bytes per pixel: 3 * 2 * 4 = 24 for format 4, 3 * 2 * 2 = 12 for
    // format 7, and 24 + 4 = 28 with the 1x1 level added. In RGB565 the pixel (16, 32, 64) becomes
    // 2, 8, 8 after losing its low 3, 2 and 3 bits, and 2 << 11 | 8 << 5 | 8 is 0x1108, stored low
    // byte first as 08 11; its alpha is dropped.
    const Case cases[] = {
        {4, false, {255, 255, 255, 255, 0, 0, 0, 0, 16, 32, 64, 128, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255},
         24},
        // RGB565, little-endian words: 0xFFFF, 0x0000, 0x1108 / 0xF800, 0x07E0, 0x001F.
        {7, false, {0xFF, 0xFF, 0x00, 0x00, 0x08, 0x11, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, 12},
        // With mips: 3x2, 1x1 and nothing more.
        {4, true, {255, 255, 255, 255, 0, 0, 0, 0, 16, 32, 64, 128, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255},
         28},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.mips ? " with mips" : ""));
        const std::string description = WriteDescription("sheet.json",
                                                         SheetAndSprite(c.format, c.mips));
        const std::string built = TempPath("sheet.assets");
        const ToolRun build = RunTool("build " + description + " " + built);
        ASSERT_EQ(build.exitStatus, 0) << build.err;
        EXPECT_EQ(build.err, "");
        const std::string resource = ReadWholeFile(built + ".resS");
        // Has to stop the test on a mismatch, because the next line reads level0.size() bytes from
        // the resource. Only the first level is compared byte by byte; the 1x1 mip is covered by
        // the total size alone.
        ASSERT_EQ(resource.size(), c.totalBytes);
        EXPECT_EQ(std::vector<uint8_t>(resource.begin(), resource.begin() + c.level0.size()), c.level0);

        const ToolRun dump = RunTool("dump " + built);
        ASSERT_EQ(dump.exitStatus, 0) << dump.err;
        JSONValue document;
        std::string error;
        ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
        const JSONValue& texture = (*document.Find("objects"))[0];
        EXPECT_EQ(Number(Path(texture, {"fields", "m_Width"})), 3);
        EXPECT_EQ(Number(Path(texture, {"fields", "m_Height"})), 2);
        EXPECT_EQ(Number(Path(texture, {"fields", "m_TextureFormat"})), c.format);
        EXPECT_EQ(Number(Path(texture, {"fields", "m_CompleteImageSize"})), double(c.totalBytes));
    }
}

TEST(DataToolSprite, SpriteGetsItsQuadAndTheDumpBuildsTheSameBytes)
{
    const std::string description = WriteDescription("sprite.json",
                                                     SheetAndSprite(4, false));
    const std::string built = TempPath("sprite.assets");
    const ToolRun build = RunTool("build " + description + " " + built);
    // From here on the dump can draw only on the built files, not on the description they came
    // from.
    std::remove(description.c_str());
    ASSERT_EQ(build.exitStatus, 0) << build.err;

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue& sprite = (*document.Find("objects"))[1];
    const JSONValue* rd = Path(sprite, {"fields", "m_RD"});
    ASSERT_NE(rd, nullptr);
    // Rect (1, 0, 2, 2), pivot 0.5 right of and 1 below its centre: pixel (2.5, 0); 4 pixels a unit.
    const JSONValue& vertices = *rd->Find("vertices");
    ASSERT_EQ(vertices.Size(), 4u);
    // Each corner is (pixel - pivot) / 4: the left edge is (1 - 2.5) / 4 = -0.375, the right (3 -
    // 2.5) / 4 = 0.125, the top (2 - 0) / 4 = 0.5. The order is top left, top right, bottom left,
    // bottom right. All values are exact in binary, so they are compared without a tolerance.
    const double expected[4][2] = {{-0.375, 0.5}, {0.125, 0.5}, {-0.375, 0.0}, {0.125, 0.0}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Number(Path(vertices[i], {"pos", "x"})), expected[i][0]) << i;
        EXPECT_EQ(Number(Path(vertices[i], {"pos", "y"})), expected[i][1]) << i;
        EXPECT_EQ(Number(Path(vertices[i], {"pos", "z"})), 0.0) << i;
    }
    const JSONValue& indices = *rd->Find("indices");
    ASSERT_EQ(indices.Size(), 6u);
    // Two triangles share the edge between vertices 1 and 2, and both run clockwise with y up;
    // another order could flip one of them.
    const int expectedIndices[6] = {0, 1, 2, 2, 1, 3};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Number(&indices[i]), expectedIndices[i]) << i;
    EXPECT_EQ(Number(rd->Find("settingsRaw")), 128);
    // The transform leads from a vertex back to its texture pixel, x and z being the scale and y
    // and w the pivot: -0.375 * 4 + 2.5 = 1, the left edge of the rectangle.
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "x"})), 4);
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "y"})), 2.5);
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "z"})), 4);
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "w"})), 0);
    EXPECT_EQ(Number(Path(*rd, {"textureRect", "x"})), 1);
    EXPECT_EQ(Number(Path(*rd, {"textureRect", "width"})), 2);

    // The dump, beside the resource file it names, builds the same files again.
    const std::string redescribed = TempPath("sprite-dump.json");
    // A name of its own keeps the rebuild from overwriting the resource file it reads its pixels
    // from, and from being compared with itself.
    const std::string rebuilt = TempPath("sprite-rebuilt.assets");
    WriteWholeFile(redescribed, dump.out);
    const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
    EXPECT_EQ(ReadWholeFile(rebuilt + ".resS"), ReadWholeFile(built + ".resS"));
}

TEST(DataToolSprite, ImagesAndGeometryTheEngineCannotTakeFailTheBuild)
{
    struct Case
    {
        const char* name;
        // The text of one object without the list around it; the loop adds that, which is why
        // every expected message speaks of objects[0].
        std::string objects;
        std::string error;
    };
    // A decodable image just outside the description's folder.
    const std::string outside = TempPath("outside.png");
    WriteWholeFile(outside, ReadWholeFile(kImages + "/three-by-two.png"));
    // Takes the last component of the real path, so the name holds whatever TempPath puts in front
    // of it. The file exists and decodes, which leaves its place as the reason for the refusal.
    const std::string outsideName = "../" + outside.substr(outside.rfind('/') + 1);
    const Case cases[] = {
        {"undecodable image", R"({"class": "Texture2D", "image": "not-an-image.png"})",
         R"(objects[0]: image "not-an-image.png" is neither a PNG nor a JPEG the engine decodes)"},
        {"compressed format", R"({"class": "Texture2D", "image": "three-by-two.png", "fields": {"m_TextureFormat": 12}})",
         R"(objects[0]: image "three-by-two.png": texture format 12 (DXT) is compressed; an image is stored in an uncompressed format)"},
        {"image outside the folder", R"({"class": "Texture2D", "image": ")" + outsideName + R"("})",
         "objects[0]: image \"" + outsideName + "\" is not a file inside the description's folder"},
        {"absolute image path", R"({"class": "Texture2D", "image": "/etc/hostname"})",
         R"(objects[0]: image "/etc/hostname" is not a file inside the description's folder)"},
        {"missing image", R"({"class": "Texture2D", "image": "nothing-here.png"})",
         R"(objects[0]: image "nothing-here.png" is not a file inside the description's folder)"},
        {"image on another class", R"({"class": "Sprite", "image": "three-by-two.png"})",
         R"(objects[0]: "image" belongs on a Texture2D)"},
        {"sprite index past its vertices",
         R"({"class": "Sprite", "fields": {"m_Name": "Bad", "m_RD": {"vertices": [{"pos": {"x": 0, "y": 0, "z": 0}}],
            "indices": [0, 0, 1]}}})",
         "objects[0]: sprite 'Bad' refused"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string description = WriteDescription("bad.json",
                                                         R"({"objects": [)" + c.objects + "]}");
        const ToolRun build = RunTool("build " + description + " " + TempPath("bad.assets"));
        EXPECT_EQ(build.exitStatus, 1);
        EXPECT_NE(build.err.find(c.error), std::string::npos) << build.err;
    }
}
