// Behaviour: a component that can be enabled and that joins the per-frame update lists while enabled and active.
#pragma once

#include <cstdint>

#include "object/Component.h"

class Behaviour;

// A subclass embeds one node per update list it can join; a node is in at most one list at a time.
struct BehaviourListNode
{
    BehaviourListNode* previous = nullptr;   // both null while the node is in no list
    BehaviourListNode* next = nullptr;
    Behaviour* owner = nullptr;              // null in sentinel heads

    explicit BehaviourListNode(Behaviour* nodeOwner = nullptr) : owner(nodeOwner) {}
    bool IsInList() const { return next != nullptr; }
    void Unlink();
};

class Behaviour : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::Behaviour;

    Behaviour(MemoryLabel label, ObjectCreationMode mode);

    void OnAfterLoad(int32_t mode) override;
    void Deactivate(int32_t operation) override;
    int32_t GetClassID() const override { return ClassIDs::Behaviour; }

    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void SetEnabled(bool enabled);
    // The behaviour has become enabled and active: join the lists it uses.
    virtual void AddToManager() = 0;
    // The behaviour is no longer enabled and active: leave every list.
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsInManagers() const { return m_IsInManagers != 0; }
    void UpdateManagerState(bool active);
    // Loading sets the flag without joining or leaving lists; OnAfterLoad does that.
    void SetEnabledFromStorage(bool enabled) { m_Enabled = enabled ? 1 : 0; }

    // The Component part, then the enabled flag; subclasses transfer this part first.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsOwnerActive() const;

    uint8_t m_Enabled = 0;
    uint8_t m_IsInManagers = 0;
};
