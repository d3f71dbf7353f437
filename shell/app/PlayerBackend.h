// PlayerBackend: tavix-player's --backend URL: the game's address settings (the backend's base address, the
// download address, the probe's host, the publisher's hosts, domain and event-upload and resources addresses) pointed
// at one origin for the run, in the user defaults where scripts read them with PlayerPrefs and native code directly;
// and --settings FILE: the game's other settings (its keys and the publisher's texts) for the run from a document.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PlayerBackendAddress
{
    std::string url;  // as given, without a trailing '/'
};

// Plain http only for a loopback origin (127.0.0.1 or localhost, with a port), https for any other host, so neither
// the player id nor a session crosses a network in the clear; no user or password in the address. The reason it is
// refused, or empty.
std::string ParsePlayerBackendAddress(const std::string& text, PlayerBackendAddress& outAddress);

// Each address setting and the value --backend gives it: the origin followed by the path of the setting's default;
// then the publisher's domain setting, which takes the origin's host and port alone.
std::vector<std::pair<std::string, std::string>> PlayerBackendSettings(const PlayerBackendAddress& address);

// Sets the settings for the run; they are removed again when the application terminates.
void ApplyPlayerBackendAddress(const PlayerBackendAddress& address);

// The settings of a --settings document: a JSON object whose members are texts, each a setting's name and value.
struct PlayerSettingsDocument
{
    std::vector<std::pair<std::string, std::string>> values;  // in the document's order
};

// The reason the document's text is refused (not an object, a member that is no text, an empty name), or empty.
// A refusal names the member but never a value: the values are keys and passwords.
std::string ParsePlayerSettingsText(const std::string& text, PlayerSettingsDocument& outDocument);
// The same for a file, whose path the reason names.
std::string ParsePlayerSettingsFile(const std::string& path, PlayerSettingsDocument& outDocument);

// Sets the settings for the run, before --backend's addresses (which win where both name one); they are removed
// again when the application terminates, so no key stays in the home's defaults.
void ApplyPlayerSettings(const PlayerSettingsDocument& document);
