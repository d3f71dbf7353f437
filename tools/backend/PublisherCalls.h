// PublisherCalls: what the stand-in answers at the publisher's paths: the session check at the game resource
// address, the statistics submission (its signature checked with the settings' key) and the game manifest, the
// portal's entry document, its outside pages, its login and logout with their cookies, the event-analytics uploads
// and the marketing package's resources document.
#pragma once

#include "tools/backend/BackendCalls.h"
#include "tools/backend/BackendForm.h"
#include "tools/backend/PublisherKeys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::backend {

// The portal's own forms, below its entry route.
inline constexpr std::string_view kPortalLoginPath = "/mobile_api/login";
inline constexpr std::string_view kPortalLogoutPath = "/mobile_api/logout";
// The login form's fields; both are logged as marks with their length.
inline constexpr std::string_view kLoginNameField = "username";
inline constexpr std::string_view kLoginPasswordField = "password";
// The session and remember-me cookies live this long from the clock.
inline constexpr int64_t kSessionCookieSeconds = 24 * 3600;
inline constexpr int64_t kRememberMeCookieSeconds = 30 * 24 * 3600;
// A submission of more statistics than this is refused whole.
inline constexpr size_t kMaxSubmittedStatistics = 1000;

struct PublisherRequest {
    std::string_view method;
    std::string_view path;
    const std::vector<FormField>& query;
    const std::vector<FormField>& form;   // a form post's fields
    std::string_view body;                // the post's body as sent
    const std::vector<CookiePair>& cookies;
    const std::string* writeKey = nullptr;  // the upload's write key header, when sent
    bool https = false;                     // served over https: cookies are then marked secure
};

struct PublisherAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::string> setCookies;  // Set-Cookie values, in order
    Json logged = Json::object();         // members the request's log line adds
};

// "yyyy/MM/dd HH:mm:ss Z" in UTC: the server's time form ("2030/01/01 00:00:00 +0000").
std::string FormatServerTime(int64_t seconds);
// The cookie date form of an expiry: "Tue, 01 Jan 2030 00:00:00 GMT".
std::string FormatCookieTime(int64_t seconds);
// A statistic's value folded into the server's by its rule (compared without regard to case): "Add" sums
// (saturating), "Min" keeps the smaller, "Replace" the new one, "Max" and any other text the larger.
int64_t FoldStatistic(std::optional<int64_t> server, int64_t value, std::string_view type);
// The API cookie's value read: "absent", "well formed" ("api:VERSION:GAME:ios:SYSTEM:" and "pw" or nothing, the
// game id the seed's) or "malformed".
std::string ApiCookieState(const std::vector<CookiePair>& cookies, int64_t gameId);

class PublisherCalls {
public:
    PublisherCalls(BackendStore& store, const Seed& seed, BackendClock clock);
    // From now on submissions are checked with these keys; without them every submission is refused.
    void UseKeys(PublisherKeys keys) { m_Keys = std::move(keys); }

    // Fills a fresh database with the seed's users (their passwords hashed) and sessions; inside the caller's
    // transaction.
    void FillFromSeed();

    // Whether the path is one of the publisher's that the seed serves; an upload's body is JSON, not a form.
    bool Serves(std::string_view path) const;
    static bool IsUploadPath(std::string_view path);
    // The answer, inside one transaction; none when the store failed (the caller answers 500).
    std::optional<PublisherAnswer> Answer(const PublisherRequest& request);

private:
    struct Caller;
    PublisherAnswer SessionCheck(const PublisherRequest& request, const Caller& caller);
    PublisherAnswer SubmitStatistics(const PublisherRequest& request, const Caller& caller);
    PublisherAnswer Manifest(const PublisherRequest& request);
    PublisherAnswer Panel(const PublisherRequest& request);
    PublisherAnswer Page(const PublisherRequest& request);
    PublisherAnswer Login(const PublisherRequest& request);
    PublisherAnswer Logout(const PublisherRequest& request);
    PublisherAnswer Upload(const PublisherRequest& request);
    // The SDK's batch under the project's path: a JSON object whose members are the collections, each an array of
    // events, stored in the order the batch holds them.
    PublisherAnswer UploadCollections(const std::string& project, const Json& batch);
    PublisherAnswer Resources();

    Caller Identify(const PublisherRequest& request);
    Json UserInfo(const PublisherUser& user) const;
    const PublisherUser* User(int64_t id) const;
    std::string NewToken(std::string_view kind, int64_t user);
    StoredPassword HashPassword(std::string_view password, std::string salt) const;

    BackendStore& m_Store;
    const Seed& m_Seed;
    BackendClock m_Clock;
    PublisherKeys m_Keys;
    int64_t m_TokensMade = 0;  // with a fixed clock, new tokens follow from this count
};

} // namespace tavix::backend
