// FormatString: printf-style formatting into a std::string through a fixed 10240-byte buffer.
#include "core/FormatString.h"

#include <cstdio>

std::string VFormatString(const char* format, va_list args)
{
    // Longer results are cut at the buffer, as every caller's texts are short report lines.
    char buffer[10240];
    vsnprintf(buffer, sizeof(buffer), format, args);
    return std::string(buffer);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormatString(format, args);
    va_end(args);
    return result;
}
