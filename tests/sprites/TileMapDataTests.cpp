// The tile map's data model: where tiles and tint corners live in their blocks, what writes allocate, mark dirty
// and copy across block borders, what compaction empties, the definition's layers and tile properties, and what
// coordinates outside the grid raise.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/TileLayer.h"
#include "game/sprites/TileMapDefinition.h"
#include "game/sprites/TintGrid.h"

#include "scripting/script/ScriptableObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::TileBlock;
using game::TileLayer;
using game::TintBlock;
using game::TintGrid;

// Checks how tile ids and tint colours are stored in fixed-size blocks, and how a map definition
// supplies its layers and per-tile properties. Tile writes go from layer coordinates to a block
// and an offset inside it, filling the block's id array on first use. Tint writes do the same for
// tile corners, then repeat the colour in each block that shares the corner. Writes leave dirty
// marks, which the helpers collect as block indices so that a test can compare exact sets.
// Compaction and clearing give arrays back while the block objects stay. Bad coordinates are
// checked by the kind of error they raise.
class TileMapDataTest : public SpriteSceneTest
{
protected:
    game::TileMapDefinition* NewDefinition()
    {
        return static_cast<game::TileMapDefinition*>(TavixEngine::ScriptableObject::CreateInstanceFromType(
            ravlex::ClassGetTypeObject(ravlex::ClassOf<game::TileMapDefinition>())));
    }

    // Counts by array length, not by content, so a block whose ids are all -1 still counts as
    // allocated until it is compacted. Each slot must hold a block, which is not so after
    // AllocateBlockArray.
    static int32_t AllocatedBlocks(TileLayer* layer)
    {
        int32_t count = 0;
        for (TileBlock* block : *layer->Blocks())
            count += block->tileIds->Length() > 0 ? 1 : 0;
        return count;
    }

    // Returns the indices in ascending order, where block (bx, by) has index bx + by *
    // blockColumns, so results can be compared with a plain list.
    static std::vector<int32_t> DirtyBlocks(TileLayer* layer)
    {
        std::vector<int32_t> dirty;
        for (int32_t i = 0; i < layer->Blocks()->Length(); ++i)
            if (layer->Blocks()->Elements()[i]->dirty)
                dirty.push_back(i);
        return dirty;
    }

    // Reads through every slot of the grid's block array, so call it only once the blocks exist,
    // as they do after a SetTint.
    static std::vector<int32_t> DirtyBlocks(TintGrid* grid)
    {
        std::vector<int32_t> dirty;
        for (int32_t i = 0; i < grid->blocks->Length(); ++i)
            if (grid->blocks->Elements()[i]->dirty)
                dirty.push_back(i);
        return dirty;
    }
};

// Traces tiles through both axes, with sizes that do and do not divide evenly into blocks. In the
// 70 x 40 case there are ceil(70 / 32) = 3 columns and ceil(40 / 32) = 2 rows; tile (63, 39) is 32
// + 31 across and 32 + 7 up, so it lies in block (1, 1) at offset 31 + 32 * 7 = 255.
TEST_F(TileMapDataTest, TilesLieInTheBlockAndOffsetTheirCoordinatesGive)
{
    struct Case {
        int32_t width, height, blockWidth, blockHeight, x, y;
        int32_t blocksAcross, blocksUp;
        int32_t bx, by, offset;
    };
    // Offsets are (x mod block width) + block width x (y mod block height); block counts are ceilings.
    const Case cases[] = {
        {64, 64, 32, 32, 33, 5, 2, 2, 1, 0, 1 + 32 * 5},
        {64, 64, 32, 32, 5, 33, 2, 2, 0, 1, 5 + 32 * 1},
        {70, 40, 32, 32, 63, 39, 3, 2, 1, 1, 31 + 32 * 7},
        {10, 9, 4, 3, 6, 7, 3, 3, 1, 2, 2 + 4 * 1},
        {10, 9, 4, 3, 9, 0, 3, 3, 2, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tile (" << c.x << ", " << c.y << ")");
        TileLayer* layer = TileLayer::New(7, c.width, c.height, c.blockWidth, c.blockHeight);
        EXPECT_EQ(layer->blockColumns, c.blocksAcross);
        EXPECT_EQ(layer->blockRows, c.blocksUp);
        EXPECT_EQ(layer->Blocks()->Length(), c.blocksAcross * c.blocksUp);
        const game::TileLocation at = layer->LocateTile(c.x, c.y);
        EXPECT_EQ(at.block, layer->BlockAt(c.bx, c.by));
        EXPECT_EQ(at.offset, c.offset);

        // The read has to come before the write: an untouched block answers -1 for a tile while
        // its id array still has length 0.
        EXPECT_EQ(layer->GetTile(c.x, c.y), -1);
        EXPECT_EQ(AllocatedBlocks(layer), 0) << "a read allocates nothing";
        layer->SetTile(c.x, c.y, 12);
        EXPECT_EQ(layer->GetTile(c.x, c.y), 12);
        ravlex::ArrayOf<int32_t>* ids = layer->BlockTiles(c.bx, c.by);
        // A block at the layer's edge still gets a full-size array. For tile (9, 0) of the 10-wide
        // layer, block 2 holds 4 * 3 = 12 ids although only columns 8 and 9 exist.
        ASSERT_EQ(ids->Length(), c.blockWidth * c.blockHeight);
        for (int32_t i = 0; i < ids->Length(); ++i)
            EXPECT_EQ(ids->Elements()[i], i == c.offset ? 12 : -1) << i;
        // Only the written block is marked. Tile (6, 7) of the 10 x 9 layer is in block (1, 2),
        // which is index 1 + 2 * 3 = 7.
        EXPECT_EQ(DirtyBlocks(layer), std::vector<int32_t>{c.bx + c.by * c.blocksAcross});
        EXPECT_EQ(layer->ActiveBlockCount(), 1);
    }
}

TEST_F(TileMapDataTest, CompactionEmptiesOnlyBlocksWhoseTilesAreAllCleared)
{
    // Two blocks side by side: x 3 falls in block 0, while x 40 and 41 fall in block 1.
    TileLayer* layer = TileLayer::New(1, 64, 32, 32, 32);
    layer->SetTile(3, 4, 5);
    layer->SetTile(40, 1, 6);
    layer->SetTile(41, 1, 7);
    // Drops the marks left by the setup writes, so that the dirty compaction below acts on marks
    // made by the erasing writes alone.
    layer->ClearDirty();
    EXPECT_TRUE(DirtyBlocks(layer).empty());

    // Erasing is a write of -1. It marks the block dirty but keeps its array; only compaction
    // gives the array back.
    layer->SetTile(3, 4, -1);
    layer->SetTile(41, 1, -1);
    layer->CompactDirty();
    EXPECT_EQ(layer->BlockTiles(0, 0)->Length(), 0) << "its only tile cleared, the block is empty again";
    EXPECT_TRUE(layer->BlockAt(0, 0)->IsEmpty());
    EXPECT_EQ(layer->BlockTiles(1, 0)->Length(), 32 * 32) << "one tile is left";
    EXPECT_EQ(layer->GetTile(40, 1), 6);
    EXPECT_EQ(layer->ActiveBlockCount(), 1);

    layer->SetTile(40, 1, -1);
    // Removes the mark before CompactDirty runs, so block 1 is passed over even though every id in
    // it is now -1. Compact looks at blocks whatever their mark and empties it.
    layer->ClearDirty();
    layer->CompactDirty();
    EXPECT_EQ(layer->BlockTiles(1, 0)->Length(), 32 * 32) << "a clean block is left to the whole compaction";
    layer->Compact();
    EXPECT_EQ(layer->ActiveBlockCount(), 0);
    EXPECT_FALSE(layer->IsEmpty()) << "the layer keeps its blocks";

    // Replaces the blocks with a fresh array of two null slots. Reading a tile then raises the
    // null error instead of answering -1, so the slots must be filled before the layer is used
    // again.
    layer->AllocateBlockArray();
    ASSERT_EQ(layer->Blocks()->Length(), 2);
    EXPECT_EQ(layer->Blocks()->Elements()[0], nullptr);
    EXPECT_EQ(RaisedKind([&] { layer->GetTile(0, 0); }), "null");
}

TEST_F(TileMapDataTest, TilesOutsideTheLayerRaiseTheIndexError)
{
    // 33 wide in blocks of 32: x 33 to 63 would land in the second block's padding, x -1 in the row below.
    TileLayer* layer = TileLayer::New(1, 33, 20, 32, 32);
    // The height matters as much as the width: y 20 would still fit in the 32 rows of block 0, so
    // the check has to use the layer's own size and not the block's.
    for (const std::pair<int32_t, int32_t>& tile :
         std::vector<std::pair<int32_t, int32_t>>{{-1, 5}, {33, 0}, {40, 3}, {0, 20}, {0, -1}})
    {
        const int32_t x = tile.first, y = tile.second;
        SCOPED_TRACE(testing::Message() << "tile (" << x << ", " << y << ")");
        EXPECT_EQ(RaisedKind([&] { layer->SetTile(x, y, 1); }), "index");
        EXPECT_EQ(RaisedKind([&] { layer->GetTile(x, y); }), "index");
    }
    // Must stand before the next write, which is valid and allocates a block. It shows that the
    // rejected writes left no array behind.
    EXPECT_EQ(layer->ActiveBlockCount(), 0);
    // The last valid tile, at width - 1 and height - 1, is accepted.
    EXPECT_EQ(RaisedKind([&] { layer->SetTile(32, 19, 1); }), "none");
    // A width of 33 gives two block columns, 0 and 1, so column 2 is the first one outside.
    EXPECT_EQ(RaisedKind([&] { layer->BlockAt(2, 0); }), "index");
}

TEST_F(TileMapDataTest, ALargeLayerWithOneTileAllocatesOneBlock)
{
    TileLayer* layer = TileLayer::New(1, 1024, 1024, 32, 32);
    ASSERT_EQ(layer->Blocks()->Length(), 32 * 32);
    // Tile x 1000 is 31 * 32 + 8, so this fills block 31 alone: 1024 ids instead of the 1,048,576
    // a full layer would need.
    layer->SetTile(1000, 3, 2);
    EXPECT_EQ(AllocatedBlocks(layer), 1);
    EXPECT_EQ(layer->BlockTiles(1000 / 32, 0)->Length(), 32 * 32);
    EXPECT_EQ(layer->GetTile(1000, 3), 2);
    // The mirrored coordinates lie in block row 31, so swapping x and y anywhere in the lookup
    // would show up here.
    EXPECT_EQ(layer->GetTile(3, 1000), -1);
}

// A block 32 tiles wide has 33 corners along an edge, hence the stride of 33. For x above 0 the
// block column is (x - 1) / 32: corner 32 gives column 0 at local 32, and corner 33 gives column 1
// at local 1. Corner 0 has no block to its left and stays in column 0.
TEST_F(TileMapDataTest, TintCornersLieInTheirLowerLeftBlock)
{
    struct Case {
        int32_t x, y, blockIndex, offset;
    };
    // A grid of 64 x 40 tiles in blocks of 32: 2 x 2 blocks, row stride 33. A corner on a border belongs to the
    // block below and left of it.
    const Case cases[] = {
        {32, 10, 0, 32 + 10 * 33}, {33, 10, 1, 1 + 10 * 33},  {0, 0, 0, 0},
        {64, 0, 1, 32},            {10, 32, 0, 10 + 32 * 33}, {10, 33, 2, 10 + 1 * 33},
        {64, 64, 3, 32 + 32 * 33},
    };
    TintGrid* grid = TintGrid::New(64, 40, 32, 32);
    EXPECT_EQ(grid->blockColumns, 2);
    EXPECT_EQ(grid->blockRows, 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "corner (" << c.x << ", " << c.y << ")");
        const game::TintCorner at = grid->LocateCorner(c.x, c.y);
        EXPECT_EQ(at.blockIndex, c.blockIndex);
        EXPECT_EQ(at.offset, c.offset);
    }
    // The limit is the edge of the blocks, not of the map: the grid is 40 tiles high, yet corner y
    // 64 is located above and 65 is the first to raise. Tile layers differ, as they reject
    // everything past their own size.
    for (const std::pair<int32_t, int32_t>& corner :
         std::vector<std::pair<int32_t, int32_t>>{{65, 0}, {0, 65}, {-1, 3}, {3, -1}})
        EXPECT_EQ(RaisedKind([&] { grid->LocateCorner(corner.first, corner.second); }), "index")
            << corner.first << ", " << corner.second;
}

TEST_F(TileMapDataTest, ANewTintGridIsTheClearColourEverywhereWithoutBlocks)
{
    TintGrid* grid = TintGrid::New(64, 40, 32, 32);
    grid->clearColor = {0.25f, 0.5f, 0.75f, 1};
    // Corner (200, 200) is far outside, where LocateCorner would raise, so without blocks the
    // clear colour has to be answered before any corner is located.
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {64, 40}, {33, 7}, {200, 200}})
    {
        const TavixEngine::Color tint = grid->GetTint(x, y);
        EXPECT_EQ(tint.r, 0.25f);
        EXPECT_EQ(tint.g, 0.5f);
        EXPECT_EQ(tint.b, 0.75f);
    }
    EXPECT_TRUE(grid->IsEmpty());
    // Asking for a block of a grid that has none gives null and does not raise.
    EXPECT_EQ(grid->BlockAt(1, 1), nullptr);
    EXPECT_EQ(grid->ActiveBlockCount(), 0);
}

// Each block reads its tints from its own corner array, so a border colour missing from one copy
// would show as a seam. Corner (32, 32) touches four blocks and is local (32, 32), (0, 32), (32,
// 0) and (0, 0) in them. Corner (64, 0) is on the grid's outer edge, has no neighbour there and is
// stored once.
TEST_F(TileMapDataTest, ATintOnABorderIsCopiedIntoEveryBlockSharingItAndMarksEachDirty)
{
    struct Case {
        int32_t x, y;
        // (block index, offset) of every copy, the corner's own block first.
        std::vector<std::pair<int32_t, int32_t>> written;
    };
    // 2 x 2 blocks of 32 (a 64 x 64 grid), row stride 33.
    const Case cases[] = {
        {32, 10, {{0, 32 + 10 * 33}, {1, 0 + 10 * 33}}},
        {10, 32, {{0, 10 + 32 * 33}, {2, 10 + 0 * 33}}},
        {32, 32, {{0, 32 + 32 * 33}, {1, 0 + 32 * 33}, {2, 32 + 0 * 33}, {3, 0}}},
        {0, 0, {{0, 0}}},
        {64, 0, {{1, 32}}},
        {64, 32, {{1, 32 + 32 * 33}, {3, 32}}},
        {33, 5, {{1, 1 + 5 * 33}}},
    };
    const TavixEngine::Color color{0.5f, 1.2f, -0.1f, 0.25f};
    // Clamped to 0..1, times 255, the fraction dropped: 127.5 -> 127, 255, 0, 63.75 -> 63.
    const TavixEngine::Color32 bytes{127, 255, 0, 63};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "corner (" << c.x << ", " << c.y << ")");
        // A new grid for each case, so colours and marks can come only from the one write under
        // test.
        TintGrid* grid = TintGrid::New(64, 64, 32, 32);
        grid->SetTint(c.x, c.y, color);
        // The first write creates all four block objects, but corner arrays appear only in the
        // blocks that share the corner.
        ASSERT_EQ(grid->blocks->Length(), 4);
        std::vector<int32_t> dirty;
        std::vector<int32_t> coloured;
        for (auto [blockIndex, offset] : c.written)
        {
            TintBlock* block = grid->blocks->Elements()[blockIndex];
            ASSERT_EQ(block->cornerColors->Length(), 33 * 33);
            const TavixEngine::Color32 stored = block->cornerColors->Elements()[offset];
            EXPECT_EQ(stored.r, bytes.r);
            EXPECT_EQ(stored.g, bytes.g);
            EXPECT_EQ(stored.b, bytes.b);
            EXPECT_EQ(stored.a, bytes.a);
            dirty.push_back(blockIndex);
        }
        for (int32_t i = 0; i < 4; ++i)
            if (grid->blocks->Elements()[i]->HasColors())
                coloured.push_back(i);
        // The helpers list blocks in ascending order, so the expected list is sorted to match.
        std::sort(dirty.begin(), dirty.end());
        EXPECT_EQ(coloured, dirty) << "only the blocks sharing the corner get colours";
        EXPECT_EQ(DirtyBlocks(grid), dirty) << "every block written is drawn again";
        // Reading goes back through the stored bytes, so 0.5 returns as 127 / 255, about 0.498,
        // and the out-of-range parts return clamped.
        const TavixEngine::Color back = grid->GetTint(c.x, c.y);
        EXPECT_EQ(back.r, 127 / 255.0f);
        EXPECT_EQ(back.g, 1.0f);
        EXPECT_EQ(back.b, 0.0f);
        EXPECT_EQ(back.a, 63 / 255.0f);
        // Another corner of a written block keeps the clear colour.
        const TavixEngine::Color other = grid->GetTint(c.x == 0 ? 1 : c.x - 1, c.y);
        EXPECT_EQ(other.r, 1.0f);
        EXPECT_EQ(other.b, 1.0f);
    }
}

TEST_F(TileMapDataTest, ClearingTheGridResetsAndCompactsItsBlocks)
{
    TintGrid* grid = TintGrid::New(64, 32, 32, 32);
    grid->SetTint(5, 5, {0, 0, 1, 1});
    grid->SetTint(40, 5, {1, 0, 0, 1});
    EXPECT_EQ(grid->ActiveBlockCount(), 2);
    // White is the clear colour a new grid starts with, so this leaves block 1 with nothing that
    // differs from it. Compact can then drop its colours, while block 0 keeps the blue corner.
    grid->SetTint(40, 5, {1, 1, 1, 1});
    grid->Compact();
    EXPECT_EQ(grid->ActiveBlockCount(), 1) << "a block back at the clear colour everywhere is emptied";
    EXPECT_FALSE(grid->blocks->Elements()[0]->cornerColors->Length() == 0);

    // Sets the new clear colour and discards all stored tints, so corner (5, 5) no longer answers
    // blue below.
    grid->Clear({0.2f, 0.4f, 0.6f, 1});
    EXPECT_EQ(grid->ActiveBlockCount(), 0);
    EXPECT_EQ(grid->blocks->Length(), 2) << "clearing keeps the blocks, without colours";
    const TavixEngine::Color tint = grid->GetTint(5, 5);
    EXPECT_EQ(tint.r, 0.2f);
    EXPECT_EQ(tint.g, 0.4f);

    grid->SetTint(1, 1, {0, 1, 0, 1});
    // Offset 2 is corner (2, 0), which the write to (1, 1) at offset 34 did not touch, so it shows
    // what a block is filled with when its colours are created.
    TintBlock* block = grid->PreparedBlockAt(0, 0);
    // A prepared block holds the clear colour as bytes: 0.2 x 255 = 51, 0.4 x 255 = 102, 0.6 x 255 = 153.
    const TavixEngine::Color32 clear = block->cornerColors->Elements()[2];
    EXPECT_EQ(clear.r, 51);
    EXPECT_EQ(clear.g, 102);
    EXPECT_EQ(clear.b, 153);
    grid->ClearDirty();
    EXPECT_TRUE(DirtyBlocks(grid).empty());
    // Unlike Clear, this drops the block objects too, which is what makes the grid count as empty.
    grid->RemoveAllBlocks();
    EXPECT_TRUE(grid->IsEmpty());
}

TEST_F(TileMapDataTest, AFreshDefinitionHasTheDefaultLayer)
{
    game::TileMapDefinition* definition = NewDefinition();
    ASSERT_NE(definition, nullptr);
    ASSERT_NE(definition->layerDescriptions, nullptr);
    // The list has to be inspected before LayerCount is called, because asking for the count is
    // what adds the default layer.
    EXPECT_EQ(definition->layerDescriptions->Count(), 0);
    EXPECT_EQ(definition->tilePrefabs->Length(), 0);
    EXPECT_EQ(definition->tileProperties->Length(), 0);

    EXPECT_EQ(definition->LayerCount(), 1);
    ASSERT_EQ(definition->layerDescriptions->Count(), 1) << "the default layer stays in the list";
    game::LayerDescription* layer = definition->layerDescriptions->get_Item(0);
    EXPECT_EQ(ravlex::StringToUtf8(layer->name), game::names::DefaultLayerName);
    EXPECT_EQ(layer->hash, 0x70D32B98);
    EXPECT_EQ(layer->zSpacing, 0.0f);
    EXPECT_TRUE(layer->useTint);
    EXPECT_TRUE(layer->makeColliders);
    EXPECT_EQ(layer->engineLayer, 0);
    EXPECT_FALSE(layer->editorOnly);

    ravlex::ArrayOf<game::LayerDescription*>* copy = definition->LayerArray();
    ASSERT_EQ(copy->Length(), 1);
    EXPECT_EQ(copy->Elements()[0], layer);
    copy->Elements()[0] = nullptr;
    EXPECT_EQ(definition->layerDescriptions->get_Item(0), layer) << "the array is a copy";

    auto* second = ravlex::New<game::LayerDescription>();
    EXPECT_EQ(second->zSpacing, 0.1f) << "a new description's spacing";
    definition->layerDescriptions->Add(second);
    EXPECT_EQ(definition->LayerCount(), 2);
    // A null list is handled like an empty one: LayerArray still answers with one layer.
    definition->layerDescriptions = nullptr;
    EXPECT_EQ(definition->LayerArray()->Length(), 1);
}

TEST_F(TileMapDataTest, TilePropertiesAreSizedAndOnlyMissingSlotsFilled)
{
    game::TileMapDefinition* definition = NewDefinition();
    EXPECT_EQ(definition->TilePropertyForSprite(0), nullptr);
    // The array starts with three null slots and only slot 1 is filled, so slots 0 and 2 are the
    // ones EnsureTileProperties has to create.
    definition->tileProperties = ravlex::NewArray<game::TilePropertyRecord*>(3);
    auto* kept = ravlex::New<game::TilePropertyRecord>();
    kept->value = Text("kept");
    definition->tileProperties->Elements()[1] = kept;
    ravlex::ArrayOf<game::TilePropertyRecord*>* same = definition->tileProperties;

    EXPECT_EQ(definition->EnsureTileProperties(3), same) << "the right length keeps the array";
    EXPECT_EQ(same->Elements()[1], kept);
    ASSERT_NE(same->Elements()[0], nullptr);
    ASSERT_NE(same->Elements()[2], nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(same->Elements()[0]->value), "");
    game::TilePropertyRecord* filled = same->Elements()[2];

    // A different length gives a new array, but the records themselves carry over by reference,
    // including the one created by the earlier call. Only the added slots get new records.
    ravlex::ArrayOf<game::TilePropertyRecord*>* grown = definition->EnsureTileProperties(5);
    ASSERT_EQ(grown->Length(), 5);
    EXPECT_NE(grown, same);
    EXPECT_EQ(grown->Elements()[1], kept);
    EXPECT_EQ(grown->Elements()[2], filled);
    EXPECT_NE(grown->Elements()[4], nullptr);
    EXPECT_EQ(definition->TilePropertyForSprite(1), kept);
    EXPECT_EQ(definition->TilePropertyForSprite(5), nullptr);
    EXPECT_EQ(definition->TilePropertyForSprite(-1), nullptr);

    // Shrinking keeps the leading records and drops those past the new length.
    EXPECT_EQ(definition->EnsureTileProperties(2)->Length(), 2);
    EXPECT_EQ(definition->tileProperties->Elements()[1], kept);
}

TEST_F(TileMapDataTest, OnlyIsometricTilesHaveTheirCentreHalfATileAcross)
{
    game::TileMapDefinition* definition = NewDefinition();
    EXPECT_EQ(definition->TileCenterOffset().x, 0.0f);
    definition->tileShape = static_cast<int32_t>(game::TileShape::Isometric);
    EXPECT_EQ(definition->TileCenterOffset().x, 0.5f);
    EXPECT_EQ(definition->TileCenterOffset().y, 0.0f);
    // Changing the shape away from isometric brings the offset back to 0, so it follows the
    // current shape and is not remembered from the earlier one.
    definition->tileShape = 2;
    EXPECT_EQ(definition->TileCenterOffset().x, 0.0f);
}

} // namespace
