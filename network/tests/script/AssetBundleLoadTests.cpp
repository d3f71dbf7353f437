// Loading assets from a bundle by name and type: the container lookup with its lower-case keys, the matching of an
// asset or a game object's component against the requested script class, the preload slice loaded through the
// persistent manager before the asset is answered, and the same through the script API's bundle and requests.
#include "network/AssetBundle.h"
#include "network/AssetBundleCreateRequest.h"
#include "network/AssetBundleScriptBindings.h"

#include "persistence/AssetFileWriter.h"
#include "persistence/PersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/AssetBundle.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Transform.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace asset_bundle_test {
// A script component that only the "Scripted" game object carries, so that asking for this class
// separates game objects that have the component from those that lack it.
struct BundleProbe : TavixEngine::MonoBehaviour {
    int32_t m_Value = 0;
};
} // namespace asset_bundle_test

RAVLEX_DECLARE_CLASS(asset_bundle_test::BundleProbe)

RAVLEX_DEFINE_CLASS(asset_bundle_test::BundleProbe, "Assembly-CSharp.dll", "", "BundleProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Value);
}

namespace {

// Gives the script type object of a C++ script class, which is the form in which LoadAsset and the
// script API's Load take the requested type.
template <class T>
ScriptingObjectPtr TypeOf()
{
    return ScriptingClassGetTypeObject(ravlex::ClassOf<T>());
}

// Builds a reference from an instance ID alone, with no object needed. That is how the tests can
// put a reference to an ID that resolves to nothing into a bundle.
PPtr<Object> Reference(InstanceID id)
{
    PPtr<Object> reference;
    reference.SetInstanceID(id);
    return reference;
}

// The shared ground of the tests here: a script scene with a persistent manager on top and the
// makers of bundles and assets. The file and script API fixtures derive from it and add their own
// set-up after this one.
class AssetBundleLoadTest : public ScriptSceneTest
{
protected:
    // MakeBundle creates an object of the class named here, so its callbacks are handed over as
    // well.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverAssetBundleClassCallbacks();
        return {ClassIDs::AssetBundle};
    }

    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        CreatePersistentManager();
    }
    void TearDown() override
    {
        // Takes down in the reverse order of SetUp: objects and persistence go while the script
        // scene still stands.
        UnloadObjectsAndPersistence();
        ScriptSceneTest::TearDown();
    }

    AssetBundle* MakeBundle() { return Create<AssetBundle>(ClassIDs::AssetBundle); }
    TextAsset* MakeText(const char* name)
    {
        auto* text = Create<TextAsset>(ClassIDs::TextAsset);
        text->SetName(name);
        return text;
    }
    // A game object with no component at all, not even a transform.
    ::GameObject* MakeBareGameObject(const char* name)
    {
        // Created directly, because an object from MakeGameObject has a transform, which the case
        // table reads from the scripted one.
        auto* gameObject = Create<::GameObject>(ClassIDs::GameObject);
        gameObject->SetName(name);
        return gameObject;
    }
};

// Every case of one bundle: what is asked for, and the object that must answer (0: none).
TEST_F(AssetBundleLoadTest, LoadAssetFindsTheFirstMatchingEntryUnderTheLowerCaseName)
{
    TextAsset* heroText = MakeText("HeroText");
    TextAsset* capitalText = MakeText("CapitalText");
    ::GameObject* bare = MakeBareGameObject("Bare");
    ::GameObject* scripted = MakeGameObject("Scripted");
    // The case for "probe" expects this component itself as the answer, not the game object that
    // carries it.
    MonoBehaviour* probe = AddScript(scripted, ravlex::ClassOf<asset_bundle_test::BundleProbe>());
    ::GameObject* plain = MakeGameObject("Plain");
    constexpr InstanceID kNowhere = 987654;   // neither loaded nor in any file

    AssetBundle* bundle = MakeBundle();
    // An AssetInfo holds the first preload row, the number of rows and the asset. {0, 2} therefore
    // covers both rows here, the unresolved one and the hero's own text.
    bundle->m_PreloadTable = {Reference(kNowhere), Reference(heroText->GetInstanceID())};
    // The hero's slice starts with a row that resolves to nothing: skipped, the asset still answers.
    bundle->m_Container.insert({"hero", AssetInfo{0, 2, Reference(heroText->GetInstanceID())}});
    // The asked name is lowered before the look-up but the stored key is not. Both "Capital" and
    // "capital" are looked up as "capital", which does not equal this key, so neither finds the
    // text.
    bundle->m_Container.insert({"Capital", AssetInfo{0, 0, Reference(capitalText->GetInstanceID())}});
    // The bare game object first: it has no probe, so the second entry answers.
    bundle->m_Container.insert({"probe", AssetInfo{0, 0, Reference(bare->GetInstanceID())}});
    // The container keeps entries with equal keys, and the cases rely on their insertion order.
    // Asking for BundleProbe passes over the bare object and reaches this entry, while asking for
    // GameObject stops at the bare one.
    bundle->m_Container.insert({"probe", AssetInfo{0, 0, Reference(scripted->GetInstanceID())}});
    // An entry whose asset does not resolve comes before one that does.
    bundle->m_Container.insert({"gone", AssetInfo{0, 0, Reference(kNowhere)}});
    // This slice also begins with the unresolved row, so the plain object must answer in spite of
    // both an unresolved entry before it and an unresolved row of its own.
    bundle->m_Container.insert({"gone", AssetInfo{0, 2, Reference(plain->GetInstanceID())}});

    struct Case
    {
        const char* name;
        std::string asked;
        ScriptingObjectPtr type;
        Object* expected;
    };
    // The cases share one bundle, so an answer must not depend on the loads before it.
    const Case cases[] = {
        {"mixed case finds the lower-case key; an unresolved preload row is skipped", "HeRo", TypeOf<TavixEngine::TextAsset>(), heroText},
        {"a base class matches", "hero", TypeOf<TavixEngine::Object>(), heroText},
        {"another class and not a game object", "hero", TypeOf<TavixEngine::Transform>(), nullptr},
        {"a key stored with capitals, asked as stored", "Capital", TypeOf<TavixEngine::TextAsset>(), nullptr},
        {"a key stored with capitals, asked lower", "capital", TypeOf<TavixEngine::TextAsset>(), nullptr},
        {"the second game object has the component", "probe", TypeOf<asset_bundle_test::BundleProbe>(), probe},
        {"the first game object answers its own class", "Probe", TypeOf<TavixEngine::GameObject>(), bare},
        {"a component type on a game object", "probe", TypeOf<TavixEngine::Transform>(),
         scripted->FindTransform()},
        {"an unresolved asset is passed over", "GONE", TypeOf<TavixEngine::GameObject>(), plain},
        {"a name not in the container", "villain", TypeOf<TavixEngine::Object>(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Captured anew for each case, so that a logged message is reported under the case that
        // caused it. A miss has to be as silent as a hit.
        LogCapture capture;
        // Compares pointers: the answer must be the very object that was put in the bundle.
        EXPECT_EQ(bundle->LoadAsset(c.asked, c.type), c.expected);
        EXPECT_TRUE(capture.Texts().empty()) << "nothing is logged";
    }
}

// The objects of one bundle file, written by the asset-file writer and opened from memory.
class AssetBundleFileTest : public AssetBundleLoadTest
{
protected:
    // Local IDs inside the written file. They are given to the writer in SetUp and turned into
    // instance IDs by IDOf, so one number must keep naming one object.
    static constexpr int32_t kBundleID = 1, kHeroID = 2, kHeroTransformID = 3, kDepAID = 4, kDepBID = 5, kOtherID = 6;
    // The file is opened under this path and its objects are looked up by it, so both uses need
    // the same string.
    static constexpr const char* kPath = "archive:/CAB-arena/CAB-arena";

    void SetUp() override
    {
        AssetBundleLoadTest::SetUp();
        std::vector<Object*> objects;
        ::GameObject* hero = BuildTestGameObject("Hero", nullptr, true, &objects);
        TextAsset* depA = MakeText("DepA");
        TextAsset* depB = MakeText("DepB");
        TextAsset* other = MakeText("Other");
        AssetBundle* bundle = MakeBundle();
        // Rows: Other, DepA, DepB; the hero's slice is rows 1 and 2, the other's slice is empty.
        bundle->m_PreloadTable = {Reference(other->GetInstanceID()), Reference(depA->GetInstanceID()),
                                  Reference(depB->GetInstanceID())};
        bundle->m_Container.insert({"hero", AssetInfo{1, 2, Reference(hero->GetInstanceID())}});
        // The start row is 1 but the count is 0. If the start row were loaded regardless of the
        // count, DepA would appear in the test for an empty slice.
        bundle->m_Container.insert({"other", AssetInfo{1, 0, Reference(other->GetInstanceID())}});

        AssetFileWriter writer;
        // Each object that the bundle's table and container refer to is added too, and so is the
        // hero's transform, so that all of them can be found in the file again.
        writer.AddObject(*bundle, kBundleID);
        writer.AddObject(*hero, kHeroID);
        writer.AddObject(*hero->FindTransform(), kHeroTransformID);
        writer.AddObject(*depA, kDepAID);
        writer.AddObject(*depB, kDepBID);
        writer.AddObject(*other, kOtherID);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToBytes(bytes));
        // The originals are deleted once the bytes exist, not earlier, since the writer was given
        // the objects themselves. From then on an answer has to come from the file.
        for (Object* object : {static_cast<Object*>(bundle), static_cast<Object*>(other),
                               static_cast<Object*>(depB), static_cast<Object*>(depA)})
            DeleteObjectNow(object);
        // The transform goes first because it is found through the game object.
        DeleteObjectNow(hero->FindTransform());
        DeleteObjectNow(hero);

        // The whole file must fit in the single block. Without this check the copy below could run
        // past its end.
        ASSERT_LE(bytes.size(), kBlockBytes);
        block.assign(kBlockBytes, 0);
        std::memcpy(block.data(), bytes.data(), bytes.size());
        blocks[0] = block.data();
        // The length passed is that of the written bytes, not of the block, whose tail is zero
        // padding.
        ASSERT_TRUE(PersistentManager::GetGlobal()->LoadFileFromMemory(kPath, blocks, 0, bytes.size()));
    }

    // Turns a local ID into an instance ID without loading the object. The tests depend on that,
    // as they ask for IDs first and then expect the objects to be unloaded.
    InstanceID IDOf(int32_t localID)
    {
        return PersistentManager::GetGlobal()->InstanceIDFromPathAndLocalID(kPath, localID);
    }
    // Looks among loaded objects only, so that the question does not itself bring the object in,
    // as ResolveObjectRef does for the bundle.
    bool Loaded(int32_t localID) { return FindLoadedObject(IDOf(localID)) != nullptr; }

    static constexpr size_t kBlockBytes = 102400;
    // The bytes and the pointer to them are members, so the memory that the file was opened from
    // lasts through the test body. Resizing this vector would leave the pointer in blocks stale.
    std::vector<uint8_t> block;
    uint8_t* blocks[1] = {};
};

TEST_F(AssetBundleFileTest, AComponentOfAGameObjectAssetComesWithItsPreloadSliceLoaded)
{
    auto* bundle = static_cast<AssetBundle*>(ResolveObjectRef(IDOf(kBundleID)));
    ASSERT_NE(bundle, nullptr);
    // A baseline: without it the checks after LoadAsset could not show that LoadAsset did the
    // loading.
    for (int32_t localID : {kHeroID, kDepAID, kDepBID, kOtherID})
        EXPECT_FALSE(Loaded(localID)) << localID << " is loaded only when asked for";

    // The entry's asset is the game object. Asking for Transform makes its component the answer,
    // yet the preload slice used is still that of the entry.
    Object* answer = bundle->LoadAsset("Hero", TypeOf<TavixEngine::Transform>());
    ASSERT_NE(answer, nullptr);
    // Compared by ID, since the objects written in SetUp no longer exist.
    EXPECT_EQ(answer->GetInstanceID(), IDOf(kHeroTransformID));
    EXPECT_TRUE(Loaded(kDepAID));
    EXPECT_TRUE(Loaded(kDepBID));
    EXPECT_FALSE(Loaded(kOtherID)) << "row 0 lies outside the hero's slice";
}

TEST_F(AssetBundleFileTest, APreloadSizeOfZeroLoadsOnlyTheAsset)
{
    auto* bundle = static_cast<AssetBundle*>(ResolveObjectRef(IDOf(kBundleID)));
    ASSERT_NE(bundle, nullptr);
    Object* answer = bundle->LoadAsset("other", TypeOf<TavixEngine::TextAsset>());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetInstanceID(), IDOf(kOtherID));
    // The name shows that the object's data was read from the file, not just that its ID matches.
    EXPECT_STREQ(answer->GetName(), "Other");
    EXPECT_FALSE(Loaded(kDepAID));
    EXPECT_FALSE(Loaded(kDepBID));
}

} // namespace

namespace {

using ravlex_test::RaisedBy;

// The script classes over the TavixEngineAssetBundle calls, with a bundle that holds one text asset.
class AssetBundleScriptApiTest : public AssetBundleLoadTest
{
protected:
    void SetUp() override
    {
        AssetBundleLoadTest::SetUp();
        // The script classes' methods reach the engine through these bindings, so they are
        // registered before a test calls Load.
        RegisterAssetBundleScriptBindings();
        heroText = MakeText("HeroText");
        bundle = MakeBundle();
        bundle->m_Container.insert({"hero", AssetInfo{0, 0, Reference(heroText->GetInstanceID())}});
    }

    // Gives the script object that stands for the engine bundle. Repeated calls answer the same
    // one, which the create request test uses for its comparison.
    TavixEngine::AssetBundle* ScriptBundle()
    {
        return static_cast<TavixEngine::AssetBundle*>(GetOrCreateScriptingObject(bundle));
    }
    static ravlex::String* Text(const char* utf8) { return ravlex::StringNew(utf8); }

    TextAsset* heroText = nullptr;
    AssetBundle* bundle = nullptr;
};

TEST_F(AssetBundleScriptApiTest, LoadAnswersTheWrappedAssetOrNull)
{
    TavixEngine::AssetBundle* script = ScriptBundle();
    ASSERT_NE(script, nullptr);
    TavixEngine::Object* found = script->Load(Text("Hero"), TypeOf<TavixEngine::TextAsset>());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(ScriptingObjectGetInstanceID(found), heroText->GetInstanceID());
    EXPECT_EQ(found, GetOrCreateScriptingObject(heroText)) << "the asset's own wrapper";
    // A type that does not match and a name that is not there both answer null; neither raises an
    // exception.
    EXPECT_EQ(script->Load(Text("Hero"), TypeOf<TavixEngine::Transform>()), nullptr);
    EXPECT_EQ(script->Load(Text("villain"), TypeOf<TavixEngine::TextAsset>()), nullptr);
}

TEST_F(AssetBundleScriptApiTest, LoadRaisesForANullTypeAndForABundleWithoutEngineBundle)
{
    TavixEngine::AssetBundle* script = ScriptBundle();
    // The two failures differ in their text: a null type gives "(null)", a missing engine bundle
    // gives an empty message. This is how the test can tell which check came first.
    EXPECT_EQ(RaisedBy([&] { script->Load(Text("hero"), nullptr); }), "NullReferenceException: (null)");

    // Made as a bare script object, so no engine bundle stands behind it.
    auto* unbound = static_cast<TavixEngine::AssetBundle*>(
        ScriptingObjectNew(ravlex::ClassOf<TavixEngine::AssetBundle>()));
    EXPECT_EQ(RaisedBy([&] { unbound->Load(Text("hero"), TypeOf<TavixEngine::TextAsset>()); }),
              "NullReferenceException: ");
    // The type is checked first.
    EXPECT_EQ(RaisedBy([&] { unbound->Load(Text("hero"), nullptr); }), "NullReferenceException: (null)");

    // The script object outlives the engine bundle and then fails like the unbound one. The
    // fixture's bundle pointer must not be used after this.
    DeleteObjectNow(bundle);
    EXPECT_EQ(RaisedBy([&] { script->Load(Text("hero"), TypeOf<TavixEngine::TextAsset>()); }),
              "NullReferenceException: ");
}

TEST_F(AssetBundleScriptApiTest, RequestGetAssetLoadsItsPathAndTypeFromItsBundle)
{
    auto* request = static_cast<TavixEngine::AssetBundleRequest*>(
        ScriptingObjectNew(ravlex::ClassOf<TavixEngine::AssetBundleRequest>()));
    request->m_Path = Text("HERO");
    request->m_Type = static_cast<ravlex::SystemType*>(TypeOf<TavixEngine::TextAsset>());
    // The request has no bundle yet. The null script reference raises the runtime's own message,
    // unlike the engine's two texts for Load.
    EXPECT_EQ(RaisedBy([&] { request->GetAsset(); }),
              "NullReferenceException: Object reference not set to an instance of an object");
    request->m_AssetBundle = ScriptBundle();
    TavixEngine::Object* asset = request->get_asset();
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(ScriptingObjectGetInstanceID(asset), heroText->GetInstanceID());
}

TEST_F(AssetBundleScriptApiTest, CreateRequestAnswersItsBundleAndClearsTheCompatibilityFlag)
{
    // The engine request is given the bundle's instance ID, not a pointer.
    auto* engineRequest = new AssetBundleCreateRequest(bundle->GetInstanceID());
    auto* request = static_cast<TavixEngine::AssetBundleCreateRequest*>(
        ScriptingObjectNew(ravlex::ClassOf<TavixEngine::AssetBundleCreateRequest>()));
    request->m_Ptr = engineRequest;
    EXPECT_EQ(request->get_assetBundle(), ScriptBundle());
    // The flag must start as true, or the check after the call would prove nothing.
    EXPECT_TRUE(engineRequest->GetCompatibilityChecks());
    request->DisableCompatibilityChecks();
    EXPECT_FALSE(engineRequest->GetCompatibilityChecks());

    // A request whose bundle is gone answers null.
    auto* emptyRequest = new AssetBundleCreateRequest(0);
    request->m_Ptr = emptyRequest;
    EXPECT_EQ(request->get_assetBundle(), nullptr);
    // Cleared before the releases, so that the script object is not left holding a pointer to a
    // released request. Each Release pairs with one new above.
    request->m_Ptr = nullptr;
    engineRequest->Release();
    emptyRequest->Release();
}

} // namespace
