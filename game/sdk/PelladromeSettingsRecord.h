// PelladromeSettingsRecord: the settings record _Initialize takes by address, declared once for every script that
// calls it from the scripts' spelling of its fields.
#pragma once

#include "game/names/SdkPluginCalls.h"

#include "kits/ravlex/PluginCall.h"

RAVLEX_PLUGIN_RECORD(PelkTavixSettingsRecord, PelkTavixSettings, SDK_TAVIX_SETTINGS_FIELDS)
