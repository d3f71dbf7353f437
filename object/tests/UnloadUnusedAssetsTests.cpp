// UnloadUnusedAssets tests: roots, reference following through the remap pass, lookups by array and by hash,
// the load check and the report lines.
#include "object/UnloadUnusedAssets.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/PlatformTime.h"
#include "object/ClassRegistry.h"
#include "object/Component.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/PersistentObjectLoader.h"
#include "object/Transform.h"
#include "object/tests/GameObjectFixture.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "tests/support/LogCapture.h"

namespace {

// Everything an asset stand-in refers to; the collector reaches it through the class's remap pass.
template <class Base, int32_t ID>
class UnloadTestReferrer : public Base
{
public:
    UnloadTestReferrer(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}
    int32_t GetClassID() const override { return ID; }
    void SerializeRemap(ReferenceRemapVisitor& remapper) override
    {
        Base::SerializeRemap(remapper);
        for (InstanceID reference : references)
            remapper.RemapInstanceID(reference);
        if (onRemap)
            onRemap();
    }

    std::vector<InstanceID> references;
    std::function<void()> onRemap;
};

// Plain objects take no creation mode; this adapts them to the component template above.
class UnloadTestObjectBase : public Object
{
public:
    UnloadTestObjectBase(MemoryLabel label, ObjectCreationMode) : Object(label) {}
};

using UnloadTestMaterial = UnloadTestReferrer<UnloadTestObjectBase, ClassIDs::Material>;
using UnloadTestTexture = UnloadTestReferrer<UnloadTestObjectBase, ClassIDs::Texture2D>;
using UnloadTestRenderSettings = UnloadTestReferrer<UnloadTestObjectBase, ClassIDs::RenderSettings>;
using UnloadTestAssetBundle = UnloadTestReferrer<UnloadTestObjectBase, ClassIDs::AssetBundle>;
using UnloadTestRenderer = UnloadTestReferrer<Component, ClassIDs::MeshRenderer>;
using UnloadTestScriptComponent = UnloadTestReferrer<Component, ClassIDs::MonoBehaviour>;

template <class T, int32_t ID>
void RegisterUnloadTestClass()
{
    ClassRegistry::AddClassFromTable(ID, sizeof(T), &ProduceObject<T>);
}

int gUnloadFilesClosed = 0;

const char* const kUnloadLoadedAssetError =
    "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.";

class UnloadUnusedAssetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gUnloadFilesClosed = 0;
        InitializeObjectSystem();
        RegisterAllClassCallbacks();
        // The object system's own classes entered above.
        for (int32_t own : {1, 2, 3, 4, 5, 6, 8, 9, 18, 78, 98, 130})
            registered[own] = true;
        AddCallbacks(ClassIDs::Material, &RegisterUnloadTestClass<UnloadTestMaterial, ClassIDs::Material>);
        AddCallbacks(ClassIDs::Texture2D, &RegisterUnloadTestClass<UnloadTestTexture, ClassIDs::Texture2D>);
        AddCallbacks(ClassIDs::RenderSettings,
                     &RegisterUnloadTestClass<UnloadTestRenderSettings, ClassIDs::RenderSettings>);
        AddCallbacks(ClassIDs::AssetBundle, &RegisterUnloadTestClass<UnloadTestAssetBundle, ClassIDs::AssetBundle>);
        AddCallbacks(ClassIDs::MeshRenderer, &RegisterUnloadTestClass<UnloadTestRenderer, ClassIDs::MeshRenderer>);
        AddCallbacks(ClassIDs::MonoBehaviour,
                     &RegisterUnloadTestClass<UnloadTestScriptComponent, ClassIDs::MonoBehaviour>);
        for (const ClassIDInfo& info : GetClassIDTable())
            if (info.classID != ClassIDs::Object && !registered[info.classID])
                ClassRegistry::AddClassCallbacks(info.classID, kTableTestComponentCallbacks[info.classID], nullptr,
                                                 nullptr, nullptr);
        InitializeClasses();
        CreateMessageHandlerTable();
        BuildMessageHandlerTable();
        InitializeClassesAfterStartup();
        PersistentObjectLoader loader;
        loader.unloadSerializedFiles = [] { ++gUnloadFilesClosed; };
        SetPersistentObjectLoader(loader);
    }

    void TearDown() override
    {
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            GetManagerContext().SetManager(slot, nullptr);
        std::vector<InstanceID> live;
        FindInstanceIDsOfClass(ClassIDs::Object, &live, true);
        DestroyObjectsByInstanceID(live.data(), static_cast<int32_t>(live.size()));
        SetPersistentObjectLoader({});
        DestroyMessageHandlerTable();
        CleanupClasses();
        CleanupObjectSystem();
    }

    void AddCallbacks(int32_t classID, ClassCallback callback)
    {
        ClassRegistry::AddClassCallbacks(classID, callback, nullptr, nullptr, nullptr);
        registered[classID] = true;
    }

    // An object of an asset file: its positive ID, flagged persistent.
    template <class T>
    T* MakeAsset(int32_t classID, InstanceID instanceID, std::vector<InstanceID> references = {})
    {
        auto* asset = static_cast<T*>(Object::CreateFromClassID(classID, instanceID, kMemBaseObject,
                                                                kCreateObjectDefault));
        asset->SetPersistent(true);
        asset->references = std::move(references);
        return asset;
    }

    // A scene game object with a transform, active.
    GameObject* MakeSceneGameObject()
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        gameObject->Activate();
        return gameObject;
    }

    template <class T>
    T* AddComponentOf(GameObject* gameObject, int32_t classID, std::vector<InstanceID> references)
    {
        auto* component = static_cast<T*>(Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        component->references = std::move(references);
        gameObject->AddComponentInternal(component);
        return component;
    }

    // Runs the collector and returns its two report lines.
    std::vector<std::string> Unload(bool includeScriptRoots = false)
    {
        LogCapture capture;
        UnloadUnusedAssets(includeScriptRoots);
        return capture.Texts();
    }

    static std::string FirstReportLine(int32_t unloaded, int32_t loadedNow)
    {
        return "\nUnloading " + std::to_string(unloaded) +
               " unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(loadedNow) + ".\n";
    }

    bool registered[kClassIDBound] = {};
};

// The second report line: five times in milliseconds with printf's %f form.
const std::regex kUnloadTimesLine(
    "Total: [0-9]+\\.[0-9]{6} ms \\(FindLiveObjects: [0-9]+\\.[0-9]{6} ms CreateObjectMapping: [0-9]+\\.[0-9]{6} ms "
    "MarkObjects: [0-9]+\\.[0-9]{6} ms  DeleteObjects: [0-9]+\\.[0-9]{6} ms\\)\n\n");

} // namespace

// Positive IDs up to 63999 are found through the array, larger ones through the hash table: same result.
TEST_F(UnloadUnusedAssetsTest, UnloadsWhatOnlyUnreferencedAssetsReferTo)
{
    for (InstanceID base : {InstanceID{1000}, InstanceID{140000}})
    {
        SCOPED_TRACE(base);
        MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, base + 2);
        MakeAsset<UnloadTestMaterial>(ClassIDs::Material, base + 4, {base + 2});
        MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, base + 6);
        MakeAsset<UnloadTestMaterial>(ClassIDs::Material, base + 8, {base + 6});
        GameObject* scene = MakeSceneGameObject();
        AddComponentOf<UnloadTestRenderer>(scene, ClassIDs::MeshRenderer, {base + 4});
        const int32_t before = GetLoadedObjectCount();

        const std::vector<std::string> report = Unload();

        EXPECT_NE(FindLoadedObject(base + 2), nullptr);
        EXPECT_NE(FindLoadedObject(base + 4), nullptr);
        EXPECT_EQ(FindLoadedObject(base + 6), nullptr);
        EXPECT_EQ(FindLoadedObject(base + 8), nullptr);
        ASSERT_EQ(report.size(), 2u);
        EXPECT_EQ(report[0], FirstReportLine(2, before - 2));
        EXPECT_TRUE(std::regex_match(report[1], kUnloadTimesLine)) << report[1];
        EXPECT_EQ(gUnloadFilesClosed, 1);

        // Once the renderer is gone, its material and the material's texture go with the next run.
        DestroyGameObjectHierarchy(*scene);
        EXPECT_EQ(Unload()[0], FirstReportLine(2, before - 7));
        EXPECT_EQ(FindLoadedObject(base + 2), nullptr);
        EXPECT_EQ(FindLoadedObject(base + 4), nullptr);
        EXPECT_EQ(GetLoadedObjectCount(), before - 7);
        gUnloadFilesClosed = 0;
    }
}

// The times come from the engine's clock: one that stands (a run on virtual time) reports zeros, the same bytes on
// every run; one that moves 1.5 ms a reading reports the whole run's and each step's share of it.
TEST_F(UnloadUnusedAssetsTest, ReportsItsTimesOnTheEnginesClock)
{
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 2);
    static double s_Seconds;
    static double s_Step;
    SetMonotonicClockSource([] { return s_Seconds += s_Step; });
    s_Seconds = 100.0;
    s_Step = 0.0;
    const std::vector<std::string> standing = Unload();
    s_Step = 0.0015;
    const std::vector<std::string> moving = Unload();
    SetMonotonicClockSource(nullptr);
    ASSERT_EQ(standing.size(), 2u);
    EXPECT_EQ(standing[1], "Total: 0.000000 ms (FindLiveObjects: 0.000000 ms CreateObjectMapping: 0.000000 ms "
                           "MarkObjects: 0.000000 ms  DeleteObjects: 0.000000 ms)\n\n");
    ASSERT_EQ(moving.size(), 2u);
    // Ten readings a run: each step lies between two of them, the whole run spans nine steps.
    EXPECT_EQ(moving[1], "Total: 13.500000 ms (FindLiveObjects: 1.500000 ms CreateObjectMapping: 1.500000 ms "
                         "MarkObjects: 1.500000 ms  DeleteObjects: 1.500000 ms)\n\n");
}

TEST_F(UnloadUnusedAssetsTest, KeepsHideFlagObjectsManagersAndAssetBundlesWithWhatTheyReach)
{
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 2);
    MakeAsset<UnloadTestMaterial>(ClassIDs::Material, 4, {2})->SetHideFlags(4);
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 6);
    auto* settings = MakeAsset<UnloadTestRenderSettings>(ClassIDs::RenderSettings, 8, {6});
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 10);
    MakeAsset<UnloadTestAssetBundle>(ClassIDs::AssetBundle, 12, {10}); // never scanned: its texture may go
    // Other hide flags protect nothing; a run-time object (negative ID) goes like a file object.
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 14)->SetHideFlags(1);
    auto* runtimeMaterial = static_cast<UnloadTestMaterial*>(
        Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
    const InstanceID runtimeID = runtimeMaterial->GetInstanceID();
    ASSERT_LT(runtimeID, 0);

    const std::vector<std::string> report = Unload();

    for (InstanceID kept : {2, 4, 6, 8, 12})
        EXPECT_NE(FindLoadedObject(kept), nullptr) << kept;
    for (InstanceID gone : {InstanceID{10}, InstanceID{14}, runtimeID})
        EXPECT_EQ(FindLoadedObject(gone), nullptr) << gone;
    EXPECT_EQ(report[0], FirstReportLine(3, 5));
}

TEST_F(UnloadUnusedAssetsTest, SceneHierarchiesStayAndAssetFileHierarchiesGoWhenUnreferenced)
{
    GameObject* scene = MakeSceneGameObject();
    GameObject* child = MakeSceneGameObject();
    child->FindTransform()->SetParent(scene->FindTransform(), kSetParentKeepLocalValues);
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 20);
    AddComponentOf<UnloadTestRenderer>(child, ClassIDs::MeshRenderer, {20});
    // A prefab read from a file: game object and transform are persistent and nothing refers to them.
    GameObject* prefab = MakeSceneGameObject();
    prefab->SetPersistent(true);
    prefab->FindTransform()->SetPersistent(true);
    const InstanceID prefabID = prefab->GetInstanceID();
    const InstanceID prefabTransformID = prefab->FindTransform()->GetInstanceID();

    Unload();

    EXPECT_EQ(FindLoadedObject(scene->GetInstanceID()), scene);
    EXPECT_EQ(FindLoadedObject(child->GetInstanceID()), child);
    EXPECT_NE(FindLoadedObject(20), nullptr);
    EXPECT_EQ(FindLoadedObject(prefabID), nullptr);
    EXPECT_EQ(FindLoadedObject(prefabTransformID), nullptr);
}

TEST_F(UnloadUnusedAssetsTest, ScriptComponentWithoutGameObjectIsNoRoot)
{
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 2);
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 4);
    auto* loose = static_cast<UnloadTestScriptComponent*>(
        Object::CreateFromClassID(ClassIDs::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    loose->references = {2};
    const InstanceID looseID = loose->GetInstanceID();
    GameObject* scene = MakeSceneGameObject();
    auto* attached = AddComponentOf<UnloadTestScriptComponent>(scene, ClassIDs::MonoBehaviour, {4});

    Unload();

    EXPECT_EQ(FindLoadedObject(looseID), nullptr);
    EXPECT_EQ(FindLoadedObject(2), nullptr);
    EXPECT_EQ(FindLoadedObject(attached->GetInstanceID()), attached);
    EXPECT_NE(FindLoadedObject(4), nullptr);
}

TEST_F(UnloadUnusedAssetsTest, ReportsAScanThatLoadsObjectsAndGoesOn)
{
    auto* material = MakeAsset<UnloadTestMaterial>(ClassIDs::Material, 4);
    material->SetHideFlags(4);
    InstanceID loadedID = 0;
    material->onRemap = [&loadedID] {
        loadedID = Object::CreateFromClassID(ClassIDs::Texture2D, 30, kMemBaseObject, kCreateObjectDefault)
                       ->GetInstanceID();
    };
    MakeAsset<UnloadTestTexture>(ClassIDs::Texture2D, 2);

    const std::vector<std::string> report = Unload();

    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0].rfind(kUnloadLoadedAssetError, 0), 0u) << report[0];
    // The object loaded during the scan is no candidate; the count compares with the start of the run.
    EXPECT_EQ(report[1], FirstReportLine(0, 2));
    EXPECT_NE(FindLoadedObject(loadedID), nullptr);
    EXPECT_EQ(FindLoadedObject(2), nullptr);
}

namespace {
InstanceID gAddedDuringCleanup = 0;

// A script's disable method that makes a component on its own game object, as a sprite making its animator does.
void AddComponentWhileUnloading(Object* scriptComponent)
{
    GameObject* owner = static_cast<Component*>(scriptComponent)->GetGameObjectPtr();
    auto* added = Object::CreateFromClassID(ClassIDs::MeshRenderer, 0, kMemBaseObject, kCreateObjectDefault);
    owner->AddComponentInternal(static_cast<Component*>(added));
    gAddedDuringCleanup = added->GetInstanceID();
}
} // namespace

// A component a cleanup call adds to a prefab that goes goes with it: left behind, it would point at the freed game
// object (a later scan or query read it).
TEST_F(UnloadUnusedAssetsTest, AComponentAddedByACleanupCallGoesWithItsUnloadedGameObject)
{
    const UnloadScriptRootHooks saved = GetUnloadScriptRootHooks();
    UnloadScriptRootHooks hooks;
    hooks.prepareUnload = &AddComponentWhileUnloading;
    SetUnloadScriptRootHooks(hooks);
    GameObject* prefab = MakeSceneGameObject();
    prefab->SetPersistent(true);
    prefab->FindTransform()->SetPersistent(true);
    auto* script = AddComponentOf<UnloadTestScriptComponent>(prefab, ClassIDs::MonoBehaviour, {});
    script->SetPersistent(true);
    const InstanceID prefabID = prefab->GetInstanceID();
    const InstanceID scriptID = script->GetInstanceID();
    gAddedDuringCleanup = 0;

    Unload();
    SetUnloadScriptRootHooks(saved);

    ASSERT_NE(gAddedDuringCleanup, 0);
    EXPECT_EQ(FindLoadedObject(prefabID), nullptr);
    EXPECT_EQ(FindLoadedObject(scriptID), nullptr);
    EXPECT_EQ(FindLoadedObject(gAddedDuringCleanup), nullptr);
}

namespace {
InstanceID gReachedAtWalkEnd = 0;
UnloadMarkInstanceID gWalkMark = nullptr;
void* gWalkCollector = nullptr;
int gWalkState = 0;

void* BeginWalkReportingAtEnd(int32_t, UnloadMarkInstanceID mark, void* collector)
{
    gWalkMark = mark;
    gWalkCollector = collector;
    return &gWalkState;
}
// The runtime's walk reports its last batch of reached objects only when it ends.
void EndWalkReportingAtEnd(void*)
{
    gWalkMark(gWalkCollector, gReachedAtWalkEnd);
}
} // namespace

// A prefab that only a script field holds, reported in the walk's last batch: its components and children stay.
TEST_F(UnloadUnusedAssetsTest, APrefabReachedAtTheScriptWalksEndKeepsItsComponentsAndChildren)
{
    const UnloadScriptRootHooks saved = GetUnloadScriptRootHooks();
    UnloadScriptRootHooks hooks;
    hooks.livenessBegin = &BeginWalkReportingAtEnd;
    hooks.livenessEnd = &EndWalkReportingAtEnd;
    SetUnloadScriptRootHooks(hooks);
    GameObject* prefab = MakeSceneGameObject();
    GameObject* child = MakeSceneGameObject();
    child->FindTransform()->SetParent(prefab->FindTransform(), kSetParentKeepLocalValues);
    auto* script = AddComponentOf<UnloadTestScriptComponent>(prefab, ClassIDs::MonoBehaviour, {});
    for (Object* part : std::initializer_list<Object*>{prefab, prefab->FindTransform(), child, child->FindTransform(),
                                                       script})
        part->SetPersistent(true);
    gReachedAtWalkEnd = prefab->GetInstanceID();
    const InstanceID ids[] = {prefab->GetInstanceID(), prefab->FindTransform()->GetInstanceID(), child->GetInstanceID(),
                              child->FindTransform()->GetInstanceID(), script->GetInstanceID()};

    Unload(true);
    SetUnloadScriptRootHooks(saved);

    for (InstanceID id : ids)
    {
        SCOPED_TRACE(id);
        EXPECT_NE(FindLoadedObject(id), nullptr);
    }
}
