// TavixWWWRequestProvider: what builds the requests of the engine's web requests, replaceable by class name; its
// default, and the connection's asynchronous send on an operation queue.
#pragma once

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/URLConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
class OperationQueue;
class URL;
}

// The protocol: a class object answering one class method.
class TavixWWWRequestProvider
{
public:
    virtual ~TavixWWWRequestProvider() = default;
    // A new request the caller owns.
    virtual std::unique_ptr<ioskit::URLRequest> allocRequestForHTTPMethod(const std::string& method,
                                                                          const ioskit::URL& url,
                                                                          const ioskit::HeaderFields& headers) = 0;
};

inline constexpr const char* kTavixWWWRequestProviderProtocol = "TavixWWWRequestProvider";

// Method, URL and headers as given: no time-out, cache or cookie setting of its own.
class TavixWWWRequestDefaultProvider : public TavixWWWRequestProvider
{
public:
    std::unique_ptr<ioskit::URLRequest> allocRequestForHTTPMethod(const std::string& method, const ioskit::URL& url,
                                                                  const ioskit::HeaderFields& headers) override;
};

// The connection category's send: the request is sent synchronously inside an operation of the queue, and the
// handler runs on that queue with the response, the body and the error (none on success).
using CustomSendCompletion =
    std::function<void(const ioskit::URLResponse& response, const std::vector<uint8_t>& data,
                       const std::optional<ioskit::Error>& error)>;
void customSendAsynchronousRequest(const ioskit::URLRequest& request, ioskit::OperationQueue& queue,
                                   CustomSendCompletion completionHandler);

// Registers the default provider and the two delegate classes in the host's class table (once).
void RegisterShellHttpClasses();
