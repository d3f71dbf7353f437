// DataSpriteCollection: sprite collections built from images: decoding, trimming, packing, and the records.
#include "tools/DataSpriteCollection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/FormatString.h"
#include "serialize/JSONValue.h"
#include "tools/DataTexture.h"
#include "tools/DataTool.h"

namespace
{
// Builds sprite collections from image files: one atlas texture, one material and a list of sprite
// records for each collection. TakeDescribedSpriteCollections first gathers all forms with
// ReadForm. For each form it then runs LoadImage on the sprites, Pack, AtlasPixels and WriteForm,
// in that order, since each step reads what the one before left in the CollectionForm. Images,
// anchors, outlines and atlas positions use pixels with y down, while pixel rows are stored bottom
// first and record positions are in local units with y up, so the flips between these happen where
// data crosses over.
constexpr const char kMember[] = "spriteCollection";
constexpr int32_t kDefaultPadding = 2;
constexpr int32_t kDefaultMaxAtlasSide = 2048;
constexpr int32_t kLargestAtlasSide = 8192;
constexpr int32_t kSmallestAtlasSide = 16;
// The run-time builder's inset: u inside the region by a thousandth of a pixel, v outside it by as much.
constexpr float kUVInset = 0.001f;
// A new record's triangles: the plain quad's two, over bottom-left 0, bottom-right 1, top-left 2, top-right 3.
constexpr int32_t kQuadTriangles[6] = {0, 3, 1, 2, 3, 0};
// These values are written into the record's "colliderKind" as they are, so renumbering them
// changes the stored data.
constexpr int32_t kColliderUnset = 0, kColliderNone = 1, kColliderBox = 2, kColliderMesh = 3;

struct Vec3
{
    float x = 0, y = 0, z = 0;
};

// One image of a collection. Pixel rectangles are measured from the image's (or atlas's) top-left, y down.
struct SpriteSource
{
    // The sprite's key within its collection: ReadForm refuses a second sprite of the same name,
    // and animation frames find their sprite by it.
    std::string name;
    std::string path;
    bool trim = false;
    // Tells which of the two anchor forms was read. LoadImage turns a numbered anchor into anchorX
    // and anchorY, so the code after it reads only the point.
    bool anchorIsPoint = false;
    int32_t anchorNumber = 4;       // 0 lower-left .. 8 upper-right
    float anchorX = 0, anchorY = 0; // a point anchor, in pixels
    int32_t colliderKind = kColliderUnset;
    float colliderDepth = 0;
    std::vector<std::pair<float, float>> outline; // pixels

    // The size after replication, when there is any; it always matches the layout of pixels.
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;    // RGBA32, row 0 the bottom
    // The part of the image that is drawn and packed. LoadImage sets it to the full image unless
    // trimming finds a smaller one.
    int32_t trimX = 0, trimY = 0, trimWidth = 0, trimHeight = 0;
    // Packed a quarter turn clockwise: the image's top row becomes the atlas rectangle's right column.
    bool rotate = false;
    // Top-left of the packed rectangle, valid once Pack has succeeded. Pack overwrites it for each
    // atlas side it tries.
    int32_t atlasX = 0, atlasY = 0;

    // Size in the atlas, as opposed to the size on screen: a trimmed part of 30x10 takes up 10x30
    // when rotated.
    int32_t PackedWidth() const { return rotate ? trimHeight : trimWidth; }
    int32_t PackedHeight() const { return rotate ? trimWidth : trimHeight; }
};

struct CollectionForm
{
    size_t objectIndex = 0;
    std::string where;
    std::string name;
    std::string atlasID, materialID;
    // Held by value because WriteForm needs it after the pass over the members has ended.
    JSONValue shader;
    bool pixelUnits = false;
    float orthographicSize = 10, referenceHeight = 640;
    int32_t padding = kDefaultPadding;
    int32_t maxAtlasSide = kDefaultMaxAtlasSide;
    bool premultiplied = false;
    // A platform variant's: local units per pixel divided by scale; every image (its anchor point and outline
    // with it) drawn replicate times larger, pixel for pixel, when the variant has no images of its own.
    float scale = 1;
    int32_t replicate = 1;
    std::vector<SpriteSource> sprites;
    // Both are powers of two from kSmallestAtlasSide up, set by Pack.
    int32_t atlasWidth = 0, atlasHeight = 0;
};

uint8_t Alpha(const SpriteSource& s, int32_t x, int32_t y)
{
    // y counts from the top while row 0 of the pixels is the bottom, so in an image 10 high y = 0
    // reads row 9. The 3 picks the fourth byte of the pixel. x and y must lie inside the image.
    return s.pixels[(size_t(s.height - 1 - y) * size_t(s.width) + size_t(x)) * 4 + 3];
}

// Both limits are inclusive, and the range is checked on the 64-bit value before it is narrowed. A
// null value fails. out changes only on success, so a default in it outlives a failed read.
bool ReadWhole(const JSONValue* value, int32_t low, int32_t high, int32_t& out)
{
    int64_t number = 0;
    if (value == nullptr || !value->GetInteger(number) || number < low || number > high)
        return false;
    out = static_cast<int32_t>(number);
    return true;
}


bool ReadSizing(const JSONValue& member, CollectionForm& form, std::string& outError)
{
    const JSONValue* sizing = member.Find("sizing");
    if (sizing == nullptr)
        return true;
    if (sizing->IsString() && sizing->GetText() == "pixels")
    {
        form.pixelUnits = true;
        return true;
    }
    const JSONValue* size = sizing->IsObject() ? sizing->Find("orthographicSize") : nullptr;
    const JSONValue* height = sizing->IsObject() ? sizing->Find("referenceHeight") : nullptr;
    // Written as !(x > 0) rather than x <= 0 so that a NaN is refused too.
    if (size == nullptr || height == nullptr || !size->GetFloat(form.orthographicSize) ||
        !height->GetFloat(form.referenceHeight) || !(form.orthographicSize > 0) || !(form.referenceHeight > 0))
    {
        outError = form.where + ": \"sizing\" must be \"pixels\" or {\"orthographicSize\": S, \"referenceHeight\": H}"
                                " with both above 0";
        return false;
    }
    return true;
}

bool ReadCollider(const JSONValue& entry, const std::string& where, SpriteSource& sprite, std::string& outError)
{
    const JSONValue* collider = entry.Find("collider");
    if (collider == nullptr)
        return true;
    // Accepts the kind as a bare text or inside an object. A bare text has no place for a depth,
    // so "box" or "mesh" written that way fails the depth test below, while "none" and "unset"
    // pass.
    const JSONValue* kind = collider->IsObject() ? collider->Find("kind") : collider;
    const std::string text = kind != nullptr && kind->IsString() ? kind->GetText() : std::string();
    if (text == "unset" || text == "none")
    {
        sprite.colliderKind = text == "none" ? kColliderNone : kColliderUnset;
        return true;
    }
    const JSONValue* depth = collider->IsObject() ? collider->Find("depth") : nullptr;
    if ((text != "box" && text != "mesh") || depth == nullptr || !depth->GetFloat(sprite.colliderDepth) ||
        !(sprite.colliderDepth >= 0))
    {
        outError = where + ": \"collider\" must be \"unset\", \"none\", {\"kind\": \"box\", \"depth\": D} or "
                           "{\"kind\": \"mesh\", \"depth\": D, \"outline\": [[x, y], ...]}";
        return false;
    }
    // Only a mesh goes on to read an outline; one given with a box is ignored.
    sprite.colliderKind = text == "box" ? kColliderBox : kColliderMesh;
    if (sprite.colliderKind == kColliderBox)
        return true;
    const JSONValue* outline = collider->Find("outline");
    if (outline == nullptr || !outline->IsArray() || outline->Size() < 3)
    {
        outError = where + ": a mesh collider's \"outline\" needs at least three [x, y] points";
        return false;
    }
    for (size_t i = 0; i < outline->Size(); ++i)
    {
        const JSONValue& point = (*outline)[i];
        float x = 0, y = 0;
        if (!point.IsArray() || point.Size() != 2 || !point[0].GetFloat(x) || !point[1].GetFloat(y))
        {
            outError = FormatString("%s: outline point %zu is not [x, y]", where.c_str(), i);
            return false;
        }
        sprite.outline.emplace_back(x, y);
    }
    return true;
}

bool ReadSprite(const JSONValue& entry, const std::string& where, SpriteSource& sprite, std::string& outError)
{
    if (!entry.IsObject() || !ReadNonEmptyJSONText(entry, "name", sprite.name) || !ReadNonEmptyJSONText(entry, "image", sprite.path))
    {
        outError = where + " needs a \"name\" and an \"image\" path";
        return false;
    }
    // The first element names its pair type in full because the type of the list is deduced from
    // it. An absent key leaves its flag at false.
    for (auto [key, flag] : {std::pair<const char*, bool*>{"trim", &sprite.trim}, {"rotate", &sprite.rotate}})
        if (const JSONValue* value = entry.Find(key))
        {
            if (!value->IsBool())
            {
                outError = where + ": \"" + key + "\" must be true or false";
                return false;
            }
            *flag = value->GetBool();
        }
    if (const JSONValue* anchor = entry.Find("anchor"))
    {
        // An array is taken as a point, and anything else must be a whole number from 0 to 8. The
        // size is tested before the elements are read, so a short array fails cleanly.
        sprite.anchorIsPoint = anchor->IsArray();
        const bool ok = sprite.anchorIsPoint ? anchor->Size() == 2 && (*anchor)[0].GetFloat(sprite.anchorX) &&
                                                   (*anchor)[1].GetFloat(sprite.anchorY)
                                             : ReadWhole(anchor, 0, 8, sprite.anchorNumber);
        if (!ok)
        {
            outError = where + ": \"anchor\" must be 0 to 8 (lower-left to upper-right) or an [x, y] pixel point";
            return false;
        }
    }
    return ReadCollider(entry, where, sprite, outError);
}

bool ReadForm(size_t objectIndex, const JSONValue& member, CollectionForm& form, std::string& outError)
{
    form.objectIndex = objectIndex;
    form.where = FormatString("objects[%zu]: \"%s\"", objectIndex, kMember);
    const JSONValue* shader = member.IsObject() ? member.Find("shader") : nullptr;
    const JSONValue* sprites = member.IsObject() ? member.Find("sprites") : nullptr;
    if (!member.IsObject() || !ReadNonEmptyJSONText(member, "name", form.name) || !ReadNonEmptyJSONText(member, "atlas", form.atlasID) ||
        !ReadNonEmptyJSONText(member, "material", form.materialID) || shader == nullptr || sprites == nullptr ||
        !sprites->IsArray() || sprites->Size() == 0)
    {
        outError = form.where + " needs a \"name\", the \"atlas\" and \"material\" ids it adds, the material's "
                                "\"shader\" and a list of \"sprites\"";
        return false;
    }
    form.shader = *shader;
    if (const JSONValue* padding = member.Find("padding"); padding != nullptr && !ReadWhole(padding, 0, 64, form.padding))
    {
        outError = form.where + ": \"padding\" must be 0 to 64 pixels";
        return false;
    }
    if (const JSONValue* side = member.Find("maxAtlasSize");
        side != nullptr && !ReadWhole(side, kSmallestAtlasSide, kLargestAtlasSide, form.maxAtlasSide))
    {
        outError = FormatString("%s: \"maxAtlasSize\" must be %d to %d pixels", form.where.c_str(), kSmallestAtlasSide,
                                kLargestAtlasSide);
        return false;
    }
    // The doubled negations also refuse a NaN, which would pass both scale <= 0 and scale > 64 as
    // false.
    if (const JSONValue* scale = member.Find("scale");
        scale != nullptr && (!scale->GetFloat(form.scale) || !(form.scale > 0) || !(form.scale <= 64)))
    {
        outError = form.where + ": \"scale\" must be above 0 and at most 64";
        return false;
    }
    if (const JSONValue* replicate = member.Find("replicate"); replicate != nullptr && !ReadWhole(replicate, 1, 16, form.replicate))
    {
        outError = form.where + ": \"replicate\" must be 1 to 16";
        return false;
    }
    if (const JSONValue* premultiplied = member.Find("premultipliedAlpha"))
        form.premultiplied = premultiplied->IsBool() && premultiplied->GetBool();
    if (!ReadSizing(member, form, outError))
        return false;
    for (size_t i = 0; i < sprites->Size(); ++i)
    {
        SpriteSource sprite;
        if (!ReadSprite((*sprites)[i], FormatString("%s sprites[%zu]", form.where.c_str(), i), sprite, outError))
            return false;
        // Names must be unique because an animation frame looks its sprite up by name and takes
        // the first match; a second sprite of that name could not be reached.
        for (const SpriteSource& earlier : form.sprites)
            if (earlier.name == sprite.name)
            {
                outError = FormatString("%s sprites[%zu]: the name \"%s\" is used twice (image \"%s\")",
                                        form.where.c_str(), i, sprite.name.c_str(), sprite.path.c_str());
                return false;
            }
        form.sprites.push_back(std::move(sprite));
    }
    return true;
}

// Decodes the image, finds its drawn rectangle, and checks its anchor.
// Each pixel as a replicate x replicate block, the point anchor and the outline scaled with it.
void ReplicateImage(SpriteSource& s, int32_t replicate)
{
    const int32_t width = s.width * replicate, height = s.height * replicate;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // Integer division maps a block of output pixels to one source pixel: with replicate 3, output
    // columns 0 to 2 read source column 0 and 3 to 5 read column 1. Source and output both store
    // the bottom row first, so no flip is needed.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::copy_n(&s.pixels[(size_t(y / replicate) * size_t(s.width) + size_t(x / replicate)) * 4], 4,
                        &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]);
    s.width = width;
    s.height = height;
    s.pixels = std::move(pixels);
    // This matters for a point anchor only. A numbered one is still 0, 0 here, and LoadImage works
    // it out from the enlarged size afterwards.
    s.anchorX *= float(replicate);
    s.anchorY *= float(replicate);
    for (auto& [px, py] : s.outline)
    {
        px *= float(replicate);
        py *= float(replicate);
    }
}

bool LoadImage(const std::string& folder, const std::string& where, SpriteSource& s, int32_t maxSide,
               int32_t replicate, std::string& outError)
{
    std::vector<uint8_t> bytes;
    const std::string image = FormatString("%s: image \"%s\"", where.c_str(), s.path.c_str());
    if (!ReadDescribedFileInsideFolder(folder, s.path, image, bytes, outError) ||
        !DecodeDescribedImage(bytes, image, s.width, s.height, s.pixels, outError))
        return false;
    // Done before the size check, the anchors and the trimming, so that these see the enlarged
    // image. An image 1024 wide with replicate 4 counts as 4096 and is refused at the default
    // limit of 2048.
    if (replicate > 1)
        ReplicateImage(s, replicate);
    // Padding is not counted here, so an image that passes can still fail in Pack. Checking early
    // lets the error name the image that is too large.
    if (s.width > maxSide || s.height > maxSide)
    {
        outError = FormatString("%s is %dx%d pixels, larger than the largest atlas side %d", image.c_str(), s.width,
                                s.height, maxSide);
        return false;
    }
    // The far edges are allowed: in an image 32 wide an anchorX of 32 lies on the right edge.
    if (s.anchorIsPoint && (s.anchorX < 0 || s.anchorY < 0 || s.anchorX > float(s.width) || s.anchorY > float(s.height)))
    {
        outError = FormatString("%s: the anchor (%g, %g) lies outside the %dx%d image", image.c_str(), s.anchorX,
                                s.anchorY, s.width, s.height);
        return false;
    }
    if (!s.anchorIsPoint)
    {
        // As the geometry writers place anchors: whole pixels from the top-left, the centre truncated.
        const int32_t column = s.anchorNumber % 3;
        // Row 0 is the bottom, which is the full height when y runs down. Anchor 5 has column 2
        // and row 1, the middle of the right edge: in a 33x21 image that is x = 33 and y = 10, cut
        // from 10.5.
        const int32_t row = s.anchorNumber / 3;
        s.anchorX = column == 0 ? 0.0f : column == 1 ? std::trunc(float(s.width) * 0.5f) : float(s.width);
        s.anchorY = row == 0 ? float(s.height) : row == 1 ? std::trunc(float(s.height) * 0.5f) : 0.0f;
    }
    s.trimX = 0;
    s.trimY = 0;
    s.trimWidth = s.width;
    s.trimHeight = s.height;
    if (!s.trim)
        return true;
    // The limits start inside out, so the first pixel with alpha above 0 sets all four. A right
    // still at -1 afterwards means that there was none.
    int32_t left = s.width, top = s.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            if (Alpha(s, x, y) != 0)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A wholly clear image keeps its size: there is nothing to trim it to.
    if (right < 0)
        return true;
    s.trimX = left;
    s.trimY = top;
    // right and bottom are the last drawn pixels themselves, hence the + 1: columns 3 to 7 are 5
    // wide.
    s.trimWidth = right - left + 1;
    s.trimHeight = bottom - top + 1;
    return true;
}

// Rows of images, tallest first (then widest, then in the listed order), in the narrowest power-of-two square
// side that holds them; padding pixels around every image. The height is the power of two the rows need.
bool Pack(CollectionForm& form, std::string& outError)
{
    // Indices are sorted instead of the sprites, because the order of form.sprites becomes the
    // record order that sprite indices refer to.
    std::vector<size_t> order(form.sprites.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const SpriteSource& l = form.sprites[a];
        const SpriteSource& r = form.sprites[b];
        return l.PackedHeight() != r.PackedHeight() ? l.PackedHeight() > r.PackedHeight()
                                                    : l.PackedWidth() > r.PackedWidth();
    });
    const int32_t pad = form.padding;
    // Each try places all images afresh. Sides double from 16, so a limit that is not a power of
    // two is not reached: with 1000 the last side tried is 512.
    for (int32_t side = kSmallestAtlasSide; side <= form.maxAtlasSide; side *= 2)
    {
        int32_t x = pad, y = pad, rowHeight = 0;
        bool fits = true;
        for (size_t index : order)
        {
            SpriteSource& s = form.sprites[index];
            // Starts a new row only when the current one already holds an image. An image too wide
            // for an empty row gains nothing from a new one and is caught by the next test.
            if (x + s.PackedWidth() + pad > side && x > pad)
            {
                x = pad;
                y += rowHeight + pad;
                rowHeight = 0;
            }
            if (x + s.PackedWidth() + pad > side)
            {
                fits = false;
                break;
            }
            s.atlasX = x;
            s.atlasY = y;
            x += s.PackedWidth() + pad;
            rowHeight = std::max(rowHeight, s.PackedHeight());
        }
        // Takes in the last row and the padding below it. Two 10x10 images with padding 2 need two
        // rows at side 16, so used is 26 and the try fails. At side 32 they share a row, used is
        // 14, and the atlas becomes 32 wide and 16 high.
        const int32_t used = y + rowHeight + pad;
        if (!fits || used > side)
            continue;
        form.atlasWidth = side;
        form.atlasHeight = kSmallestAtlasSide;
        // Ends at or below side, because used is at most side and both are powers of two from 16
        // up.
        while (form.atlasHeight < used)
            form.atlasHeight *= 2;
        return true;
    }
    outError = FormatString("%s: the images do not fit in an atlas of %d x %d pixels", form.where.c_str(),
                            form.maxAtlasSide, form.maxAtlasSide);
    return false;
}

std::vector<uint8_t> AtlasPixels(const CollectionForm& form)
{
    // Starts at zero, so the padding and the unused area stay fully transparent.
    std::vector<uint8_t> atlas(size_t(form.atlasWidth) * size_t(form.atlasHeight) * 4, 0);
    for (const SpriteSource& s : form.sprites)
        for (int32_t y = 0; y < s.trimHeight; ++y)
            for (int32_t x = 0; x < s.trimWidth; ++x)
            {
                const uint8_t* from = &s.pixels[(size_t(s.height - 1 - (s.trimY + y)) * size_t(s.width) +
                                                 size_t(s.trimX + x)) * 4];
                // Image pixel (x, y) of the trimmed part lands at (trimHeight - 1 - y, x) of a rotated rectangle.
                const int32_t ax = s.rotate ? s.trimHeight - 1 - y : x;
                // In a trimmed part 3 wide and 2 high, the top-right pixel (2, 0) lands at (1, 2),
                // the foot of the right column in a rectangle 2 wide and 3 high.
                const int32_t ay = s.rotate ? x : y;
                uint8_t* to = &atlas[(size_t(form.atlasHeight - 1 - (s.atlasY + ay)) * size_t(form.atlasWidth) +
                                      size_t(s.atlasX + ax)) * 4];
                // Colour channels are multiplied by alpha when asked, and alpha itself is copied.
                // Adding 127 rounds the division to nearest: 201 at alpha 128 gives (25728 + 127)
                // / 255 = 101, where plain division would give 100.
                for (int c = 0; c < 4; ++c)
                    to[c] = c < 3 && form.premultiplied
                                ? static_cast<uint8_t>((unsigned(from[c]) * unsigned(from[3]) + 127) / 255)
                                : from[c];
            }
    return atlas;
}

JSONValue Number(float value)
{
    return JSONValue::MakeFloat(value);
}

JSONValue Vector(float x, float y, float z)
{
    JSONValue v = JSONValue::MakeObject();
    v.Set("x", Number(x));
    v.Set("y", Number(y));
    v.Set("z", Number(z));
    return v;
}

JSONValue Vector2(float x, float y)
{
    JSONValue v = JSONValue::MakeObject();
    v.Set("x", Number(x));
    v.Set("y", Number(y));
    return v;
}

// Stores the centre and the full size, not two corners: left -2, right 4, bottom 0 and top 2 give
// (1, 1, 0) and (6, 2, 0).
JSONValue Box(float left, float right, float bottom, float top)
{
    JSONValue box = JSONValue::MakeArray();
    box.Append(Vector((left + right) * 0.5f, (top + bottom) * 0.5f, 0));
    box.Append(Vector(right - left, top - bottom, 0));
    return box;
}

JSONValue Integers(const std::vector<int32_t>& values)
{
    JSONValue list = JSONValue::MakeArray();
    for (int32_t v : values)
        list.Append(JSONValue::MakeInteger(v));
    return list;
}

JSONValue Reference(const std::string& id)
{
    return JSONValue::MakeString("@" + id);
}

// A convex outline extruded to the collider's depth: the outline at -depth/2 (facing the camera) and at +depth/2,
// and the sides. Each front triangle is wound so that, by the quads' rule (the cross product of its first two
// edges), it faces away from the solid; the back list is each triangle reversed.
void MeshCollider(const std::vector<Vec3>& outline, float depth, JSONValue& outPoints, JSONValue& outFront,
                  JSONValue& outBack)
{
    const int32_t n = static_cast<int32_t>(outline.size());
    std::vector<Vec3> points;
    // The front copy takes indices 0 to n - 1 and the back copy n to 2n - 1, so point i of the
    // outline has its partner at n + i. The triangle code below relies on this.
    for (int32_t side = 0; side < 2; ++side)
        for (const Vec3& p : outline)
            points.push_back({p.x, p.y, side == 0 ? -depth * 0.5f : depth * 0.5f});
    // z stays 0, which is already halfway between the two copies at -depth/2 and +depth/2.
    Vec3 centre;
    for (const Vec3& p : points)
    {
        centre.x += p.x / float(points.size());
        centre.y += p.y / float(points.size());
    }
    std::vector<int32_t> triangles;
    // Takes the three corners in either order and fixes the winding itself. The normal is compared
    // with the direction from the centre to the triangle's middle; if they point opposite ways,
    // the last two corners are swapped. This comparison needs the centre to lie inside the solid,
    // as it does for a convex outline.
    const auto add = [&](int32_t a, int32_t b, int32_t c) {
        const Vec3 &pa = points[size_t(a)], &pb = points[size_t(b)], &pc = points[size_t(c)];
        const Vec3 e1{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
        const Vec3 e2{pc.x - pa.x, pc.y - pa.y, pc.z - pa.z};
        const Vec3 normal{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const Vec3 out{(pa.x + pb.x + pc.x) / 3 - centre.x, (pa.y + pb.y + pc.y) / 3 - centre.y,
                       (pa.z + pb.z + pc.z) / 3 - centre.z};
        if (normal.x * out.x + normal.y * out.y + normal.z * out.z >= 0)
            triangles.insert(triangles.end(), {a, b, c});
        else
            triangles.insert(triangles.end(), {a, c, b});
    };
    // Covers both faces with a fan from the outline's first point, n - 2 triangles for each. A fan
    // fills the shape correctly because the outline is convex.
    for (int32_t i = 1; i + 1 < n; ++i)
    {
        add(0, i, i + 1);
        add(n, n + i, n + i + 1);
    }
    // Two triangles for each edge of the outline, with j wrapping round to close the last one. An
    // outline of 4 points gives 4 triangles on the faces and 8 on the sides, so 36 indices over 8
    // points.
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t j = (i + 1) % n;
        add(i, j, n + j);
        add(i, n + j, n + i);
    }
    std::vector<int32_t> back;
    // Steps by three and reverses within a triangle, so triangle t of the back list covers the
    // same corners as triangle t of the front list.
    for (size_t t = 0; t < triangles.size(); t += 3)
        back.insert(back.end(), {triangles[t + 2], triangles[t + 1], triangles[t]});
    outPoints = JSONValue::MakeArray();
    for (const Vec3& p : points)
        outPoints.Append(Vector(p.x, p.y, p.z));
    outFront = Integers(triangles);
    outBack = Integers(back);
}

// Builds the stored record of one packed sprite; u is the length of a pixel in local units. It
// reads the atlas size and position, so Pack must have succeeded.
JSONValue Record(const CollectionForm& form, const SpriteSource& s, float u)
{
    const float W = float(form.atlasWidth), H = float(form.atlasHeight);
    const float rx = float(s.atlasX), ry = float(s.atlasY), rw = float(s.trimWidth), rh = float(s.trimHeight);
    const float pw = float(s.PackedWidth()), ph = float(s.PackedHeight());
    // The drawn rectangle's top-left from the anchor, y up, then the quad.
    const float ox = (float(s.trimX) - s.anchorX) * u;
    const float oy = (s.anchorY - float(s.trimY)) * u;
    // Uses the trimmed size before rotation, since turning a sprite in the atlas must not change
    // its shape on screen. An untrimmed 100x50 image with its anchor at (50, 25) and u = 0.02
    // spans -1 to 1 across and -0.5 to 0.5 up.
    const float left = ox, right = ox + rw * u, top = oy, bottom = oy - rh * u;
    const float uMin = (rx + kUVInset) / W, uMax = (rx + pw - kUVInset) / W;
    // v runs up while ry runs down, so the lower edge, ry + ph, gives vMin. With H = 256, ry = 2
    // and ph = 50, vMin is 1 - 52.001 / 256 and vMax is 1 - 1.999 / 256.
    const float vMin = 1 - (ry + ph + kUVInset) / H, vMax = 1 - (ry - kUVInset) / H;

    JSONValue record = JSONValue::MakeObject();
    record.Set("name", JSONValue::MakeString(s.name));
    record.Set("trimmedBox", Box(left, right, bottom, top));
    // Covers the whole image, clear borders included, so it stays the same whether or not the
    // sprite is trimmed.
    record.Set("fullBox", Box(-u * s.anchorX, u * (float(s.width) - s.anchorX), u * (s.anchorY - float(s.height)),
                              u * s.anchorY));
    record.Set("pixelWorldSize", Vector2(u, u));
    JSONValue positions = JSONValue::MakeArray();
    // The order bottom-left, bottom-right, top-left, top-right is what kQuadTriangles indexes, and
    // the UVs below must follow it.
    positions.Append(Vector(left, bottom, 0));
    positions.Append(Vector(right, bottom, 0));
    positions.Append(Vector(left, top, 0));
    positions.Append(Vector(right, top, 0));
    record.Set("vertexPositions", positions);
    record.Set("vertexNormals", JSONValue::MakeArray());
    record.Set("vertexTangents", JSONValue::MakeArray());
    JSONValue uvs = JSONValue::MakeArray();
    // Only the UVs differ for a rotated sprite. Positions and triangles stay the same, so the turn
    // in the atlas is undone when the quad is drawn.
    if (s.rotate)
    {
        // The quad's bottom edge runs down the rectangle's left column, its left edge along the top row.
        uvs.Append(Vector2(uMin, vMax));
        uvs.Append(Vector2(uMin, vMin));
        uvs.Append(Vector2(uMax, vMax));
        uvs.Append(Vector2(uMax, vMin));
    }
    else
    {
        uvs.Append(Vector2(uMin, vMin));
        uvs.Append(Vector2(uMax, vMin));
        uvs.Append(Vector2(uMin, vMax));
        uvs.Append(Vector2(uMax, vMax));
    }
    record.Set("vertexUVs", uvs);
    record.Set("triangleIndices", Integers(std::vector<int32_t>(std::begin(kQuadTriangles), std::end(kQuadTriangles))));
    record.Set("material", Reference(form.materialID));
    record.Set("materialIndex", JSONValue::MakeInteger(0));
    // In atlas pixels from the top-left, with width and height in z and w. It is the packed size,
    // so the two are swapped for a rotated sprite.
    JSONValue region = JSONValue::MakeObject();
    region.Set("x", Number(rx));
    region.Set("y", Number(ry));
    region.Set("z", Number(pw));
    region.Set("w", Number(ph));
    record.Set("sourceRegion", region);
    record.Set("atlasRotation", JSONValue::MakeInteger(s.rotate ? 1 : 0));
    record.Set("colliderKind", JSONValue::MakeInteger(s.colliderKind));
    JSONValue points = JSONValue::MakeArray();
    JSONValue front = JSONValue::MakeArray();
    JSONValue back = JSONValue::MakeArray();
    // A box is stored as two points, its centre and its half extents, unlike trimmedBox, which
    // holds the full size. It follows the trimmed quad, and its front and back lists stay empty.
    if (s.colliderKind == kColliderBox)
    {
        points.Append(Vector((left + right) * 0.5f, (top + bottom) * 0.5f, 0));
        points.Append(Vector((right - left) * 0.5f, (top - bottom) * 0.5f, s.colliderDepth * 0.5f));
    }
    else if (s.colliderKind == kColliderMesh)
    {
        // Outline points are measured from the anchor of the full image, so trimming does not move
        // the collider. The y difference is reversed to turn y down into y up.
        std::vector<Vec3> outline;
        for (const auto& [px, py] : s.outline)
            outline.push_back({(px - s.anchorX) * u, (s.anchorY - py) * u, 0});
        MeshCollider(outline, s.colliderDepth, points, front, back);
    }
    record.Set("colliderPoints", points);
    record.Set("colliderTrianglesFront", front);
    record.Set("colliderTrianglesBack", back);
    record.Set("convexCollider", JSONValue::MakeBool(s.colliderKind == kColliderMesh));
    return record;
}

// A stamp that changes when the packed pixels or the sprite count change, the same for the same sources.
int32_t BuildStamp(const std::vector<uint8_t>& atlas, size_t spriteCount)
{
    uint32_t hash = 2166136261u;
    for (uint8_t byte : atlas)
        hash = (hash ^ byte) * 16777619u;
    hash = (hash ^ static_cast<uint32_t>(spriteCount)) * 16777619u;
    // The remainder lies between 0 and 2147483646, so the cast to int32_t cannot give a negative
    // stamp.
    return static_cast<int32_t>(hash % 2147483647u);
}

void WriteForm(JSONValue& objects, const CollectionForm& form, std::vector<uint8_t> atlas,
               std::vector<DescribedImage>& outImages)
{
    // An orthographic size of 10 and a reference height of 640 give 20 / 640 = 0.03125 units for a
    // pixel, and a scale of 2 halves that to 0.015625. With "pixels" sizing and scale 1 a pixel is
    // one unit.
    const float u = (form.pixelUnits ? 1.0f : 2.0f * form.orthographicSize / form.referenceHeight) / form.scale;
    JSONValue& object = objects[form.objectIndex];
    const int64_t fieldsAt = object.FindIndex("fields");
    // Starts from the object's existing fields, so those not set below are kept.
    JSONValue fields = fieldsAt >= 0 && object[size_t(fieldsAt)].IsObject() ? object[size_t(fieldsAt)]
                                                                            : JSONValue::MakeObject();
    JSONValue records = JSONValue::MakeArray();
    for (const SpriteSource& s : form.sprites)
        records.Append(Record(form, s, u));
    fields.Set("version", JSONValue::MakeInteger(3));
    fields.Set("spriteRecords", records);
    fields.Set("premultipliedAlpha", JSONValue::MakeBool(form.premultiplied));
    fields.Set("primaryMaterial", Reference(form.materialID));
    JSONValue materials = JSONValue::MakeArray();
    materials.Append(Reference(form.materialID));
    fields.Set("materials", materials);
    JSONValue textures = JSONValue::MakeArray();
    textures.Append(Reference(form.atlasID));
    fields.Set("textures", textures);
    fields.Set("collectionName", JSONValue::MakeString(form.name));
    // This value and the next multiply to the inverse of u before scale: 0.1 * 320 = 32, and 1 /
    // 32 is 0.03125. With "pixels" sizing they are 2 and 0.5, which gives 1. Change the two
    // together.
    fields.Set("inverseOrthographicSize", Number(form.pixelUnits ? 2.0f : 1.0f / form.orthographicSize));
    fields.Set("halfReferenceHeight", Number((form.pixelUnits ? 1.0f : form.referenceHeight) * 0.5f));
    // Must come before the pixels are moved into the image below, as the stamp is worked out from
    // them.
    fields.Set("buildStamp", JSONValue::MakeInteger(BuildStamp(atlas, form.sprites.size())));
    // Stored before the appends at the end, because object refers to an element of the list that
    // they extend.
    object.Set("fields", fields);

    DescribedImage image;
    // The size before the append is the index the texture is about to get: with 5 objects the
    // texture becomes number 5 and the material 6. The texture must therefore be the first object
    // appended after this line.
    image.objectIndex = objects.Size();
    image.generated = "sprite atlas of " + form.name;
    image.width = form.atlasWidth;
    image.height = form.atlasHeight;
    image.pixels = std::move(atlas);
    outImages.push_back(std::move(image));
    objects.Append(PointSampledTextureObject(form.atlasID, form.name + " Atlas"));
    objects.Append(TextureMaterialObject(form.materialID, form.name, form.shader, {{"_MainTex", form.atlasID}}));
}
} // namespace

// Describes the texture without its size or pixels; for an atlas WriteForm passes those on
// separately, in a DescribedImage that carries this object's index.
JSONValue PointSampledTextureObject(const std::string& id, const std::string& name)
{
    JSONValue texture = JSONValue::MakeObject();
    texture.Set("id", JSONValue::MakeString(id));
    texture.Set("class", JSONValue::MakeString("Texture2D"));
    JSONValue textureFields = JSONValue::MakeObject();
    textureFields.Set("m_Name", JSONValue::MakeString(name));
    textureFields.Set("m_TextureFormat", JSONValue::MakeInteger(4));
    textureFields.Set("m_MipMap", JSONValue::MakeBool(false));
    JSONValue settings = JSONValue::MakeObject();
    settings.Set("m_FilterMode", JSONValue::MakeInteger(0));
    settings.Set("m_Aniso", JSONValue::MakeInteger(1));
    settings.Set("m_MipBias", Number(0));
    settings.Set("m_WrapMode", JSONValue::MakeInteger(1));
    textureFields.Set("m_TextureSettings", settings);
    texture.Set("fields", textureFields);
    return texture;
}

JSONValue TextureMaterialObject(const std::string& id, const std::string& name, const JSONValue& shader,
                                const std::vector<std::pair<std::string, std::string>>& slots)
{
    JSONValue environments = JSONValue::MakeArray();
    // Each slot pairs a property name with the id of a texture object. It is stored as a "first"
    // and "second" entry, with scale 1 and offset 0 so that the texture's UVs are used unchanged.
    // An empty list gives a material without textures.
    for (const auto& [property, textureID] : slots)
    {
        JSONValue environment = JSONValue::MakeObject();
        JSONValue propertyName = JSONValue::MakeObject();
        propertyName.Set("name", JSONValue::MakeString(property));
        environment.Set("first", propertyName);
        JSONValue slot = JSONValue::MakeObject();
        slot.Set("m_Texture", Reference(textureID));
        slot.Set("m_Scale", Vector2(1, 1));
        slot.Set("m_Offset", Vector2(0, 0));
        environment.Set("second", slot);
        environments.Append(environment);
    }
    JSONValue saved = JSONValue::MakeObject();
    saved.Set("m_TexEnvs", environments);
    JSONValue materialFields = JSONValue::MakeObject();
    materialFields.Set("m_Name", JSONValue::MakeString(name));
    materialFields.Set("m_Shader", shader);
    materialFields.Set("m_SavedProperties", saved);
    JSONValue material = JSONValue::MakeObject();
    material.Set("id", JSONValue::MakeString(id));
    material.Set("class", JSONValue::MakeString("Material"));
    material.Set("fields", materialFields);
    return material;
}

bool TakeDescribedSpriteCollections(JSONValue& document, const std::string& folder,
                                    std::vector<DescribedImage>& outImages, std::string& outError)
{
    // Forms are only collected during the pass and written afterwards, since WriteForm appends
    // objects to the list that the pass is going through.
    std::vector<CollectionForm> forms;
    const bool taken = TakeToolMembers(
        document, kMember, "MonoBehaviour",
        [&](size_t i, const JSONValue&, const JSONValue& member, std::string& error) {
            CollectionForm form;
            if (!ReadForm(i, member, form, error))
                return false;
            forms.push_back(std::move(form));
            return true;
        },
        outError);
    if (!taken)
        return false;
    // Collections are finished one at a time in listed order. A failure stops the loop with
    // earlier collections already written, so a false return leaves a document that is only partly
    // converted.
    for (CollectionForm& form : forms)
    {
        for (size_t i = 0; i < form.sprites.size(); ++i)
            if (!LoadImage(folder, FormatString("%s sprites[%zu]", form.where.c_str(), i), form.sprites[i],
                           form.maxAtlasSide, form.replicate, outError))
                return false;
        if (!Pack(form, outError))
            return false;
        JSONValue& objects = document[size_t(document.FindIndex("objects"))];
        // AtlasPixels needs the positions from Pack and the decoded pixels, and WriteForm takes
        // over the buffer it returns.
        WriteForm(objects, form, AtlasPixels(form), outImages);
    }
    return true;
}
