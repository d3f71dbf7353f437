// TextFormat: applying tag records to the format stack.
#include "text_gui/text/TextFormat.h"

TextFormatStack::TextFormatStack(const TextFormatEntry& base)
{
    entries.PushBack(base);
}

void TextFormatStack::Apply(const RichTextTag& tag)
{
    if ((tag.kind & kTagClosing) != 0)
    {
        // Markup that reached a layout nests, so the base entry is never popped; a stray record cannot do it either.
        if (entries.Size() > 1)
            entries.ResizeDown(entries.Size() - 1);
        return;
    }
    TextFormatEntry next = Top();
    if ((tag.kind & kTagBold) != 0)
        next.style |= kFontStyleBold;
    if ((tag.kind & kTagItalic) != 0)
        next.style |= kFontStyleItalic;
    if ((tag.kind & kTagColor) != 0)
        next.color = tag.format.color;
    if ((tag.kind & kTagSize) != 0)
        next.size = tag.format.size;
    if ((tag.kind & kTagMaterial) != 0)
        next.material = tag.format.material;
    entries.PushBack(next);
}
