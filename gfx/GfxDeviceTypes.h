// GfxDeviceTypes: the plain records the device operations take: state descriptions, lights, fog, texture
// uploads and CPU skinning jobs.
#pragma once

#include <compare>
#include <cstdint>

#include "core/ColorRGBA.h"

class VBO;
struct BlendShapeData;
struct Matrix4x4f;

// A depth state as pass set-up describes it; compare functions 0 (disabled) to 8 (always).
struct GfxDepthStateDesc
{
    uint8_t write = 0;
    int32_t compareFunction = 0;
    auto operator<=>(const GfxDepthStateDesc&) const = default;
};

struct GfxBlendStateDesc
{
    uint8_t renderTargetWriteMask = 15; // bit 3 red, 2 green, 1 blue, 0 alpha
    uint8_t blendEnable = 0;
    int32_t sourceBlend = 1;
    int32_t destinationBlend = 0;
    int32_t sourceBlendAlpha = 1;
    int32_t destinationBlendAlpha = 0;
    int32_t blendOperation = 0;
    int32_t blendOperationAlpha = 0;
    uint8_t alphaToMask = 0;
    int32_t alphaTest = 0;       // compare function of the alpha test; 0 none
    bool operator==(const GfxBlendStateDesc&) const = default;
};

struct GfxStencilStateDesc
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 0xff;
    uint8_t writeMask = 0xff;
    int32_t stencilFuncFront = 8;
    int32_t stencilPassOpFront = 0;
    int32_t stencilFailOpFront = 0;
    int32_t stencilZFailOpFront = 0;
    int32_t stencilFuncBack = 8;
    int32_t stencilPassOpBack = 0;
    int32_t stencilFailOpBack = 0;
    int32_t stencilZFailOpBack = 0;
    bool operator==(const GfxStencilStateDesc&) const = default;
};

struct GfxRasterStateDesc
{
    int32_t cullMode = 2;        // 0 off, 1 front, 2 back
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    bool operator==(const GfxRasterStateDesc&) const = default;
};

// Cached state objects each device makes from a description; compared by address.
struct DeviceBlendState
{
    GfxBlendStateDesc desc;
};
struct DeviceDepthState
{
    GfxDepthStateDesc desc;
};
struct DeviceStencilState
{
    GfxStencilStateDesc desc;
};
struct DeviceRasterState
{
    GfxRasterStateDesc desc;
};

// A light as the fixed-function and built-in light parameters take it.
struct GfxLight
{
    float position[3] = {0, 0, 0};        // direction for a directional light
    float spotDirection[3] = {0, 0, 1};
    float color[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = -1.0f;              // degrees; 0 or below is no spot
    int32_t type = 0;                     // 0 spot, 1 directional, 2 point
};
constexpr int32_t kGfxLightDirectional = 1;

struct GfxFogParams
{
    int32_t mode = 0;                     // 0 off, 1 linear, 2 exp, 3 exp2
    float color[4] = {0, 0, 0, 0};
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
};

// A fixed-function value as a pass names it, for the recording forms that keep named values live: a float property
// (name index), or the literal when the property is -1.
struct GfxFloatReference
{
    GfxFloatReference(int32_t propertyIndex = -1, float literalValue = 0.0f)
        : property(propertyIndex), literal(literalValue) {}
    int32_t property = -1;
    float literal = 0.0f;
};

// A fixed-function colour as a pass names it: a vector property for the whole colour, else per component a float
// property or the literal component.
struct GfxColorReference
{
    GfxColorReference() = default;
    // The whole colour from a vector property (name index).
    GfxColorReference(int32_t colorPropertyIndex) : colorProperty(colorPropertyIndex) {}
    // A literal colour: nothing named.
    GfxColorReference(const ColorRGBAf& color) : literal{color.r, color.g, color.b, color.a} {}
    bool IsNamed() const
    {
        return colorProperty != -1 || componentProperties[0] != -1 || componentProperties[1] != -1 ||
               componentProperties[2] != -1 || componentProperties[3] != -1;
    }

    int32_t colorProperty = -1;
    int32_t componentProperties[4] = {-1, -1, -1, -1};
    float literal[4] = {0, 0, 0, 0};
};

// Image data for a texture upload; the caller keeps the bytes alive for the call.
struct GfxTextureUpload
{
    const uint8_t* data = nullptr;
    int32_t dataSizeBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t format = 0;
    int32_t mipCount = 1;
    uint32_t uploadFlags = 0;
    int32_t colorSpace = 0;
    int32_t skipMipCount = 0;   // leading levels of the data not to upload (lower quality settings)
};

// One mesh skinned on a job thread. The record's buffers (source, influences, bones) are owned by the record
// when ownedMemory is set and released once skinning is over.
struct SkinMeshInfo
{
    const Matrix4x4f* boneMatrices = nullptr;
    const uint8_t* sourceBegin = nullptr;
    const uint8_t* sourceEnd = nullptr;
    const void* influences = nullptr;     // one BoneInfluence1, 2 or 4 per vertex
    int32_t bonesPerVertex = 4;           // 1, 2 or 4
    int32_t layout = 0;                   // SkinKernelLayout
    void* outVertices = nullptr;          // the destination; the mapped buffer when one is given
    VBO* destination = nullptr;           // null when outVertices is the caller's memory
    void* ownedMemory = nullptr;          // freed (label 58) with the record's buffers

    // The renderer's form: a strided stream, optional blend shapes, and its own job function.
    int32_t boneCount = 0;                // 0: blend shapes only
    int32_t vertexCount = 0;
    int32_t sourceStride = 0;
    int32_t outputStride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    const float* blendWeights = nullptr;
    int32_t blendWeightCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    bool gpu = false;                     // skinned by the device on the GPU, not by a job
    void* (*deform)(void* skinMeshInfo) = nullptr;   // null: DeformSkinnedMeshJob
};

// Skins one record's vertices into its output; the job function of the CPU skinning jobs.
void* DeformSkinnedMeshJob(void* skinMeshInfo);
// Frees what the record owns and forgets it.
void ReleaseSkinMeshBuffers(SkinMeshInfo& info);
