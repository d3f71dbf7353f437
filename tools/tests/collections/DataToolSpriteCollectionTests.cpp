// Tests of tavix-data's sprite-collection form: images packed into an atlas with a material on it, and one toolkit
// sprite record per image, every number recomputed here from the images, the anchors and the sizing.
#include "tools/tests/collections/ToolkitFormTest.h"

#include "core/ImagePNG.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "serialize/JSONValue.h"

#include "kits/ravlex/MetadataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The defaults make a clear pixel, so Rgba{} is what the tests expect in the atlas's padding and
// in the unused area.
struct Rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    // Compares all four channels, so a single EXPECT_EQ checks a whole pixel.
    bool operator==(const Rgba&) const = default;
};

// An image as the test made it: pixel (x, y) from the top-left.
struct TestImage
{
    // The file's name within the images folder. The pixel function is kept with it, so a test can
    // ask for the colour it expects instead of decoding the PNG again.
    const char* file;
    int32_t width, height;
    std::function<Rgba(int32_t, int32_t)> pixel;
};

// Opaque, and different in every row and column, so a mirrored or turned copy shows.
const TestImage kOpaque{"opaque.png", 6, 4, [](int32_t x, int32_t y) {
                            // Red runs from 200 to 205 across and green from 40 to 70 down, within
                            // a byte, so the pair gives a pixel's column and row.
                            return Rgba{uint8_t(200 + x), uint8_t(40 + 10 * y), 10, 255};
                        }};
// A 3 x 6 drawn block at (2, 1) inside transparent margins: left 2, right 3, top 1, bottom 1.
const TestImage kMargins{"margins.png", 8, 8, [](int32_t x, int32_t y) {
                             // The margins differ on the left and the right, so a trim that took
                             // the wrong side would move the block. The colours depend on the
                             // position in the whole image, not in the block.
                             const bool inside = x >= 2 && x < 5 && y >= 1 && y < 7;
                             return inside ? Rgba{uint8_t(10 + 20 * x), uint8_t(200 - y), 30, 255} : Rgba{};
                         }};
// Wider than the smallest atlas side.
const TestImage kWide{"wide.png", 20, 4, [](int32_t x, int32_t y) { return Rgba{uint8_t(x), uint8_t(y), 90, 255}; }};
// The half-transparent image: with alpha 128 a premultiplied colour is plainly different from the
// stored one, which an opaque image could not show.
const TestImage kHalf{"half.png", 5, 3, [](int32_t x, int32_t y) {
                          return Rgba{uint8_t(20 + x), 60, uint8_t(220 - 30 * y), 128};
                      }};

// The tests share a folder of images and one shader and otherwise stand alone. Each writes a
// description, builds it, dumps the asset file and compares the dump with numbers worked out from
// the images above. ReadAtlas fetches the pixels, which the dump only refers to. References taken
// from a dump last as long as its document.
class DataToolSpriteCollectionTest : public testing::Test
{
protected:
    // Runs once before the suite's first test and makes the inputs that the descriptions name by
    // relative path.
    static void SetUpTestSuite()
    {
        PrepareToolkitDataFolder(Folder());
        std::filesystem::create_directories(Folder() + "/images");
        // The copy is called sprite.shader, the name each description uses. Overwriting keeps a
        // second run in the same folder from throwing.
        std::filesystem::copy_file(std::string(TAVIX_SOURCE_DIR) + "/builtin/shaders/Sprites-Default.shader",
                                   Folder() + "/sprite.shader", std::filesystem::copy_options::overwrite_existing);
        for (const TestImage* image : {&kOpaque, &kMargins, &kHalf, &kWide})
            WritePNG(*image);
        // The file starts with the first bytes of a PNG and then breaks off, so it has to be
        // refused by decoding it, not just by how it begins.
        WriteWholeFile(Folder() + "/images/broken.png", "\x89PNG but not really");
    }

    static std::string Folder() { return TempPath("collections"); }

    // Returns void because the ASSERT at the end needs that. A failed write is reported there,
    // under the suite's setup.
    static void WritePNG(const TestImage& image)
    {
        // Texture rows start at the bottom of the picture.
        std::vector<uint8_t> rows(size_t(image.width) * size_t(image.height) * 4);
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
            {
                const Rgba c = image.pixel(x, y);
                // Turns the row over, from counted at the top to stored at the bottom. In the 6 x
                // 4 image the top row goes to row 3, which starts at byte 3 * 6 * 4 = 72.
                uint8_t* to = &rows[(size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)) * 4];
                to[0] = c.r;
                to[1] = c.g;
                to[2] = c.b;
                to[3] = c.a;
            }
        const PixelImageView view(image.width, image.height, image.width * 4, kTexFormatRGBA32, rows.data());
        ASSERT_TRUE(WriteImageAsPNGFile(view, Folder() + "/images/" + image.file));
    }

    // A description of one collection object with the given form member.
    static std::string Description(const std::string& form)
    {
        // The component comes fifth, after the shader, the script, the game object and the
        // transform, so the refusals below speak of objects[4]. The form is put in as JSON text,
        // unchecked, which lets a test pass a bad one.
        return R"({"objects": [
          {"id": "shader", "class": "Shader", "fields": {"m_Name": "Sprites/Default", "m_Script": {"textFile": "sprite.shader"}}},
          {"id": "script", "class": "MonoScript", "fields": {"m_Name": "sp2dSpriteCollectionData",
             "m_ClassName": "sp2dSpriteCollectionData", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
          {"id": "holder", "class": "GameObject", "fields": {"m_Name": "Things", "m_Component": [{"component": "@place"}, {"component": "@things"}]}},
          {"id": "place", "class": "Transform", "fields": {"m_GameObject": "@holder"}},
          {"id": "things", "class": "MonoBehaviour", "spriteCollection": )" +
               form + R"(, "fields": {"m_GameObject": "@holder", "m_Enabled": true, "m_Script": "@script"}}]})";
    }

    // An output from an earlier build under the same name is left in place. A test that expects no
    // file therefore needs a name that no successful build uses, such as "bad".
    static ToolRun Build(const std::string& name, const std::string& description)
    {
        WriteWholeFile(Folder() + "/" + name + ".json", description);
        return RunTool("build " + Folder() + "/" + name + ".json " + Folder() + "/" + name + ".assets");
    }

    static JSONValue Dump(const std::string& name) { return DumpAssetFile(Folder() + "/" + name + ".assets"); }

    // Returns the first object of the class, or null. Where a file has two script components, this
    // gives the earlier one, so the library tests search by a field instead.
    static const JSONValue* ObjectOfClass(const JSONValue& document, const char* className)
    {
        const JSONValue* objects = document.Find("objects");
        for (size_t i = 0; objects != nullptr && i < objects->Size(); ++i)
            if (const JSONValue* c = (*objects)[i].Find("class"); c != nullptr && c->GetText() == className)
                return &(*objects)[i];
        return nullptr;
    }

    static float F(const JSONValue& value, const char* key) { return FloatMember(value, key); }
    static int64_t I(const JSONValue& value, const char* key) { return IntegerMember(value, key); }
    // Compares each component to within a few units in the last place, which allows for the same
    // value having been worked out in another order.
    static void ExpectVector(const JSONValue& v, float x, float y, float z)
    {
        EXPECT_FLOAT_EQ(F(v, "x"), x);
        EXPECT_FLOAT_EQ(F(v, "y"), y);
        EXPECT_FLOAT_EQ(F(v, "z"), z);
    }

    // The atlas's pixels from the resource file the dump names: pixel (x, y) from the top-left.
    struct Atlas
    {
        // Sizes stay 0 and the bytes empty when no texture was found, so a check of the size fails
        // before a pixel is read.
        int32_t width = 0, height = 0;
        std::string bytes;
        // The position must lie inside the atlas; there is no check here.
        Rgba At(int32_t x, int32_t y) const
        {
            // Stored rows run bottom first. In a 16 x 16 atlas, pixel (7, 2) is in stored row 13,
            // at byte (13 * 16 + 7) * 4 = 860.
            const size_t at = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            return {uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2]), uint8_t(bytes[at + 3])};
        }
    };
    // Reads the first texture of the dump, which is the atlas in the collections built here.
    static Atlas ReadAtlas(const JSONValue& document)
    {
        Atlas atlas;
        const JSONValue* texture = ObjectOfClass(document, "Texture2D");
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return atlas;
        const JSONValue& fields = *texture->Find("fields");
        atlas.width = int32_t(I(fields, "m_Width"));
        atlas.height = int32_t(I(fields, "m_Height"));
        // At takes four bytes for each pixel, so another format would make its results
        // meaningless.
        EXPECT_EQ(I(fields, "m_TextureFormat"), kTexFormatRGBA32);
        const JSONValue& data = *fields.Find("image data");
        const std::string resource = ReadWholeFile(Folder() + "/" + data.Find("file")->GetText());
        // The resource file is cut to the texture's own range, so that positions in the atlas
        // start from zero.
        atlas.bytes = resource.substr(size_t(I(data, "offset")), size_t(I(data, "size")));
        // Ties the stored size to the dimensions: a level or row too many would show here.
        EXPECT_EQ(atlas.bytes.size(), size_t(atlas.width) * size_t(atlas.height) * 4);
        return atlas;
    }

    // Each sprite covers a different way through the tool: one with the default anchor and a box
    // collider, one trimmed with a numbered anchor and no word of a collider, one with an anchor
    // in pixels and its collider switched off. The sizing makes a pixel 2 * 10 / 640 = 0.03125
    // units.
    static constexpr const char* kForm = R"({"name": "Things", "atlas": "thingsAtlas", "material": "thingsMaterial",
        "shader": "@shader", "sizing": {"orthographicSize": 10, "referenceHeight": 640}, "padding": 2,
        "sprites": [
          {"name": "opaque", "image": "images/opaque.png", "collider": {"kind": "box", "depth": 2}},
          {"name": "margins", "image": "images/margins.png", "trim": true, "anchor": 0},
          {"name": "half", "image": "images/half.png", "anchor": [1, 2], "collider": "none"}]})";
};

// One record as the run-time builder makes it from an atlas rectangle (region R, frame F, anchor A, all in pixels
// from the top-left), with u local units per pixel: the reference the tool's untrimmed records must equal.
struct ReferenceRecord
{
    // Four corners in the order bottom-left, bottom-right, top-left, top-right; the UVs follow the
    // same order.
    float positions[4][2];
    float uvs[4][2];
    float boxCentre[2], boxSize[2];
};
// The image's y runs down and the unit's y runs up, so differences in y are taken as anchor minus
// position. The result is for an image that was neither trimmed nor turned, where the quad and
// both boxes cover the same area.
ReferenceRecord BuildRecordReference(float W, float H, float u, const float R[4], const float F[4], const float A[2])
{
    // A thousandth of a pixel, by which the UV rectangle is moved off the exact pixel borders.
    const float e = 0.001f;
    // Sideways the rectangle shrinks by that amount at both ends. For the opaque image at x 7, 6
    // wide, in a 16 wide atlas, this gives 7.001 / 16 to 12.999 / 16.
    const float uMin = (R[0] + e) / W, uMax = (R[0] + R[2] - e) / W;
    // Up and down it grows instead, as the signs show: y 2 with height 4 gives 1 - 6.001 / 16 to 1
    // - 1.999 / 16. The two directions differ, so a change that makes them alike no longer matches
    // the records.
    const float vMin = 1 - (R[1] + R[3] + e) / H, vMax = 1 - (R[1] - e) / H;
    // The quad's top-left corner seen from the anchor. With the anchor at (1, 2) it is one pixel
    // to the left and two up, (-u, 2u).
    const float ox = (F[0] - A[0]) * u, oy = (A[1] - F[1]) * u;
    const float x0 = ox, x1 = ox + R[2] * u, y0 = oy - R[3] * u, y1 = oy;
    // The box comes from the whole frame and not from the region in the atlas. For the 5 x 3 image
    // anchored at (1, 2) it runs from -u to 4u across and from -u to 2u upwards.
    const float left = -u * A[0], right = u * (F[2] - A[0]), top = u * A[1], bottom = u * (A[1] - F[3]);
    return {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}},
            {{uMin, vMin}, {uMax, vMin}, {uMin, vMax}, {uMax, vMax}},
            {(left + right) / 2, (top + bottom) / 2},
            {right - left, top - bottom}};
}

// Checks one build from end to end: where each image went in the atlas, how the material ties
// shader and atlas together, and each number of the sprite records. The records are worked out
// twice, here from the images and again through BuildRecordReference.
TEST_F(DataToolSpriteCollectionTest, ImagesBecomeAnAtlasAMaterialAndOneRecordEach)
{
    const ToolRun build = Build("things", Description(kForm));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("things");
    const Atlas atlas = ReadAtlas(document);
    // Rows tallest first, 2 pixels around each image, in the narrowest power-of-two side that holds them: the
    // trimmed 3 x 6 block at (2, 2), the 6 x 4 image beside it at (7, 2); 5 more would pass 16, so the 5 x 3 image
    // starts the next row at (2, 2 + 6 + 2); 10 + 3 + 2 = 15 rows fit in 16.
    EXPECT_EQ(atlas.width, 16);
    EXPECT_EQ(atlas.height, 16);
    // The expected packing, written out by hand. Keeping the place in the atlas apart from the
    // place in the image lets the trimmed and the untrimmed sprites go through the same checks.
    struct Placed
    {
        const TestImage* image;
        int32_t atlasX, atlasY;          // where its drawn part lies
        int32_t trimX, trimY, trimW, trimH; // its drawn part in the image
        float anchorX, anchorY;
        int64_t colliderKind;
    };
    // The rows are in the form's order, not in the order of packing, so placed[i] goes with record
    // i. The last number shows that a collider left out (0) is stored differently from one given
    // as "none" (1) and from a box (2).
    const Placed placed[] = {
        {&kOpaque, 7, 2, 0, 0, 6, 4, 3, 2, 2},       // the middle-centre anchor of 6 x 4
        {&kMargins, 2, 2, 2, 1, 3, 6, 0, 8, 0},      // anchor 0: lower-left, (0, 8) from the top-left
        {&kHalf, 2, 10, 0, 0, 5, 3, 1, 2, 1},
    };
    // Every atlas pixel is the image's pixel at its packed place, or clear.
    std::vector<bool> covered(size_t(atlas.width) * size_t(atlas.height), false);
    // Compares the drawn part of each image with its place in the atlas and marks the place as
    // used, so that the next loop can tell which pixels must be clear.
    for (const Placed& p : placed)
        for (int32_t y = 0; y < p.trimH; ++y)
            for (int32_t x = 0; x < p.trimW; ++x)
            {
                EXPECT_EQ(atlas.At(p.atlasX + x, p.atlasY + y), p.image->pixel(p.trimX + x, p.trimY + y))
                    << p.image->file << " " << x << "," << y;
                covered[size_t(p.atlasY + y) * size_t(atlas.width) + size_t(p.atlasX + x)] = true;
            }
    // What no image covers, padding and unused area alike, has to be zero in all four channels.
    // Leftover colour there could bleed into a sprite's edge when the atlas is filtered.
    for (int32_t y = 0; y < atlas.height; ++y)
        for (int32_t x = 0; x < atlas.width; ++x)
            if (!covered[size_t(y) * size_t(atlas.width) + size_t(x)])
                EXPECT_EQ(atlas.At(x, y), Rgba{}) << x << "," << y;

    const JSONValue* material = ObjectOfClass(document, "Material");
    const JSONValue* texture = ObjectOfClass(document, "Texture2D");
    const JSONValue* shader = ObjectOfClass(document, "Shader");
    ASSERT_TRUE(material != nullptr && texture != nullptr && shader != nullptr);
    const JSONValue& materialFields = *material->Find("fields");
    // The material must refer to the shader object of the description, not to a copy.
    EXPECT_EQ(I(*materialFields.Find("m_Shader"), "pathID"), I(*shader, "pathID"));
    // The atlas is bound under the name the shader samples, in the first texture slot.
    const JSONValue& slot = (*materialFields.Find("m_SavedProperties")->Find("m_TexEnvs"))[0];
    EXPECT_EQ(slot.Find("first")->Find("name")->GetText(), "_MainTex");
    EXPECT_EQ(I(*slot.Find("second")->Find("m_Texture"), "pathID"), I(*texture, "pathID"));

    // This file has a single script component, so searching by class is enough to find the
    // collection.
    const JSONValue& fields = *ObjectOfClass(document, "MonoBehaviour")->Find("fields");
    // The visible height is twice the orthographic size, spread over the reference height: 20 /
    // 640 = 0.03125 units a pixel.
    const float u = 2.0f * 10.0f / 640.0f;
    // The two inputs of the sizing are stored in another form: 1 / 10, and on the next line half
    // of 640.
    EXPECT_FLOAT_EQ(F(fields, "inverseOrthographicSize"), 0.1f);
    EXPECT_FLOAT_EQ(F(fields, "halfReferenceHeight"), 320.0f);
    EXPECT_EQ(fields.Find("collectionName")->GetText(), "Things");
    EXPECT_EQ(I((*fields.Find("materials"))[0], "pathID"), I(*material, "pathID"));
    EXPECT_EQ(I((*fields.Find("textures"))[0], "pathID"), I(*texture, "pathID"));
    EXPECT_EQ(I(*fields.Find("primaryMaterial"), "pathID"), I(*material, "pathID"));
    const JSONValue& records = *fields.Find("spriteRecords");
    ASSERT_EQ(records.Size(), 3u);
    const char* names[] = {"opaque", "margins", "half"};
    for (size_t i = 0; i < 3; ++i)
    {
        const Placed& p = placed[i];
        const JSONValue& record = records[i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(record.Find("name")->GetText(), names[i]);
        // The drawn quad: from the anchor to the drawn part's corners, y up.
        const float left = (float(p.trimX) - p.anchorX) * u, top = (p.anchorY - float(p.trimY)) * u;
        // For the trimmed sprite the drawn part starts at (2, 1) and the anchor is (0, 8), so the
        // quad runs from 2u to 5u across and from u to 7u upwards. Trimming makes the quad smaller
        // without moving the picture.
        const float right = left + float(p.trimW) * u, bottom = top - float(p.trimH) * u;
        const JSONValue& positions = *record.Find("vertexPositions");
        ASSERT_EQ(positions.Size(), 4u);
        ExpectVector(positions[0], left, bottom, 0);
        ExpectVector(positions[1], right, bottom, 0);
        ExpectVector(positions[2], left, top, 0);
        ExpectVector(positions[3], right, top, 0);
        const float W = float(atlas.width), H = float(atlas.height);
        // The UV rectangle follows the drawn part's place in the atlas, with the thousandth of a
        // pixel taken off sideways and added up and down.
        const float uMin = (float(p.atlasX) + 0.001f) / W, uMax = (float(p.atlasX + p.trimW) - 0.001f) / W;
        const float vMin = 1 - (float(p.atlasY + p.trimH) + 0.001f) / H, vMax = 1 - (float(p.atlasY) - 0.001f) / H;
        const JSONValue& uvs = *record.Find("vertexUVs");
        ASSERT_EQ(uvs.Size(), 4u);
        // The same corner order as the positions. A mismatch between the two would show the
        // picture mirrored or turned.
        const float expectedUV[4][2] = {{uMin, vMin}, {uMax, vMin}, {uMin, vMax}, {uMax, vMax}};
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(F(uvs[k], "x"), expectedUV[k][0]) << k;
            EXPECT_FLOAT_EQ(F(uvs[k], "y"), expectedUV[k][1]) << k;
        }
        const JSONValue& trimmed = *record.Find("trimmedBox");
        // A box is a pair: its centre, then its full size. For the trimmed sprite that is (3.5u,
        // 4u) and 3u by 6u.
        ExpectVector(trimmed[0], (left + right) / 2, (top + bottom) / 2, 0);
        ExpectVector(trimmed[1], right - left, top - bottom, 0);
        // The full box keeps the margins the trim removed: for the same sprite it is 8u on each
        // side with its centre at (4u, 4u). For an untrimmed image both boxes are equal.
        const float fullLeft = -p.anchorX * u, fullTop = p.anchorY * u;
        const float fullRight = fullLeft + float(p.image->width) * u, fullBottom = fullTop - float(p.image->height) * u;
        const JSONValue& full = *record.Find("fullBox");
        ExpectVector(full[0], (fullLeft + fullRight) / 2, (fullTop + fullBottom) / 2, 0);
        ExpectVector(full[1], fullRight - fullLeft, fullTop - fullBottom, 0);
        EXPECT_FLOAT_EQ(F(*record.Find("pixelWorldSize"), "x"), u);
        EXPECT_FLOAT_EQ(F(*record.Find("pixelWorldSize"), "y"), u);
        EXPECT_EQ(I(record, "colliderKind"), p.colliderKind);
        EXPECT_EQ(I(record, "materialIndex"), 0);
        EXPECT_EQ(I(*record.Find("material"), "pathID"), I(*material, "pathID"));
        const JSONValue& triangles = *record.Find("triangleIndices");
        // Two triangles that share the diagonal from corner 0, bottom-left, to corner 3,
        // top-right. The order of the corners sets the side the quad faces, so the six numbers are
        // compared one by one.
        const int64_t quad[6] = {0, 3, 1, 2, 3, 0};
        ASSERT_EQ(triangles.Size(), 6u);
        for (size_t k = 0; k < 6; ++k)
        {
            // Starts at a value no index can have, so a number that cannot be read does not pass
            // as corner 0.
            int64_t index = -1;
            EXPECT_TRUE(triangles[k].GetInteger(index));
            EXPECT_EQ(index, quad[k]);
        }
    }
    // The box collider of the opaque image: the drawn quad's centre, half its size, half the depth.
    const JSONValue& box = *records[0].Find("colliderPoints");
    ASSERT_EQ(box.Size(), 2u);
    // The anchor is the image's middle, so the centre is zero. The second point is half the
    // extent: 3 and 2 pixels of the 6 x 4 image, and 1 for a depth of 2.
    ExpectVector(box[0], 0, 0, 0);
    ExpectVector(box[1], 3 * u, 2 * u, 1);

    // The untrimmed images' records are the run-time builder's for their atlas rectangles, field by field.
    for (size_t i : {size_t(0), size_t(2)})
    {
        SCOPED_TRACE(names[i]);
        const Placed& p = placed[i];
        // The region is in atlas pixels, the frame and the anchor in the image's own, whose origin
        // is (0, 0).
        const float R[4] = {float(p.atlasX), float(p.atlasY), float(p.trimW), float(p.trimH)};
        const float Fr[4] = {0, 0, float(p.image->width), float(p.image->height)};
        const float A[2] = {p.anchorX, p.anchorY};
        const ReferenceRecord reference = BuildRecordReference(float(atlas.width), float(atlas.height), u, R, Fr, A);
        const JSONValue& record = records[i];
        for (size_t k = 0; k < 4; ++k)
        {
            ExpectVector((*record.Find("vertexPositions"))[k], reference.positions[k][0], reference.positions[k][1], 0);
            EXPECT_FLOAT_EQ(F((*record.Find("vertexUVs"))[k], "x"), reference.uvs[k][0]);
            EXPECT_FLOAT_EQ(F((*record.Find("vertexUVs"))[k], "y"), reference.uvs[k][1]);
        }
        for (const char* boxName : {"trimmedBox", "fullBox"})
        {
            // One reference serves both boxes, because nothing was trimmed away.
            ExpectVector((*record.Find(boxName))[0], reference.boxCentre[0], reference.boxCentre[1], 0);
            ExpectVector((*record.Find(boxName))[1], reference.boxSize[0], reference.boxSize[1], 0);
        }
        // Normals and tangents are present as empty arrays, not missing: the size is asked of the
        // member itself.
        EXPECT_EQ(record.Find("vertexNormals")->Size(), 0u);
        EXPECT_EQ(record.Find("vertexTangents")->Size(), 0u);
        EXPECT_EQ(I(record, "atlasRotation"), 0);
    }
}

// The expected mesh is a prism: the outline once in front and once behind, closed by two caps and
// a wall along each edge. The test checks the points exactly but the triangles by the way they
// face, so the tool may split the faces as it likes.
TEST_F(DataToolSpriteCollectionTest, AMeshColliderIsTheOutlineExtrudedWithBothWindings)
{
    // The outline is in image pixels from the top-left, like the anchor, and a pixel is one unit.
    // The depth of 4 is shared evenly, 2 in front of the sprite's plane and 2 behind.
    const std::string form = R"({"name": "Meshed", "atlas": "a", "material": "m", "shader": "@shader",
        "sizing": "pixels", "sprites": [{"name": "wedge", "image": "images/opaque.png", "anchor": [1, 3],
        "collider": {"kind": "mesh", "depth": 4, "outline": [[0, 0], [6, 0], [6, 4]]}}]})";
    ASSERT_EQ(Build("meshed", Description(form)).exitStatus, 0);
    const JSONValue document = Dump("meshed");
    const JSONValue& record = (*ObjectOfClass(document, "MonoBehaviour")->Find("fields")->Find("spriteRecords"))[0];
    EXPECT_EQ(I(record, "colliderKind"), 3);
    EXPECT_TRUE(record.Find("convexCollider")->GetBool());
    const JSONValue& points = *record.Find("colliderPoints");
    // Three outline points in each of two rings; points 0 to 2 are the front ring and 3 to 5 the
    // back one in the same order.
    ASSERT_EQ(points.Size(), 6u);
    // Pixel (x, y) from the top-left lies at ((x - 1), (3 - y)) from the anchor; the front ring at z -2.
    const float outline[3][2] = {{0, 0}, {6, 0}, {6, 4}};
    // The remainder picks the outline point and the ring gives z. The point (6, 4) becomes (5,
    // -1): 6 - 1 across, and 3 - 4 upwards because y is turned over.
    for (size_t i = 0; i < 6; ++i)
        ExpectVector(points[i], outline[i % 3][0] - 1, 3 - outline[i % 3][1], i < 3 ? -2.0f : 2.0f);
    const JSONValue& front = *record.Find("colliderTrianglesFront");
    const JSONValue& back = *record.Find("colliderTrianglesBack");
    // A cap of a triangle is one triangle, so two caps and three walls of two give 2 + 6 = 8
    // triangles, or 24 indices.
    ASSERT_EQ(front.Size(), 24u) << "two caps and three sides of two triangles";
    ASSERT_EQ(back.Size(), front.Size());
    for (size_t t = 0; t < front.Size(); t += 3)
    {
        int64_t f[3], b[3];
        for (size_t k = 0; k < 3; ++k)
        {
            front[t + k].GetInteger(f[k]);
            back[t + k].GetInteger(b[k]);
        }
        // The second list holds the same triangles with the first and last corner exchanged, which
        // turns each to face the other way.
        EXPECT_EQ(b[0], f[2]);
        EXPECT_EQ(b[1], f[1]);
        EXPECT_EQ(b[2], f[0]);
        // Facing out of the solid by the quads' rule: the cross product of the first two edges.
        auto P = [&](int64_t i, const char* c) { return F(points[size_t(i)], c); };
        // The two edges from the triangle's first corner; their cross product is a vector at right
        // angles to the face, on the side set by the corner order.
        const float e1[3] = {P(f[1], "x") - P(f[0], "x"), P(f[1], "y") - P(f[0], "y"), P(f[1], "z") - P(f[0], "z")};
        const float e2[3] = {P(f[2], "x") - P(f[0], "x"), P(f[2], "y") - P(f[0], "y"), P(f[2], "z") - P(f[0], "z")};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // The middle of the solid: the mean of the points (-1, 3), (5, 3) and (5, -1), which is
        // (3, 5/3), halfway between the rings at z 0. It lies inside, which the test of direction
        // needs.
        const float centre[3] = {(-1 + 5 + 5) / 3.0f, (3 + 3 - 1) / 3.0f, 0};
        // Gathers the dot product of the normal and the way from the solid's middle to the
        // triangle's. The solid is convex, so a positive result means the face looks outwards;
        // zero or less would mean a wrong order of corners.
        float out = 0;
        for (int c = 0; c < 3; ++c)
            out += n[c] * ((P(f[0], c == 0 ? "x" : c == 1 ? "y" : "z") + P(f[1], c == 0 ? "x" : c == 1 ? "y" : "z") +
                            P(f[2], c == 0 ? "x" : c == 1 ? "y" : "z")) / 3 - centre[c]);
        EXPECT_GT(out, 0.0f) << t / 3;
    }
}

// Turning a sprite in the atlas may change where its pixels lie and which UV each corner has, and
// nothing else. So the same form is built with and without the turn, and the two records are
// compared.
TEST_F(DataToolSpriteCollectionTest, ARotatedSpriteLiesAQuarterTurnInTheAtlasWithItsUVsTurnedToMatch)
{
    // The trimmed 3 x 6 block of the margins image, packed as 6 x 3 at (1, 1) with padding 1.
    const auto form = [](const char* rotate) {
        // The argument is JSON text placed after the anchor, so it starts with its own comma, or
        // is empty for the upright build.
        return std::string(R"({"name": "Turned", "atlas": "a", "material": "m", "shader": "@shader",
            "sizing": "pixels", "padding": 1, "sprites": [{"name": "margins", "image": "images/margins.png",
            "trim": true, "anchor": 0)") + rotate + "}]}";
    };
    ASSERT_EQ(Build("rotated", Description(form(R"(, "rotate": true)"))).exitStatus, 0);
    ASSERT_EQ(Build("upright", Description(form(""))).exitStatus, 0);
    const JSONValue document = Dump("rotated");
    // For the turned block, atlas x stands for the image's y counted from the bottom, and atlas y
    // for the image's x. Atlas pixel (6, 1) is therefore image pixel (2, 1), the block's top-left,
    // and (1, 1) is (2, 6), its bottom-left.
    const Atlas atlas = ReadAtlas(document);
    // The image's top row runs down the rectangle's right column, its left column along the top row.
    for (int32_t ay = 0; ay < 3; ++ay)
        for (int32_t ax = 0; ax < 6; ++ax)
            EXPECT_EQ(atlas.At(1 + ax, 1 + ay), kMargins.pixel(2 + ay, 1 + (5 - ax))) << ax << "," << ay;
    const JSONValue& record = (*ObjectOfClass(document, "MonoBehaviour")->Find("fields")->Find("spriteRecords"))[0];
    EXPECT_EQ(I(record, "atlasRotation"), 1);
    // The region gives the size as it lies in the atlas, 6 wide and 3 high, not the sprite's 3 by
    // 6.
    ExpectVector(*record.Find("sourceRegion"), 1, 1, 6);
    EXPECT_FLOAT_EQ(F(*record.Find("sourceRegion"), "w"), 3.0f);
    const float W = float(atlas.width), H = float(atlas.height);
    // The usual UV rule applied to the turned rectangle, x from 1 to 7 and y from 1 to 4: taken in
    // by a thousandth of a pixel sideways, let out by one up and down.
    const float uMin = 1.001f / W, uMax = (7 - 0.001f) / W, vMin = 1 - 4.001f / H, vMax = 1 - 0.999f / H;
    // Corners bottom-left, bottom-right, top-left, top-right of the sprite.
    const float uvs[4][2] = {{uMin, vMax}, {uMin, vMin}, {uMax, vMax}, {uMax, vMin}};
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(F((*record.Find("vertexUVs"))[k], "x"), uvs[k][0]) << k;
        EXPECT_FLOAT_EQ(F((*record.Find("vertexUVs"))[k], "y"), uvs[k][1]) << k;
    }
    // Where the sprite stands does not turn: its quad and boxes are the upright build's.
    const JSONValue upright = Dump("upright");
    const JSONValue& plain = (*ObjectOfClass(upright, "MonoBehaviour")->Find("fields")->Find("spriteRecords"))[0];
    // Makes sure the second build really is the upright one, so that the comparison below is
    // between two different layouts.
    EXPECT_EQ(I(plain, "atlasRotation"), 0);
    // Positions and boxes are compared to within rounding, component by component, for as many
    // elements as the turned record has.
    for (const char* key : {"vertexPositions", "trimmedBox", "fullBox"})
        for (size_t k = 0; k < record.Find(key)->Size(); ++k)
            for (const char* axis : {"x", "y", "z"})
                EXPECT_FLOAT_EQ(F((*record.Find(key))[k], axis), F((*plain.Find(key))[k], axis)) << key << k << axis;
}

TEST_F(DataToolSpriteCollectionTest, APremultipliedCollectionStoresPremultipliedPixels)
{
    // Without padding the single image starts at the atlas's corner, so a position in the image is
    // also its position in the atlas.
    const std::string form = R"({"name": "Pre", "atlas": "a", "material": "m", "shader": "@shader", "sizing": "pixels",
        "padding": 0, "premultipliedAlpha": true, "sprites": [{"name": "half", "image": "images/half.png"}]})";
    ASSERT_EQ(Build("premultiplied", Description(form)).exitStatus, 0);
    const JSONValue document = Dump("premultiplied");
    EXPECT_TRUE(ObjectOfClass(document, "MonoBehaviour")->Find("fields")->Find("premultipliedAlpha")->GetBool());
    const Atlas atlas = ReadAtlas(document);
    for (int32_t y = 0; y < kHalf.height; ++y)
        for (int32_t x = 0; x < kHalf.width; ++x)
        {
            const Rgba c = kHalf.pixel(x, y);
            // Multiplies by alpha and divides by 255, where the added 127 rounds to the nearest
            // value. For a red of 20 and alpha 128 it is (2560 + 127) / 255 = 10. The alpha itself
            // is stored unchanged.
            const auto times = [&](uint8_t v) { return uint8_t((unsigned(v) * c.a + 127) / 255); };
            EXPECT_EQ(atlas.At(x, y), (Rgba{times(c.r), times(c.g), times(c.b), c.a})) << x << "," << y;
        }
}

// Equal bytes from equal input let outputs be compared and stored without false differences. The
// dump is then built too, to show that it loses nothing the asset file holds.
TEST_F(DataToolSpriteCollectionTest, TheDumpBuildsTheSameBytesAndSoDoesASecondBuild)
{
    ASSERT_EQ(Build("first", Description(kForm)).exitStatus, 0);
    ASSERT_EQ(Build("second", Description(kForm)).exitStatus, 0);
    // The records and the pixels are in separate files, so each is compared.
    EXPECT_EQ(ReadWholeFile(Folder() + "/first.assets"), ReadWholeFile(Folder() + "/second.assets"));
    EXPECT_EQ(ReadWholeFile(Folder() + "/first.assets.resS"), ReadWholeFile(Folder() + "/second.assets.resS"));
    const ToolRun dump = RunTool("dump " + Folder() + "/first.assets");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // The dump names its resource file beside the file dumped; the rebuilt file lies beside it too.
    const ToolRun again = Build("first-again", dump.out);
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(ReadWholeFile(Folder() + "/first-again.assets"), ReadWholeFile(Folder() + "/first.assets"));
}

TEST_F(DataToolSpriteCollectionTest, BadImagesAndSpritesAreRefusedNamingTheObjectAndTheImage)
{
    // The additional members go between the sizing and the sprites, so a text given for them has
    // to begin with a comma. Without one the collection has its default padding and largest side.
    const auto form = [](const std::string& sprites, const std::string& extra = "") {
        return Description(R"({"name": "Bad", "atlas": "a", "material": "m", "shader": "@shader", "sizing": "pixels")" +
                           extra + R"(, "sprites": )" + sprites + "}");
    };
    struct Case
    {
        const char* name;
        std::string description;
        const char* message;
    };
    // Three cases depend on numbers. The wide image is 20 pixels against a side of 16. The margins
    // image, 8 pixels wide, would fit, but with 5 of padding on each side it needs 18. The
    // anchor's x of 6 lies beyond the 5 pixels of the half image.
    const Case cases[] = {
        {"undecodable", form(R"([{"name": "b", "image": "images/broken.png"}])"),
         "objects[4]: \"spriteCollection\" sprites[0]: image \"images/broken.png\" is neither a PNG nor a JPEG the "
         "engine decodes"},
        {"larger than the largest side", form(R"([{"name": "w", "image": "images/wide.png"}])", R"(, "maxAtlasSize": 16)"),
         "objects[4]: \"spriteCollection\" sprites[0]: image \"images/wide.png\" is 20x4 pixels, larger than the largest "
         "atlas side 16"},
        {"no room with the padding", form(R"([{"name": "m", "image": "images/margins.png"}])",
                                          R"(, "maxAtlasSize": 16, "padding": 5)"),
         "objects[4]: \"spriteCollection\": the images do not fit in an atlas of 16 x 16 pixels"},
        {"duplicate name", form(R"([{"name": "x", "image": "images/half.png"}, {"name": "x", "image": "images/opaque.png"}])"),
         "objects[4]: \"spriteCollection\" sprites[1]: the name \"x\" is used twice (image \"images/opaque.png\")"},
        {"anchor outside", form(R"([{"name": "h", "image": "images/half.png", "anchor": [6, 1]}])"),
         "objects[4]: \"spriteCollection\" sprites[0]: image \"images/half.png\": the anchor (6, 1) lies outside the "
         "5x3 image"},
        {"missing image", form(R"([{"name": "n", "image": "images/none.png"}])"),
         "objects[4]: \"spriteCollection\" sprites[0]: image \"images/none.png\" is not a file inside the "
         "description's folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolRun run = Build("bad", c.description);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Checked for each case: a refused build must not leave a partly written file. No test of
        // this suite builds "bad" with success.
        EXPECT_FALSE(std::filesystem::exists(Folder() + "/bad.assets"));
    }
}

} // namespace

namespace
{
// The collection of kForm beside an animation library whose clips name its sprites (opaque 0, margins 1, half 2).
std::string LibraryDescription(const std::string& clips)
{
    // The library stands before the collection it refers to, so its frames can be resolved only
    // once the whole description is known. It is the sixth object, which is why the refusals speak
    // of objects[5].
    std::string description = R"({"objects": [
          {"id": "shader", "class": "Shader", "fields": {"m_Name": "Sprites/Default", "m_Script": {"textFile": "sprite.shader"}}},
          {"id": "script", "class": "MonoScript", "fields": {"m_Name": "sp2dSpriteCollectionData",
             "m_ClassName": "sp2dSpriteCollectionData", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
          {"id": "libraryScript", "class": "MonoScript", "fields": {"m_Name": "sp2dSpriteAnimation",
             "m_ClassName": "sp2dSpriteAnimation", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
          {"id": "holder", "class": "GameObject", "fields": {"m_Name": "Things", "m_Component": [{"component": "@place"}, {"component": "@things"}, {"component": "@library"}]}},
          {"id": "place", "class": "Transform", "fields": {"m_GameObject": "@holder"}},
          {"id": "library", "class": "MonoBehaviour", "spriteAnimation": {"clips": )";
    return description + clips +
           R"(}, "fields": {"m_GameObject": "@holder", "m_Enabled": true, "m_Script": "@libraryScript"}},
          {"id": "things", "class": "MonoBehaviour", "spriteCollection": {"name": "Things", "atlas": "thingsAtlas",
             "material": "thingsMaterial", "shader": "@shader", "sizing": "pixels",
             "sprites": [{"name": "opaque", "image": "images/opaque.png"}, {"name": "margins", "image": "images/margins.png"},
                         {"name": "half", "image": "images/half.png"}]},
           "fields": {"m_GameObject": "@holder", "m_Enabled": true, "m_Script": "@script"}}]})";
}

// The frames name the sprites out of order, so that their indices differ from the frame numbers.
// The first clip leaves out its loop start and most frames have no event, which brings the
// defaults into the test.
constexpr const char* kClips = R"([
  {"name": "walk", "fps": 12.5, "mode": "Repeat",
   "frames": [{"collection": "things", "sprite": "half"},
              {"collection": "things", "sprite": "opaque", "event": {"text": "step", "integer": 3, "number": 0.25}},
              {"collection": "things", "sprite": "margins"}]},
  {"name": "tail", "fps": 4, "mode": "RepeatTail", "loopFromFrame": 1,
   "frames": [{"collection": "things", "sprite": "margins"}, {"collection": "things", "sprite": "half"}]}])";
} // namespace

// The description names sprites and play modes by text; the asset file holds indices and numbers.
// This checks that translation for two clips, then that the dump builds back.
TEST_F(DataToolSpriteCollectionTest, AnAnimationLibraryResolvesItsFramesSpritesAndCarriesTheirEvents)
{
    const ToolRun build = Build("library", LibraryDescription(kClips));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("library");
    const JSONValue* objects = document.Find("objects");
    ASSERT_NE(objects, nullptr);
    const JSONValue* clipList = nullptr;
    // Searching for the clip list finds the library whichever of the two script components comes
    // first in the dump.
    for (size_t i = 0; i < objects->Size() && clipList == nullptr; ++i)
        if (const JSONValue* fields = (*objects)[i].Find("fields"); fields != nullptr && fields->IsObject())
            clipList = fields->Find("clipList");
    ASSERT_NE(clipList, nullptr);
    ASSERT_EQ(clipList->Size(), 2u);

    struct Frame { int64_t sprite; bool event; const char* text; int64_t integer; float number; };
    struct Clip { const char* name; float fps; int64_t mode, loopFrom; std::vector<Frame> frames; };
    // Half, opaque and margins become 2, 0 and 1, and the modes Repeat and RepeatTail become 0 and
    // 1. A frame without an event still has the event's members, with an empty text and zeros.
    const std::vector<Clip> expected = {
        {"walk", 12.5f, 0, 0, {{2, false, "", 0, 0}, {0, true, "step", 3, 0.25f}, {1, false, "", 0, 0}}},
        {"tail", 4, 1, 1, {{1, false, "", 0, 0}, {2, false, "", 0, 0}}},
    };
    // Takes the first frame's reference and holds each later one against it, in both clips, so the
    // test needs no knowledge of the collection's path ID.
    std::string collectionReference;
    for (size_t c = 0; c < expected.size(); ++c)
    {
        SCOPED_TRACE(expected[c].name);
        const JSONValue& clip = (*clipList)[c];
        EXPECT_EQ(clip.Find("clipName")->GetText(), expected[c].name);
        EXPECT_FLOAT_EQ(F(clip, "framesPerSecond"), expected[c].fps);
        EXPECT_EQ(I(clip, "playMode"), expected[c].mode);
        EXPECT_EQ(I(clip, "loopFromFrame"), expected[c].loopFrom);
        const JSONValue& frames = *clip.Find("frameList");
        ASSERT_EQ(frames.Size(), expected[c].frames.size());
        for (size_t f = 0; f < frames.Size(); ++f)
        {
            const Frame& want = expected[c].frames[f];
            EXPECT_EQ(I(frames[f], "frameSpriteIndex"), want.sprite);
            EXPECT_EQ(frames[f].Find("raisesEvent")->GetBool(), want.event);
            EXPECT_EQ(frames[f].Find("eventText")->GetText(), want.text);
            EXPECT_EQ(I(frames[f], "eventInteger"), want.integer);
            EXPECT_FLOAT_EQ(F(frames[f], "eventNumber"), want.number);
            // Every frame refers to the one collection, as a reference the dump writes alike.
            const std::string reference = WriteJSON(*frames[f].Find("frameCollection"));
            if (collectionReference.empty())
                collectionReference = reference;
            EXPECT_EQ(reference, collectionReference);
        }
    }
    // Equal references could still all be null, so the shared value is checked as well.
    EXPECT_EQ(collectionReference.find("null"), std::string::npos) << collectionReference;

    const ToolRun dump = RunTool("dump " + Folder() + "/library.assets");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    const ToolRun again = Build("library-again", dump.out);
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    // The rebuilt file must have the same bytes although it was made from the dump, not from the
    // description the first build used.
    EXPECT_EQ(ReadWholeFile(Folder() + "/library-again.assets"), ReadWholeFile(Folder() + "/library.assets"));
}

// An error in a long library has to be easy to find, so each message must give the clip's index
// and name and, where a frame is at fault, the frame's index.
TEST_F(DataToolSpriteCollectionTest, AnAnimationLibraryRefusesUnknownSpritesModesAndCollections)
{
    struct Case { std::string clips; std::string error; };
    // The faulty frame or clip comes second in two of the cases, after a good one, so the index in
    // the message has to be counted and cannot be a constant 0.
    const std::vector<Case> cases = {
        {R"([{"name": "walk", "frames": [{"collection": "things", "sprite": "half"}, {"collection": "things", "sprite": "ghost"}]}])",
         R"(objects[5]: "spriteAnimation" clips[0] "walk" frames[1]: the collection "things" has no sprite "ghost")"},
        {R"([{"name": "a", "frames": []}, {"name": "hop", "mode": "Bounce", "frames": []}])",
         R"(objects[5]: "spriteAnimation" clips[1] "hop": the play mode "Bounce" is unknown)"},
        {R"([{"name": "run", "frames": [{"collection": "nowhere", "sprite": "half"}]}])",
         R"(objects[5]: "spriteAnimation" clips[0] "run" frames[0]: there is no sprite collection "nowhere")"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].error);
        // Each case gets a name of its own, which keeps its description in the folder for a look
        // after a failure.
        const ToolRun build = Build("bad-library-" + std::to_string(i), LibraryDescription(cases[i].clips));
        EXPECT_NE(build.exitStatus, 0);
        EXPECT_NE(build.err.find(cases[i].error), std::string::npos) << build.err;
    }
}

// Builds the example printed on the documentation page, so the page and the tool cannot drift
// apart unnoticed.
TEST_F(DataToolSpriteCollectionTest, TheDocumentedAnimationLibraryBuilds)
{
    const std::string page = ReadWholeFile(std::string(TAVIX_SOURCE_DIR) + "/docs/data-format.md");
    // Each step must succeed before the next one uses its position, so the test stops at the first
    // part that is missing.
    const size_t marker = page.find("<!-- worked sprite animation -->");
    ASSERT_NE(marker, std::string::npos);
    const size_t start = page.find("```json\n", marker);
    ASSERT_NE(start, std::string::npos);
    // The eight characters passed over are the opening fence with its language name and line
    // break; the same count is used to cut the block out below.
    const size_t end = page.find("```", start + 8);
    ASSERT_NE(end, std::string::npos);
    const ToolRun build = Build("documented-library", page.substr(start + 8, end - start - 8));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("documented-library");
    const JSONValue* objects = document.Find("objects");
    ASSERT_NE(objects, nullptr);
    const JSONValue* clipList = nullptr;
    for (size_t i = 0; i < objects->Size() && clipList == nullptr; ++i)
        if (const JSONValue* fields = (*objects)[i].Find("fields"); fields != nullptr && fields->IsObject())
            clipList = fields->Find("clipList");
    ASSERT_NE(clipList, nullptr);
    ASSERT_EQ(clipList->Size(), 2u);
    // "step" is the collection's second sprite, and the one frame of "land".
    const JSONValue& walk = *(*clipList)[0].Find("frameList");
    // The walk has two frames, and its second shows the collection's second sprite, index 1, with
    // the event text of the step.
    ASSERT_EQ(walk.Size(), 2u);
    EXPECT_EQ(I(walk[1], "frameSpriteIndex"), 1);
    EXPECT_EQ(walk[1].Find("eventText")->GetText(), "foot");
    const JSONValue& land = *(*clipList)[1].Find("frameList");
    ASSERT_EQ(land.Size(), 1u);
    EXPECT_EQ(I(land[0], "frameSpriteIndex"), 1);
    // The play mode is stored as a number; the clip "land" must have 2, unlike the 0 and 1 of the
    // two repeating modes tested above.
    EXPECT_EQ(I((*clipList)[1], "playMode"), 2);
}

namespace
{
// A collection alone in a file of its own, at a path ID of its own choosing (opaque 0, margins 1, half 2).
std::string SharedCollectionDescription(int64_t pathID)
{
    // The collection is given a fixed path ID because another file has to name it by number. The
    // ID is set apart from the object's place in the list, so a place mistaken for an ID would not
    // find it.
    return R"({"objects": [
          {"id": "shader", "class": "Shader", "fields": {"m_Name": "Sprites/Default", "m_Script": {"textFile": "sprite.shader"}}},
          {"id": "script", "class": "MonoScript", "fields": {"m_Name": "sp2dSpriteCollectionData",
             "m_ClassName": "sp2dSpriteCollectionData", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
          {"id": "holder", "class": "GameObject", "fields": {"m_Name": "Shared", "m_Component": [{"component": "@place"}, {"component": "@things"}]}},
          {"id": "place", "class": "Transform", "fields": {"m_GameObject": "@holder"}},
          {"id": "things", "pathID": )" +
           std::to_string(pathID) + R"(, "class": "MonoBehaviour", "spriteCollection": {"name": "Things", "atlas": "sharedAtlas",
             "material": "sharedMaterial", "shader": "@shader", "sizing": "pixels",
             "sprites": [{"name": "opaque", "image": "images/opaque.png"}, {"name": "margins", "image": "images/margins.png"},
                         {"name": "half", "image": "images/half.png"}]},
           "fields": {"m_GameObject": "@holder", "m_Enabled": true, "m_Script": "@script"}}]})";
}

// A library of one clip whose frames are given as they are, in a file whose second external is the shared
// collection's file beside it; with the script manager of its own that a game's mainData carries, when asked.
std::string CrossFileLibraryDescription(const std::string& frames, bool withManager = false)
{
    // Externals count from 1, so the missing file is external 1 and the shared one external 2. The
    // missing file also shows that an external no frame refers to does not stop a build. Without
    // the manager the library is objects[3]; with it, each object moves up by one.
    return std::string(R"({"externals": [{"path": "no such file.assets"}, {"path": "shared.assets"}], "objects": [)") +
           (withManager ? R"({"class": "MonoManager", "fields": {"m_AssemblyNames": ["TavixEngine.dll", "Assembly-CSharp.dll"]}},)"
                        : "") +
           R"(
          {"id": "libraryScript", "class": "MonoScript", "fields": {"m_Name": "sp2dSpriteAnimation",
             "m_ClassName": "sp2dSpriteAnimation", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
          {"id": "holder", "class": "GameObject", "fields": {"m_Name": "Library", "m_Component": [{"component": "@place"}, {"component": "@library"}]}},
          {"id": "place", "class": "Transform", "fields": {"m_GameObject": "@holder"}},
          {"id": "library", "class": "MonoBehaviour", "spriteAnimation": {"clips": [
             {"name": "far", "fps": 6, "mode": "PlayOnce", "frames": )" +
           frames + R"(}]}, "fields": {"m_GameObject": "@holder", "m_Enabled": true, "m_Script": "@libraryScript"}}]})";
}
} // namespace

// A library may use a collection that lies in another asset file. The sprite names then have to be
// looked up in that built file, whose description the library's build is not given.
TEST_F(DataToolSpriteCollectionTest, AnAnimationLibraryResolvesTheSpritesOfACollectionInAnotherFile)
{
    // The frames below repeat this number inside their JSON text, so the two have to be changed
    // together.
    constexpr int64_t kShared = 37;
    // The shared file has to be built first: the next build opens it beside its own output to turn
    // the sprite names into indices.
    const ToolRun shared = Build("shared", SharedCollectionDescription(kShared));
    ASSERT_EQ(shared.exitStatus, 0) << shared.err;
    const ToolRun build = Build("crossfile", CrossFileLibraryDescription(R"([
        {"collection": {"file": 2, "pathID": 37}, "sprite": "margins"},
        {"collection": {"file": 2, "pathID": 37}, "sprite": "half", "event": {"text": "far", "integer": -2, "number": 1.5}},
        {"collection": {"file": 2, "pathID": 37}, "sprite": "opaque"}])"));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("crossfile");
    // The collection is in the other file, so the library is the one script component here and can
    // be found by class.
    const JSONValue* library = ObjectOfClass(document, "MonoBehaviour");
    ASSERT_NE(library, nullptr);
    const JSONValue* clipList = library->Find("fields")->Find("clipList");
    ASSERT_NE(clipList, nullptr);
    ASSERT_EQ(clipList->Size(), 1u);
    const JSONValue& frames = *(*clipList)[0].Find("frameList");
    ASSERT_EQ(frames.Size(), 3u);
    // margins, half, opaque: the shared collection's records 1, 2 and 0; each frame refers to external 2, path ID 37.
    const int64_t wanted[] = {1, 2, 0};
    for (size_t f = 0; f < frames.Size(); ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(I(frames[f], "frameSpriteIndex"), wanted[f]);
        const JSONValue& reference = *frames[f].Find("frameCollection");
        // The reference is kept as a file and a path ID, as the frame gave it; the collection is
        // not copied into this file.
        EXPECT_EQ(I(reference, "file"), 2);
        EXPECT_EQ(I(reference, "pathID"), kShared);
        // Just the second frame has an event, so the flag must be false for its neighbours.
        EXPECT_EQ(frames[f].Find("raisesEvent")->GetBool(), f == 1);
    }
    EXPECT_EQ(frames[1].Find("eventText")->GetText(), "far");
    // A negative number is used to show that the event's integer keeps its sign.
    EXPECT_EQ(I(frames[1], "eventInteger"), -2);
    EXPECT_FLOAT_EQ(F(frames[1], "eventNumber"), 1.5f);

    const ToolRun dump = RunTool("dump " + Folder() + "/crossfile.assets");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    const ToolRun again = Build("crossfile-again", dump.out);
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    // The dump holds the reference across files as well, so building it again must give the same
    // bytes.
    EXPECT_EQ(ReadWholeFile(Folder() + "/crossfile-again.assets"), ReadWholeFile(Folder() + "/crossfile.assets"));

    // A description with its own script manager: the shared file is read before that manager is made, and the
    // library's script class is still found by the description's list.
    const ToolRun managed = Build("crossfile-managed", CrossFileLibraryDescription(R"([
        {"collection": {"file": 2, "pathID": 37}, "sprite": "half"}])", true));
    ASSERT_EQ(managed.exitStatus, 0) << managed.err;
    const JSONValue managedDocument = Dump("crossfile-managed");
    const JSONValue* managedLibrary = ObjectOfClass(managedDocument, "MonoBehaviour");
    ASSERT_NE(managedLibrary, nullptr);
    // The sprite "half" is the shared collection's third record, so index 2 shows that the names
    // were still resolved with the manager present.
    EXPECT_EQ(I((*(*managedLibrary->Find("fields")->Find("clipList"))[0].Find("frameList"))[0], "frameSpriteIndex"), 2);
}

TEST_F(DataToolSpriteCollectionTest, AnAnimationLibraryRefusesWhatAnotherFileLacks)
{
    // Builds the shared file itself, so the test does not depend on another one having run before
    // it.
    ASSERT_EQ(Build("shared", SharedCollectionDescription(37)).exitStatus, 0);
    // The common start of the messages: the library is objects[3], its one clip is "far", and the
    // faulty frame is the second.
    const std::string at = R"(objects[3]: "spriteAnimation" clips[0] "far" frames[1]: )";
    const std::string shape = R"(a frame's "collection" is the id of a collection of the description or {"file": N, )"
                              R"("pathID": P} naming an object of its external N (from 1))";
    struct Case { const char* second; std::string error; };
    // The cases go from near to far: a sprite missing from a good collection, a path ID with no
    // object, an object of another kind, a file that is not there. The last two give file numbers
    // outside the two externals, 3 being past the end and 0 the file itself, and both get the
    // message about the form.
    const std::vector<Case> cases = {
        {R"({"collection": {"file": 2, "pathID": 37}, "sprite": "ghost"})",
         at + R"(the collection "shared.assets" path ID 37 has no sprite "ghost")"},
        {R"({"collection": {"file": 2, "pathID": 38}, "sprite": "half"})",
         at + R"(the collection "shared.assets" path ID 38 cannot be read: "shared.assets" holds no object of path ID 38)"},
        // Path ID 4 is the shared file's transform: an object, but no collection.
        {R"({"collection": {"file": 2, "pathID": 4}, "sprite": "half"})",
         at + R"("shared.assets" path ID 4 is no sprite collection)"},
        {R"({"collection": {"file": 1, "pathID": 37}, "sprite": "half"})",
         at + R"(the collection "no such file.assets" path ID 37 cannot be read: "no such file.assets" is no readable )"
              R"(asset file beside the output)"},
        {R"({"collection": {"file": 3, "pathID": 37}, "sprite": "half"})", at + shape},
        {R"({"collection": {"file": 0, "pathID": 37}, "sprite": "half"})", at + shape},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].error);
        // The first frame is a good one from the shared file, so each case shows that one bad
        // frame is enough to refuse the library, and that the message counts to it.
        const std::string frames = std::string(R"([{"collection": {"file": 2, "pathID": 37}, "sprite": "opaque"}, )") +
                                   cases[i].second + "]";
        const ToolRun build = Build("bad-crossfile-" + std::to_string(i), CrossFileLibraryDescription(frames));
        EXPECT_EQ(build.exitStatus, 1);
        EXPECT_NE(build.err.find(cases[i].error), std::string::npos) << build.err;
        // The name carries the case's number, so a file written by one case cannot be taken for
        // another's.
        EXPECT_FALSE(std::filesystem::exists(Folder() + "/bad-crossfile-" + std::to_string(i) + ".assets"));
    }
}
