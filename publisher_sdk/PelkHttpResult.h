// PelkHttpResult: the outcome of one service request: the response (none when none arrived), the body bytes (none
// when the send failed) and the transport error; whether it succeeded, and its body as text and as JSON.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/URLLoading.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk
{
class PelkHttpResult
{
public:
    PelkHttpResult(std::optional<ioskit::URLResponse> response, std::optional<std::vector<uint8_t>> data,
                   std::optional<ioskit::Error> error);

    const std::optional<ioskit::URLResponse>& response() const { return responseValue; }
    const std::optional<std::vector<uint8_t>>& data() const { return dataValue; }
    const std::optional<ioskit::Error>& error() const { return errorValue; }

    // The response's status code; 0 without a response.
    int32_t statusCode() const;
    // True exactly when the response's status code is 200.
    bool succeeded() const;
    // The body as UTF-8 text; none without a body or for bytes that are no UTF-8.
    std::optional<std::string> bodyAsString() const;
    // parseJSON of that text: a dictionary, or none.
    std::optional<PelkUtils::Json> bodyAsJson() const;

private:
    std::optional<ioskit::URLResponse> responseValue;
    std::optional<std::vector<uint8_t>> dataValue;
    std::optional<ioskit::Error> errorValue;
};

// Completions hold the result as long as they need it, also past the queue's thread.
using PelkHttpResultRef = std::shared_ptr<const PelkHttpResult>;

// An error as the log lines show it: Error Domain=D Code=C "description"; "(null)" for none.
std::string describeError(const std::optional<ioskit::Error>& error);
}
