// HeapAllocationCounter: counts every call of the allocation entries our code uses. The binary that links it is
// linked with those entries wrapped (see shaders/CMakeLists.txt), so each call through one of them is counted.
#pragma once

#include <cstdint>

int64_t HeapAllocationCount();
// The AllocWithLabel calls under one memory label.
int64_t LabelledAllocationCount(int32_t label);
