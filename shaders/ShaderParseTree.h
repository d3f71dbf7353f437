// ShaderParseTree: the records the shader language's parser builds from one shader text, and the small
// operations that fill them (properties, channel bindings, program parameters, keyword masks).
//
// A render-state value is a constant or a reference to a shader property (its FastPropertyName index), which
// the material's sheets resolve at draw time. Every record owns what it points to; deleting the shader deletes
// the whole tree.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ShaderErrorList;

namespace Shadekiln
{
// Tag name ID to tag value ID (ShaderTags).
using ParserTagMap = std::map<int32_t, int32_t>;

// A constant, or with a property index the property's value at draw time (the constant is then 0).
// Enumerated states (compare functions, blend factors, cull modes, masks) hold their code as a float.
struct ParserValue
{
    float value = 0.0f;
    int32_t propertyIndex = -1;
};

// A colour as states and stages keep it: four components, or the whole colour from one property.
struct ParserColorValue
{
    ParserValue components[4] = {{}, {}, {}, {0.0f, -1}};
    int32_t colorPropertyIndex = -1; // -1 when the colour is given by components
};

// Four plain numbers, as a property's vector or colour default is written.
struct ParserVector4
{
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A colour as the parser reads it; the name (the bracketed form's property name, else empty) is dropped when the
// colour is stored.
struct ParserColor
{
    std::string name;
    ParserColorValue color;
};

constexpr int32_t kParserBindingTargetCount = 29;

// Source channel per binding target (0 none, 1 vertex, 2 colour, 3 normal, 4 generic texture coordinate, 5-12
// texture coordinates 0-7, 13-28 attributes 0-15). Sources: 0 vertex, 1 normal, 2 colour, 3 first and 4 second
// texture coordinate, 5 tangent, -1 unbound.
struct ParserChannelBindings
{
    ParserChannelBindings();

    int32_t sourceForTarget[kParserBindingTargetCount];
    uint32_t targetMask = 0; // bit per bound target
    uint32_t sourceMask = 0; // bit per source channel used
};

// Whether a source may feed a target; every other pair is refused.
bool IsValidChannelBinding(int32_t source, int32_t target);
// Records the pair. With validate, an invalid pair reports "Invalid channel binding (%d to %d)" as an error at
// line 0 and adds nothing. Target 0 sets only the source's mask bit.
void AddChannelBinding(ParserChannelBindings& bindings, int32_t source, int32_t target, bool validate,
                       ShaderErrorList& errors);
// Copies every bound target of from into into; targets from leaves unbound keep their binding.
void MergeChannelBindings(ParserChannelBindings& into, const ParserChannelBindings& from);

struct ParserStencilFaces
{
    ParserValue pass;
    ParserValue fail;
    ParserValue zFail;
    ParserValue compare = {8.0f, -1};
};

// Every render state a pass keeps, with the defaults of the root scope.
struct ParserRenderState
{
    ParserRenderState();

    ParserValue zTest = {4.0f, -1};         // 0 no test, 1 never ... 8 always
    ParserValue zWrite = {1.0f, -1};        // 0 or 1
    ParserValue alphaTest;                  // 0 no alpha test, else 1-8
    ParserValue alphaTestReference;
    ParserValue shininess;
    ParserValue cull = {2.0f, -1};          // 0 off, 1 front, 2 back
    ParserValue offsetFactor;
    ParserValue offsetUnits;
    bool lighting = false;
    ParserValue alphaToMask;
    ParserValue blendSource = {1.0f, -1};
    ParserValue blendDestination;
    ParserValue alphaBlendSource = {1.0f, -1};
    ParserValue alphaBlendDestination;
    ParserValue blendOperation;
    ParserValue alphaBlendOperation;
    ParserValue colorMask = {15.0f, -1};    // R 8, G 4, B 2, A 1
    ParserColorValue color;
    ParserColorValue diffuse;
    ParserColorValue ambient;
    ParserColorValue specular;
    ParserColorValue emission;
    bool separateSpecular = false;
    ParserStencilFaces stencil;             // both faces
    ParserStencilFaces stencilFront;
    ParserStencilFaces stencilBack;
    ParserValue stencilReadMask = {255.0f, -1};
    ParserValue stencilWriteMask = {255.0f, -1};
    ParserValue stencilReference;
    ParserValue fogStart;                   // bound to "tavix_FogStart"
    ParserValue fogEnd;                     // bound to "tavix_FogEnd"
    ParserValue fogDensity;                 // bound to "tavix_FogDensity"
    ParserColorValue fogColor;              // bound as a whole to "tavix_FogColor"
    int32_t fogMode = -1;                   // 0 off, 1 linear, 2 exp, 3 exp2, -1 not set
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;              // 0 none, 1 emission, 2 ambient and diffuse
    ParserChannelBindings channels;
};

// One open scope of the parse (root, Category, SubShader, Pass, Material, Fog, Stencil).
struct ParserState
{
    std::string name; // upper-cased
    ParserRenderState render;
    ParserTagMap tags;
    int32_t lod = 0;
};

// One SetTexture.
struct ParserTextureStage
{
    int32_t textureProperty = -1;
    int32_t matrixProperty = -1;
    // Packed: bits 0-7 second source, 8-15 operation, 16-23 first source, 24-31 scale.
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    ParserValue constantColor[4];
    int32_t constantColorProperty = -1;
    bool hasConstantColor = false;
};

enum ParserPropertyKind : int32_t
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};

constexpr int32_t kParserPropertyHideInInspector = 1 << 0;
constexpr int32_t kParserPropertyPerRendererData = 1 << 1;

// A texture property's options as the block after its default reads them.
struct ParserTextureDefault
{
    std::string matrixName;
    std::string textureName;
    int32_t dimension = 5;
    int32_t texGen = 0;
};

struct ParserProperty
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes; // less HideInInspector and PerRendererData
    int32_t kind = kParserPropertyFloat;
    int32_t flags = 0;
    float defaultValue[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // range: default, minimum, maximum
    std::string textureMatrixName;
    std::string defaultTextureName;
    int32_t textureDimension = 5;
    int32_t texGen = 0;
};

// Name, description and attributes of a new property: the two flag attributes (letter case ignored) become
// flags, any other attribute is kept in order.
ParserProperty MakeParserProperty(std::string name, std::string description, int32_t kind,
                                  const std::vector<std::string>& attributes);

enum ParserParamType : int32_t
{
    kParserParamFloat = 0,
    kParserParamInt = 1,
    kParserParamBool = 2,
    kParserParamHalf = 3,
    kParserParamShort = 4,
};

struct ParserVectorParam
{
    std::string name;
    int32_t type = kParserParamFloat;
    int32_t index = 0;
    int32_t componentCount = 4;
};

struct ParserMatrixParam
{
    std::string name;
    int32_t type = kParserParamFloat; // float or half
    int32_t index = 0;
    int32_t rowCount = 4;
};

struct ParserTextureParam
{
    std::string name;
    int32_t index = 0;
    int32_t sampler = 0;
    int32_t dimension = 0;
};

struct ParserBufferBinding
{
    std::string name;
    int32_t index = 0;
};

struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserVectorParam> vectorParams;
    int32_t byteSize = 0;
};

// One sub-program kept for the current graphics API.
struct ParserProgram
{
    ParserProgram();

    // Into the program's own list until a constant buffer is opened, then into the last buffer's.
    void AddVectorParam(ParserVectorParam param);
    void AddMatrixParam(ParserMatrixParam param);

    std::string text;
    ParserChannelBindings channels; // not validated
    uint64_t keywordMask = 0;       // bit per keyword index
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferBinding> bufferBindings;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserBufferBinding> constantBufferBindings;
};

using ParserProgramList = std::vector<ParserProgram*>; // owned by whoever holds the list
void DeleteParserProgramList(ParserProgramList* list);

enum ParserPassType : int32_t
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

class ParserBasePass
{
public:
    virtual ~ParserBasePass() = default;
    int32_t GetType() const { return type; }

protected:
    explicit ParserBasePass(int32_t passType) : type(passType) {}

private:
    int32_t type;
};

constexpr int32_t kParserProgramSlotCount = 6; // 0 never filled, 1 vp, 2 fp, 3 gp, 4 hp, 5 dp

class ParserPass : public ParserBasePass
{
public:
    ParserPass() : ParserBasePass(kParserPassNormal) {}
    ~ParserPass() override;
    ParserPass(const ParserPass&) = delete;
    ParserPass& operator=(const ParserPass&) = delete;

    std::string name;
    ParserRenderState render;
    ParserTagMap tags;
    int32_t lod = 0;
    std::vector<ParserTextureStage> stages;
    ParserProgramList* programs[kParserProgramSlotCount] = {}; // owned; null when the pass has none
};

class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(std::string passReference)
        : ParserBasePass(kParserPassUse), reference(std::move(passReference))
    {
    }
    std::string reference; // as written after UsePass
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    std::string name; // upper-cased
    std::string textureName;
    ParserTagMap tags;
};

using ParserPassList = std::vector<ParserBasePass*>; // owned by whoever holds the list
void DeleteParserPassList(ParserPassList* list);

struct ParserSubShader
{
    ParserSubShader() = default;
    ~ParserSubShader();
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;

    ParserPassList passes; // owned, in text order
    ParserTagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    ParserShader() = default;
    ~ParserShader();
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;

    std::vector<ParserProperty> properties;
    std::vector<ParserSubShader*> subShaders; // owned, in text order, categories flattened
    std::string name;
    std::string customEditor;
    std::string fallback;
    std::vector<std::pair<std::string, std::string>> dependencies; // (dependency name, shader name)
    bool fallbackOff = false;
};
} // namespace Shadekiln
