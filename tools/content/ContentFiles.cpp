// ContentFiles: whole-file writes through the engine's replacing write.
#include "tools/content/ContentFiles.h"

#include "core/FileUtilities.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace content {

bool WriteOutputFile(const std::string& folder, const OutputFile& file, std::string& outError)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    const std::string target = (std::filesystem::path(folder) / file.name).string();
    // Written to a temporary file beside the target and renamed over it.
    if (file.bytes.size() > size_t(INT32_MAX) ||
        !WriteBufferToFile(file.bytes.data(), int32_t(file.bytes.size()), target))
    {
        outError = target + ": cannot be written";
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
