// PublisherKeys: the settings' keys and the signature over OpenSSL's digests.
#include "tools/backend/PublisherKeys.h"

#include "tools/backend/BackendRecords.h"

#include "publisher_sdk/PelkTexts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <sys/random.h>

#include <charconv>

namespace tavix::backend {
namespace {

// Reads the signature key, mask and optional write key out of a JSON settings text, and makes the
// signatures, digests, hex text and random bytes that go with them. Digest is the one path to
// OpenSSL's hashing and returns raw bytes, which may include zeros. MobileSignature turns those
// bytes into hex through HexText, while Sha256Digest hands them back raw. Nothing is kept between
// calls, so MobileSignature takes the key and mask as arguments.
std::string Digest(std::string_view bytes, const EVP_MD* kind)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, kind, nullptr);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

// A setting's text; a number in the document is taken as its decimal text.
std::optional<std::string> SettingText(const Json& settings, const char* key)
{
    const auto member = settings.find(key);
    if (member == settings.end())
        return std::nullopt;
    // A fraction, boolean, null or nested value falls through to nullopt, so callers treat it like
    // a missing setting.
    if (member->is_string())
        return member->get<std::string>();
    if (member->is_number_integer())
        return member->dump();
    return std::nullopt;
}

} // namespace

bool ReadPublisherKeys(std::string_view settingsText, PublisherKeys& outKeys, std::string& outError)
{
    // With exceptions turned off, malformed text gives a discarded value, which is no object
    // either, so both cases end in the same refusal.
    const Json settings = Json::parse(settingsText, nullptr, false);
    if (!settings.is_object())
    {
        outError = "is no JSON object";
        return false;
    }
    const std::optional<std::string> key = SettingText(settings, pelk::kStatisticSignatureKeySetting);
    const std::optional<std::string> mask = SettingText(settings, pelk::kStatisticSignatureMaskSetting);
    if (!key || !mask)
    {
        outError = std::string("needs the settings ") + pelk::kStatisticSignatureKeySetting + " and " +
                   pelk::kStatisticSignatureMaskSetting;
        return false;
    }
    PublisherKeys keys;
    int64_t keyValue = 0;
    const auto [keyEnd, keyError] = std::from_chars(key->data(), key->data() + key->size(), keyValue);
    // from_chars stops at the first character it can't use, so the end pointer must reach the end
    // of the text: "12x" parses as 12 but is refused here.
    if (key->empty() || keyError != std::errc() || keyEnd != key->data() + key->size())
    {
        outError = std::string(pelk::kStatisticSignatureKeySetting) + " is no signed 64-bit decimal number";
        return false;
    }
    keys.signatureKey = keyValue;
    const bool hex = mask->starts_with("0x") || mask->starts_with("0X");
    const std::string_view digits = std::string_view(*mask).substr(hex ? 2 : 0);
    unsigned maskValue = 0;
    const auto [maskEnd, maskError] =
        std::from_chars(digits.data(), digits.data() + digits.size(), maskValue, hex ? 16 : 10);
    // A bare "0x" leaves no digits and is refused. "0x1F" gives 31, while "256" parses but is out
    // of range.
    if (digits.empty() || maskError != std::errc() || maskEnd != digits.data() + digits.size() || maskValue > 255)
    {
        outError = std::string(pelk::kStatisticSignatureMaskSetting) + " is no number from 0 to 255";
        return false;
    }
    keys.signatureMask = static_cast<uint8_t>(maskValue);
    // The write key is optional: without it the read still succeeds and the member stays empty.
    if (const std::optional<std::string> writeKey = SettingText(settings, pelk::events_write_key))
        keys.eventsWriteKey = *writeKey;
    // Assigned only after every check has passed, so a refused document leaves the caller's keys
    // as they were.
    outKeys = std::move(keys);
    return true;
}

std::string MobileSignature(std::string_view text, int64_t key, uint8_t mask)
{
    // Unsigned arithmetic wraps where the signed sum would overflow.
    uint64_t sum = static_cast<uint64_t>(key);
    for (const char c : text)
    {
        // The upper case of ASCII letters; other bytes as they are.
        const auto byte = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        sum += static_cast<uint64_t>(byte ^ mask);
    }
    // The sum is hashed as signed decimal text, so it may start with a minus sign. With key 10 and
    // mask 1, "ab" adds 64 and 67, and the text hashed is "141".
    return HexText(Digest(std::to_string(static_cast<int64_t>(sum)), EVP_sha1()));
}

std::string Sha256Digest(std::string_view bytes)
{
    return Digest(bytes, EVP_sha256());
}

std::string HexText(std::string_view bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes)
    {
        // The high half of the byte comes first; without the unsigned cast, a byte above 127 could
        // give a negative index.
        text.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        text.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
    }
    return text;
}

std::string RandomBytes(size_t count)
{
    std::string bytes(count, '\0');
    size_t filled = 0;
    while (filled < count)
    {
        // One call may deliver fewer bytes than asked for, so each round requests only the rest,
        // behind what is already filled.
        const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
    }
    return bytes;
}

bool SameText(std::string_view given, std::string_view expected)
{
    // Digests of both have one length, so neither the length nor the first difference shows in the time taken.
    const std::string givenDigest = Digest(given, EVP_sha256());
    const std::string expectedDigest = Digest(expected, EVP_sha256());
    return CRYPTO_memcmp(givenDigest.data(), expectedDigest.data(), givenDigest.size()) == 0;
}

} // namespace tavix::backend
