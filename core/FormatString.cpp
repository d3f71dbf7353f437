// FormatString: printf-style formatting into a std::string through a fixed 10240-byte buffer.
#include "core/FormatString.h"

#include <cstdio>

std::string FormatStringV(const char* format, va_list args)
{
    // Longer results are cut at the buffer, as every caller's texts are short report lines.
    char buffer[10240];
    buffer[0] = '\0';  // a failed conversion leaves the buffer unwritten
    vsnprintf(buffer, sizeof(buffer), format, args);
    return std::string(buffer);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}
