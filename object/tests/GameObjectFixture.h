// GameObjectFixture: the object system's real classes, probe components that record what reaches them, and
// scene-building helpers for the game-object, behaviour and transform tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "object/Behaviour.h"
#include "object/BehaviourManager.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "object/tests/ClassTableFixture.h"

// Everything the probes saw, in order.
inline std::vector<std::string> gProbeEvents;

// A component (stand-in class MeshFilter) that records its calls and the messages its class handles.
class ProbeComponent : public Component
{
public:
    ProbeComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::MeshFilter; }
    void OnAfterLoad(int32_t mode) override
    {
        Component::OnAfterLoad(mode);
        gProbeEvents.push_back(tag + " awake " + std::to_string(mode));
        if (onAfterLoad)
            onAfterLoad();
    }
    void Deactivate(int32_t operation) override
    {
        gProbeEvents.push_back(tag + " deactivate " + std::to_string(operation));
        if (onDeactivate)
            onDeactivate();
    }
    void OnBeginDestroy() override
    {
        gProbeEvents.push_back(tag + " begin destroy");
        if (onBeginDestroy)
            onBeginDestroy();
    }
    uint32_t GetEventMask() override { return eventMask; }
    void OnEventMaskChanged(uint32_t mask) override
    {
        gProbeEvents.push_back(tag + " mask " + std::to_string(mask));
    }

    std::string tag = "probe";
    uint32_t eventMask = 0;
    std::function<void()> onAfterLoad;
    std::function<void()> onDeactivate;
    std::function<void()> onBeginDestroy;
};

// A behaviour (stand-in class Camera) that joins the per-frame list with a chosen execution order.
class ProbeBehaviour : public Behaviour
{
public:
    ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), node(this) {}
    ~ProbeBehaviour() override { node.Unlink(); }
    int32_t GetClassID() const override { return ClassIDs::Camera; }
    void AddToManager() override
    {
        gProbeEvents.push_back(tag + " add");
        BehaviourManager::Instance()->InsertBehaviour(node, executionOrder);
    }
    void RemoveFromManager() override
    {
        gProbeEvents.push_back(tag + " remove");
        BehaviourManager::Instance()->RemoveBehaviour(node);
    }
    void Update() override
    {
        gProbeEvents.push_back(tag + " update");
        if (onUpdate)
            onUpdate();
    }

    // A class that handles no transform message: its bits are counted without asking the others.
    uint32_t GetEventMask() override
    {
        ++maskQuestions;
        return eventMask;
    }

    BehaviourListNode node;
    std::string tag = "behaviour";
    int32_t executionOrder = 0;
    uint32_t eventMask = 0;
    int32_t maskQuestions = 0;
    std::function<void()> onUpdate;
};

// The register callback of every class ID for the game-object tests: a stand-in component or behaviour (by the
// class's base in the table) of that ID, the canvas layer's transform for RectTransform, a plain table object
// otherwise. Defined once, in GameObjectFixture.cpp: the callbacks instantiate classes per ID, too costly to
// compile in every test file.
extern const std::array<ClassCallback, kClassIDBound> kTableTestComponentCallbacks;

// Called after a probe recorded a message.
inline std::function<void(ProbeComponent*)> gProbeOnMessage;

inline void ProbeRecordMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto* probe = static_cast<ProbeComponent*>(receiver);
    std::string text = probe->tag + " " + GetMessageHandlerTable().GetMessageName(messageIndex);
    if (data.kind == kMessageParameterInt)
        text += " " + std::to_string(data.intValue);
    gProbeEvents.push_back(text);
    if (gProbeOnMessage)
        gProbeOnMessage(probe);
}

// A game object with a reset transform; active unless asked otherwise. The two new objects are appended to the
// list when one is given.
inline GameObject* BuildTestGameObject(const char* name, Transform* parent, bool active,
                                       std::vector<Object*>* outCreated)
{
    auto* gameObject = static_cast<GameObject*>(Object::CreateFromClassID(ClassIDs::GameObject, 0, 40,
                                                                          kCreateObjectDefault));
    gameObject->SetName(name);
    auto* transform = static_cast<Transform*>(Object::CreateFromClassID(ClassIDs::Transform, 0, 40,
                                                                        kCreateObjectDefault));
    if (outCreated != nullptr)
    {
        outCreated->push_back(gameObject);
        outCreated->push_back(transform);
    }
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent, kSetParentKeepLocalValues);
    if (active)
        gameObject->Activate();
    return gameObject;
}

class GameObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gProbeEvents.clear();
        gProbeOnMessage = nullptr;
        InitializeObjectSystem();
        RegisterAllClassCallbacks();
        ClassRegistry::AddClassCallbacks(ClassIDs::MeshFilter, &RegisterProbeComponent, nullptr, nullptr, nullptr);
        ClassRegistry::AddClassCallbacks(ClassIDs::Camera, &RegisterProbeBehaviour, nullptr, nullptr, nullptr);
        for (const ClassIDInfo& info : GetClassIDTable())
            if (info.classID != ClassIDs::Object && !HasCallbacks(info.classID))
                ClassRegistry::AddClassCallbacks(info.classID, kTableTestComponentCallbacks[info.classID], nullptr,
                                                 nullptr, nullptr);
        InitializeClasses();
        CreateMessageHandlerTable();
        for (const MessageIdentifier* message :
             {&kOnTransformChangedMessage, &kOnLayersChangedMessage, &kOnDidAddComponentMessage,
              &kOnTransformParentChangedMessage, &kOnTransformChildrenChangedMessage,
              &kOnBeforeTransformParentChangedMessage})
            RegisterMessageHandler(ClassIDs::MeshFilter, *message, &ProbeRecordMessage, 0);
        RegisterTestMessageHandlers();
        BuildMessageHandlerTable();
        InitializeClassesAfterStartup();
    }

    void TearDown() override
    {
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            DeleteObjectNow(*it);
        created.clear();
        gProbeOnMessage = nullptr;
        CleanupClasses();
        CleanupObjectSystem();
    }

    // Registrations of a test fixture, over the probes' own, before the table is built.
    virtual void RegisterTestMessageHandlers() {}

    template <class T>
    T* Create(int32_t classID)
    {
        Object* object = Object::CreateFromClassID(classID, 0, 40, kCreateObjectDefault);
        created.push_back(object);
        return static_cast<T*>(object);
    }

    GameObject* MakeGameObject(const char* name, Transform* parent = nullptr, bool active = true)
    {
        return BuildTestGameObject(name, parent, active, &created);
    }

    ProbeComponent* AddProbe(GameObject* gameObject, const std::string& tag)
    {
        auto* probe = Create<ProbeComponent>(ClassIDs::MeshFilter);
        probe->tag = tag;
        gameObject->AddComponentInternal(probe);
        return probe;
    }

    ProbeBehaviour* AddBehaviour(GameObject* gameObject, const std::string& tag, int32_t executionOrder,
                                 bool enabled = true)
    {
        auto* behaviour = Create<ProbeBehaviour>(ClassIDs::Camera);
        behaviour->tag = tag;
        behaviour->executionOrder = executionOrder;
        behaviour->SetEnabledFromStorage(enabled);
        gameObject->AddComponentInternal(behaviour);
        return behaviour;
    }

    std::vector<Object*> created;

private:
    static void RegisterProbeComponent()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::MeshFilter, sizeof(ProbeComponent), &ProduceObject<ProbeComponent>);
    }
    static void RegisterProbeBehaviour()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::Camera, sizeof(ProbeBehaviour), &ProduceObject<ProbeBehaviour>);
    }
    static bool HasCallbacks(int32_t classID)
    {
        for (int32_t own : {ClassIDs::GameObject, ClassIDs::Component, ClassIDs::LevelGameManager,
                            ClassIDs::Transform, ClassIDs::GlobalGameManager, ClassIDs::Behaviour,
                            ClassIDs::GameManager, ClassIDs::EditorExtension, ClassIDs::TagManager,
                            ClassIDs::NamedObject, ClassIDs::DelayedCallManager, ClassIDs::MeshFilter,
                            ClassIDs::Camera})
            if (own == classID)
                return true;
        return false;
    }
};
