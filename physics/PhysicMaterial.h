// PhysicMaterial: the asset that gives friction and bounce to the colliders naming it. Each finished material owns
// one kit material of the main scene; shapes refer to it by the kit's 16-bit index.
#pragma once

#include <cstdint>

#include "core/Vector3.h"
#include "object/NamedObject.h"
#include "serialize/SerializeObject.h"

namespace physkit
{
class Material;
struct MaterialDesc;
} // namespace physkit

class PhysicMaterial : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::PhysicMaterial;
    // Below this length the anisotropy direction switches anisotropic friction off.
    static constexpr float kMinAnisotropyLength = 0.1f;

    PhysicMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::PhysicMaterial; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void InitializeClass();

    // Creates or updates the kit material from the fields; every shape naming its index follows at once.
    void FinishLoading();
    // This material's kit description into the scene's material 0.
    void CopyToDefaultMaterial();
    // Releases the kit material from the main scene; the index stays as it was.
    void ReleaseKitMaterial();
    // Before the main scene is rebuilt: the kit description is saved and the kit material released.
    bool SaveAndForgetKitMaterial(physkit::MaterialDesc& outDesc);
    // In the rebuilt scene: made again from the saved description, or "Invalid physics material " and index 0.
    void RecreateKitMaterial(const physkit::MaterialDesc& desc);

    physkit::Material* GetKitMaterial() const { return kitMaterial; }
    int32_t GetKitIndex() const { return kitIndex; }

    float dynamicFriction = 0.4f;
    float staticFriction = 0.4f;
    float bounciness = 0.0f;                          // restitution, clamped to [0, 1] for the kit
    int32_t frictionCombine = 0;                      // 0 average, 1 minimum, 2 multiply, 3 maximum
    int32_t bounceCombine = 0;
    Vector3f frictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    float dynamicFriction2 = 0.0f;
    float staticFriction2 = 0.0f;

private:
    void ApplyAnisotropy();

    physkit::Material* kitMaterial = nullptr;  // owned; none until the first finish loading
    int32_t kitIndex = -1;                     // -1 until the kit material exists
};
