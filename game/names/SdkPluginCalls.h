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
    X(IsApiReady, "_IsApiReady", bool())                                                                            \
    X(GetUsername, "_GetUsername", ravlex::String*())                                                                 \
    X(IsGuest, "_IsGuest", bool())                                                                                    \
    X(HasPelkPlus, "_HasPelkPlus", bool())                                                                            \
    X(GetNotificationCount, "_GetNotificationCount", int32_t())                                                       \
    X(HasUnreadGuildMessages, "_HasUnreadGuildMessages", bool())                                                      \
    X(GetUserId, "_GetUserId", int64_t())                                                                             \
    X(GetGameAuthToken, "_GetGameAuthToken", ravlex::String*())                                                       \
    X(SetCharacterToken, "_SetCharacterToken", void(ravlex::String*))                                                 \
    X(Initialize, "_Initialize", void(int64_t, ravlex::String*, PelkTavixSettingsRecord*))

// The settings record _Initialize takes by address, X(kind, name) in the order the native side lays it out: kinds
// Text, Int32 and Flag. Script code declares the record with RAVLEX_PLUGIN_RECORD(PelkTavixSettingsRecord,
// PelkTavixSettings, SDK_TAVIX_SETTINGS_FIELDS) at global scope before the wrappers.
#define SDK_TAVIX_SETTINGS_FIELDS(X)                                                                                  \
    X(Text, domain)                                                                                                   \
    X(Int32, debug)                                                                                                   \
    X(Flag, scaleButtonPosition)                                                                                      \
    X(Flag, pauseWhilePortalOpen)                                                                                     \
    X(Flag, manageAudioSession)                                                                                       \
    X(Text, eventsProductId)                                                                                          \
    X(Text, eventsWriteKey)                                                                                           \
    X(Text, appleId)                                                                                                  \
    X(Text, adTrackId)                                                                                                \
    X(Flag, adTrackUpgrade)                                                                                           \
    X(Text, autoAnalyticsMode)                                                                                        \
    X(Text, autoAnalyticsFilter)                                                                                      \
    X(Flag, manageSharedCache)                                                                                        \
    X(Int32, messagingAppId)                                                                                          \
    X(Text, messagingApiKey)                                                                                          \
    X(Text, adTrackQaUntil)                                                                                           \
    X(Text, messagingOptionsJSON)                                                                                     \
    X(Flag, deferAnalytics)                                                                                           \
    X(Text, attributionAppToken)                                                                                      \
    X(Text, attributionEnvironment)                                                                                   \
    X(Text, attributionEventTokensJSON)                                                                               \
    X(Flag, persistentWebView)                                                                                        \
    X(Text, panelOrientationOverride)
