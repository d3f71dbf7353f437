// TexturesGLES: what both OpenGL ES devices' texture uploads share: CPU decompression and conversion of levels.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one width x height level of a compressed format into tightly packed RGBA32 rows; ETC1 data is read as
// the ETC2 RGB data it is a subset of. False, with nothing written, for formats the CPU cannot decode.
bool DecompressTextureLevel(int32_t format, int32_t width, int32_t height, const uint8_t* source, size_t sourceBytes,
                            uint8_t* destination);
// Converts one width x height image of sourceFormat into tightly packed destinationFormat pixels.
void ConvertTextureLevel(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height,
                         const uint8_t* source, uint8_t* destination);
// Bytes left of an upload's data from offset on; a size of 0 or less means the caller did not say, so the level
// sizes are trusted.
size_t TextureBytesLeft(int32_t dataSizeBytes, size_t offset, size_t levelBytes);
