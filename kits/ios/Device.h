// Device: the stand-in device's facts (from the host configuration), its vendor identifier and a few switches.
#pragma once

#include "kits/ios/Host.h"
#include "kits/ios/Orientation.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace ioskit
{
class Device
{
public:
    static Device& Current();

    const std::string& SystemName() const { return Facts().systemName; }
    const std::string& SystemVersion() const { return Facts().systemVersion; }
    const std::string& Model() const { return Facts().model; }
    // The hardware model string ("iPhone7,2").
    const std::string& Machine() const { return Facts().machine; }
    DeviceIdiom UserInterfaceIdiom() const { return Facts().idiom; }
    // The Foundation framework's version number of the system version: 1140.11 from 8.0 on, greater from 8.1 on,
    // smaller numbers before 8.0.
    double FoundationVersionNumber() const;
    int32_t ScreenWidthPoints() const { return Facts().screenWidthPoints; }
    int32_t ScreenHeightPoints() const { return Facts().screenHeightPoints; }
    float ScreenScale() const { return Facts().screenScale; }
    float ScreenNativeScale() const { return Facts().screenNativeScale > 0.0f ? Facts().screenNativeScale : Facts().screenScale; }
    const std::string& ArchitectureName() const { return Facts().architectureName; }
    int32_t CpuCount() const;
    uint64_t PhysicalMemoryBytes() const;

    // A random identifier made on first use and kept in the home's Library folder, so it stays the same
    // across runs of one installation. Upper-case "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX". Never derived
    // from a hardware address.
    std::string IdentifierForVendor();
    // The advertising identifier: a random identifier of its own (from the fresh bytes too, changed so it differs), kept in the home's Library like the vendor's;
    // none when the device has no advertising-identifier class (DeviceFacts::advertisingIdentifierPresent).
    std::optional<std::string> AdvertisingIdentifier();
    bool AdvertisingTrackingEnabled() const { return Facts().advertisingTrackingEnabled; }
    // The user's first preferred language and the current locale's country code, from the device's settings.
    const std::string& PreferredLanguage() const { return Facts().preferredLanguage; }
    const std::string& LocaleCountryCode() const { return Facts().localeCountryCode; }

    // The 16 bytes a home without an identifier gets its identifier from, in place of the system's random
    // source (the version-4 and variant bits are set on them); a stored identifier is kept.
    void SetFreshIdentifierBytes(const uint8_t (&bytes)[16]);

    bool IsGeneratingDeviceOrientationNotifications() const;
    void BeginGeneratingDeviceOrientationNotifications();
    void EndGeneratingDeviceOrientationNotifications();

    // The physical orientation; the device starts upright. Setting it stands in for turning the device:
    // while notifications are generated it posts "UIDeviceOrientationDidChangeNotification" (object: this
    // device), and the key window turns to it when its root controller allows.
    DeviceOrientation Orientation() const;
    void SetOrientation(DeviceOrientation orientation);

    // Forgets the cached identifier, the fresh identifier's bytes and the switches.
    void Reset();

private:
    static const DeviceFacts& Facts() { return GetHostConfig().device; }
    // Made from the fresh bytes (each combined with the mask by exclusive-or, so two identifiers of one home differ)
    // or the system's random source.
    std::string PersistedIdentifier(const std::string& path, std::string& cached, const char* what, uint8_t mask);

    mutable std::mutex m_Mutex;
    std::string m_VendorIdentifier;
    std::string m_AdvertisingIdentifier;
    bool m_HaveFreshIdentifierBytes = false;
    uint8_t m_FreshIdentifierBytes[16] = {};
    int m_OrientationNotificationRequests = 0;
    DeviceOrientation m_Orientation = DeviceOrientation::Portrait;
};

extern const char* const kDeviceOrientationDidChangeNotification;

// Orders two version texts by their numbers ("8.10" after "8.2", "8" before "8.0.1"): negative, 0 or positive.
int CompareVersionStrings(const std::string& a, const std::string& b);
// Whether the device's system version orders at or after the given one ("8.0").
bool SystemVersionAtLeast(const std::string& version);
}
