// Tests of tavix-data's toolkit-font form: DejaVu Sans drawn through FreeType into a glyph sheet, every glyph's
// pixels, quad, advance and the kerning checked against FreeType itself at the same sizes and load flags.
#include "tools/tests/collections/ToolkitFormTest.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The form's documented load: hinted outlines, grey coverage, no embedded bitmaps.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

// Owns one FreeType library and the face opened from it, and serves as the reference the built
// font is compared with. The face has one current size and one glyph slot, so every call to Size
// or Render changes what later reads of metrics, bitmap or advance return.
struct Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit Face(const std::string& path)
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        // Index 0 opens the first face in the file. Failures here are non-fatal because gtest's
        // ASSERT macros cannot be used in a constructor.
        EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    }
    ~Face()
    {
        // The face goes first: FT_Done_FreeType also discards the faces still open in the library,
        // so releasing the face afterwards would touch freed memory.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // A width of 0 tells FreeType to use the height for both directions. The ASSERT leaves only
    // this method on failure, not the test that called it.
    void Size(int32_t pixels) { ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)), 0); }
    // Code 0 skips the character map and gives glyph 0, the face's missing glyph.
    // FT_Get_Char_Index also gives 0 for a character the face lacks, so both render alike.
    FT_UInt Index(char32_t code) const { return code == 0 ? 0 : FT_Get_Char_Index(face, code); }
    // Loads and draws one glyph at the current size. The returned slot belongs to the face and is
    // overwritten by the next load, so callers must read bitmap, pitch and offsets before asking
    // for another glyph.
    FT_GlyphSlot Render(char32_t code)
    {
        EXPECT_EQ(FT_Load_Glyph(face, Index(code), kLoadFlags), 0);
        // Normal mode gives one byte of grey coverage per pixel, which is what allows a direct
        // byte comparison with the sheet.
        EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
        return face->glyph;
    }
};

class DataToolToolkitFontTest : public testing::Test
{
protected:
    // Runs once for the whole suite, so all tests share this folder and tell their builds apart by
    // name. The inputs are copied in because a description may only name files inside its own
    // folder.
    static void SetUpTestSuite()
    {
        PrepareToolkitDataFolder(Folder());
        // Overwriting lets the suite run again over a folder left by an earlier run; without it
        // copy_file reports an error when the target exists.
        std::filesystem::copy_file(std::string(TAVIX_SOURCE_DIR) + "/builtin/shaders/Sprites2D-Font.shader",
                                   Folder() + "/font.shader", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(FacePath(), Folder() + "/DejaVuSans.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        WriteWholeFile(Folder() + "/chars.txt", "VAT\n");
        // The gradient test takes its character set from this file through "fontSource", which is
        // why it can look up the glyph of 'o' without listing it.
        WriteWholeFile(Folder() + "/Title.font.json", R"({"name": "Title", "characters": "oy"})");
        // Holds nothing but control characters, for the case where a character file exists and
        // still leaves nothing to draw.
        WriteWholeFile(Folder() + "/empty.txt", "\n\t\n");
        // The file exists, so the refusal it provokes has to come from FreeType failing to open it
        // and not from the file lookup.
        WriteWholeFile(Folder() + "/notafont.ttf", "this is text, not a face");
        // A 2 x 1 gradient picture: two gradients side by side.
        std::filesystem::copy_file(std::string(TAVIX_SOURCE_DIR) +
                                       "/tests/fixtures/toolkit_text_level/images/gradient.png",
                                   Folder() + "/gradient.png", std::filesystem::copy_options::overwrite_existing);
    }

    static std::string Folder() { return TempPath("toolkit_fonts"); }
    static std::string FacePath() { return std::string(TAVIX_DEJAVU_DIR) + "/DejaVuSans.ttf"; }

    // Wraps a toolkitFont form in the smallest set of objects the tests need. The font stands
    // fifth in the list, so refusals name it as objects[4]; adding or moving an object before it
    // changes the messages the refusal test expects.
    static std::string Description(const std::string& form)
    {
        return R"({"objects": [
          {"id": "shader", "class": "Shader", "fields": {"m_Name": "Sprites2D-Font", "m_Script": {"textFile": "font.shader"}}},
          {"id": "script", "class": "MonoScript", "fields": {"m_Name": "sp2dFontData",
             "m_ClassName": "sp2dFontData", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
          {"id": "holder", "class": "GameObject", "fields": {"m_Name": "Font", "m_Component": [{"component": "@place"}, {"component": "@font"}]}},
          {"id": "place", "class": "Transform", "fields": {"m_GameObject": "@holder"}},
          {"id": "font", "class": "MonoBehaviour", "toolkitFont": )" +
               form + R"(, "fields": {"m_GameObject": "@holder", "m_Enabled": true, "m_Script": "@script"}}]})";
    }
    // Appends members to the common form and closes the brace. A non-empty extra must begin with a
    // comma, as in ', "size": 20', since the text before it ends after the "face" member.
    static std::string Form(const std::string& extra)
    {
        return R"({"name": "Sans", "sheet": "sheet", "material": "material", "shader": "@shader",
                   "face": "DejaVuSans.ttf")" +
               extra + "}";
    }

    static ToolRun Build(const std::string& name, const std::string& description)
    {
        // Removes the output of an earlier build of the same name, so a file found afterwards was
        // written by this run. The refusal test depends on it, because its cases all build under
        // one name.
        std::filesystem::remove(Folder() + "/" + name + ".assets");
        WriteWholeFile(Folder() + "/" + name + ".json", description);
        return RunTool("build " + Folder() + "/" + name + ".json " + Folder() + "/" + name + ".assets");
    }

    static JSONValue Dump(const std::string& name) { return DumpAssetFile(Folder() + "/" + name + ".assets"); }

    // Returns the first object of the class with the given m_Name; an empty name accepts any
    // object of the class. The pointer leads into the document, which must outlive it, and is null
    // when nothing matches.
    static const JSONValue* Named(const JSONValue& document, const char* className, const std::string& name)
    {
        const JSONValue* objects = document.Find("objects");
        for (size_t i = 0; objects != nullptr && i < objects->Size(); ++i)
        {
            const JSONValue& o = (*objects)[i];
            const JSONValue* fields = o.Find("fields");
            const JSONValue* n = fields != nullptr ? fields->Find("m_Name") : nullptr;
            if (o.Find("class")->GetText() == className && (name.empty() || (n != nullptr && n->GetText() == name)))
                return &o;
        }
        return nullptr;
    }
    // Takes the first MonoBehaviour whatever its name, which is enough because Description holds
    // just one. The reference is valid only as long as the document.
    static const JSONValue& FontFields(const JSONValue& document)
    {
        return *Named(document, "MonoBehaviour", "")->Find("fields");
    }

    static float F(const JSONValue& value, const char* key) { return FloatMember(value, key); }
    static int64_t I(const JSONValue& value, const char* key) { return IntegerMember(value, key); }

    // The sheet's pixels: (x, y) from the top-left, four bytes each.
    struct Sheet
    {
        int32_t width = 0, height = 0;
        std::string bytes;
        // Rows are stored from the bottom up, so y is flipped. In a 64 x 64 sheet, byte 3 of pixel
        // (0, 0) is at (63 x 64 + 0) x 4 + 3 = 16131. The unsigned result lets coverage above 127
        // compare equal to FreeType's unsigned bytes.
        uint8_t At(int32_t x, int32_t y, int32_t byte) const
        {
            return uint8_t(bytes[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4 + size_t(byte)]);
        }
    };
    // Finds the texture by name and cuts its pixels out of the resource file it refers to. Without
    // such a texture it records a failure and returns an empty sheet of size 0 x 0.
    static Sheet ReadSheet(const JSONValue& document, const std::string& name)
    {
        Sheet sheet;
        const JSONValue* texture = Named(document, "Texture2D", name);
        EXPECT_NE(texture, nullptr) << name;
        if (texture == nullptr)
            return sheet;
        const JSONValue& fields = *texture->Find("fields");
        sheet.width = int32_t(I(fields, "m_Width"));
        sheet.height = int32_t(I(fields, "m_Height"));
        const JSONValue& data = *fields.Find("image data");
        // The texture object stores only a file name, an offset and a size; the pixels themselves
        // are in that file, looked up in the test folder.
        const std::string resource = ReadWholeFile(Folder() + "/" + data.Find("file")->GetText());
        sheet.bytes = resource.substr(size_t(I(data, "offset")), size_t(I(data, "size")));
        // Four bytes per pixel with no padding or further mip levels is the layout that At
        // computes its index from.
        EXPECT_EQ(sheet.bytes.size(), size_t(sheet.width) * size_t(sheet.height) * 4);
        return sheet;
    }

    // code -> glyph record, from the array or the dictionary.
    static std::map<int32_t, const JSONValue*> Glyphs(const JSONValue& fields)
    {
        // The map holds pointers into the given fields, not copies, so it may be a temporary while
        // the document stays alive.
        std::map<int32_t, const JSONValue*> glyphs;
        if (fields.Find("useDictionary")->GetBool())
        {
            const JSONValue& keys = *fields.Find("glyphKeys");
            const JSONValue& values = *fields.Find("glyphValues");
            EXPECT_EQ(keys.Size(), values.Size());
            // The size check above does not stop the function, so the loop is bounded by the
            // shorter of the two lists.
            for (size_t i = 0; i < keys.Size() && i < values.Size(); ++i)
            {
                int64_t key = 0;
                keys[i].GetInteger(key);
                glyphs[int32_t(key)] = &values[i];
            }
        }
        else
        {
            const JSONValue& array = *fields.Find("glyphs");
            // In the array form the position is the character code, so codes outside the set
            // appear here too, with whatever record the build gave them.
            for (size_t i = 0; i < array.Size(); ++i)
                glyphs[int32_t(i)] = &array[i];
        }
        return glyphs;
    }

    // Every glyph of the set against FreeType: the drawn size's bitmap in the sheet at the record's uvs (in the
    // given byte of each pixel), the quad from the bitmap's place over the scale, the base size's advance.
    static void ExpectGlyphsMatchFreeType(const JSONValue& document, const std::u32string& set, int32_t size,
                                          int32_t scale, bool packed)
    {
        const JSONValue& fields = FontFields(document);
        const Sheet sheet = ReadSheet(document, "Sans Sheet");
        Face face(FacePath());
        // The base size comes first: line height, baseline and advances must be read before the
        // face is switched to the drawn size, because changing the size changes the metrics.
        face.Size(size);
        // FreeType gives these metrics in 1/64 pixel, so a height of 1536 means 24 pixels.
        const float lineHeight = float(face.face->size->metrics.height) / 64.0f;
        // The descender is negative below the baseline; negated, it is the baseline's height above
        // the bottom of the line, which the quads' y values are measured from.
        const float baseline = -float(face.face->size->metrics.descender) / 64.0f;
        EXPECT_FLOAT_EQ(F(fields, "lineHeight"), lineHeight);
        std::map<char32_t, float> advances;
        for (char32_t c : set)
        {
            FT_Load_Glyph(face.face, face.Index(c), kLoadFlags);
            advances[c] = float(face.face->glyph->advance.x) / 64.0f;
        }
        // From here on the face has the drawn size, so the bitmaps match the sheet's pixels, while
        // quads are divided by the scale to return to base units.
        face.Size(size * scale);
        const std::map<int32_t, const JSONValue*> glyphs = Glyphs(fields);
        // Maps a glyph's channel to its byte in a sheet pixel: the first three run in reverse,
        // channel 0 in byte 2 and channel 2 in byte 0, and channel 3 is the last byte.
        constexpr int32_t kChannelByte[4] = {2, 1, 0, 3};
        for (char32_t c : set)
        {
            SCOPED_TRACE(int(c));
            // Checked first because at() throws for an absent code. A failure ends this helper
            // only; the calling test goes on.
            ASSERT_TRUE(glyphs.count(int32_t(c)));
            const JSONValue& g = *glyphs.at(int32_t(c));
            const FT_GlyphSlot slot = face.Render(c);
            const int32_t w = int32_t(slot->bitmap.width), h = int32_t(slot->bitmap.rows);
            EXPECT_FLOAT_EQ(F(g, "advance"), advances[c]);
            const float s = float(scale);
            const JSONValue &q0 = *g.Find("quadCorner0"), &q1 = *g.Find("quadCorner1");
            // A character such as the space has no pixels: its quad must have no width and start
            // at the baseline, and there is no place in the sheet to compare.
            if (w == 0 || h == 0)
            {
                EXPECT_FLOAT_EQ(F(q0, "x"), F(q1, "x"));
                EXPECT_FLOAT_EQ(F(q0, "y"), baseline);
                continue;
            }
            EXPECT_FLOAT_EQ(F(q0, "x"), float(slot->bitmap_left) / s);
            EXPECT_FLOAT_EQ(F(q1, "x"), float(slot->bitmap_left + w) / s);
            // With y pointing up, bitmap_top is the distance from baseline to top row. For
            // baseline 3, bitmap_top 18, 18 rows and scale 2, the quad runs from 3 + 9 = 12 down
            // to 3 + 0 = 3.
            EXPECT_FLOAT_EQ(F(q0, "y"), baseline + float(slot->bitmap_top) / s);
            EXPECT_FLOAT_EQ(F(q1, "y"), baseline + float(slot->bitmap_top - h) / s);
            // Texture coordinates are fractions of the sheet, so multiplying by its size gives
            // pixels, and rounding removes the float error. A u of 0.5 in a sheet 64 wide is
            // column 32.
            const int32_t x0 = int32_t(std::lround(F(*g.Find("uvCorner0"), "x") * float(sheet.width)));
            // v counts from the bottom while At counts rows from the top: v 0.75 in a sheet 64
            // high is row 16.
            const int32_t y0 = int32_t(std::lround((1 - F(*g.Find("uvCorner0"), "y")) * float(sheet.height)));
            EXPECT_EQ(std::lround(F(*g.Find("uvCorner1"), "x") * float(sheet.width)), x0 + w);
            EXPECT_EQ(std::lround((1 - F(*g.Find("uvCorner1"), "y")) * float(sheet.height)), y0 + h);
            const int64_t channel = I(g, "channel");
            EXPECT_TRUE(packed ? channel >= 0 && channel < 4 : channel == 0);
            // An unpacked glyph always has its coverage in byte 3, the alpha byte.
            const int32_t byte = packed ? kChannelByte[channel] : 3;
            // Counting the differences gives one failure per glyph instead of one per pixel.
            int32_t differing = 0;
            // FreeType's rows are pitch bytes apart, which need not equal the width, so the bitmap
            // is indexed by pitch and the sheet by its own width.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    differing += sheet.At(x0 + x, y0 + y, byte) != slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            EXPECT_EQ(differing, 0);
        }
    }
};

TEST_F(DataToolToolkitFontTest, EveryGlyphIsFreeTypesBitmapPlacedByItsMetrics)
{
    const ToolRun build = Build("plain", Description(Form(R"(, "size": 20, "characters": "AVTa y.")")));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("plain");
    // The order of this set does not matter, since each glyph is looked up by its code.
    ExpectGlyphsMatchFreeType(document, U"AVTay. ", 20, 1, false);
    const JSONValue& fields = FontFields(document);
    EXPECT_EQ(I(fields, "version"), 2);
    EXPECT_FALSE(fields.Find("useDictionary")->GetBool());
    EXPECT_FALSE(fields.Find("isPacked")->GetBool());
    EXPECT_FALSE(fields.Find("gradientTextures")->GetBool());
    EXPECT_FLOAT_EQ(F(*fields.Find("snapUnit"), "x"), 1.0f);
    EXPECT_FLOAT_EQ(F(*fields.Find("snapUnit"), "y"), 1.0f);
    // The array reaches the largest code ('y'); codes the set leaves out draw as entry 0, the face's missing glyph.
    EXPECT_EQ(fields.Find("glyphs")->Size(), size_t('y') + 1);
    // 'B' is not in the set and must repeat entry 0. Comparing the written JSON covers every
    // member of the record at once, and the check on 'A' shows that drawn glyphs do differ from
    // it.
    const std::map<int32_t, const JSONValue*> glyphs = Glyphs(fields);
    EXPECT_EQ(WriteJSON(*glyphs.at('B')), WriteJSON(*glyphs.at(0)));
    EXPECT_NE(WriteJSON(*glyphs.at('A')), WriteJSON(*glyphs.at(0)));
    Face face(FacePath());
    face.Size(20);
    const FT_GlyphSlot missing = face.Render(0);
    // The right edge is the left offset plus the bitmap's width; the scale is 1 here, so no
    // division is needed.
    EXPECT_FLOAT_EQ(F(*glyphs.at(0)->Find("quadCorner1"), "x"), float(missing->bitmap_left + int(missing->bitmap.width)));
    // The line feed is there, empty, so the layout breaks lines.
    EXPECT_FLOAT_EQ(F(*glyphs.at(10), "advance"), 0.0f);
    // The plain sheet is white with the coverage in alpha; the material draws it with the given shader.
    const Sheet sheet = ReadSheet(document, "Sans Sheet");
    // The corner pixel lies outside every glyph: its colour is still white and only its alpha is
    // 0.
    EXPECT_EQ(sheet.At(0, 0, 0), 255);
    EXPECT_EQ(sheet.At(0, 0, 3), 0);
    const JSONValue* material = Named(document, "Material", "Sans");
    ASSERT_NE(material, nullptr);
    const JSONValue& slot = (*material->Find("fields")->Find("m_SavedProperties")->Find("m_TexEnvs"))[0];
    EXPECT_EQ(slot.Find("first")->Find("name")->GetText(), "_MainTex");
    // Objects refer to each other by pathID, so these two checks follow the chain from the font to
    // its material and from the material to the sheet.
    EXPECT_EQ(I(*slot.Find("second")->Find("m_Texture"), "pathID"), I(*Named(document, "Texture2D", "Sans Sheet"), "pathID"));
    EXPECT_EQ(I(*fields.Find("material"), "pathID"), I(*material, "pathID"));
}

TEST_F(DataToolToolkitFontTest, KerningPairsAreTheFacesNonZeroPairsAmongTheSet)
{
    const std::u32string set = U"AVTaoy.";
    ASSERT_EQ(Build("kerned", Description(Form(R"(, "size": 24, "characters": "AVTaoy.")"))).exitStatus, 0);
    const JSONValue kerned = Dump("kerned");
    const JSONValue& fields = FontFields(kerned);
    Face face(FacePath());
    face.Size(24);
    std::vector<std::string> expected;
    // The characters are listed in ascending code order because the stored pairs are compared in
    // order, by first and then second code. Looping over a literal also visits its terminating
    // zero, which Index turns into the missing glyph.
    for (char32_t a : U".ATVaoy")
        for (char32_t b : U".ATVaoy")
        {
            // The default mode gives kerning scaled to the current size and fitted to whole
            // pixels, still in 1/64 units. An x of -128 between 'A' and 'V' would become "65 86
            // -2.000000".
            FT_Vector k{0, 0};
            FT_Get_Kerning(face.face, face.Index(a), face.Index(b), FT_KERNING_DEFAULT, &k);
            if (k.x != 0)
                expected.push_back(std::to_string(int(a)) + " " + std::to_string(int(b)) + " " +
                                   std::to_string(float(k.x) / 64.0f));
        }
    // The stored pairs are written in the same text form as the expected ones, so a mismatch
    // prints readable pairs.
    std::vector<std::string> stored;
    const JSONValue& pairs = *fields.Find("kerningPairs");
    for (size_t i = 0; i < pairs.Size(); ++i)
        stored.push_back(std::to_string(I(pairs[i], "first")) + " " + std::to_string(I(pairs[i], "second")) + " " +
                         std::to_string(F(pairs[i], "amount")));
    EXPECT_EQ(stored, expected);
    // DejaVu Sans kerns "AV" and "To": the table is not empty by accident.
    EXPECT_FALSE(expected.empty());
    ASSERT_EQ(Build("unkerned", Description(Form(R"(, "size": 24, "characters": "AVTaoy.", "kerning": false)")))
                  .exitStatus, 0);
    // The dumped document is a temporary that lives until the end of this full expression, so the
    // reference into it must not be kept beyond the statement.
    EXPECT_EQ(FontFields(Dump("unkerned")).Find("kerningPairs")->Size(), 0u);
}

TEST_F(DataToolToolkitFontTest, CodesPastTheArrayMakeADictionaryAndALackingCharacterIsLeftOut)
{
    // U+20AC the face has; U+E000 (private use) it lacks.
    ASSERT_EQ(Build("dictionary", Description(Form(R"(, "size": 16, "characters": "A\u20ac\ue000")"))).exitStatus, 0);
    const JSONValue document = Dump("dictionary");
    const JSONValue& fields = FontFields(document);
    EXPECT_TRUE(fields.Find("useDictionary")->GetBool());
    EXPECT_EQ(fields.Find("glyphs")->Size(), 0u);
    std::vector<int64_t> keys;
    for (size_t i = 0; i < fields.Find("glyphKeys")->Size(); ++i)
    {
        int64_t key = 0;
        (*fields.Find("glyphKeys"))[i].GetInteger(key);
        keys.push_back(key);
    }
    // Besides the requested characters the font carries 0 for the missing glyph and 10 for the
    // line feed. The keys are in ascending order, and U+E000 has no entry at all.
    EXPECT_EQ(keys, (std::vector<int64_t>{0, 10, 'A', 0x20AC}));
    ExpectGlyphsMatchFreeType(document, U"A\u20ac", 16, 1, false);
}

TEST_F(DataToolToolkitFontTest, APackedFontPutsEachGlyphInOneChannel)
{
    // Small sheet, many glyphs: the shelves run into the next channels.
    const std::string form = Form(R"(, "size": 14, "characters": "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "packed": true,
                                    "maxSheetSize": 64, "padding": 4)");
    const ToolRun build = Build("packed", Description(form));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("packed");
    EXPECT_TRUE(FontFields(document).Find("isPacked")->GetBool());
    ExpectGlyphsMatchFreeType(document, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 14, 1, true);
    // The per-glyph comparison would also pass if every glyph sat in channel 0, so the channels in
    // use are collected to show that the small sheet really spills over.
    std::set<int64_t> channels;
    for (const auto& [code, glyph] : Glyphs(FontFields(document)))
        channels.insert(I(*glyph, "channel"));
    EXPECT_GT(channels.size(), 1u);
}

TEST_F(DataToolToolkitFontTest, AScaledBuildDrawsLargerButLaysOutAsTheBaseSize)
{
    const ToolRun build = Build("scaled", Description(Form(R"(, "size": 12, "scale": 2, "characters": {"textFile": "chars.txt"})")));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("scaled");
    // The bitmaps are compared at 24 pixels, but quads, advances and line height must come out in
    // units of size 12.
    ExpectGlyphsMatchFreeType(document, U"ATV", 12, 2, false);
    const JSONValue& fields = FontFields(document);
    // One drawn pixel is 1 / scale of a layout unit, so scale 2 gives 0.5 where the plain build
    // has 1.
    EXPECT_FLOAT_EQ(F(*fields.Find("snapUnit"), "x"), 0.5f);
    EXPECT_FLOAT_EQ(F(*fields.Find("snapUnit"), "y"), 0.5f);
    // The same layout as the base build: advances, kerning and line height.
    ASSERT_EQ(Build("unscaled", Description(Form(R"(, "size": 12, "characters": {"textFile": "chars.txt"})"))).exitStatus, 0);
    const JSONValue unscaled = Dump("unscaled");
    const JSONValue& base = FontFields(unscaled);
    EXPECT_EQ(WriteJSON(*base.Find("kerningPairs")), WriteJSON(*fields.Find("kerningPairs")));
    EXPECT_FLOAT_EQ(F(base, "lineHeight"), F(fields, "lineHeight"));
    for (int32_t c : {'A', 'T', 'V'})
        EXPECT_FLOAT_EQ(F(*Glyphs(base).at(c), "advance"), F(*Glyphs(fields).at(c), "advance"));
}

TEST_F(DataToolToolkitFontTest, AGradientFontCarriesSecondCoordinatesDownTheLine)
{
    const ToolRun build = Build("gradient", Description(Form(R"(, "size": 20, "characters": {"fontSource": "Title.font.json"},
        "gradient": {"image": "gradient.png", "texture": "gradients", "count": 2})")));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const JSONValue document = Dump("gradient");
    const JSONValue& fields = FontFields(document);
    EXPECT_TRUE(fields.Find("gradientTextures")->GetBool());
    EXPECT_EQ(I(fields, "gradientCount"), 2);
    EXPECT_EQ(I(*fields.Find("gradientTexture"), "pathID"), I(*Named(document, "Texture2D", "Sans Gradients"), "pathID"));
    const float lineHeight = F(fields, "lineHeight");
    // The map returned by Glyphs is gone after this line, but the record it pointed to belongs to
    // the document, so the reference stays valid.
    const JSONValue& o = *Glyphs(fields).at('o');
    const JSONValue& uvs = *o.Find("gradientUvs");
    ASSERT_EQ(uvs.Size(), 4u);
    const float top = F(*o.Find("quadCorner0"), "y"), bottom = F(*o.Find("quadCorner1"), "y");
    // The first two corners share the quad's top and the last two its bottom, each divided by the
    // line height. With a line height of 24, a top of 18 gives 0.75.
    const float expected[4] = {top / lineHeight, top / lineHeight, bottom / lineHeight, bottom / lineHeight};
    for (size_t k = 0; k < 4; ++k)
    {
        // The middle of the first of two gradients lying side by side: 0.5 / 2 = 0.25.
        EXPECT_FLOAT_EQ(F(uvs[k], "x"), 0.25f);
        EXPECT_FLOAT_EQ(F(uvs[k], "y"), expected[k]);
    }
    const JSONValue& envs = *Named(document, "Material", "Sans")->Find("fields")->Find("m_SavedProperties")->Find("m_TexEnvs");
    ASSERT_EQ(envs.Size(), 2u);
    std::set<std::string> names;
    for (size_t i = 0; i < envs.Size(); ++i)
        names.insert(envs[i].Find("first")->Find("name")->GetText());
    // Collected in a set so the order of the two texture slots does not matter.
    EXPECT_EQ(names, (std::set<std::string>{"_GradientTex", "_MainTex"}));
}

TEST_F(DataToolToolkitFontTest, TwoBuildsGiveTheSameBytesAndTheDumpBuildsBack)
{
    const std::string description = Description(Form(R"(, "size": 18, "characters": "AVTa y.")"));
    ASSERT_EQ(Build("first", description).exitStatus, 0);
    ASSERT_EQ(Build("second", description).exitStatus, 0);
    // The builds differ in their output name, so equal bytes also require that the name does not
    // enter the asset file.
    EXPECT_EQ(ReadWholeFile(Folder() + "/first.assets"), ReadWholeFile(Folder() + "/second.assets"));
    EXPECT_EQ(ReadWholeFile(Folder() + "/first.assets.resS"), ReadWholeFile(Folder() + "/second.assets.resS"));
    const ToolRun dump = RunTool("dump " + Folder() + "/first.assets");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // The dump's output is used unchanged as a description, so it must hold everything needed to
    // write the same file without drawing the font again from its form.
    const ToolRun again = Build("first-again", dump.out);
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(ReadWholeFile(Folder() + "/first-again.assets"), ReadWholeFile(Folder() + "/first.assets"));
}

TEST_F(DataToolToolkitFontTest, BadFacesSizesSetsAndSheetsAreRefusedNamingTheObjectAndTheMember)
{
    struct Case
    {
        // The form is a std::string because it is put together at run time; the other two members
        // point to literals.
        const char* name;
        std::string form;
        const char* message;
    };
    // Repeats the common members without "face", so the first two cases can name a face of their
    // own; Form always uses the real one.
    const std::string start = R"({"name": "Sans", "sheet": "sheet", "material": "material", "shader": "@shader", )";
    // The size cases sit around the limit of 4096: 4097 is one too many, while 2048 at scale 4
    // passes both single limits and fails only on the product, 8192.
    const Case cases[] = {
        {"missing face", start + R"("face": "None.ttf", "size": 12, "characters": "A"})",
         "objects[4]: \"toolkitFont\".face \"None.ttf\" is not a file inside the description's folder"},
        {"not a face", start + R"("face": "notafont.ttf", "size": 12, "characters": "A"})",
         "objects[4]: \"toolkitFont\".face \"notafont.ttf\": FreeType cannot open it as a scalable font"},
        {"size 0", Form(R"(, "size": 0, "characters": "A")"),
         "objects[4]: \"toolkitFont\".size must be 1 to 4096 pixels"},
        {"size above the largest sheet", Form(R"(, "size": 4097, "characters": "A")"),
         "objects[4]: \"toolkitFont\".size must be 1 to 4096 pixels"},
        {"scaled past the largest sheet", Form(R"(, "size": 2048, "scale": 4, "characters": "A")"),
         "objects[4]: \"toolkitFont\".size times .scale must be at most 4096 pixels"},
        {"empty set", Form(R"(, "size": 12, "characters": "")"),
         "objects[4]: \"toolkitFont\".characters: the character set holds no character to draw"},
        {"only control characters", Form(R"(, "size": 12, "characters": {"textFile": "empty.txt"})"),
         "objects[4]: \"toolkitFont\".characters: the character set holds no character to draw"},
        {"missing character file", Form(R"(, "size": 12, "characters": {"textFile": "none.txt"})"),
         "objects[4]: \"toolkitFont\".characters file \"none.txt\" is not a file inside the description's folder"},
        {"sheet too small", Form(R"(, "size": 60, "characters": "WM", "maxSheetSize": 64)"),
         "objects[4]: \"toolkitFont\": the glyphs do not fit in a sheet of 64 x 64 pixels"},
        {"packed gradient", Form(R"(, "size": 12, "characters": "A", "packed": true,
                                  "gradient": {"image": "gradient.png", "texture": "g", "count": 1})"),
         "objects[4]: \"toolkitFont\": a packed font has no gradient"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolRun run = Build("bad", Description(c.form));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused description must leave no output behind.
        EXPECT_FALSE(std::filesystem::exists(Folder() + "/bad.assets"));
    }
}

} // namespace
