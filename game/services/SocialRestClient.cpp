// SocialRestClient: the token rule, the session check and deferral, the ready-made calls and their answers.
#include "game/services/SocialRestClient.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonValue.h"
#include "game/services/JsonWriter.h"
#include "game/services/RecordMapper.h"
#include "game/services/SocialBatchItem.h"
#include "game/services/SocialImageRoutine.h"
#include "game/services/SocialRecords.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/StringOperations.h"
#include "kits/ravlex/SystemMath.h"

#include <string>

namespace game {

namespace {

SocialRestClient* s_client = nullptr;

ravlex::String* ClientText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* SettingOr(const char* setting, const char* fallback)
{
    ravlex::String* name = ClientText(setting);
    ravlex::String* value = ClientText(fallback);
    return TavixEngine::PlayerPrefs::HasKey(name) ? TavixEngine::PlayerPrefs::GetString(name, value) : value;
}

ravlex::String* AsText(ravlex::Object* value)
{
    return static_cast<ravlex::String*>(ravlex::IsInstance(value, ravlex::ClassOf<ravlex::String>()));
}

SocialParameters* Parameters(std::initializer_list<std::pair<const char*, ravlex::String*>> pairs)
{
    auto* table = ravlex::New<SocialParameters>();
    for (const auto& [key, value] : pairs)
        table->set_Item(ClientText(key), value);
    return table;
}

// The session class of the client's own script assembly; null when there is none.
ravlex::Class* SessionClass(ravlex::String* className)
{
    if (className == nullptr)
        return nullptr;
    const ravlex::Class* own = ravlex::ClassOf<SocialRestClient>();
    std::string name = ravlex::StringToUtf8(className);
    std::string nameSpace = own->nameSpace;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
    {
        nameSpace = name.substr(0, dot);
        name = name.substr(dot + 1);
    }
    return ravlex::ClassFromName(own->image, nameSpace.c_str(), name.c_str());
}

const ravlex::Method* SessionRunMethod(ravlex::Class* sessionClass)
{
    const std::string wanted = names::SessionRunMethodName;
    for (const ravlex::Method* method : sessionClass->methods)
        if (method->name == wanted && method->IsStatic() && method->ParameterCount() == 2 &&
            (method->flags & ravlex::MethodAttributes::Public) != ravlex::MethodAttributes::Public)
            return method;
    return nullptr;
}

// A record answer mapped to the record class; an error, a failed mapping or no answer pass on as the error.
void AnswerRecord(SocialCompletion* callback, ravlex::Class* recordClass, ravlex::String* error, ravlex::Object* result)
{
    if (callback == nullptr)
        return;
    if (error != nullptr)
    {
        callback->Invoke(error, nullptr);
        return;
    }
    ravlex::Object* record = nullptr;
    try
    {
        record = RecordMapper::ConvertTo(result, recordClass);
    }
    catch (const ravlex::ScriptException& raised)
    {
        callback->Invoke(ravlex::NullCheck(raised.Get())->get_Message(), nullptr);
        return;
    }
    callback->Invoke(nullptr, record);
}

} // namespace

SocialRestClient::SocialRestClient()
{
    checkSessionBeforeRequests = true;
    baseAddress = SettingOr(names::SocialBaseAddressSetting, names::ApiBaseAddress);
    decodeAnyJson = true;
    sessionClassName = ClientText(names::SessionClassName);
}

SocialRestClient* SocialRestClient::Instance()
{
    if (s_client == nullptr)
        s_client = ravlex::New<SocialRestClient>();
    return s_client;
}

void SocialRestClient::ResetInstance()
{
    s_client = nullptr;
}

bool SocialRestClient::IsApiAddress(ravlex::String* path)
{
    if (!SocialRestKit::IsAbsoluteAddress(path))
        return true;
    return !ravlex::StringIsNullOrEmpty(baseAddress) && ravlex::StringStartsWith(path, baseAddress);
}

ravlex::IEnumerator* SocialRestClient::Send(ravlex::String* path, int32_t verb, SocialParameters* parameters,
                                            SocialCompletion* completion)
{
    if (parameters == nullptr)
        parameters = ravlex::New<SocialParameters>();
    ravlex::String* tokenKey = ClientText(names::AccessTokenKey);
    // The user's token goes to the API only: a foreign address never receives it.
    if (!parameters->ContainsKey(tokenKey) && IsApiAddress(path))
        parameters->Add(tokenKey, accessToken);
    if (verb == SocialRestKit::kVerbPut || verb == SocialRestKit::kVerbDelete)
        parameters->Add(ClientText(names::MethodKey), SocialRestKit::VerbName(verb));
    return SocialRestBase::Send(path, verb, parameters, completion);
}

bool SocialRestClient::IsSessionValid()
{
    if (!checkSessionBeforeRequests)
        return true;
    ravlex::Class* sessionClass = SessionClass(sessionClassName);
    if (sessionClass == nullptr)
        return true;
    try
    {
        ravlex::PropertyInfo* property = ravlex::ClassGetSystemType(sessionClass)->GetProperty(
            ClientText(names::SessionValidPropertyName), ravlex::BindingFlags::Public | ravlex::BindingFlags::Static);
        if (property == nullptr)
            return true;
        ravlex::Object* value = property->GetValue(nullptr, nullptr);
        return !ravlex::IsExactInstance(value, ravlex::ClassOf<bool>()) || ravlex::UnboxValue<bool>(value);
    }
    catch (const ravlex::ScriptException&)
    {
        return true;
    }
}

void SocialRestClient::RequestWithParameters(ravlex::String* path, int32_t verb, SocialParameters* parameters,
                                             SocialCompletion* completion)
{
    SocialRestClient* client = this;
    ravlex::Action* pending = ravlex::Action::Bind([client, path, verb, parameters, completion]() {
        client->StartOnHost(client->Send(path, verb, parameters, completion));
    });
    if (IsSessionValid())
    {
        pending->Invoke();
        return;
    }
    ravlex::Class* sessionClass = SessionClass(sessionClassName);
    const ravlex::Method* run = sessionClass == nullptr ? nullptr : SessionRunMethod(sessionClass);
    ravlex::Exception* raised = nullptr;
    if (run != nullptr)
    {
        bool isPost = verb == SocialRestKit::kVerbPost;
        void* arguments[] = {&isPost, pending};
        ravlex::RuntimeInvoke(run, nullptr, arguments, &raised);
        if (raised == nullptr)
            return;
    }
    // The caller hears that the request will not go out rather than waiting for ever.
    TavixEngine::Debug::LogAsError(ClientText(names::SocialDeferredFailedMessage));
    if (completion != nullptr)
        completion->Invoke(ClientText(names::SocialDeferredFailedMessage), nullptr);
}

void SocialRestClient::Request(ravlex::String* path, int32_t verb, SocialCompletion* completion)
{
    RequestWithParameters(path, verb, nullptr, completion);
}

void SocialRestClient::Get(ravlex::String* path, SocialCompletion* completion)
{
    RequestWithParameters(path, SocialRestKit::kVerbGet, nullptr, completion);
}

void SocialRestClient::GetWithSuffix(ravlex::String* text, SocialCompletion* completion)
{
    Get(ravlex::StringConcat(text, ClientText(names::PathSuffix)), completion);
}

void SocialRestClient::UseHost(TavixEngine::GameObject* gameObject, TavixEngine::MonoBehaviour* behaviour)
{
    TavixEngine::Object::DontDestroyOnLoad(gameObject);
    hostObject = gameObject;
    coroutineHost = behaviour;
}

void SocialRestClient::PostText(ravlex::String* a, SocialCompletion* completion)
{
    RequestWithParameters(ClientText(names::PostPath), SocialRestKit::kVerbPost, Parameters({{names::PostKeyA, a}}),
                          completion);
}

void SocialRestClient::PostText3(ravlex::String* a, ravlex::String* b, ravlex::String* c, SocialCompletion* completion)
{
    RequestWithParameters(ClientText(names::PostPath), SocialRestKit::kVerbPost,
                          Parameters({{names::PostKeyA, a}, {names::PostKeyB, b}, {names::PostKeyC, c}}), completion);
}

void SocialRestClient::PostText5(ravlex::String* a, ravlex::String* b, ravlex::String* c, ravlex::String* d,
                                 ravlex::String* e, SocialCompletion* completion)
{
    RequestWithParameters(ClientText(names::PostPath), SocialRestKit::kVerbPost,
                          Parameters({{names::PostKeyA, a}, {names::PostKeyB, b}, {names::PostKeyC, c},
                                      {names::PostKeyD, d}, {names::PostKeyE, e}}),
                          completion);
}

void SocialRestClient::PostTwoTexts(ravlex::String* d, ravlex::String* a, SocialCompletion* completion)
{
    PostTwoTextsTo(d, a, ClientText(names::TwoTextPostPath), completion);
}

void SocialRestClient::PostTwoTextsTo(ravlex::String* d, ravlex::String* a, ravlex::String* path,
                                      SocialCompletion* completion)
{
    RequestWithParameters(path, SocialRestKit::kVerbPost, Parameters({{names::PostKeyD, d}, {names::PostKeyA, a}}),
                          completion);
}

void SocialRestClient::FetchSessionRecord(SocialCompletion* callback)
{
    Get(ClientText(names::SessionRecordPath), SocialCompletion::Bind([callback](ravlex::String* error, ravlex::Object* result) {
            AnswerRecord(callback, ravlex::ClassOf<SocialSessionRecord>(), error, result);
        }));
}

void SocialRestClient::FetchSecondRecord(SocialCompletion* callback)
{
    Get(ClientText(names::SecondRecordPath), SocialCompletion::Bind([callback](ravlex::String* error, ravlex::Object* result) {
            AnswerRecord(callback, ravlex::ClassOf<SocialCircleRecord>(), error, result);
        }));
}

ravlex::Object* SocialRestClient::TakeTokenAnswer(ravlex::String* error, ravlex::Object* result)
{
    ravlex::String* text = AsText(result);
    if (text != nullptr && ravlex::StringStartsWith(text, ClientText(names::TokenAnswerPrefix)))
    {
        SocialParameters* pairs = SocialRestKit::SplitQuery(text);
        ravlex::String* token = nullptr;
        ravlex::String* expires = nullptr;
        pairs->TryGetValue(ClientText(names::AccessTokenKey), token);
        pairs->TryGetValue(ClientText(names::ExpiresKey), expires);
        double seconds = 0;
        // An answer without a usable expiry is refused whole: its token is not taken either.
        if (expires != nullptr && ravlex::DoubleTryParse(expires, ravlex::NumberStyles::Float, seconds) && seconds >= 0 && seconds < 3.0e9)
        {
            accessToken = token;
            return ravlex::BoxValue(ravlex::DateTime::Now().AddSeconds(seconds));
        }
    }
    // An empty answer says nothing: the error says why.
    ravlex::String* shown = !ravlex::StringIsNullOrEmpty(text) ? text : error;
    TavixEngine::Debug::LogAsError(
        ravlex::StringConcat(ClientText(names::TokenAnswerErrorPrefix), SocialRestKit::MaskSecrets(shown)));
    return nullptr;
}

void SocialRestClient::ExchangeAccessToken(ravlex::String* clientId, ravlex::String* clientSecret,
                                           SocialExpiryCallback* callback)
{
    if (accessToken == nullptr)
    {
        TavixEngine::Debug::LogAsError(ClientText(names::TokenMissingMessage));
        // The caller hears there is no value rather than waiting for ever.
        if (callback != nullptr)
            callback->Invoke(nullptr);
        return;
    }
    SocialRestClient* client = this;
    SocialRestBase::Get(ClientText(names::TokenPath),
                        Parameters({{names::ClientIdKey, clientId},
                                    {names::ClientSecretKey, clientSecret},
                                    {names::GrantTypeKey, ClientText(names::TokenExchangeGrant)},
                                    {names::TokenExchangeGrant, accessToken}}),
                        SocialCompletion::Bind([client, callback](ravlex::String* error, ravlex::Object* result) {
                            ravlex::Object* expiry = client->TakeTokenAnswer(error, result);
                            if (callback != nullptr)
                                callback->Invoke(expiry);
                        }));
}

bool SocialRestClient::IsSessionAnswer(ravlex::String* error, ravlex::Object* result)
{
    return error == nullptr && IsJsonMap(result);
}

void SocialRestClient::CheckSessionOnServer(SocialAnswerCallback* callback)
{
    SocialRestBase::Get(ClientText(names::SessionRecordPath), nullptr,
                        SocialCompletion::Bind([callback](ravlex::String* error, ravlex::Object* result) {
                            if (callback != nullptr)
                                callback->Invoke(IsSessionAnswer(error, result));
                        }));
}

SocialTextList* SocialRestClient::GrantedNamesOf(ravlex::String* error, ravlex::Object* result)
{
    JsonObject* answer = AsJsonObject(result);
    if (error != nullptr || answer == nullptr)
        return nullptr;
    ravlex::Object* listed = nullptr;
    answer->TryGetValue(ClientText(names::GrantsListKey), listed);
    JsonArray* list = AsJsonArray(listed);
    JsonObject* first = list == nullptr || list->Count() == 0 ? nullptr : AsJsonObject(list->get_Item(0));
    if (first == nullptr)
        return nullptr;
    auto* granted = ravlex::New<SocialTextList>();
    ravlex::String* marker = ClientText(names::GrantedMarkerText);
    for (const auto& entry : *first)
        if (entry.get_Value() != nullptr && ravlex::StringEquals(ravlex::ObjectToString(entry.get_Value()), marker))
            granted->Add(entry.get_Key());
    return granted;
}

void SocialRestClient::FetchGrantedNames(SocialNamesCallback* callback)
{
    SocialRestBase::Get(ClientText(names::GrantsPath), nullptr,
                        SocialCompletion::Bind([callback](ravlex::String* error, ravlex::Object* result) {
                            if (callback == nullptr)
                                return;
                            SocialTextList* granted = GrantedNamesOf(error, result);
                            if (granted == nullptr && error == nullptr)
                                error = ClientText(names::ErrorNotObjectMessage);
                            callback->Invoke(granted == nullptr ? error : nullptr, granted);
                        }));
}

ravlex::String* SocialRestClient::TakeAppTokenAnswer(ravlex::Object* result)
{
    ravlex::String* text = AsText(result);
    ravlex::String* prefix = ClientText(names::TokenAnswerPrefix);
    if (text == nullptr || !ravlex::StringStartsWith(text, prefix))
        return nullptr;
    appAccessToken = ravlex::StringReplace(text, prefix, ravlex::StringEmpty());
    return appAccessToken;
}

void SocialRestClient::FetchAppAccessToken(ravlex::String* clientId, ravlex::String* clientSecret,
                                           SocialTokenCallback* callback)
{
    SocialRestClient* client = this;
    SocialRestBase::Get(ClientText(names::TokenPath),
                        Parameters({{names::ClientIdKey, clientId},
                                    {names::ClientSecretKey, clientSecret},
                                    {names::GrantTypeKey, ClientText(names::ClientCredentialsGrant)}}),
                        SocialCompletion::Bind([client, callback](ravlex::String*, ravlex::Object* result) {
                            ravlex::String* token = client->TakeAppTokenAnswer(result);
                            if (callback != nullptr)
                                callback->Invoke(token);
                        }));
}

bool SocialRestClient::IsTrueAnswer(ravlex::String* error, ravlex::Object* result)
{
    ravlex::String* text = AsText(result);
    return error == nullptr && text != nullptr &&
           ravlex::StringEquals(ravlex::StringToLowerInvariant(text), ClientText(names::TrueText));
}

void SocialRestClient::PostNumber(int64_t number, SocialAnswerCallback* callback)
{
    SocialRestBase::Post(ClientText(names::NumberPostPath),
                         Parameters({{names::NumberKey, ClientText(std::to_string(number).c_str())}}),
                         SocialCompletion::Bind([callback](ravlex::String* error, ravlex::Object* result) {
                             if (callback != nullptr)
                                 callback->Invoke(IsTrueAnswer(error, result));
                         }));
}

void SocialRestClient::SendBatch(ravlex::List<SocialBatchItem*>* items, SocialCompletion* completion)
{
    auto* tables = ravlex::New<JsonArray>();
    if (items != nullptr)
        for (int32_t i = 0; i < items->Count(); ++i)
            tables->Add(ravlex::NullCheck(items->get_Item(i))->ToTable());
    RequestWithParameters(ravlex::StringEmpty(), SocialRestKit::kVerbPost,
                          Parameters({{names::BatchKey, JsonWriter::Serialize(tables)}}), completion);
}

ravlex::String* SocialRestClient::EscapeSegment(ravlex::String* identifier)
{
    static const char kHex[] = "0123456789ABCDEF";
    const std::string bytes = ravlex::StringToUtf8(identifier == nullptr ? ravlex::StringEmpty() : identifier);
    std::string out;
    for (unsigned char byte : bytes)
    {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '~' ||
                                (byte == '.' && bytes != "." && bytes != "..");
        if (unreserved)
            out += static_cast<char>(byte);
        else
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return ClientText(out.c_str());
}

ravlex::String* SocialRestClient::ImageAddress(ravlex::String* identifier)
{
    return ravlex::StringConcat({SettingOr(names::SocialImageAddressSetting, names::ImageAddressPrefix),
                                 EscapeSegment(identifier), ClientText(names::ImageAddressSuffix)});
}

void SocialRestClient::FetchImageById(ravlex::String* identifier, SocialTextureCallback* callback)
{
    StartOnHost(FetchImage(ImageAddress(identifier), callback));
}

ravlex::IEnumerator* SocialRestClient::FetchImage(ravlex::String* address, SocialTextureCallback* callback)
{
    return ravlex::New<SocialImageRoutine>(address, callback);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialRestClient, "Assembly-CSharp.dll", "TavixGame", "SocialRestClient")
{
    b.Parent<game::SocialRestBase>();
    RAVLEX_FIELDS(accessToken, appAccessToken, checkSessionBeforeRequests, sessionClassName);
    b.StaticField("instance", &game::s_client);
}
