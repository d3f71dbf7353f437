// InstanceID: the number a loaded engine object is known by. The serialization visitors store and remap references
// as these numbers without knowing the objects behind them.
#pragma once

#include <cstdint>

using InstanceID = int32_t;
