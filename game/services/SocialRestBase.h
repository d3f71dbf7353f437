// SocialRestBase: the social kit's REST client: a base address, the request-coroutine factory, the GET and POST
// helpers that start a request at once, and the persistent object whose behaviour runs the requests.
#pragma once

#include "game/services/SocialRestKit.h"

#include "kits/ravlex/IEnumerator.h"

#include "scripting/script/MonoBehaviour.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

// The behaviour the kit's requests run on; it adds nothing.
struct SocialCoroutineHost : TavixEngine::MonoBehaviour {
    SocialCoroutineHost() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialCoroutineHost, TavixEngine::MonoBehaviour)
};

struct SocialRestBase : ravlex::Object {
    ravlex::String* baseAddress = nullptr;
    bool logRequests = false;              // logs each request's verb and address, credentials masked
    bool decodeAnyJson = false;            // decodes a body that begins like JSON whatever its content type
    TavixEngine::GameObject* hostObject = nullptr;
    TavixEngine::MonoBehaviour* coroutineHost = nullptr;

    SocialRestBase() = default;
    virtual ~SocialRestBase() = default;

    // The request as a coroutine, not yet started: a GET carries its parameters as a query, the other verbs as a
    // form; an unknown verb raises ArgumentOutOfRangeException.
    virtual ravlex::IEnumerator* Send(ravlex::String* path, int32_t verb, SocialParameters* parameters,
                                      SocialCompletion* completion);
    void Get(ravlex::String* path, SocialParameters* parameters, SocialCompletion* completion);
    void Post(ravlex::String* path, SocialParameters* parameters, SocialCompletion* completion);

    // The behaviour requests run on, made with its object on first use (and again after it was destroyed).
    TavixEngine::MonoBehaviour* CoroutineHost();
    void StartOnHost(ravlex::IEnumerator* routine);
    // The kit's persistent object, kept across scene loads.
    static TavixEngine::GameObject* PersistentObject();

    // The form or query pairs of a request, built as Send builds them (the address holds the query of a GET).
    ravlex::String* RequestAddress(ravlex::String* path, int32_t verb, SocialParameters* parameters);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialCoroutineHost)
RAVLEX_DECLARE_CLASS(game::SocialRestBase)
