// SocialRecords: what the social network answers about the signed-in user: the session record (who, until when)
// and the second record (who, and a list of named values). Filled by RecordMapper from the decoded answer.
#pragma once

#include "game/services/BackendRecords.h"

namespace game {

struct SocialSessionRecord : ravlex::Object {
    ravlex::String* id = nullptr;
    ravlex::String* name = nullptr;
    int64_t expiresAt = 0;  // seconds since the Unix epoch, under the key "expires_at"
};

struct SocialCircleRecord : ravlex::Object {
    ravlex::String* id = nullptr;
    ravlex::List<NamedValueData*>* members = nullptr;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialSessionRecord)
RAVLEX_DECLARE_CLASS(game::SocialCircleRecord)
