// PelkAnalyticsJsonFuzz: feeds arbitrary bytes to the analytics field-dictionary parse and, with the first byte
// choosing the status, to the upload-answer check: the parse always answers a dictionary within the nesting bound,
// and an answer is accepted only with status 200 and a JSON object whose "success" is true.
#include "publisher_sdk/PelkAnalyticsUtils.h"
#include "publisher_sdk/PelkEventsClient.h"
#include "publisher_sdk/packages/JsonNesting.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const pelk::PelkUtils::Json fields = pelk::PelkAnalyticsUtils::parseAnalyticsMapFromJSON(text);
    if (!fields.is_object())
        std::abort();
    if (!fields.empty() &&
        !pelk::packages::JsonNestsWithin(text, pelk::PelkAnalyticsUtils::kMaxAnalyticsJsonDepth))
        std::abort();
    const long status = size > 0 && data[0] % 4 == 0 ? 500 : 200;
    const std::vector<uint8_t> body(data + (size > 0 ? 1 : 0), data + size);
    if (pelk::uploadAnswerAccepted(status, body))
    {
        const pelk::PelkUtils::Json answer = pelk::PelkUtils::Json::parse(body.begin(), body.end(), nullptr, false);
        if (status != 200 || !answer.is_object() || answer.value("success", false) != true)
            std::abort();
    }
    return 0;
}
