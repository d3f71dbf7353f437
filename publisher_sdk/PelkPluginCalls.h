// PelkPluginCalls: the SDK's native functions that the game's scripts call by their exported name, and their
// registration. The scripts' side spells the same table in game/names/SdkPluginCalls.h (a test holds the two
// equal); kits/ravlex/PluginCall.h makes the registrar from this one and the scripts' wrappers from that one.
#pragma once

#include "publisher_sdk/PelkTavixSettings.h"

// X(id, exported name, script-side function type), one entry a line, each ending in a backslash but the last.
//   CheckInternetConnection: true when the probe host answered a HEAD request of its address with status 200.
//   SetEventListener, ConfirmMessageReceived, IsApiReady: the engine wrapper's script listener, the scripts'
//   confirmation of a message, and whether the SDK reported itself ready.
//   GetUsername ... SetCharacterToken: the active user's name, guest flag, paid membership, summary notification
//   count, unread guild messages, id and game auth token, and the game's character token; texts come back as heap
//   copies the scripts' side frees.
//   SubmitStat: a statistic's name and its whole signed 64-bit value for the active user.
//   Initialize: the wrapper's initialisation from the game id, the API key and the settings record by address.
//   AddAnalyticsEvent ... SetMessagingButtonCallback: the analytics facade's events, filters, game-user update,
//   common properties, deferred start, automatic properties (texts as heap copies; the properties' JSON is the
//   empty text, never null), marketing resources and the in-app button callback.
//   StartPurchaseEvent ... TrackPurchaseEvent: the game's purchase reports for the purchase analytics.
//   OpenPelladrome ... RenderButtonImage: the portal's opening (to the game's target) and closing, the native
//   button's showing, hiding, flag, position and size, and its image written as a PNG file whose path comes back.
#define PELK_PLUGIN_CALLS(X)                                                                                          \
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
    X(SetMessagingButtonCallback, "_SetMessagingButtonCallback", void(ravlex::String*, ravlex::String*))                   \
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

namespace pelk
{
void RegisterPelkPluginCalls();
}
