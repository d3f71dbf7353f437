// TintGrid: a tile map's colours at the corners of its tiles, cut into blocks as its layers are; a corner on a
// block border is stored in both blocks so that each block's mesh can be coloured from its own corners.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct TintBlock : ravlex::Object {
    TintBlock();
    RAVLEX_STAMP_CONSTRUCTOR(TintBlock, ravlex::Object)

    // (block width + 1) x (block height + 1), row stride block width + 1; empty while the block is all clear.
    ravlex::ArrayOf<TavixEngine::Color32>* cornerColors = nullptr;
    bool dirty = false;

    bool HasColors() { return cornerColors != nullptr && cornerColors->Length() > 0; }
};

// Where a corner lives: its block's index and its place in the block's colours.
struct TintCorner {
    int32_t blockIndex = 0;
    int32_t offset = 0;
};

struct TintGrid : ravlex::Object {
    // Clear colour white, no blocks.
    TintGrid();
    RAVLEX_STAMP_CONSTRUCTOR(TintGrid, ravlex::Object)
    static TintGrid* New(int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight);

    TavixEngine::Color clearColor{1, 1, 1, 1};
    ravlex::ArrayOf<TintBlock*>* blocks = nullptr; // empty until the first tint is set
    int32_t blockColumns = 0, blockRows = 0;
    int32_t blockWidth = 0, blockHeight = 0;

    void AllocateBlocks();
    void RemoveAllBlocks();
    bool IsEmpty() { return blocks == nullptr || blocks->Length() == 0; }
    // Null while the grid has no blocks.
    TintBlock* BlockAt(int32_t bx, int32_t by);
    TintBlock* PreparedBlockAt(int32_t bx, int32_t by);
    void PrepareBlock(TintBlock* block);
    // A corner on a block border belongs to the block on its lower-left side. A corner outside the grid's
    // blocks raises IndexOutOfRangeException: past the right edge its block would be the next row's.
    TintCorner LocateCorner(int32_t x, int32_t y);
    TavixEngine::Color GetTint(int32_t x, int32_t y);
    // Writes the corner's block and every neighbour that shares the corner, marking each of them dirty.
    void SetTint(int32_t x, int32_t y, TavixEngine::Color color);
    void ResetBlock(TintBlock* block);
    void Clear(TavixEngine::Color color);
    void CompactBlock(TintBlock* block);
    void Compact();
    void ClearDirty();
    int32_t ActiveBlockCount();

private:
    void WriteCorner(int32_t bx, int32_t by, int32_t offset, TavixEngine::Color32 color);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TintBlock)
RAVLEX_DECLARE_CLASS(game::TintGrid)
