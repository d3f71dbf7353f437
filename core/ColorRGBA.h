// ColorRGBAf and PackedColorRGBA: the float colour and the four-byte colour of the engine and the script side.
#pragma once

#include "core/SerializedValueTraits.h"

#include <cstddef>
#include <cstdint>

// Channels nominally 0..1.
struct ColorRGBAf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

static_assert(sizeof(ColorRGBAf) == 16);
static_assert(offsetof(ColorRGBAf, r) == 0 && offsetof(ColorRGBAf, g) == 4 && offsetof(ColorRGBAf, b) == 8 &&
              offsetof(ColorRGBAf, a) == 12);

// Read as one little-endian word: r + (g << 8) + (b << 16) + (a << 24).
struct PackedColorRGBA
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr PackedColorRGBA() = default;
    constexpr PackedColorRGBA(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    static constexpr PackedColorRGBA FromWord(uint32_t word)
    {
        return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
                static_cast<uint8_t>(word >> 24)};
    }
    constexpr uint32_t GetWord() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    constexpr bool operator==(const PackedColorRGBA& o) const { return GetWord() == o.GetWord(); }
};

static_assert(sizeof(PackedColorRGBA) == 4);
static_assert(offsetof(PackedColorRGBA, r) == 0 && offsetof(PackedColorRGBA, g) == 1 &&
              offsetof(PackedColorRGBA, b) == 2 && offsetof(PackedColorRGBA, a) == 3);

template <>
struct SerializedValueTraits<ColorRGBAf>
{
    static constexpr const char* kTypeName = "ColorRGBA";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = kMathValueTypeMetaFlag;
    static constexpr SerializedFieldDesc kFields[] = {{"r", "float", kHideInEditorMetaFlag, 0, 4},
                                                      {"g", "float", kHideInEditorMetaFlag, 4, 4},
                                                      {"b", "float", kHideInEditorMetaFlag, 8, 4},
                                                      {"a", "float", kHideInEditorMetaFlag, 12, 4}};
};

template <>
struct SerializedValueTraits<PackedColorRGBA>
{
    static constexpr const char* kTypeName = "ColorRGBA";
    static constexpr int32_t kNodeVersion = 2;
    static constexpr uint32_t kNodeMetaFlags = 0;
    static constexpr SerializedFieldDesc kFields[] = {{"rgba", "unsigned int", kHideInEditorMetaFlag, 0, 4}};
};
