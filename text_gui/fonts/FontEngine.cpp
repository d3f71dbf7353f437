// FontEngine: FreeType made over the engine allocator, faces found by family and style among a font's own faces,
// its fallback fonts' and the device's font files.
#include "text_gui/fonts/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "core/FileUtilities.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/text/TextMeshCache.h"

namespace
{
constexpr int kFontMemoryAlignment = 16;

// The process-wide state of the font engine.
struct FontEngineState
{
    // Null until the library is made, and again after shutdown; the functions that open or close
    // faces test it first, so they do nothing in that state.
    FT_Library library = nullptr;
    // FreeType allocates and frees through this record for the whole life of the library, so it
    // has to outlive the library.
    FT_Memory memoryRecord = nullptr;
    // Set even when the library could not be made, so shutdown still tests each pointer on its
    // own.
    bool initialised = false;
    FT_Bitmap conversionBitmap{};
    bool conversionBitmapMade = false;
    std::vector<std::string> fontFolders;
    // A null pointer means not built yet, so a list or index that came out empty still counts as
    // built and is not built again on each lookup.
    std::unique_ptr<std::vector<std::string>> fallbackFontNames;  // built on first use
    std::unique_ptr<SystemFontIndex> systemFontIndex;            // built on first use
};

FontEngineState gFontEngine;
FontPlatformHooks gPlatformHooks;
FontEngineTrace* gTrace = nullptr;
FontMemoryAllocate gRecordAllocate = nullptr;

void* FontEngineAllocate(FT_Memory, long size)
{
    // FreeType passes a signed long; a negative value cast to size_t would turn into a huge
    // request. FreeType reads the null as out of memory.
    if (size <= 0)
        return nullptr;
    return AllocWithLabel(static_cast<size_t>(size), kFontMemoryAlignment, kMemFont,
                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FontEngineFree(FT_Memory, void* block)
{
    if (block != nullptr)
        FreeWithLabel(block, kMemFont);
}

void* FontEngineReallocate(FT_Memory, long, long newSize, void* block)
{
    if (newSize <= 0)
        return nullptr;
    return ReallocWithLabel(block, static_cast<size_t>(newSize), kFontMemoryAlignment, kMemFont,
                            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

// The record cannot come from FreeType's callbacks, because the callbacks are stored in it.
void* FontEngineAllocateRecord(size_t sizeBytes)
{
    if (gRecordAllocate != nullptr)
        return gRecordAllocate(sizeBytes);
    return AllocWithLabel(sizeBytes, kFontMemoryAlignment, kMemFont, kAllocateOptionReturnNullIfOutOfMemory,
                          __FILE__, __LINE__);
}

// The engine's stand-in for FreeType's own initialisation: the memory record on the "Font" label, then the library
// and its default modules.
FT_Error FontEngineInitFreeType(FT_Library* outLibrary)
{
    *outLibrary = nullptr;
    auto* memory = static_cast<FT_Memory>(FontEngineAllocateRecord(sizeof(FT_MemoryRec_)));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    memory->user = nullptr;
    memory->alloc = &FontEngineAllocate;
    memory->free = &FontEngineFree;
    memory->realloc = &FontEngineReallocate;
    const FT_Error error = FT_New_Library(memory, outLibrary);
    if (error != 0)
    {
        // Only a failed start frees the record here. After success it belongs to gFontEngine, and
        // ShutdownFontEngine frees it.
        FreeWithLabel(memory, kMemFont);
        *outLibrary = nullptr;
        return error;
    }
    // FT_New_Library makes a library without modules; without the default font drivers no face
    // could be opened.
    FT_Add_Default_Modules(*outLibrary);
    gFontEngine.memoryRecord = memory;
    return 0;
}

FT_Face FontEngineOpenFileFace(const std::string& path, int32_t faceIndex)
{
    // Recorded before the library test and the open itself, so failed attempts are listed too.
    // Face 1 of a.ttc is written as "a.ttc#1".
    if (gTrace != nullptr)
        gTrace->fileOpens.push_back(path + "#" + std::to_string(faceIndex));
    if (gFontEngine.library == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(gFontEngine.library, path.c_str(), faceIndex, &face) != 0)
        return nullptr;
    return face;
}

const char* CanonicalStyleName(int32_t style)
{
    // The position is the style bits: 1 is bold, 2 is italic, 3 is both. The mask keeps other bits
    // from indexing past the array, so style 6 reads entry 2, "Italic".
    static const char* const kNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return kNames[style & 3];
}

int32_t StyleBitsFromFlags(int32_t styleFlags)
{
    // FreeType numbers the two flags the other way round (italic 1, bold 2), so the value cannot
    // be copied: flags 1 become style 2, and flags 2 become style 1.
    int32_t style = 0;
    if ((styleFlags & FT_STYLE_FLAG_BOLD) != 0)
        style |= 1;
    if ((styleFlags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= 2;
    return style;
}

// The file name without folder and extension.
std::string FileBaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched after the folder is cut off, and only the last dot counts: "/a.b/Foo.Bar.ttf" gives
    // "Foo.Bar", and a name without a dot stays whole.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "/fonts.d/readme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast through unsigned char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void BuildSystemFontIndex(SystemFontIndex& index)
{
    for (const std::string& path : GetSystemFontFilePaths())
    {
        // The file's own face count bounds the walk, and a face that does not open ends it: a header claiming
        // billions of faces costs one failed open.
        int32_t faceCount = 1;
        for (int32_t faceIndex = 0; faceIndex < faceCount; ++faceIndex)
        {
            FontFileFaceInfo info;
            info.faceCount = faceCount;
            const bool readable = ReadFontFileFaceInfo(path, faceIndex, info);
            // A count of 0 means the file did not open, which ends the walk. An unreadable face
            // with a non-zero count is only unnamed or unlisted, so the loop goes on to the next
            // index.
            if (!readable && info.faceCount == 0)
                break;
            // The count starts at 1 and is raised by the first face read: a collection of three
            // sets it to 3, and faces 1 and 2 follow.
            faceCount = info.faceCount;
            if (!readable || (info.faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            const FontFaceKey key{info.family, StyleBitsFromFlags(info.styleFlags)};
            const SystemFontEntry entry{path, faceIndex};
            // The first face seen for a key holds it until a later one carries the plain style
            // name. A "Light" face has neither the bold nor the italic flag, so it may take
            // (family, 0) first; a "Regular" face of the same family then replaces it. Among
            // several plainly named faces the last one read stays, so the order of the paths
            // matters.
            auto found = index.find(key);
            if (found == index.end())
                index.emplace(key, entry);
            else if ((found->second.path != path || found->second.faceIndex != faceIndex) &&
                     info.styleName == CanonicalStyleName(key.style))
                found->second = entry;
        }
    }
}

FT_Face FindFaceInMap(const FontFaceMap& faces, const FontFaceKey& key, bool& outFound)
{
    // The flag is separate from the face because a stored null is an answer too: the key was tried
    // and its file did not open.
    const auto found = faces.find(key);
    outFound = found != faces.end();
    return outFound ? found->second : nullptr;
}

bool FaceHasGlyph(FT_Face face, uint32_t code)
{
    // FT_Get_Char_Index gives 0, the missing-glyph index, when the face's character map lacks the
    // code.
    return face != nullptr && FT_Get_Char_Index(face, code) != 0;
}

// Removes the first occurrence of word; true when it was there.
bool RemoveFirstWord(std::string& name, const char* word)
{
    const size_t at = name.find(word);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::char_traits<char>::length(word));
    return true;
}
} // namespace

void SetFontPlatformHooks(const FontPlatformHooks& hooks)
{
    // The hooks are copied, but the index and fallback names already built from the former ones
    // stay until ForgetSystemFontIndex drops them.
    gPlatformHooks = hooks;
}

const FontPlatformHooks& GetFontPlatformHooks()
{
    return gPlatformHooks;
}

void InitializeFontEngine()
{
    // Whatever was cached before the start is dropped, so folders and names are asked for again on
    // first use.
    gFontEngine.fontFolders.clear();
    gFontEngine.fallbackFontNames.reset();
    gFontEngine.systemFontIndex.reset();
    FT_Library library = nullptr;
    if (FontEngineInitFreeType(&library) != 0 || library == nullptr)
        ErrorString("Could not initialize FreeType");
    gFontEngine.library = library;
    gFontEngine.initialised = true;
}

FT_Bitmap* GetFontConversionBitmap()
{
    // FT_Bitmap_Init only resets the structure and needs no library. Callers share the one bitmap,
    // so its pixels last only until the next conversion into it.
    if (!gFontEngine.conversionBitmapMade)
    {
        FT_Bitmap_Init(&gFontEngine.conversionBitmap);
        gFontEngine.conversionBitmapMade = true;
    }
    return &gFontEngine.conversionBitmap;
}

void ShutdownFontEngine()
{
    // Cached layouts name their fonts by instance ID, and a level loaded by a later start in this process gives its
    // fonts the same IDs with empty glyph tables: no layout of this run may serve them.
    TextMeshCache::Clear();
    // Has to come before FT_Done_Library, since the bitmap's buffer is released through the
    // library.
    if (gFontEngine.conversionBitmapMade && gFontEngine.library != nullptr)
        FT_Bitmap_Done(gFontEngine.library, &gFontEngine.conversionBitmap);
    gFontEngine.conversionBitmapMade = false;
    if (gFontEngine.initialised)
    {
        // This also closes every face still open. CloseFontFaces relies on that: with a null
        // library it empties the map without touching the dead pointers.
        if (gFontEngine.library != nullptr)
            FT_Done_Library(gFontEngine.library);
        // Freed last, because FT_Done_Library still calls the free function stored in the record.
        if (gFontEngine.memoryRecord != nullptr)
            FreeWithLabel(gFontEngine.memoryRecord, kMemFont);
    }
    gFontEngine.library = nullptr;
    gFontEngine.memoryRecord = nullptr;
    gFontEngine.initialised = false;
    gFontEngine.systemFontIndex.reset();
    gFontEngine.fallbackFontNames.reset();
    gFontEngine.fontFolders.clear();
}

FT_LibraryRec_* GetFontEngineLibrary()
{
    return gFontEngine.library;
}

FT_Face OpenFontFaceFromMemory(const void* bytes, size_t sizeBytes, int32_t faceIndex)
{
    // FT_Long is 32 bits wide on some platforms, so a size above INT32_MAX could turn negative in
    // the cast below.
    if (gFontEngine.library == nullptr || bytes == nullptr || sizeBytes == 0 ||
        sizeBytes > static_cast<size_t>(INT32_MAX))
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(gFontEngine.library, static_cast<const FT_Byte*>(bytes), static_cast<FT_Long>(sizeBytes),
                           faceIndex, &face) != 0)
        return nullptr;
    return face;
}

void CloseFontFace(FT_Face face)
{
    if (face != nullptr && gFontEngine.library != nullptr)
        FT_Done_Face(face);
}

bool GetFontFaceMetrics(FT_Face face, int32_t sizePixels, float& outAscent, float& outLineSpacing)
{
    // Faces without scalable outlines may have 0 units per em, which would divide by zero below.
    // The outputs are left untouched on false.
    if (face == nullptr || face->units_per_EM == 0)
        return false;
    // With 1000 units per em and size 20 the scale is 0.02, so an ascender of 800 gives 16 pixels
    // and a height of 1200 gives 24.
    const double scale = static_cast<double>(sizePixels) / static_cast<double>(face->units_per_EM);
    outAscent = static_cast<float>(face->ascender * scale);
    outLineSpacing = static_cast<float>(face->height * scale);
    return true;
}

std::string GetFontFaceFamilyName(FT_Face face)
{
    // The null test matters because a std::string cannot be built from a null pointer.
    return face != nullptr && face->family_name != nullptr ? std::string(face->family_name) : std::string();
}

int32_t GetFontFaceStyleBits(FT_Face face)
{
    return face != nullptr ? StyleBitsFromFlags(static_cast<int32_t>(face->style_flags)) : 0;
}

void CloseFontFaces(FontFaceMap& faces)
{
    // Releasing the library released every face it had opened.
    if (gFontEngine.library == nullptr)
    {
        faces.clear();
        return;
    }
    // Faces share nothing, so the order of closing does not matter; a face stored twice is closed once.
    std::set<FT_Face> closed;
    for (auto& entry : faces)
        if (entry.second != nullptr && closed.insert(entry.second).second)
            FT_Done_Face(entry.second);
    faces.clear();
}

FT_Face GetFontFace(FontFaceMap& faces, const FontFaceKey& key, const FontFallbackList& fallbacks)
{
    if (gTrace != nullptr)
        gTrace->lookups.push_back(key);
    bool found = false;
    FT_Face face = FindFaceInMap(faces, key, found);
    // A stored null ends the search here as well, without asking the fallback fonts or the device
    // index.
    if (found)
        return face;
    for (const PPtr<Font>& fallback : fallbacks)
    {
        const Font* font = fallback.Resolve();
        if (font == nullptr)
            continue;
        // Only the fallback's own map is searched, not its fallbacks in turn. The face is returned
        // without being stored in faces: the fallback font closes it, and a second owner would
        // close it again.
        face = FindFaceInMap(font->GetFontFaceMap(), key, found);
        if (found)
            return face;
    }
    const SystemFontIndex& index = GetSystemFontIndex();
    const auto entry = index.find(key);
    // Nothing is stored for a family the device does not have, so a fallback font that opens the
    // key later can still answer it.
    if (entry == index.end())
        return nullptr;
    face = FontEngineOpenFileFace(entry->second.path, entry->second.faceIndex);
    // Stored even when null, so that a file that fails is opened once per font and not for each
    // character.
    faces[key] = face;
    return face;
}

FT_Face FindFontFaceForName(FontFaceMap& faces, const FontFaceKey& key, const FontFallbackList& fallbacks,
                            uint32_t code)
{
    FT_Face face = GetFontFace(faces, key, fallbacks);
    if (FaceHasGlyph(face, code))
        return face;
    // With style 0 the plain key has just been tried. Otherwise (Arial, 1) falls back to (Arial,
    // 0), so a character missing from the bold face can still come from the regular one.
    if (key.style != 0)
    {
        face = GetFontFace(faces, FontFaceKey{key.family, 0}, fallbacks);
        if (FaceHasGlyph(face, code))
            return face;
    }
    return nullptr;
}

FT_Face FindFontFace(FontFaceMap& faces, const FontNameList& names, const FontFallbackList& fallbacks, int32_t style,
                     uint32_t code)
{
    for (const std::string& name : names)
    {
        // The name is tried as written first, because a family may really have "Bold" in its name.
        if (FT_Face face = FindFontFaceForName(faces, FontFaceKey{name, style}, fallbacks, code))
            return face;
        // "Roboto Bold Italic" with style 0 becomes family "Roboto" with style 3. Style bits
        // already asked for are kept, since the words only add to them.
        std::string plainName = name;
        int32_t plainStyle = style;
        if (RemoveFirstWord(plainName, " Bold"))
            plainStyle |= 1;
        if (RemoveFirstWord(plainName, " Italic"))
            plainStyle |= 2;
        if (FT_Face face = FindFontFaceForName(faces, FontFaceKey{plainName, plainStyle}, fallbacks, code))
            return face;
    }
    // Reached only when none of the font's own names has the glyph. These names are taken as they
    // stand, without reading style words out of them.
    for (const std::string& name : GetFallbackFontNames())
        if (FT_Face face = FindFontFaceForName(faces, FontFaceKey{name, style}, fallbacks, code))
            return face;
    return nullptr;
}

const std::vector<std::string>& GetFallbackFontNames()
{
    if (gFontEngine.fallbackFontNames == nullptr)
    {
        auto names = std::make_unique<std::vector<std::string>>(std::vector<std::string>{
            "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic"});
        if (gPlatformHooks.fallbackFontNames != nullptr)
            for (const std::string& name : gPlatformHooks.fallbackFontNames())
                names->push_back(name);
        // FindFontFace takes the first name whose face has the glyph, so this catch-all has to
        // stay at the end, behind the platform's names.
        names->push_back("LastResort");
        gFontEngine.fallbackFontNames = std::move(names);
    }
    return *gFontEngine.fallbackFontNames;
}

const SystemFontIndex& GetSystemFontIndex()
{
    if (gFontEngine.systemFontIndex == nullptr)
    {
        // The first lookup that misses the font maps pays for reading all the font files. Where
        // the platform table does not answer, those opens show up in the trace as well.
        gFontEngine.systemFontIndex = std::make_unique<SystemFontIndex>();
        BuildSystemFontIndex(*gFontEngine.systemFontIndex);
    }
    return *gFontEngine.systemFontIndex;
}

std::vector<std::string> GetSystemFontFilePaths()
{
    gFontEngine.fontFolders =
        gPlatformHooks.fontFolders != nullptr ? gPlatformHooks.fontFolders() : std::vector<std::string>();
    std::vector<std::string> paths;
    for (const std::string& folder : gFontEngine.fontFolders)
    {
        // The set sorts the entries, so the index, where order decides between faces with the same
        // key, does not depend on the order in which the system lists a folder.
        std::set<std::string> entries;
        ListDirectory(folder, entries);
        for (const std::string& entry : entries)
        {
            const std::string extension = LowerExtension(entry);
            // The cheap name test comes first, and IsRegularFile then drops folders that merely
            // end in a font extension.
            if ((extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont") &&
                IsRegularFile(entry))
                paths.push_back(entry);
        }
    }
    return paths;
}

bool ReadFontFileFaceInfo(const std::string& path, int32_t faceIndex, FontFileFaceInfo& outInfo)
{
    if (gPlatformHooks.lookupFontTable != nullptr)
    {
        int32_t largestFaceIndex = -1;
        bool listed = false;
        PlatformFontFace face;
        // When the table knows the file, the file itself is not opened, even if this face is not
        // listed.
        if (gPlatformHooks.lookupFontTable(FileBaseName(path), faceIndex, largestFaceIndex, listed, face))
        {
            // A largest index of 2 means 3 faces. The count is set before the listed test so that
            // a gap in the table skips one face and does not end the walk.
            outInfo.faceCount = largestFaceIndex + 1;
            if (!listed)
                return false;
            outInfo.family = face.family;
            outInfo.styleName = face.styleName;
            outInfo.styleFlags = face.styleFlags;
            outInfo.faceFlags = face.faceFlags;
            return true;
        }
    }
    FT_Face face = FontEngineOpenFileFace(path, faceIndex);
    if (face == nullptr)
    {
        outInfo.faceCount = 0;
        return false;
    }
    // Clamped before narrowing, since FT_Long may be wider than int32_t and the count is read from
    // the file.
    outInfo.faceCount = static_cast<int32_t>(std::clamp<FT_Long>(face->num_faces, 0, INT32_MAX));
    // A face without a family name cannot be looked up by name, so it is reported as unreadable,
    // but the count above still lets the walk reach the faces after it.
    const bool named = face->family_name != nullptr;
    if (named)
    {
        outInfo.family = face->family_name;
        // An empty style name matches no canonical name, so such a face can take a free key but
        // never replaces an entry.
        outInfo.styleName = face->style_name != nullptr ? face->style_name : "";
        outInfo.styleFlags = static_cast<int32_t>(face->style_flags);
        outInfo.faceFlags = static_cast<int32_t>(face->face_flags);
    }
    // The names belong to the face, so they are copied into outInfo before it is closed.
    FT_Done_Face(face);
    return named;
}

void SetFontEngineTrace(FontEngineTrace* trace)
{
    // The pointer is kept, not the contents: the trace has to stay alive until another one or null
    // is set.
    gTrace = trace;
}

void ForgetSystemFontIndex()
{
    // References obtained from GetSystemFontIndex and GetFallbackFontNames end here. Faces already
    // opened stay in their fonts' maps and keep answering for their keys.
    gFontEngine.systemFontIndex.reset();
    gFontEngine.fallbackFontNames.reset();
}

void SetFontMemoryRecordAllocator(FontMemoryAllocate allocate)
{
    // Read only while InitializeFontEngine makes the record, so it has to be set before that. The
    // block is later released with FreeWithLabel on kMemFont, so a replacement must return one
    // that call can free, or null.
    gRecordAllocate = allocate;
}
