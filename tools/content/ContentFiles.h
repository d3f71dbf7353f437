// ContentFiles: how the generators put their files down, each whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// A generated file: its name in the output folder and its bytes.
struct OutputFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Writes each file to a temporary name beside it and renames it into place, so a reader of the folder never sees
// a half-written file; false with the fault (naming the file) in outError. Files already renamed stay.
bool WriteOutputFiles(const std::string& folder, const std::vector<OutputFile>& files, std::string& outError);
bool WriteOutputFile(const std::string& folder, const OutputFile& file, std::string& outError);

std::vector<uint8_t> BytesOfText(std::string_view text);

} // namespace content
