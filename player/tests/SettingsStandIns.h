// SettingsStandIns: the settings managers' classes for player tests: the asset layer's own and the render
// layer's graphics settings, as the player itself registers them.
#pragma once

#include "object/ClassRegistry.h"
#include "render/RenderClasses.h"
#include "persistence/SerializeClasses.h"

// Before RegisterAllClassCallbacks: player, build, quality and graphics settings.
inline void HandOverSettingsStandIns()
{
    HandOverSerializeClassCallbacks();
    HandOverRenderClassCallbacks();
}
