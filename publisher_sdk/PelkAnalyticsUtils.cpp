// PelkAnalyticsUtils: the bounded field-dictionary parse.
#include "publisher_sdk/PelkAnalyticsUtils.h"

#include "publisher_sdk/packages/JsonNesting.h"

namespace pelk::PelkAnalyticsUtils
{
PelkUtils::Json parseAnalyticsMapFromJSON(const std::optional<std::string>& text)
{
    if (!text || text->size() > kMaxAnalyticsJsonBytes ||
        !packages::JsonNestsWithin(*text, kMaxAnalyticsJsonDepth))
        return PelkUtils::Json::object();
    std::optional<PelkUtils::Json> parsed = PelkUtils::parseJSON(text);
    return parsed ? std::move(*parsed) : PelkUtils::Json::object();
}
}
