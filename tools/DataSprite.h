// DataSprite: sprites of a build given their geometry, and sprites of a build or a dump read by the engine's own
// reader, so geometry the player would drop fails the command.
#pragma once

#include <string>

class AssetFile;
class AssetFileDescription;

// Every described sprite without vertices and indices gets the quad of its rect: 4 vertices around its pivot,
// 6 indices, textureRect = m_Rect, UVs from uvTransform (settingsRaw bit 7). Sprites given geometry keep it.
void BuildDescribedSpriteGeometry(const AssetFileDescription& description);
// False with the object's place and the sprite's name when a described sprite's geometry was dropped while it was
// filled (the engine's error line came first).
bool CheckDescribedSprites(const AssetFileDescription& description, std::string& outError);
// The same for every sprite stored in the file.
bool CheckStoredSprites(AssetFile& file, std::string& outError);
