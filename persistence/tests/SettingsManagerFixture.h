// SettingsManagerFixture: the object system with the settings managers of serialize/ handed over as at start-up,
// stand-ins for every other class of the class-ID table, and helpers for stored forms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/ObjectTypeTree.h"
#include "object/tests/ClassTableFixture.h"
#include "persistence/SerializeClasses.h"
#include "persistence/tests/PersistentManagerTestSupport.h"
#include "object/tests/SerializeTestSupport.h"

class SettingsManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        HandOverSerializeClassCallbacks();
        RegisterAllClassCallbacks();
        const int32_t ownClasses[] = {ClassIDs::GameObject,        ClassIDs::Component,       ClassIDs::LevelGameManager,
                                      ClassIDs::Transform,         ClassIDs::GlobalGameManager, ClassIDs::Behaviour,
                                      ClassIDs::GameManager,       ClassIDs::EditorExtension, ClassIDs::TagManager,
                                      ClassIDs::DelayedCallManager, ClassIDs::NamedObject,    ClassIDs::PlayerSettings,
                                      ClassIDs::BuildSettings,     ClassIDs::QualitySettings, ClassIDs::ResourceManager};
        for (const ClassIDInfo& info : GetClassIDTable())
            if (info.classID != ClassIDs::Object && std::find(std::begin(ownClasses), std::end(ownClasses),
                                                              info.classID) == std::end(ownClasses))
                ClassRegistry::AddClassCallbacks(info.classID, kTableTestRegisterCallbacks[info.classID], nullptr,
                                                 nullptr, nullptr);
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
    }

    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        CleanupClasses();
        CleanupObjectSystem();
        // Other tests of this binary register their own classes under these IDs.
        for (int32_t classID : {ClassIDs::PlayerSettings, ClassIDs::BuildSettings, ClassIDs::QualitySettings,
                                ClassIDs::ResourceManager})
            SetCoreClassCallbacks(classID, {});
    }

    // A manager made by its class's factory, as loading makes it (no reset).
    template <class T>
    T* Create()
    {
        return static_cast<T*>(Object::CreateFromClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // A fresh object of the same class read from the bytes; every byte must be consumed.
    template <class T>
    T* ReadBack(const std::vector<uint8_t>& bytes)
    {
        T* copy = Create<T>();
        EXPECT_EQ(ReadObjectFromBytes(bytes, *copy, 64, 0), bytes.size());
        return copy;
    }

    static std::string TypeTreeOf(Object& object)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        return DumpTypeTree(tree);
    }
};

// The same with the global persistent manager and a fresh folder as the base directory for asset files.
class SettingsPersistentTest : public SettingsManagerTest
{
protected:
    void SetUp() override
    {
        SettingsManagerTest::SetUp();
        folder = SetUpPersistentFolder();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        TearDownPersistentFolder(folder);
        SettingsManagerTest::TearDown();
    }

    std::string folder;   // absolute
};

// Little-endian bytes of a stored string: length, characters, zero padding to 4.
inline std::vector<uint8_t> StoredStringBytes(const std::string& text)
{
    std::vector<uint8_t> bytes = LittleEndianWords({static_cast<uint32_t>(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

inline void AppendBytes(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}
