// The expiry indicator on the fixture's fixed UTC clock: the named timed entry of the signed-in profile, the last
// of its name counting, shows the active or the expired object.
#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/ExpiryIndicator.h"
#include "game/services/BackendRecords.h"
#include "game/services/OnlineManager.h"

#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using game::ExpiryIndicator;

// The fixture's clock in seconds since 1970 (account_flow_test::kClockTicks).
constexpr int64_t kNow = 1893456000;

// Each test runs the same path: store an account whose profile holds timed entries, build an
// indicator wired to two child objects, call Start by hand, then read the fields and which child
// is active. Start takes its entries from the account store and its time from the fixed clock, so
// the account has to be stored before Start runs. One test stores no account and covers that path
// instead.
class ExpiryIndicatorTest : public AccountFlowTest
{
protected:
    // Entries go into the list in the order given, which matters because a later entry of the same
    // name overrides an earlier one. An empty argument still gives a list, just one with no items.
    void Profile(const std::vector<std::pair<const char*, int64_t>>& entries)
    {
        auto* profile = ravlex::New<game::PlayerProfileData>();
        profile->timedItems = ravlex::New<ravlex::List<game::NameEntryData*>>();
        for (const auto& [name, expiry] : entries)
        {
            auto* entry = ravlex::New<game::NameEntryData>();
            entry->name = T(name);
            entry->expiry = expiry;
            profile->timedItems->Add(entry);
        }
        auto* account = ravlex::New<game::UserAccountData>();
        account->profile = profile;
        game::OnlineManager::StoreAccount(account);
    }
    // The active object starts on and the expired object off, so an expired outcome shows only if
    // Start switches both of them.
    ExpiryIndicator* NewIndicator(const char* entryName)
    {
        TavixEngine::GameObject* object = ScriptObject("Expiry");
        auto* indicator = AddScriptOf<ExpiryIndicator>(object);
        indicator->activeObject = ScriptObject("Active", object);
        indicator->expiredObject = ScriptObject("Expired", object, false);
        indicator->entryName = T(entryName);
        return indicator;
    }
};

TEST_F(ExpiryIndicatorTest, TheNamedEntrysEndAgainstNowChoosesTheObject)
{
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int64_t>> entries;
        // Zero when no entry has the name, so the time left becomes minus the whole clock value
        // and the expired object shows.
        double expiry;
        bool active;
    } cases[] = {
        {"an hour left", {{"boost", kNow + 3600}}, kNow + 3600.0, true},
        {"a second left", {{"other", kNow - 50}, {"boost", kNow + 1}}, kNow + 1.0, true},
        {"ended now", {{"boost", kNow}}, kNow + 0.0, false},
        {"ended a day ago", {{"boost", kNow - 86400}}, kNow - 86400.0, false},
        {"none of that name", {{"other", kNow + 3600}}, 0, false},
        {"the last of the name counts", {{"boost", kNow + 500}, {"other", kNow + 9}, {"boost", kNow - 5}},
         kNow - 5.0, false},
        {"the last counts the other way", {{"boost", kNow - 5}, {"boost", kNow + 500}}, kNow + 500.0, true},
        {"no entries", {}, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Profile(c.entries);
        ExpiryIndicator* indicator = NewIndicator("boost");
        indicator->Start();
        EXPECT_DOUBLE_EQ(indicator->expiryTime, c.expiry);
        // The boundary is strict: one second left is still active, while an end equal to now
        // leaves 0 and counts as expired.
        EXPECT_DOUBLE_EQ(indicator->remaining, c.expiry - static_cast<double>(kNow));
        EXPECT_EQ(indicator->activeObject->get_activeSelf(), c.active);
        EXPECT_EQ(indicator->expiredObject->get_activeSelf(), !c.active);
    }
}

TEST_F(ExpiryIndicatorTest, SecondsSinceTheEpochReadTheUtcClock)
{
    // Exact equality works because the clock stands still during the test.
    EXPECT_DOUBLE_EQ(ExpiryIndicator::SecondsSinceEpoch(), static_cast<double>(kNow));
}

TEST_F(ExpiryIndicatorTest, WithoutAProfileTheExpiredObjectShows)
{
    // No account was signed in: the store holds none.
    ExpiryIndicator* indicator = NewIndicator("boost");
    indicator->Start();
    EXPECT_FALSE(indicator->activeObject->get_activeSelf());
    EXPECT_TRUE(indicator->expiredObject->get_activeSelf());
}

} // namespace
