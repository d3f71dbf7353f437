// sp2dFontData: the run-time form of a toolkit bitmap font.
#include "game/sprites/sp2dFontData.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dFont.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dToolkitSettings.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Material.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Hidden from the scene and never saved with it: the clone belongs to the font.
constexpr int32_t kFontCloneDontSave = 4;

} // namespace

sp2dFontData* sp2dFontData::Effective()
{
    // Both must be alive: a font whose material clone was destroyed or forgotten goes through the
    // steps below again, even if the variant itself is still there.
    if (TavixEngine::Alive(resolvedVariant) && TavixEngine::Alive(resolvedVariant->materialClone))
        return resolvedVariant;
    // A stub loads the variant of the current asset platform; one that cannot be loaded fails the read as a null
    // reference, and the next read tries again.
    resolvedVariant = hasPlatformVariants ? sp2dToolkitSettings::LoadByAssetKeyAs<sp2dFontData>(
                                                VariantKeyFor(platformNames, platformAssetKeys))
                                          : this;
    ravlex::NullCheck(resolvedVariant)->PrepareMaterial();
    return resolvedVariant;
}

// Sets materialClone in one of three ways: the stored material itself, the clone a sprite
// collection already holds for it, or a private copy. Effective calls this on the resolved font,
// so a stub's own materialClone is not touched.
void sp2dFontData::PrepareMaterial()
{
    if (!cloneMaterial)
    {
        // Here the field points at the stored material and not at a copy, which is why
        // DestroyMaterialClone tests cloneMaterial before it destroys anything.
        materialClone = material;
        return;
    }
    if (TavixEngine::Alive(materialCollection))
    {
        sp2dSpriteCollectionData* collection = materialCollection->get_Effective();
        ravlex::ArrayOf<TavixEngine::Material*>* listed = ravlex::NullCheck(collection->materials);
        for (int32_t i = 0; i < listed->Length(); ++i)
        {
            if (TavixEngine::Object::EqualityOperator(listed->Elements()[i], material))
            {
                // The collection's clones are parallel to its materials, so the index of the first
                // match picks the clone.
                materialClone = (*ravlex::NullCheck(collection->materialClones))[i];
                break;
            }
        }
        // No match logs an error but does not raise. Effective then still returns the font, and
        // its next call searches again because no clone is alive.
        if (!TavixEngine::Alive(materialClone))
            TavixEngine::Debug::LogAsError(ravlex::StringNew(names::FontMaterialMissingError));
        return;
    }
    ravlex::Object* copy = TavixEngine::Object::InstantiateClone(material);
    materialClone = static_cast<TavixEngine::Material*>(ravlex::IsInstance(copy, ravlex::ClassOf<TavixEngine::Material>()));
    ravlex::NullCheck(materialClone)->set_hideFlags(kFontCloneDontSave);
}

// Only drops references and destroys nothing. A private copy has to go through
// DestroyMaterialClone first, since its pointer is lost here.
void sp2dFontData::ForgetVariant()
{
    // A stub resolves its variant again on the next read; every font prepares its material again.
    if (hasPlatformVariants && TavixEngine::Alive(resolvedVariant))
        resolvedVariant = nullptr;
    materialClone = nullptr;
}

void sp2dFontData::DestroyMaterialClone()
{
    // Only a copy this font made itself may be destroyed; the stored material and a collection's
    // clone have other users.
    if (!cloneMaterial || TavixEngine::Alive(materialCollection))
        return;
    if (TavixEngine::Alive(materialClone))
        TavixEngine::Object::DestroyImmediateSceneOnly(materialClone);
}

// Has to run before LookupGlyph or HasGlyph in dictionary mode, as both raise on a missing table.
// An existing table is kept, so later changes to the stored lists do not reach it.
void sp2dFontData::BuildGlyphTable()
{
    if (!useDictionary || glyphTable != nullptr)
        return;
    const int32_t count = ravlex::NullCheck(glyphKeys)->Count();
    auto* table = ravlex::New<ravlex::Dictionary<int32_t, sp2dGlyph*>>(count);
    ravlex::NullCheck(glyphValues);
    // The key list sets the count. A key stored twice keeps its last glyph, because set_Item
    // overwrites.
    for (int32_t i = 0; i < count; ++i)
        table->set_Item(glyphKeys->get_Item(i), glyphValues->get_Item(i));
    // Assigned last, so a value list that is too short raises without leaving a half-filled table
    // behind.
    glyphTable = table;
}

void sp2dFontData::StoreGlyphTable(ravlex::Dictionary<int32_t, sp2dGlyph*>* table)
{
    ravlex::NullCheck(table);
    auto* keys = ravlex::New<ravlex::List<int32_t>>();
    for (int32_t key : table->Keys())
        keys->Add(key);
    auto* values = ravlex::New<ravlex::List<sp2dGlyph*>>();
    // Values are fetched by the collected keys, which keeps the two lists parallel. The fields
    // change only once both lists are complete, and glyphTable is left as it was.
    for (int32_t i = 0; i < keys->Count(); ++i)
        values->Add(table->get_Item(keys->get_Item(i)));
    glyphKeys = keys;
    glyphValues = values;
}

sp2dGlyph* sp2dFontData::LookupGlyph(int32_t character, int32_t& outCode)
{
    if (useDictionary)
    {
        ravlex::Dictionary<int32_t, sp2dGlyph*>* table = ravlex::NullCheck(GlyphTable());
        outCode = table->ContainsKey(character) ? character : 0;
        // The fallback needs a glyph stored under key 0; without one this lookup raises.
        return table->get_Item(outCode);
    }
    // With 256 glyphs, code 65 keeps its own entry and code 300 falls back to entry 0.
    outCode = character < ravlex::NullCheck(glyphs)->Length() ? character : 0;
    return (*glyphs)[outCode];
}

bool sp2dFontData::HasGlyph(int32_t character)
{
    if (useDictionary)
        return ravlex::NullCheck(GlyphTable())->ContainsKey(character);
    return character >= 0 && character < ravlex::NullCheck(glyphs)->Length();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dFontData, "Assembly-CSharp.dll", "Game", "sp2dFontData")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(version, lineHeight, glyphs, glyphKeys, glyphValues, platformNames, platformAssetKeys);
    // Kept out of the stored data, like glyphTable and materialClone, because all three are worked
    // out again at run time.
    RAVLEX_FIELD(resolvedVariant, Public | NotSerialized);
    RAVLEX_FIELDS(hasPlatformVariants, loadable, cloneMaterial, isPacked, premultipliedAlpha, materialCollection);
    RAVLEX_FIELD(glyphTable, Public | NotSerialized);
    RAVLEX_FIELDS(useDictionary, kerningPairs, sourceFont, material);
    RAVLEX_FIELD(materialClone, Public | NotSerialized);
    RAVLEX_FIELDS(gradientTexture, gradientTextures, gradientCount, snapUnit, buildOrthoFactor, buildHeightFactor);
    RAVLEX_METHODS(Effective, PrepareMaterial, ForgetVariant, DestroyMaterialClone, BuildGlyphTable, StoreGlyphTable,
                   LookupGlyph, HasGlyph);
}
