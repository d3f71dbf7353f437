// BackendSeed: the fixture a fresh database is filled from: the roster of other players with their accounts and
// points, the starting balance, the grant table by rank, the report rule, the version numbers and the content
// document, and the publisher's service (PublisherSeed). Its records carry the member keys of the registry's key
// rule.
#pragma once

#include "tools/backend/BackendRecords.h"
#include "tools/backend/PublisherSeed.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::backend {

// What a ranking page shows of a roster player beside its account: the change since the last standings, the flag
// that bars a challenge, the value C and the kinds of its three items.
struct SeedRankingLine {
    int64_t change = 0;
    bool flag = false;
    int64_t valueC = 0;
    std::vector<std::string> itemKinds;
};

struct SeedRosterEntry {
    int64_t points = 0;
    Json account;  // a UserAccountData object; its session is never answered
    SeedRankingLine ranking;  // the optional member "ranking"; zeros and no kinds without it
};

struct SeedGrant {
    int64_t rank = 0;
    int64_t amount = 0;
};

// How a report moves an account: the first result text equal to winResult makes a win.
struct SeedReportRule {
    std::string winResult;
    int64_t winPoints = 0;
    int64_t lossPoints = 0;
    int64_t winBalance = 0;
    int64_t lossBalance = 0;
    int64_t winLevel1 = 0;  // optional "win_level1": added to the account's profile level1 by a won report
};

struct Seed {
    int64_t startingBalance = 0;
    int64_t applicationVersion = 0;  // in tenths
    int64_t contentVersion = 0;      // in tenths
    int64_t rivalCount = 0;          // at most this many rivals in a rivals page
    std::string contentText;         // the content document, as served
    std::vector<SeedGrant> grants;
    SeedReportRule report;
    std::vector<SeedRosterEntry> roster;
    // The caller's tier on each ranking page (optional member "tiers": "standings" and "rivals"); 0 for none.
    int64_t standingsTier = 0;
    int64_t rivalsTier = 0;
    PublisherSeed publisher;
};

// Reads a seed document; false with what is wrong (the member's path, or the parser's line and column).
bool ReadSeed(std::string_view text, Seed& outSeed, std::string& outError);

} // namespace tavix::backend
