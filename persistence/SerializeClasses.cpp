// SerializeClasses: hands the class callbacks of the settings managers kept in serialize/ to the class registry.
#include "persistence/SerializeClasses.h"

#include "object/ClassRegistry.h"
#include "persistence/BuildSettings.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "persistence/ResourceManager.h"

// The braces fill the callbacks by position: registration first, then class initialisation, then
// initialisation with graphics, and a last one that none of these classes uses. Only
// PlayerSettings has work beyond registration, so the other three pass null there. A new settings
// manager needs its own call here.
void HandOverSerializeClassCallbacks()
{
    SetCoreClassCallbacks(ClassIDs::PlayerSettings,
                          {&PlayerSettings::RegisterClass, &PlayerSettings::InitializeClass,
                           &PlayerSettings::InitializeClassWithGraphics, nullptr});
    SetCoreClassCallbacks(ClassIDs::BuildSettings, {&BuildSettings::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::ResourceManager, {&ResourceManager::RegisterClass, nullptr, nullptr, nullptr});
}
