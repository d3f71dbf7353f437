// DataTexture: 2D textures read as the player reads them, for the build and dump commands, and 2D textures
// built from image files through the engine's decoders.
#include "tools/DataTexture.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/JSONValue.h"
#include "textures/ImageDecoding.h"
#include "textures/Texture2D.h"
#include "tools/DataTool.h"

// Checks 2D textures for load refusals, and fills described textures with decoded or generated
// pixels. TakeDescribedImages collects the "image" members from the JSON, and FillDescribedImages
// uses them once the description's objects exist; the object index in each DescribedImage joins
// the two passes. Image files are decoded into a temporary Texture2D and generated pictures drawn
// into an RGBA32 buffer, and both end in FillTextureFromPicture, which converts to the format the
// target already has. The first failure stops the work, with its place in outError.
bool CheckDescribedTextures(const AssetFileDescription& description, std::string& outError)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        // The class ID must match exactly, so cubemaps and volume textures pass by here;
        // CheckDescribedTextureKinds covers them.
        if (object == nullptr || object->GetClassID() != ClassIDs::Texture2D)
            continue;
        const auto* texture = static_cast<const Texture2D*>(object);
        if (texture->WasLoadRefused())
        {
            outError = FormatString("objects[%zu]: texture '%s' refused", i, texture->GetName());
            return false;
        }
    }
    return true;
}

// Each live Texture2D entry is read into a temporary object, whose own refusal flag gives the
// verdict. It is unloaded before the next entry, so one texture is held at a time.
bool CheckStoredTextures(AssetFile& file, std::string& outError)
{
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        if (entry.destroyed != 0 || entry.classID != ClassIDs::Texture2D)
            continue;
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            continue;
        // The pixels lie in the resource file the dump opened beside the asset file: their range is checked
        // with the sizes and format.
        ByteStreamReader reader(0);
        // byteStart counts from the file's start offset, not from the beginning of the cached
        // data: with a start offset of 4096 and a byteStart of 512 the stream opens at 4608.
        reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                                entry.byteSize);
        reader.GetStream().SetResourceImages(file.GetResourceImages());
        texture->SerializeRead(reader);
        const bool refused = texture->WasLoadRefused();
        // The name is copied out first because the texture is gone after UnloadObjectNow and the
        // message is built later.
        const std::string name = texture->GetName();
        UnloadObjectNow(texture);
        if (refused)
        {
            outError = FormatString("path ID %d: texture '%s' refused", entry.localID, name.c_str());
            return false;
        }
    }
    return true;
}

namespace
{
constexpr uint64_t kMaxImageFileBytes = uint64_t(256) << 20;

} // namespace

bool ReadDescribedFileInsideFolder(const std::string& folder, const std::string& path, const std::string& where,
                                   std::vector<uint8_t>& outBytes, std::string& outError)
{
    const std::string resolved = ResolveFileInsideFolder(folder, path);
    if (resolved.empty())
    {
        outError = where + " is not a file inside the description's folder";
        return false;
    }
    if (!ReadToolDataFile(resolved, kMaxImageFileBytes, outBytes))
    {
        outError = FormatString("%s: cannot read it (or it is larger than %llu bytes)", where.c_str(),
                                static_cast<unsigned long long>(kMaxImageFileBytes));
        return false;
    }
    return true;
}

namespace
{
// The picture converted into the texture's own format and mip setting.
bool FillTextureFromPicture(Texture2D& texture, const PixelImageView& source, const std::string& where,
                            std::string& outError)
{
    PixelImageView destination;
    // Format and mip setting are taken from the texture as it stands; the size alone comes from
    // the picture.
    const int32_t format = texture.GetTextureFormat();
    if (!texture.Reinitialize(source.GetWidth(), source.GetHeight(), format, texture.HasMips() ? kTextureMipChain : 0,
                              1, 0) ||
        !texture.GetImageReference(destination, 0, 0))
    {
        outError = FormatString("%s: texture format %d cannot hold a %dx%d image", where.c_str(), format,
                                source.GetWidth(), source.GetHeight());
        return false;
    }
    // The blit fills level 0. The smaller levels are derived from it, so RegenerateMips must come
    // after.
    destination.BlitFrom(source, kBlitCopy);
    texture.RegenerateMips();
    return true;
}

// Returns true when the format is refused, the reverse of the other helpers here, so callers
// return false on true. They call it first, which spares decoding a picture the texture could not
// take.
bool RefuseCompressedFormat(const Texture2D& texture, const std::string& where, std::string& outError)
{
    const int32_t format = texture.GetTextureFormat();
    if (!IsCompressedTextureFormat(format))
        return false;
    outError = FormatString("%s: texture format %d (%s) is compressed; an image is stored in an uncompressed format",
                            where.c_str(), format, GetCompressionFamilyName(format));
    return true;
}

// Decodes into a texture of its own and hands its level 0 to the caller.
bool WithDecodedImage(const std::vector<uint8_t>& bytes, const std::string& where, std::string& outError,
                      const std::function<void(const PixelImageView&)>& use)
{
    auto* decoded = static_cast<Texture2D*>(
        Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (decoded == nullptr)
    {
        outError = where + ": could not produce a texture to decode into";
        return false;
    }
    // JPEG is tried first, then PNG; the file's extension plays no part.
    bool ok = DecodeJPEGIntoTexture(*decoded, bytes.data(), bytes.size()) ||
              DecodePNGIntoTexture(*decoded, bytes.data(), bytes.size());
    PixelImageView source;
    // The view given to use points into decoded, so a callback must not keep it past the call.
    if (!ok || !decoded->GetImageReference(source, 0, 0))
        outError = where + " is neither a PNG nor a JPEG the engine decodes";
    else
        use(source);
    // Success is read from outError, since use returns nothing: a callback reports failure by
    // writing a message there. Callers must therefore pass an outError that is empty on entry.
    ok = outError.empty();
    // Reached on success and failure alike once decoded exists, so the temporary is released on
    // both paths.
    UnloadObjectNow(decoded);
    return ok;
}

bool FillTextureFromImage(Texture2D& texture, const std::vector<uint8_t>& bytes, const std::string& where,
                          std::string& outError)
{
    if (RefuseCompressedFormat(texture, where, outError))
        return false;
    // The result of FillTextureFromPicture is dropped here; its message in outError carries a
    // failure to WithDecodedImage.
    return WithDecodedImage(bytes, where, outError, [&](const PixelImageView& source) {
        FillTextureFromPicture(texture, source, where, outError);
    });
}

constexpr const char kSoftSpotGenerator[] = "soft spot";
constexpr int32_t kMaxGeneratedSide = 4096;

// Ready pixels win over a generator: when image.pixels is filled, width and height describe it and
// size is not used. Otherwise a soft spot with a side of size pixels is drawn, the one generator
// ReadGeneratedImage admits.
bool FillTextureFromGenerator(Texture2D& texture, const DescribedImage& image, const std::string& where,
                              std::string& outError)
{
    if (RefuseCompressedFormat(texture, where, outError))
        return false;
    if (!image.pixels.empty())
    {
        // The view is given a writable pointer, which the const image cannot supply, so it works
        // on a copy. Rows are tightly packed, width * 4 bytes each.
        std::vector<uint8_t> pixels = image.pixels;
        const PixelImageView made(image.width, image.height, image.width * 4, kTexFormatRGBA32, pixels.data());
        return FillTextureFromPicture(texture, made, where, outError);
    }
    std::vector<uint8_t> pixels;
    MakeSoftSpotPicture(image.size, pixels);
    const PixelImageView source(image.size, image.size, image.size * 4, kTexFormatRGBA32, pixels.data());
    return FillTextureFromPicture(texture, source, where, outError);
}

// {"generated": "soft spot", "size": N}: a known generator and a side of 4 to 4096 pixels.
bool ReadGeneratedImage(const JSONValue& image, size_t objectIndex, DescribedImage& outImage, std::string& outError)
{
    const JSONValue* generator = image.Find("generated");
    const JSONValue* size = image.Find("size");
    double side = 0.0;
    if (image.Size() != 2 || generator == nullptr || !generator->IsString() || size == nullptr ||
        !size->GetDouble(side))
    {
        outError = FormatString("objects[%zu]: \"image\" must be a path or {\"generated\": NAME, \"size\": N}",
                                objectIndex);
        return false;
    }
    if (generator->GetText() != kSoftSpotGenerator)
    {
        outError = FormatString("objects[%zu]: \"image\": unknown generator \"%s\" (known: \"%s\")", objectIndex,
                                generator->GetText().c_str(), kSoftSpotGenerator);
        return false;
    }
    // Truncating and comparing finds fractions: 64.5 becomes 64 and is refused. The lower bound of
    // 4 also keeps the radius in MakeSoftSpotPicture, size / 2 - 1, at 1 or more.
    if (side != static_cast<double>(static_cast<int32_t>(side)) || side < 4 || side > kMaxGeneratedSide)
    {
        outError = FormatString("objects[%zu]: \"image\": size must be a whole number from 4 to %d", objectIndex,
                                kMaxGeneratedSide);
        return false;
    }
    outImage = DescribedImage{};
    outImage.objectIndex = objectIndex;
    outImage.generated = generator->GetText();
    outImage.size = static_cast<int32_t>(side);
    return true;
}
} // namespace

// An object value is parsed as a generator and a non-empty string is kept as a path; no file is
// opened yet. Entries found before a failing one remain in outImages.
bool TakeDescribedImages(JSONValue& document, std::vector<DescribedImage>& outImages, std::string& outError)
{
    return TakeToolMembers(
        document, "image", "Texture2D",
        [&outImages](size_t i, const JSONValue&, const JSONValue& image, std::string& outError) {
            if (image.IsObject())
            {
                DescribedImage generated;
                if (!ReadGeneratedImage(image, i, generated, outError))
                    return false;
                outImages.push_back(generated);
                return true;
            }
            if (!image.IsString() || image.GetText().empty())
            {
                outError = FormatString("objects[%zu]: \"image\" must be a path", i);
                return false;
            }
            DescribedImage file;
            file.objectIndex = i;
            file.path = image.GetText();
            outImages.push_back(std::move(file));
            return true;
        },
        outError);
}

// The description must come from the same document, since objectIndex is a position in its
// "objects" array. Textures filled before a failure keep their new pixels.
bool FillDescribedImages(const AssetFileDescription& description, const std::vector<DescribedImage>& images,
                         const std::string& folder, std::string& outError)
{
    for (const DescribedImage& image : images)
    {
        const std::string where = FormatString("objects[%zu]: image \"%s\"", image.objectIndex,
                                               image.path.empty() ? image.generated.c_str() : image.path.c_str());
        Object* object = image.objectIndex < description.GetObjectCount() ? description.GetObject(image.objectIndex)
                                                                           : nullptr;
        if (object == nullptr || object->GetClassID() != ClassIDs::Texture2D)
        {
            outError = where + ": the object is not a Texture2D";
            return false;
        }
        if (!image.generated.empty() || !image.pixels.empty())
        {
            if (!FillTextureFromGenerator(*static_cast<Texture2D*>(object), image, where, outError))
                return false;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadDescribedFileInsideFolder(folder, image.path, where, bytes, outError))
            return false;
        if (!FillTextureFromImage(*static_cast<Texture2D*>(object), bytes, where, outError))
            return false;
    }
    return true;
}

// Draws a white square whose alpha fades from the centre to 0 at a radius of size / 2 - 1. Colour
// stays 255 even where alpha is 0, so filtering blends in no dark fringe.
void MakeSoftSpotPicture(int32_t size, std::vector<uint8_t>& outPixels)
{
    outPixels.assign(size_t(size) * size_t(size) * 4, 255);
    const double centre = size * 0.5;
    const double radius = centre - 1.0;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // Adding 0.5 measures from the pixel's centre. For size 4 the centre is 2 and the
            // radius 1: pixel (1, 1) has dx = dy = -0.5, t2 = 0.5, alpha 0.25 and the byte 64; the
            // outermost pixels lie 1.5 away on an axis and get 0.
            const double dx = (x + 0.5 - centre) / radius;
            const double dy = (y + 0.5 - centre) / radius;
            const double t2 = dx * dx + dy * dy;
            const double alpha = t2 >= 1.0 ? 0.0 : (1.0 - t2) * (1.0 - t2);
            outPixels[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = static_cast<uint8_t>(alpha * 255.0 + 0.5);
        }
}

// Gives tightly packed RGBA32 whatever format the decoder chose, as the blit converts. The outputs
// are written inside the callback, so they keep their old values when decoding fails.
bool DecodeDescribedImage(const std::vector<uint8_t>& bytes, const std::string& where, int32_t& outWidth,
                          int32_t& outHeight, std::vector<uint8_t>& outPixels, std::string& outError)
{
    return WithDecodedImage(bytes, where, outError, [&](const PixelImageView& source) {
        outWidth = source.GetWidth();
        outHeight = source.GetHeight();
        // The buffer needs its final size before the view is made, as the view holds a raw pointer
        // into it.
        outPixels.assign(size_t(outWidth) * size_t(outHeight) * 4, 0);
        PixelImageView destination(outWidth, outHeight, outWidth * 4, kTexFormatRGBA32, outPixels.data());
        destination.BlitFrom(source, kBlitCopy);
    });
}
