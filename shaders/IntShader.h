// IntShader: the run-time shader a device draws with, built from one parse tree: the subshaders this device can
// run (its own, then its fallback's), each with reference-counted passes, the property defaults, and what the
// render loops read without searching (active subshader, queue, render-path subshaders, shadow passes).
//
// A pass keeps its render state as values that may name shader properties; the device state objects (blend,
// depth, raster, stencil) are resolved per state key, the hash of the state-relevant property values of a sheet,
// and kept for the life of the pass.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/ShaderCombinerDesc.h"
#include "shaders/ShaderParseTree.h"

class ShaderErrorList;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct GfxBlendStateDesc;
struct GfxDepthStateDesc;
struct GfxRasterStateDesc;
struct GfxStencilStateDesc;
struct TextureCombiners;
class Shader;
class VertexChannelBindings;

namespace Shadekiln
{
class IntShader;
class Program;
class PropertySheet;

using ShaderTagMap = std::map<int32_t, int32_t>;

enum PassLightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeCount
};
const char* GetLightModeName(int32_t lightMode);

// One set of device state objects, resolved for one state key.
struct DeviceStateSet
{
    int32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

struct PassState
{
    std::vector<DeviceStateSet> stateSets; // entry 0 made at build time with key 0 against the global sheet
    ParserValue alphaTestReference;
    ParserValue shininess;
    ParserColorValue color, diffuse, ambient, specular, emission;
    ParserValue stencilReference;
    bool lighting = false;
    bool separateSpecular = false;
    ParserValue fogStart, fogEnd, fogDensity;
    ParserColorValue fogColor;
    int32_t fogMode = -1;
    int32_t colorMaterial = 0;
    Program* programs[kParserProgramSlotCount] = {};
    bool programFailed = false;
    std::vector<int32_t> statePropertyNames;
    bool usesUndeclaredProperty = false;
    // Blend group, in this order.
    ParserValue blendSource, blendDestination, alphaBlendSource, alphaBlendDestination, blendOperation,
        alphaBlendOperation, colorMask, alphaTest, alphaToMask;
    ParserValue depthWrite, depthTest;
    ParserValue cull;
    ParserValue offsetUnits, offsetFactor;
    ParserValue stencilReadMask, stencilWriteMask;
    // general, front, back; each compare, pass, fail, depth-fail
    ParserValue stencilOps[3][4];

    // Makes sure an entry for the key exists; its values are resolved against sheet (none: the global sheet).
    void GetStateSet(int32_t key, const PropertySheet* sheet);
    const DeviceStateSet* FindStateSet(int32_t key) const;
};

// The device descriptions of a state resolved against a sheet, without creating device objects.
void ResolveStateDescs(const PassState& state, const PropertySheet* sheet, GfxBlendStateDesc& blend,
                       GfxDepthStateDesc& depth, GfxRasterStateDesc& raster, GfxStencilStateDesc& stencil);

struct TextureStage
{
    int32_t textureProperty = -1;
    int32_t matrixProperty = -1;
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    ParserColorValue constantColor;
    bool hasConstantColor = false;
};

class Pass
{
public:
    enum Type : int32_t { kNormal = 0, kGrab = 2 };

    static Pass* BuildNormal(const ParserPass& parsed, ShaderErrorList& errors, std::vector<int32_t>& usedNames,
                             const std::string& shaderName);
    static Pass* BuildGrab(const ParserGrabPass& parsed);

    void Retain() { ++refCount; }
    void Release();
    int32_t GetRefCount() const { return refCount; }
    void ReleaseGpuState();

    int32_t GetLightMode();
    int32_t GetLightModeWord() const { return lightModeWord; }
    bool IsSupported(const PropertySheet* sheet, const std::string& shaderName);
    // Brings the channel bindings up to date (fixed-function ones are built from the state and the stages'
    // coordinate generation in the sheet) and answers the source channels the pass reads.
    uint32_t ComputeChannelMask(const PropertySheet* sheet);
    void RegisterStateProperties(const PropertySheet* defaults, std::vector<int32_t>& shaderStateNames);
    // Sets the main device up to draw this pass with the sheet's values: fog, programs for the active keywords,
    // lighting, material, colour, the device state objects of the state key, combiners; a grab pass grabs the
    // screen. Answers the channel bindings to draw with, none for a grab pass or a type that draws nothing.
    const VertexChannelBindings* ApplyPass(int32_t stateKey, const PropertySheet* sheet, const Shader* owner);
    // A fingerprint of what the pass's programs read from the sheet, with the pass and the material keywords.
    int32_t ComputePropertyHash(uint64_t materialKeywords, const PropertySheet* sheet, const Shader* owner);

    PassState state;
    ParserChannelBindings channels;
    uint32_t programChannelMask = 0;
    std::string name;
    int32_t type = kNormal;
    std::vector<TextureStage> stages;
    ShaderTagMap tags;
    int32_t grabTextureName = -1;
    TextureCombiners* textureCombiners = nullptr;
    std::vector<ShaderCombinerDesc> combinerDescs; // the stages as the device takes them; the record points here
    std::vector<int32_t> referencedProperties; // sorted, unique
    uint32_t referencedSize = 0;

private:
    Pass() = default;
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Reference(const ParserValue& value, uint32_t size, std::vector<int32_t>& usedNames);
    void ReferenceColor(const ParserColorValue& color, std::vector<int32_t>& usedNames);
    // A program parameter's user property: referenced for the draw's values, not a used name of the subshader.
    void ReferenceParam(int32_t index, uint32_t size);
    bool IsStateDrawable() const;

    void ApplyGrab();

    int32_t refCount = 1;
    int32_t lightModeWord = 0;
    VertexChannelBindings* ownBindings = nullptr; // the pass's own channels in the device's form; owned
};

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // A copy that shares every pass of the array (one new reference each), as fallback users take it.
    SubShader* CloneForFallback() const;
    bool CheckSupport(const PropertySheet* sheet, const std::string& shaderName);
    void ComputeFlags();
    int32_t FindPassByLightMode(int32_t lightMode) const;
    void InsertPassAtFront(Pass* pass);
    int32_t GetTagValue(int32_t tagID) const;

    std::vector<Pass*> passes; // one reference per entry
    int32_t drawnPassCount = 0;
    ShaderTagMap tags;
    uint32_t channelMask = 0;
    std::vector<int32_t> usedPropertyNames;
    int32_t lod = 0;
    uint32_t renderPathFlags = 0;
    bool hasForwardAddPass = false;
    bool forwardAddUsesShadows = false;
    bool needsDefaultPass = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t shadowCollectorPass = -1;
    int32_t queue = -1;
};

class IntShader
{
public:
    IntShader() = default;
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    void PostLoadSetup();
    int32_t GetTagValue(int32_t tagID, bool activeOnly) const;
    int32_t GetSubShaderQueue(int32_t index) const;
    const std::string* FindDependencyShaderName(const std::string& dependency) const;
    PropertySheet* CopyPropertyDefaults() const;
    void ReleaseGpuState();
    void PrepareStateObjects(int32_t key, const PropertySheet* sheet);
    static int32_t ComputeStateKey(const std::vector<int32_t>& indices, const PropertySheet* sheet);

    int32_t GetSubShaderCount() const { return static_cast<int32_t>(subShaders.size()); }
    SubShader& GetSubShader(int32_t index) const { return *subShaders[static_cast<size_t>(index)]; }
    SubShader& GetActiveSubShader() const { return GetSubShader(activeSubShader); }

    std::vector<SubShader*> subShaders; // owned
    int32_t renderPathSubShader[4] = {-1, -1, -1, -1};
    int32_t activeSubShader = 0;
    int32_t renderQueue = 2000;
    int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    std::vector<int32_t> statePropertyNames;
    PropertySheet* propertyDefaults = nullptr; // one reference held
    std::string customEditor;
    std::string fallback;
    std::vector<std::pair<std::string, std::string>> dependencies;
    std::string name; // the parsed shader name, for messages
};

// Parses and builds. The parse tree is handed out (none when the text did not parse); none when the parse
// listed an error or no subshader can run here.
IntShader* ParseAndBuildShader(const char* text, size_t length, std::vector<std::string>& dependencies,
                               bool baked, ParserShader*& outParseTree, ShaderErrorList& errors, int32_t renderer);

// Render-queue text ("Geometry+1") to its number; false when no queue name starts the text.
bool ParseRenderQueue(const std::string& text, int32_t& outQueue);

// Who answers a shader-name lookup for fallbacks, UsePass and dependencies: the run-time shader of the named
// shader, none when there is none or it is still being built (a cycle). Unset, the engine's built-in shaders
// answer.
using ShaderDependencyLookup = const IntShader* (*)(const std::string& name);
void SetShaderDependencyLookup(ShaderDependencyLookup lookup);
ShaderDependencyLookup GetShaderDependencyLookup();
// Records the name among the dependencies unless baked, then asks the lookup.
const IntShader* FindShaderForDependency(const std::string& name, std::vector<std::string>& dependencies,
                                         bool baked);

// The built-in shaders the engine keeps by name (the default lookup); a null shader marks one being built.
void RegisterBuiltinRunTimeShader(const std::string& name, const IntShader* shader);
void UnregisterBuiltinRunTimeShader(const std::string& name);
const IntShader* FindBuiltinRunTimeShader(const std::string& name);

// Whether render textures are enabled, which grab passes need. Unset: enabled.
using RenderTextureSupportQuery = bool (*)();
void SetRenderTextureSupportQuery(RenderTextureSupportQuery query);

// The run-time shader as text: subshaders, passes, light modes, referenced properties, queue, LOD, render paths.
std::string DescribeIntShader(const IntShader& shader);
} // namespace Shadekiln
