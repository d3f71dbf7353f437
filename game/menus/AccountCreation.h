// AccountCreation: what the account start-up and the name entry screens share: the managers they call, the rule of
// an acceptable typed name, and the handling of a created account's reply.
#pragma once

#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct BackendReply;
struct OnlineManager;
struct PrefsStore;

namespace account_creation {

// Most characters a typed name keeps, and the fewest it needs.
inline constexpr int32_t kMaxNameLength = 12;
inline constexpr int32_t kMinNameLength = 3;

OnlineManager* Online();
PrefsStore* Prefs();
ravlex::String* Text(const char* utf8);

// True when no account is stored: no text, the empty text or the registry's text of no account.
bool IsNoAccount(ravlex::String* storedId);
// The text without every character the name filter refuses (the same text when none is refused).
ravlex::String* WithoutRefusedCharacters(ravlex::String* text);
// Between the fewest and the most characters and no refused character.
bool IsAcceptableName(ravlex::String* name);
// True when the failed reply's error text is the backend's taken-name text. A reply that has no readable error
// (none at all, or a body that is no JSON object) is not a taken name.
bool IsNameTaken(ravlex::String* errorText);
ravlex::String* ErrorTextOf(BackendReply* reply);

// A successful creation: the account kept in the session store; the premium balance, the account's id and its name
// in the preferences, in that order; the session started in the analytics; the menu loaded. False, with nothing
// stored, when the reply's data is no account.
bool KeepCreatedAccount(BackendReply* reply);
// The connection-error overlay over the current scene.
void OpenConnectionError();
void LoadScene(const char* name);

} // namespace account_creation
} // namespace game
