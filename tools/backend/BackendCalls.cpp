// BackendCalls: the call table's handlers over the store.
#include "tools/backend/BackendCalls.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "tools/backend/PublisherKeys.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>

namespace tavix::backend {

// Adds and stops at the int64_t limits instead of wrapping. Overflow needs both operands to have
// the same sign, so the sign of change tells which limit was passed: the maximum plus 5 stays the
// maximum, the minimum plus -1 stays the minimum. ReportEntry uses it for points and balance.
int64_t SaturatedSum(int64_t value, int64_t change)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(value, change, &sum))
        return sum;
    return change > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

namespace {

namespace names = game::names;


// The whole text must be one number that fits Integer: "12a", " 12", "+12" and an empty text give
// nothing, and so does 3000000000 for int32_t. A leading minus is accepted for signed types.
template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view text)
{
    Integer value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Leaves out items at or past their expiry, so one expiring exactly now is already gone. Only the
// answer is filtered; the stored list keeps them.
Json TimedItemsRecord(const std::vector<StoredTimedItem>& items, int64_t now)
{
    Json list = Json::array();
    for (const StoredTimedItem& item : items)
        if (item.expiry > now)
            list.push_back(MakeRecord(BackendRecord::NameEntryData, {{"name", item.name}, {"expiry", item.expiry}}));
    return list;
}

} // namespace

// What a handler gets for one call. Answer builds it and it ends with the call; fields and session
// refer to the form passed to Answer, not to copies. caller is set only when the row requires a
// session and the session is known.
struct BackendCalls::Context {
    const std::vector<FormField>& fields;
    const std::string* session = nullptr;  // the session field's value, when sent
    std::optional<StoredAccount> caller;   // the account of the session

    // The first field of that name, or null when it was not sent. A field sent empty gives a
    // pointer to an empty text, so the two cases stay distinct; later fields of the same name are
    // not seen.
    const std::string* Field(std::string_view name) const
    {
        for (const FormField& field : fields)
            if (field.name == name)
                return &field.value;
        return nullptr;
    }
};

// Parses without exceptions, so broken JSON comes back as a value that is no object and takes the
// first error. The errors are sentence endings for the caller to put a name before, and outTexts
// changes only on success.
bool ReadClientTexts(std::string_view settingsText, BackendClientTexts& outTexts, std::string& outError)
{
    const Json settings = Json::parse(settingsText, nullptr, false);
    if (!settings.is_object())
    {
        outError = "is no JSON object";
        return false;
    }
    const auto first = settings.find(names::kSignInText1);
    const auto third = settings.find(names::kSignInText3);
    if (first == settings.end() || !first->is_string() || third == settings.end() || !third->is_string())
    {
        outError = std::string("needs the texts ") + names::kSignInText1 + " and " + names::kSignInText3;
        return false;
    }
    outTexts = {first->get<std::string>(), third->get<std::string>()};
    return true;
}

// Searches for the slash after the "://", if there is one, so the scheme's own slashes are not
// taken for the path. A host followed by /a/b gives /a/b, a bare host gives /, and whatever
// follows the path stays attached to it.
std::string PathOfAddress(std::string_view address)
{
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t slash = address.find('/', start);
    return slash == std::string_view::npos ? std::string("/") : std::string(address.substr(slash));
}

int64_t BackendClock::Now() const
{
    return fixedSeconds ? *fixedSeconds : static_cast<int64_t>(std::time(nullptr));
}

// Checks the text against the pattern character by character, fills a tm and lets timegm turn it
// into seconds. Nothing but this one form passes: no fraction, no offset, no lower-case z.
std::optional<int64_t> ParseUtcTime(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ, digits where the pattern has them.
    constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kPattern.size())
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i)
        if (kPattern[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != kPattern[i])
            return std::nullopt;
    // The digits were checked above, so ParseInteger cannot fail and its result is read directly.
    // tm counts years from 1900 and months from 0: 2024-02 becomes 124 and 1.
    auto number = [&text](size_t at, size_t size) { return *ParseInteger<int>(text.substr(at, size)); };
    std::tm parts = {};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    parts.tm_sec = number(17, 2);
    // timegm rewrites its argument, so the fields as given are kept for the comparison. A second
    // of 60 becomes 0 of the next minute and is refused.
    const std::tm given = parts;
    const time_t seconds = timegm(&parts);
    // timegm normalises an impossible date (February 30th) into another: refuse what it moved.
    if (parts.tm_year != given.tm_year || parts.tm_mon != given.tm_mon || parts.tm_mday != given.tm_mday ||
        parts.tm_hour != given.tm_hour || parts.tm_min != given.tm_min || parts.tm_sec != given.tm_sec)
        return std::nullopt;
    return static_cast<int64_t>(seconds);
}

// format must take six ints in the order year, month, day, hour, minute, second. snprintf cuts the
// result at 63 characters.
std::string FormatUtcFields(int64_t seconds, const char* format)
{
    const time_t time = static_cast<time_t>(seconds);
    std::tm parts = {};
    gmtime_r(&time, &parts);
    char text[64] = {};
    std::snprintf(text, sizeof(text), format, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

std::string FormatUtcTime(int64_t seconds)
{
    return FormatUtcFields(seconds, "%04d-%02d-%02dT%02d:%02d:%02dZ");
}

// Each row gives a path, whether a known session is required, and the handler. Handlers that read
// context.caller do so without a check, so their rows must say true; only Nothing, SignIn and
// FetchVersions stand on rows that say false.
const BackendCalls::Row BackendCalls::kRows[] = {
    {names::kPathSessionA, false, &BackendCalls::Nothing},
    {names::kPathSessionNumberA, false, &BackendCalls::Nothing},
    {names::kPathSessionB, false, &BackendCalls::Nothing},
    {names::kPathSessionNumberB, false, &BackendCalls::Nothing},
    {names::kPathSessionNumberC, false, &BackendCalls::Nothing},
    {names::kPathSessionNumberD, false, &BackendCalls::Nothing},
    {names::kPathEmptyA, false, &BackendCalls::Nothing},
    {names::kPathEmptyB, false, &BackendCalls::Nothing},
    {names::kPathStoredSessionA, true, &BackendCalls::Nothing},
    {names::kPathStoredSessionB, true, &BackendCalls::Nothing},
    {names::kPathTextA, false, &BackendCalls::Nothing},
    {names::kPathSignIn, false, &BackendCalls::SignIn},
    // The session is the call's argument, and the account it names is the answer.
    {names::kPathSignInWithId, true, &BackendCalls::SignInWithId},
    {names::kPathLoadProfile, true, &BackendCalls::LoadProfile},
    {names::kPathSaveProfile, true, &BackendCalls::SaveProfile},
    {names::kPathFetchB, true, &BackendCalls::FetchRivals},
    {names::kPathFetchUserEntryB, true, &BackendCalls::FetchStandings},
    {names::kPathFetchC, false, &BackendCalls::FetchVersions},
    {names::kPathFetchUserEntry, true, &BackendCalls::FetchEntry},
    {names::kPathSendTextC, true, &BackendCalls::Nothing},
    {names::kPathReportEntry, true, &BackendCalls::ReportEntry},
    {names::kPathChangeBalance, true, &BackendCalls::ChangeBalance},
    {names::kPathSendNumberG, true, &BackendCalls::SendRank},
    {names::kPathFetchD, true, &BackendCalls::FetchStats},
    {names::kPathFetchUserA, true, &BackendCalls::FetchAccount},
    {names::kPathFetchUserB, true, &BackendCalls::FetchAccount},
    {names::kPathSendNumberH, true, &BackendCalls::Nothing},
    {names::kPathSendLongA, false, &BackendCalls::Nothing},
    {names::kPathSendLongB, false, &BackendCalls::Nothing},
    {names::kPathSendSignInText, true, &BackendCalls::Nothing},
    {names::kPathSendTextD, true, &BackendCalls::Nothing},
    {names::kPathFetchUserC, true, &BackendCalls::FetchAccount},
    {names::kPathFetchUserEntryByText, true, &BackendCalls::FetchEntryByName},
};

BackendCalls::BackendCalls(BackendStore& store, const Seed& seed, BackendClock clock)
    : m_Store(store), m_Seed(seed), m_Clock(clock)
{
}

// An exact, case-sensitive match of the whole path; null for a path that is no call.
const BackendCalls::Row* BackendCalls::FindRow(std::string_view path)
{
    for (const Row& row : kRows)
        if (path == row.path)
            return &row;
    return nullptr;
}

bool BackendCalls::IsCallPath(std::string_view path)
{
    return FindRow(path) != nullptr;
}

// Sessions are stored and looked up through this one hash, so FillFromSeed, SignIn and Answer must
// all use it; a different hash here would cut off the sessions already stored.
std::string BackendCalls::SessionHash(std::string_view session)
{
    return Sha256Digest(session);
}

// Fills the store in one transaction: the redacted seed text, then each roster account with its
// profile, then whatever fillMore adds. A failure before the commit rolls all of it back.
bool BackendCalls::FillFromSeed(std::string_view seedText, const std::function<void()>& fillMore)
{
    m_Store.Begin();
    // The passwords and sessions of the publisher's users outlive the fill only as hashes.
    m_Store.StoreSeed(RedactedSeedText(seedText));
    for (const SeedRosterEntry& entry : m_Seed.roster)
    {
        const Json& account = entry.account;
        // A member that is no text reads as empty; the number reader below likewise gives 0 for
        // one that is no whole number.
        auto text = [&account](std::string_view field) {
            const Json& value = account[RecordKey(BackendRecord::UserAccountData, field)];
            return value.is_string() ? value.get<std::string>() : std::string();
        };
        StoredAccount stored;
        stored.name = text("textA");
        stored.kind = text("textC");
        stored.points = entry.points;
        stored.balance = account[RecordKey(BackendRecord::UserAccountData, "balance")].get<int64_t>();
        stored.roster = true;
        // A roster account whose record carries a session text answers calls made with it (a developer screen's
        // fixed session); like every session it is kept only as its hash.
        const std::string session = text("session");
        // The profile is saved under the id the store gives the account, so the insert comes
        // first. An account without a session text gets no hash at all, not the hash of an empty
        // text.
        const int64_t id = m_Store.InsertAccount(stored, session.empty() ? std::string() : SessionHash(session));

        const Json& profile = account[RecordKey(BackendRecord::UserAccountData, "profile")];
        auto number = [&profile](std::string_view field) {
            const Json& value = profile[RecordKey(BackendRecord::PlayerProfileData, field)];
            return value.is_number_integer() ? value.get<int64_t>() : 0;
        };
        StoredProfile saved;
        const char* const levels[] = {"level1", "level2", "level3", "level4"};
        const char* const values[] = {"value5", "value6", "value7", "value8"};
        for (int i = 0; i < 4; ++i)
        {
            saved.levels[i] = number(levels[i]);
            saved.values[i] = number(values[i]);
        }
        const Json& entries = profile[RecordKey(BackendRecord::PlayerProfileData, "entries")];
        // Entries are kept as JSON text, which ProfileRecord parses back; a null becomes an empty
        // list.
        saved.entriesJson = entries.is_null() ? "[]" : DumpJson(OrderRecords(entries, BackendRecord::ProfileEntryData));
        const Json& items = profile[RecordKey(BackendRecord::PlayerProfileData, "timedItems")];
        if (items.is_array())
            for (const Json& item : items)
            {
                const Json& name = item[RecordKey(BackendRecord::NameEntryData, "name")];
                const Json& expiry = item[RecordKey(BackendRecord::NameEntryData, "expiry")];
                saved.timedItems.push_back({name.is_string() ? name.get<std::string>() : std::string(),
                                            expiry.is_number_integer() ? expiry.get<int64_t>() : 0});
            }
        m_Store.SaveProfile(id, saved);
    }
    // Runs before the commit, so what it writes to the store is kept or dropped together with the
    // seed.
    if (fillMore)
        fillMore();
    if (m_Store.Failed())
    {
        m_Store.Rollback();
        return false;
    }
    m_Store.Commit();
    return !m_Store.Failed();
}

// Runs one call as one store transaction: find the row, resolve the session, run the handler,
// commit. No value means an unknown path or a store failure; a refused call still has an answer,
// which carries the error.
std::optional<std::string> BackendCalls::Answer(std::string_view path, const std::vector<FormField>& fields)
{
    const Row* row = FindRow(path);
    if (!row)
        return std::nullopt;
    Context context{fields, nullptr, std::nullopt};
    context.session = context.Field(names::kFieldSession);
    // Handlers do not check the store after each write. They rely on the flag read below, which
    // must therefore start clear.
    m_Store.ClearFailure();
    m_Store.Begin();
    std::string reply;
    if (row->sessionRequired)
    {
        if (context.session)
            context.caller = m_Store.AccountBySessionHash(SessionHash(*context.session));
        // Covers a missing session field as well as an unknown session. The error fills reply,
        // which keeps the handler from running without a caller.
        if (!context.caller)
            reply = ErrorReply(kMsgUnknownSession);
    }
    if (reply.empty())
        reply = (this->*row->handler)(context);
    if (m_Store.Failed())
    {
        m_Store.Rollback();
        return std::nullopt;
    }
    // Error answers are committed too, so a handler must finish its checks before its first write,
    // as those below do.
    m_Store.Commit();
    if (m_Store.Failed())
        return std::nullopt;
    return reply;
}

// Returns the text meant for the client; SignIn stores only its SessionHash. On a fixed clock the
// text depends on the account's id, so the account must be inserted first.
std::string BackendCalls::NewSession(int64_t account)
{
    // Runs on a fixed clock repeat byte for byte, so their sessions follow from the account alone.
    if (m_Clock.fixedSeconds)
        return HexText(Sha256Digest("tavix-backend session " + std::to_string(account)).substr(0, 16));
    return HexText(RandomBytes(16));
}

// Reads the profile from the store each time, so a handler must save its changes before it builds
// the answer.
Json BackendCalls::ProfileRecord(int64_t account)
{
    const StoredProfile profile = m_Store.Profile(account);
    Json entries = Json::parse(profile.entriesJson, nullptr, false);
    // Stored text that does not parse is answered as an empty list and does not fail the call.
    if (entries.is_discarded())
        entries = Json::array();
    return MakeRecord(BackendRecord::PlayerProfileData,
                      {{"level1", profile.levels[0]},
                       {"level2", profile.levels[1]},
                       {"level3", profile.levels[2]},
                       {"level4", profile.levels[3]},
                       {"value5", profile.values[0]},
                       {"value6", profile.values[1]},
                       {"value7", profile.values[2]},
                       {"value8", profile.values[3]},
                       {"entries", entries},
                       {"timedItems", TimedItemsRecord(profile.timedItems, m_Clock.Now())}});
}

// Name, points and balance come from the struct passed in, while the profile is read from the
// store by id. A handler that changes the points must therefore update its own copy too, as
// ReportEntry does. Without a session the member is null, which NewEntryReply uses for the
// opponent.
Json BackendCalls::AccountRecord(const StoredAccount& account, const std::string* session)
{
    return MakeRecord(BackendRecord::UserAccountData, {{"session", session ? Json(*session) : Json()},
                                                       {"textA", account.name},
                                                       // The game reads the first number as the points.
                                                       {"numberA", account.points},
                                                       {"numberB", account.id},
                                                       {"balance", account.balance},
                                                       {"profile", ProfileRecord(account.id)},
                                                       {"textC", account.kind}});
}

// Answers the listed accounts twice: as the items of the page record and as ranking entries under
// their own keys. Positions come from standings, not from listed: with standings A, B, C, D,
// caller B, and A and C listed, A is 1, C is 3, the caller is 2 and the page's numberB is 4.
Json BackendCalls::PageRecord(const std::vector<StoredAccount>& listed, const std::vector<StoredAccount>& standings,
                              int64_t caller, int64_t tier)
{
    auto position = [&standings](int64_t id) {
        for (size_t i = 0; i < standings.size(); ++i)
            if (standings[i].id == id)
                return static_cast<int64_t>(i + 1);
        // 0 marks an account that is not in the standings; real positions start at 1.
        return int64_t(0);
    };
    Json items = Json::array();
    for (const StoredAccount& account : listed)
        items.push_back(MakeRecord(BackendRecord::PageItemData, {{"textA", account.name},
                                                                 {"textB", account.kind},
                                                                 {"numberA", account.points},
                                                                 {"texts", Json::array()},
                                                                 {"numberB", position(account.id)},
                                                                 {"numberC", account.id},
                                                                 {"numberD", account.rank},
                                                                 {"numberE", 0},
                                                                 {"textC", nullptr},
                                                                 {"flag", account.id == caller}}));
    Json page = MakeRecord(BackendRecord::RecordPageData,
                           {{"items", items}, {"numberA", position(caller)}, {"numberB", standings.size()}});
    Json entries = Json::array();
    for (const StoredAccount& account : listed)
    {
        static const SeedRankingLine kNone;
        const SeedRankingLine* line = RankingLineOf(account);
        if (line == nullptr)
            line = &kNone;
        // The caller's own entry has its flag set whatever the ranking line says.
        const bool own = account.id == caller;
        entries.push_back({{names::EntryNameKey, account.name},
                           {names::EntryTextKey, account.kind},
                           {names::EntryValueAKey, account.points},
                           {names::EntryValueBKey, position(account.id)},
                           {names::EntryValueCKey, line->valueC},
                           {names::EntryChangeKey, line->change},
                           {names::kPrefPremiumCurrency, account.rank},
                           // A player is challenged by name; the caller has no target.
                           {names::EntryTargetIdKey, own ? Json() : Json(account.name)},
                           {names::EntryFlagKey, own || line->flag},
                           {names::EntryItemKindsKey, line->itemKinds}});
    }
    page[names::RankingPositionKey] = position(caller);
    page[names::TierIdKey] = tier;
    page[names::RankingEntriesKey] = std::move(entries);
    return page;
}

// Finds the seed's line by comparing names. An account not marked as roster gets null without a
// search. The result points into the seed, so the caller must not free it.
const SeedRankingLine* BackendCalls::RankingLineOf(const StoredAccount& account) const
{
    if (!account.roster)
        return nullptr;
    for (const SeedRosterEntry& entry : m_Seed.roster)
        if (entry.account[RecordKey(BackendRecord::UserAccountData, "textA")] == account.name)
            return &entry.ranking;
    return nullptr;
}

std::string BackendCalls::Nothing(Context&)
{
    return SuccessReply(nullptr);
}

// Creates an account and never signs in to an existing one, since a taken name is an error. Client
// texts, empty name and taken name are checked in that order before anything is written; the kind
// is optional and becomes empty when not sent.
std::string BackendCalls::SignIn(Context& context)
{
    const std::string* name = context.Field(names::kFieldSignIn2);
    const std::string* kind = context.Field(names::kFieldSignIn4);
    if (m_ClientTexts)
    {
        const std::string* first = context.Field(names::kFieldSignIn1);
        const std::string* third = context.Field(names::kFieldSignIn3);
        // Both compared, so the time taken does not say which one differs.
        const bool firstSame = first && SameText(*first, m_ClientTexts->first);
        const bool thirdSame = third && SameText(*third, m_ClientTexts->third);
        if (!firstSame || !thirdSame)
            return ErrorReply(kMsgUnknownClient);
    }
    if (!name || name->empty())
        return ErrorReply(kMsgEmptyName);
    if (m_Store.AccountByName(*name))
        return ErrorReply(names::NameTakenError);
    StoredAccount account;
    account.name = *name;
    account.kind = kind ? *kind : std::string();
    account.balance = m_Seed.startingBalance;
    // Inserted without a session hash, because NewSession needs the id that the insert returns;
    // the hash is set just after.
    account.id = m_Store.InsertAccount(account, {});
    const std::string session = NewSession(account.id);
    m_Store.SetSessionHash(account.id, SessionHash(session));
    m_Store.SaveProfile(account.id, StoredProfile());
    // The starting balance is recorded as a change from 0, so the account's balance changes begin
    // with its creation.
    m_Store.RecordBalanceChange(account.id, 0, account.balance, names::kPathSignIn, m_Clock.Now());
    return SuccessReply(AccountRecord(account, &session));
}

// Answer has set caller for this row. The session text is echoed from the form, since the store is
// given only its hash.
std::string BackendCalls::SignInWithId(Context& context)
{
    return SuccessReply(AccountRecord(*context.caller, context.session));
}

std::string BackendCalls::FetchAccount(Context& context)
{
    return SuccessReply(AccountRecord(*context.caller, context.session));
}

std::string BackendCalls::LoadProfile(Context& context)
{
    return SuccessReply(ProfileRecord(context.caller->id));
}

// A partial update: it starts from the stored profile and replaces only the fields that were sent.
// A bad field returns before the single SaveProfile, so nothing of the call is kept, not even its
// good fields.
std::string BackendCalls::SaveProfile(Context& context)
{
    StoredProfile profile = m_Store.Profile(context.caller->id);
    // The three numbers the row sends, in the profile's second to fourth levels.
    const char* const numberFields[] = {names::kFieldProfileValue2, names::kStatLevel3, names::kStatLevel4};
    for (int i = 0; i < 3; ++i)
        if (const std::string* text = context.Field(numberFields[i]))
        {
            const std::optional<int64_t> number = ParseInteger<int64_t>(*text);
            if (!number)
                return ErrorReply(std::string(kMsgBadFieldPrefix) + numberFields[i]);
            // The offset leaves levels[0] out of this call's reach; ReportEntry is what raises it.
            profile.levels[i + 1] = *number;
        }
    if (const std::string* text = context.Field(names::kFieldTimedItems))
    {
        const Json items = ParseOutsideJson(*text);
        std::string error;
        bool good = items.is_array();
        // The check stops at the first bad item, and the name is looked at only after CheckRecord
        // has passed the record.
        for (size_t i = 0; good && i < items.size(); ++i)
            good = CheckRecord(items[i], BackendRecord::NameEntryData, error) &&
                   items[i][RecordKey(BackendRecord::NameEntryData, "name")].is_string();
        if (!good)
            return ErrorReply(std::string(kMsgBadFieldPrefix) + names::kFieldTimedItems);
        // The list sent replaces the stored one, so an empty array removes all items. A null
        // expiry is kept as 0.
        profile.timedItems.clear();
        for (const Json& item : items)
        {
            const Json& expiry = item[RecordKey(BackendRecord::NameEntryData, "expiry")];
            profile.timedItems.push_back({item[RecordKey(BackendRecord::NameEntryData, "name")].get<std::string>(),
                                          expiry.is_null() ? 0 : expiry.get<int64_t>()});
        }
    }
    if (const std::string* text = context.Field(names::kFieldProfileEntries))
    {
        const Json entries = ParseOutsideJson(*text);
        std::string error;
        bool good = entries.is_array();
        for (size_t i = 0; good && i < entries.size(); ++i)
            good = CheckRecord(entries[i], BackendRecord::ProfileEntryData, error);
        if (!good)
            return ErrorReply(std::string(kMsgBadFieldPrefix) + names::kFieldProfileEntries);
        profile.entriesJson = DumpJson(OrderRecords(entries, BackendRecord::ProfileEntryData));
    }
    m_Store.SaveProfile(context.caller->id, profile);
    // Built from what was stored, so items that have already expired are saved but missing from
    // the answer.
    return SuccessReply(ProfileRecord(context.caller->id));
}

std::string BackendCalls::FetchStandings(Context& context)
{
    const std::vector<StoredAccount> standings = m_Store.AccountsByPoints();
    return SuccessReply(PageRecord(standings, standings, context.caller->id, m_Seed.standingsTier));
}

// Takes accounts in standings order until rivalCount is reached, skipping the caller and, when a
// prefix is sent, names that do not start with it (case counts). The positions answered still
// refer to the full standings.
std::string BackendCalls::FetchRivals(Context& context)
{
    const std::vector<StoredAccount> standings = m_Store.AccountsByPoints();
    const std::string* prefix = context.Field(names::kFieldTextB);
    std::vector<StoredAccount> rivals;
    for (const StoredAccount& account : standings)
    {
        if (static_cast<int64_t>(rivals.size()) >= m_Seed.rivalCount)
            break;
        if (account.id != context.caller->id && (!prefix || account.name.starts_with(*prefix)))
            rivals.push_back(account);
    }
    return SuccessReply(PageRecord(rivals, standings, context.caller->id, m_Seed.rivalsTier));
}

std::string BackendCalls::FetchVersions(Context&)
{
    return SuccessReply(MakeRecord(BackendRecord::NumberPairData,
                                   {{"numberA", m_Seed.applicationVersion}, {"numberB", m_Seed.contentVersion}}));
}

// Stores a new entry owned by caller and answers it under a prefixed id, which ReportEntry takes
// apart again. The clock is read once so that the stored time and the answered one agree.
std::string BackendCalls::NewEntryReply(const StoredAccount& caller, const StoredAccount& opponent, int64_t number)
{
    StoredEntry entry;
    entry.account = caller.id;
    entry.opponent = opponent.id;
    entry.number = number;
    const int64_t now = m_Clock.Now();
    const int64_t id = m_Store.InsertEntry(entry, now);
    return SuccessReply(MakeRecord(BackendRecord::UserEntryData,
                                   {{"number", number},
                                    {"id", std::string(kEntryIdPrefix) + std::to_string(id)},
                                    {"textB", opponent.name},
                                    {"textC", FormatUtcTime(now)},
                                    {"account", AccountRecord(opponent, nullptr)}}));
}

std::string BackendCalls::FetchEntry(Context& context)
{
    const std::string* text = context.Field(names::kFieldEntryNumber);
    const std::optional<int32_t> number = text ? ParseInteger<int32_t>(*text) : std::nullopt;
    if (!number)
        return ErrorReply(std::string(kMsgBadFieldPrefix) + names::kFieldEntryNumber);
    // The opponent of entry number n is the roster's player n modulo the roster's size.
    const int64_t size = static_cast<int64_t>(m_Seed.roster.size());
    // In C++ the remainder keeps the sign of the dividend, so the size is added: with 5 players, 7
    // gives 2 and -1 gives -1 + 5 = 4. Widening to 64 bits keeps the sum from overflowing.
    const int64_t index = ((static_cast<int64_t>(*number) % size) + size) % size;
    const Json& name = m_Seed.roster[static_cast<size_t>(index)].account[RecordKey(BackendRecord::UserAccountData,
                                                                                   "textA")];
    const std::optional<StoredAccount> opponent = m_Store.AccountByName(name.get<std::string>());
    if (!opponent)
        return ErrorReply(kMsgUnknownPlayer);
    return NewEntryReply(*context.caller, *opponent, *number);
}

// The caller's own name is refused with the same error as an unknown one. Entries made this way
// carry the number 0.
std::string BackendCalls::FetchEntryByName(Context& context)
{
    const std::string* name = context.Field(names::kFieldTextE);
    const std::optional<StoredAccount> opponent = name ? m_Store.AccountByName(*name) : std::nullopt;
    if (!opponent || opponent->id == context.caller->id)
        return ErrorReply(kMsgUnknownPlayer);
    return NewEntryReply(*context.caller, *opponent, 0);
}

// Settles an entry once. The entry's id, owner and state, the results and the report number are
// checked first; then points, balance, the settled mark and the result are written in the
// transaction that Answer opened, so a store failure undoes them together.
std::string BackendCalls::ReportEntry(Context& context)
{
    const std::string* idText = context.Field(names::kFieldEntryId);
    std::optional<int64_t> id;
    if (idText && idText->starts_with(kEntryIdPrefix))
        id = ParseInteger<int64_t>(std::string_view(*idText).substr(kEntryIdPrefix.size()));
    const std::optional<StoredEntry> entry = id ? m_Store.Entry(*id) : std::nullopt;
    // Another account's entry gets the same error as one that does not exist, so the answer does
    // not tell the two apart.
    if (!entry || entry->account != context.caller->id)
        return ErrorReply(kMsgUnknownEntry);
    // Without this a repeated report would change points and balance again.
    if (entry->settled)
        return ErrorReply(kMsgEntryReported);
    const std::string* resultsText = context.Field(names::kFieldResults);
    const Json results = resultsText ? ParseOutsideJson(*resultsText) : Json();
    // An empty array passes, since all_of is true for it, and counts as a loss below; a missing
    // field does not pass.
    const bool textList = results.is_array() && std::all_of(results.begin(), results.end(),
                                                            [](const Json& value) { return value.is_string(); });
    if (!textList)
        return ErrorReply(std::string(kMsgBadFieldPrefix) + names::kFieldResults);
    const std::string* numberText = context.Field(names::kFieldReportNumber);
    const std::optional<int32_t> reportNumber = numberText ? ParseInteger<int32_t>(*numberText) : std::nullopt;
    if (!reportNumber)
        return ErrorReply(std::string(kMsgBadFieldPrefix) + names::kFieldReportNumber);

    const SeedReportRule& rule = m_Seed.report;
    StoredAccount account = *context.caller;
    StoredResult result;
    result.entry = entry->id;
    result.number = entry->number;
    result.won = !results.empty() && results[0].get<std::string>() == rule.winResult;
    result.pointsBefore = account.points;
    // Points stop at 0: 10 points with a lossPoints of -25 become 0, and FetchStats then shows a
    // change of -10. The balance has no such floor.
    result.pointsAfter =
        std::max<int64_t>(0, SaturatedSum(account.points, result.won ? rule.winPoints : rule.lossPoints));
    result.balanceChange = result.won ? rule.winBalance : rule.lossBalance;
    result.reportNumber = *reportNumber;
    result.resultCount = static_cast<int64_t>(results.size());
    result.stamp = m_Clock.Now();
    const int64_t balanceBefore = account.balance;
    account.points = result.pointsAfter;
    account.balance = SaturatedSum(account.balance, result.balanceChange);
    m_Store.SetPointsAndBalance(account.id, account.points, account.balance);
    m_Store.RecordBalanceChange(account.id, balanceBefore, account.balance, names::kPathReportEntry, result.stamp);
    m_Store.SettleEntry(entry->id);
    m_Store.InsertResult(result, account.id, DumpJson(results));
    if (result.won && rule.winLevel1 != 0)
    {
        // A win may raise the profile's first level, so a client sees a rank rise in the answer.
        StoredProfile profile = m_Store.Profile(account.id);
        profile.levels[0] += rule.winLevel1;
        // Must come before AccountRecord below, which reads the profile from the store.
        m_Store.SaveProfile(account.id, profile);
    }
    return SuccessReply(AccountRecord(account, context.session));
}

// The number sent becomes the new balance and is not added to the old one: 500 with 300 sent is
// 300. The points are passed along unchanged because the store call takes both.
std::string BackendCalls::ChangeBalance(Context& context)
{
    const std::string* text = context.Field(names::kFieldAmount);
    const std::optional<int32_t> amount = text ? ParseInteger<int32_t>(*text) : std::nullopt;
    if (!amount)
        return ErrorReply(std::string(kMsgBadFieldPrefix) + names::kFieldAmount);
    // The client decides the balance; the stand-in keeps what it is sent.
    m_Store.SetPointsAndBalance(context.caller->id, context.caller->points, *amount);
    m_Store.RecordBalanceChange(context.caller->id, context.caller->balance, *amount, names::kPathChangeBalance,
                                m_Clock.Now());
    return SuccessReply(static_cast<int64_t>(*amount));
}

// Stores the rank and answers the amount granted for it; the balance is not changed here. A rank
// without a grant answers 0, and if several grants share the rank the last one counts.
std::string BackendCalls::SendRank(Context& context)
{
    const std::string* text = context.Field(names::kPrefRank);
    const std::optional<int32_t> rank = text ? ParseInteger<int32_t>(*text) : std::nullopt;
    if (!rank)
        return ErrorReply(std::string(kMsgBadFieldPrefix) + names::kPrefRank);
    int64_t grant = 0;
    for (const SeedGrant& row : m_Seed.grants)
        if (row.rank == *rank)
            grant = row.amount;
    m_Store.SetRank(context.caller->id, *rank);
    return SuccessReply(grant);
}

// Before an account's first report the result members come from a default StoredResult instead of
// an error. stat9 is the rank stored now, not the one at the time of the report.
std::string BackendCalls::FetchStats(Context& context)
{
    const StoredResult result = m_Store.LatestResult(context.caller->id).value_or(StoredResult());
    return SuccessReply(MakeRecord(BackendRecord::PlayerStatsData,
                                   {{"stat1", result.pointsAfter},
                                    {"stat2", result.pointsBefore},
                                    {"stat3", result.balanceChange},
                                    {"stat4", result.reportNumber},
                                    {"stat5", result.resultCount},
                                    {"stat6", result.pointsAfter - result.pointsBefore},
                                    {"stat7", result.entry},
                                    {"flag", result.won},
                                    {"stat8", result.number},
                                    {"stat9", context.caller->rank}}));
}

} // namespace tavix::backend
