// SettingsStandIns: the settings managers' classes for player tests: the asset layer's own, and a plain global
// manager standing in for the graphics settings, whose class lives in the render layer above the player.
#pragma once

#include "object/ClassRegistry.h"
#include "object/GameManager.h"
#include "object/Object.h"
#include "serialize/SerializeClasses.h"

class GraphicsSettingsStandIn : public GlobalGameManager
{
public:
    GraphicsSettingsStandIn(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::GraphicsSettings; }
    static void RegisterClass()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::GraphicsSettings, sizeof(GraphicsSettingsStandIn),
                                         &ProduceObject<GraphicsSettingsStandIn>);
    }
};

// Before RegisterAllClassCallbacks: player, build, quality and graphics settings.
inline void HandOverSettingsStandIns()
{
    HandOverSerializeClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::GraphicsSettings, {&GraphicsSettingsStandIn::RegisterClass});
}
