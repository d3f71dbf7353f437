// HTTPHeaderBlockFuzz: feeds arbitrary bytes, split at line feeds, to a response header block; whatever it keeps
// is a status of three digits and fields whose names are non-empty and hold no colon or line break.
#include "kits/ios/HTTPHeaderBlock.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ioskit::HTTPHeaderBlock block;
    size_t begin = 0;
    while (begin <= input.size())
    {
        size_t end = input.find('\n', begin);
        if (end == std::string_view::npos)
            end = input.size();
        block.Add(input.substr(begin, end - begin + (end < input.size() ? 1 : 0)));
        begin = end + 1;
    }
    if (block.Status() < 0 || block.Status() > 999)
        std::abort();
    for (const auto& [name, value] : block.Fields())
    {
        if (name.empty() || name.find_first_of(":\r\n") != std::string::npos || value.find('\n') != std::string::npos)
            std::abort();
    }
    if (block.ContentLength() < -1)
        std::abort();
    return 0;
}
