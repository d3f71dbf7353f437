// FormatString: printf-style formatting into a std::string through a fixed 10240-byte buffer.
#pragma once

#include <cstdarg>
#include <string>

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatString(const char* format, va_list args);
