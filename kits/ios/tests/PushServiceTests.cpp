// PushService: payload files into property-list values within the platform's limits, timed delivery, and the
// registration's answer (the kept device token, or the configured error).
#include "kits/ios/PushService.h"

#include "kits/ios/tests/HostFixture.h"

#include "kits/ios/Application.h"

#include <gtest/gtest.h>

using ioskit::Value;

namespace
{
class PushDelegate : public ioskit::ApplicationDelegate
{
public:
    void DidReceiveRemoteNotification(ioskit::Application&, const Value& payload) override
    {
        payloads.push_back(payload);
        at.push_back(ioskit::RunLoop::Main().Now());
    }
    void DidRegisterForRemoteNotifications(ioskit::Application&, const Value::Bytes& token) override
    {
        tokens.push_back(token);
    }
    void DidFailToRegisterForRemoteNotifications(ioskit::Application&, const ioskit::Error& error) override
    {
        errors.push_back(error.localizedDescription.value_or("(none)"));
    }
    std::vector<Value> payloads;
    std::vector<double> at;
    std::vector<Value::Bytes> tokens;
    std::vector<std::string> errors;
};

class PushServiceTest : public ioskit_test::HostFixture
{
protected:
    void TearDown() override
    {
        ioskit::ConfigurePushService({});
        HostFixture::TearDown();
    }
};

// An object holding depth - 1 nested arrays: depth containers in all.
std::string Nested(int depth)
{
    const size_t arrays = static_cast<size_t>(depth - 1);
    return "{\"a\":" + std::string(arrays, '[') + "1" + std::string(arrays, ']') + "}";
}

TEST(PushPayload, JsonBecomesPropertyListValues)
{
    Value payload;
    std::string error;
    ASSERT_TRUE(ioskit::ParseRemotePayload(
        R"({"aps":{"alert":"hi","badge":3},"n":-7,"big":18446744073709551615,"r":0.25,"t":true,"f":false,"list":[1,"x"]})",
        payload, error)) << error;
    const Value expected = Value::Dictionary({
        {"aps", Value::Dictionary({{"alert", Value("hi")}, {"badge", Value::Integer(3)}})},
        {"n", Value::Integer(-7)},
        {"big", Value::Unsigned(18446744073709551615ull)},
        {"r", Value::Double(0.25)},
        {"t", Value::Boolean(true)},
        {"f", Value::Boolean(false)},
        {"list", Value::Array({Value::Integer(1), Value("x")})},
    });
    EXPECT_EQ(payload, expected);
    EXPECT_STREQ(payload.Find("n")->ObjCType(), "q");
    EXPECT_STREQ(payload.Find("big")->ObjCType(), "Q");
    EXPECT_STREQ(payload.Find("r")->ObjCType(), "d");
    EXPECT_TRUE(payload.Find("t")->IsBoolean());
}

TEST(PushPayload, RefusesWhatThePlatformWouldNot)
{
    struct Case
    {
        const char* name;
        std::string json;
        const char* error;  // empty: accepted
    };
    const std::string padTo2048 = "{\"p\":\"" + std::string(2048 - 8, 'x') + "\"}";
    const Case cases[] = {
        {"exactly 2048 bytes", padTo2048, ""},
        {"one byte more", "{\"p\":\"" + std::string(2048 - 7, 'x') + "\"}",
         "the payload is 2049 bytes, above the limit of 2048"},
        {"not JSON", "{\"aps\":", "the payload is no valid JSON"},
        {"not an object", "[1,2]", "the payload is no JSON object"},
        {"32 levels", Nested(32), ""},
        {"33 levels", Nested(33), "the payload is nested deeper than 32 levels"},
        {"a null", "{\"a\":[null]}", "the payload holds a null, which a property list cannot"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Value payload = Value("stale");
        std::string error;
        const bool accepted = ioskit::ParseRemotePayload(c.json, payload, error);
        EXPECT_EQ(accepted, c.error[0] == '\0');
        if (!accepted)
        {
            EXPECT_EQ(error, c.error);
            EXPECT_TRUE(payload.IsNull());
        }
    }
    EXPECT_EQ(padTo2048.size(), 2048u);
}

TEST_F(PushServiceTest, FilesAreReadWithinTheLimit)
{
    const std::string large = root + "/large.json";
    ioskit_test::WriteTextFile(large, "{\"p\":\"" + std::string(5000, 'x') + "\"}");
    Value payload;
    std::string error;
    EXPECT_FALSE(ioskit::ReadRemotePayloadFile(large, payload, error));
    EXPECT_EQ(error, "the payload is above the limit of 2048 bytes");
    EXPECT_FALSE(ioskit::ReadRemotePayloadFile(root + "/missing.json", payload, error));
    EXPECT_EQ(error, "the file cannot be read");
    ioskit_test::WriteTextFile(root + "/ok.json", "{\"k\":1}");
    EXPECT_TRUE(ioskit::ReadRemotePayloadFile(root + "/ok.json", payload, error));
    EXPECT_EQ(payload, Value::Dictionary({{"k", Value::Integer(1)}}));
}

TEST_F(PushServiceTest, APayloadArrivesAtItsHostTime)
{
    auto delegate = std::make_unique<PushDelegate>();
    PushDelegate* recorder = delegate.get();
    ioskit::Application application(std::move(delegate));
    ioskit::DeliverRemoteNotificationAt(103.5, Value::Dictionary({{"k", Value("late")}}));
    ioskit::DeliverRemoteNotificationAt(101.0, Value::Dictionary({{"k", Value("soon")}}));
    ioskit::RunLoop::Main().RunTurns(2);
    ASSERT_EQ(recorder->payloads.size(), 2u);
    EXPECT_EQ(recorder->payloads[0].Find("k")->StringValue(), "soon");
    EXPECT_EQ(recorder->at, (std::vector<double>{101.0, 103.5}));
}

TEST_F(PushServiceTest, RegistrationAnswersNextTurnWithTheKeptTokenOrTheError)
{
    auto delegate = std::make_unique<PushDelegate>();
    PushDelegate* recorder = delegate.get();
    ioskit::Application application(std::move(delegate));
    application.RegisterForRemoteNotifications();
    EXPECT_TRUE(recorder->tokens.empty());
    ioskit::RunLoop::Main().RunTurns(1);
    ASSERT_EQ(recorder->tokens.size(), 1u);
    EXPECT_EQ(recorder->tokens[0].size(), ioskit::kDeviceTokenBytes);
    // Kept beside the vendor identifier: a later process gets the same token.
    const std::string stored = ioskit_test::ReadTextFile(homePath + "/Library/.device_token");
    EXPECT_EQ(stored.size(), 65u);
    Reconfigure();
    EXPECT_EQ(ioskit::DeviceToken(), recorder->tokens[0]);

    ioskit::Error error;
    error.localizedDescription = "no connection";
    ioskit::ConfigurePushService({error});
    application.RegisterForRemoteNotifications();
    ioskit::RunLoop::Main().RunTurns(1);
    ioskit::ConfigurePushService({ioskit::Error{}});
    application.RegisterForRemoteNotifications();
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_EQ(recorder->errors, (std::vector<std::string>{"no connection", "(none)"}));
    EXPECT_EQ(recorder->tokens.size(), 1u);
}
}
