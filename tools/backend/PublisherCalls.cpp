// PublisherCalls: the publisher's handlers over the store and the seed.
// Sections, in order: the texts the answers are made of (times, cookies, documents), the rules (folding, the API
// cookie), the seed's fill and the caller's session, then one handler a path: the session check, statistics, the
// manifest, the portal's document, pages, login and logout, the analytics upload and the resources.
#include "tools/backend/PublisherCalls.h"

#include "publisher_sdk/PelkTexts.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace tavix::backend {
namespace {

// Answers the publisher's HTTP paths from two sources: the seed, which holds the fixed data and
// the user records, and the store, which holds what changes, such as sessions, play counts and
// statistic values. Answer is the way in: it opens a transaction, finds the caller by the session
// cookie, hands the request to one handler by path and method, and commits unless the store has
// failed. A handler reports a refusal in its answer and leaves the transaction alone. Session
// cookies reach the store only as digests. Logins need FillFromSeed to have put the users into the
// store.
constexpr int kPasswordRounds = 10000;
// The length of one SHA-256 output. Neither it nor the round count is stored beside a password, so
// after a change of either the hashes already in a store no longer match.
constexpr size_t kPasswordHashBytes = 32;
// A time long past, which makes a browser drop the cookie; Logout sends it.
constexpr std::string_view kEpochCookieTime = "Thu, 01 Jan 1970 00:00:00 GMT";

// Changes only ASCII A to Z, whatever the locale, so "Add" becomes "add" and other bytes pass
// unchanged.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Accepts only a text that is a number from end to end and fits 64 bits: "12" and "-3" pass, while
// "", "+3", " 12" and "12x" give none.
std::optional<int64_t> Decimal(std::string_view text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The first field of a name wins. Null means that it is absent, while a field without text gives a
// pointer to an empty string. The pointer leads into the given list and lives no longer than it
// does.
const std::string* FieldOf(const std::vector<FormField>& fields, std::string_view name)
{
    for (const FormField& field : fields)
        if (field.name == name)
            return &field.value;
    return nullptr;
}

// Works as FieldOf does: exact name, first match, and a pointer into the request's own cookies.
const std::string* CookieOf(const std::vector<CookiePair>& cookies, std::string_view name)
{
    for (const CookiePair& cookie : cookies)
        if (cookie.name == name)
            return &cookie.value;
    return nullptr;
}

// Makes the body only. The handler sets the status itself, and several refusals leave it as it
// was.
std::string Refusal(std::string_view error)
{
    Json reply = Json::object();
    reply["success"] = false;
    reply["error"] = error;
    return DumpJson(reply);
}

// Text for an HTML document: the five marks that could end an element or an attribute escaped.
std::string Html(std::string_view text)
{
    std::string escaped;
    for (const char c : text)
    {
        // The text is read once, character by character, so the ampersand of an entity just added
        // is not escaped again.
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped.push_back(c);
        }
    }
    return escaped;
}

// Only the title is escaped here. Head and body go in as they are, so a caller must escape
// whatever it puts into them.
std::string Document(std::string_view title, std::string_view head, std::string_view body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + Html(title) + "</title>" +
           std::string(head) + "</head><body>" + std::string(body) + "</body></html>";
}

std::string Cookie(std::string_view name, std::string_view value, std::string_view expires, bool https)
{
    // HttpOnly keeps the cookie from page scripts. Secure is added for https only, because a
    // browser does not send such a cookie back over plain HTTP. Name and value are not escaped and
    // must hold no semicolon.
    return std::string(name) + "=" + std::string(value) + "; Path=/; Expires=" + std::string(expires) +
           "; HttpOnly" + (https ? "; Secure" : "");
}

} // namespace

std::string FormatServerTime(int64_t seconds)
{
    return FormatUtcFields(seconds, "%04d/%02d/%02d %02d:%02d:%02d +0000");
}

std::string FormatCookieTime(int64_t seconds)
{
    // Own tables keep the names English whatever the locale. They start with Sunday and January
    // because tm_wday and tm_mon count from 0 there: second 0 has weekday 4 and gives "Thu, 01 Jan
    // 1970 00:00:00 GMT".
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t time = static_cast<time_t>(seconds);
    std::tm parts = {};
    gmtime_r(&time, &parts);
    char text[64] = {};
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
                  kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

int64_t FoldStatistic(std::optional<int64_t> server, int64_t value, std::string_view type)
{
    // Without a stored value the submitted one stands, whatever the type. Treating "none" as 0
    // would be wrong for "min": a first value of 5 would turn into 0.
    if (!server)
        return value;
    const std::string rule = Lower(type);
    if (rule == "add")
        return SaturatedSum(*server, value);
    if (rule == "min")
        return std::min(*server, value);
    if (rule == "replace")
        return value;
    // Takes "max" and also any type not named above. With 10 stored and 4 submitted this keeps 10,
    // where "min" and "replace" give 4.
    return std::max(*server, value);
}

std::string ApiCookieState(const std::vector<CookiePair>& cookies, int64_t gameId)
{
    const std::string* value = CookieOf(cookies, pelk::kApiCookie);
    if (!value)
        return "absent";
    std::vector<std::string_view> parts;
    std::string_view rest = *value;
    // Stops at seven parts: six are wanted, and a seventh is enough to show that there are too
    // many, so a long cookie is not split to its end.
    while (parts.size() < 7)
    {
        const size_t colon = rest.find(':');
        parts.push_back(rest.substr(0, colon));
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    // Looks at the characters only, not at their arrangement: "4.2.1" passes, and so would a lone
    // dot.
    const auto version = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.';
        });
    };
    // The count is tested first, which keeps the indexes after it in range. The last part may be
    // empty but must be there, so its colon is required. A game id that is no number gives an
    // empty optional, which equals no id.
    const bool wellFormed = parts.size() == 6 && parts[0] == "api" && version(parts[1]) &&
                            Decimal(parts[2]) == gameId && parts[3] == pelk::kApiCookiePlatform &&
                            version(parts[4]) && (parts[5].empty() || parts[5] == pelk::kPersistentWebViewMark);
    return wellFormed ? "well formed" : "malformed";
}

// Describes three cases: a guest has no user and ended false, a signed-in caller has a user, and a
// caller with an ended session has no user and ended true. SessionCheck needs the last two fields
// apart, since it serves guests but refuses ended sessions.
struct PublisherCalls::Caller {
    const PublisherUser* user = nullptr;  // none: the guest
    bool ended = false;                   // the request's session has ended
};

PublisherCalls::PublisherCalls(BackendStore& store, const Seed& seed, BackendClock clock)
    : m_Store(store), m_Seed(seed), m_Clock(clock)
{
}

StoredPassword PublisherCalls::HashPassword(std::string_view password, std::string salt) const
{
    // The same password, salt and round count give the same bytes, and that is how Login checks a
    // password: it hashes the given one with the stored salt and compares.
    unsigned char hash[kPasswordHashBytes] = {};
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      kPasswordRounds, EVP_sha256(), static_cast<int>(sizeof(hash)), hash);
    return {std::move(salt), std::string(reinterpret_cast<const char*>(hash), sizeof(hash))};
}

std::string PublisherCalls::NewToken(std::string_view kind, int64_t user)
{
    // Counted before use, so that on a fixed clock two tokens of one kind for one user still
    // differ. The blanks in the digested text keep user 1 with count 23 apart from user 12 with
    // count 3.
    ++m_TokensMade;
    // Runs on a fixed clock repeat byte for byte, so their tokens follow from what they are for and their count.
    const std::string bytes =
        m_Clock.fixedSeconds ? Sha256Digest("tavix-backend portal " + std::string(kind) + " " + std::to_string(user) +
                                            " " + std::to_string(m_TokensMade))
                                   .substr(0, 16)
                             : RandomBytes(16);
    return HexText(bytes);
}

void PublisherCalls::FillFromSeed()
{
    // Meant for a store without these users: they are inserted plainly, so a second run is
    // recorded as a failure. No transaction is opened here and nothing is returned, so the caller
    // handles both through the store.
    const PublisherSeed& seed = m_Seed.publisher;
    for (const PublisherUser& user : seed.users)
    {
        // With a fixed clock the salt follows from the username, so repeated runs store the same
        // bytes; otherwise it is random. Both ways give it 16 bytes.
        const std::string salt = m_Clock.fixedSeconds ? Sha256Digest("tavix-backend salt " + user.username).substr(0, 16)
                                                      : RandomBytes(16);
        m_Store.InsertPublisherUser(user.id, user.username, HashPassword(user.password, salt));
    }
    // Stored by the digest of the cookie, the same way Identify looks it up. The false marks a
    // session and not a remember-me cookie, and the seed may list sessions that have ended
    // already.
    for (const PublisherSession& session : seed.sessions)
        m_Store.InsertPublisherSession(Sha256Digest(session.cookie), {session.user, false, session.ended});
}

bool PublisherCalls::IsUploadPath(std::string_view path)
{
    // Takes the base itself, or the base with a slash and at least one more character. For a base
    // "/e", "/e" and "/e/p" pass, while "/e/" and "/ex" do not. Upload needs this when it cuts the
    // project out of the path.
    const std::string base = PathOfAddress(pelk::kEventsUploadAddress);
    return path == base || (path.size() > base.size() + 1 && path.starts_with(base + "/"));
}

// Looks at the path and not at the method, so a known path with a wrong method still gets to
// Answer and its 405. The list has to name the same paths as the chain there; a new handler needs
// an entry in both.
bool PublisherCalls::Serves(std::string_view path) const
{
    if (!m_Seed.publisher.present)
        return false;
    return path.starts_with(pelk::kGameResourcePath) || path == pelk::kStatisticSubmitPath ||
           path == pelk::kManifestPath || path == pelk::kPortalEntryPath || path == kPortalLoginPath ||
           path == kPortalLogoutPath || path.starts_with(pelk::kPortalPagesPath) || IsUploadPath(path) ||
           path == PathOfAddress(pelk::kMessagingResourcesAddress);
}

// Returns a pointer into the seed, or null when the store holds an id that the seed does not list.
const PublisherUser* PublisherCalls::User(int64_t id) const
{
    for (const PublisherUser& user : m_Seed.publisher.users)
        if (user.id == id)
            return &user;
    return nullptr;
}

PublisherCalls::Caller PublisherCalls::Identify(const PublisherRequest& request)
{
    Caller caller;
    const std::string* cookie = CookieOf(request.cookies, pelk::kPortalSessionCookie);
    if (!cookie || cookie->empty())
        return caller;
    const std::optional<StoredPublisherSession> session = m_Store.PublisherSession(Sha256Digest(*cookie));
    // Remember-me cookies sit in the same table as sessions. Without the test of rememberMe, the
    // value of one sent as the session cookie would sign its user in.
    if (!session || session->rememberMe)
        return caller;
    // For an ended session the user stays null, so a handler that only asks for the user does not
    // take the caller for signed in.
    caller.ended = session->ended;
    if (!caller.ended)
        caller.user = User(session->user);
    return caller;
}

// Shared by SessionCheck and Login, so both describe a user alike. The auth token is not part of
// it; each of them adds it under a key of its own.
Json PublisherCalls::UserInfo(const PublisherUser& user) const
{
    Json info = Json::object();
    info["id"] = user.id;
    info["username"] = user.username;
    info["premium"] = user.premium;
    info["powerup_rewards_tier"] = user.powerupRewardsTier;
    info["join_date"] = FormatServerTime(user.joinDate);
    info["pur_link_date"] = FormatServerTime(user.purLinkDate);
    info["spent_on_quorbs"] = user.spentOnQuorbs;
    info["notifications_count"] = user.notificationsCount;
    return info;
}

// None means that the store failed and nothing was kept. A refusal, such as a bad signature, is an
// ordinary answer, and its transaction is committed.
std::optional<PublisherAnswer> PublisherCalls::Answer(const PublisherRequest& request)
{
    const std::string_view path = request.path;
    // HEAD is handled as GET, so it runs the same handler with the same effects on the store.
    const bool read = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    // A failure left from an earlier request would otherwise make this one roll back.
    m_Store.ClearFailure();
    // Reading requests get a transaction too, because a GET may write: SessionCheck counts a game
    // play. The caller is identified inside it, so the session and the handler's data come from
    // one state of the file.
    m_Store.Begin();
    const Caller caller = Identify(request);
    PublisherAnswer answer;
    if (path.starts_with(pelk::kGameResourcePath) && read)
        answer = SessionCheck(request, caller);
    else if (path == pelk::kStatisticSubmitPath && post)
        answer = SubmitStatistics(request, caller);
    else if (path == pelk::kManifestPath && read)
        answer = Manifest(request);
    else if (path == pelk::kPortalEntryPath && read)
        answer = Panel(request);
    else if (path.starts_with(pelk::kPortalPagesPath) && read)
        answer = Page(request);
    else if (path == kPortalLoginPath && post)
        answer = Login(request);
    else if (path == kPortalLogoutPath && post)
        answer = Logout(request);
    else if (IsUploadPath(path) && post)
        answer = Upload(request);
    else if (path == PathOfAddress(pelk::kMessagingResourcesAddress) && read)
        answer = Resources();
    else
    {
        // Reached when the path is served but not with this method.
        answer.status = 405;
        answer.contentType = "text/plain";
    }
    // The handler may have built an answer that reports success although a statement failed on the
    // way. Checking here drops that answer together with the half-made changes.
    if (m_Store.Failed())
    {
        m_Store.Rollback();
        return std::nullopt;
    }
    m_Store.Commit();
    // COMMIT can fail as well, for example on a full disk, so the answer is given out only after
    // it has gone through.
    if (m_Store.Failed())
        return std::nullopt;
    return answer;
}

PublisherAnswer PublisherCalls::SessionCheck(const PublisherRequest& request, const Caller& caller)
{
    const PublisherSeed& seed = m_Seed.publisher;
    PublisherAnswer answer;
    // All that follows the prefix must be the number: "12" is read as 12, while "12/x" gives none.
    const std::optional<int64_t> gameId = Decimal(request.path.substr(std::string_view(pelk::kGameResourcePath).size()));
    const std::string* resource = FieldOf(request.query, "path");
    if (gameId != seed.gameId || !resource || *resource != pelk::kSessionCheckPath)
    {
        answer.status = 404;
        answer.body = Refusal("resource");
        return answer;
    }
    // An ended session is refused, while a missing or unknown one goes on as a guest. This stands
    // before the count, so an ended session adds no game play.
    if (caller.ended)
    {
        answer.body = Refusal("session");
        return answer;
    }
    // Guests are counted together under user 0.
    const std::string* query = FieldOf(request.query, "query");
    if (query && *query == pelk::kRegisterGameplayQuery)
        m_Store.CountGameplay(caller.user ? caller.user->id : 0);
    Json reply = Json::object();
    reply["success"] = true;
    // A guest's reply has no user_info at all, but it does have an auth_token, which is empty.
    if (caller.user)
        reply["user_info"] = UserInfo(*caller.user);
    reply["auth_token"] = caller.user ? caller.user->authToken : std::string();
    reply["time"] = FormatServerTime(m_Clock.Now());
    reply["ip"] = seed.ip;
    reply["config"] = seed.config;
    // These are the seed's own data and the same for every caller; values a user has submitted are
    // not mixed in.
    reply["statistics"] = seed.statistics;
    reply["badges"] = seed.badges;
    reply["panel_fingerprint"] = seed.panelFingerprint;
    answer.body = DumpJson(reply);
    return answer;
}

PublisherAnswer PublisherCalls::SubmitStatistics(const PublisherRequest& request, const Caller& caller)
{
    const PublisherSeed& seed = m_Seed.publisher;
    PublisherAnswer answer;
    const std::string* userText = FieldOf(request.form, "user_id");
    const std::string* gameText = FieldOf(request.form, "game_id");
    const std::string* statsText = FieldOf(request.form, "stats");
    const std::string* signature = FieldOf(request.form, "s");
    // The checks run from here in a fixed order, form, signature, session, game, stats, and the
    // first that fails names the refusal. None of them sets a status, so the client has to read
    // the body.
    if (!userText || !gameText || !statsText || !signature)
    {
        answer.body = Refusal("form");
        return answer;
    }
    // The signature first: without the settings' key no submission is right.
    const bool signed_ = m_Keys.signatureKey &&
                         SameText(*signature, MobileSignature(*userText + *gameText + *statsText, *m_Keys.signatureKey,
                                                              m_Keys.signatureMask));
    if (!signed_)
    {
        answer.body = Refusal("signature");
        return answer;
    }
    const std::optional<int64_t> user = Decimal(*userText);
    // The user in the form must be the one the session belongs to: a session of user 5 cannot
    // submit for user 6. A guest cannot submit at all.
    if (caller.ended || !caller.user || user != caller.user->id)
    {
        answer.body = Refusal("session");
        return answer;
    }
    if (Decimal(*gameText) != seed.gameId)
    {
        answer.body = Refusal("game");
        return answer;
    }
    const Json stats = ParseOutsideJson(*statsText);
    // Text that did not parse is no object and is refused here too. The limit on the number of
    // entries keeps the loops below short.
    if (!stats.is_object() || stats.size() > kMaxSubmittedStatistics)
    {
        answer.body = Refusal("stats");
        return answer;
    }
    // Every value is checked before any is folded, so a refused submission changes nothing.
    std::vector<std::pair<int64_t, int64_t>> known;
    for (const auto& [name, value] : stats.items())
    {
        // Whole numbers only. A single 1.5 or "3" refuses the whole submission, even under an id
        // the seed does not know.
        if (!value.is_number_integer())
        {
            answer.body = Refusal("stats");
            return answer;
        }
        // A name that is no number, or an id without a type in the seed, is passed over and not
        // refused; it is missing from the reply as well.
        const std::optional<int64_t> id = Decimal(name);
        if (id && seed.statisticTypes.count(*id) != 0)
            known.emplace_back(*id, value.get<int64_t>());
    }
    Json server = Json::object();
    Json progress = Json::object();
    for (const auto& [id, value] : known)
    {
        // Reading, folding and writing back happen inside Answer's transaction, so no other writer
        // gets in between. With 10 stored and 4 submitted under "Add", 14 is stored, "stats"
        // answers 4 and the progress says 14.
        const int64_t folded = FoldStatistic(m_Store.StatisticValue(*user, id), value, seed.statisticTypes.at(id));
        m_Store.SetStatisticValue(*user, id, folded);
        // An "Add" answer is the amount accepted, which the SDK takes off its pending sum; answering the total
        // would leave the SDK a negative remainder to send back. The progress is the total either way.
        server[std::to_string(id)] = Lower(seed.statisticTypes.at(id)) == "add" ? value : folded;
        // Only statistics that a badge depends on appear in the progress.
        if (seed.badgeStatistics.count(id) != 0)
            progress[std::to_string(id)] = folded;
    }
    Json reply = Json::object();
    reply["success"] = true;
    reply["stats"] = server;
    // One flat key with a dot in its name, not an object inside "stats".
    reply["stats.prgs"] = progress;
    answer.body = DumpJson(reply);
    return answer;
}

PublisherAnswer PublisherCalls::Manifest(const PublisherRequest& request)
{
    const PublisherSeed& seed = m_Seed.publisher;
    PublisherAnswer answer;
    const std::string* game = FieldOf(request.query, "game_id");
    // A missing game id, a text that is no number and a foreign id get the same refusal. The
    // caller's session plays no part here, so guests get the manifest too.
    if (!game || Decimal(*game) != seed.gameId)
    {
        answer.body = Refusal("game");
        return answer;
    }
    Json manifest = Json::object();
    manifest["statistics"] = seed.statistics;
    manifest["badges"] = seed.badges;
    Json reply = Json::object();
    reply["success"] = true;
    reply["manifest"] = manifest;
    answer.body = DumpJson(reply);
    return answer;
}

namespace
{
// Every byte but ASCII letters, digits and - _ . ~ as %XX.
std::string PercentEncoded(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: as a signed char 0xC3 would be negative and its upper half would
    // index outside kHex. As it is, 0xC3 gives 12 and 3, so "%C3", and a blank gives "%20".
    for (const unsigned char c : text)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    return out;
}
}

PublisherAnswer PublisherCalls::Panel(const PublisherRequest& request)
{
    const PublisherSeed& seed = m_Seed.publisher;
    PublisherAnswer answer;
    answer.contentType = "text/html; charset=utf-8";
    const std::string* api = FieldOf(request.query, "api");
    // An empty version counts as a missing one. The status and a short page tell the client so.
    if (!api || api->empty())
    {
        answer.status = 400;
        answer.body = Document(seed.panelTitle, "", "<p>The portal needs the SDK version.</p>");
        return answer;
    }
    const std::string* debug = FieldOf(request.query, "debug");
    const bool debugging = debug && *debug == "true";
    // The messages as JSON inside a script element: no "<" may end it early.
    std::string messages;
    for (const char c : DumpJson(seed.bridgeMessages))
        messages += c == '<' ? std::string("\\u003c") : std::string(1, c);
    // The version comes from the request and is escaped before it goes into an attribute. The
    // debug mark needs no escaping, as it is one of two fixed words.
    const std::string head = "<meta name=\"panel-fingerprint\" content=\"" + Html(seed.panelFingerprint) +
                             "\"><meta name=\"panel-api\" content=\"" + Html(*api) +
                             "\"><meta name=\"panel-debug\" content=\"" + (debugging ? "true" : "false") + "\">";
    // The same messages as the page script the SDK's stand-in web view performs: each a navigation to the bridge
    // marker URL once the page has loaded, in order. Name and value are percent-encoded, so a line holds no blank
    // and the block no markup.
    // A message with "on" waits instead for the app to send the page a message of that name.
    std::string steps;
    for (const Json& message : seed.bridgeMessages)
    {
        const auto on = message.find("on");
        // An "on" that is not a string counts as none, and the message is sent after loading.
        const std::string when = on != message.end() && on->is_string()
                                     ? "on iosOmbrast('" + on->get<std::string>() + "' navigate "
                                     : std::string("after 0 navigate ");
        // Each message in the seed must have a name and a value, both strings; get throws on
        // another type. Colons and hash signs in them are encoded, so the marker between the two
        // stays easy to find: the name "a:b" becomes "a%3Ab".
        steps += when + PercentEncoded(message["name"].get<std::string>()) + ":##sendToApp##" +
                 PercentEncoded(message["value"].get<std::string>()) + "\n";
    }
    answer.body = Document(seed.panelTitle, head,
                           "<script type=\"application/json\" id=\"bridge-messages\">" + messages +
                               "</script><script type=\"text/x-tavix-page\">\n" + steps + "</script>");
    return answer;
}

PublisherAnswer PublisherCalls::Page(const PublisherRequest& request)
{
    PublisherAnswer answer;
    answer.contentType = "text/html; charset=utf-8";
    const std::string_view name = request.path.substr(std::string_view(pelk::kPortalPagesPath).size());
    // Allows ASCII letters, digits, dash, underscore, slash and dot, but no two dots in a row.
    // "shop/new" passes, while an empty name, "a..b" and "a b" get the 404.
    const bool plain = !name.empty() && name.find("..") == std::string_view::npos &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                  c == '-' || c == '_' || c == '/' || c == '.';
                       });
    if (!plain)
    {
        answer.status = 404;
        answer.body = Document(m_Seed.publisher.panelTitle, "", "<p>There is no such page.</p>");
        return answer;
    }
    // The name goes into the title as it is because Document escapes titles; in the body it has to
    // be escaped here.
    answer.body = Document(m_Seed.publisher.panelTitle + ": " + std::string(name), "",
                           "<h1 id=\"page\">" + Html(name) + "</h1>");
    return answer;
}

PublisherAnswer PublisherCalls::Login(const PublisherRequest& request)
{
    PublisherAnswer answer;
    const std::string* name = FieldOf(request.form, kLoginNameField);
    const std::string* password = FieldOf(request.form, kLoginPasswordField);
    const std::optional<std::pair<int64_t, StoredPassword>> stored =
        name ? m_Store.PublisherUserByName(*name) : std::nullopt;
    // An unknown name costs the one hash a known one does, so the time taken does not tell names apart.
    const StoredPassword expected =
        stored ? stored->second : StoredPassword{std::string(16, '\0'), std::string(kPasswordHashBytes, '\0')};
    // Runs on every path through the method; a missing password is hashed as an empty text. The
    // stored salt is needed to get the stored hash again.
    const StoredPassword given = HashPassword(password ? *password : std::string_view(), expected.salt);
    const PublisherUser* user = stored ? User(stored->first) : nullptr;
    // The comparison stands first, so it is made in every case. Equal hashes alone are not enough:
    // the user must be in the store and in the seed, and the password field must have been sent.
    // All these cases get one and the same refusal.
    if (!SameText(given.hash, expected.hash) || !stored || !password || !user)
    {
        answer.status = 401;
        answer.body = Refusal("login");
        return answer;
    }
    // The order of these three calls matters on a fixed clock: each token takes in the running
    // count, so swapping them changes all the values that depend on it.
    const std::string session = NewToken(pelk::kPortalSessionCookie, user->id);
    const std::string secure = NewToken(pelk::kPortalSecureCookie, user->id);
    const std::string remember = NewToken(pelk::kRememberMeCookie, user->id);
    // Only digests are stored, so the cookies cannot be read back from the file. The second flag
    // value, true for the remember-me row, is what makes Identify pass that row over.
    m_Store.InsertPublisherSession(Sha256Digest(session), {user->id, false, false});
    m_Store.InsertPublisherSession(Sha256Digest(remember), {user->id, true, false});
    // Read once, so the session and the secure cookie expire in the same second.
    const int64_t now = m_Clock.Now();
    // The session's line first, so a client's header table that keeps the first line of a name keeps the session's.
    answer.setCookies = {
        Cookie(pelk::kPortalSessionCookie, session, FormatCookieTime(now + kSessionCookieSeconds), request.https),
        Cookie(pelk::kPortalSecureCookie, secure, FormatCookieTime(now + kSessionCookieSeconds), request.https),
        Cookie(pelk::kRememberMeCookie, remember, FormatCookieTime(now + kRememberMeCookieSeconds), request.https),
    };
    // What the portal's "login" bridge message carries.
    Json reply = Json::object();
    reply["data"] = UserInfo(*user);
    reply["token"] = user->authToken;
    answer.body = DumpJson(reply);
    return answer;
}

PublisherAnswer PublisherCalls::Logout(const PublisherRequest& request)
{
    PublisherAnswer answer;
    // Ends the rows of both cookies Login stores. No valid session is asked for: a missing, empty
    // or unknown cookie is passed over and the answer is still a success.
    for (const char* name : {pelk::kPortalSessionCookie, pelk::kRememberMeCookie})
        if (const std::string* value = CookieOf(request.cookies, name); value && !value->empty())
            m_Store.EndPublisherSession(Sha256Digest(*value));
    // The four cookies are cleared whether or not the request sent them. A browser replaces a
    // cookie only when name and path match, so they go through Cookie again, which gives the same
    // path as at login; the past time and Max-Age=0 both tell it to drop them.
    for (const char* name :
         {pelk::kPortalSessionCookie, pelk::kPortalSecureCookie, pelk::kPortalFlashCookie, pelk::kRememberMeCookie})
        answer.setCookies.push_back(Cookie(name, "", kEpochCookieTime, request.https) + "; Max-Age=0");
    Json reply = Json::object();
    reply["success"] = true;
    answer.body = DumpJson(reply);
    return answer;
}

PublisherAnswer PublisherCalls::Upload(const PublisherRequest& request)
{
    PublisherAnswer answer;
    // When no key is set up, any write key that is not empty will do; when one is, it must match.
    const bool keyed = request.writeKey && !request.writeKey->empty() &&
                       (!m_Keys.eventsWriteKey || SameText(*request.writeKey, *m_Keys.eventsWriteKey));
    if (!keyed)
    {
        answer.status = 401;
        answer.body = Refusal("write key");
        return answer;
    }
    const Json batch = ParseOutsideJson(request.body);
    const std::string base = PathOfAddress(pelk::kEventsUploadAddress);
    // A longer path names the project after the base and a slash. IsUploadPath has made sure that
    // at least one character follows, so the cut is in range. On the base path the project comes
    // from the body.
    if (request.path.size() > base.size())
        return UploadCollections(std::string(request.path.substr(base.size() + 1)), batch);
    // The order counts: the batch is const, so a key may be read with brackets only after contains
    // has found it. An empty list of events passes and stores nothing.
    const bool formed = batch.is_object() && batch.contains("project_id") && batch["project_id"].is_string() &&
                        batch.contains("collection") && batch["collection"].is_string() &&
                        !batch["collection"].get<std::string>().empty() && batch.contains("events") &&
                        batch["events"].is_array() &&
                        std::all_of(batch["events"].begin(), batch["events"].end(),
                                    [](const Json& event) { return event.is_object(); });
    if (!formed)
    {
        answer.status = 400;
        answer.body = Refusal("batch");
        // The client gets the same refusal either way; only the log tells text that is no JSON
        // from JSON of another shape.
        answer.logged["batch"] = batch.is_discarded() ? "no JSON" : "not a batch";
        return answer;
    }
    const std::string project = batch["project_id"].get<std::string>();
    const std::string collection = batch["collection"].get<std::string>();
    Json properties = Json::array();
    const int64_t now = m_Clock.Now();
    for (const Json& event : batch["events"])
    {
        m_Store.InsertEvent(project, collection, DumpJson(event), now);
        // The log gets the names of an event's properties and not their values: an event with
        // level 3 and mode "x" is logged as "level" and "mode".
        Json names = Json::array();
        for (const auto& [name, value] : event.items())
            names.push_back(name);
        properties.push_back(std::move(names));
    }
    answer.logged["collection"] = collection;
    answer.logged["event_properties"] = properties;
    Json reply = Json::object();
    reply["success"] = true;
    // The number of events in this request, not the total in the store.
    reply["stored"] = batch["events"].size();
    answer.body = DumpJson(reply);
    return answer;
}

PublisherAnswer PublisherCalls::UploadCollections(const std::string& project, const Json& batch)
{
    PublisherAnswer answer;
    bool formed = batch.is_object() && !batch.empty();
    // Every list is looked at before the first insert, so one bad event leaves none of the others
    // stored. A body without collections is refused, but a collection with an empty list passes.
    if (formed)
        for (const auto& [collection, list] : batch.items())
            formed = formed && !collection.empty() && list.is_array() &&
                     std::all_of(list.begin(), list.end(), [](const Json& event) { return event.is_object(); });
    if (!formed)
    {
        answer.status = 400;
        answer.body = Refusal("batch");
        answer.logged["batch"] = batch.is_discarded() ? "no JSON" : "not a batch";
        return answer;
    }
    const int64_t now = m_Clock.Now();
    Json events = Json::array();
    size_t stored = 0;
    // The events of one request share a single time. A body with two events under "a" and one
    // under "b" stores three rows and logs three entries, each with its collection.
    for (const auto& [collection, list] : batch.items())
        for (const Json& event : list)
        {
            m_Store.InsertEvent(project, collection, DumpJson(event), now);
            Json names = Json::array();
            for (const auto& [name, value] : event.items())
                names.push_back(name);
            // A braced list of pairs that each start with a string becomes a JSON object, here
            // with the two keys "collection" and "properties".
            events.push_back(Json{{"collection", collection}, {"properties", std::move(names)}});
            ++stored;
        }
    answer.logged["project"] = project;
    // Upload has checked the key before it calls this; the log says that there was one and does
    // not show it.
    answer.logged["write_key"] = true;
    answer.logged["events"] = std::move(events);
    Json reply = Json::object();
    reply["success"] = true;
    reply["stored"] = stored;
    answer.body = DumpJson(reply);
    return answer;
}

// Takes neither the request nor the caller, so everyone gets the same answer, straight from the
// seed.
PublisherAnswer PublisherCalls::Resources()
{
    PublisherAnswer answer;
    Json reply = Json::object();
    reply["success"] = true;
    reply["resources"] = m_Seed.publisher.resources;
    reply["in_app_messages"] = m_Seed.publisher.inAppMessages;
    answer.body = DumpJson(reply);
    return answer;
}

} // namespace tavix::backend
