// FFmpegSupport: the kit's internal helpers over the codec libraries (not for the kit's users).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

namespace mediakit
{
// The library's text of an error code.
std::string AVErrorText(int code);
// Where a container's bytes come from: a file, or bytes in memory (read through the kit's own reader).
struct ContainerSource
{
    std::string path;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};
// Opens and probes a container; the result is closed with CloseContainer. Negative library code on failure.
int OpenContainer(const ContainerSource& source, AVFormatContext** outContext);
void CloseContainer(AVFormatContext** context);
}
