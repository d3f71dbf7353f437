// FFmpegSupport: the kit's internal helpers over the codec libraries (not for the kit's users).
#pragma once

#include <string>

struct AVFormatContext;

namespace mediakit
{
// The library's text of an error code.
std::string AVErrorText(int code);
// Opens and probes a container; the result is closed with avformat_close_input. Negative library code on failure.
int OpenContainer(const std::string& path, AVFormatContext** outContext);
}
