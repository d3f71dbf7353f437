// PelkHttpAnswerFuzz: feeds arbitrary bytes as a service answer to the standard completion, with the first byte
// choosing the status: exactly one of the success handler, the failure handler and the ended session is reached;
// the success handler only for status 200 with a JSON dictionary; and a result's text is there only for UTF-8.
#include "publisher_sdk/PelkHttpUtils.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
int s_Ended = 0;
void CountEnded()
{
    ++s_Ended;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pelk::PelkHttpUtils::setSessionEndedHandler(&CountEnded);
    const int32_t status = size > 0 && data[0] % 4 == 0 ? 500 : 200;
    std::optional<ioskit::URLResponse> response;
    response.emplace();
    response->isHTTP = true;
    response->statusCode = status;
    const std::vector<uint8_t> body(data + (size > 0 ? 1 : 0), data + size);
    const auto result = std::make_shared<const pelk::PelkHttpResult>(response, body, std::nullopt);
    const std::optional<std::string> text = result->bodyAsString();
    if (text && text->size() != body.size())
        std::abort();

    int reached = 0;
    s_Ended = 0;
    const pelk::PelkHttpCompletion completion = pelk::PelkHttpUtils::errorHandlerBlock(
        [&](const pelk::PelkHttpResultRef& given, const pelk::PelkUtils::Json& json) {
            if (given != result || status != 200 || !json.is_object() || !text)
                std::abort();
            ++reached;
        },
        [&](const pelk::PelkHttpResultRef& given) {
            if (given != result)
                std::abort();
            ++reached;
        });
    completion(result);
    if (reached + s_Ended != 1)
        std::abort();
    return 0;
}
