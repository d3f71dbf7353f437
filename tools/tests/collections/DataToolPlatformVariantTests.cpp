// Tests of tavix-data's platform-variant form: a stub collection and a stub font built once per asset platform of the
// toolkit settings, each variant reached from the stub's key through the settings' index and its holder, the way the
// run time loads it, and laid out in the base size's units whatever the platform's scale.
#include "tools/tests/collections/ToolkitFormTest.h"

#include "core/ImagePNG.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
// Pixel (x, y) from the image's top-left of the small base image: every pixel differs, so a turned or mirrored copy
// shows; the large image is another colour, twice the size.
uint8_t SmallRed(int32_t x, int32_t y)
{
    // The largest result is 147 at (2, 1), so the cast to a byte never wraps, and no value repeats
    // within the 3 x 2 image: the top row gives 100, 120, 140 and the bottom row 107, 127, 147.
    return uint8_t(100 + 20 * x + 7 * y);
}

// The tests share no state in memory, just one folder of input files. Each test composes a JSON
// description from the string helpers, hands it to Build, dumps the resulting asset file and walks
// the dump with ByName, ByPathID, StubFields and Variants. Those lookups return pointers and
// references into the dumped document, so the document has to outlive whatever they return.
class DataToolPlatformVariantTest : public testing::Test
{
protected:
    // The test framework calls this once, before the first test of the suite. The files made here
    // are inputs the descriptions name by relative path; the tests write their own descriptions
    // and outputs beside them.
    static void SetUpTestSuite()
    {
        PrepareToolkitDataFolder(Folder());
        // The images folder has to exist before WritePNG writes into it. An existing folder from
        // an earlier run is no error for this call.
        std::filesystem::create_directories(Folder() + "/images");
        // The copies keep their names because Description refers to them as text files.
        // Overwriting is asked for since the copy would otherwise throw when an earlier run left
        // the file in the folder.
        for (const char* shader : {"Sprites-Default", "Sprites2D-Font"})
            std::filesystem::copy_file(std::string(TAVIX_SOURCE_DIR) + "/builtin/shaders/" + shader + ".shader",
                                       Folder() + "/" + shader + ".shader",
                                       std::filesystem::copy_options::overwrite_existing);
        // This one font file serves twice: the tool draws the toolkit font from it, and the font
        // test opens the same copy with FreeType to get the glyph sizes to compare with.
        std::filesystem::copy_file(std::string(TAVIX_DEJAVU_DIR) + "/DejaVuSans.ttf", Folder() + "/DejaVuSans.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        // The base image, 3 x 2. Its red carries the position and its green stays at 40, so red is
        // the channel to check where this image is expected.
        WritePNG("small.png", 3, 2, [](int32_t x, int32_t y) {
            return std::vector<uint8_t>{SmallRed(x, y), 40, 30, 255};
        });
        // Twice the base image in each direction, with the position in green instead: 150 at (0,
        // 0) up to 203 at (5, 3). Its red is a constant 20, below the 100 that SmallRed starts
        // from, so neither image can pass for the other.
        WritePNG("large.png", 6, 4, [](int32_t x, int32_t y) {
            return std::vector<uint8_t>{20, uint8_t(150 + 10 * x + y), 60, 255};
        });
    }

    static std::string Folder() { return TempPath("platform_variants"); }

    // The JSON block after the marker on the data format page.
    static std::string Worked(const char* marker)
    {
        // The tests build the page's own example text, so an edit to the page that breaks an
        // example fails here.
        const std::string page = ReadWholeFile(std::string(TAVIX_SOURCE_DIR) + "/docs/data-format.md");
        const size_t at = page.find(std::string("<!-- ") + marker + " -->");
        // Searching from the marker's position finds the first JSON block that follows it, not an
        // earlier one on the page.
        const size_t start = page.find("```json\n", at);
        // Eight is the length of the opening fence with its language name and line break, so the
        // search for the closing fence begins at the block's first character.
        const size_t end = page.find("```", start + 8);
        // The checks are EXPECT and not ASSERT because ASSERT returns without a value, which a
        // function returning a string cannot do.
        EXPECT_NE(at, std::string::npos) << marker;
        EXPECT_NE(end, std::string::npos) << marker;
        // A failed lookup gives an empty text, so that substr is not called with a position past
        // the page's end, which would throw. The failure itself is already recorded above.
        return at == std::string::npos || end == std::string::npos ? std::string() : page.substr(start + 8, end - start - 8);
    }

    // The callable gives a pixel's four bytes, red, green, blue, alpha, for a position counted
    // from the top-left. The function returns void because the ASSERT at its end needs that.
    template <class Pixel>
    static void WritePNG(const char* file, int32_t width, int32_t height, Pixel pixel)
    {
        // Four bytes a pixel and no padding between rows, which is what the row stride of width *
        // 4 below tells the view.
        std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const std::vector<uint8_t> c = pixel(x, y);
                // Rows are stored bottom first while the callable counts from the top, so y is
                // turned over here. In the 3 x 2 image, pixel (2, 0) goes to row 1, at byte (1 * 3
                // + 2) * 4 = 20.
                std::copy(c.begin(), c.end(), &rows[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4]);
            }
        const PixelImageView view(width, height, width * 4, kTexFormatRGBA32, rows.data());
        ASSERT_TRUE(WriteImageAsPNGFile(view, Folder() + "/images/" + file));
    }

    // One MonoScript object whose object name and class name are the same text, which lets ByName
    // find it by class name. The text ends with a comma, so calls can be strung together as long
    // as another object follows.
    static std::string Script(const char* id, const char* name)
    {
        return std::string(R"({"id": ")") + id + R"(", "class": "MonoScript", "fields": {"m_Name": ")" + name +
               R"(", "m_ClassName": ")" + name + R"(", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},)";
    }
    // Three objects in a fixed order: the game object, its transform and the script component that
    // carries the variant form. The component is therefore two places after the stub's first
    // object, which the indices in the expected refusals count on. There is no comma at the end;
    // callers put one between two stubs.
    static std::string Stub(const char* id, const char* script, const std::string& member)
    {
        // The ids derive from the given one by a suffix: "blocks" gives "blocksGO", "blocksT" and,
        // for the component itself, "blocks".
        const std::string i(id);
        return R"({"id": ")" + i + R"(GO", "class": "GameObject", "fields": {"m_Name": ")" + i +
               R"(", "m_Component": [{"component": "@)" + i + R"(T"}, {"component": "@)" + i + R"("}]}},
                  {"id": ")" + i + R"(T", "class": "Transform", "fields": {"m_GameObject": "@)" + i + R"(GO"}},
                  {"id": ")" + i + R"(", "class": "MonoBehaviour", "platformVariants": )" + member +
               R"(, "fields": {"m_GameObject": "@)" + i + R"(GO", "m_Enabled": true, "m_Script": "@)" + script + R"("}})";
    }
    // Both arguments are JSON text put in as it is: an array of platform names, and an object that
    // gives a platform its own images by sprite name. With the sizing in pixels, a pixel of the
    // base image is one unit, so the 3 x 2 image must come out 3 by 2 units on each platform.
    static std::string CollectionMember(const std::string& platforms, const std::string& images)
    {
        return R"({"name": "Blocks", "settings": "settings", "holderScript": "holderScript", "platforms": )" +
               platforms + R"(, "images": )" + images + R"(,
                  "spriteCollection": {"atlas": "atlas", "material": "material", "shader": "@spriteShader",
                                       "sizing": "pixels", "padding": 1,
                                       "sprites": [{"name": "block", "image": "images/small.png", "anchor": 0}]}})";
    }
    // The size is the base platform's; a variant's sheet is drawn at this size times its scale, 28
    // for the 2x. The characters have to include a pair the face kerns, because the font test asks
    // for a list of kerning pairs that is not empty.
    static std::string FontMember(const std::string& platforms)
    {
        return R"({"name": "Sans", "settings": "settings", "holderScript": "holderScript", "platforms": )" + platforms +
               R"(, "toolkitFont": {"sheet": "sheet", "material": "fontMaterial", "shader": "@fontShader",
                                     "face": "DejaVuSans.ttf", "size": 14, "characters": "AVTo"}})";
    }
    // The order of the objects is part of what the tests check, since refusals name an object by
    // its index: two shaders take 0 and 1, four scripts 2 to 5, the settings 6. The first stub's
    // component is then objects[9] and a second stub's objects[12]. An object added before the
    // stubs shifts those numbers.
    static std::string Description(const std::string& stubs)
    {
        // The settings start with an empty resource index, so the entries found in a dump were put
        // there by the build. The platform "odd" has a scale that is not whole, for the cases that
        // must be refused.
        return R"({"objects": [
          {"id": "spriteShader", "class": "Shader", "fields": {"m_Name": "Sprites/Default", "m_Script": {"textFile": "Sprites-Default.shader"}}},
          {"id": "fontShader", "class": "Shader", "fields": {"m_Name": "Sprites2D-Font", "m_Script": {"textFile": "Sprites2D-Font.shader"}}},)" +
               Script("settingsScript", "sp2dToolkitSettings") + Script("holderScript", "sp2dResourceHolder") +
               Script("collectionScript", "sp2dSpriteCollectionData") + Script("fontScript", "sp2dFontData") +
               R"({"id": "settings", "class": "MonoBehaviour", "fields": {"m_Name": "sp2dToolkitSettings",
             "m_Script": "@settingsScript", "resourceIndex": [],
             "platforms": [{"name": "1x", "scale": 1}, {"name": "2x", "scale": 2}, {"name": "4x", "scale": 4},
                           {"name": "odd", "scale": 1.5}]}},)" +
               stubs + "]}";
    }
    // The description most tests build. The collection has three variants: the 2x brings its own
    // image, while the 4x has none and must be made from the base image. The font has two, so the
    // file holds five variants in all.
    static std::string BothStubs()
    {
        return Description(Stub("blocks", "collectionScript",
                                CollectionMember(R"(["1x", "2x", "4x"])", R"({"2x": {"block": "images/large.png"}})")) +
                           "," + Stub("sans", "fontScript", FontMember(R"(["1x", "2x"])")));
    }

    // Writes the description and runs the tool on it; the base name serves both files, so a test
    // can refer to an earlier build's description as well as its output. The caller judges the
    // result, as some tests expect a refusal.
    static ToolRun Build(const std::string& name, const std::string& description)
    {
        // An output left by an earlier build would hide a build that writes nothing, and would
        // break the checks that a refused build leaves no file. Removing a file that is not there
        // is no error.
        std::filesystem::remove(Folder() + "/" + name + ".assets");
        WriteWholeFile(Folder() + "/" + name + ".json", description);
        return RunTool("build " + Folder() + "/" + name + ".json " + Folder() + "/" + name + ".assets");
    }

    // Returns null when no object has the path ID. The callers that follow a reference straight
    // away rely on its target being in the same document.
    static const JSONValue* ByPathID(const JSONValue& document, int64_t pathID)
    {
        const JSONValue& objects = *document.Find("objects");
        for (size_t i = 0; i < objects.Size(); ++i)
            if (IntegerMember(objects[i], "pathID") == pathID)
                return &objects[i];
        return nullptr;
    }
    // Returns the first object with both the class and the name, or null. The class is part of the
    // search because the settings' script and the settings object carry the same name.
    static const JSONValue* ByName(const JSONValue& document, const std::string& className, const std::string& name)
    {
        const JSONValue& objects = *document.Find("objects");
        for (size_t i = 0; i < objects.Size(); ++i)
        {
            // An object may lack fields, a name, or a name that is text; such objects are passed
            // over instead of ending the search.
            const JSONValue* n = objects[i].Find("fields") != nullptr ? objects[i].Find("fields")->Find("m_Name") : nullptr;
            if (objects[i].Find("class")->GetText() == className && n != nullptr && n->IsString() && n->GetText() == name)
                return &objects[i];
        }
        return nullptr;
    }
    // Keeps the array's order, which the tests rely on to pair the platform names and keys by
    // position.
    static std::vector<std::string> Texts(const JSONValue& array)
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < array.Size(); ++i)
            texts.push_back(array[i].GetText());
        return texts;
    }

    // The variants a stub names, in its order, reached as the run time reaches them: the key's index entry, the
    // holder of the entry's resource name, the holder's object.
    static std::vector<const JSONValue*> Variants(const JSONValue& document, const JSONValue& stubFields)
    {
        // The index lives on the one settings object, not on the stub; the stub holds just the
        // keys into it.
        const JSONValue& index = *ByName(document, "MonoBehaviour", "sp2dToolkitSettings")->Find("fields")->Find(
            "resourceIndex");
        std::vector<const JSONValue*> variants;
        // The result follows the order of the stub's keys, so variants[1] belongs to the second
        // platform the stub names.
        for (const std::string& key : Texts(*stubFields.Find("platformAssetKeys")))
        {
            // Puts the key into the message of a check that fails inside this pass of the loop.
            SCOPED_TRACE(key);
            const JSONValue* entry = nullptr;
            for (size_t i = 0; i < index.Size() && entry == nullptr; ++i)
                if (index[i].Find("assetKey")->GetText() == key)
                    entry = &index[i];
            EXPECT_NE(entry, nullptr);
            // After a broken link the result is empty, so the caller's check of the count stops
            // the test before it uses a missing variant.
            if (entry == nullptr)
                return {};
            // The tool uses the key itself as the resource name, and the holder is found below by
            // that same text.
            EXPECT_EQ(entry->Find("resourceName")->GetText(), key);
            const JSONValue* holder = ByName(document, "MonoBehaviour", entry->Find("resourceName")->GetText());
            EXPECT_NE(holder, nullptr);
            if (holder == nullptr)
                return {};
            const JSONValue* held = holder->Find("fields")->Find("heldObject");
            // File 0 is the file the reference stands in, so the path ID can be looked up in this
            // same document.
            EXPECT_EQ(IntegerMember(*held, "file"), 0);
            // The pointer is stored before it is checked; a reference to an object that does not
            // exist is reported and leaves null in the list.
            variants.push_back(ByPathID(document, IntegerMember(*held, "pathID")));
            EXPECT_NE(variants.back(), nullptr);
        }
        return variants;
    }

    // Returns the fields, not the object, because that is what the tests read. The reference
    // points into the document on success.
    static const JSONValue& StubFields(const JSONValue& document, const char* script)
    {
        // The stub is the object whose hasPlatformVariants is set and whose script is the given class.
        const JSONValue& objects = *document.Find("objects");
        // The stub has no name field to search for, so its script reference tells a collection's
        // stub from a font's in a file that holds both.
        const int64_t scriptID = IntegerMember(*ByName(document, "MonoScript", script), "pathID");
        for (size_t i = 0; i < objects.Size(); ++i)
        {
            const JSONValue* fields = objects[i].Find("fields");
            const JSONValue* has = fields != nullptr ? fields->Find("hasPlatformVariants") : nullptr;
            // The flag is read first: a variant uses the same script as its stub, but has the flag
            // false and so is passed over.
            if (has != nullptr && has->GetBool() && IntegerMember(*fields->Find("m_Script"), "pathID") == scriptID)
                return *fields;
        }
        // Static, so that the reference returned after a failure stays valid once the function has
        // ended.
        static const JSONValue none;
        ADD_FAILURE() << "no stub of " << script;
        return none;
    }

    // The RGBA of pixel (x, y) from the top-left of a texture of the file.
    static std::vector<uint8_t> TexturePixel(const std::string& name, const JSONValue& document, int64_t pathID,
                                             int32_t x, int32_t y)
    {
        // The path ID must name a texture of four bytes a pixel, since the arithmetic below takes
        // that for granted.
        const JSONValue& fields = *ByPathID(document, pathID)->Find("fields");
        const int64_t width = IntegerMember(fields, "m_Width"), height = IntegerMember(fields, "m_Height");
        const JSONValue& data = *fields.Find("image data");
        // The pixels are not in the asset file itself; the texture names a resource file beside it
        // and the offset where its data begins.
        const std::string bytes = ReadWholeFile(Folder() + "/" + data.Find("file")->GetText());
        // The stored rows run bottom first, so the row counted from the top is turned over before
        // it is scaled to bytes and added to the texture's offset.
        const size_t at = size_t(IntegerMember(data, "offset")) + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        EXPECT_LE(at + 4, bytes.size()) << name;
        // A position past the file's end gives an empty result instead of a read out of bounds;
        // the caller checks for four bytes before it uses them.
        return at + 4 <= bytes.size() ? std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at) + 4)
                                      : std::vector<uint8_t>{};
    }
};

// Follows one build from the stub's keys through the index and the holders to the pixels of each
// atlas, so a break anywhere on that path shows up at its own check.
TEST_F(DataToolPlatformVariantTest, TheStubNamesOneVariantPerPlatformBehindAHolderAndAnIndexEntry)
{
    const ToolRun build = Build("both", BothStubs());
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = DumpAssetFile(Folder() + "/both.assets");
    const JSONValue& collection = StubFields(document, "sp2dSpriteCollectionData");
    // The platforms come out in the order the form lists them, and the keys are taken to follow
    // the same order in the checks below.
    EXPECT_EQ(Texts(*collection.Find("platformNames")), (std::vector<std::string>{"1x", "2x", "4x"}));
    const std::vector<std::string> keys = Texts(*collection.Find("platformAssetKeys"));
    const std::vector<std::string> fontKeys = Texts(*StubFields(document, "sp2dFontData").Find("platformAssetKeys"));
    // A set drops repeats, so a size of five proves that the three collection keys and two font
    // keys all differ, between the stubs as well as within each one.
    std::set<std::string> distinct(keys.begin(), keys.end());
    distinct.insert(fontKeys.begin(), fontKeys.end());
    EXPECT_EQ(distinct.size(), 5u);
    // The keys have the shape of a GUID in lower case: 32 hexadecimal digits in groups of 8, 4, 4,
    // 4 and 12.
    for (const std::string& key : distinct)
        EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << key;
    // The stub holds no sprites of its own.
    const JSONValue* records = collection.Find("spriteRecords");
    // A missing member, a null and an empty array all count as holding no sprites.
    EXPECT_TRUE(records == nullptr || records->IsNull() || records->Size() == 0);
    // The index lists the collection's variants, then the font's, each under its name and platform.
    const JSONValue& index = *ByName(document, "MonoBehaviour", "sp2dToolkitSettings")->Find("fields")->Find(
        "resourceIndex");
    std::vector<std::string> entries;
    for (size_t i = 0; i < index.Size(); ++i)
        entries.push_back(index[i].Find("entryName")->GetText() + " " + index[i].Find("assetKey")->GetText());
    // The comparison covers order and number at once: an additional entry, or one font entry ahead
    // of a collection entry, would fail it. The name before the key is the form's name, an at sign
    // and the platform.
    EXPECT_EQ(entries, (std::vector<std::string>{"Blocks@1x " + keys[0], "Blocks@2x " + keys[1],
                                                 "Blocks@4x " + keys[2], "Sans@1x " + fontKeys[0],
                                                 "Sans@2x " + fontKeys[1]}));
    const std::vector<const JSONValue*> variants = Variants(document, collection);
    ASSERT_EQ(variants.size(), 3u);
    const char* names[] = {"Blocks@1x", "Blocks@2x", "Blocks@4x"};
    const float scales[] = {1, 2, 4};
    // The same three checks of size hold for each variant while the atlas rectangle grows with the
    // scale: the unit size of a pixel and the pixel count cancel out, as in 12 pixels of 0.25
    // units for the 3 units of the 4x.
    for (size_t v = 0; v < 3; ++v)
    {
        SCOPED_TRACE(names[v]);
        const JSONValue& fields = *variants[v]->Find("fields");
        EXPECT_EQ(fields.Find("collectionName")->GetText(), names[v]);
        // A variant that carried the flag would itself look like a stub, to StubFields as well.
        EXPECT_FALSE(fields.Find("hasPlatformVariants")->GetBool());
        const JSONValue& record = (*fields.Find("spriteRecords"))[0];
        // The base units on every platform: the 3 x 2 image's box, a pixel a 1/scale unit.
        EXPECT_FLOAT_EQ(FloatMember(*record.Find("pixelWorldSize"), "x"), 1.0f / scales[v]);
        EXPECT_FLOAT_EQ(FloatMember(*record.Find("pixelWorldSize"), "y"), 1.0f / scales[v]);
        // The box is stored as its centre and then its size, so element 1 is the size.
        EXPECT_FLOAT_EQ(FloatMember((*record.Find("trimmedBox"))[1], "x"), 3.0f);
        EXPECT_FLOAT_EQ(FloatMember((*record.Find("trimmedBox"))[1], "y"), 2.0f);
        // Anchored at the lower-left: the quad runs from (0, 0) to (3, 2).
        const JSONValue& corners = *record.Find("vertexPositions");
        // Corner 3 is the top right one; with the anchor at the lower-left its position equals the
        // sprite's size.
        EXPECT_FLOAT_EQ(FloatMember(corners[3], "x"), 3.0f);
        EXPECT_FLOAT_EQ(FloatMember(corners[3], "y"), 2.0f);
        // The atlas: the 1x and 4x the small image (4x each pixel as a 4 x 4 block), the 2x its own large image.
        const JSONValue& region = *record.Find("sourceRegion");
        // The region's x and y count pixels from the atlas's top-left, the same origin
        // TexturePixel uses, so the two can be added.
        const int32_t rx = int32_t(FloatMember(region, "x")), ry = int32_t(FloatMember(region, "y"));
        // The region's z is its width in atlas pixels: 3, 6 and 12 for the three variants.
        EXPECT_FLOAT_EQ(FloatMember(region, "z"), 3.0f * scales[v]);
        const int64_t atlas = IntegerMember((*fields.Find("textures"))[0], "pathID");
        // Two opposite corners of the base image and one pixel between them, enough to show an
        // image that is turned, mirrored or shifted.
        for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {2, 1}, {1, 0}})
        {
            const int32_t s = int32_t(scales[v]);
            // Looks at the top right pixel of the block a base pixel covers. On the 4x, base pixel
            // (1, 0) is read at (7, 0) within the region, the far end of its block, where a
            // blended or shifted enlargement would show.
            const std::vector<uint8_t> pixel = TexturePixel(names[v], document, atlas, rx + x * s + s - 1, ry + y * s);
            ASSERT_EQ(pixel.size(), 4u);
            // The 2x comes from the large image, so its green is expected at the doubled position:
            // base pixel (2, 1) is read at (5, 2), which gives 150 + 50 + 2 = 202. The others come
            // from the small image and are known by their red.
            if (v == 1)
                EXPECT_EQ(pixel[1], uint8_t(150 + 10 * (x * 2 + 1) + y * 2));
            else
                EXPECT_EQ(pixel[0], SmallRed(x, y));
        }
    }
    // Each holder is the settings' resource holder class under its key.
    const int64_t holderScript = IntegerMember(*ByName(document, "MonoScript", "sp2dResourceHolder"), "pathID");
    for (const std::string& key : distinct)
        EXPECT_EQ(IntegerMember(*ByName(document, "MonoBehaviour", key)->Find("fields")->Find("m_Script"), "pathID"),
                  holderScript);
}

// Text must take the same room whatever the platform, so the layout values of both variants are
// compared with each other, and the size of the drawn glyph with what FreeType makes of the same
// face.
TEST_F(DataToolPlatformVariantTest, FontVariantsLayOutAsTheBaseSizeWithTheSheetDrawnAtThePlatformsScale)
{
    ASSERT_EQ(Build("fonts", BothStubs()).exitStatus, 0);
    const JSONValue document = DumpAssetFile(Folder() + "/fonts.assets");
    const std::vector<const JSONValue*> variants = Variants(document, StubFields(document, "sp2dFontData"));
    ASSERT_EQ(variants.size(), 2u);
    // The stub lists 1x before 2x, so the first variant is the low one.
    const JSONValue &low = *variants[0]->Find("fields"), &high = *variants[1]->Find("fields");
    // Comparing the written JSON compares the whole list in one step: the pairs, their amounts and
    // their order.
    EXPECT_EQ(WriteJSON(*low.Find("kerningPairs")), WriteJSON(*high.Find("kerningPairs")));
    // Two empty lists would also be equal, so this check gives the one before it its meaning.
    EXPECT_GT(low.Find("kerningPairs")->Size(), 0u);
    EXPECT_FLOAT_EQ(FloatMember(low, "lineHeight"), FloatMember(high, "lineHeight"));
    // The snap unit is one sheet pixel in layout units, 1 divided by the scale: 1 for the 1x and
    // 0.5 for the 2x.
    EXPECT_FLOAT_EQ(FloatMember(*low.Find("snapUnit"), "x"), 1.0f);
    EXPECT_FLOAT_EQ(FloatMember(*high.Find("snapUnit"), "y"), 0.5f);
    // The 2x sheet holds FreeType's bitmap of 'A' at 28 pixels, the 1x one at 14.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, (Folder() + "/DejaVuSans.ttf").c_str(), 0, &face), 0);
    const JSONValue* fields[] = {&low, &high};
    for (int32_t v = 0; v < 2; ++v)
    {
        // A width of 0 means the same as the height, so the face is set to 14 pixels and then to
        // 28.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(14 * (v + 1)));
        // The bitmap's width can be read once the glyph is rendered. Bitmaps embedded in the font
        // are left out, so both sizes come from the outline. The next load overwrites the face's
        // glyph slot, which is why the comparison happens inside the loop.
        FT_Load_Char(face, 'A', FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER);
        // The glyph array is indexed by character code, so 'A' is element 65.
        const JSONValue& glyph = (*fields[v]->Find("glyphs"))['A'];
        const JSONValue& material = *ByPathID(document, IntegerMember(*fields[v]->Find("material"), "pathID"));
        // The sheet is reached as the renderer would, through the font's material and the texture
        // in its first slot.
        const JSONValue& slot = (*material.Find("fields")->Find("m_SavedProperties")->Find("m_TexEnvs"))[0];
        const JSONValue& sheet =
            *ByPathID(document, IntegerMember(*slot.Find("second")->Find("m_Texture"), "pathID"))->Find("fields");
        const float width = FloatMember(*glyph.Find("uvCorner1"), "x") - FloatMember(*glyph.Find("uvCorner0"), "x");
        // The UV corners are fractions of the sheet, so their difference times the sheet's width
        // gives the glyph's width in pixels. Rounding takes up the small error such a fraction
        // carries.
        EXPECT_EQ(std::lround(width * float(IntegerMember(sheet, "m_Width"))), long(face->glyph->bitmap.width)) << v;
        // The advance is in layout units, so the 2x glyph moves the pen as far as the 1x one
        // although its bitmap is larger.
        EXPECT_FLOAT_EQ(FloatMember((*high.Find("glyphs"))['A'], "advance"), FloatMember(glyph, "advance"));
    }
    // The face goes first, because closing the library destroys the faces that still belong to it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(DataToolPlatformVariantTest, TheMainDataMapsEveryHolderToItsPathInTheResources)
{
    // The name matters here: the main description below refers to this build twice, as
    // resources.json for the list of holders and as resources.assets for its external file.
    ASSERT_EQ(Build("resources", BothStubs()).exitStatus, 0);
    // The container already has one entry before the build adds the holders, so the test also
    // shows that existing entries count on beside the new ones.
    const std::string main = R"({"externals": [{"path": "resources.assets"}], "objects": [
        {"class": "ResourceManager", "variantHolders": {"description": "resources.json", "file": 1},
         "fields": {"m_Container": [{"first": "sprites2d/sp2dtoolkitsettings", "second": {"file": 1, "pathID": 7}}]}}]})";
    const ToolRun build = Build("main", main);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue resources = DumpAssetFile(Folder() + "/resources.assets");
    const JSONValue mainData = DumpAssetFile(Folder() + "/main.assets");
    const JSONValue& container = *(*mainData.Find("objects"))[0].Find("fields")->Find("m_Container");
    // One entry from the description and five holders, three for the collection and two for the
    // font.
    ASSERT_EQ(container.Size(), 6u);
    std::vector<std::string> keys = Texts(*StubFields(resources, "sp2dSpriteCollectionData").Find("platformAssetKeys"));
    for (const std::string& key : Texts(*StubFields(resources, "sp2dFontData").Find("platformAssetKeys")))
        keys.push_back(key);
    // Collects the container by path so that the order of its entries does not matter to the
    // checks.
    std::map<std::string, const JSONValue*> paths;
    for (size_t i = 0; i < container.Size(); ++i)
        paths[container[i].Find("first")->GetText()] = container[i].Find("second");
    for (const std::string& key : keys)
    {
        // The path the run time asks for, the prefix and the key, as the resource map keeps it: lower case.
        SCOPED_TRACE(key);
        // Has to stop the test when the path is missing, because the lookup on the next line would
        // throw.
        ASSERT_EQ(paths.count("toolkitassets/" + key), 1u);
        const JSONValue& reference = *paths.at("toolkitassets/" + key);
        // The holders lie in the other file, so each reference points to external 1, with the path
        // ID the holder has over there.
        EXPECT_EQ(IntegerMember(reference, "file"), 1);
        EXPECT_EQ(IntegerMember(reference, "pathID"), IntegerMember(*ByName(resources, "MonoBehaviour", key), "pathID"));
    }
}

// An animation refers to a sprite by collection and index, so a library can point at a stub only
// if the index means the same sprite in each of its variants. The test checks both halves of that,
// and then a sprite that does not exist.
TEST_F(DataToolPlatformVariantTest, ALibrarysFramesNameTheStubAtItsVariantsSpriteIndices)
{
    // Two sprites, so a frame's index tells them apart; the library's frames store the stub, which loads the
    // platform's variant at run time.
    const std::string member =
        R"({"name": "Pair", "settings": "settings", "holderScript": "holderScript", "platforms": ["2x", "1x"],
            "spriteCollection": {"atlas": "atlas", "material": "material", "shader": "@spriteShader",
                                 "sizing": "pixels",
                                 "sprites": [{"name": "block", "image": "images/small.png"},
                                             {"name": "wide", "image": "images/large.png"}]}})";
    const std::string library = R"({"id": "libraryScript", "class": "MonoScript", "fields": {"m_Name": "sp2dSpriteAnimation",
             "m_ClassName": "sp2dSpriteAnimation", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
          {"id": "libraryGO", "class": "GameObject", "fields": {"m_Name": "Clips", "m_Component": [{"component": "@libraryT"}, {"component": "@library"}]}},
          {"id": "libraryT", "class": "Transform", "fields": {"m_GameObject": "@libraryGO"}},
          {"id": "library", "class": "MonoBehaviour", "spriteAnimation": {"clips": [
             {"name": "swap", "fps": 4, "mode": "Repeat", "frames": [{"collection": "pair", "sprite": "wide"},
                                                                   {"collection": "pair", "sprite": "block"},
                                                                   {"collection": "pair", "sprite": "wide"}]}]},
           "fields": {"m_GameObject": "@libraryGO", "m_Enabled": true, "m_Script": "@libraryScript"}})";
    // The frames name the collection by the stub's id, "pair"; no variant is mentioned in the
    // library.
    const ToolRun build = Build("stub-library", Description(Stub("pair", "collectionScript", member) + "," + library));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = DumpAssetFile(Folder() + "/stub-library.assets");
    const JSONValue& stub = StubFields(document, "sp2dSpriteCollectionData");
    int64_t stubPathID = 0;
    // The stub's object is found by address: looking up the same member of the same document gives
    // the same fields, so no second search by content is needed to learn its path ID.
    for (size_t i = 0; i < document.Find("objects")->Size(); ++i)
        if (const JSONValue& object = (*document.Find("objects"))[i]; object.Find("fields") == &stub)
            stubPathID = IntegerMember(object, "pathID");
    ASSERT_NE(stubPathID, 0);
    const JSONValue* clipList = nullptr;
    // The library is recognised by its clip list, because a search by class would also meet the
    // settings, the stub, its variants and their holders.
    for (size_t i = 0; i < document.Find("objects")->Size() && clipList == nullptr; ++i)
        if (const JSONValue* fields = (*document.Find("objects"))[i].Find("fields"); fields != nullptr)
            clipList = fields->Find("clipList");
    ASSERT_NE(clipList, nullptr);
    const JSONValue& frames = *(*clipList)[0].Find("frameList");
    ASSERT_EQ(frames.Size(), 3u);
    // The frames name wide, block, wide, and the form lists block first, hence 1, 0, 1. The order
    // differs from the form's so that a frame number mistaken for a sprite index fails.
    const int64_t expected[] = {1, 0, 1};
    for (size_t f = 0; f < 3; ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(IntegerMember(frames[f], "frameSpriteIndex"), expected[f]);
        EXPECT_EQ(IntegerMember(*frames[f].Find("frameCollection"), "pathID"), stubPathID);
    }
    // Both variants hold the form's sprites in its order, so the indices show the same sprite on either platform.
    for (const JSONValue* variant : Variants(document, stub))
    {
        const JSONValue& records = *variant->Find("fields")->Find("spriteRecords");
        ASSERT_EQ(records.Size(), 2u);
        EXPECT_EQ(records[0].Find("name")->GetText(), "block");
        EXPECT_EQ(records[1].Find("name")->GetText(), "wide");
    }
    // A sprite no variant has is refused, naming the stub.
    std::string missing = library;
    // Replaces seven characters, the quoted name without the brace that was part of the search.
    // The match is the library's second frame, so the message must say frames[1].
    missing.replace(missing.find("\"block\"}"), 7, "\"ghost\"");
    const ToolRun refused = Build("stub-library-ghost", Description(Stub("pair", "collectionScript", member) + "," + missing));
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_NE(refused.err.find("frames[1]: the collection \"pair\" has no sprite \"ghost\""), std::string::npos)
        << refused.err;
}

// The keys are stored in the asset file, so a key drawn anew for each build would make the two
// outputs differ. The pixel data is compared too, since it lies in a file of its own.
TEST_F(DataToolPlatformVariantTest, TwoBuildsGiveTheSameBytesAndTheDumpBuildsBack)
{
    ASSERT_EQ(Build("first", BothStubs()).exitStatus, 0);
    ASSERT_EQ(Build("second", BothStubs()).exitStatus, 0);
    EXPECT_EQ(ReadWholeFile(Folder() + "/first.assets"), ReadWholeFile(Folder() + "/second.assets"));
    EXPECT_EQ(ReadWholeFile(Folder() + "/first.assets.resS"), ReadWholeFile(Folder() + "/second.assets.resS"));
    const ToolRun dump = RunTool("dump " + Folder() + "/first.assets");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // A dump is itself a description, so it goes through Build like any other text. The rebuilt
    // file has to match the original byte for byte, variants, holders and index included.
    const ToolRun again = Build("again", dump.out);
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(ReadWholeFile(Folder() + "/again.assets"), ReadWholeFile(Folder() + "/first.assets"));
}

TEST_F(DataToolPlatformVariantTest, ThePagesWorkedFontAndVariantsBuild)
{
    // An empty text from Worked, after a marker that was not found, makes this build fail as well.
    const ToolRun font = Build("worked-font", Worked("worked toolkit font"));
    ASSERT_EQ(font.exitStatus, 0) << font.err;
    const JSONValue fontDocument = DumpAssetFile(Folder() + "/worked-font.assets");
    const JSONValue* sans = nullptr;
    // The font is recognised by its glyph array, as the page's example is free to name and order
    // its objects.
    for (size_t i = 0; i < fontDocument.Find("objects")->Size(); ++i)
        if (const JSONValue* fields = (*fontDocument.Find("objects"))[i].Find("fields"); fields->Find("glyphs") != nullptr)
            sans = fields;
    ASSERT_NE(sans, nullptr);
    // "Tavix 0123456789": the largest code is 'x', so an array of 121 entries.
    EXPECT_EQ(sans->Find("glyphs")->Size(), size_t('x') + 1);
    EXPECT_EQ(IntegerMember(*sans, "version"), 2);
    // The sheet's texture is named after the font, with " Sheet" added.
    EXPECT_NE(ByName(fontDocument, "Texture2D", "Sans Sheet"), nullptr);

    const ToolRun variants = Build("worked-variants", Worked("worked platform variants"));
    ASSERT_EQ(variants.exitStatus, 0) << variants.err;
    const JSONValue document = DumpAssetFile(Folder() + "/worked-variants.assets");
    const JSONValue& stub = StubFields(document, "sp2dFontData");
    EXPECT_EQ(Texts(*stub.Find("platformNames")), (std::vector<std::string>{"1x", "2x"}));
    const std::vector<const JSONValue*> found = Variants(document, stub);
    ASSERT_EQ(found.size(), 2u);
    // The second variant is the 2x, where a sheet pixel is half a unit.
    EXPECT_FLOAT_EQ(FloatMember(*found[1]->Find("fields")->Find("snapUnit"), "x"), 0.5f);
}

// Each refusal must name the object at fault by its index and say what is wrong with it, and must
// leave no output behind.
TEST_F(DataToolPlatformVariantTest, BadVariantFormsAreRefusedNamingTheObject)
{
    // The message is searched for within the tool's error output, so it may be the part of the
    // line that matters to the case.
    struct Case
    {
        const char* name;
        std::string stubs;
        const char* message;
    };
    const std::string large = R"({"2x": {"block": "images/large.png"}})";
    // A lone stub's component is objects[9], as Description lays the objects out. In the case with
    // two stubs the first takes the name and the second, objects[12], is the one refused.
    const Case cases[] = {
        {"unknown platform", Stub("blocks", "collectionScript", CollectionMember(R"(["1x", "8x"])", "{}")),
         "objects[9]: \"platformVariants\": \"8x\" is not a platform of the toolkit settings (1x, 2x, 4x, odd)"},
        {"a platform twice", Stub("blocks", "collectionScript", CollectionMember(R"(["1x", "1x"])", "{}")),
         "objects[9]: \"platformVariants\".platforms[1] must be a platform's name, each once"},
        {"no platforms", Stub("blocks", "collectionScript", CollectionMember("[]", "{}")),
         "objects[9]: \"platformVariants\" needs the stub's \"id\", a \"name\""},
        {"an image missing", Stub("blocks", "collectionScript", CollectionMember(R"(["1x", "2x"])", R"({"2x": {}})")),
         "objects[9]: \"platformVariants\".images.2x: no image for the sprite \"block\""},
        {"a broken scale without images", Stub("blocks", "collectionScript", CollectionMember(R"(["odd"])", "{}")),
         "objects[9]: \"platformVariants\".images: \"odd\" needs images of its own at scale 1.5"},
        {"a font at a broken scale", Stub("sans", "fontScript", FontMember(R"(["1x", "odd"])")),
         "objects[9]: \"platformVariants\": a font's variant needs a whole scale; \"odd\" has 1.5"},
        {"two stubs of one name",
         Stub("blocks", "collectionScript", CollectionMember(R"(["1x"])", large)) + "," +
             Stub("again", "collectionScript", CollectionMember(R"(["1x"])", large)),
         "objects[12]: \"platformVariants\": the name \"Blocks\" is another stub's"},
        {"no settings", Stub("blocks", "collectionScript",
                             R"({"name": "B", "settings": "none", "holderScript": "holderScript", "platforms": ["1x"],
                                 "spriteCollection": {}})"),
         "objects[9]: \"platformVariants\".settings: \"none\" is no object of the description with its \"platforms\""},
        {"both forms", Stub("blocks", "collectionScript",
                            R"({"name": "B", "settings": "settings", "holderScript": "holderScript", "platforms": ["1x"],
                                "spriteCollection": {}, "toolkitFont": {}})"),
         "objects[9]: \"platformVariants\" needs one \"spriteCollection\" or \"toolkitFont\" form"},
        // The variant's own form is checked as a collection's: its place is the variant's.
        {"a variant's image that is not there",
         Stub("blocks", "collectionScript", CollectionMember(R"(["1x", "2x"])", R"({"2x": {"block": "images/none.png"}})")),
         "\"spriteCollection\" sprites[0]: image \"images/none.png\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases can share one name because Build removes the earlier output before each run.
        const ToolRun run = Build("bad", Description(c.stubs));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(Folder() + "/bad.assets"));
    }
    // The resource map's holders: a description that is not there, and no external to find them in.
    for (const auto& [member, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"description": "none.json", "file": 1})",
              "objects[0]: \"variantHolders\".description \"none.json\" is not a file inside the description's folder"},
             {R"({"description": "both.json", "file": 0})",
              "objects[0]: \"variantHolders\" must be {\"description\": PATH, \"file\": N}"}})
    {
        SCOPED_TRACE(member);
        // These descriptions hold a single object, so the refusals name objects[0].
        const ToolRun holders = Build("bad", R"({"externals": [{"path": "resources.assets"}], "objects": [
            {"class": "ResourceManager", "variantHolders": )" + member + R"(, "fields": {"m_Container": []}}]})");
        EXPECT_EQ(holders.exitStatus, 1);
        EXPECT_NE(holders.err.find(message), std::string::npos) << holders.err;
    }
    // On an object that is no script component.
    const ToolRun run = Build("bad", Description(R"({"id": "x", "class": "GameObject", "platformVariants": {}, "fields": {}})"));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("objects[7]: \"platformVariants\" belongs on a MonoBehaviour"), std::string::npos) << run.err;
}

} // namespace
