// DataMesh: the meshes of a build or a dump read by the engine's own mesh reader, so a mesh the player would refuse
// fails the command.
#pragma once

#include <string>

class AssetFile;
class AssetFileDescription;

// False with the objects' place and the mesh's name when a described mesh was refused while it was filled (the
// engine's error line came first).
bool CheckDescribedMeshes(const AssetFileDescription& description, std::string& outError);
// The same for every mesh stored in the file.
bool CheckStoredMeshes(AssetFile& file, std::string& outError);
