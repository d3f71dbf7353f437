// StandInPhysics: skinned cloth stepped once per frame; no collision cooking.
#include "tests/StandInPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ModuleInterfaces.h"
#include "object/Object.h"
#include "object/Transform.h"
#include "player/FrameHooks.h"
#include "player/TimeManager.h"
#include "render/SkinnedMeshRenderer.h"

namespace
{
// Share of a particle's velocity lost per step: the cloth settles instead of swinging for ever.
constexpr float kDamping = 0.02f;

// Lives as long as the process: the module interface may be asked until the very end.
StandInPhysics* gStandInPhysics = nullptr;

// Copies the bytes instead of casting the pointer, since a vertex at an arbitrary stride need not
// be aligned for a Vector3f.
Vector3f ReadVector3(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

void WriteVector3(uint8_t* at, const Vector3f& v)
{
    std::memcpy(at, &v, sizeof(v));
}

// Cloths keep their renderer's id, not a pointer, so every use looks it up again and a renderer
// that is gone gives null. The class check must come before the cast.
SkinnedMeshRenderer* FindSkinnedRenderer(InstanceID id)
{
    Object* object = FindLoadedObject(id);
    if (object == nullptr || object->GetClassID() != ClassIDs::SkinnedMeshRenderer)
        return nullptr;
    return static_cast<SkinnedMeshRenderer*>(object);
}

// The frame hook takes a plain function, so this one forwards to the installed module. Without a
// time manager the step is zero: gravity adds nothing, but the particles still carry on with their
// damped velocity.
void StandInPhysicsClothHook()
{
    if (gStandInPhysics == nullptr)
        return;
    const TimeManager* time = TimeManager::Instance();
    gStandInPhysics->StepCloth(time != nullptr ? time->GetDeltaTime() : 0.0f);
}
} // namespace

// [SECTION] CLOTH

void StandInCloth::SetUpSkinnedBuffers(uint8_t* positionOutput, uint8_t* normalOutput, uint8_t* tangentOutput,
                                       int32_t outputStride, int32_t vertexCount, const Quaternionf& rootRotation)
{
    const size_t count = static_cast<size_t>(vertexCount);
    // With an unchanged count the particles keep their motion and only the targets move. The zeros
    // assigned here are overwritten by the loop below.
    if (targets.size() != count)
    {
        targets.assign(count, Vector3f());
        resetPositions = true;
    }
    // The targets must be copies, because the write-back later overwrites these same positions.
    for (size_t i = 0; i < count; ++i)
        targets[i] = ReadVector3(positionOutput + i * static_cast<size_t>(outputStride));
    positions = positionOutput;
    normals = normalOutput;
    tangents = tangentOutput;
    stride = outputStride;
    // For a unit quaternion the conjugate is the inverse, so this matrix takes world orientation
    // back to the root's.
    QuaternionToMatrix3x3(Conjugate(rootRotation), inverseRootRotation);
}

// Verlet integration: no velocity is stored, it is the difference between the current and previous
// positions. It is therefore a displacement per step, not per second.
void StandInCloth::Simulate(float deltaTime, const Vector3f& gravity)
{
    if (resetPositions)
    {
        // Equal current and previous positions mean the cloth starts at rest on the skin.
        particles = targets;
        previous = targets;
        resetPositions = false;
    }
    // Gravity as a displacement: a step of 0.02 s moves a particle by -9.81 * 0.0004, about
    // -0.0039.
    const Vector3f pull = gravity * (deltaTime * deltaTime);
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const Vector3f velocity = (particles[i] - previous[i]) * (1.0f - kDamping);
        Vector3f next = particles[i] + velocity + pull;
        const Vector3f offset = next - targets[i];
        const float distance = Magnitude(offset);
        // A limit of 0.05 and a distance of 0.2 scale the offset by 0.25, which puts the particle
        // on the sphere around its target. The limit is not negative, so the divisor is above zero
        // here; a limit of zero pins the particle to the skin.
        if (distance > maxDistance)
            next = targets[i] + offset * (maxDistance / distance);
        // Storing the held position as the current one also limits the velocity the next step
        // derives from it.
        previous[i] = particles[i];
        particles[i] = next;
    }
}

// Simulate must run first: after a change of vertex count it is what brings the particles to the
// new size.
void StandInCloth::WriteBackSkinnedBuffers()
{
    if (positions == nullptr)
        return;
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const size_t at = i * static_cast<size_t>(stride);
        WriteVector3(positions + at, inverseRootRotation.MultiplyVector3(particles[i]));
        // Normals are turned in place, so a second write-back of the same buffers would turn them
        // twice.
        if (normals != nullptr)
            WriteVector3(normals + at, inverseRootRotation.MultiplyVector3(ReadVector3(normals + at)));
        // The tangent's w (its handedness) stays.
        if (tangents != nullptr)
            WriteVector3(tangents + at, inverseRootRotation.MultiplyVector3(ReadVector3(tangents + at)));
    }
    // The pointers lead into the renderer's output and count for one hand-over only;
    // HasSkinnedBuffers is false until the next.
    positions = normals = tangents = nullptr;
    stride = 0;
}

// [SECTION] MODULE

StandInPhysics::~StandInPhysics()
{
    DetachAllCloths();
}

void StandInPhysics::DetachAllCloths()
{
    // Each pass removes at least the last cloth, since its own id is the one searched for, so the
    // loop ends.
    while (!cloths.empty())
        DetachCloth(cloths.back()->GetRenderer());
}

StandInCloth* StandInPhysics::AttachCloth(SkinnedMeshRenderer& renderer, float maxDistance)
{
    if (renderer.GetCachedMesh() == nullptr)
        return nullptr;
    // Detaching first keeps one cloth per renderer, which the searches by id rely on.
    DetachCloth(renderer.GetInstanceID());
    cloths.push_back(std::make_unique<StandInCloth>(renderer.GetInstanceID(), std::max(maxDistance, 0.0f)));
    // The renderer holds a bare pointer while the list owns the cloth. The address holds when the
    // list grows, because the list stores pointers.
    renderer.SetCloth(cloths.back().get());
    return cloths.back().get();
}

void StandInPhysics::DetachCloth(InstanceID renderer)
{
    const auto found = std::find_if(cloths.begin(), cloths.end(), [renderer](const auto& cloth) {
        return cloth->GetRenderer() == renderer;
    });
    if (found == cloths.end())
        return;
    // The link is cleared before the cloth is destroyed, and only if the renderer still points at
    // this cloth.
    if (SkinnedMeshRenderer* linked = FindSkinnedRenderer(renderer))
        if (linked->GetCloth() == found->get())
            linked->SetCloth(nullptr);
    cloths.erase(found);
}

StandInCloth* StandInPhysics::FindCloth(InstanceID renderer)
{
    for (const auto& cloth : cloths)
        if (cloth->GetRenderer() == renderer)
            return cloth.get();
    return nullptr;
}

void StandInPhysics::SetUpSkinnedCloth(void* clothPointer, void* positions, void* normals, void* tangents,
                                       int32_t stride)
{
    // The pointer is only compared with the owned cloths, never followed, so an unknown one is
    // ignored.
    const auto found = std::find_if(cloths.begin(), cloths.end(), [clothPointer](const auto& cloth) {
        return cloth.get() == clothPointer;
    });
    if (found == cloths.end() || positions == nullptr)
        return;
    StandInCloth& cloth = **found;
    SkinnedMeshRenderer* renderer = FindSkinnedRenderer(cloth.GetRenderer());
    if (renderer == nullptr || renderer->GetCachedMesh() == nullptr)
        return;
    // The buffers are the renderer's CPU output: every vertex, and each channel, must lie inside it.
    const auto* begin = renderer->GetCPUOutput().data();
    const int32_t vertexCount = static_cast<int32_t>(renderer->GetCachedMesh()->GetVertexCount());
    // Checks a channel within the first vertex; the same offset then repeats at each stride. With
    // a stride of 40, a tangent at offset 24 ends at 40 and fits, while one at 28 ends at 44 and
    // is refused. A null channel passes as absent.
    const auto within = [&](const void* channel, size_t size) {
        if (channel == nullptr)
            return true;
        const auto offset = static_cast<size_t>(static_cast<const uint8_t*>(channel) - begin);
        return static_cast<const uint8_t*>(channel) >= begin && offset + size <= static_cast<size_t>(stride);
    };
    // A refused hand-over leaves the cloth without buffers, so StepCloth passes over it.
    if (positions != begin || stride < static_cast<int32_t>(sizeof(Vector3f)) || vertexCount <= 0 ||
        renderer->GetCPUOutput().size() < static_cast<size_t>(stride) * static_cast<size_t>(vertexCount) ||
        !within(normals, sizeof(Vector3f)) || !within(tangents, 4 * sizeof(float)))
        return;
    Transform* root = renderer->GetRootTransform();
    Vector3f rootPosition;
    Quaternionf rootRotation;
    if (root != nullptr)
        root->GetWorldPositionAndRotation(rootPosition, rootRotation);
    cloth.SetUpSkinnedBuffers(static_cast<uint8_t*>(positions), static_cast<uint8_t*>(normals),
                              static_cast<uint8_t*>(tangents), stride, vertexCount, rootRotation);
}

void StandInPhysics::StepCloth(float deltaTime)
{
    // No unlinking is needed here, as there is no renderer left to hold the link.
    cloths.erase(std::remove_if(cloths.begin(), cloths.end(),
                                [](const auto& cloth) { return FindSkinnedRenderer(cloth->GetRenderer()) == nullptr; }),
                 cloths.end());
    if (cloths.empty())
        return;
    const float step = std::clamp(deltaTime, 0.0f, kMaxStep);
    std::vector<SkinnedMeshRenderer*> skinned;
    // The order matters: skinning supplies the buffers, the loop changes them, and the copy at the
    // end takes the changed vertices.
    SkinnedMeshRenderer::UpdateAllSkinning(false, &skinned);
    for (const auto& cloth : cloths)
    {
        if (!cloth->HasSkinnedBuffers())
            continue;
        cloth->Simulate(step, gravity);
        cloth->WriteBackSkinnedBuffers();
    }
    SkinnedMeshRenderer::CopyClothOutputToVertexBuffers(skinned);
}

IPhysics* InstallStandInPhysics()
{
    if (gStandInPhysics == nullptr)
        gStandInPhysics = new StandInPhysics();
    // Read before the slot is overwritten. A second install without putting the old interface back
    // answers this module itself.
    IPhysics* replaced = GetPhysicsInterface();
    SetPhysicsInterface(gStandInPhysics);
    SetFrameHook(kFrameHookClothUpdate, &StandInPhysicsClothHook);
    return replaced;
}

StandInPhysics* GetStandInPhysics()
{
    return gStandInPhysics;
}
