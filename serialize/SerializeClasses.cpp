// SerializeClasses: hands the class callbacks of the settings managers kept in serialize/ to the class registry.
#include "serialize/SerializeClasses.h"

#include "object/ClassRegistry.h"
#include "serialize/BuildSettings.h"
#include "serialize/PlayerSettings.h"
#include "serialize/QualitySettings.h"
#include "serialize/ResourceManager.h"

// Gives the class registry the callbacks of four settings managers, each under its class ID.
// PlayerSettings supplies a registration function and two initialisers; the other three supply
// registration alone and leave the remaining slots null. This function passes their addresses and
// calls none of them itself.
void HandOverSerializeClassCallbacks()
{
    SetCoreClassCallbacks(ClassIDs::PlayerSettings,
                          {&PlayerSettings::RegisterClass, &PlayerSettings::InitializeClass,
                           &PlayerSettings::InitializeClassWithGraphics, nullptr});
    SetCoreClassCallbacks(ClassIDs::BuildSettings, {&BuildSettings::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::ResourceManager, {&ResourceManager::RegisterClass, nullptr, nullptr, nullptr});
}
