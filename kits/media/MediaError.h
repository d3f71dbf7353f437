// MediaError: what a failed media call reports: a code, a description and, when known, the reason.
#pragma once

#include <string>

namespace mediakit
{
constexpr const char* kMediaErrorDomain = "MediaKitErrorDomain";

enum MediaErrorCode
{
    kMediaErrorFileNotFound = -11800,
    kMediaErrorNotAMovie = -11828,
    kMediaErrorUndecodable = -11821,
    kMediaErrorFrameTooLarge = -11822,
    kMediaErrorNoVideoTrack = -11829,
    kMediaErrorReadFailed = -11830,
};

struct MediaError
{
    int code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;  // empty when there is none
};
}
