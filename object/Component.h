// Component: the base of everything attached to a GameObject; holds the owner reference.
#pragma once

#include <cstdint>

#include "object/ImmediateObjectRef.h"
#include "object/MessageHandler.h"
#include "object/Object.h"
#include "serialize/SerializeObject.h"

class GameObject;

// Deactivation operation codes passed to Component::Deactivate.
enum DeactivateOperation : int32_t
{
    kDeactivateNormal = 0,              // the game object stopped being active in the hierarchy
    kDeactivateDestroyComponent = 2,    // this component alone is being destroyed
    kDeactivateDestroyGameObject = 3,   // the game object is being destroyed
};

// Event-mask bit the transform listens to: some component wants "OnTransformChanged".
constexpr uint32_t kTransformChangedEventMask = 8;

class Component : public EditorExtension
{
    using Super = EditorExtension;

public:
    static constexpr int32_t kClassID = ClassIDs::Component;

    Component(MemoryLabel label, ObjectCreationMode mode);

    // Resolves the owner reference; subclasses call this first.
    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    // The owner's name, else the class name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    int32_t GetClassID() const override { return ClassIDs::Component; }

    // Bits of the events this component wants from its game object.
    virtual uint32_t GetEventMask();
    virtual void OnEventMaskChanged(uint32_t gameObjectEventMask);
    // The owning game object has started its destruction.
    virtual void OnBeginDestroy();
    virtual void Deactivate(int32_t operation);

    // The owner, resolved; null while unattached.
    GameObject* GetGameObjectPtr() const;
    InstanceID GetGameObjectInstanceID() const;
    // Only the game object's component-list operations and loading set the owner.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject.SetObject(gameObject); }
    void SetGameObjectInstanceIDInternal(InstanceID instanceID) { m_GameObject.SetInstanceID(instanceID); }

    void DispatchMessageToGameObject(const MessageIdentifier& message, MessageData& data);

    // Subclasses transfer this part first: the owner reference, except while cloning.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

protected:
    // Resolving stores the address back, which const readers may do too.
    mutable ImmediateObjectRef<GameObject> m_GameObject;
};
