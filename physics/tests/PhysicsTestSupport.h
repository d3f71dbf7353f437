// PhysicsTestSupport: the engine's object system with the physics module's classes, a physics manager in its
// slot, a settable game clock, and helpers that build game objects with rigid bodies.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/ModuleRegistration.h"
#include "object/Transform.h"
#include "object/tests/GameObjectFixture.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "object/BuiltinMessages.h"
#include "physics/Collider.h"
#include "physics/ContactMessages.h"
#include "physics/PhysicsModule.h"
#include "physics/Rigidbody.h"

// The clock the physics hooks read; tests set it.
struct PhysicsTestClock
{
    float fixedDeltaTime = 0.02f;
    double curTime = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.02f;
};
inline PhysicsTestClock gPhysicsTestClock;
inline std::vector<int32_t> gPhysicsTestFrameEntriesSet;   // how many entries each install call filled

inline void InstallPhysicsTestHooks()
{
    PhysicsPlayerHooks hooks;
    hooks.time.fixedDeltaTime = [] { return gPhysicsTestClock.fixedDeltaTime; };
    hooks.time.curTime = [] { return gPhysicsTestClock.curTime; };
    hooks.time.fixedTime = [] { return gPhysicsTestClock.fixedTime; };
    hooks.time.deltaTime = [] { return gPhysicsTestClock.deltaTime; };
    hooks.time.invDeltaTime = [] { return 1.0f / gPhysicsTestClock.deltaTime; };
    hooks.installFrameEntries = [](const PhysicsFrameEntries& entries) {
        gPhysicsTestFrameEntriesSet.push_back((entries.simulate != nullptr) + (entries.preStep != nullptr) +
                                              (entries.interpolate != nullptr) + (entries.timeStopped != nullptr));
    };
    SetPhysicsPlayerHooks(hooks);
}

// What the velocity probe (a stand-in component of class MeshFilter) heard with "OnDidVelocityChange".
inline std::vector<Vector3f> gPhysicsTestVelocities;

inline void PhysicsTestRecordVelocity(Object*, int32_t, MessageData& data)
{
    gPhysicsTestVelocities.push_back(*static_cast<const Vector3f*>(data.pointerValue));
}

// What a probe heard of the collision and trigger messages: the receiver's game object, the message, the flipped
// byte of a collision record (-1 for triggers) and the other side's collider (its game object's name, or "null").
struct PhysicsTestContact
{
    std::string receiver;
    std::string message;
    int flipped = -1;
    std::string other;

    bool operator==(const PhysicsTestContact&) const = default;
};
inline std::vector<PhysicsTestContact> gPhysicsTestContacts;
// Run after each recorded message, with the receiving probe.
inline std::function<void(Object& receiver, const PhysicsTestContact& heard)> gPhysicsTestContactAction;

inline std::string PhysicsTestNameOf(const Component* component)
{
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : "null";
}

inline void PhysicsTestRecordContact(Object* receiver, int32_t messageIndex, MessageData& data)
{
    PhysicsTestContact heard;
    heard.receiver = PhysicsTestNameOf(static_cast<Component*>(receiver));
    heard.message = GetMessageHandlerTable().GetMessageName(messageIndex);
    if (data.kind == kMessageParameterCollision)
    {
        const auto& record = *static_cast<const CollisionRecord*>(data.pointerValue);
        heard.flipped = record.flipped;
        heard.other = PhysicsTestNameOf(record.colliders[record.flipped != 0 ? 0 : 1]);
    }
    else if (data.kind == kMessageParameterFloat)
    {
        heard.other = std::to_string(data.floatValue);
    }
    else
    {
        heard.other = PhysicsTestNameOf(static_cast<Component*>(data.objectValue));
    }
    gPhysicsTestContacts.push_back(heard);
    if (gPhysicsTestContactAction)
        gPhysicsTestContactAction(*receiver, heard);
}

inline void RegisterPhysicsTestProbe()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MeshFilter, sizeof(ProbeComponent), &ProduceObject<ProbeComponent>);
}

inline float FloatFromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

class PhysicsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gPhysicsTestClock = PhysicsTestClock{};
        gPhysicsTestFrameEntriesSet.clear();
        gPhysicsTestVelocities.clear();
        gPhysicsTestContacts.clear();
        gPhysicsTestContactAction = nullptr;
        InstallPhysicsTestHooks();
        StartEngine();
    }

    void TearDown() override
    {
        gPhysicsTestContactAction = nullptr;
        StopEngine();
    }

    void StartEngine()
    {
        InitializeObjectSystem();
        ResetModuleRegistration();
        SetModuleRegistrar(kPhysicsModule, &RegisterPhysicsModule);
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        ClassRegistry::AddClassCallbacks(ClassIDs::MeshFilter, &RegisterPhysicsTestProbe, nullptr, nullptr, nullptr);
        RegisterExtraClasses();
        RegisterMessageHandler(ClassIDs::MeshFilter, kOnDidVelocityChangeMessage, &PhysicsTestRecordVelocity, 0);
        for (const MessageIdentifier* message : {&kOnCollisionEnterMessage, &kOnCollisionExitMessage,
                                                 &kOnCollisionStayMessage, &kOnTriggerEnterMessage,
                                                 &kOnTriggerExitMessage, &kOnTriggerStayMessage,
                                                 &kOnJointBreakMessage})
            RegisterMessageHandler(ClassIDs::MeshFilter, *message, &PhysicsTestRecordContact, message->parameterType);
        InitializeClasses();
        GetManagerContext().InitializeClassIDs();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        manager = static_cast<PhysicsManager*>(
            Object::CreateFromClassID(ClassIDs::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kPhysicsManagerSlot, manager);
        manager->Reset();
        manager->OnAfterLoad(0);
    }

    // Classes of other modules a test needs, registered with the rest.
    virtual void RegisterExtraClasses() {}

    void StopEngine()
    {
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            if (Object* object = FindLoadedObject(*it))
                DeleteObjectNow(object);
        created.clear();
        if (manager != nullptr)
            DeleteObjectNow(manager);
        manager = nullptr;
        GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
        ResetModuleRegistration();
    }

    template <class T>
    T* Create(int32_t classID)
    {
        Object* object = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        created.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    // A game object with a transform at the position, under the parent when one is given.
    GameObject* MakeGameObject(const char* name, const Vector3f& position, Transform* parent = nullptr,
                               bool active = true)
    {
        auto* gameObject = Create<GameObject>(ClassIDs::GameObject);
        gameObject->SetName(name);
        auto* transform = Create<Transform>(ClassIDs::Transform);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
            transform->SetParent(parent, kSetParentKeepLocalValues);
        transform->SetWorldPosition(position);
        if (active)
            gameObject->Activate();
        return gameObject;
    }

    // A body on the game object, its settings stored first as a file would give them, then finished loading.
    Rigidbody* AddBody(GameObject* gameObject, uint8_t interpolation = Rigidbody::kInterpolateNone)
    {
        auto* body = Create<Rigidbody>(ClassIDs::Rigidbody);
        body->Reset();
        body->SetInterpolation(interpolation);
        gameObject->AddComponentInternal(body);
        return body;
    }

    // A collider of the class on the game object, reset, with the trigger flag, then finished loading as a file's
    // would be (which builds its shape when the object is active).
    template <class T>
    T* AddCollider(GameObject* gameObject, bool trigger = false)
    {
        auto* collider = Create<T>(T::kClassID);
        collider->Reset();
        collider->ChangeIsTrigger(trigger);
        gameObject->AddComponentInternal(collider);
        return collider;
    }

    // A probe that wants the contact messages the event-mask bits name (1 continuing contact, 2 start and end).
    ProbeComponent* AddListener(GameObject* gameObject, uint32_t eventMask)
    {
        auto* probe = Create<ProbeComponent>(ClassIDs::MeshFilter);
        probe->eventMask = eventMask;
        gameObject->AddComponentInternal(probe);
        gameObject->UpdateEventMask();
        return probe;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            manager->FixedUpdate();
            gPhysicsTestClock.fixedTime += gPhysicsTestClock.fixedDeltaTime;
        }
    }

    PhysicsManager* manager = nullptr;
    std::vector<InstanceID> created;
};
