// ScriptSceneFixture: the script manager fixture with the object system's real classes (game objects,
// transforms, behaviours), the script assets, script components and the message table.
#pragma once

#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/TextAsset.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/ScriptComponentHooks.h"
#include "object/Transform.h"
#include "object/tests/GameObjectFixture.h"

class ScriptSceneTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        CreateMessageHandlerTable();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        manager = LoadMonoManager();
    }

    void TearDown() override
    {
        SetScriptComponentHooks({});
        ScriptManagerTest::TearDown();
        DestroyMessageHandlerTable();
        for (int32_t classID : kHandedOverClasses)
            SetCoreClassCallbacks(classID, {});
    }

    void RegisterClassCallbacks() override
    {
        HandOverScriptingClassCallbacks();
        SetCoreClassCallbacks(ClassIDs::MonoManager, {&MonoManager::RegisterClass, nullptr, nullptr, nullptr});
        RegisterAllClassCallbacks();
        for (const ClassIDInfo& info : GetClassIDTable())
            if (info.classID != ClassIDs::Object && !IsRegisteredByObjectSystem(info.classID))
                ClassRegistry::AddClassCallbacks(info.classID, kTableTestComponentCallbacks[info.classID], nullptr,
                                                 nullptr, nullptr);
    }

    template <class T>
    T* Create(int32_t classID)
    {
        return static_cast<T*>(Make(classID));
    }

    ::GameObject* MakeGameObject(const char* name, Transform* parent = nullptr, bool active = true)
    {
        return BuildTestGameObject(name, parent, active, nullptr);
    }

    // A script component of the class on the game object (none: a scriptable object); the component makes its
    // script instance.
    MonoBehaviour* AddScript(::GameObject* gameObject, ScriptingClassPtr scriptClass)
    {
        auto* component = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
        component->SetEnabledFromStorage(true);
        if (gameObject != nullptr)
            gameObject->AddComponentInternal(component);
        component->SetScriptFromClass(scriptClass);
        return component;
    }

    Component* AddComponent(::GameObject* gameObject, int32_t classID)
    {
        auto* component = Create<Component>(classID);
        gameObject->AddComponentInternal(component);
        return component;
    }

    MonoManager* manager = nullptr;

private:
    static constexpr int32_t kHandedOverClasses[] = {ClassIDs::TextAsset, ClassIDs::MonoScript, ClassIDs::MonoManager,
                                                     ClassIDs::MonoBehaviour};

    static bool IsRegisteredByObjectSystem(int32_t classID)
    {
        for (int32_t own : {ClassIDs::GameObject, ClassIDs::Component, ClassIDs::LevelGameManager, ClassIDs::Transform,
                            ClassIDs::GlobalGameManager, ClassIDs::Behaviour, ClassIDs::GameManager,
                            ClassIDs::EditorExtension, ClassIDs::TagManager, ClassIDs::NamedObject,
                            ClassIDs::DelayedCallManager, ClassIDs::TextAsset, ClassIDs::MonoScript,
                            ClassIDs::MonoManager, ClassIDs::MonoBehaviour})
            if (own == classID)
                return true;
        return false;
    }
};
