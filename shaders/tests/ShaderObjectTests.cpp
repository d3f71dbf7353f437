// Tests of the Shader object and the script mapper: the built-in error shader as the shared form of shaders that
// cannot run, dependency lookups by name, the stored forms, the reset queue and reloading, and the built-in
// shader texts on the recording device.
#include "shaders/Shader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "gfx/GpuProgram.h"
#include "gfx/GraphicsCaps.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/PersistentObjectLoader.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "shaders/IntShader.h"
#include "shaders/ScriptMapper.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParser.h"
#include "shaders/ShaderProgram.h"
#include "shaders/tests/ShaderTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace Shadekiln;

namespace
{
// Binary mode keeps the line breaks as they are in the file. A file that cannot be opened gives an
// empty text rather than an error, so the failure shows up later, when the text is parsed.
std::string ReadBuiltinText(const std::string& file)
{
    std::ifstream stream(std::string(TAVIX_BUILTIN_SHADER_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Used just for failure messages, to show what the parser reported beside the file name.
std::string ErrorsText(const ShaderErrorList& errors)
{
    std::string out;
    for (const ShaderError& e : errors.GetEntries())
        out += (e.warning ? "warning " : "error ") + std::to_string(e.line) + ": " + e.message + "\n";
    return out;
}

// A pass the recording device runs, and one whose only program is for another graphics API.
const std::string kRunnablePass =
    "Pass { Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3#version 300 es\nvoid main() {}\n\" } } }";
// The recording device runs "gles3" programs, so a subshader made of this pass alone can never be
// used and the shader falls back to the shared form.
const std::string kUnrunnablePass = "Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0\" } } }";

// Name and body go in unchanged. The name becomes the object's name once the text is parsed, so
// the tests can tell from it whether a parse took place.
std::string Text(const std::string& name, const std::string& body)
{
    return "Shader \"" + name + "\" { " + body + " }";
}

// The built-in resource file as the tests give it: the two shaders of the built-in texts under instance IDs of
// their local IDs, loaded as the persistent manager loads them (read, then finished).
constexpr InstanceID kErrorShaderID = 2 * 17;
// The factor 2 has to agree with TestBuiltinInstanceID: local ID 17 becomes 34 and 68 becomes 136.
// With another factor the loader would answer null for both shaders.
constexpr InstanceID kClearShaderID = 2 * 68;
// Read by the loader on each request, so a test can make the error shader appear or vanish in the
// middle of a run. SetUp sets it to true again, because a test may end with it false.
bool gErrorShaderPresent = true;

// Ignores the file name and maps every local ID by the same rule, whether or not the loader has a
// shader for it.
InstanceID TestBuiltinInstanceID(const std::string&, int32_t localID)
{
    return 2 * localID;
}

// Takes the place of reading a resource file. Any ID but the two known ones, and the error shader
// while it is switched off, gives null, which is how a missing resource looks to the code that
// asks.
Object* LoadTestBuiltinShader(InstanceID instanceID)
{
    std::string text;
    if (instanceID == kErrorShaderID && gErrorShaderPresent)
        text = ReadBuiltinText("Internal-ErrorShader.shader");
    else if (instanceID == kClearShaderID)
        text = ReadBuiltinText("Internal-Clear.shader");
    else
        return nullptr;
    // The object is created under the requested ID, not under 0 as the fixture's own objects are,
    // so that a later lookup of the same ID finds it again.
    auto* shader = static_cast<Shader*>(
        Object::CreateFromClassID(ClassIDs::Shader, instanceID, kMemBaseObject, kCreateObjectDefault));
    // Stores the text without parsing it. OnAfterLoadThreaded then marks the shader as waiting for
    // its parse and OnAfterLoad does the parse, so the text has to be in place first and the two
    // calls must keep this order.
    shader->SetScriptTextDirect(text);
    shader->OnAfterLoadThreaded();
    shader->OnAfterLoad(0);
    return shader;
}

// With this renderer and program support kRunnablePass can run and kUnrunnablePass cannot, a
// difference most tests below build on.
RecordingGfxCapabilities GLES3Capabilities()
{
    RecordingGfxCapabilities capabilities;
    capabilities.renderer = kGfxRendererGLES30;
    capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
    return capabilities;
}

// Sets up classes, device, loader and built-in registry for each test and takes them down again.
// It leaves the call of Shader::PrepareShaderSystem to the tests, since several of them check the
// state before it or change what the loader finds.
class ShaderObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine's start-up table makes the process-wide built-in asset registry; once per process.
        static const bool started = [] {
            RunRegisteredInitializers();
            return true;
        }();
        (void)started;
        InitializeObjectSystem();
        RecordMainThread();
        // The three class callbacks are set before RegisterAllClassCallbacks and InitializeClasses
        // run. TearDown sets empty ones again, so the entries do not outlast the test.
        SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::ScriptMapper, {&ScriptMapper::RegisterClass, nullptr, nullptr, nullptr});
        RegisterAllClassCallbacks();
        InitializeClasses();
        // GetGraphicsCaps refers to process-wide data. The copy is taken before the recording
        // device is installed and written back in TearDown.
        savedCaps = GetGraphicsCaps();
        SetMainGfxDevice(&device);
        SetDefaultTextureIdProvider(&TestDefaultTextureId);
        PersistentObjectLoader loader;
        loader.loadObject = &LoadTestBuiltinShader;
        // Has to be installed before a test prepares the shader system, because that is when the
        // error shader is looked up through it.
        SetPersistentObjectLoader(loader);
        gErrorShaderPresent = true;
        // The next line uses the pointer, so a missing registry must stop the set-up here.
        ASSERT_NE(GetBuiltinAssetRegistry(), nullptr);
        GetBuiltinAssetRegistry()->Initialize(&TestBuiltinInstanceID);
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        // The objects are first gathered into a list of their own and then deleted, so the
        // deletions do not disturb the search. They go while classes and object system still
        // exist.
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        // Runs after the objects are gone but before the device is taken away. Without it the
        // shared run-time shader would be carried into the next test.
        Shader::CleanupShaderSystem();
        SetPersistentObjectLoader({});
        SetDefaultTextureIdProvider(nullptr);
        SetMainGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
        CleanupClasses();
        CleanupObjectSystem();
        // Undoes the registrations made in SetUp, one for each of the three classes.
        for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::ScriptMapper})
            SetCoreClassCallbacks(classID, {});
    }

    template <class T>
    static T* Create()
    {
        // The cast holds because the class ID comes from T itself. An object made here gets its
        // instance ID from the object system, so tests read the ID instead of assuming one.
        return static_cast<T*>(Object::CreateFromClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // The baked flag and the dependency list have to be set before the text, because SetScriptText
    // parses at once and resolves fallback names according to both. Set afterwards, they would
    // have no effect on the shader just built.
    static Shader* NewShader(const std::string& text, bool baked = false,
                             const std::vector<Shader*>& dependencies = {})
    {
        Shader* shader = Create<Shader>();
        shader->SetBaked(baked);
        for (Shader* dependency : dependencies)
            shader->GetDependencies().push_back(PPtr<Shader>(dependency));
        shader->SetScriptText(text, false);
        return shader;
    }
    // A mapper in the manager context, freed with the other objects.
    ScriptMapper& Mapper()
    {
        // Created on first use, so tests that never look a shader up by name run without a mapper.
        if (GetScriptMapper() == nullptr)
            GetManagerContext().SetManager(kScriptMapperSlot, Create<ScriptMapper>());
        return *GetScriptMapper();
    }
    // Parsing a shader does not make it known by name; a test has to enter it here before another
    // text can refer to it.
    void Map(Shader* shader, const std::string& name) { Mapper().GetShaders().Add(PPtr<Shader>(shader), name); }

    GraphicsCaps savedCaps;
    // A member rather than a local of SetUp, so it lives through TearDown, and a test can change
    // its capabilities before it builds shaders.
    RecordingGfxDevice device{GLES3Capabilities()};
};
} // namespace

TEST(BuiltinShaderTexts, EveryTextParsesWithoutErrorsForBothOpenGLESRenderers)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TAVIX_BUILTIN_SHADER_DIR))
        if (entry.path().extension() == ".shader")
            files.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with the list, which is in sorted order too.
    std::sort(files.begin(), files.end());
    // The complete list is fixed here: a text that is added, removed or renamed fails the test
    // until this list is changed as well.
    ASSERT_EQ(files, (std::vector<std::string>{"Camera-DepthNormalTexture.shader", "Camera-DepthTexture.shader",
                                                "Configurable-State.shader", "Diffuse.shader",
                                                "FixedFunction-Unlit.shader", "Font.shader", "Internal-Clear.shader",
                                                "Internal-CombineDepthNormals.shader",
                                                "Internal-ErrorShader.shader", "Internal-Flare.shader",
                                                "Internal-GUITexture.shader",
                                                "Internal-GUITextureClip.shader",
                                                "Internal-GUITextureClipText.shader", "Internal-Halo.shader",
                                                "Internal-PrePassCollectShadows.shader",
                                                "Internal-PrePassLighting.shader", "Lit.shader", "Projector-Texture.shader",
                                                "Shadow-ScreenBlur.shader", "Shadow-ScreenBlurRotated.shader",
                                                "Skybox-6Sided.shader",
                                                "Skybox-Cubed.shader", "Sprites-Default.shader",
                                                "Sprites-Premultiplied.shader", "Sprites2D-Font.shader",
                                                "Sprites2D-GradientFont.shader", "Sprites2D-PackedFont.shader",
                                                "Transparent-Diffuse.shader", "VertexLit.shader"}));
    for (const std::string& file : files)
        for (int32_t renderer : {kGfxRendererGLES20, kGfxRendererGLES30})
        {
            const std::string text = ReadBuiltinText(file);
            ShaderErrorList errors;
            // The renderer decides which sub-programs the tree keeps, so each file is parsed once
            // for ES 2.0 and once for ES 3.0.
            const std::unique_ptr<ParserShader> tree = ParseShaderText(text.data(), text.size(), renderer, errors);
            ASSERT_NE(tree, nullptr) << file << " for renderer " << renderer;
            EXPECT_TRUE(errors.IsEmpty()) << file << " for renderer " << renderer << "\n" << ErrorsText(errors);
            // Every program keeps sub-programs of the OpenGL ES texts and the Metal texts, which program creation
            // leaves to the Metal device; ES 2.0 takes no ES 3.0 text.
            for (const ParserSubShader* subShader : tree->subShaders)
                for (const ParserBasePass* pass : subShader->passes)
                    if (pass->GetType() == kParserPassNormal)
                        for (const ParserProgramList* programs : static_cast<const ParserPass*>(pass)->programs)
                            if (programs != nullptr)
                            {
                                // Only a pass of type kParserPassNormal is a ParserPass, so the
                                // type check above has to come before the cast. A program slot may
                                // be null when the pass has no program of that kind.
                                for (const ParserProgram* program : *programs)
                                {
                                    if (program->text.starts_with("metal_vs\n") || program->text.starts_with("metal_fs\n"))
                                        continue;
                                    // For ES 3.0 six characters are compared, so both "!!GLES" and
                                    // "!!GLES3" texts pass. For ES 2.0 the seventh character must
                                    // be the line feed, which makes an "!!GLES3" text fail.
                                    EXPECT_EQ(program->text.substr(0, renderer == kGfxRendererGLES30 ? 6 : 7),
                                              renderer == kGfxRendererGLES30 ? "!!GLES" : "!!GLES\n")
                                        << file;
                                }
                            }
        }
}

// Works without the fixture: device, texture provider and run-time data are made and removed for
// each renderer in turn, and the shaders are built from the texts directly, without any Shader
// object.
TEST(BuiltinShaderTexts, BuildIntoTheRunTimeShadersTheEngineExpects)
{
    for (int32_t renderer : {kGfxRendererGLES20, kGfxRendererGLES30})
    {
        RecordingGfxCapabilities capabilities;
        capabilities.renderer = renderer;
        capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
        RecordingGfxDevice device(capabilities);
        SetMainGfxDevice(&device);
        SetDefaultTextureIdProvider(&TestDefaultTextureId);
        InitializeRunTime();
        // Builds one file for the current renderer. EXPECT inside the lambda reports a failure
        // with the file name, and the callers then stop with their own ASSERT, since a lambda that
        // returns a value cannot use one.
        auto build = [&](const char* file) {
            const std::string text = ReadBuiltinText(file);
            std::vector<std::string> dependencies;
            ParserShader* tree = nullptr;
            ShaderErrorList errors;
            IntShader* shader =
                ParseAndBuildShader(text.data(), text.size(), dependencies, true, tree, errors, renderer);
            // The tree is handed out through the reference and is deleted here. It starts as null,
            // so the delete is also fine when nothing was parsed.
            delete tree;
            EXPECT_NE(shader, nullptr) << file << "\n" << ErrorsText(errors);
            // The setup after loading is done before the callers look at the active subshader and
            // its passes.
            if (shader != nullptr)
                shader->PostLoadSetup();
            return std::unique_ptr<IntShader>(shader);
        };

        const auto error = build("Internal-ErrorShader.shader");
        ASSERT_NE(error, nullptr);
        ASSERT_EQ(error->GetSubShaderCount(), 1);
        EXPECT_EQ(error->GetSubShader(0).passes.size(), 2u);
        // The index counts from 0, so the second of the two passes casts the shadows. Other tests
        // rely on this when they compare with passes[1] of the shared form.
        EXPECT_EQ(error->GetSubShader(0).shadowCasterPass, 1);

        // The quad clear picks pass (flags & 7): colour 1, depth 2, stencil 4.
        const auto clear = build("Internal-Clear.shader");
        ASSERT_NE(clear, nullptr);
        const SubShader& clearPasses = clear->GetActiveSubShader();
        ASSERT_EQ(clearPasses.passes.size(), 8u);
        // The pass index is the set of flags itself. Pass 5 is 1 plus 4: colour mask 15 and
        // stencil on, but no depth write. Pass 0 writes nothing. A pass moved to another place in
        // the text would clear the wrong buffers.
        for (int32_t flags = 0; flags < 8; ++flags)
        {
            const DeviceStateSet* state = clearPasses.passes[static_cast<size_t>(flags)]->state.FindStateSet(0);
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(state->blend->desc.renderTargetWriteMask, (flags & 1) != 0 ? 15 : 0) << flags;
            EXPECT_EQ(state->depth->desc.write, (flags & 2) != 0 ? 1 : 0) << flags;
            // The same in all eight passes, so a clear does not depend on the depth already
            // stored.
            EXPECT_EQ(state->depth->desc.compareFunction, 8) << flags;
            EXPECT_EQ(state->stencil->desc.stencilEnable, (flags & 4) != 0 ? 1 : 0) << flags;
        }

        const auto diffuse = build("Diffuse.shader");
        ASSERT_NE(diffuse, nullptr);
        const SubShader& diffusePasses = diffuse->GetActiveSubShader();
        ASSERT_EQ(diffusePasses.passes.size(), 2u);
        EXPECT_EQ(diffusePasses.passes[0]->state.programs[kShaderProgramVertex]->GetSubProgramCount(), 2);
        EXPECT_EQ(diffusePasses.shadowCasterPass, 1);
        EXPECT_EQ(diffusePasses.renderPathFlags, 4u);

        const auto transparent = build("Transparent-Diffuse.shader");
        ASSERT_NE(transparent, nullptr);
        EXPECT_EQ(transparent->renderQueue, 3000);
        EXPECT_TRUE(transparent->ignoreProjector);
        // A transparent surface is mixed with what lies behind it and must not hide later
        // surfaces, hence blending on and depth writes off.
        const DeviceStateSet* blend = transparent->GetSubShader(0).passes[0]->state.FindStateSet(0);
        EXPECT_EQ(blend->blend->desc.blendEnable, 1);
        EXPECT_EQ(blend->depth->desc.write, 0);

        const auto configurable = build("Configurable-State.shader");
        ASSERT_NE(configurable, nullptr);
        std::vector<std::string> stateNames;
        // The shader keeps the properties that drive its state as name indices. They are turned
        // back into names and sorted, so the order in which they were met does not matter.
        for (int32_t index : configurable->statePropertyNames)
            stateNames.push_back(FastPropertyName(index).GetName());
        std::sort(stateNames.begin(), stateNames.end());
        EXPECT_EQ(stateNames, (std::vector<std::string>{"_Cull", "_DstBlend", "_SrcBlend", "_StencilComp",
                                                        "_StencilOp", "_ZWrite"}));
        EXPECT_FALSE(configurable->GetSubShader(0).passes[0]->state.usesUndeclaredProperty);

        // The sky drawing draws a six-pass shader face by face and any other one as a whole cube per pass; both
        // skies sit in the background queue and write no depth.
        for (const auto& [file, passCount] : {std::pair<const char*, size_t>{"Skybox-6Sided.shader", 6},
                                              std::pair<const char*, size_t>{"Skybox-Cubed.shader", 1}})
        {
            const auto sky = build(file);
            ASSERT_NE(sky, nullptr);
            EXPECT_EQ(sky->renderQueue, 1000) << file;
            const SubShader& skyPasses = sky->GetActiveSubShader();
            // Stops before the loop, which would otherwise index past the end of a shorter pass
            // list.
            ASSERT_EQ(skyPasses.passes.size(), passCount) << file;
            for (size_t pass = 0; pass < passCount; ++pass)
                EXPECT_EQ(skyPasses.passes[pass]->state.FindStateSet(0)->depth->desc.write, 0) << file << pass;
        }

        CleanupRunTime();
        SetDefaultTextureIdProvider(nullptr);
        SetMainGfxDevice(nullptr);
    }
}

// The class IDs are written as numbers on purpose of comparison: a changed constant would still
// agree with itself, but not with 48 and 94.
TEST_F(ShaderObjectTest, RegisteredUnderTextAssetAndTheMapperUnderTheGlobalManagers)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("Shader"), 48);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(48), ClassIDs::TextAsset);
    EXPECT_EQ(ClassRegistry::FindClassIDByName("ScriptMapper"), 94);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(94), ClassIDs::GlobalGameManager);
    EXPECT_TRUE(Create<ScriptMapper>()->SkipReferenceScan());
}

TEST_F(ShaderObjectTest, StartUpFindsTheErrorShaderWhoseRunTimeShaderIsSharedUntilCleanup)
{
    // Before start-up nothing is shared: a shader placeholder has no run-time shader.
    EXPECT_EQ(Shader::GetDefaultParsedForm(), nullptr);
    LogCapture log;
    // Looks the error shader up through the loader set in SetUp and makes its run-time shader the
    // shared form.
    Shader::PrepareShaderSystem();
    EXPECT_EQ(log.Count("error shader"), 0) << log.All();
    Shader* error = Shader::GetErrorShader();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetInstanceID(), kErrorShaderID);
    EXPECT_STREQ(error->GetName(), "Hidden/InternalErrorShader");
    IntShader* shared = Shader::GetDefaultParsedForm();
    ASSERT_NE(shared, nullptr);
    // The error shader does not own a second copy. The object and the shared form are one run-time
    // shader, which is why all later checks compare pointers.
    EXPECT_EQ(error->GetIntShader(), shared);
    // Being supported means that a shader runs with its own text, so the error shader answers
    // false although it has a run-time shader and can draw.
    EXPECT_FALSE(error->IsSupported());
    // Asking again neither reloads nor replaces it.
    EXPECT_EQ(Shader::GetErrorShader(), error);
    EXPECT_EQ(Shader::GetDefaultParsedForm(), shared);
    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->IsSupported());
    EXPECT_EQ(clear->GetIntShader()->GetActiveSubShader().passes.size(), 8u);

    // A shader made afterwards starts on the shared form.
    Shader* placeholder = Create<Shader>();
    EXPECT_EQ(placeholder->GetIntShader(), shared);

    // Removes the shared form while the objects that point to it are still alive. They must lose
    // their pointers at the same time, and a query such as GetShadowCasterPass must then answer
    // null.
    Shader::CleanupShaderSystem();
    EXPECT_EQ(Shader::GetDefaultParsedForm(), nullptr);
    EXPECT_EQ(error->GetIntShader(), nullptr);
    EXPECT_EQ(placeholder->GetIntShader(), nullptr);
    EXPECT_EQ(placeholder->GetShadowCasterPass(0), nullptr);

    // Starting again, the error shader still loaded parses its text once more and shares it again.
    Shader::PrepareShaderSystem();
    ASSERT_NE(Shader::GetDefaultParsedForm(), nullptr);
    // The object is the one from before, and only its run-time shader is new. Two passes show that
    // the whole text was parsed again.
    EXPECT_EQ(Shader::GetErrorShader(), error);
    EXPECT_EQ(error->GetIntShader(), Shader::GetDefaultParsedForm());
    EXPECT_EQ(Shader::GetDefaultParsedForm()->GetSubShader(0).passes.size(), 2u);
}

TEST_F(ShaderObjectTest, AMissingErrorShaderIsLookedUpAgainAndReported)
{
    gErrorShaderPresent = false;
    // Has to exist before the shader system is prepared, or the message would be missed.
    LogCapture log;
    Shader::PrepareShaderSystem();
    EXPECT_TRUE(log.Contains("The resource Internal-ErrorShader.shader could not be loaded")) << log.All();
    EXPECT_EQ(Shader::GetDefaultParsedForm(), nullptr);
    gErrorShaderPresent = true;
    // The earlier failure is not remembered: asking for the error shader loads it now that it is
    // present, and sets the shared form as well.
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    EXPECT_NE(Shader::GetDefaultParsedForm(), nullptr);
}

TEST_F(ShaderObjectTest, UnsupportedTextDrawsWithTheErrorShaderAndItsDestructionKeepsTheSharedForm)
{
    Shader::PrepareShaderSystem();
    IntShader* shared = Shader::GetDefaultParsedForm();
    ASSERT_NE(shared, nullptr);
    // The name carries a conversion: it is an argument of the message, never its format.
    const std::string name = "Tests/%s Unrunnable %d";
    LogCapture log;
    // The only program is for d3d9, so no subshader can run and the shader takes over the shared
    // form.
    Shader* shader = NewShader(Text(name, "SubShader { " + kUnrunnablePass + " }"));
    const std::string line = "WARNING: Shader Unsupported: '" + name + "' - Setting to default shader.\n";
    const std::vector<std::string> texts = log.Texts();
    // Compares whole messages, so a name that had been used as a format, or a report made twice,
    // would fail here.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), line), 1) << log.All();
    EXPECT_STREQ(shader->GetName(), name.c_str());
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetIntShader(), shared);
    // Its shadow caster is the error shader's.
    EXPECT_EQ(shader->GetShadowCasterPass(0), shared->GetSubShader(0).passes[1]);
    EXPECT_EQ(shader->GetShadowCollectorPass(0), nullptr);

    Shader* other = NewShader(Text("Tests/Other", "SubShader { " + kUnrunnablePass + " }"));
    // Deleting a shader that merely borrows the shared form must leave it intact for the error
    // shader and for every other borrower. Both are checked, and its passes are read once more.
    DeleteObjectNow(shader);
    EXPECT_EQ(Shader::GetDefaultParsedForm(), shared);
    EXPECT_EQ(other->GetIntShader(), shared);
    EXPECT_EQ(Shader::GetErrorShader()->GetIntShader(), shared);
    EXPECT_EQ(shared->GetSubShader(0).passes.size(), 2u);

    // Parsing a runnable text gives the shader its own run-time shader; the shared form stays as it was.
    EXPECT_TRUE(other->SetScriptText(Text("Tests/Other", "SubShader { " + kRunnablePass + " }"), false));
    EXPECT_NE(other->GetIntShader(), shared);
    EXPECT_EQ(Shader::GetDefaultParsedForm(), shared);
}

TEST_F(ShaderObjectTest, WithoutTheErrorShaderUnsupportedShadersHaveNoRunTimeShaderAndCallersSkipThem)
{
    gErrorShaderPresent = false;
    LogCapture log;
    Shader::PrepareShaderSystem();
    Shader* shader = NewShader(Text("Tests/Unrunnable", "SubShader { " + kUnrunnablePass + " }"));
    EXPECT_TRUE(log.Contains("WARNING: Shader Unsupported: 'Tests/Unrunnable' - Setting to default shader."));
    EXPECT_FALSE(shader->IsSupported());
    // Neither an own nor a shared form exists here. Each query below therefore needs an answer
    // without one: null for passes, sheets and dependencies, 0 for the active subshader and -1 for
    // a tag that is not found.
    EXPECT_EQ(shader->GetIntShader(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass(0), nullptr);
    EXPECT_EQ(shader->GetShadowCollectorPass(0), nullptr);
    EXPECT_EQ(shader->MakePropertySheet(), nullptr);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    EXPECT_EQ(shader->FindSubShaderWithTag(0, 0), -1);
    EXPECT_EQ(shader->FindDependencyShader("Base"), nullptr);
    // A shader falling back to it finds nothing to take over.
    Map(shader, "Tests/Unrunnable");
    // This shader can run by itself, so it keeps its own single subshader. The name does lead to
    // an object, but one without a run-time shader, and that is reported like a missing fallback.
    Shader* user = NewShader(Text("Tests/User", "SubShader { " + kRunnablePass + " } Fallback \"Tests/Unrunnable\""));
    ASSERT_NE(user->GetIntShader(), nullptr);
    EXPECT_EQ(user->GetIntShader()->GetSubShaderCount(), 1);
    EXPECT_TRUE(log.Contains("Shader 'Tests/User': fallback shader 'Tests/Unrunnable' not found"));
    // One queued shader has no run-time shader and the other has its own, and the reset has to
    // cope with both. It switches to the shared form, which is null here, so the second one ends
    // up without any.
    Shader::QueueForReset(*shader);
    Shader::QueueForReset(*user);
    Shader::ResetQueuedShaders();
    EXPECT_EQ(user->GetIntShader(), nullptr);
    EXPECT_FALSE(user->IsSupported());
}

TEST_F(ShaderObjectTest, AFallbackThatCannotRunContributesTheErrorShadersSubShaders)
{
    Shader::PrepareShaderSystem();
    IntShader* shared = Shader::GetDefaultParsedForm();
    Shader* unrunnable = NewShader(Text("Tests/Unrunnable", "SubShader { " + kUnrunnablePass + " }"));
    Map(unrunnable, "Tests/Unrunnable");
    Shader* user = NewShader(Text("Tests/User", "SubShader { " + kRunnablePass + " } Fallback \"Tests/Unrunnable\""));
    ASSERT_TRUE(user->IsSupported());
    const IntShader& built = *user->GetIntShader();
    // One subshader of its own plus the single one of the error shader, which stands in for the
    // fallback that cannot run.
    ASSERT_EQ(built.GetSubShaderCount(), 2);
    // The second subshader shares the error shader's passes.
    EXPECT_EQ(built.GetSubShader(1).passes, shared->GetSubShader(0).passes);
    EXPECT_EQ(user->GetShadowCasterPass(1), shared->GetSubShader(0).passes[1]);
    EXPECT_EQ(user->GetDependencies().size(), 1u);
}

TEST_F(ShaderObjectTest, StoredFormIsByteExactAndATruncatedListIsRefused)
{
    // Fields in stored order: name, text, path, the number of dependencies, two integers for each
    // of them with the instance ID first, then the baked byte and padding. Any change to this
    // order makes existing data unreadable.
    const std::vector<uint8_t> stored = StoredBytes()
                                            .String("Err")
                                            .String("Shader \"Tests/Stored\" { SubShader { " + kRunnablePass + " } }")
                                            .String("Assets/err.shader")
                                            .Int(2).Int(77).Int(0).Int(79).Int(0)
                                            .Byte(1).Align()
                                            .bytes;
    Shader* shader = Create<Shader>();
    // The result is the number of bytes read. That it equals the size shows that nothing was left
    // over, padding included.
    EXPECT_EQ(ReadStoredForm(*shader, stored), stored.size());
    EXPECT_EQ(shader->GetPathName(), "Assets/err.shader");
    ASSERT_EQ(shader->GetDependencies().size(), 2u);
    EXPECT_EQ(shader->GetDependencies()[1].GetInstanceID(), 79);
    EXPECT_TRUE(shader->IsBaked());
    EXPECT_EQ(WriteStoredForm(*shader), stored);

    // Loading: read, then finished, which parses the text; the object's name is the text's.
    shader->OnAfterLoadThreaded();
    EXPECT_TRUE(shader->NeedsParse());
    // No shared form exists, as the shader system was never prepared, so a shader waiting for its
    // parse has nothing to draw with.
    EXPECT_EQ(shader->GetIntShader(), nullptr);
    shader->OnAfterLoad(0);
    EXPECT_FALSE(shader->NeedsParse());
    // The stored name was "Err". Parsing replaces it with the name in the text.
    EXPECT_STREQ(shader->GetName(), "Tests/Stored");
    EXPECT_TRUE(shader->IsSupported());
    // Baked: the stored list stays as it was.
    EXPECT_EQ(shader->GetDependencies().size(), 2u);

    // Written, the flag is always true.
    Shader* unbaked = Create<Shader>();
    // The text is set without parsing, so a body that is not a valid shader does no harm; just the
    // written bytes matter here.
    unbaked->SetScriptTextDirect("x");
    EXPECT_FALSE(unbaked->IsBaked());
    EXPECT_EQ(WriteStoredForm(*unbaked), StoredBytes().String("").String("x").String("").Int(0).Byte(1).Align().bytes);

    // A list whose count runs past the data is refused.
    std::vector<uint8_t> truncated = StoredBytes().String("Err").String("x").String("").Int(3).Int(77).Int(0).bytes;
    Shader* cut = Create<Shader>();
    EXPECT_LT(ReadStoredForm(*cut, truncated), truncated.size());
    EXPECT_TRUE(cut->GetDependencies().empty());
}

TEST_F(ShaderObjectTest, TypeTreeNamesTheStoredFields)
{
    const std::string tree = DumpStoredTypeTree(*Create<Shader>());
    // The field names are part of the stored format. Each line is looked for separately, so the
    // test does not depend on the other fields of the tree.
    for (const char* line : {"  m_Name string", "  m_Script string", "  m_PathName string",
                             "  m_Dependencies vector", "      data PPtr<Shader>", "  m_ShaderIsBaked bool 1 0x4000\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

TEST_F(ShaderObjectTest, UnbakedLookupsJoinTheDependenciesOnceAndBakedOnesUseOnlyTheList)
{
    Shader::PrepareShaderSystem();
    Shader* diffuse = NewShader(ReadBuiltinText("Diffuse.shader"));
    Shader* transparent = NewShader(ReadBuiltinText("Transparent-Diffuse.shader"));
    ASSERT_TRUE(diffuse->IsSupported());
    ASSERT_TRUE(transparent->IsSupported());
    // Shaders that are not baked resolve names through the mapper, so both have to be entered
    // before any text refers to them.
    Map(diffuse, "Diffuse");
    Map(transparent, "Transparent/Diffuse");

    // Fallback, UsePass and a named dependency all reach "Diffuse": it joins the list once.
    Shader* unbaked = NewShader(Text("Tests/Unbaked", "SubShader { UsePass \"Diffuse/FORWARD\" } "
                                                      "Fallback \"Diffuse\" Dependency \"Base\" = \"Diffuse\""));
    ASSERT_TRUE(unbaked->IsSupported());
    ASSERT_EQ(unbaked->GetDependencies().size(), 1u);
    EXPECT_EQ(unbaked->GetDependencies()[0].GetInstanceID(), diffuse->GetInstanceID());
    // The pass is shared with its source and not built again, which is why the pointers are equal.
    EXPECT_EQ(unbaked->GetIntShader()->GetSubShader(0).passes[0], diffuse->GetIntShader()->GetSubShader(0).passes[0]);
    // One subshader of its own and one taken over from the fallback.
    EXPECT_EQ(unbaked->GetIntShader()->GetSubShaderCount(), 2);
    EXPECT_EQ(unbaked->FindDependencyShader("Base"), diffuse);
    EXPECT_EQ(unbaked->GetDependencies().size(), 1u);

    // Baked: an old built-in name matches a stored shader by its current name; the mapper is never asked and
    // the list never changes.
    LogCapture log;
    // "Alpha/Diffuse" is an old name of "Transparent/Diffuse", the name of the one shader in the
    // list, so the lookup succeeds and adds a second subshader.
    Shader* baked = NewShader(Text("Tests/Baked", "SubShader { " + kRunnablePass + " } Fallback \"Alpha/Diffuse\""),
                              true, {transparent});
    ASSERT_EQ(baked->GetIntShader()->GetSubShaderCount(), 2);
    EXPECT_EQ(baked->GetIntShader()->GetSubShader(1).passes[0],
              transparent->GetIntShader()->GetSubShader(0).passes[0]);
    // The mapper does know "Diffuse", so an unbaked shader would find it. A baked one searches its
    // list alone and must report the name as not found.
    Shader* bakedMiss = NewShader(Text("Tests/BakedMiss", "SubShader { " + kRunnablePass + " } Fallback \"Diffuse\""),
                                  true, {transparent});
    EXPECT_TRUE(log.Contains("Shader 'Tests/BakedMiss': fallback shader 'Diffuse' not found")) << log.All();
    EXPECT_EQ(bakedMiss->GetIntShader()->GetSubShaderCount(), 1);
    ASSERT_EQ(bakedMiss->GetDependencies().size(), 1u);
    EXPECT_EQ(bakedMiss->GetDependencies()[0].GetInstanceID(), transparent->GetInstanceID());
}

TEST_F(ShaderObjectTest, MapperFindsByExactNameOrAnOldBuiltinNameAndPrefersTheNewestVisibleShader)
{
    Shader::PrepareShaderSystem();
    Shader* diffuse = NewShader(ReadBuiltinText("Diffuse.shader"));
    Shader* transparent = NewShader(ReadBuiltinText("Transparent-Diffuse.shader"));
    Map(diffuse, "Diffuse");
    Map(transparent, "Transparent/Diffuse");
    const ScriptMapper& mapper = Mapper();
    // Old names are matched with their exact letter case, so "alpha/diffuse" finds nothing. "
    // Diffuse" with a blank in front still leads to the shader while "Diffuse " with one behind
    // does not, and an old name whose current shader is not mapped gives null.
    struct Case
    {
        const char* name;
        Shader* expected;
    } cases[] = {{"Alpha/Diffuse", transparent}, {"alpha/diffuse", nullptr}, {" Diffuse", diffuse},
                 {"Diffuse", diffuse},           {"Diffuse ", nullptr},       {"Alpha/Glossy", nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(mapper.FindShader(c.name), c.expected) << "'" << c.name << "'";
    EXPECT_STREQ(GetLegacyShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    // A name that is not an old one gives null, so a caller can tell that there is no other name
    // to try.
    EXPECT_EQ(GetLegacyShaderName("VertexLit"), nullptr);

    // Two shaders under one name: the higher instance ID wins unless its hide flags hold 1, 4 and 8.
    Shader* first = NewShader(Text("Twin", "SubShader { " + kRunnablePass + " }"));
    Shader* second = NewShader(Text("Twin", "SubShader { " + kRunnablePass + " }"));
    // Which of the two got the higher ID is not assumed but compared, so the test does not depend
    // on how IDs are handed out.
    Shader* higher = first->GetInstanceID() > second->GetInstanceID() ? first : second;
    Shader* lower = higher == first ? second : first;
    Map(first, "Twin");
    Map(second, "Twin");
    EXPECT_EQ(mapper.FindShader("Twin"), higher);
    // All three flags are needed to pass a shader over: 1 and 4 together are 5 and change nothing,
    // with 8 added they make 13 and the lower ID wins.
    higher->SetHideFlags(1 | 4);
    EXPECT_EQ(mapper.FindShader("Twin"), higher);
    higher->SetHideFlags(1 | 4 | 8);
    EXPECT_EQ(mapper.FindShader("Twin"), lower);
    // A name whose shader is gone is skipped.
    DeleteObjectNow(lower);
    // The remaining shader still has all three flags. It is found nevertheless, because a hidden
    // shader only gives way to another one of the same name.
    EXPECT_EQ(mapper.FindShader("Twin"), higher);
}

TEST_F(ShaderObjectTest, MapperStoredFormKeepsTheFirstNameOfAReference)
{
    Shader* a = NewShader(Text("A", "SubShader { " + kRunnablePass + " }"));
    Shader* b = NewShader(Text("B", "SubShader { " + kRunnablePass + " }"));
    // The IDs are put in order so that the data below can list the higher one first and show that
    // writing sorts the entries.
    const InstanceID low = std::min(a->GetInstanceID(), b->GetInstanceID());
    const InstanceID high = std::max(a->GetInstanceID(), b->GetInstanceID());
    const std::vector<uint8_t> stored = StoredBytes()
                                            .Int(3)
                                            .Int(high).Int(0).String("Second")
                                            .Int(low).Int(0).String("First")
                                            .Int(high).Int(0).String("Dropped")
                                            .bytes;
    ScriptMapper& mapper = Mapper();
    // All three entries are read, but the third repeats the reference of the first. The first name
    // stays, the later one is skipped, and the reader still has to step over its bytes.
    EXPECT_EQ(ReadStoredForm(mapper, stored), stored.size());
    EXPECT_EQ(mapper.FindShader("Second")->GetInstanceID(), high);
    EXPECT_EQ(mapper.FindShader("First")->GetInstanceID(), low);
    EXPECT_EQ(mapper.FindShader("Dropped"), nullptr);
    // Written in ascending instance-ID order.
    EXPECT_EQ(WriteStoredForm(mapper), StoredBytes()
                                           .Int(2)
                                           .Int(low).Int(0).String("First")
                                           .Int(high).Int(0).String("Second")
                                           .bytes);
}

TEST_F(ShaderObjectTest, ResetQueuedShadersSkipsDestroyedShadersAndSwitchesTheRestToTheSharedForm)
{
    Shader::PrepareShaderSystem();
    IntShader* shared = Shader::GetDefaultParsedForm();
    // Empties the queue, which belongs to the class and not to a shader, so that older entries
    // cannot add to the count below.
    Shader::ResetQueuedShaders();
    Shader* gone = NewShader(Text("Tests/Gone", "SubShader { " + kRunnablePass + " }"));
    Shader* kept = NewShader(Text("Tests/Kept", "SubShader { " + kRunnablePass + " }"));
    Shader::QueueForReset(*gone);
    Shader::QueueForReset(*kept);
    // The same shader may be queued twice. The queue does not merge the entries, hence 3 and not
    // 2, and the second reset of the shader must do no harm.
    Shader::QueueForReset(*kept);
    EXPECT_EQ(Shader::GetQueuedResetCount(), 3u);
    // Its entry stays in the queue, so the reset has to notice that the object is gone before it
    // touches it.
    DeleteObjectNow(gone);
    Shader::ResetQueuedShaders();
    EXPECT_EQ(Shader::GetQueuedResetCount(), 0u);
    EXPECT_FALSE(kept->IsSupported());
    EXPECT_EQ(kept->GetIntShader(), shared);
    EXPECT_EQ(kept->GetShadowCasterPass(0), shared->GetSubShader(0).passes[1]);
}

TEST_F(ShaderObjectTest, AFragmentOnlyGlslPassDrawsWithTheErrorShadersProgramsUntilTheReset)
{
    // Set before any shader is built, since the device's program kind decides how the passes below
    // are made and applied.
    device.Capabilities().programKind = kGpuProgramKindGLSL;
    Shader::PrepareShaderSystem();
    IntShader* shared = Shader::GetDefaultParsedForm();
    ASSERT_NE(shared, nullptr);
    // The queue has to be empty here, as the test later expects exactly one entry.
    Shader::ResetQueuedShaders();
    // The pass has a program in the "fp" slot and none in "vp". This is accepted when the text is
    // parsed; the missing half shows only when the pass is applied.
    Shader* odd = NewShader(Text("Tests/FragmentOnly", "SubShader { Pass { Program \"fp\" { SubProgram \"gles3 \" "
                                                       "{ \"!!GLES3#version 300 es\nvoid main() {}\n\" } } } }"));
    IntShader* own = odd->GetIntShader();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, shared);
    // The pass belongs to the shader's own run-time shader, so it is used before the reset below
    // and not after it.
    Pass& pass = *own->GetActiveSubShader().passes[0];
    ASSERT_EQ(pass.state.programs[kShaderProgramVertex], nullptr);
    ASSERT_NE(pass.state.programs[kShaderProgramFragment], nullptr);

    // The pass finds that it lacks a vertex program, binds the programs of the error shader in its
    // place and queues the shader for a reset. The run-time shader is not exchanged here, because
    // the pass being applied is part of it.
    pass.ApplyPass(0, nullptr, odd);
    // The error shader's pass binds a vertex-slot program; the pass's own fragment-slot program is not bound.
    const Pass& errorPass = *shared->GetActiveSubShader().passes[0];
    EXPECT_EQ(device.IsShaderActive(kShaderProgramVertex), errorPass.state.programs[kShaderProgramVertex] != nullptr);
    // The comparison above would also hold if neither side had a program, so the active vertex
    // program is asked for separately.
    EXPECT_TRUE(device.IsShaderActive(kShaderProgramVertex));
    EXPECT_FALSE(device.IsShaderActive(kShaderProgramFragment));
    EXPECT_EQ(Shader::GetQueuedResetCount(), 1u);
    EXPECT_EQ(odd->GetIntShader(), own); // until the reset

    Shader::ResetQueuedShaders();
    EXPECT_EQ(odd->GetIntShader(), shared);
}

TEST_F(ShaderObjectTest, ReloadingReparsesEveryShaderButTheErrorShader)
{
    // The error shader has to be known before the reload, since it is the one object the reload
    // must leave out.
    Shader::PrepareShaderSystem();
    Shader* error = Shader::GetErrorShader();
    IntShader* shared = Shader::GetDefaultParsedForm();
    Shader* shader = NewShader(Text("Tests/Reloaded", "SubShader { " + kRunnablePass + " }"));
    Shader* unrunnable = NewShader(Text("Tests/Unrunnable", "SubShader { " + kUnrunnablePass + " }"));
    // Changed texts show which shaders parse again.
    shader->SetScriptTextDirect(Text("Tests/Reloaded Again", "SubShader { " + kRunnablePass + " }"));
    // This text could run. Had the error shader been parsed again, its name would have changed and
    // it would count as supported, both of which are checked below.
    error->SetScriptTextDirect(Text("Tests/Not The Error Shader", "SubShader { " + kRunnablePass + " }"));
    // Created after the first parse, so the message counted below can only come from the reload.
    LogCapture log;
    Shader::ReloadAllShaders();
    EXPECT_STREQ(error->GetName(), "Hidden/InternalErrorShader");
    EXPECT_EQ(error->GetIntShader(), shared);
    EXPECT_FALSE(error->IsSupported());
    EXPECT_EQ(Shader::GetDefaultParsedForm(), shared);
    EXPECT_STREQ(shader->GetName(), "Tests/Reloaded Again");
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_NE(shader->GetIntShader(), shared);
    // Its text is parsed again with the same result, so it goes back to the shared form, which was
    // kept through the reload.
    EXPECT_EQ(unrunnable->GetIntShader(), shared);
    // Only the unrunnable one reports again.
    EXPECT_EQ(log.Count("Setting to default shader"), 1) << log.All();
}

TEST_F(ShaderObjectTest, FallbacksBetweenShadersStillToBeParsedEndInsteadOfLooping)
{
    Shader::PrepareShaderSystem();
    Shader* a = Create<Shader>();
    Shader* b = Create<Shader>();
    // Each text names the other as its fallback. Both are stored without parsing, so at first
    // neither shader can offer any subshaders.
    a->SetScriptTextDirect(Text("Tests/A", "SubShader { " + kRunnablePass + " } Fallback \"Tests/B\""));
    b->SetScriptTextDirect(Text("Tests/B", "SubShader { " + kRunnablePass + " } Fallback \"Tests/A\""));
    Map(a, "Tests/A");
    Map(b, "Tests/B");
    // Marks both as waiting for their parse. From here on a lookup by name may have to parse the
    // shader it finds.
    a->OnAfterLoadThreaded();
    b->OnAfterLoadThreaded();
    LogCapture log;
    // Building A asks for B, which is parsed on the spot. B asks for A in turn, and as A is still
    // being built it is treated as not found, which ends the circle.
    a->OnAfterLoad(0);
    // B was parsed on the way; its fallback came back to A, which was still being built.
    EXPECT_FALSE(b->NeedsParse());
    EXPECT_TRUE(log.Contains("Shader 'Tests/B': fallback shader 'Tests/A' not found")) << log.All();
    EXPECT_EQ(b->GetIntShader()->GetSubShaderCount(), 1);
    // A's own subshader plus the one B had when A took it over; B without its fallback contributes
    // 1.
    EXPECT_EQ(a->GetIntShader()->GetSubShaderCount(), 2);
    EXPECT_STREQ(a->GetName(), "Tests/A");
    // Finishing B parses it again, now finding A.
    b->OnAfterLoad(0);
    // One of its own and the two that A has by now. A keeps its 2, so the result depends on the
    // order in which the shaders are finished.
    EXPECT_EQ(b->GetIntShader()->GetSubShaderCount(), 3);
}
