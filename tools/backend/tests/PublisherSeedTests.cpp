// The seed's publisher part: every member checked by its kind, a refusal naming the member's path, and the copy
// the database keeps without the passwords and session cookies.
#include "tools/backend/BackendSeed.h"

#include "tools/backend/tests/BackendTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace backend_test;

TEST(PublisherSeed, ASeedThatLacksAFieldIsRefusedNamingIt)
{
    const Json seed = SeedJson();
    struct Case {
        std::function<void(Json&)> change;
        const char* error;
    };
    const Case cases[] = {
        {[](Json& s) { s["publisher"]["users"][1].erase("password"); }, "publisher.users[1].password is missing"},
        {[](Json& s) { s["publisher"]["users"][0]["join_date"] = "2026-05-04"; },
         "publisher.users[0].join_date is not a time YYYY-MM-DDTHH:MM:SSZ"},
        {[](Json& s) { s["publisher"]["statistics"][2].erase("stat_type"); },
         "publisher.statistics[2].stat_type is missing"},
        {[](Json& s) { s["publisher"]["statistics"][0]["id"] = "11"; }, "publisher.statistics[0].id is not an integer"},
        {[](Json& s) { s["publisher"]["badges"][0]["accomplishment_tasks"][1].erase("quota"); },
         "publisher.badges[0].accomplishment_tasks[1].quota is missing"},
        {[](Json& s) { s["publisher"]["badges"][1]["accomplishment_tasks"][0]["statistic_id"] = 99; },
         "publisher.badges[1].accomplishment_tasks[0].statistic_id names no statistic"},
        {[](Json& s) { s["publisher"]["config"].erase("adtrack"); }, "publisher.config.adtrack is missing"},
        {[](Json& s) { s["publisher"]["sessions"][0]["user"] = 1; }, "publisher.sessions[0].user names no user"},
        {[](Json& s) { s["publisher"].erase("game_id"); }, "publisher.game_id is missing"},
        {[](Json& s) { s["publisher"]["resources"][1]["attributes"][0]["value"] = "20"; },
         "publisher.resources[1].attributes[0].value is not an integer"},
    };
    for (const Case& c : cases)
    {
        Json changed = seed;
        c.change(changed);
        tavix::backend::Seed read;
        std::string error;
        EXPECT_FALSE(tavix::backend::ReadSeed(changed.dump(), read, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // A seed without the publisher's part serves none of its paths.
    Json without = seed;
    without.erase("publisher");
    tavix::backend::Seed read;
    std::string error;
    ASSERT_TRUE(tavix::backend::ReadSeed(without.dump(), read, error)) << error;
    EXPECT_FALSE(read.publisher.present);
}

TEST(PublisherSeed, TheKeptCopyHoldsNoPasswordOrSessionCookie)
{
    const std::string text = ReadText(SeedPath());
    const Json seed = Json::parse(text);
    const std::string kept = tavix::backend::RedactedSeedText(text);
    Json expected = seed;
    for (Json& user : expected["publisher"]["users"])
        user["password"] = "";
    for (Json& session : expected["publisher"]["sessions"])
        session["cookie"] = "";
    EXPECT_EQ(Json::parse(kept), expected);
    for (const Json& user : seed["publisher"]["users"])
        EXPECT_EQ(kept.find(user["password"].get<std::string>()), std::string::npos);
    for (const Json& session : seed["publisher"]["sessions"])
        EXPECT_EQ(kept.find(session["cookie"].get<std::string>()), std::string::npos);
    // The kept copy reads again, so a database goes on with it after a restart.
    tavix::backend::Seed read;
    std::string error;
    EXPECT_TRUE(tavix::backend::ReadSeed(kept, read, error)) << error;
    EXPECT_EQ(read.publisher.users.size(), seed["publisher"]["users"].size());
}

} // namespace
