// BackendForm: the request texts the stand-in reads from outside: URL-encoded form bodies and query strings (fields
// in the order sent) and the cookie header (its values only for the session they name, never kept).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::backend {

struct FormField {
    std::string name;
    std::string value;
};

// Bounds on one form: more fields than this, or a name or value longer, refuse the request.
inline constexpr size_t kMaxFormFields = 1000;
inline constexpr size_t kMaxFieldBytes = 4 * 1024 * 1024;

// Fields separated by '&', each "name=value" ('=' may be missing: an empty value), '+' a blank and "%XX" a byte.
// False with the reason in outError on a bad escape, an empty name, a name sent twice or a bound exceeded; the
// fields read so far stay in outFields.
bool ParseForm(std::string_view text, std::vector<FormField>& outFields, std::string& outError);

struct CookiePair {
    std::string name;
    std::string value;  // never logged nor stored
};

// A Cookie header's pairs ("a=1; b=2"), in order, names and values trimmed of blanks; a pair without '=' or with
// an empty name is skipped.
std::vector<CookiePair> ParseCookies(std::string_view header);

// The names of a Cookie header's pairs ("a=1; b=2"), in order; a pair without '=' or with an empty name is skipped.
std::vector<std::string> ParseCookieNames(std::string_view header);

} // namespace tavix::backend
