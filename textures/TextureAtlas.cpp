// TextureAtlas: the packing tree, size and format choice, and the level-by-level copy into the atlas.
#include "textures/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/Rect.h"
#include "core/TextureFormat.h"
#include "gfx/GraphicsCaps.h"
#include "textures/Texture2D.h"

namespace
{
constexpr int32_t kMaxShrinkRounds = 100;
constexpr int32_t kMinAtlasSize = 8;

enum CompressedMode : int32_t
{
    kAtlasUncompressed = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

// One node of the packing tree: a split (two children) or a leaf, free or holding one image. Atlas pixels.
struct AtlasNode
{
    // Both children are set together or both null, and the node owns them, so assigning a new root
    // frees the whole old tree and every leaf pointer into it.
    std::unique_ptr<AtlasNode> left;
    std::unique_ptr<AtlasNode> right;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Set only on a leaf that was handed out; Insert then refuses it for good, until the tree is
    // rebuilt.
    bool used = false;

    AtlasNode* Insert(int32_t w, int32_t h, int32_t padding, bool aligned);
};

// Next multiple of the 4-pixel block side: 102 gives 104, 104 stays 104.
int32_t RoundUpToFour(int32_t v)
{
    return (v + 3) & ~3;
}

// Finds a leaf for a w x h image and marks it used, or returns null with the tree unchanged. A
// free leaf much larger than the image is cut in two until the image fits snugly, which takes at
// most one cut per axis. A 100x50 image with padding 2 in a 256x256 leaf first gets a 256x52
// strip, then a 102x52 leaf within it.
AtlasNode* AtlasNode::Insert(int32_t w, int32_t h, int32_t padding, bool aligned)
{
    if (left != nullptr)
    {
        if (AtlasNode* placed = left->Insert(w, h, padding, aligned))
            return placed;
        return right->Insert(w, h, padding, aligned);
    }
    if (used)
        return nullptr;
    // Padding counts once per axis and half a pixel of tolerance absorbs float error: with padding
    // 2 a 64 wide leaf takes an image of 62 but not 63.
    if (width - padding + 0.5f < w || height - padding + 0.5f < h)
        return nullptr;
    const float dw = width - w;
    const float dh = height - h;
    // Slack of up to twice the padding on both axes, or of less than one block when aligned, is
    // not worth a cut, so the leaf is taken whole. It can therefore be larger than image plus
    // padding, and the copy step has to clip to the image size.
    if ((dw <= 2 * padding && dh <= 2 * padding) || (aligned && dw < 4 && dh < 4))
    {
        used = true;
        return this;
    }
    left = std::make_unique<AtlasNode>();
    right = std::make_unique<AtlasNode>();
    // The cut goes across the axis with more room left, which keeps the remaining free piece as
    // large as possible.
    if (dw > dh)
    {
        // In aligned mode only the start of the right child is rounded up, so every leaf begins on
        // a block boundary. A 102 wide left child is followed by a right child at offset 104, and
        // the two pixels between belong to neither.
        int32_t k = static_cast<int32_t>(w + padding);
        if (aligned)
            k = RoundUpToFour(k);
        *left = AtlasNode{nullptr, nullptr, x, y, float(w + padding), height, false};
        *right = AtlasNode{nullptr, nullptr, x + k, y, width - k, height, false};
    }
    else
    {
        int32_t k = static_cast<int32_t>(h + padding);
        if (aligned)
            k = RoundUpToFour(k);
        *left = AtlasNode{nullptr, nullptr, x, y, width, float(h + padding), false};
        *right = AtlasNode{nullptr, nullptr, x, y + k, width, height - k, false};
    }
    // This cannot fail: the left child has exactly image plus padding on the cut axis, and the
    // other axis has passed the size test above.
    return left->Insert(w, h, padding, aligned);
}

// Smallest power of two not below v, stopping at 2^30 so the shift cannot overflow; 0 and 1 both
// give 1.
int32_t NextPowerOfTwo(int64_t v)
{
    int32_t p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// Largest power of two not above v, so 1000 gives 512; anything below 2 gives 1. Comparing with v
// / 2 keeps p from overflowing.
int32_t PowerOfTwoAtMost(int32_t v)
{
    int32_t p = 1;
    while (p <= v / 2)
        p <<= 1;
    return p;
}

// Per distinct source: its packing size and where it went.
struct AtlasEntry
{
    Texture2D* texture = nullptr;
    // Packing size in pixels: it starts as the texture's size, halved if above the maximum, and
    // shrinks further in rounds where the full-size atlas is still too small.
    int32_t width = 0;
    int32_t height = 0;
    bool reduced = false;
    // Points into the tree of the current packing round and is valid only while that root lives.
    AtlasNode* node = nullptr;
};

// Halves a side until it fits: 3000 with a maximum of 1024 becomes 1500, then 750. Halving stops
// at 9 or below, so with a maximum of 8 a side of 18 stays at 9 and is left to the shrink rounds.
// The flag is only ever set, so the width and height calls can share it.
int32_t ReducedSide(int32_t side, int32_t maxSize, bool& reduced)
{
    if (side <= maxSize || side < 5)
        return side;
    reduced = true;
    side /= 2;
    while (side > maxSize && side > 9)
        side /= 2;
    return side;
}

// Bytes per 4x4 block. The caller's mode choice lets only DXT1 and DXT5 get here.
size_t BlockBytes(int32_t format)
{
    return format == kTexFormatDXT1 ? 8 : 16;
}

// Copies the source's block rows into the atlas level at block (blockX, blockY), clipped to the level; a DXT1
// source into a DXT5 atlas gets an opaque alpha block before each colour block.
void CopyBlocks(const uint8_t* source, size_t sourceBytes, int32_t sourceWidth, int32_t sourceHeight,
                int32_t sourceFormat, uint8_t* level, int32_t levelWidth, int32_t levelHeight, int32_t atlasFormat,
                int32_t blockX, int32_t blockY)
{
    // Partial blocks at the edge are stored whole, hence the rounding up.
    const int32_t sourceBlocksWide = (sourceWidth + 3) / 4;
    const int32_t sourceBlocksHigh = (sourceHeight + 3) / 4;
    const int32_t levelBlocksWide = (levelWidth + 3) / 4;
    const int32_t levelBlocksHigh = (levelHeight + 3) / 4;
    const size_t sourceBlock = BlockBytes(sourceFormat);
    const size_t atlasBlock = BlockBytes(atlasFormat);
    const int32_t columns = std::min(sourceBlocksWide, levelBlocksWide - blockX);
    for (int32_t row = 0; row < sourceBlocksHigh && blockY + row < levelBlocksHigh && columns > 0; ++row)
    {
        const size_t sourceRow = size_t(row) * size_t(sourceBlocksWide) * sourceBlock;
        // A source with fewer bytes than its size implies ends the copy at the last complete row
        // instead of being read past its end.
        if (sourceRow + size_t(columns) * sourceBlock > sourceBytes)
            return;
        const uint8_t* in = source + sourceRow;
        uint8_t* out = level + (size_t(blockY + row) * size_t(levelBlocksWide) + size_t(blockX)) * atlasBlock;
        // Equal block sizes mean equal formats here. The only other pairing is DXT1 into DXT5,
        // because a single DXT5 source already rules out a DXT1 atlas.
        if (sourceBlock == atlasBlock)
        {
            memcpy(out, in, size_t(columns) * atlasBlock);
            continue;
        }
        for (int32_t column = 0; column < columns; ++column, in += 8, out += 16)
        {
            // All bits set gives both alpha endpoints 255 and index 7 for every pixel, which
            // decodes to 255.
            memset(out, 0xFF, 8);
            memcpy(out + 8, in, 8);
        }
    }
}

// Walks the mip chains of atlas and source in step, copying whole blocks without decoding them.
// Positions, node size and level sizes halve together, while the two byte offsets advance by the
// size of the level just passed.
void CopyCompressedSource(Texture2D& atlas, const AtlasEntry& entry, int32_t atlasWidth, int32_t atlasHeight)
{
    Texture2D& texture = *entry.texture;
    if (texture.GetRawImageData() == nullptr)
    {
        ErrorString(FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write access is "
                                 "enabled in the texture importer advanced settings\n",
                                 texture.GetName())
                        .c_str());
        return;
    }
    const int32_t atlasFormat = atlas.GetTextureFormat();
    const int32_t sourceFormat = texture.GetTextureFormat();
    const int32_t levels = std::min(atlas.DataMipCount(), texture.DataMipCount());
    int32_t x = static_cast<int32_t>(entry.node->x);
    int32_t y = static_cast<int32_t>(entry.node->y);
    float nodeWidth = entry.node->width;
    float nodeHeight = entry.node->height;
    int32_t levelWidth = atlasWidth;
    int32_t levelHeight = atlasHeight;
    int32_t sourceWidth = texture.GetPixelWidth();
    int32_t sourceHeight = texture.GetPixelHeight();
    size_t atlasOffset = 0;
    size_t sourceOffset = 0;
    const size_t atlasBytes = atlas.GetRawImageDataSize();
    const size_t sourceBytes = texture.GetRawImageDataSize();
    for (int32_t level = 0; level < levels; ++level)
    {
        const size_t levelBytes = size_t(CalculateImageSize(levelWidth, levelHeight, atlasFormat));
        if (atlasOffset + levelBytes > atlasBytes || sourceOffset >= sourceBytes)
            return;
        CopyBlocks(texture.GetRawImageData() + sourceOffset, sourceBytes - sourceOffset, sourceWidth, sourceHeight,
                   sourceFormat, atlas.GetRawImageData() + atlasOffset, levelWidth, levelHeight, atlasFormat, x / 4,
                   y / 4);
        // The next level is copied only if its position is again a multiple of 4 and the node
        // still covers a whole block there. A node at x = 104 goes to block 26, then at x = 52 to
        // block 13, and stops because 26 is not a multiple of 4.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || static_cast<int32_t>(nodeWidth) < 8 ||
            static_cast<int32_t>(nodeHeight) < 8)
            return;
        atlasOffset += levelBytes;
        sourceOffset += size_t(CalculateImageSize(sourceWidth, sourceHeight, sourceFormat));
        x /= 2;
        y /= 2;
        nodeWidth /= 2;
        nodeHeight /= 2;
        // Sides stop at 4 because a smaller level still occupies one full block.
        levelWidth = std::max(levelWidth / 2, 4);
        levelHeight = std::max(levelHeight / 2, 4);
        sourceWidth = std::max(sourceWidth / 2, 4);
        sourceHeight = std::max(sourceHeight / 2, 4);
    }
}

void CopyUncompressedSource(Texture2D& atlas, const AtlasEntry& entry, int32_t padding, PixelImage& scratch)
{
    Texture2D& texture = *entry.texture;
    const int32_t levels = std::min(atlas.DataMipCount(), texture.DataMipCount());
    int32_t x = static_cast<int32_t>(entry.node->x);
    int32_t y = static_cast<int32_t>(entry.node->y);
    // The copied area leaves out the padding and never exceeds the packing size, since a leaf may
    // be wider than image plus padding.
    int32_t cw = std::min(std::max(static_cast<int32_t>(entry.node->width) - padding, 1), entry.width);
    int32_t ch = std::min(std::max(static_cast<int32_t>(entry.node->height) - padding, 1), entry.height);
    int32_t packWidth = entry.width;
    int32_t packHeight = entry.height;
    for (int32_t level = 0; level < levels; ++level)
    {
        PixelImageView atlasLevel;
        if (!atlas.GetImageReference(atlasLevel, 0, level))
            return;
        const PixelImageView destination = atlasLevel.SubView(x, y, cw, ch);
        PixelImageView source;
        bool haveSource = texture.GetImageReference(source, 0, level);
        if (!haveSource)
        {
            // Compressed or without pixels: whatever the texture can hand out, at the packing size.
            scratch.Reformat(packWidth, packHeight, kTexFormatRGBA32, false);
            source = scratch.View();
            haveSource = texture.CopyToImage(source, 0);
        }
        // Sizes differ when the source was reduced or shrunk for packing; then it is resampled.
        if (haveSource)
            destination.BlitFrom(source,
                                 source.GetWidth() == cw && source.GetHeight() == ch ? kBlitCopy : kBlitBilinear);
        x /= 2;
        y /= 2;
        cw /= 2;
        ch /= 2;
        packWidth = std::max(packWidth / 2, 1);
        packHeight = std::max(packHeight / 2, 1);
    }
}

// Chooses packing sizes and a format mode, repeats the packing with a larger atlas or smaller
// images until everything fits, then writes the rectangles and copies the pixels. The atlas itself
// is not touched until Reinitialize.
bool PackTextureAtlas(Texture2D& atlas, int32_t maxSize, std::vector<Texture2D*>& textures, Rectf* outRects,
                      int32_t padding, int32_t initFlags)
{
    maxSize = std::max(maxSize, kMinAtlasSize);
    // The growth steps double up to the maximum: any other value would step past it and never give up.
    maxSize = PowerOfTwoAtMost(maxSize);

    std::vector<AtlasEntry> entries(textures.size());
    // The mode only moves from DXT1 to DXT5 to uncompressed, never back, so the result does not
    // depend on the order of the textures. A reduced source forces uncompressed because blocks
    // cannot be rescaled by copying.
    int32_t mode = kAtlasDXT1;
    bool anyMips = false;
    bool allMips = true;
    for (size_t i = 0; i < textures.size(); ++i)
    {
        AtlasEntry& entry = entries[i];
        entry.texture = textures[i];
        entry.width = ReducedSide(entry.texture->GetPixelWidth(), maxSize, entry.reduced);
        entry.height = ReducedSide(entry.texture->GetPixelHeight(), maxSize, entry.reduced);
        if (entry.reduced)
            mode = kAtlasUncompressed;
        const int32_t format = entry.texture->GetTextureFormat();
        if (format == kTexFormatDXT5)
        {
            if (mode == kAtlasDXT1)
                mode = kAtlasDXT5;
        }
        else if (format != kTexFormatDXT1)
            mode = kAtlasUncompressed;
        anyMips = anyMips || entry.texture->HasMips();
        allMips = allMips && entry.texture->HasMips();
    }
    // Compressed levels come straight from the sources, so a chain that only some of them have
    // cannot be filled that way.
    if (anyMips && !allMips)
        mode = kAtlasUncompressed;

    // Largest images go in first, through an index list, so entries stays in the caller's order
    // for outRects; equal areas keep their given order.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return int64_t(entries[a].width) * entries[a].height > int64_t(entries[b].width) * entries[b].height;
    });

    int64_t area = 0;
    for (const AtlasEntry& entry : entries)
        area += int64_t(entry.width) * entry.height;
    // First guess from the area without padding: four 100x100 images have area 40000 and root 200,
    // giving width 256, and 40000 / 256 = 156 gives height 256.
    int32_t width = std::min(maxSize, NextPowerOfTwo(static_cast<int64_t>(std::sqrt(static_cast<double>(area)))));
    int32_t height = std::min(maxSize, NextPowerOfTwo(area / width));

    AtlasNode root;
    int32_t shrinkRounds = 0;
    for (;;)
    {
        root = AtlasNode{nullptr, nullptr, 0.0f, 0.0f, float(width), float(height), false};
        bool placedAll = true;
        for (size_t index : order)
        {
            AtlasEntry& entry = entries[index];
            entry.node = root.Insert(entry.width, entry.height, padding, mode != kAtlasUncompressed);
            if (entry.node == nullptr)
            {
                placedAll = false;
                break;
            }
        }
        if (placedAll)
            break;
        // With no room left to grow, images lose a quarter per side, 100 to 75, while those with a
        // side under 5 stay as they are. Otherwise the shorter side doubles, height first on a
        // tie: 256x256, 256x512, 512x512.
        if (width == maxSize && height == maxSize)
        {
            for (AtlasEntry& entry : entries)
                if (entry.width >= 5 && entry.height >= 5)
                {
                    entry.width = entry.width * 3 / 4;
                    entry.height = entry.height * 3 / 4;
                }
            mode = kAtlasUncompressed;
            if (++shrinkRounds >= kMaxShrinkRounds)
                return false;
        }
        else if (width == maxSize)
            height *= 2;
        else if (height == maxSize)
            width *= 2;
        else if (width >= height)
            height *= 2;
        else
            width *= 2;
    }

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const AtlasNode& node = *entries[i].node;
        const float x = node.x;
        const float y = node.y;
        const float w = float(entries[i].width);
        const float h = float(entries[i].height);
        // The rectangle covers the image without its padding: 100 pixels at x = 104 in a 256 wide
        // atlas give x 0.40625 and width 0.390625.
        outRects[i] = Rectf(x / width, y / height, (w + x) / width - x / width, (h + y) / height - y / height);
    }

    int32_t format = kTexFormatARGB32;
    if (mode == kAtlasDXT1)
        format = kTexFormatDXT1;
    else if (mode == kAtlasDXT5)
        format = kTexFormatDXT5;
    else
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool all4444 = std::all_of(entries.begin(), entries.end(), [](const AtlasEntry& entry) {
            const int32_t f = entry.texture->GetTextureFormat();
            return f == kTexFormatARGB4444 || f == kTexFormatRGBA4444;
        });
        if (all4444 && caps.textureFormatSupported[kTexFormatARGB4444])
            format = kTexFormatARGB4444;
        else if (all4444 && caps.textureFormatSupported[kTexFormatRGBA4444])
            format = kTexFormatRGBA4444;
    }

    if (!atlas.Reinitialize(width, height, format, (anyMips ? kTextureMipChain : 0) | initFlags, 1, 0))
        return false;
    // Padding and unused areas are never written by the copies, so they are cleared here.
    if (atlas.GetRawImageData() != nullptr)
        memset(atlas.GetRawImageData(), 0, atlas.GetRawImageDataSize());

    PixelImage scratch;
    for (size_t index : order)
    {
        if (mode != kAtlasUncompressed)
            CopyCompressedSource(atlas, entries[index], width, height);
        else
            CopyUncompressedSource(atlas, entries[index], padding, scratch);
    }
    return true;
}
} // namespace

// Reduces the list to distinct textures, packs those and spreads the rectangles back over the
// caller's list. When packing fails only the null entries' rectangles have been written.
bool PackTextures(Texture2D& atlas, int32_t maxSize, int32_t count, Texture2D* const* textures, Rectf* outRects,
                  int32_t padding, bool apply, bool makeNoLongerReadable)
{
    maxSize = std::min(maxSize, GetGraphicsCaps().maxTextureSize);

    std::vector<Texture2D*> distinct;
    std::vector<int32_t> distinctIndex(size_t(std::max(count, 0)), -1);
    for (int32_t i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // For a texture not seen before this equals distinct.size(), the very position push_back
        // gives it next.
        distinctIndex[i] = static_cast<int32_t>(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }

    // With nothing but null entries the packing is skipped, yet the apply step still runs on the
    // atlas as it is.
    if (!distinct.empty())
    {
        std::vector<Rectf> distinctRects(distinct.size());
        if (!PackTextureAtlas(atlas, maxSize, distinct, distinctRects.data(), padding,
                              apply ? 0 : kTextureKeepPreviousStorage))
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (distinctIndex[i] >= 0)
                outRects[i] = distinctRects[size_t(distinctIndex[i])];
    }

    if (apply)
    {
        // Block-compressed levels were already copied from the sources and are kept.
        if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
            atlas.RegenerateMips();
        if (makeNoLongerReadable)
        {
            atlas.SetIsReadable(false);
            atlas.ClearGpuOnly();
        }
        atlas.OnAfterLoad(0);
    }
    return true;
}
