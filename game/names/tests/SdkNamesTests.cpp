// The script facade's texts where the SDK fixes them: the event names it is sent, and its default domain.
#include "game/names/SdkNames.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

namespace names = game::names;

// Checks text constants against literals and shape rules written out here, so an edit to a
// constant shows up as a failed test. The event names must match character for character, while
// the domain may be any host that keeps the required form.
TEST(SdkNames, TheEventsTheListenerComparesAreTheNativeSdksNamesVerbatim)
{
    struct Case {
        const char* constant;
        const char* text;
        // Spelled as a literal, never through the constant, so a changed constant cannot alter
        // both sides of the comparison.
        const char* expected;
    };
    const Case cases[] = {
        {"PELK_API_EVENT_READY", names::PELK_API_EVENT_READY, "PELK_API_EVENT_READY"},
        {"PELK_API_EVENT_OPENING_PELLADROME", names::PELK_API_EVENT_OPENING_PELLADROME,
         "PELK_API_EVENT_OPENING_PELLADROME"},
        {"PELK_API_EVENT_CLOSED_PELLADROME", names::PELK_API_EVENT_CLOSED_PELLADROME,
         "PELK_API_EVENT_CLOSED_PELLADROME"},
        {"PELK_API_EVENT_USER_CHANGED", names::PELK_API_EVENT_USER_CHANGED, "PELK_API_EVENT_USER_CHANGED"},
        {"PELK_API_EVENT_LOGIN_COMPLETE", names::PELK_API_EVENT_LOGIN_COMPLETE, "PELK_API_EVENT_LOGIN_COMPLETE"},
        {"PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED", names::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED,
         "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED"},
        {"PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED", names::PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED,
         "PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED"},
        {"PELK_API_EVENT_CHARACTER_TOKEN_REQUEST", names::PELK_API_EVENT_CHARACTER_TOKEN_REQUEST,
         "PELK_API_EVENT_CHARACTER_TOKEN_REQUEST"},
        {"PELK_API_EVENT_SERVICE_UNAVAILABLE", names::PELK_API_EVENT_SERVICE_UNAVAILABLE,
         "PELK_API_EVENT_SERVICE_UNAVAILABLE"},
    };
    // EXPECT_STREQ compares characters rather than pointers and lets the loop go on, so one run
    // reports every mismatch.
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, c.expected) << c.constant;
}

TEST(SdkNames, TheDefaultDomainIsAHostNameOnAReservedName)
{
    // The native side puts "https://" before the domain, so the default is a bare host that resolves nowhere.
    const std::string_view domain = names::Domain;
    constexpr std::string_view kReserved = ".invalid";
    EXPECT_EQ(domain.find("://"), std::string_view::npos);
    // Any one of these characters fails, which rules out a port, path, query or fragment.
    EXPECT_EQ(domain.find_first_of("/:?# "), std::string_view::npos);
    // Strictly longer, so a label must precede the suffix: "a.invalid" has 9 characters against 8.
    // The assert also stops the test before the unsigned subtraction below could wrap.
    ASSERT_GT(domain.size(), kReserved.size());
    EXPECT_EQ(domain.substr(domain.size() - kReserved.size()), kReserved);
}

} // namespace
