// SettingsStandIns: plain global managers standing in for the settings classes of the asset layer, so start-up
// and the player state can be tested against their manager slots.
#pragma once

#include "object/ClassRegistry.h"
#include "object/GameManager.h"
#include "object/Object.h"

template <int32_t ID>
class SettingsStandIn : public GlobalGameManager
{
public:
    SettingsStandIn(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int32_t GetClassID() const override { return ID; }
    static void RegisterClass()
    {
        ClassRegistry::AddClassFromTable(ID, sizeof(SettingsStandIn), &ProduceObject<SettingsStandIn>);
    }
};

// Before RegisterAllClassCallbacks: player, build, graphics and quality settings.
inline void HandOverSettingsStandIns()
{
    SetCoreClassCallbacks(ClassIDs::PlayerSettings, {&SettingsStandIn<ClassIDs::PlayerSettings>::RegisterClass});
    SetCoreClassCallbacks(ClassIDs::BuildSettings, {&SettingsStandIn<ClassIDs::BuildSettings>::RegisterClass});
    SetCoreClassCallbacks(ClassIDs::GraphicsSettings, {&SettingsStandIn<ClassIDs::GraphicsSettings>::RegisterClass});
    SetCoreClassCallbacks(ClassIDs::QualitySettings, {&SettingsStandIn<ClassIDs::QualitySettings>::RegisterClass});
}
