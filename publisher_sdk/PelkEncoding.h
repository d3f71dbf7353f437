// PelkEncoding: the SDK's byte encodings: base-64 with its line breaks and its forgiving reader, raw deflate and a
// bounded inflate, SHA-1 texts and the request signatures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::PelkUtils
{
using Bytes = std::vector<uint8_t>;

// Standard alphabet with "=" padding; "\r\n" after every 64 output characters when more output follows.
std::string base64Encode(const Bytes& bytes);
std::string base64Encode(std::string_view text);
// Skips every byte outside the alphabet ("=", line breaks, bytes from 128 up); a last group of three characters
// gives two bytes, of two one byte, of one nothing. Never fails.
Bytes base64Decode(std::string_view text);

// The most an inflate gives before it gives up: far above the SDK's largest item, so outside bytes cannot make it
// grow without limit.
inline constexpr size_t kInflateMaxBytes = 64u * 1024u * 1024u;

// An empty input comes back unchanged; none when the stream cannot be set up. Raw streams take window bits -15.
std::optional<Bytes> zlibDeflate(const Bytes& bytes, int windowBits);
// An empty input comes back unchanged; none on any stream error, a stream that does not end, or output beyond
// maxBytes.
std::optional<Bytes> zlibInflate(const Bytes& bytes, int windowBits, size_t maxBytes = kInflateMaxBytes);

// 40 lower-case hex digits of the SHA-1 digest of the text's bytes.
std::string sha1(std::string_view text);
// sha1 of the decimal text of a signed 64-bit sum: the key plus, for each byte of the upper-cased text, the byte
// exclusive-or the mask (wrapping past the largest value).
std::string mobileSignature(std::string_view text, int64_t key, uint8_t mask);
}
