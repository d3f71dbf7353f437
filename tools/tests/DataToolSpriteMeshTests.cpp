// Tests of tight sprite meshes through tavix-data: a sprite described with "mesh": "tight" is stored with the
// triangles of its alpha outline and the UV transform that maps them onto its texture; malformed or misplaced
// "mesh" members fail the build naming the object.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "serialize/JSONValue.h"

namespace
{
// An 8x8 RGBA32 texture, solid (alpha 255) in an L of 20 pixels (columns 1..2 of rows 1..6, rows 1..2 of columns
// 1..6), transparent elsewhere; or, for a texture whose pixels the engine cannot read back, 8x8 in DXT1, which it
// does not decode.
std::string TightSpriteDescription(const std::string& mesh, bool compressed)
{
    std::string bytes = "[";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool solid = (x >= 1 && x < 3 && y >= 1 && y < 7) || (y >= 1 && y < 3 && x >= 1 && x < 7);
            bytes += std::string(y + x == 0 ? "" : ",") + "9,9,9," + (solid ? "255" : "0");
        }
    bytes += "]";
    std::string zeros = "[0";
    for (int i = 1; i < 32; ++i)
        zeros += ",0";
    zeros += "]";
    const std::string texture =
        compressed ? R"("m_CompleteImageSize": 32, "m_TextureFormat": 10, "image data": {"bytes": )" + zeros + "}"
                   : R"("m_CompleteImageSize": 256, "m_TextureFormat": 4, "image data": {"bytes": )" + bytes + "}";
    return R"({"objects": [
      {"id": "sheet", "class": "Texture2D", "fields": {"m_Name": "Sheet", "m_Width": 8, "m_Height": 8,
        "m_ImageCount": 1, "m_TextureDimension": 2, )" +
           texture + R"(}},
      {"class": "Sprite", "mesh": )" +
           mesh + R"(, "fields": {"m_Name": "Corner", "m_Rect": {"x": 0, "y": 0, "width": 8, "height": 8},
        "m_PixelsToUnits": 2, "m_RD": {"texture": "@sheet"}}}]})";
}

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
    double read = -1e9;
    if (value != nullptr)
        value->GetDouble(read);
    return read;
}

} // namespace

TEST(DataToolSpriteMesh, TightSpriteGetsTheTrianglesOfItsOutline)
{
    const std::string description = TempPath("tight.json");
    const std::string built = TempPath("tight.assets");
    WriteWholeFile(description, TightSpriteDescription(R"({"kind": "tight", "threshold": 10, "detail": 1})", false));
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue* rd = Path((*document.Find("objects"))[1], {"fields", "m_RD"});
    ASSERT_NE(rd, nullptr);
    const JSONValue& vertices = *rd->Find("vertices");
    const JSONValue& indices = *rd->Find("indices");
    // The L's outline, not the rectangle's quad.
    ASSERT_GE(vertices.Size(), 6u);
    ASSERT_EQ(indices.Size() % 3, 0u);
    ASSERT_GE(indices.Size(), 12u);
    EXPECT_EQ(Number(rd->Find("settingsRaw")), 128);
    // Pivot at the rectangle's centre, pixel (4, 4); 2 pixels a unit.
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "x"})), 2);
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "y"})), 4);
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "z"})), 2);
    EXPECT_EQ(Number(Path(*rd, {"uvTransform", "w"})), 4);

    // Triangle areas in pixels: at least the L's 20 pixels, and the transparent 4x4 corner right of and above the L
    // stays out of the mesh but for the outline's margin (extrusion and smoothing), so well under the quad's 64.
    std::vector<double> xs, ys;
    for (size_t v = 0; v < vertices.Size(); ++v)
    {
        xs.push_back(Number(Path(vertices[v], {"pos", "x"})) * 2 + 4);
        ys.push_back(Number(Path(vertices[v], {"pos", "y"})) * 2 + 4);
        EXPECT_EQ(Number(Path(vertices[v], {"pos", "z"})), 0.0);
    }
    double area = 0.0;
    for (size_t t = 0; t < indices.Size(); t += 3)
    {
        const size_t a = size_t(Number(&indices[t])), b = size_t(Number(&indices[t + 1])),
                     c = size_t(Number(&indices[t + 2]));
        ASSERT_LT(std::max({a, b, c}), xs.size());
        area += std::fabs((xs[b] - xs[a]) * (ys[c] - ys[a]) - (ys[b] - ys[a]) * (xs[c] - xs[a])) * 0.5;
    }
    EXPECT_GE(area, 20.0);
    EXPECT_LE(area, 56.0);
    const double rectX = Number(Path(*rd, {"textureRect", "x"}));
    const double rectWidth = Number(Path(*rd, {"textureRect", "width"}));
    EXPECT_GE(rectX, 0.0);
    EXPECT_LE(rectX + rectWidth, 8.0);
    EXPECT_EQ(Number(Path(*rd, {"textureRectOffset", "x"})), rectX);
}

TEST(DataToolSpriteMesh, MalformedOrMisplacedMeshFailsTheBuild)
{
    struct Case
    {
        const char* name;
        std::string description;
        std::string error;
    };
    const Case cases[] = {
        {"mesh on a texture", R"({"objects": [{"class": "Texture2D", "mesh": "tight"}]})",
         R"(objects[0]: "mesh" belongs on a Sprite)"},
        {"unknown mesh kind", R"({"objects": [{"class": "Sprite", "mesh": "quad"}]})",
         R"(objects[0]: "mesh" must be "tight" or {"kind": "tight", ...})"},
        {"threshold out of range", R"({"objects": [{"class": "Sprite", "mesh": {"kind": "tight", "threshold": 256}}]})",
         R"(objects[0]: "mesh" threshold must be an integer from 0 to 255)"},
        {"negative extrude", R"({"objects": [{}, {"class": "Sprite", "mesh": {"kind": "tight", "extrude": -1}}]})",
         R"(objects[1]: "mesh" extrude must be an integer from 0 to 32)"},
        {"detail above 1", R"({"objects": [{"class": "Sprite", "mesh": {"kind": "tight", "detail": 1.5}}]})",
         R"(objects[0]: "mesh" detail must be a number up to 1)"},
        {"unknown setting", R"({"objects": [{"class": "Sprite", "mesh": {"kind": "tight", "holes": 1}}]})",
         R"(objects[0]: "mesh" has no setting "holes")"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string description = TempPath("bad-mesh.json");
        WriteWholeFile(description, c.description);
        const ToolRun build = RunTool("build " + description + " " + TempPath("bad-mesh.assets"));
        EXPECT_EQ(build.exitStatus, 1);
        EXPECT_NE(build.err.find(c.error), std::string::npos) << build.err;
    }
}

TEST(DataToolSpriteMesh, TightSpriteOfATextureWithoutReadablePixelsFailsTheBuild)
{
    const std::string description = TempPath("tight-unreadable.json");
    WriteWholeFile(description, TightSpriteDescription(R"("tight")", true));
    const ToolRun build = RunTool("build " + description + " " + TempPath("tight-unreadable.assets"));
    EXPECT_EQ(build.exitStatus, 1);
    EXPECT_NE(build.err.find("Sprite outline generation failed - could not read texture pixel data. Did you forget "
                             "to make the texture readable?"),
              std::string::npos)
        << build.err;
    EXPECT_NE(build.err.find("objects[1]: sprite 'Corner' gets no tight mesh: its texture has no readable pixels"),
              std::string::npos)
        << build.err;
}
