// Gradient: a colour ramp of up to eight colour and eight alpha keys, and its flat sampling table.
#pragma once

#include "core/ColorRGBA.h"
#include "core/SerializedValueTraits.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int kGradientMaxKeys = 8;

// Slot i holds colour key i in r, g, b and alpha key i in a; the two kinds share slots, not times or counts.
// Times are 0..65535 for 0..1, ascending over the keys in use. Copied bytewise; owns nothing.
struct alignas(4) Gradient
{
    PackedColorRGBA m_Keys[kGradientMaxKeys];
    uint16_t m_ColorTimes[kGradientMaxKeys];  // stored as "ctime0".."ctime7"
    uint16_t m_AlphaTimes[kGradientMaxKeys];  // stored as "atime0".."atime7"
    uint8_t m_NumColorKeys;                   // 2..8
    uint8_t m_NumAlphaKeys;                   // 2..8

    Gradient() { GradientInit(); }

    // Two opaque white keys of each kind at times 0 and 65535; the other slots all zero.
    void GradientInit();
    // After reading the stored form: counts below 2 become a constant ramp of slot 0, counts above 8 are
    // clamped to 8.
    void RepairKeyCounts();
};

// The binary form is the memory layout: 32 bytes of key words, 16 + 16 bytes of times, the counts, 2 bytes
// of alignment.
static_assert(sizeof(Gradient) == 68);
static_assert(std::is_trivially_copyable_v<Gradient>);
static_assert(offsetof(Gradient, m_ColorTimes) == 32 && offsetof(Gradient, m_AlphaTimes) == 48 &&
              offsetof(Gradient, m_NumColorKeys) == 64 && offsetof(Gradient, m_NumAlphaKeys) == 65);

// The owner opens the gradient's own node (for example "GradientNEW") around these fields.
struct GradientStoredForm
{
    static constexpr uint32_t kFieldMetaFlags = 0x1;
    // Every key is a "ColorRGBA" node of version 2 holding one "rgba" of type "unsigned int".
    static constexpr SerializedFieldDesc kFields[] = {
        {"key0", "ColorRGBA", 0x1, 0, 4},   {"key1", "ColorRGBA", 0x1, 4, 4},   {"key2", "ColorRGBA", 0x1, 8, 4},
        {"key3", "ColorRGBA", 0x1, 12, 4},  {"key4", "ColorRGBA", 0x1, 16, 4},  {"key5", "ColorRGBA", 0x1, 20, 4},
        {"key6", "ColorRGBA", 0x1, 24, 4},  {"key7", "ColorRGBA", 0x1, 28, 4},  {"ctime0", "UInt16", 0x1, 32, 2},
        {"ctime1", "UInt16", 0x1, 34, 2},   {"ctime2", "UInt16", 0x1, 36, 2},   {"ctime3", "UInt16", 0x1, 38, 2},
        {"ctime4", "UInt16", 0x1, 40, 2},   {"ctime5", "UInt16", 0x1, 42, 2},   {"ctime6", "UInt16", 0x1, 44, 2},
        {"ctime7", "UInt16", 0x1, 46, 2},   {"atime0", "UInt16", 0x1, 48, 2},   {"atime1", "UInt16", 0x1, 50, 2},
        {"atime2", "UInt16", 0x1, 52, 2},   {"atime3", "UInt16", 0x1, 54, 2},   {"atime4", "UInt16", 0x1, 56, 2},
        {"atime5", "UInt16", 0x1, 58, 2},   {"atime6", "UInt16", 0x1, 60, 2},   {"atime7", "UInt16", 0x1, 62, 2},
        {"m_NumColorKeys", "UInt8", 0x1, 64, 1}, {"m_NumAlphaKeys", "UInt8", 0x1, 65, 1}};
    // The stream is aligned to 4 after the counts: 2 zero bytes.
    static constexpr uint32_t kAlignedSizeBytes = 68;
};

// Flat sampling table of the particle colour modules.
struct OptimizedGradient
{
    PackedColorRGBA colors[16];  // colour at each merged key
    uint32_t times[16];          // 0..65535, strictly increasing over the first count entries
    uint32_t reciprocals[16];    // [m] = 0x1000000 / (times[m] - times[m - 1]) + 1 for 1 <= m < count
    uint32_t count = 0;          // merged keys, at most 16

    static void FromGradient(const Gradient& gradient, OptimizedGradient& out);
};
