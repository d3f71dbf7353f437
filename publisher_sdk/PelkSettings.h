// PelkSettings: where the SDK's addresses, credentials and keys come from: the user default of the setting's name
// (where tavix-player's --backend puts its addresses), else the settings document of the SDK bundle, else the
// setting's address default.
#pragma once

#include <optional>
#include <string>

namespace pelk
{
// The host's bundle path and "PelladromeSDK.bundle": the SDK's resource bundle, beside the Data folder.
std::string frameworkBundlePath();
// The file of that name in the home's Library folder, which is made when it is missing.
std::string libraryFilePath(const char* name);
// Empty when the setting has no value anywhere.
std::string settingText(const char* setting);
}
