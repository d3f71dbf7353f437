// PhysicMaterial: the stored friction and bounce, the kit material made from them, and the default-material copy.
#include "physics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Log.h"
#include "kits/physics/Material.h"
#include "kits/physics/Scene.h"
#include "object/ClassRegistry.h"
#include "physics/PhysicsManager.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

// Keeps the stored fields and the kit material made from them in step. Loading ends in
// FinishLoading, which creates or updates the kit material, sets its anisotropy in a second pass
// and, for the manager's default material, copies the result into the scene's material 0. A
// changed field reaches the kit when FinishLoading runs, not by itself. Around a rebuild of the
// main scene, SaveAndForgetKitMaterial must run before the old scene is released and
// RecreateKitMaterial once the new one exists.
PhysicMaterial::PhysicMaterial(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseKitMaterial();
}

template <class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction", kMetaPlainField);
    transfer.Transfer(staticFriction, "staticFriction", kMetaPlainField);
    transfer.Transfer(bounciness, "bounciness", kMetaPlainField);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2", kMetaMathValueType);
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

void PhysicMaterial::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    FinishLoading();
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    // Only the fields are set here; the kit material follows at the next FinishLoading.
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0.0f;
    frictionCombine = 0;
    bounceCombine = 0;
    frictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    dynamicFriction2 = 0.0f;
    staticFriction2 = 0.0f;
}

void PhysicMaterial::FinishLoading()
{
    physkit::MaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    // Written so that a NaN bounce ends at 0 too.
    desc.restitution = bounciness > 0.0f ? std::min(bounciness, 1.0f) : 0.0f;
    desc.dynamicFrictionV = dynamicFriction2;
    desc.staticFrictionV = staticFriction2;
    // A unit direction with anisotropy off for the moment; ApplyAnisotropy below writes the
    // direction and the flag that the fields ask for.
    desc.dirOfAnisotropy = {1.0f, 0.0f, 0.0f};
    desc.flags = 0;
    desc.frictionCombineMode = frictionCombine;
    desc.restitutionCombineMode = bounceCombine;
    if (kitMaterial != nullptr)
    {
        // A refused description is reported by the kit, and the material keeps its values.
        kitMaterial->loadFromDesc(desc);
    }
    else if (physkit::Scene* scene = GetPhysicsScene())
    {
        kitMaterial = scene->createMaterial(desc);
        if (kitMaterial != nullptr)
            kitIndex = kitMaterial->getMaterialIndex();
    }
    // No scene, or a refused description: the fields stay as they are, and a later call tries the
    // creation again.
    if (kitMaterial == nullptr)
        return;
    ApplyAnisotropy();
    const PhysicsManager* manager = GetPhysicsManager();
    // Material 0 holds a copy of the values, so each change of the default material has to be
    // copied again.
    if (manager != nullptr && manager->GetDefaultMaterialID() == GetInstanceID())
        CopyToDefaultMaterial();
}

void PhysicMaterial::ApplyAnisotropy()
{
    physkit::MaterialDesc desc;
    // Starts from what the kit holds, so everything except direction and flag is written back
    // unchanged.
    kitMaterial->saveToDesc(desc);
    const Vector3f& d = frictionDirection2;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // (0.05, 0, 0) has length 0.05 and switches anisotropy off; (0, 3, 4) has length 5 and becomes
    // (0, 0.6, 0.8). A NaN length is not below the limit, so the finite test catches it, along
    // with an infinite one.
    if (length < kMinAnisotropyLength || !std::isfinite(length))
    {
        desc.dirOfAnisotropy = {0.0f, 0.0f, 0.0f};
        desc.flags &= ~uint32_t(physkit::kMaterialAnisotropic);
    }
    else
    {
        desc.dirOfAnisotropy = {d.x / length, d.y / length, d.z / length};
        desc.flags |= physkit::kMaterialAnisotropic;
    }
    kitMaterial->loadFromDesc(desc);
}

void PhysicMaterial::CopyToDefaultMaterial()
{
    physkit::Scene* scene = GetPhysicsScene();
    physkit::Material* target = scene != nullptr ? scene->getMaterialFromIndex(0) : nullptr;
    if (kitMaterial == nullptr || target == nullptr)
        return;
    physkit::MaterialDesc desc;
    desc.dirOfAnisotropy = {1.0f, 0.0f, 0.0f};
    kitMaterial->saveToDesc(desc);
    target->loadFromDesc(desc);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (kitMaterial == nullptr)
        return;
    // The scene is reached through the kit material, so this needs a living SDK. Without one the
    // pointer is just dropped.
    if (GetPhysicsSDK() != nullptr)
        kitMaterial->getScene().releaseMaterial(*kitMaterial);
    kitMaterial = nullptr;
}

bool PhysicMaterial::SaveAndForgetKitMaterial(physkit::MaterialDesc& outDesc)
{
    // False leaves outDesc untouched and tells the caller there is nothing to recreate.
    if (kitMaterial == nullptr)
        return false;
    kitMaterial->saveToDesc(outDesc);
    ReleaseKitMaterial();
    return true;
}

void PhysicMaterial::RecreateKitMaterial(const physkit::MaterialDesc& desc)
{
    physkit::Scene* scene = GetPhysicsScene();
    kitMaterial = scene != nullptr ? scene->createMaterial(desc) : nullptr;
    if (kitMaterial != nullptr)
    {
        // Read again, since the index belongs to the scene that made the material.
        kitIndex = kitMaterial->getMaterialIndex();
    }
    else
    {
        const std::string text = std::string("Invalid physics material ") + GetName();
        ErrorStringObject(text.c_str(), GetInstanceID());
        kitIndex = 0;
    }
    // Runs the whole finish again, so the fields are applied over the saved description and a
    // default material is copied to material 0. If the creation above failed, FinishLoading makes
    // one more attempt from the fields.
    OnAfterLoad(0);
}

void PhysicMaterial::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::PhysicMaterial, sizeof(PhysicMaterial), &ProduceObject<PhysicMaterial>);
}

void PhysicMaterial::InitializeClass()
{
    // Lets data that carries the name "bouncyness" load into the field that Transfer calls
    // "bounciness".
    RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness");
}
