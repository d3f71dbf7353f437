// URLCacheFuzz: arbitrary response and request header fields through the shared cache's rules. The first byte is
// the later request's age in seconds; the lines up to an empty one are the response's "Name: value" fields, the
// rest the later request's. Whatever the fields say, the memory stays within the capacity, a plan that answers from
// the cache brings the kept bytes, and a revalidation sends only fields that can be sent.
#include "kits/ios/Clock.h"
#include "kits/ios/URLCache.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
void AddField(ioskit::HeaderFields& fields, std::string_view line)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    fields.emplace_back(std::string(line.substr(0, colon)), std::string(value));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const double laterSeconds = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    ioskit::HeaderFields responseFields;
    ioskit::HeaderFields requestFields;
    bool inRequest = false;
    size_t begin = 0;
    while (begin <= input.size())
    {
        size_t end = input.find('\n', begin);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(begin, end - begin);
        if (line.empty())
            inRequest = true;
        else
            AddField(inRequest ? requestFields : responseFields, line);
        begin = end + 1;
    }

    ioskit::UseVirtualTime(0.0);
    ioskit::URLCache cache;
    cache.SetMemoryCapacity(64);
    ioskit::URLRequest request;
    request.url = "https://fuzz.test/page#/a";
    request.headerFields = requestFields;
    ioskit::URLResponse response;
    response.url = "https://fuzz.test/page";
    response.isHTTP = true;
    response.statusCode = 200;
    response.allHeaderFields = responseFields;
    const std::vector<uint8_t> body(static_cast<size_t>(data[0] % 80), 7);
    cache.StoreResponse(request, response, body);
    if (cache.CurrentMemoryUsage() > cache.MemoryCapacity())
        std::abort();
    ioskit::SetVirtualSeconds(laterSeconds);
    const ioskit::URLCachePlan plan = cache.PlanFor(request);
    if (plan.action == ioskit::URLCachePlan::Action::UseCached && (!plan.cached || plan.cached->data != body))
        std::abort();
    if (plan.action == ioskit::URLCachePlan::Action::Revalidate && plan.conditionalFields.empty())
        std::abort();
    if (plan.action != ioskit::URLCachePlan::Action::Load)
    {
        ioskit::URLResponse notModified = response;
        notModified.statusCode = 304;
        if (!cache.RefreshedResponse(request, notModified))
            std::abort();
    }
    ioskit::UseRealTime();
    return 0;
}
