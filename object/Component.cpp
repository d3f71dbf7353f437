// Component: the base of everything attached to a GameObject; holds the owner reference.
#include "object/Component.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "serialize/Transfer.h"

namespace
{
// Hidden halves, strong reference, and the 0x10000 mark every owner and component-list reference carries.
constexpr uint32_t kComponentOwnerMetaFlags = 0x10041;
} // namespace

Component::Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
}

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject.Resolve();
}

InstanceID Component::GetGameObjectInstanceID() const
{
    return m_GameObject.GetInstanceID();
}

void Component::OnAfterLoad(int32_t mode)
{
    GameObject* owner = m_GameObject.Resolve();
    if ((mode & 1) == 0 || owner == nullptr)
        return;
    // Loaded from a file: an owner that does not list this component would not destroy it, and the link would
    // dangle; the one-sided link is dropped.
    // This step may run before the owner's: the owner's list must name its components' real classes before
    // this component's own after-load step looks anything up through it.
    owner->TakeLoadedComponentClasses();
    const InstanceID selfID = GetInstanceID();
    for (int32_t i = 0; i < owner->GetComponentCount(); ++i)
        if (owner->GetComponentInstanceIDAtIndex(i) == selfID)
            return;
    const std::string message =
        FormatString("%s (instance ID %d) names game object '%s' as its owner, which does not list it; it is "
                     "detached from it.",
                     GetClassNameString().c_str(), selfID, owner->GetName());
    ErrorStringObject(message.c_str(), selfID);
    m_GameObject.SetObject(nullptr);
}

void Component::CheckConsistency()
{
    GameObject* owner = m_GameObject.Resolve();
    if (owner == nullptr)
        return;
    if (owner->GetComponentIndex(this) >= 0)
        return;
    const std::string message = FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.",
                                             GetClassNameString().c_str());
    ErrorStringObject(message.c_str(), owner->GetInstanceID());
    owner->AddComponentInternal(this);
}

const char* Component::GetName() const
{
    if (GameObject* owner = m_GameObject.Resolve())
        return owner->GetName();
    return GetClassNameString().c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* owner = m_GameObject.Resolve())
        owner->SetName(name);
}

uint32_t Component::GetEventMask()
{
    return 0;
}

void Component::OnEventMaskChanged(uint32_t)
{
}

void Component::OnBeginDestroy()
{
}

void Component::Deactivate(int32_t)
{
}

void Component::DispatchMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* owner = m_GameObject.Resolve())
        owner->DispatchMessageToComponents(message, data);
}

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A clone's owner is set by the cloning itself.
    if ((transfer.GetOptions() & kTransferCloning) != 0)
        return;
    PPtr<GameObject> owner(m_GameObject.GetInstanceID());
    transfer.Transfer(owner, "m_GameObject", kComponentOwnerMetaFlags);
    StoreTransferredReference(transfer, m_GameObject, owner.GetInstanceID());
}

INSTANTIATE_OBJECT_TRANSFER(Component)
IMPLEMENT_OBJECT_SERIALIZE(Component)

void Component::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Component, sizeof(Component), &ProduceObject<Component>);
}
