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
    X(SubmitStat, "_SubmitStat", void(ravlex::String*, int64_t))                                                      \
    X(Initialize, "_Initialize", void(int64_t, ravlex::String*, PelkTavixSettingsRecord*))                      \
    X(AddAnalyticsEvent, "_AddAnalyticsEvent", void(ravlex::String*, ravlex::String*, ravlex::String*))              \
    X(AddAnalyticsFilterType, "_AddAnalyticsFilterType", void(ravlex::String*))                                       \
    X(UpdateGameUser, "_UpdateGameUser", void(ravlex::String*))                                                       \
    X(SetCommonPropertiesJSON, "_SetCommonPropertiesJSON", void(ravlex::String*))                                     \
    X(StartAnalytics, "_StartAnalytics", void())                                                                      \
    X(GetAutoPropertiesJSON, "_GetAutoPropertiesJSON", ravlex::String*())                                             \
    X(GetAutoStringProperty, "_GetAutoStringProperty", ravlex::String*(ravlex::String*))                              \
    X(GetAutoUTCProperty, "_GetAutoUTCProperty", ravlex::String*(ravlex::String*))                                    \
    X(GetAutoLongLongProperty, "_GetAutoLongLongProperty", int64_t(ravlex::String*))                                  \
    X(GetAutoIntProperty, "_GetAutoIntProperty", int32_t(ravlex::String*))                                            \
    X(GetAutoDoubleProperty, "_GetAutoDoubleProperty", double(ravlex::String*))                                       \
    X(GetAutoBoolProperty, "_GetAutoBoolProperty", bool(ravlex::String*))                                             \
    X(GetResourceAsString, "_GetResourceAsString",                                                                    \
      ravlex::String*(ravlex::String*, ravlex::String*, ravlex::String*))                                             \
    X(GetResourceAsInt, "_GetResourceAsInt", int32_t(ravlex::String*, ravlex::String*, int32_t))                      \
    X(GetResourceAsFloat, "_GetResourceAsFloat", float(ravlex::String*, ravlex::String*, float))                      \
    X(GetResourceAsBool, "_GetResourceAsBool", bool(ravlex::String*, ravlex::String*, bool))                          \
    X(SetMessagingButtonCallback, "_SetMessagingButtonCallback", void(ravlex::String*, ravlex::String*))              \
    X(StartPurchaseEvent, "_StartPurchaseEvent", void(ravlex::String*, int32_t, ravlex::String*))                     \
    X(FinishPurchaseEvent, "_FinishPurchaseEvent", void(ravlex::String*, ravlex::String*, ravlex::String*))           \
    X(FinishPurchaseEventWithReceipt, "_FinishPurchaseEventWithReceipt",                                              \
      void(ravlex::String*, ravlex::String*, ravlex::String*, ravlex::String*))                                       \
    X(TrackPurchaseEvent, "_TrackPurchaseEvent", void(ravlex::String*, int32_t, ravlex::String*))                     \
    X(OpenPelladrome, "_OpenPelladrome", void(ravlex::String*))                                                       \
    X(ClosePelladrome, "_ClosePelladrome", void())                                                                    \
    X(ShowButton, "_ShowButton", void())                                                                              \
    X(HideButton, "_HideButton", void())                                                                              \
    X(SetNativeButton, "_SetNativeButton", void(bool))                                                                \
    X(SetButtonX, "_SetButtonX", void(int32_t))                                                                       \
    X(SetButtonY, "_SetButtonY", void(int32_t))                                                                       \
    X(SetButtonSize, "_SetButtonSize", void(int32_t))                                                                 \
    X(RenderButtonImage, "_RenderButtonImage", ravlex::String*())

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

// ---- The script facade's other entry points (begin) ----
// The entry points the facade's bridge calls whose native sides land with their own areas: the scripts' side only,
// so a bridge that is enabled before an area's native side is registered raises the runtime's not-supported
// exception naming the entry point. An entry moves up into SDK_PLUGIN_CALLS (and the SDK's table) when its native
// side is registered. Same form as the table above.
#define SDK_FACADE_PLUGIN_CALLS(X)
// ---- The script facade's other entry points (end) ----
