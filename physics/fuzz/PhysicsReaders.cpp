// Fuzz target: outside bytes read as the physics settings and as a rigid body, finished loading into a live scene
// and stepped once. The first byte splits the rest between the two objects; the body's bytes are also read as a
// physic material, as each primitive collider and as each joint, which join the body before the step, and as an
// interactive cloth with its renderer on an object of their own.
#include <cstdint>
#include <cstring>
#include <vector>

#include "object/GameObject.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CharacterController.h"
#include "physics/ClothRenderer.h"
#include "physics/InteractiveCloth.h"
#include "physics/SkinnedCloth.h"
#include "physics/Joint.h"
#include "physics/fuzz/PhysicsFuzzEngine.h"
#include "physics/PhysicMaterial.h"
#include "physics/SphereCollider.h"
#include "physics/WheelCollider.h"
#include "physics/PhysicsManager.h"
#include "physics/Rigidbody.h"

namespace
{
double gFuzzTime = 0.0;

template <class T>
T* Make(int32_t classID)
{
    return static_cast<T*>(Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PhysicsManager* manager = StartPhysicsFuzzEngine(&gFuzzTime);
    if (size < 1)
        return 0;
    const size_t split = 1 + (size - 1) * data[0] / 255;
    const std::vector<uint8_t> settingsBytes(data + 1, data + split);
    const std::vector<uint8_t> bodyBytes(data + split, data + size);

    // The settings read over the live manager, as mainData's are; its defaults first, so inputs stay independent.
    manager->Reset();
    ReadStoredForm(*manager, settingsBytes);
    manager->CheckConsistency();
    manager->OnAfterLoad(0);

    auto* gameObject = Make<GameObject>(ClassIDs::GameObject);
    auto* transform = Make<Transform>(ClassIDs::Transform);
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->Activate();
    transform->SetWorldPosition(Vector3f(0.0f, 1.0f, 0.0f));
    auto* body = Make<Rigidbody>(ClassIDs::Rigidbody);
    const InstanceID bodyID = body->GetInstanceID();
    ReadStoredForm(*body, bodyBytes);
    // The owner comes from the scene, not from the bytes.
    body->SetGameObjectInstanceIDInternal(0);
    body->CheckConsistency();
    gameObject->AddComponentInternal(body);

    auto* material = Make<PhysicMaterial>(ClassIDs::PhysicMaterial);
    const InstanceID materialID = material->GetInstanceID();
    ReadStoredForm(*material, bodyBytes);
    material->OnAfterLoad(0);
    std::vector<InstanceID> colliderIDs;
    for (int32_t classID : {ClassIDs::BoxCollider, ClassIDs::SphereCollider, ClassIDs::CapsuleCollider})
    {
        auto* collider = Make<Collider>(classID);
        ReadStoredForm(*collider, bodyBytes);
        // The owner and the material come from the scene, not from the bytes.
        collider->SetGameObjectInstanceIDInternal(0);
        collider->AssignMaterial(PPtr<PhysicMaterial>(material));
        colliderIDs.push_back(collider->GetInstanceID());
        gameObject->AddComponentInternal(collider);
    }

    std::vector<InstanceID> jointIDs;
    for (int32_t classID : {ClassIDs::HingeJoint, ClassIDs::FixedJoint, ClassIDs::SpringJoint, ClassIDs::CharacterJoint,
                            ClassIDs::ConfigurableJoint})
    {
        auto* joint = Make<Tavix::Joint>(classID);
        ReadStoredForm(*joint, bodyBytes);
        joint->SetGameObjectInstanceIDInternal(0);
        jointIDs.push_back(joint->GetInstanceID());
        gameObject->AddComponentInternal(joint);
        if (FindLoadedObject(jointIDs.back()) == joint)
            joint->CheckConsistency();
    }

    // A character controller read from the same bytes, on an object of its own, moved by a vector from them.
    auto* walkerObject = Make<GameObject>(ClassIDs::GameObject);
    auto* walkerTransform = Make<Transform>(ClassIDs::Transform);
    walkerTransform->Reset();
    walkerObject->AddComponentInternal(walkerTransform);
    walkerObject->Activate();
    auto* walker = Make<CharacterController>(ClassIDs::CharacterController);
    const InstanceID walkerID = walker->GetInstanceID();
    ReadStoredForm(*walker, bodyBytes);
    walker->SetGameObjectInstanceIDInternal(0);
    walkerObject->AddComponentInternal(walker);
    if (FindLoadedObject(walkerID) == walker)
    {
        Vector3f motion(0.0f, -1.0f, 0.0f);
        if (settingsBytes.size() >= sizeof(motion))
            std::memcpy(&motion, settingsBytes.data(), sizeof(motion));
        walker->Move(motion);
        walker->Move(Vector3f(1e6f, -1e6f, 0.0f));
    }

    // A wheel read from the same bytes on the body's object: the step runs its suspension and tyres.
    auto* wheel = Make<WheelCollider>(ClassIDs::WheelCollider);
    const InstanceID wheelID = wheel->GetInstanceID();
    ReadStoredForm(*wheel, bodyBytes);
    wheel->SetGameObjectInstanceIDInternal(0);
    gameObject->AddComponentInternal(wheel);

    // An interactive cloth and its renderer read from the same bytes; the attachments name whatever they name.
    auto* clothObject = Make<GameObject>(ClassIDs::GameObject);
    auto* clothTransform = Make<Transform>(ClassIDs::Transform);
    clothTransform->Reset();
    clothObject->AddComponentInternal(clothTransform);
    clothObject->Activate();
    auto* cloth = Make<Tavix::InteractiveCloth>(ClassIDs::InteractiveCloth);
    const InstanceID clothID = cloth->GetInstanceID();
    ReadStoredForm(*cloth, bodyBytes);
    cloth->SetGameObjectInstanceIDInternal(0);
    clothObject->AddComponentInternal(cloth);
    auto* clothRenderer = Make<ClothRenderer>(ClassIDs::ClothRenderer);
    const InstanceID clothRendererID = clothRenderer->GetInstanceID();
    ReadStoredForm(*clothRenderer, bodyBytes);
    clothRenderer->SetGameObjectInstanceIDInternal(0);
    clothObject->AddComponentInternal(clothRenderer);
    // A skinned cloth read from the same bytes: its coefficient array takes whatever count the bytes give, and
    // without a skinned mesh renderer it builds nothing.
    auto* skinnedCloth = Make<Tavix::SkinnedCloth>(ClassIDs::SkinnedCloth);
    const InstanceID skinnedClothID = skinnedCloth->GetInstanceID();
    ReadStoredForm(*skinnedCloth, bodyBytes);
    skinnedCloth->SetGameObjectInstanceIDInternal(0);
    clothObject->AddComponentInternal(skinnedCloth);
    skinnedCloth->ApplyCoefficients();

    manager->RestoreBodyPoses();
    manager->FixedUpdate();
    gFuzzTime += 0.02;
    manager->Interpolate();
    manager->SimulateZeroTime();
    skinnedCloth = static_cast<Tavix::SkinnedCloth*>(FindLoadedObject(skinnedClothID));
    if (skinnedCloth != nullptr)
        skinnedCloth->LateUpdate();
    manager->StepCloth();

    for (InstanceID id : jointIDs)
        if (Object* stillThere = FindLoadedObject(id))
            DeleteObjectNow(stillThere);
    for (InstanceID id : colliderIDs)
        if (Object* stillThere = FindLoadedObject(id))
            DeleteObjectNow(stillThere);
    if (Object* stillThere = FindLoadedObject(walkerID))
        DeleteObjectNow(stillThere);
    if (Object* stillThere = FindLoadedObject(wheelID))
        DeleteObjectNow(stillThere);
    if (Object* stillThere = FindLoadedObject(bodyID))
        DeleteObjectNow(stillThere);
    if (Object* stillThere = FindLoadedObject(materialID))
        DeleteObjectNow(stillThere);
    for (InstanceID id : {skinnedClothID, clothRendererID, clothID})
        if (Object* stillThere = FindLoadedObject(id))
            DeleteObjectNow(stillThere);
    DeleteObjectNow(clothTransform);
    DeleteObjectNow(clothObject);
    DeleteObjectNow(transform);
    DeleteObjectNow(gameObject);
    DeleteObjectNow(walkerTransform);
    DeleteObjectNow(walkerObject);
    return 0;
}
