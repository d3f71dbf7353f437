// ArtDescription: reads the art generator's description; every member is checked against its kind's list.
#include "tools/content/ArtDescription.h"

#include "tools/content/FaceFiles.h"

#include <algorithm>

namespace content {
namespace {

constexpr size_t kMaxImages = 4096;
constexpr size_t kMaxShapes = 1024;
constexpr size_t kMaxPolygonPoints = 256;
// Shapes may reach past the image; this bounds how far, so no coordinate is huge.
constexpr double kMaxCoordinate = 4.0 * kMaxImageSide;
constexpr int64_t kMaxLabelSize = 512;
constexpr size_t kMaxLabelBytes = 1024;

bool ReadPoint(const JSONValue& value, const std::string& path, ContentReader& reader, Point& out)
{
    if (!reader.Ok())
        return false;
    if (!value.IsArray() || value.Size() != 2)
        return reader.Fail(path, "must be a point [x, y]");
    return reader.NumberValue(value[0], ElementPath(path, 0), -kMaxCoordinate, kMaxCoordinate, out.x) &&
           reader.NumberValue(value[1], ElementPath(path, 1), -kMaxCoordinate, kMaxCoordinate, out.y);
}

bool ReadPoints(const JSONValue& shape, const std::string& path, const char* key, size_t minCount, size_t maxCount,
                ContentReader& reader, std::vector<Point>& out)
{
    const JSONValue* points = reader.Array(shape, path, key, maxCount, true);
    if (points == nullptr)
        return false;
    const std::string pointsPath = MemberPath(path, key);
    if (points->Size() < minCount)
        return reader.Fail(pointsPath, "needs at least " + std::to_string(minCount) + " points");
    for (size_t i = 0; i < points->Size(); ++i)
    {
        Point point;
        if (!ReadPoint((*points)[i], ElementPath(pointsPath, i), reader, point))
            return false;
        out.push_back(point);
    }
    return true;
}

bool ReadCoordinate(const JSONValue& shape, const std::string& path, const char* key, ContentReader& reader,
                    double& out)
{
    return reader.Number(shape, path, key, -kMaxCoordinate, kMaxCoordinate, out, true);
}

bool ReadSide(const JSONValue& shape, const std::string& path, const char* key, ContentReader& reader, double& out)
{
    return reader.Number(shape, path, key, 0.0, kMaxCoordinate, out, true);
}

bool ReadBox(const JSONValue& shape, const std::string& path, ContentReader& reader, Shape& out)
{
    return ReadCoordinate(shape, path, "x", reader, out.x) && ReadCoordinate(shape, path, "y", reader, out.y) &&
           ReadSide(shape, path, "width", reader, out.width) && ReadSide(shape, path, "height", reader, out.height);
}

// A label's box is whole pixels, so its text lands on the same pixels however the box is written.
bool ReadPixelBox(const JSONValue& shape, const std::string& path, ContentReader& reader, Shape& out)
{
    const int64_t limit = int64_t(kMaxCoordinate);
    int64_t box[4] = {0, 0, 0, 0};
    if (!reader.Integer(shape, path, "x", -limit, limit, box[0], true) ||
        !reader.Integer(shape, path, "y", -limit, limit, box[1], true) ||
        !reader.Integer(shape, path, "width", 0, limit, box[2], true) ||
        !reader.Integer(shape, path, "height", 0, limit, box[3], true))
        return false;
    out.x = double(box[0]);
    out.y = double(box[1]);
    out.width = double(box[2]);
    out.height = double(box[3]);
    return true;
}

bool ReadOutline(const JSONValue& shape, const std::string& path, ContentReader& reader, Shape& out)
{
    if (!reader.Number(shape, path, "outline", 0.0, kMaxCoordinate, out.outline))
        return false;
    if (reader.Member(shape, path, "outline", false) != nullptr && out.outline <= 0.0)
        return reader.Fail(MemberPath(path, "outline"), "must be more than 0 (leave it out to fill)");
    return true;
}

bool ReadAlign(const JSONValue& shape, const std::string& path, const char* key, const char* start, const char* end,
               ContentReader& reader, Align& out)
{
    std::string text = out == Align::Start ? start : out == Align::End ? end : "middle";
    if (!reader.Choice(shape, path, key, {start, "middle", end}, text))
        return false;
    out = text == start ? Align::Start : text == end ? Align::End : Align::Middle;
    return true;
}

bool ReadLabel(const JSONValue& shape, const std::string& path, ContentReader& reader, Shape& out)
{
    int64_t size = 0;
    if (!reader.ObjectWithMembers(shape, path, {"kind", "text", "font", "size", "colour", "x", "y", "width",
                                                "height", "align", "valign"}) ||
        !reader.Text(shape, path, "text", out.text, true) || !reader.Text(shape, path, "font", out.font, true) ||
        !reader.Integer(shape, path, "size", 1, kMaxLabelSize, size, true) ||
        !reader.Colour(shape, path, "colour", out.colour, true) || !ReadPixelBox(shape, path, reader, out) ||
        !ReadAlign(shape, path, "align", "left", "right", reader, out.align) ||
        !ReadAlign(shape, path, "valign", "top", "bottom", reader, out.valign))
        return false;
    out.size = int32_t(size);
    if (out.text.size() > kMaxLabelBytes)
        return reader.Fail(MemberPath(path, "text"), "is longer than " + std::to_string(kMaxLabelBytes) + " bytes");
    if (out.text.find('\n') != std::string::npos)
        return reader.Fail(MemberPath(path, "text"), "a label is one line");
    if (FindFaceFile(out.font) == nullptr)
        return reader.Fail(MemberPath(path, "font"), "no face '" + out.font + "' (known: " + FaceNameList() + ")");
    return true;
}

bool ReadShape(const JSONValue& shape, const std::string& path, ContentReader& reader, Shape& out)
{
    std::string kind;
    if (!reader.ObjectWithMembers(shape, path, {"kind", "x", "y", "width", "height", "radius", "inner", "colour",
                                                "from", "to", "direction", "points", "outline", "text", "font",
                                                "size", "align", "valign"}) ||
        !reader.Choice(shape, path, "kind",
                       {"rect", "roundRect", "circle", "ring", "polygon", "line", "gradient", "label"}, kind, true))
        return false;
    out.path = path;
    if (kind == "label")
    {
        out.kind = ShapeKind::Label;
        return ReadLabel(shape, path, reader, out);
    }
    if (!ReadOutline(shape, path, reader, out))
        return false;
    if (kind == "rect" || kind == "roundRect")
    {
        out.kind = kind == "rect" ? ShapeKind::Rect : ShapeKind::RoundRect;
        // The last key is the rounded kind's radius; a plain rect repeats "kind" there, so it takes no radius.
        if (!reader.ObjectWithMembers(shape, path, {"kind", "x", "y", "width", "height", "colour", "outline",
                                                    kind == "rect" ? "kind" : "radius"}) ||
            !ReadBox(shape, path, reader, out) || !reader.Colour(shape, path, "colour", out.colour, true))
            return false;
        if (out.kind == ShapeKind::RoundRect &&
            !reader.Number(shape, path, "radius", 0.0, std::min(out.width, out.height) / 2.0, out.radius, true))
            return false;
        return true;
    }
    if (kind == "circle" || kind == "ring")
    {
        out.kind = kind == "circle" ? ShapeKind::Circle : ShapeKind::Ring;
        // As above: only a ring takes "inner".
        if (!reader.ObjectWithMembers(shape, path, {"kind", "x", "y", "radius", "colour", "outline",
                                                    kind == "circle" ? "kind" : "inner"}) ||
            !ReadCoordinate(shape, path, "x", reader, out.x) || !ReadCoordinate(shape, path, "y", reader, out.y) ||
            !ReadSide(shape, path, "radius", reader, out.radius) ||
            !reader.Colour(shape, path, "colour", out.colour, true))
            return false;
        if (out.kind == ShapeKind::Ring && !reader.Number(shape, path, "inner", 0.0, out.radius, out.inner, true))
            return false;
        return true;
    }
    if (kind == "polygon")
    {
        out.kind = ShapeKind::Polygon;
        return reader.ObjectWithMembers(shape, path, {"kind", "points", "colour", "outline"}) &&
               ReadPoints(shape, path, "points", 3, kMaxPolygonPoints, reader, out.points) &&
               reader.Colour(shape, path, "colour", out.colour, true);
    }
    if (kind == "line")
    {
        out.kind = ShapeKind::Line;
        Point from;
        Point to;
        const JSONValue* fromValue = reader.Member(shape, path, "from", true);
        const JSONValue* toValue = reader.Member(shape, path, "to", true);
        if (!reader.ObjectWithMembers(shape, path, {"kind", "from", "to", "width", "colour", "outline"}) ||
            fromValue == nullptr || toValue == nullptr ||
            !ReadPoint(*fromValue, MemberPath(path, "from"), reader, from) ||
            !ReadPoint(*toValue, MemberPath(path, "to"), reader, to) ||
            !reader.Number(shape, path, "width", 0.0, kMaxCoordinate, out.lineWidth) ||
            !reader.Colour(shape, path, "colour", out.colour, true))
            return false;
        out.points = {from, to};
        return true;
    }
    out.kind = ShapeKind::Gradient;
    std::string direction = "horizontal";
    if (!reader.ObjectWithMembers(shape, path, {"kind", "x", "y", "width", "height", "from", "to", "direction",
                                                "outline"}) ||
        !ReadBox(shape, path, reader, out) || !reader.Colour(shape, path, "from", out.colour, true) ||
        !reader.Colour(shape, path, "to", out.colourTo, true) ||
        !reader.Choice(shape, path, "direction", {"horizontal", "vertical"}, direction))
        return false;
    out.vertical = direction == "vertical";
    return true;
}

bool ReadBorder(const JSONValue& image, const std::string& path, ContentReader& reader, ArtImage& out)
{
    const JSONValue* border = reader.Member(image, path, "border", false);
    if (border == nullptr)
        return reader.Ok();
    const std::string borderPath = MemberPath(path, "border");
    int64_t sides[4] = {0, 0, 0, 0};
    const char* keys[4] = {"left", "bottom", "right", "top"};
    if (!reader.ObjectWithMembers(*border, borderPath, {"left", "bottom", "right", "top"}))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!reader.Integer(*border, borderPath, keys[i], 0, i % 2 == 0 ? out.width : out.height, sides[i], true))
            return false;
    if (sides[0] + sides[2] > out.width)
        return reader.Fail(borderPath, "left and right together are wider than the image");
    if (sides[1] + sides[3] > out.height)
        return reader.Fail(borderPath, "bottom and top together are taller than the image");
    out.sliced = true;
    out.border = Border{int32_t(sides[0]), int32_t(sides[1]), int32_t(sides[2]), int32_t(sides[3])};
    return true;
}

bool ReadImage(const JSONValue& image, const std::string& path, ContentReader& reader, ArtImage& out)
{
    int64_t width = 0;
    int64_t height = 0;
    if (!reader.ObjectWithMembers(image, path, {"name", "width", "height", "background", "border", "shapes"}) ||
        !reader.OutputName(image, path, "name", out.name, true) ||
        !reader.Integer(image, path, "width", 1, kMaxImageSide, width, true) ||
        !reader.Integer(image, path, "height", 1, kMaxImageSide, height, true) ||
        !reader.Colour(image, path, "background", out.background))
        return false;
    out.width = int32_t(width);
    out.height = int32_t(height);
    if (!ReadBorder(image, path, reader, out))
        return false;
    const JSONValue* shapes = reader.Array(image, path, "shapes", kMaxShapes, false);
    if (!reader.Ok())
        return false;
    for (size_t i = 0; shapes != nullptr && i < shapes->Size(); ++i)
    {
        Shape shape;
        if (!ReadShape((*shapes)[i], ElementPath(MemberPath(path, "shapes"), i), reader, shape))
            return false;
        out.shapes.push_back(std::move(shape));
    }
    return true;
}

} // namespace

bool ReadArtDescription(std::string_view text, ContentReader& reader, ArtDescription& outDescription)
{
    auto readImage = [&reader](const JSONValue& value, const std::string& path, ArtImage& outImage) {
        return ReadImage(value, path, reader, outImage);
    };
    return ReadNamedEntries(text, reader, "images", kMaxImages, readImage, outDescription.images);
}

} // namespace content
