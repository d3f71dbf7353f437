// SocialRestKit: the social client's stateless REST pieces: the verbs and their names, how a path becomes an
// address, the query text and its splitter, the masking of credentials in what is logged, the answer decoding and
// the JSON pretty-printer.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

// A request's parameters in the order they were added; a null value is left out of the request.
using SocialParameters = ravlex::Dictionary<ravlex::String*, ravlex::String*>;

struct SocialCompletionKind {};
// (error text or null, decoded JSON value or the answer text): how every request reports back.
using SocialCompletion = ravlex::DelegateOf<void(ravlex::String*, ravlex::Object*), SocialCompletionKind>;

struct SocialRestKit {
    static constexpr int32_t kVerbGet = 0;
    static constexpr int32_t kVerbPost = 1;
    static constexpr int32_t kVerbPut = 2;
    static constexpr int32_t kVerbDelete = 3;

    // The verb's name in upper case; null for a number that is no verb.
    static ravlex::String* VerbName(int32_t verb);
    // Whether the path begins with a scheme of its own, so that it is used as the whole address.
    static bool IsAbsoluteAddress(ravlex::String* path);
    static ravlex::String* AddressFor(ravlex::String* baseAddress, ravlex::String* path);
    // "key=value&..." in table order, both sides URL-escaped, entries without a value left out.
    static ravlex::String* QueryText(SocialParameters* parameters);
    // The address with the query appended after '?' (or '&' when it holds one already); the address alone for an
    // empty query.
    static ravlex::String* WithQuery(ravlex::String* address, ravlex::String* query);
    // The part after the first '?' (the whole text without one) as pairs split at '&', key and value at the first
    // '='; a pair without '=' has the empty value, a repeated key keeps the last value. Values are not unescaped.
    static SocialParameters* SplitQuery(ravlex::String* text);
    // Whether a parameter carries a credential whose value is never written to a log.
    static bool IsSecretKey(ravlex::String* key);
    // The text with the value of every credential pair ("key=value" at the start or after '?' or '&') replaced
    // by the mask, for addresses and answers that are logged.
    static ravlex::String* MaskSecrets(ravlex::String* text);
    // A copy of a decoded JSON value in which every member named like a credential holds the mask instead.
    static ravlex::Object* MaskJsonSecrets(ravlex::Object* value);
    static bool BeginsLikeJson(ravlex::String* text);
    // The answer's value: decoded JSON when the text begins like JSON and decodes, else the text itself.
    static ravlex::Object* DecodeAnswer(ravlex::String* text);
    // The JSON text of a value parsed and written again indented; the empty text when it does not parse.
    static ravlex::String* PrettyPrint(ravlex::String* json);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialCompletion)
