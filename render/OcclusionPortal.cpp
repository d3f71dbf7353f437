// OcclusionPortal and OcclusionArea: stored forms, and the portal's gate following its open state and activation.
#include "render/OcclusionPortal.h"

#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "render/CullingScene.h"
#include "serialize/Transfer.h"

// Stores portals and areas and keeps a portal's gate in the culling scene in step with the
// component. Loading pushes the result of IsOpen to the gate, and deactivation opens it. Both need
// a gate index other than -1 and an existing culling scene, and otherwise leave the gates alone.
// Areas have no such run-time link here.
OcclusionPortal::OcclusionPortal(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
}

template <class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Open);
    // The flag takes a single byte, so the stream is aligned before the vectors.
    transfer.Align();
    TRANSFER(m_Center);
    TRANSFER(m_Size);
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)

void OcclusionPortal::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::OcclusionPortal, sizeof(OcclusionPortal),
                                     &ProduceObject<OcclusionPortal>);
}

bool OcclusionPortal::IsOpen() const
{
    GameObject* owner = GetGameObjectPtr();
    return owner == nullptr || !owner->IsActiveInHierarchy() || m_Open;
}

void OcclusionPortal::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if (gateIndex != -1)
        if (CullingScene* scene = GetCullingScenePtr())
            scene->SetGateState(gateIndex, IsOpen());
}

void OcclusionPortal::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    // Passes true instead of IsOpen(), which can still return false here: it looks at the game
    // object's activity and m_Open, not at this component's own deactivation.
    if (gateIndex != -1)
        if (CullingScene* scene = GetCullingScenePtr())
            scene->SetGateState(gateIndex, true);
}

OcclusionArea::OcclusionArea(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_IsViewVolume = true;
}

template <class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Size);
    TRANSFER(m_Center);
    TRANSFER(m_IsViewVolume);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)

void OcclusionArea::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::OcclusionArea, sizeof(OcclusionArea), &ProduceObject<OcclusionArea>);
}
