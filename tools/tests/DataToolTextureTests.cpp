// Tests of 2D textures through tavix-data: pixels from a description go to the resource file beside the asset
// file, the dump names that part of it, a dump builds the same bytes again, and sizes the engine would refuse fail
// the build with the engine's line.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "serialize/JSONValue.h"

namespace
{
// A 2x2 RGBA32 texture and a 4x4 RGB565 one, pixel bytes 1, 2, 3, ...
std::string TextureDescription(int completeImageSize)
{
    // 2 * 2 pixels of 4 bytes make 16 values, so 16 is the completeImageSize that agrees with
    // them; another argument makes the first texture contradict its own pixels.
    std::string pixels16 = "[";
    for (int i = 1; i <= 16; ++i)
        pixels16 += std::to_string(i) + (i < 16 ? "," : "]");
    // 4 * 4 pixels of 2 bytes make 32 values, 101 to 132. They share none with the first image's 1
    // to 16, so swapped or overlapping images would show in the resource file.
    std::string pixels32 = "[";
    for (int i = 1; i <= 32; ++i)
        pixels32 += std::to_string(i + 100) + (i < 32 ? "," : "]");
    return R"({"objects": [
      {"class": "Texture2D", "fields": {"m_Name": "Small", "m_Width": 2, "m_Height": 2, "m_CompleteImageSize": )" +
           std::to_string(completeImageSize) + R"(,
        "m_TextureFormat": 4, "m_ImageCount": 1, "m_TextureDimension": 2, "image data": {"bytes": )" +
           pixels16 + R"(}}},
      {"class": "Texture2D", "fields": {"m_Name": "Sixteen", "m_Width": 4, "m_Height": 4, "m_CompleteImageSize": 32,
        "m_TextureFormat": 7, "m_IsReadable": false, "m_ImageCount": 1,
        "m_TextureSettings": {"m_FilterMode": 0, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1},
        "image data": {"bytes": )" +
           pixels32 + R"(}}}]})";
}

int64_t Integer(const JSONValue* value)
{
    // The default survives when the dump lacks the field, and no test here expects -1.
    int64_t read = -1;
    if (value != nullptr)
        value->GetInteger(read);
    return read;
}
} // namespace

TEST(DataToolTexture, PixelsGoToTheResourceFileAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("textures.json");
    const std::string built = TempPath("textures.assets");
    WriteWholeFile(description, TextureDescription(16));
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    // Both images lie in the resource file, each at a multiple of 16.
    const std::string resource = ReadWholeFile(built + ".resS");
    // 16 + 32 bytes: the first image ends on a multiple of 16, so the second follows without
    // padding.
    ASSERT_EQ(resource.size(), 48u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<uint8_t>(resource[size_t(i)]), i + 1);
    // The cast to uint8_t matters here: values from 128 to 132 would read as negative where char
    // is signed.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(static_cast<uint8_t>(resource[size_t(16 + i)]), i + 101);

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue& objects = *document.Find("objects");
    // The count is asserted before objects[1] is used.
    ASSERT_EQ(objects.Size(), 2u);
    const JSONValue& second = *objects[1].Find("fields");
    EXPECT_EQ(Integer(second.Find("m_TextureFormat")), 7);
    EXPECT_EQ(Integer(second.Find("m_CompleteImageSize")), 32);
    // The description listed the bytes inline, but the dump gives a file, an offset and a size
    // instead. Offset 16 is where the second image was found above.
    const JSONValue* image = second.Find("image data");
    ASSERT_NE(image, nullptr);
    // The dump must name the resource file without its folder. If the path had no slash, npos + 1
    // would wrap to 0 and the whole path would be compared.
    const size_t slash = built.rfind('/');
    EXPECT_EQ(image->Find("file")->GetText(), built.substr(slash + 1) + ".resS");
    EXPECT_EQ(Integer(image->Find("offset")), 16);
    EXPECT_EQ(Integer(image->Find("size")), 32);

    // The dump, beside the resource file it names, builds the same files again.
    const std::string redescribed = TempPath("textures-dump.json");
    // The new name keeps the first build's resource file intact, since the rebuild reads its
    // pixels from there. Equal asset files also mean that their bytes may not depend on the name
    // they are built under.
    const std::string rebuilt = TempPath("textures-rebuilt.assets");
    WriteWholeFile(redescribed, dump.out);
    const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
    EXPECT_EQ(ReadWholeFile(rebuilt + ".resS"), resource);
}

TEST(DataToolTexture, SizesThatDisagreeWithThePixelsFailTheBuild)
{
    const std::string description = TempPath("bad-textures.json");
    // The first texture claims 12 bytes while its sizes and its pixel list both give 16. The
    // second texture stays valid, so the refusal must name objects[0].
    WriteWholeFile(description, TextureDescription(12));
    const ToolRun build = RunTool("build " + description + " " + TempPath("bad-textures.assets"));
    EXPECT_NE(build.exitStatus, 0);
    EXPECT_NE(build.err.find("Texture 'Small' keeps no pixels: image size does not match width, height and format"),
              std::string::npos)
        << build.err;
    EXPECT_NE(build.err.find("objects[0]: texture 'Small' refused"), std::string::npos) << build.err;
}

namespace
{
// The soft spot's alpha at pixel (x, y) of a size x size picture, from its definition: (1 - t^2)^2 with t the
// pixel centre's distance from the picture's centre over (size / 2 - 1), 0 from t = 1 on.
int SoftSpotAlpha(int x, int y, int size)
{
    // For size 16 the radius is 7, so a pixel in column 0 lies 7.5 / 7 from the centre and is
    // already outside. The size must be above 2, or the radius is no longer positive.
    const double radius = size / 2.0 - 1.0;
    const double dx = (x + 0.5 - size / 2.0) / radius;
    const double dy = (y + 0.5 - size / 2.0) / radius;
    const double t2 = dx * dx + dy * dy;
    // Working with t squared avoids a square root. The cut at 1 is needed because the formula
    // rises again beyond it: the corner of a 16 x 16 picture has t2 of about 2.3 and would give
    // 428. Pixel (7, 7) has t2 of about 0.01 and gives 250.
    return t2 >= 1.0 ? 0 : static_cast<int>(std::lround((1.0 - t2) * (1.0 - t2) * 255.0));
}
} // namespace

TEST(DataToolTexture, GeneratedSoftSpotFillsTheTextureInItsOwnFormat)
{
    const std::string description = TempPath("soft.json");
    const std::string built = TempPath("soft.assets");
    // The textures name a generator, a size and a format, but no width, height or byte count; the
    // build has to fill those in.
    WriteWholeFile(description, R"({"objects": [
      {"class": "Texture2D", "image": {"generated": "soft spot", "size": 16},
       "fields": {"m_Name": "Soft", "m_TextureFormat": 1}},
      {"class": "Texture2D", "image": {"generated": "soft spot", "size": 8},
       "fields": {"m_Name": "SoftColour", "m_TextureFormat": 4}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;

    // Alpha8 16 x 16 first (256 bytes, then padded to 16), RGBA32 8 x 8 after it: white with the spot's alpha.
    const std::string resource = ReadWholeFile(built + ".resS");
    // 16 * 16 * 1 and 8 * 8 * 4 both come to 256, and 256 is a multiple of 16, so the second image
    // starts right there.
    ASSERT_EQ(resource.size(), 256u + 256u);
    int centre = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int alpha = static_cast<uint8_t>(resource[size_t(y * 16 + x)]);
            EXPECT_EQ(alpha, SoftSpotAlpha(x, y, 16)) << x << "," << y;
            // The peak and the rim are also checked against plain numbers, so these two checks do
            // not lean on SoftSpotAlpha. By the formula the peak is 250, above the 240 asked for
            // below.
            centre = std::max(centre, alpha);
            if (x == 0 || y == 0 || x == 15 || y == 15)
            {
                EXPECT_EQ(alpha, 0) << "rim " << x << "," << y;
            }
        }
    EXPECT_GE(centre, 240);
    for (int i = 0; i < 64; ++i)
    {
        // Pixels run row by row, so i = 27 is pixel (3, 3): its four bytes start at 256 + 108 =
        // 364 and its alpha, at 367, must be 227.
        const size_t at = 256 + size_t(i) * 4;
        EXPECT_EQ(static_cast<uint8_t>(resource[at]), 255);
        EXPECT_EQ(static_cast<uint8_t>(resource[at + 2]), 255);
        EXPECT_EQ(static_cast<uint8_t>(resource[at + 3]), SoftSpotAlpha(i % 8, i / 8, 8)) << i;
    }

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue& fields = *(*document.Find("objects"))[0].Find("fields");
    // The description gave none of these as fields: both sides come from the generator's "size",
    // and 256 is 16 * 16 at one byte a pixel.
    EXPECT_EQ(Integer(fields.Find("m_Width")), 16);
    EXPECT_EQ(Integer(fields.Find("m_Height")), 16);
    EXPECT_EQ(Integer(fields.Find("m_CompleteImageSize")), 256);
}

TEST(DataToolTexture, GeneratedImagesOutsideWhatTheToolMakesFailTheBuild)
{
    // Size 3 sits just below the lower limit and 16.5 lies inside the range but is not whole, so
    // both get the range message. A missing size is reported as a wrong shape of "image" instead.
    // The last two cases ask for a valid picture and are refused for the texture format and for
    // the class.
    const struct
    {
        const char* object;
        const char* message;
    } cases[] = {
        {R"({"class": "Texture2D", "image": {"generated": "hard spot", "size": 16}})",
         R"(objects[0]: "image": unknown generator "hard spot" (known: "soft spot"))"},
        {R"({"class": "Texture2D", "image": {"generated": "soft spot", "size": 3}})",
         R"(objects[0]: "image": size must be a whole number from 4 to 4096)"},
        {R"({"class": "Texture2D", "image": {"generated": "soft spot", "size": 16.5}})",
         R"(objects[0]: "image": size must be a whole number from 4 to 4096)"},
        {R"({"class": "Texture2D", "image": {"generated": "soft spot"}})",
         R"(objects[0]: "image" must be a path or {"generated": NAME, "size": N})"},
        {R"({"class": "Texture2D", "image": {"generated": "soft spot", "size": 16}, "fields": {"m_TextureFormat": 30}})",
         R"(objects[0]: image "soft spot": texture format 30 (PVRTC) is compressed; an image is stored in an uncompressed format)"},
        {R"({"class": "Material", "image": {"generated": "soft spot", "size": 16}})",
         R"(objects[0]: "image" belongs on a Texture2D)"},
    };
    const std::string description = TempPath("bad-generated.json");
    const std::string built = TempPath("bad-generated.assets");
    for (const auto& c : cases)
    {
        // The cases share one description path, so the object's own text is what tells them apart
        // when a check fails.
        SCOPED_TRACE(c.object);
        WriteWholeFile(description, std::string(R"({"objects": [)") + c.object + "]}");
        const ToolRun build = RunTool("build " + description + " " + built);
        EXPECT_EQ(build.exitStatus, 1);
        // The whole error output is compared, not a part of it: one line with the tool's name, the
        // description's path and the message. Extra output or changed wording fails the case.
        EXPECT_EQ(build.err, "tavix-data: " + description + ": " + c.message + "\n");
    }
}
