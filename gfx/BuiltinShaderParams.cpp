// BuiltinShaderParams: the built-in name lists, their sorted lookup tables and the initial value block.
#include "gfx/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Maps built-in shader property names to indices and back, and records where a program takes its
// state matrices and scale vector. Fixed arrays give each name its index; the first lookup merges
// them with the aliases into heap tables that the Find functions share, while index-to-name calls
// read the arrays directly. The two slot setters look a name up, fill the matching slot and then
// recompute the plain-MVP flag from the whole binding table. After FreeBuiltinParamTables, the
// next lookup builds the tables again.
struct BuiltinAlias
{
    const char* name;
    int32_t index;
};

// Order is part of the contract, since a name's position is its index. The light groups of eight
// start at 0, 8, 16 and 24 and _ProjectionParams sits at 36, as the header's enum and the aliases
// below expect; a name inserted earlier would shift all of them.
const char* const kVectorNames[] = {
    "tavix_LightColor0", "tavix_LightColor1", "tavix_LightColor2", "tavix_LightColor3", "tavix_LightColor4",
    "tavix_LightColor5", "tavix_LightColor6", "tavix_LightColor7", "tavix_LightPosition0", "tavix_LightPosition1",
    "tavix_LightPosition2", "tavix_LightPosition3", "tavix_LightPosition4", "tavix_LightPosition5",
    "tavix_LightPosition6", "tavix_LightPosition7", "tavix_SpotDirection0", "tavix_SpotDirection1",
    "tavix_SpotDirection2", "tavix_SpotDirection3", "tavix_SpotDirection4", "tavix_SpotDirection5",
    "tavix_SpotDirection6", "tavix_SpotDirection7", "tavix_LightAtten0", "tavix_LightAtten1", "tavix_LightAtten2",
    "tavix_LightAtten3", "tavix_LightAtten4", "tavix_LightAtten5", "tavix_LightAtten6", "tavix_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "_ProjectionParams",
    "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "tavix_Ambient", "tavix_LightmapFade",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData",
    "tavix_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "tavix_ShadowSplitSpheres0",
    "tavix_ShadowSplitSpheres1", "tavix_ShadowSplitSpheres2", "tavix_ShadowSplitSpheres3", "tavix_ShadowSplitSqRadii",
    "tavix_ShadowFadeCenterAndType", "tavix_SHAr", "tavix_SHAg", "tavix_SHAb", "tavix_SHBr", "tavix_SHBg",
    "tavix_SHBb", "tavix_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime", "tavix_DeltaTime", "tavix_4LightPosX0",
    "tavix_4LightPosY0", "tavix_4LightPosZ0", "tavix_4LightAtten0", "tavix_LightmapST", "tavix_FogStart",
    "tavix_FogEnd", "tavix_FogDensity", "tavix_FogColor", "tavix_ColorSpaceGrey", "tavix_NPOTScale",
    "tavix_CameraWorldClipPlanes0", "tavix_CameraWorldClipPlanes1", "tavix_CameraWorldClipPlanes2",
    "tavix_CameraWorldClipPlanes3", "tavix_CameraWorldClipPlanes4", "tavix_CameraWorldClipPlanes5", "white_TexelSize",
    "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize", "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize", "tavix_Lightmap_TexelSize",
    "tavix_LightmapInd_TexelSize", "tavix_LightmapThird_TexelSize", "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize", "tavix_RandomRotation16_TexelSize", "_glesFFColor",
    "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3",
    "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7",
    "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor",
    "_glesFogParams",
};
// glstate_matrix_projection belongs to this list despite its prefix, so it resolves to a tagged
// index and not to a state matrix slot. _World2Shadow must stay at 5 with its three numbered
// companions right behind it, because the aliases use 5 to 8.
const char* const kMatrixNames[] = {
    "tavix_MatrixV", "glstate_matrix_projection", "tavix_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "tavix_LightmapMatrix", "_Projector",
    "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};
// Both spellings, gray and grey, have an index of their own (3 and 4). The first twelve names
// follow the order of their _TexelSize vectors; after that the vector list has two extra entries,
// so one fixed offset does not fit the whole list.
const char* const kTextureNames[] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap", "tavix_Lightmap",
    "tavix_LightmapInd", "tavix_LightmapThird", "_DitherMaskLOD", "tavix_RandomRotation16",
};
// glstate_matrix_mvp must stay first, because TakesOnlyPlainMVP tests slot 0 for it.
const char* const kStateMatrixNames[] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0", "glstate_matrix_texture0",
    "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3", "glstate_matrix_texture4",
    "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7", "_glesNormalMatrix",
};
// Second names for the first four lights, each pointing at an existing vector:
// glstate_light2_position gives 10, the index of tavix_LightPosition2. The numbers are written out
// by hand and must follow any reordering of kVectorNames.
const BuiltinAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},
    {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},
    {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},
    {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},
    {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16},
    {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
// The unnumbered name and the one ending in 0 both mean the first shadow matrix, index 5, which
// the list itself calls _World2Shadow.
const BuiltinAlias kMatrixAliases[] = {
    {"tavix_World2Shadow", 5},
    {"tavix_World2Shadow0", 5},
    {"tavix_World2Shadow1", 6},
    {"tavix_World2Shadow2", 7},
    {"tavix_World2Shadow3", 8},
};

// A list and its count in the header must change together, since the counts also size the value
// and slot arrays. These checks catch a wrong length, not a wrong order.
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kBuiltinVectorParamCount);
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kBuiltinMatrixParamCount);
static_assert(sizeof(kTextureNames) / sizeof(kTextureNames[0]) == kBuiltinTextureParamCount);
static_assert(sizeof(kStateMatrixNames) / sizeof(kStateMatrixNames[0]) == kBuiltinStateMatrixCount);

// A single pointer, so its address can be passed as a list of one name.
const char* const kScaleName = "tavix_Scale";

using BuiltinTable = std::vector<BuiltinAlias>;

struct BuiltinParamTables
{
    BuiltinTable vectors;
    BuiltinTable matrices;
    BuiltinTable textures;
    BuiltinTable stateMatrices;
    BuiltinTable scale;
};

// Null means not built; otherwise all five tables are complete.
BuiltinParamTables* s_BuiltinTables = nullptr;

// Joins a name list and its aliases into one table ordered by strcmp. Sorting moves the entries,
// so each carries its index with it. Only the name pointers are copied, which works because they
// point at string literals. A null alias pointer is fine with a count of 0, as the loop then never
// reads it.
BuiltinTable MakeBuiltinTable(const char* const* names, int32_t count, const BuiltinAlias* aliases,
                              int32_t aliasCount)
{
    BuiltinTable table;
    table.reserve(static_cast<size_t>(count + aliasCount));
    for (int32_t i = 0; i < count; ++i)
        table.push_back({names[i], i});
    for (int32_t i = 0; i < aliasCount; ++i)
        table.push_back(aliases[i]);
    std::sort(table.begin(), table.end(),
              [](const BuiltinAlias& a, const BuiltinAlias& b) { return std::strcmp(a.name, b.name) < 0; });
    return table;
}

// Builds on demand, so callers need no setup call. The reference is valid until
// FreeBuiltinParamTables.
BuiltinParamTables& BuiltinTables()
{
    if (s_BuiltinTables == nullptr)
        BuildBuiltinParamTables();
    return *s_BuiltinTables;
}

// Compares entry by entry for an exact match. A null or unknown name returns false and leaves
// outIndex as it was.
bool FindInBuiltinTable(const BuiltinTable& table, const char* name, int32_t& outIndex)
{
    if (name == nullptr)
        return false;
    for (const BuiltinAlias& entry : table)
    {
        if (std::strcmp(entry.name, name) == 0)
        {
            outIndex = entry.index;
            return true;
        }
    }
    return false;
}

// The range test comes first, so an index of -1 or count gives null without reading the array.
const char* BuiltinName(const char* const* names, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}

// True when slot 0 has a register outside any constant buffer while the scale vector and the other
// state matrices are unbound. With the MVP at register 0 and constantBuffer -1 the result is true;
// binding _Object2World at register 4 as well makes it false.
bool TakesOnlyPlainMVP(const BuiltinBindings& table)
{
    if (table.matrices[0].registerIndex < 0 || table.matrices[0].constantBuffer != -1 || table.scale.registerIndex >= 0)
        return false;
    for (int32_t slot = 1; slot < kBuiltinStateMatrixCount; ++slot)
        if (table.matrices[slot].registerIndex >= 0)
            return false;
    return true;
}
} // namespace

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    std::memset(vectors, 0, sizeof(vectors));
    std::memset(matrices, 0, sizeof(matrices));
    std::memset(scale, 0, sizeof(scale));
    // Each light position starts as (1, 0, 0, 0), in vectors 8 to 15.
    for (int32_t i = 0; i < 8; ++i)
        vectors[kBuiltinVectorLightPosition0 + i][0] = 1.0f;
}

void BuildBuiltinParamTables()
{
    // Repeated calls keep the existing tables, so references already handed out stay valid.
    if (s_BuiltinTables != nullptr)
        return;
    auto* tables = new BuiltinParamTables();
    tables->vectors = MakeBuiltinTable(kVectorNames, kBuiltinVectorParamCount, kVectorAliases,
                                       static_cast<int32_t>(sizeof(kVectorAliases) / sizeof(kVectorAliases[0])));
    tables->matrices = MakeBuiltinTable(kMatrixNames, kBuiltinMatrixParamCount, kMatrixAliases,
                                        static_cast<int32_t>(sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0])));
    tables->textures = MakeBuiltinTable(kTextureNames, kBuiltinTextureParamCount, nullptr, 0);
    tables->stateMatrices = MakeBuiltinTable(kStateMatrixNames, kBuiltinStateMatrixCount, nullptr, 0);
    tables->scale = MakeBuiltinTable(&kScaleName, 1, nullptr, 0);
    // Stored last, so the pointer never refers to half-filled tables.
    s_BuiltinTables = tables;
}

void FreeBuiltinParamTables()
{
    delete s_BuiltinTables;
    // Resetting to null lets a later lookup rebuild and makes a second call harmless.
    s_BuiltinTables = nullptr;
}

bool FindBuiltinVectorParam(const char* name, int32_t& outIndex)
{
    return FindInBuiltinTable(BuiltinTables().vectors, name, outIndex);
}

bool FindBuiltinMatrixParam(const char* name, int32_t& outIndex)
{
    return FindInBuiltinTable(BuiltinTables().matrices, name, outIndex);
}

bool FindBuiltinTextureParam(const char* name, int32_t& outIndex)
{
    return FindInBuiltinTable(BuiltinTables().textures, name, outIndex);
}

bool FindBuiltinStateMatrix(const char* name, int32_t& outIndex)
{
    return FindInBuiltinTable(BuiltinTables().stateMatrices, name, outIndex);
}

bool FindBuiltinScaleParam(const char* name, int32_t& outIndex)
{
    return FindInBuiltinTable(BuiltinTables().scale, name, outIndex);
}

// Adds the index to the tag of the list that matched. Indices stay far below the tag bits, so the
// two parts never mix: tavix_MatrixVP has matrix index 2 and gives 0x80000002. State matrix names
// and tavix_Scale are not searched and return false, with outTagged unchanged.
bool FindBuiltinParamTag(const char* name, uint32_t& outTagged)
{
    int32_t index = 0;
    if (FindBuiltinVectorParam(name, index))
        outTagged = kBuiltinVectorTag + static_cast<uint32_t>(index);
    else if (FindBuiltinMatrixParam(name, index))
        outTagged = kBuiltinMatrixTag + static_cast<uint32_t>(index);
    else if (FindBuiltinTextureParam(name, index))
        outTagged = kBuiltinTextureTag + static_cast<uint32_t>(index);
    else
        return false;
    return true;
}

// Gives the list name even for an index that was found through an alias: 0 returns
// tavix_LightColor0, not glstate_light0_diffuse.
const char* GetBuiltinVectorParamName(int32_t index)
{
    return BuiltinName(kVectorNames, kBuiltinVectorParamCount, index);
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return BuiltinName(kMatrixNames, kBuiltinMatrixParamCount, index);
}

const char* GetBuiltinTextureParamName(int32_t index)
{
    return BuiltinName(kTextureNames, kBuiltinTextureParamCount, index);
}

const char* GetBuiltinStateMatrixName(int32_t index)
{
    return BuiltinName(kStateMatrixNames, kBuiltinStateMatrixCount, index);
}

bool SetStateMatrixSlot(BuiltinBindings& slots, const char* name, int32_t registerIndex, int32_t rows,
                        int32_t columns, int32_t constantBuffer)
{
    int32_t index = 0;
    if (!FindBuiltinStateMatrix(name, index))
        return false;
    BuiltinMatrixSlot& slot = slots.matrices[index];
    slot.registerIndex = registerIndex;
    // Narrowed to 16 bits, so rows and columns must fit int16_t.
    slot.rows = static_cast<int16_t>(rows);
    slot.columns = static_cast<int16_t>(columns);
    slot.constantBuffer = constantBuffer;
    // Must follow the slot writes, because the flag is derived from the slots as they now stand.
    // Passing register -1 unbinds the slot and can turn the flag back on.
    slots.onlyPlainMVP = TakesOnlyPlainMVP(slots);
    return true;
}

bool SetScaleSlot(BuiltinBindings& slots, const char* name, int32_t registerIndex, int32_t dimension,
                  int32_t constantBuffer)
{
    int32_t index = 0;
    // The lookup serves only as a name test; the list has one entry, so the index is not needed.
    if (!FindBuiltinScaleParam(name, index))
        return false;
    slots.scale.registerIndex = registerIndex;
    slots.scale.dimension = static_cast<int16_t>(dimension);
    slots.scale.constantBuffer = constantBuffer;
    // A bound scale vector clears the flag even when the MVP is the only matrix.
    slots.onlyPlainMVP = TakesOnlyPlainMVP(slots);
    return true;
}
