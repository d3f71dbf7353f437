// Keychain: the host's keychain as a file store: one file per access group in the keychain folder, items by class,
// account and service with their value data. A bundle reaches only the group its Info.plist names.
#pragma once

#include <string>

namespace ioskit
{
inline constexpr int kKeychainSuccess = 0;
inline constexpr int kKeychainDuplicateItem = -25299;
inline constexpr int kKeychainItemNotFound = -25300;
inline constexpr int kKeychainIOError = -36;
// The bundle names no usable group, or a group that is not its own.
inline constexpr int kKeychainMissingEntitlement = -34018;

// The Info.plist key that names the bundle's access group.
inline constexpr const char* kKeychainAccessGroupInfoKey = "Tavix_KeychainAccessGroup";
// The most a group's file may hold; a larger one is not ours and is moved aside.
inline constexpr size_t kKeychainFileMaxBytes = 8u * 1024u * 1024u;

enum class KeychainClass
{
    GenericPassword,
    InternetPassword,
    Certificate,
    Key,
    Identity,
};

struct KeychainItem
{
    KeychainClass itemClass = KeychainClass::GenericPassword;
    std::string account;
    std::string service;
    // Empty in a query: the bundle's group.
    std::string accessGroup;
    std::string valueData;
};

// The configured folder, or "Keychains" beside the home folder.
std::string KeychainFolder();
// The bundle's group when it is a plain name (letters, digits, ".", "-", "_"; not starting with "."), else empty.
std::string KeychainBundleAccessGroup();
// The group's file in the keychain folder.
std::string KeychainFilePath(const std::string& accessGroup);

// The item of that class, account and service; outItem gets it with its group.
int KeychainCopyMatching(const KeychainItem& query, KeychainItem& outItem);
// Duplicate when an item of that class, account and service is in the group already.
int KeychainAdd(const KeychainItem& item);
// Replaces the value data of the matching item.
int KeychainUpdate(const KeychainItem& query, const std::string& valueData);
// Removes the matching item; not found when there was none.
int KeychainDelete(const KeychainItem& query);
}
