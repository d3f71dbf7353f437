// MeshCompression: a mesh's geometry quantised into packed bit vectors at levels 1-3, and back.
#pragma once

#include <cstdint>
#include <string>

struct CompressedMesh;
class Mesh;

// Every channel, the indices and the skin of the mesh into destination, at the bit sizes of the level (other
// levels give 0 bits). A mesh with a second uv but no first one is reported and stored without uvs.
void CompressMesh(CompressedMesh& destination, const Mesh& mesh, int32_t level);
// The geometry, indices, skin and bind poses of the stored form into the mesh. Stored data is checked first: a
// vector shorter than its items, items wider than 32 bits or counts that disagree with the vertex count leave the
// mesh untouched and give false with the reason and the field ("... (m_CompressedMesh.m_UV)").
bool DecompressMesh(const CompressedMesh& source, Mesh& mesh, std::string& outRefusal);
