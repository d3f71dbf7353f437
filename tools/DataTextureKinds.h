// DataTextureKinds: cubemaps built from six face images, and the cubemaps and volume textures of a build or a dump
// read by the engine's own readers, so one the player would keep no pixels of fails the command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class AssetFile;
class AssetFileDescription;
class JSONValue;

// A Cubemap object of the description that names its faces instead of its pixels.
struct DescribedCubemapFaces
{
    size_t objectIndex = 0;
    std::vector<JSONValue> faces;   // +X, -X, +Y, -Y, +Z, -Z
};

// Takes the "faces" member off every Cubemap object (the description loader knows no such member) and keeps it.
// Six entries, each the path of a PNG file or {"file": PATH, "width": W, "height": H} holding W x H RGBA32 pixels,
// row 0 the bottom of the picture; paths lie inside the description's folder.
bool TakeCubemapFaces(JSONValue& document, std::vector<DescribedCubemapFaces>& outFaces, std::string& outError);
// Fills each such cubemap from its faces (square, one power-of-two side, the mips rebuilt when m_MipMap is set).
bool FillCubemapFaces(AssetFileDescription& description, const std::vector<DescribedCubemapFaces>& faces,
                      const std::string& folder, std::string& outError);

// False with the object's place and name when a described cubemap or volume texture was refused while filled.
bool CheckDescribedTextureKinds(const AssetFileDescription& description, std::string& outError);
// The same for every cubemap and volume texture stored in the file.
bool CheckStoredTextureKinds(AssetFile& file, std::string& outError);
