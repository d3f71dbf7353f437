// ContentFiles: whole-file writes through the engine's replacing write.
#include "tools/content/ContentFiles.h"

#include "core/FileUtilities.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace content {

bool WriteOutputFile(const std::string& folder, const OutputFile& file, std::string& outError)
{
    // A name may hold folders ("Sounds/StepA.wav"); each is made below the output folder.
    const std::filesystem::path target = std::filesystem::path(folder) / file.name;
    std::error_code failure;
    std::filesystem::create_directories(target.parent_path(), failure);
    // Written to a temporary file beside the target and renamed over it.
    if (file.bytes.size() > size_t(INT32_MAX) ||
        !WriteBufferToFile(file.bytes.data(), int32_t(file.bytes.size()), target.string()))
    {
        outError = target.string() + ": cannot be written";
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
