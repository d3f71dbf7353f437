// FaceLibrary: FreeType and the DejaVu faces of one folder, each opened once.
#pragma once

#include <map>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace content {

class FaceLibrary {
public:
    // folder: where the face files are (TAVIX_DEJAVU_DIR unless a tool option names another).
    explicit FaceLibrary(std::string folder);
    ~FaceLibrary();
    FaceLibrary(const FaceLibrary&) = delete;
    FaceLibrary& operator=(const FaceLibrary&) = delete;

    // The face of a name of kFaceFiles; null with the fault in outError when the name is unknown or its file is
    // not there or not a face.
    FT_FaceRec_* Open(const std::string& name, std::string& outError);
    // The face file's path in the folder, or "" for an unknown name.
    std::string FilePath(const std::string& name) const;
    static bool HasGlyph(FT_FaceRec_* face, char32_t codePoint);

private:
    std::string folder;
    FT_LibraryRec_* library = nullptr;
    std::map<std::string, FT_FaceRec_*> faces;  // by name; owned
};

} // namespace content
