// JsonNesting: the bracket-depth bound every JSON reader of the SDK and its packages applies before parsing.
#pragma once

#include <string_view>

namespace pelk::packages
{
// Whether the text nests arrays and objects no deeper than maxNesting, brackets counted outside strings and a stray
// closer ignored: a deeper text is never handed to a recursive parser, so it cannot exhaust the stack.
inline bool JsonNestsWithin(std::string_view text, int maxNesting)
{
    int depth = 0;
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
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}
}
