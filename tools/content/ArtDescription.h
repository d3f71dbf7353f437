// ArtDescription: the art generator's description: named images, each a background and shapes and labels drawn
// in order, in pixels from the image's top-left corner, y down.
#pragma once

#include "tools/content/ContentReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

constexpr int32_t kMaxImageSide = 4096;

enum class ShapeKind { Rect, RoundRect, Circle, Ring, Polygon, Line, Gradient, Label };

enum class Align { Start, Middle, End };

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// One drawing step. Which members a kind reads is listed in docs/content.md; the rest keep their defaults.
struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    std::string path;               // "images[0].shapes[3]", for faults found after reading
    Rgba colour;                    // the fill, or a gradient's start colour, or a label's ink
    Rgba colourTo;                  // a gradient's end colour
    double x = 0.0, y = 0.0;        // rect, roundRect, gradient, label box: top-left corner; circle, ring: centre
    double width = 0.0, height = 0.0;
    double radius = 0.0;            // roundRect corners; circle and ring outer radius
    double inner = 0.0;             // ring hole radius
    double lineWidth = 1.0;         // line
    double outline = 0.0;           // 0 fills; else only the band of this width inside the shape's edge is drawn
    bool vertical = false;          // gradient: top to bottom instead of left to right
    std::vector<Point> points;      // polygon corners; line ends
    std::string text;               // label, UTF-8, one line
    std::string font;               // label face name (FaceFiles.h)
    int32_t size = 0;               // label pixel size
    Align align = Align::Middle;    // label, across the box
    Align valign = Align::Middle;   // label, down the box
};

// A sliced image's border, in pixels from each side, as the toolkit's nine-slice sprites take it.
struct Border {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
};

struct ArtImage {
    std::string name;               // the file is name + ".png"; may hold folders ("menu/panel")
    int32_t width = 0;
    int32_t height = 0;
    Rgba background{0, 0, 0, 0};
    bool sliced = false;
    Border border;
    std::vector<Shape> shapes;
};

struct ArtDescription {
    std::vector<ArtImage> images;
};

// False with the fault (file and member) kept in the reader. Label fonts are checked by name only: whether a face
// file is there is for the renderer to find.
bool ReadArtDescription(std::string_view text, ContentReader& reader, ArtDescription& outDescription);

} // namespace content
