// InteractiveCloth: a free sheet of cloth in world space in the main physics scene: it collides with the scene's
// colliders and bodies, hangs from the colliders it is attached to, can hold pressure and can tear.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/Cloth.h"
#include "serialize/InstanceID.h"

class Collider;

namespace Tavix
{
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class InteractiveCloth : public Cloth
{
    using Super = Cloth;

public:
    static constexpr int32_t kClassID = ClassIDs::InteractiveCloth;

    InteractiveCloth(MemoryLabel label, ObjectCreationMode mode);
    ~InteractiveCloth() override;
    int32_t GetClassID() const override { return ClassIDs::InteractiveCloth; }
    void Reset() override;
    void OnAfterLoad(int32_t mode) override;
    void FixedUpdate() override;
    void ProcessNewVertices() override;
    void Pause() override;
    void Resume() override;
    void Create() override;
    DECLARE_OBJECT_SERIALIZE()

    void AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);

    bool IsTorn() const { return torn; }
    InstanceID GetBuiltMesh() const { return builtMesh; }

    static void RegisterClass();

    float m_Friction = 0.5f;
    float m_Density = 1.0f;
    float m_Pressure = 0.0f;
    float m_CollisionResponse = 0.0f;
    float m_TearFactor = 0.0f;
    float m_AttachmentTearFactor = 0.5f;
    float m_AttachmentResponse = 0.2f;
    std::vector<ClothAttachment> m_AttachedColliders;

private:
    // The first step that adds vertices tears the cloth: pressure stays off for the rest of its life.
    void CheckTorn();

    bool torn = false;
    InstanceID builtMesh = 0;
};
} // namespace Tavix
