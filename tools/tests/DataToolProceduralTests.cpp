// Tests of procedural assets through tavix-data: a substance archive from a package file (its bytes in the resource
// file), a procedural texture baked through the kit in RGBA32 and PVRTC, dumps that build the same bytes,
// descriptions the tool refuses, and stored ranges past the resource file that the dump refuses.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"
#include "serialize/JSONValue.h"
#include "tools/tests/DataToolDump.h"

namespace ts = tavix::substance;

namespace
{
constexpr uint32_t kCheckerUID = 40;

// Two colour inputs (UIDs 1 and 2) and an 8 x 8 checker of 2 x 2 cells between them.
ts::Package CheckerPackage()
{
    ts::Package package;
    const float first[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    const float second[4] = {0.0f, 0.25f, 1.0f, 1.0f};
    for (uint32_t uid : {1u, 2u})
    {
        ts::PackageInput input;
        input.uid = uid;
        input.type = ts::kInputFloat4;
        memcpy(input.defaultValue, uid == 1 ? first : second, sizeof(first));
        package.inputs.push_back(input);
    }
    ts::PackageOutput checker;
    checker.uid = kCheckerUID;
    checker.width = 8;
    checker.height = 8;
    checker.generator = ts::kGeneratorChecker;
    checker.parameters[0].binding = 1;
    checker.parameters[1].binding = 2;
    checker.parameters[2].value[0] = 2.0f;
    package.outputs.push_back(checker);
    return package;
}

std::string Folder()
{
    const std::string folder = TempPath("procedural");
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> package = ts::WritePackage(CheckerPackage());
    WriteWholeFile(folder + "/checker.pkg", std::string(package.begin(), package.end()));
    WriteWholeFile(folder + "/junk.pkg", "TXSP not a package");
    return folder;
}

// The archive "Checker" and a texture baking output `output` in `format` with `mipmaps`.
std::string Description(const char* package, uint32_t output, int format, int mipmaps)
{
    return std::string(R"({"objects": [
        {"id": "arc", "class": "SubstanceArchive", "package": ")") + package + R"(", "fields": {"m_Name": "Checker"}},
        {"class": "ProceduralTexture", "bake": {"archive": "@arc"},
         "fields": {"m_Name": "CheckerTex", "m_SubstanceTextureUID": )" +
           std::to_string(uint64_t(output) << 32) + R"(, "Format": )" + std::to_string(format) +
           R"(, "m_Mipmaps": )" + std::to_string(mipmaps) + "}}]}";
}

const JSONValue& FieldsOf(const JSONValue& document, size_t index)
{
    return *(*document.Find("objects"))[index].Find("fields");
}

std::vector<uint8_t> BytesOf(const JSONValue& array)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < array.Size(); ++i)
    {
        int64_t value = 0;
        array[i].GetInteger(value);
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

// The archive and a texture baking its checker as RGBA32 with one level, built as NAME.assets in the folder.
std::string BuildChecker(const std::string& folder, const std::string& name)
{
    WriteWholeFile(folder + "/" + name + ".json", Description("checker.pkg", kCheckerUID, 1, 1));
    const std::string built = folder + "/" + name + ".assets";
    const ToolRun build = RunTool("build " + folder + "/" + name + ".json " + built);
    EXPECT_EQ(build.exitStatus, 0) << build.err;
    return built;
}

int64_t IntegerOf(const JSONValue& object, const char* key)
{
    int64_t value = -1;
    object.Find(key)->GetInteger(value);
    return value;
}
} // namespace

TEST(DataToolProcedural, ArchiveAndBakedRGBA32TextureBuildAndDumpToTheSameBytes)
{
    const std::string built = BuildChecker(Folder(), "rgba");
    ASSERT_FALSE(testing::Test::HasFailure());
    // The package lies in the resource file beside the asset file.
    const std::vector<uint8_t> package = ts::WritePackage(CheckerPackage());
    EXPECT_NE(ReadWholeFile(built + ".resS").find(std::string(package.begin(), package.end())), std::string::npos);

    JSONValue document;
    DumpBuiltFile(built, document, "procedural_rgba");
    EXPECT_EQ(BytesOf(*FieldsOf(document, 0).Find("m_PackageData")), package);
    const JSONValue& texture = FieldsOf(document, 1);
    const JSONValue& parameters = *texture.Find("m_BakedParameters");
    EXPECT_EQ(IntegerOf(parameters, "width"), 8);
    EXPECT_EQ(IntegerOf(parameters, "height"), 8);
    EXPECT_EQ(IntegerOf(parameters, "mipLevels"), 1);
    EXPECT_EQ(IntegerOf(parameters, "textureFormat"), 4);
    const std::vector<uint8_t> pixels = BytesOf(*texture.Find("m_BakedData"));
    ASSERT_EQ(pixels.size(), 8u * 8 * 4);
    // Cells of 4 x 4: (column / 4 + row / 4) even takes input 1 (255, 128, 0), odd input 2 (0, 64, 255).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool first = (x / 4 + y / 4) % 2 == 0;
            const uint8_t* p = &pixels[size_t(y * 8 + x) * 4];
            EXPECT_EQ(p[0], first ? 255 : 0);
            EXPECT_EQ(p[1], first ? 128 : 64);
            EXPECT_EQ(p[2], first ? 0 : 255);
            EXPECT_EQ(p[3], 255);
        }
    // The rebuilt file's resource file holds the same bytes too.
    EXPECT_EQ(ReadWholeFile(TempPath("procedural_rgba.assets") + ".resS"), ReadWholeFile(built + ".resS"));
}

// An archive's stored range read from a damaged file is checked against the resource file before the dump sets
// memory aside for its bytes: a range past the file is refused naming it, and the dump never holds the gigabytes a
// damaged size names.
TEST(DataToolProcedural, ARangePastTheResourceFileIsRefusedBeforeItsBytesAreAllocated)
{
    const std::string built = BuildChecker(Folder(), "range");
    ASSERT_FALSE(testing::Test::HasFailure());
    const std::string original = ReadWholeFile(built);
    const std::string resource = ReadWholeFile(built + ".resS");
    const std::vector<uint8_t> package = ts::WritePackage(CheckerPackage());
    const size_t packageAt = resource.find(std::string(package.begin(), package.end()));
    ASSERT_NE(packageAt, std::string::npos);
    // The archive's data holds the size and then the offset of its package in the resource file.
    const auto range = [](uint32_t size, uint32_t offset) {
        std::string stored(8, '\0');
        memcpy(&stored[0], &size, 4);
        memcpy(&stored[4], &offset, 4);
        return stored;
    };
    const size_t at = original.find(range(uint32_t(package.size()), uint32_t(packageAt)));
    ASSERT_NE(at, std::string::npos);
    const uint32_t resourceSize = uint32_t(resource.size());
    const struct
    {
        uint32_t size;
        uint32_t offset;
    } cases[] = {{0x7FFFFFFFu, uint32_t(packageAt)},
                 {0xFFFFFFF0u, 16},
                 {resourceSize - uint32_t(packageAt) + 1, uint32_t(packageAt)},
                 {uint32_t(package.size()), resourceSize}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " offset " << c.offset);
        std::string damaged = original;
        damaged.replace(at, 8, range(c.size, c.offset));
        WriteWholeFile(built, damaged);
        const ToolRun dump = RunTool("dump " + built);
        EXPECT_EQ(dump.exitStatus, 1);
        EXPECT_NE(dump.err.find("objects[0]: the archive's " + std::to_string(c.size) + " bytes at " +
                                std::to_string(c.offset) + " are not in the resource file"),
                  std::string::npos)
            << dump.err;
        rusage children{};
        ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
        // The largest process this test waited for: the tool, with the address sanitizer's shadow, stays far below
        // the 2 GiB of the first case.
        EXPECT_LT(children.ru_maxrss, 1024L * 1024L) << "kilobytes";
    }
}

TEST(DataToolProcedural, ProceduralMaterialDescriptionsBuildAndDumpToTheSameBytes)
{
    const std::string folder = Folder();
    WriteWholeFile(folder + "/material.json", R"({"objects": [
        {"id": "arc", "class": "SubstanceArchive", "package": "checker.pkg", "fields": {"m_Name": "Checker"}},
        {"id": "tex", "class": "ProceduralTexture",
         "fields": {"m_Name": "Generated", "m_SubstanceMaterial": "@mat", "m_SubstanceTextureUID": 171798691840,
                    "Format": 1}},
        {"id": "mat", "class": "ProceduralMaterial",
         "fields": {"m_Name": "Checkers", "m_Textures": ["@tex"], "m_SubstancePackage": "@arc",
                    "m_LoadingBehavior": 2, "m_Flags": 65537,
                    "m_Inputs": [{"name": "first", "type": 4, "internalType": 3, "internalIdentifier": 1,
                                  "value": {"scalar[0]": 0.25, "scalar[1]": 0.5, "scalar[2]": 0.75, "scalar[3]": 1},
                                  "flags": 20, "alteredTexturesUID": [40],
                                  "enumValues": [{"value": 3, "text": "three"}]}]}}]})");
    const std::string built = folder + "/material.assets";
    const ToolRun build = RunTool("build " + folder + "/material.json " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "procedural_material");
    const JSONValue& material = FieldsOf(document, 2);
    EXPECT_EQ(IntegerOf(material, "m_LoadingBehavior"), 2);
    // Reading drops the run-time marks 0x1 and 0x10000; an empty prototype name becomes the material's name.
    EXPECT_EQ(IntegerOf(material, "m_Flags"), 0);
    EXPECT_EQ(material.Find("m_PrototypeName")->GetText(), "Checkers");
    const JSONValue& input = (*material.Find("m_Inputs"))[0];
    EXPECT_EQ(IntegerOf(input, "internalIdentifier"), 1);
    EXPECT_EQ(IntegerOf(input, "flags"), 0x18);  // 0x4 dropped, pushed at the first generation (0x8)
    double third = 0;
    input.Find("value")->Find("scalar[2]")->GetDouble(third);
    EXPECT_EQ(third, 0.75);
    ASSERT_TRUE(input.Find("alteredTexturesUID")->IsArray());
    ASSERT_EQ(input.Find("alteredTexturesUID")->Size(), 1u);
    int64_t altered = 0;
    (*input.Find("alteredTexturesUID"))[0].GetInteger(altered);
    EXPECT_EQ(altered, 40);
    EXPECT_EQ((*material.Find("m_Textures")).Size(), 1u);
}

TEST(DataToolProcedural, FormatZeroBakesAFullPVRTCChain)
{
    const std::string folder = Folder();
    WriteWholeFile(folder + "/pvrtc.json", Description("checker.pkg", kCheckerUID, 0, 0));
    const std::string built = folder + "/pvrtc.assets";
    const ToolRun build = RunTool("build " + folder + "/pvrtc.json " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "procedural_pvrtc");
    const JSONValue& texture = FieldsOf(document, 1);
    const JSONValue& parameters = *texture.Find("m_BakedParameters");
    // 8 x 8 has 4 levels; every PVRTC 4 bpp level takes at least 8 x 8 pixels: 32 bytes each.
    EXPECT_EQ(IntegerOf(parameters, "mipLevels"), 4);
    EXPECT_EQ(IntegerOf(parameters, "textureFormat"), 33);
    EXPECT_EQ(texture.Find("m_BakedData")->Size(), 4u * 32);
}

TEST(DataToolProcedural, DescriptionsTheToolRefuses)
{
    const std::string folder = Folder();
    const struct
    {
        const char* name;
        std::string description;
        const char* error;
    } cases[] = {
        {"package the kit refuses", Description("junk.pkg", kCheckerUID, 1, 1),
         "objects[0].package 'junk.pkg': the procedural-texture kit refuses it as a package"},
        {"package outside the folder", Description("../outside.pkg", kCheckerUID, 1, 1),
         "is not a file inside the description's folder"},
        {"output the package lacks", Description("checker.pkg", 41, 1, 1),
         "objects[1].bake: the archive's package has no output 41"},
        {"package on another class",
         R"({"objects": [{"class": "Texture2D", "package": "checker.pkg", "fields": {}}]})",
         "objects[0]: \"package\" belongs on a SubstanceArchive"},
        {"bake without an archive",
         R"({"objects": [{"class": "ProceduralTexture", "bake": {"from": 1}, "fields": {}}]})",
         "objects[0]: \"bake\" must be {\"archive\": a reference to a SubstanceArchive}"},
        {"bake naming a texture",
         R"({"objects": [{"id": "t", "class": "ProceduralTexture", "bake": {"archive": "@t"}, "fields": {}}]})",
         "objects[0].bake: \"archive\" must name a SubstanceArchive of this description"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteWholeFile(folder + "/bad.json", c.description);
        const ToolRun build = RunTool("build " + folder + "/bad.json " + folder + "/bad.assets");
        EXPECT_NE(build.exitStatus, 0);
        EXPECT_NE(build.err.find(c.error), std::string::npos) << build.err;
    }
}
