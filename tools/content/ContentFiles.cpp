// ContentFiles: whole-file writes through a temporary file and a rename.
#include "tools/content/ContentFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace content {

bool WriteOutputFile(const std::string& folder, const OutputFile& file, std::string& outError)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    const std::filesystem::path target = std::filesystem::path(folder) / file.name;
    // The leading dot keeps the temporary file out of the generated names, which never start with one.
    const std::filesystem::path temporary = std::filesystem::path(folder) / ("." + file.name + ".partial");
    FILE* stream = std::fopen(temporary.c_str(), "wb");
    if (stream == nullptr)
    {
        outError = target.string() + ": cannot be written";
        return false;
    }
    const bool written = file.bytes.empty() ||
                         std::fwrite(file.bytes.data(), 1, file.bytes.size(), stream) == file.bytes.size();
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed)
    {
        std::filesystem::remove(temporary, failure);
        outError = target.string() + ": cannot be written";
        return false;
    }
    std::filesystem::rename(temporary, target, failure);
    if (failure)
    {
        std::filesystem::remove(temporary, failure);
        outError = target.string() + ": cannot be put in place";
        return false;
    }
    return true;
}

bool WriteOutputFiles(const std::string& folder, const std::vector<OutputFile>& files, std::string& outError)
{
    for (const OutputFile& file : files)
        if (!WriteOutputFile(folder, file, outError))
            return false;
    return true;
}

std::vector<uint8_t> BytesOfText(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace content
