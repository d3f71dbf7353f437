// PushService: the stand-in for the platform's push service: remote payloads read from JSON files, delivered at a
// host time or at launch, and the answer to the application's registration (a device token, or an error).
//
// A payload file holds one JSON object, at most kMaxRemotePayloadBytes (the platform's limit) and nested at most
// kMaxRemotePayloadDepth deep. It becomes a property-list dictionary: integers 64-bit integers ("q", unsigned
// "Q" above the signed range), reals doubles, true/false booleans, texts, arrays and dictionaries; JSON null has
// no property-list form and is refused.
#pragma once

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace ioskit
{
constexpr size_t kMaxRemotePayloadBytes = 2048;
constexpr int kMaxRemotePayloadDepth = 32;
constexpr size_t kDeviceTokenBytes = 32;

// False with the reason when the text is no payload we accept; outPayload is then null.
bool ParseRemotePayload(std::string_view json, Value& outPayload, std::string& outError);
// The same for a file; the reason names what is wrong, not the file.
bool ReadRemotePayloadFile(const std::string& path, Value& outPayload, std::string& outError);

struct PushServiceConfig
{
    // Set: the registration fails with this error instead of answering with the device token.
    std::optional<Error> registrationError;
};
void ConfigurePushService(const PushServiceConfig& config);
const PushServiceConfig& GetPushServiceConfig();

// The device's token: kDeviceTokenBytes random bytes made on first use and kept beside the vendor identifier
// (<home>/Library/.device_token, hexadecimal); a malformed file is replaced.
Value::Bytes DeviceToken();

// The payload reaches the running application's delegate when the host clock reaches hostSeconds (at the next
// turn when that has passed).
void DeliverRemoteNotificationAt(double hostSeconds, Value payload);
}
