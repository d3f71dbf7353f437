// UnloadScriptRoots tests: engine objects that script code still reaches survive the unused-asset collector,
// and unloaded script components get their script cleanup calls.
#include "scripting/UnloadScriptRoots.h"

#include "scripting/MonoManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "object/UnloadUnusedAssets.h"
#include "object/tests/GameObjectFixture.h"

namespace unload_test {
// Script code holding an engine object in a static field.
struct AssetCache : ravlex::Object {
    static TavixEngine::Object* s_Kept;
};
TavixEngine::Object* AssetCache::s_Kept = nullptr;

// A script component holding an engine object in a field; counts its cleanup calls.
struct TextureUser : TavixEngine::MonoBehaviour {
    TavixEngine::Object* m_Texture = nullptr;
    static int32_t s_Disables;
    static int32_t s_Destroys;
    void OnDisable() { ++s_Disables; }
    void OnDestroy() { ++s_Destroys; }
};
int32_t TextureUser::s_Disables = 0;
int32_t TextureUser::s_Destroys = 0;
} // namespace unload_test

RAVLEX_DECLARE_CLASS(unload_test::AssetCache)
RAVLEX_DECLARE_CLASS(unload_test::TextureUser)

RAVLEX_DEFINE_CLASS(unload_test::AssetCache, "Assembly-CSharp.dll", "Game", "AssetCache")
{
    b.StaticField("s_Kept", &unload_test::AssetCache::s_Kept);
}
RAVLEX_DEFINE_CLASS(unload_test::TextureUser, "Assembly-CSharp.dll", "Game", "TextureUser")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Texture", &unload_test::TextureUser::m_Texture);
    b.Method("OnDisable", &unload_test::TextureUser::OnDisable);
    b.Method("OnDestroy", &unload_test::TextureUser::OnDestroy);
}

namespace {

// The core classes, the script manager, textures and script components (class 114) as real components.
class UnloadScriptRootsTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        const char* const arguments[] = {""};
        ASSERT_TRUE(InitializeScriptRuntime("Data/Managed", "Data/Managed", 1, arguments));
        InitializeObjectSystem();
        SetCoreClassCallbacks(ClassIDs::MonoManager, {&MonoManager::RegisterClass});
        SetCoreClassCallbacks(ClassIDs::MonoBehaviour, {kTableTestComponentCallbacks[ClassIDs::MonoBehaviour]});
        SetCoreClassCallbacks(ClassIDs::Texture, {kTableTestRegisterCallbacks[ClassIDs::Texture]});
        SetCoreClassCallbacks(ClassIDs::Texture2D, {kTableTestRegisterCallbacks[ClassIDs::Texture2D]});
        RegisterAllClassCallbacks();
        InitializeClasses();
        CreateMessageHandlerTable();
        BuildMessageHandlerTable();
        InitializeClassesAfterStartup();
        InstallScriptingObjectHooks();
        LoadMonoManager();
        unload_test::AssetCache::s_Kept = nullptr;
        unload_test::TextureUser::s_Disables = 0;
        unload_test::TextureUser::s_Destroys = 0;
    }

    void TearDown() override
    {
        unload_test::AssetCache::s_Kept = nullptr;
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            GetManagerContext().SetManager(slot, nullptr);
        std::vector<InstanceID> live;
        FindInstanceIDsOfClass(ClassIDs::Object, &live, true);
        DestroyObjectsByInstanceID(live.data(), static_cast<int32_t>(live.size()));
        SetScriptingObjectHooks({});
        for (int32_t classID : {ClassIDs::MonoManager, ClassIDs::MonoBehaviour, ClassIDs::Texture, ClassIDs::Texture2D})
            SetCoreClassCallbacks(classID, {});
        DestroyMessageHandlerTable();
        CleanupClasses();
        CleanupObjectSystem();
    }

    // A texture of an asset file with its script wrapper, held by the engine through a GC handle.
    TavixEngine::Object* MakeTexture(InstanceID instanceID) { return Wrap(MakeAsset(ClassIDs::Texture2D, instanceID)); }

    static Object* MakeAsset(int32_t classID, InstanceID instanceID)
    {
        Object* object = Object::CreateFromClassID(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
        object->SetPersistent(true);
        return object;
    }

    static TavixEngine::Object* Wrap(Object* object)
    {
        ScriptingObjectPtr wrapper = GetScriptingManager()->CreateObjectOfClass(
            GetScriptingManager()->GetClassForClassID(object->GetClassID()));
        ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
        ScriptingObjectSetCachedPointer(wrapper, object);
        object->SetScriptWrapper(wrapper);
        return static_cast<TavixEngine::Object*>(wrapper);
    }

    // A game object of an asset file (a prefab's) with its transform at the next ID, under the parent if any.
    static GameObject* MakeAssetGameObject(InstanceID instanceID, const char* name, GameObject* parent)
    {
        auto* gameObject = static_cast<GameObject*>(MakeAsset(ClassIDs::GameObject, instanceID));
        gameObject->Reset();
        gameObject->SetName(name);
        auto* transform = static_cast<Transform*>(MakeAsset(ClassIDs::Transform, instanceID + 2));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
            transform->SetParent(parent->FindTransform(), kSetParentKeepLocalValues);
        return gameObject;
    }

    // A script component of class TextureUser on a new scene game object, or on none.
    Component* MakeTextureUser(TavixEngine::Object* texture, bool onGameObject)
    {
        auto* component = static_cast<Component*>(Make(ClassIDs::MonoBehaviour));
        ScriptingObjectPtr instance = ScriptingObjectNew(GameClass("TextureUser"));
        ScriptingObjectSetInstanceID(instance, component->GetInstanceID());
        ScriptingObjectSetCachedPointer(instance, component);
        static_cast<unload_test::TextureUser*>(instance)->m_Texture = texture;
        component->SetScriptWrapper(instance);
        if (onGameObject)
        {
            auto* gameObject = static_cast<GameObject*>(Make(ClassIDs::GameObject));
            gameObject->Reset();
            gameObject->SetName("User");
            auto* transform = static_cast<Transform*>(Make(ClassIDs::Transform));
            transform->Reset();
            gameObject->AddComponentInternal(transform);
            gameObject->AddComponentInternal(component);
        }
        return component;
    }

    static ScriptingClassPtr GameClass(const char* name)
    {
        return ScriptingClassFromAssembly("Assembly-CSharp.dll", "Game", name);
    }
};

} // namespace

TEST_F(UnloadScriptRootsTest, KeepsWhatScriptStaticsAndScriptComponentsReach)
{
    unload_test::AssetCache::s_Kept = MakeTexture(2);
    MakeTextureUser(MakeTexture(4), true);
    MakeTexture(6);
    // A script component on no game object is no root: it and its texture go, after its cleanup calls.
    const InstanceID looseID = MakeTextureUser(MakeTexture(8), false)->GetInstanceID();

    {
        LogCapture capture;
        UnloadUnusedAssets(true);
    }

    EXPECT_NE(FindLoadedObject(2), nullptr);
    EXPECT_NE(FindLoadedObject(4), nullptr);
    EXPECT_EQ(FindLoadedObject(6), nullptr);
    EXPECT_EQ(FindLoadedObject(8), nullptr);
    EXPECT_EQ(FindLoadedObject(looseID), nullptr);
    EXPECT_EQ(unload_test::TextureUser::s_Disables, 1);
    EXPECT_EQ(unload_test::TextureUser::s_Destroys, 1);

    // Without script roots only engine references count.
    {
        LogCapture capture;
        UnloadUnusedAssets(false);
    }
    EXPECT_EQ(FindLoadedObject(2), nullptr);
    EXPECT_EQ(FindLoadedObject(4), nullptr);
}

// A prefab that only script code holds (a static field, a script component's field) keeps its components and its
// children, and what they reach: the walk's reports are scanned like any other reached object.
TEST_F(UnloadScriptRootsTest, APrefabThatOnlyScriptsHoldKeepsItsComponentsAndChildren)
{
    GameObject* heldByStatic = MakeAssetGameObject(10, "HeldByStatic", nullptr);
    MakeAssetGameObject(20, "StaticChild", heldByStatic);
    unload_test::AssetCache::s_Kept = Wrap(heldByStatic);
    GameObject* heldByField = MakeAssetGameObject(30, "HeldByField", nullptr);
    GameObject* fieldChild = MakeAssetGameObject(40, "FieldChild", heldByField);
    // The child's own script component holds a texture: reached only through the prefab's hierarchy.
    auto* childUser = static_cast<Component*>(Make(ClassIDs::MonoBehaviour));
    childUser->SetPersistent(true);
    ScriptingObjectPtr instance = ScriptingObjectNew(GameClass("TextureUser"));
    ScriptingObjectSetInstanceID(instance, childUser->GetInstanceID());
    ScriptingObjectSetCachedPointer(instance, childUser);
    static_cast<unload_test::TextureUser*>(instance)->m_Texture = MakeTexture(50);
    childUser->SetScriptWrapper(instance);
    fieldChild->AddComponentInternal(childUser);
    MakeTextureUser(Wrap(heldByField), true);
    // An unheld prefab goes, children and all.
    MakeAssetGameObject(60, "Unheld", nullptr);
    MakeAssetGameObject(70, "UnheldChild", static_cast<GameObject*>(FindLoadedObject(60)));

    {
        LogCapture capture;
        UnloadUnusedAssets(true);
    }

    for (InstanceID kept : {10, 12, 20, 22, 30, 32, 40, 42, 50})
        EXPECT_NE(FindLoadedObject(kept), nullptr) << kept;
    EXPECT_NE(FindLoadedObject(childUser->GetInstanceID()), nullptr);
    for (InstanceID gone : {60, 62, 70, 72})
        EXPECT_EQ(FindLoadedObject(gone), nullptr) << gone;
    auto* kept = static_cast<GameObject*>(FindLoadedObject(30));
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetComponentCount(), 1);
    auto* transform = kept->FindTransform();
    ASSERT_NE(transform, nullptr);
    ASSERT_EQ(transform->GetChildCount(), 1);
    EXPECT_EQ(transform->GetChildInstanceID(0), 42);
}
