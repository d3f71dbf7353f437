// Material: friction and restitution of the shapes that name its index; index 0 is the scene's default material.
//
// How the kit combines two materials, per pair of touching shapes and afresh every step (so a loaded description
// acts at once on every shape that names the material):
// - each pair takes the larger of the two combine modes (0 average < 1 minimum < 2 multiply < 3 maximum) and
//   combines the two values with it, separately for friction and restitution;
// - friction: while a contact point's tangential speed is below kStaticFrictionSpeed the combined static friction
//   holds it, otherwise the combined dynamic friction acts;
// - flag kMaterialDisableFriction on either material gives the pair no friction;
// - anisotropy (flag kMaterialAnisotropic on the first material of the pair that has it): the first friction
//   direction of each point is the material's direction, taken into the world by its shape's pose and laid into the
//   contact plane. Bullet's solver applies one coefficient to both friction directions, so the second-direction
//   frictions are kept, loaded and saved but do not act.
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstdint>

namespace physkit
{
class Scene;

constexpr uint16_t kInvalidMaterialIndex = 0xFFFF;
constexpr float kStaticFrictionSpeed = 0.01f;  // m/s

enum MaterialFlag : uint32_t
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 16,
};

enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

struct MaterialDesc
{
    float dynamicFriction = 0.0f;  // >= 0
    float staticFriction = 0.0f;   // >= 0
    float restitution = 0.0f;      // 0..1
    float dynamicFrictionV = 0.0f; // along the anisotropy direction, >= 0
    float staticFrictionV = 0.0f;
    Vec3 dirOfAnisotropy = {1.0f, 0.0f, 0.0f};  // unit length when kMaterialAnisotropic is set
    uint32_t flags = 0;
    int32_t frictionCombineMode = kCombineAverage;     // 0..3
    int32_t restitutionCombineMode = kCombineAverage;  // 0..3

    // On refusal outField (when given) names the description field.
    bool IsValid(const char** outField = nullptr) const;
};

class Material
{
public:
    uint16_t getMaterialIndex() const { return m_Index; }
    Scene& getScene() const { return *m_Scene; }
    // Refuses an invalid description through the error stream and keeps the old values.
    bool loadFromDesc(const MaterialDesc& desc);
    void saveToDesc(MaterialDesc& desc) const { desc = m_Desc; }
    const MaterialDesc& desc() const { return m_Desc; }

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Scene;
    Material(Scene& scene, uint16_t index, const MaterialDesc& desc) : m_Scene(&scene), m_Index(index), m_Desc(desc) {}

    Scene* m_Scene;
    uint16_t m_Index;
    MaterialDesc m_Desc;
};
} // namespace physkit
