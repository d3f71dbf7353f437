// SkinnedCloth: turns the mesh of the skinned mesh renderer on its game object into cloth that follows the skin.
// Every frame the renderer's skinned vertices become the kit cloth's constraint targets, each vertex may stray from
// its target by its own maximum distance, the root's motion adds drag and inertia, and the simulated result replaces
// the skinned vertices the renderer draws. The kit cloth lives in one of the physics manager's cloth scenes, which
// are stepped on the job scheduler's workers once per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Matrix3x3.h"
#include "physics/Cloth.h"
#include "serialize/InstanceID.h"

class SkinnedMeshRenderer;
class Transform;

namespace Tavix
{
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ClothConstrainCoefficients) == 16, "stored and passed to the kit as 16-byte records");

class SkinnedCloth : public Cloth
{
    using Super = Cloth;

public:
    static constexpr int32_t kClassID = ClassIDs::SkinnedCloth;
    static constexpr float kDefaultBlendTime = 0.1f;

    SkinnedCloth(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedCloth() override;
    int32_t GetClassID() const override { return ClassIDs::SkinnedCloth; }
    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Release() override;
    DECLARE_OBJECT_SERIALIZE()

    // The coefficients sized to the simulated vertices (new entries take the defaults) and, with a kit cloth, passed
    // to it with the maximum distances scaled by the coefficient weight.
    void ApplyCoefficients();
    // During the renderer's cloth pass: this frame's skinned vertices (relative to the root's position, in world
    // orientation) become the constraint targets, and the buffers are kept for the write-back. The caller has
    // checked that the buffers lie within the renderer's output for vertexCount vertices.
    void SetUpSkinnedBuffers(uint8_t* positions, uint8_t* normals, uint8_t* tangents, int32_t stride,
                             uint32_t vertexCount);
    // On the cloth scene's worker after its step: the simulated vertices, turned into the root's frame, into the
    // kept buffers; the buffers are then forgotten, so a frame the renderer did not skin writes nothing.
    void WriteBackSkinnedBuffers();

    // The link handed to the renderer answers the component it came from; null for anything else.
    static SkinnedCloth* FromLink(void* link);
    // The renderer this cloth follows; null when it is gone.
    SkinnedMeshRenderer* FindRenderer() const;
    bool HasSkinnedBuffers() const { return positionOutput != nullptr; }

    void SetTargetWeight(float weight) { targetWeight = weight; }
    void SetBlendTime(float seconds) { blendTime = seconds; }
    float GetCoefficientWeight() const { return coefficientWeight; }
    float GetTargetWeight() const { return targetWeight; }

    static void RegisterClass();

    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    std::vector<ClothConstrainCoefficients> m_Coefficients;

private:
    Transform* FindRoot() const;
    void Link(SkinnedMeshRenderer* renderer);
    void Unlink();

    float coefficientWeight = 0.0f;
    float targetWeight = 1.0f;
    float blendTime = kDefaultBlendTime;
    bool resetPositions = true;
    uint8_t* positionOutput = nullptr;
    uint8_t* normalOutput = nullptr;
    uint8_t* tangentOutput = nullptr;
    Matrix3x3f inverseRootRotation;
    uint32_t outputStride = 0;
    Vector3f previousRootPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f previousRootVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    InstanceID linkedRenderer = 0;  // the renderer whose cloth link is this component
    BehaviourListNode lateUpdateNode;
};
} // namespace Tavix
