// ReplacementRendering: scene objects drawn with a shader that stands in for their own (the camera's depth and
// depth-normals textures, the pre-pass's depth of the forward-only objects). The object's own shader's value of
// a tag picks the replacement subshader carrying the same value; every pass of it is drawn, front to back within
// sorting layer and order, without batching.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Matrix4x4.h"
#include "render/RenderLoop.h"

class Material;
class Shader;
struct VisibleNode;

struct ReplacementItem
{
    float depth = 0;              // nearer is larger
    int32_t subShader = 0;        // of the replacement shader
    Material* material = nullptr;
    const VisibleNode* node = nullptr;
    Shader* shader = nullptr;     // the replacement
    int32_t materialIndex = 0;
    int32_t globalSortingKey = 0; // low 16 bits sorting layer, high 16 bits sorting order
    uint16_t secondaryKey = 0;
};

// Sorting layer, sorting order, subshader ascending; then nearer first, then the larger secondary key.
bool CompareReplacementItems(const ReplacementItem& a, const ReplacementItem& b);
// Appends the slot's item unless its shader lacks the tag or the replacement has no subshader of its value. An
// empty slot draws with the default material; no tag takes subshader 0.
void AddReplacementItem(std::vector<ReplacementItem>& items, Material* material, Shader& replacement, bool noTag,
                        int32_t tagID, const VisibleNode* node, int32_t materialIndex, int32_t sortingKey, float depth,
                        uint16_t secondaryKey);
// Sorts the items and draws every pass of each one's replacement subshader.
void DrawReplacementItems(const Matrix4x4f& view, std::vector<ReplacementItem>& items);
// Every material slot of every node, under the current camera's view.
void RenderNodesWithReplacement(const VisibleNode* nodes, size_t count, Shader& replacement, const char* tagName);
// The material slot of every record, at its sort distance.
void RenderObjectsWithReplacement(const RenderObjectList& records, Shader& replacement, const char* tagName);
