// Halo: a component that shows a soft glow at its game object's position through the scene's halo manager, and
// HaloLayer, the camera component kept for stored scenes (halos draw for every camera).
#include "render/Halo.h"

#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/BuiltinMessages.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/HaloManager.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"

namespace
{
// RegisterMessageHandler ties this to ClassIDs::Halo, which is what makes the downcast of the
// receiver valid.
void HaloOnTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Halo*>(receiver)->UpdateEntry();
}
} // namespace

Halo::Halo(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Color(128, 128, 128, 255)
{
    SetEnabledFromStorage(true);
}

Halo::~Halo()
{
    // RemoveFromManager zeroes the ID, so this deletes an entry only for a halo destroyed while
    // still registered.
    if (m_HaloID != 0)
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloID);
}

// Repeats the defaults set by the constructor and the header, so a changed default has to be
// changed here too.
void Halo::Reset()
{
    Super::Reset();
    m_Color = PackedColorRGBA(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // A non-zero ID means the load wrote over a halo that is already registered, so its entry
    // needs the new colour and size. An unregistered halo passes them on in AddToManager.
    if ((mode & 1) == 0 && m_HaloID != 0)
        UpdateEntry();
    GetHaloMaterial();
}

// Expects m_HaloID to be 0, since a second call would overwrite the ID and orphan the first entry.
// With no manager the ID stays 0 and UpdateEntry does nothing.
void Halo::AddToManager()
{
    HaloManager* halos = GetHaloManagerPtr();
    if (halos == nullptr)
        return;
    m_HaloID = halos->AddHalo();
    UpdateEntry();
}

void Halo::RemoveFromManager()
{
    if (m_HaloID != 0)
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloID);
    // Cleared even when the manager is gone, because AddHalo can hand a deleted ID to another
    // halo.
    m_HaloID = 0;
}

void Halo::UpdateEntry()
{
    if (m_HaloID == 0)
        return;
    HaloManager* halos = GetHaloManagerPtr();
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    if (halos == nullptr || transform == nullptr)
        return;
    // The layer becomes a one-bit mask to test against a camera's culling mask: layer 5 gives
    // 0x20. The & 31 keeps the shift below the word's 32 bits, beyond which it would be undefined.
    halos->UpdateHalo(m_HaloID, m_Color, 1u << (owner->GetLayer() & 31u), transform->GetWorldPosition(), m_Size);
}

template <class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", kMetaPlainField);
    transfer.Transfer(m_Size, "m_Size", kMetaPlainField);
}

IMPLEMENT_OBJECT_SERIALIZE(Halo)

void Halo::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Halo, sizeof(Halo), &ProduceObject<Halo>);
}

void Halo::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::Halo, kOnTransformChangedMessage, &HaloOnTransformChanged, 0);
}

template <class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)

void HaloLayer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::HaloLayer, sizeof(HaloLayer), &ProduceObject<HaloLayer>);
}
