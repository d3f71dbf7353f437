// GameCenterService: the natives behind the script platform's internal calls on the game-services kit. Data is
// handed to scripts at once from the kit's threads; completions go through the GameCenter callback queue.
#pragma once

#include <string>

namespace gamekit
{
class GameServices;
}
namespace ioskit
{
class ViewController;
}

// The services the natives answer from; the player sets them before scripts run. Unset: the services are absent.
void SetGameCenterServices(gamekit::GameServices* services);
// Where the screens are presented: the application's root view controller. Unset: the key window's root.
void SetGameCenterRootViewController(ioskit::ViewController* (*rootViewController)());
// Configures the shared services from the services file (the bundle's "GameServices.json" when path is empty)
// with the store under the host's Library folder. A missing bundle file leaves the services absent; false with a
// logged reason for a file that cannot be read.
bool ConfigureGameCenterServices(const std::string& servicesFilePath);

// Registers the natives by name; the player runs it before the runtime resolves names.
void RegisterGameCenterScriptBindings();

// Drops the state the natives keep (the player's image, the achievements cache, the banner flag); tests.
void ResetGameCenterState();
