// FixedFunctionMetal: fixed-function passes as Metal shading-language texts, decided by the same key fields as the
// GLSL texts of the OpenGL ES devices, and the parameter sets of their uniform structures.
#include "gfx/metal/FixedFunctionMetal.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/CombinerWord.h"
#include "gfx/FixedFunctionStateKey.h"
#include "gfx/GpuProgramParamSet.h"

namespace
{
// Indexed by the channel number handed to the combiner writers: 0 writes all four components, 1
// writes rgb, 2 writes alpha. The type and the suffix at one index must have the same width, or
// the generated assignment would not compile.
const char* const kChannelTypes[3] = {"float4", "float3", "float"};
const char* const kChannelSuffixes[3] = {"", ".rgb", ".a"};
const char kHeader[] = "#include <metal_stdlib>\nusing namespace metal;\n";

// One member of a uniform structure together with the built-in parameter that fills it. The same
// rows produce both the structure text and the parameter offsets, so the two layouts cannot drift
// apart.
struct UniformRow
{
    const char* type;
    std::string member;
    std::string builtin;
    // Size of the member in the Metal structure, 64 for float4x4 and 16 for float4. Both types
    // align to 16 bytes, so no padding arises and a running sum of sizes gives each member's
    // offset.
    int32_t bytes;
};

// Row order is the memory layout. Twelve matrices take 768 bytes, so fogColor sits at 768; the 41
// vectors bring the total to 1424. A row inserted in the middle moves everything after it, in the
// text and in the parameter set alike.
std::vector<UniformRow> VertexRows()
{
    std::vector<UniformRow> rows = {
        {"float4x4", "mvp", "glstate_matrix_mvp", 64},
        {"float4x4", "mv", "glstate_matrix_modelview0", 64},
        {"float4x4", "mv_invt", "glstate_matrix_invtrans_modelview0", 64},
        {"float4x4", "normalMatrix", "_glesNormalMatrix", 64},
    };
    for (int32_t i = 0; i < 8; ++i)
        rows.push_back({"float4x4", "matrix_texture" + std::to_string(i), "glstate_matrix_texture" + std::to_string(i), 64});
    rows.push_back({"float4", "fogColor", "_glesFogColor", 16});
    rows.push_back({"float4", "fogParams", "_glesFogParams", 16});
    rows.push_back({"float4", "lightmodel_ambient", "glstate_lightmodel_ambient", 16});
    rows.push_back({"float4", "ff_color", "_glesFFColor", 16});
    for (const char* m : {"ambient", "diffuse", "specular", "shininess", "emission"})
        rows.push_back({"float4", std::string("mat_") + m, std::string("_glesFrontMaterial.") + m, 16});
    // Lights are laid out by kind and then by index: all eight Diffuse vectors come before the
    // first Position. light0Diffuse is at offset 912 and light0Position at 912 + 8 * 16 = 1040.
    const char* const kinds[4][2] = {{"Diffuse", "tavix_LightColor"}, {"Position", "tavix_LightPosition"},
                                     {"SpotDirection", "tavix_SpotDirection"}, {"Atten", "tavix_LightAtten"}};
    for (const auto& kind : kinds)
        for (int32_t i = 0; i < 8; ++i)
            rows.push_back({"float4", "light" + std::to_string(i) + kind[0], kind[1] + std::to_string(i), 16});
    return rows;
}

// The combiner text names textureEnvColor followed by the unit number, so these four rows serve
// units 0 to 3. alphaTestReference follows them at offset 64, and the rows end at 80.
std::vector<UniformRow> FragmentRows()
{
    std::vector<UniformRow> rows;
    for (int32_t i = 0; i < 4; ++i)
        rows.push_back({"float4", "textureEnvColor" + std::to_string(i), "_glesTextureEnvColor" + std::to_string(i), 16});
    rows.push_back({"float4", "alphaTestReference", "_glesAlphaTestReference", 16});
    return rows;
}

void WriteUniformStruct(std::ostream& out, const char* name, const std::vector<UniformRow>& rows)
{
    out << "struct " << name << "\n{\n";
    for (const UniformRow& row : rows)
        out << "\t" << row.type << "\t" << row.member << ";\n";
    out << "};\n";
}

bool Lighting(const FixedFunctionStateKey& key)
{
    return (key.flags & kFFLighting) != 0;
}

// Either flag is enough: one makes vertexColor stand in for ambient and diffuse, the other for
// emission, and both need that variable to be declared in the vertex function.
bool ColorMaterial(const FixedFunctionStateKey& key)
{
    return (key.flags & (kFFColorMaterialAmbientDiffuse | kFFColorMaterialEmission)) != 0;
}

// Lighting on without colour material reads no vertex colour.
bool HasVertexColor(const FixedFunctionStateKey& key)
{
    // True also when kFFNoVertexColor is set. The vertexColor variable then still exists, but it
    // is loaded from the ff_color uniform instead of an attribute.
    return !(Lighting(key) && !ColorMaterial(key));
}

// Caps the key's count so that loops over units never go past kFixedFunctionMaxUnits. Both stages
// take their unit loops from here and so agree on the range.
int32_t UnitCount(const FixedFunctionStateKey& key)
{
    return std::min<int32_t>(key.unitCount, kFixedFunctionMaxUnits);
}

// Decides whether the vertex function declares eyePosition. It has to cover every statement that
// reads the variable: spot and point light calls, and generation modes 1 and 4.
bool NeedsEyePosition(const FixedFunctionStateKey& key)
{
    // kFFAllLightsDirectional must agree with LightType: if it were set while some light is not of
    // type 1, the emitted call would name an undeclared eyePosition.
    if (Lighting(key) && key.lightCount > 0 && (key.flags & kFFAllLightsDirectional) == 0)
        return true;
    // Units are not tested for being sampled here, so an unsampled unit in mode 1 or 4 merely
    // leaves an unused local in the text.
    for (int32_t unit = 0; unit < UnitCount(key); ++unit)
        if (key.texGen[unit] == 1 || key.texGen[unit] == 4)
            return true;
    return false;
}

// Called for the vertex output and for the fragment input alike, because Metal matches the
// interpolated members of the two structures by name and type. Mode 2 keeps four components so
// that the fragment function still has w to divide by.
void WriteTexCoordMember(std::ostream& out, const FixedFunctionStateKey& key, int32_t unit)
{
    // A cube unit's coordinates are three components whatever its generation mode.
    if (key.UnitIsCube(unit))
        out << "\tfloat3 texcoord";
    else if (key.texGen[unit] == 2)
        out << "\tfloat4 texcoord";
    else
        out << "\tfloat2 texcoord";
    out << unit << ";\n";
}

// The text uses LightSourceParameters and MaterialParameters, so the caller has to write those
// structures first. Point and spot functions share one opening fragment, which computes the
// direction and the distance falloff.
void WriteLightingFunctions(std::ostream& out, const FixedFunctionStateKey& key)
{
    out << "float3 direction(float4 from, float4 to);\n"
           "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n";
    // Subtracts homogeneous points without dividing. With both w equal to 1 it is to - from, for
    // example (3,0,0) - (1,0,0) = (2,0,0); with to.w equal to 0 and from.w equal to 1 it yields
    // to.xyz, a pure direction.
    out << "float3 direction(float4 from, float4 to)\n"
           "{\n"
           "\treturn (to.xyz * from.w - from.xyz * to.w);\n"
           "}\n\n";
    out << "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
           "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
    // The specular term is in the text only when the key asks for it, so other keys do not pay for
    // pow. The half vector takes (0,0,1) as the direction to the viewer for every vertex, and the
    // NdotL test keeps highlights off surfaces facing away from the light.
    if ((key.flags & kFFSeparateSpecular) != 0)
        out << "\tif (NdotL > 0.0)\n"
               "\t{\n"
               "\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
               "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
               "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"
               "    }\n";
    out << "\treturn color;\n"
           "}\n\n";
    // A directional light's position is used as the direction to the light with no normalisation,
    // so the uniform must already hold a unit vector; any other length would scale the diffuse
    // term.
    out << "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "    float3 dirToLight = light.position.xyz;\n"
           "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n\n";
    // The squared distance is taken before dirToLight is normalised, since the falloff needs the
    // real length. For a distance of 2 and atten.z of 0.25, distSqr is 4, att is 1 / (1 + 0.25 *
    // 4) = 0.5, and rsqrt(4) = 0.5 brings the vector to unit length.
    const char kPointStart[] = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                               "    float distSqr = dot(dirToLight, dirToLight);\n"
                               "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                               "    dirToLight *= rsqrt(distSqr);\n";
    out << "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
        << kPointStart
        << "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n\n";
    // atten.x is the cosine at which the cone's light reaches zero and atten.y the slope above it.
    // With 0.5 and 4, a rho of 0.625 gives 0.5, and 0.75 or more gives full strength.
    // spotDirection is dotted with the direction to the light, so it has to point back towards the
    // light.
    out << "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
        << kPointStart
        << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
           "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
           "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
           "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
           "}\n";
}

// Writes the statements that fill one texcoord member. The first matching case wins: cube, mode 1,
// mode 2, transformed, plain copy. The width each case assigns must match the type
// WriteTexCoordMember declared for the same key.
void WriteTexCoordStatements(std::ostream& out, const FixedFunctionStateKey& key, int32_t unit)
{
    const std::string i = std::to_string(unit);
    const int32_t mode = key.texGen[unit];
    if (key.UnitIsCube(unit))
    {
        // The w of 0 makes the texture matrix act as on a direction: its translation column has no
        // effect.
        out << "\tmtl_o.texcoord" << i << " = (mtl_u.matrix_texture" << i << " * float4(mtl_i.texcoord" << i << ", 0)).xyz;\n";
        // Reads back the member written just before, using the transformed coordinate as the
        // normal to reflect about, so this line must stay after the transform.
        if (mode == 4)
            out << "\tmtl_o.texcoord" << i << " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord" << i << ");\n";
        return;
    }
    // Sphere mapping, with the texcoord attribute carrying a normal. Looking along (0,0,-1) at a
    // normal of (0,0,1), the reflection is (0,0,1), refl becomes (0,0,2), m is 1 / (2 * 2) = 0.25,
    // and the result is (0.5, 0.5), the centre of the map. The emitted braces keep n, refl and m
    // local, so several units can use this mode.
    if (mode == 1)
    {
        out << "{\n"
               "    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" << i << ", 0));\n"
               "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n"
               "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
               "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n"
               "    mtl_o.texcoord" << i << " = (mtl_u.matrix_texture" << i << " * float4(texCoord, 0, 0)).xy;\n"
               "}\n";
        return;
    }
    // All four components are passed on and the division by w is left to the fragment function,
    // because a quotient taken per vertex would not interpolate correctly across a triangle.
    if (mode == 2)
    {
        out << "    mtl_o.texcoord" << i << " = mtl_u.matrix_texture" << i << " * float4(mtl_i.texcoord" << i << ", 1);\n";
        return;
    }
    if (key.UnitTransforms(unit))
    {
        // The temporary carries the unit number because these statements share the scope of the
        // vertex function, where two units may both declare one.
        out << "    float4 tmpTexCoord" << i << " = mtl_u.matrix_texture" << i << " * float4(mtl_i.texcoord" << i << ", 1);\n";
        // The projected case divides per vertex: a transformed (2, 1, 0, 2) is stored as (1, 0.5).
        if (key.UnitProjected(unit))
            out << "    mtl_o.texcoord" << i << " = tmpTexCoord" << i << ".xy / tmpTexCoord" << i << ".w;\n";
        else
            out << "    mtl_o.texcoord" << i << " = tmpTexCoord" << i << ".xy;\n";
        return;
    }
    out << "\tmtl_o.texcoord" << i << " = mtl_i.texcoord" << i << ".xy;\n";
}

// Gives the operator under which a fragment is discarded, the inverse of the condition for keeping
// it. Function 4 with a reference of 0.5 drops an alpha of 0.6 and keeps 0.5.
const char* AlphaComparison(int32_t function)
{
    switch (function)
    {
    case 2: return " >= ";
    case 3: return " != ";
    case 4: return " > ";
    case 5: return " <= ";
    case 6: return " == ";
    case 7: return " < ";
    // Null tells the caller to write no test. Function 1 also ends up here, but the caller handles
    // it before asking.
    default: return nullptr;
    }
}
} // namespace

// Both stages rely on this answer for their texcoord members, and the fragment function also for
// declaring the texture variable, so it must depend on the key alone. A unit outside the active
// range counts as not sampled.
bool IsTextureUnitSampled(const FixedFunctionStateKey& key, int32_t unit)
{
    if (unit < 0 || unit >= UnitCount(key))
        return false;
    for (uint32_t word : {key.colorCombiners[unit], key.alphaCombiners[unit]})
    {
        const CombinerWordParts parts = DecodeCombinerWord(word, true);
        // Operations from 10 up are written as a constant and read no source. Below that, a source
        // of 1 in any of the three slots counts, whether or not the operation reads that slot.
        // Erring this way costs an unused sample, while missing a use would leave texture
        // undeclared.
        if (parts.operation < 10 && (parts.sources[0] == 1 || parts.sources[1] == 1 || parts.sources[2] == 1))
            return true;
    }
    return false;
}

// The steps write in the order the text needs: structures before the functions that use them, then
// eyePosition and vertexColor before the statements that read them. Conditions on the key are
// repeated between declaration and use, so a change to one has to be made to the other.
void EmitFixedFunctionMetalVertex(std::ostream& out, const FixedFunctionStateKey& key)
{
    const int32_t units = UnitCount(key);
    const bool fog = key.fogMode >= 1 && key.fogMode <= 3;
    const bool constantColor = (key.flags & kFFNoVertexColor) != 0;
    const bool feedsNormals = (key.flags & kFFFeedsNormals) != 0;

    // 1. Inputs: attributes numbered in order from 1 after the position.
    out << "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n";
    // Indices are packed, so they depend on the key. With no colour, with normals, and with units
    // 0 and 2 sampled, normal gets 1, texcoord0 gets 2 and texcoord2 gets 3. The vertex descriptor
    // used with this text has to number its attributes the same way.
    int32_t attribute = 1;
    if (!constantColor && HasVertexColor(key))
        out << "\tfloat4 color [[attribute(" << attribute++ << ")]];\n";
    if (feedsNormals)
        out << "\tfloat3 normal [[attribute(" << attribute++ << ")]];\n";
    for (int32_t unit = 0; unit < units; ++unit)
        if (IsTextureUnitSampled(key, unit))
            out << "\tfloat3 texcoord" << unit << " [[attribute(" << attribute++ << ")]];\n";
    out << "};\n";

    // 2. Outputs.
    out << "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n";
    for (int32_t unit = 0; unit < units; ++unit)
        if (IsTextureUnitSampled(key, unit))
            WriteTexCoordMember(out, key, unit);
    if (fog)
        out << "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out << "\tfloat\tpoint_sz [[point_size]];\n};\n\n";

    // 3. The lighting records.
    out << "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n"
           "\tfloat3\tspotDirection;\n};\n"
           "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";

    // 4. The lighting functions.
    if (Lighting(key))
        WriteLightingFunctions(out, key);

    // 5. Uniforms.
    WriteUniformStruct(out, "ffpMtlVProgUniform", VertexRows());

    // 6. The function.
    out << "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& "
           "mtl_u [[buffer(0)]])\n"
           "{\n"
           "\tffpMtlVProgOutput mtl_o;\n"
           "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n"
           "\tmtl_o.point_sz = 1.0f;\n";
    // Declared ahead of the texture coordinates and the lighting, since both may read it.
    if (NeedsEyePosition(key))
        out << "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";

    // 7. Texture coordinates.
    for (int32_t unit = 0; unit < units; ++unit)
        if (IsTextureUnitSampled(key, unit))
            WriteTexCoordStatements(out, key, unit);

    // 8. The vertex colour.
    if (HasVertexColor(key))
        out << (constantColor ? "\tfloat4 vertexColor = mtl_u.ff_color;\n" : "\tfloat4 vertexColor = mtl_i.color;\n");

    // 9. Lighting.
    if (Lighting(key))
    {
        // Choosing vertexColor is valid here because either colour material flag makes
        // HasVertexColor true, so the variable has been declared by step 8.
        const char* emission = (key.flags & kFFColorMaterialEmission) != 0 ? "vertexColor" : "mtl_u.mat_emission";
        const bool ambientDiffuse = (key.flags & kFFColorMaterialAmbientDiffuse) != 0;
        const char* ambient = ambientDiffuse ? "vertexColor" : "mtl_u.mat_ambient";
        const char* diffuse = ambientDiffuse ? "vertexColor" : "mtl_u.mat_diffuse";
        out << "\tfloat3 color = " << emission << ".rgb + " << ambient << ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
        // Without normals the input structure has no normal member, so the lights are left out and
        // the colour stays at emission plus ambient.
        if (key.lightCount > 0 && feedsNormals)
        {
            out << "\tMaterialParameters mat;\n"
                   "\tmat.diffuse = " << diffuse << ";\n"
                   "\tmat.specular = mtl_u.mat_specular;\n"
                   "\tmat.shininess = mtl_u.mat_shininess.x;\n"
                   "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            // The cap of 8 matches the light rows in VertexRows; a ninth light would name uniforms
            // that the structure lacks.
            for (int32_t light = 0; light < std::min<int32_t>(key.lightCount, 8); ++light)
            {
                const std::string j = std::to_string(light);
                out << "\tLightSourceParameters light" << j << ";\n"
                    << "\tlight" << j << ".diffuse = mtl_u.light" << j << "Diffuse;\n"
                    << "\tlight" << j << ".position = mtl_u.light" << j << "Position;\n"
                    << "\tlight" << j << ".spotDirection = mtl_u.light" << j << "SpotDirection.xyz;\n"
                    << "\tlight" << j << ".atten = mtl_u.light" << j << "Atten;\n";
                // Type 0 is a spot light, type 1 a directional one, and every other value is
                // treated as a point light. Each call clamps its own result to 0..1, but the sum
                // over the lights is not clamped here.
                switch (key.LightType(light))
                {
                case 0: out << "\tcolor += computeSpotLight(light" << j << ", eyePosition, eyeNormal, mat);\n"; break;
                case 1: out << "\tcolor += computeDirLight(light" << j << ", eyeNormal, mat);\n"; break;
                default: out << "\tcolor += computePointLight(light" << j << ", eyePosition, eyeNormal, mat);\n"; break;
                }
            }
        }
        // Alpha comes from the diffuse source alone; neither the lights nor the emission alter it.
        out << "    float alpha = " << diffuse << ".a;\n"
               "    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
    {
        out << "    mtl_o.v_color = vertexColor;\n";
    }

    // 10. Fog.
    switch (key.fogMode)
    {
    // fogVar is the share of the surface colour that remains. In mode 3, fogParams.x of 0.5 at a z
    // of 2 gives 1, squared 1, and exp2(-1) = 0.5.
    case 3:
        out << "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n"
               "\t_patchFog = _patchFog * _patchFog;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    // The same falloff without the squaring, with its density in fogParams.y.
    case 2:
        out << "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    // Linear fog as slope times z plus offset: with fogParams.z of -0.1 and fogParams.w of 1, a z
    // of 4 gives 0.6.
    case 1:
        out << "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n";
        break;
    default:
        break;
    }
    // Setting fogVar.a to 1 has to come before the premultiplied colour is computed. Its alpha is
    // then fogColor.a * (1 - 1) = 0, and the fragment blend color.a * 1 + 0 leaves alpha
    // unchanged.
    if (fog)
        out << "\tmtl_o.fogVar.a = 1.0;\n"
               "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";

    // 11.
    out << "\treturn mtl_o;\n};\n";
}

// Walks the units in order, each combiner changing the running color, then applies fog and the
// alpha test. Structure members repeat the conditions of the vertex output, so both stages have to
// be generated from the same key.
void EmitFixedFunctionMetalFragment(std::ostream& out, const FixedFunctionStateKey& key)
{
    const int32_t units = UnitCount(key);
    const bool fog = key.fogMode >= 1 && key.fogMode <= 3;

    out << "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n";
    for (int32_t unit = 0; unit < units; ++unit)
        if (IsTextureUnitSampled(key, unit))
            WriteTexCoordMember(out, key, unit);
    if (fog)
        out << "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out << "};\n";
    out << "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    WriteUniformStruct(out, "ffpMtlFShaderUniform", FragmentRows());

    out << "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Every unit keeps its texture and sampler, sampled or not, so bindings stay by unit.
    for (int32_t unit = 0; unit < units; ++unit)
        out << "\t" << (key.UnitIsCube(unit) ? "texturecube<float>" : "texture2d<float>") << " tex" << unit
            << " [[texture(" << unit << ")]], sampler smp" << unit << " [[sampler(" << unit << ")]],\n";
    out << "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n"
           ")\n"
           "{\n"
           "\tffpMtlFShaderOutput mtl_o;\n"
           "    float4 color = mtl_i.v_color;\n";

    for (int32_t unit = 0; unit < units; ++unit)
    {
        // Each unit gets its own block, which lets texture and prev be declared again under the
        // same names; only color carries over to the next unit.
        out << "    {\n        /* Combiner " << unit << " */\n";
        if (IsTextureUnitSampled(key, unit))
        {
            const bool cube = key.UnitIsCube(unit);
            // The same keys for which the vertex stage passed four components undivided; a cube
            // unit in mode 2 has only three and is sampled directly.
            const bool projected = !cube && key.texGen[unit] == 2;
            if (projected)
                out << "\tfloat2 texCoord" << unit << " = mtl_i.texcoord" << unit << ".xy / mtl_i.texcoord" << unit << ".w;\n";
            out << "\t\tfloat4 texture = tex" << unit << ".sample(smp" << unit << ", "
                << (projected ? "texCoord" : "mtl_i.texcoord") << unit << "." << (cube ? "xyz" : "xy") << ");\n";
        }
        // Taken as a copy before the combiner assigns color. When rgb and alpha are written by
        // separate statements, the alpha one therefore still reads the previous unit's result and
        // not the rgb just stored.
        out << "\t\tfloat4 prev = " << (unit == 0 ? "mtl_i.v_color" : "color") << ";\n\t\t(void)prev;\n";
        // Equal words need one four-component statement; otherwise the colour word writes rgb and
        // the alpha word writes alpha.
        if (key.colorCombiners[unit] == key.alphaCombiners[unit])
            EmitCombinerMetal(out, unit, key.colorCombiners[unit], 0);
        else
        {
            EmitCombinerMetal(out, unit, key.colorCombiners[unit], 1);
            EmitCombinerMetal(out, unit, key.alphaCombiners[unit], 2);
        }
        out << "    }\n";
    }
    // Completes the blend prepared per vertex: a fogVar of 0.25 keeps a quarter of the colour and
    // adds the fog colour already scaled by 0.75.
    if (fog)
        out << "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    // Function 1 rejects every fragment, so no comparison is written.
    if (key.alphaFunction == 1)
        out << "        discard_fragment();\n";
    else if (const char* comparison = AlphaComparison(key.alphaFunction))
        out << "    if(color.a" << comparison << "mtl_u.alphaTestReference.a)\n"
               "        discard_fragment();\n";
    out << "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
}

// Writes one assignment to color or to part of it. The channel must be 0 to 2, as it indexes the
// type and suffix tables unchecked. Sums and differences are put in parentheses so that the scale
// appended at the end applies to the whole expression.
void EmitCombinerMetal(std::ostream& out, int32_t unit, uint32_t word, int32_t channel)
{
    const CombinerWordParts parts = DecodeCombinerWord(word, true);
    // The channel is a parameter because some operations read another width than they write: dot
    // products take rgb and the mix weight takes alpha.
    const auto source = [&](int32_t sourceChannel, int32_t argument) {
        EmitCombinerSourceMetal(out, unit, sourceChannel, parts.modifiers[argument], parts.sources[argument]);
    };
    const char* type = kChannelTypes[channel];
    out << "        color" << kChannelSuffixes[channel] << " = ";
    switch (parts.operation)
    {
    case 0:
        source(channel, 0);
        break;
    case 1:
        source(channel, 0);
        out << " * ";
        source(channel, 1);
        break;
    case 2:
    case 3:
    case 4:
        out << "(";
        source(channel, 0);
        out << (parts.operation == 4 ? " - " : " + ");
        source(channel, 1);
        // Operation 3 is a sum with a bias: 0.7 + 0.6 - 0.5 = 0.8.
        if (parts.operation == 3)
            out << " - " << type << "(0.5)";
        out << ")";
        break;
    // Source 1 is written first because mix returns its first argument at weight 0. With source 0
    // at 1, source 1 at 0 and an alpha of 0.25 from source 2, the result is 0.25.
    case 5:
        out << "mix(";
        source(channel, 1);
        out << ", ";
        source(channel, 0);
        out << ", ";
        source(2, 2);
        out << ")";
        break;
    case 6:
        // When all four channels are written, the dot product fills rgb and alpha is taken from
        // source 0. Inputs of (1, 0.5, 0.5) on both sides give 4 * 0.5 * 0.5 = 1.
        if (channel == 0)
        {
            out << type << "(float3(4.0 * dot(";
            source(1, 0);
            out << " - float3(0.5), ";
            source(1, 1);
            out << " - float3(0.5))), ";
            source(2, 0);
            out << ")";
        }
        else
        {
            out << type << "(4.0* dot(";
            source(1, 0);
            out << " - float3(0.5), ";
            source(1, 1);
            out << " - float3(0.5)))";
        }
        break;
    // Unlike operation 6, the dot product goes into every channel written, alpha included.
    case 7:
        out << type << "(4.0 * dot(";
        source(1, 0);
        out << " - float3(0.5), ";
        source(1, 1);
        out << " - float3(0.5)))";
        break;
    // Source 2 is the multiplier and source 1 the term added or subtracted: source0 * source2 +
    // source1 for 8, minus for 9.
    case 8:
    case 9:
        out << "(";
        source(channel, 0);
        out << " * ";
        source(channel, 2);
        out << (parts.operation == 8 ? " + " : " - ");
        source(channel, 1);
        out << ")";
        break;
    // An unknown operation is logged and replaced by a constant of the right width, so the
    // statement stays complete.
    default:
        ErrorString(FormatString("Error: Unknown combiner operation %d\n", parts.operation).c_str());
        out << type << "(1.0)";
        break;
    }
    // The text appends .0 to the number, so a scale of 2 becomes float(2.0); the scale therefore
    // has to print as a whole number.
    if (parts.scale != 1)
        out << " * float(" << parts.scale << ".0)";
    out << ";\n";
}

// Operands 0 and 1 read colour and alpha, 2 and 3 their complements. The parentheses make the
// swizzle apply to the complement as a whole: source 1 with operand 3 on channel 1 becomes
// (float4(1.0) - texture).aaa.
void EmitCombinerSourceMetal(std::ostream& out, int32_t unit, int32_t channel, int32_t operand, int32_t source)
{
    out << "(";
    if (operand == 2 || operand == 3)
        out << "float4(1.0) - ";
    switch (source)
    {
    case 0: out << "prev"; break;
    case 1: out << "texture"; break;
    case 2: out << "mtl_u.textureEnvColor" << unit; break;
    case 3: out << "mtl_i.v_color"; break;
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        out << "float4(1.0)";
        break;
    }
    out << ")";
    // With an operand or channel outside the tables no swizzle is written, and the expression
    // keeps its four components.
    if (operand < 0 || operand > 3 || channel < 0 || channel > 2)
        return;
    const bool alpha = operand == 1 || operand == 3;
    // For channel 2 both tables give .a, so a colour operand in an alpha combiner reads alpha.
    static const char* const kAlphaSwizzles[3] = {".aaaa", ".aaa", ".a"};
    static const char* const kColorSwizzles[3] = {".rgba", ".rgb", ".a"};
    out << (alpha ? kAlphaSwizzles[channel] : kColorSwizzles[channel]);
}

// Both stages go into one text under a single header, which works because their structures and
// functions have distinct names.
std::string GenerateFixedFunctionMetalSource(const FixedFunctionStateKey& key)
{
    std::ostringstream out;
    out << kHeader << "\n\n/* Vertex Program */\n\n";
    EmitFixedFunctionMetalVertex(out, key);
    out << "\n\n/* Fragment Shader */\n\n";
    EmitFixedFunctionMetalFragment(out, key);
    return out.str();
}

// The emit functions write no header, so a text holding one stage adds its own.
std::string GenerateFixedFunctionMetalVertexSource(const FixedFunctionStateKey& key)
{
    std::ostringstream out;
    out << kHeader;
    EmitFixedFunctionMetalVertex(out, key);
    return out.str();
}

std::string GenerateFixedFunctionMetalFragmentSource(const FixedFunctionStateKey& key)
{
    std::ostringstream out;
    out << kHeader;
    EmitFixedFunctionMetalFragment(out, key);
    return out.str();
}

// Repeats the row walk of WriteUniformStruct to give each built-in the offset its member has in
// the text. The block names match the structure names, and index 0 matches buffer(0) in both
// functions.
void BuildFixedFunctionMetalParamSets(GpuProgramParamSet& vertex, GpuProgramParamSet& fragment)
{
    vertex.ClearConstantBuffers();
    const int32_t vertexBlock =
        vertex.AddConstantBuffer(InternPropertyName("ffpMtlVProgUniform"), kMetalFixedFunctionVertexUniformBytes, 0);
    int32_t offset = 0;
    for (const UniformRow& row : VertexRows())
    {
        // The size alone selects the kind of parameter: 64 bytes is a 4x4 matrix, anything else a
        // four-component vector. A row of another size would need its own branch.
        if (row.bytes == 64)
            vertex.AddMatrixParam(offset, kParamTypeFloat, row.builtin.c_str(), 4, 4, vertexBlock, nullptr);
        else
            vertex.AddVectorParam(offset, kParamTypeFloat, 4, row.builtin.c_str(), vertexBlock, nullptr);
        offset += row.bytes;
    }
    vertex.Finalize();
    fragment.ClearConstantBuffers();
    // The fragment block is declared as large as the vertex one.
    const int32_t fragmentBlock =
        fragment.AddConstantBuffer(InternPropertyName("ffpMtlFShaderUniform"), kMetalFixedFunctionVertexUniformBytes, 0);
    // Offsets are relative to their own block, so the count starts again for the fragment rows.
    offset = 0;
    for (const UniformRow& row : FragmentRows())
    {
        fragment.AddVectorParam(offset, kParamTypeFloat, 4, row.builtin.c_str(), fragmentBlock, nullptr);
        offset += row.bytes;
    }
    fragment.Finalize();
}
