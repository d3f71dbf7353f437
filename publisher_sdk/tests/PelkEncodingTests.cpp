// Tests of base-64, raw deflate and inflate, SHA-1 and the mobile signature.
#include "publisher_sdk/PelkEncoding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace PelkUtils = pelk::PelkUtils;
using PelkUtils::Bytes;

namespace
{
Bytes RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The plain alphabet without breaks, written out bit by bit: the reference the SDK's encoder is held to.
std::string PlainBase64(const Bytes& bytes)
{
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bits;
    for (const uint8_t byte : bytes)
        for (int bit = 7; bit >= 0; --bit)
            bits += ((byte >> bit) & 1) ? '1' : '0';
    while (bits.size() % 6 != 0)
        bits += '0';
    std::string out;
    for (size_t i = 0; i < bits.size(); i += 6)
        out += alphabet[std::stoi(bits.substr(i, 6), nullptr, 2)];
    while (out.size() % 4 != 0)
        out += '=';
    return out;
}

// A raw stream's bytes inflated by zlib itself.
Bytes ReferenceInflate(const Bytes& stream)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    Bytes out;
    uint8_t chunk[65536];
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int status = Z_OK;
    while (status == Z_OK)
    {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

TEST(PelkBase64, EncodeBreaksLinesAfterEvery64CharactersOnlyWhenMoreFollows)
{
    struct Case
    {
        size_t inputBytes;
        size_t breaks;
    };
    // 48 input bytes make exactly one full line; one byte more starts a second.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {47, 0}, {48, 0}, {49, 1}, {96, 1}, {97, 2}, {500, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inputBytes);
        const Bytes input = RandomBytes(c.inputBytes, 7 + static_cast<uint32_t>(c.inputBytes));
        const std::string plain = PlainBase64(input);
        std::string expected;
        for (size_t i = 0; i < plain.size(); i += 64)
            expected += (i > 0 ? "\r\n" : "") + plain.substr(i, 64);
        const std::string encoded = PelkUtils::base64Encode(input);
        EXPECT_EQ(encoded, expected);
        EXPECT_EQ(encoded.size(), plain.size() + 2 * c.breaks);
        EXPECT_EQ(PelkUtils::base64Decode(encoded), input);
    }
    EXPECT_EQ(PelkUtils::base64Encode(std::string_view("user:pass")), "dXNlcjpwYXNz");
}

TEST(PelkBase64, DecodeSkipsBytesOutsideTheAlphabetAndEndsPartialGroups)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"a full group", "Zm9v", "foo"},
        {"line breaks and padding skipped", "Zm9v\r\nYmFy\r\n", "foobar"},
        {"three characters give two bytes", "Zm8", "fo"},
        {"with its padding", "Zm8=", "fo"},
        {"two characters give one byte", "Zg", "f"},
        {"the same with ==", "Zg==", "f"},
        {"one character gives nothing", "Zm9vY", "foo"},
        {"padding inside is skipped", "Zg==Zm8=", "f\x06" "f"},
        {"bytes from 128 up and marks skipped", "Z\xc3\xa9m-9*v", "foo"},
        {"nothing", "", ""},
        {"only skipped bytes", "=\r\n\xff", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PelkUtils::base64Decode(c.text), BytesOf(c.expected));
    }
}

TEST(PelkBase64, DecodeOfAMegabyteOfRandomBytesStaysInItsBound)
{
    const Bytes noise = RandomBytes(1 << 20, 99);
    const std::string text(noise.begin(), noise.end());
    const Bytes decoded = PelkUtils::base64Decode(text);
    size_t inAlphabet = 0;
    for (const uint8_t byte : noise)
        inAlphabet += (std::isalnum(byte) && byte < 128) || byte == '+' || byte == '/' ? 1 : 0;
    EXPECT_EQ(decoded.size(), inAlphabet / 4 * 3 + (inAlphabet % 4 == 3 ? 2 : inAlphabet % 4 == 2 ? 1 : 0));
}

TEST(PelkDeflate, RawStreamsRoundTripAcrossTheBufferSteps)
{
    const size_t sizes[] = {1, 16383, 16384, 16385, 1 << 20};
    for (const size_t size : sizes)
    {
        SCOPED_TRACE(size);
        // Random bytes do not shrink, so the output passes the first 16,384-byte buffer at the larger sizes.
        const Bytes input = RandomBytes(size, static_cast<uint32_t>(size));
        const std::optional<Bytes> deflated = PelkUtils::zlibDeflate(input, -15);
        ASSERT_TRUE(deflated.has_value());
        EXPECT_EQ(ReferenceInflate(*deflated), input);
        const std::optional<Bytes> inflated = PelkUtils::zlibInflate(*deflated, -15);
        ASSERT_TRUE(inflated.has_value());
        EXPECT_EQ(*inflated, input);
    }
    // Text shrinks a lot: the inflate's buffer grows many times by half the input.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i % 97) + "\n";
    const std::optional<Bytes> deflated = PelkUtils::zlibDeflate(BytesOf(text), -15);
    ASSERT_TRUE(deflated.has_value());
    EXPECT_LT(deflated->size(), text.size() / 10);
    EXPECT_EQ(PelkUtils::zlibInflate(*deflated, -15), BytesOf(text));
}

TEST(PelkDeflate, EmptyInputComesBackAndBrokenStreamsGiveNone)
{
    EXPECT_EQ(PelkUtils::zlibDeflate({}, -15), Bytes{});
    EXPECT_EQ(PelkUtils::zlibInflate({}, -15), Bytes{});
    const Bytes input = RandomBytes(5000, 3);
    const Bytes stream = *PelkUtils::zlibDeflate(input, -15);
    const Bytes truncated(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));
    EXPECT_EQ(PelkUtils::zlibInflate(truncated, -15), std::nullopt);
    // A block type of 3 is reserved: a fault from the first byte.
    EXPECT_EQ(PelkUtils::zlibInflate(Bytes{0x07, 0x01, 0x02, 0x03}, -15), std::nullopt);
    // Window bits out of range cannot set up a stream.
    EXPECT_EQ(PelkUtils::zlibDeflate(input, 99), std::nullopt);
}

TEST(PelkDeflate, InflatePastItsBoundGivesNone)
{
    // 65 MiB of zeros deflate to some 64 KB: past the default bound of 64 MiB by one MiB.
    const Bytes zeros((65u << 20), 0);
    const Bytes bomb = *PelkUtils::zlibDeflate(zeros, -15);
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_EQ(PelkUtils::zlibInflate(bomb, -15), std::nullopt);
    // Exactly at a bound it is still whole; a byte less and it is refused.
    const Bytes small(1000, 'a');
    const Bytes stream = *PelkUtils::zlibDeflate(small, -15);
    EXPECT_EQ(PelkUtils::zlibInflate(stream, -15, 1000), small);
    EXPECT_EQ(PelkUtils::zlibInflate(stream, -15, 999), std::nullopt);
}

TEST(PelkSignature, Sha1Texts)
{
    EXPECT_EQ(PelkUtils::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(PelkUtils::sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// The key and mask of the development settings document.
void DocumentKeyAndMask(int64_t& outKey, uint8_t& outMask)
{
    std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/content/settings/development.json");
    const nlohmann::json document = nlohmann::json::parse(in);
    outKey = std::stoll(document.at("sdk.statistic_signature_key").get<std::string>());
    outMask = static_cast<uint8_t>(std::stoul(document.at("sdk.statistic_signature_mask").get<std::string>(), nullptr,
                                              16));
}

// The signature as the rule writes it: the sum in 128 bits, then taken to its signed 64-bit value.
std::string ExpectedSignature(const std::string& text, int64_t key, uint8_t mask)
{
    __int128 sum = key;
    for (const char c : text)
    {
        const unsigned char upper = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
        sum += upper ^ mask;
    }
    const __int128 range = static_cast<__int128>(1) << 64;
    __int128 wrapped = sum % range;
    if (wrapped >= range / 2)
        wrapped -= range;
    if (wrapped < -(range / 2))
        wrapped += range;
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%lld", static_cast<long long>(wrapped));
    return PelkUtils::sha1(decimal);
}

TEST(PelkSignature, MobileSignatureFollowsTheRuleWithTheDocumentsKeyAndMask)
{
    int64_t key = 0;
    uint8_t mask = 0;
    DocumentKeyAndMask(key, mask);
    const std::string texts[] = {"427{\"score\":12}", "lower case text", "MiXeD 123"};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(PelkUtils::mobileSignature(text, key, mask), ExpectedSignature(text, key, mask));
    }
    // Upper-cased first: a lower-case text signs as its upper-case form.
    EXPECT_EQ(PelkUtils::mobileSignature("abc", key, mask), PelkUtils::mobileSignature("ABC", key, mask));
    EXPECT_NE(PelkUtils::mobileSignature("abd", key, mask), PelkUtils::mobileSignature("ABC", key, mask));
    // A sum past the largest signed value wraps to a negative one.
    const int64_t nearTop = INT64_MAX - 100;
    const std::string longText(40, 'z');
    EXPECT_EQ(PelkUtils::mobileSignature(longText, nearTop, mask), ExpectedSignature(longText, nearTop, mask));
    char wrappedDecimal[32];
    const uint64_t wrapped = static_cast<uint64_t>(nearTop) + 40u * static_cast<uint8_t>('Z' ^ mask);
    std::snprintf(wrappedDecimal, sizeof wrappedDecimal, "%lld", static_cast<long long>(wrapped));
    EXPECT_EQ(wrappedDecimal[0], '-');
    EXPECT_EQ(PelkUtils::mobileSignature(longText, nearTop, mask), PelkUtils::sha1(wrappedDecimal));
}
}
