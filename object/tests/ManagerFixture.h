// ManagerFixture: the object system's classes with stand-in managers for every manager slot, clone probes,
// a fake main data file behind the persistent-manager hooks, and a fake time-manager clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "object/ClassRegistry.h"
#include "object/DelayedCallManager.h"
#include "object/GameManager.h"
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/PPtr.h"
#include "object/PersistentObjectLoader.h"
#include "object/Transform.h"
#include "object/tests/ClassTableFixture.h"
#include "serialize/Transfer.h"

// What the stand-ins and probes saw, in order.
inline std::vector<std::string> gManagerEvents;

// A manager of one slot class: records its reset and after-load step.
template <int32_t ID, class Base>
class StandInManager : public Base
{
public:
    StandInManager(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}
    int32_t GetClassID() const override { return ID; }
    void Reset() override { gManagerEvents.push_back(std::string(this->GetName()) + " reset"); }
    void OnAfterLoad(int32_t mode) override
    {
        gManagerEvents.push_back(std::string(this->GetName()) + " awake " + std::to_string(mode));
    }
};

inline bool IsLevelManagerClassInTable(int32_t classID)
{
    for (const ClassIDInfo* info = FindClassIDInfo(classID); info != nullptr; info = FindClassIDInfo(info->baseClassID))
        if (info->classID == ClassIDs::LevelGameManager)
            return true;
    return false;
}

template <int32_t ID>
void RegisterStandInManager()
{
    const bool isLevel = IsLevelManagerClassInTable(ID);
    if (isLevel)
        ClassRegistry::AddClassFromTable(ID, sizeof(StandInManager<ID, LevelGameManager>),
                                         &ProduceObject<StandInManager<ID, LevelGameManager>>);
    else
        ClassRegistry::AddClassFromTable(ID, sizeof(StandInManager<ID, GlobalGameManager>),
                                         &ProduceObject<StandInManager<ID, GlobalGameManager>>);
}

// A component (stand-in class MeshFilter) with a value, references and a payload, copied by its Transfer.
class CloneProbe;
// Called after a clone probe recorded its awake step, with the mode.
inline std::function<void(CloneProbe*, int32_t)> gCloneProbeOnAwake;

class CloneProbe : public Component
{
    using Super = Component;

public:
    CloneProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::MeshFilter; }
    void OnAfterLoad(int32_t mode) override
    {
        Component::OnAfterLoad(mode);
        gManagerEvents.push_back(m_Tag + " awake " + std::to_string(mode) + " hide " + std::to_string(GetHideFlags()));
        if (gCloneProbeOnAwake)
            gCloneProbeOnAwake(this, mode);
    }
    DECLARE_OBJECT_SERIALIZE()

    std::string m_Tag;
    int32_t m_Value = 0;
    PPtr<Object> m_Target;
    std::vector<PPtr<Object>> m_Targets;
    std::vector<int32_t> m_Payload;
};

// An asset (stand-in class Material) with a stored name and a texture reference.
class CloneAsset : public Object
{
    using Super = Object;

public:
    CloneAsset(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return ClassIDs::Material; }
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name = name; }
    DECLARE_OBJECT_SERIALIZE()

    std::string m_Name;
    PPtr<Object> m_Texture;
    float m_Shininess = 0.0f;
};

// The fake persistent manager: asset files by path, each a list of (class in the file, instance ID); the
// loader creates an object of the class it was told, which may differ from what the file lists.
inline std::map<std::string, std::vector<ManagerFileObject>> gFakeFiles;
inline std::map<InstanceID, int32_t> gFakeLoadedClasses;
inline int32_t gFakeLoadCount = 0;

inline void FakeListFileObjects(const char* path, std::vector<ManagerFileObject>& outObjects)
{
    auto file = gFakeFiles.find(path);
    if (file != gFakeFiles.end())
        outObjects.insert(outObjects.end(), file->second.begin(), file->second.end());
}

inline Object* FakeLoadObject(InstanceID instanceID)
{
    auto found = gFakeLoadedClasses.find(instanceID);
    if (found == gFakeLoadedClasses.end())
        return nullptr;
    ++gFakeLoadCount;
    Object* object = Object::CreateFromClassID(found->second, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->SetPersistent(true);
    return object;
}

// The fake time manager.
inline double gFakeActiveTime = 0.0;
inline int32_t gFakeFrameCount = 0;

class ManagerTest : public testing::Test
{
protected:
    // Stand-ins for every slot class except the real TagManager and DelayedCallManager.
    static constexpr int32_t kStandInManagerIDs[] = {129, 13, 11, 94, 116, 30, 5, 55, 141, 47, 147, 149, 155,
                                                     126, 19, 29, 104, 127, 157, 196};

    void SetUp() override
    {
        gManagerEvents.clear();
        gCloneProbeOnAwake = nullptr;
        gFakeFiles.clear();
        gFakeLoadedClasses.clear();
        gFakeLoadCount = 0;
        gFakeActiveTime = 0.0;
        gFakeFrameCount = 0;
        InitializeObjectSystem();
        RegisterAllClassCallbacks();
        std::vector<int32_t> ownClasses = {ClassIDs::GameObject,      ClassIDs::Component, ClassIDs::LevelGameManager,
                                           ClassIDs::Transform,       ClassIDs::GlobalGameManager,
                                           ClassIDs::Behaviour,       ClassIDs::GameManager,
                                           ClassIDs::EditorExtension, ClassIDs::TagManager,
                                           ClassIDs::NamedObject,     ClassIDs::DelayedCallManager};
        for (const auto& [classID, callback] : ExtraClasses())
        {
            ClassRegistry::AddClassCallbacks(classID, callback, nullptr, nullptr, nullptr);
            ownClasses.push_back(classID);
        }
        for (const ClassIDInfo& info : GetClassIDTable())
            if (info.classID != ClassIDs::Object &&
                std::find(ownClasses.begin(), ownClasses.end(), info.classID) == ownClasses.end())
                ClassRegistry::AddClassCallbacks(info.classID, kTableTestRegisterCallbacks[info.classID], nullptr,
                                                 nullptr, nullptr);
        InitializeClasses();
        CreateMessageHandlerTable();
        BuildMessageHandlerTable();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();

        PersistentObjectLoader loader;
        loader.loadObject = &FakeLoadObject;
        SetPersistentObjectLoader(loader);
        GameManagerFileSource source;
        source.listFileObjects = &FakeListFileObjects;
        SetGameManagerFileSource(source);
        DelayedCallClock clock;
        clock.getActiveTime = [] { return gFakeActiveTime; };
        clock.getFrameCount = [] { return gFakeFrameCount; };
        SetDelayedCallClock(clock);
    }

    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            EXPECT_EQ(GetManagerContext().GetManager(slot), nullptr) << "slot " << slot;
        SetPersistentObjectLoader({});
        SetGameManagerFileSource({});
        SetDelayedCallClock({});
        CleanupClasses();
        CleanupObjectSystem();
    }

    // The classes a test registers itself, as (class ID, register callback).
    virtual std::vector<std::pair<int32_t, ClassCallback>> ExtraClasses()
    {
        std::vector<std::pair<int32_t, ClassCallback>> classes = {
            {ClassIDs::MeshFilter, &RegisterCloneProbe}, {ClassIDs::Material, &RegisterCloneAsset}};
        for (int32_t classID : kStandInManagerIDs)
            classes.push_back({classID, kStandInManagerCallbacks.at(classID)});
        return classes;
    }

    // A manager the fake file holds under a positive ID.
    void AddFileObject(const std::string& path, int32_t classID, InstanceID instanceID, int32_t loadedClassID = -1)
    {
        gFakeFiles[path].push_back({classID, instanceID});
        gFakeLoadedClasses[instanceID] = loadedClassID == -1 ? classID : loadedClassID;
    }

    // A "mainData" with every global manager but the listed classes, IDs 2, 4, 6, ... in slot order.
    void MakeMainData(std::vector<int32_t> leftOut = {})
    {
        for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
        {
            const int32_t classID = GetManagerContext().GetManagerClassID(slot);
            if (std::find(leftOut.begin(), leftOut.end(), classID) == leftOut.end())
                AddFileObject("mainData", classID, 2 * (slot + 1));
        }
    }

    static Object* Make(int32_t classID)
    {
        return Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    }

    // An active game object with a reset transform.
    GameObject* MakeGameObject(const char* name, Transform* parent = nullptr)
    {
        auto* gameObject = static_cast<GameObject*>(Make(ClassIDs::GameObject));
        gameObject->SetName(name);
        auto* transform = static_cast<Transform*>(Make(ClassIDs::Transform));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
            transform->SetParent(parent, kSetParentKeepLocalValues);
        gameObject->Activate();
        return gameObject;
    }

    CloneProbe* AddProbe(GameObject* gameObject, const std::string& tag)
    {
        auto* probe = static_cast<CloneProbe*>(Make(ClassIDs::MeshFilter));
        probe->m_Tag = tag;
        gameObject->AddComponentInternal(probe);
        return probe;
    }

private:
    static void RegisterCloneProbe()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::MeshFilter, sizeof(CloneProbe), &ProduceObject<CloneProbe>);
    }
    static void RegisterCloneAsset()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::Material, sizeof(CloneAsset), &ProduceObject<CloneAsset>);
    }

    template <size_t... I>
    static std::map<int32_t, ClassCallback> MakeStandInCallbacks(std::index_sequence<I...>)
    {
        return {{kStandInManagerIDs[I], &RegisterStandInManager<kStandInManagerIDs[I]>}...};
    }
    inline static const std::map<int32_t, ClassCallback> kStandInManagerCallbacks =
        MakeStandInCallbacks(std::make_index_sequence<std::size(kStandInManagerIDs)>{});
};
