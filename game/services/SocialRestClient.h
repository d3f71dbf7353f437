// SocialRestClient: the social network's web API client: it keeps the user's and the application's access tokens,
// adds the user's token to requests for the API, defers requests while a session class says the session is not
// valid, and offers the ready-made calls, each reporting through its callback.
#pragma once

#include "game/services/SocialRestBase.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/List.h"

#include "scripting/script/Texture.h"

namespace game {

struct SocialBatchItem;

using SocialTextList = ravlex::List<ravlex::String*>;
// A boxed DateTime, or null for no value.
using SocialExpiryCallback = ravlex::ActionOf<ravlex::Object*>;
using SocialAnswerCallback = ravlex::ActionOf<bool>;
using SocialTokenCallback = ravlex::ActionOf<ravlex::String*>;
using SocialNamesCallback = ravlex::ActionOf<ravlex::String*, SocialTextList*>;
using SocialTextureCallback = ravlex::ActionOf<TavixEngine::Texture2D*>;

struct SocialRestClient : SocialRestBase {
    ravlex::String* accessToken = nullptr;     // the user's; null until one arrives
    ravlex::String* appAccessToken = nullptr;  // null until fetched
    bool checkSessionBeforeRequests = true;
    ravlex::String* sessionClassName = nullptr;  // the class asked about the session, looked up by name

    // The base address is the setting's when set, the registry's otherwise; every JSON-looking body is decoded.
    SocialRestClient();

    static SocialRestClient* Instance();
    // Drops the instance, so the next use makes a fresh one (tests and a new sign-in).
    static void ResetInstance();

    // Adds the user's token to a request for the API unless the table holds one, and the verb's name for verbs 2
    // and 3 (a table that already names a method raises the table's duplicate-key error).
    ravlex::IEnumerator* Send(ravlex::String* path, int32_t verb, SocialParameters* parameters,
                              SocialCompletion* completion) override;
    void RequestWithParameters(ravlex::String* path, int32_t verb, SocialParameters* parameters,
                               SocialCompletion* completion);
    void Request(ravlex::String* path, int32_t verb, SocialCompletion* completion);
    void Get(ravlex::String* path, SocialCompletion* completion);
    void GetWithSuffix(ravlex::String* text, SocialCompletion* completion);
    bool IsSessionValid();
    void UseHost(TavixEngine::GameObject* gameObject, TavixEngine::MonoBehaviour* behaviour);
    // Whether a request to the path goes to the API (a relative path, or an address under the base address).
    bool IsApiAddress(ravlex::String* path);

    void PostText(ravlex::String* a, SocialCompletion* completion);
    void PostText3(ravlex::String* a, ravlex::String* b, ravlex::String* c, SocialCompletion* completion);
    void PostText5(ravlex::String* a, ravlex::String* b, ravlex::String* c, ravlex::String* d, ravlex::String* e,
                   SocialCompletion* completion);
    void PostTwoTexts(ravlex::String* d, ravlex::String* a, SocialCompletion* completion);
    void PostTwoTextsTo(ravlex::String* d, ravlex::String* a, ravlex::String* path, SocialCompletion* completion);
    void FetchSessionRecord(SocialCompletion* callback);
    void FetchSecondRecord(SocialCompletion* callback);
    void ExchangeAccessToken(ravlex::String* clientId, ravlex::String* clientSecret, SocialExpiryCallback* callback);
    void CheckSessionOnServer(SocialAnswerCallback* callback);
    void FetchGrantedNames(SocialNamesCallback* callback);
    void FetchAppAccessToken(ravlex::String* clientId, ravlex::String* clientSecret, SocialTokenCallback* callback);
    void PostNumber(int64_t number, SocialAnswerCallback* callback);
    void SendBatch(ravlex::List<SocialBatchItem*>* items, SocialCompletion* completion);
    void FetchImageById(ravlex::String* identifier, SocialTextureCallback* callback);
    static ravlex::IEnumerator* FetchImage(ravlex::String* address, SocialTextureCallback* callback);

    // The answers' handling, apart from the requests.
    // A token answer: stores the new token and answers now plus its expiry, or logs and answers null.
    ravlex::Object* TakeTokenAnswer(ravlex::String* error, ravlex::Object* result);
    // An application token answer: the token, or null.
    ravlex::String* TakeAppTokenAnswer(ravlex::Object* result);
    // The names granted by a grants answer in its order; null on an error or another shape.
    static SocialTextList* GrantedNamesOf(ravlex::String* error, ravlex::Object* result);
    static bool IsSessionAnswer(ravlex::String* error, ravlex::Object* result);
    static bool IsTrueAnswer(ravlex::String* error, ravlex::Object* result);
    // The identifier as one path segment: it can change neither the host nor the query of the address.
    static ravlex::String* EscapeSegment(ravlex::String* identifier);
    // The image address of an identifier.
    static ravlex::String* ImageAddress(ravlex::String* identifier);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialRestClient)
