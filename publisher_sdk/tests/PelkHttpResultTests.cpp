// Tests of one request's result: success only for status 200, the body as UTF-8 text and as a JSON dictionary,
// and the error as the log lines show it.
#include "publisher_sdk/PelkHttpResult.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using pelk::PelkHttpResult;

std::optional<ioskit::URLResponse> Status(int32_t status)
{
    ioskit::URLResponse response;
    response.isHTTP = true;
    response.statusCode = status;
    return response;
}

std::vector<uint8_t> BodyBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(PelkHttpResult, OnlyAResponseOfStatus200Succeeded)
{
    struct Case
    {
        std::optional<ioskit::URLResponse> response;
        bool succeeded;
        int32_t status;
    };
    const Case cases[] = {{Status(200), true, 200}, {Status(201), false, 201}, {Status(204), false, 204},
                          {Status(500), false, 500}, {std::nullopt, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        const PelkHttpResult result(c.response, BodyBytes("{}"), std::nullopt);
        EXPECT_EQ(result.succeeded(), c.succeeded);
        EXPECT_EQ(result.statusCode(), c.status);
    }
}

TEST(PelkHttpResult, TheBodyIsTextOnlyWhenItIsUtf8AndJsonOnlyWhenADictionary)
{
    struct Case
    {
        const char* name;
        std::optional<std::vector<uint8_t>> data;
        std::optional<std::string> text;
        std::optional<std::string> json;  // as dumped
    };
    const std::vector<uint8_t> accented = {'{', '"', 'n', '"', ':', '"', 0xC3, 0xA9, '"', '}'};
    const Case cases[] = {
        {"no body", std::nullopt, std::nullopt, std::nullopt},
        {"empty", std::vector<uint8_t>{}, std::string(), std::nullopt},
        {"dictionary", BodyBytes(R"({"b":1,"a":[2]})"), std::string(R"({"b":1,"a":[2]})"), std::string(R"({"b":1,"a":[2]})")},
        {"two-byte character", accented, std::string(accented.begin(), accented.end()),
         std::string("{\"n\":\"\xC3\xA9\"}")},
        {"array", BodyBytes("[1,2]"), std::string("[1,2]"), std::nullopt},
        {"garbage", BodyBytes("<html>no</html>"), std::string("<html>no</html>"), std::nullopt},
        {"cut", BodyBytes(R"({"success":tr)"), std::string(R"({"success":tr)"), std::nullopt},
        {"lone continuation byte", std::vector<uint8_t>{'{', 0x80, '}'}, std::nullopt, std::nullopt},
        {"overlong slash", std::vector<uint8_t>{0xC0, 0xAF}, std::nullopt, std::nullopt},
        {"surrogate", std::vector<uint8_t>{0xED, 0xA0, 0x80}, std::nullopt, std::nullopt},
        {"cut sequence", std::vector<uint8_t>{'a', 0xE2, 0x82}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PelkHttpResult result(Status(200), c.data, std::nullopt);
        EXPECT_EQ(result.bodyAsString(), c.text);
        const std::optional<pelk::PelkUtils::Json> json = result.bodyAsJson();
        EXPECT_EQ(json ? std::optional<std::string>(json->dump()) : std::nullopt, c.json);
    }
}

TEST(PelkHttpResult, AnErrorShowsItsDomainCodeAndDescription)
{
    EXPECT_EQ(pelk::describeError(std::nullopt), "(null)");
    EXPECT_EQ(pelk::describeError(ioskit::MakeURLError(ioskit::kURLErrorCannotConnectToHost)),
              "Error Domain=URLErrorDomain Code=-1004 \"The server refused the connection.\"");
    ioskit::Error bare;
    bare.domain = "Other";
    bare.code = 7;
    EXPECT_EQ(pelk::describeError(bare), "Error Domain=Other Code=7 \"\"");
}
}
