// BackendTransport: how the backend client's calls leave the game. The one installed transport turns a call's path
// and ordered text fields into a request and completes it exactly once: code 1 and the reply's body on success,
// code 2 and a JSON object with the error flag set and the failure's text as data on failure.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct BackendReply;

// A call's fields in the order the call adds them.
using BackendFields = ravlex::Dictionary<ravlex::String*, ravlex::String*>;

struct TransportCallbackKind {};
struct BackendCallbackKind {};
// (code, reply text): what a transport reports back.
using TransportCallback = ravlex::DelegateOf<void(int32_t, ravlex::String*), TransportCallbackKind>;
// (status, reply): what a caller of the client hears; status 0 for every error.
using BackendCallback = ravlex::DelegateOf<void(int32_t, BackendReply*), BackendCallbackKind>;

// Data-free script interface; the implementing script class carries the state.
struct BackendTransport {
    virtual ~BackendTransport() = default;
    // Returns the running request's handle, which callers may keep or drop.
    virtual ravlex::Object* Send(ravlex::String* path, BackendFields* fields, TransportCallback* done) = 0;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BackendTransport)
RAVLEX_DECLARE_CLASS(game::TransportCallback)
RAVLEX_DECLARE_CLASS(game::BackendCallback)
