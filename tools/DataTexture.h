// DataTexture: the 2D textures of a build or a dump read by the engine's own texture reader, so a texture the
// player would keep no pixels of fails the command; and 2D textures built from image files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class AssetFile;
class AssetFileDescription;
class JSONValue;

// False with the object's place and the texture's name when a described texture was refused while it was filled
// (the engine's error line came first).
bool CheckDescribedTextures(const AssetFileDescription& description, std::string& outError);
// The same for every 2D texture stored in the file.
bool CheckStoredTextures(AssetFile& file, std::string& outError);

// A Texture2D object of the description whose pixels come from an image file.
struct DescribedImage
{
    size_t objectIndex = 0;
    std::string path;  // as written, relative to the description's folder
};
// Takes each object's "image" member out of the document, which then holds only what the description format
// knows; false for an "image" that is not a path or sits on an object that is not a Texture2D.
bool TakeDescribedImages(JSONValue& document, std::vector<DescribedImage>& outImages, std::string& outError);
// Decodes each image with the engine's decoders into its texture, converted to the texture's m_TextureFormat
// (uncompressed formats only) with its mip chain when m_MipMap is set. The file must lie inside the folder.
bool FillDescribedImages(const AssetFileDescription& description, const std::vector<DescribedImage>& images,
                         const std::string& folder, std::string& outError);
