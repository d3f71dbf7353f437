// The toolkit font data on the engine's objects: the effective font and the material it draws with, the glyph
// lookup's fallback to entry 0, and the stored form of the glyph dictionary.
#include "tests/sprites/TextSceneFixture.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Material.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Dictionary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game::sp2dFontData;
using game::sp2dGlyph;

// Drives the font data through its two cached results and reads the cached fields back.
// Effective() fills resolvedVariant and materialClone, and BuildGlyphTable() fills glyphTable from
// either the glyph array or the stored key and value lists. The tests set the font's fields first
// and then make the call, because a result that is already filled is kept. Where a test needs a
// second preparation, it first empties the cache or destroys the clone.
class FontDataTest : public TextSceneTest
{
};

TEST_F(FontDataTest, AFontOfItsOwnIsItsEffectiveFontAndDrawsWithItsMaterial)
{
    sp2dFontData* font = NewFont();
    EXPECT_EQ(font->Effective(), font);
    EXPECT_EQ(font->resolvedVariant, font);
    // The same material object is expected here, not an equal copy, since this test asks for no
    // clone.
    EXPECT_EQ(font->materialClone, font->material);
    // Forgetting the variant drops the prepared material only; the next read prepares it again.
    font->ForgetVariant();
    EXPECT_EQ(font->materialClone, nullptr);
    EXPECT_EQ(font->Effective(), font);
    EXPECT_EQ(font->materialClone, font->material);
}

TEST_F(FontDataTest, ACloneIsMadeOnceAndDestroyedOnRequest)
{
    sp2dFontData* font = NewFont();
    font->cloneMaterial = true;
    font->Effective();
    TavixEngine::Material* clone = font->materialClone;
    ASSERT_TRUE(TavixEngine::Alive(clone));
    EXPECT_NE(clone, font->material);
    font->Effective();
    // The pointer from the first call is compared, so a second clone made by the repeated call
    // would show as a different object.
    EXPECT_EQ(font->materialClone, clone);
    font->DestroyMaterialClone();
    EXPECT_FALSE(TavixEngine::Alive(clone));
    EXPECT_TRUE(TavixEngine::Alive(font->material));
    // A lost clone is made anew.
    font->Effective();
    EXPECT_TRUE(TavixEngine::Alive(font->materialClone));
}

TEST_F(FontDataTest, ASharedCollectionsCloneAtTheMaterialsIndexIsTheFontsClone)
{
    TavixEngine::Material* first = NewMaterial("first");
    TavixEngine::Material* second = NewMaterial("second");
    // The font's material is listed second, so the expected clone is at index 1. A lookup that
    // always took the first entry would fail both checks on the clones below.
    game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "q"})}, {first, second});
    collection->cloneMaterials = true;
    sp2dFontData* font = NewFont();
    font->cloneMaterial = true;
    font->material = second;
    font->materialCollection = collection;
    LogCapture capture;
    font->Effective();
    // Stops the test here if no clones were made, because the next lines dereference the array.
    ASSERT_NE(collection->materialClones, nullptr);
    EXPECT_EQ(font->materialClone, (*collection->materialClones)[1]);
    EXPECT_NE(font->materialClone, (*collection->materialClones)[0]);
    EXPECT_EQ(capture.Count(game::names::FontMaterialMissingError), 0);
    // The collection's clone is not the font's to destroy.
    font->DestroyMaterialClone();
    EXPECT_TRUE(TavixEngine::Alive((*collection->materialClones)[1]));
}

TEST_F(FontDataTest, AMaterialTheCollectionDoesNotListIsLoggedAndTriedAgain)
{
    game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "q"})}, {NewMaterial("listed")});
    collection->cloneMaterials = true;
    sp2dFontData* font = NewFont();
    font->cloneMaterial = true;
    // The font keeps the material NewFont gave it, which this collection's single entry is not.
    font->materialCollection = collection;
    LogCapture capture;
    EXPECT_EQ(font->Effective(), font);
    EXPECT_EQ(font->materialClone, nullptr);
    EXPECT_EQ(capture.Count(game::names::FontMaterialMissingError), 1);
    font->Effective();
    // The failure is not remembered: the second call searches again and logs again, so the count
    // goes from 1 to 2.
    EXPECT_EQ(capture.Count(game::names::FontMaterialMissingError), 2);
    // Once the collection lists it, the next read finds it.
    collection->materials = ArrayOfValues<TavixEngine::Material*>({NewMaterial("listed"), font->material});
    // Clones made from the old one-entry list have no index 1, so they are dropped to have the
    // collection clone its new list.
    collection->materialClones = nullptr;
    font->Effective();
    EXPECT_EQ(font->materialClone, (*collection->materialClones)[1]);
    EXPECT_EQ(capture.Count(game::names::FontMaterialMissingError), 2);
}

TEST_F(FontDataTest, AMissingCharacterIsLookedUpAsEntryZero)
{
    struct Case {
        bool dictionary;
        int32_t character;
        int32_t code;
    };
    // The array reaches code 127, so 128 and 0xFFFF fall back to 0. The dictionary has 'b' but
    // neither 'Z' nor 200.
    const Case cases[] = {{false, 'a', 'a'}, {false, 127, 127}, {false, 128, 0}, {false, 0xFFFF, 0},
                          {true, 'b', 'b'}, {true, 'Z', 0}, {true, 200, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.character) + (c.dictionary ? " in a dictionary" : " in an array"));
        sp2dFontData* font = NewFont({.dictionary = c.dictionary});
        font->BuildGlyphTable();
        // Starts at a value no case expects, so a lookup that leaves it unwritten fails.
        int32_t code = -1;
        sp2dGlyph* glyph = font->LookupGlyph(c.character, code);
        EXPECT_EQ(code, c.code);
        // The advance and corner must belong to the code returned, not to the one asked for.
        EXPECT_FLOAT_EQ(glyph->advance, text_test::Desc(c.code).advance);
        EXPECT_FLOAT_EQ(glyph->quadCorner1.x, text_test::Desc(c.code).x1);
    }
}

TEST_F(FontDataTest, TheStoredDictionaryBuildsAnEqualTableInTheSameKeyOrder)
{
    sp2dFontData* font = NewFont();
    auto* table = ravlex::New<ravlex::Dictionary<int32_t, sp2dGlyph*>>();
    // Keys in an order that neither sorting nor hashing gives.
    const std::vector<int32_t> keys = {98, 0, 300, 10, 97};
    std::vector<sp2dGlyph*> glyphs;
    for (int32_t key : keys)
    {
        glyphs.push_back(Glyph({.code = key, .advance = 1.5f * key}));
        table->set_Item(key, glyphs.back());
    }
    font->useDictionary = true;
    font->StoreGlyphTable(table);
    // Keys and glyphs are stored as two parallel lists, paired by index.
    ASSERT_EQ(font->glyphKeys->Count(), 5);
    ASSERT_EQ(font->glyphValues->Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(font->glyphKeys->get_Item(i), keys[i]);
        EXPECT_EQ(font->glyphValues->get_Item(i), glyphs[i]);
    }
    // Without a table, the next build has to read the stored lists.
    font->glyphTable = nullptr;
    font->BuildGlyphTable();
    ASSERT_NE(font->glyphTable, table);
    EXPECT_EQ(font->GlyphTable()->Count(), 5);
    std::vector<int32_t> rebuiltKeys;
    for (int32_t key : font->GlyphTable()->Keys())
        rebuiltKeys.push_back(key);
    // Enumeration follows insertion, so the rebuilt table must have been filled in list order.
    EXPECT_EQ(rebuiltKeys, keys);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(font->GlyphTable()->get_Item(keys[i]), glyphs[i]);
    // A table already built is kept.
    ravlex::Object* built = font->glyphTable;
    font->BuildGlyphTable();
    EXPECT_EQ(font->glyphTable, built);
}

} // namespace
