// ArtRenderer: draws an art description's images and encodes them as the art generator's files.
#pragma once

#include "tools/content/ArtDescription.h"
#include "tools/content/ContentFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

class FaceLibrary;

// Straight RGBA pixels, the top row first.
struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The glyph load every label takes: unhinted outlines rendered to 8-bit coverage, so a text's pixels follow the
// face's own metrics and nothing of a hinting engine's choices.
extern const int32_t kLabelLoadFlags;

// A label's text is placed in whole pixels: as wide as its advances (their 26.6 sum rounded once), as tall as the
// size's ascender less its descender, aligned in its box by floor division, each glyph at its rounded pen position.
// Draws the image; false with the fault in the reader (a label's face not there, a character it lacks).
bool RenderImage(const ArtImage& image, FaceLibrary& faces, ContentReader& reader, Canvas& outCanvas);
// Every image as name.png, and the listing indexName of every image with its size and, when sliced, its border.
// Nothing is returned unless every image renders.
bool RenderArtFiles(const ArtDescription& description, FaceLibrary& faces, const std::string& indexName,
                    ContentReader& reader, std::vector<OutputFile>& outFiles);

} // namespace content
