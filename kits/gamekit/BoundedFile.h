// BoundedFile: reads a regular file of at most maxBytes; false for anything else.
#pragma once

#include <cstddef>
#include <string>

namespace gamekit
{
bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::string& out);
}
