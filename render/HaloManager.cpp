// HaloManager: the scene's list of halos (light halos and halo components), drawn by the camera render loops when
// they reach render queue 3000.
#include "render/HaloManager.h"

#include <algorithm>

#include "core/DynamicVBO.h"
#include "core/Matrix4x4.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/InternalMaterial.h"
#include "render/RenderLoop.h"
#include "shaders/Material.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

HaloManager::HaloManager(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

// The camera registry holds a raw pointer to this object, so it has to be withdrawn before the
// memory goes.
HaloManager::~HaloManager()
{
    LeaveCameraRegistry();
}

void HaloManager::LeaveCameraRegistry()
{
    if (!m_InCameraRegistry)
        return;
    // Lowered before the registry is looked up, so the flag is right even when the registry has
    // already been destroyed, and a repeated call does nothing.
    m_InCameraRegistry = false;
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveCustomRenderer(this);
}

void HaloManager::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    CameraRegistry* registry = GetCameraRegistryPtr();
    // The flag keeps a repeated load from adding the same renderer twice.
    if (registry == nullptr || m_InCameraRegistry)
        return;
    registry->AddCustomRenderer(this, kRenderQueue);
    m_InCameraRegistry = true;
}

// The entries are not stored. Halo components add theirs again through AddToManager.
template <class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

void HaloManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::HaloManager, sizeof(HaloManager), &ProduceObject<HaloManager>);
}

// IDs start at 1, which leaves 0 free to mean "not registered" in Halo. An ID can come back: with
// 1, 2, 3 in the list, deleting 3 makes the next one 3 again, while deleting 2 makes it 4. The
// placeholder values below last until the first UpdateHalo.
int32_t HaloManager::AddHalo()
{
    // Entries keep their order, so the last one holds the highest ID.
    const int32_t id = m_Entries.empty() ? 1 : m_Entries.back().id + 1;
    HaloEntry entry;
    entry.position = Vector3f(0.0f, 0.0f, 0.0f);
    entry.color = PackedColorRGBA(0, 0, 0, 255);
    entry.size = 1.0f;
    entry.id = id;
    entry.layerMask = 1;
    m_Entries.push_back(entry);
    return id;
}

// An unknown ID changes nothing.
void HaloManager::UpdateHalo(int32_t id, PackedColorRGBA color, uint32_t layerMask, const Vector3f& position,
                             float size)
{
    for (HaloEntry& entry : m_Entries)
        if (entry.id == id)
        {
            entry.position = position;
            entry.color = color;
            entry.size = size;
            entry.layerMask = layerMask;
            return;
        }
}

// Uses erase rather than swapping with the last entry, because AddHalo relies on the list staying
// in ID order. An unknown ID is ignored.
void HaloManager::DeleteHalo(int32_t id)
{
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(), [id](const HaloEntry& e) { return e.id == id; });
    if (found != m_Entries.end())
        m_Entries.erase(found);
}

namespace
{
constexpr const char* kHaloShaderName = "Hidden/Internal-Halo";
constexpr const char* kHaloShaderFile = "Internal-Halo.shader";
// RenderHalos casts the chunk's memory to HaloVertex, so this mask and that struct must describe
// the same layout: position, colour, one texture coordinate pair.
constexpr uint32_t kHaloChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
InstanceID gHaloMaterial = 0;
} // namespace

Material* GetHaloMaterial()
{
    return GetInternalMaterial(gHaloMaterial, kHaloShaderName, kHaloShaderFile);
}

// Fades a halo as the camera comes near; z is the camera-space depth, negative in front. The
// colour is whole from two radii away and reaches zero at one. At z = -1.5r, k is 128 and scale
// 129, so a channel of 255 becomes 128. For r = 0, BuildHaloStrip lets through only z <= 0, which
// returns here before the division.
PackedColorRGBA FadeHaloColor(PackedColorRGBA color, float z, float r)
{
    if (z <= -2.0f * r)
        return color;
    const int32_t k = static_cast<int32_t>(-255.0f * z / r - 255.0f + 0.5f);
    // The added 1 makes the range 1 to 256, so that k = 255 multiplies by 256 and the shift by 8
    // gives the channel back unchanged.
    const uint32_t scale = static_cast<uint32_t>(std::clamp(k, 0, 255) + 1);
    // Two multiplies on the packed word: red and blue together, then green and alpha.
    const uint32_t word = color.GetWord();
    // Each channel has eight empty bits above it, and 255 * 256 still fits in 16 bits, so one
    // product can't spill into the next.
    const uint32_t rb = (((word & 0x00FF00FFu) * scale) >> 8) & 0x00FF00FFu;
    const uint32_t ga = ((((word >> 8) & 0x00FF00FFu) * scale) >> 8) & 0x00FF00FFu;
    return PackedColorRGBA::FromWord(rb | (ga << 8));
}

// Writes 1 + 18 + 2 = 21 vertices: a fan of eight triangles around the centre, laid out as a
// strip. Returning to the centre after each rim point makes every other triangle degenerate.
void WriteHaloVertices(HaloVertex* out, const Vector3f& p, float r, PackedColorRGBA color)
{
    // The centre is raised towards the camera by a third of the radius, making a shallow cone.
    // BuildHaloStrip's depth test keeps it in front of the camera.
    const HaloVertex c{Vector3f(p.x, p.y, p.z + 0.333f * r), color, 0.5f, 0.5f};
    const HaloVertex rim[8] = {
        {Vector3f(p.x - r, p.y, p.z), color, 0.0f, 0.5f},     {Vector3f(p.x - r, p.y - r, p.z), color, 0.0f, 0.0f},
        {Vector3f(p.x, p.y - r, p.z), color, 0.5f, 0.0f},     {Vector3f(p.x + r, p.y - r, p.z), color, 1.0f, 0.0f},
        {Vector3f(p.x + r, p.y, p.z), color, 1.0f, 0.5f},     {Vector3f(p.x + r, p.y + r, p.z), color, 1.0f, 1.0f},
        {Vector3f(p.x, p.y + r, p.z), color, 0.5f, 1.0f},     {Vector3f(p.x - r, p.y + r, p.z), color, 0.0f, 1.0f}};
    // C C L C BL C B C BR C R C TR C T C TL C L C C
    int32_t i = 0;
    out[i++] = c;
    // The ninth step wraps to rim[0] and closes the ring.
    for (int32_t k = 0; k < 9; ++k)
    {
        out[i++] = c;
        out[i++] = rim[k % 8];
    }
    // The repeated centres here and at the start of the next halo make the joining triangles
    // degenerate, so nothing is drawn between two halos.
    out[i++] = c;
    out[i++] = c;
}

// An upper limit taken before culling; it must use the same clamp as BuildHaloStrip, which writes
// into a chunk of this size.
uint32_t HaloStripCapacity(const std::vector<HaloEntry>& entries)
{
    const size_t n = std::min<size_t>(entries.size(), HaloManager::kMaxHalos);
    return static_cast<uint32_t>(HaloManager::kVerticesPerHalo * n);
}

int32_t BuildHaloStrip(const std::vector<HaloEntry>& entries, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                       HaloVertex* out)
{
    // The limit counts list entries, not visible halos, so entries past kMaxHalos are not drawn
    // even when earlier ones are culled.
    const size_t n = std::min<size_t>(entries.size(), HaloManager::kMaxHalos);
    int32_t written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const HaloEntry& entry = entries[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(entry.position);
        const float r = entry.size;
        // Skips halos nearer than one radius or behind the camera. Written as a negated test so
        // that a NaN depth is skipped too.
        if (!(p.z <= -r) || (entry.layerMask & cullingMask) == 0)
            continue;
        // Indexed by the halos written, not by i, so culled entries leave no gaps in the strip.
        WriteHaloVertices(out + HaloManager::kVerticesPerHalo * written, p, r, FadeHaloColor(entry.color, p.z, r));
        ++written;
    }
    return written;
}

void HaloManager::RenderCustom(int32_t)
{
    const CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    RenderHalos(camera->GetRenderLoop().GetCullResults());
}

void HaloManager::RenderHalos(const CullResults* cull)
{
    // Cameras rendering with a replacement shader show no halos. A null cull result is accepted
    // and counts as no replacement.
    if (m_Entries.empty() || (cull != nullptr && cull->replacementShader != nullptr) || !IsGfxDevicePresent())
        return;
    Material* material = GetHaloMaterial();
    if (material == nullptr)
        return;
    const CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    GfxDevice& device = GetMainGfxDevice();
    DynamicVBO* dynamic = device.GetDynamicVBO();
    if (dynamic == nullptr)
        return;
    const uint32_t capacity = HaloStripCapacity(m_Entries);
    void* memory = nullptr;
    if (!dynamic->GetChunk(kHaloChannels, capacity, 0, kDynamicTriangleStrip, &memory, nullptr) || memory == nullptr)
        return;
    const int32_t written =
        BuildHaloStrip(m_Entries, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(),
                       static_cast<HaloVertex*>(memory));
    // The chunk was reserved for all entries; the release passes the count really filled. With 3
    // of 10 halos visible, that is three halos' vertices.
    dynamic->ReleaseChunk(static_cast<uint32_t>(kVerticesPerHalo * written), 0);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in camera space, so the view transform must not be applied a second
    // time.
    device.SetViewMatrix(identity);
    // Without bindings the draw is skipped, but the matrices below are still put back for whatever
    // renders next.
    if (const VertexChannelBindings* bindings = material->SetPass(0))
        dynamic->DrawChunk(*bindings);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Checks the class ID before the downcast, so an empty slot or a manager of another class gives
// null, which callers have to handle.
HaloManager* GetHaloManagerPtr()
{
    Object* manager = GetManagerContext().GetManager(kHaloManagerSlot);
    return manager != nullptr && manager->GetClassID() == ClassIDs::HaloManager ? static_cast<HaloManager*>(manager)
                                                                                : nullptr;
}
