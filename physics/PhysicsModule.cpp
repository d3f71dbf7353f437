// PhysicsModule: body state, velocity and gravity for the other modules, and the module's classes.
#include "physics/PhysicsModule.h"

#include "core/Matrix4x4.h"
#include "core/MemoryManager.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Sdk.h"
#include "object/ClassRegistry.h"
#include "object/ModuleRegistration.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/CollisionForScript.h"
#include "physics/Cloth.h"
#include "physics/ClothRenderer.h"
#include "physics/ConstantForce.h"
#include "physics/InteractiveCloth.h"
#include "physics/CollisionMeshData.h"
#include "physics/Joint.h"
#include "physics/MemoryStream.h"
#include "physics/MeshCollider.h"
#include "physics/PhysicMaterial.h"
#include "physics/PhysicsBindings.h"
#include "physics/PhysicsManager.h"
#include "physics/RaycastCollider.h"
#include "physics/Rigidbody.h"
#include "physics/SkinnedCloth.h"
#include "physics/SphereCollider.h"
#include "render/SkinnedMeshRenderer.h"
#include "physics/WheelCollider.h"

namespace
{
// The configurable joint's post-initialisation and clean-up hooks, which have nothing to do.
void NoJointHook() {}

// The joints, each after its base.
void RegisterJointClasses()
{
    // The arguments after the class ID are the class's register function and three optional hooks,
    // of which the first and last are filled in further down with InitializeClass and
    // CleanupClass. A null hook means the class supplies nothing for that stage.
    ClassRegistry::AddClassCallbacks(ClassIDs::Joint, &Tavix::Joint::RegisterClass, nullptr, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::HingeJoint, &Tavix::HingeJoint::RegisterClass, nullptr, nullptr,
                                     nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::FixedJoint, &Tavix::FixedJoint::RegisterClass, nullptr, nullptr,
                                     nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::SpringJoint, &Tavix::SpringJoint::RegisterClass, nullptr, nullptr,
                                     nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::CharacterJoint, &Tavix::CharacterJoint::RegisterClass, nullptr,
                                     nullptr, nullptr);
    // This joint passes the empty hook in the first and last slots, where the other joints pass
    // null.
    ClassRegistry::AddClassCallbacks(ClassIDs::ConfigurableJoint, &Tavix::ConfigurableJoint::RegisterClass,
                                     &NoJointHook, nullptr, &NoJointHook);
}

// The module's classes in their registration order; later classes join as they are built.
void RegisterClothClasses()
{
    // Cloth supplies both an initialise and a clean-up function. It goes in ahead of the
    // interactive and skinned cloth, as the joint base does ahead of its joints.
    ClassRegistry::AddClassCallbacks(ClassIDs::Cloth, &Tavix::Cloth::RegisterClass, &Tavix::Cloth::InitializeClass,
                                     nullptr, &Tavix::Cloth::CleanupClass);
    ClassRegistry::AddClassCallbacks(ClassIDs::InteractiveCloth, &Tavix::InteractiveCloth::RegisterClass, nullptr,
                                     nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::ClothRenderer, &ClothRenderer::RegisterClass,
                                     &ClothRenderer::InitializeClass, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::SkinnedCloth, &Tavix::SkinnedCloth::RegisterClass, nullptr, nullptr,
                                     nullptr);
}

// Adds the classes in a fixed sequence and calls the joint and cloth helpers in the middle of it,
// so moving either helper call changes the order for the classes around it. A new class belongs
// after its base.
void RegisterPhysicsClasses()
{
    ClassRegistry::AddClassCallbacks(ClassIDs::Rigidbody, &Rigidbody::RegisterClass, &Rigidbody::InitializeClass,
                                     nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::PhysicsManager, &PhysicsManager::RegisterClass,
                                     &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
    // The general collider is added before the mesh, box, sphere, capsule, raycast and wheel
    // colliders and the character controller, the same base-first order the joints follow.
    ClassRegistry::AddClassCallbacks(ClassIDs::Collider, &Collider::RegisterClass, &Collider::InitializeClass, nullptr,
                                     nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::MeshCollider, &MeshCollider::RegisterClass,
                                     &MeshCollider::InitializeClass, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::BoxCollider, &BoxCollider::RegisterClass, nullptr, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::PhysicMaterial, &PhysicMaterial::RegisterClass,
                                     &PhysicMaterial::InitializeClass, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::SphereCollider, &SphereCollider::RegisterClass, nullptr, nullptr,
                                     nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::CapsuleCollider, &CapsuleCollider::RegisterClass, nullptr, nullptr,
                                     nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::ConstantForce, &ConstantForce::RegisterClass, nullptr, nullptr,
                                     nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::RaycastCollider, &RaycastCollider::RegisterClass, nullptr, nullptr,
                                     nullptr);
    RegisterJointClasses();
    RegisterClothClasses();
    ClassRegistry::AddClassCallbacks(ClassIDs::CharacterController, &CharacterController::RegisterClass,
                                     &CharacterController::InitializeClass, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::WheelCollider, &WheelCollider::RegisterClass, nullptr, nullptr,
                                     nullptr);
}

// The physics script functions register with the other engine bindings.
void RegisterPhysicsScriptBindings()
{
    RegisterPhysicsBindings();
}
} // namespace

// Writes all four parts of the state through the body's own setters, pose first and then the two
// velocities. GetBodyState reads the same four fields, so a field added to BodyState needs a line
// in both.
void PhysicsModule::SetBodyState(Rigidbody& body, const BodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetBodyState(Rigidbody& body, BodyState& state)
{
    state.position = body.GetPosition();
    state.rotation = body.GetRotation();
    state.velocity = body.GetVelocity();
    state.angularVelocity = body.GetAngularVelocity();
}

Vector3f PhysicsModule::GetVelocity(Rigidbody& body)
{
    return body.GetVelocity();
}

// Gravity is a zero vector while there is no physics manager, so a caller needs no check of its
// own but cannot tell that case from a scene with gravity set to zero.
Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManager();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
}

void PhysicsModule::SetCapsuleHeight(CapsuleCollider& collider, float height)
{
    collider.SetHeight(height);
}

void* PhysicsModule::ConvertCollision(const CollisionRecord& record)
{
    return ConvertCollisionForScript(record);
}

// Returns the instance ID held by the collider's material reference, so callers deal in a number
// and need not know the material type.
int32_t PhysicsModule::GetColliderMaterial(Collider& collider)
{
    return collider.GetMaterialReference().GetInstanceID();
}

// Turns cooked bytes into a kit mesh, or returns null when there is no SDK or nothing was written.
// The convex flag must be the one the stream was cooked with, and it also decides the release: a
// convex result goes to ReleaseConvexMesh, any other to ReleaseTriangleMesh.
void* PhysicsModule::CreateCookedMesh(bool convex, MemoryStream& stream)
{
    physkit::Sdk* sdk = GetPhysicsSDK();
    // An empty stream is what a failed or empty cooking leaves: no mesh, and nothing more to say, since the
    // cooking named whatever it refused.
    if (sdk == nullptr || stream.GetWrittenLength() == 0)
        return nullptr;
    // The two kit calls return unrelated pointer types, so each is cast to void* to give the
    // conditional a common type. The type is lost here, and callers must remember which kind they
    // hold.
    return convex ? static_cast<void*>(sdk->createConvexMesh(stream)) : static_cast<void*>(sdk->createTriangleMesh(stream));
}

// The cast back from void* cannot be checked, so the pointer must come from a creation with convex
// false. A null mesh is ignored, and without an SDK the call does nothing.
void PhysicsModule::ReleaseTriangleMesh(void* kitMesh)
{
    if (physkit::Sdk* sdk = GetPhysicsSDK(); sdk != nullptr && kitMesh != nullptr)
        sdk->releaseTriangleMesh(*static_cast<physkit::TriangleMesh*>(kitMesh));
}

// Counterpart of ReleaseTriangleMesh for meshes created with convex true, with the same handling
// of a null mesh or SDK.
void PhysicsModule::ReleaseConvexMesh(void* kitMesh)
{
    if (physkit::Sdk* sdk = GetPhysicsSDK(); sdk != nullptr && kitMesh != nullptr)
        sdk->releaseConvexMesh(*static_cast<physkit::ConvexMesh*>(kitMesh));
}

int32_t PhysicsModule::GetMeshColliderMesh(MeshCollider& collider)
{
    return collider.GetSharedMesh().GetInstanceID();
}

bool PhysicsModule::CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind,
                             MemoryStream& outStream)
{
    return CookCollisionMesh(mesh, convex, matrix, transformKind, outStream);
}

// Cooks into a stream that lives only for this call, then builds the kit mesh from it. The caller
// owns the result and releases it by kind, as with CreateCookedMesh.
void* PhysicsModule::CreateMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind)
{
    MemoryStream stream(nullptr, 0);
    // The cooking result has to be tested here, because CreateCookedMesh looks only at the written
    // length and a failed cooking may still have left some bytes.
    if (!CookCollisionMesh(mesh, convex, matrix, transformKind, stream))
        return nullptr;
    return CreateCookedMesh(convex, stream);
}

// Returns a stream the caller owns and must give back to DeleteStream. Failure shows as a stream
// with a written length of zero, which CreateCookedMesh in turn answers with null.
MemoryStream* PhysicsModule::CookMeshToNewStream(Mesh& mesh, bool convex)
{
    // The stream is constructed in memory taken from the labelled allocator, so a plain delete
    // must not be used on it.
    auto* stream = new (AllocWithLabel(sizeof(MemoryStream), alignof(MemoryStream), kMemPhysics, 0, __FILE__,
                                       __LINE__)) MemoryStream(nullptr, 0);
    if (!CookCollisionMesh(mesh, convex, Matrix4x4f(), 0, *stream) && stream->GetWrittenLength() != 0)
    {
        // Whatever a failed cooking wrote is no mesh: the stream is handed back empty.
        stream->~MemoryStream();
        // Constructs a fresh stream in the same memory, so the pointer stays valid and no second
        // allocation is needed. A failure that wrote nothing skips this, since the stream is
        // already empty.
        new (stream) MemoryStream(nullptr, 0);
    }
    return stream;
}

void PhysicsModule::DeleteStream(MemoryStream* stream)
{
    if (stream == nullptr)
        return;
    // Memory from placement new needs its destructor called by hand, and before the block is
    // freed. The label must match the one used in CookMeshToNewStream.
    stream->~MemoryStream();
    FreeWithLabel(stream, kMemPhysics);
}

void PhysicsModule::ReleaseHeightField(void* kitHeightField)
{
    if (physkit::Sdk* sdk = GetPhysicsSDK(); sdk != nullptr && kitHeightField != nullptr)
        sdk->releaseHeightField(*static_cast<physkit::HeightField*>(kitHeightField));
}

// The description is untyped in the interface and cast without a check, so it must point to a
// physkit::HeightFieldDesc. The result is released with ReleaseHeightField; null comes back
// without an SDK or a description.
void* PhysicsModule::CreateHeightField(const void* description)
{
    physkit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr || description == nullptr)
        return nullptr;
    return sdk->createHeightField(*static_cast<const physkit::HeightFieldDesc*>(description));
}

void RegisterPhysicsModule()
{
    // Passes the two functions as pointers and calls neither here; the module registration decides
    // when they run.
    RegisterModuleCallbacks(&RegisterPhysicsClasses, &RegisterPhysicsScriptBindings);
}

// Checks the link, the renderer and the buffer layout before handing raw pointers to the cloth. A
// refusal is silent and leaves the cloth's buffers as they were.
void PhysicsModule::SetUpSkinnedCloth(void* link, void* positions, void* normals, void* tangents, int32_t stride)
{
    Tavix::SkinnedCloth* cloth = Tavix::SkinnedCloth::FromLink(link);
    SkinnedMeshRenderer* renderer = cloth != nullptr ? cloth->FindRenderer() : nullptr;
    // The renderer must point back to this same link, so a renderer now bound to another cloth is
    // refused. The cached mesh is needed for the vertex count below.
    if (renderer == nullptr || renderer->GetCloth() != link || renderer->GetCachedMesh() == nullptr ||
        positions == nullptr)
        return;
    // Every vertex is read and later written at O + i x stride: the renderer's output must hold them all.
    const auto& output = renderer->GetCPUOutput();
    const auto* begin = output.data();
    const size_t vertexCount = renderer->GetCachedMesh()->GetVertexCount();
    // Tells whether a channel of the given size fits inside the first vertex; a null channel is
    // absent and passes. With a stride of 40, a 16-byte tangent at offset 24 ends at 40 and fits,
    // while one at offset 28 ends at 44 and is refused.
    const auto within = [&](const void* channel, size_t size) {
        if (channel == nullptr)
            return true;
        const auto* at = static_cast<const uint8_t*>(channel);
        return at >= begin && static_cast<size_t>(at - begin) + size <= static_cast<size_t>(stride);
    };
    // Positions must sit at the very start of the output. The stride test comes before the casts
    // to size_t because a negative stride would turn into a huge unsigned value there. Once the
    // first vertex fits its stride and the output holds stride times vertexCount bytes, every
    // later vertex fits as well.
    if (positions != begin || stride < static_cast<int32_t>(sizeof(Vector3f)) || vertexCount == 0 ||
        output.size() < static_cast<size_t>(stride) * vertexCount || !within(normals, sizeof(Vector3f)) ||
        !within(tangents, 4 * sizeof(float)))
        return;
    cloth->SetUpSkinnedBuffers(static_cast<uint8_t*>(positions), static_cast<uint8_t*>(normals),
                               static_cast<uint8_t*>(tangents), stride, static_cast<uint32_t>(vertexCount));
}
