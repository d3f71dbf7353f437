// Behaviour: a component that can be enabled and that joins the per-frame update lists while enabled and active.
#include "object/Behaviour.h"

#include "object/BehaviourManager.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/IntrusiveList.h"
#include "serialize/Transfer.h"

namespace
{
constexpr uint32_t kBehaviourEnabledMetaFlags = 0x101;
} // namespace

void BehaviourListNode::Unlink()
{
    UnlinkListNode(*this);
}

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
    // A behaviour made at run time (AddComponent) starts enabled; a loaded one reads its stored byte over this.
    m_Enabled = 1;
}

bool Behaviour::IsOwnerActive() const
{
    GameObject* owner = GetGameObjectPtr();
    return owner != nullptr && owner->IsActiveInHierarchy();
}

void Behaviour::OnAfterLoad(int32_t mode)
{
    Component::OnAfterLoad(mode);
    UpdateManagerState(IsOwnerActive());
}

void Behaviour::Deactivate(int32_t)
{
    if (m_IsInManagers == 0)
        return;
    m_IsInManagers = 0;
    RemoveFromManager();
}

void Behaviour::Update()
{
}

void Behaviour::FixedUpdate()
{
}

void Behaviour::LateUpdate()
{
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateManagerState(IsOwnerActive());
}

void Behaviour::UpdateManagerState(bool active)
{
    if (active)
    {
        if (m_IsInManagers == m_Enabled)
            return;
        if (m_Enabled != 0)
        {
            m_IsInManagers = 1;
            AddToManager();
            return;
        }
    }
    else if (m_IsInManagers == 0)
    {
        return;
    }
    m_IsInManagers = 0;
    RemoveFromManager();
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kBehaviourEnabledMetaFlags);
    transfer.Align();
    // A stored byte other than 0 or 1 would never compare equal to the in-managers flag, and every state check
    // would join the lists again; any non-zero byte reads as enabled.
    if constexpr (TransferFunction::kIsReading)
        SetEnabledFromStorage(m_Enabled != 0);
}

INSTANTIATE_OBJECT_TRANSFER(Behaviour)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

void Behaviour::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Behaviour, sizeof(Behaviour), nullptr);
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}
