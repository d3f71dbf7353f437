// SdkScriptCalls: the SDK's exported functions as the test scripts call them, with the settings record _Initialize
// takes by address declared from the scripts' table.
#pragma once

#include "game/names/SdkPluginCalls.h"
#include "game/sdk/PelladromeSettingsRecord.h"
#include "kits/ravlex/PluginCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts::sdk_calls {
RAVLEX_PLUGIN_CALL_WRAPPERS(SDK_PLUGIN_CALLS)
}
