// ShadowKeywords: shadow keywords, the device and quality tests, and the cascade parameters.
#include "render/ShadowKeywords.h"

#include "core/Matrix4x4.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "persistence/QualitySettings.h"
#include "render/Light.h"
#include "shaders/FastPropertyName.h"
#include "shaders/ShaderKeywords.h"

#include <cstring>

namespace
{
// Keeps the global shader keywords and built-in shader values in step with the shadows being
// drawn. Keyword names are resolved to indices once, in State, and each change edits only the
// shadow bits of the active set, leaving other keywords alone. Device caps and the current quality
// level decide which variants are allowed. SetCascadedShadowParameters is separate from the
// keywords and writes the cascade matrices, distances and spheres into the device's built-in
// values.
enum ShadowKeyword : int32_t
{
    kShadowsOff,
    kShadowsDepth,
    kShadowsScreen,
    kShadowsCube,
    kShadowsSoft,
    kShadowsSplitSpheres,
    kShadowsNative,
    kShadowKeywordCount,
};
// The order must match ShadowKeyword, because State pairs name and index by position.
const char* const kShadowKeywordNames[kShadowKeywordCount] = {
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE"};

struct ShadowKeywordState
{
    int32_t indices[kShadowKeywordCount];
    FastPropertyName projectionParams;
};

const ShadowKeywordState& State()
{
    // The first call resolves the names and later calls reuse the result, so lookups cost nothing
    // per draw.
    static const ShadowKeywordState state = [] {
        ShadowKeywordState made{};
        for (int32_t i = 0; i < kShadowKeywordCount; ++i)
            made.indices[i] = GetShaderKeywordIndex(kShadowKeywordNames[i]);
        made.projectionParams = FastPropertyName("_ShadowProjectionParams");
        return made;
    }();
    return state;
}

ShaderKeywordSet KeywordBit(int32_t keyword)
{
    return AddShaderKeywordIndex(0, State().indices[keyword]);
}

// The set with the keyword's bit on or off.
ShaderKeywordSet With(ShaderKeywordSet set, int32_t keyword, bool on)
{
    const ShaderKeywordSet bit = KeywordBit(keyword);
    return on ? (set | bit) : (set & ~bit);
}

ShaderKeywordSet AllShadowKeywords()
{
    ShaderKeywordSet all = 0;
    for (int32_t i = 0; i < kShadowKeywordCount; ++i)
        all |= KeywordBit(i);
    return all;
}

// The index starts at -1 as a marker for an unresolved name, which the writers test before storing
// anything.
int32_t FindBuiltinVector(const char* name)
{
    int32_t index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

int32_t FindBuiltinMatrix(const char* name)
{
    int32_t index = -1;
    FindBuiltinMatrixParam(name, index);
    return index;
}

void SetBuiltinVector(BuiltinShaderParamValues& values, int32_t index, const float* xyzw)
{
    if (index >= 0)
        values.SetVector(index, xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}
} // namespace

// Calling this early moves the name lookups out of the first shadow draw.
void InitShadowKeywords()
{
    State();
}

// All seven bits are cleared before SHADOWS_OFF is set, so no map type or filter from an earlier
// light lingers.
void SetNoShadowKeywords()
{
    SetActiveShaderKeywords((GetActiveShaderKeywords() & ~AllShadowKeywords()) | KeywordBit(kShadowsOff));
}

// Exactly one of SCREEN, CUBE and DEPTH ends up set, and OFF is always cleared, even for a
// shadowType of none; unshadowed drawing goes through SetNoShadowKeywords.
void SetShadowKeywords(int32_t lightType, int32_t shadowType, bool screenPass, bool softAllowed)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = FindQualitySettings();
    // Without quality settings the split-sphere variant stays off, as it does under close fit.
    const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
    ShaderKeywordSet set = GetActiveShaderKeywords();
    set = With(set, kShadowsOff, false);
    set = With(set, kShadowsSoft, shadowType == kShadowSoft && softAllowed);
    set = With(set, kShadowsSplitSpheres, lightType == kLightDirectional && shadowType != kShadowNone && stableFit);
    bool native = false;
    // The screen pass is tested first, so it overrides the light type.
    if (screenPass)
    {
        set = With(set, kShadowsScreen, true);
        set = With(set, kShadowsDepth, false);
        set = With(set, kShadowsCube, false);
        // A screen-space result is an ordinary colour texture, so native depth comparison applies
        // only when the device does not collect in screen space.
        native = HasNativeShadowMaps(caps) && !UsesScreenSpaceShadows(caps);
    }
    else if (lightType == kLightPoint)
    {
        // Cube maps leave native at false, so SHADOWS_NATIVE is cleared for point lights.
        set = With(set, kShadowsCube, true);
        set = With(set, kShadowsDepth, false);
        set = With(set, kShadowsScreen, false);
    }
    else
    {
        set = With(set, kShadowsDepth, true);
        set = With(set, kShadowsScreen, false);
        set = With(set, kShadowsCube, false);
        // Spot lights can lose native maps through their own cap while directional lights keep
        // them.
        native = HasNativeShadowMaps(caps) && !(lightType == kLightSpot && caps.noNativeSpotShadowMaps);
    }
    SetActiveShaderKeywords(With(set, kShadowsNative, native));
}

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.shaderLevel >= 20 && caps.hasRenderToTexture && caps.hasRenderToCubemap &&
           caps.renderTextureFormatSupported[1] && caps.npotRenderTextureSupport > 0;
}

bool SoftShadowsEnabled()
{
    const QualitySettings* quality = FindQualitySettings();
    // The null test must come before GetCurrent is used below.
    if (HasNoSoftShadows(GetGraphicsCaps()) || quality == nullptr)
        return false;
    // A zero shadow distance disables soft shadows whatever the quality level's shadow setting.
    return quality->GetCurrent().shadows >= 2 && quality->GetCurrent().shadowDistance > 0.0f;
}

void SetCascadedShadowParameters(const Matrix4x4f worldToShadow[4], const float splitDistances[5],
                                 const float splitSpheres[4][4])
{
    if (!IsGfxDevicePresent())
        return;
    struct Names
    {
        int32_t matrices[3];
        int32_t splitsNear;
        int32_t splitsFar;
        int32_t spheres[4];
        int32_t squaredRadii;
    };
    // The indices are looked up on the first call that finds a device and then kept for the life
    // of the program.
    static const Names names = {
        {FindBuiltinMatrix("_World2Shadow1"), FindBuiltinMatrix("_World2Shadow2"), FindBuiltinMatrix("_World2Shadow3")},
        FindBuiltinVector("_LightSplitsNear"),
        FindBuiltinVector("_LightSplitsFar"),
        {FindBuiltinVector("tavix_ShadowSplitSpheres0"), FindBuiltinVector("tavix_ShadowSplitSpheres1"),
         FindBuiltinVector("tavix_ShadowSplitSpheres2"), FindBuiltinVector("tavix_ShadowSplitSpheres3")},
        FindBuiltinVector("tavix_ShadowSplitSqRadii")};
    BuiltinShaderParamValues& values = GetMainGfxDevice().GetBuiltinParamValues();
    // Entry 0 is skipped because only the second to fourth cascades have matrices here; the caller
    // must supply the first one separately.
    for (int32_t i = 0; i < 3; ++i)
        if (names.matrices[i] >= 0)
            std::memcpy(values.Matrix(names.matrices[i]), worldToShadow[i + 1].m_Data, sizeof(float) * 16);
    // Near and far are the same five distances read one apart: {0, 10, 30, 70, 150} gives near (0,
    // 10, 30, 70) and far (10, 30, 70, 150), so each split begins where the previous one ends.
    SetBuiltinVector(values, names.splitsNear, splitDistances);
    SetBuiltinVector(values, names.splitsFar, splitDistances + 1);
    float squaredRadii[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        SetBuiltinVector(values, names.spheres[i], splitSpheres[i]);
        // The fourth component already holds the squared radius; gathering the four into one
        // vector lets a shader compare all splits at once.
        squaredRadii[i] = splitSpheres[i][3];
    }
    SetBuiltinVector(values, names.squaredRadii, squaredRadii);
}

FastPropertyName GetShadowProjectionParamsName()
{
    return State().projectionParams;
}
