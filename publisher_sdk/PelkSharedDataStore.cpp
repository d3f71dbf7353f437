// PelkSharedDataStore: the encoded items in the host's keychain, through the keychain queue.
#include "publisher_sdk/PelkSharedDataStore.h"

#include "kits/ios/Dispatch.h"
#include "kits/ios/Keychain.h"
#include "kits/ios/URL.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelladromeAPI.h"

#include <array>
#include <memory>
#include <mutex>
#include <utility>

namespace pelk::PelkSharedDataStore
{
namespace
{
struct StoreState
{
    std::mutex mutex;
    std::optional<std::string> accessGroup;
    Bytes key;
    std::shared_ptr<ioskit::DispatchQueue> queue;
};

StoreState& State()
{
    static StoreState state;
    return state;
}

// The group, key and queue as one consistent view; the queue is empty when the store is unusable.
struct StoreView
{
    std::string accessGroup;
    Bytes key;
    std::shared_ptr<ioskit::DispatchQueue> queue;
};

StoreView View()
{
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.accessGroup || !state.queue)
        return {};
    return {*state.accessGroup, state.key, state.queue};
}

ioskit::KeychainItem ItemQuery(const std::string& group, const std::string& name)
{
    ioskit::KeychainItem query;
    query.itemClass = ioskit::KeychainClass::GenericPassword;
    query.account = name;
    query.accessGroup = group;
    return query;
}
}

std::optional<std::string> runtimeAccessGroup()
{
    ioskit::KeychainItem query;
    query.itemClass = ioskit::KeychainClass::GenericPassword;
    query.account = kKeychainSeedAccount;
    query.service = "";
    ioskit::KeychainItem found;
    int status = ioskit::KeychainCopyMatching(query, found);
    if (status == ioskit::kKeychainItemNotFound)
    {
        status = ioskit::KeychainAdd(query);
        if (status == ioskit::kKeychainSuccess)
            status = ioskit::KeychainCopyMatching(query, found);
    }
    if (status != ioskit::kKeychainSuccess || found.accessGroup.empty())
        return std::nullopt;
    return found.accessGroup;
}

std::optional<Bytes> storeKey()
{
    const std::string text = settingText(kSharedStoreKeySetting);
    if (text.size() != kStoreKeyBytes * 2)
        return std::nullopt;
    Bytes key;
    key.reserve(kStoreKeyBytes);
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const int high = ioskit::HexDigit(text[i]);
        const int low = ioskit::HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        key.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return key;
}

void init()
{
    std::optional<std::string> group = runtimeAccessGroup();
    std::optional<Bytes> key = storeKey();
    if (group && !key)
    {
        PELK_WARN("%s", kSharedStoreKeyInvalidLog);
        group.reset();
    }
    if (group)
        PELK_DEBUG(kKeychainUsingLog, group->c_str());
    else
        PELK_WARN("%s", kKeychainUnavailableLog);
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.accessGroup = std::move(group);
    state.key = key ? std::move(*key) : Bytes{};
    state.queue = std::make_shared<ioskit::DispatchQueue>(kKeychainQueueLabel);
}

std::optional<std::string> accessGroup()
{
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.queue ? state.accessGroup : std::nullopt;
}

Bytes rc4(const Bytes& key, const Bytes& data)
{
    if (key.empty())
        return data;
    std::array<uint8_t, 256> s;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        j = static_cast<uint8_t>(j + s[i] + key[i % key.size()]);
        std::swap(s[i], s[j]);
    }
    Bytes out(data.size());
    uint8_t a = 0;
    uint8_t b = 0;
    for (size_t n = 0; n < data.size(); ++n)
    {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        out[n] = data[n] ^ s[static_cast<uint8_t>(s[a] + s[b])];
    }
    return out;
}

std::optional<std::string> encodeItem(std::string_view text, const Bytes& key)
{
    Bytes framed;
    framed.reserve(text.size() + 2);
    framed.push_back(static_cast<uint8_t>(text.size() & 0xff));
    framed.push_back(static_cast<uint8_t>((text.size() >> 8) & 0xff));
    framed.insert(framed.end(), text.begin(), text.end());
    const std::optional<Bytes> packed = PelkUtils::zlibDeflate(rc4(key, framed), -15);
    if (!packed)
    {
        PELK_DEBUG("%s", kKeyStoreCompressLog);
        return std::nullopt;
    }
    std::string value = PelkUtils::base64Encode(*packed);
    if (value.empty())
    {
        PELK_DEBUG("%s", kKeyStoreEncodeLog);
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> decodeItem(std::string_view value, const Bytes& key)
{
    if (value.empty())
        return std::nullopt;
    const Bytes packed = PelkUtils::base64Decode(value);
    // An inflate of nothing gives nothing back unchanged: no stream is no deflate either.
    const std::optional<Bytes> enciphered =
        packed.empty() ? std::nullopt : PelkUtils::zlibInflate(packed, -15, kItemMaxBytes + 2);
    if (!enciphered)
    {
        PELK_DEBUG("%s", kKeyStoreDecompressLog);
        return std::nullopt;
    }
    const Bytes framed = rc4(key, *enciphered);
    if (framed.size() <= 1)
    {
        PELK_DEBUG("%s", kKeyStoreDecryptLog);
        return std::nullopt;
    }
    return std::string(framed.begin() + 2, framed.end());
}

std::optional<std::string> getItem(const std::string& name, int* outFailureStatus)
{
    const StoreView view = View();
    if (!view.queue)
        return std::nullopt;
    std::optional<std::string> text;
    int status = ioskit::kKeychainSuccess;
    view.queue->Sync([&] {
        ioskit::KeychainItem found;
        status = ioskit::KeychainCopyMatching(ItemQuery(view.accessGroup, name), found);
        if (status == ioskit::kKeychainSuccess && !found.valueData.empty())
            text = decodeItem(found.valueData, view.key);
    });
    if (status != ioskit::kKeychainSuccess && status != ioskit::kKeychainItemNotFound)
    {
        PELK_WARN(kKeyStoreReadFailedLog, name.c_str(), status);
        if (outFailureStatus != nullptr)
            *outFailureStatus = status;
    }
    return text;
}

void setItem(const std::string& name, const std::optional<std::string>& text)
{
    const StoreView view = View();
    if (!text || !view.queue)
        return;
    int status = ioskit::kKeychainSuccess;
    view.queue->Sync([&] {
        const std::optional<std::string> value = encodeItem(*text, view.key);
        if (!value)
            return;
        const ioskit::KeychainItem query = ItemQuery(view.accessGroup, name);
        status = ioskit::KeychainUpdate(query, *value);
        if (status == ioskit::kKeychainItemNotFound)
        {
            ioskit::KeychainItem item = query;
            item.valueData = *value;
            status = ioskit::KeychainAdd(item);
        }
    });
    if (status != ioskit::kKeychainSuccess)
        PELK_WARN(kKeyStoreWriteFailedLog, name.c_str(), status);
}

std::string userDataItemName()
{
    return PelladromeAPI::pelkDomain() + kSharedUserDataSuffix;
}

std::string cookiesItemName()
{
    return PelladromeAPI::pelkDomain() + kSharedCookiesSuffix;
}

void clearSharedData()
{
    const StoreView view = View();
    if (!view.queue)
        return;
    const std::string names[] = {userDataItemName(), std::string(kSessionExpiredItem), cookiesItemName()};
    view.queue->Sync([&] {
        for (const std::string& name : names)
            ioskit::KeychainDelete(ItemQuery(view.accessGroup, name));
    });
}

void resetForTesting()
{
    std::shared_ptr<ioskit::DispatchQueue> queue;
    {
        StoreState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.accessGroup.reset();
        state.key.clear();
        queue = std::move(state.queue);
    }
}
}
