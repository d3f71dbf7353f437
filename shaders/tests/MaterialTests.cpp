// Tests of Material and its saved property sheet: the stored bytes against hand-written ones, colours between the
// user's and the rendering colour space, copies and instances, hashes recomputed only when a change can affect
// them, pass set-up keeping the active keywords, and materials without a shader.
#include "shaders/Material.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ColorSpace.h"
#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/PersistentObjectLoader.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "shaders/IntShader.h"
#include "shaders/ScriptMapper.h"
#include "shaders/TextureSlot.h"
#include "shaders/tests/ShaderTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Opened in binary so the text arrives byte for byte, with no line-end translation. A file that
// can't be opened gives an empty string, not an error.
std::string ReadBuiltinText(const std::string& file)
{
    std::ifstream stream(std::string(TAVIX_BUILTIN_SHADER_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The built-in resource file as the player has it: the error shader under the instance ID of its local ID.
constexpr InstanceID kErrorShaderID = 2 * 17;
// Whether the loader below can supply the error shader. One test turns it off to see materials do
// without; SetUp turns it on again for the next test.
bool gErrorShaderPresent = true;

// Ignores the file name, as just one built-in file is modelled. Local ID 17 becomes 2 * 17 = 34,
// which is kErrorShaderID, so the registry and the loader below agree on the error shader's ID.
InstanceID TestBuiltinInstanceID(const std::string&, int32_t localID)
{
    return 2 * localID;
}

// Stands in for loading from a file: it answers just ID 34, and null for other IDs or while the
// error shader is switched off. The text has to be set before the two after-load steps, which run
// in the order a real load runs them, threaded part first.
Object* LoadTestBuiltinShader(InstanceID instanceID)
{
    if (instanceID != kErrorShaderID || !gErrorShaderPresent)
        return nullptr;
    auto* shader = static_cast<Shader*>(
        Object::CreateFromClassID(ClassIDs::Shader, instanceID, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptTextDirect(ReadBuiltinText("Internal-ErrorShader.shader"));
    shader->OnAfterLoadThreaded();
    shader->OnAfterLoad(0);
    return shader;
}

// Textures the lookup answers, by instance ID.
std::map<int32_t, SlotTexture*> gTextures;

// An ID that isn't in the map gives null, which the tests use as a reference that resolves to
// nothing.
SlotTexture* FindTestTexture(int32_t instanceID)
{
    const auto found = gTextures.find(instanceID);
    return found != gTextures.end() ? found->second : nullptr;
}

// What the player setting answers. Tests set it before they create a material, because the
// conversion into the sheet happens when values are built or set.
ColorSpace gColorSpace = kGammaColorSpace;

bool TestPlayerColorSpace(ColorSpace& outColorSpace)
{
    outColorSpace = gColorSpace;
    return true;
}

bool TestSupportsSRGB()
{
    return true;
}

// The least program a pass needs here. Its "gles3" sub-program matches the renderer that
// GLES3Capabilities reports; without that match the shader would have no program for the device,
// and MaterialWithShader expects it to be supported.
const char kProgram[] =
    "Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3#version 300 es\nvoid main() {}\n\" } }";

// A colour, a vector, two floats (one a blend factor, one read by the shadow caster only) and a texture.
std::string MaterialShaderText()
{
    // The tests lean on several details: [_SrcBlend] ties the first pass's blend state to a
    // property, [_Cutoff] is read by the second pass alone, the "Transparent" queue is 3000, and
    // no pass is tagged as a shadow collector. Changing one of these changes expected values
    // further down.
    return std::string("Shader \"Tests/Material\" {\n"
                       "Properties {\n"
                       "  _Color (\"Colour\", Color) = (1, 1, 1, 1)\n"
                       "  _Tint (\"Tint\", Vector) = (0.5, 0.5, 0.5, 0.5)\n"
                       "  _Cutoff (\"Cutoff\", Float) = 0.5\n"
                       "  _SrcBlend (\"Source Blend\", Float) = 1\n"
                       "  _MainTex (\"Base\", 2D) = \"white\" {}\n"
                       "}\n"
                       "SubShader {\n"
                       "  Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Opaque\" }\n"
                       "  Pass { Blend [_SrcBlend] Zero ") +
           kProgram +
           " }\n"
           "  Pass { Tags { \"LightMode\" = \"ShadowCaster\" } AlphaTest Greater [_Cutoff] " +
           kProgram + " }\n}\n}\n";
}

RecordingGfxCapabilities GLES3Capabilities()
{
    RecordingGfxCapabilities capabilities;
    capabilities.renderer = kGfxRendererGLES30;
    capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
    return capabilities;
}

// Gives each test a fresh object system, class table and device, and puts the global hooks back
// afterwards. The helpers create objects without deleting them; TearDown deletes whatever is still
// alive.
class MaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static is initialised once, so the registered initializers run for the
        // first test only, while the rest of SetUp runs for each test.
        static const bool started = [] {
            RunRegisteredInitializers();
            return true;
        }();
        (void)started;
        InitializeObjectSystem();
        RecordMainThread();
        for (auto [classID, registration] :
             {std::pair{ClassIDs::TextAsset, &TextAsset::RegisterClass}, std::pair{ClassIDs::Shader, &Shader::RegisterClass},
              std::pair{ClassIDs::ScriptMapper, &ScriptMapper::RegisterClass},
              std::pair{ClassIDs::Material, &Material::RegisterClass}})
            SetCoreClassCallbacks(classID, {registration, nullptr, nullptr, nullptr});
        // The per-class callbacks set in the loop must be in place by now, since this call and
        // InitializeClasses build the class table from what is registered. Creating an object by
        // class ID works only after both.
        RegisterAllClassCallbacks();
        InitializeClasses();
        SetMainGfxDevice(&device);
        SetDefaultTextureIdProvider(&TestDefaultTextureId);
        SetSlotTextureLookup(&FindTestTexture);
        PersistentObjectLoader loader;
        loader.loadObject = &LoadTestBuiltinShader;
        SetPersistentObjectLoader(loader);
        // A test may have left this off, so it is set here and not trusted to its initial value.
        gErrorShaderPresent = true;
        GetBuiltinAssetRegistry()->Initialize(&TestBuiltinInstanceID);
        gColorSpace = kGammaColorSpace;
        SetColorSpaceSources({&TestPlayerColorSpace, &TestSupportsSRGB});
        // The active keywords are global state, so a set left by an earlier test would otherwise
        // leak into this one.
        SetActiveShaderKeywords(0);
    }
    void TearDown() override
    {
        // The objects are gathered into a vector first and deleted afterwards, so the object table
        // isn't changed while it is being walked. They go before the shader system, the device and
        // the classes, which their destruction may still need.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        Shader::CleanupShaderSystem();
        SetColorSpaceSources({});
        SetPersistentObjectLoader({});
        SetSlotTextureLookup(nullptr);
        SetDefaultTextureIdProvider(nullptr);
        SetMainGfxDevice(nullptr);
        // The map holds raw pointers to textures that are locals of the test bodies and are gone
        // by now, so no entry may be carried over into the next test.
        gTextures.clear();
        CleanupClasses();
        CleanupObjectSystem();
        for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::ScriptMapper, ClassIDs::Material})
            SetCoreClassCallbacks(classID, {});
    }

    // Goes through SetScriptText, so the shader is parsed on the spot. Each call makes a separate
    // shader object, even for the same text.
    static Shader* NewShader(const std::string& text)
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptText(text, false);
        return shader;
    }
    // A material object as loading makes it, before anything is read or built.
    static Material* BareMaterial()
    {
        return static_cast<Material*>(
            Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Uses EXPECT and not ASSERT because a fatal assertion returns without a value, which a
    // function returning a pointer doesn't allow. The sheet is already built when this returns, so
    // the saved values hold the shader's defaults too.
    Material* MaterialWithShader()
    {
        Shader* shader = NewShader(MaterialShaderText());
        EXPECT_TRUE(shader->IsSupported());
        return Material::CreateWithShader(shader, 0);
    }
    static FastPropertyName Name(const char* text) { return FastPropertyName(text); }
    // Reads the sheet's raw value, without the conversion back that GetColor makes. A name the
    // sheet lacks gives -1 in all four components, a value no test expects, so a missing entry
    // fails the comparison.
    static Vector4f SheetVector(Material& material, const char* name)
    {
        const auto& vectors = material.GetPropertySheet()->GetVectors();
        const auto found = vectors.find(FastPropertyName(name));
        return found != vectors.end() ? found->second : Vector4f(-1, -1, -1, -1);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the pointer
    // handed to SetMainGfxDevice stays valid for the whole test.
    RecordingGfxDevice device{GLES3Capabilities()};
};

// The tolerance of 0.001 leaves room for the expected values being rounded to four decimals, such
// as 0.2140.
void ExpectColorNear(const ColorRGBAf& color, float r, float g, float b, float a, const char* what)
{
    EXPECT_NEAR(color.r, r, 1e-3f) << what;
    EXPECT_NEAR(color.g, g, 1e-3f) << what;
    EXPECT_NEAR(color.b, b, 1e-3f) << what;
    EXPECT_NEAR(color.a, a, 1e-3f) << what;
}

void ExpectVectorNear(const Vector4f& v, float x, float y, float z, float w, const char* what)
{
    ExpectColorNear(ColorRGBAf{v.x, v.y, v.z, v.w}, x, y, z, w, what);
}
} // namespace

TEST_F(MaterialTest, SavedSheetIsStoredSortedByNameTextPaddedAndReadBackFirstDuplicateWinning)
{
    // Interned in the opposite order of their texts, so index order and text order differ.
    const FastPropertyName mainTex("_MainTex");
    const FastPropertyName control("_Control");
    // Guards the premise: if "_Control" had been interned earlier, both orders would agree and the
    // test could no longer tell sorting by text from sorting by index.
    ASSERT_LT(mainTex.index, control.index);

    // A bare material has no shader, so writing it adds no defaults and the bytes hold just what
    // is set here.
    Material* material = BareMaterial();
    material->SetName("M");
    TavixPropertySheet& saved = material->GetSavedProperties();
    TavixTexEnv texEnv;
    texEnv.m_Texture = PPtr<Texture>(77);
    texEnv.m_Scale = Vector2f(2, 3);
    texEnv.m_Offset = Vector2f(0.25f, 0.5f);
    saved.m_TexEnvs[mainTex] = texEnv;
    // A default entry is stored in full: no texture, scale (1, 1) and offset (0, 0), as the
    // "_Control" bytes below show.
    saved.m_TexEnvs[control] = TavixTexEnv();
    saved.m_Floats[Name("_Cutoff")] = 0.5f;
    saved.m_Colors[Name("_Color")] = ColorRGBAf{0.1f, 0.2f, 0.3f, 0.4f};

    StoredBytes expected;
    // A string is a 4-byte length, its characters, then zeros up to a multiple of four: "M" takes
    // 4 + 1 + 3 bytes, while "_MainTex" with eight characters needs no padding.
    expected.String("M");                                              // m_Name
    expected.Int(0).Int(0);                                            // m_Shader: none
    expected.Int(0);                                                   // m_ShaderKeywords: none
    expected.Int(-1);                                                  // m_CustomRenderQueue
    expected.Int(2);                                                   // m_TexEnvs
    expected.String("_Control").Int(0).Int(0).Float(1).Float(1).Float(0).Float(0);
    expected.String("_MainTex").Int(77).Int(0).Float(2).Float(3).Float(0.25f).Float(0.5f);
    expected.Int(1).String("_Cutoff").Float(0.5f);                     // m_Floats
    expected.Int(1).String("_Color");                                  // m_Colors: 4 + 6 + 2 bytes of name
    expected.Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f);
    EXPECT_EQ(WriteStoredForm(*material), expected.bytes);

    // Two "_Cutoff" entries: the first one read stays.
    StoredBytes duplicates;
    duplicates.String("D").Int(0).Int(0).Int(0).Int(2500);
    duplicates.Int(1).String("_MainTex").Int(0).Int(0).Float(4).Float(5).Float(6).Float(7);
    duplicates.Int(2).String("_Cutoff").Float(0.25f).String("_Cutoff").Float(0.75f);
    duplicates.Int(0);
    Material* read = BareMaterial();
    // Reading must use up all the bytes. The losing duplicate's float has to be consumed as well,
    // or the count of m_Colors behind it would be read from the wrong place.
    EXPECT_EQ(ReadStoredForm(*read, duplicates.bytes), duplicates.bytes.size());
    EXPECT_STREQ(read->GetName(), "D");
    EXPECT_EQ(read->GetCustomRenderQueue(), 2500);
    ASSERT_EQ(read->GetSavedProperties().m_Floats.size(), 1u);
    EXPECT_EQ(read->GetSavedProperties().m_Floats.at(Name("_Cutoff")), 0.25f);
    ASSERT_EQ(read->GetSavedProperties().m_TexEnvs.count(mainTex), 1u);
    const TavixTexEnv& readTexEnv = read->GetSavedProperties().m_TexEnvs.at(mainTex);
    EXPECT_EQ(readTexEnv.m_Scale, Vector2f(4, 5));
    EXPECT_EQ(readTexEnv.m_Offset, Vector2f(6, 7));
    // Reading rebuilds nothing: finishing the load does.
    EXPECT_FALSE(read->HasPropertySheet());
}

TEST_F(MaterialTest, TypeTreeNamesTheSheetsFieldsAndVersions)
{
    Material* material = BareMaterial();
    const std::string tree = DumpStoredTypeTree(*material);
    // Each line is looked for as a substring ending in a newline, so nothing may follow the flags
    // unless listed, such as a version. A size of -1 marks a field of variable length, here due to
    // names; TavixTexEnv is fixed at 8 + 8 + 8 = 24 bytes.
    const char* expectedLines[] = {
        "Base Material -1 0x8000 v3\n",
        "  m_Shader PPtr<Shader> 8 0x0\n",
        "  m_SavedProperties TavixPropertySheet -1 0x8000 v2\n",
        "    m_TexEnvs map -1 0x8000\n",
        "          first FastPropertyName -1 0x8000\n",
        "          second TavixTexEnv 24 0x0\n",
        "            m_Texture PPtr<Texture> 8 0x0\n",
        "            m_Scale Vector2f 8 0x200000\n",
        "            m_Offset Vector2f 8 0x200000\n",
        "          second ColorRGBA 16 0x200000\n",
    };
    for (const char* line : expectedLines)
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

TEST_F(MaterialTest, AMapCountLargerThanTheBytesLeftIsRefusedBeforeAnythingIsRead)
{
    StoredBytes bytes;
    // These fields take 4 + 8 + 4 + 4 = 20 bytes, and the two map counts after them bring the
    // position to 28. The one entry adds 12 bytes of name and 4 of float, which makes 44 in all.
    // The refused count would need 28 + 0x10000000 * 8 = 2147483676, the position in the message.
    bytes.String("").Int(0).Int(0).Int(0).Int(-1);
    bytes.Int(0);                        // m_TexEnvs
    bytes.Int(0x10000000);               // m_Floats: far more entries than the 12 bytes behind it
    bytes.String("_Cutoff").Float(0.5f);
    Material* material = BareMaterial();
    LogCapture capture;
    ReadStoredForm(*material, bytes.bytes);
    EXPECT_TRUE(material->GetSavedProperties().m_Floats.empty());
    // The colours come after the refused map, so they stay empty as well: the read doesn't go on
    // with bytes it can no longer place.
    EXPECT_TRUE(material->GetSavedProperties().m_Colors.empty());
    // The count is weighed at its entries' smallest stored size (a 4-byte name length and a float) before any
    // entry is made, and the reader reports the read it would need.
    EXPECT_TRUE(capture.Contains("[Position out of bounds! 2147483676 > 44]")) << capture.All();
}

TEST_F(MaterialTest, ColoursAreConvertedIntoTheSheetOnlyForColourPropertiesUnderLinearRendering)
{
    // In linear space 0.5 becomes 0.2140 by the sRGB curve while alpha stays 0.5. A component
    // above 1 isn't clamped: 2 becomes 2 to the power 2.4, or 5.2780. "_Tint" is declared as a
    // Vector, so it passes through unchanged even though it is set with SetColor.
    struct Case
    {
        const char* name;
        ColorSpace space;
        const char* property;
        ColorRGBAf set;
        Vector4f inSheet;
    } cases[] = {
        {"linear colour", kLinearColorSpace, "_Color", {0.5f, 0.5f, 0.5f, 0.5f}, {0.2140f, 0.2140f, 0.2140f, 0.5f}},
        {"linear colour above 1", kLinearColorSpace, "_Color", {2, 2, 2, 1}, {5.2780f, 5.2780f, 5.2780f, 1}},
        {"linear vector", kLinearColorSpace, "_Tint", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"gamma colour", kGammaColorSpace, "_Color", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to come before the material is made, as building its sheet already converts the
        // shader's default colours.
        gColorSpace = c.space;
        Material* material = MaterialWithShader();
        material->SetColor(Name(c.property), c.set);
        // The saved colour keeps what the user set; the sheet holds the rendering space's value.
        const ColorRGBAf saved = material->GetSavedProperties().m_Colors.at(Name(c.property));
        ExpectColorNear(saved, c.set.r, c.set.g, c.set.b, c.set.a, "saved");
        ExpectVectorNear(SheetVector(*material, c.property), c.inSheet.x, c.inSheet.y, c.inSheet.z, c.inSheet.w,
                         "sheet");
        const ColorRGBAf back = material->GetColor(Name(c.property));
        // Red has been through the curve and back, so it gets a looser tolerance than alpha, which
        // SetColor and GetColor leave alone.
        EXPECT_NEAR(back.r, c.set.r, 2e-3f);
        EXPECT_NEAR(back.a, c.set.a, 1e-6f);
    }

    // One component, the alpha included, is converted too.
    gColorSpace = kLinearColorSpace;
    Material* material = MaterialWithShader();
    // Component 3 is alpha. Set this way, 0.5 reaches the sheet as 0.2140, whereas the alpha of a
    // whole colour set by SetColor stays 0.5.
    material->SetColorComponent(Name("_Color"), 3, 0.5f);
    EXPECT_NEAR(SheetVector(*material, "_Color").w, 0.2140f, 1e-3f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(Name("_Color")).a, 0.5f);
    // A name neither saved nor declared is set in the sheet only.
    material->SetColor(Name("_Undeclared"), ColorRGBAf{1, 1, 1, 1});
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(Name("_Undeclared")), 0u);
    // White is the same in both colour spaces, so this shows that the value reached the sheet, not
    // whether an undeclared name is converted.
    ExpectVectorNear(SheetVector(*material, "_Undeclared"), 1, 1, 1, 1, "undeclared");
    ExpectColorNear(material->GetColor(Name("_Absent")), 0, 0, 0, 0, "absent");
}

TEST_F(MaterialTest, SavedValuesReachTheSheetWhenItIsBuiltAndNamesTheShaderLacksStaySaved)
{
    gColorSpace = kLinearColorSpace;
    // Must be declared before the map takes its address, and it lives until the end of the test
    // body.
    TestTexture texture(5, 2, 64, 32);
    gTextures[42] = &texture;
    Material* material = MaterialWithShader();
    TavixPropertySheet& saved = material->GetSavedProperties();
    // Building completed the saved values with the shader's defaults, but no texture companion became a colour.
    EXPECT_EQ(saved.m_Floats.size(), 2u);
    EXPECT_EQ(saved.m_Colors.size(), 2u);
    // A texture property brings companion vectors into the sheet. They are derived from the
    // texture entry, so saving them as colours would store the same data twice and let the two
    // disagree.
    EXPECT_EQ(saved.m_Colors.count(Name("_MainTex_ST")), 0u);
    EXPECT_EQ(saved.m_Colors.count(Name("_MainTex_TexelSize")), 0u);
    ExpectColorNear(saved.m_Colors.at(Name("_Tint")), 0.5f, 0.5f, 0.5f, 0.5f, "vector saved as a colour");
    ASSERT_EQ(saved.m_TexEnvs.count(Name("_MainTex")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.at(Name("_MainTex")).m_Scale, Vector2f(1, 1));

    // These edits go straight into the saved values and bypass the setters, so the sheet doesn't
    // see them until BuildProperties runs.
    saved.m_Colors[Name("_Color")] = ColorRGBAf{0.5f, 0.5f, 0.5f, 1};
    saved.m_Colors[Name("_Tint")] = ColorRGBAf{0.5f, 0.5f, 0.5f, 1};
    saved.m_Floats[Name("_Unknown")] = 3;
    saved.m_TexEnvs[Name("_MainTex")].m_Texture = PPtr<Texture>(42);
    saved.m_TexEnvs[Name("_MainTex")].m_Scale = Vector2f(2, 2);
    material->BuildProperties();
    ExpectVectorNear(SheetVector(*material, "_Color"), 0.2140f, 0.2140f, 0.2140f, 1, "colour");
    ExpectVectorNear(SheetVector(*material, "_Tint"), 0.5f, 0.5f, 0.5f, 1, "vector");
    // Scale goes into x and y, offset into z and w: scale (2, 2) with the untouched offset (0, 0)
    // gives (2, 2, 0, 0).
    ExpectVectorNear(SheetVector(*material, "_MainTex_ST"), 2, 2, 0, 0, "scale and offset");
    const Shadekiln::TextureSlot* slot = material->GetPropertySheet()->FindTextureSlot(Name("_MainTex"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTexture(), &texture);
    // The sheet takes only names it knows from the shader, but the saved value isn't thrown away,
    // so it is still there should another shader declare that name.
    EXPECT_FALSE(material->HasProperty(Name("_Unknown")));
    EXPECT_EQ(saved.m_Floats.at(Name("_Unknown")), 3.0f);

    // A reference that resolves to nothing binds no texture.
    saved.m_TexEnvs[Name("_MainTex")].m_Texture = PPtr<Texture>(43);
    material->BuildProperties();
    // The slot is looked up again, as a pointer taken before a rebuild shouldn't be relied on
    // after it.
    slot = material->GetPropertySheet()->FindTextureSlot(Name("_MainTex"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTexture(), nullptr);
}

TEST_F(MaterialTest, WritingAMaterialWithoutASheetFirstSavesItsShadersMissingDefaults)
{
    Material* material = MaterialWithShader();
    // Dropping the sheet puts the write on the path that fills in defaults. Clearing the saved
    // values then undoes what building had already completed, so the defaults found later must
    // come from the write itself.
    material->DropPropertySheet();
    material->GetSavedProperties().Clear();
    // 0.125 differs from the shader's default of 0.5, so the read-back shows that defaults fill
    // gaps and don't overwrite a saved value.
    material->GetSavedProperties().m_Floats[Name("_Cutoff")] = 0.125f;
    const std::vector<uint8_t> bytes = WriteStoredForm(*material);

    // Read into a bare material that isn't built, so the values checked below can only come from
    // the bytes.
    Material* read = BareMaterial();
    ReadStoredForm(*read, bytes);
    const TavixPropertySheet& saved = read->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.at(Name("_Cutoff")), 0.125f);
    EXPECT_EQ(saved.m_Floats.at(Name("_SrcBlend")), 1.0f);
    EXPECT_EQ(saved.m_Colors.count(Name("_Color")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.count(Name("_MainTex")), 1u);
    EXPECT_EQ(read->GetShaderInstanceID(), material->GetShaderInstanceID());
}

TEST_F(MaterialTest, CopiesInstancesQueuesAndShaderChanges)
{
    Material* material = MaterialWithShader();
    material->SetName("Hero");
    material->SetShaderKeywords({"MATERIAL_KEYWORD"});
    material->SetCustomRenderQueue(2450);
    material->SetFloat(Name("_Cutoff"), 0.75f);
    // Only the owner's instance ID matters here; any object would do.
    const Object* owner = BareMaterial();

    Material* instance = Material::GetInstantiatedMaterial(material, owner);
    ASSERT_NE(instance, material);
    EXPECT_STREQ(instance->GetName(), "Hero (Instance)");
    EXPECT_EQ(instance->GetInstanceOwner(), owner->GetInstanceID());
    EXPECT_EQ(instance->GetShaderKeywords(), material->GetShaderKeywords());
    EXPECT_EQ(instance->GetCustomRenderQueue(), 2450);
    EXPECT_EQ(instance->GetFloat(Name("_Cutoff")), 0.75f);
    EXPECT_NE(instance->GetPropertySheet(), material->GetPropertySheet());
    // Asking again for the same owner gives back the same instance, so repeated access neither
    // piles up objects nor adds " (Instance)" to the name twice.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, owner), instance);

    Material* copy = Material::CreateCopy(*material, 0);
    EXPECT_STREQ(copy->GetName(), "Hero");
    // Unlike an instance, a copy made this way takes the name and the property values but leaves
    // keywords and custom queue at their defaults.
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetShaderKeywordMask(), 0u);
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1);
    EXPECT_EQ(copy->GetFloat(Name("_Cutoff")), 0.75f);
    // With a custom queue of -1 the shader's own tag decides, and "Transparent" is 3000.
    EXPECT_EQ(copy->GetActualRenderQueue(), 3000);

    copy->SetCustomRenderQueue(0);
    // Zero is a valid custom queue and must win over the shader's 3000, so the check for "none
    // set" can't simply test for zero.
    EXPECT_EQ(copy->GetActualRenderQueue(), 0);
    EXPECT_EQ(copy->GetTag("RenderType", true, "none"), "Opaque");
    EXPECT_EQ(copy->GetTag("Missing", true, "none"), "none");

    const Shadekiln::PropertySheet* sheet = copy->GetPropertySheet();
    copy->SetShader(nullptr);
    EXPECT_EQ(copy->GetShaderInstanceID(), 0);
    // Taking the shader away keeps the very same sheet with its values; a tag, by contrast, is
    // answered by the shader and falls back to the default given.
    EXPECT_EQ(copy->GetPropertySheet(), sheet);
    EXPECT_EQ(copy->GetFloat(Name("_Cutoff")), 0.75f);
    EXPECT_EQ(copy->GetTag("RenderType", true, "none"), "none");
}

TEST_F(MaterialTest, SetTextureWithoutAShaderChangesOnlyTheSavedEntry)
{
    TestTexture texture(6, 2, 16, 16);
    gTextures[50] = &texture;
    Material* material = MaterialWithShader();
    // The sheet outlives its shader, so the slot is still there and can show whether SetTexture
    // touches it.
    material->SetShader(nullptr);
    const Shadekiln::TextureSlot* slot = material->GetPropertySheet()->FindTextureSlot(Name("_MainTex"));
    ASSERT_NE(slot, nullptr);
    const SlotTexture* before = slot->GetTexture();
    material->SetTexture(Name("_MainTex"), PPtr<Texture>(50));
    // GetTexture answers from the saved entry, so it reports 50 although the slot still holds what
    // it had before.
    EXPECT_EQ(material->GetTexture(Name("_MainTex")).GetInstanceID(), 50);
    EXPECT_EQ(slot->GetTexture(), before);

    // With its shader the sheet binds it as well.
    Material* withShader = MaterialWithShader();
    withShader->SetTexture(Name("_MainTex"), PPtr<Texture>(50));
    EXPECT_EQ(withShader->GetPropertySheet()->FindTextureSlot(Name("_MainTex"))->GetTexture(), &texture);
    EXPECT_EQ(withShader->GetTexture(Name("_Unsaved")).GetInstanceID(), 0);
}

TEST_F(MaterialTest, OnlyChangesAHashCanSeeRecomputeIt)
{
    Material* material = MaterialWithShader();
    // A hash of 0 would mean there is none, and then the "_Cutoff" case would have nothing to
    // recompute.
    ASSERT_NE(material->GetShadowCasterHash(), 0);
    struct Case
    {
        const char* name;
        const char* property;
        int32_t stateKeyComputations;
        int32_t shadowHashComputations;
    } cases[] = {
        {"blend factor: state key", "_SrcBlend", 1, 0},
        {"cutoff: shadow caster's hash", "_Cutoff", 0, 1},
        {"colour: neither", "_Color", 0, 0},
        {"undeclared: neither", "_Other", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counters only add up, so each case compares with the values from just before its own
        // change.
        const int32_t stateBefore = material->GetStateKeyComputationCount();
        const int32_t shadowBefore = material->GetShadowHashComputationCount();
        // Zero differs from the defaults of both floats that matter, 1 for "_SrcBlend" and 0.5 for
        // "_Cutoff", so these are real changes. No hash is asked for before the counts are read:
        // the recomputing happens inside SetFloat.
        material->SetFloat(Name(c.property), 0.0f);
        EXPECT_EQ(material->GetStateKeyComputationCount() - stateBefore, c.stateKeyComputations);
        EXPECT_EQ(material->GetShadowHashComputationCount() - shadowBefore, c.shadowHashComputations);
        EXPECT_TRUE(material->IsChanged());
    }
    // A new blend factor is a new state key.
    const int32_t key = material->GetStateKey();
    // The loop left "_SrcBlend" at 0, so 5 is again a different factor.
    material->SetFloat(Name("_SrcBlend"), 5.0f);
    EXPECT_NE(material->GetStateKey(), key);
}

TEST_F(MaterialTest, PassSetUpRestoresTheActiveKeywordsOnEveryPath)
{
    Material* material = MaterialWithShader();
    material->SetShaderKeywords({"MATERIAL_ONLY"});
    // With an empty mask the material would add no keywords, and a set-up that failed to restore
    // them would go unnoticed.
    ASSERT_NE(material->GetShaderKeywordMask(), 0u);
    Shader* other = NewShader(MaterialShaderText());
    const ShaderKeywordSet active = ShaderKeywordSet{1} << 2;
    SetActiveShaderKeywords(active);

    material->SetFloat(Name("_Cutoff"), 0.25f);
    EXPECT_TRUE(material->IsChanged());
    // A successful set-up also clears the changed flag that SetFloat raised.
    EXPECT_NE(material->SetPass(0, 0), nullptr);
    EXPECT_FALSE(material->IsChanged());
    EXPECT_EQ(GetActiveShaderKeywords(), active);
    // There is no pass 9. The early way out must put the keywords back just as the successful one
    // does.
    EXPECT_EQ(material->SetPass(9, 0), nullptr);
    EXPECT_EQ(GetActiveShaderKeywords(), active);
    EXPECT_NE(material->SetPassWithShader(0, other, 0), nullptr);
    EXPECT_EQ(GetActiveShaderKeywords(), active);
    // Finds the pass tagged "ShadowCaster" in the other shader. The collector lookup below finds
    // none, returns null and still has to restore the keywords.
    EXPECT_NE(material->SetShadowCasterPass(other, 0), nullptr);
    EXPECT_EQ(GetActiveShaderKeywords(), active);
    EXPECT_EQ(material->SetShadowCollectorPass(other, 0), nullptr);
    EXPECT_EQ(GetActiveShaderKeywords(), active);
}

TEST_F(MaterialTest, AMaterialWithoutAShaderAnswersAndDrawsThroughTheErrorShader)
{
    Material* material = Material::NewMaterial(4, kMemBaseObject);
    ASSERT_NE(material, nullptr);
    Shader* error = Shader::GetErrorShader();
    ASSERT_NE(error, nullptr);
    // GetShader falls back to the error shader while the material's own reference stays empty,
    // which is why the state key below is 0.
    EXPECT_EQ(material->GetShader(), error);
    EXPECT_EQ(material->GetPassCount(), 2);
    EXPECT_EQ(material->GetActualRenderQueue(), error->GetIntShader()->renderQueue);
    EXPECT_TRUE(material->HasPropertySheet());
    // Comparing the number of recorded calls shows that the set-up reached the device, beyond
    // returning a non-null result.
    const size_t before = device.Calls().size();
    EXPECT_NE(material->SetPass(0), nullptr);
    EXPECT_GT(device.Calls().size(), before);
    // Tags have no error-shader fallback; hashes need the material's own shader.
    EXPECT_EQ(material->GetTag("RenderType", false, "x"), "x");
    EXPECT_EQ(material->GetStateKey(), 0);

    // Without even the error shader nothing is built, and nothing fails.
    DeleteObjectNow(error);
    Shader::CleanupShaderSystem();
    // Deleting the shader and cleaning up the shader system removes the loaded one; this flag then
    // keeps the loader from bringing it back. All of it has to happen before Reset tries to build
    // a sheet.
    gErrorShaderPresent = false;
    Material* bare = BareMaterial();
    LogCapture capture;
    bare->Reset();
    EXPECT_FALSE(bare->HasPropertySheet());
    EXPECT_EQ(bare->SetPass(0), nullptr);
    // With no sheet to write to, the value still goes into the saved properties, and GetFloat
    // answers from there.
    bare->SetFloat(Name("_Cutoff"), 2);
    EXPECT_EQ(bare->GetFloat(Name("_Cutoff")), 2.0f);
    EXPECT_EQ(bare->GetPassCount(), 0);
}

TEST_F(MaterialTest, TeardownAndShaderReloadReachEveryMaterial)
{
    Material* first = MaterialWithShader();
    Material* second = MaterialWithShader();
    first->SetFloat(Name("_Cutoff"), 0.1f);
    EXPECT_TRUE(first->IsChanged());
    // Reloading rebuilds the materials' sheets, which clears the changed flag as well.
    Shader::ReloadAllShaders();
    EXPECT_FALSE(first->IsChanged());

    Material::DropAllPropertySheets();
    EXPECT_FALSE(first->HasPropertySheet());
    EXPECT_FALSE(second->HasPropertySheet());
    // Dropping the sheet counts as a change, even for a material on which nothing was set after
    // the reload.
    EXPECT_TRUE(second->IsChanged());
    // The next use builds it again from the saved values.
    EXPECT_EQ(first->GetFloat(Name("_Cutoff")), 0.1f);
}

TEST_F(MaterialTest, CopyingPropertiesTakesTheOthersValuesButNotItsShaderOrKeywords)
{
    Material* source = MaterialWithShader();
    source->SetFloat(Name("_Cutoff"), 0.9f);
    // Without a sheet the source can offer only its saved values, so the copy mustn't depend on a
    // built one.
    source->DropPropertySheet();
    Material* target = Material::NewMaterial(4, kMemBaseObject);
    target->SetShaderKeywords({"TARGET_KEYWORD"});
    target->CopyPropertiesFromMaterial(*source);
    EXPECT_EQ(target->GetFloat(Name("_Cutoff")), 0.9f);
    EXPECT_EQ(target->GetShaderInstanceID(), 0);
    EXPECT_EQ(target->GetShaderKeywords(), std::vector<std::string>{"TARGET_KEYWORD"});
    // Each material has a sheet of its own; sharing one would let a later change to the target
    // show up in the source.
    EXPECT_NE(target->GetPropertySheet(), source->GetPropertySheet());
    // The copied value has to be in the saved properties too, or it would be lost when the
    // target's sheet is rebuilt or the material is written.
    EXPECT_EQ(target->GetSavedProperties().m_Floats.at(Name("_Cutoff")), 0.9f);
}

TEST_F(MaterialTest, TheEnginesOwnMaterialsAreMadeOnceAndStandInForNone)
{
    Material* fallback = Material::GetDefaultMaterial();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetHideFlags(), Material::kEngineMaterialHideFlags);
    // This material has no shader reference at all and relies on the fallback in GetShader, while
    // the diffuse one below stores the error shader as its own.
    EXPECT_EQ(fallback->GetShaderInstanceID(), 0);
    EXPECT_EQ(Material::GetDefaultMaterial(), fallback);

    // Without a script mapper naming "Diffuse" the default diffuse material takes the error shader.
    Material* diffuse = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->GetShaderInstanceID(), Shader::GetErrorShader()->GetInstanceID());
    EXPECT_EQ(Material::GetDefaultDiffuseMaterial(), diffuse);
    const Object* owner = BareMaterial();
    // A null material is replaced by the default diffuse one, and the caller gets an instance of
    // it, so changes for this owner don't reach the shared material.
    Material* instance = Material::GetInstantiatedMaterial(nullptr, owner);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(std::string(instance->GetName()), std::string(diffuse->GetName()) + " (Instance)");
    EXPECT_EQ(instance->GetShaderInstanceID(), diffuse->GetShaderInstanceID());

    // Gone, it is made again.
    DeleteObjectNow(diffuse);
    // The default must notice that its object is gone and not hand out the old pointer. From here
    // on diffuse is dangling, so the check below compares with the instance.
    Material* again = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), instance->GetInstanceID());
}
