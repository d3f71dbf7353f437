// FlareManager: the process-wide list of lens flare sources (lens flare components and lights with a flare) and,
// per camera with a flare layer, one visibility per source that fades with what the camera sees of it.
#include "render/FlareManager.h"

#include <algorithm>
#include <cmath>

#include "core/IRaycast.h"
#include "core/Matrix4x4.h"
#include "core/ModuleInterfaces.h"
#include "core/Ray.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Flare.h"
#include "render/InternalMaterial.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "textures/Texture.h"

namespace
{
// A directional source has no distance, so its occlusion ray needs a fixed length; a collider
// further than this from the camera does not hide it.
constexpr float kDirectionalRayLength = 10000.0f;
constexpr const char* kFlareShaderName = "Hidden/Internal-Flare";
constexpr const char* kFlareShaderFile = "Internal-Flare.shader";
// Kept between calls of GetFlareMaterial and passed to GetInternalMaterial each time. It is an
// instance ID rather than a pointer, 0 until one is stored.
InstanceID gFlareMaterial = 0;

FastPropertyName FlareTextureProperty()
{
    static const FastPropertyName name("_FlareTexture");
    return name;
}
} // namespace

// Equal values come back unchanged, and the clamps stop an overshoot at 1 or 0. With step 0.3, a
// visibility of 0.4 rises to 0.7 towards 1, but falls only to 0.25 towards 0.
float StepFlareVisibility(float visibility, float target, float step)
{
    if (target > visibility)
        return std::min(visibility + step, 1.0f);
    if (target < visibility)
        return std::max(visibility - step * 0.5f, 0.0f);
    return visibility;
}

bool IsFlareOnScreen(const Vector3f& p)
{
    return p.x > 0.0f && p.x < 1.0f && p.y > 0.0f && p.y < 1.0f;
}

// Images are numbered from 0 with the larger cells first, then two to a row. The inset keeps
// texture filtering from reaching into the neighbouring cell.
FlareAtlasCell GetFlareAtlasCell(int32_t layout, uint32_t m, float hu, float hv)
{
    if (layout == 0)
    {
        if (m == 0)
            return {hu, 1.0f - hu, hv, 0.5f - hv};
        // Images from 1 on fill the half v 0.5 to 1 in two columns. Image 4 gives col 1 and row 1,
        // so before the inset u runs from 0.5 to 1 and v from 0.75 to 1.
        const float col = static_cast<float>((m - 1) & 1u);
        const float row = static_cast<float>((m - 1) >> 1);
        return {0.5f * col + hu, 0.5f * (col + 1.0f) - hu, 0.5f + 0.25f * row + hv, 0.5f + 0.25f * (row + 1.0f) - hv};
    }
    if (layout == 1)
    {
        if (m == 0)
            return {0.0f, 1.0f - hu, 0.0f, 0.5f - hv};
        if (m == 1)
            return {0.0f, 0.5f - hu, 0.5f, 0.75f - hv};
        if (m == 2)
            return {0.0f, 0.5f - hu, 0.75f, 1.0f - hv};
        // The small cells share the quarter beside images 1 and 2. Image 6 gives col 1 and row 1:
        // u from 0.75 to 1 and v from 0.625 to 0.75 before the inset.
        const float col = static_cast<float>((m - 3) & 1u);
        const float row = static_cast<float>((m - 3) >> 1);
        return {0.5f + 0.25f * col + hu, 0.5f + 0.25f * (col + 1.0f) - hu, 0.5f + 0.125f * row + hv,
                0.5f + 0.125f * (row + 1.0f) - hv};
    }
    // Layouts 2 and up: a square grid of (layout - 1) cells a side. Negative layouts are not stored by anything;
    // they fall back to the one-cell grid rather than divide by zero.
    const uint32_t g = layout >= 2 ? static_cast<uint32_t>(layout - 1) : 1u;
    // Layout 4 makes g 3, so image 5 lands in col 2, row 1: u from 2/3 to 1 and v from 1/3 to 2/3
    // before the inset.
    const float gf = static_cast<float>(g);
    const float col = static_cast<float>(m % g);
    const float row = static_cast<float>(m / g);
    return {col / gf + hu, (col + 1.0f) / gf - hu, row / gf + hv, (row + 1.0f) / gf - hv};
}

// The returned handle is the index into m_Entries and into each camera's visibilities, so these
// vectors must keep equal lengths.
int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].used)
        {
            // Only the flag changes here: the other fields keep the previous holder's values until
            // UpdateFlare is called.
            m_Entries[i].used = true;
            // Without this reset the new source would start at the fade the freed one had reached.
            for (auto& [camera, visibilities] : m_Visibilities)
                visibilities[i] = 0.0f;
            return static_cast<int32_t>(i);
        }
    FlareEntry entry;
    entry.used = true;
    m_Entries.push_back(entry);
    for (auto& [camera, visibilities] : m_Visibilities)
        visibilities.push_back(0.0f);
    return static_cast<int32_t>(m_Entries.size() - 1);
}

void FlareManager::UpdateFlare(int32_t handle, InstanceID flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    // Covers the -1 of a component that holds no entry. Visibilities are not touched below, so a
    // source that moves or changes colour keeps its fade.
    if (handle < 0 || static_cast<size_t>(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[static_cast<size_t>(handle)];
    entry.flare = flare;
    entry.position = position;
    entry.directional = directional;
    entry.color = color;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int32_t handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Entries.size())
        return;
    // The entry is flagged, not erased, because erasing would shift the handles of the sources
    // after it.
    m_Entries[static_cast<size_t>(handle)].used = false;
}

void FlareManager::AddCamera(InstanceID camera)
{
    // Free entries get a value too, which keeps the indices parallel. Adding a camera that is
    // already present sets its fades back to 0.
    m_Visibilities[camera].assign(m_Entries.size(), 0.0f);
}

void FlareManager::RemoveCamera(InstanceID camera)
{
    m_Visibilities.erase(camera);
}

const std::vector<float>* FlareManager::GetVisibilities(InstanceID camera) const
{
    // A lookup with find does not create an entry, as operator[] would. The returned pointer stays
    // good while other cameras come and go, but not after RemoveCamera for this one.
    auto found = m_Visibilities.find(camera);
    return found != m_Visibilities.end() ? &found->second : nullptr;
}

void FlareManager::UpdateVisibilities(Camera& camera, float deltaTime)
{
    auto found = m_Visibilities.find(camera.GetInstanceID());
    if (found == m_Visibilities.end())
        return;
    std::vector<float>& visibilities = found->second;
    const float far = camera.GetFar();
    const Vector3f origin = camera.GetPosition();
    IRaycast* raycast = GetRaycastInterface();
    for (size_t i = 0; i < m_Entries.size() && i < visibilities.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        // A source whose own layer is ignored is passed over and its visibility is not stepped. A
        // new entry's default masks also give 0 here, so it waits for its first UpdateFlare.
        if (!entry.used || (entry.layerMask & ~entry.ignoreLayers) == 0)
            continue;
        // With fadeSpeed 3 and a frame of 0.02 s the step is 0.06, so a full fade in takes about a
        // third of a second and a fade out twice that.
        const float step = entry.fadeSpeed * deltaTime;
        float target = 0.0f;
        const Vector3f p = camera.WorldToViewportPoint(entry.directional ? origin + entry.position : entry.position);
        // The far clip test is for positioned sources only; a directional one is judged just by
        // where its direction falls in the viewport.
        if ((entry.directional || p.z < far) && IsFlareOnScreen(p))
        {
            target = 1.0f;
            // With no raycast installed, an on-screen source counts as unoccluded.
            if (raycast != nullptr)
            {
                Vector3f direction;
                float length;
                if (entry.directional)
                {
                    // The entry stores the direction the light travels, so the ray towards the
                    // source runs the opposite way.
                    direction = -entry.position;
                    length = kDirectionalRayLength;
                }
                else
                {
                    direction = entry.position - origin;
                    // The ray ends at the source, so objects behind it do not hide it.
                    length = Magnitude(direction);
                }
                const float norm = Magnitude(direction);
                IRaycast::Hit hit;
                // A camera exactly at the source gives a zero norm; the test avoids dividing by it
                // and leaves the target at 1. The inverted mask lets the ray hit only layers that
                // are not ignored.
                if (norm > 0.0f && raycast->Raycast(Ray(origin, direction / norm), ~entry.ignoreLayers, hit, length))
                    target = 0.0f;
            }
        }
        visibilities[i] = StepFlareVisibility(visibilities[i], target, step);
    }
}

// When the material, shader, device or current camera is absent, this returns before any fading,
// so visibilities stay as they were.
void FlareManager::RenderFlares(float deltaTime)
{
    Material* material = GetFlareMaterial();
    if (material == nullptr || material->GetShader() == nullptr || !IsGfxDevicePresent())
        return;
    const CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
        RenderFlares(*camera, *material, deltaTime);
}

void FlareManager::RenderFlares(Camera& camera, Material& material, float deltaTime)
{
    const float nearClip = camera.GetNear();
    // Fading comes first so that the drawing below uses this frame's values.
    UpdateVisibilities(camera, deltaTime);
    GfxDevice& device = GetMainGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // Positions are brought into view space on the CPU below, so a camera view matrix left on the
    // device would transform them twice.
    device.SetViewMatrix(identity);
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    const std::vector<float>* visibilities = GetVisibilities(camera.GetInstanceID());
    Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties();
    // 0 stands for no atlas bound yet, so the first flare drawn sets the pass.
    InstanceID boundTexture = 0;
    const VertexChannelBindings* channels = nullptr;
    for (size_t i = 0; visibilities != nullptr && i < m_Entries.size() && i < visibilities->size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        const float visibility = (*visibilities)[i];
        // Written as a negated comparison so that a NaN visibility is skipped too.
        if (!entry.used || !(visibility > 0.0f))
            continue;
        // Resolved from the instance ID on each draw, so no pointer to the asset is kept between
        // frames.
        Flare* flare = PPtr<Flare>(entry.flare);
        if (flare == nullptr)
            continue;
        // A directional source sits twice the near clip away along its direction.
        const Vector3f viewPosition = entry.directional
                                          ? worldToCamera.MultiplyVector3(entry.position) * (-2.0f * nearClip)
                                          : worldToCamera.MultiplyPoint3(entry.position);
        Texture* texture = flare->m_FlareTexture;
        if (texture == nullptr)
            continue;
        // Consecutive flares on one atlas share the binding and the pass.
        if (texture->GetInstanceID() != boundTexture)
        {
            boundTexture = texture->GetInstanceID();
            if (globals != nullptr)
                globals->SetTexture(FlareTextureProperty(), texture);
            // Atlases in the order A, A, B, A set the pass three times. If SetPass returns null,
            // the following flares on the same atlas are skipped without another try.
            channels = material.SetPass(0);
        }
        if (channels != nullptr)
            flare->Draw(viewPosition, entry, *channels, visibility * entry.brightness);
    }
    // Puts back the matrices saved on entry, so later drawing does not inherit the identity view.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

FlareManager& GetFlareManager()
{
    // Allocated once and never deleted, so the reference remains valid even for code that runs
    // during static destruction at exit.
    static FlareManager* manager = new FlareManager();
    return *manager;
}

Material* GetFlareMaterial()
{
    return GetInternalMaterial(gFlareMaterial, kFlareShaderName, kFlareShaderFile);
}
