// FormatString: printf-style formatting into a std::string through a fixed 10240-byte buffer.
#pragma once

#include <cstdarg>
#include <string>

// Output longer than 10239 characters is cut there.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);

// Older name of FormatStringV, kept for its callers.
inline std::string VFormatString(const char* format, va_list args)
{
    return FormatStringV(format, args);
}
