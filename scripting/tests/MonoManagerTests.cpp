// The script manager: runtime start-up, assemblies by stored name, class lookups, the common classes and
// the tables between native class IDs and managed classes.
#include "scripting/MonoManager.h"
#include "scripting/tests/ScriptManagerFixture.h"
#include "scripting/tests/ScriptTestClasses.h"

#include "kits/ravlex/AppDomain.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/Runtime.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

using namespace scripting_test;

namespace {

// Matches the fragment anywhere inside an entry, so a caller need not know the full log text. An
// empty list gives false, so a check that something was not reported also holds when nothing was
// logged at all.
bool Reported(const std::vector<std::string>& reports, const std::string& fragment)
{
    return std::any_of(reports.begin(), reports.end(),
                       [&](const std::string& report) { return report.find(fragment) != std::string::npos; });
}

} // namespace

// The body starts nothing itself; it reads the state the runtime already has when the test begins.
TEST_F(ScriptManagerTest, StartUpGivesTheRootDomainFoldersAndInternalCalls)
{
    EXPECT_EQ(ravlex::GetDomain()->name, "Ravlex Root Domain");
    EXPECT_EQ(ravlex::GetDataFolder(), "Data/Managed");
    EXPECT_EQ(ravlex::GetRuntimeOption(), 0);
    // The expected command line is one empty argument, which is not the same as an empty list.
    EXPECT_EQ(ravlex::GetCommandLine(), (std::vector<std::string>{""}));
    EXPECT_NE(ScriptingThreadCurrent(), nullptr);
    // Each signature spells out the parameter types as well as the method name. Streaming it into
    // the check names the entry that failed to resolve.
    for (const char* signature : {"TavixEngine.MonoBehaviour::Invoke(System.String,System.Single)",
                                  "TavixEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
                                  "TavixEngine.MonoBehaviour::CancelInvoke(System.String)",
                                  "TavixEngine.MonoBehaviour::IsInvoking(System.String)"})
        EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall(signature), nullptr) << signature;
}

// A plain TEST without the fixture, because the test makes its own start attempt. Its last runtime
// check needs a process in which no runtime is running.
TEST(ScriptRuntimeStartUp, MetadataThatDoesNotMatchFailsTheStart)
{
    // mkdtemp needs the trailing six X characters and overwrites them in place, so the string must
    // be writable. After the call it holds the real folder path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-monomanager-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "Metadata");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before the start attempt below.
    std::ofstream(folder / "Metadata" / "global-metadata.dat", std::ios::binary) << "not metadata";
    // Static because a lambda can only be passed as a plain function pointer if it captures
    // nothing; it can still reach a variable with static storage.
    static std::vector<std::string> messages;
    ravlex::SetMessageHandler([](const char* message) { messages.push_back(message); });
    const std::string path = folder.string();
    const char* const arguments[] = {""};
    EXPECT_FALSE(InitializeScriptRuntime(path.c_str(), path.c_str(), 1, arguments));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(ravlex::IsRuntimeStarted());
    // Detaches the lambda so that messages from later tests do not land in this list.
    ravlex::SetMessageHandler(nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(ScriptManagerTest, AssembliesOpenByStoredNameWithEmptyAndMissingOnesLeftNull)
{
    // The position in this list is the image index. Empty and missing names keep their slots as
    // null, so Assembly-CSharp.dll stays at index 2 instead of moving up to 1.
    MonoManager* manager = LoadMonoManager({"TavixEngine.dll", "", "Assembly-CSharp.dll", "Missing.dll"});
    EXPECT_EQ(GetMonoManager(), manager);
    EXPECT_EQ(GetScriptingManager(), manager);
    // Images report their name without the .dll extension that the stored name carries.
    EXPECT_STREQ(ScriptingImageGetName(manager->GetImage(0)), "TavixEngine");
    EXPECT_EQ(manager->GetImage(1), nullptr);
    EXPECT_STREQ(ScriptingImageGetName(manager->GetImage(2)), "Assembly-CSharp");
    EXPECT_EQ(manager->GetImage(3), nullptr);
    // With four stored names the valid indices are 0 to 3, so 4 is the first one past the end. It
    // and -1 both give null.
    EXPECT_EQ(manager->GetImage(4), nullptr);
    EXPECT_EQ(manager->GetImage(-1), nullptr);
    EXPECT_EQ(manager->IndexOfImage(manager->GetImage(2)), 2);
    EXPECT_EQ(manager->IndexOfImage(ScriptingGetCorlibImage()), -1);
    // Slots 1 and 3 hold null here, so a plain search for the pointer would answer 1. Null has to
    // be turned away before or during the search.
    EXPECT_EQ(manager->IndexOfImage(nullptr), -1);

    // Across assemblies: the core library first, then the loaded images; the file name is ignored.
    ScriptingClassPtr shooter = manager->FindClassInAssemblies("Nowhere.dll", "Game", "Shooter");
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(ScriptingClassGetImage(shooter), manager->GetImage(2));
    EXPECT_EQ(ScriptingClassGetImage(manager->FindClassInAssemblies("", "System", "String")), ScriptingGetCorlibImage());
    EXPECT_EQ(manager->FindClassInAssemblies("", "Game", "Nope"), nullptr);
}

TEST_F(ScriptManagerTest, NamespaceLookupsLogUnlessQuiet)
{
    // Before loading finishes there is no image: nothing is found and nothing breaks.
    auto* manager = static_cast<MonoManager*>(Make(ClassIDs::MonoManager));
    // This manager was only made, not loaded. The lookup is quiet, so finding nothing is not
    // logged either.
    EXPECT_EQ(manager->FindClassInEngineNamespace("MonoBehaviour", true), nullptr);
    EXPECT_EQ(manager->GetCommonClasses().monoBehaviour, nullptr);
    EXPECT_EQ(manager->GetClassForClassID(ClassIDs::MonoBehaviour), nullptr);
    // The unloaded manager goes away before the load below supplies another; the same variable is
    // then reused for the loaded one.
    DeleteObjectNow(manager);

    manager = LoadMonoManager();
    EXPECT_NE(ScriptingClassFromEngineNamespace("MonoBehaviour", false), nullptr);
    EXPECT_NE(ScriptingClassFromNamespace("FormerlySerializedAsAttribute", "TavixEngine.Serialization", false), nullptr);
    // Only the first assembly is searched.
    EXPECT_EQ(ScriptingClassFromNamespace("Shooter", "Game", true), nullptr);

    // Capturing starts only here, so the texts hold just what the three lookups below write.
    LogCapture capture;
    EXPECT_EQ(manager->FindClassInNamespace("Nope", "Game", true), nullptr);
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_EQ(manager->FindClassInEngineNamespace("Nope", false), nullptr);
    EXPECT_EQ(ScriptingClassFromEngineNamespace("Nope", false), nullptr);
    const std::vector<std::string> texts = capture.Texts();
    // Two lookups are not quiet and log one text each, one through the manager and one through the
    // free function; the quiet lookup for Nope in Game adds none.
    ASSERT_EQ(texts.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Whatever follows the message in the entry is ignored.
    for (const std::string& text : texts)
        EXPECT_EQ(text.rfind("Mono Class Nope couldn't be found! This might lead to random crashes later on!\n", 0), 0u)
            << text;
}

TEST_F(ScriptManagerTest, FinishLoadingResolvesTheCommonClassesAndReportsTheMissingOnes)
{
    // The engine library's catcher is the domain's one unhandled-exception handler, however often it loads.
    MonoManager* manager = LoadMonoManager();
    EXPECT_EQ(ravlex::DelegateInvocationCount(ravlex::AppDomain::s_unhandledException), 1);
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    EXPECT_EQ(common.monoBehaviour, ScriptingClassFromEngineNamespace("MonoBehaviour", true));
    EXPECT_EQ(common.engineObject, ScriptingClassFromEngineNamespace("Object", true));
    EXPECT_NE(common.serializeField, nullptr);
    EXPECT_NE(common.hideInInspector, nullptr);
    EXPECT_NE(common.formerlySerializedAsAttribute, nullptr);
    EXPECT_EQ(common.systemString, ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "String"));
    EXPECT_NE(common.enumClass, nullptr);
    // Methods are held in wrappers that are asked whether they are empty, unlike the classes
    // above, which are compared with null.
    EXPECT_FALSE(common.extractStackTrace.IsEmpty());
    EXPECT_FALSE(common.extractStringFromExceptionInternal.IsEmpty());
    EXPECT_FALSE(common.postprocessStacktrace.IsEmpty());
    EXPECT_FALSE(common.setProjectFolder.IsEmpty());
    EXPECT_FALSE(common.iEnumerator_MoveNext.IsEmpty());
    // Checked first because two null results would also compare equal in the next line.
    ASSERT_NE(common.floatSingleArray, nullptr);
    EXPECT_EQ(common.floatSingleArray, ScriptingArrayClass(common.floatSingle, 1));

    // Missing classes and methods are reported with their assembly; quiet lookups never are.
    // The engine library carries every class the lookups log about; of the methods, those of script API not built.
    EXPECT_FALSE(Reported(loadReports, "Unable to find type"));
    EXPECT_FALSE(Reported(loadReports, "Unable to find method InvokeTextureRebuilt_Internal"));
    EXPECT_FALSE(Reported(loadReports, "Unable to find method BeginGUI"));
    EXPECT_FALSE(Reported(loadReports, "Unable to find method EndGUI"));
    // This is how the message of a failed lookup that is not quiet begins, so one such failure
    // during the load would show up here.
    EXPECT_FALSE(Reported(loadReports, "Mono Class"));
    for (const char* quiet : {"RaycastHit", "WWW", "Terrain", "ADBannerView", "FireBannerWasClicked", "WebCamDevice"})
        EXPECT_FALSE(Reported(loadReports, quiet)) << quiet;
    EXPECT_FALSE(Reported(loadReports, "MonoBehaviour"));
    EXPECT_FALSE(Reported(loadReports, "StackTraceUtility"));
}

// The two directions are not inverses. Several native IDs can share one managed class, while a
// managed class leads back to a single ID.
TEST_F(ScriptManagerTest, ClassIDTableTakesOwnOrNearestWrappedBaseClass)
{
    MonoManager* manager = LoadMonoManager();
    ScriptingClassPtr engineObject = ScriptingClassFromEngineNamespace("Object", true);
    ScriptingClassPtr component = ScriptingClassFromEngineNamespace("Component", true);
    ScriptingClassPtr transform = ScriptingClassFromEngineNamespace("Transform", true);
    ScriptingClassPtr meshFilter = ScriptingClassFromEngineNamespace("MeshFilter", true);
    ScriptingClassPtr behaviour = ScriptingClassFromEngineNamespace("Behaviour", true);
    ScriptingClassPtr monoBehaviour = ScriptingClassFromEngineNamespace("MonoBehaviour", true);
    // This class lives in TavixEngine.Audio, so it is fetched with an explicit namespace instead
    // of through the engine-namespace helper used above.
    ScriptingClassPtr reverbZone = ScriptingClassFromNamespace("AudioReverbZone", "TavixEngine.Audio", true);
    struct ClassIDCase
    {
        int32_t classID;
        ScriptingClassPtr wrapper;
        int32_t ownClassID; // of the wrapper in the class-to-ID vector
    };
    // Take the TextMesh row: its ID gives the Component class, and that class gives back the ID of
    // Component, not of TextMesh. TagManager and MonoManager likewise both end at Object.
    const ClassIDCase cases[] = {
        {ClassIDs::Object, engineObject, ClassIDs::Object},
        {ClassIDs::Component, component, ClassIDs::Component},
        {ClassIDs::Transform, transform, ClassIDs::Transform},
        {ClassIDs::MeshFilter, meshFilter, ClassIDs::MeshFilter},
        {ClassIDs::TextMesh, component, ClassIDs::Component},      // no managed TextMesh: its base's
        {ClassIDs::MonoBehaviour, monoBehaviour, ClassIDs::MonoBehaviour},
        {ClassIDs::AudioReverbZone, reverbZone, ClassIDs::AudioReverbZone}, // the audio namespace
        {ClassIDs::Behaviour, behaviour, ClassIDs::Behaviour},
        {ClassIDs::TagManager, engineObject, ClassIDs::Object},
        {ClassIDs::MonoManager, engineObject, ClassIDs::Object},
    };
    for (const ClassIDCase& c : cases)
    {
        // Adds the class ID to any failure in this round, since the checks look alike for every
        // row.
        SCOPED_TRACE(c.classID);
        // A null wrapper would compare equal to a null table entry and hide a failed lookup, so
        // the test stops here instead.
        ASSERT_NE(c.wrapper, nullptr);
        EXPECT_EQ(manager->GetClassForClassID(c.classID), c.wrapper);
        EXPECT_EQ(GetCommonClassForClassID(c.classID), c.wrapper);
        EXPECT_EQ(manager->GetClassIDForClass(c.wrapper), c.ownClassID);
    }
    // An ID beyond the bound gives null and must not index past the table.
    EXPECT_EQ(manager->GetClassForClassID(kClassIDBound + 5), nullptr);
    // Classes that wrap nothing, or no engine object, have no class ID.
    EXPECT_EQ(manager->GetClassIDForClass(ScriptingClassFromAssembly("", "Game", "Shooter")), -1);
    // Being in the engine namespace is not enough to get an ID; this class is found there and
    // still gives -1.
    EXPECT_EQ(manager->GetClassIDForClass(ScriptingClassFromEngineNamespace("StackTraceUtility", true)), -1);
    EXPECT_EQ(manager->GetClassIDForClass(nullptr), -1);

    ScriptingObjectPtr created = manager->CreateObjectOfClass(monoBehaviour);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(created), monoBehaviour);
    EXPECT_EQ(manager->CreateObjectOfClass(nullptr), nullptr);
}


namespace {

// Stands in for the catcher's registration: raises as a failing script method would.
ravlex::Object* RaiseFromCatcher(const ravlex::Method&, void*, void**)
{
    // No return statement follows, since control leaves through the raised exception.
    ravlex::Raise<ravlex::InvalidOperationException>("the catcher failed");
}

} // namespace

TEST_F(ScriptManagerTest, CatcherThatThrowsIsLoggedAndLoadingGoesOn)
{
    // The engine library's own registration method, made to raise for this load only.
    ScriptingClassPtr handlerClass = ravlex::ClassFromName(
        ravlex::AssemblyGetImage(ravlex::OpenAssembly(ravlex::GetDomain(), "TavixEngine.dll")), "TavixEngine",
        "UnhandledExceptionHandler");
    ASSERT_NE(handlerClass, nullptr);
    // The lookup hands out a const method, but its invoker has to be replaced in place so that the
    // load, which finds the same method, runs the replacement.
    auto* registration = const_cast<ravlex::Method*>(ravlex::ClassFindMethod(handlerClass, "RegisterUECatcher", 0, 0));
    ASSERT_NE(registration, nullptr);
    const ravlex::Invoker realInvoker = registration->invoker;
    registration->invoker = &RaiseFromCatcher;
    MonoManager* manager = LoadMonoManager();
    // Restored straight after the load and before any check, because a failing ASSERT returns
    // early and would leave the raising invoker in place for later tests.
    registration->invoker = realInvoker;

    // The exception is logged before the text helpers are resolved, so its entry has no texts; loading went on.
    const std::string emptyExceptionEntry = "\n \n(Filename: currently not available on ravlex Line: -1)\n\n";
    // Calling front() on an empty vector is undefined, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(loadReports.empty());
    // The entry must come first, which shows that the catcher is registered before anything else
    // in the load reports.
    EXPECT_EQ(loadReports.front(), emptyExceptionEntry);
    EXPECT_NE(manager->GetCommonClasses().monoBehaviour, nullptr);
    EXPECT_NE(manager->GetClassForClassID(ClassIDs::MonoBehaviour), nullptr);
    // A load whose catcher registers logs no such entry.
    LoadMonoManager();
    // The count converts to bool, so zero passes. This relies on the list holding only the latest
    // load's entries; otherwise the one from the first load would still be counted.
    EXPECT_FALSE(std::count(loadReports.begin(), loadReports.end(), emptyExceptionEntry));
}
