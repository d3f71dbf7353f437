// ArtTests: the art generator's pixels against what each shape of its description covers, its labels against
// FreeType's metrics, and its listing of sliced images.
#include "tools/content/ArtDescription.h"
#include "tools/content/ArtRenderer.h"
#include "tools/content/ContentReader.h"
#include "tools/content/FaceLibrary.h"

#include <gtest/gtest.h>

#include "tests/support/PNGDecode.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Renders JSON descriptions in-process, decodes the PNG files and compares their pixels with
// expectations worked out here by other means: plain geometry for shapes, interpolation for
// gradients, FreeType's metrics for labels. The shape and gradient tests write their descriptions
// from the same constants the expectations use, so the two cannot drift apart. Data goes from text
// through Render to files by name, then through ReadPNG to Pixels. Hex gives a colour both to the
// descriptions and to the comparisons, where a failure then shows it readably. The last test reads
// the JSON listing as well as an image.
struct Pixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // top row first, as the file stores it
    content::Rgba At(int32_t x, int32_t y) const
    {
        // Four bytes a pixel and no padding between rows: at width 40, pixel (2, 1) starts at byte
        // (40 + 2) * 4 = 168. The coordinates are not checked, so a caller has to stay inside the
        // image.
        const uint8_t* p = &rgba[(size_t(y) * width + size_t(x)) * 4];
        return content::Rgba{p[0], p[1], p[2], p[3]};
    }
};

// The file as any viewer reads it: 8-bit RGBA.
Pixels ReadPNG(const std::vector<uint8_t>& file)
{
    // The leading :: reaches the global decoder. Inside this namespace the plain name finds the
    // one-argument function being defined here, which hides the global one.
    const DecodedPNG decoded = ::ReadPNG(file.data(), file.size());
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // has to return one. A wrong format is recorded and the test goes on.
    EXPECT_EQ(decoded.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(decoded.bitDepth, 8);
    return Pixels{decoded.width, decoded.height, decoded.rows};
}

// Renders a description in-process; the files by name.
std::map<std::string, std::vector<uint8_t>> Render(const std::string& text)
{
    content::ContentReader reader("art.json");
    content::ArtDescription description;
    content::FaceLibrary faces(TAVIX_DEJAVU_DIR);
    std::vector<content::OutputFile> files;
    // The && skips rendering when reading fails, and the reader's error is printed for a failure
    // of either step. After a failed read the result is empty, so a caller's files.at throws.
    EXPECT_TRUE(content::ReadArtDescription(text, reader, description) &&
                content::RenderArtFiles(description, faces, "art.art.json", reader, files))
        << reader.Error();
    std::map<std::string, std::vector<uint8_t>> byName;
    for (content::OutputFile& file : files)
        byName[file.name] = std::move(file.bytes);
    return byName;
}

// Writes #rrggbbaa with the alpha at the end: ink becomes #e04010ff. Nine characters and the
// terminator fit the 16 bytes.
std::string Hex(const content::Rgba& c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return text;
}

// %g writes 4.0 as 4 and keeps six significant digits. A coordinate with more digits would be
// rounded in the description but not in the geometry it is checked against.
std::string Num(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// A pixel's centre, where every shape is sampled.
double Cx(int32_t x)
{
    return x + 0.5;
}

// t is the place along the segment nearest to the point, 0 at one end and 1 at the other. The
// clamp makes the distance past an end that to the end point, so the line gets round caps. The
// ends must differ, or the division is by zero. For the line from (3, 4) to (35, 20), the centre
// (36.5, 21.5) gives t = 1352 / 1280, clamped to 1, and a distance of 2.12, outside the half width
// of 2.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(ArtGenerator, ShapePixelsAreWhatTheDescriptionCovers)
{
    // Both colours are opaque, so a pixel has to equal one or the other exactly; an edge pixel
    // blended from the two would count as a mismatch.
    const content::Rgba background{16, 32, 48, 255};
    const content::Rgba ink{224, 64, 16, 255};
    // rect
    const double rx = 4, ry = 6, rw = 20, rh = 10;
    // one-pixel outline of a rect
    const double ox = 5, oy = 4, ow = 16, oh = 12;
    // rounded rect
    const double qx = 2, qy = 3, qw = 30, qh = 20, qr = 8;
    // circle, and a circle's two-pixel outline
    const double cx = 15, cy = 12, cr = 9, co = 2;
    // ring
    const double gx = 16, gy = 16, gr = 12, gi = 6;
    // triangle
    const double t[3][2] = {{2, 2}, {38, 6}, {10, 28}};
    // line
    const double l0x = 3, l0y = 4, l1x = 35, l1y = 20, lw = 4;
    // a circle the image's left and bottom edges cut
    const double ex = -3, ey = 27, er = 10;
    // half-transparent rect over the background
    const content::Rgba glass{255, 0, 0, 128};

    // Wraps one shape in an image of its own. The 40 by 30 here is repeated as numbers in the size
    // checks and the pixel loops below, so they have to change together.
    auto image = [&](const char* name, const std::string& shape) {
        return std::string(R"({"name": ")") + name + R"(", "width": 40, "height": 30, "background": ")" +
               Hex(background) + R"(", "shapes": [)" + shape + "]}";
    };
    auto box = [](double x, double y, double w, double h) {
        return R"("x": )" + Num(x) + R"(, "y": )" + Num(y) + R"(, "width": )" + Num(w) + R"(, "height": )" + Num(h);
    };
    const std::string colour = R"("colour": ")" + Hex(ink) + "\"";
    const std::string text =
        "{\"images\": [" +
        image("rect", R"({"kind": "rect", )" + box(rx, ry, rw, rh) + ", " + colour + "}") + ", " +
        image("outline", R"({"kind": "rect", "outline": 1, )" + box(ox, oy, ow, oh) + ", " + colour + "}") + ", " +
        image("round", R"({"kind": "roundRect", "radius": )" + Num(qr) + ", " + box(qx, qy, qw, qh) + ", " + colour +
                           "}") + ", " +
        image("circle", R"({"kind": "circle", "x": )" + Num(cx) + R"(, "y": )" + Num(cy) + R"(, "radius": )" +
                            Num(cr) + ", " + colour + "}") + ", " +
        image("circleOutline", R"({"kind": "circle", "outline": )" + Num(co) + R"(, "x": )" + Num(cx) +
                                   R"(, "y": )" + Num(cy) + R"(, "radius": )" + Num(cr) + ", " + colour + "}") + ", " +
        image("ring", R"({"kind": "ring", "x": )" + Num(gx) + R"(, "y": )" + Num(gy) + R"(, "radius": )" + Num(gr) +
                          R"(, "inner": )" + Num(gi) + ", " + colour + "}") + ", " +
        image("polygon", R"({"kind": "polygon", "points": [[)" + Num(t[0][0]) + ", " + Num(t[0][1]) + "], [" +
                             Num(t[1][0]) + ", " + Num(t[1][1]) + "], [" + Num(t[2][0]) + ", " + Num(t[2][1]) +
                             "]], " + colour + "}") + ", " +
        image("line", R"({"kind": "line", "from": [)" + Num(l0x) + ", " + Num(l0y) + R"(], "to": [)" + Num(l1x) +
                          ", " + Num(l1y) + R"(], "width": )" + Num(lw) + ", " + colour + "}") + ", " +
        image("edgeCircle", R"({"kind": "circle", "x": )" + Num(ex) + R"(, "y": )" + Num(ey) + R"(, "radius": )" +
                                Num(er) + ", " + colour + "}") + ", " +
        image("glass", R"({"kind": "rect", )" + box(0, 0, 40, 30) + R"(, "colour": ")" + Hex(glass) + "\"}") + "]}";
    const auto files = Render(text);

    // side gives a cross product whose sign tells on which side of an edge the point lies. Three
    // signs alike mean inside, and both signs are accepted so that the order of the corners does
    // not matter. The probe (16, 11), centre (16.5, 11.5), gives 284, 319 and 301: inside.
    auto inTriangle = [&](double px, double py) {
        auto side = [&](int a, int b) {
            return (t[b][0] - t[a][0]) * (py - t[a][1]) - (t[b][1] - t[a][1]) * (px - t[a][0]);
        };
        const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    };
    // Each image's coverage as plain geometry at a pixel's centre.
    const std::map<std::string, std::function<bool(int32_t, int32_t)>> covers = {
        {"rect", [&](int32_t x, int32_t y) { return Cx(x) >= rx && Cx(x) <= rx + rw && Cx(y) >= ry && Cx(y) <= ry + rh; }},
        {"outline", [&](int32_t x, int32_t y) {
             // The frame is the full rect without the rect one pixel smaller on every side. In row
             // 9, column 5 has its centre at 5.5, short of ox + 1 = 6, and is ink; column 6 at 6.5
             // is already deep.
             const bool inside = Cx(x) >= ox && Cx(x) <= ox + ow && Cx(y) >= oy && Cx(y) <= oy + oh;
             const bool deep = Cx(x) >= ox + 1 && Cx(x) <= ox + ow - 1 && Cx(y) >= oy + 1 && Cx(y) <= oy + oh - 1;
             return inside && !deep;
         }},
        {"round", [&](int32_t x, int32_t y) {
             // The corner centres; inside the rect and, in a corner square, within the radius of its centre.
             const double kx = std::clamp(Cx(x), qx + qr, qx + qw - qr);
             // The clamp finds the nearest point of the inner rect, 10 to 24 across and 11 to 15
             // down. Pixel (2, 3) has its centre at (2.5, 3.5) and its nearest point at (10, 11),
             // a distance of 10.6 against the radius of 8, so it is background. Pixel (5, 6) is
             // 6.4 away and is ink.
             const double ky = std::clamp(Cx(y), qy + qr, qy + qh - qr);
             return Cx(x) >= qx && Cx(x) <= qx + qw && Cx(y) >= qy && Cx(y) <= qy + qh &&
                    std::hypot(Cx(x) - kx, Cx(y) - ky) <= qr;
         }},
        {"circle", [&](int32_t x, int32_t y) { return std::hypot(Cx(x) - cx, Cx(y) - cy) <= cr; }},
        {"circleOutline", [&](int32_t x, int32_t y) {
             // The outline lies inwards from the radius, here from 7 to 9. Pixel (23, 12) is 8.51
             // from the centre and is ink; pixel (21, 12) is 6.52 away and falls in the hole.
             const double d = std::hypot(Cx(x) - cx, Cx(y) - cy);
             return d <= cr && d > cr - co;
         }},
        {"ring", [&](int32_t x, int32_t y) {
             // Pixel centres lie half a pixel off the ring's whole-number centre, so the squared
             // distance is a whole number plus 0.5. It can be neither 144 nor 36, and no pixel
             // depends on whether the two limits themselves are included.
             const double d = std::hypot(Cx(x) - gx, Cx(y) - gy);
             return d <= gr && d >= gi;
         }},
        {"polygon", [&](int32_t x, int32_t y) { return inTriangle(Cx(x), Cx(y)); }},
        {"edgeCircle", [&](int32_t x, int32_t y) { return std::hypot(Cx(x) - ex, Cx(y) - ey) <= er; }},
        {"line", [&](int32_t x, int32_t y) {
             return SegmentDistance(Cx(x), Cx(y), l0x, l0y, l1x, l1y) <= lw / 2;
         }},
    };
    // Probes sit mostly in pairs on the two sides of an edge: the rect ends at x = 24, so column
    // 23 is ink and column 24 background.
    const struct {
        const char* image;
        int32_t x, y;
        bool expectInk;  // what the probe was chosen to show, checked against the geometry as well
    } probes[] = {
        {"rect", 14, 11, true}, {"rect", 23, 15, true}, {"rect", 24, 11, false}, {"rect", 14, 16, false},
        {"rect", 3, 6, false}, {"rect", 4, 6, true},
        {"outline", 5, 9, true}, {"outline", 20, 9, true}, {"outline", 12, 4, true}, {"outline", 12, 15, true},
        {"outline", 6, 9, false}, {"outline", 12, 5, false}, {"outline", 12, 10, false}, {"outline", 4, 9, false},
        // A rounded corner: its corner pixel lies outside the arc, a pixel further in on the diagonal inside.
        {"round", 2, 3, false}, {"round", 3, 4, false}, {"round", 5, 6, true}, {"round", 31, 22, false},
        {"round", 29, 20, true}, {"round", 17, 3, true}, {"round", 2, 13, true},
        {"circle", 14, 11, true}, {"circle", 23, 12, true}, {"circle", 24, 12, false}, {"circle", 15, 21, false},
        {"circle", 14, 20, true},
        {"circleOutline", 14, 11, false}, {"circleOutline", 23, 12, true}, {"circleOutline", 21, 12, false},
        {"ring", 15, 15, false}, {"ring", 16, 16, false}, {"ring", 25, 16, true}, {"ring", 6, 16, true},
        {"ring", 28, 16, false}, {"ring", 16, 27, true},
        {"polygon", 16, 11, true}, {"polygon", 36, 20, false}, {"polygon", 3, 20, false}, {"polygon", 35, 6, true},
        {"line", 18, 11, true}, {"line", 19, 12, true}, {"line", 17, 15, false}, {"line", 3, 4, true},
        {"line", 36, 21, false}, {"line", 22, 9, false},
        {"edgeCircle", 0, 29, true}, {"edgeCircle", 6, 27, true}, {"edgeCircle", 7, 27, false},
        {"edgeCircle", 0, 18, true}, {"edgeCircle", 0, 17, false},
    };
    for (const auto& probe : probes)
    {
        SCOPED_TRACE(std::string(probe.image) + " at " + std::to_string(probe.x) + "," + std::to_string(probe.y));
        // The hand-written expectation is tested against the geometry first, so a mistyped probe
        // stops the test under its own message and is not taken for a wrong pixel.
        ASSERT_EQ(covers.at(probe.image)(probe.x, probe.y), probe.expectInk) << "a probe the geometry disputes";
        const Pixels pixels = ReadPNG(files.at(std::string(probe.image) + ".png"));
        ASSERT_EQ(pixels.width, 40u);
        ASSERT_EQ(pixels.height, 30u);
        EXPECT_EQ(Hex(pixels.At(probe.x, probe.y)), Hex(probe.expectInk ? ink : background));
    }
    // Every pixel of every shape image follows its geometry, not only the probes.
    for (const auto& [name, covered] : covers)
    {
        const Pixels pixels = ReadPNG(files.at(name + ".png"));
        int mismatches = 0;
        // Mismatches are counted and reported once per image; a shape drawn wrongly would
        // otherwise print up to 1200 failures.
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                mismatches += pixels.At(x, y) == (covered(x, y) ? ink : background) ? 0 : 1;
        EXPECT_EQ(mismatches, 0) << name;
    }
    // Source over: the half-transparent red over the opaque background.
    const Pixels glassPixels = ReadPNG(files.at("glass.png"));
    // Source over an opaque background, rounded to the nearest value. Red is (255 * 128 + 16 *
    // 127) / 255 = 135.97, so 136; green is 32 * 127 / 255 = 15.94, so 16.
    auto over = [&](uint8_t source, uint8_t destination) {
        return uint8_t(std::lround((source * glass.a + destination * (255.0 - glass.a)) / 255.0));
    };
    // One pixel is enough, since the rect fills the image with a single colour. The result is
    // opaque because the background is.
    EXPECT_EQ(Hex(glassPixels.At(7, 13)),
              Hex(content::Rgba{over(glass.r, background.r), over(glass.g, background.g), over(glass.b, background.b), 255}));
}

TEST(ArtGenerator, GradientsMeetTheirColoursAtTheQuarterPoints)
{
    const content::Rgba from{0, 200, 16, 255};
    const content::Rgba to{255, 40, 144, 128};
    // 65 columns: the first pixel's centre takes from, the last one's to, and columns 16, 32 and 48 are the
    // quarter points.
    const auto files = Render(R"({"images": [
        {"name": "across", "width": 70, "height": 6, "shapes": [{"kind": "gradient", "x": 3, "y": 1, "width": 65,
         "height": 4, "from": ")" + Hex(from) + R"(", "to": ")" + Hex(to) + R"("}]},
        {"name": "down", "width": 4, "height": 40, "background": "#000000", "shapes": [{"kind": "gradient", "x": 0,
         "y": 2, "width": 4, "height": 33, "direction": "vertical", "from": ")" + Hex(from) + R"(", "to": ")" + Hex(to) +
        R"("}]}]})");
    // The difference is taken as int, so a falling channel works too: 200 to 40 at q = 0.25 gives
    // 160.
    auto lerp = [](uint8_t a, uint8_t b, double q) { return a + (b - a) * q; };
    const Pixels across = ReadPNG(files.at("across.png"));
    const Pixels down = ReadPNG(files.at("down.png"));
    for (double q : {0.0, 0.25, 0.5, 0.75, 1.0})
    {
        SCOPED_TRACE(q);
        // 64 steps lead from the first of 65 columns to the last: q = 0.25 reads column 19 and q =
        // 1 column 67. The quarters are exact in binary, so the cast cuts nothing off.
        const content::Rgba a = across.At(3 + int32_t(q * 64), 2);
        // The tolerance of 1 leaves the rounding open: red at q = 0.25 is 63.75, and both 63 and
        // 64 pass.
        EXPECT_NEAR(a.r, lerp(from.r, to.r, q), 1.0);
        EXPECT_NEAR(a.g, lerp(from.g, to.g, q), 1.0);
        EXPECT_NEAR(a.b, lerp(from.b, to.b, q), 1.0);
        EXPECT_NEAR(a.a, lerp(from.a, to.a, q), 1.0);
        // Down the other image, over an opaque background, the colour is the blend of the gradient's.
        const content::Rgba d = down.At(1, 2 + int32_t(q * 32));
        // The background is black and adds nothing, so the expected colour is just the gradient's
        // times its alpha: red at q = 1 is 255 * 128 / 255 = 128. The tolerance is wider here
        // because the colour, the alpha and the blend may each be rounded.
        const double alpha = lerp(from.a, to.a, q) / 255.0;
        EXPECT_NEAR(d.r, lerp(from.r, to.r, q) * alpha, 1.5);
        EXPECT_NEAR(d.g, lerp(from.g, to.g, q) * alpha, 1.5);
        EXPECT_EQ(d.a, 255);
    }
    // Outside the gradient's box the background stays (transparent by default).
    EXPECT_EQ(Hex(across.At(2, 2)), "#00000000");
    // The gradient covers columns 3 to 67, so 68 is the first one past it; row 0 in the next check
    // lies just above its top.
    EXPECT_EQ(Hex(across.At(68, 2)), "#00000000");
    EXPECT_EQ(Hex(across.At(10, 0)), "#00000000");
}

// The box FreeType's metrics give a label: the layout rules of the generator worked from the face's unhinted
// metrics, each glyph's box from its bearings and size, rounded outwards to whole pixels.
struct InkBox {
    // The limits start inside out, so the first pixel or glyph sets all four. A label without ink
    // keeps these values and cannot match a real box.
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;  // inclusive
    bool operator==(const InkBox&) const = default;
};

// Works in two passes over the text: the first sums the advances, because the alignment needs the
// whole width before a glyph can be placed; the second moves the pen and widens the box glyph by
// glyph. FreeType's metrics are in 1/64 pixel, hence the shifts by 6 and the divisions by 64.
InkBox BoxFromMetrics(const std::string& file, const std::u32string& text, int32_t size, const char* align,
                      const char* valign, int32_t bx, int32_t by, int32_t bw, int32_t bh)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, (std::string(TAVIX_DEJAVU_DIR) + "/" + file).c_str(), 0, &face), 0);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)), 0);
    int64_t advances = 0;
    for (char32_t c : text)
    {
        // Hinting would fit the metrics to the pixel grid, so both passes load without it; the
        // width and the pen then agree.
        EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_HINTING), 0);
        advances += face->glyph->metrics.horiAdvance;
    }
    // Adding 32, half a pixel, rounds to the nearest one: 672 units, or 10.5 pixels, give 704 >> 6
    // = 11.
    const int32_t width = int32_t((advances + 32) >> 6);
    const int32_t ascender = int32_t(face->size->metrics.ascender >> 6);
    const int32_t descender = int32_t(face->size->metrics.descender >> 6);
    // The descender is negative below the baseline, so subtracting it adds its depth.
    const int32_t height = ascender - descender;
    // spare is negative when the label is larger than its box. Integer division would turn -5 / 2
    // into -2; the floor gives -3, so the label moves the same way whatever the sign.
    auto floorHalf = [](int32_t spare) { return int32_t(std::floor(spare / 2.0)); };
    const std::string a = align, v = valign;
    const int32_t penX = a == "left" ? bx : a == "right" ? bx + bw - width : bx + floorHalf(bw - width);
    const int32_t top = v == "top" ? by : v == "bottom" ? by + bh - height : by + floorHalf(bh - height);
    const int32_t baseline = top + ascender;
    InkBox box;
    int64_t pen = 0;
    for (char32_t c : text)
    {
        FT_Load_Char(face, c, FT_LOAD_NO_HINTING);
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        // The pen stays in 1/64 pixel and is rounded only to place a glyph, so rounding errors do
        // not add up along the text.
        const int32_t origin = penX + int32_t((pen + 32) >> 6);
        // A space has an advance but no ink; it moves the pen and must not widen the box.
        if (m.width > 0 && m.height > 0)
        {
            // A pixel the outline only touches counts as ink, and the - 1 makes the far edge
            // inclusive: a glyph from 0.5 to 7.25 pixels covers columns 0 to 7.
            box.left = std::min(box.left, origin + int32_t(std::floor(m.horiBearingX / 64.0)));
            box.right = std::max(box.right, origin + int32_t(std::ceil((m.horiBearingX + m.width) / 64.0)) - 1);
            // Bearings count up from the baseline but rows count down. With the baseline at 20, a
            // top 14.5 pixels above it gives row 20 - 15 = 5, and a bottom 0.25 below it gives row
            // 20 + 1 - 1 = 20.
            box.top = std::min(box.top, baseline - int32_t(std::ceil(m.horiBearingY / 64.0)));
            box.bottom = std::max(box.bottom, baseline - int32_t(std::floor((m.horiBearingY - m.height) / 64.0)) - 1);
        }
        pen += m.horiAdvance;
    }
    // The face goes first: closing the library also destroys the faces it still holds, and the
    // pointer would then be dead.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return box;
}

TEST(ArtGenerator, LabelInkFillsTheBoxFreeTypeMetricsGive)
{
    const struct {
        const char* text;           // UTF-8 for the description
        std::u32string codePoints;  // the same text for FreeType
        const char* face;
        const char* file;
        int32_t size;
        const char* align;
        const char* valign;
        int32_t x, y, width, height;
    } cases[] = {
        {"Play", U"Play", "DejaVu Sans", "DejaVuSans.ttf", 20, "left", "top", 4, 3, 100, 40},
        {"Quit?", U"Quit?", "DejaVu Sans Bold", "DejaVuSans-Bold.ttf", 17, "middle", "middle", 10, 10, 81, 31},
        {"Wg7 \xC3\xA9", U"Wg7 \u00E9", "DejaVu Sans", "DejaVuSans.ttf", 24, "right", "bottom", 0, 0, 110, 57},
        // Wider than its box: centred all the same, the ink cut at the image's edge.
        {"Joystick", U"Joystick", "DejaVu Sans Bold", "DejaVuSans-Bold.ttf", 30, "middle", "top", 50, 5, 20, 20},
    };
    // These have to match the 120 and 60 written out in the description below.
    const int32_t imageWidth = 120, imageHeight = 60;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto files = Render(R"({"images": [{"name": "label", "width": 120, "height": 60, "shapes": [
            {"kind": "label", "text": ")" + std::string(c.text) + R"(", "font": ")" + c.face + R"(", "size": )" +
                                  std::to_string(c.size) + R"(, "colour": "#f0e0d0", "align": ")" + c.align +
                                  R"(", "valign": ")" + c.valign + R"(", "x": )" + std::to_string(c.x) +
                                  R"(, "y": )" + std::to_string(c.y) + R"(, "width": )" + std::to_string(c.width) +
                                  R"(, "height": )" + std::to_string(c.height) + "}]}]}");
        const Pixels pixels = ReadPNG(files.at("label.png"));
        InkBox inked;
        for (int32_t y = 0; y < imageHeight; ++y)
            for (int32_t x = 0; x < imageWidth; ++x)
            {
                const content::Rgba p = pixels.At(x, y);
                // The image gives no background and so starts transparent; a pixel with any alpha
                // was inked by the label.
                if (p.a == 0)
                    continue;
                // Ink is the label's colour at its coverage's alpha.
                ASSERT_EQ(Hex(content::Rgba{p.r, p.g, p.b, 255}), "#f0e0d0ff");
                inked.left = std::min(inked.left, x);
                inked.right = std::max(inked.right, x);
                inked.top = std::min(inked.top, y);
                inked.bottom = std::max(inked.bottom, y);
            }
        InkBox expected = BoxFromMetrics(c.file, c.codePoints, c.size, c.align, c.valign, c.x, c.y, c.width, c.height);
        // Ink past the image's sides was never stored, so the expected box is cut the same way.
        // Only left and right are cut: a case has to fit the image from top to bottom.
        expected.left = std::max(expected.left, 0);
        expected.right = std::min(expected.right, imageWidth - 1);
        EXPECT_EQ(inked.left, expected.left);
        EXPECT_EQ(inked.right, expected.right);
        EXPECT_EQ(inked.top, expected.top);
        EXPECT_EQ(inked.bottom, expected.bottom);
    }
}

TEST(ArtGenerator, TheListingGivesEachImageItsSizeAndASlicedOneItsBorder)
{
    const auto files = Render(R"({"images": [
        {"name": "panel", "width": 48, "height": 24, "border": {"left": 6, "bottom": 4, "right": 10, "top": 3}},
        {"name": "icon", "width": 16, "height": 12, "background": "#ffffff"}]})");
    ASSERT_EQ(files.count("art.art.json"), 1u);
    JSONValue listing;
    std::string fault;
    ASSERT_TRUE(ParseJSON(std::string(files.at("art.art.json").begin(), files.at("art.art.json").end()), listing,
                          fault))
        << fault;
    const JSONValue& images = *listing.Find("images");
    ASSERT_EQ(images.Size(), 2u);
    EXPECT_EQ(images[0].Find("file")->GetText(), "panel.png");
    EXPECT_EQ(images[0].Find("width")->GetText(), "48");
    EXPECT_EQ(images[0].Find("height")->GetText(), "24");
    const JSONValue* border = images[0].Find("border");
    // ASSERT, because the pointer is used in the next lines.
    ASSERT_NE(border, nullptr);
    // The four widths differ, so two sides swapped in the listing would show.
    EXPECT_EQ(border->Find("left")->GetText(), "6");
    EXPECT_EQ(border->Find("bottom")->GetText(), "4");
    EXPECT_EQ(border->Find("right")->GetText(), "10");
    EXPECT_EQ(border->Find("top")->GetText(), "3");
    EXPECT_EQ(images[1].Find("name")->GetText(), "icon");
    // An image without a border has no such member, rather than one with four zeros.
    EXPECT_EQ(images[1].Find("border"), nullptr);
    const Pixels icon = ReadPNG(files.at("icon.png"));
    EXPECT_EQ(icon.width, 16u);
    EXPECT_EQ(icon.height, 12u);
    // (15, 11) is the last pixel of a 16 by 12 image, and a background written without an alpha
    // has to come out opaque.
    EXPECT_EQ(Hex(icon.At(15, 11)), "#ffffffff");
}

} // namespace
