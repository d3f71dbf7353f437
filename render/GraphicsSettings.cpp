// GraphicsSettings: the global settings manager that lists the shaders always included with the game's data.
#include "render/GraphicsSettings.h"

#include "object/ClassRegistry.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kGraphicsSettingsStoredVersion = 2;
} // namespace

GraphicsSettings::GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGraphicsSettingsStoredVersion);
    TRANSFER(m_AlwaysIncludedShaders);
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

void GraphicsSettings::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GraphicsSettings, sizeof(GraphicsSettings),
                                     &ProduceObject<GraphicsSettings>);
}

void GraphicsSettings::InitializeClass()
{
    CreateCameraRegistry();
    InstallCameraHooks(GetCameraRegistry());
}

// A start-up that stopped before the classes' initialisation made no registry.
void GraphicsSettings::CleanupClass()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return;
    RemoveCameraHooks(*registry);
    DestroyCameraRegistry();
}
