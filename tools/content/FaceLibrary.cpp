// FaceLibrary: opens the faces through FreeType, refusing a name the generators do not know.
#include "tools/content/FaceLibrary.h"

#include "tools/content/FaceFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace content {

// Turns face names into FreeType faces that stay open as long as this object. Open looks among the
// faces it already holds, then gets the path from FilePath and loads the file; the pointers it
// returns belong to this object and end with it. If FreeType does not start, that shows only
// later, as a fault from Open.
FaceLibrary::FaceLibrary(std::string folder) : folder(std::move(folder))
{
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr;
}

FaceLibrary::~FaceLibrary()
{
    // Faces go before the library, because FT_Done_FreeType destroys those it still holds.
    for (auto& named : faces)
        FT_Done_Face(named.second);
    if (library != nullptr)
        FT_Done_FreeType(library);
}

std::string FaceLibrary::FilePath(const std::string& name) const
{
    const FaceFile* file = FindFaceFile(name);
    if (file == nullptr)
        return {};
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + file->file;
}

FT_FaceRec_* FaceLibrary::Open(const std::string& name, std::string& outError)
{
    const auto known = faces.find(name);
    if (known != faces.end())
        return known->second;
    const std::string path = FilePath(name);
    if (path.empty())
    {
        outError = "no face '" + name + "' (known: " + FaceNameList() + ")";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
        !FT_IS_SCALABLE(face))
    {
        // A bitmap-only font opens and is still turned down, so its face has to be closed here.
        if (face != nullptr)
            FT_Done_Face(face);
        outError = "the face '" + name + "' is not there: " + path + " cannot be opened as a font";
        return nullptr;
    }
    faces[name] = face;
    return face;
}

bool FaceLibrary::HasGlyph(FT_FaceRec_* face, char32_t codePoint)
{
    // FreeType gives index 0 for a character the face does not map.
    return FT_Get_Char_Index(face, FT_ULong(codePoint)) != 0;
}

} // namespace content
