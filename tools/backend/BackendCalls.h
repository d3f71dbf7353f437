// BackendCalls: what the stand-in answers at each of the game's backend paths: a handler per row of the call
// table, checking the session where the row sends the stored one as required, reading the row's fields and
// answering the record the registry's reply table names, or a backend error.
#pragma once

#include "tools/backend/BackendForm.h"
#include "tools/backend/BackendSeed.h"
#include "tools/backend/BackendStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::backend {

// The stand-in's own error messages (a taken name answers the game's NameTakenError), and the entry ids' prefix.
inline constexpr std::string_view kMsgUnknownSession = "The session is unknown. Sign in again.";
inline constexpr std::string_view kMsgEmptyName = "The name is empty.";
inline constexpr std::string_view kMsgUnknownEntry = "The entry is unknown.";
inline constexpr std::string_view kMsgEntryReported = "The entry was reported already.";
inline constexpr std::string_view kMsgUnknownPlayer = "There is no player of that name.";
inline constexpr std::string_view kMsgBadFieldPrefix = "The request's field is not valid: ";
inline constexpr std::string_view kMsgUnknownClient = "The game client is not known.";
inline constexpr std::string_view kEntryIdPrefix = "entry-";

// value + change held at the 64-bit limits: a rule or a stored number near them never wraps round.
int64_t SaturatedSum(int64_t value, int64_t change);

// The time every call uses: the fixed instant of --clock, or the real clock without it.
struct BackendClock {
    std::optional<int64_t> fixedSeconds;  // seconds since 1970
    int64_t Now() const;
};

// "YYYY-MM-DDTHH:MM:SSZ" to seconds since 1970 and back; none for any other text or an impossible date.
std::optional<int64_t> ParseUtcTime(std::string_view text);
std::string FormatUtcTime(int64_t seconds);
// The time's UTC year, month, day, hour, minute and second, in that order, through a printf format of six ints.
std::string FormatUtcFields(int64_t seconds, const char* format);

// The path of an address ("https://host/a/b" gives "/a/b"; "/" for an address without one).
std::string PathOfAddress(std::string_view address);

// The fixed first and third sign-in texts the game sends (its settings kSignInText1 and kSignInText3): with them a
// sign-in whose texts differ is refused.
struct BackendClientTexts {
    std::string first;
    std::string third;
};

// Reads the two texts from a settings document (content/settings/development.json); false with the reason.
bool ReadClientTexts(std::string_view settingsText, BackendClientTexts& outTexts, std::string& outError);

class BackendCalls {
public:
    // With a fixed clock new sessions are drawn from the account's number, so two runs answer the same bytes;
    // otherwise from the system's random source.
    BackendCalls(BackendStore& store, const Seed& seed, BackendClock clock);
    // From now on a sign-in must send these texts.
    void RequireClientTexts(BackendClientTexts texts) { m_ClientTexts = std::move(texts); }

    // Fills a fresh database from the seed in one transaction: the seed's text, then the roster's accounts in seed
    // order with their profiles, then what fillMore adds (the publisher's side). False (nothing kept) when the
    // store fails.
    bool FillFromSeed(std::string_view seedText, const std::function<void()>& fillMore = {});

    // Whether the path (below the base address) is one of the call table's.
    static bool IsCallPath(std::string_view path);
    // The reply body of one call, inside one transaction; none when the store failed (the caller answers 500).
    std::optional<std::string> Answer(std::string_view path, const std::vector<FormField>& fields);

    // The stored form of a session: its SHA-256, so the database never holds the session itself.
    static std::string SessionHash(std::string_view session);

private:
    struct Context;
    using Handler = std::string (BackendCalls::*)(Context&);
    struct Row {
        const char* path;
        bool sessionRequired;  // the row sends the stored session, required: an unknown one is an error
        Handler handler;
    };
    static const Row kRows[];
    static const Row* FindRow(std::string_view path);

    std::string SignIn(Context& context);
    std::string SignInWithId(Context& context);
    std::string LoadProfile(Context& context);
    std::string SaveProfile(Context& context);
    std::string FetchRivals(Context& context);
    std::string FetchStandings(Context& context);
    std::string FetchVersions(Context& context);
    std::string FetchEntry(Context& context);
    std::string FetchEntryByName(Context& context);
    std::string ReportEntry(Context& context);
    std::string ChangeBalance(Context& context);
    std::string SendRank(Context& context);
    std::string FetchStats(Context& context);
    std::string FetchAccount(Context& context);
    std::string Nothing(Context& context);

    std::string NewSession(int64_t account);
    Json AccountRecord(const StoredAccount& account, const std::string* session);
    Json ProfileRecord(int64_t account);
    // The page as its record and, beside the record's members, the ranking panels' reading of it: the caller's
    // position and tier, and one entry per listed player with the seed's ranking line of a roster player.
    Json PageRecord(const std::vector<StoredAccount>& listed, const std::vector<StoredAccount>& standings,
                    int64_t caller, int64_t tier);
    const SeedRankingLine* RankingLineOf(const StoredAccount& account) const;
    std::string NewEntryReply(const StoredAccount& caller, const StoredAccount& opponent, int64_t number);

    BackendStore& m_Store;
    const Seed& m_Seed;
    BackendClock m_Clock;
    std::optional<BackendClientTexts> m_ClientTexts;
};

} // namespace tavix::backend
