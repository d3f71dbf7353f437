// DataMesh: the meshes of a build or a dump read by the engine's own mesh reader, so a mesh the player would refuse
// fails the command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AssetFile;
class AssetFileDescription;

// False with the objects' place and the mesh's name when a described mesh was refused while it was filled (the
// engine's error line came first).
bool CheckDescribedMeshes(const AssetFileDescription& description, std::string& outError);
// The same for every mesh stored in the file.
bool CheckStoredMeshes(AssetFile& file, std::string& outError);

class JSONValue;

// A Mesh object's "geometry" member: vertices, normals, uv, colors and triangles (or subMeshes) as plain JSON
// arrays, packed into the stored channels through the engine's own mesh setters.
struct DescribedMeshGeometry
{
    size_t objectIndex = 0;
    std::vector<float> vertices;    // 3 per vertex
    std::vector<float> normals;     // 3 per vertex, or empty
    std::vector<float> uv;          // 2 per vertex, or empty
    std::vector<float> colors;      // 4 per vertex (r, g, b, a in 0..1), or empty
    std::vector<std::vector<int32_t>> subMeshes;   // triangle lists, each a multiple of 3 long
};

// Reads and removes every "geometry" member, checking it whole (counts, index ranges), before the description
// loader reads the objects.
bool TakeDescribedMeshGeometry(JSONValue& document, std::vector<DescribedMeshGeometry>& outGeometry,
                               std::string& outError);
// Gives each described mesh its geometry and bounds once the description's objects exist.
bool ApplyDescribedMeshGeometry(const AssetFileDescription& description,
                                const std::vector<DescribedMeshGeometry>& geometry, std::string& outError);
