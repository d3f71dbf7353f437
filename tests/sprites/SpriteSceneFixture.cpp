// SpriteSceneFixture: the sprite tests' scene, records and collections.
#include "tests/sprites/SpriteSceneFixture.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"

#include "object/ManagerContext.h"
#include "object/ModuleRegistration.h"
#include "physics/PhysicsBindings.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "shaders/Material.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

// Adds physics to the render fixture's scene and turns plain numbers into sprite data. Records
// come from Quad or Strip, NewCollection puts them on a component with materials, and NewSprite
// makes an object that shows one of them by index. SetUp installs the physics hooks, runs the base
// setup and then creates the manager; TearDown empties the manager's slot before the base
// teardown. This list is static and starts null: the first held object creates it, and TearDown
// drops it so that no pointer carries over into the next test.
ravlex::List<ravlex::Object*>* SpriteSceneTest::s_kept = nullptr;

std::vector<int32_t> SpriteSceneTest::HandOverExtraClasses()
{
    std::vector<int32_t> classes = RenderComponentScriptTest::HandOverExtraClasses();
    // Process-wide registration, which TearDown takes back with ResetModuleRegistration.
    SetModuleRegistrar(kPhysicsModule, &RegisterPhysicsModule);
    // Every class the physics module registers, so none of them is also a table stand-in.
    for (int32_t id : {ClassIDs::Rigidbody, ClassIDs::PhysicsManager, ClassIDs::Collider, ClassIDs::BoxCollider,
                       ClassIDs::PhysicMaterial, ClassIDs::SphereCollider, ClassIDs::CapsuleCollider,
                       ClassIDs::ConstantForce, ClassIDs::MeshCollider, ClassIDs::CharacterController,
                       ClassIDs::CharacterJoint, ClassIDs::Cloth, ClassIDs::ClothRenderer, ClassIDs::ConfigurableJoint,
                       ClassIDs::FixedJoint, ClassIDs::HingeJoint, ClassIDs::InteractiveCloth, ClassIDs::Joint,
                       ClassIDs::RaycastCollider, ClassIDs::SkinnedCloth, ClassIDs::SpringJoint,
                       ClassIDs::WheelCollider})
        classes.push_back(id);
    return classes;
}

void SpriteSceneTest::SetUp()
{
    PhysicsPlayerHooks hooks;
    hooks.time.fixedDeltaTime = [] { return 0.02f; };
    hooks.time.curTime = [] { return 0.0; };
    hooks.time.fixedTime = [] { return 0.0; };
    hooks.time.deltaTime = [] { return 0.02f; };
    // The frame entries are discarded, so no frame loop drives the physics through them.
    hooks.installFrameEntries = [](const PhysicsFrameEntries&) {};
    SetPhysicsPlayerHooks(hooks);
    RenderComponentScriptTest::SetUp();
    RegisterPhysicsBindings();
    physics = Create<PhysicsManager>(ClassIDs::PhysicsManager);
    GetManagerContext().SetManager(kPhysicsManagerSlot, physics);
    physics->Reset();
    physics->OnAfterLoad(0);
}

void SpriteSceneTest::TearDown()
{
    // Emptied first, so the slot does not refer to the manager while the base class takes the
    // scene down.
    GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
    RenderComponentScriptTest::TearDown();
    ResetModuleRegistration();
    s_kept = nullptr;
}

game::sp2dSpriteRecord* SpriteSceneTest::Quad(const sprite_test::QuadDesc& d)
{
    using TavixEngine::Vector2;
    using TavixEngine::Vector3;
    auto* record = HeldForTest(ravlex::New<game::sp2dSpriteRecord>());
    record->name = Text(d.name);
    // The corner order is bottom-left, bottom-right, top-left, top-right, so vertices 0 and 3 are
    // opposite corners. The uvs follow the same order, and tests that read corners by number
    // depend on it.
    record->vertexPositions = ArrayOfValues<Vector3>({{d.x0, d.y0, 0}, {d.x1, d.y0, 0}, {d.x0, d.y1, 0}, {d.x1, d.y1, 0}});
    record->vertexUVs = ArrayOfValues<Vector2>({{d.u0, d.v0}, {d.u1, d.v0}, {d.u0, d.v1}, {d.u1, d.v1}});
    // Empty arrays, not null: the record has no normals or tangents, but their lengths can still
    // be read.
    record->vertexNormals = ravlex::NewArray<Vector3>(0);
    record->vertexTangents = ravlex::NewArray<TavixEngine::Vector4>(0);
    const Vector3 centre{(d.x0 + d.x1) / 2, (d.y0 + d.y1) / 2, 0};
    const Vector3 size{d.x1 - d.x0, d.y1 - d.y0, 0};
    // Boxes are stored as centre and full size. Corners (-2, -1) and (4, 3) give centre (1, 1) and
    // size (6, 4).
    record->trimmedBox = ArrayOfValues<Vector3>({centre, size});
    record->fullBox = ArrayOfValues<Vector3>({centre, size});
    record->layoutVariant = d.layoutVariant;
    record->colliderKind = d.colliderKind;
    // Unlike the boxes, the second point holds half extents: the same quad gives (3, 2), with a
    // fixed half depth of 0.5.
    record->colliderPoints = ArrayOfValues<Vector3>({centre, {size.x / 2, size.y / 2, 0.5f}});
    return record;
}

game::sp2dSpriteRecord* SpriteSceneTest::Strip(const char* name, int32_t vertexCount)
{
    using TavixEngine::Vector3;
    // Starts as a unit quad and replaces just the vertices, uvs and triangles, so the boxes and
    // collider points remain those of the unit quad whatever the vertex count.
    auto* record = Quad({.name = name});
    record->vertexPositions = ravlex::NewArray<Vector3>(vertexCount);
    record->vertexUVs = ravlex::NewArray<TavixEngine::Vector2>(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        // Integer division and remainder place the vertices in pairs, lower then upper: (0, 0),
        // (0, 1), (1, 0), (1, 1), (2, 0) and so on.
        record->vertexPositions->Elements()[i] = {static_cast<float>(i / 2), static_cast<float>(i % 2), 0};
        record->vertexUVs->Elements()[i] = {static_cast<float>(i) / vertexCount, static_cast<float>(i % 2)};
    }
    std::vector<int32_t> triangles;
    // Neighbouring triangles share two vertices, so n vertices give n - 2 triangles: four give 0,
    // 1, 2 and 1, 2, 3. Fewer than three vertices give an empty list.
    for (int32_t i = 0; i + 2 < vertexCount; ++i)
        triangles.insert(triangles.end(), {i, i + 1, i + 2});
    record->triangleIndices = ArrayOfValues<int32_t>(triangles);
    return record;
}

TavixEngine::Material* SpriteSceneTest::NewMaterial(const char* name)
{
    ::Material* material = ::Material::NewMaterial(4, kMemBaseObject);
    material->SetName(name);
    return Wrap<TavixEngine::Material>(material);
}

game::sp2dSpriteCollectionData* SpriteSceneTest::NewCollection(const std::vector<game::sp2dSpriteRecord*>& records,
                                                               const std::vector<TavixEngine::Material*>& materials)
{
    ::GameObject* holder = MakeGameObject("collection");
    auto* collection = static_cast<game::sp2dSpriteCollectionData*>(
        AddScript(holder, ravlex::ClassOf<game::sp2dSpriteCollectionData>())->GetInstance());
    // A copy, because the caller's list is const and may need the default material added.
    std::vector<TavixEngine::Material*> listed = materials;
    if (listed.empty())
        listed.push_back(NewMaterial("atlas"));
    collection->materials = ArrayOfValues<TavixEngine::Material*>(listed);
    collection->spriteRecords = ArrayOfValues<game::sp2dSpriteRecord*>(records);
    // A record that already has a material keeps it, and null records are passed over so that
    // tests can build collections with gaps. The list has at least one entry by now, so front() is
    // valid.
    for (game::sp2dSpriteRecord* record : records)
        if (record != nullptr && record->material == nullptr)
            record->material = listed.front();
    return collection;
}

game::sp2dSprite* SpriteSceneTest::AddSleepingSprite(game::sp2dSpriteCollectionData* collection, int32_t index,
                                                     const char* name)
{
    ::GameObject* object = MakeGameObject(name);
    AddComponent(object, ClassIDs::MeshFilter);
    AddComponent(object, ClassIDs::MeshRenderer);
    auto* sprite =
        static_cast<game::sp2dSprite*>(AddScript(object, ravlex::ClassOf<game::sp2dSprite>())->GetInstance());
    // Set before waking, so that Awake finds the collection and index already in place.
    sprite->sourceCollection = collection;
    sprite->spriteIndex = index;
    return sprite;
}

game::sp2dSprite* SpriteSceneTest::NewSprite(game::sp2dSpriteCollectionData* collection, int32_t index,
                                             const char* name)
{
    game::sp2dSprite* sprite = AddSleepingSprite(collection, index, name);
    sprite->Awake();
    return sprite;
}

::GameObject* SpriteSceneTest::NativeObjectOf(TavixEngine::Component* component)
{
    // Follows the script component's pointer to its native counterpart without a check, so the
    // component must still be alive.
    return static_cast<::Component*>(component->m_CachedPtr)->GetGameObjectPtr();
}

Component* SpriteSceneTest::NativeComponent(::GameObject* object, int32_t classID)
{
    return object->FindComponentDerivedFrom(classID);
}

std::string SpriteSceneTest::RaisedKind(const std::function<void()>& call)
{
    // Script exceptions alone are caught. Any other C++ exception passes through to the test and
    // is not reported as a kind.
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        if (ravlex::IsInstance(raised.Get(), ravlex::ClassOf<ravlex::IndexOutOfRangeException>()))
            return "index";
        if (ravlex::IsInstance(raised.Get(), ravlex::ClassOf<ravlex::NullReferenceException>()))
            return "null";
        if (ravlex::IsInstance(raised.Get(), ravlex::ClassOf<ravlex::DivideByZeroException>()))
            return "divide";
        if (ravlex::IsInstance(raised.Get(), ravlex::ClassOf<ravlex::KeyNotFoundException>()))
            return "key";
        if (ravlex::IsInstance(raised.Get(), ravlex::ClassOf<ravlex::OverflowException>()))
            return "overflow";
        // Kept apart from "none", so an unexpected kind of script exception cannot be mistaken for
        // a call that succeeded.
        return "other";
    }
    return "none";
}
