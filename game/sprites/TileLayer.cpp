// TileLayer: a tile map layer's blocks of tile ids.
#include "game/sprites/TileLayer.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// The object is gone when this returns, so an Alive test made later in the same method already
// sees it as missing.
void DestroyNow(TavixEngine::Object* object)
{
    TavixEngine::Object::DestroyImmediate(object, false);
}

} // namespace

void RaiseOutsideTheGrid()
{
    // The runtime's own error for an index outside an array, which a place outside the grid would be.
    ravlex::Raise<ravlex::IndexOutOfRangeException>("Array index is out of range.");
}

// A new block starts with a zero-length array rather than null, the same state CompactBlock
// returns it to. PrepareBlock makes the full array on the first write.
TileBlock::TileBlock()
{
    tileIds = ravlex::NewArray<int32_t>(0);
}

// Any one of the four is enough. Tile ids play no part, so an empty block can still have objects.
bool TileBlock::HasGameObjects()
{
    return TavixEngine::Alive(blockObject) || TavixEngine::Alive(renderMesh) || TavixEngine::Alive(meshCollider) ||
           TavixEngine::Alive(colliderMesh);
}

void TileBlock::DestroyGameObjects()
{
    if (TavixEngine::Alive(renderMesh))
        DestroyNow(renderMesh);
    if (TavixEngine::Alive(blockObject))
        DestroyNow(blockObject);
    renderMesh = nullptr;
    blockObject = nullptr;
    // DestroyCollider tests Alive itself, so a collider that went away with the block object is
    // not destroyed a second time.
    DestroyCollider();
}

void TileBlock::DestroyCollider()
{
    if (TavixEngine::Alive(colliderMesh))
        DestroyNow(colliderMesh);
    if (TavixEngine::Alive(meshCollider))
    {
        // The collider may hold a mesh other than colliderMesh, and that one is destroyed too. It
        // has to be read before the collider goes, since it is reached only through it.
        TavixEngine::Mesh* shared = meshCollider->get_sharedMesh();
        if (TavixEngine::Alive(shared) && TavixEngine::Object::InequalityOperator(shared, colliderMesh))
            DestroyNow(shared);
        DestroyNow(meshCollider);
    }
    colliderMesh = nullptr;
    meshCollider = nullptr;
}

// Only the children go; the block object and the four references of this block stay as they are.
void TileBlock::DestroyChildObjects()
{
    if (!TavixEngine::Alive(blockObject))
        return;
    auto* parent = static_cast<TavixEngine::Transform*>(
        ravlex::IsInstance(blockObject->get_transform(), ravlex::ClassOf<TavixEngine::Transform>()));
    const int32_t count = ravlex::NullCheck(parent)->GetChildCount();
    // Every child is collected before the first is destroyed, so the indices do not shift under the loop.
    auto* children = ravlex::NewArray<TavixEngine::Transform*>(count);
    for (int32_t i = 0; i < count; ++i)
        children->Elements()[i] = parent->GetChild(i);
    for (TavixEngine::Transform* child : *children)
        if (TavixEngine::Alive(child))
            DestroyNow(child->GetGameObject());
}

TileBlockSet::TileBlockSet()
{
    blocks = ravlex::NewArray<TileBlock*>(0);
}

// The block set must exist before Init runs, because Init stores the new block array in it.
TileLayer* TileLayer::New(int32_t hash, int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight)
{
    auto* layer = ravlex::New<TileLayer>();
    layer->blockSet = ravlex::New<TileBlockSet>();
    layer->Init(hash, width, height, blockWidth, blockHeight);
    return layer;
}

// Replaces the whole block array with fresh empty blocks, so tile ids held in earlier blocks are
// not carried over, even when the sizes stay the same.
void TileLayer::Init(int32_t newHash, int32_t newWidth, int32_t newHeight, int32_t newBlockWidth,
                     int32_t newBlockHeight)
{
    hash = newHash;
    width = newWidth;
    height = newHeight;
    blockWidth = newBlockWidth;
    blockHeight = newBlockHeight;
    // A block size of 0 or less cuts nothing: the layer has no blocks rather than a division by zero.
    blockColumns = blockWidth > 0 ? (width + blockWidth - 1) / blockWidth : 0;
    // Rounds up, so a partly filled last row still gets blocks: height 100 with block height 32
    // gives 131 / 32 = 4 rows, while height 96 gives 127 / 32 = 3.
    blockRows = blockHeight > 0 ? (height + blockHeight - 1) / blockHeight : 0;
    const int32_t count = blockColumns > 0 && blockRows > 0 ? blockColumns * blockRows : 0;
    auto* blocks = ravlex::NewArray<TileBlock*>(count);
    for (TileBlock*& block : *blocks)
        block = ravlex::New<TileBlock>();
    ravlex::NullCheck(blockSet)->blocks = blocks;
}

// Unlike Init, this makes only the array, sized from the stored columns and rows. Its entries are
// null until someone fills them, and the methods that use a block stop at their null check until
// then.
void TileLayer::AllocateBlockArray()
{
    ravlex::NullCheck(blockSet)->blocks = ravlex::NewArray<TileBlock*>(blockColumns * blockRows);
}

ravlex::ArrayOf<TileBlock*>* TileLayer::Blocks()
{
    return ravlex::NullCheck(ravlex::NullCheck(blockSet)->blocks);
}

bool TileLayer::IsEmpty()
{
    return Blocks()->Length() == 0;
}

// Blocks lie row by row: with 4 columns, block (1, 2) is entry 1 + 2 * 4 = 9. bx must be below
// blockColumns, because (4, 0) would name the same entry as (0, 1).
TileBlock* TileLayer::BlockAt(int32_t bx, int32_t by)
{
    return (*Blocks())[bx + by * blockColumns];
}

// This is the block's own array, not a copy, and it has zero length while the block holds no
// tiles.
ravlex::ArrayOf<int32_t>* TileLayer::BlockTiles(int32_t bx, int32_t by)
{
    return ravlex::NullCheck(BlockAt(bx, by))->tileIds;
}

TileLocation TileLayer::LocateTile(int32_t x, int32_t y)
{
    // The tests come before the arithmetic: they keep zero out of the divisions and stop an x past
    // the right edge from landing in a neighbouring block.
    if (x < 0 || y < 0 || x >= width || y >= height || blockWidth <= 0 || blockHeight <= 0)
        RaiseOutsideTheGrid();
    // With 32 by 32 blocks, tile (37, 70) lies in block (1, 2) at column 5 and row 6, so its
    // offset is 5 + 32 * 6 = 197.
    return {BlockAt(x / blockWidth, y / blockHeight), x % blockWidth + blockWidth * (y % blockHeight)};
}

// Reading never allocates: an empty block answers -1, the id for no tile, for every place in it.
int32_t TileLayer::GetTile(int32_t x, int32_t y)
{
    const TileLocation at = LocateTile(x, y);
    TileBlock* block = ravlex::NullCheck(at.block);
    if (block->IsEmpty())
        return -1;
    return (*block->tileIds)[at.offset];
}

void TileLayer::SetTile(int32_t x, int32_t y, int32_t id)
{
    const TileLocation at = LocateTile(x, y);
    TileBlock* block = ravlex::NullCheck(at.block);
    // An empty block has no element to write to, so its array is made first. The offset found
    // above stays valid, as it depends only on the block size. Writing -1 also fills an empty
    // block, and it keeps its array until it is compacted.
    PrepareBlock(block);
    (*block->tileIds)[at.offset] = id;
    // The flag is set even when the id was already there.
    block->dirty = true;
}

void TileLayer::PrepareBlock(TileBlock* block)
{
    if (!ravlex::NullCheck(block)->IsEmpty())
        return;
    // Blocks at the right and top edges get the full size too, so LocateTile's offset formula
    // holds for every block.
    block->tileIds = ravlex::NewArray<int32_t>(blockWidth * blockHeight);
    // Each place must start at -1, since any other value would read as a tile.
    for (int32_t& id : *block->tileIds)
        id = -1;
}

// One id other than -1 keeps the whole array. The dirty flag is left alone, so a block emptied
// here still counts as changed.
void TileLayer::CompactBlock(TileBlock* block)
{
    if (ravlex::NullCheck(block)->IsEmpty())
        return;
    for (int32_t id : *block->tileIds)
        if (id != -1)
            return;
    block->tileIds = ravlex::NewArray<int32_t>(0);
}

void TileLayer::Compact()
{
    for (TileBlock* block : *Blocks())
        CompactBlock(block);
}

// Needs the flags SetTile left, so it has to run before ClearDirty; afterwards it would find
// nothing to compact.
void TileLayer::CompactDirty()
{
    for (TileBlock* block : *Blocks())
        if (ravlex::NullCheck(block)->dirty)
            CompactBlock(block);
}

void TileLayer::ClearDirty()
{
    for (TileBlock* block : *Blocks())
        ravlex::NullCheck(block)->dirty = false;
}

// Counts blocks that hold an array, not blocks with visible tiles: one whose ids are all -1 is
// counted until it is compacted.
int32_t TileLayer::ActiveBlockCount()
{
    int32_t active = 0;
    for (TileBlock* block : *Blocks())
        if (!ravlex::NullCheck(block)->IsEmpty())
            ++active;
    return active;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::TileBlock, "Assembly-CSharp.dll", "Game", "TileBlock")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(dirty, tileIds, blockObject, renderMesh, meshCollider, colliderMesh);
    RAVLEX_METHODS(IsEmpty, HasGameObjects, DestroyGameObjects, DestroyCollider, DestroyChildObjects);
}

RAVLEX_DEFINE_CLASS(game::TileBlockSet, "Assembly-CSharp.dll", "Game", "TileBlockSet")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(blocks);
}

RAVLEX_DEFINE_CLASS(game::TileLayer, "Assembly-CSharp.dll", "Game", "TileLayer")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(hash, blockSet, width, height, blockColumns, blockRows, blockWidth, blockHeight, layerObject);
    b.Method("New", &game::TileLayer::New);
    // Blocks and LocateTile are not listed, as they serve the other methods in C++.
    RAVLEX_METHODS(Init, AllocateBlockArray, IsEmpty, BlockAt, BlockTiles, GetTile, SetTile, PrepareBlock,
                   CompactBlock, Compact, CompactDirty, ClearDirty, ActiveBlockCount);
}
