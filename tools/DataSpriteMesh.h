// DataSpriteMesh: sprites described with "mesh": "tight" get geometry that follows their alpha outline.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "textures/SpriteTightMesh.h"

class AssetFileDescription;
class JSONValue;

struct DescribedTightMesh
{
    size_t objectIndex = 0;
    SpriteTightMeshSettings settings;
};

// Takes each object's "mesh" member out of the document: "tight", or {"kind": "tight", "threshold": alpha 0..255,
// "extrude": pixels 0..32, "detail": 0..1 (negative: automatic)}, each setting optional. False for a "mesh" of
// another form or on an object that is not a Sprite.
bool TakeDescribedTightMeshes(JSONValue& document, std::vector<DescribedTightMesh>& outMeshes, std::string& outError);
// Gives each sprite its tight mesh: vertices, indices, texture rectangle and offset, UVs from the UV transform. The
// sprite's texture must be in the description with readable pixels; a sprite with no pixel above the threshold
// keeps the geometry it had. False, naming the sprite, when its texture cannot be read or the mesh is too large.
bool ApplyDescribedTightMeshes(const AssetFileDescription& description, const std::vector<DescribedTightMesh>& meshes,
                               std::string& outError);
