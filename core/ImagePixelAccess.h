// ImagePixelAccess: single pixels, bilinear samples and rectangular blocks read from and written to tightly packed
// images of any texture format (row 0 first, rows width x bytes per pixel apart).
#pragma once

#include "core/ColorRGBA.h"

#include <cstdint>

// (x, y) outside the image moves to the nearest edge with clamp, else wraps around. Formats other than Alpha8,
// RGB24, RGBA32, ARGB32, BGRA32, RGB565, ARGB4444 and RGBA4444 (DXT included) log the unsupported-format error
// and read as opaque white.
PackedColorRGBA GetImagePixel32(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp,
                                int32_t x, int32_t y);

// u, v in 0..1 across the image, no half-pixel offset; the four samples move inside as in GetImagePixel32. Only
// Alpha8, RGB24, RGBA32, ARGB32 and BGRA32 are read; any other format logs the unsupported-format error and
// gives white.
ColorRGBAf GetImagePixelBilinear(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp,
                                 float u, float v);

// The blockWidth x blockHeight colours from (x, y), row by row from row y up, into out. False, after an error and
// with nothing written, for an empty or outside rectangle or a format other than Alpha8, RGB24, RGBA32, ARGB32,
// BGRA32 and RGB565.
bool GetImagePixelBlock(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out);

// Writes colours (row by row from row y up, each channel clamped to 0..1) into the rectangle. False, after an
// error and with nothing written, for a compressed format, an empty rectangle, fewer than blockWidth x blockHeight
// colours, a rectangle outside the image, or a format other than Alpha8, RGB24, RGBA32, ARGB32 and RGB565.
bool SetImagePixelBlock(uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, int32_t colourCount, const ColorRGBAf* colours);
