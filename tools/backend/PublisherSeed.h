// PublisherSeed: the seed's "publisher" member, the publisher's service as the stand-in plays it: the game id, the
// portal's users (with their passwords, which only their hashes outlive) and the sessions made in advance, the
// remote configuration, the statistics and badges of the manifest, the portal's title, fingerprint and the bridge
// messages its page sends once loaded, and the marketing package's remote resources.
#pragma once

#include "tools/backend/BackendRecords.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavix::backend {

struct PublisherUser {
    int64_t id = 0;              // never 0, the guest's
    std::string username;
    std::string password;        // empty in a seed read back from the database
    std::string authToken;       // the game auth token the session check answers for the user
    bool premium = false;
    std::string powerupRewardsTier;
    int64_t joinDate = 0;        // seconds since 1970
    int64_t purLinkDate = 0;     // seconds since 1970
    Json spentOnQuorbs;          // a number, in US dollars
    int64_t notificationsCount = 0;
};

// A session made in advance: the cookie value a request sends, and whether it has ended.
struct PublisherSession {
    std::string cookie;  // empty in a seed read back from the database
    int64_t user = 0;
    bool ended = false;
};

struct PublisherSeed {
    bool present = false;  // a seed without "publisher" serves none of the publisher's paths
    int64_t gameId = 0;
    std::string ip;                // the address the session check reports for the caller
    std::string panelTitle;
    std::string panelFingerprint;
    Json config;                   // the remote configuration, as answered
    std::vector<PublisherUser> users;
    std::vector<PublisherSession> sessions;
    Json statistics;               // the manifest's statistics, as answered
    Json badges;                   // the manifest's badges, as answered
    Json bridgeMessages;           // [{"name", "value"[, "on"]}] the portal's page sends once loaded, or each time
                                   // the app sends it the message "on" names
    Json resources;                // the marketing package's resources document, as answered
    Json inAppMessages;            // [{"trigger", "button_action"}] of the same document; optional in the seed
    std::map<int64_t, std::string> statisticTypes;  // statistic id to its value rule, as the seed writes it
    std::set<int64_t> badgeStatistics;              // the statistics some badge task measures
};

// Reads the member; false with what is wrong (its path). outSeed.present stays false when the document lacks it.
bool ReadPublisherSeed(const Json& document, PublisherSeed& outSeed, std::string& outError);

// The seed text as the database keeps it: every password and session cookie emptied.
std::string RedactedSeedText(std::string_view seedText);

} // namespace tavix::backend
