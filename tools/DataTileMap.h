// DataTileMap: the tile-map form of a description: a tile map's layers given as rows of tile marks that name
// sprites of its collection, and its corner tints, written into the map's stored layers and tint grid.
#pragma once

#include <string>

class JSONValue;

// Takes each "tileMap" member off its MonoBehaviour and writes the map's size, block size, layers (their blocks of
// sprite indices), tint grid and a collection key unlike the collection's build stamp, so the player builds the map
// when it wakes. False naming the map (and the layer and row at fault) for a row of the wrong length, a mark or
// sprite the collection lacks, a block size below 1 or layers that do not match the definition's.
bool TakeDescribedTileMaps(JSONValue& document, std::string& outError);
