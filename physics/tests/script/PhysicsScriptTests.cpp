// PhysicsScriptTests: the physics script API over the real script runtime: every native is found by the full
// signature its wrapper names, receivers that are gone or of another class raise the null-reference exception, and
// ray casts, hit records, bodies and box colliders answer as the engine's components do.
#include "core/Quaternion.h"
#include "kits/physics/Actor.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "object/ModuleRegistration.h"
#include "physics/BoxCollider.h"
#include "physics/CharacterController.h"
#include "physics/MeshCollider.h"
#include "render/Mesh.h"
#include "scripting/script/Mesh.h"
#include "physics/Collider.h"
#include "physics/PhysicsBindings.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/Physics.h"
#include "scripting/script/PhysicsBindings.h"
#include "scripting/script/Quaternion.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
namespace Script = TavixEngine;

// An absolute bound, not a relative one. The values compared with it stay near 10 or below, where
// neighbouring floats lie about 1e-6 apart, so 1e-4 forgives rounding but not a wrong result.
constexpr float kTol = 1e-4f;
// Compared for equality with what RaisedBy gives, so the trailing colon and space count, and
// message text after them would fail the test.
const std::string kNullReference = "System.NullReferenceException: ";

Script::Vector3 V(float x, float y, float z)
{
    Script::Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

void ExpectNear(const Script::Vector3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, kTol);
    EXPECT_NEAR(actual.y, y, kTol);
    EXPECT_NEAR(actual.z, z, kTol);
}

class PhysicsScriptTest : public ScriptSceneTest
{
protected:
    // Returns the class ID only so that the call can sit inside the list of handed-over classes;
    // the useful part is the side effect, which gives Mesh its real registration callback.
    static int32_t MeshClassHandedOver()
    {
        SetCoreClassCallbacks(ClassIDs::Mesh, {&Mesh::RegisterClass, nullptr, nullptr, nullptr});
        return ClassIDs::Mesh;
    }

    // The physics module registers its classes; they take the place of the table's stand-ins.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        // The registrar is global state that outlives the fixture object, so TearDown has to undo
        // it with ResetModuleRegistration.
        SetModuleRegistrar(kPhysicsModule, &RegisterPhysicsModule);
        return {ClassIDs::Rigidbody,      ClassIDs::PhysicsManager,  ClassIDs::Collider,
                ClassIDs::BoxCollider,    ClassIDs::PhysicMaterial,  ClassIDs::SphereCollider,
                ClassIDs::CapsuleCollider, ClassIDs::ConstantForce,  ClassIDs::MeshCollider,
                ClassIDs::CharacterController, MeshClassHandedOver()};
    }

    // Order matters: the hooks go in before the base set-up runs, the bindings and the manager
    // follow it, and gravity comes last, when Reset and OnAfterLoad can no longer change it.
    void SetUp() override
    {
        // Time is frozen: the clocks read 0 and both deltas are 0.02, so results do not depend on
        // how fast the test machine runs.
        PhysicsPlayerHooks hooks;
        hooks.time.fixedDeltaTime = [] { return 0.02f; };
        hooks.time.curTime = [] { return 0.0; };
        hooks.time.fixedTime = [] { return 0.0; };
        hooks.time.deltaTime = [] { return 0.02f; };
        // The frame entries are dropped, so no frame loop steps physics through them; a test that
        // needs a step calls FixedUpdate itself.
        hooks.installFrameEntries = [](const PhysicsFrameEntries&) {};
        SetPhysicsPlayerHooks(hooks);
        ScriptSceneTest::SetUp();
        RegisterPhysicsBindings();
        physics = Create<PhysicsManager>(ClassIDs::PhysicsManager);
        GetManagerContext().SetManager(kPhysicsManagerSlot, physics);
        physics->Reset();
        physics->OnAfterLoad(0);
        // Without gravity a dynamic body stays where a script puts it. At 9.81 a single step of
        // 0.02 would shift it by about 0.004, far beyond kTol.
        physics->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    }

    void TearDown() override
    {
        // The slot is emptied before the base class tears the scene down, so the context does not
        // hold on to the manager past that point.
        GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
        ScriptSceneTest::TearDown();
        ResetModuleRegistration();
    }

    // Resets the component to its defaults before attaching it, and does not call OnAfterLoad; a
    // test that needs that call makes it itself, as the controller test does. T and classID must
    // name the same class, which this helper does not check.
    template <class T>
    T* AddComponent(::GameObject* gameObject, int32_t classID)
    {
        auto* component = Create<T>(classID);
        component->Reset();
        gameObject->AddComponentInternal(component);
        return component;
    }

    ::GameObject* At(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        ::GameObject* gameObject = MakeGameObject(name, parent);
        // The position is set in world space, so a child lands at the given point whatever its
        // parent's transform is.
        static_cast<Transform*>(gameObject->FindComponentDerivedFrom(ClassIDs::Transform))
            ->SetWorldPosition(position);
        return gameObject;
    }

    // The cast is unchecked: S is whatever the caller names. The tests for wrong receivers use
    // this to pass a sphere off as a box or a body. Wrapping the same native again must give the
    // same pointer, as several tests compare wrappers by address.
    template <class S>
    static S* Wrap(Object* native)
    {
        return reinterpret_cast<S*>(GetOrCreateScriptingObject(native));
    }

    PhysicsManager* physics = nullptr;
};

TEST_F(PhysicsScriptTest, EveryNativeIsFoundByTheFullSignatureOfItsWrapper)
{
    // Grows by one for each row of the call table, so the final comparison with 19 also catches a
    // row added or dropped without this test being updated.
    int count = 0;
#define TAVIX_EXPECT_RESOLVED(id, signature, type)                                                                 \
    EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall(signature, ravlex::InternalCallTypeTag<type>()), nullptr)   \
        << signature;                                                                                              \
    ++count;
    TAVIX_PHYSICS_CALLS(TAVIX_EXPECT_RESOLVED)
#undef TAVIX_EXPECT_RESOLVED
    EXPECT_EQ(count, 19);
}

TEST_F(PhysicsScriptTest, RaysFromScriptsFillTheHitAndIgnoreBadInput)
{
    ::GameObject* floor = At("Floor", Vector3f(0.0f, 0.0f, 0.0f));
    // With a height of 1 around the origin, the top face lies at y = 0.5. A ray falling from y =
    // 10 therefore travels 9.5.
    AddComponent<BoxCollider>(floor, ClassIDs::BoxCollider)->SetSize(Vector3f(4.0f, 1.0f, 4.0f));
    Script::RaycastHit hit;
    // The direction has length 2, yet the distance must come back as 9.5 in world units; measured
    // in lengths of the direction it would be 4.75.
    ASSERT_TRUE(Script::Physics::RaycastOriginDirectionHit(V(0.5f, 10.0f, -0.25f), V(0.0f, -2.0f, 0.0f), &hit))
        << "a direction that is not unit is normalised";
    ExpectNear(hit.get_point(), 0.5f, 0.5f, -0.25f);
    ExpectNear(hit.get_normal(), 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(hit.get_distance(), 9.5f, kTol);
    EXPECT_EQ(ScriptingObjectToObject(reinterpret_cast<ScriptingObjectPtr>(hit.get_collider())),
              floor->FindComponentDerivedFrom(ClassIDs::BoxCollider));
    // The floor has no body, so the rigidbody is null and the transform is that of the collider's
    // own object. The next test covers the case with a body.
    EXPECT_EQ(hit.get_rigidbody(), nullptr);
    EXPECT_EQ(ScriptingObjectToObject(reinterpret_cast<ScriptingObjectPtr>(hit.get_transform())),
              floor->FindComponentDerivedFrom(ClassIDs::Transform));

    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        Script::Vector3 origin;
        Script::Vector3 direction;
        // A value of 0 is a marker rather than a length: the loop turns it into mask 0 with an
        // infinite distance.
        float distance;
    };
    // Each row spoils one input of a ray that would otherwise hit the floor, since x = 0.5 and z =
    // 0 lie well inside its half width of 2. A miss can then only come from the bad input.
    const Row rows[] = {
        {"zero direction", V(0.5f, 10.0f, 0.0f), V(0.0f, 0.0f, 0.0f), inf},
        {"direction of length 1e-5", V(0.5f, 10.0f, 0.0f), V(0.0f, -1e-5f, 0.0f), inf},
        {"NaN direction", V(0.5f, 10.0f, 0.0f), V(0.0f, nan, 0.0f), inf},
        {"NaN origin", V(nan, 10.0f, 0.0f), V(0.0f, -1.0f, 0.0f), inf},
        {"infinite origin", V(0.5f, inf, 0.0f), V(0.0f, -1.0f, 0.0f), inf},
        {"infinite direction", V(0.5f, 10.0f, 0.0f), V(0.0f, -inf, 0.0f), inf},
        {"negative distance", V(0.5f, 10.0f, 0.0f), V(0.0f, -1.0f, 0.0f), -1.0f},
        {"mask 0 through the default mask's overload", V(0.5f, 10.0f, 0.0f), V(0.0f, -1.0f, 0.0f), 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Script::RaycastHit bad = hit;  // a collider left from the last hit must be cleared
        const int32_t mask = row.distance == 0.0f ? 0 : Script::Physics::kDefaultRaycastLayers;
        const float distance = row.distance == 0.0f ? inf : row.distance;
        EXPECT_FALSE(Script::Physics::RaycastOriginDirectionHitDistanceMask(row.origin, row.direction, &bad,
                                                                           distance, mask));
        EXPECT_EQ(bad.get_collider(), nullptr);
        EXPECT_FALSE(Script::Physics::RaycastOriginDirectionDistanceMask(row.origin, row.direction, distance, mask));
        // No hits must give an empty array, not null, so that scripts can read its length
        // unguarded. The null check is an ASSERT because the next line dereferences the result.
        ravlex::ArrayOf<Script::RaycastHit>* all =
            Script::Physics::RaycastAllOriginDirection(row.origin, row.direction, distance, mask);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->Length(), 0);
    }
}

TEST_F(PhysicsScriptTest, ColliderRaycastTestsItsOwnShapeAndTheHitTransformIsTheBodys)
{
    ::GameObject* bodyObject = At("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* body = AddComponent<Rigidbody>(bodyObject, ClassIDs::Rigidbody);
    body->SetKinematic(true);
    ::GameObject* child = At("Child", Vector3f(0.0f, 0.0f, 0.0f),
                             static_cast<Transform*>(bodyObject->FindComponentDerivedFrom(ClassIDs::Transform)));
    auto* childBox = AddComponent<BoxCollider>(child, ClassIDs::BoxCollider);
    ::GameObject* front = At("Front", Vector3f(0.0f, 3.0f, 0.0f));
    // This box spans y = 2.5 to 3.5, between the ray's start and the child. A cast through the
    // whole scene would stop here after 6.5, while the child's own Raycast must pass it by and
    // report 9.5.
    AddComponent<BoxCollider>(front, ClassIDs::BoxCollider);

    Script::Ray ray;
    ray.Construct(V(0.2f, 10.0f, 0.1f), V(0.0f, -1.0f, 0.0f));
    auto* scriptChild = Wrap<Script::Collider>(childBox);
    Script::RaycastHit hit;
    ASSERT_TRUE(scriptChild->Raycast(ray, &hit, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(hit.get_collider(), scriptChild) << "the front box does not matter";
    EXPECT_NEAR(hit.get_distance(), 9.5f, kTol);
    // The child's surface is 9.5 away, so a limit of 9 falls short, and the miss must also clear
    // the collider left in the record by the hit before it.
    EXPECT_FALSE(scriptChild->Raycast(ray, &hit, 9.0f));
    EXPECT_EQ(hit.get_collider(), nullptr);

    // Starting at y = 1, below the front box, lets a scene-wide ray reach the child first.
    ASSERT_TRUE(Script::Physics::RaycastOriginDirectionHit(V(0.2f, 1.0f, 0.1f), V(0.0f, -1.0f, 0.0f), &hit));
    EXPECT_EQ(hit.get_collider(), scriptChild);
    EXPECT_EQ(hit.get_rigidbody(), Wrap<Script::Rigidbody>(body));
    // The collider belongs to the child, but the transform reported is that of the object carrying
    // the body.
    EXPECT_EQ(ScriptingObjectToObject(reinterpret_cast<ScriptingObjectPtr>(hit.get_transform())),
              bodyObject->FindComponentDerivedFrom(ClassIDs::Transform));
    EXPECT_EQ(scriptChild->get_attachedRigidbody(), Wrap<Script::Rigidbody>(body));
    // The lookup by the Collider base class finds the BoxCollider, and with no body on it or above
    // it the attached body is null.
    auto* scriptFront = Wrap<Script::Collider>(front->FindComponentDerivedFrom(ClassIDs::Collider));
    EXPECT_EQ(scriptFront->get_attachedRigidbody(), nullptr);
}

TEST_F(PhysicsScriptTest, BoxColliderSizeAndExtentsStayInStep)
{
    auto* box = AddComponent<BoxCollider>(At("Box", Vector3f(0.0f, 0.0f, 0.0f)), ClassIDs::BoxCollider);
    auto* script = Wrap<Script::BoxCollider>(box);
    // Extents are half the size on each axis: (1, 2, 3) gives a size of (2, 4, 6), and a size of 5
    // gives an extent of 2.5.
    script->set_extents(V(1.0f, 2.0f, 3.0f));
    ExpectNear(script->get_size(), 2.0f, 4.0f, 6.0f);
    EXPECT_EQ(box->GetSize().z, 6.0f);
    script->set_size(V(5.0f, 1.0f, 0.5f));
    ExpectNear(script->get_extents(), 2.5f, 0.5f, 0.25f);
    script->set_center(V(0.0f, -1.5f, 2.0f));
    ExpectNear(script->get_center(), 0.0f, -1.5f, 2.0f);
    EXPECT_EQ(box->GetCenter().y, -1.5f);
    Script::RaycastHit hit;
    // The ray runs down the z axis from 10 and meets the near face at centre plus half depth, 2 +
    // 0.25 = 2.25. A shape still built from the old values would give another point.
    ASSERT_TRUE(Script::Physics::RaycastOriginDirectionHit(V(0.0f, -1.5f, 10.0f), V(0.0f, 0.0f, -1.0f), &hit));
    EXPECT_NEAR(hit.get_point().z, 2.25f, kTol) << "the shape follows the centre and the size";

    EXPECT_TRUE(script->get_enabled());
    script->set_enabled(false);
    EXPECT_FALSE(box->GetEnabled());
    // The same ray hit a moment ago, so the miss shows that disabling takes the collider out of
    // queries.
    EXPECT_FALSE(Script::Physics::RaycastOriginDirectionHit(V(0.0f, -1.5f, 10.0f), V(0.0f, 0.0f, -1.0f), &hit));
}

TEST_F(PhysicsScriptTest, MeshCollidersTakeTheirMeshAndConvexFlagFromScripts)
{
    auto* quad = Create<Mesh>(ClassIDs::Mesh);
    const Vector3f points[] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    // The winding makes both normals point up: for the first triangle, (p2 - p0) x (p1 - p0) = (2,
    // 0, 2) x (2, 0, 0) = (0, 4, 0). The falling ray thus meets front faces.
    const uint16_t triangles[] = {0, 2, 1, 0, 3, 2};
    quad->SetVertices(points, 4);
    quad->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, kMeshIndices16Bit);
    auto* collider = AddComponent<MeshCollider>(At("Floor", Vector3f(0.0f, -2.0f, 0.0f)), ClassIDs::MeshCollider);
    auto* script = Wrap<Script::MeshCollider>(collider);
    EXPECT_EQ(script->get_sharedMesh(), nullptr);
    auto* scriptQuad = Wrap<Script::Mesh>(quad);
    script->set_sharedMesh(scriptQuad);
    EXPECT_EQ(script->get_sharedMesh(), scriptQuad);
    // Assigning the mesh has to build the shape at once; no step or rebuild is asked for in
    // between.
    ASSERT_NE(collider->GetShape(), nullptr);
    Script::RaycastHit hit;
    ASSERT_TRUE(Script::Physics::RaycastOriginDirectionHit(V(0.5f, 5.0f, -0.5f), V(0.0f, -1.0f, 0.0f), &hit));
    // The quad is flat in its own space and its object sits at y = -2, so a ray from y = 5 travels
    // 7.
    EXPECT_NEAR(hit.get_distance(), 7.0f, kTol);
    // Triangle (0, 2, 1) holds the point: from p0 = (-1, -1), u along p2 - p0 = (2, 2), v along p1 - p0 = (2, 0).
    EXPECT_EQ(hit.m_FaceID, 0u);
    // z: -0.5 = -1 + 2u; x: 0.5 = -1 + 2u + 2v.
    EXPECT_NEAR(hit.m_UV.x, 0.25f, kTol);
    // Solving the two equations gives u = 0.25, then v = 0.5; their sum of 0.75 is below 1, so the
    // point lies inside the triangle.
    EXPECT_NEAR(hit.m_UV.y, 0.5f, kTol);

    // A flat quad has no hull: convex leaves it without a shape; back to triangles, it has one again.
    script->set_convex(true);
    EXPECT_TRUE(collider->GetConvex());
    EXPECT_EQ(collider->GetShape(), nullptr);
    script->set_convex(false);
    EXPECT_EQ(collider->GetShape(), nullptr) << "without a shape only the flag changes";
    // Clearing the flag did not bring the shape back, so the rebuild has to be requested
    // explicitly.
    collider->RecreateIfActive();
    EXPECT_NE(collider->GetShape(), nullptr);
    // Null: no shape and no mesh.
    script->set_sharedMesh(nullptr);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(script->get_sharedMesh(), nullptr);
    EXPECT_FALSE(Script::Physics::RaycastOriginDirectionHit(V(0.5f, 5.0f, -0.5f), V(0.0f, -1.0f, 0.0f), &hit));
}

TEST_F(PhysicsScriptTest, BodiesMoveAndTakeTheirCentreOfMass)
{
    // The first round's object is still in the scene during the second, which is why the two
    // rounds use separate places.
    for (bool kinematic : {true, false})
    {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        const float x = kinematic ? 1.0f : 11.0f;  // apart, so the two bodies never touch
        ::GameObject* gameObject = At("Mover", Vector3f(x - 1.0f, 0.0f, 0.0f));
        AddComponent<BoxCollider>(gameObject, ClassIDs::BoxCollider);
        Rigidbody* body = AddComponent<Rigidbody>(gameObject, ClassIDs::Rigidbody);
        body->SetKinematic(kinematic);
        auto* script = Wrap<Script::Rigidbody>(body);
        script->MovePosition(V(x, 2.0f, -3.0f));
        Script::Quaternion turn;
        // The sine and cosine of 45 degrees, about 0.7071, so y = w = h is a unit quaternion for a
        // quarter turn about the y axis.
        const float h = std::sqrt(0.5f);
        turn.x = 0.0f;
        turn.y = h;
        turn.z = 0.0f;
        turn.w = h;
        script->MoveRotation(turn);
        // Both moves are requested before a single step, and the pose is read only after it, so
        // the test holds for kinematic and dynamic bodies alike.
        physics->FixedUpdate();
        const Vector3f position = body->GetPosition();
        EXPECT_NEAR(position.x, x, kTol);
        EXPECT_NEAR(position.y, 2.0f, kTol);
        EXPECT_NEAR(position.z, -3.0f, kTol);
        const Quaternionf rotation = body->GetRotation();
        // A quaternion and its negation describe the same rotation, so only the magnitudes are
        // compared.
        EXPECT_NEAR(std::fabs(rotation.y), h, kTol);
        EXPECT_NEAR(std::fabs(rotation.w), h, kTol);

        script->set_centerOfMass(V(0.25f, -0.5f, 0.75f));
        // Read from the kit's actor rather than back through the script property, which proves
        // that the value reached the simulation.
        const physkit::Vec3 centre = body->GetActor()->getCMassLocalPosition();
        EXPECT_FLOAT_EQ(centre.x, 0.25f);
        EXPECT_FLOAT_EQ(centre.y, -0.5f);
        EXPECT_FLOAT_EQ(centre.z, 0.75f);
    }
}

TEST_F(PhysicsScriptTest, GoneOrWrongReceiversRaiseTheNullReference)
{
    auto* sphere = AddComponent<SphereCollider>(At("Ball", Vector3f(0.0f, 0.0f, 0.0f)), ClassIDs::SphereCollider);
    auto* box = AddComponent<BoxCollider>(At("Box", Vector3f(5.0f, 0.0f, 0.0f)), ClassIDs::BoxCollider);
    // A sphere's script object handed to box members, and to body members: the class check refuses it.
    auto* wrongBox = Wrap<Script::BoxCollider>(sphere);
    EXPECT_EQ(RaisedBy([&] { wrongBox->get_size(); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { wrongBox->set_center(V(1, 1, 1)); }), kNullReference);
    auto* wrongBody = Wrap<Script::Rigidbody>(sphere);
    EXPECT_EQ(RaisedBy([&] { wrongBody->MovePosition(V(1, 1, 1)); }), kNullReference);
    auto* wrongMesh = Wrap<Script::MeshCollider>(sphere);
    EXPECT_EQ(RaisedBy([&] { wrongMesh->get_sharedMesh(); }), kNullReference);
    // Null is a valid mesh for a real mesh collider, so the exception here comes from the receiver
    // and not from the argument.
    EXPECT_EQ(RaisedBy([&] { wrongMesh->set_sharedMesh(nullptr); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { wrongMesh->set_convex(true); }), kNullReference);

    // The wrapper is taken while the box still exists; the calls below then go through a script
    // object whose native is gone.
    auto* scriptBox = Wrap<Script::BoxCollider>(box);
    DestroyObjectWithChecks(box, false);
    Script::Ray ray;
    ray.Construct(V(5.0f, 10.0f, 0.0f), V(0.0f, -1.0f, 0.0f));
    Script::RaycastHit hit;
    // Each call is wrapped on its own, so one that raises does not keep the others from being
    // checked. The list mixes members shared by colliders with get_extents, which belongs to the
    // box.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { scriptBox->get_enabled(); }, [&] { scriptBox->set_enabled(true); },
             [&] { scriptBox->get_attachedRigidbody(); }, [&] { scriptBox->Raycast(ray, &hit, 100.0f); },
             [&] { scriptBox->get_extents(); }})
        EXPECT_EQ(RaisedBy(call), kNullReference);
}

TEST_F(PhysicsScriptTest, ControllersMoveFromScriptsAndReportGround)
{
    // Floor top at y = 0; the reset controller (radius 0.3, height 2, skin 0.08) rests with its centre 1.08 above.
    AddComponent<BoxCollider>(At("Floor", Vector3f(0.0f, -0.5f, 0.0f)), ClassIDs::BoxCollider)
        ->SetSize(Vector3f(50.0f, 1.0f, 50.0f));
    ::GameObject* walker = At("Walker", Vector3f(1.0f, 3.0f, -2.0f));
    auto* controller = AddComponent<CharacterController>(walker, ClassIDs::CharacterController);
    // Called by hand because AddComponent leaves it out; the check that follows requires the kit
    // controller to exist by now.
    controller->OnAfterLoad(0);
    ASSERT_NE(controller->GetKitController(), nullptr);
    auto* script = Wrap<Script::CharacterController>(controller);
    EXPECT_FALSE(script->get_isGrounded());
    // From y = 3 the walker can fall only 1.92 of the 5 asked before it rests at 1.08, while x and
    // z move in full: 1 + 0.5 = 1.5 and -2 + 0.25 = -1.75. The move that lands on the floor
    // returns 4; the later one that touches nothing returns 0.
    EXPECT_EQ(script->Move(V(0.5f, -5.0f, 0.25f)), 4);
    EXPECT_TRUE(script->get_isGrounded());
    const Vector3f at = walker->FindTransform()->GetWorldPosition();
    EXPECT_NEAR(at.x, 1.5f, 1e-4f);
    // Height gets a wider tolerance than x and z because it results from contact with the floor,
    // not from adding the move to the start.
    EXPECT_NEAR(at.y, 1.08f, 0.005f);
    EXPECT_NEAR(at.z, -1.75f, 1e-4f);
    // Straight up into open air: nothing touched, no longer grounded.
    EXPECT_EQ(script->Move(V(0.0f, 1.0f, 0.0f)), 0);
    EXPECT_FALSE(script->get_isGrounded());

    // Another collider's script object, and a controller that is gone, raise the null reference.
    auto* sphere = AddComponent<SphereCollider>(At("Ball", Vector3f(5.0f, 0.0f, 0.0f)), ClassIDs::SphereCollider);
    auto* wrong = Wrap<Script::CharacterController>(sphere);
    EXPECT_EQ(RaisedBy([&] { wrong->Move(V(1, 0, 0)); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { wrong->get_isGrounded(); }), kNullReference);
    // The wrapper made earlier in the test is kept, so the last two calls reach a controller that
    // once worked and is now destroyed.
    DestroyObjectWithChecks(controller, false);
    EXPECT_EQ(RaisedBy([&] { script->Move(V(1, 0, 0)); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { script->get_isGrounded(); }), kNullReference);
}
} // namespace
