// Registration of the engine's internal calls: every name RegisterAllInternalCalls registers is one of the
// engine's known names, none twice, and each bindings file registers exactly its own names, but for those still
// to come.
#include "scripting/ScriptBindings.h"

#include "scripting/tests/InternalCallNameFixture.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture names that no bindings file registers yet, by file. A file that gains a call loses its line here. The
// render stack's files (Mesh, Texture, Sprite, Material) register from above this layer and stay listed here; the
// player's tests check what their registrar covers.
constexpr InternalCallNameFixtureEntry kNamesToCome[] = {
    {"TavixEngineAssetBundle", "TavixEngine.AssetBundleCreateRequest::get_assetBundle"},
    {"TavixEngineAssetBundle", "TavixEngine.AssetBundleCreateRequest::DisableCompatibilityChecks"},
    {"TavixEngineAssetBundle", "TavixEngine.AssetBundle::Load"},

    {"TavixEngineMesh", "TavixEngine.MeshFilter::set_mesh"},
    {"TavixEngineMesh", "TavixEngine.MeshFilter::get_sharedMesh"},
    {"TavixEngineMesh", "TavixEngine.MeshFilter::set_sharedMesh"},
    {"TavixEngineMesh", "TavixEngine.Mesh::Internal_Create"},
    {"TavixEngineMesh", "TavixEngine.Mesh::Clear"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_vertices"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_normals"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_tangents"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_uv"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_uv2"},
    {"TavixEngineMesh", "TavixEngine.Mesh::INTERNAL_get_bounds"},
    {"TavixEngineMesh", "TavixEngine.Mesh::INTERNAL_set_bounds"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_colors"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_colors32"},
    {"TavixEngineMesh", "TavixEngine.Mesh::RecalculateBounds"},
    {"TavixEngineMesh", "TavixEngine.Mesh::RecalculateNormals"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_triangles"},
    {"TavixEngineMesh", "TavixEngine.Mesh::SetTriangles"},
    {"TavixEngineMesh", "TavixEngine.Mesh::set_subMeshCount"},
    {"TavixEngineMesh", "TavixEngine.Renderer::get_enabled"},
    {"TavixEngineMesh", "TavixEngine.Renderer::set_enabled"},
    {"TavixEngineMesh", "TavixEngine.Renderer::get_material"},
    {"TavixEngineMesh", "TavixEngine.Renderer::set_material"},
    {"TavixEngineMesh", "TavixEngine.Renderer::get_sharedMaterial"},
    {"TavixEngineMesh", "TavixEngine.Renderer::set_sharedMaterials"},
    {"TavixEngineMesh", "TavixEngine.Renderer::get_materials"},
    {"TavixEngineMesh", "TavixEngine.Renderer::set_materials"},
    {"TavixEngineMesh", "TavixEngine.Renderer::INTERNAL_get_bounds"},
    {"TavixEngineMesh", "TavixEngine.Renderer::get_isVisible"},
    {"TavixEngineMesh", "TavixEngine.Renderer::get_sortingLayerID"},
    {"TavixEngineMesh", "TavixEngine.Renderer::get_sortingOrder"},
    {"TavixEngineMesh", "TavixEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes"},
    {"TavixEngineMesh", "TavixEngine.Screen::get_width"},
    {"TavixEngineMesh", "TavixEngine.Screen::get_height"},
    {"TavixEngineMesh", "TavixEngine.Screen::get_dpi"},

    {"TavixEngineTexture", "TavixEngine.Texture::Internal_GetWidth"},
    {"TavixEngineTexture", "TavixEngine.Texture::Internal_GetHeight"},
    {"TavixEngineTexture", "TavixEngine.Texture2D::Internal_Create"},
    {"TavixEngineTexture", "TavixEngine.Texture2D::get_whiteTexture"},
    {"TavixEngineTexture", "TavixEngine.Texture2D::GetPixelBilinear"},
    {"TavixEngineTexture", "TavixEngine.Texture2D::SetPixels"},
    {"TavixEngineTexture", "TavixEngine.Texture2D::LoadImage"},
    {"TavixEngineTexture", "TavixEngine.Texture2D::Apply"},
    {"TavixEngineTexture", "TavixEngine.RenderTexture::Internal_GetWidth"},
    {"TavixEngineTexture", "TavixEngine.RenderTexture::Internal_GetHeight"},

    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::Destroy"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::get_text"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::set_text"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::set_hideInput"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::get_active"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::set_active"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::get_done"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.TouchScreenKeyboard::get_wasCanceled"},
    {"TavixEngineTouchScreenKeyboard", "TavixEngine.iPhone::SetNoBackupFlag"},

    {"TavixEngineEvent", "TavixEngine.Event::Init"},
    {"TavixEngineEvent", "TavixEngine.Event::Cleanup"},
    {"TavixEngineEvent", "TavixEngine.Event::get_rawType"},
    {"TavixEngineEvent", "TavixEngine.Event::get_type"},
    {"TavixEngineEvent", "TavixEngine.Event::GetTypeForControl"},
    {"TavixEngineEvent", "TavixEngine.Event::Internal_GetMousePosition"},
    {"TavixEngineEvent", "TavixEngine.Event::Internal_GetMouseDelta"},
    {"TavixEngineEvent", "TavixEngine.Event::get_modifiers"},
    {"TavixEngineEvent", "TavixEngine.Event::get_character"},
    {"TavixEngineEvent", "TavixEngine.Event::get_commandName"},
    {"TavixEngineEvent", "TavixEngine.Event::get_keyCode"},
    {"TavixEngineEvent", "TavixEngine.Event::Internal_SetNativeEvent"},
    {"TavixEngineEvent", "TavixEngine.Event::Use"},
    {"TavixEngineEvent", "TavixEngine.Event::PopEvent"},

    {"TavixEngineNotifications", "TavixEngine.iPhoneSettings::get_generation"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::GetFireDate"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::SetFireDate"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::get_alertBody"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::set_alertBody"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::set_hasAction"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::set_applicationIconBadgeNumber"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::Destroy"},
    {"TavixEngineNotifications", "TavixEngine.LocalNotification::InitWrapper"},
    {"TavixEngineNotifications", "TavixEngine.NotificationServices::ScheduleLocalNotification"},
    {"TavixEngineNotifications", "TavixEngine.NotificationServices::CancelAllLocalNotifications"},
    {"TavixEngineNotifications", "TavixEngine.NotificationServices::get_scheduledLocalNotifications"},


    {"TavixEngineMaterial", "TavixEngine.Shader::Find"},
    {"TavixEngineMaterial", "TavixEngine.Shader::PropertyToID"},
    {"TavixEngineMaterial", "TavixEngine.Material::INTERNAL_CALL_SetColor"},
    {"TavixEngineMaterial", "TavixEngine.Material::GetColor"},
    {"TavixEngineMaterial", "TavixEngine.Material::SetTexture"},
    {"TavixEngineMaterial", "TavixEngine.Material::GetTexture"},
    {"TavixEngineMaterial", "TavixEngine.Material::SetFloat"},
    {"TavixEngineMaterial", "TavixEngine.Material::HasProperty"},
    {"TavixEngineMaterial", "TavixEngine.Material::get_renderQueue"},
    {"TavixEngineMaterial", "TavixEngine.Material::Internal_CreateWithShader"},
    {"TavixEngineMaterial", "TavixEngine.Material::Internal_CreateWithMaterial"},

    {"TavixEngineSprite", "TavixEngine.Sprite::INTERNAL_get_rect"},
    {"TavixEngineSprite", "TavixEngine.Sprite::get_pixelsPerUnit"},
    {"TavixEngineSprite", "TavixEngine.Sprite::get_texture"},
    {"TavixEngineSprite", "TavixEngine.Sprite::INTERNAL_get_textureRect"},
    {"TavixEngineSprite", "TavixEngine.Sprite::INTERNAL_get_border"},
    {"TavixEngineSprite", "TavixEngine.Sprites.DataUtility::GetInnerUV"},
    {"TavixEngineSprite", "TavixEngine.Sprites.DataUtility::GetOuterUV"},
    {"TavixEngineSprite", "TavixEngine.Sprites.DataUtility::GetPadding"},
    {"TavixEngineSprite", "TavixEngine.Sprites.DataUtility::Internal_GetMinSize"},

    {"TavixEngineCamera", "TavixEngine.Camera::get_fieldOfView"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_nearClipPlane"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_farClipPlane"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_orthographicSize"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_orthographic"},
    {"TavixEngineCamera", "TavixEngine.Camera::set_orthographic"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_depth"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_cullingMask"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_eventMask"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_get_rect"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_set_rect"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_get_pixelRect"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_targetTexture"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_pixelWidth"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_pixelHeight"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_get_worldToCameraMatrix"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_get_projectionMatrix"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_set_projectionMatrix"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_clearFlags"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint"},
    {"TavixEngineCamera", "TavixEngine.Camera::INTERNAL_CALL_ScreenPointToRay"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_main"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_current"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_allCameras"},
    {"TavixEngineCamera", "TavixEngine.Camera::get_allCamerasCount"},
    {"TavixEngineCamera", "TavixEngine.Camera::GetAllCameras"},

    {"TavixEngineLight", "TavixEngine.Light::INTERNAL_get_color"},
    {"TavixEngineLight", "TavixEngine.Light::INTERNAL_set_color"},

};

// Files whose whole table registers from a layer above scripting; that layer's tests check its registrar.
constexpr const char* kFilesRegisteredAbove[] = {"TavixEngineWWW", "TavixEngineGameCenter"};

// Tells whether a file is excused from having a registrar in this layer. The last check of the
// tests below uses it so that such a file needs neither a registrar here nor a full list in
// kNamesToCome.
bool RegisteredAbove(const std::string& file)
{
    // The array holds C strings, but the value searched for is a std::string, so find compares the
    // text and not the pointers.
    return std::find(std::begin(kFilesRegisteredAbove), std::end(kFilesRegisteredAbove), file) !=
           std::end(kFilesRegisteredAbove);
}

// Collects the names listed under one file from a half-open range of entries, so the same filter
// serves both the full fixture and kNamesToCome. An unknown file gives an empty set, which callers
// can test for. Being a set, the result ignores the order of the table and folds repeated entries,
// so repeats in the fixture have to be caught separately, as the first test does.
std::set<std::string> FixtureNamesOf(const std::string& file, const InternalCallNameFixtureEntry* begin,
                                     const InternalCallNameFixtureEntry* end)
{
    std::set<std::string> names;
    // The whole range is scanned, so a file's entries need not stand together in the table.
    for (const InternalCallNameFixtureEntry* entry = begin; entry != end; ++entry)
        if (file == entry->file)
            names.insert(entry->name);
    return names;
}

// Looks in the full fixture: the names the engine knows for this file, registered or not.
std::set<std::string> FixtureNamesOf(const std::string& file)
{
    return FixtureNamesOf(file, std::begin(kInternalCallNameFixture), std::end(kInternalCallNameFixture));
}

// Empty for a file with nothing left to add, in which case the whole fixture list of that file is
// expected to register.
std::set<std::string> NamesToComeOf(const std::string& file)
{
    return FixtureNamesOf(file, std::begin(kNamesToCome), std::end(kNamesToCome));
}

} // namespace

// Checks the two tables themselves, without registering anything. The other tests take their
// expectations from these tables, so a mistake in one would otherwise surface there as a wrong
// registration.
TEST(InternalCallRegistration, FixtureHoldsTheEngineNamesOncePerFile)
{
    std::map<std::string, size_t> countByFile;
    std::set<std::string> names;
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
    {
        // The first sight of a file creates its count at zero, so the size of this map is also the
        // number of files.
        ++countByFile[entry.file];
        // The set spans all files, so a name listed under two different files fails here just like
        // one listed twice under the same file.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    }
    // Both totals are fixed numbers and have to be changed together with the fixture table when a
    // name or a file is added or removed.
    EXPECT_EQ(names.size(), 347u);
    EXPECT_EQ(countByFile.size(), 31u);
    // Moving a name from one file to another leaves the totals as they are; these counts notice it
    // when one of the nine files is involved. Together they cover 161 of the 347 names.
    const std::pair<const char*, size_t> someFiles[] = {
        {"TavixEngineTransform", 26}, {"TavixEngineGameObject", 27}, {"TavixEngineComponent", 16},
        {"TavixEngineObject", 12},    {"TavixEngineMonoBehaviour", 11}, {"TavixEngineMesh", 35},
        {"TavixEngineGameCenter", 22}, {"TavixEngineLayerMask", 10}, {"TavixEngineDebug", 2},
    };
    // Indexing with a file the fixture lacks inserts a zero and fails the comparison. The number
    // of files was checked before this loop, so such an insertion cannot disturb it.
    for (const auto& [file, count] : someFiles)
        EXPECT_EQ(countByFile[file], count) << file;
    // The names still to come are fixture names of the file they are listed under.
    for (const InternalCallNameFixtureEntry& entry : kNamesToCome)
        EXPECT_TRUE(FixtureNamesOf(entry.file).count(entry.name) == 1) << entry.file << " " << entry.name;
}

// Looks at the registration as a whole: which file a name came from plays no part here and is left
// to the next test.
TEST(InternalCallRegistration, EveryNameIsKnownAndRegisteredOnce)
{
    // The log has to exist before the registration starts, as it gathers the names registered
    // while it is alive.
    ravlex::InternalCallRegistrationLog log;
    RegisterAllInternalCalls();
    // Holds the names of all files together, including those still to come, so registering one of
    // those early is not an error in this test.
    std::set<std::string> known;
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
        known.insert(entry.name);
    // With an empty log both loops below would run zero times and the test would pass without
    // having checked a name, so it stops here instead.
    ASSERT_FALSE(log.Names().empty());
    for (const std::string& name : log.Names())
        EXPECT_TRUE(known.count(name) == 1) << "not an engine name: " << name;
    // The map would silently keep only the later of two registrations of one name.
    EXPECT_EQ(log.Repeated(), std::vector<std::string>{});
    // Registering leaves every name resolvable by a signature of it.
    for (const std::string& name : log.Names())
        EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall((name + "()").c_str()), nullptr) << name;
}

// Runs the registrars one at a time and compares each with the fixture in both directions, then
// accounts for the fixture files that had no registrar. When a call is added to a bindings file,
// its line in kNamesToCome must go in the same change, or this test fails.
TEST(InternalCallRegistration, EachFileRegistersExactlyItsNamesButThoseToCome)
{
    // Serves twice: to catch a repeated file during the loop, and afterwards to tell which fixture
    // files had a registrar.
    std::set<std::string> filesSeen;
    for (const InternalCallBindingsFile& file : GetInternalCallBindingsFiles())
    {
        SCOPED_TRACE(file.name);
        EXPECT_TRUE(filesSeen.insert(file.name).second) << "file listed twice";
        // A new log for each file, created before its registrar runs, keeps the names of earlier
        // files out of the comparison.
        ravlex::InternalCallRegistrationLog log;
        file.registrar();
        const std::set<std::string> registered(log.Names().begin(), log.Names().end());
        // The set folds repeats and the log does not: three logged names with one repeated give 2
        // against 3. The comparison of sets further down could not see this.
        EXPECT_EQ(registered.size(), log.Names().size()) << "a name registered twice by one file";
        std::set<std::string> expected = FixtureNamesOf(file.name);
        // An empty set means the file's name matches no fixture entry, for instance through a
        // different spelling. Without this check, a registrar that registers nothing under such a
        // name would compare two empty sets and pass.
        EXPECT_FALSE(expected.empty()) << "not a bindings file of the engine";
        // Erasing a name that is not in the set does nothing, so this loop cannot report a
        // misplaced line in kNamesToCome; the first test does that.
        for (const std::string& toCome : NamesToComeOf(file.name))
            expected.erase(toCome);
        // Equality catches both sides: a fixture name that was not registered, and a registered
        // name that is not expected. For TavixEngineLight, the two color calls are removed from
        // the expected set, so registering either while its line remains makes the registered set
        // too large.
        EXPECT_EQ(registered, expected);
    }
    // A file without a registrar yet has every one of its names still to come.
    std::set<std::string> fixtureFiles;
    // Reduces the table to its distinct file names, so each file is judged once, however many
    // calls it has.
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
        fixtureFiles.insert(entry.file);
    // A file passes in one of three ways: its registrar ran above, it belongs to a higher layer,
    // or its names are all listed as still to come. TavixEngineMesh has 35 fixture names and 35
    // lines in kNamesToCome, so it passes the third way; dropping one line without a registrar
    // here would fail. TavixEngineWWW has no lines there and relies on the second.
    for (const std::string& file : fixtureFiles)
        EXPECT_TRUE(filesSeen.count(file) == 1 || RegisteredAbove(file) || NamesToComeOf(file) == FixtureNamesOf(file))
            << file;
}
