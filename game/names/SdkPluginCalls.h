// SdkPluginCalls: the publisher SDK's native functions that the game's scripts call by their exported name, with
// each one's script-side type. The SDK registers them from its own spelling of this table
// (publisher_sdk/PelkPluginCalls.h; a test holds the two equal); scripts call them through the wrappers
// kits/ravlex/PluginCall.h makes from this one.
#pragma once

// X(id, exported name, script-side function type), one entry a line, each ending in a backslash but the last.
#define SDK_PLUGIN_CALLS(X)                                                                                          \
    X(CheckInternetConnection, "_CheckInternetConnection", bool())                                                   \
    X(SetEventListener, "_SetEventListener", void(ravlex::String*, ravlex::String*))                                   \
    X(ConfirmMessageReceived, "_ConfirmMessageReceived", void(ravlex::String*))                                        \
    X(IsApiReady, "_IsApiReady", bool())
