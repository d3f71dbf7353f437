// ImageDecoding: JPEG and PNG bytes into the pixels of a Texture2D, the one entry for image files at run time.
#pragma once

#include <cstddef>
#include <cstdint>

class Texture2D;

// The largest side a decoded image may have: the sides Texture2D::Reinitialize accepts. Larger headers, and headers
// declaring more pixels than the file's bytes can hold, are refused before the decoders allocate anything for the
// picture.
constexpr int32_t kMaxDecodedImageSide = 10000;

// JPEG first, then PNG. When neither decodes, the texture becomes the 8x8 placeholder (a red question mark on
// white) and the result is false. Either way the mips are rebuilt and the texture uploaded; with
// makeNoLongerReadable its CPU pixels go with that upload. Decoded images are stored uncompressed whatever
// `compress` asks.
bool LoadImageFromMemory(Texture2D& texture, const uint8_t* bytes, size_t size, bool compress,
                         bool makeNoLongerReadable);

// Into RGB24 (grey as equal channels), row 0 the bottom of the picture. The texture keeps its storage when size
// and format already match, else it is reinitialised keeping its mip setting. False, with the texture unwritten
// or partly written, for anything but a 1- or 3-component JPEG within the side limit whose data lasts into the last
// row of blocks of each scan.
bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size);
// Into ARGB32 (every PNG kind: palette, grey, 16-bit, interlaced, transparency), row 0 the bottom of the
// picture, storage kept or reinitialised as for JPEG. False for anything but a complete PNG within the limit.
bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size);
