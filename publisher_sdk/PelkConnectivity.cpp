// PelkConnectivity: the connectivity probe.
#include "publisher_sdk/PelkConnectivity.h"

#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/URLConnection.h"

#include <charconv>
#include <cmath>
#include <string>

namespace pelk
{
namespace
{
double ProbeTimeoutSeconds()
{
    const std::string text = settingText(kProbeTimeoutKey);
    double seconds = 0.0;
    // from_chars ignores the locale and stops at the first character that does not fit, so the end
    // is compared too: "2.5" gives 2.5, while "2s" and "45" both fall back to the default.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // A time-out that does not read as a short positive number keeps the frame from stalling for long.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
        seconds <= 0.0 || seconds > 30.0)
        return kProbeTimeoutSeconds;
    return seconds;
}
}

bool CheckInternetConnection()
{
    ioskit::URLRequest request;
    request.url = settingText(kProbeHostSetting);
    request.httpMethod = "HEAD";
    request.timeoutIntervalSeconds = ProbeTimeoutSeconds();
    ioskit::URLResponse response;
    std::vector<uint8_t> body;
    // An empty address is answered before any request is sent, so a missing setting costs the
    // frame no wait.
    if (request.url.empty() || !ioskit::URLConnection::SendSynchronousRequest(request, response, body))
        return false;
    // The status counts only for an HTTP response.
    return response.isHTTP && response.statusCode == 200;
}
}
