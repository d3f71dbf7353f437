// The sprite collection data on the engine's objects: the effective collection, lookups by name and index, and the
// materials the records draw with.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Material.h"
#include "scripting/ScriptingRuntime.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

namespace {

using game::sp2dSpriteRecord;
using sprite_test::QuadDesc;

// Builds small collections out of in-memory records and materials, then reads back what the
// collection answers and what it wrote into them. Most of the material tests follow one path: fill
// the records and the list, call get_Effective or ResolveMaterialIndices, then look at
// materialClones and at each record's materialClone or materialIndex. Preparation happens once and
// is kept until ForgetVariant, so settings such as cloneMaterials go in before the first
// get_Effective. OnDestroy closes that path, and which materials survive it depends on cloning and
// ownership.
class SpriteCollectionTest : public SpriteSceneTest
{
protected:
    // Records named by the list; "" is a free slot.
    game::sp2dSpriteCollectionData* Named(const std::vector<const char*>& spriteNames)
    {
        std::vector<sp2dSpriteRecord*> records;
        for (const char* name : spriteNames)
            records.push_back(Quad({.name = name}));
        return NewCollection(records);
    }
};

TEST_F(SpriteCollectionTest, WithoutVariantsTheCollectionIsItsOwnEffectiveAndPreparesOnce)
{
    game::sp2dSpriteCollectionData* collection = Named({"a", "b"});
    EXPECT_EQ(collection->get_Effective(), collection);
    ravlex::ArrayOf<TavixEngine::Material*>* prepared = collection->materialClones;
    // Stopping here matters: with a null list the later comparison would hold as null against null
    // and prove nothing.
    ASSERT_NE(prepared, nullptr);
    // The prepared list is kept: reading again neither prepares again nor changes what the records draw with.
    (*collection->spriteRecords)[1]->materialClone = nullptr;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(collection->get_Effective(), collection);
    EXPECT_EQ(collection->materialClones, prepared);
    EXPECT_EQ((*collection->spriteRecords)[1]->materialClone, nullptr);
}

TEST_F(SpriteCollectionTest, NameLookupsAnswerTheLaterIndexOrTheFallback)
{
    // The name "twin" sits at 2 and at 5, so the expected 5 shows that a duplicate resolves to the
    // later record.
    game::sp2dSpriteCollectionData* collection = Named({"a", "b", "twin", "c", "", "twin", ""});
    struct Case {
        const char* name;
        int32_t fallback;
        int32_t expected;
    };
    // The fallback is used only on a miss: "c" with fallback 7 still gives 3, while "missing"
    // hands back whichever fallback came in, -1 or 9. "A" misses although "a" is at 0, so the
    // match is case-sensitive.
    const Case cases[] = {{"twin", -1, 5}, {"a", -1, 0}, {"c", 7, 3}, {"missing", -1, -1}, {"missing", 9, 9},
                          {"A", -1, -1}, {"", -1, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collection->FindSpriteIndex(Text(c.name), c.fallback), c.expected);
    }
    // A miss answers 0 here, which a caller cannot tell from a hit on the first record.
    EXPECT_EQ(collection->FindSpriteIndexOrFirst(Text("missing")), 0);
    EXPECT_EQ(collection->FindSpriteIndexOrFirst(Text("c")), 3);
    EXPECT_EQ(collection->FindSpriteRecord(Text("missing")), nullptr);
    // The record lookup must agree with the index lookup on duplicates: the record at 5, not the
    // one at 2.
    EXPECT_EQ(collection->FindSpriteRecord(Text("twin")), (*collection->spriteRecords)[5]);
    // The count is the length of the record list, with free slots and both twins included.
    EXPECT_EQ(collection->get_SpriteCount(), 7);
}

TEST_F(SpriteCollectionTest, UsableIndicesAreInRangeAndNamed)
{
    game::sp2dSpriteCollectionData* collection = Named({"", "b", ""});
    struct Case {
        int32_t index;
        bool usable;
    };
    // Both -1 and 3, one step outside the three records at either end, must answer false rather
    // than raise an index error.
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, false}, Case{3, false}})
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(collection->IsUsableIndex(c.index), c.usable);
    }
    // The search passes over the free slot at 0 and stops at 1.
    EXPECT_EQ(collection->get_FirstUsableIndex(), 1);
    EXPECT_EQ(collection->get_FirstUsableRecord(), (*collection->spriteRecords)[1]);

    game::sp2dSpriteCollectionData* free = Named({"", ""});
    // With no named record the index is -1, which IsUsableIndex rejects, and the record is null;
    // callers need to handle both.
    EXPECT_EQ(free->get_FirstUsableIndex(), -1);
    EXPECT_EQ(free->get_FirstUsableRecord(), nullptr);
}

TEST_F(SpriteCollectionTest, SharedMaterialsLeaveTheClonesEmptyAndEachRecordDrawsWithItsOwn)
{
    TavixEngine::Material* first = NewMaterial("first");
    TavixEngine::Material* second = NewMaterial("second");
    TavixEngine::Material* third = NewMaterial("third");
    sp2dSpriteRecord* a = Quad({.name = "a"});
    sp2dSpriteRecord* b = Quad({.name = "b"});
    // The records take the third and the first material, so handing materials out in record order
    // would give the wrong one to a.
    a->material = third;
    b->material = first;
    game::sp2dSpriteCollectionData* collection = NewCollection({a, b}, {first, second, third});
    // Called for its side effect: the preparation fills materialClones and each record's
    // materialClone.
    collection->get_Effective();
    // Without cloning the list still gets one entry per shared material, but the entries stay
    // null. Code that reads it must not take its length as a sign that clones exist.
    ASSERT_EQ(collection->materialClones->Length(), 3);
    for (TavixEngine::Material* clone : *collection->materialClones)
        EXPECT_EQ(clone, nullptr);
    // Despite the field's name, this is the shared material itself, so a change made through it
    // reaches every other user of that material.
    EXPECT_EQ(a->materialClone, third);
    EXPECT_EQ(b->materialClone, first);
}

TEST_F(SpriteCollectionTest, ClonedMaterialsDrawByIndexAndGoWithTheCollection)
{
    TavixEngine::Material* first = NewMaterial("first");
    TavixEngine::Material* second = NewMaterial("second");
    sp2dSpriteRecord* a = Quad({.name = "a"});
    sp2dSpriteRecord* b = Quad({.name = "b"});
    a->material = second;
    b->material = first;
    // The stored indices choose the clones; the preparation does not resolve them first.
    a->materialIndex = 1;
    b->materialIndex = 0;
    game::sp2dSpriteCollectionData* collection = NewCollection({a, b}, {first, second});
    // Must be set before get_Effective, because a list that is already prepared is kept and the
    // flag would come too late.
    collection->cloneMaterials = true;
    collection->get_Effective();
    // Held in a local because OnDestroy clears the collection's own field, and the clones are
    // still examined after that.
    ravlex::ArrayOf<TavixEngine::Material*>* clones = collection->materialClones;
    ASSERT_EQ(clones->Length(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(TavixEngine::Alive((*clones)[i]));
        EXPECT_NE((*clones)[i], (*collection->materials)[i]);
    }
    // The pairing is crossed on purpose: record 0 has index 1 and record 1 has index 0, so a
    // mix-up of record position and material index fails here.
    EXPECT_EQ(a->materialClone, (*clones)[1]);
    EXPECT_EQ(b->materialClone, (*clones)[0]);

    collection->OnDestroy();
    EXPECT_FALSE(TavixEngine::Alive((*clones)[0]));
    EXPECT_FALSE(TavixEngine::Alive((*clones)[1]));
    // Only the clones belong to the collection here; ownsResources is not set in this test, so the
    // originals outlive it.
    EXPECT_TRUE(TavixEngine::Alive(first)) << "the shared materials stay";
    EXPECT_TRUE(TavixEngine::Alive(second));
    EXPECT_EQ(collection->materialClones, nullptr);
}

TEST_F(SpriteCollectionTest, AnUnlistedMaterialTakesTheFirstPresentIndex)
{
    TavixEngine::Material* listed = NewMaterial("listed");
    TavixEngine::Material* other = NewMaterial("other");
    TavixEngine::Material* gone = NewMaterial("gone");
    // Leaves a pointer that is not null but no longer alive, so a plain null check would wrongly
    // accept it as present.
    TavixEngine::Object::DestroyImmediate(gone, false);
    sp2dSpriteRecord* a = Quad({.name = "a"});
    sp2dSpriteRecord* b = Quad({.name = "b"});
    a->material = other;
    b->material = listed;
    a->materialIndex = 7;
    // Entry 0 is destroyed and entry 1 is null, which makes 2 the first present index.
    game::sp2dSpriteCollectionData* collection = NewCollection({a, b}, {gone, nullptr, listed});
    collection->ResolveMaterialIndices();
    // The stored 7 lies outside the three entries and the record's material is not among them, so
    // it is replaced by 2. The other record reaches the same 2 by finding its own material there.
    EXPECT_EQ(a->materialIndex, 2);
    EXPECT_EQ(b->materialIndex, 2);
    EXPECT_TRUE(collection->materialIndicesResolved);
}

TEST_F(SpriteCollectionTest, NoPresentMaterialLogsEachTimeAndKeepsTheIndices)
{
    TavixEngine::Material* gone = NewMaterial("gone");
    TavixEngine::Object::DestroyImmediate(gone, false);
    sp2dSpriteRecord* a = Quad({.name = "a"});
    a->materialIndex = 4;
    // One destroyed entry and one null entry: the list has a length, yet nothing in it can be
    // drawn with.
    game::sp2dSpriteCollectionData* collection = NewCollection({a}, {gone, nullptr});
    LogCapture log;
    collection->ResolveMaterialIndices();
    EXPECT_EQ(log.Count(game::names::NoMaterialError), 1);
    collection->ResolveMaterialIndices();
    // The count adds up over both calls. The flag stays false after a failure, so the second call
    // does the work again instead of returning early.
    EXPECT_EQ(log.Count(game::names::NoMaterialError), 2) << "tried again, logged again";
    // The old index survives a failed resolution, even though 4 is beyond the two entries.
    EXPECT_EQ(a->materialIndex, 4);
    EXPECT_FALSE(collection->materialIndicesResolved);
}

TEST_F(SpriteCollectionTest, ForgettingPreparesTheMaterialsAgain)
{
    game::sp2dSpriteCollectionData* collection = Named({"a"});
    collection->get_Effective();
    sp2dSpriteRecord* a = (*collection->spriteRecords)[0];
    // This null is a marker: get_Effective leaves it alone while the prepared list is kept, so its
    // replacement below shows a new preparation.
    a->materialClone = nullptr;
    collection->ForgetVariant();
    EXPECT_EQ(collection->materialClones, nullptr);
    collection->get_Effective();
    EXPECT_EQ(a->materialClone, a->material);
}

TEST_F(SpriteCollectionTest, AnOwningCollectionDestroysItsMaterials)
{
    TavixEngine::Material* owned = NewMaterial("owned");
    game::sp2dSpriteCollectionData* collection = NewCollection({Quad({})}, {owned});
    // Set before OnDestroy, which then takes the listed originals too, not just clones. No
    // get_Effective is called here, so that does not depend on a preparation.
    collection->set_ownsResources(true);
    EXPECT_TRUE(collection->get_ownsResources());
    collection->OnDestroy();
    EXPECT_FALSE(TavixEngine::Alive(owned));
}

TEST_F(SpriteCollectionTest, ANewRecordCarriesThePlainQuadsTriangles)
{
    auto* record = ravlex::New<sp2dSpriteRecord>();
    ASSERT_EQ(record->triangleIndices->Length(), 6);
    // Two triangles, 0-3-1 and 2-3-0, that share the edge between corners 0 and 3. The order
    // within each decides which way it faces.
    const int32_t expected[6] = {0, 3, 1, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ((*record->triangleIndices)[i], expected[i]);
    EXPECT_FALSE(record->IsUsable());
    record->name = Text("x");
    EXPECT_TRUE(record->IsUsable());
    // Each box holds a centre and then a full size, not a minimum and a maximum. The y extent is 6
    // / 2 = 3 and the centre's z is 3; read as two corners they would be 2 and 5.5. The full box's
    // minimum x is -1 - 10 / 2 = -6.
    record->trimmedBox = ArrayOfValues<TavixEngine::Vector3>({{1, 2, 3}, {4, 6, 8}});
    record->fullBox = ArrayOfValues<TavixEngine::Vector3>({{-1, -2, 0}, {10, 20, 0}});
    EXPECT_FLOAT_EQ(record->TrimmedBounds().GetExtents().y, 3.0f);
    EXPECT_FLOAT_EQ(record->TrimmedBounds().GetCenter().z, 3.0f);
    EXPECT_FLOAT_EQ(record->FullBounds().GetMin().x, -6.0f);
}

// Records waiting in a C++ vector for their collection are seen by nothing the collector scans; a collection in
// between (one another thread's allocation can start at any moment) must not free them for the next allocations.
TEST_F(SpriteCollectionTest, RecordsHeldOnlyInAVectorOutliveACollectionBeforeTheyGoIntoOne)
{
    const std::vector<std::string> names = {"first", "second", "third", "fourth", "fifth", "sixth"};
    std::vector<sp2dSpriteRecord*> records;
    // Each record gets its own x1, from 2 for the first to 7 for the last, so its vertices can be
    // told apart from another record's.
    for (size_t i = 0; i < names.size(); ++i)
        records.push_back(Quad({.name = names[i].c_str(), .x1 = static_cast<float>(i + 2)}));
    ScriptingGCCollect();
    // Fresh records of no name take whatever slots the collection gave back.
    for (int i = 0; i < 20000; ++i)
        ravlex::New<sp2dSpriteRecord>();
    game::sp2dSpriteCollectionData* collection = NewCollection(records);
    ASSERT_EQ(collection->spriteRecords->Length(), static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        sp2dSpriteRecord* record = (*collection->spriteRecords)[static_cast<int32_t>(i)];
        // A record whose slot had been freed and handed out again would show up here without its
        // name.
        ASSERT_NE(record->name, nullptr);
        EXPECT_EQ(ravlex::StringToUtf8(record->name), names[i]);
        ASSERT_NE(record->vertexPositions, nullptr);
        ASSERT_EQ(record->vertexPositions->Length(), 4);
        // The position array is a separate object from the record and has to survive as well;
        // vertex 1 carries the x1 given above.
        EXPECT_EQ((*record->vertexPositions)[1].x, static_cast<float>(i + 2));
    }
}

} // namespace
