// InteractiveCloth: the cloth built in world space in the main scene, its attachments, pressure and tearing.
#include "physics/InteractiveCloth.h"

#include "core/Log.h"
#include "kits/physics/Cloth.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsManager.h"
#include "render/Mesh.h"
#include "serialize/Transfer.h"

namespace Tavix
{
namespace
{
// Pause sets both bits and Resume clears both, leaving the cloth's other flags as they were.
constexpr uint32_t kPausedFlags = physkit::kClothStatic | physkit::kClothDisableCollision;

} // namespace

template <class TransferFunction>
void ClothAttachment::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Collider, "m_Collider");
    transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
    transfer.Transfer(m_Tearable, "m_Tearable");
}

InteractiveCloth::InteractiveCloth(MemoryLabel label, ObjectCreationMode mode) : Cloth(label, mode)
{
}

InteractiveCloth::~InteractiveCloth()
{
    Release();
}

// The lines below change stored values and leave a running kit cloth alone. The numbers repeat the
// member initialisers in the header, so change both places together.
void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_TearFactor = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_AttachedColliders.clear();
}

template <class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)

void InteractiveCloth::Create()
{
    // The old kit cloth goes before any of the early returns, so a failed rebuild leaves no cloth
    // running on outdated settings.
    Release();
    // Recorded even when the mesh does not resolve: GetBuiltMesh tells which mesh was tried last,
    // not that a cloth exists.
    builtMesh = m_Mesh.GetInstanceID();
    if (m_Mesh.Resolve() == nullptr)
        return;
    // Being torn belongs to one kit cloth. A new sheet starts whole, so SetPressure may switch
    // pressure on again.
    torn = false;
    // The last argument is 2 for a cloth that can tear and 1 otherwise. It is fixed for this
    // build, which is why SetTearFactor rebuilds when tearing is switched.
    if (!SetupMeshData(true, false, m_TearFactor > 0.0f ? 2u : 1u))
        return;
    physkit::Scene* scene = GetPhysicsScene();
    physkit::ClothDesc desc;
    FillClothDesc(desc, true);
    if (desc.clothMesh == nullptr)
        return;
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // A stored 0 means no tearing, so the kit's factor is the stored one plus 1: 0.5 is sent as
    // 1.5.
    if (m_TearFactor > 0.0f)
        desc.tearFactor = m_TearFactor + 1.0f;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    if (m_Pressure > 0.0f)
        desc.flags |= physkit::kClothPressure;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= physkit::kClothCollisionTwoway;
    if (m_TearFactor > 0.0f)
        desc.flags |= physkit::kClothTearable;
    physkit::Cloth* made = scene != nullptr ? scene->createCloth(desc) : nullptr;
    if (made == nullptr)
    {
        // No cloth was made to use the cloth mesh, so it is given back here. This also covers a
        // missing scene.
        if (physkit::Sdk* sdk = GetPhysicsSDK())
            sdk->releaseClothMesh(*desc.clothMesh);
        return;
    }
    // Both members are set before the attachments and the pause below, since AttachToCollider and
    // Pause skip a null kitCloth.
    kitCloth = made;
    kitScene = scene;
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.m_Collider.Resolve(), attachment.m_Tearable, attachment.m_TwoWayInteraction);
    // A rebuilt cloth keeps the pauses in force.
    if (pauseCount != 0)
        Pause();
}

// Attaches the running kit cloth only. The collider is not added to m_AttachedColliders, and
// Create restores just the listed ones after a rebuild. Without a collider, a kit cloth or a shape
// the call does nothing.
void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || kitCloth == nullptr)
        return;
    physkit::Shape* shape = collider->EnsureShape();
    if (shape == nullptr)
        return;
    kitCloth->attachToShape(*shape, (twoWay ? physkit::kAttachmentTwoway : 0u) |
                                        (tearable ? physkit::kAttachmentTearable : 0u));
    wakeRequest = true;
}

void InteractiveCloth::OnAfterLoad(int32_t mode)
{
    // A changed mesh needs a whole new cloth, while the other loaded values go through the setters
    // below. Without a kit cloth nothing is built here.
    if (kitCloth != nullptr && m_Mesh.GetInstanceID() != builtMesh)
        Create();
    // As in the cloth base: stored values are checked at every load, with or without a kit cloth.
    SetFriction(m_Friction);
    SetPressure(m_Pressure);
    SetCollisionResponse(m_CollisionResponse);
    SetAttachmentTearFactor(m_AttachmentTearFactor);
    SetAttachmentResponse(m_AttachmentResponse);
    // This call and the next may each rebuild the cloth. The values clamped above are stored by
    // then, so Create reads them in range.
    SetTearFactor(m_TearFactor);
    SetDensity(m_Density);
    Super::OnAfterLoad(mode);
}

void InteractiveCloth::CheckTorn()
{
    // Tearing shows as extra vertices: with 100 simulated, a report of 104 means torn, while 100
    // means still whole.
    if (kitCloth == nullptr || reportedVertexCount <= simulatedVertexCount)
        return;
    torn = true;
    SetKitFlag(physkit::kClothPressure, false);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    // Checked after the base step and again in ProcessNewVertices. Repeating it is harmless,
    // because it only sets torn and clears the same flag.
    CheckTorn();
}

void InteractiveCloth::ProcessNewVertices()
{
    // The check comes before the base handles the new vertices, so it compares the counts as they
    // were on entry.
    CheckTorn();
    Super::ProcessNewVertices();
}

void InteractiveCloth::Pause()
{
    Super::Pause();
    if (kitCloth != nullptr)
        kitCloth->setFlags(kitCloth->getFlags() | kPausedFlags);
}

void InteractiveCloth::Resume()
{
    Super::Resume();
    if (kitCloth != nullptr)
        kitCloth->setFlags(kitCloth->getFlags() & ~kPausedFlags);
}

void InteractiveCloth::SetFriction(float value)
{
    // The assignment inside the argument leaves the clamped number in value, so the kit gets the
    // same one that is stored. The other setters work the same way.
    StoreParameter(m_Friction, value = ClampToRange(value, kRangeZeroToOne));
    if (kitCloth != nullptr)
        kitCloth->setFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    // Stored before the test below, because Create reads m_Density. An equal density causes no
    // rebuild, so reloading unchanged values keeps the cloth.
    StoreParameter(m_Density, value = ClampToRange(value, kRangeAboveZero));
    // The density is fixed when the kit cloth is made: another one needs a new cloth.
    if (kitCloth != nullptr && kitCloth->getDensity() != value)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    StoreParameter(m_Pressure, value = ClampToRange(value, kRangeAtLeastZero));
    // On a torn cloth a positive pressure is stored but not applied; it takes effect after the
    // next Create.
    const bool on = value > 0.0f && !torn;
    if (kitCloth != nullptr && on)
        kitCloth->setPressure(value);
    SetKitFlag(physkit::kClothPressure, on);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    StoreParameter(m_CollisionResponse, value = ClampToRange(value, kRangeAtLeastZero));
    if (kitCloth != nullptr && value > 0.0f)
        kitCloth->setCollisionResponseCoefficient(value);
    // A response of 0 is not sent as a coefficient: clearing the flag is what turns the two-way
    // effect off.
    SetKitFlag(physkit::kClothCollisionTwoway, value > 0.0f);
}

void InteractiveCloth::SetTearFactor(float value)
{
    // Create reads the stored factor, so it is written first. Going from 0 to 0.5 rebuilds the
    // cloth; going from 0.5 to 0.8 only sends 1.8.
    StoreParameter(m_TearFactor, value = ClampToRange(value, kRangeAtLeastZero));
    if (kitCloth == nullptr)
        return;
    // Switching tearing on or off changes the buffers' room: the cloth is made again.
    if ((value > 0.0f) != ((kitCloth->getFlags() & physkit::kClothTearable) != 0))
        Create();
    else if (value > 0.0f)
        kitCloth->setTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    StoreParameter(m_AttachmentTearFactor, value = ClampToRange(value, kRangeAtLeastZero));
    if (kitCloth != nullptr && value > 0.0f)
        kitCloth->setAttachmentTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    StoreParameter(m_AttachmentResponse, value = ClampToRange(value, kRangeZeroToOne));
    if (kitCloth != nullptr)
        kitCloth->setAttachmentResponseCoefficient(value);
}

void InteractiveCloth::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::InteractiveCloth, sizeof(InteractiveCloth),
                                     &ProduceObject<InteractiveCloth>);
}
} // namespace Tavix
