// RemotePayloadFuzz: arbitrary bytes read as a remote-notification payload file; whatever the push service accepts
// must stay within its limits and become a record.
#include "platform_ios/iPhoneRemoteNotification.h"

#include "kits/ios/PushService.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ioskit::Value payload;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!ioskit::ParseRemotePayload(bytes, payload, error))
    {
        if (!payload.IsNull() || error.empty())
            std::abort();
        return 0;
    }
    if (size > ioskit::kMaxRemotePayloadBytes || !payload.IsDictionary())
        std::abort();
    const iPhoneRemoteNotification record = iPhoneRemoteNotification::FromPayload(payload);
    if (!record.userInfo.IsNull() && !record.userInfo.IsDictionary())
        std::abort();
    return 0;
}
