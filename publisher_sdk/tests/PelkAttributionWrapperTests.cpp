// Tests of the attribution wrapper: its refusals at initialisation, the environment's log level, the sale's revenue
// and transaction id, and the fields that reach the attribution service.
#include "publisher_sdk/PelkAttributionWrapper.h"

#include "publisher_sdk/packages/AttributionPackage.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using pelk::PelkAttributionWrapper;
using pelk::PelkUtils::Json;
using pelk::packages::AttributionPackage;

Json CompleteSettings()
{
    return Json{{"attribution.sale", "tok-sale"},
                {"attribution.session", "tok-session"},
                {"attribution.install", "tok-install"},
                {"attribution.app_token", "app-7"},
                {"attribution.environment", "sandbox"}};
}

class RecordingDelegate : public pelk::packages::AttributionDelegate
{
public:
    void attributionChanged(const pelk::packages::PackageJson& attribution) override
    {
        received.push_back(attribution);
    }
    std::vector<pelk::packages::PackageJson> received;
};

class PelkAttributionWrapperTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        AttributionPackage::shared().reset();
        pelk::setDebug(true);
    }
    void TearDown() override
    {
        AttributionPackage::shared().reset();
        SdkTestFixture::TearDown();
    }

    bool LogHas(const std::string& text) const
    {
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(PelkAttributionWrapperTest, InitialisationRefusesAnyMissingTokenOrBadEnvironment)
{
    struct Case
    {
        const char* name;
        const char* key;
        Json value;  // null removes the key
        const char* warning;
    };
    const Case cases[] = {
        {"no session token", "attribution.session", nullptr, "no event token for session"},
        {"empty install token", "attribution.install", "", "no event token for install"},
        {"sale token not a text", "attribution.sale", 5, "no event token for sale"},
        {"no app token", "attribution.app_token", nullptr, "the app token is missing"},
        {"capital Production", "attribution.environment", "Production", "the environment Production is not"},
        {"no environment", "attribution.environment", nullptr, "the environment  is not"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AttributionPackage::shared().reset();
        ClearLog();
        Json settings = CompleteSettings();
        if (c.value.is_null())
            settings.erase(c.key);
        else
            settings[c.key] = c.value;
        PelkAttributionWrapper wrapper;
        wrapper.initializeWithSettings(settings, nullptr);
        EXPECT_FALSE(wrapper.initialized());
        EXPECT_FALSE(AttributionPackage::shared().started());
        EXPECT_TRUE(LogHas(c.warning));
        // Not even an install reaches the package.
        wrapper.sendEvent("install", Json{{"player_id", "p"}}, std::nullopt);
        EXPECT_TRUE(AttributionPackage::shared().journal().empty());
        EXPECT_TRUE(LogHas("not initialized: the event install is not sent"));
    }
}

TEST_F(PelkAttributionWrapperTest, EnvironmentSetsTheLogLevelAndTheDelegateHearsChanges)
{
    for (const char* environment : {"sandbox", "production"})
    {
        SCOPED_TRACE(environment);
        AttributionPackage::shared().reset();
        Json settings = CompleteSettings();
        settings["attribution.environment"] = environment;
        RecordingDelegate delegate;
        PelkAttributionWrapper wrapper;
        wrapper.initializeWithSettings(settings, &delegate);
        ASSERT_TRUE(wrapper.initialized());
        const auto config = AttributionPackage::shared().config();
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->appToken, "app-7");
        EXPECT_EQ(config->environment, environment);
        EXPECT_EQ(config->logLevel, std::string(environment) == "sandbox" ? pelk::packages::kAttributionLogVerbose
                                                                          : pelk::packages::kAttributionLogInfo);
        AttributionPackage::shared().reportAttributionChange({{"campaign", "spring"}});
        ASSERT_EQ(delegate.received.size(), 1u);
        EXPECT_EQ(delegate.received[0]["campaign"], "spring");
    }
}

TEST_F(PelkAttributionWrapperTest, EventsCarryTheirTokenRevenueTransactionAndFilteredFields)
{
    struct Case
    {
        const char* name;
        const char* event;
        Json fields;
        std::optional<pelk::PelkUtils::Bytes> receipt;
        Json expected;  // the journal entry
    };
    const Json saleFields = {{"usd_cost", 4.99}, {"receipt_id", "T-17"}, {"session_length_seconds", 31},
                             {"product_id", "gems_10"}, {"player_level", nullptr}};
    const std::string saleProps = R"({"usd_cost":4.99,"receipt_id":"T-17","product_id":"gems_10","player_level":null})";
    const Case cases[] = {
        {"install", "install", Json{{"session_length_seconds", 3}, {"device_type", "phone"}}, std::nullopt,
         Json{{"token", "tok-install"}, {"callback_parameters", {{"pelk_props", R"({"device_type":"phone"})"}}}}},
        {"session", "session", Json::object(), std::nullopt,
         Json{{"token", "tok-session"}, {"callback_parameters", {{"pelk_props", "{}"}}}}},
        {"sale with receipt", "sale", saleFields, pelk::PelkUtils::Bytes{0xab, 0x01},
         Json{{"token", "tok-sale"},
              {"revenue", 4.99},
              {"currency", "USD"},
              {"receipt", "ab01"},
              {"transaction_id", "T-17"},
              {"callback_parameters", {{"pelk_props", saleProps}}}}},
        {"sale without receipt", "sale", saleFields, std::nullopt,
         Json{{"token", "tok-sale"},
              {"revenue", 4.99},
              {"currency", "USD"},
              {"transaction_id", "T-17"},
              {"callback_parameters", {{"pelk_props", saleProps}}}}},
        {"sale without receipt id", "sale", Json{{"usd_cost", 2}}, pelk::PelkUtils::Bytes{0x01},
         Json{{"token", "tok-sale"},
              {"revenue", 2.0},
              {"currency", "USD"},
              {"callback_parameters", {{"pelk_props", R"({"usd_cost":2})"}}}}},
        {"sale without cost", "sale", Json{{"receipt_id", "T-9"}}, std::nullopt,
         Json{{"token", "tok-sale"},
              {"revenue", 0.0},
              {"currency", "USD"},
              {"transaction_id", "T-9"},
              {"callback_parameters", {{"pelk_props", R"({"receipt_id":"T-9"})"}}}}},
    };
    PelkAttributionWrapper wrapper;
    wrapper.initializeWithSettings(CompleteSettings(), nullptr);
    ASSERT_TRUE(wrapper.initialized());
    size_t sent = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wrapper.sendEvent(c.event, c.fields, c.receipt);
        const auto journal = AttributionPackage::shared().journal();
        ASSERT_EQ(journal.size(), ++sent);
        EXPECT_EQ(journal.back(), c.expected) << journal.back().dump();
    }
    EXPECT_TRUE(LogHas("sending sale with the token tok-sale"));
    EXPECT_TRUE(LogHas("revenue 4.99 USD"));
    EXPECT_TRUE(LogHas("receipt with the transaction id T-17"));
    EXPECT_TRUE(LogHas("transaction id T-9 without a receipt"));
    EXPECT_TRUE(LogHas("no receipt and no transaction id"));
}

TEST_F(PelkAttributionWrapperTest, AnEventWithoutATokenIsDropped)
{
    PelkAttributionWrapper wrapper;
    wrapper.initializeWithSettings(CompleteSettings(), nullptr);
    wrapper.sendEvent("level_up", Json{{"player_level", 3}}, std::nullopt);
    EXPECT_TRUE(AttributionPackage::shared().journal().empty());
    EXPECT_TRUE(LogHas("no event token for level_up: the event is not sent"));
}

TEST_F(PelkAttributionWrapperTest, CustomDataKeepsOnlyTheListedNames)
{
    EXPECT_EQ(PelkAttributionWrapper::customParamKeys().size(), 81u);
    PelkAttributionWrapper wrapper;
    const Json fields = {{"zeta", 1}, {"type", "bundle"}, {"session_length_seconds", 9}, {"idfv", "V"},
                         {"discount_percent", nullptr}};
    EXPECT_EQ(wrapper.toCustomData(fields), R"({"type":"bundle","idfv":"V","discount_percent":null})");
    EXPECT_EQ(wrapper.toCustomData(Json::array({1, 2})), "{}");
}
}
