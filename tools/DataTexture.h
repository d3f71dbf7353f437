// DataTexture: the 2D textures of a build or a dump read by the engine's own texture reader, so a texture the
// player would keep no pixels of fails the command.
#pragma once

#include <string>

class AssetFile;
class AssetFileDescription;

// False with the object's place and the texture's name when a described texture was refused while it was filled
// (the engine's error line came first).
bool CheckDescribedTextures(const AssetFileDescription& description, std::string& outError);
// The same for every 2D texture stored in the file.
bool CheckStoredTextures(AssetFile& file, std::string& outError);
