/* ShaderGrammar: the shader language's token kinds and grammar; bison makes the parser and the kinds' header.

   Every rule owns the records its symbols carry: a rule that consumes a record takes it over or deletes it, and
   every token text goes back to the token-text allocator once it has been copied. When a parse fails, the
   destructors below free whatever is still on the parser's stack; the scope stack and the program slots are
   emptied by ParseShaderText. */

%define api.prefix {shaderyy}
/* Token names for tools and messages; the parser's own "syntax error" text stays the plain one. */
%token-table

%code top {
#include "core/MemoryLabels.h"
#include "core/MemoryManager.h"

/* The parser's stacks start in the parse call; deeper nesting moves them to labelled memory. */
#define YYMALLOC(size) AllocWithLabel((size), 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define YYFREE(pointer) FreeWithLabel((pointer), kMemShader)
}

%code requires {
#include <cstdint>

#include "shaders/ShaderParseTree.h"
}

%code {
#include <cmath>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "core/FormatString.h"
#include "core/StackAllocator.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/FastPropertyName.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderLexer.h"
#include "shaders/ShaderParser.h"
#include "shaders/ShaderTags.h"

using namespace Shadekiln;

namespace
{
/* Process-wide for the duration of one parse. */
struct ShaderParseContext
{
    ParserShader* shader = nullptr;      // being built; owned by ParseShaderText
    std::deque<ParserState*> scopes;     // the root and one copy per open block; owned
    ShaderErrorList* errors = nullptr;   // lent by the caller
    int32_t renderer = 0;
    ParserProgramList* programSlots[kParserProgramSlotCount] = {}; // owned until a pass takes them
    bool skipSubProgram = false;
};

ShaderParseContext gParse;
std::string gParsedShaderName;
bool gLeftTokenTexts = false;

std::string TakeText(char* text)
{
    std::string copy(text);
    FreeShaderTokenText(text);
    return copy;
}

int32_t TakePropertyIndex(char* text)
{
    const int32_t index = FastPropertyName(text).index;
    FreeShaderTokenText(text);
    return index;
}

/* Numbers are floats; out-of-range and NaN values saturate instead of overflowing the conversion. */
int32_t TruncateNumber(float number)
{
    if (std::isnan(number))
        return 0;
    if (number >= 2147483648.0f)
        return INT32_MAX;
    if (number <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(number);
}

ParserValue* NewValue(float value)
{
    return new ParserValue{value, -1};
}

ParserValue* NewPropertyValue(char* text)
{
    return new ParserValue{0.0f, TakePropertyIndex(text)};
}

ParserValue TakeValue(ParserValue* value)
{
    const ParserValue copy = *value;
    delete value;
    return copy;
}

ParserColorValue TakeColor(ParserColor* color)
{
    const ParserColorValue copy = color->color;
    delete color;
    return copy;
}

ParserColor* NewComponentColor(ParserValue* r, ParserValue* g, ParserValue* b, ParserValue* a)
{
    auto* color = new ParserColor();
    color->color.components[0] = TakeValue(r);
    color->color.components[1] = TakeValue(g);
    color->color.components[2] = TakeValue(b);
    color->color.components[3] = a != nullptr ? TakeValue(a) : ParserValue{1.0f, -1};
    return color;
}

ParserVector4* NewVector(float x, float y, float z, float w)
{
    auto* vector = new ParserVector4();
    vector->values[0] = x;
    vector->values[1] = y;
    vector->values[2] = z;
    vector->values[3] = w;
    return vector;
}

ParserState* TopScope()
{
    return gParse.scopes.back();
}

ParserState* PushScope()
{
    gParse.scopes.push_back(new ParserState(*TopScope()));
    return gParse.scopes.back();
}

void PopScope()
{
    delete gParse.scopes.back();
    gParse.scopes.pop_back();
}

void ClearProgramSlots()
{
    for (ParserProgramList*& slot : gParse.programSlots)
    {
        DeleteParserProgramList(slot);
        slot = nullptr;
    }
}

void StoreProgramList(char* kindText, ParserProgramList* list)
{
    static const char* const kKinds[] = {"vp", "fp", "gp", "hp", "dp"};
    const std::string kind = TakeText(kindText);
    int32_t slot = 0;
    for (int32_t i = 0; i < 5 && slot == 0; ++i)
        if (kind == kKinds[i])
            slot = i + 1;
    if (slot == 0)
    {
        AddShaderError(*gParse.errors, "Shader program had errors", CurrentLine(), false);
        DeleteParserProgramList(list);
        return;
    }
    if (gParse.programSlots[slot] != nullptr)
    {
        AddShaderError(*gParse.errors, FormatString("Shader program of type '%s' already exists", kind.c_str()),
                       CurrentLine(), false);
        DeleteParserProgramList(gParse.programSlots[slot]);
    }
    gParse.programSlots[slot] = list;
}

/* The API pattern a sub-program's name must contain on this renderer; none keeps every sub-program. */
const char* SubProgramPattern(int32_t renderer)
{
    switch (renderer)
    {
    case 0: return "opengl";
    case 1: return "d3d9";
    case 2: return "d3d11";
    case 3: return "ps3";
    case 6: return "xbox360";
    case 8: return "gles ";
    case 9: return "flash";
    case 10: return "glesdesktop ";
    case 12: return "psp2";
    case 13: return "ps4";
    case 14: return "xboxone";
    default: return nullptr;
    }
}

bool SkipsSubProgram(const char* name)
{
    const char* pattern = SubProgramPattern(gParse.renderer);
    return pattern != nullptr && strstr(name, pattern) == nullptr;
}

ParserProperty& AddProperty(std::vector<ParserProperty>* list, std::vector<std::string>* attributes, char* name,
                            char* description, int32_t kind)
{
    std::string nameText = TakeText(name);
    std::string descriptionText = TakeText(description);
    list->push_back(MakeParserProperty(std::move(nameText), std::move(descriptionText), kind, *attributes));
    delete attributes;
    return list->back();
}

void SetPropertyDefault(ParserProperty& property, ParserVector4* vector)
{
    for (int i = 0; i < 4; ++i)
        property.defaultValue[i] = vector->values[i];
    delete vector;
}

void SetTextureProperty(ParserProperty& property, int32_t dimension, char* textureName,
                        ParserTextureDefault* options)
{
    if (options != nullptr)
    {
        property.textureMatrixName = options->matrixName;
        property.texGen = options->texGen;
        delete options;
    }
    property.textureDimension = dimension;
    property.defaultTextureName = TakeText(textureName);
}

void AddTag(ParserTagMap* tags, char* name, char* value)
{
    const int32_t nameID = GetShaderTagID(TakeText(name));
    (*tags)[nameID] = GetShaderTagID(TakeText(value));
}

/* Keys already present keep their value. */
void MergeTags(ParserTagMap& into, ParserTagMap* from)
{
    into.insert(from->begin(), from->end());
    delete from;
}

void AddBinding(ParserChannelBindings& bindings, char* sourceName, int32_t target, bool validate)
{
    const int32_t source = ShaderChannelFromName(TakeText(sourceName));
    AddChannelBinding(bindings, source, target, validate, *gParse.errors);
}

uint32_t PackCombiner(int32_t first, int32_t operation, int32_t second, int32_t scale)
{
    return (static_cast<uint32_t>(scale) & 0xFFu) << 24 | (static_cast<uint32_t>(first) & 0xFFu) << 16 |
           (static_cast<uint32_t>(operation) & 0xFFu) << 8 | (static_cast<uint32_t>(second) & 0xFFu);
}

void AddVector(ParserProgram* program, int32_t type, float index, char* name, int32_t componentCount)
{
    std::string nameText = TakeText(name);
    if (program != nullptr)
        program->AddVectorParam(ParserVectorParam{std::move(nameText), type, TruncateNumber(index), componentCount});
}

void AddMatrix(ParserProgram* program, int32_t type, float index, char* name, int32_t rowCount)
{
    std::string nameText = TakeText(name);
    if (program != nullptr)
        program->AddMatrixParam(ParserMatrixParam{std::move(nameText), type, TruncateNumber(index), rowCount});
}

void AddTexture(ParserProgram* program, int32_t index, char* name, int32_t dimension, int32_t sampler)
{
    std::string nameText = TakeText(name);
    if (program != nullptr)
        program->textureParams.push_back(ParserTextureParam{std::move(nameText), index, sampler, dimension});
}
} // namespace
}

%code provides {
/* The scanner hands the parser one token at a time; shaderyylval holds its value. */
int shaderyylex();
void shaderyyerror(const char* message);
/* The declared name of a named token kind ("TOK_SHADER"); null for a single character or an unknown kind. */
const char* ShaderTokenKindName(int kind);
}

/* One 64-bit slot per symbol: the value of a valued keyword, a number, a text in the parse's token-text
   allocator, or a record of the parse tree. */
%union {
    int32_t intValue;
    float number;
    char* text;
    bool flag;
    uint32_t combiner;
    Shadekiln::ParserValue* value;
    Shadekiln::ParserColor* color;
    Shadekiln::ParserVector4* vector;
    std::vector<Shadekiln::ParserProperty>* properties;
    std::vector<std::string>* texts;
    Shadekiln::ParserTextureDefault* textureDefault;
    Shadekiln::ParserChannelBindings* bindings;
    Shadekiln::ParserTagMap* tags;
    Shadekiln::ParserState* state;
    Shadekiln::ParserTextureStage* stage;
    std::vector<Shadekiln::ParserTextureStage>* stages;
    Shadekiln::ParserBasePass* pass;
    Shadekiln::ParserGrabPass* grabPass;
    Shadekiln::ParserPassList* passes;
    Shadekiln::ParserSubShader* subShader;
    Shadekiln::ParserProgramList* programs;
    Shadekiln::ParserProgram* program;
}

/* Group A keywords. */
%token TOK_PROPERTIES TOK_RANGE TOK_BIND TOK_BINDCHANNELS TOK_TAGS TOK_LOD TOK_SHADER TOK_SUBSHADER TOK_CATEGORY
%token TOK_FALLBACK TOK_DEPENDENCY TOK_CUSTOMEDITOR TOK_ON TOK_OFF TOK_SEPARATESPECULAR TOK_OFFSET TOK_NAME
%token TOK_ZWRITE TOK_ZTEST TOK_ALPHATEST TOK_FOG TOK_STENCIL TOK_COLORMASK TOK_ALPHATOMASK TOK_CULL
%token <intValue> TOK_CULL_MODE
%token TOK_MATERIAL TOK_AMBIENT TOK_DIFFUSE TOK_SPECULAR TOK_EMISSION TOK_SHININESS
%token TOK_BLEND TOK_BLENDOP
%token <intValue> TOK_BLEND_FACTOR TOK_BLEND_OP
%token TOK_COLORMATERIAL TOK_COLOR TOK_LIGHTING TOK_PASS TOK_GRABPASS TOK_USEPASS TOK_PROGRAM TOK_SUBPROGRAM
%token TOK_GPUPROGRAMID

/* Group B keywords. */
%token TOK_SETTEXTURE
%token <intValue> TOK_TEXTURE_DIM
%token TOK_FLOAT TOK_VECTOR TOK_MATRIX TOK_MATRIX_HALF TOK_KEYWORDS TOK_CONSTBUFFER TOK_BINDCB TOK_SETBUFFER
%token TOK_VECTOR_INT TOK_SCALAR_INT TOK_VECTOR_BOOL TOK_SCALAR_BOOL TOK_VECTOR_HALF TOK_SCALAR_HALF
%token TOK_VECTOR_SHORT TOK_SCALAR_SHORT

/* Keywords of one mode. */
%token TOK_CONSTANTCOLOR TOK_COMBINE
%token <intValue> TOK_COMBINE_SOURCE
%token TOK_ONE TOK_DOUBLE TOK_QUAD TOK_LERP TOK_DOT3 TOK_DOT3RGBA TOK_LIGHTMAPMODE TOK_TEXGEN
%token <intValue> TOK_TEXGEN_MODE TOK_CHANNEL TOK_COMPARE_FUNC TOK_COLOR_MASK
%token TOK_MODE TOK_DENSITY
%token <intValue> TOK_FOG_MODE
%token TOK_REF TOK_READMASK TOK_WRITEMASK TOK_COMP TOK_COMP_FRONT TOK_COMP_BACK
%token TOK_STENCIL_PASS TOK_STENCIL_FAIL TOK_STENCIL_ZFAIL TOK_PASS_FRONT TOK_FAIL_FRONT TOK_ZFAIL_FRONT
%token TOK_PASS_BACK TOK_FAIL_BACK TOK_ZFAIL_BACK
%token <intValue> TOK_STENCIL_OP TOK_COLOR_MATERIAL_MODE

/* Values. */
%token <text> TOK_BRACKET_NAME TOK_IDENTIFIER TOK_STRING
%token <number> TOK_NUMBER

%type <properties> properties_opt property_list
%type <texts> attribute_list keyword_list
%type <textureDefault> texture_options
%type <bindings> bind_list
%type <tags> tag_list
%type <state> state_list material_list fog_list stencil_list
%type <pass> pass_def
%type <grabPass> grabpass_items
%type <passes> subshader_body
%type <subShader> subshader
%type <stages> settexture_list
%type <stage> settexture stage_items
%type <combiner> combiner
%type <intValue> combine_source combine_scale combine_op
%type <programs> subprogram_list
%type <program> subprogram_items
%type <value> float_value blend_factor_value blend_op_value compare_value stencil_op_value cull_value
%type <value> color_mask_value switch_value
%type <flag> bool_value
%type <color> color_value
%type <vector> vector_literal

/* What a failed parse leaves on the stack. State blocks belong to the scope stack, and mid-rule actions carry
   no value, so neither has a destructor here. */
%destructor { FreeShaderTokenText($$); } <text>
%destructor { delete $$; } <value> <color> <vector> <properties> <texts> <textureDefault> <bindings> <tags>
%destructor { delete $$; } <stage> <stages> <pass> <grabPass> <subShader> <program>
%destructor { DeleteParserPassList($$); } <passes>
%destructor { DeleteParserProgramList($$); } <programs>

%start shader

%%

shader:
    TOK_SHADER TOK_STRING
        {
            /* The text stays on the stack until the rule ends, so a failed parse still frees it. */
            gParsedShaderName = $2;
            gParse.shader->name = $2;
        }
    '{' properties_opt
        {
            if ($5 != nullptr)
            {
                gParse.shader->properties = std::move(*$5);
                delete $5;
                $5 = nullptr;
            }
        }
    shader_items '}'
        { FreeShaderTokenText($2); }
    ;

shader_items:
    %empty
  | shader_items category
  | shader_items subshader { gParse.shader->subShaders.push_back($2); }
  | shader_items fallback_or_dependency
  | shader_items custom_editor
    ;

category:
    TOK_CATEGORY '{' { PushScope(); } state_list shader_items '}' { PopScope(); }
    ;

subshader:
    TOK_SUBSHADER '{' { PushScope(); } subshader_body '}'
        {
            auto* subShader = new ParserSubShader();
            subShader->passes = std::move(*$4);
            delete $4;
            subShader->tags = TopScope()->tags;
            subShader->lod = TopScope()->lod;
            PopScope();
            $$ = subShader;
        }
    ;

fallback_or_dependency:
    TOK_FALLBACK TOK_STRING { gParse.shader->fallback = TakeText($2); }
  | TOK_FALLBACK TOK_STRING ',' TOK_NUMBER { gParse.shader->fallback = TakeText($2); }
  | TOK_FALLBACK TOK_OFF { gParse.shader->fallbackOff = true; }
  | TOK_DEPENDENCY TOK_STRING '=' TOK_STRING
        {
            std::string dependency = TakeText($2);
            gParse.shader->dependencies.emplace_back(std::move(dependency), TakeText($4));
        }
    ;

custom_editor:
    TOK_CUSTOMEDITOR TOK_STRING { gParse.shader->customEditor = TakeText($2); }
    ;

/* States are allowed before each pass, not after the last one. */
subshader_body:
    state_list pass_def { $$ = new ParserPassList{$2}; }
  | subshader_body state_list pass_def { $1->push_back($3); $$ = $1; }
    ;

pass_def:
    TOK_PASS '{' { PushScope(); ClearProgramSlots(); } state_list settexture_list '}'
        {
            auto* pass = new ParserPass();
            const ParserState& state = *TopScope();
            pass->name = state.name;
            pass->render = state.render;
            pass->tags = state.tags;
            pass->lod = state.lod;
            pass->stages = std::move(*$5);
            delete $5;
            for (int32_t slot = 0; slot < kParserProgramSlotCount; ++slot)
            {
                pass->programs[slot] = gParse.programSlots[slot];
                gParse.programSlots[slot] = nullptr;
            }
            PopScope();
            $$ = pass;
        }
  | TOK_GRABPASS '{' grabpass_items '}' { $$ = $3; }
  | TOK_USEPASS TOK_STRING { $$ = new ParserUsePass(TakeText($2)); }
    ;

grabpass_items:
    %empty { $$ = new ParserGrabPass(); }
  | grabpass_items TOK_TAGS '{' tag_list '}' { MergeTags($1->tags, $4); $$ = $1; }
  | grabpass_items TOK_NAME TOK_STRING { $1->name = ToUpperCopy(TakeText($3)); $$ = $1; }
  | grabpass_items TOK_STRING { $1->textureName = TakeText($2); $$ = $1; }
    ;

properties_opt:
    %empty { $$ = nullptr; }
  | TOK_PROPERTIES '{' property_list '}' { $$ = $3; }
    ;

property_list:
    %empty { $$ = new std::vector<ParserProperty>(); }
  | property_list attribute_list TOK_IDENTIFIER '(' TOK_STRING ',' TOK_COLOR ')' '=' vector_literal
        {
            SetPropertyDefault(AddProperty($1, $2, $3, $5, kParserPropertyColor), $10);
            $$ = $1;
        }
  | property_list attribute_list TOK_IDENTIFIER '(' TOK_STRING ',' TOK_FLOAT ')' '=' vector_literal
        {
            SetPropertyDefault(AddProperty($1, $2, $3, $5, kParserPropertyVector), $10);
            $$ = $1;
        }
  | property_list attribute_list TOK_IDENTIFIER '(' TOK_STRING ',' TOK_VECTOR ')' '=' vector_literal
        {
            SetPropertyDefault(AddProperty($1, $2, $3, $5, kParserPropertyVector), $10);
            $$ = $1;
        }
  | property_list attribute_list TOK_IDENTIFIER '(' TOK_STRING ',' TOK_FLOAT ')' '=' TOK_NUMBER
        {
            AddProperty($1, $2, $3, $5, kParserPropertyFloat).defaultValue[0] = $10;
            $$ = $1;
        }
  | property_list attribute_list TOK_IDENTIFIER '(' TOK_STRING ',' TOK_RANGE '(' TOK_NUMBER ',' TOK_NUMBER ')' ')'
    '=' TOK_NUMBER
        {
            ParserProperty& property = AddProperty($1, $2, $3, $5, kParserPropertyRange);
            property.defaultValue[0] = $15;
            property.defaultValue[1] = $9;
            property.defaultValue[2] = $11;
            $$ = $1;
        }
  | property_list attribute_list TOK_IDENTIFIER '(' TOK_STRING ',' TOK_TEXTURE_DIM ')' '=' TOK_STRING
        {
            SetTextureProperty(AddProperty($1, $2, $3, $5, kParserPropertyTexture), $7, $10, nullptr);
            $$ = $1;
        }
  | property_list attribute_list TOK_IDENTIFIER '(' TOK_STRING ',' TOK_TEXTURE_DIM ')' '=' TOK_STRING
    '{' texture_options '}'
        {
            SetTextureProperty(AddProperty($1, $2, $3, $5, kParserPropertyTexture), $7, $10, $12);
            $$ = $1;
        }
    ;

attribute_list:
    %empty { $$ = new std::vector<std::string>(); }
  | attribute_list TOK_BRACKET_NAME { $1->push_back(TakeText($2)); $$ = $1; }
    ;

texture_options:
    %empty { $$ = new ParserTextureDefault(); }
  | texture_options TOK_TEXTURE_DIM { $1->dimension = $2; $$ = $1; }
  | texture_options TOK_TEXGEN TOK_TEXGEN_MODE { $1->texGen = $3; $$ = $1; }
  | texture_options TOK_MATRIX TOK_BRACKET_NAME { $1->matrixName = TakeText($3); $$ = $1; }
  | texture_options TOK_LIGHTMAPMODE { $$ = $1; }
    ;

bind_list:
    TOK_BIND TOK_STRING ',' TOK_CHANNEL
        {
            $$ = new ParserChannelBindings();
            AddBinding(*$$, $2, $4, true);
        }
  | bind_list TOK_BIND TOK_STRING ',' TOK_CHANNEL { AddBinding(*$1, $3, $5, true); $$ = $1; }
    ;

tag_list:
    %empty { $$ = new ParserTagMap(); }
  | tag_list TOK_IDENTIFIER '=' TOK_IDENTIFIER { AddTag($1, $2, $4); $$ = $1; }
  | tag_list TOK_STRING '=' TOK_STRING { AddTag($1, $2, $4); $$ = $1; }
    ;

state_list:
    %empty { $$ = TopScope(); }
  | state_list TOK_LOD TOK_NUMBER { $1->lod = TruncateNumber($3); $$ = $1; }
  | state_list TOK_NAME TOK_STRING { $1->name = ToUpperCopy(TakeText($3)); $$ = $1; }
  | state_list TOK_TAGS '{' tag_list '}' { MergeTags($1->tags, $4); $$ = $1; }
  | state_list TOK_BINDCHANNELS '{' bind_list '}'
        {
            MergeChannelBindings($1->render.channels, *$4);
            delete $4;
            $$ = $1;
        }
  | state_list TOK_MATERIAL '{' material_list '}'
        {
            const ParserRenderState& block = $4->render;
            ParserRenderState& render = $1->render;
            render.diffuse = block.diffuse;
            render.ambient = block.ambient;
            render.specular = block.specular;
            render.emission = block.emission;
            render.shininess = block.shininess;
            PopScope();
            $$ = $1;
        }
  | state_list TOK_FOG '{' fog_list '}'
        {
            const ParserRenderState& block = $4->render;
            ParserRenderState& render = $1->render;
            render.fogMode = block.fogMode;
            render.fogColor = block.fogColor;
            render.fogDensity = block.fogDensity;
            render.fogStart = block.fogStart;
            render.fogEnd = block.fogEnd;
            PopScope();
            $$ = $1;
        }
  | state_list TOK_STENCIL '{' stencil_list '}'
        {
            const ParserRenderState& block = $4->render;
            ParserRenderState& render = $1->render;
            render.stencil = block.stencil;
            render.stencilFront = block.stencilFront;
            render.stencilBack = block.stencilBack;
            render.stencilReadMask = block.stencilReadMask;
            render.stencilWriteMask = block.stencilWriteMask;
            render.stencilReference = block.stencilReference;
            PopScope();
            $$ = $1;
        }
  | state_list TOK_COLOR color_value { $1->render.color = TakeColor($3); $$ = $1; }
  | state_list TOK_LIGHTING bool_value { $1->render.lighting = $3; $$ = $1; }
  | state_list TOK_SEPARATESPECULAR bool_value { $1->render.separateSpecular = $3; $$ = $1; }
  | state_list TOK_ALPHATOMASK switch_value { $1->render.alphaToMask = TakeValue($3); $$ = $1; }
  | state_list TOK_ZWRITE switch_value { $1->render.zWrite = TakeValue($3); $$ = $1; }
  | state_list TOK_ZTEST compare_value { $1->render.zTest = TakeValue($3); $$ = $1; }
  | state_list TOK_ZTEST TOK_ON { $1->render.zTest = ParserValue{4.0f, -1}; $$ = $1; }
  | state_list TOK_ZTEST TOK_OFF { $1->render.zTest = ParserValue{0.0f, -1}; $$ = $1; }
  | state_list TOK_ALPHATEST compare_value float_value
        {
            $1->render.alphaTest = TakeValue($3);
            $1->render.alphaTestReference = TakeValue($4);
            $$ = $1;
        }
  | state_list TOK_ALPHATEST TOK_ON float_value
        {
            $1->render.alphaTest = ParserValue{4.0f, -1};
            $1->render.alphaTestReference = TakeValue($4);
            $$ = $1;
        }
  | state_list TOK_ALPHATEST TOK_OFF { $1->render.alphaTest = ParserValue{0.0f, -1}; $$ = $1; }
  | state_list TOK_CULL cull_value { $1->render.cull = TakeValue($3); $$ = $1; }
  | state_list TOK_CULL TOK_OFF { $1->render.cull = ParserValue{0.0f, -1}; $$ = $1; }
  | state_list TOK_BLEND blend_factor_value blend_factor_value ',' blend_factor_value blend_factor_value
        {
            $1->render.blendSource = TakeValue($3);
            $1->render.blendDestination = TakeValue($4);
            $1->render.alphaBlendSource = TakeValue($6);
            $1->render.alphaBlendDestination = TakeValue($7);
            $$ = $1;
        }
  | state_list TOK_BLEND blend_factor_value blend_factor_value
        {
            $1->render.blendSource = *$3;
            $1->render.alphaBlendSource = TakeValue($3);
            $1->render.blendDestination = *$4;
            $1->render.alphaBlendDestination = TakeValue($4);
            $$ = $1;
        }
  | state_list TOK_BLEND TOK_OFF
        {
            $1->render.blendSource = $1->render.alphaBlendSource = ParserValue{1.0f, -1};
            $1->render.blendDestination = $1->render.alphaBlendDestination = ParserValue{0.0f, -1};
            $$ = $1;
        }
  | state_list TOK_BLENDOP blend_op_value ',' blend_op_value
        {
            $1->render.blendOperation = TakeValue($3);
            $1->render.alphaBlendOperation = TakeValue($5);
            $$ = $1;
        }
  | state_list TOK_BLENDOP blend_op_value
        {
            $1->render.blendOperation = *$3;
            $1->render.alphaBlendOperation = TakeValue($3);
            $$ = $1;
        }
  | state_list TOK_COLORMASK color_mask_value { $1->render.colorMask = TakeValue($3); $$ = $1; }
  | state_list TOK_COLORMATERIAL TOK_COLOR_MATERIAL_MODE { $1->render.colorMaterial = $3; $$ = $1; }
  | state_list TOK_OFFSET float_value ',' float_value
        {
            $1->render.offsetFactor = TakeValue($3);
            $1->render.offsetUnits = TakeValue($5);
            $$ = $1;
        }
  | state_list TOK_GPUPROGRAMID TOK_NUMBER { $1->render.gpuProgramID = TruncateNumber($3); $$ = $1; }
  | state_list TOK_PROGRAM TOK_STRING '{' subprogram_list '}' { StoreProgramList($3, $5); $$ = $1; }
    ;

/* A Material, Fog or Stencil block works on a copy of the enclosing state; only its own fields go back. */
material_list:
    %empty { $$ = PushScope(); }
  | material_list TOK_AMBIENT color_value { $1->render.ambient = TakeColor($3); $$ = $1; }
  | material_list TOK_DIFFUSE color_value { $1->render.diffuse = TakeColor($3); $$ = $1; }
  | material_list TOK_SPECULAR color_value { $1->render.specular = TakeColor($3); $$ = $1; }
  | material_list TOK_EMISSION color_value { $1->render.emission = TakeColor($3); $$ = $1; }
  | material_list TOK_SHININESS float_value { $1->render.shininess = TakeValue($3); $$ = $1; }
    ;

fog_list:
    %empty { $$ = PushScope(); }
  | fog_list TOK_COLOR color_value { $1->render.fogColor = TakeColor($3); $$ = $1; }
  | fog_list TOK_MODE TOK_FOG_MODE { $1->render.fogMode = $3; $$ = $1; }
  | fog_list TOK_DENSITY float_value { $1->render.fogDensity = TakeValue($3); $$ = $1; }
  | fog_list TOK_RANGE float_value ',' float_value
        {
            $1->render.fogStart = TakeValue($3);
            $1->render.fogEnd = TakeValue($5);
            $$ = $1;
        }
    ;

stencil_list:
    %empty { $$ = PushScope(); }
  | stencil_list TOK_REF float_value { $1->render.stencilReference = TakeValue($3); $$ = $1; }
  | stencil_list TOK_READMASK float_value { $1->render.stencilReadMask = TakeValue($3); $$ = $1; }
  | stencil_list TOK_WRITEMASK float_value { $1->render.stencilWriteMask = TakeValue($3); $$ = $1; }
  | stencil_list TOK_COMP compare_value { $1->render.stencil.compare = TakeValue($3); $$ = $1; }
  | stencil_list TOK_COMP_FRONT compare_value { $1->render.stencilFront.compare = TakeValue($3); $$ = $1; }
  | stencil_list TOK_COMP_BACK compare_value { $1->render.stencilBack.compare = TakeValue($3); $$ = $1; }
  | stencil_list TOK_STENCIL_PASS stencil_op_value { $1->render.stencil.pass = TakeValue($3); $$ = $1; }
  | stencil_list TOK_STENCIL_FAIL stencil_op_value { $1->render.stencil.fail = TakeValue($3); $$ = $1; }
  | stencil_list TOK_STENCIL_ZFAIL stencil_op_value { $1->render.stencil.zFail = TakeValue($3); $$ = $1; }
  | stencil_list TOK_PASS_FRONT stencil_op_value { $1->render.stencilFront.pass = TakeValue($3); $$ = $1; }
  | stencil_list TOK_FAIL_FRONT stencil_op_value { $1->render.stencilFront.fail = TakeValue($3); $$ = $1; }
  | stencil_list TOK_ZFAIL_FRONT stencil_op_value { $1->render.stencilFront.zFail = TakeValue($3); $$ = $1; }
  | stencil_list TOK_PASS_BACK stencil_op_value { $1->render.stencilBack.pass = TakeValue($3); $$ = $1; }
  | stencil_list TOK_FAIL_BACK stencil_op_value { $1->render.stencilBack.fail = TakeValue($3); $$ = $1; }
  | stencil_list TOK_ZFAIL_BACK stencil_op_value { $1->render.stencilBack.zFail = TakeValue($3); $$ = $1; }
    ;

/* Every state command comes before the first SetTexture. */
settexture_list:
    %empty { $$ = new std::vector<ParserTextureStage>(); }
  | settexture_list settexture { $1->push_back(*$2); delete $2; $$ = $1; }
    ;

settexture:
    TOK_SETTEXTURE TOK_BRACKET_NAME
        {
            $$ = new ParserTextureStage();
            $$->textureProperty = TakePropertyIndex($2);
        }
  | TOK_SETTEXTURE TOK_BRACKET_NAME '{' stage_items '}'
        {
            $4->textureProperty = TakePropertyIndex($2);
            $$ = $4;
        }
    ;

stage_items:
    %empty { $$ = new ParserTextureStage(); }
  | stage_items TOK_CONSTANTCOLOR color_value
        {
            const ParserColorValue color = TakeColor($3);
            for (int i = 0; i < 4; ++i)
                $1->constantColor[i] = color.components[i];
            $1->constantColorProperty = color.colorPropertyIndex;
            $1->hasConstantColor = true;
            $$ = $1;
        }
  | stage_items TOK_COMBINE combiner { $1->colorCombiner = $1->alphaCombiner = $3; $$ = $1; }
  | stage_items TOK_COMBINE combiner ',' combiner
        {
            /* Both sources of the alpha combiner read their alpha. */
            $1->colorCombiner = $3;
            $1->alphaCombiner = $5 | 0x00040004u;
            $$ = $1;
        }
  | stage_items TOK_MATRIX TOK_BRACKET_NAME { $1->matrixProperty = TakePropertyIndex($3); $$ = $1; }
    ;

combiner:
    combine_source combine_scale { $$ = PackCombiner($1, 0, 0, $2); }
  | combine_source '*' combine_source combine_scale { $$ = PackCombiner($1, 1, $3, $4); }
  | combine_source combine_op combine_source combine_scale { $$ = PackCombiner($1, $2, $3, $4); }
  | combine_source '*' combine_source '+' combine_source combine_scale { $$ = PackCombiner($1, 0xA0 | $3, $5, $6); }
  | combine_source '*' combine_source '+' '-' combine_source combine_scale
        { $$ = PackCombiner($1, 0xC0 | $3, $6, $7); }
  | combine_source '*' combine_source '-' combine_source combine_scale { $$ = PackCombiner($1, 0xE0 | $3, $5, $6); }
    ;

combine_source:
    TOK_COMBINE_SOURCE { $$ = $1; }
  | TOK_ONE '-' TOK_COMBINE_SOURCE { $$ = $3 | 8; }
    ;

combine_scale:
    %empty { $$ = 1; }
  | TOK_DOUBLE { $$ = 2; }
  | TOK_QUAD { $$ = 4; }
    ;

combine_op:
    '+' { $$ = 2; }
  | '+' '-' { $$ = 3; }
  | '-' { $$ = 4; }
  | TOK_DOT3 { $$ = 6; }
  | TOK_DOT3RGBA { $$ = 7; }
  | TOK_LERP '(' TOK_COMBINE_SOURCE ')' { $$ = 0x80 | $3; }
    ;

subprogram_list:
    %empty { $$ = new ParserProgramList(); }
  | subprogram_list TOK_SUBPROGRAM TOK_STRING '{' { gParse.skipSubProgram = SkipsSubProgram($3); } subprogram_items '}'
        {
            FreeShaderTokenText($3);
            if ($6 != nullptr)
                $1->push_back($6);
            gParse.skipSubProgram = false;
            $$ = $1;
        }
  | subprogram_list TOK_SUBPROGRAM '{' subprogram_items '}'
        {
            if ($4 != nullptr)
                $1->push_back($4);
            $$ = $1;
        }
    ;

/* A skipped sub-program has no program; its items are read and dropped. */
subprogram_items:
    %empty { $$ = gParse.skipSubProgram ? nullptr : new ParserProgram(); }
  | subprogram_items TOK_STRING
        {
            std::string text = TakeText($2);
            if ($1 != nullptr)
                $1->text = std::move(text);
            $$ = $1;
        }
  | subprogram_items TOK_BIND TOK_STRING TOK_CHANNEL
        {
            const int32_t source = ShaderChannelFromName(TakeText($3));
            if ($1 != nullptr)
                AddChannelBinding($1->channels, source, $4, false, *gParse.errors);
            $$ = $1;
        }
  | subprogram_items TOK_FLOAT TOK_NUMBER TOK_BRACKET_NAME { AddVector($1, kParserParamFloat, $3, $4, 1); $$ = $1; }
  | subprogram_items TOK_VECTOR TOK_NUMBER TOK_BRACKET_NAME { AddVector($1, kParserParamFloat, $3, $4, 4); $$ = $1; }
  | subprogram_items TOK_VECTOR TOK_NUMBER TOK_BRACKET_NAME TOK_NUMBER
        { AddVector($1, kParserParamFloat, $3, $4, TruncateNumber($5)); $$ = $1; }
  | subprogram_items TOK_SCALAR_INT TOK_NUMBER TOK_BRACKET_NAME { AddVector($1, kParserParamInt, $3, $4, 1); $$ = $1; }
  | subprogram_items TOK_VECTOR_INT TOK_NUMBER TOK_BRACKET_NAME TOK_NUMBER
        { AddVector($1, kParserParamInt, $3, $4, TruncateNumber($5)); $$ = $1; }
  | subprogram_items TOK_SCALAR_BOOL TOK_NUMBER TOK_BRACKET_NAME { AddVector($1, kParserParamBool, $3, $4, 1); $$ = $1; }
  | subprogram_items TOK_VECTOR_BOOL TOK_NUMBER TOK_BRACKET_NAME TOK_NUMBER
        { AddVector($1, kParserParamBool, $3, $4, TruncateNumber($5)); $$ = $1; }
  | subprogram_items TOK_SCALAR_HALF TOK_NUMBER TOK_BRACKET_NAME { AddVector($1, kParserParamHalf, $3, $4, 1); $$ = $1; }
  | subprogram_items TOK_VECTOR_HALF TOK_NUMBER TOK_BRACKET_NAME TOK_NUMBER
        { AddVector($1, kParserParamHalf, $3, $4, TruncateNumber($5)); $$ = $1; }
  | subprogram_items TOK_SCALAR_SHORT TOK_NUMBER TOK_BRACKET_NAME
        { AddVector($1, kParserParamShort, $3, $4, 1); $$ = $1; }
  | subprogram_items TOK_VECTOR_SHORT TOK_NUMBER TOK_BRACKET_NAME TOK_NUMBER
        { AddVector($1, kParserParamShort, $3, $4, TruncateNumber($5)); $$ = $1; }
  | subprogram_items TOK_MATRIX TOK_NUMBER TOK_BRACKET_NAME { AddMatrix($1, kParserParamFloat, $3, $4, 4); $$ = $1; }
  | subprogram_items TOK_MATRIX TOK_NUMBER TOK_BRACKET_NAME TOK_NUMBER
        { AddMatrix($1, kParserParamFloat, $3, $4, TruncateNumber($5)); $$ = $1; }
  | subprogram_items TOK_MATRIX_HALF TOK_NUMBER TOK_BRACKET_NAME { AddMatrix($1, kParserParamHalf, $3, $4, 4); $$ = $1; }
  | subprogram_items TOK_MATRIX_HALF TOK_NUMBER TOK_BRACKET_NAME TOK_NUMBER
        { AddMatrix($1, kParserParamHalf, $3, $4, TruncateNumber($5)); $$ = $1; }
  | subprogram_items TOK_SETTEXTURE TOK_NUMBER TOK_BRACKET_NAME TOK_TEXTURE_DIM TOK_NUMBER
        { AddTexture($1, TruncateNumber($3), $4, $5, TruncateNumber($6)); $$ = $1; }
  | subprogram_items TOK_SETTEXTURE TOK_NUMBER TOK_BRACKET_NAME TOK_TEXTURE_DIM
        { AddTexture($1, TruncateNumber($3), $4, $5, TruncateNumber($3)); $$ = $1; }
  | subprogram_items TOK_SETTEXTURE TOK_BRACKET_NAME TOK_TEXTURE_DIM
        {
            const int32_t index = $1 != nullptr ? static_cast<int32_t>($1->textureParams.size()) : 0;
            AddTexture($1, index, $3, $4, index);
            $$ = $1;
        }
  | subprogram_items TOK_KEYWORDS '{' keyword_list '}'
        {
            if ($1 != nullptr)
                $1->keywordMask = ShaderKeywordSetFromNames(*$4);
            delete $4;
            $$ = $1;
        }
  | subprogram_items TOK_CONSTBUFFER TOK_STRING TOK_NUMBER
        {
            std::string name = TakeText($3);
            if ($1 != nullptr)
                $1->constantBuffers.push_back(ParserConstantBuffer{std::move(name), {}, {}, TruncateNumber($4)});
            $$ = $1;
        }
  | subprogram_items TOK_BINDCB TOK_STRING TOK_NUMBER
        {
            std::string name = TakeText($3);
            if ($1 != nullptr)
                $1->constantBufferBindings.push_back(ParserBufferBinding{std::move(name), TruncateNumber($4)});
            $$ = $1;
        }
  | subprogram_items TOK_SETBUFFER TOK_NUMBER TOK_BRACKET_NAME
        {
            std::string name = TakeText($4);
            if ($1 != nullptr)
                $1->bufferBindings.push_back(ParserBufferBinding{std::move(name), TruncateNumber($3)});
            $$ = $1;
        }
    ;

keyword_list:
    %empty { $$ = new std::vector<std::string>(); }
  | keyword_list TOK_STRING { $1->push_back(TakeText($2)); $$ = $1; }
    ;

float_value:
    TOK_NUMBER { $$ = NewValue($1); }
  | TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
    ;

blend_factor_value:
    TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
  | TOK_BLEND_FACTOR { $$ = NewValue(static_cast<float>($1)); }
    ;

blend_op_value:
    TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
  | TOK_BLEND_OP { $$ = NewValue(static_cast<float>($1)); }
    ;

compare_value:
    TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
  | TOK_COMPARE_FUNC { $$ = NewValue(static_cast<float>($1)); }
    ;

stencil_op_value:
    TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
  | TOK_STENCIL_OP { $$ = NewValue(static_cast<float>($1)); }
    ;

cull_value:
    TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
  | TOK_CULL_MODE { $$ = NewValue(static_cast<float>($1)); }
    ;

color_mask_value:
    TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
  | TOK_COLOR_MASK { $$ = NewValue(static_cast<float>($1)); }
  | TOK_OFF { $$ = NewValue(0.0f); }
    ;

switch_value:
    TOK_BRACKET_NAME { $$ = NewPropertyValue($1); }
  | TOK_ON { $$ = NewValue(1.0f); }
  | TOK_OFF { $$ = NewValue(0.0f); }
    ;

bool_value:
    TOK_ON { $$ = true; }
  | TOK_OFF { $$ = false; }
    ;

color_value:
    '(' float_value ',' float_value ',' float_value ',' float_value ')'
        { $$ = NewComponentColor($2, $4, $6, $8); }
  | '(' float_value ',' float_value ',' float_value ')' { $$ = NewComponentColor($2, $4, $6, nullptr); }
  | TOK_BRACKET_NAME
        {
            $$ = new ParserColor();
            $$->name = $1;
            $$->color.colorPropertyIndex = TakePropertyIndex($1);
        }
    ;

vector_literal:
    '(' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ')' { $$ = NewVector($2, $4, $6, $8); }
  | '(' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ')' { $$ = NewVector($2, $4, $6, 1.0f); }
    ;

%%

namespace Shadekiln
{
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int32_t renderer,
                                              ShaderErrorList& errors)
{
    if (length > 2 && memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    gParse.renderer = renderer;
    gParse.scopes.push_back(new ParserState());
    gParse.errors = &errors;
    gParsedShaderName.clear();
    gParse.shader = new ParserShader();
    gParse.skipSubProgram = false;

    int result = 1;
    {
        StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
        BeginScan(text, length, tokenTexts, errors);
        result = shaderyyparse();
        EndScan();
        gLeftTokenTexts = tokenTexts.HasLiveAllocation();
    }

    // A failed parse leaves the scopes of its open blocks and the programs no pass took.
    while (!gParse.scopes.empty())
    {
        delete gParse.scopes.back();
        gParse.scopes.pop_back();
    }
    gParse.scopes.shrink_to_fit();
    ClearProgramSlots();
    gParse.skipSubProgram = false;
    gParse.errors = nullptr;
    std::unique_ptr<ParserShader> shader(gParse.shader);
    gParse.shader = nullptr;
    if (result != 0)
        shader.reset();
    return shader;
}

void SetParsedShaderName(const std::string& name)
{
    gParsedShaderName = name;
}

const std::string& GetParsedShaderName()
{
    return gParsedShaderName;
}

bool LastShaderParseLeftTokenTexts()
{
    return gLeftTokenTexts;
}
} // namespace Shadekiln

int shaderyylex()
{
    return NextToken();
}

void shaderyyerror(const char* message)
{
    ReportParseError(message);
}

const char* ShaderTokenKindName(int kind)
{
    /* Kinds below the first named one are single characters and the end of input. */
    if (kind < SHADERYYerror || kind > YYMAXUTOK)
        return nullptr;
    const int symbol = YYTRANSLATE(kind);
    if (symbol <= YYSYMBOL_YYUNDEF)
        return nullptr;
    return yytname[symbol];
}
