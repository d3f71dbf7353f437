// DataTextureKinds: cubemap faces from image files, and the read checks of cubemaps and volume textures.
#include "tools/DataTextureKinds.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/FormatString.h"
#include "core/TextureFormat.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/JSONValue.h"
#include "textures/Cubemap.h"
#include "textures/Texture3D.h"

#include "textures/ImageDecoding.h"
#include "tools/DataTool.h"

namespace
{
// Faces a cubemap can be built from: power-of-two sides Texture2D accepts.
constexpr int64_t kMaxFaceSide = 8192;

// One face as RGBA32 pixels, row 0 the bottom.
struct FaceImage
{
    // Width and height alike, in pixels. FillCubemapFaces requires the same value of all six
    // faces.
    int32_t side = 0;
    // side * side * 4 bytes without row padding, so a face can be copied into the cubemap in one
    // piece.
    std::vector<uint8_t> pixels;
};

// The file's path once links are followed, when it lies inside the folder.
bool ResolveInside(const std::string& folder, const std::string& path, std::string& outPath, std::string& outError)
{
    // Folder and file both go through canonical, which follows links, removes ".." and fails for a
    // path that does not exist. The comparison below then sees real locations, so a link or "../"
    // that leads out of the folder is refused. An empty folder means the current directory.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::canonical(folder.empty() ? std::string(".") : folder, error);
    std::filesystem::path resolved;
    // An absolute path has to be kept from the join, because base / "/x" gives "/x" and drops the
    // base.
    if (!error && !path.empty() && path[0] != '/')
        resolved = std::filesystem::canonical(base / path, error);
    const std::string baseText = base.string() + (base.string().back() == '/' ? "" : "/");
    // The prefix ends in a slash, so for the folder /data/pack the file /data/packed/a.png does
    // not count as inside. The last test turns away directories.
    if (path.empty() || path[0] == '/' || error || resolved.string().compare(0, baseText.size(), baseText) != 0 ||
        !std::filesystem::is_regular_file(resolved, error))
    {
        outError = "\"" + path + "\" is not a file inside the description's folder";
        return false;
    }
    outPath = resolved.string();
    return true;
}

// Tests the size before reading, so an oversized file is refused before memory is taken for it. A
// file of exactly limit bytes passes.
bool ReadBytes(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string& outError)
{
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error || size > limit)
    {
        outError = error ? "cannot read \"" + path + "\"" : FormatString("\"%s\" is larger than %llu bytes",
                                                                          path.c_str(), (unsigned long long)limit);
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    // A file that fails to open sets failbit without eofbit and is caught here.
    if (!stream.good() && !stream.eof())
    {
        outError = "cannot read \"" + path + "\"";
        return false;
    }
    return true;
}

// Raw pixels carry no header, so the entry must state the size, and the file's length is checked
// against it. Exactly three members are accepted, so an additional key is an error.
bool ReadRawFace(const JSONValue& entry, const std::string& folder, FaceImage& out, std::string& outError)
{
    const JSONValue* file = entry.Find("file");
    const JSONValue* width = entry.Find("width");
    const JSONValue* height = entry.Find("height");
    int64_t w = 0;
    int64_t h = 0;
    if (entry.Size() != 3 || file == nullptr || !file->IsString() || width == nullptr || !width->GetInteger(w) ||
        height == nullptr || !height->GetInteger(h))
    {
        outError = "expected a PNG path or {\"file\": PATH, \"width\": W, \"height\": H}";
        return false;
    }
    // A power of two has a single bit set, so w & (w - 1) is 0: 16 & 15 = 0 passes, 12 & 11 = 8 is
    // refused. Zero would pass that test and is excluded by w <= 0. The upper bound also makes the
    // later cast to int32_t lossless.
    if (w != h || w <= 0 || w > kMaxFaceSide || (w & (w - 1)) != 0)
    {
        outError = FormatString("a face must be square with a power-of-two side up to %lld, not %lld x %lld",
                                (long long)kMaxFaceSide, (long long)w, (long long)h);
        return false;
    }
    std::string path;
    if (!ResolveInside(folder, file->GetText(), path, outError))
        return false;
    const uint64_t expected = uint64_t(w) * uint64_t(h) * 4;
    // With expected as the limit, a longer file fails in ReadBytes and a shorter one at the size
    // test below. A 512 x 512 face must hold exactly 1048576 bytes.
    if (!ReadBytes(path, expected, out.pixels, outError))
        return false;
    if (out.pixels.size() != expected)
    {
        outError = FormatString("\"%s\" holds %zu bytes, not the %llu of %lld x %lld RGBA32 pixels",
                                file->GetText().c_str(), out.pixels.size(), (unsigned long long)expected,
                                (long long)w, (long long)h);
        return false;
    }
    out.side = static_cast<int32_t>(w);
    return true;
}

// Decodes into a temporary Texture2D and copies its level 0 out as 32-bit pixels, four bytes each
// like a raw face. PNG is the one format tried here, while the "image" of a Texture2D may also be
// a JPEG.
bool ReadImageFace(const std::string& name, const std::string& folder, FaceImage& out, std::string& outError)
{
    std::string path;
    if (!ResolveInside(folder, name, path, outError))
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, uint64_t(256) << 20, bytes, outError))
        return false;
    auto* decoded = static_cast<Texture2D*>(
        Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (decoded == nullptr)
    {
        outError = "no Texture2D class";
        return false;
    }
    // From here on failures go through ok and not through an early return, so that UnloadObjectNow
    // below releases the temporary on each path.
    bool ok = DecodePNGIntoTexture(*decoded, bytes.data(), bytes.size());
    const int32_t w = decoded->GetPixelWidth();
    const int32_t h = decoded->GetPixelHeight();
    if (!ok)
        outError = "\"" + name + "\" is not a PNG file the engine decodes";
    else if (w != h || (w & (w - 1)) != 0)
    {
        outError =
            FormatString("\"%s\" is %d x %d: a face must be square with a power-of-two side", name.c_str(), w, h);
        ok = false;
    }
    if (ok)
    {
        out.side = w;
        out.pixels.resize(size_t(w) * size_t(h) * 4);
        ok = decoded->GetPixels32(0, reinterpret_cast<PackedColorRGBA*>(out.pixels.data()));
        if (!ok)
            outError = "\"" + name + "\" gave no pixels";
    }
    UnloadObjectNow(decoded);
    return ok;
}
} // namespace

// Entries are copied as they stand; FillCubemapFaces looks into them later. A failure stops the
// walk with earlier objects already stripped of "faces" and listed in outFaces.
bool TakeCubemapFaces(JSONValue& document, std::vector<DescribedCubemapFaces>& outFaces, std::string& outError)
{
    const int64_t objectsIndex = document.IsObject() ? document.FindIndex("objects") : -1;
    if (objectsIndex < 0 || !document[size_t(objectsIndex)].IsArray())
        return true;   // the description loader reports it
    JSONValue* objects = &document[size_t(objectsIndex)];
    for (size_t i = 0; i < objects->Size(); ++i)
    {
        JSONValue& object = (*objects)[i];
        const JSONValue* className = object.IsObject() ? object.Find("class") : nullptr;
        const JSONValue* faces = object.IsObject() ? object.Find("faces") : nullptr;
        if (faces == nullptr)
            continue;
        if (className == nullptr || !className->IsString() || className->GetText() != "Cubemap")
        {
            outError = FormatString("objects[%zu]: \"faces\" is for Cubemap objects only", i);
            return false;
        }
        // FillCubemapFaces indexes the faces up to kFaceCount without testing the length, and
        // relies on this check.
        if (!faces->IsArray() || faces->Size() != Cubemap::kFaceCount)
        {
            outError = FormatString("objects[%zu].faces: expected six faces (+X, -X, +Y, -Y, +Z, -Z)", i);
            return false;
        }
        DescribedCubemapFaces described;
        described.objectIndex = i;
        // The entries are copied before RemoveJSONMember, since faces points into the object and
        // must not be used after the removal.
        for (size_t face = 0; face < faces->Size(); ++face)
            described.faces.push_back((*faces)[face]);
        RemoveJSONMember(object, "faces");
        outFaces.push_back(std::move(described));
    }
    return true;
}

// Handles each cubemap in two stages: its six faces are read and compared first, then the storage
// is rebuilt and filled. An unreadable or mismatched face thus leaves that cubemap as it was.
bool FillCubemapFaces(AssetFileDescription& description, const std::vector<DescribedCubemapFaces>& faces,
                      const std::string& folder, std::string& outError)
{
    for (const DescribedCubemapFaces& described : faces)
    {
        const std::string where = FormatString("objects[%zu].faces", described.objectIndex);
        Object* object = described.objectIndex < description.GetObjectCount()
                             ? description.GetObject(described.objectIndex)
                             : nullptr;
        if (object == nullptr || object->GetClassID() != ClassIDs::Cubemap)
        {
            outError = where + ": the object is not a Cubemap";
            return false;
        }
        FaceImage images[Cubemap::kFaceCount];
        for (int32_t face = 0; face < Cubemap::kFaceCount; ++face)
        {
            const JSONValue& entry = described.faces[size_t(face)];
            std::string error;
            // A string is a PNG path, an object a raw face. The comma expression in the last
            // branch sets the message and yields false.
            const bool read = entry.IsString() ? ReadImageFace(entry.GetText(), folder, images[face], error)
                              : entry.IsObject() ? ReadRawFace(entry, folder, images[face], error)
                                                 : (error = "expected a PNG path or {\"file\": PATH, \"width\": W, "
                                                            "\"height\": H}",
                                                    false);
            if (!read)
            {
                outError = FormatString("%s[%d]: %s", where.c_str(), face, error.c_str());
                return false;
            }
            if (images[face].side != images[0].side)
            {
                outError = FormatString("%s[%d]: the faces differ in size (%d and %d)", where.c_str(), face,
                                        images[0].side, images[face].side);
                return false;
            }
        }
        auto& cubemap = static_cast<Cubemap&>(*object);
        const int32_t side = images[0].side;
        // The storage becomes RGBA32, the layout the raw faces have, whatever format the
        // description gave; the mip setting is kept.
        if (!cubemap.Reinitialize(side, side, kTexFormatRGBA32, cubemap.HasMips() ? kTextureMipChain : 0,
                                  Cubemap::kFaceCount, 0))
        {
            outError = where + ": the cubemap refused its faces";
            return false;
        }
        // GetCompleteImageSize is the distance from one face to the next, while pixels.size()
        // covers the top level alone. Stepping by pixels.size() would misplace faces 1 to 5 when
        // mips lie between them. RegenerateMips must follow, as it derives the smaller levels from
        // these pixels.
        for (int32_t face = 0; face < Cubemap::kFaceCount; ++face)
            memcpy(cubemap.GetRawImageData() + size_t(face) * size_t(cubemap.GetCompleteImageSize()),
                   images[face].pixels.data(), images[face].pixels.size());
        cubemap.RegenerateMips();
    }
    return true;
}

// refused stays false for other classes, so they pass. The flag is asked of each class's own type;
// the name comes through NamedObject for both.
bool CheckDescribedTextureKinds(const AssetFileDescription& description, std::string& outError)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        if (object == nullptr)
            continue;
        bool refused = false;
        if (object->GetClassID() == ClassIDs::Cubemap)
            refused = static_cast<const Cubemap*>(object)->WasLoadRefused();
        else if (object->GetClassID() == ClassIDs::Texture3D)
            refused = static_cast<const Texture3D*>(object)->WasLoadRefused();
        if (refused)
        {
            outError = FormatString("objects[%zu]: texture '%s' refused", i,
                                    static_cast<const NamedObject*>(object)->GetName());
            return false;
        }
    }
    return true;
}

// Reads each live cubemap or volume entry into a temporary object of the entry's class and takes
// that object's refusal flag as the verdict.
bool CheckStoredTextureKinds(AssetFile& file, std::string& outError)
{
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        if (entry.destroyed != 0 || (entry.classID != ClassIDs::Cubemap && entry.classID != ClassIDs::Texture3D))
            continue;
        Object* object = Object::CreateFromClassID(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            continue;
        // Cubemap pixels lie in the resource file, which the dump does not open: their sizes and format are
        // checked; a volume's voxels are inline and checked whole.
        ByteStreamReader reader(0);
        reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                                entry.byteSize);
        object->SerializeRead(reader);
        // The cast follows entry.classID, the class the object was created with. Flag and name are
        // both taken before UnloadObjectNow ends the object.
        const bool refused = entry.classID == ClassIDs::Cubemap ? static_cast<Cubemap*>(object)->WasLoadRefused()
                                                                : static_cast<Texture3D*>(object)->WasLoadRefused();
        const std::string name = static_cast<NamedObject*>(object)->GetName();
        UnloadObjectNow(object);
        if (refused)
        {
            outError = FormatString("path ID %d: texture '%s' refused", entry.localID, name.c_str());
            return false;
        }
    }
    return true;
}
