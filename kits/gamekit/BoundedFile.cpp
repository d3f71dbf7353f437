// BoundedFile: one open, a size check on the open file, then one read.
#include "kits/gamekit/BoundedFile.h"

#include <cstdio>
#include <sys/stat.h>

namespace gamekit
{
bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::string& out)
{
    out.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    struct stat info {};
    bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= maxBytes;
    if (ok)
    {
        out.resize(static_cast<size_t>(info.st_size));
        ok = out.empty() || std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    if (!ok)
        out.clear();
    return ok;
}
} // namespace gamekit
