// SdkPluginCalls: the publisher SDK's native functions that the game's scripts call by their exported name, with
// each one's script-side type; the SDK registers them (publisher_sdk/PelkPluginCalls.cpp) and scripts call them
// through the wrappers kits/ravlex/PluginCall.h makes from this table.
#pragma once

// X(id, exported name, script-side function type), one entry a line, each ending in a backslash but the last.
//   CheckInternetConnection: true when the probe host answered a HEAD request of its address with status 200.
#define SDK_PLUGIN_CALLS(X) X(CheckInternetConnection, "_CheckInternetConnection", bool())
