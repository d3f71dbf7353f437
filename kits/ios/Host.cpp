// Host: what the stand-in device is configured with: bundle and home folders and the device's facts.
#include "kits/ios/Host.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/Device.h"
#include "kits/ios/Screen.h"
#include "kits/ios/UserDefaults.h"

namespace ioskit
{
namespace
{
HostConfig& HostCurrentConfig()
{
    static HostConfig config;
    return config;
}
}

void ConfigureHost(const HostConfig& config)
{
    HostCurrentConfig() = config;
    Bundle::Main().Reset();
    Device::Current().Reset();
    UserDefaults::ResetStandard();
    Screen::ResetScreens();
}

const HostConfig& GetHostConfig()
{
    return HostCurrentConfig();
}
}
