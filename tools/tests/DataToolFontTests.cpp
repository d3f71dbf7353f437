// Tests of fonts through tavix-data: a static font's glyph table over a glyph sheet from a PNG, a dynamic font
// filled from a DejaVu file beside the description (bytes, family, ascent and line spacing from the face's metrics),
// the dump building the same bytes again, and the refusals naming the font.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <string>

#include "serialize/JSONValue.h"

namespace
{
namespace fs = std::filesystem;

// A folder holding the glyph sheet and DejaVu Sans beside the description.
std::string FontFolder(const std::string& name)
{
    const std::string folder = TempPath(name);
    // Starts from an empty folder, so a built file left by an earlier run cannot affect a test.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(std::string(TAVIX_FONT_FIXTURE_DIR) + "/glyphs.png", folder + "/glyphs.png");
    // The font has to be copied in because the tool accepts only files inside the description's
    // folder, as the refusals below show.
    fs::copy_file(std::string(TAVIX_DEJAVU_DIR) + "/DejaVuSans.ttf", folder + "/DejaVuSans.ttf");
    return folder;
}

// A static font over a glyph sheet, and a dynamic one whose file and texture (a JSON value) are given.
std::string FontsDescription(const std::string& fontFile, const std::string& dynamicTexture)
{
    // The file name is placed between quotes, but the texture is inserted as raw JSON, so a caller
    // passes its own quotes for a reference or a bare null. The fonts stand at indices 1 and 3,
    // which the tests rely on. Glyph index 4294967295 is the largest unsigned 32-bit value and
    // would show as -1 if it were treated as signed.
    return R"({"objects": [
      {"id": "sheet", "class": "Texture2D", "pathID": 1, "image": "glyphs.png",
       "fields": {"m_Name": "Sheet", "m_TextureFormat": 1, "m_MipMap": false}},
      {"id": "pixel", "class": "Font", "pathID": 2,
       "fields": {"m_Name": "Pixel", "m_ConvertCase": 1, "m_FontSize": 8, "m_LineSpacing": 9, "m_Texture": "@sheet",
                  "m_CharacterRects": [
                    {"index": 65, "uv": {"x": 0, "y": 0, "width": 0.5, "height": 1},
                     "vert": {"x": 0, "y": 0, "width": 8, "height": -8}, "width": 9, "flipped": false},
                    {"index": 4294967295, "uv": {"x": 0.5, "y": 0, "width": 0.5, "height": 1},
                     "vert": {"x": 1, "y": 0, "width": 4, "height": -8}, "width": 5, "flipped": true}],
                  "m_KerningValues": [{"first": {"first": 65, "second": 66}, "second": -1.5}]}},
      {"id": "bodyTexture", "class": "Texture2D", "pathID": 3,
       "fields": {"m_Name": "Body Texture", "m_Width": 256, "m_Height": 256, "m_TextureFormat": 1}},
      {"id": "body", "class": "Font", "pathID": 4, "fontFile": ")" +
           fontFile + R"(",
       "fields": {"m_Name": "Body", "m_FontSize": 24, "m_Texture": )" +
           dynamicTexture + R"(, "m_FallbackFonts": ["@pixel"]}}]})";
}

double Number(const JSONValue* value)
{
    // Stands for a missing value; no number expected in these tests equals it.
    double read = -1;
    if (value != nullptr)
        value->GetDouble(read);
    return read;
}

// The zeros remain when the face could not be read, and the test checks unitsPerEm before dividing
// by it.
struct FaceMetrics
{
    double ascender = 0;
    double height = 0;
    double unitsPerEm = 0;
    std::string family;
};

// The face's own header values, read with FreeType directly.
FaceMetrics ReadFaceMetrics(const std::string& path)
{
    FaceMetrics metrics;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Nothing has been created at this point, so there is nothing to release.
    if (FT_Init_FreeType(&library) != 0)
        return metrics;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0)
    {
        // The explicit conversions are needed because braces do not allow integer variables to
        // narrow to double. The family name is copied into a string here, before the face that
        // owns its characters is released.
        metrics = {double(face->ascender), double(face->height), double(face->units_per_EM), face->family_name};
        FT_Done_Face(face);
    }
    // Released after the face, which belongs to the library.
    FT_Done_FreeType(library);
    return metrics;
}
} // namespace

// Builds both kinds of font from one description and checks the dump: the static font must return
// what was described, the dynamic one what was taken from its file. Building the dump again must
// then give the same bytes.
TEST(DataToolFont, StaticAndDynamicFontsBuildDumpAndRebuildTheSameBytes)
{
    const std::string folder = FontFolder("fonts");
    WriteWholeFile(folder + "/fonts.json", FontsDescription("DejaVuSans.ttf", "\"@bodyTexture\""));
    const ToolRun build = RunTool("build " + folder + "/fonts.json " + folder + "/fonts.assets");
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + folder + "/fonts.assets");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 4u);

    const JSONValue& pixel = *objects[1].Find("fields");
    EXPECT_EQ(objects[1].Find("class")->GetText(), "Font");
    const JSONValue& glyphs = *pixel.Find("m_CharacterRects");
    ASSERT_EQ(glyphs.Size(), 2u);
    EXPECT_EQ(Number(glyphs[0].Find("index")), 65);
    // A double holds this 32-bit value exactly, so plain equality works.
    EXPECT_EQ(Number(glyphs[1].Find("index")), 4294967295.0);
    EXPECT_EQ(Number(glyphs[1].Find("vert")->Find("x")), 1);
    EXPECT_EQ(glyphs[1].Find("flipped")->IsBool(), true);
    EXPECT_EQ(Number(pixel.Find("m_KerningValues")->operator[](0).Find("second")), -1.5);
    EXPECT_EQ(Number(pixel.Find("m_FontSize")), 8);

    const JSONValue& body = *objects[3].Find("fields");
    const FaceMetrics metrics = ReadFaceMetrics(folder + "/DejaVuSans.ttf");
    // Stops the test if FreeType could not read the face, before the divisions below.
    ASSERT_GT(metrics.unitsPerEm, 0);
    // The description gives no value for this font, so -2 is filled in by the build, whereas the
    // static font describes its own.
    EXPECT_EQ(Number(body.Find("m_ConvertCase")), -2);
    // The dump lists the font data with one element for each byte, so the element count equals the
    // file size.
    EXPECT_EQ(body.Find("m_FontData")->Size(), fs::file_size(folder + "/DejaVuSans.ttf"));
    EXPECT_EQ(body.Find("m_FontNames")->Size(), 1u);
    EXPECT_EQ((*body.Find("m_FontNames"))[0].GetText(), metrics.family);
    EXPECT_EQ(metrics.family, "DejaVu Sans");
    // Ascent and line spacing: the face's ascender and line height in font units, times size over units per em.
    EXPECT_FLOAT_EQ(float(Number(body.Find("m_Ascent"))), float(metrics.ascender * 24 / metrics.unitsPerEm));
    // The 24 is the m_FontSize from the description. For example, a height of 2304 in a face with
    // 2048 units per em would give 2304 * 24 / 2048 = 27. Both sides are cut to float so that the
    // comparison is made at that precision.
    EXPECT_FLOAT_EQ(float(Number(body.Find("m_LineSpacing"))), float(metrics.height * 24 / metrics.unitsPerEm));
    // No glyphs are stored for the dynamic font, unlike the two of the static one.
    EXPECT_EQ(body.Find("m_CharacterRects")->Size(), 0u);

    // The dump beside the resource file it names builds the same bytes again.
    WriteWholeFile(folder + "/dump.json", dump.out);
    // The dump has to lie in the same folder, since resource names are looked up beside the
    // description.
    const ToolRun rebuild = RunTool("build " + folder + "/dump.json " + folder + "/rebuilt.assets");
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    EXPECT_EQ(ReadWholeFile(folder + "/rebuilt.assets"), ReadWholeFile(folder + "/fonts.assets"));
    fs::remove_all(folder);
}

// Tries each bad font file or texture in the same description and expects exit status 1, a message
// naming the cause, and no built file. A last description puts the font file member on a texture.
TEST(DataToolFont, RefusalsNameTheFont)
{
    const std::string folder = FontFolder("bad-fonts");
    WriteWholeFile(folder + "/notafont.ttf", "this is no font at all");
    // A copy of a working font, so the only reason to refuse it is its place. It lies beside the
    // folder, where the relative path in the case below reaches it, and a copy from an earlier run
    // is overwritten.
    fs::copy_file(folder + "/DejaVuSans.ttf", TempPath("outside.ttf"), fs::copy_options::overwrite_existing);
    struct Case
    {
        const char* name;
        std::string fontFile;
        std::string texture;
        const char* message;
    } cases[] = {
        {"not a font", "notafont.ttf", "\"@bodyTexture\"",
         "objects[3] (Font 'Body', path ID 4): font file \"notafont.ttf\": FreeType cannot open it as a font"},
        {"missing", "none.ttf", "\"@bodyTexture\"",
         "objects[3] (Font 'Body', path ID 4): font file \"none.ttf\" is not a file inside the description's folder"},
        {"outside the folder", "../" + fs::path(TempPath("outside.ttf")).filename().string(), "\"@bodyTexture\"",
         "is not a file inside the description's folder"},
        {"no texture", "DejaVuSans.ttf", "null",
         "objects[3] (Font 'Body', path ID 4): a dynamic font's m_Texture must be a Texture2D of the description"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteWholeFile(folder + "/fonts.json", FontsDescription(c.fontFile, c.texture));
        // Removes any earlier output, so the check that no file exists speaks for this build
        // alone.
        std::remove((folder + "/fonts.assets").c_str());
        const ToolRun build = RunTool("build " + folder + "/fonts.json " + folder + "/fonts.assets");
        EXPECT_EQ(build.exitStatus, 1);
        EXPECT_NE(build.err.find(c.message), std::string::npos) << build.err;
        EXPECT_FALSE(fs::exists(folder + "/fonts.assets"));
    }
    // The member belongs on fonts only.
    WriteWholeFile(folder + "/wrong.json",
                   R"({"objects": [{"class": "Texture2D", "fontFile": "DejaVuSans.ttf", "fields": {}}]})");
    // The named font file does exist in the folder, so the refusal is about the object's class.
    // The object has no name or path ID, and the message identifies it by index alone.
    const ToolRun wrong = RunTool("build " + folder + "/wrong.json " + folder + "/wrong.assets");
    EXPECT_EQ(wrong.exitStatus, 1);
    EXPECT_NE(wrong.err.find("objects[0]: \"fontFile\" belongs on a Font"), std::string::npos) << wrong.err;
    fs::remove_all(folder);
    // This copy lies outside the folder and is not removed with it.
    std::remove(TempPath("outside.ttf").c_str());
}
