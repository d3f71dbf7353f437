// Skybox: the camera component that names its own sky material, and the drawing of a sky around a camera.
#pragma once

#include <cstdint>

#include "object/Behaviour.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

class Camera;
class Material;

class Skybox : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::Skybox;

    // Enabled, without a material.
    Skybox(MemoryLabel label, ObjectCreationMode mode);
    ~Skybox() override;
    int32_t GetClassID() const override { return ClassIDs::Skybox; }
    // A sky needs no per-frame calls.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // The material m_CustomSkybox resolves to, or none.
    Material* GetMaterial() const;

    PPtr<Material> m_CustomSkybox;
};

// The material the camera draws as its sky: its game object's enabled Skybox when that has a material, else the
// render settings' sky; may be none.
Material* GetCameraSkyboxMaterial(Camera& camera);
// Draws the camera's sky when its clear flags select the skybox; the camera sequence calls it after the opaque
// queues.
void RenderCameraSkybox(Camera& camera);
// Draws the material on a world-aligned cube around the camera, one face per pass for a six-pass shader, the whole
// cube per pass otherwise. The device's world, view and projection matrices are left as they were. A null material
// draws nothing.
void DrawSkybox(Material* material, Camera& camera);

// The cube's 24 vertices, face by face: x, y, z, u, v.
extern const float kSkyboxVertices[6][4][5];
