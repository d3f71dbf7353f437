// PelkSharedDataStore: named text items in the keychain group the publisher's apps share (the active user's data,
// the expired-session mark, the saved cookies), each framed, enciphered under the store key, packed and base-64
// encoded, read and written through one serial queue.
#pragma once

#include "publisher_sdk/PelkEncoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelk::PelkSharedDataStore
{
using PelkUtils::Bytes;

inline constexpr size_t kStoreKeyBytes = 36;
// The most a decoded item may hold: far above the largest item, so a hostile item cannot grow without limit.
inline constexpr size_t kItemMaxBytes = 4u * 1024u * 1024u;

// Finds the access group and the store key and creates the keychain queue; logs the group, or once the warning
// that sessions will not be saved. Again after resetForTesting only.
void init();
// None before init, when the keychain cannot be used or the store key is not valid.
std::optional<std::string> accessGroup();
// None when the store is unusable, the item is absent or empty, or it does not decode. A keychain that fails the
// read sets outFailureStatus (else left as it is) so the caller can tell a failure from an absent item.
std::optional<std::string> getItem(const std::string& name, int* outFailureStatus = nullptr);
// Nothing for none or an unusable store; a failed encoding leaves the previous item in place.
void setItem(const std::string& name, const std::optional<std::string>& text);
// Deletes the SDK's own items (user data, expired mark, cookies) of its group, and nothing else.
void clearSharedData();

// The item names of the API host.
std::string userDataItemName();
std::string cookiesItemName();

// The access group the keychain gives the "bundleSeedID" item, added when missing; none when it refuses both.
std::optional<std::string> runtimeAccessGroup();
// The key from the settings document's hex text; none unless it is exactly kStoreKeyBytes bytes.
std::optional<Bytes> storeKey();
// The stream cipher: key schedule over every key byte, no keystream discarded; the same call deciphers.
Bytes rc4(const Bytes& key, const Bytes& data);
// The stored form of a text; none with its line when a step fails.
std::optional<std::string> encodeItem(std::string_view text, const Bytes& key);
// The text of a stored form, the two length bytes ignored; none with its line when it does not decode.
std::optional<std::string> decodeItem(std::string_view value, const Bytes& key);

// Forgets the group, the key and the queue.
void resetForTesting();
}
