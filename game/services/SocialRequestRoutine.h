// SocialRequestRoutine: one request of the social kit as a coroutine object: it starts the download, yields it
// for the engine to wait on, then calls the completion with the error text (null on success) and the answer,
// decoded when it is JSON.
#pragma once

#include "game/services/SocialRestKit.h"

#include "kits/ravlex/IDisposable.h"
#include "kits/ravlex/IEnumerator.h"

namespace TavixEngine {
struct WebForm;
struct WWW;
} // namespace TavixEngine

namespace game {

struct SocialRequestRoutine : ravlex::Object, ravlex::IEnumerator, ravlex::IDisposable {
    static constexpr int32_t kFresh = 0;
    static constexpr int32_t kWaiting = 1;
    static constexpr int32_t kFinished = -1;

    int32_t state = kFresh;
    ravlex::Object* current = nullptr;
    ravlex::String* address = nullptr;     // the whole address, with the query of a GET
    SocialParameters* formFields = nullptr;  // the fields a POST form carries in order; null for a GET
    TavixEngine::WebForm* form = nullptr;    // made from them when the request starts
    bool decodeAnyJson = false;            // decode a body that begins like JSON whatever its content type
    SocialCompletion* completion = nullptr;
    TavixEngine::WWW* request = nullptr;

    SocialRequestRoutine() = default;
    SocialRequestRoutine(ravlex::String* requestAddress, SocialParameters* fields, bool decodeAll,
                         SocialCompletion* done);

    bool MoveNext() override;
    ravlex::Object* get_Current() override { return current; }
    void Dispose() override { state = kFinished; }
    // Raises NotSupportedException: a request is not repeated.
    void Reset() override;

    // What the completion receives for a finished download: (error or null, value).
    static void Finish(TavixEngine::WWW* download, bool decodeAll, SocialCompletion* done);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialRequestRoutine)
