// PelkAnalyticsUtils: the bounded field-dictionary parse.
#include "publisher_sdk/PelkAnalyticsUtils.h"

#include <algorithm>

namespace pelk::PelkAnalyticsUtils
{
int jsonNestingDepth(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
        {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
        else if (c == '}' || c == ']')
            --depth;
    }
    return deepest;
}

PelkUtils::Json parseAnalyticsMapFromJSON(const std::optional<std::string>& text)
{
    if (!text || text->size() > kMaxAnalyticsJsonBytes ||
        jsonNestingDepth(*text, kMaxAnalyticsJsonDepth) > kMaxAnalyticsJsonDepth)
        return PelkUtils::Json::object();
    std::optional<PelkUtils::Json> parsed = PelkUtils::parseJSON(text);
    return parsed ? std::move(*parsed) : PelkUtils::Json::object();
}
}
