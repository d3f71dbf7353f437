// PlayerBackend: the backend address option and the settings it sets.
#include "shell/app/PlayerBackend.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "kits/ios/NotificationCenter.h"
#include "player/PlayerPrefs.h"
#include "publisher_sdk/PelkTexts.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace
{
// An address setting and its default; the value under --backend keeps the default's path.
struct AddressSetting
{
    const char* setting;
    const char* defaultAddress;
};

// The row order is the order in which PlayerBackendSettings lists the settings. Only the path of a
// default is used there; its scheme and host are dropped.
const AddressSetting kAddressSettings[] = {
    {game::names::kBackendBaseUrl, game::names::kBackendBaseUrlDefault},
    {game::names::kDownloadUrlBase, game::names::kDownloadUrlBaseDefault},
    {pelk::kProbeHostSetting, pelk::kProbeHostAddress},
    {pelk::kProductionHostSetting, pelk::kProductionHostAddress},
    {pelk::kReachabilityHostSetting, pelk::kReachabilityHostAddress},
    {pelk::kEventsUploadSetting, pelk::kEventsUploadAddress},
    {pelk::kMessagingResourcesSetting, pelk::kMessagingResourcesAddress},
    {pelk::kGraphApiHostSetting, pelk::kGraphApiHostAddress},
    {game::names::PostHostSetting, game::names::PostHostDefault},
    {game::names::SocialBaseAddressSetting, game::names::ApiBaseAddress},
    {game::names::SocialImageAddressSetting, game::names::ImageAddressPrefix},
};

// Where the address's "host:port" starts (after its scheme) and where its path starts (npos: none).
std::pair<size_t, size_t> AuthorityBounds(std::string_view address)
{
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    return {start, address.find('/', start)};
}

std::string PathOfAddress(std::string_view address)
{
    // The leading '/' is part of the result. A default without a path gives an empty string, and
    // its setting then becomes the given address alone.
    const size_t slash = AuthorityBounds(address).second;
    return slash == std::string_view::npos ? std::string() : std::string(address.substr(slash));
}

// "host:port" of the origin: the publisher's domain setting takes no scheme and no path.
std::string AuthorityOfAddress(std::string_view address)
{
    const auto [start, slash] = AuthorityBounds(address);
    return std::string(address.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
}

bool IsPort(std::string_view text)
{
    // The length and digit checks come before std::stol, which would otherwise throw on empty,
    // non-numeric or overlong text. "65535" passes, while "65536" and "0" fail the range check.
    if (text.empty() || text.size() > 5)
        return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const long port = std::stol(std::string(text));
    return port >= 1 && port <= 65535;
}
}

// Returns the reason for the first check that fails, and writes outAddress only after all have
// passed, so a refused address leaves the caller's value as it was.
std::string ParsePlayerBackendAddress(const std::string& text, PlayerBackendAddress& outAddress)
{
    // An address with user information is not repeated: its password would reach the output.
    const bool userInformation = text.find('@') != std::string::npos;
    const std::string refused =
        userInformation ? std::string("--backend is refused: ") : "--backend \"" + text + "\" is refused: ";
    std::string_view url = text;
    while (!url.empty() && url.back() == '/')
        url.remove_suffix(1);
    const bool http = url.starts_with("http://");
    const bool https = url.starts_with("https://");
    if (!http && !https)
        return refused + "the address needs http:// (loopback only) or https://";
    std::string_view rest = url.substr(http ? 7 : 8);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return refused + "an address with a user or password would send it with every request";
    // The cast matters where char is signed: bytes above 0x7f would be negative there and be
    // refused as control characters.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return refused + "the address holds a blank or a control character";
    const size_t colon = authority.rfind(':');
    const std::string_view host = authority.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    // Testing colon as well as port tells "host:" from "host": both leave port empty, but only the
    // first is refused.
    if (host.empty() || (colon != std::string_view::npos && !IsPort(port)))
        return refused + "the address needs a host and, after ':', a port from 1 to 65535";
    if (http)
    {
        if (host != "127.0.0.1" && host != "localhost")
            return refused + "plain http is for 127.0.0.1 and localhost only; any other host takes https";
        if (port.empty())
            return refused + "a loopback address needs its port";
        if (authority.size() != rest.size())
            return refused + "a loopback address is the scheme, the host and the port alone";
    }
    // Only https addresses can still have something after the authority here. A path is accepted
    // and becomes a prefix of the settings' paths; a query or fragment would end up in front of
    // them.
    if (rest.find_first_of("?#") != std::string_view::npos)
        return refused + "the address has no query or fragment";
    outAddress.url = std::string(url);
    return {};
}

std::vector<std::pair<std::string, std::string>> PlayerBackendSettings(const PlayerBackendAddress& address)
{
    std::vector<std::pair<std::string, std::string>> settings;
    for (const AddressSetting& row : kAddressSettings)
        settings.emplace_back(row.setting, address.url + PathOfAddress(row.defaultAddress));
    // The publisher's SDK builds its own addresses from a bare domain, so a settings document's domain would leave
    // its calls at a host the run does not reach.
    settings.emplace_back(game::names::PublisherTextASetting, AuthorityOfAddress(address.url));
    return settings;
}

void ApplyPlayerBackendAddress(const PlayerBackendAddress& address)
{
    // The names are collected while setting, and the observer captures its own copy, because it
    // runs long after this function has returned.
    std::vector<std::string> names;
    for (const auto& [setting, value] : PlayerBackendSettings(address))
    {
        UserDefaultsPrefs::SetString(setting, value);
        names.push_back(setting);
    }
    // For the run only: a later run without the option reads the defaults again.
    ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                      [names](const ioskit::Notification&) {
                                                          for (const std::string& name : names)
                                                              UserDefaultsPrefs::DeleteKey(name);
                                                          // One call after the loop covers all the deletions.
                                                          UserDefaultsPrefs::Synchronize();
                                                      });
    std::printf("tavix-player: backend %s\n", address.url.c_str());
    std::fflush(stdout);
}

std::string ParsePlayerSettingsText(const std::string& text, PlayerSettingsDocument& outDocument)
{
    // The false argument turns exceptions off, so malformed text comes back as a discarded value.
    // The ordered type keeps the members in the document's order, which the default json type
    // would sort by name.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_discarded())
        return "is no JSON";
    if (!document.is_object())
        return "is no JSON object of settings";
    // Members gather in a local document that is moved out only at the end, so a bad member
    // halfway through leaves outDocument untouched. An empty object is accepted and gives no
    // settings.
    PlayerSettingsDocument read;
    for (const auto& [name, value] : document.items())
    {
        if (name.empty())
            return "has a setting without a name";
        if (!value.is_string())
            return "has the setting \"" + name + "\", which is no text";
        read.values.emplace_back(name, value.get<std::string>());
    }
    outDocument = std::move(read);
    return {};
}

std::string ParsePlayerSettingsFile(const std::string& path, PlayerSettingsDocument& outDocument)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "--settings \"" + path + "\" cannot be read";
    std::ostringstream text;
    // An empty file leaves the text empty, which the parser then refuses as no JSON.
    text << file.rdbuf();
    const std::string reason = ParsePlayerSettingsText(text.str(), outDocument);
    // The text parser's reasons are written as predicates, so the option and path in front
    // complete the sentence, as in: --settings "a.json" is no JSON.
    return reason.empty() ? reason : "--settings \"" + path + "\" " + reason;
}

void ApplyPlayerSettings(const PlayerSettingsDocument& document)
{
    for (const auto& [setting, value] : document.values)
        UserDefaultsPrefs::SetString(setting, value);
    // Only the names go into the observer, so it does not hold a second copy of the values for the
    // rest of the run.
    std::vector<std::string> names;
    for (const auto& entry : document.values)
        names.push_back(entry.first);
    ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                      [names](const ioskit::Notification&) {
                                                          for (const std::string& name : names)
                                                              UserDefaultsPrefs::DeleteKey(name);
                                                          UserDefaultsPrefs::Synchronize();
                                                      });
    // The count only: the values are secrets.
    std::printf("tavix-player: %zu settings\n", document.values.size());
    std::fflush(stdout);
}
