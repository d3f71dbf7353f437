// DataTileMap: tile maps from rows of tile marks.
#include "tools/DataTileMap.h"

#include "tools/DataSpriteAnimation.h"
#include "tools/DataTool.h"

#include "core/FormatString.h"
#include "serialize/JSONValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

// A named namespace: the tool compiles its files together, and other forms have helpers of these names.
namespace data_tile_map
{
// Turns an object's "tileMap" member, written as rows of characters, into the block arrays stored
// in its "fields". TakeDescribedTileMaps hands each member to TileMap, which checks the grid,
// looks up the sprite collection and definition the object refers to, and maps tile marks to
// sprite positions in the collection. LayerBlocks then cuts each layer into blocks of tile ids and
// TintBlocks does the same for corner colours, both using Grid for the block counts. The fields
// are replaced in the last step, so a failed check leaves them untouched.
constexpr const char* kMember = "tileMap";
// The identity of the one layer a definition without layer descriptions has.
constexpr int64_t kDefaultLayerHash = 1892887448;
// Large enough for any map a level holds, small enough that its blocks fit in memory.
constexpr int64_t kMaxTiles = int64_t(4096) * 4096;

struct Color32
{
    // Opaque white, which is also what untinted corners get when the map states no clear color.
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A map's grid: its size and its cut into blocks.
struct Grid
{
    // Measured in tiles. TileMap makes sure each is at least 1 before Columns or Rows divides by
    // it.
    int64_t width = 0, height = 0, blockWidth = 0, blockHeight = 0;
    // Rounds up, so a partly covered block counts: a width of 10 in blocks of 4 gives (10 + 3) / 4
    // = 3 columns.
    int64_t Columns() const { return (width + blockWidth - 1) / blockWidth; }
    int64_t Rows() const { return (height + blockHeight - 1) / blockHeight; }
};

// The id an "@id" reference names, or "".
std::string ReferencedID(const JSONValue* fields, const char* key)
{
    const JSONValue* value = fields != nullptr && fields->IsObject() ? fields->Find(key) : nullptr;
    // The length test turns away a lone "@", so an empty result always means there is no usable
    // reference. "@ground" gives "ground".
    if (value == nullptr || !value->IsString() || value->GetText().size() < 2 || value->GetText()[0] != '@')
        return std::string();
    return value->GetText().substr(1);
}

// A missing key and a value that is no integer both give false. For a missing key out keeps what
// the caller put there, which "buildStamp" relies on.
bool Integer(const JSONValue& owner, const char* key, int64_t& out)
{
    const JSONValue* value = owner.Find(key);
    return value != nullptr && value->GetInteger(out);
}

// Each channel clamped to 0..1, times 255, the fraction dropped: the byte a tint corner stores.
uint8_t ChannelByte(double value)
{
    // Written as a negation so that NaN gives 0 too, since comparing with NaN is false. For the
    // rest, 0.5 gives 127, as 127.5 loses its fraction.
    if (!(value > 0))
        return 0;
    return value >= 1 ? 255 : uint8_t(value * 255);
}

// Channels left out count as 1, so {"r": 0.5} becomes (127, 255, 255, 255). out is written only on
// success.
bool ColorBytes(const JSONValue* value, Color32& out)
{
    if (value == nullptr || !value->IsObject())
        return false;
    double channels[4] = {1, 1, 1, 1};
    const char* names[4] = {"r", "g", "b", "a"};
    for (int c = 0; c < 4; ++c)
        if (const JSONValue* channel = value->Find(names[c]); channel != nullptr && !channel->GetDouble(channels[c]))
            return false;
    out = {ChannelByte(channels[0]), ChannelByte(channels[1]), ChannelByte(channels[2]), ChannelByte(channels[3])};
    return true;
}

// A stored 8-bit colour is one word, red in its lowest byte and alpha in its highest.
JSONValue ColorJSON(Color32 c)
{
    JSONValue value = JSONValue::MakeObject();
    // The bytes are widened before shifting, since a high alpha shifted by 24 does not fit a
    // signed 32-bit int. Opaque red gives 255 + 255 * 16777216 = 4278190335.
    value.Set("rgba", JSONValue::MakeUnsigned(uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 |
                                              uint64_t(c.a) << 24));
    return value;
}

// The layer hashes of the map's definition, in layer order: the default layer's alone when it lists none.
bool LayerHashes(const JSONValue& objects, const std::string& definitionID, std::vector<int64_t>& outHashes)
{
    outHashes.clear();
    const JSONValue* definition = DescribedObjectWithID(objects, definitionID);
    const JSONValue* fields = definition != nullptr ? definition->Find("fields") : nullptr;
    if (fields == nullptr || !fields->IsObject())
        return false;
    // An absent or empty list falls through to the default layer below, whereas an entry without
    // an integer "hash" fails the definition. Skipping it would shift the later hashes against the
    // map's "layers", which TileMap pairs by position.
    if (const JSONValue* layers = fields->Find("layerDescriptions"); layers != nullptr && layers->IsArray())
        for (size_t i = 0; i < layers->Size(); ++i)
        {
            int64_t hash = 0;
            if (!(*layers)[i].IsObject() || !Integer((*layers)[i], "hash", hash))
                return false;
            outHashes.push_back(hash);
        }
    if (outHashes.empty())
        outHashes.push_back(kDefaultLayerHash);
    return true;
}

// One layer's blocks from its rows (top row first): row-major blocks of row-major ids, -1 for no tile, a block
// without tiles left empty.
bool LayerBlocks(const JSONValue& rows, const Grid& grid, const std::map<char, int64_t>& marks,
                 const std::map<char, std::string>& names, char emptyMark, const std::string& where,
                 JSONValue& outBlocks, std::string& outError)
{
    if (!rows.IsArray() || int64_t(rows.Size()) != grid.height)
    {
        outError = FormatString("%s: a layer is a list of %lld rows, one a map row", where.c_str(),
                                (long long)grid.height);
        return false;
    }
    const int64_t perBlock = grid.blockWidth * grid.blockHeight;
    // One id list for each block, row by row from the bottom left. A list stays empty until a tile
    // lands in it, which spares the memory of blocks without tiles.
    std::vector<std::vector<int64_t>> blocks(size_t(grid.Columns() * grid.Rows()));
    for (size_t r = 0; r < rows.Size(); ++r)
    {
        const std::string rowWhere = FormatString("%s rows[%zu]", where.c_str(), r);
        if (!rows[r].IsString() || int64_t(rows[r].GetText().size()) != grid.width)
        {
            outError = FormatString("%s: the row has %zu tile marks, the map is %lld tiles wide", rowWhere.c_str(),
                                    rows[r].IsString() ? rows[r].GetText().size() : size_t(0),
                                    (long long)grid.width);
            return false;
        }
        // The first row is the map's top row.
        const int64_t y = grid.height - 1 - int64_t(r);
        const std::string& text = rows[r].GetText();
        for (int64_t x = 0; x < grid.width; ++x)
        {
            const char mark = text[size_t(x)];
            if (mark == emptyMark)
                continue;
            const auto named = names.find(mark);
            // names and marks are kept apart to tell two mistakes from each other: a mark that
            // "tiles" does not list, and one whose sprite name is not in the collection.
            if (named == names.end())
            {
                outError = FormatString("%s: the mark '%c' names no sprite", rowWhere.c_str(), mark);
                return false;
            }
            const auto index = marks.find(mark);
            if (index == marks.end())
            {
                outError = FormatString("%s: the collection has no sprite \"%s\" (mark '%c')", rowWhere.c_str(),
                                        named->second.c_str(), mark);
                return false;
            }
            // The quotients pick the block, the remainders the place in it. On a map 10 wide and 4
            // high with 4 x 4 blocks there are 3 columns, and tile (6, 1) goes to block 1 at 2 + 4
            // * 1 = 6.
            std::vector<int64_t>& ids =
                blocks[size_t(x / grid.blockWidth + (y / grid.blockHeight) * grid.Columns())];
            // The first tile in a block fills it with -1, so positions without a tile, including
            // those past the map's edge, read as no tile.
            if (ids.empty())
                ids.assign(size_t(perBlock), -1);
            ids[size_t(x % grid.blockWidth + grid.blockWidth * (y % grid.blockHeight))] = index->second;
        }
    }
    outBlocks = JSONValue::MakeArray();
    // Empty blocks are written too, because a block's place in the list gives its position in the
    // grid.
    for (const std::vector<int64_t>& ids : blocks)
    {
        JSONValue block = JSONValue::MakeObject();
        block.Set("dirty", JSONValue::MakeBool(false));
        JSONValue list = JSONValue::MakeArray();
        for (int64_t id : ids)
            list.Append(JSONValue::MakeInteger(id));
        block.Set("tileIds", list);
        outBlocks.Append(block);
    }
    return true;
}

// The tint grid's blocks from its corners, each written into every block that shares it, as the map's own grid
// writes them: a corner on a border belongs to the block on its lower-left side and is copied into the blocks
// right of it and above it.
bool TintBlocks(const JSONValue* tints, const Grid& grid, Color32 clear, const std::string& where,
                JSONValue& outBlocks, std::string& outError)
{
    // Absent or empty "tints" gives an empty block list, though TileMap still writes the block
    // counts beside it.
    outBlocks = JSONValue::MakeArray();
    if (tints == nullptr)
        return true;
    if (!tints->IsArray())
    {
        outError = where + ": \"tints\" is a list of corners";
        return false;
    }
    if (tints->Size() == 0)
        return true;
    const int64_t columns = grid.Columns(), rows = grid.Rows();
    // A block of n tiles has n + 1 corners along a side, so its rows of corners are blockWidth + 1
    // long.
    const int64_t stride = grid.blockWidth + 1;
    std::vector<std::vector<Color32>> blocks(size_t(columns * rows));
    // The first corner set in a block fills the others with the clear color; blocks no tint
    // touches stay empty. A later tint on the same corner overwrites the earlier one.
    const auto write = [&](int64_t bx, int64_t by, int64_t offset, Color32 color) {
        std::vector<Color32>& corners = blocks[size_t(bx + by * columns)];
        if (corners.empty())
            corners.assign(size_t(stride * (grid.blockHeight + 1)), clear);
        corners[size_t(offset)] = color;
    };
    for (size_t t = 0; t < tints->Size(); ++t)
    {
        const JSONValue& tint = (*tints)[t];
        const JSONValue* corner = tint.IsObject() ? tint.Find("corner") : nullptr;
        int64_t x = -1, y = -1;
        Color32 color;
        if (corner == nullptr || !corner->IsArray() || corner->Size() != 2 || !(*corner)[0].GetInteger(x) ||
            !(*corner)[1].GetInteger(y) || !ColorBytes(tint.Find("color"), color))
        {
            outError = FormatString("%s tints[%zu]: a tint is {\"corner\": [x, y], \"color\": {\"r\", \"g\", \"b\", \"a\"}}",
                                    where.c_str(), t);
            return false;
        }
        // Corners run to the end of the last block, inclusive, not to the edge of the map: a width
        // of 10 in blocks of 4 has 3 columns and admits x from 0 to 12.
        if (x < 0 || y < 0 || x > columns * grid.blockWidth || y > rows * grid.blockHeight)
        {
            outError = FormatString("%s tints[%zu]: the corner (%lld, %lld) lies outside the map", where.c_str(), t,
                                    (long long)x, (long long)y);
            return false;
        }
        // Subtracting 1 puts a border corner into the block before the border: with blocks of 4, x
        // = 4 gives 3 / 4 = 0 and x = 5 gives 4 / 4 = 1. max keeps x = 0 in block 0.
        const int64_t bx = std::max<int64_t>(x - 1, 0) / grid.blockWidth;
        const int64_t by = std::max<int64_t>(y - 1, 0) / grid.blockHeight;
        // The offset is the corner's place inside the block. With 4 x 4 blocks the stride is 5,
        // and corner (4, 2) lies at 4 + 2 * 5 = 14 of block 0.
        write(bx, by, (x - grid.blockWidth * bx) + (y - grid.blockHeight * by) * stride, color);
        // A corner on the outer border has no further block to be copied into, hence the test
        // against the number of columns, and of rows for up.
        const bool right = x != 0 && x % grid.blockWidth == 0 && bx + 1 < columns;
        const bool up = y != 0 && y % grid.blockHeight == 0 && by + 1 < rows;
        if (right)
            write(bx + 1, by, (x - grid.blockWidth * (bx + 1)) + (y - grid.blockHeight * by) * stride, color);
        if (up)
            write(bx, by + 1, (x - grid.blockWidth * bx) + (y - grid.blockHeight * (by + 1)) * stride, color);
        // Where four blocks meet, the diagonal one needs its copy as well. With 4 x 4 blocks,
        // corner (4, 4) is written at offset 24 of its own block, 20 of the right one, 4 of the
        // upper one and 0 of the diagonal one.
        if (right && up)
            write(bx + 1, by + 1, (x - grid.blockWidth * (bx + 1)) + (y - grid.blockHeight * (by + 1)) * stride,
                  color);
    }
    for (const std::vector<Color32>& corners : blocks)
    {
        JSONValue block = JSONValue::MakeObject();
        JSONValue list = JSONValue::MakeArray();
        for (Color32 c : corners)
            list.Append(ColorJSON(c));
        block.Set("cornerColors", list);
        block.Set("dirty", JSONValue::MakeBool(false));
        outBlocks.Append(block);
    }
    return true;
}

// Checks the whole member and builds the layers and the tint grid as separate values before it
// touches the object. The collection and the definition are looked up by id in the same objects
// array, so both must be described there.
bool TileMap(JSONValue& objects, size_t objectIndex, const JSONValue& member, std::string& outError)
{
    const JSONValue& object = objects[objectIndex];
    const JSONValue* ownID = object.Find("id");
    const std::string where = FormatString("objects[%zu] \"%s\": \"%s\"", objectIndex,
                                           ownID != nullptr && ownID->IsString() ? ownID->GetText().c_str() : "",
                                           kMember);
    const JSONValue* fields = object.Find("fields");
    const std::string collectionID = ReferencedID(fields, "spriteCollection");
    const std::string definitionID = ReferencedID(fields, "definition");
    // Non-empty references also prove that "fields" exists and is an object, which the write at
    // the end depends on.
    if (!member.IsObject() || collectionID.empty() || definitionID.empty())
    {
        outError = where + ": a tile map needs \"spriteCollection\" and \"definition\" references among its fields";
        return false;
    }
    Grid grid;
    if (!Integer(member, "width", grid.width) || !Integer(member, "height", grid.height) ||
        !Integer(member, "blockWidth", grid.blockWidth) || !Integer(member, "blockHeight", grid.blockHeight))
    {
        outError = where + ": a tile map needs integers \"width\", \"height\", \"blockWidth\" and \"blockHeight\"";
        return false;
    }
    // Dividing the limit instead of multiplying the sides avoids an int64_t overflow: with a
    // height of 5000 the width may reach 16777216 / 5000 = 3355. The tests for values below 1 come
    // first, so the divisor is not zero.
    if (grid.width < 1 || grid.height < 1 || grid.width > kMaxTiles / grid.height)
    {
        outError = FormatString("%s: the map of %lld x %lld tiles is empty or too large", where.c_str(),
                                (long long)grid.width, (long long)grid.height);
        return false;
    }
    // A block may be larger than the map (its tiles past the map stay empty), not larger than a map may be.
    if (grid.blockWidth < 1 || grid.blockHeight < 1 || grid.blockWidth > kMaxTiles / grid.blockHeight)
    {
        outError = FormatString("%s: the block size %lld x %lld is below 1 or too large", where.c_str(),
                                (long long)grid.blockWidth, (long long)grid.blockHeight);
        return false;
    }
    // A sprite's position in this list becomes the tile id the layers store.
    std::vector<std::string> spriteNames;
    if (!DescribedSpriteNames(objects, collectionID, spriteNames))
    {
        outError = FormatString("%s: there is no sprite collection \"%s\" in the description", where.c_str(),
                                collectionID.c_str());
        return false;
    }
    std::vector<int64_t> hashes;
    if (!LayerHashes(objects, definitionID, hashes))
    {
        outError = FormatString("%s: there is no tile map definition \"%s\" with layers of a \"hash\" each",
                                where.c_str(), definitionID.c_str());
        return false;
    }
    char emptyMark = '.';
    if (const JSONValue* empty = member.Find("empty"); empty != nullptr)
    {
        if (!empty->IsString() || empty->GetText().size() != 1)
        {
            outError = where + ": \"empty\" is one character";
            return false;
        }
        emptyMark = empty->GetText()[0];
    }
    std::map<char, std::string> names;
    std::map<char, int64_t> marks;
    const JSONValue* tiles = member.Find("tiles");
    if (tiles == nullptr || !tiles->IsObject())
    {
        outError = where + ": \"tiles\" maps each tile mark to a sprite name";
        return false;
    }
    for (size_t i = 0; i < tiles->Size(); ++i)
    {
        const std::string& mark = tiles->KeyAt(i);
        // The empty mark cannot stand for a sprite, because LayerBlocks skips it before any
        // lookup.
        if (mark.size() != 1 || mark[0] == emptyMark || !(*tiles)[i].IsString())
        {
            outError = FormatString("%s: the tile mark \"%s\" is not one character naming a sprite", where.c_str(),
                                    mark.c_str());
            return false;
        }
        names[mark[0]] = (*tiles)[i].GetText();
        // When several sprites share a name the first one wins. A name without a sprite is no
        // error yet; LayerBlocks reports it if a row uses the mark.
        for (size_t s = 0; s < spriteNames.size(); ++s)
            if (spriteNames[s] == (*tiles)[i].GetText() && marks.count(mark[0]) == 0)
                marks[mark[0]] = int64_t(s);
    }
    const JSONValue* layers = member.Find("layers");
    // Layer l takes the hash at the same position, so the two counts must agree.
    if (layers == nullptr || !layers->IsArray() || layers->Size() != hashes.size())
    {
        outError = FormatString("%s: \"layers\" lists one layer of rows for each of the definition's %zu layers",
                                where.c_str(), hashes.size());
        return false;
    }
    JSONValue layerList = JSONValue::MakeArray();
    for (size_t l = 0; l < layers->Size(); ++l)
    {
        JSONValue blocks;
        if (!LayerBlocks((*layers)[l], grid, marks, names, emptyMark, FormatString("%s layers[%zu]", where.c_str(), l),
                         blocks, outError))
            return false;
        JSONValue layer = JSONValue::MakeObject();
        layer.Set("hash", JSONValue::MakeInteger(hashes[l]));
        JSONValue blockSet = JSONValue::MakeObject();
        blockSet.Set("blocks", blocks);
        layer.Set("blockSet", blockSet);
        layer.Set("width", JSONValue::MakeInteger(grid.width));
        layer.Set("height", JSONValue::MakeInteger(grid.height));
        layer.Set("blockColumns", JSONValue::MakeInteger(grid.Columns()));
        layer.Set("blockRows", JSONValue::MakeInteger(grid.Rows()));
        layer.Set("blockWidth", JSONValue::MakeInteger(grid.blockWidth));
        layer.Set("blockHeight", JSONValue::MakeInteger(grid.blockHeight));
        layerList.Append(layer);
    }
    Color32 clear;
    // The clear color is kept twice: as bytes to fill the tint corners, and as the doubles given,
    // without clamping, for the grid's "clearColor". A red of 0.5 is 127 in the corners and 0.5 in
    // the grid.
    double clearChannels[4] = {1, 1, 1, 1};
    if (const JSONValue* value = member.Find("clearColor"); value != nullptr)
    {
        const char* channelNames[4] = {"r", "g", "b", "a"};
        bool ok = value->IsObject() && ColorBytes(value, clear);
        for (int c = 0; ok && c < 4; ++c)
            if (const JSONValue* channel = value->Find(channelNames[c]); channel != nullptr)
                ok = channel->GetDouble(clearChannels[c]);
        if (!ok)
        {
            outError = where + ": \"clearColor\" is {\"r\", \"g\", \"b\", \"a\"}";
            return false;
        }
    }
    JSONValue tintBlocks;
    if (!TintBlocks(member.Find("tints"), grid, clear, where, tintBlocks, outError))
        return false;
    JSONValue tintGrid = JSONValue::MakeObject();
    JSONValue clearColor = JSONValue::MakeObject();
    clearColor.Set("r", JSONValue::MakeDouble(clearChannels[0]));
    clearColor.Set("g", JSONValue::MakeDouble(clearChannels[1]));
    clearColor.Set("b", JSONValue::MakeDouble(clearChannels[2]));
    clearColor.Set("a", JSONValue::MakeDouble(clearChannels[3]));
    tintGrid.Set("clearColor", clearColor);
    tintGrid.Set("blocks", tintBlocks);
    tintGrid.Set("blockColumns", JSONValue::MakeInteger(grid.Columns()));
    tintGrid.Set("blockRows", JSONValue::MakeInteger(grid.Rows()));
    tintGrid.Set("blockWidth", JSONValue::MakeInteger(grid.blockWidth));
    tintGrid.Set("blockHeight", JSONValue::MakeInteger(grid.blockHeight));

    // The stored key differs from the collection's stamp, so the map is built when it wakes.
    int64_t stamp = 0;
    const JSONValue* collection = DescribedObjectWithID(objects, collectionID);
    // A collection without "buildStamp" counts as stamp 0, so the key becomes 1.
    if (const JSONValue* collectionFields = collection != nullptr ? collection->Find("fields") : nullptr;
        collectionFields != nullptr && collectionFields->IsObject())
        Integer(*collectionFields, "buildStamp", stamp);
    // A stamp of 7 gives the key 8. At INT32_MAX the key goes back to 0, which still differs and
    // stays within 32 bits.
    const int64_t key = stamp == INT32_MAX ? 0 : stamp + 1;

    JSONValue& target = objects[objectIndex];
    const int64_t fieldsAt = target.FindIndex("fields");
    // The new values go into a copy of the fields, which is put back whole, so members not set
    // here stay as described.
    JSONValue written = target[size_t(fieldsAt)];
    written.Set("width", JSONValue::MakeInteger(grid.width));
    written.Set("height", JSONValue::MakeInteger(grid.height));
    written.Set("blockWidth", JSONValue::MakeInteger(grid.blockWidth));
    written.Set("blockHeight", JSONValue::MakeInteger(grid.blockHeight));
    written.Set("layers", layerList);
    written.Set("tintGrid", tintGrid);
    written.Set("CollectionKey", JSONValue::MakeInteger(key));
    target.Set("fields", written);
    return true;
}
} // namespace data_tile_map

bool TakeDescribedTileMaps(JSONValue& document, std::string& outError)
{
    return TakeToolMembers(
        document, data_tile_map::kMember, "MonoBehaviour",
        [&](size_t i, const JSONValue&, const JSONValue& member, std::string& error) {
            // "objects" is fetched again from document because TileMap writes to the object and
            // looks up others beside it, while the object handed to the callback is const.
            JSONValue& objects = document[size_t(document.FindIndex("objects"))];
            return data_tile_map::TileMap(objects, i, member, error);
        },
        outError);
}
