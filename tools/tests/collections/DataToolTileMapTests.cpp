// Tests of tavix-data's tile-map form: rows of tile marks written into the map's blocks of sprite indices, corner
// tints into every block sharing the corner, the collection key, and the refusals that name the map and the row;
// the worked example of the data format page is the description, so the page and the tool cannot drift apart.
#include "tools/tests/collections/ToolkitFormTest.h"

#include "serialize/JSONValue.h"

#include "kits/ravlex/MetadataFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
class DataToolTileMapTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PrepareToolkitDataFolder(Folder());
    }

    static std::string Folder() { return TempPath("tile_maps"); }

    static std::string Example()
    {
        const std::string page = ReadWholeFile(std::string(TAVIX_SOURCE_DIR) + "/docs/data-format.md");
        const size_t marker = page.find("<!-- worked tile map -->");
        const size_t start = page.find("```json\n", marker);
        const size_t end = page.find("```", start + 8);
        EXPECT_NE(marker, std::string::npos);
        EXPECT_NE(end, std::string::npos);
        return page.substr(start + 8, end - start - 8);
    }

    static std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }

    static ToolRun Build(const std::string& name, const std::string& description)
    {
        WriteWholeFile(Folder() + "/" + name + ".json", description);
        return RunTool("build " + Folder() + "/" + name + ".json " + Folder() + "/" + name + ".assets");
    }

    // The dumped fields of the object that holds the map's layers.
    static JSONValue MapFields(const std::string& name)
    {
        const ToolRun dump = RunTool("dump " + Folder() + "/" + name + ".assets");
        EXPECT_EQ(dump.exitStatus, 0) << dump.err;
        JSONValue document;
        std::string error;
        EXPECT_TRUE(ParseJSON(dump.out, document, error)) << error;
        const JSONValue* objects = document.Find("objects");
        for (size_t i = 0; objects != nullptr && i < objects->Size(); ++i)
            if (const JSONValue* fields = (*objects)[i].Find("fields"); fields != nullptr && fields->Find("tintGrid"))
                return *fields;
        ADD_FAILURE() << "no tile map in the dump";
        return JSONValue::MakeObject();
    }

    static int64_t I(const JSONValue& value, const char* key)
    {
        int64_t out = -99;
        const JSONValue* member = value.Find(key);
        EXPECT_TRUE(member != nullptr && member->GetInteger(out)) << key;
        return out;
    }

    static std::vector<int64_t> Integers(const JSONValue& list)
    {
        std::vector<int64_t> out;
        for (size_t i = 0; i < list.Size(); ++i)
        {
            int64_t value = -99;
            EXPECT_TRUE(list[i].GetInteger(value));
            out.push_back(value);
        }
        return out;
    }
};

TEST_F(DataToolTileMapTest, TheDocumentedMapLaysItsRowsIntoBlocks)
{
    const ToolRun build = Build("documented", Example());
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue fields = MapFields("documented");
    EXPECT_EQ(I(fields, "width"), 5);
    EXPECT_EQ(I(fields, "height"), 3);
    EXPECT_EQ(I(fields, "CollectionKey"), 78) << "one past the collection's build stamp 77";
    const JSONValue& layers = *fields.Find("layers");
    ASSERT_EQ(layers.Size(), 1u);
    const JSONValue& layer = layers[0];
    EXPECT_EQ(I(layer, "hash"), 7);
    // 5 x 3 tiles in blocks of 2 x 2: 3 columns, 2 rows of blocks.
    EXPECT_EQ(I(layer, "blockColumns"), 3);
    EXPECT_EQ(I(layer, "blockRows"), 2);
    const JSONValue& blocks = *layer.Find("blockSet")->Find("blocks");
    ASSERT_EQ(blocks.Size(), 6u);
    // Rows from the top: "gr..g" is y 2, ".r..." y 1, "g...r" y 0; grass is sprite 0, rock sprite 2. A block's ids
    // run (x mod 2) + 2 (y mod 2).
    const std::vector<std::vector<int64_t>> expected = {
        {0, -1, -1, 2}, // block (0, 0): grass at (0, 0), rock at (1, 1)
        {},             // block (1, 0): nothing
        {2, -1, -1, -1}, // block (2, 0): rock at (4, 0)
        {0, 2, -1, -1}, // block (0, 1): grass at (0, 2), rock at (1, 2)
        {},             // block (1, 1)
        {0, -1, -1, -1}, // block (2, 1): grass at (4, 2)
    };
    for (size_t b = 0; b < blocks.Size(); ++b)
        EXPECT_EQ(Integers(*blocks[b].Find("tileIds")), expected[b]) << "block " << b;

    // Corner (2, 1) lies in block 0 at 2 + 1 x 3 and is copied into block 1 at 0 + 1 x 3; (0.5, 1, 0, 1) as bytes
    // is 127, 255, 0, 255, red in the lowest byte.
    const JSONValue& grid = *fields.Find("tintGrid");
    const JSONValue& tints = *grid.Find("blocks");
    ASSERT_EQ(tints.Size(), 6u);
    const int64_t white = 0xFFFFFFFF;
    const int64_t tint = 127 | 255 << 8 | int64_t(255) << 24;
    for (size_t b = 0; b < tints.Size(); ++b)
    {
        const JSONValue& colours = *tints[b].Find("cornerColors");
        if (b > 1)
        {
            EXPECT_EQ(colours.Size(), 0u) << "block " << b << " holds only the clear colour";
            continue;
        }
        ASSERT_EQ(colours.Size(), 9u);
        for (size_t c = 0; c < 9; ++c)
            EXPECT_EQ(I(colours[c], "rgba"), c == (b == 0 ? 5u : 3u) ? tint : white) << b << " " << c;
    }
}

TEST_F(DataToolTileMapTest, BadRowsSpritesAndBlockSizesAreRefusedNamingTheMapAndTheRow)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* message;
    };
    const std::string map = "objects[7] \"map\": \"tileMap\"";
    const Case cases[] = {
        {"short row", "\".r...\"", "\".r..\"", " layers[0] rows[1]: the row has 4 tile marks, the map is 5 tiles wide"},
        {"unknown sprite", "\"r\": \"rock\"", "\"r\": \"lava\"",
         " layers[0] rows[0]: the collection has no sprite \"lava\" (mark 'r')"},
        {"unknown mark", "\"g...r\"", "\"g..xr\"", " layers[0] rows[2]: the mark 'x' names no sprite"},
        {"block size 0", "\"blockWidth\": 2", "\"blockWidth\": 0", ": the block size 0 x 2 is below 1 or too large"},
        {"too few rows", "\".r...\",\n", "", " layers[0]: a layer is a list of 3 rows, one a map row"},
        {"a layer too many", "\"layers\": [[", "\"layers\": [[\".....\", \".....\", \".....\"], [",
         ": \"layers\" lists one layer of rows for each of the definition's 1 layers"},
        {"a tint outside", "\"corner\": [2, 1]", "\"corner\": [7, 1]", " tints[0]: the corner (7, 1) lies outside the map"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string description = Replaced(Example(), c.from, c.to);
        const ToolRun build = Build("refused", description);
        EXPECT_EQ(build.exitStatus, 1);
        EXPECT_NE(build.err.find(map + c.message), std::string::npos) << build.err;
    }
}

} // namespace

namespace
{
TEST_F(DataToolTileMapTest, ABlockLargerThanTheMapHoldsTheWholeMap)
{
    std::string description = Replaced(Example(), "\"blockWidth\": 2, \"blockHeight\": 2", "\"blockWidth\": 8, \"blockHeight\": 4");
    const ToolRun build = Build("one-block", description);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue fields = MapFields("one-block");
    const JSONValue& layer = (*fields.Find("layers"))[0];
    EXPECT_EQ(I(layer, "blockColumns"), 1);
    EXPECT_EQ(I(layer, "blockRows"), 1);
    const JSONValue& blocks = *layer.Find("blockSet")->Find("blocks");
    ASSERT_EQ(blocks.Size(), 1u);
    const std::vector<int64_t> ids = Integers(*blocks[0].Find("tileIds"));
    ASSERT_EQ(ids.size(), 32u);
    // Row-major with a stride of 8: grass at (0, 0), (0, 2), (4, 2); rock at (4, 0), (1, 1), (1, 2).
    std::vector<int64_t> expected(32, -1);
    expected[0] = expected[16] = expected[20] = 0;
    expected[4] = expected[9] = expected[17] = 2;
    EXPECT_EQ(ids, expected);
}
} // namespace
