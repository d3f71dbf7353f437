// Resources from script code over a resource map built by the data tool: loading by path and type, whole folders,
// the dependencies a load brings in, and unloading an asset that its file gives back on the next use.
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Resources.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "core/File.h"
#include "object/ManagerContext.h"
#include "player/EngineRegistration.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "persistence/ResourceManager.h"
#include "persistence/tests/PersistenceTeardown.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/MetadataFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace resources_test {

// The script component of the grunt prefab.
struct GruntBrain : TavixEngine::MonoBehaviour {
    int32_t m_Health = 10;
};

} // namespace resources_test

RAVLEX_DECLARE_CLASS(resources_test::GruntBrain)
RAVLEX_DEFINE_CLASS(resources_test::GruntBrain, "Assembly-CSharp.dll", "Game", "GruntBrain")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Health", &resources_test::GruntBrain::m_Health);
}

namespace {

using resources_test::GruntBrain;
using TavixEngine::Resources;

// The resource map lists two objects at "ui/logo" (a text first, then a game object), a text at "ui/notes", the
// grunt prefab (a game object with a transform and a script component) with its weapon below it, and a boss in a
// folder whose name only begins like "enemies". Loading the grunt preloads its weapon.
constexpr const char* kResourcesDescription = R"({"objects": [
  {"class": "ResourceManager", "pathID": 1, "fields": {
     "m_Container": [
       {"first": "ui/logo", "second": "@logoText"},
       {"first": "ui/logo", "second": "@logo"},
       {"first": "ui/notes", "second": "@notes"},
       {"first": "enemies/grunt", "second": "@grunt"},
       {"first": "enemies/grunt/weapon", "second": "@weapon"},
       {"first": "enemiesextra/boss", "second": "@boss"}],
     "m_DependentAssets": [{"m_Object": "@grunt", "m_Dependencies": ["@weapon"]}]}},
  {"id": "logoText", "class": "TextAsset", "pathID": 10, "fields": {"m_Name": "LogoText", "m_Script": "logo"}},
  {"id": "logo", "class": "GameObject", "pathID": 11, "fields": {"m_Name": "Logo", "m_Component": [{"component": "@logoT"}]}},
  {"id": "logoT", "class": "Transform", "pathID": 12, "fields": {"m_GameObject": "@logo"}},
  {"id": "notes", "class": "TextAsset", "pathID": 13, "fields": {"m_Name": "Notes", "m_Script": "read me"}},
  {"id": "brain", "class": "MonoScript", "pathID": 20,
   "fields": {"m_Name": "GruntBrain", "m_ClassName": "GruntBrain", "m_Namespace": "Game",
              "m_AssemblyName": "Assembly-CSharp.dll"}},
  {"id": "grunt", "class": "GameObject", "pathID": 21,
   "fields": {"m_Name": "Grunt", "m_Component": [{"component": "@gruntT"}, {"component": "@gruntB"}]}},
  {"id": "gruntT", "class": "Transform", "pathID": 22, "fields": {"m_GameObject": "@grunt"}},
  {"id": "gruntB", "class": "MonoBehaviour", "pathID": 23,
   "fields": {"m_GameObject": "@grunt", "m_Enabled": true, "m_Script": "@brain", "m_Health": 75}},
  {"id": "weapon", "class": "TextAsset", "pathID": 24, "fields": {"m_Name": "Weapon"}},
  {"id": "boss", "class": "TextAsset", "pathID": 25, "fields": {"m_Name": "Boss"}}
]})";

constexpr const char* kResourcesFile = "resources.assets";

class ResourcesScriptApiTest : public ScriptSceneTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverPlayerClassCallbacks();
        return {ClassIDs::TimeManager,    ClassIDs::InputManager,  ClassIDs::PreloadData,
                ClassIDs::PlayerSettings, ClassIDs::BuildSettings, ClassIDs::QualitySettings,
                ClassIDs::ResourceManager};
    }

    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        folder = std::filesystem::path(testing::TempDir()) /
                 ("resources_api_" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(folder);
        // The tool learns this program's script classes from the folder's metadata file, and the assemblies from
        // the mainData beside the output.
        std::string metadataError;
        ASSERT_TRUE(ravlex::WriteMetadataFile(ravlex::MetadataFilePath((folder / "Managed").string()), metadataError))
            << metadataError;
        std::ofstream(folder / "mainData.json")
            << R"({"objects": [{"class": "MonoManager", "fields": {"m_AssemblyNames": ["TavixEngine.dll", "Assembly-CSharp.dll"]}}]})";
        std::ofstream(folder / "resources.json") << kResourcesDescription;
        for (const auto& [description, output] : {std::pair{"mainData.json", "mainData"},
                                                  std::pair{"resources.json", kResourcesFile}})
        {
            const std::string command = std::string(TAVIX_DATA_TOOL) + " build " + (folder / description).string() +
                                        " " + (folder / output).string();
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        SetBaseDirectory(folder.string());
        CreatePersistentManager();
        PersistentManager::GetGlobal()->RaiseInstanceIDFloor();
        auto* resources = dynamic_cast<ResourceManager*>(ResolveObjectRef(IDOf(1)));
        ASSERT_NE(resources, nullptr);
        GetManagerContext().SetManager(kResourceManagerSlot, resources);
    }

    void TearDown() override
    {
        GetManagerContext().SetManager(kResourceManagerSlot, nullptr);
        UnloadObjectsAndPersistence();
        std::filesystem::remove_all(folder);
        ScriptSceneTest::TearDown();
    }

    static InstanceID IDOf(int32_t pathID)
    {
        return PersistentManager::GetGlobal()->InstanceIDFromPathAndLocalID(kResourcesFile, pathID);
    }

    // "Class pathID" of a loaded object, by the path ID its instance ID stands for; "null" for none.
    static std::string Describe(ravlex::Object* object)
    {
        if (object == nullptr)
            return "null";
        const InstanceID id = ScriptingObjectGetInstanceID(object);
        std::string pathID = "?";
        for (int32_t candidate = 1; candidate <= 30; ++candidate)
            if (IDOf(candidate) == id)
                pathID = std::to_string(candidate);
        return object->GetClass()->FullName() + " " + pathID;
    }

    std::filesystem::path folder;
};

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

template <class T>
ravlex::Object* TypeOf()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<T>());
}

// "Class|message" of the script exception the call raised, or "nothing".
template <class Call>
std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return raised.Get()->GetClass()->FullName() + "|" + ScriptingStringToUTF8(raised.Get()->m_message);
    }
    return "nothing";
}

TEST_F(ResourcesScriptApiTest, LoadFindsTheFirstEntryAtThePathThatIsOfTheType)
{
    using TavixEngine::Component;
    using TavixEngine::GameObject;
    using TavixEngine::Object;
    struct LoadCase
    {
        const char* path;
        ravlex::Object* type;
        std::string expected;
    };
    const LoadCase cases[] = {
        {"UI/Logo", TypeOf<Object>(), "TavixEngine.TextAsset 10"},          // stored as "ui/logo"
        {"ui/logo", TypeOf<Object>(), "TavixEngine.TextAsset 10"},
        {"UI/LOGO", TypeOf<GameObject>(), "TavixEngine.GameObject 11"},  // the first entry is of another class
        {"UI/Notes", TypeOf<GameObject>(), "null"},                      // a text is no game object
        {"Enemies/Grunt", TypeOf<GameObject>(), "TavixEngine.GameObject 21"},
        {"Enemies/Grunt", TypeOf<GruntBrain>(), "Game.GruntBrain 23"},     // the game object's component
        {"Enemies/Grunt", TypeOf<Component>(), "TavixEngine.Transform 22"}, // its first component
        {"UI/Logo", TypeOf<GruntBrain>(), "null"},                       // a game object without one
        {"Enemies", TypeOf<Object>(), "null"},                           // a folder is no entry
        {"Enemies/Grunt/", TypeOf<Object>(), "null"},
        {"", TypeOf<Object>(), "null"},
        {"Nowhere", TypeOf<Object>(), "null"},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " as " + ScriptingClassGetName(ScriptingClassFromSystemType(c.type)));
        LogCapture capture;
        EXPECT_EQ(Describe(Resources::Load(Text(c.path), c.type)), c.expected);
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    }
    auto* brain = static_cast<GruntBrain*>(Resources::Load(Text("enemies/grunt"), TypeOf<GruntBrain>()));
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->m_Health, 75);
    EXPECT_EQ(Describe(Resources::LoadAnyType(Text("UI/Notes"))), "TavixEngine.TextAsset 13");
    // A null type is refused before any lookup, at a listed path too.
    EXPECT_EQ(RaisedBy([] { Resources::Load(Text("UI/Logo"), nullptr); }), "System.NullReferenceException|(null)");
    EXPECT_EQ(RaisedBy([] { Resources::LoadAll(Text("UI"), nullptr); }), "System.NullReferenceException|(null)");
}

TEST_F(ResourcesScriptApiTest, LoadPreloadsTheDependenciesOfWhatItFinds)
{
    EXPECT_EQ(FindLoadedObject(IDOf(24)), nullptr);
    ASSERT_NE(Resources::Load(Text("Enemies/Grunt"), TypeOf<TavixEngine::GameObject>()), nullptr);
    EXPECT_NE(FindLoadedObject(IDOf(24)), nullptr);
}

TEST_F(ResourcesScriptApiTest, LoadAllTakesTheFolderAndEverythingBelowItInMapOrder)
{
    using TavixEngine::Component;
    using TavixEngine::GameObject;
    using TavixEngine::Object;
    struct LoadAllCase
    {
        const char* folder;
        ravlex::Object* type;
        std::vector<std::string> expected;
    };
    const LoadAllCase cases[] = {
        {"Enemies", TypeOf<Object>(), {"TavixEngine.GameObject 21", "TavixEngine.TextAsset 24"}}, // not "enemiesextra"
        {"enemies/", TypeOf<Object>(), {"TavixEngine.GameObject 21", "TavixEngine.TextAsset 24"}},
        {"Enemies/Grunt", TypeOf<Object>(), {"TavixEngine.GameObject 21", "TavixEngine.TextAsset 24"}}, // a and a/b
        {"",
         TypeOf<Object>(),
         {"TavixEngine.GameObject 21", "TavixEngine.TextAsset 24", "TavixEngine.TextAsset 25", "TavixEngine.TextAsset 10",
          "TavixEngine.GameObject 11", "TavixEngine.TextAsset 13"}},
        {"UI", TypeOf<GameObject>(), {"TavixEngine.GameObject 11"}},
        {"ui/logo", TypeOf<Object>(), {"TavixEngine.TextAsset 10", "TavixEngine.GameObject 11"}},
        {"Enemies", TypeOf<GruntBrain>(), {"Game.GruntBrain 23"}},
        {"ENEMIES/GRUNT", TypeOf<Component>(), {"TavixEngine.Transform 22"}},
        {"Enemies/Gr", TypeOf<Object>(), {}},
        {"Nowhere", TypeOf<Object>(), {}},
    };
    for (const LoadAllCase& c : cases)
    {
        SCOPED_TRACE(c.folder);
        auto* found = static_cast<ravlex::ArrayOf<Object*>*>(Resources::LoadAll(Text(c.folder), c.type));
        ASSERT_NE(found, nullptr);
        // Always an array of Object, whatever the type asked.
        EXPECT_EQ(found->GetClass()->elementClass, ravlex::ClassOf<Object>());
        std::vector<std::string> described;
        for (int32_t index = 0; index < found->Length(); ++index)
            described.push_back(Describe((*found)[index]));
        EXPECT_EQ(described, c.expected);
    }
    EXPECT_EQ(Resources::LoadAllAnyType(Text("UI/Notes"))->Length(), 1);
}

TEST_F(ResourcesScriptApiTest, UnloadAssetFreesTheObjectAtOnceAndItsNextUseReadsItAgain)
{
    TavixEngine::Object* notes = Resources::Load(Text("UI/Notes"), TypeOf<TavixEngine::Object>());
    ASSERT_NE(notes, nullptr);
    const InstanceID id = notes->GetInstanceID();
    ASSERT_NE(FindLoadedObject(id), nullptr);
    Resources::UnloadAsset(notes);
    EXPECT_EQ(FindLoadedObject(id), nullptr);
    // The wrapper keeps the instance ID; dereferencing it loads the object again from its file.
    EXPECT_EQ(notes->GetInstanceID(), id);
    EXPECT_EQ(ScriptingStringToUTF8(notes->get_name()), "Notes");
    EXPECT_NE(FindLoadedObject(id), nullptr);
    EXPECT_EQ(Resources::Load(Text("ui/notes"), TypeOf<TavixEngine::Object>())->GetInstanceID(), id);
}

} // namespace
