// BackendWebTransport: the backend's calls over the engine's web requests. Each call is posted as a form to the
// base address followed by its path, waited for frame by frame up to the time limit and reported once: code 1 with
// the decoded body, code 2 with a JSON object of the error flag and the request's error text (null after the
// limit). The online manager's busy overlay is hidden before every report, and an error on any but the four quiet
// paths shows its connection popup first.
#pragma once

#include "game/services/BackendTransport.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/IEnumerator.h"

#include <cstdint>

namespace TavixEngine {
struct WWW;
struct WebForm;
}

namespace game {

struct BackendWebTransport : TavixEngine::MonoBehaviour, BackendTransport {
    BackendWebTransport();
    RAVLEX_STAMP_CONSTRUCTOR(BackendWebTransport, TavixEngine::MonoBehaviour)

    ravlex::String* baseUrl = nullptr;  // a call's path is appended as it stands; the backend address setting
                                        // replaces the built-in default when the component wakes
    float timeout = 10.0f;              // seconds of unscaled frame time a request may take

    void Awake();
    // Starts the request's routine on this component; the routine is the handle (it cannot be cancelled).
    ravlex::Object* Send(ravlex::String* path, BackendFields* fields, TransportCallback* done) override;
    // The routine of one request, not started.
    ravlex::IEnumerator* RequestRoutine(ravlex::String* path, BackendFields* fields, TransportCallback* done);
    // The JSON text of a failure: the error flag true, then the error text as data (null when there is none).
    static ravlex::String* FailureDocument(ravlex::String* error);
};

// One request, stepped once a frame by the engine: state 0 before the first step, 1 while waiting, -1 once it
// reported (or while a step runs).
struct BackendRequestRoutine : ravlex::Object, ravlex::IEnumerator {
    BackendRequestRoutine() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BackendRequestRoutine, ravlex::Object)

    TavixEngine::WebForm* form = nullptr;
    BackendFields* fields = nullptr;
    ravlex::String* path = nullptr;
    TavixEngine::WWW* request = nullptr;
    float elapsed = 0.0f;  // seconds of unscaled frame time waited so far
    TransportCallback* callback = nullptr;
    int32_t state = 0;
    ravlex::Object* current = nullptr;  // always null: each wait is one frame
    BackendWebTransport* owner = nullptr;

    bool MoveNext() override;
    ravlex::Object* get_Current() override { return current; }
    // Raises NotSupportedException: a request is not sent twice.
    void Reset() override;
    void Dispose() { state = -1; }

private:
    // Hides the busy overlay, then the callback; a refusal is the error of a request never made.
    void Report(ravlex::String* refusal);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BackendWebTransport)
RAVLEX_DECLARE_CLASS(game::BackendRequestRoutine)
