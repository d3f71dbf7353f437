// HaloManager: the scene's list of halos (light halos and halo components), drawn by the camera render loops when
// they reach render queue 3000.
#include "render/HaloManager.h"

#include <algorithm>

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

HaloManager::HaloManager(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

HaloManager::~HaloManager()
{
    LeaveCameraRegistry();
}

void HaloManager::LeaveCameraRegistry()
{
    if (!m_InCameraRegistry)
        return;
    m_InCameraRegistry = false;
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveCustomRenderer(this);
}

void HaloManager::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr || m_InCameraRegistry)
        return;
    registry->AddCustomRenderer(this, kRenderQueue);
    m_InCameraRegistry = true;
}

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

void HaloManager::DeleteHalo(int32_t id)
{
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(), [id](const HaloEntry& e) { return e.id == id; });
    if (found != m_Entries.end())
        m_Entries.erase(found);
}

void HaloManager::RenderCustom(int32_t)
{
}

HaloManager* GetHaloManagerPtr()
{
    Object* manager = GetManagerContext().GetManager(kHaloManagerSlot);
    return manager != nullptr && manager->GetClassID() == ClassIDs::HaloManager ? static_cast<HaloManager*>(manager)
                                                                                : nullptr;
}
