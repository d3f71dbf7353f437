// TintGrid: a tile map's corner colours in blocks.
#include "game/sprites/TintGrid.h"

#include "game/sprites/TileLayer.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>

namespace game {

namespace {

// Keeps one colour per tile corner, cut into blocks that take memory only once a corner in them is
// written. SetTint allocates the blocks, finds the corner through LocateCorner and stores it
// through WriteCorner, which gives an empty block its colour array first. GetTint takes the same
// route but answers with clearColor wherever no array exists. Clear and Compact drop arrays that
// hold nothing but that colour, so a block without an array and one filled with clearColor must
// always read alike.
bool SameBytes(TavixEngine::Color32 a, TavixEngine::Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

TintBlock::TintBlock()
{
    cornerColors = ravlex::NewArray<TavixEngine::Color32>(0);
}

TintGrid::TintGrid()
{
    blocks = ravlex::NewArray<TintBlock*>(0);
}

TintGrid* TintGrid::New(int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight)
{
    auto* grid = ravlex::New<TintGrid>();
    // Rounds up so that a partly filled last block still counts: a width of 10 with blocks of 4
    // gives (10 + 3) / 4 = 3 columns. A block size of zero or less gives no columns instead of a
    // division by zero.
    grid->blockColumns = blockWidth > 0 ? (width + blockWidth - 1) / blockWidth : 0;
    grid->blockRows = blockHeight > 0 ? (height + blockHeight - 1) / blockHeight : 0;
    grid->blockWidth = blockWidth;
    grid->blockHeight = blockHeight;
    return grid;
}

void TintGrid::AllocateBlocks()
{
    // With no columns or no rows the array has length 0, so IsEmpty stays true after this call.
    const int32_t count = blockColumns > 0 && blockRows > 0 ? blockColumns * blockRows : 0;
    blocks = ravlex::NewArray<TintBlock*>(count);
    for (TintBlock*& block : *blocks)
        block = ravlex::New<TintBlock>();
}

// The clear colour and the block sizes stay, so GetTint answers clearColor from here on and the
// next SetTint allocates new blocks.
void TintGrid::RemoveAllBlocks()
{
    blocks = ravlex::NewArray<TintBlock*>(0);
}

TintBlock* TintGrid::BlockAt(int32_t bx, int32_t by)
{
    if (IsEmpty())
        return nullptr;
    // bx is not compared with blockColumns, so callers must keep it in range: with 3 columns, (3,
    // 0) gives index 3, which is block (0, 1).
    return (*blocks)[bx + by * blockColumns];
}

// In a grid without blocks BlockAt gives null and PrepareBlock raises the null reference, so
// blocks have to be allocated first.
TintBlock* TintGrid::PreparedBlockAt(int32_t bx, int32_t by)
{
    TintBlock* block = BlockAt(bx, by);
    PrepareBlock(block);
    return block;
}

void TintGrid::PrepareBlock(TintBlock* block)
{
    if (ravlex::NullCheck(block)->HasColors())
        return;
    // One corner more than tiles each way: a block of 4 x 4 tiles holds 5 x 5 = 25 colours. They
    // are filled with the clear colour so that the corners not yet written read as they did
    // without an array.
    block->cornerColors = ravlex::NewArray<TavixEngine::Color32>((blockWidth + 1) * (blockHeight + 1));
    const TavixEngine::Color32 clear = TavixEngine::Color32::FromColor(clearColor);
    for (TavixEngine::Color32& corner : *block->cornerColors)
        corner = clear;
}

TintCorner TintGrid::LocateCorner(int32_t x, int32_t y)
{
    // The far edge itself is a valid corner, hence > and not >=. The limit is counted in whole
    // blocks: for a width of 10 in blocks of 4, x may go up to 12.
    if (blockWidth <= 0 || blockHeight <= 0 || x < 0 || y < 0 || x > blockColumns * blockWidth ||
        y > blockRows * blockHeight)
        RaiseOutsideTheGrid();
    // Subtracting 1 gives a border corner to the lower block: with blocks of 4, x = 4 lies in
    // block 0 at local 4, and x = 5 in block 1 at local 1. The max keeps x = 0 in block 0; with
    // blocks 1 wide it would otherwise land in block -1.
    const int32_t bx = std::max(x - 1, 0) / blockWidth;
    const int32_t by = std::max(y - 1, 0) / blockHeight;
    // With 3 columns of 4 x 4 blocks, corner (5, 6) has bx = 1 and by = 1, so its block index is 1
    // + 3 * 1 = 4 and its offset (5 - 4) + (6 - 4) * 5 = 11.
    return {bx + blockColumns * by, (x - blockWidth * bx) + (y - blockHeight * by) * (blockWidth + 1)};
}

TavixEngine::Color TintGrid::GetTint(int32_t x, int32_t y)
{
    // Reading never allocates. Coordinates are not checked on this path, so an empty grid answers
    // clearColor for any corner.
    if (IsEmpty())
        return clearColor;
    const TintCorner at = LocateCorner(x, y);
    TintBlock* block = ravlex::NullCheck((*blocks)[at.blockIndex]);
    if (!block->HasColors())
        return clearColor;
    return TavixEngine::Color32::ToColor((*block->cornerColors)[at.offset]);
}

void TintGrid::WriteCorner(int32_t bx, int32_t by, int32_t offset, TavixEngine::Color32 color)
{
    // Preparing comes before the write because an empty block has no element at the offset.
    TintBlock* block = PreparedBlockAt(bx, by);
    (*block->cornerColors)[offset] = color;
    block->dirty = true;
}

void TintGrid::SetTint(int32_t x, int32_t y, TavixEngine::Color color)
{
    // Blocks must exist before WriteCorner runs, since BlockAt gives null in an empty grid.
    if (IsEmpty())
        AllocateBlocks();
    const TintCorner at = LocateCorner(x, y);
    const int32_t bx = std::max(x - 1, 0) / blockWidth;
    const int32_t by = std::max(y - 1, 0) / blockHeight;
    const TavixEngine::Color32 bytes = TavixEngine::Color32::FromColor(color);
    WriteCorner(bx, by, at.offset, bytes);
    // The neighbours that hold the same corner on their lower or left border are marked dirty too, so the next
    // build redraws the seam on both sides.
    const bool copyRight = x != 0 && x % blockWidth == 0 && bx + 1 < blockColumns;
    // The test for 0 is needed because 0 is a multiple of the block height yet lies on no shared
    // border; the last test leaves out the grid's far edge, which has no neighbour.
    const bool copyUp = y != 0 && y % blockHeight == 0 && by + 1 < blockRows;
    const int32_t stride = blockWidth + 1;
    // In a grid of 2 x 2 blocks of 4 x 4 tiles, corner (4, 4) is stored four times: block (0, 0)
    // offset 24, (1, 0) offset 20, (0, 1) offset 4 and (1, 1) offset 0.
    if (copyRight)
        WriteCorner(bx + 1, by, (x - blockWidth * (bx + 1)) + (y - blockHeight * by) * stride, bytes);
    if (copyUp)
        WriteCorner(bx, by + 1, (x - blockWidth * bx) + (y - blockHeight * (by + 1)) * stride, bytes);
    if (copyRight && copyUp)
        WriteCorner(bx + 1, by + 1, (x - blockWidth * (bx + 1)) + (y - blockHeight * (by + 1)) * stride, bytes);
}

void TintGrid::ResetBlock(TintBlock* block)
{
    if (!ravlex::NullCheck(block)->HasColors())
        return;
    const TavixEngine::Color32 clear = TavixEngine::Color32::FromColor(clearColor);
    for (TavixEngine::Color32& corner : *block->cornerColors)
        corner = clear;
}

// The new clear colour is set first because both ResetBlock and Compact read it. After the reset
// each array matches it, so Compact frees them all; the block objects stay.
void TintGrid::Clear(TavixEngine::Color color)
{
    clearColor = color;
    for (TintBlock* block : *ravlex::NullCheck(blocks))
        ResetBlock(block);
    Compact();
}

// A single differing corner keeps the whole array. The comparison is made on the converted bytes,
// the same form in which WriteCorner stores them.
void TintGrid::CompactBlock(TintBlock* block)
{
    if (!ravlex::NullCheck(block)->HasColors())
        return;
    const TavixEngine::Color32 clear = TavixEngine::Color32::FromColor(clearColor);
    for (TavixEngine::Color32 corner : *block->cornerColors)
        if (!SameBytes(corner, clear))
            return;
    // Once dropped, the block follows clearColor, so a later change of that field changes what its
    // corners read.
    block->cornerColors = ravlex::NewArray<TavixEngine::Color32>(0);
}

void TintGrid::Compact()
{
    for (TintBlock* block : *ravlex::NullCheck(blocks))
        CompactBlock(block);
}

// Dirty marks gather over any number of SetTint calls until this runs.
void TintGrid::ClearDirty()
{
    for (TintBlock* block : *ravlex::NullCheck(blocks))
        ravlex::NullCheck(block)->dirty = false;
}

// Counts blocks that hold an array, including one whose corners have all gone back to the clear
// colour but which Compact has not visited yet.
int32_t TintGrid::ActiveBlockCount()
{
    int32_t active = 0;
    for (TintBlock* block : *ravlex::NullCheck(blocks))
        if (ravlex::NullCheck(block)->HasColors())
            ++active;
    return active;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::TintBlock, "Assembly-CSharp.dll", "Game", "TintBlock")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(cornerColors, dirty);
    RAVLEX_METHODS(HasColors);
}

RAVLEX_DEFINE_CLASS(game::TintGrid, "Assembly-CSharp.dll", "Game", "TintGrid")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(clearColor, blocks, blockColumns, blockRows, blockWidth, blockHeight);
    b.Method("New", &game::TintGrid::New);
    RAVLEX_METHODS(AllocateBlocks, RemoveAllBlocks, IsEmpty, BlockAt, PreparedBlockAt, PrepareBlock, GetTint, SetTint,
                   ResetBlock, Clear, CompactBlock, Compact, ClearDirty, ActiveBlockCount);
}
