// The stored source settings of authored collections: defaults in stored order, outline usability, copies that
// share nothing, comparisons, labels, and the upgrade of older stored versions.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dSourceLinks.h"
#include "game/sprites/sp2dSpriteCollection.h"
#include "game/sprites/sp2dSpriteSource.h"
#include "tests/support/LogCapture.h"

#include "scripting/script/Material.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::sp2dOutlineIsland;
using game::sp2dSpriteCollection;
using game::sp2dSpriteSource;
using TavixEngine::Vector2;

// Builds source records directly with ravlex::New, and collections through a game object because
// they are scripts attached to one, then runs clone, compare, label and upgrade calls on them.
// Island and Islands assemble outline arrays, and FieldNames reads the class metadata so that
// tests can check field order and count. Materials serve as the linked objects throughout, so a
// link can be compared, copied or destroyed without a real texture. Most tests walk a table of
// cases and start each case from a fresh clone or collection, which keeps one case's changes out
// of the next.
class SpriteSourceSettingsTest : public SpriteSceneTest
{
protected:
    static sp2dOutlineIsland* Island(bool closed, std::vector<Vector2> points)
    {
        auto* island = ravlex::New<sp2dOutlineIsland>();
        island->closedLoop = closed;
        island->outlinePoints = ArrayOfValues<Vector2>(points);
        return island;
    }
    static ravlex::ArrayOf<sp2dOutlineIsland*>* Islands(std::vector<sp2dOutlineIsland*> islands)
    {
        return ArrayOfValues<sp2dOutlineIsland*>(islands);
    }
    // The cast is unchecked and relies on AddScript being given the same class that the result is
    // cast to; change both together.
    sp2dSpriteCollection* NewSourceCollection(const char* name)
    {
        return static_cast<sp2dSpriteCollection*>(
            AddScript(MakeGameObject(name), ravlex::ClassOf<sp2dSpriteCollection>())->GetInstance());
    }
    // The names of the class's stored fields, in stored order.
    static std::vector<std::string> FieldNames(ravlex::Class* klass)
    {
        std::vector<std::string> names;
        for (const ravlex::Field* field : klass->fields)
            names.push_back(field->name);
        return names;
    }
};

// Pins constructor values and the stored field layout together, so adding, removing or moving a
// stored field shows up here even when the defaults stay the same.
TEST_F(SpriteSourceSettingsTest, NewRecordsCarryTheirDefaults)
{
    auto* source = ravlex::New<sp2dSpriteSource>();
    EXPECT_EQ(ravlex::StringToUtf8(source->sourceName), "");
    EXPECT_FLOAT_EQ(source->sourceScale.x, 1);
    EXPECT_FLOAT_EQ(source->sourceScale.z, 1);
    EXPECT_EQ(source->anchorMode, 0);
    EXPECT_EQ(source->anchorIndex, 4);
    // The two island arrays start differently: the collider one exists with length 0, the geometry
    // one is null. Code that walks a new record has to cope with both. The assertion stops the
    // test before the next line would read through a null array.
    ASSERT_NE(source->colliderIslands, nullptr);
    EXPECT_EQ(source->colliderIslands->Length(), 0);
    EXPECT_EQ(source->diceWidth, 64);
    EXPECT_EQ(source->diceHeight, 0);
    EXPECT_EQ(source->geometryIslands, nullptr);
    EXPECT_EQ(source->geometryMode, 1);
    // Counts the fields the class metadata lists. A new field in the record changes this number
    // even if no default above is affected.
    EXPECT_EQ(FieldNames(ravlex::ClassOf<sp2dSpriteSource>()).size(), 38u);

    auto* scale = ravlex::New<game::sp2dSourceScale>();
    EXPECT_FLOAT_EQ(scale->scaleVector.y, 1);
    EXPECT_EQ(scale->scaleAnchor, 4);
    auto* texture = ravlex::New<game::sp2dTextureSource>();
    EXPECT_EQ(texture->anchorIndex, 4);
    EXPECT_EQ(texture->regionWidth, 0);
    EXPECT_EQ(FieldNames(ravlex::ClassOf<game::sp2dTextureSource>()).size(), 18u);
    EXPECT_EQ(ravlex::New<game::sp2dLinkedSource>()->linkVersion, 1);
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::New<game::sp2dNamedLink>()->linkName), "");
    EXPECT_TRUE(ravlex::New<sp2dOutlineIsland>()->closedLoop);

    sp2dSpriteCollection* collection = NewSourceCollection("sources");
    // Reads the link list straight after creation, so the list has to exist, empty, without anyone
    // assigning it.
    EXPECT_EQ(collection->platformLinks->Count(), 0);
    EXPECT_EQ(collection->maxAtlasWidth, 1024);
    EXPECT_EQ(collection->maxAtlasHeight, 1024);
    EXPECT_EQ(collection->maxFontAtlasSize, 1024);
    EXPECT_EQ(collection->targetHeight, 640);
    EXPECT_FLOAT_EQ(collection->targetOrthoSize, 10);
    EXPECT_FLOAT_EQ(collection->globalScale, 1);
    EXPECT_EQ(collection->pointSampling, 1);
    EXPECT_EQ(collection->padAmount, 1);
    EXPECT_EQ(collection->mipmapMode, 1);
    EXPECT_FLOAT_EQ(collection->mipmapBias, 0.1f);
    EXPECT_EQ(collection->assetPlatformIndex, -1);
    EXPECT_TRUE(collection->premultiplyOnImport);
    EXPECT_FLOAT_EQ(collection->physicsDepth, 1);
    EXPECT_EQ(collection->sourceVersion, 0);
    EXPECT_EQ(ravlex::StringToUtf8(collection->assetName), "");
    // The three atlas limits are not adjacent in the stored order.
    const std::vector<std::string> stored = FieldNames(ravlex::ClassOf<sp2dSpriteCollection>());
    // Gives the index of a field in stored order; a name that is not found gives stored.size(),
    // one past the last index.
    const auto at = [&](const char* name) { return std::find(stored.begin(), stored.end(), name) - stored.begin(); };
    EXPECT_LT(at("legacyTextures"), at("platformLinks"));
    // A difference above 1 checks two things: the height comes after the width, and at least one
    // other field lies between them. Adjacent fields would give exactly 1.
    EXPECT_GT(at("maxAtlasHeight") - at("maxAtlasWidth"), 1);
    EXPECT_GT(at("maxFontAtlasSize") - at("maxAtlasHeight"), 1);
    EXPECT_LT(at("maxFontAtlasSize"), at("spriteSources"));
    // Index size - 2 means exactly one field is stored after the version.
    EXPECT_EQ(at("sourceVersion"), static_cast<long>(stored.size()) - 2);
}

TEST_F(SpriteSourceSettingsTest, AnOpenOutlineNeedsTwoPointsAndAClosedOneThree)
{
    struct OutlineCase {
        bool closed;
        int32_t points;
        bool usable;
    };
    const OutlineCase cases[] = {{false, 1, false}, {false, 2, true}, {true, 2, false}, {true, 3, true},
                                 {true, 0, false}};
    for (const OutlineCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.closed) + " " + std::to_string(c.points));
        std::vector<Vector2> points;
        // The points are (0, 1), (1, 3), (2, 5), all on the line y = 2x + 1. The closed outline of
        // three is still expected to be usable, so the count decides and not the area enclosed.
        for (int32_t i = 0; i < c.points; ++i)
            points.push_back({static_cast<float>(i), static_cast<float>(2 * i + 1)});
        EXPECT_EQ(Island(c.closed, points)->IsUsableOutline(), c.usable);
    }
    // Here outlinePoints stays as the constructor leaves it. Opening the loop picks the lower
    // limit of two points, and the outline must still be refused.
    auto* noPoints = ravlex::New<sp2dOutlineIsland>();
    noPoints->closedLoop = false;
    EXPECT_FALSE(noPoints->IsUsableOutline());
}

TEST_F(SpriteSourceSettingsTest, ACopySharesNoOutlineAndComparesEqualUntilASettingDiffers)
{
    TavixEngine::Material* link = NewMaterial("texture stand-in");
    auto* source = ravlex::New<sp2dSpriteSource>();
    source->sourceName = Text("hero");
    source->sourceTexture = link;
    source->anchorIndex = 7;
    source->borderTop = 2.5f;
    source->boxColliderMax = {3, 4};
    // One closed and one open island: closedLoop is true on a new island, so only the open one can
    // show that a copy carries the flag over instead of keeping the default.
    source->colliderIslands = Islands({Island(true, {{0, 0}, {4, 0}, {4, 3}}), Island(false, {{1, 1}, {2, 5}})});
    source->geometryIslands = Islands({Island(false, {{9, 8}, {7, 6}})});

    sp2dSpriteSource* copy = source->Clone();
    // Compared in both directions, since the result must not depend on which record is asked.
    EXPECT_TRUE(copy->SameSettings(source));
    EXPECT_TRUE(source->SameSettings(copy));
    ASSERT_NE(copy->colliderIslands, source->colliderIslands);
    ASSERT_EQ(copy->colliderIslands->Length(), 2);
    // Independence is needed at three levels: the array, each island in it and each island's point
    // array. Sharing any of them would let an edit to the copy reach the source.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_NE((*copy->colliderIslands)[i], (*source->colliderIslands)[i]);
        EXPECT_NE((*copy->colliderIslands)[i]->outlinePoints, (*source->colliderIslands)[i]->outlinePoints);
    }
    EXPECT_FALSE((*copy->colliderIslands)[1]->closedLoop);
    EXPECT_NE(copy->geometryIslands, source->geometryIslands);
    EXPECT_FLOAT_EQ((*(*copy->geometryIslands)[0]->outlinePoints)[1].x, 7);

    // A point moved in the copy leaves the source as it was.
    (*(*copy->colliderIslands)[0]->outlinePoints)[2] = {40, 30};
    EXPECT_FLOAT_EQ((*(*source->colliderIslands)[0]->outlinePoints)[2].x, 4);
    EXPECT_FALSE(copy->SameSettings(source));

    // One edit to a clone and whether the clone should still equal the source. The lambdas capture
    // nothing, which is what lets them convert to a plain function pointer.
    struct ChangeCase {
        const char* name;
        void (*change)(sp2dSpriteSource*);
        bool same;
    };
    // Vectors compare with a tolerance: 3.000001 against 3 differs by about 1e-6 and counts as
    // equal, while 4.0001 against 4 differs by 1e-4 and does not. Islands compare by content, so a
    // new array holding the same points is equal, but a different length, loop kind or a null
    // array is not.
    const ChangeCase changes[] = {
        {"the editing state is not compared", [](sp2dSpriteSource* s) { s->editorSelected = true; }, true},
        {"a name of another case", [](sp2dSpriteSource* s) { s->sourceName = ravlex::StringNew("Hero"); }, false},
        {"a link to nothing", [](sp2dSpriteSource* s) { s->sourceTexture = nullptr; }, false},
        {"a vector within the tolerance", [](sp2dSpriteSource* s) { s->boxColliderMax = {3.000001f, 4}; }, true},
        {"a vector beyond it", [](sp2dSpriteSource* s) { s->boxColliderMax = {3, 4.0001f}; }, false},
        {"a scale within the tolerance", [](sp2dSpriteSource* s) { s->sourceScale = {1, 1.000001f, 1}; }, true},
        {"another anchor", [](sp2dSpriteSource* s) { s->anchorIndex = 6; }, false},
        {"a float border", [](sp2dSpriteSource* s) { s->borderTop = 2.25f; }, false},
        {"the last int", [](sp2dSpriteSource* s) { s->sourceFormat = 1; }, false},
        {"one island fewer", [](sp2dSpriteSource* s) { s->colliderIslands = Islands({(*s->colliderIslands)[0]}); },
         false},
        {"an island of the other loop kind",
         [](sp2dSpriteSource* s) { (*s->geometryIslands)[0]->closedLoop = true; }, false},
        {"equal islands in another array",
         [](sp2dSpriteSource* s) { s->geometryIslands = Islands({Island(false, {{9, 8}, {7, 6}})}); }, true},
        {"no second array", [](sp2dSpriteSource* s) { s->geometryIslands = nullptr; }, false},
    };
    for (const ChangeCase& c : changes)
    {
        SCOPED_TRACE(c.name);
        // A new clone for each case. Some changes write into an island in place, and only the deep
        // copy keeps those edits out of the source that later cases compare against.
        sp2dSpriteSource* changed = source->Clone();
        c.change(changed);
        EXPECT_EQ(changed->SameSettings(source), c.same);
    }
    // A destroyed link equals none.
    sp2dSpriteSource* unlinked = source->Clone();
    unlinked->sourceTexture = nullptr;
    // Has to come after the table, whose "a link to nothing" case needs the link alive to count as
    // a difference. From here the source still holds its pointer, but to a destroyed object, and
    // that must compare equal to the clone's null.
    TavixEngine::Object::DestroyImmediate(link, false);
    EXPECT_TRUE(unlinked->SameSettings(source));
}

TEST_F(SpriteSourceSettingsTest, TheSmallerRecordsCopyCompareAndLabelThemselves)
{
    TavixEngine::Material* first = NewMaterial("first");
    TavixEngine::Material* second = NewMaterial("second");
    TavixEngine::Material* third = NewMaterial("third");
    TavixEngine::Material* fourth = NewMaterial("fourth");

    auto* texture = ravlex::New<game::sp2dTextureSource>();
    EXPECT_EQ(ravlex::StringToUtf8(texture->SourceLabel()), game::names::NoTextureLabel);
    texture->texture = first;
    // Set to a value other than the default so that the check on the copy can tell a skipped field
    // from a copied one.
    texture->editorState = 9;
    texture->padding = 3;
    texture->regionHeight = 12;
    texture->sourceFormat = 5;
    EXPECT_EQ(ravlex::StringToUtf8(texture->SourceLabel()), "first");
    auto* textureCopy = ravlex::New<game::sp2dTextureSource>();
    textureCopy->CopySettings(texture);
    EXPECT_EQ(textureCopy->editorState, 0) << "the first byte is not copied";
    EXPECT_EQ(textureCopy->padding, 3);
    EXPECT_EQ(textureCopy->sourceFormat, 5);
    EXPECT_TRUE(textureCopy->SameSettings(texture));
    textureCopy->regionHeight = 13;
    EXPECT_FALSE(textureCopy->SameSettings(texture));

    // The label and the completeness test have different demands. The label needs the object and
    // the data before it shows the object's name, and the material before it drops the suffix;
    // IsComplete also needs the texture and the active flag.
    auto* linked = ravlex::New<game::sp2dLinkedSource>();
    EXPECT_EQ(ravlex::StringToUtf8(linked->SourceLabel()), game::names::IncompleteLinkLabel);
    linked->sourceObject = first;
    EXPECT_EQ(ravlex::StringToUtf8(linked->SourceLabel()), game::names::IncompleteLinkLabel);
    linked->sourceData = second;
    EXPECT_EQ(ravlex::StringToUtf8(linked->SourceLabel()), std::string("first") + game::names::NoThirdLinkSuffix);
    linked->linkedMaterial = third;
    EXPECT_EQ(ravlex::StringToUtf8(linked->SourceLabel()), "first");
    EXPECT_FALSE(linked->IsComplete()) << "the fourth link is missing";
    linked->linkedTexture = fourth;
    EXPECT_FALSE(linked->IsComplete()) << "the flag is not set";
    linked->active = true;
    EXPECT_TRUE(linked->IsComplete());
    auto* linkedCopy = ravlex::New<game::sp2dLinkedSource>();
    linked->spriteIndex = 6;
    linked->linkVersion = 2;
    linkedCopy->CopySettings(linked);
    EXPECT_TRUE(linkedCopy->IsComplete());
    EXPECT_EQ(linkedCopy->spriteIndex, 6);
    EXPECT_EQ(linkedCopy->linkVersion, 2);
    // Done after the copy has been checked, because the copy was given the same texture link.
    // Destroying the object is enough to make the record incomplete, though its field was not
    // reset.
    TavixEngine::Object::DestroyImmediate(fourth, false);
    EXPECT_FALSE(linked->IsComplete());

    auto* named = ravlex::New<game::sp2dNamedLink>();
    named->linkTarget = second;
    // A target alone is not enough; the link becomes usable once it also has a name.
    EXPECT_FALSE(named->IsUsableLink());
    named->linkName = Text("2x");
    EXPECT_TRUE(named->IsUsableLink());
    auto* namedCopy = ravlex::New<game::sp2dNamedLink>();
    namedCopy->CopySettings(named);
    EXPECT_TRUE(namedCopy->IsUsableLink());

    sp2dSpriteCollection* collection = NewSourceCollection("platforms");
    collection->platformLinks->Add(named);
    EXPECT_FALSE(collection->HasSeveralPlatforms());
    // The second link has the same name and target as the first, and two such links already count
    // as several.
    collection->platformLinks->Add(namedCopy);
    EXPECT_TRUE(collection->HasSeveralPlatforms());
}

// Each case runs the upgrade twice on one collection: first to check the result and its single log
// line, then to check that a collection at version 3 is left alone.
TEST_F(SpriteSourceSettingsTest, TheUpgradeBringsOlderVersionsToThreeAndMovesLegacyLinksOfTheSameCount)
{
    TavixEngine::Material* a = NewMaterial("a");
    TavixEngine::Material* b = NewMaterial("b");
    struct UpgradeCase {
        const char* name;
        int32_t version;
        bool pointFlag;
        int32_t sources, legacy; // -1: none
        int32_t pointSampling;   // after the upgrade
        bool upgradedFlag, moved;
    };
    // Sampling is rewritten only from version 0, where the flag off gives 1 and on gives 0;
    // elsewhere the seeded 7 survives. Links move when both arrays have the same length, as with 2
    // and 2, but not for 2 and 1. Version 4 keeps its links despite equal counts and is merely set
    // back to 3.
    const UpgradeCase cases[] = {
        {"version 0 without the flag", 0, false, 2, 2, 1, true, true},
        {"version 0 with the flag", 0, true, 2, 2, 0, true, true},
        {"version 1 keeps the sampling", 1, true, 2, 2, 7, false, true},
        {"version 2 of other counts", 2, false, 2, 1, 7, false, false},
        {"version 4 only stores 3", 4, false, 2, 2, 7, false, false},
        {"version 0 without legacy links", 0, false, 2, -1, 1, true, false},
    };
    for (const UpgradeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dSpriteCollection* collection = NewSourceCollection("Atlas One");
        collection->sourceVersion = c.version;
        collection->pixelPerfectPoints = c.pointFlag;
        // A seed that neither outcome of the version 0 step produces, so an untouched value can be
        // told from a rewritten one.
        collection->pointSampling = 7;
        std::vector<sp2dSpriteSource*> sources;
        for (int32_t i = 0; i < c.sources; ++i)
            sources.push_back(ravlex::New<sp2dSpriteSource>());
        collection->spriteSources = ArrayOfValues<sp2dSpriteSource*>(sources);
        ravlex::ArrayOf<TavixEngine::Object*>* legacy = nullptr;
        if (c.legacy >= 0)
        {
            // Put in as b, a, the reverse of their creation, so the checks below show that links
            // move by index. For a legacy count of 1 the resize keeps only b.
            std::vector<TavixEngine::Object*> links = {b, a};
            links.resize(static_cast<size_t>(c.legacy));
            legacy = ArrayOfValues<TavixEngine::Object*>(links);
        }
        collection->set_LegacyTextures(legacy);

        LogCapture log;
        collection->UpgradeSource();
        // The message carries the version from before the upgrade, so the number has to be taken
        // before the field is overwritten with 3.
        EXPECT_EQ(log.Count(std::string(game::names::SourceUpgradeLogPrefix) + "Atlas One" +
                            game::names::SourceUpgradeLogInfix + std::to_string(c.version)),
                  1)
            << log.All();
        EXPECT_EQ(collection->sourceVersion, 3);
        EXPECT_EQ(collection->pointSampling, c.pointSampling);
        EXPECT_EQ(collection->pointSamplingUpgraded, c.upgradedFlag);
        // A move fills each source from the same index and then leaves the legacy field null.
        // Without a move the very same array stays in place, or null if there was none, and the
        // sources stay unlinked.
        if (c.moved)
        {
            EXPECT_EQ(collection->get_LegacyTextures(), nullptr);
            EXPECT_EQ(sources[0]->sourceTexture, b);
            EXPECT_EQ(sources[1]->sourceTexture, a);
        }
        else
        {
            EXPECT_EQ(collection->get_LegacyTextures(), legacy);
            EXPECT_EQ(sources[0]->sourceTexture, nullptr);
        }
        // Once at version 3 the upgrade does nothing and logs nothing.
        log.Clear();
        collection->UpgradeSource();
        EXPECT_TRUE(log.Texts().empty()) << log.All();
    }
}

} // namespace
