// Tests of the object lightmap set-up and the quality level's render options on a recording device: keywords,
// the bound lightmap textures and their fallbacks, the scale-and-offset built-ins, and passes refused by the
// quality level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Vector4.h"
#include "gfx/BuiltinShaderParams.h"
#include "object/ManagerContext.h"
#include "persistence/QualitySettings.h"
#include "render/LightmapTable.h"
#include "render/RenderHelpers.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "textures/BuiltinTextures.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
constexpr int32_t kSlotLightmap = 9;
constexpr int32_t kSlotIndirect = 10;
constexpr int32_t kSlotThird = 11;

const int32_t kExtraClasses[] = {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::ScriptMapper, ClassIDs::Material,
                                 ClassIDs::QualitySettings};

class RenderHelpersObjectTest : public TextureTest
{
protected:
    void SetUp() override
    {
        SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::ScriptMapper, {&ScriptMapper::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
        TextureTest::SetUp();
        // Shaders with programs run on this device, so a test shader is supported.
        RecordingGfxCapabilities capabilities;
        capabilities.renderer = kGfxRendererGLES30;
        capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
        auto programDevice = std::make_unique<RecordingGfxDevice>(capabilities);
        SetMainGfxDevice(programDevice.get());
        device = std::move(programDevice);
        InitBuiltinTextures();
        SetActiveShaderKeywords(0);
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        SetActiveShaderKeywords(0);
        TextureTest::TearDown();
        Shader::CleanupShaderSystem();
        Shadekiln::CleanupRunTime();
        for (int32_t classID : kExtraClasses)
            SetCoreClassCallbacks(classID, {});
    }

    static int32_t Keyword(const char* name) { return GetShaderKeywordIndex(name); }
    static bool KeywordOn(const char* name) { return HasShaderKeywordIndex(GetActiveShaderKeywords(), Keyword(name)); }
    static const SlotTexture* Bound(int32_t slot) { return Shadekiln::GetBuiltinTextureSlot(slot)->GetTexture(); }
};

struct LightmapCase
{
    const char* name;
    int32_t mode;
    int32_t index;
    bool vertexLit;
    bool bound;
    bool directional;
    // Which texture each lightmap slot holds: 'L' the entry's lightmap, 'I' its indirect one, 'B' the fallback.
    const char* slots;
};
} // namespace

TEST_F(RenderHelpersObjectTest, SetupObjectLightmapBindsTheEntryOrSwitchesLightmappingOff)
{
    Texture2D* first = NewTexture2D();
    Texture2D* indirect = NewTexture2D();
    Texture2D* second = NewTexture2D();
    Texture2D* destroyed = NewTexture2D();
    const InstanceID destroyedID = destroyed->GetInstanceID();
    DeleteObjectNow(destroyed);

    LightmapTable table;
    table.lightmaps = {{first->GetInstanceID(), indirect->GetInstanceID(), 0},
                       {second->GetInstanceID(), 0, 0},
                       {destroyedID, indirect->GetInstanceID(), 0}};
    const Texture2D* lightmapOf[2] = {first, second};
    const SlotTexture* fallback = GetBuiltinBlackTexture();
    ASSERT_NE(fallback, nullptr);

    int32_t stIndex = -1;
    int32_t matrixIndex = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tavix_LightmapST", stIndex));
    ASSERT_TRUE(FindBuiltinMatrixParam("tavix_LightmapMatrix", matrixIndex));
    BuiltinShaderParamValues& params = device->GetBuiltinParamValues();
    const Vector4f scaleOffset(0.5f, 0.25f, 0.125f, 0.75f);

    const LightmapCase cases[] = {
        {"directional lightmaps", kLightmapsModeDirectional, 0, false, true, true, "LIB"},
        {"dual lightmaps", kLightmapsModeDual, 0, false, true, false, "LIB"},
        {"no indirect lightmap, vertex-lit", kLightmapsModeSingle, 1, true, true, false, "LBB"},
        {"not lightmapped (255)", kLightmapsModeDirectional, 255, true, false, false, ""},
        {"index without lightmap (254)", kLightmapsModeDirectional, 254, false, false, false, ""},
        {"one past the table", kLightmapsModeDirectional, 3, false, false, false, ""},
        {"negative index", kLightmapsModeDirectional, -1, false, false, false, ""},
        {"lightmap texture destroyed", kLightmapsModeDirectional, 2, true, false, false, ""},
    };
    const int32_t unrelated = Keyword("SOFTPARTICLES_ON");
    for (const LightmapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        table.mode = c.mode;
        // Every lightmap keyword starts in the state the call must undo; an unrelated one must survive.
        ShaderKeywordSet start = AddShaderKeywordIndex(0, unrelated);
        for (const char* keyword : {"LIGHTMAP_ON", "LIGHTMAP_OFF", "DIRLIGHTMAP_ON", "DIRLIGHTMAP_OFF"})
            start = AddShaderKeywordIndex(start, Keyword(keyword));
        SetActiveShaderKeywords(start);
        params.SetVector(stIndex, 9, 9, 9, 9);
        for (int i = 0; i < 16; ++i)
            params.Matrix(matrixIndex)[i] = 9.0f;

        EXPECT_EQ(SetupObjectLightmap(table, c.index, scaleOffset, c.vertexLit), c.bound);

        EXPECT_TRUE(HasShaderKeywordIndex(GetActiveShaderKeywords(), unrelated));
        EXPECT_EQ(KeywordOn("LIGHTMAP_ON"), c.bound);
        EXPECT_EQ(KeywordOn("LIGHTMAP_OFF"), !c.bound);
        EXPECT_EQ(KeywordOn("DIRLIGHTMAP_ON"), c.directional);
        EXPECT_EQ(KeywordOn("DIRLIGHTMAP_OFF"), !c.directional);
        const float* st = params.Vector(stIndex);
        const float* matrix = params.Matrix(matrixIndex);
        if (!c.bound)
        {
            EXPECT_EQ(st[0], 9.0f) << "scale and offset are left alone";
            continue;
        }
        const int32_t slots[3] = {kSlotLightmap, kSlotIndirect, kSlotThird};
        for (int i = 0; i < 3; ++i)
        {
            const SlotTexture* expected = c.slots[i] == 'L' ? lightmapOf[c.index]
                                          : c.slots[i] == 'I' ? static_cast<const SlotTexture*>(indirect)
                                                              : fallback;
            EXPECT_EQ(Bound(slots[i]), expected) << "slot " << slots[i];
        }
        EXPECT_EQ((std::vector<float>{st[0], st[1], st[2], st[3]}), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.75f}));
        if (c.vertexLit)
        {
            // Column-major: scale on the diagonal, offset in the last column.
            const std::vector<float> expected = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0.125f, 0.75f, 0, 1};
            EXPECT_EQ(std::vector<float>(matrix, matrix + 16), expected);
        }
        else
        {
            EXPECT_EQ(matrix[0], 9.0f) << "the lightmap matrix is only for vertex-lit objects";
        }
    }
}

namespace
{
const char kProgram[] =
    "Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3#version 300 es\nvoid main() {}\n\" } }";

// Pass 0 asks for soft vegetation, pass 1 for nothing.
std::string VegetationShaderText()
{
    return std::string("Shader \"Tests/Vegetation\" {\nSubShader {\n"
                       "  Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } ") +
           kProgram + " }\n  Pass { " + kProgram + " }\n}\n}\n";
}

Material* VegetationMaterial()
{
    auto* shader =
        static_cast<Shader*>(Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptText(VegetationShaderText(), false);
    EXPECT_TRUE(shader->IsSupported());
    return Material::CreateWithShader(shader, 0);
}

QualitySettings* InstallQualitySettings()
{
    auto* quality = static_cast<QualitySettings*>(
        Object::CreateFromClassID(ClassIDs::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    GetManagerContext().SetManager(kQualitySettingsSlot, quality);
    return quality;
}
} // namespace

TEST_F(RenderHelpersObjectTest, APassAskingForSoftVegetationRunsOnlyOnLevelsThatAllowIt)
{
    Material* material = VegetationMaterial();
    ASSERT_NE(material, nullptr);

    // Without quality settings nothing is allowed beyond the passes that ask for nothing.
    EXPECT_EQ(GetQualityRenderOptions(), 0u);
    EXPECT_FALSE(IsPassAllowedByQualityOptions(0, *material));
    EXPECT_TRUE(IsPassAllowedByQualityOptions(1, *material));

    QualitySettings* quality = InstallQualitySettings();
    for (QualitySetting& level : quality->m_QualitySettings)
        level.softVegetation = false;
    quality->m_QualitySettings[2].softVegetation = true;
    const struct
    {
        int32_t level;
        uint32_t options;
        bool vegetationPassAllowed;
    } cases[] = {{0, 0u, false}, {2, kQualityRenderOptionSoftVegetation, true}, {5, 0u, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        quality->m_CurrentQuality = c.level;
        EXPECT_EQ(GetQualityRenderOptions(), c.options);
        EXPECT_EQ(IsPassAllowedByQualityOptions(0, *material), c.vegetationPassAllowed);
        EXPECT_TRUE(IsPassAllowedByQualityOptions(1, *material));
        // A pass the subshader lacks requires nothing.
        EXPECT_TRUE(IsPassAllowedByQualityOptions(2, *material));
    }
    // A current index outside the list (settings not loaded yet) reads as no options rather than past the list.
    quality->m_CurrentQuality = 99;
    EXPECT_EQ(GetQualityRenderOptions(), 0u);
}
