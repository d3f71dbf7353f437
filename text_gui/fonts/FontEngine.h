// FontEngine: the process-wide FreeType library on the engine allocator, the per-font map of opened faces, the
// index of the device's font files by family and style, and the search for the face that holds a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/LabelledAllocator.h"
#include "object/PPtr.h"

struct FT_FaceRec_;
using FT_Face = FT_FaceRec_*;
struct FT_LibraryRec_;
class Font;

// A family and its style bits (bit 0 bold, bit 1 italic); ordered by name byte-wise, then by style.
struct FontFaceKey
{
    std::string family;
    int32_t style = 0;

    bool operator<(const FontFaceKey& other) const
    {
        const int order = family.compare(other.family);
        return order != 0 ? order < 0 : style < other.style;
    }
};

// One font's opened faces; a null face is one that failed to open and is not tried again. Entries are never
// removed; CloseFontFaces closes every face when the font goes.
using FontFaceMap = std::map<FontFaceKey, FT_Face, std::less<FontFaceKey>,
                             LabelledAllocator<std::pair<const FontFaceKey, FT_Face>, kMemFont>>;
using FontFallbackList = std::vector<PPtr<Font>, LabelledAllocator<PPtr<Font>, kMemFont>>;
using FontNameList = std::vector<std::string, LabelledAllocator<std::string, kMemFont>>;

// One face of the platform's built-in font table.
struct PlatformFontFace
{
    std::string family;
    std::string styleName;
    int32_t styleFlags = 0;  // FreeType's: 1 italic, 2 bold
    int32_t faceFlags = 0;   // FreeType's: 1 scalable
};

// What the platform tells the font engine; each hook may be null (nothing configured).
struct FontPlatformHooks
{
    // The folders whose font files the index reads, in order.
    std::vector<std::string> (*fontFolders)() = nullptr;
    // Family names tried after the fixed ones, in order.
    std::vector<std::string> (*fallbackFontNames)() = nullptr;
    // The built-in font table: whether it lists the file at all (by base name: no folder, no extension), the
    // largest face index it lists for the file, and face faceIndex when listed (outListed).
    bool (*lookupFontTable)(const std::string& fileBaseName, int32_t faceIndex, int32_t& outLargestFaceIndex,
                            bool& outListed, PlatformFontFace& outFace) = nullptr;
    // The player loop's frame number; glyph entries are stamped with it.
    int32_t (*frameCounter)() = nullptr;
};
// Set once by the executable's registration; a test may replace them.
void SetFontPlatformHooks(const FontPlatformHooks& hooks);
const FontPlatformHooks& GetFontPlatformHooks();

// Font's class hooks: the library on the "Font" label at start-up, everything released at shutdown (the cached text
// layouts too).
void InitializeFontEngine();
void ShutdownFontEngine();
// Null before InitializeFontEngine and when the library could not be made.
FT_LibraryRec_* GetFontEngineLibrary();
// The one bitmap glyphs that are not 8-bit grey are converted into; made on first use, freed at shutdown.
struct FT_Bitmap_* GetFontConversionBitmap();

// The answer for the key: the font's own map, then the fallback fonts' maps (only read), then the device's files
// (the opened face, or null when it fails, is kept in the font's own map).
FT_Face GetFontFace(FontFaceMap& faces, const FontFaceKey& key, const FontFallbackList& fallbacks);
// The face for the key, or for (name, 0) when the styled one lacks it, that has a glyph for the code.
FT_Face FindFontFaceForName(FontFaceMap& faces, const FontFaceKey& key, const FontFallbackList& fallbacks,
                            uint32_t code);
// Each family name (also with " Bold" and " Italic" read as style bits), then the fallback family names.
FT_Face FindFontFace(FontFaceMap& faces, const FontNameList& names, const FontFallbackList& fallbacks, int32_t style,
                     uint32_t code);
// Closes every face of the map and empties it (after ShutdownFontEngine the faces are gone with the library).
void CloseFontFaces(FontFaceMap& faces);

// Opens face faceIndex of bytes the caller keeps alive as long as the face; null on failure.
FT_Face OpenFontFaceFromMemory(const void* bytes, size_t sizeBytes, int32_t faceIndex);
void CloseFontFace(FT_Face face);
// A scalable face's ascent and line height in pixels at the size: the face's ascender and its line height (ascender
// to descender plus line gap) in font units, times size over units per em. False for a face without units per em.
bool GetFontFaceMetrics(FT_Face face, int32_t sizePixels, float& outAscent, float& outLineSpacing);
// The face's family name ("" when it has none) and its style bits (bold flag to bit 0, italic flag to bit 1).
std::string GetFontFaceFamilyName(FT_Face face);
int32_t GetFontFaceStyleBits(FT_Face face);

// The fixed family names, the platform's, then "LastResort"; built on first use.
const std::vector<std::string>& GetFallbackFontNames();

// The device's font files: (path, face index) by family and style, built on first use.
struct SystemFontEntry
{
    std::string path;
    int32_t faceIndex = 0;
};
using SystemFontIndex = std::map<FontFaceKey, SystemFontEntry, std::less<FontFaceKey>,
                                 LabelledAllocator<std::pair<const FontFaceKey, SystemFontEntry>, kMemFont>>;
const SystemFontIndex& GetSystemFontIndex();
// The font files of the platform's folders: ttf, ttc, otf and dfont, folder by folder, sorted within one.
std::vector<std::string> GetSystemFontFilePaths();

// One face of a font file as the index reads it.
struct FontFileFaceInfo
{
    std::string family;
    std::string styleName;
    int32_t styleFlags = 0;
    int32_t faceFlags = 0;
    int32_t faceCount = 0;
};
// False when the face is to be skipped; outInfo.faceCount is updated whenever the file told it.
bool ReadFontFileFaceInfo(const std::string& path, int32_t faceIndex, FontFileFaceInfo& outInfo);

// What the search did, for tests: every key GetFontFace was asked for, and every face opened from a file.
struct FontEngineTrace
{
    std::vector<FontFaceKey> lookups;
    std::vector<std::string> fileOpens;  // "path#faceIndex"
};
// Null stops recording.
void SetFontEngineTrace(FontEngineTrace* trace);
// Drops the index and the fallback names so they are built again (after the platform hooks changed).
void ForgetSystemFontIndex();
// Replaces the allocation behind FreeType's memory record (null: the engine allocator); for tests.
using FontMemoryAllocate = void* (*)(size_t sizeBytes);
void SetFontMemoryRecordAllocator(FontMemoryAllocate allocate);
