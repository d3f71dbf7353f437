// PublisherKeys: what the publisher's service shares with the SDK, read from the game's settings document: the
// statistics signature's key and 8-bit mask, and the event-analytics write key an upload must carry; and the
// statistics signature made with them, over the digests the stand-in uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::backend {

struct PublisherKeys {
    std::optional<int64_t> signatureKey;  // none: no submission's signature can be right
    uint8_t signatureMask = 0;
    std::optional<std::string> eventsWriteKey;  // none: an upload needs a write key, any
};

// Reads the keys from a settings document (content/settings/development.json); a document without the signature
// key or mask is refused with the reason, as is a key that is no signed 64-bit decimal text or a mask that is no
// number from 0 to 255 (decimal or 0x hex).
bool ReadPublisherKeys(std::string_view settingsText, PublisherKeys& outKeys, std::string& outError);

// The signature of a text: its upper-case bytes, each combined with the mask by exclusive-or, added to the key
// with wrapping; the 40 lower-case hex digits of the SHA-1 of the sum's decimal text.
std::string MobileSignature(std::string_view text, int64_t key, uint8_t mask);

// The SHA-256 digest of the bytes (32 bytes), lower-case hex digits of bytes, and bytes of the system's random
// source.
std::string Sha256Digest(std::string_view bytes);
std::string HexText(std::string_view bytes);
std::string RandomBytes(size_t count);

// Whether two texts are equal, in a time that does not depend on where they differ or on their lengths.
bool SameText(std::string_view given, std::string_view expected);

} // namespace tavix::backend
