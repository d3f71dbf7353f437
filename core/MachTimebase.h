// MachTimebase: conversion of platform clock ticks to nanoseconds through a cached timebase.
#pragma once

#include <cstdint>

struct MachTimebaseInfo
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
};

// ticks x numerator / denominator in 64 bits; 0 when the denominator is 0.
uint64_t MachTicksToNanoseconds(uint64_t ticks);

// Where the timebase comes from; the default is this platform's clock, whose ticks are nanoseconds.
// Setting a source (null restores the default) drops the cached value.
using MachTimebaseSource = MachTimebaseInfo (*)();
void SetMachTimebaseSource(MachTimebaseSource source);
