// Cloth: the behaviour under the cloth components. It owns the kit cloth, keeps the parameters both cloth kinds pass
// to it (with their range checks), the random acceleration and the pause requests, and turns a Mesh into the kit's
// simulation mesh: welded positions and triangles, the receive buffers the kit writes after every step, and their
// render-side copies.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "object/Behaviour.h"
#include "object/PPtr.h"
#include "scripting/RandomBindings.h"
#include "serialize/SerializeObject.h"

class Mesh;

namespace physkit
{
class Cloth;
class ClothMesh;
class Scene;
struct ClothDesc;
struct MeshData;
} // namespace physkit

namespace Tavix
{
// The process-wide xorshift128 state of the random cloth acceleration (main thread only), the script generator's
// kind of state with its own words.
void ReseedClothRandom();  // back to seed 1
uint32_t DrawClothRandom();
ScriptRandomState GetClothRandomState();

// The largest vertex count 16-bit indices address: the receive buffers never grow past it.
constexpr uint32_t kMaxClothVertices = 65536;

class Cloth : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::Cloth;

    Cloth(MemoryLabel label, ObjectCreationMode mode);
    ~Cloth() override;
    int32_t GetClassID() const override { return ClassIDs::Cloth; }
    void Reset() override;
    void OnAfterLoad(int32_t mode) override;
    void Deactivate(int32_t operation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    DECLARE_OBJECT_SERIALIZE()

    virtual void ProcessNewVertices();
    virtual void Pause();
    virtual void Resume();
    virtual void Create() = 0;
    virtual void Release();

    void FillClothDesc(physkit::ClothDesc& desc, bool tearable);
    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    void AddPauseRequest(bool pause);

    // [Simulation mesh]
    bool SetupMeshData(bool transformToWorld, bool skinned, uint32_t tearMultiplier);
    physkit::ClothMesh* CookClothMesh(bool tearable);
    void FillMeshDataBuffers(physkit::MeshData& data);

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    float m_Damping = 0.0f;
    float m_Thickness = 0.2f;
    bool m_UseGravity = true;
    bool m_SelfCollision = false;
    Vector3f m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);

    physkit::Cloth* GetKitCloth() const { return kitCloth; }
    physkit::Scene* GetKitScene() const { return kitScene; }
    // The external acceleration with this step's random part: three draws of the cloth generator, x, y then z.
    Vector3f DrawRandomAcceleration() const;
    // The acceleration the component set for the kit cloth this frame.
    const Vector3f& GetFrameAcceleration() const { return frameAcceleration; }
    int32_t GetPauseCount() const { return pauseCount; }
    bool IsSleptByPause() const { return sleptByPause; }
    bool HasWakeRequest() const { return wakeRequest; }

    // Counts; the reported ones are written by the kit through their addresses.
    uint32_t simulatedVertexCount = 0;
    uint32_t reportedVertexCount = 0;
    uint32_t renderVertexCount = 0;
    uint32_t simulatedIndexCount = 0;
    uint32_t reportedIndexCount = 0;
    uint32_t renderIndexCount = 0;
    std::vector<Vector3f> simulatedPositions, simulatedNormals;
    std::vector<Vector3f> renderPositions, renderNormals;
    std::vector<uint16_t> simulatedIndices, renderIndices;
    std::vector<Vector3f>* currentPositions = &simulatedPositions;
    std::vector<Vector3f>* currentNormals = &simulatedNormals;
    std::vector<uint16_t>* currentIndices = &simulatedIndices;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv, uv2;
    std::vector<uint32_t> colors;  // RGBA bytes in memory order
    uint32_t reportedParentIndexCount = 0;
    std::vector<uint16_t> parentIndices;
    std::vector<uint16_t> vertexRemap;

protected:
    enum ParameterRange : uint8_t
    {
        kRangeAboveZero,        // > 0
        kRangeAtLeastZero,      // >= 0
        kRangeZeroToOne,        // [0, 1]
        kRangeAboveZeroToOne,   // (0, 1]
    };
    // The value moved into the range; each replacement is reported with its message.
    float ClampToRange(float value, ParameterRange range) const;
    // Stores the value and raises the wake request when it differs from the stored one (NaN always does).
    void StoreParameter(float& field, float value);
    void SetKitFlag(uint32_t flag, bool on);
    void ReleaseKitCloth();
    // A rebuild starts from a fresh pause state of the kit cloth: the pauses in force are applied again.
    void ApplyPauseState();

    physkit::Cloth* kitCloth = nullptr;
    physkit::Scene* kitScene = nullptr;
    int32_t pauseCount = 0;
    bool sleptByPause = false;
    bool wakeRequest = false;
    bool disabledPauseCounted = false;  // the pause that being disabled holds is in pauseCount
    Vector3f frameAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    BehaviourListNode fixedUpdateNode;
};
} // namespace Tavix
