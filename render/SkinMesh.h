// SkinMesh: one mesh's vertex stream deformed by blend shapes and bone matrices on the CPU; the job function of
// the renderer's skinning requests.
#pragma once

#include <cstdint>

struct SkinMeshInfo;
struct BlendShapeData;

// Blend shapes (when blendWeightCount > 0) then bones (when boneCount > 0) from the source into the output;
// neither copies the source. Packed streams (position, [normal], [tangent]) go to the vertex kernels, any other
// layout to the strided loop. Bone counts other than 1, 2 and 4 leave the output untouched.
void SkinMesh(const SkinMeshInfo& info);
// The job entry: SkinMesh on a SkinMeshInfo; returns null.
void* SkinMeshJob(void* skinMeshInfo);
// Copies the source into out and adds the weighted frames of each channel. A channel whose frames, full weights
// or vertex records do not fit the data is skipped with one error.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* out);
// The strided bone loop the kernels stand for; also the reference the kernels are measured against.
void SkinVerticesStrided(const SkinMeshInfo& info, const uint8_t* source, uint8_t* output);
