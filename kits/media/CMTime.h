// CMTime: a rational time (value / timescale) with validity flags, as the media kit's clocks and samples carry it.
#pragma once

#include <cstdint>

namespace mediakit
{
constexpr uint32_t kCMTimeFlags_Valid = 1;

struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
};

// Zero seconds, valid.
constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid};
// Not a time: flags clear.
constexpr CMTime kCMTimeInvalid{0, 0, 0};

CMTime CMTimeMake(int64_t value, int32_t timescale);
// The seconds in the preferred timescale, rounded half away from zero (timescale 1 gives whole seconds).
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
// 0 for an invalid time.
double CMTimeGetSeconds(CMTime time);
bool CMTimeIsValid(CMTime time);
// -1, 0 or 1 exactly (no rounding through doubles); an invalid time sorts before every valid one.
int CMTimeCompare(CMTime a, CMTime b);

// In a's timescale when they differ (b rounded to it); invalid when either is.
CMTime CMTimeAdd(CMTime a, CMTime b);

struct CMTimeRange
{
    CMTime start = kCMTimeZero;
    CMTime duration = kCMTimeInvalid;  // invalid: to the end
};
}
