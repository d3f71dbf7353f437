// PelkPluginCalls: the SDK's exported functions under their names, in the C types their script calls marshal to.
#include "publisher_sdk/PelkPluginCalls.h"

#include "publisher_sdk/PelkAnalytics.h"
#include "publisher_sdk/PelkConnectivity.h"
#include "publisher_sdk/PelladromeTavixWrapper.h"

#include "kits/ravlex/PluginCall.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace pelk
{
namespace PluginCalls
{
namespace
{
std::optional<std::string> Text(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

std::string TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

char* HeapCopy(const std::optional<std::string>& text)
{
    return text ? strdup(text->c_str()) : nullptr;
}

PelkAnalytics& Analytics()
{
    return PelkAnalytics::shared();
}
}

void AddAnalyticsEvent(const char* name, const char* eventJson, const char* commonJson)
{
    Analytics().addEvent(TextOrEmpty(name), Text(eventJson), Text(commonJson));
}

void AddAnalyticsFilterType(const char* name)
{
    Analytics().addFilterType(TextOrEmpty(name));
}

void UpdateGameUser(const char* json)
{
    Analytics().gameUserUpdateJSON(Text(json));
}

void SetCommonPropertiesJSON(const char* json)
{
    Analytics().setCommonPropertiesJSON(Text(json));
}

void StartAnalytics()
{
    Analytics().start();
}

char* GetAutoPropertiesJSON()
{
    return strdup(Analytics().getAutoPropertiesJSON().c_str());
}

char* GetAutoStringProperty(const char* name)
{
    return HeapCopy(Analytics().getAutoStringProperty(TextOrEmpty(name)));
}

char* GetAutoUTCProperty(const char* name)
{
    return HeapCopy(Analytics().getAutoUTCProperty(TextOrEmpty(name)));
}

int64_t GetAutoLongLongProperty(const char* name)
{
    return Analytics().getAutoLongLongProperty(TextOrEmpty(name));
}

int32_t GetAutoIntProperty(const char* name)
{
    return Analytics().getAutoIntProperty(TextOrEmpty(name));
}

double GetAutoDoubleProperty(const char* name)
{
    return Analytics().getAutoDoubleProperty(TextOrEmpty(name));
}

int32_t GetAutoBoolProperty(const char* name)
{
    return Analytics().getAutoBoolProperty(TextOrEmpty(name)) ? 1 : 0;
}

char* GetResourceAsString(const char* resource, const char* attribute, const char* defaultValue)
{
    return HeapCopy(Analytics().getResourceAsString(TextOrEmpty(resource), TextOrEmpty(attribute), Text(defaultValue)));
}

int32_t GetResourceAsInt(const char* resource, const char* attribute, int32_t defaultValue)
{
    return Analytics().getResourceAsInt(TextOrEmpty(resource), TextOrEmpty(attribute), defaultValue);
}

float GetResourceAsFloat(const char* resource, const char* attribute, float defaultValue)
{
    return Analytics().getResourceAsFloat(TextOrEmpty(resource), TextOrEmpty(attribute), defaultValue);
}

int32_t GetResourceAsBool(const char* resource, const char* attribute, int32_t defaultValue)
{
    return Analytics().getResourceAsBool(TextOrEmpty(resource), TextOrEmpty(attribute), defaultValue != 0) ? 1 : 0;
}

void SetMessagingButtonCallback(const char* objectName, const char* methodName)
{
    TavixWrapper::SetMessagingButtonCallback(objectName, methodName);
}

void StartPurchaseEvent(const char* productId, int32_t quantity, const char* fieldsJson)
{
    TavixWrapper::StartPurchaseEvent(productId, quantity, fieldsJson);
}

void FinishPurchaseEvent(const char* resultCode, const char* transactionId, const char* fieldsJson)
{
    TavixWrapper::FinishPurchaseEvent(resultCode, transactionId, fieldsJson);
}

void FinishPurchaseEventWithReceipt(const char* resultCode, const char* productId, const char* receipt,
                                    const char* fieldsJson)
{
    TavixWrapper::FinishPurchaseEventWithReceipt(resultCode, productId, receipt, fieldsJson);
}

void TrackPurchaseEvent(const char* productId, int32_t quantity, const char* fieldsJson)
{
    TavixWrapper::TrackPurchaseEvent(productId, quantity, fieldsJson);
}

void OpenPelladrome(const char* target)
{
    TavixWrapper::OpenPelladrome(target);
}

void ClosePelladrome()
{
    TavixWrapper::ClosePelladrome();
}

void ShowButton()
{
    TavixWrapper::ShowButton();
}

void HideButton()
{
    TavixWrapper::HideButton();
}

void SetNativeButton(int32_t flag)
{
    TavixWrapper::SetNativeButton(flag != 0);
}

void SetButtonX(int32_t x)
{
    TavixWrapper::SetButtonX(x);
}

void SetButtonY(int32_t y)
{
    TavixWrapper::SetButtonY(y);
}

void SetButtonSize(int32_t size)
{
    TavixWrapper::SetButtonSize(size);
}

char* RenderButtonImage()
{
    return TavixWrapper::RenderButtonImage();
}

int32_t CheckInternetConnection()
{
    return pelk::CheckInternetConnection() ? 1 : 0;
}

void SetEventListener(const char* objectName, const char* methodName)
{
    TavixWrapper::SetEventListener(objectName, methodName);
}

void ConfirmMessageReceived(const char* message)
{
    TavixWrapper::ConfirmMessageReceived(message);
}

int32_t IsApiReady()
{
    return TavixWrapper::IsApiReady() ? 1 : 0;
}

char* GetUsername()
{
    return TavixWrapper::GetUsername();
}

int32_t IsGuest()
{
    return TavixWrapper::IsGuest() ? 1 : 0;
}

int32_t HasPelkPlus()
{
    return TavixWrapper::HasPelkPlus() ? 1 : 0;
}

int32_t GetNotificationCount()
{
    return TavixWrapper::GetNotificationCount();
}

int32_t HasUnreadGuildMessages()
{
    return TavixWrapper::HasUnreadGuildMessages() ? 1 : 0;
}

int64_t GetUserId()
{
    return TavixWrapper::GetUserId();
}

char* GetGameAuthToken()
{
    return TavixWrapper::GetGameAuthToken();
}

void SetCharacterToken(const char* token)
{
    TavixWrapper::SetCharacterToken(token);
}

void SubmitStat(const char* name, int64_t value)
{
    TavixWrapper::SubmitStat(name, value);
}

void Initialize(int64_t gameId, const char* apiKey, const PelkTavixSettings* settings)
{
    TavixWrapper::Initialize(gameId, apiKey, settings);
}
}

RAVLEX_PLUGIN_CALL_REGISTRARS(PELK_PLUGIN_CALLS, PluginCalls, RegisterPelkPluginCalls)
}
