// CMTime: rational times.
#include "kits/media/CMTime.h"

#include <cmath>

namespace mediakit
{
// Builds, converts, compares and adds rational times. The makers answer bad input with
// kCMTimeInvalid, and the other functions test their arguments through CMTimeIsValid before using
// a timescale, so none divides by zero. Sums keep the first argument's timescale, so argument
// order decides the precision.
CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (preferredTimescale <= 0 || !std::isfinite(seconds))
        return kCMTimeInvalid;
    return CMTime{static_cast<int64_t>(std::llround(seconds * preferredTimescale)), preferredTimescale, kCMTimeFlags_Valid};
}

double CMTimeGetSeconds(CMTime time)
{
    if (!CMTimeIsValid(time))
        return 0.0;
    return static_cast<double>(time.value) / time.timescale;
}

bool CMTimeIsValid(CMTime time)
{
    // The timescale counts too: a hand-filled time with the flag set but timescale 0 is still
    // invalid.
    return (time.flags & kCMTimeFlags_Valid) != 0 && time.timescale > 0;
}

int CMTimeCompare(CMTime a, CMTime b)
{
    const bool va = CMTimeIsValid(a), vb = CMTimeIsValid(b);
    // Two invalid times compare equal.
    if (!va || !vb)
        return va == vb ? 0 : (va ? 1 : -1);
    // Cross-multiplied in 128 bits so large values of different timescales compare exactly.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

CMTime CMTimeAdd(CMTime a, CMTime b)
{
    if (!CMTimeIsValid(a) || !CMTimeIsValid(b))
        return kCMTimeInvalid;
    if (a.timescale == b.timescale)
        return CMTime{a.value + b.value, a.timescale, kCMTimeFlags_Valid};
    const __int128 scaled = static_cast<__int128>(b.value) * a.timescale;
    const __int128 half = b.timescale / 2;
    // Division truncates toward zero, so half is added away from zero first: 1/4 in tenths is (10
    // + 2) / 4 = 3, and -1/4 gives -3.
    const __int128 converted = scaled >= 0 ? (scaled + half) / b.timescale : (scaled - half) / b.timescale;
    return CMTime{a.value + static_cast<int64_t>(converted), a.timescale, kCMTimeFlags_Valid};
}
}
