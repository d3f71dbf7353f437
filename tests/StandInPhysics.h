// StandInPhysics: a physics module for the cloth-pass tests, installed in the physics interface slot in place of
// the engine's own. It cooks no collision meshes and simulates skinned cloth: a cloth linked to a skinned mesh
// renderer keeps one particle per vertex of the renderer's mesh, moves it under gravity with damping, holds it
// within a distance of where the skin puts that vertex this frame, and its result replaces the skinned vertices
// the renderer draws. The cloths step once per player frame, in the frame's cloth hook.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/IPhysics.h"
#include "core/Log.h"
#include "core/Matrix3x3.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

class SkinnedMeshRenderer;

// One skinned cloth. It simulates where the cloth pass puts the skinned vertices: relative to the root's
// position, in world orientation, so gravity points down whatever the root's rotation.
class StandInCloth
{
public:
    StandInCloth(InstanceID renderer, float maxDistance) : renderer(renderer), maxDistance(maxDistance) {}

    InstanceID GetRenderer() const { return renderer; }
    float GetMaxDistance() const { return maxDistance; }
    // Where the skin put each vertex at the last hand-over, and where the cloth has it after the last step.
    const std::vector<Vector3f>& GetTargets() const { return targets; }
    const std::vector<Vector3f>& GetParticles() const { return particles; }
    bool HasSkinnedBuffers() const { return positions != nullptr; }

    // Takes this frame's skinned vertices (see IPhysics::SetUpSkinnedCloth) and keeps the buffers for the
    // write-back. A different vertex count starts the cloth afresh on the skin.
    void SetUpSkinnedBuffers(uint8_t* positionOutput, uint8_t* normalOutput, uint8_t* tangentOutput,
                             int32_t outputStride, int32_t vertexCount, const Quaternionf& rootRotation);
    // One step: each particle keeps its damped velocity, gains gravity, and is pulled back to the maximum
    // distance of its target when it strayed further.
    void Simulate(float deltaTime, const Vector3f& gravity);
    // The particles, normals and tangents turned into the root's frame (the renderer draws in it) into the kept
    // buffers; the buffers are then forgotten.
    void WriteBackSkinnedBuffers();

private:
    InstanceID renderer;
    float maxDistance;
    bool resetPositions = true;
    std::vector<Vector3f> particles;
    std::vector<Vector3f> previous;
    std::vector<Vector3f> targets;
    uint8_t* positions = nullptr;
    uint8_t* normals = nullptr;
    uint8_t* tangents = nullptr;
    int32_t stride = 0;
    Matrix3x3f inverseRootRotation;
};

class StandInPhysics : public IPhysics
{
public:
    static constexpr float kDefaultMaxDistance = 0.05f;
    // Longer frames step as this long, so one stalled frame cannot throw the cloth.
    static constexpr float kMaxStep = 0.1f;

    ~StandInPhysics() override;

    // A new cloth linked to the renderer, replacing one it had; null when the renderer has no mesh.
    StandInCloth* AttachCloth(SkinnedMeshRenderer& renderer, float maxDistance = kDefaultMaxDistance);
    // Unlinks and drops the renderer's cloth; nothing when it has none.
    void DetachCloth(InstanceID renderer);
    void DetachAllCloths();
    StandInCloth* FindCloth(InstanceID renderer);
    size_t GetClothCount() const { return cloths.size(); }

    void SetUpSkinnedCloth(void* cloth, void* positions, void* normals, void* tangents, int32_t stride) override;

    // The frame's cloth step: the skinned renderers' cloth pass hands each linked cloth its vertices, every
    // cloth that received them steps and writes back, and the results reach the renderers' vertex buffers.
    // Cloths whose renderer is gone are dropped first.
    void StepCloth(float deltaTime);

    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);

private:
    std::vector<std::unique_ptr<StandInCloth>> cloths;
};

// Installs the module as the engine's physics interface and its cloth step in the frame's cloth hook; answers the
// interface it replaced, for the test to put back.
IPhysics* InstallStandInPhysics();
// The installed module; null before InstallStandInPhysics.
StandInPhysics* GetStandInPhysics();
