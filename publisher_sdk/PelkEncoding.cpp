// PelkEncoding: base-64, raw deflate and inflate, SHA-1 and the request signatures.
#include "publisher_sdk/PelkEncoding.h"

#include <openssl/sha.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>

namespace pelk::PelkUtils
{
namespace
{
// Turns bytes into text and back: base-64 both ways, zlib streams both ways and SHA-1 digests in
// hex. Both encoders share one writer, and the decoder finds each character's value by the inverse
// of the same alphabet. The deflate and inflate loops use the stream's running output total as the
// write position in a growing buffer and trim it at the end. The signature reduces text and key to
// one number and hashes its decimal form.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineCharacters = 64;
constexpr size_t kDeflateStepBytes = 16384;

// The inverse of kAlphabet, so the offsets must follow its order: 'A' is 0, 'a' 26, '0' 52. The -1
// for other bytes is what lets the decoder skip them.
int AlphabetIndex(uint8_t byte)
{
    if (byte >= 'A' && byte <= 'Z')
        return byte - 'A';
    if (byte >= 'a' && byte <= 'z')
        return byte - 'a' + 26;
    if (byte >= '0' && byte <= '9')
        return byte - '0' + 52;
    if (byte == '+')
        return 62;
    if (byte == '/')
        return 63;
    return -1;
}

std::string Base64Of(const uint8_t* data, size_t size)
{
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8. The
    // reserve is a ceiling: for exactly 64 characters it counts a break that is not written.
    const size_t characters = (size + 2) / 3 * 4;
    out.reserve(characters + characters / kLineCharacters * 2);
    size_t written = 0;
    auto put = [&](char c) {
        // A break goes between lines only: never before the first character or after the last.
        if (written > 0 && written % kLineCharacters == 0)
            out += "\r\n";
        out += c;
        ++written;
    };
    for (size_t i = 0; i < size; i += 3)
    {
        const size_t left = size - i;
        // Bytes missing from a short last group count as zero. The single byte 0x4D makes the
        // group 0x4D0000, which is written as "TQ==".
        const uint32_t group = (uint32_t(data[i]) << 16) | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0u) |
                               (left > 2 ? uint32_t(data[i + 2]) : 0u);
        put(kAlphabet[(group >> 18) & 63]);
        put(kAlphabet[(group >> 12) & 63]);
        put(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        put(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return out;
}
}

std::string base64Encode(const Bytes& bytes)
{
    return Base64Of(bytes.data(), bytes.size());
}

std::string base64Encode(std::string_view text)
{
    return Base64Of(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

Bytes base64Decode(std::string_view text)
{
    Bytes out;
    out.reserve((text.size() + 3) / 4 * 3);
    uint32_t group = 0;
    int gathered = 0;
    for (const char c : text)
    {
        const int index = AlphabetIndex(static_cast<uint8_t>(c));
        if (index < 0)
            continue;
        // Six bits a character, the first ending on top: "TWFu" is 19, 22, 5, 46 and gives 0x4D,
        // 0x61, 0x6E.
        group = (group << 6) | uint32_t(index);
        if (++gathered == 4)
        {
            out.push_back(uint8_t(group >> 16));
            out.push_back(uint8_t(group >> 8));
            out.push_back(uint8_t(group));
            group = 0;
            gathered = 0;
        }
    }
    // The end of the text closes the last group, not "=". Three characters carry 18 bits; the
    // shift by 6 lines them up with a full group.
    if (gathered == 3)
    {
        group <<= 6;
        out.push_back(uint8_t(group >> 16));
        out.push_back(uint8_t(group >> 8));
    }
    else if (gathered == 2)
    {
        // Two characters carry 12 bits: "TQ" is 0x4D0, shifted to 0x4D0000, whose top byte is
        // 0x4D.
        group <<= 12;
        out.push_back(uint8_t(group >> 16));
    }
    return out;
}

std::optional<Bytes> zlibDeflate(const Bytes& bytes, int windowBits)
{
    if (bytes.empty())
        return bytes;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    Bytes out(kDeflateStepBytes);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    do
    {
        if (stream.total_out >= out.size())
            out.resize(out.size() + kDeflateStepBytes);
        // Set anew on each round, because the resize can move the buffer.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        // Z_FINISH fits because the whole input is there from the start. Z_OK, or Z_BUF_ERROR with
        // no room left, only asks for more output space, so the loop goes on.
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0));
    const bool ended = status == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (!ended)
        return std::nullopt;
    return out;
}

std::optional<Bytes> zlibInflate(const Bytes& bytes, int windowBits, size_t maxBytes)
{
    if (bytes.empty())
        return bytes;
    // At least 1, or the buffer of a one-byte input could not grow. An input of 100 bytes starts
    // with 150 and gains 50 a round.
    const size_t half = bytes.size() / 2 > 0 ? bytes.size() / 2 : 1;
    // The one byte of room beyond maxBytes tells output of exactly the limit, which is accepted,
    // from output that passes it.
    Bytes out(std::min(bytes.size() + half, maxBytes + 1));
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;
    bool ended = false;
    for (;;)
    {
        if (stream.total_out >= out.size())
        {
            // A full buffer of maxBytes + 1 means the limit is passed; ended stays false, so the
            // result is none.
            if (out.size() > maxBytes)
                break;
            out.resize(std::min(out.size() + half, maxBytes + 1));
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END)
        {
            ended = true;
            break;
        }
        // Input used up without an end, or a fault of the stream: no result.
        if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_out == 0))
            break;
        // No input left but room to spare: the stream was cut short, and another round could add
        // nothing.
        if (stream.avail_in == 0 && stream.avail_out > 0)
            break;
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (!ended || produced > maxBytes)
        return std::nullopt;
    out.resize(produced);
    return out;
}

std::string sha1(std::string_view text)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * SHA_DIGEST_LENGTH);
    for (const unsigned char byte : digest)
    {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

std::string mobileSignature(std::string_view text, int64_t key, uint8_t mask)
{
    // Unsigned arithmetic wraps as the signed sum of the platform does, without undefined behaviour.
    uint64_t sum = static_cast<uint64_t>(key);
    for (const char c : text)
    {
        // The cast to unsigned char comes first because toupper is undefined for negative values.
        // With key 10 and mask 1, "a" becomes 65, then 64, and the text hashed is "74".
        const uint8_t upper = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
        sum += static_cast<uint8_t>(upper ^ mask);
    }
    char decimal[32];
    // Read back as signed, so a negative sum is hashed with its minus sign.
    std::snprintf(decimal, sizeof decimal, "%lli", static_cast<long long>(static_cast<int64_t>(sum)));
    return sha1(decimal);
}
}
