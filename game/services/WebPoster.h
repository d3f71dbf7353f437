// WebPoster: sends a text body to an address made of its host, a caller's path and its key, without waiting for
// or reading the answer. The host and key are the services' settings when those are set.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct WebPoster : TavixEngine::MonoBehaviour {
    // The host's default address and an empty key.
    WebPoster();
    RAVLEX_STAMP_CONSTRUCTOR(WebPoster, TavixEngine::MonoBehaviour)

    ravlex::String* host = nullptr;  // scheme, name and port (and a path), no '/' at the end
    ravlex::String* key = nullptr;   // a credential: from the settings, never from source
    float timeout = 10.0f;                        // game seconds of per-frame polling before the hand-over

    // Takes the host and the key from the settings that are set (a run's --backend sets the host's).
    void Awake();
    // One routine per call, a coroutine of this component.
    void Post(ravlex::String* path, ravlex::String* body);

    // The caller's path as a URL path: every byte but the unreserved ones and '/' percent-encoded, and a "." or
    // ".." segment encoded too, so a path can neither end the path early nor climb above the host's.
    static ravlex::String* EscapePath(ravlex::String* path);
    // A query value: every byte but the unreserved ones percent-encoded.
    static ravlex::String* EscapeQueryValue(ravlex::String* value);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::WebPoster)
