// PlayerBackend: tavix-player's --backend URL: the game's address settings (the backend's base address, the
// download address, the probe's host, the publisher's hosts and its event-upload and resources addresses) pointed
// at one origin for the run, in the user defaults where scripts read them with PlayerPrefs and native code directly.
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

// Each address setting and the value --backend gives it: the origin followed by the path of the setting's default.
std::vector<std::pair<std::string, std::string>> PlayerBackendSettings(const PlayerBackendAddress& address);

// Sets the settings for the run; they are removed again when the application terminates.
void ApplyPlayerBackendAddress(const PlayerBackendAddress& address);
