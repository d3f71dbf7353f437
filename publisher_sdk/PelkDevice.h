// PelkDevice: the device facts the SDK reports and the resources of its bundle: the Wi-Fi interface's IPv4 and
// hardware addresses (the host's interface setting plays the device's "en0"), the jailbreak probe, new UUIDs, the
// rotation of an interface orientation and the SDK bundle's images.
#pragma once

#include <memory>
#include <string>

namespace ioskit
{
class Image;
}

namespace pelk::PelkUtils
{
// The last IPv4 address of the Wi-Fi interface, else the first of "pdp_ip0"; empty when neither has one.
std::string ipAddress();
// The Wi-Fi interface's hardware address as upper-case hex pairs joined by ":"; empty without that interface.
std::string macAddress();
// True when the device's root folder holds a readable bin/bash (no root folder: false).
bool jailbroken();
// A new random UUID in its upper-case text form.
std::string generateUUID();

struct AffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
};
// 2 (upside down): a half turn; 3 (landscape left): a quarter turn; 4 (landscape right): a quarter turn back;
// anything else: none.
AffineTransform transformForOrientation(int orientation);

// True from system version 8.0 of the device on.
bool hasAtLeastiOS8();

// The named ".png" image of the SDK bundle, or of the main bundle; null when it has none.
std::shared_ptr<ioskit::Image> getImage(const std::string& name);
std::shared_ptr<ioskit::Image> getImageFromMainBundle(const std::string& name);
}
