// sp2dSourceLinks: the smaller stored settings records of an authored collection.
#include "game/sprites/sp2dSourceLinks.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Object.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Copies, compares and labels stored source records, with no state beyond their own fields.
// Copying takes over references, so two records then share the same textures, materials and
// targets. Labels and completeness checks go through Present, which asks whether a linked object
// is alive and not merely whether the pointer is set. Copy, comparison and registration each spell
// out their fields, so a new setting has to be added to each list by hand.
bool Present(TavixEngine::Object* link)
{
    return TavixEngine::Alive(link);
}

} // namespace

void sp2dTextureSource::CopySettings(sp2dTextureSource* s)
{
    // Checked before the first assignment, so a null source leaves this record unchanged.
    ravlex::NullCheck(s);
    texture = s->texture;
    regionX = s->regionX;
    regionY = s->regionY;
    regionWidth = s->regionWidth;
    anchorIndex = s->anchorIndex;
    colliderKind = s->colliderKind;
    scale = s->scale;
    padding = s->padding;
    regionHeight = s->regionHeight;
    borderLeft = s->borderLeft;
    borderRight = s->borderRight;
    borderTop = s->borderTop;
    borderBottom = s->borderBottom;
    diceWidth = s->diceWidth;
    diceHeight = s->diceHeight;
    sliceMode = s->sliceMode;
    sourceFormat = s->sourceFormat;
}

// Covers the same fields as CopySettings, so records that differ only in editorState count as the
// same. The texture is compared with the engine's own equality operator, not by pointer.
bool sp2dTextureSource::SameSettings(sp2dTextureSource* o)
{
    ravlex::NullCheck(o);
    return TavixEngine::Object::EqualityOperator(texture, o->texture) && regionX == o->regionX &&
           regionY == o->regionY && regionWidth == o->regionWidth && anchorIndex == o->anchorIndex &&
           colliderKind == o->colliderKind && TavixEngine::Vector3::Equal(scale, o->scale) && padding == o->padding &&
           regionHeight == o->regionHeight && borderLeft == o->borderLeft && borderRight == o->borderRight &&
           borderTop == o->borderTop && borderBottom == o->borderBottom && diceWidth == o->diceWidth &&
           diceHeight == o->diceHeight && sliceMode == o->sliceMode && sourceFormat == o->sourceFormat;
}

ravlex::String* sp2dTextureSource::SourceLabel()
{
    return Present(texture) ? texture->get_name() : ravlex::StringNew(names::NoTextureLabel);
}

// Takes every field, linkVersion included, so the copy carries the source's version and not the
// default of 1.
void sp2dLinkedSource::CopySettings(sp2dLinkedSource* s)
{
    ravlex::NullCheck(s);
    active = s->active;
    sourceObject = s->sourceObject;
    sourceData = s->sourceData;
    useFirstSprite = s->useFirstSprite;
    keepScale = s->keepScale;
    spriteIndex = s->spriteIndex;
    linkedMaterial = s->linkedMaterial;
    linkedTexture = s->linkedTexture;
    materialIndex = s->materialIndex;
    shareMaterial = s->shareMaterial;
    fallbackObject = s->fallbackObject;
    linkVersion = s->linkVersion;
}

ravlex::String* sp2dLinkedSource::SourceLabel()
{
    if (!Present(sourceObject) || !Present(sourceData))
        return ravlex::StringNew(names::IncompleteLinkLabel);
    ravlex::String* label = sourceObject->get_name();
    // Only a missing material adds the suffix. A missing linkedTexture does not show in the label,
    // although IsComplete rejects the record for it.
    if (!Present(linkedMaterial))
        label = ravlex::StringConcat(label, ravlex::StringNew(names::NoThirdLinkSuffix));
    return label;
}

// Needs the active flag and four live links. fallbackObject is not among them, so a record without
// a fallback can still be complete.
bool sp2dLinkedSource::IsComplete()
{
    return active && Present(sourceObject) && Present(sourceData) && Present(linkedMaterial) &&
           Present(linkedTexture);
}

// A new link starts with a string object in place of null; it stays unusable until it has both a
// name and a live target.
sp2dNamedLink::sp2dNamedLink()
{
    linkName = ravlex::StringEmpty();
}

void sp2dNamedLink::CopySettings(sp2dNamedLink* s)
{
    // The null check here also covers the read of linkTarget on the next line.
    linkName = ravlex::NullCheck(s)->linkName;
    linkTarget = s->linkTarget;
}

// Null and empty names are treated alike, and a target that is no longer alive makes the link
// unusable even if its name is set.
bool sp2dNamedLink::IsUsableLink()
{
    return !ravlex::StringIsNullOrEmpty(linkName) && Present(linkTarget);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSourceScale, "Assembly-CSharp.dll", "Game", "sp2dSourceScale")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(scaleFactor, scaleVector, scaleAnchor);
}

RAVLEX_DEFINE_CLASS(game::sp2dTextureSource, "Assembly-CSharp.dll", "Game", "sp2dTextureSource")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    // editorState is registered and so belongs to the stored record, even though copying and
    // comparing pass over it.
    RAVLEX_FIELDS(texture, regionX, regionY, regionWidth, anchorIndex, colliderKind, scale, editorState, padding,
                  regionHeight, borderLeft, borderRight, borderTop, borderBottom, diceWidth, diceHeight, sliceMode,
                  sourceFormat);
    RAVLEX_METHODS(CopySettings, SameSettings, SourceLabel);
}

RAVLEX_DEFINE_CLASS(game::sp2dLinkedSource, "Assembly-CSharp.dll", "Game", "sp2dLinkedSource")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(active, sourceObject, sourceData, useFirstSprite, keepScale, spriteIndex, linkedMaterial,
                  linkedTexture, materialIndex, shareMaterial, fallbackObject, linkVersion);
    RAVLEX_METHODS(CopySettings, SourceLabel, IsComplete);
}

RAVLEX_DEFINE_CLASS(game::sp2dNamedLink, "Assembly-CSharp.dll", "Game", "sp2dNamedLink")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(linkName, linkTarget);
    RAVLEX_METHODS(CopySettings, IsUsableLink);
}
