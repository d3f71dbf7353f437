// The toolkit settings on the engine's objects: the asset platforms and their defaults, the settings resource, the
// loads by key through the resource index and its holders, and the stubs of collections and fonts that resolve the
// variant of the current platform.
#include "tests/sprites/TextSceneFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dToolkitSettings.h"

#include "scripting/ApplicationScriptHooks.h"
#include "scripting/script/Material.h"
#include "scripting/script/Resources.h"
#include "tests/support/LogCapture.h"

#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "persistence/ResourceManager.h"
#include "tests/sprites/ResourceListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::sp2dFontData;
using game::sp2dResourceHolder;
using game::sp2dSpriteCollectionData;
using game::sp2dToolkitSettings;

// Instance ids in the order the keep-on-load hook receives them. It lives at namespace scope
// because the hook's lambda captures nothing, and SetUp clears it so that a test doesn't see the
// ids of an earlier one.
std::vector<InstanceID> g_keptOnLoad;

// The variant a stub of two variants, indexed under "key-low" and "key-high", resolves to under each platform.
struct VariantCase {
    const char* current;
    // Pairs with keys by position: names[i] is the platform whose asset key is keys[i].
    std::vector<const char*> names;
    std::vector<const char*> keys;
    // True when the row must resolve to the variant behind "key-high", false for the one behind
    // "key-low".
    bool high;
};
// Where no name matches, or the matching key is empty, the first key is taken. "4x" against {"1x",
// "2x"} matches nothing, so keys[0] = "key-low" is loaded; "2x" with keys {"key-low", ""} matches
// position 1, finds it empty and also ends at keys[0]. The last row puts the high key first, so
// "1x" has to match at position 1 to give low, which a plain fallback to the first key would not.
const VariantCase kVariantCases[] = {
    {"2x", {"1x", "2x"}, {"key-low", "key-high"}, true},
    {"1x", {"1x", "2x"}, {"key-low", "key-high"}, false},
    {"4x", {"1x", "2x"}, {"key-low", "key-high"}, false},                 // a name no variant carries
    {"", {"1x", "2x"}, {"key-low", "key-high"}, false},                   // no platform set
    {"2x", {"1x", "2x"}, {"key-low", ""}, false},                         // the matching key is empty
    {"2x", {"2x", "1x", "2x"}, {"key-high", "key-low", "key-low"}, true}, // the first match wins
    {"1x", {"2x", "1x"}, {"key-high", "key-low"}, false},
};

class ToolkitSettingsTest : public TextSceneTest
{
protected:
    // Extends the base fixture's list instead of replacing it, because the base's own classes are
    // still needed. ResourceManager is added since SetUp produces one.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = TextSceneTest::HandOverExtraClasses();
        classes.push_back(ClassIDs::ResourceManager);
        return classes;
    }

    void SetUp() override
    {
        TextSceneTest::SetUp();
        // Both fields are static and outlast a test. Without the reset, Instance() could hand back
        // the settings of an earlier test and a platform chosen there would still be current.
        sp2dToolkitSettings::s_instance = nullptr;
        sp2dToolkitSettings::s_currentPlatform = nullptr;
        // The manager gets its instance id before it is put in the context's slot. The fixture
        // keeps the pointer, because TearDown has to destroy it.
        resources = static_cast<ResourceManager*>(
            ProduceObject<ResourceManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
        GetManagerContext().SetManager(kResourceManagerSlot, resources);
        g_keptOnLoad.clear();
        ApplicationScriptHooks hooks;
        // Records the id and not the pointer, so the list can still be compared after the object
        // is destroyed.
        hooks.keepObjectOnLevelLoad = [](::Object* object) { g_keptOnLoad.push_back(object->GetInstanceID()); };
        SetApplicationScriptHooks(hooks);
    }

    // Undoes SetUp in an order that matters: the slot is emptied before the manager is destroyed,
    // so the context doesn't point at a dead object, and the base fixture is taken down last
    // because the rest was built on top of it.
    void TearDown() override
    {
        SetApplicationScriptHooks({});
        sp2dToolkitSettings::s_instance = nullptr;
        sp2dToolkitSettings::s_currentPlatform = nullptr;
        GetManagerContext().SetManager(kResourceManagerSlot, nullptr);
        DestroyObjectWithChecks(resources, true);
        TextSceneTest::TearDown();
    }

    // The object listed in the resources at the path.
    void Store(const std::string& path, TavixEngine::Object* object)
    {
        // Listing a second object at a path doesn't replace the first. Both stay listed, and a
        // load meets the earlier one first.
        ListResource(*resources, path, object->GetInstanceIdValue());
    }

    // Creates settings without going through Instance(), so a test can fill in the platforms and
    // store the object before the first load asks for it.
    static sp2dToolkitSettings* NewSettings()
    {
        return static_cast<sp2dToolkitSettings*>(
            TavixEngine::ScriptableObject::CreateInstanceFromType(game::TypeOf<sp2dToolkitSettings>()));
    }

    // A holder of the object stored under the holders' prefix and the resource name.
    sp2dResourceHolder* Hold(const std::string& resourceName, TavixEngine::Object* object)
    {
        auto* holder = static_cast<sp2dResourceHolder*>(
            TavixEngine::ScriptableObject::CreateInstanceFromType(game::TypeOf<sp2dResourceHolder>()));
        // May be null, and may later be destroyed or swapped by a test; the holder stays listed
        // under its path either way.
        holder->heldObject = object;
        // The prefix is added here, so index entries and LoadByGuid are given the bare resource
        // name, such as "holder-low".
        Store(std::string(game::names::ResourcePathPrefix) + resourceName, holder);
        return holder;
    }

    // The settings in use, their index listing (key, resource name) pairs in order.
    static sp2dToolkitSettings* IndexSettings(const std::vector<std::pair<const char*, const char*>>& entries)
    {
        // Creates the settings if there are none yet, so a test that needs to see the state before
        // any settings must not call this first. A later call reuses the same settings and
        // replaces the whole index, dropping the earlier entries.
        sp2dToolkitSettings* settings = sp2dToolkitSettings::Instance();
        settings->resourceIndex = ravlex::NewArray<game::sp2dResourceIndexEntry*>(static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            auto* entry = ravlex::New<game::sp2dResourceIndexEntry>();
            // Differs from both the key and the resource name, so a lookup that compared the wrong
            // field would not find the entry.
            entry->entryName = Text(("asset " + std::to_string(i)).c_str());
            entry->assetKey = Text(entries[i].first);
            entry->resourceName = Text(entries[i].second);
            settings->resourceIndex->Elements()[i] = entry;
        }
        return settings;
    }

    // An empty list gives an array of length zero, not a null one. The stubs without keys depend
    // on this to reach the index error.
    static ravlex::ArrayOf<ravlex::String*>* Texts(const std::vector<const char*>& texts)
    {
        auto* array = ravlex::NewArray<ravlex::String*>(static_cast<int32_t>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            array->Elements()[i] = Text(texts[i]);
        return array;
    }

    // Writes a null string as "(null)", which keeps it apart from an empty one in comparisons.
    static std::string Name(ravlex::String* text) { return text == nullptr ? "(null)" : ravlex::StringToUtf8(text); }

    // Two collection variants of different sprites, indexed under keys that differ from their holders' names.
    void TwoCollectionVariants()
    {
        // One sprite here against two in the high collection, so the sprite count and a search for
        // "high2" both tell which variant was resolved.
        lowCollection = NewCollection({Quad({.name = "low"})});
        highCollection = NewCollection({Quad({.name = "high"}), Quad({.name = "high2"})});
        Hold("holder-low", lowCollection);
        Hold("holder-high", highCollection);
        IndexSettings({{"key-low", "holder-low"}, {"key-high", "holder-high"}});
    }

    // The stub has no sprites of its own, so any count or index it reports must come from the
    // resolved variant. The key at a position belongs to the name at the same position.
    sp2dSpriteCollectionData* NewStubCollection(const std::vector<const char*>& names,
                                                const std::vector<const char*>& keys)
    {
        sp2dSpriteCollectionData* stub = NewCollection({});
        stub->hasPlatformVariants = true;
        stub->platformNames = Texts(names);
        stub->platformAssetKeys = Texts(keys);
        return stub;
    }

    // The font counterpart of NewStubCollection. Nothing is loaded here; the variant is resolved
    // at the first call of Effective().
    sp2dFontData* NewStubFont(const std::vector<const char*>& names, const std::vector<const char*>& keys)
    {
        sp2dFontData* stub = NewFont();
        stub->hasPlatformVariants = true;
        stub->platformNames = Texts(names);
        stub->platformAssetKeys = Texts(keys);
        return stub;
    }

    // Owned by the fixture: produced in SetUp and destroyed in TearDown.
    ResourceManager* resources = nullptr;
    // This and highCollection stay null until a test calls TwoCollectionVariants().
    sp2dSpriteCollectionData* lowCollection = nullptr;
    sp2dSpriteCollectionData* highCollection = nullptr;
};

TEST_F(ToolkitSettingsTest, FindPlatformBeforeAnySettingsCreatesNothingAndInstanceMakesTheKeptDefaults)
{
    // These checks have to come before Instance(), which would create the settings whose absence
    // they test.
    EXPECT_EQ(sp2dToolkitSettings::FindPlatform(Text(game::names::SecondPlatformName)), nullptr);
    EXPECT_EQ(sp2dToolkitSettings::InstanceIfPresent(), nullptr);
    EXPECT_EQ(sp2dToolkitSettings::s_instance, nullptr);
    EXPECT_TRUE(g_keptOnLoad.empty());

    sp2dToolkitSettings* settings = sp2dToolkitSettings::Instance();
    ASSERT_TRUE(TavixEngine::Alive(settings));
    // Exactly one id is expected: the new settings are handed to the keep-on-load hook once.
    EXPECT_EQ(g_keptOnLoad, std::vector<InstanceID>{settings->GetInstanceIdValue()});
    ASSERT_EQ(settings->platforms->Length(), 3);
    const std::pair<const char*, float> expected[] = {{game::names::FirstPlatformName, 1.0f},
                                                      {game::names::SecondPlatformName, 2.0f},
                                                      {game::names::ThirdPlatformName, 4.0f}};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Name((*settings->platforms)[i]->name), expected[i].first) << i;
        EXPECT_EQ((*settings->platforms)[i]->scale, expected[i].second) << i;
    }
    // The default index is an empty array and not null, so a load by key can walk it without a
    // null check.
    ASSERT_NE(settings->resourceIndex, nullptr);
    EXPECT_EQ(settings->resourceIndex->Length(), 0);
    EXPECT_EQ(sp2dToolkitSettings::Instance(), settings);
    EXPECT_EQ(sp2dToolkitSettings::InstanceIfPresent(), settings);
    // The repeated calls above returned the existing settings, so the hook did not run again.
    EXPECT_EQ(g_keptOnLoad.size(), 1u);

    // The result is the entry in the platforms array itself, compared by pointer, and not a copy.
    EXPECT_EQ(sp2dToolkitSettings::FindPlatform(Text(game::names::ThirdPlatformName)), (*settings->platforms)[2]);
    EXPECT_EQ(sp2dToolkitSettings::FindPlatform(Text("8x")), nullptr);
    EXPECT_EQ(sp2dToolkitSettings::FindPlatform(Text("")), nullptr);
    // With an empty index every load by key finds nothing.
    EXPECT_EQ(sp2dToolkitSettings::LoadByAssetKey(Text("key"), game::TypeOf<sp2dFontData>()), nullptr);

    // Destroyed settings are made anew.
    TavixEngine::Object::DestroyImmediate(settings, false);
    // The static still refers to the destroyed settings at this point, so Instance() has to test
    // whether the object is alive and not just whether the pointer is null.
    sp2dToolkitSettings* again = sp2dToolkitSettings::Instance();
    EXPECT_TRUE(TavixEngine::Alive(again));
    EXPECT_NE(again->GetInstanceIdValue(), settings->GetInstanceIdValue());
}

TEST_F(ToolkitSettingsTest, TheStoredSettingsAreLoadedAndAResourceOfAnotherClassUnderTheirNameIsNot)
{
    // Another class under the name comes first; the load passes over it to the settings.
    Hold("unused", nullptr);
    auto* impostor = static_cast<sp2dResourceHolder*>(
        TavixEngine::ScriptableObject::CreateInstanceFromType(game::TypeOf<sp2dResourceHolder>()));
    Store(game::names::ToolkitSettingsResourceName, impostor);
    // Instance() must not be called yet. Finding no stored settings, it would create the defaults
    // and keep them, and the settings stored below would not be loaded.
    EXPECT_EQ(sp2dToolkitSettings::InstanceIfPresent(), nullptr);
    EXPECT_EQ(sp2dToolkitSettings::FindPlatform(Text(game::names::FirstPlatformName)), nullptr);

    sp2dToolkitSettings* stored = NewSettings();
    stored->platforms = ravlex::NewArray<game::sp2dPlatformEntry*>(2);
    stored->platforms->Elements()[0] = game::sp2dPlatformEntry::Make(Text("small"), 0.5f);
    stored->platforms->Elements()[1] = game::sp2dPlatformEntry::Make(Text("big"), 3.0f);
    // Listed second at the same path, behind the holder, so a load that took the first object
    // regardless of its class would miss it.
    Store(game::names::ToolkitSettingsResourceName, stored);
    EXPECT_EQ(sp2dToolkitSettings::Instance(), stored);
    // Loaded settings are passed to the keep-on-load hook just like newly made ones.
    EXPECT_EQ(g_keptOnLoad, std::vector<InstanceID>{stored->GetInstanceIdValue()});
    EXPECT_EQ(sp2dToolkitSettings::FindPlatform(Text("big"))->scale, 3.0f);
    // The stored platforms stand alone: the default ones are not added to them, so the first
    // default name is not found.
    EXPECT_EQ(sp2dToolkitSettings::FindPlatform(Text(game::names::FirstPlatformName)), nullptr);
}

TEST_F(ToolkitSettingsTest, ANullPlatformEntryRaisesTheNullReferenceAndAnUnchangedPlatformKeepsItsText)
{
    sp2dToolkitSettings* settings = sp2dToolkitSettings::Instance();
    settings->platforms->Elements()[1] = nullptr;
    // The first entry matches before the null one is reached; any other name reaches it.
    EXPECT_EQ(RaisedKind([] { sp2dToolkitSettings::FindPlatform(Text(game::names::FirstPlatformName)); }), "none");
    // The third platform exists at position 2, but the search goes in order and reads the name of
    // the null entry at position 1 before it gets there.
    EXPECT_EQ(RaisedKind([] { sp2dToolkitSettings::FindPlatform(Text(game::names::ThirdPlatformName)); }), "null");

    // SetUp left the static null, yet the result is an empty string: a null one would show up here
    // as "(null)".
    EXPECT_EQ(Name(sp2dToolkitSettings::CurrentPlatform()), "");
    ravlex::String* first = Text("2x");
    sp2dToolkitSettings::ChangeCurrentPlatform(first);
    sp2dToolkitSettings::ChangeCurrentPlatform(Text("2x"));
    // Compares pointers, not text. The second call passed an equal "2x", and the string from the
    // first call must still be the one in place.
    EXPECT_EQ(sp2dToolkitSettings::CurrentPlatform(), first);
    sp2dToolkitSettings::ChangeCurrentPlatform(Text("4x"));
    EXPECT_EQ(Name(sp2dToolkitSettings::CurrentPlatform()), "4x");
}

TEST_F(ToolkitSettingsTest, LoadsByKeyGoThroughTheIndexAndTheHoldersAndGiveNullWithoutAMessage)
{
    sp2dFontData* font = NewFont();
    sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "q"})});
    sp2dSpriteCollectionData* destroyed = NewCollection({Quad({.name = "gone"})});
    Hold("font-holder", font);
    Hold("collection-holder", collection);
    Hold("gone-holder", destroyed);
    // The second entry of a key is never reached; one entry names a holder the resources lack.
    IndexSettings({{"font", "font-holder"},
                   {"coll", "collection-holder"},
                   {"coll", "font-holder"},
                   {"missing", "no-such-holder"},
                   {"gone", "gone-holder"},
                   {"font-holder", "collection-holder"}});
    // Destroyed after it was put in its holder, so the holder and the index entry are both found
    // and the load fails at the last step, on the held object.
    TavixEngine::Object::DestroyImmediate(destroyed, false);
    // Opened after the setup, so the empty log checked at the end covers the loads themselves.
    LogCapture capture;
    struct Case {
        const char* key;
        ravlex::Object* type;
        TavixEngine::Object* expected;
    };
    const Case cases[] = {
        {"font", game::TypeOf<sp2dFontData>(), font},
        {"coll", game::TypeOf<sp2dSpriteCollectionData>(), collection},
        {"coll", game::TypeOf<sp2dFontData>(), nullptr}, // held object of another class
        {"Font", game::TypeOf<sp2dFontData>(), nullptr}, // keys are ordinal
        {"unlisted", game::TypeOf<sp2dFontData>(), nullptr},
        {"missing", game::TypeOf<sp2dFontData>(), nullptr},
        {"gone", game::TypeOf<sp2dSpriteCollectionData>(), nullptr},
        {"font-holder", game::TypeOf<sp2dSpriteCollectionData>(), collection}, // by key, not by holder name
    };
    // The row "coll" as a font shows that the search ends at the first matching key. Its first
    // entry leads to a holder of a collection, which is the wrong class, so the result is null
    // although the second "coll" entry names a holder of a font. ForwardToIndex must agree with
    // LoadByAssetKey in each row.
    for (const Case& c : cases)
    {
        EXPECT_EQ(sp2dToolkitSettings::LoadByAssetKey(Text(c.key), c.type), c.expected) << c.key;
        EXPECT_EQ(sp2dToolkitSettings::ForwardToIndex(Text(c.key), c.type), c.expected) << c.key;
    }
    // The direct path load reads the holder by its own name.
    EXPECT_EQ(sp2dToolkitSettings::LoadByGuid(Text("font-holder"), game::TypeOf<sp2dFontData>()), font);
    EXPECT_EQ(sp2dToolkitSettings::LoadByGuid(Text("font-holder"), game::TypeOf<sp2dSpriteCollectionData>()), nullptr);
    // "font" is an index key and no holder is stored under that name, so a load that bypasses the
    // index finds nothing.
    EXPECT_EQ(sp2dToolkitSettings::LoadByGuid(Text("font"), game::TypeOf<sp2dFontData>()), nullptr);
    EXPECT_EQ(sp2dToolkitSettings::LoadByGuid(Text("gone-holder"), game::TypeOf<sp2dSpriteCollectionData>()), nullptr);
    EXPECT_EQ(capture.All(), "");
}

TEST_F(ToolkitSettingsTest, AStubCollectionLoadsTheVariantOfTheCurrentPlatform)
{
    TwoCollectionVariants();
    for (const VariantCase& c : kVariantCases)
    {
        sp2dToolkitSettings::ChangeCurrentPlatform(Text(c.current));
        // A new stub for each row, because a stub keeps its resolved variant when the platform
        // changes. The two variants themselves are shared by all rows.
        sp2dSpriteCollectionData* stub = NewStubCollection(c.names, c.keys);
        sp2dSpriteCollectionData* effective = stub->get_Effective();
        EXPECT_EQ(effective, c.high ? highCollection : lowCollection) << c.current;
        EXPECT_EQ(stub->resolvedVariant, effective) << c.current;
        // Resolving also prepares the materials of the variant, so its array must exist even
        // though the test never initialized the variant directly.
        EXPECT_NE(effective->materialClones, nullptr) << c.current;
        EXPECT_EQ(stub->get_SpriteCount(), c.high ? 2 : 1) << c.current;
        // "high2" is the second sprite of the high collection, hence 1. The low collection lacks
        // it, so the caller's default of -1 comes back.
        EXPECT_EQ(stub->FindSpriteIndex(Text("high2"), -1), c.high ? 1 : -1) << c.current;
    }
}

TEST_F(ToolkitSettingsTest, AStubCollectionReloadsADestroyedVariantAndResolvesAgainAfterForgetVariant)
{
    TwoCollectionVariants();
    sp2dToolkitSettings::ChangeCurrentPlatform(Text("2x"));
    sp2dSpriteCollectionData* stub = NewStubCollection({"1x", "2x"}, {"key-low", "key-high"});
    EXPECT_EQ(stub->get_Effective(), highCollection);
    // The cached variant stays while the platform changes, until ForgetVariant.
    sp2dToolkitSettings::ChangeCurrentPlatform(Text("1x"));
    EXPECT_EQ(stub->get_Effective(), highCollection);
    stub->ForgetVariant();
    EXPECT_EQ(stub->resolvedVariant, nullptr);
    EXPECT_EQ(stub->materialClones, nullptr);
    // Clears the variant's own materials as well, so that the check after the next read proves the
    // read prepared them.
    lowCollection->ForgetVariant();
    EXPECT_EQ(lowCollection->materialClones, nullptr);
    EXPECT_EQ(stub->get_Effective(), lowCollection);
    EXPECT_NE(lowCollection->materialClones, nullptr);

    // A destroyed variant is loaded again: while its holder holds the destroyed object the read raises the null
    // reference without a message, each time, and once the holder holds a live one that one is the variant.
    TavixEngine::Object::DestroyImmediate(lowCollection, false);
    LogCapture capture;
    EXPECT_EQ(RaisedKind([&] { stub->get_Effective(); }), "null");
    // The failed read before this one left nothing behind that would count as resolved, so the
    // second read tries the load again and raises again.
    EXPECT_EQ(RaisedKind([&] { stub->get_SpriteCount(); }), "null");
    EXPECT_EQ(capture.All(), "");
    sp2dSpriteCollectionData* reloaded = NewCollection({Quad({.name = "a"}), Quad({.name = "b"}), Quad({})});
    Hold("holder-low", reloaded);
    // The holder stored first at the path still comes first; point it at the new collection.
    auto* firstHolder = static_cast<sp2dResourceHolder*>(
        TavixEngine::Resources::Load(Text((std::string(game::names::ResourcePathPrefix) + "holder-low").c_str()),
                                     game::TypeOf<sp2dResourceHolder>()));
    // Changing the held object is enough. The stub needs no ForgetVariant, because its cached
    // variant is dead and the next read goes back through the index and the holder.
    firstHolder->heldObject = reloaded;
    EXPECT_EQ(stub->get_Effective(), reloaded);
    EXPECT_EQ(stub->get_SpriteCount(), 3);
}

// Both the stub and the variant have cloneMaterials set, so a stub that treated the variant's
// clones as its own would destroy them here.
TEST_F(ToolkitSettingsTest, ADestroyedStubDropsItsVariantAndLeavesItAndItsClonesAlive)
{
    TwoCollectionVariants();
    highCollection->cloneMaterials = true;
    sp2dToolkitSettings::ChangeCurrentPlatform(Text("2x"));
    sp2dSpriteCollectionData* stub = NewStubCollection({"1x", "2x"}, {"key-low", "key-high"});
    stub->cloneMaterials = true;
    ASSERT_EQ(stub->get_Effective(), highCollection);
    TavixEngine::Material* clone = (*highCollection->materialClones)[0];
    ASSERT_TRUE(TavixEngine::Alive(clone));
    TavixEngine::Object::DestroyImmediate(stub, false);
    // The stub's fields can still be read after its destruction, which is how the dropped
    // reference is checked.
    EXPECT_EQ(stub->resolvedVariant, nullptr);
    EXPECT_TRUE(TavixEngine::Alive(highCollection));
    // The clones are the variant's, not the stub's to destroy.
    EXPECT_TRUE(TavixEngine::Alive(clone));
    EXPECT_EQ((*highCollection->materialClones)[0], clone);
}

TEST_F(ToolkitSettingsTest, AStubCollectionWhoseVariantCannotBeLoadedRaisesAndTriesAgain)
{
    sp2dFontData* font = NewFont();
    Hold("font-holder", font);
    IndexSettings({{"as-font", "font-holder"}, {"no-holder", "absent"}});
    LogCapture capture;
    // Three ways for the load to give null: the index has no such key, the holder holds a font
    // instead of a collection, and the index names a holder that is not stored.
    for (const char* key : {"unlisted", "as-font", "no-holder"})
    {
        sp2dSpriteCollectionData* stub = NewStubCollection({"1x"}, {key});
        EXPECT_EQ(RaisedKind([&] { stub->get_Effective(); }), "null") << key;
        EXPECT_EQ(stub->resolvedVariant, nullptr) << key;
        // The default of 7 is not returned. It answers for a sprite missing from a collection, not
        // for a collection that could not be loaded.
        EXPECT_EQ(RaisedKind([&] { stub->FindSpriteIndex(Text("q"), 7); }), "null") << key;
    }
    EXPECT_EQ(capture.All(), "");
    // Once the index lists the key, the next read loads the variant.
    sp2dSpriteCollectionData* stub = NewStubCollection({"1x"}, {"later"});
    EXPECT_EQ(RaisedKind([&] { stub->get_Effective(); }), "null");
    sp2dSpriteCollectionData* variant = NewCollection({Quad({.name = "q"}), Quad({.name = "r"})});
    Hold("later-holder", variant);
    // Replaces the index of the settings already in use. The stub that failed above is left
    // untouched, so the read below succeeds only if the failure was not remembered.
    IndexSettings({{"later", "later-holder"}});
    EXPECT_EQ(stub->FindSpriteIndex(Text("r"), 7), 1);
    // A stub without keys raises the index error.
    sp2dSpriteCollectionData* keyless = NewStubCollection({}, {});
    // With no names nothing can match, and the fallback to the first key then reads position 0 of
    // an empty array.
    EXPECT_EQ(RaisedKind([&] { keyless->get_Effective(); }), "index");
}

TEST_F(ToolkitSettingsTest, AStubFontLoadsTheVariantOfTheCurrentPlatform)
{
    sp2dFontData* low = NewFont({.lineHeight = 10});
    sp2dFontData* high = NewFont({.lineHeight = 20});
    Hold("font-low", low);
    Hold("font-high", high);
    IndexSettings({{"key-low", "font-low"}, {"key-high", "font-high"}});
    for (const VariantCase& c : kVariantCases)
    {
        sp2dToolkitSettings::ChangeCurrentPlatform(Text(c.current));
        sp2dFontData* stub = NewStubFont(c.names, c.keys);
        sp2dFontData* variant = c.high ? high : low;
        EXPECT_EQ(stub->Effective(), variant) << c.current;
        EXPECT_EQ(stub->resolvedVariant, variant) << c.current;
        // Where the font doesn't clone its material, materialClone holds the original material and
        // is not left null.
        EXPECT_EQ(variant->materialClone, variant->material) << c.current;
    }
}

TEST_F(ToolkitSettingsTest, AStubFontReloadsAndForgetsItsVariantAndRaisesForWhatItCannotLoad)
{
    sp2dFontData* low = NewFont({.lineHeight = 10});
    sp2dFontData* high = NewFont({.lineHeight = 20});
    // Makes the low font carry a separate clone, so that the test can lose it and see it replaced.
    // The high font keeps using its own material.
    low->cloneMaterial = true;
    Hold("font-low", low);
    // The holder is kept so that the held object can be swapped once the high font is destroyed.
    sp2dResourceHolder* highHolder = Hold("font-high", high);
    sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "q"})});
    Hold("collection", collection);
    IndexSettings({{"k-low", "font-low"}, {"k-high", "font-high"}, {"k-coll", "collection"}});
    sp2dFontData* stub = NewStubFont({"1x", "2x"}, {"k-low", "k-high"});

    sp2dToolkitSettings::ChangeCurrentPlatform(Text("2x"));
    EXPECT_EQ(stub->Effective(), high);
    sp2dToolkitSettings::ChangeCurrentPlatform(Text("1x"));
    // The platform has changed but the resolved variant is still alive, so it is kept until
    // ForgetVariant drops it.
    EXPECT_EQ(stub->Effective(), high);
    stub->ForgetVariant();
    EXPECT_EQ(stub->resolvedVariant, nullptr);
    EXPECT_EQ(stub->materialClone, nullptr);
    EXPECT_EQ(stub->Effective(), low);
    TavixEngine::Material* clone = low->materialClone;
    ASSERT_TRUE(TavixEngine::Alive(clone));
    EXPECT_NE(clone, low->material);
    // A lost clone sends the next read through the load again, which prepares a new clone.
    low->DestroyMaterialClone();
    // The same font comes back while its clone is new: a resolved variant counts as usable when
    // both the font and its materialClone are alive.
    EXPECT_EQ(stub->Effective(), low);
    EXPECT_TRUE(TavixEngine::Alive(low->materialClone));
    EXPECT_NE(low->materialClone, clone);

    // A destroyed variant: the holder's object is gone, the read raises; a live one in the holder is loaded.
    sp2dToolkitSettings::ChangeCurrentPlatform(Text("2x"));
    // Needed because the low font is still resolved and alive; without it the change of platform
    // would have no effect on the next read.
    stub->ForgetVariant();
    EXPECT_EQ(stub->Effective(), high);
    TavixEngine::Object::DestroyImmediate(high, false);
    LogCapture capture;
    EXPECT_EQ(RaisedKind([&] { stub->Effective(); }), "null");
    sp2dFontData* rebuilt = NewFont({.lineHeight = 30});
    highHolder->heldObject = rebuilt;
    // The stub finds the new font by itself, since the destroyed one no longer counts as resolved.
    EXPECT_EQ(stub->Effective(), rebuilt);

    // A holder of another class, a key the index lacks and a null key give null; no keys at all is the index error.
    struct Case {
        std::vector<const char*> keys;
        const char* raised;
    };
    const std::vector<Case> cases = {{{"k-coll"}, "null"}, {{"k-none"}, "null"}, {{}, "index"}};
    for (const Case& c : cases)
    {
        // The current platform is still "2x" and matches the name at position 0. With an empty key
        // list that position doesn't exist, so the read raises the index error before any load is
        // tried.
        sp2dFontData* broken = NewStubFont({"2x"}, c.keys);
        EXPECT_EQ(RaisedKind([&] { broken->Effective(); }), c.raised) << c.keys.size();
        EXPECT_EQ(broken->resolvedVariant, nullptr);
    }
    sp2dFontData* nullKey = NewFont();
    nullKey->hasPlatformVariants = true;
    nullKey->platformNames = Texts({"1x", "2x"});
    // Position 1 keeps its initial null and is the one "2x" matches. A null key raises the null
    // reference, unlike an empty key, which falls back to the first one; "k-low" at position 0
    // would have loaded if that fallback applied here.
    nullKey->platformAssetKeys = ravlex::NewArray<ravlex::String*>(2);
    nullKey->platformAssetKeys->Elements()[0] = Text("k-low");
    EXPECT_EQ(RaisedKind([&] { nullKey->Effective(); }), "null");
    EXPECT_EQ(capture.All(), "");
}

} // namespace
