// The statistics signature and the keys it takes from the settings document: upper case before the sum, the mask
// on every byte, the sum wrapping as a signed 64-bit number, and documents whose keys do not read refused.
#include "tools/backend/PublisherKeys.h"

#include "publisher_sdk/PelkTexts.h"

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using tavix::backend::MobileSignature;
using tavix::backend::PublisherKeys;

std::string Sha1Hex(const std::string& text)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string hex;
    for (unsigned char byte : digest)
    {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}

TEST(PublisherKeys, TheSignatureIsTheSha1OfTheMaskedSumOfTheUpperCaseBytes)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* text;
        int64_t key;
        uint8_t mask;
        const char* sum;  // the decimal text the digest is taken of
    };
    const Case cases[] = {
        // 'A' is 65; 'b' counts as 'B', 66.
        {"Ab", 1000, 0, "1131"},
        {"aB", 1000, 0, "1131"},
        // 65 ^ 0x65 = 36 and 66 ^ 0x65 = 39.
        {"ab", 1000, 0x65, "1075"},
        {"", -7, 0x65, "-7"},
        // User 7001, game 4417 and {"11":6}, each byte ^ 1: the digits 7 0 0 1 4 4 1 7 give 54 49 49 48 53 53 48
        // 54 (408), then { " 1 1 " : 6 } give 122 35 48 48 35 59 55 124 (526); 12 + 408 + 526.
        {"70014417{\"11\":6}", 12, 0x01, "946"},
        // Past the largest signed 64-bit sum the sum wraps to the most negative ones.
        {"A", kMax, 0, "-9223372036854775744"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MobileSignature(c.text, c.key, c.mask), Sha1Hex(c.sum));
    }
}

TEST(PublisherKeys, TheKeysComeFromTheSettingsDocument)
{
    using Json = nlohmann::ordered_json;
    const auto document = [](Json key, Json mask) {
        Json settings = Json::object();
        if (!key.is_null())
            settings[pelk::kStatisticSignatureKeySetting] = key;
        if (!mask.is_null())
            settings[pelk::kStatisticSignatureMaskSetting] = mask;
        return settings.dump();
    };
    struct Case {
        std::string text;
        bool read;
        int64_t key;
        uint8_t mask;
    };
    const Case cases[] = {
        {document("-4135036594894242844", "0x65"), true, -4135036594894242844, 0x65},
        {document("17", "101"), true, 17, 101},
        {document("17", "0XfF"), true, 17, 255},
        {document("17", "256"), false, 0, 0},
        {document("17", "0x"), false, 0, 0},
        {document("9223372036854775808", "1"), false, 0, 0},
        {document("12a", "1"), false, 0, 0},
        {document(nullptr, "1"), false, 0, 0},
        {document("17", nullptr), false, 0, 0},
        {"[]", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        PublisherKeys keys;
        std::string error;
        EXPECT_EQ(tavix::backend::ReadPublisherKeys(c.text, keys, error), c.read);
        if (c.read)
        {
            EXPECT_EQ(keys.signatureKey, c.key);
            EXPECT_EQ(keys.signatureMask, c.mask);
        }
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(PublisherKeys, SameTextTellsEveryDifferenceApart)
{
    EXPECT_TRUE(tavix::backend::SameText("abc", "abc"));
    EXPECT_FALSE(tavix::backend::SameText("abc", "abd"));
    EXPECT_FALSE(tavix::backend::SameText("abc", "abcd"));
    EXPECT_FALSE(tavix::backend::SameText("", "a"));
}

} // namespace
