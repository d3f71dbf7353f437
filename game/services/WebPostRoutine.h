// WebPostRoutine: one post of a WebPoster as a coroutine object: it makes the request, polls it once a frame up
// to the poster's timeout in game time, then yields the request for the engine to wait on, and ends.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/IDisposable.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct WebForm;
struct WWW;
} // namespace TavixEngine

namespace game {

struct WebPoster;

struct WebPostRoutine : ravlex::Object, ravlex::IEnumerator, ravlex::IDisposable {
    // The step state.
    static constexpr int32_t kFresh = 0;
    static constexpr int32_t kPolling = 1;
    static constexpr int32_t kHandedOver = 2;
    static constexpr int32_t kFinished = -1;

    int32_t state = kFresh;
    ravlex::Object* current = nullptr;       // what the last step yielded
    ravlex::String* path = nullptr;          // the arguments as the caller gave them
    ravlex::String* capturedPath = nullptr;  // and as the routine uses them
    ravlex::String* body = nullptr;
    ravlex::String* capturedBody = nullptr;
    TavixEngine::WebForm* form = nullptr;
    ravlex::Encoding* encoding = nullptr;
    ravlex::Hashtable* headers = nullptr;
    ravlex::String* urlWithoutKey = nullptr;  // everything before the key, the only part fit to show
    TavixEngine::WWW* request = nullptr;
    float elapsed = 0;                        // game seconds of polling
    WebPoster* poster = nullptr;

    WebPostRoutine() = default;
    WebPostRoutine(WebPoster* owner, ravlex::String* postPath, ravlex::String* postBody);

    bool MoveNext() override;
    ravlex::Object* get_Current() override { return current; }
    ravlex::Object* GetCurrentObject() { return current; }
    void Dispose() override { state = kFinished; }
    // Raises NotSupportedException: a post is not repeated.
    void Reset() override;

private:
    void MakeRequest();
    // Yields nothing while the request runs and the timeout is not reached, else the request itself.
    bool Poll();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::WebPostRoutine)
