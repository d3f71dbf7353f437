// FaceFiles: the faces of fonts-dejavu-core the generators take, by the names descriptions give them.
#pragma once

#include <string>
#include <string_view>

namespace content {

struct FaceFile {
    const char* name;  // as descriptions name it
    const char* file;  // in the DejaVu folder
};

inline constexpr FaceFile kFaceFiles[] = {
    {"DejaVu Sans", "DejaVuSans.ttf"},
    {"DejaVu Sans Bold", "DejaVuSans-Bold.ttf"},
};

inline const FaceFile* FindFaceFile(std::string_view name)
{
    for (const FaceFile& face : kFaceFiles)
        if (name == face.name)
            return &face;
    return nullptr;
}

// "DejaVu Sans, DejaVu Sans Bold", for faults.
inline std::string FaceNameList()
{
    std::string list;
    for (const FaceFile& face : kFaceFiles)
        list += (list.empty() ? "" : ", ") + std::string(face.name);
    return list;
}

} // namespace content
