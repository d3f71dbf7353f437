// ArtRenderer: shapes as signed distances sampled at pixel centres (hard edges, no antialiasing, so every pixel
// follows from the description by one comparison), labels as FreeType coverage, all blended source-over.
#include "tools/content/ArtRenderer.h"

#include "core/ImagePNG.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "serialize/JSONValue.h"
#include "tools/content/FaceLibrary.h"
#include "tools/content/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>

namespace content {

const int32_t kLabelLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_NORMAL;

namespace {

// Source over destination, straight alpha, in integers so the result is the same whatever compiled the tool.
void Blend(uint8_t* pixel, const Rgba& colour, uint32_t alpha)
{
    const uint32_t destinationAlpha = pixel[3];
    const uint32_t total = alpha * 255 + destinationAlpha * (255 - alpha);  // the result's alpha times 255
    if (total == 0)
    {
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        return;
    }
    const uint8_t source[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        pixel[c] = uint8_t((source[c] * alpha * 255 + pixel[c] * destinationAlpha * (255 - alpha) + total / 2) / total);
    pixel[3] = uint8_t((total + 127) / 255);
}

double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// Signed distance of a rounded box (radius 0: a plain box) centred at (cx, cy).
double BoxDistance(double px, double py, const Shape& shape, double radius)
{
    const double cx = shape.x + shape.width / 2.0;
    const double cy = shape.y + shape.height / 2.0;
    const double qx = std::abs(px - cx) - (shape.width / 2.0 - radius);
    const double qy = std::abs(py - cy) - (shape.height / 2.0 - radius);
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double px, double py, const Point& a, const Point& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    const double t = squared > 0.0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / squared, 0.0, 1.0) : 0.0;
    return Length(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Even-odd inside test, distance to the nearest edge.
double PolygonDistance(double px, double py, const std::vector<Point>& points)
{
    double nearest = INFINITY;
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
    {
        const Point& a = points[i];
        const Point& b = points[j];
        nearest = std::min(nearest, SegmentDistance(px, py, a, b));
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside ? -nearest : nearest;
}

// Negative inside the shape, positive outside, in pixels.
double ShapeDistance(const Shape& shape, double px, double py)
{
    switch (shape.kind)
    {
    case ShapeKind::Rect:
    case ShapeKind::Gradient: return BoxDistance(px, py, shape, 0.0);
    case ShapeKind::RoundRect: return BoxDistance(px, py, shape, shape.radius);
    case ShapeKind::Circle: return Length(px - shape.x, py - shape.y) - shape.radius;
    case ShapeKind::Ring:
    {
        const double fromCentre = Length(px - shape.x, py - shape.y);
        return std::max(fromCentre - shape.radius, shape.inner - fromCentre);
    }
    case ShapeKind::Polygon: return PolygonDistance(px, py, shape.points);
    case ShapeKind::Line: return SegmentDistance(px, py, shape.points[0], shape.points[1]) - shape.lineWidth / 2.0;
    case ShapeKind::Label: break;
    }
    return INFINITY;
}

Rgba GradientColour(const Shape& shape, double px, double py)
{
    // From the centre of the first pixel column (or row) to the centre of the last: both ends take their colour.
    const double span = (shape.vertical ? shape.height : shape.width) - 1.0;
    const double along = (shape.vertical ? py - shape.y : px - shape.x) - 0.5;
    const double t = span > 0.0 ? std::clamp(along / span, 0.0, 1.0) : 0.0;
    auto mixed = [t](uint8_t from, uint8_t to) { return uint8_t(std::lround(from + (to - from) * t)); };
    return Rgba{mixed(shape.colour.r, shape.colourTo.r), mixed(shape.colour.g, shape.colourTo.g),
                mixed(shape.colour.b, shape.colourTo.b), mixed(shape.colour.a, shape.colourTo.a)};
}

// A box around everything the shape can cover: minX, minY, maxX, maxY.
std::array<double, 4> ShapeBounds(const Shape& shape)
{
    switch (shape.kind)
    {
    case ShapeKind::Circle:
    case ShapeKind::Ring: return {shape.x - shape.radius, shape.y - shape.radius, shape.x + shape.radius,
                                  shape.y + shape.radius};
    case ShapeKind::Polygon:
    case ShapeKind::Line:
    {
        const double reach = shape.kind == ShapeKind::Line ? shape.lineWidth / 2.0 : 0.0;
        std::array<double, 4> bounds = {INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const Point& point : shape.points)
            bounds = {std::min(bounds[0], point.x - reach), std::min(bounds[1], point.y - reach),
                      std::max(bounds[2], point.x + reach), std::max(bounds[3], point.y + reach)};
        return bounds;
    }
    default: return {shape.x, shape.y, shape.x + shape.width, shape.y + shape.height};
    }
}

void DrawShape(const Shape& shape, Canvas& canvas)
{
    // Only the pixels near the shape's box are sampled; a pixel more than one away cannot be covered.
    const std::array<double, 4> bounds = ShapeBounds(shape);
    const int32_t firstX = int32_t(std::max(0.0, std::floor(bounds[0]) - 1.0));
    const int32_t firstY = int32_t(std::max(0.0, std::floor(bounds[1]) - 1.0));
    const int32_t endX = int32_t(std::min(double(canvas.width), std::ceil(bounds[2]) + 1.0));
    const int32_t endY = int32_t(std::min(double(canvas.height), std::ceil(bounds[3]) + 1.0));
    for (int32_t y = firstY; y < endY; ++y)
        for (int32_t x = firstX; x < endX; ++x)
        {
            const double px = x + 0.5;
            const double py = y + 0.5;
            const double distance = ShapeDistance(shape, px, py);
            if (!(distance <= 0.0) || (shape.outline > 0.0 && distance <= -shape.outline))
                continue;
            const Rgba colour = shape.kind == ShapeKind::Gradient ? GradientColour(shape, px, py) : shape.colour;
            Blend(&canvas.rgba[(size_t(y) * size_t(canvas.width) + size_t(x)) * 4], colour, colour.a);
        }
}

int32_t Placed(Align align, int32_t start, int32_t boxSide, int32_t side)
{
    if (align == Align::Start)
        return start;
    if (align == Align::End)
        return start + boxSide - side;
    // Floor division, so a text wider than its box is centred the same way either side of zero.
    const int32_t spare = boxSide - side;
    return start + (spare >= 0 ? spare / 2 : -((-spare + 1) / 2));
}

bool DrawLabel(const Shape& label, FaceLibrary& faces, ContentReader& reader, Canvas& canvas)
{
    std::string fault;
    FT_Face face = faces.Open(label.font, fault);
    if (face == nullptr)
        return reader.Fail(MemberPath(label.path, "font"), fault);
    std::vector<char32_t> codePoints;
    if (!DecodeUtf8(label.text, codePoints))
        return reader.Fail(MemberPath(label.path, "text"), "is not UTF-8");
    for (char32_t codePoint : codePoints)
        if (!FaceLibrary::HasGlyph(face, codePoint))
            return reader.Fail(MemberPath(label.path, "text"), "'" + label.font + "' has no glyph for " +
                                                                 CodePointForMessage(codePoint) + " of \"" +
                                                                 label.text + "\"");
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(label.size)) != 0)
        return reader.Fail(MemberPath(label.path, "size"), "the face takes no such size");
    int64_t advance26 = 0;
    for (char32_t codePoint : codePoints)
    {
        if (FT_Load_Char(face, FT_ULong(codePoint), kLabelLoadFlags) != 0)
            return reader.Fail(MemberPath(label.path, "text"), "FreeType cannot render " +
                                                                 CodePointForMessage(codePoint));
        advance26 += face->glyph->advance.x;
    }
    const int32_t ascender = int32_t(face->size->metrics.ascender >> 6);
    const int32_t descender = int32_t(face->size->metrics.descender >> 6);
    struct {
        int32_t penX = 0;
        int32_t baseline = 0;
    } placement;
    placement.penX = Placed(label.align, int32_t(label.x), int32_t(label.width), int32_t((advance26 + 32) >> 6));
    placement.baseline = Placed(label.valign, int32_t(label.y), int32_t(label.height), ascender - descender) + ascender;
    int64_t pen26 = 0;
    for (char32_t codePoint : codePoints)
    {
        FT_Load_Char(face, FT_ULong(codePoint), kLabelLoadFlags);
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int32_t left = placement.penX + int32_t((pen26 + 32) >> 6) + glyph->bitmap_left;
        const int32_t top = placement.baseline - glyph->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t column = 0; column < bitmap.width; ++column)
            {
                const int32_t x = left + int32_t(column);
                const int32_t y = top + int32_t(row);
                const uint32_t coverage = bitmap.buffer[size_t(row) * size_t(std::abs(bitmap.pitch)) + column];
                if (coverage == 0 || x < 0 || y < 0 || x >= canvas.width || y >= canvas.height)
                    continue;
                Blend(&canvas.rgba[(size_t(y) * size_t(canvas.width) + size_t(x)) * 4], label.colour,
                      (coverage * label.colour.a + 127) / 255);
            }
        pen26 += glyph->advance.x;
    }
    return true;
}

JSONValue IndexEntry(const ArtImage& image)
{
    JSONValue entry = JSONValue::MakeObject();
    entry.Set("name", JSONValue::MakeString(image.name));
    entry.Set("file", JSONValue::MakeString(image.name + ".png"));
    entry.Set("width", JSONValue::MakeInteger(image.width));
    entry.Set("height", JSONValue::MakeInteger(image.height));
    if (image.sliced)
    {
        JSONValue border = JSONValue::MakeObject();
        border.Set("left", JSONValue::MakeInteger(image.border.left));
        border.Set("bottom", JSONValue::MakeInteger(image.border.bottom));
        border.Set("right", JSONValue::MakeInteger(image.border.right));
        border.Set("top", JSONValue::MakeInteger(image.border.top));
        entry.Set("border", std::move(border));
    }
    return entry;
}

} // namespace

bool RenderImage(const ArtImage& image, FaceLibrary& faces, ContentReader& reader, Canvas& outCanvas)
{
    outCanvas.width = image.width;
    outCanvas.height = image.height;
    outCanvas.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    for (size_t i = 0; i < outCanvas.rgba.size(); i += 4)
    {
        outCanvas.rgba[i] = image.background.r;
        outCanvas.rgba[i + 1] = image.background.g;
        outCanvas.rgba[i + 2] = image.background.b;
        outCanvas.rgba[i + 3] = image.background.a;
    }
    for (const Shape& shape : image.shapes)
    {
        if (shape.kind != ShapeKind::Label)
            DrawShape(shape, outCanvas);
        else if (!DrawLabel(shape, faces, reader, outCanvas))
            return false;
    }
    return true;
}

bool RenderArtFiles(const ArtDescription& description, FaceLibrary& faces, const std::string& indexName,
                    ContentReader& reader, std::vector<OutputFile>& outFiles)
{
    std::vector<OutputFile> files;
    JSONValue images = JSONValue::MakeArray();
    for (size_t i = 0; i < description.images.size(); ++i)
    {
        const ArtImage& image = description.images[i];
        Canvas canvas;
        if (!RenderImage(image, faces, reader, canvas))
            return false;
        // The encoder writes a texture's last row first; the canvas keeps the top row first.
        PixelImageView view(canvas.width, canvas.height, canvas.width * 4, kTexFormatRGBA32, canvas.rgba.data());
        view.FlipVertically();
        LabeledArray<uint8_t> encoded(kMemDynamicArray);
        if (!EncodeImageToPNG(view, encoded, PNGEncodeSettings{9, PNGRowFilter::Up}))
            return reader.Fail(ElementPath("images", i), "the PNG encoder failed");
        files.push_back(OutputFile{image.name + ".png", std::vector<uint8_t>(encoded.begin(), encoded.end())});
        images.Append(IndexEntry(image));
    }
    JSONValue index = JSONValue::MakeObject();
    index.Set("images", std::move(images));
    files.push_back(OutputFile{indexName, BytesOfText(WriteJSON(index))});
    outFiles = std::move(files);
    return true;
}

} // namespace content
