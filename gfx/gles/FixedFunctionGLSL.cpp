// FixedFunctionGLSL: the vertex and fragment GLSL texts that reproduce the fixed-function pipeline for a state
// key.
#include "gfx/gles/FixedFunctionGLSL.h"

#include <algorithm>
#include <sstream>

#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/gles/FixedFunctionGLES.h"

namespace
{
const char* const kMatrixMVP = "glstate_matrix_mvp";
const char* const kMatrixModelView = "glstate_matrix_modelview0";
const char* const kMatrixInvTransModelView = "glstate_matrix_invtrans_modelview0";
// The unit number is appended to this name, so unit 0 reads glstate_matrix_texture0; the other
// matrix names are used as they stand.
const char* const kMatrixTexture = "glstate_matrix_texture";

// Both tables are indexed by the combiner channel: 0 is the whole colour, 1 the rgb part, 2 alpha.
// Type and suffix must agree at each index, because a statement that assigns to color.rgb needs a
// vec3 on its right side.
const char* const kChannelTypes[3] = {"vec4", "vec3", "float"};
const char* const kChannelSuffixes[3] = {"", ".rgb", ".a"};

// Storage qualifiers of one GLSL ES version, each with its trailing space so that a precision or
// type can follow directly.
struct Keywords
{
    const char* input;     // vertex inputs and fragment inputs
    const char* output;    // vertex outputs
    const char* fragInput;
};

Keywords KeywordsFor(int32_t glslVersion)
{
    if (glslVersion >= 300)
        return {"in ", "out ", "in "};
    // GLSL ES 1.00 uses "varying" on both sides of the interface, where 3.00 writes "out" in the
    // vertex shader and "in" in the fragment shader.
    return {"attribute ", "varying ", "varying "};
}

// The directive has to precede everything else in the shader, so both generators call this before
// they write any declaration. For 200 nothing is written, and a text without the directive is
// taken as GLSL ES 1.00.
void WriteVersionLine(std::ostringstream& out, int32_t glslVersion)
{
    if (glslVersion >= 300)
        out << "#version " << glslVersion << " es\n";
}

// Decides both the declaration of the model-view matrix and the eyePosition local in main. Any
// generated statement that reads eyePosition must be covered by a condition here, or the shader
// will not compile. Spot and point lights read it, so kFFAllLightsDirectional may be set only when
// each light in use has type 1.
bool NeedsEyePosition(const FixedFunctionStateKey& key)
{
    if ((key.flags & kFFLighting) != 0 && key.lightCount > 0 && (key.flags & kFFAllLightsDirectional) == 0)
        return true;
    for (int32_t unit = 0; unit < key.unitCount; ++unit)
        if (key.texGen[unit] == 1 || key.texGen[unit] == 4)
            return true;
    return false;
}

// Mode 1 transforms its normal with the inverse transpose model-view matrix, which is declared
// only when this returns true.
bool AnyUnitUsesSphereMap(const FixedFunctionStateKey& key)
{
    for (int32_t unit = 0; unit < key.unitCount; ++unit)
        if (key.texGen[unit] == 1)
            return true;
    return false;
}

// Cube units multiply their coordinates by their matrix even without the transform bit, so they declare it too.
bool UnitDeclaresTextureMatrix(const FixedFunctionStateKey& key, int32_t unit)
{
    return key.UnitTransforms(unit) || key.UnitIsCube(unit);
}

// Writes the helper functions that main calls once per light. They use LightSourceParameters and
// _glesFrontMaterial, so both declarations must already be in the text.
void WriteLightingFunctions(std::ostringstream& out, const FixedFunctionStateKey& key)
{
    // Inside computeLighting the name vertexColor means the function's parameter, not the local of
    // main, which is why the colour is passed through each light function.
    const char* diffuse =
        (key.flags & kFFColorMaterialAmbientDiffuse) != 0 ? "vertexColor" : "_glesFrontMaterial.diffuse";
    // Homogeneous difference: with both w at 1 it is simply to - from. Cross-multiplying by w
    // avoids a division and leaves the result scaled by both w values.
    out << "\nvec3 direction(vec4 from, vec4 to)\n"
           "{\n"
           "    return (to.xyz * from.w - from.xyz * to.w);\n"
           "}\n";
    out << "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
           "{\n"
           "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
           "    vec3 color = NdotL * "
        << diffuse << ".rgb * light.diffuse.rgb;\n";
    // The half vector takes the viewer along +z in eye space instead of the true direction to the
    // vertex. The NdotL test keeps highlights off surfaces that face away from the light. The
    // light's diffuse colour also serves as its specular colour.
    if ((key.flags & kFFSeparateSpecular) != 0)
        out << "    if (NdotL > 0.0)\n"
               "    {\n"
               "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
               "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
               "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
               "light.diffuse.rgb;\n"
               "    }\n";
    out << "    return color;\n"
           "}\n";
    // The position of a directional light is used directly as the direction to the light. It is
    // not normalized here, so it must arrive as a unit vector in the same space as eyeNormal.
    out << "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
           "{\n"
           "    vec3 dirToLight = light.position.xyz;\n"
           "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
           "}\n";
    // Shared by point and spot lights. The squared distance is taken before dirToLight is
    // normalized, since both steps need the original length. With atten.z = 0.25 and a distance of
    // 2, att is 1 / (1 + 0.25 * 4) = 0.5.
    const char* attenuation = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                              "    float distSqr = dot(dirToLight, dirToLight);\n"
                              "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                              "    dirToLight *= inversesqrt(distSqr);\n";
    out << "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
           "{\n"
        << attenuation
        << "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
           "}\n";
    // The cone fades linearly in the cosine rho: atten.x is the cosine where light begins and
    // atten.y the slope. With 0.5 and 4, rho = 0.625 gives 0.5 and rho = 0.75 or more gives full
    // light. As dirToLight runs from vertex to light, spotDirection must point back against the
    // beam for rho to be positive.
    out << "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
           "{\n"
        << attenuation
        << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
           "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
           "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
           "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
           "}\n";
}

// Writes the statements that fill one unit's varying. The tests run from special to general: cube
// first, then modes 1 and 2, then the plain matrix transform, then a straight copy. Other modes on
// a 2D unit use the last two paths, with the coordinates taken from the vertex attribute.
void WriteTexCoordStatements(std::ostringstream& out, const FixedFunctionStateKey& key, int32_t unit)
{
    const std::string matrix = kMatrixTexture + std::to_string(unit);
    const int32_t mode = key.texGen[unit];
    if (key.UnitIsCube(unit))
    {
        out << "    v_texCoord" << unit << " = vec3(" << matrix << " * _glesMultiTexCoord" << unit << ");\n";
        // For mode 4 the transformed coordinate serves as the normal and is replaced by the
        // reflected eye vector. The eye vector need not be normalized, since a cube lookup depends
        // only on direction. The generated braces let several units each declare their own n.
        if (mode == 4)
            out << "{\n"
                   "    vec3 n = v_texCoord"
                << unit << ".xyz;\n"
                << "    v_texCoord" << unit << " = reflect(eyePosition.xyz * eyePosition.w, n);\n"
                << "}\n";
        return;
    }
    if (mode == 1)
    {
        // Sphere mapping: the attribute holds a normal, and the reflection vector plus (0,0,1) is
        // scaled into the 0 to 1 range. A reflection straight along +z gives a sum of (0,0,2), so
        // xy is zero and the lookup lands at the centre, (0.5, 0.5).
        out << "{\n"
               "    vec3 n = vec3("
            << kMatrixInvTransModelView << " * _glesMultiTexCoord" << unit << ");\n"
            << "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
               "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
               "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
               "    v_texCoord"
            << unit << " = vec2(" << matrix << " * vec4(texCoord, 0,0));\n"
            << "}\n";
        return;
    }
    if (mode == 2)
    {
        // All four components are passed on undivided; the fragment shader divides by w for each
        // pixel, which keeps the projection right across a triangle.
        out << "    v_texGenObjCoord" << unit << " = (" << matrix << " * _glesMultiTexCoord" << unit << ").xyzw;\n";
        return;
    }
    if (key.UnitTransforms(unit))
    {
        // The temporary carries the unit number because it is declared directly in main, without
        // braces, and two transformed units would otherwise clash.
        out << "    vec4 tmpTexCoord" << unit << " = (" << matrix << " * _glesMultiTexCoord" << unit << ").xyzw;\n";
        if (key.UnitProjected(unit))
            out << "    v_texCoord" << unit << " = tmpTexCoord" << unit << ".xy / tmpTexCoord" << unit << ".w;\n";
        else
            out << "    v_texCoord" << unit << " = tmpTexCoord" << unit << ".xy;\n";
        return;
    }
    out << "    v_texCoord" << unit << " = _glesMultiTexCoord" << unit << ".xy;\n";
}

// The discard comparison of each compare function: the test passes on the opposite.
const char* DiscardComparison(int32_t function)
{
    switch (function)
    {
    case 2: return ">=";
    case 3: return "!=";
    case 4: return ">";
    case 5: return "<=";
    case 6: return "==";
    case 7: return "<";
    default: return nullptr;
    }
}
} // namespace

// The text depends only on the arguments. Since vertex shaders are cached by
// FixedFunctionVertexKeyLess, each key field read here must take part in that comparison, or a
// shader generated for a different state would be returned.
std::string GenerateFixedFunctionVertexGLSL(const FixedFunctionStateKey& key, int32_t glslVersion,
                                            bool uniformBlocks)
{
    std::ostringstream out;
    const Keywords words = KeywordsFor(glslVersion);
    const bool lighting = (key.flags & kFFLighting) != 0;
    const bool eyePosition = NeedsEyePosition(key);
    const bool noVertexColor = (key.flags & kFFNoVertexColor) != 0;
    // Declarations and statements below loop over this same clamped count, so a varying is never
    // written without having been declared.
    const int32_t units = std::min<int32_t>(key.unitCount, kFixedFunctionMaxUnits);

    WriteVersionLine(out, glslVersion);

    // Members of a block go without the uniform keyword, while loose uniforms each need it. Blocks
    // exist from GLSL ES 3.00 on, so uniformBlocks requires glslVersion 300.
    const char* memberPrefix = uniformBlocks ? "    " " " : "    " "uniform ";
    if (uniformBlocks)
        out << "uniform " << "_ffTransform" << " {\n";
    out << memberPrefix << "highp mat4 " << kMatrixMVP << ";\n";
    if (eyePosition)
        out << memberPrefix << "highp mat4 " << kMatrixModelView << ";\n";
    if (AnyUnitUsesSphereMap(key))
        out << memberPrefix << "highp mat4 " << kMatrixInvTransModelView << ";\n";
    if (uniformBlocks)
        out << "};\n";

    out << words.input << "highp vec4 _glesVertex;\n";
    out << words.input << "mediump vec3 _glesNormal;\n";
    // Without a colour stream the colour comes from a uniform, the same for the whole draw. Main
    // copies either source into vertexColor, so the code after that need not know which one was
    // used.
    if (noVertexColor)
        out << "uniform lowp vec4 _glesFFColor;\n";
    else
        out << words.input << "lowp vec4 _glesColor;\n";
    out << words.output << "lowp vec4 v_color;\n";

    if (key.fogMode != 0)
    {
        out << "uniform highp vec4 _glesFogParams;\n";
        out << "uniform lowp vec4 _glesFogColor;\n";
        out << words.output << "lowp vec4 _glesFogColorPreMul;\n";
        out << words.output << "lowp vec4 _glesFogVar;\n";
    }

    bool anyTextureMatrix = false;
    for (int32_t unit = 0; unit < units; ++unit)
    {
        out << words.input << (key.UnitTransforms(unit) ? "highp" : "mediump") << " vec4 _glesMultiTexCoord" << unit
            << ";\n";
        // Name and type of each varying must match what the fragment generator declares for the
        // same unit: vec3 for cube, a vec4 under another name for mode 2, vec2 otherwise. Both
        // generators test for cube first, so a cube unit in mode 2 still gets the vec3. Change the
        // two together.
        if (key.UnitIsCube(unit))
            out << words.output << "highp vec3 v_texCoord" << unit << ";\n";
        else if (key.texGen[unit] == 2)
            out << words.output << "highp vec4 v_texGenObjCoord" << unit << ";\n";
        else
            out << words.output << "mediump vec2 v_texCoord" << unit << ";\n";
        anyTextureMatrix = anyTextureMatrix || UnitDeclaresTextureMatrix(key, unit);
    }
    // The block is opened only when at least one matrix goes into it, because GLSL does not allow
    // an empty block.
    if (anyTextureMatrix)
    {
        if (uniformBlocks)
            out << "uniform " << "_ffUVTransform" << " {\n";
        for (int32_t unit = 0; unit < units; ++unit)
            if (UnitDeclaresTextureMatrix(key, unit))
                out << (uniformBlocks ? " " : "uniform ") << "highp mat4 " << kMatrixTexture << unit << ";\n";
        if (uniformBlocks)
            out << "};\n";
    }

    const char* emissionSource =
        (key.flags & kFFColorMaterialEmission) != 0 ? "vertexColor" : "_glesFrontMaterial.emission";
    // With this flag the vertex colour replaces both the ambient and the diffuse material colour.
    // Emission has a flag of its own, so the choices combine freely.
    const bool materialFromColor = (key.flags & kFFColorMaterialAmbientDiffuse) != 0;
    const char* ambientSource = materialFromColor ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* diffuseSource = materialFromColor ? "vertexColor" : "_glesFrontMaterial.diffuse";
    if (lighting)
    {
        out << "struct LightModelParameters {\n"
               "    vec4 ambient;\n"
               "};\n"
               "struct MaterialParameters {\n"
               "    vec4 emission;\n"
               "    vec4 ambient;\n"
               "    vec4 diffuse;\n"
               "    vec4 specular;\n"
               "    float shininess;\n"
               "};\n"
               "uniform LightModelParameters _glesLightModel;\n"
               "uniform MaterialParameters _glesFrontMaterial;\n";
        // Lighting with no lights still yields emission plus ambient, so the material and light
        // model are declared above regardless, and only the per-light parts depend on the count.
        if (key.lightCount > 0)
        {
            out << "struct LightSourceParameters {\n"
                   "    vec4 diffuse;\n"
                   "    vec4 position;\n"
                   "    vec3 spotDirection;\n"
                   "    vec4 atten;\n"
                   "};\n";
            out << "uniform vec4 " << "glstate_lightmodel_ambient" << ";\n";
            // Uniforms are declared for the maximum number of lights, whatever the key's count;
            // main reads those of the lights in use.
            for (int32_t light = 0; light < kFixedFunctionMaxLights; ++light)
            {
                out << "uniform vec4 " << "tavix_LightColor" << light << ";\n";
                out << "uniform vec4 " << "tavix_LightPosition" << light << ";\n";
                out << "uniform vec4 " << "tavix_SpotDirection" << light << ";\n";
                out << "uniform vec4 " << "tavix_LightAtten" << light << ";\n";
            }
            out << "uniform mat3 _glesNormalMatrix;\n";
            WriteLightingFunctions(out, key);
        }
    }

    out << "\nvoid main()\n"
           "{\n"
           "    gl_Position = "
        << kMatrixMVP << " * _glesVertex;\n";
    // OpenGL ES leaves the size of a point undefined when the vertex shader does not write it.
    if ((key.flags & kFFPoints) != 0)
        out << "    gl_PointSize = 1.0;\n";
    out << (noVertexColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n");
    if (eyePosition)
        out << "    highp vec4 eyePosition  = " << kMatrixModelView << " * _glesVertex;\n";

    for (int32_t unit = 0; unit < units; ++unit)
        WriteTexCoordStatements(out, key, unit);

    // All fog modes work from the clip-space z of gl_Position, so they must follow its assignment.
    // The factor is 1 for no fog and 0 for full fog. If the scaled depth is 2, mode 2 gives
    // exp2(-2) = 0.25 and the default squared mode gives exp2(-4) = 0.0625.
    switch (key.fogMode)
    {
    case 0:
        break;
    case 1:
        out << "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
               "_glesFogVar.a = 1.0;\n";
        break;
    case 2:
        out << "    float _patchFog = _glesFogParams.y * gl_Position.z;\n"
               "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
        break;
    default:
        out << "    float _patchFog = _glesFogParams.x * gl_Position.z;\n"
               "    _patchFog = _patchFog * _patchFog;\n"
               "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
        break;
    }
    // The alpha of _glesFogVar was set to 1, so the alpha of this product is 0 and fog leaves the
    // fragment's alpha alone. For a factor of 0.25 the final rgb is a quarter of the surface
    // colour plus three quarters of the fog colour.
    if (key.fogMode != 0)
        out << "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";

    if (lighting)
    {
        out << "    vec3 color        = " << emissionSource << ".rgb + " << ambientSource
            << ".rgb * _glesLightModel.ambient.rgb;\n";
        if (key.lightCount > 0)
        {
            // Normalized after the transform, because a matrix with scale would change the
            // normal's length and so the brightness.
            out << "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            const int32_t lights = std::min<int32_t>(key.lightCount, kFixedFunctionMaxLights);
            for (int32_t light = 0; light < lights; ++light)
            {
                out << "    LightSourceParameters light" << light << ";\n";
                out << "    light" << light << ".diffuse = " << "tavix_LightColor" << light << ";\n";
                out << "    light" << light << ".position = " << "tavix_LightPosition" << light << ";\n";
                out << "    light" << light << ".spotDirection = " << "tavix_SpotDirection" << light << ".xyz;\n";
                out << "    light" << light << ".atten = " << "tavix_LightAtten" << light << ";\n";
                // Type 1 is directional, 0 is spot, and any other value is treated as a point
                // light. The last two pass eyePosition, which exists only if NeedsEyePosition
                // returned true for this key.
                switch (key.LightType(light))
                {
                case 1:
                    out << "    color += computeDirLight(light" << light << ", eyeNormal, vertexColor);\n";
                    break;
                case 0:
                    out << "    color += computeSpotLight(light" << light
                        << ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                default:
                    out << "    color += computePointLight(light" << light
                        << ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                }
            }
        }
        // Lights do not affect alpha; it comes straight from the diffuse source. The rgb sum is
        // not clamped here, only the contribution of each light.
        out << "    float alpha = " << diffuseSource << ".a;\n";
        out << "    v_color = vec4(color, alpha);\n";
    }
    else
    {
        out << "    v_color = vertexColor;\n";
    }
    out << "}\n";
    return out.str();
}

// Fragment shaders are cached by FixedFunctionFragmentKeyLess, so that comparison must cover each
// key field read here. The floating-point declarations carry their own precision because GLSL ES
// fragment shaders have no default one for float.
std::string GenerateFixedFunctionFragmentGLSL(const FixedFunctionStateKey& key, int32_t glslVersion)
{
    std::ostringstream out;
    const Keywords words = KeywordsFor(glslVersion);
    const int32_t units = std::min<int32_t>(key.unitCount, kFixedFunctionMaxUnits);
    // Function 0 means no test and 8 passes every fragment, so neither needs a discard or the
    // reference uniform.
    const bool alphaTest = key.alphaFunction != 0 && key.alphaFunction != 8;

    WriteVersionLine(out, glslVersion);
    out << words.fragInput << "lowp vec4 v_color;\n";
    if (alphaTest)
        out << "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode != 0)
    {
        out << words.fragInput << "lowp vec4 _glesFogColorPreMul;\n";
        out << words.fragInput << "lowp vec4 _glesFogVar;\n";
    }
    for (int32_t unit = 0; unit < units; ++unit)
    {
        if (key.UnitIsCube(unit))
        {
            out << words.fragInput << "highp vec3 v_texCoord" << unit << ";\n";
            out << "uniform samplerCube u_sampler" << unit << ";\n";
        }
        else
        {
            out << words.fragInput << (key.texGen[unit] == 2 ? "highp vec4 v_texGenObjCoord" : "mediump vec2 v_texCoord")
                << unit << ";\n";
            out << "uniform sampler2D u_sampler" << unit << ";\n";
        }
        out << "uniform lowp vec4 _glesTextureEnvColor" << unit << ";\n";
    }
    // GLSL ES 3.00 has no gl_FragColor, so the output has to be declared.
    if (glslVersion >= 300)
        out << "out lowp vec4 _glesFragColor;\n";

    out << "\nvoid main()\n"
           "{\n"
           "    lowp vec4 color = v_color;\n";
    // Does the per-pixel division for mode 2 and gives the result the name v_texCoord, so the
    // sampling line below works for every unit. An interpolated (2, 4, 0, 4) samples at (0.5, 1).
    for (int32_t unit = 0; unit < units; ++unit)
        if (!key.UnitIsCube(unit) && key.texGen[unit] == 2)
            out << "\thighp vec2 v_texCoord" << unit << " = v_texGenObjCoord" << unit << ".xy / v_texGenObjCoord"
                << unit << ".w;\n";
    for (int32_t unit = 0; unit < units; ++unit)
    {
        const char* sample = glslVersion >= 300 ? "texture" : key.UnitIsCube(unit) ? "textureCube" : "texture2D";
        // The generated braces give each unit its own texture and prev. They also end the scope of
        // the variable texture, which would otherwise hide the built-in function of that name from
        // the next unit.
        out << "    {\n        /* Combiner " << unit << " */\n";
        out << "        lowp vec4 texture = " << sample << "(u_sampler" << unit << ", v_texCoord" << unit << ");\n";
        // A copy of the colour as it stood before this unit. The rgb statement changes color
        // first, and the alpha statement after it must still see the earlier value.
        out << "        lowp vec4 prev = " << (unit == 0 ? "v_color" : "color") << ";\n";
        // Equal words allow one statement for all four components. Otherwise rgb is written first
        // and alpha second; the order matters when the colour word is a dot3, which writes alpha
        // as well and is then overwritten by the alpha statement.
        if (key.colorCombiners[unit] == key.alphaCombiners[unit])
        {
            EmitCombinerGLSL(out, unit, key.colorCombiners[unit], 0);
        }
        else
        {
            EmitCombinerGLSL(out, unit, key.colorCombiners[unit], 1);
            EmitCombinerGLSL(out, unit, key.alphaCombiners[unit], 2);
        }
        out << "    }\n";
    }

    const char* output = glslVersion >= 300 ? "_glesFragColor" : "gl_FragColor";
    if (key.fogMode != 0)
        out << "    " << output << " = color * _glesFogVar + _glesFogColorPreMul;\n";
    else
        out << "    " << output << " = color;\n";
    // Tests the combined colour, not the fogged output; their alpha is the same because fog does
    // not alter it. Function 1 never passes, so its discard is written with no condition.
    if (alphaTest)
    {
        if (key.alphaFunction != 1)
        {
            const char* comparison = DiscardComparison(key.alphaFunction);
            // Compare functions outside 1-8 never reach a key built from a blend state; test nothing for them.
            if (comparison == nullptr)
                comparison = "<";
            out << "    if (color.a " << comparison << "_glesAlphaTestReference)\n";
        }
        out << "        discard;\n";
    }
    out << "}\n";
    return out.str();
}

void EmitCombinerGLSL(std::ostringstream& out, int32_t unit, uint32_t word, int32_t channel)
{
    const int32_t sourceB = static_cast<int32_t>(word & 3u);
    const int32_t operandB = static_cast<int32_t>((word >> 2) & 63u);
    const int32_t sourceA = static_cast<int32_t>((word >> 16) & 3u);
    const int32_t operandA = static_cast<int32_t>((word >> 18) & 63u);
    const int32_t scale = static_cast<int32_t>(word >> 24);
    int32_t operation = 0;
    int32_t sourceC = 0;
    int32_t operandC = 0;
    if ((word & 0x8000u) == 0)
    {
        operation = static_cast<int32_t>((word >> 8) & 255u);
        if (operation == 6 || operation == 7)
        {
            // The dot3 result is the whole colour; there is no separate alpha statement for it.
            if (channel == 2)
                return;
            if (channel == 1)
                channel = 0;
        }
    }
    else
    {
        sourceC = static_cast<int32_t>((word >> 8) & 3u);
        // Bits 11-12 land in bits 1-2 and the low bit is forced on, so the operand is odd and
        // source C is read through its alpha. Bit 11 alone gives 3, one minus alpha; neither bit
        // gives 1, plain alpha.
        operandC = static_cast<int32_t>(((word >> 10) & 6u) | 1u);
        // The extended operations are mapped to 5, 8 and 9, so that one switch below can write
        // both kinds of word.
        switch ((word >> 13) & 3u)
        {
        case 0: operation = 5; break;
        case 1: operation = 8; break;
        case 3: operation = 9; break;
        default:
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            operation = 5;
            break;
        }
    }

    const auto source = [&](int32_t sourceChannel, int32_t operand, int32_t which) {
        EmitCombinerSourceGLSL(out, unit, sourceChannel, operand, which);
    };
    out << "        color" << kChannelSuffixes[channel] << " = ";
    switch (operation)
    {
    case 0:
        source(channel, operandA, sourceA);
        break;
    case 1:
        source(channel, operandA, sourceA);
        out << " * ";
        source(channel, operandB, sourceB);
        break;
    case 2:
    case 3:
    case 4:
        // The parentheses make the scale at the end apply to the whole sum, not just to its last
        // term.
        out << "(";
        source(channel, operandA, sourceA);
        out << (operation == 4 ? " - " : " + ");
        source(channel, operandB, sourceB);
        if (operation == 3)
            out << " - " << kChannelTypes[channel] << "(0.5)";
        out << ")";
        break;
    case 5:
        // GLSL's mix returns its first argument at weight 0, so B goes first: the result is A * C
        // + B * (1 - C).
        out << "mix(";
        source(channel, operandB, sourceB);
        out << ", ";
        source(channel, operandA, sourceA);
        out << ", ";
        source(2, operandC, sourceC);
        out << ")";
        break;
    case 6:
        // The 0.5 offsets turn colours stored as 0 to 1 back into signed vectors, and the factor 4
        // makes up for their halved range. Two texels of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.
        // Operation 6 takes alpha from source A, while 7 puts the dot product in all four
        // components.
        out << "vec4" << "(vec3(4.0 * dot(";
        source(1, operandA, sourceA);
        out << " - vec3(0.5), ";
        source(1, operandB, sourceB);
        out << " - vec3(0.5))), ";
        source(2, operandA, sourceA);
        out << ")";
        break;
    case 7:
        out << "vec4" << "(4.0 * dot(";
        source(1, operandA, sourceA);
        out << " - vec3(0.5), ";
        source(1, operandB, sourceB);
        out << " - vec3(0.5)))";
        break;
    case 8:
    case 9:
        out << "(";
        source(channel, operandA, sourceA);
        out << " * ";
        source(channel, operandC, sourceC);
        out << (operation == 8 ? " + " : " - ");
        source(channel, operandB, sourceB);
        out << ")";
        break;
    default:
        // A constant of the channel's type keeps the generated text compilable after the error is
        // logged.
        ErrorString(FormatString("Error: Unsupported combiner operation %d\n", operation).c_str());
        out << kChannelTypes[channel] << "(1.0)";
        break;
    }
    if (scale != 1)
        out << " * float(" << scale << ".0)";
    out << ";\n";
}

void EmitCombinerSourceGLSL(std::ostringstream& out, int32_t unit, int32_t channel, int32_t operand,
                            int32_t source)
{
    out << "(";
    // The subtraction is written inside the parentheses, so the swizzle applies to its result.
    // Operand 3 on the texture for channel 1 gives "(vec4(1.0) - texture).aaa".
    if (operand == 2 || operand == 3)
        out << "vec4(1.0) - ";
    switch (source)
    {
    case 0: out << "prev"; break;
    case 1: out << "texture"; break;
    case 2: out << "_glesTextureEnvColor" << unit; break;
    case 3: out << "v_color"; break;
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        out << "vec4(1.0)";
        break;
    }
    out << ")";
    // The range check also protects the table lookups below, which are indexed by channel.
    // Operands above 3 keep the full vec4.
    if (operand < 0 || operand > 3 || channel < 0 || channel > 2)
        return;
    const bool alpha = operand == 1 || operand == 3;
    static const char* const kAlphaSwizzles[3] = {".aaaa", ".aaa", ".a"};
    static const char* const kColorSwizzles[3] = {".rgba", ".rgb", ".a"};
    // On channel 2 both tables give ".a", so a colour operand in an alpha statement reads alpha.
    out << (alpha ? kAlphaSwizzles[channel] : kColorSwizzles[channel]);
}
