// TextFormat: the format a run of text is drawn with (style, colour, size, material and an image rectangle), the
// rich-text tag records that change it, and the stack of formats a layout keeps while it walks the tags.
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "core/LabeledArray.h"

// Style bits of a format.
enum FontStyleBits : int32_t
{
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
};

struct TextFormatEntry
{
    int32_t style = 0;
    PackedColorRGBA color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    // A quad's texture rectangle; carried along by plain text formats.
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// The kind bits of a tag record.
enum RichTextTagKind : int32_t
{
    kTagBold = 1,
    kTagItalic = 2,
    kTagColor = 4,
    kTagSize = 8,
    kTagMaterial = 0x10,
    kTagQuad = 0x20,
    kTagClosing = 0x8000,
};

struct RichTextTag
{
    int32_t start = 0;    // position of the '<'
    int32_t length = 0;   // characters from '<' through the tag's last one; 0 for a quad's own close
    TextFormatEntry format;
    int32_t kind = kTagClosing;
};

// One base entry that never leaves; tags push and pop above it.
class TextFormatStack
{
public:
    explicit TextFormatStack(const TextFormatEntry& base);
    const TextFormatEntry& Top() const { return entries[entries.Size() - 1]; }
    // A closing record pops; any other pushes a copy of the top changed by the record's kind bits.
    void Apply(const RichTextTag& tag);
    uint64_t Depth() const { return entries.Size(); }

private:
    LabeledArray<TextFormatEntry> entries{kMemFont};
};
