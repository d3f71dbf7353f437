// Tests of the font engine: the index of a folder of DejaVu files with non-font and broken files beside them, the
// search by family, style and fallback names, faces opened once, and FreeType's memory on the "Font" label.
#include "text_gui/fonts/FontEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"
#include "tests/support/LogCapture.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/tests/FontTestSupport.h"

namespace
{
namespace fs = std::filesystem;

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of faces copied from fonts-dejavu-core and fonts-dejavu-extra, and what must not be read.
class FontFolderTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        folder = MakeTemporaryFolder("font-folder");
        ASSERT_FALSE(folder.empty());
        const std::string dejavu = TAVIX_DEJAVU_DIR;
        fs::copy_file(dejavu + "/DejaVuSans.ttf", folder + "/DejaVuSans.ttf");
        fs::copy_file(dejavu + "/DejaVuSans-Bold.ttf", folder + "/DejaVuSans-Bold.ttf");
        fs::copy_file(dejavu + "/DejaVuSans-Oblique.ttf", folder + "/DejaVuSans-Oblique.ttf");
        // An upper-case extension counts.
        fs::copy_file(dejavu + "/DejaVuSerif-Bold.ttf", folder + "/SERIFB.TTF");
        // A real font under another extension, and one in a sub-folder, are not read.
        fs::copy_file(dejavu + "/DejaVuSerif.ttf", folder + "/readme.txt");
        fs::create_directory(folder + "/sub");
        fs::copy_file(dejavu + "/DejaVuSansMono.ttf", folder + "/sub/DejaVuSansMono.ttf");
        // Not fonts at all, cut short, or claiming 2^31 - 1 faces.
        WriteBytes(folder + "/x.ttf", std::vector<char>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
        const std::vector<char> sans = ReadFileBytes(dejavu + "/DejaVuSans.ttf");
        WriteBytes(folder + "/cut.ttf", std::vector<char>(sans.begin(), sans.begin() + 700));
        std::vector<char> corrupt = sans;
        for (size_t i = 12; i < 12 + 16 * 20 && i < corrupt.size(); ++i)
            corrupt[i] = static_cast<char>(0xA5);  // the table directory
        WriteBytes(folder + "/corrupt.ttf", corrupt);
        WriteBytes(folder + "/many.ttc", std::vector<char>{'t', 't', 'c', 'f', 0, 1, 0, 0, 0x7F, char(0xFF),
                                                           char(0xFF), char(0xFF), 0, 0, 0, 16});
        WriteBytes(folder + "/cut.ttc", std::vector<char>{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20,
                                                          0, 0, 0x7F, 0});
        SetDeviceFonts({folder}, {"Platform Fallback"});
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(folder, error);
        FontTest::TearDown();
    }
    std::string folder;
};

size_t CountOpens(const FontEngineTrace& trace, const std::string& entry)
{
    return static_cast<size_t>(std::count(trace.fileOpens.begin(), trace.fileOpens.end(), entry));
}
} // namespace

TEST_F(FontFolderTest, IndexKeysFontFilesOfTheFolderByFamilyAndStyle)
{
    FontEngineTrace trace;
    SetFontEngineTrace(&trace);
    const SystemFontIndex& index = GetSystemFontIndex();
    std::vector<std::string> keys;
    for (const auto& [key, entry] : index)
        keys.push_back(key.family + "/" + std::to_string(key.style) + " " +
                       fs::path(entry.path).filename().string() + "#" + std::to_string(entry.faceIndex));
    EXPECT_EQ(keys, (std::vector<std::string>{"DejaVu Sans/0 DejaVuSans.ttf#0", "DejaVu Sans/1 DejaVuSans-Bold.ttf#0",
                                              "DejaVu Sans/2 DejaVuSans-Oblique.ttf#0",
                                              "DejaVu Serif/1 SERIFB.TTF#0"}));
    // Only ttf, ttc, otf and dfont files of the folder itself are opened; the broken ones once each.
    for (const std::string& path : trace.fileOpens)
        EXPECT_EQ(fs::path(path.substr(0, path.find('#'))).parent_path(), fs::path(folder)) << path;
    EXPECT_EQ(CountOpens(trace, folder + "/readme.txt#0"), 0u);
    EXPECT_EQ(CountOpens(trace, folder + "/many.ttc#0"), 1u);
    EXPECT_EQ(CountOpens(trace, folder + "/many.ttc#1"), 0u);
    EXPECT_EQ(CountOpens(trace, folder + "/x.ttf#0"), 1u);
    EXPECT_EQ(CountOpens(trace, folder + "/cut.ttc#1"), 0u);
}

TEST_F(FontFolderTest, BoldInTheFamilyNameIsReadAsTheBoldStyle)
{
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"DejaVu Sans Bold"});
    FontEngineTrace trace;
    GetSystemFontIndex();
    SetFontEngineTrace(&trace);
    FT_Face face = font.FindFace(0, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetFontFaceFamilyName(face), "DejaVu Sans");
    EXPECT_EQ(GetFontFaceStyleBits(face), 1);
    ASSERT_EQ(trace.lookups.size(), 2u);
    EXPECT_EQ(trace.lookups[0].family, "DejaVu Sans Bold");
    EXPECT_EQ(trace.lookups[0].style, 0);
    EXPECT_EQ(trace.lookups[1].family, "DejaVu Sans");
    EXPECT_EQ(trace.lookups[1].style, 1);
    EXPECT_EQ(trace.fileOpens, (std::vector<std::string>{folder + "/DejaVuSans-Bold.ttf#0"}));
}

TEST_F(FontFolderTest, AMissingCharacterWalksTheFallbackNamesInOrder)
{
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"DejaVu Sans"});
    FontEngineTrace trace;
    GetSystemFontIndex();
    SetFontEngineTrace(&trace);
    EXPECT_EQ(font.FindFace(0, 0x10FFFD), nullptr);
    std::vector<std::string> asked;
    for (const FontFaceKey& key : trace.lookups)
        asked.push_back(key.family + "/" + std::to_string(key.style));
    EXPECT_EQ(asked, (std::vector<std::string>{"DejaVu Sans/0", "DejaVu Sans/0", "Arial/0", "Arial Unicode MS/0",
                                               "Microsoft Sans Serif/0", "Microsoft YaHei/0", "Gulim/0", "MS Gothic/0",
                                               "Platform Fallback/0", "LastResort/0"}));
    // An italic search tries the regular face of each name as well.
    trace = {};
    EXPECT_EQ(font.FindFace(2, 0x10FFFD), nullptr);
    ASSERT_GE(trace.lookups.size(), 2u);
    EXPECT_EQ(trace.lookups[0].style, 2);
    EXPECT_EQ(trace.lookups[1].style, 0);
}

TEST_F(FontFolderTest, AFaceIsOpenedOncePerFontAndKeyAndAFailedOpenIsKept)
{
    Font& first = MakeFont();
    first.SetConvertCase(Font::kDynamicFont);
    first.SetFontNames({"DejaVu Sans"});
    Font& second = MakeFont();
    second.SetConvertCase(Font::kDynamicFont);
    second.SetFontNames({"DejaVu Sans"});
    GetSystemFontIndex();
    FontEngineTrace trace;
    SetFontEngineTrace(&trace);
    FT_Face face = first.FindFace(0, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(first.FindFace(0, 'B'), face);
    EXPECT_NE(second.FindFace(0, 'A'), nullptr);
    EXPECT_EQ(CountOpens(trace, folder + "/DejaVuSans.ttf#0"), 2u);  // once per font

    // The bold file disappears after the index was built: its open fails once and the null stays.
    fs::remove(folder + "/DejaVuSans-Bold.ttf");
    trace = {};
    EXPECT_EQ(GetFontFace(first.GetFontFaceMap(), FontFaceKey{"DejaVu Sans", 1}, first.GetFallbackFonts()), nullptr);
    EXPECT_EQ(GetFontFace(first.GetFontFaceMap(), FontFaceKey{"DejaVu Sans", 1}, first.GetFallbackFonts()), nullptr);
    EXPECT_EQ(trace.fileOpens, (std::vector<std::string>{folder + "/DejaVuSans-Bold.ttf#0"}));
    const auto kept = first.GetFontFaceMap().find(FontFaceKey{"DejaVu Sans", 1});
    ASSERT_NE(kept, first.GetFontFaceMap().end());
    EXPECT_EQ(kept->second, nullptr);
    // A bold search still answers with the regular face.
    EXPECT_EQ(first.FindFace(1, 'A'), face);
}

TEST_F(FontFolderTest, FallbackFontsAreSearchedButNotFilled)
{
    const std::vector<char> bold = ReadFileBytes(TAVIX_DEJAVU_DIR "/DejaVuSans-Bold.ttf");
    Font& fallback = MakeFont();
    fallback.SetConvertCase(Font::kDynamicFont);
    fallback.SetFontNames({"Anything"});
    fallback.SetFontData(bold.data(), bold.size());
    fallback.OnAfterLoad(1);
    const size_t fallbackFaces = fallback.GetFontFaceMap().size();
    FontFaceMap faces;
    const FontFallbackList fallbacks{PPtr<Font>(&fallback)};
    FontEngineTrace trace;
    GetSystemFontIndex();
    SetFontEngineTrace(&trace);
    // The fallback's own face, not the folder's copy of the same family and style.
    EXPECT_EQ(GetFontFace(faces, FontFaceKey{"DejaVu Sans", 1}, fallbacks),
              fallback.GetFontFaceMap().at(FontFaceKey{"DejaVu Sans", 1}));
    EXPECT_TRUE(trace.fileOpens.empty());
    EXPECT_TRUE(faces.empty());
    // A key the fallback lacks comes from the folder into the asking map only.
    EXPECT_NE(GetFontFace(faces, FontFaceKey{"DejaVu Sans", 2}, fallbacks), nullptr);
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_EQ(fallback.GetFontFaceMap().size(), fallbackFaces);
    CloseFontFaces(faces);
}

TEST_F(FontFolderTest, CanonicalStyleNameWinsForOneFamilyAndStyle)
{
    // Two files of one family and style: "Book" first, then "Regular" (the platform table names them).
    fs::copy_file(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf", folder + "/A-Book.ttf");
    fs::copy_file(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf", folder + "/B-Regular.ttf");
    FontPlatformHooks hooks = GetFontPlatformHooks();
    hooks.lookupFontTable = [](const std::string& base, int32_t faceIndex, int32_t& outLargest, bool& outListed,
                               PlatformFontFace& outFace) {
        if (base != "A-Book" && base != "B-Regular")
            return false;
        outLargest = base == "A-Book" ? 1 : 0;
        outListed = true;
        outFace = {"Table Sans", base == "A-Book" ? "Book" : "Regular", 0, 1};
        if (base == "A-Book" && faceIndex == 1)
            outFace = {"Table Sans", "Bold", 2, 1};
        return true;
    };
    SetFontPlatformHooks(hooks);
    ForgetSystemFontIndex();
    FontEngineTrace trace;
    SetFontEngineTrace(&trace);
    const SystemFontIndex& index = GetSystemFontIndex();
    ASSERT_EQ(index.count(FontFaceKey{"Table Sans", 0}), 1u);
    EXPECT_EQ(fs::path(index.at(FontFaceKey{"Table Sans", 0}).path).filename(), "B-Regular.ttf");
    // Both faces the table lists for one file are indexed, without FreeType opening the file.
    ASSERT_EQ(index.count(FontFaceKey{"Table Sans", 1}), 1u);
    EXPECT_EQ(index.at(FontFaceKey{"Table Sans", 1}).faceIndex, 1);
    EXPECT_EQ(CountOpens(trace, folder + "/A-Book.ttf#0"), 0u);
}

TEST_F(FontTest, FreeTypeMemoryComesFromTheFontLabel)
{
    BaseAllocator* allocator = GetAllocatorRegistry().GetAllocatorForLabel(kMemFont);
    ASSERT_NE(allocator, nullptr);
    const std::vector<char> sans = ReadFileBytes(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf");
    const size_t before = allocator->GetUsedBytes();
    FT_Face face = OpenFontFaceFromMemory(sans.data(), sans.size(), 0);
    ASSERT_NE(face, nullptr);
    EXPECT_GT(allocator->GetUsedBytes(), before);
    CloseFontFace(face);
    EXPECT_EQ(allocator->GetUsedBytes(), before);
}

TEST_F(FontTest, RefusedMemoryRecordLogsBothErrorsAndFacesFailQuietly)
{
    ShutdownFontEngine();
    SetFontMemoryRecordAllocator([](size_t) -> void* { return nullptr; });
    {
        LogCapture log;
        InitializeFontEngine();
        EXPECT_EQ(log.Count("FT_Init_FreeType: cannot allocate memory manager"), 1);
        EXPECT_EQ(log.Count("Could not initialize FreeType"), 1);
    }
    SetFontMemoryRecordAllocator(nullptr);
    EXPECT_EQ(GetFontEngineLibrary(), nullptr);
    const std::vector<char> sans = ReadFileBytes(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf");
    EXPECT_EQ(OpenFontFaceFromMemory(sans.data(), sans.size(), 0), nullptr);
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"DejaVu Sans"});
    font.SetFontData(sans.data(), sans.size());
    LogCapture log;
    font.OnAfterLoad(1);
    EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
    EXPECT_EQ(font.FindFace(0, 'A'), nullptr);
}

TEST_F(FontTest, BrokenFontBytesInMemoryOpenNothing)
{
    const std::vector<char> sans = ReadFileBytes(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf");
    std::vector<std::vector<char>> inputs = {
        std::vector<char>(sans.begin(), sans.begin() + 12),
        std::vector<char>(sans.begin(), sans.begin() + 300),
        {'t', 't', 'c', 'f', 0, 1, 0, 0, 0x7F, char(0xFF), char(0xFF), char(0xFF), 0, 0, 0, 16},
        {'t', 't', 'c', 'f', 0, 2, 0, 0, 0, 0, 0, 1, 0x7F, 0, 0, 0},
    };
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        SCOPED_TRACE(i);
        Font& font = MakeFont();
        font.SetConvertCase(Font::kDynamicFont);
        font.SetFontNames({"Nothing"});
        font.SetFontData(inputs[i].data(), inputs[i].size());
        LogCapture log;
        font.OnAfterLoad(1);
        EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
        EXPECT_TRUE(font.GetFontFaceMap().empty());
    }
}

TEST_F(FontTest, AFontOutlivingTheFontEngineLetsItsFacesGoWithTheLibrary)
{
    const std::vector<char> bold = ReadFileBytes(TAVIX_DEJAVU_DIR "/DejaVuSans-Bold.ttf");
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"DejaVu Sans"});
    font.SetFontData(bold.data(), bold.size());
    font.OnAfterLoad(1);
    ASSERT_EQ(font.GetFontFaceMap().size(), 2u);
    // The library goes first: the font's faces went with it and are not closed a second time (ASan would see it).
    ShutdownFontEngine();
    DeleteObjectNow(&font);
    InitializeFontEngine();
}
