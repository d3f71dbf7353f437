// Projector: casts its material onto the camera-visible renderers inside its frustum, drawn from the camera
// registry's custom renderers at a queue taken from its material.
#pragma once

#include <cstdint>

#include "core/Matrix4x4.h"
#include "object/Behaviour.h"
#include "object/PPtr.h"
#include "render/BitField.h"
#include "render/CameraRegistry.h"
#include "serialize/SerializeObject.h"

class Material;
class Shader;
struct CullResults;

// The matrices one projector render publishes, and what it draws with.
struct ProjectorMatrices
{
    Matrix4x4f projector;   // world to projector texture coordinates ("_Projector")
    Matrix4x4f distance;    // x = local z / far ("_ProjectorDistance")
    Matrix4x4f clip;        // x = (local z - near) / (far - near) ("_ProjectorClip")
    Matrix4x4f worldToClip; // the frustum the renderers are tested against
    Material* material = nullptr;
    Shader* shader = nullptr;
    int32_t passCount = 0;
};

class Projector : public Behaviour, public CameraCustomRenderer
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::Projector;
    // Materials in the opaque geometry queue draw just after the opaque queues.
    static constexpr int32_t kAfterOpaqueQueue = 2501;

    // Enabled, in no list, no material.
    Projector(MemoryLabel label, ObjectCreationMode mode);
    ~Projector() override;
    int32_t GetClassID() const override { return ClassIDs::Projector; }
    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderCustom(int32_t renderQueue) override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // Registers the renames of older stored names.
    static void InitializeClass();

    Matrix4x4f GetProjectionMatrix() const;
    // False when the projector has no transform to project from.
    bool SetupProjectorMatrices(Material& material, ProjectorMatrices& out);
    void Render(const CullResults* cull);
    // The queue it joins the custom renderers under.
    int32_t GetRegistrationQueue() const;

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    PPtr<Material> m_Material;
    BitField m_IgnoreLayers;

private:
    void LeaveCameraRegistry();
};
