// Tests of text assets and script assets: stored forms, class lookup, the shared cache and the script set.
#include "scripting/MonoScript.h"

#include "scripting/MonoScriptCache.h"
#include "scripting/TextAsset.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "object/tests/StoredFormSupport.h"

#include "object/DestroyObject.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/RuntimeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class MonoScriptTest : public ScriptSceneTest
{
protected:
    MonoScript* MakeScript(const char* className, const char* nameSpace, const char* assembly = "Assembly-CSharp.dll")
    {
        auto* script = Create<MonoScript>(ClassIDs::MonoScript);
        script->Init("", className, nameSpace, assembly, false);
        return script;
    }
};

TEST_F(MonoScriptTest, TextAssetKeepsEveryByteOfItsText)
{
    auto* asset = Create<TextAsset>(ClassIDs::TextAsset);
    // "abc" takes 4 + 3 bytes and one alignment byte before the path.
    const std::vector<uint8_t> stored = StoredBytes().String("Notes").String("abc").String("Assets/notes.txt").bytes;
    EXPECT_EQ(ReadStoredForm(*asset, stored), stored.size());
    EXPECT_STREQ(asset->GetName(), "Notes");
    EXPECT_EQ(asset->GetScriptText(), "abc");
    EXPECT_EQ(asset->GetPathName(), "Assets/notes.txt");
    EXPECT_EQ(asset->GetScriptClassName(), "");

    const std::string binary("\x00\x01\x00\xff\x00", 5);
    asset->SetScriptTextDefault(binary);
    const std::vector<uint8_t> written = WriteStoredForm(*asset);
    EXPECT_EQ(written, StoredBytes().String("Notes").String(binary).String("Assets/notes.txt").bytes);
    auto* copy = Create<TextAsset>(ClassIDs::TextAsset);
    ReadStoredForm(*copy, written);
    EXPECT_EQ(copy->GetScriptText(), binary);
    EXPECT_EQ(DumpStoredTypeTree(*asset), "Base TextAsset -1 0x8000\n"
                                          "  m_Name string -1 0x8000\n"
                                          "    Array Array -1 0x4001 array\n"
                                          "      size int 4 0x1\n"
                                          "      data char 1 0x1\n"
                                          "  m_Script string -1 0xc000\n"
                                          "    Array Array -1 0x4001 array\n"
                                          "      size int 4 0x1\n"
                                          "      data char 1 0x1\n"
                                          "  m_PathName string -1 0xc000\n"
                                          "    Array Array -1 0x4001 array\n"
                                          "      size int 4 0x1\n"
                                          "      data char 1 0x1\n");
}

TEST_F(MonoScriptTest, StoredFormIsVersionFourEndingInAnUnalignedBool)
{
    // Written by hand from the layout: name, order, hash, class, namespace, assembly, then one byte.
    const std::vector<uint8_t> stored = StoredBytes()
                                            .String("Runner")
                                            .Int(-50)
                                            .Int(0x1234abcd)
                                            .String("Runner")
                                            .String("Game")
                                            .String("Assembly-CSharp.dll")
                                            .Byte(1)
                                            .bytes;
    auto* script = Create<MonoScript>(ClassIDs::MonoScript);
    script->SetScriptTextDefault("kept out of the stored form");
    EXPECT_EQ(ReadStoredForm(*script, stored), stored.size()); // nothing read after the bool
    EXPECT_EQ(script->GetExecutionOrder(), -50);
    EXPECT_EQ(script->GetPropertiesHash(), 0x1234abcdu);
    EXPECT_EQ(script->GetClassName(), "Runner");
    EXPECT_EQ(script->GetNameSpace(), "Game");
    EXPECT_EQ(script->GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_TRUE(script->IsEditorScript());
    EXPECT_EQ(WriteStoredForm(*script), stored);

    const std::string tree = DumpStoredTypeTree(*script);
    EXPECT_EQ(tree.substr(0, tree.find('\n')), "Base MonoScript -1 0x8000 v4");
    EXPECT_NE(tree.find("\n  m_ExecutionOrder int 4 0x10\n"), std::string::npos);
    EXPECT_NE(tree.find("\n  m_PropertiesHash unsigned int 4 0x10\n"), std::string::npos);
    EXPECT_NE(tree.find("\n  m_AssemblyName string -1 0x8010\n"), std::string::npos);
    EXPECT_NE(tree.find("\n  m_IsEditorScript bool 1 0x1\n"), std::string::npos);
    EXPECT_EQ(tree.find("m_Script "), std::string::npos);
}

TEST_F(MonoScriptTest, LoadingFindsTheClassByAssemblyNamespaceAndName)
{
    MonoScript* runner = MakeScript("Runner", "Game");
    MonoScript* missing = MakeScript("Runner", "Elsewhere");
    MonoScript* foo = MakeScript("Foo", "");
    LogCapture capture;
    runner->OnAfterLoad(0);
    missing->OnAfterLoad(0);
    foo->OnAfterLoadThreaded();
    EXPECT_EQ(runner->GetClass(), ravlex::ClassOf<wrapper_test::Runner>());
    EXPECT_EQ(runner->GetCacheKind(), kScriptCacheBehaviour);
    EXPECT_EQ(foo->GetClass(), ravlex::ClassOf<wrapper_test::Foo>());
    EXPECT_EQ(missing->GetClass(), nullptr);
    EXPECT_EQ(missing->GetCacheKind(), kScriptCacheClassNotFound);
    EXPECT_EQ(runner->GetFullClassName(), "Game.Runner");
    EXPECT_EQ(foo->GetFullClassName(), "Foo");

    // Mode bit 0x2: the loading thread already looked up; the main thread does not again.
    MonoScript* preloaded = MakeScript("Runner", "Game");
    preloaded->OnAfterLoad(2);
    EXPECT_EQ(preloaded->GetMethodCache(), nullptr);
    EXPECT_EQ(preloaded->GetCacheKind(), kScriptCacheNotBuilt);
}

TEST_F(MonoScriptTest, ScriptsOfOneClassShareTheCacheAndARenameMovesToTheNewRecord)
{
    MonoScript* first = MakeScript("Runner", "Game");
    MonoScript* second = MakeScript("Runner", "Game");
    LogCapture capture;
    first->LookupClass();
    second->LookupClass();
    MonoScriptCache* shared = first->GetMethodCache();
    EXPECT_EQ(second->GetMethodCache(), shared);
    EXPECT_EQ(shared->referenceCount.load(), 3);

    second->Init("", "Foo", "", "Assembly-CSharp.dll", false);
    second->LookupClass();
    EXPECT_EQ(second->GetClass(), ravlex::ClassOf<wrapper_test::Foo>());
    EXPECT_EQ(shared->referenceCount.load(), 2);

    const uint32_t hash = shared->keyHash;
    DeleteObjectNow(first);
    EXPECT_EQ(manager->FindSharedScriptCache(hash), nullptr);
}

TEST_F(MonoScriptTest, ScriptSetSearchesDropScriptsThatAreGone)
{
    MonoScript* runner = MakeScript("Runner", "Game");
    MonoScript* foo = MakeScript("Foo", "");
    MonoScript* gone = MakeScript("Gone", "");
    MonoScriptSet& scripts = manager->GetScripts();
    EXPECT_EQ(scripts.size(), 3u);
    const InstanceID goneID = gone->GetInstanceID();
    DeleteObjectNow(gone);

    LogCapture capture;
    runner->LookupClass();
    EXPECT_EQ(FindMonoScriptByClassName(scripts, "Foo"), foo);
    EXPECT_EQ(FindMonoScriptByClassName(scripts, "Gone"), nullptr);
    EXPECT_EQ(scripts.count(PPtr<MonoScript>(goneID)), 0u);
    EXPECT_EQ(FindMonoScriptByClass(scripts, ravlex::ClassOf<wrapper_test::Runner>()), runner);
    EXPECT_EQ(FindMonoScriptByClass(scripts, nullptr), nullptr);
    // A plain text asset answers no class name, so it never matches a search by name.
    auto* text = Create<TextAsset>(ClassIDs::TextAsset);
    EXPECT_EQ(MonoScript::AsMonoScript(text), nullptr);
    EXPECT_EQ(MonoScript::AsMonoScript(runner), runner);
}

TEST_F(MonoScriptTest, ClassWithoutAssetGetsARunTimeScript)
{
    LogCapture capture;
    MonoScript* script = CreateMonoScriptForClass(ravlex::ClassOf<wrapper_test::Runner>());
    ASSERT_NE(script, nullptr);
    EXPECT_LT(script->GetInstanceID(), 0);
    EXPECT_EQ(script->GetScriptText(), "");
    EXPECT_EQ(script->GetExecutionOrder(), 0);
    EXPECT_EQ(script->GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_EQ(script->GetNameSpace(), "Game");
    EXPECT_EQ(script->GetClass(), ravlex::ClassOf<wrapper_test::Runner>());
    EXPECT_EQ(FindMonoScriptByClass(manager->GetScripts(), ravlex::ClassOf<wrapper_test::Runner>()), script);
}

} // namespace

// What loading does on the loading thread (each loaded script asset looks its class up) meets what the main
// thread does at the same time (script components of the same class bound and destroyed), with no other lock
// between the two: the shared method-cache registry alone must keep them apart, and end with one record.
TEST_F(MonoScriptTest, LoadingThreadLookupsAndMainThreadComponentsShareOneRecord)
{
    ScriptingClassPtr camera = ravlex::ClassOf<wrapper_test::ScriptCamera>();
    // Assets still being loaded: the main thread does not see them yet (they are in no script set).
    std::vector<MonoScript*> loaded;
    for (int i = 0; i < 4; ++i)
    {
        loaded.push_back(MakeScript("Camera", "Game"));
        manager->GetScripts().erase(PPtr<MonoScript>(loaded.back()->GetInstanceID()));
    }

    std::atomic<bool> loading{true};
    std::thread loader([&] {
        ravlex::Thread* attached = ravlex::ThreadAttach(ravlex::GetDomain());
        for (int round = 0; round < 300; ++round)
            for (MonoScript* script : loaded)
                script->OnAfterLoadThreaded();
        ravlex::ThreadDetach(attached);
        loading.store(false);
    });
    int32_t cycles = 0;
    while (loading.load() || cycles < 300)
    {
        MonoBehaviour* component = AddScript(nullptr, camera);
        EXPECT_EQ(component->GetScriptClass(), camera);
        DestroyObjectWithChecks(component, false);
        ++cycles;
    }
    loader.join();

    MonoScriptCache* shared = manager->FindSharedScriptCache(GetScriptClassKeyHash(camera));
    ASSERT_NE(shared, nullptr);
    for (MonoScript* script : loaded)
        EXPECT_EQ(script->GetMethodCache(), shared);
    EXPECT_EQ(shared->referenceCount.load(), static_cast<int32_t>(loaded.size()) + 1);
}
