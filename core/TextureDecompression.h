// TextureDecompression: software decoding of the GPU-compressed formats the game ships (PVRTC and ETC2) into RGBA32
// pixels, for devices without the format and for CPU reads of compressed textures.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes a width x height image of PVRTC_RGB2, PVRTC_RGBA2, PVRTC_RGB4, PVRTC_RGBA4, ETC2_RGB4, ETC2_RGBA1 or
// ETC2_RGBA8 data into destination: 4 bytes per pixel (R, G, B, A), rows destinationWidth pixels apart, and only
// the pixels inside destinationWidth x destinationHeight are written. False, with nothing written, for any other
// format (DXT included), for sides below 1, for PVRTC sides that are not powers of two, and when sourceBytes is
// less than the blocks the sizes need.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source,
                                   size_t sourceBytes, int32_t destinationWidth, int32_t destinationHeight,
                                   uint8_t* destination);

// The bytes of one image the decoder reads: PVRTC at least 2 x 2 blocks of 8 bytes, ETC2 whole 4x4 blocks; 0 for
// formats it does not decode and for sides it refuses.
size_t GetDecompressionSourceBytes(int32_t format, int32_t width, int32_t height);
