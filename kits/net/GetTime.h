// GetTime and RakSleep: the kit's monotonic millisecond clock, the time stamps of messages and calls.
#pragma once

#include <cstdint>

namespace tavix::net {

using RakNetTime = uint64_t;  // milliseconds since an arbitrary start, monotonic

RakNetTime GetTime();
void RakSleep(uint32_t milliseconds);

}  // namespace tavix::net
