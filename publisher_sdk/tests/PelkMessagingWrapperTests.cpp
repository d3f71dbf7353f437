// Tests of the marketing wrapper: its refusal without app id or key, the options by kind, pushes queued until the
// client exists, the SDK's and the raw events, user properties, rewards and raw purchases, and resources.
#include "publisher_sdk/PelkMessagingWrapper.h"

#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using pelk::PelkMessagingWrapper;
using pelk::PelkUtils::Json;

// Follows settings, pushes, events, user properties and purchases through the wrapper into its
// client, and checks them as the JSON entries of the client's queue. These settings are the
// minimum that initializeWithSettings accepts; until it has succeeded there is no client, and
// calls are skipped or, for pushes, held by the class. The shared client and the held pushes are
// class state, so the fixture resets them before and after each test. Refused or odd input is
// checked through the captured log.
Json Settings()
{
    return Json{{"messaging_app_id", 7}, {"messaging_api_key", "mkey"}};
}

class PelkMessagingWrapperTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        // The shared client and the pending pushes do not belong to one wrapper object. Left over
        // from another test, they would make sharedMessagingClient() non-null or send pushes into
        // the wrong queue.
        PelkMessagingWrapper::resetClassState();
        pelk::setDebug(true);
    }
    void TearDown() override
    {
        PelkMessagingWrapper::resetClassState();
        SdkTestFixture::TearDown();
    }

    // Counts over everything logged since the log was last cleared, so loops that look for the
    // same text in each case must call ClearLog() first.
    size_t CountLines(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos)
                ++count;
        return count;
    }

    // The client's queue as the journal will hold it.
    static std::vector<Json> Sent(const PelkMessagingWrapper& wrapper)
    {
        // Needs an initialized wrapper, as the client pointer is used without a check.
        return wrapper.messagingClient()->queue();
    }
};

TEST_F(PelkMessagingWrapperTest, AMissingAppIdOrKeyLeavesThePackageOff)
{
    // The id must be a number above zero and the key a text that is not empty. An id of "7" is
    // refused too: the text is not converted.
    const Json cases[] = {
        {{"messaging_app_id", 0}, {"messaging_api_key", "mkey"}},
        {{"messaging_app_id", -3}, {"messaging_api_key", "mkey"}},
        {{"messaging_app_id", 7}},
        {{"messaging_app_id", 7}, {"messaging_api_key", ""}},
        {{"messaging_app_id", "7"}, {"messaging_api_key", "mkey"}},
        {{"messaging_api_key", "mkey"}},
    };
    for (const Json& settings : cases)
    {
        SCOPED_TRACE(settings.dump());
        ClearLog();
        PelkMessagingWrapper wrapper;
        EXPECT_FALSE(wrapper.initializeWithSettings(settings, "player-1"));
        EXPECT_FALSE(wrapper.initialized());
        EXPECT_EQ(PelkMessagingWrapper::sharedMessagingClient(), nullptr);
        EXPECT_EQ(CountLines("the app id or the API key is missing"), 1u);
        // Only has to return without a client; gameUserUpdate is the call whose skip line is
        // checked.
        wrapper.addEvent("fight_end", Json::object());
        wrapper.gameUserUpdate({{"level", 2}});
        EXPECT_EQ(CountLines("not initialized: gameUserUpdate is skipped"), 1u);
    }
}

TEST_F(PelkMessagingWrapperTest, OptionsAreTakenByTheirKindAndBadOnesWarnOnce)
{
    PelkMessagingWrapper wrapper;
    Json settings = Settings();
    settings["messaging.collect_device_token"] = true;
    // The number 0 is accepted as false for a flag.
    settings["messaging.in_app_messages_enabled"] = 0;
    settings["messaging.max_concurrent_downloads"] = 5;
    settings["messaging.push_events"] = Json::array({"fight_end", "level_up"});
    settings["messaging.app_version"] = "2.1";
    settings["messaging.language"] = "fr";
    settings["messaging.colour"] = "blue";
    auto config = wrapper.messagingConfigFromSettings(settings);
    // Not among the settings above, so this is the default.
    EXPECT_TRUE(config.pushEnabled);
    EXPECT_TRUE(config.collectDeviceToken);
    EXPECT_FALSE(config.inAppMessagesEnabled);
    EXPECT_EQ(config.maxConcurrentDownloads, 5);
    EXPECT_EQ(config.pushEvents, (std::set<std::string>{"fight_end", "level_up"}));
    EXPECT_EQ(config.appVersion, "2.1");
    EXPECT_EQ(config.language, "fr");
    EXPECT_EQ(CountLines("unrecognized option messaging.colour"), 1u);
    EXPECT_EQ(CountLines("invalid value"), 0u);

    ClearLog();
    // Each option gets a value of a kind it does not take. Flags take numbers, but
    // max_concurrent_downloads does not take a boolean: true is refused and not read as 1.
    const Json wrong = {{"messaging.push_enabled", "yes"},        {"messaging.collect_device_token", Json::array()},
                        {"messaging.max_concurrent_downloads", true}, {"messaging.push_events", "fight_end"},
                        {"messaging.app_version", 3},              {"messaging.language", nullptr},
                        {"messaging.in_app_messages_enabled", "no"}};
    config = wrapper.messagingConfigFromSettings(wrong);
    // A push flag of the wrong kind is skipped, and the default has it on.
    EXPECT_TRUE(config.pushEnabled);
    // The same wrapper read true and 5 downloads just before. Getting false and 2 now shows that
    // each reading starts from the defaults and not from the last result.
    EXPECT_FALSE(config.collectDeviceToken);
    EXPECT_TRUE(config.inAppMessagesEnabled);
    EXPECT_EQ(config.maxConcurrentDownloads, 2);
    EXPECT_TRUE(config.pushEvents.empty());
    EXPECT_EQ(config.appVersion, "");
    for (const auto& [key, value] : wrong.items())
        EXPECT_EQ(CountLines("invalid value for the option " + key + ":"), 1u) << key;

    // A flag of the right kind does switch push off, so the true above came from the default.
    config = wrapper.messagingConfigFromSettings({{"messaging.push_enabled", false}});
    EXPECT_FALSE(config.pushEnabled);

    // Each unknown option gets its own warning, with no limit and no merging, even for 10000 of
    // them.
    Json many = Json::object();
    for (int i = 0; i < 10000; ++i)
        many["messaging.option_" + std::to_string(i)] = i;
    ClearLog();
    wrapper.messagingConfigFromSettings(many);
    EXPECT_EQ(CountLines("unrecognized option messaging.option_"), 10000u);
}

TEST_F(PelkMessagingWrapperTest, PushesBeforeTheClientAreQueuedAndHandedOnInOrder)
{
    // Called on the class while no wrapper exists, as for a push that arrives at launch. The class
    // holds both until a client can take them.
    PelkMessagingWrapper::processPushNotification({{"id", "launch"}});
    PelkMessagingWrapper::processPushNotification({{"id", "second"}});
    EXPECT_EQ(PelkMessagingWrapper::pendingPushNotifications().size(), 2u);
    EXPECT_EQ(CountLines("Queuing push notification: {\"id\":\"launch\"}"), 1u);

    PelkMessagingWrapper wrapper;
    ASSERT_TRUE(wrapper.initializeWithSettings(Settings(), "player-1"));
    EXPECT_EQ(wrapper.messagingClient(), PelkMessagingWrapper::sharedMessagingClient());
    EXPECT_EQ(wrapper.messagingClient()->userId(), "player-1");
    EXPECT_EQ(wrapper.messagingClient()->appId(), 7);
    // The held list must be emptied once it is handed on, or a later initialization could send the
    // same pushes again.
    EXPECT_TRUE(PelkMessagingWrapper::pendingPushNotifications().empty());
    EXPECT_EQ(CountLines("Processing 2 pending push notifications"), 1u);
    // Each push becomes an entry of its own under "push", in the order of arrival.
    EXPECT_EQ(Sent(wrapper), (std::vector<Json>{{{"push", {{"id", "launch"}}}}, {{"push", {{"id", "second"}}}}}));

    // Once the client exists a push goes straight on.
    PelkMessagingWrapper::processPushNotification({{"id", "third"}});
    EXPECT_EQ(CountLines("Forwarding push notification: {\"id\":\"third\"}"), 1u);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    EXPECT_EQ(Sent(wrapper).back(), (Json{{"push", {{"id", "third"}}}}));
}

TEST_F(PelkMessagingWrapperTest, SdkEventsKeepTheirNameAndOthersGoAsRawData)
{
    PelkMessagingWrapper wrapper;
    ASSERT_TRUE(wrapper.initializeWithSettings(Settings(), "player-1"));
    struct Case
    {
        const char* event;
        Json fields;
        Json expected;  // null: nothing sent
    };
    // An event starting with "messaging." goes out as an SDK event with its fields as payload, and
    // each "messaging." in the name is replaced, so messaging.rate.messaging.x changes in two
    // places. The match minds case: the name with a capital M stays as it is. Other names go out
    // as raw data: the fields are written as one JSON text with event_name added last. Fields that
    // cannot be written as JSON, such as a NaN or bytes that are no UTF-8, stop the event.
    const Case cases[] = {
        {"messaging.heartbeat", Json::object(), {{"event", "Pelladrome.heartbeat"}, {"payload", Json::object()}}},
        {"messaging.rate.messaging.x", {{"a", 1}},
         {{"event", "Pelladrome.rate.Pelladrome.x"}, {"payload", {{"a", 1}}}}},
        {"Messaging.push_notification_permission", {{"granted", true}},
         {{"event", "Messaging.push_notification_permission"}, {"payload", {{"granted", true}}}}},
        {"fight_end", {{"score", 12}, {"won", false}},
         {{"event", "Pelladrome.RawData.fight_end"},
          {"payload", {{"data", R"({"score":12,"won":false,"event_name":"fight_end"})"}}}}},
        {"installs", Json::object(),
         {{"event", "Pelladrome.RawData.installs"}, {"payload", {{"data", R"({"event_name":"installs"})"}}}}},
        {"bad_number", {{"ratio", std::numeric_limits<double>::quiet_NaN()}}, nullptr},
        {"bad_text", {{"name", "\xff\xfe"}}, nullptr},
    };
    // Nothing is uploaded in this test, so the queue only grows, and sent is the size it should
    // have by now.
    size_t sent = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        wrapper.addEvent(c.event, c.fields);
        const std::vector<Json> queue = Sent(wrapper);
        if (c.expected.is_null())
        {
            // An unchanged size shows that the bad event left no entry behind, not even one
            // without its fields.
            EXPECT_EQ(queue.size(), sent);
            EXPECT_EQ(CountLines(std::string("error creating json for event: ") + c.event + ": "), 1u);
            continue;
        }
        // Raises the expected size by one and checks it before back() is used, which needs a queue
        // that is not empty.
        ASSERT_EQ(queue.size(), ++sent);
        EXPECT_EQ(queue.back(), c.expected);
    }
}

TEST_F(PelkMessagingWrapperTest, UserPropertiesKeepTheSdkNamesApart)
{
    PelkMessagingWrapper off;
    off.pelkUserUpdate({{"num_sessions", 2}});  // no client: nothing happens

    PelkMessagingWrapper wrapper;
    ASSERT_TRUE(wrapper.initializeWithSettings(Settings(), "player-1"));
    // The SDK's own properties get the prefix "pelk.", and session_length_seconds is left out.
    // From the game's properties session_id is dropped, while guild goes on under its plain name,
    // so the two sets cannot overwrite each other.
    wrapper.pelkUserUpdate({{"num_sessions", 3}, {"session_length_seconds", 40}, {"idfv", "V-1"}});
    wrapper.gameUserUpdate({{"session_id", "s-9"}, {"guild", "owls"}});
    // Gives work waiting on the main run loop its turn before the queue is read. The two updates
    // must still be separate entries, in call order.
    ioskit::RunLoop::Main().RunTurns(10);
    EXPECT_EQ(Sent(wrapper), (std::vector<Json>{{{"user_update", {{"pelk.num_sessions", 3}, {"pelk.idfv", "V-1"}}}},
                                                {{"user_update", {{"guild", "owls"}}}}}));
}

TEST_F(PelkMessagingWrapperTest, RewardsAndRawPurchases)
{
    // The product itself is one item, and the text under "type" adds a second, each with the
    // amount 1. The soft currency is a number and counts with 100; the hard currency comes as the
    // text "5" and is left out.
    const auto rewards = PelkMessagingWrapper::rewardsFromProductId(
        "gems_10", {{"soft_currency_change", 100}, {"hard_currency_change", "5"}, {"type", "starter_bundle"}});
    EXPECT_EQ(rewards.items, (std::vector<std::pair<std::string, int64_t>>{{"gems_10", 1}, {"starter_bundle", 1}}));
    EXPECT_EQ(rewards.currencies, (std::vector<std::pair<std::string, int64_t>>{{"soft_currency_change", 100}}));

    PelkMessagingWrapper wrapper;
    ASSERT_TRUE(wrapper.initializeWithSettings(Settings(), "player-1"));
    struct Case
    {
        std::optional<std::string> receipt;
        bool warns;
    };
    // No receipt, an empty one and one that is not Base64 each give the warning; the last is
    // well-formed Base64 and gives none. The purchase is queued in all four cases, so a poor
    // receipt costs the validation but not the event.
    const Case cases[] = {{std::nullopt, true}, {"", true}, {"!!!", true}, {"cmVjZWlwdA==", false}};
    size_t sent = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.receipt.value_or("(none)"));
        ClearLog();
        wrapper.iapEventWithRawParameters("gems_10", 1.99, "EUR", c.receipt, {{"hard_currency_change", 7}});
        EXPECT_EQ(CountLines("Nil or empty receipt included with raw IAP Event. IAP Validation will not occur"),
                  c.warns ? 1u : 0u);
        const std::vector<Json> queue = Sent(wrapper);
        ASSERT_EQ(queue.size(), ++sent);
        EXPECT_EQ(queue.back()["purchase"], "gems_10");
        // An exact comparison of doubles works here because the price must pass through without
        // any arithmetic.
        EXPECT_EQ(queue.back()["local_cost"], 1.99);
        EXPECT_EQ(queue.back()["local_currency"], "EUR");
        // Given as a number, the hard currency does become a reward, unlike the text "5" above.
        EXPECT_EQ(queue.back()["rewards"]["currencies"],
                  (Json::array({{{"name", "hard_currency_change"}, {"amount", 7}}})));
    }
}

TEST_F(PelkMessagingWrapperTest, ResourcesAnswerOnceTheDocumentIsRead)
{
    PelkMessagingWrapper off;
    EXPECT_FALSE(off.getMessagingResource("auto_account").has_value());
    EXPECT_EQ(CountLines("not initialized: auto_account is skipped"), 1u);

    PelkMessagingWrapper wrapper;
    ASSERT_TRUE(wrapper.initializeWithSettings(Settings(), "player-1"));
    // A client alone is not enough: until a document is loaded the answer is none, with a
    // different line than for a missing client.
    EXPECT_FALSE(wrapper.getMessagingResource("auto_account").has_value());
    EXPECT_EQ(CountLines("no resources: getResource auto_account skipped"), 1u);

    ASSERT_TRUE(wrapper.messagingClient()->loadResources(
        R"({"resources": [{"id": "auto_account", "attributes": {"enabled": true, "limit": 4}}]})"));
    // The update is handled on the core data thread, so its log line and the resource are looked
    // at only after waiting for that thread.
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(CountLines("the marketing resources were updated"), 1u);
    const auto resource = wrapper.getMessagingResource("auto_account");
    ASSERT_TRUE(resource.has_value());
    // The defaults false and 0 differ from the document's true and 4, so these checks pass only if
    // the attributes were really read.
    EXPECT_TRUE(resource->attributeAsBool("enabled", false));
    EXPECT_EQ(resource->attributeAsInteger("limit", 0), 4);
    EXPECT_FALSE(wrapper.getMessagingResource("other").has_value());
}

TEST_F(PelkMessagingWrapperTest, TheButtonCallbackReachesTheInAppMessages)
{
    PelkMessagingWrapper wrapper;
    std::vector<std::string> actions;
    wrapper.setMessagingButtonCallback([&actions](const std::string& action) { actions.push_back(action); });
    EXPECT_EQ(CountLines("not initialized: setMessagingButtonCallback is skipped"), 1u);
    ASSERT_TRUE(wrapper.initializeWithSettings(Settings(), "player-1"));
    // The first callback was skipped for want of a client and is not kept, so it has to be set
    // again after initialization.
    wrapper.setMessagingButtonCallback([&actions](const std::string& action) { actions.push_back(action); });
    // The trigger is the name under which the event goes out, with the raw-data prefix, and not
    // the plain fight_end passed to addEvent.
    ASSERT_TRUE(wrapper.messagingClient()->loadResources(
        R"({"in_app_messages": [{"trigger": "Pelladrome.RawData.fight_end", "button_action": "open_shop"}]})"));
    wrapper.addEvent("fight_end", Json::object());
    // The list of actions may be read only once the client has finished its work on the event.
    wrapper.messagingClient()->waitUntilIdle();
    EXPECT_EQ(actions, std::vector<std::string>{"open_shop"});
    wrapper.uploadToServer();
    // The upload finishes over turns of the main run loop. Only then must the queue be empty and
    // the journal hold its single entry.
    ioskit::RunLoop::Main().RunTurns(10);
    EXPECT_TRUE(wrapper.messagingClient()->queue().empty());
    EXPECT_EQ(wrapper.messagingClient()->journal().size(), 1u);
}
}
