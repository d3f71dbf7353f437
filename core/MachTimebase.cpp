// MachTimebase: conversion of platform clock ticks to nanoseconds through a cached timebase.
#include "core/MachTimebase.h"

#include <atomic>

namespace
{
// Converts clock ticks to nanoseconds with a fraction that is fetched from a replaceable source on
// first use and kept until the source is set again.
MachTimebaseInfo NanosecondTimebase()
{
    return MachTimebaseInfo{1, 1};
}

std::atomic<MachTimebaseSource> s_TimebaseSource{&NanosecondTimebase};
// Filled without a lock: concurrent first calls store the same values.
std::atomic<bool> s_TimebaseCached{false};
std::atomic<uint64_t> s_TimebaseNumerator{0};
std::atomic<uint64_t> s_TimebaseDenominator{0};
}

uint64_t MachTicksToNanoseconds(uint64_t ticks)
{
    if (!s_TimebaseCached.load(std::memory_order_acquire))
    {
        const MachTimebaseInfo info = s_TimebaseSource.load()();
        s_TimebaseNumerator.store(info.numerator, std::memory_order_relaxed);
        s_TimebaseDenominator.store(info.denominator, std::memory_order_relaxed);
        // Stored last, with release order: a thread whose acquire load sees true also sees both
        // relaxed stores above.
        s_TimebaseCached.store(true, std::memory_order_release);
    }
    const uint64_t denominator = s_TimebaseDenominator.load(std::memory_order_relaxed);
    if (denominator == 0)
        return 0;
    // Multiplying first keeps the fraction: 3 ticks at 125/3 give 375 / 3 = 125, while dividing
    // first would give 41 * 3 = 123.
    return ticks * s_TimebaseNumerator.load(std::memory_order_relaxed) / denominator;
}

void SetMachTimebaseSource(MachTimebaseSource source)
{
    s_TimebaseSource.store(source != nullptr ? source : &NanosecondTimebase);
    s_TimebaseCached.store(false, std::memory_order_release);
}
