// Tests of TavixEngine.PlayerPrefs's calls over the store the player plugs in: texts cross as UTF-8 (a null one
// as the empty text), strings come back new, a refused value raises from the throwing setters, and a missing
// store is reported while getters keep answering their defaults.
#include "scripting/PlayerPrefsBindings.h"

#include "scripting/ScriptingRuntime.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/PreferencesException.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "core/RequiredHook.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using TavixEngine::PlayerPrefs;

// Installs a recording store, or none, and drives PlayerPrefs the way scripts call it. The int and
// string setters write what they were offered into gOffered and answer by gRefuse; getString reads
// the same map, so a stored text can be read back. Both globals outlive a test, so a test that
// uses the store sets them before its first call. TearDown takes the store away again.
class PlayerPrefsBindingsTest : public ScriptManagerTest
{
protected:
    void TearDown() override
    {
        // An empty store and reporting switched off are put back before the base teardown, so
        // neither setting leaks into the next test.
        SetScriptPreferenceStore({});
        SetRequiredHookReporting(false);
        ScriptManagerTest::TearDown();
    }
};

// A store that refuses every value and remembers the keys and texts it was given.
std::map<std::string, std::string> gOffered;
// The setters read this on each call, so a test can flip it without installing a new store.
bool gRefuse = false;

ScriptPreferenceStore RecordingStore()
{
    // The hooks getInt, getFloat, hasKey, deleteKey and save stay unset here, so a test on this
    // store cannot rely on them.
    ScriptPreferenceStore store;
    // The value is recorded before the answer is given, so a refused one shows in gOffered too.
    store.setInt = [](const std::string& key, int32_t value) {
        gOffered[key] = std::to_string(value);
        return !gRefuse;
    };
    // Records nothing, and refuses an empty key whatever gRefuse says.
    store.setFloat = [](const std::string& key, float) { return !gRefuse && !key.empty(); };
    store.setString = [](const std::string& key, const std::string& value) {
        gOffered[key] = value;
        return !gRefuse;
    };
    store.getString = [](const std::string& key, const std::string& defaultValue) {
        const auto found = gOffered.find(key);
        return found != gOffered.end() ? found->second : defaultValue;
    };
    return store;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and have to build their
// strings inside the call.
std::string RaisedText(void (*call)())
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& thrown)
    {
        return thrown.Get()->GetClass()->FullName() + ": " + ScriptingStringToUTF8(thrown.Get()->m_message);
    }
    return "nothing raised";
}

TEST_F(PlayerPrefsBindingsTest, TextsCrossAsUtf8AndStringsComeBackNew)
{
    gOffered.clear();
    gRefuse = false;
    SetScriptPreferenceStore(RecordingStore());
    EXPECT_TRUE(PlayerPrefs::TrySetSetString(ravlex::StringNew("sc\xC3\xB6re \xE2\x82\xAC"), ravlex::StringNew("\xF0\x9F\x8E\xAE")));
    EXPECT_EQ(gOffered.at("sc\xC3\xB6re \xE2\x82\xAC"), "\xF0\x9F\x8E\xAE");
    EXPECT_TRUE(PlayerPrefs::TrySetSetString(nullptr, nullptr));  // a null text is the empty text
    EXPECT_EQ(gOffered.count(""), 1u);
    EXPECT_EQ(gOffered.at(""), "");

    // The key is stored, so the null default plays no part in the answer.
    ravlex::String* stored = PlayerPrefs::GetString(ravlex::StringNew("sc\xC3\xB6re \xE2\x82\xAC"), nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(stored), "\xF0\x9F\x8E\xAE");
    ravlex::String* fallback = ravlex::StringNew("fallback");
    ravlex::String* answered = PlayerPrefs::GetString(ravlex::StringNew("missing"), fallback);
    EXPECT_EQ(ScriptingStringToUTF8(answered), "fallback");
    // Compares addresses, not texts: the default comes back as a new string object with the same
    // characters.
    EXPECT_NE(answered, fallback);
    EXPECT_EQ(ScriptingStringToUTF8(PlayerPrefs::GetStringOrEmpty(ravlex::StringNew("missing"))), "");
}

TEST_F(PlayerPrefsBindingsTest, RefusedValuesRaiseFromTheThrowingSetters)
{
    gOffered.clear();
    gRefuse = true;
    SetScriptPreferenceStore(RecordingStore());
    const std::string refused = "TavixEngine.PreferencesException: Could not store preference value";
    EXPECT_EQ(RaisedText([] { PlayerPrefs::SetIntOrThrow(ravlex::StringNew("a"), 1); }), refused);
    EXPECT_EQ(RaisedText([] { PlayerPrefs::SetFloatOrThrow(ravlex::StringNew("a"), 1.0f); }), refused);
    EXPECT_EQ(RaisedText([] { PlayerPrefs::SetStringOrThrow(ravlex::StringNew("a"), ravlex::StringNew("b")); }),
              refused);
    gRefuse = false;
    EXPECT_EQ(RaisedText([] { PlayerPrefs::SetIntOrThrow(ravlex::StringNew("a"), 1); }), "nothing raised");
    // The refused string call above was the last to offer a value under this key, "b", so "1"
    // shows that the accepted call reached the store.
    EXPECT_EQ(gOffered.at("a"), "1");
}

TEST_F(PlayerPrefsBindingsTest, MissingStoreIsReportedAndGettersAnswerTheirDefaults)
{
    // Switched on before the first call, as the log lines counted below come from the calls
    // themselves.
    SetRequiredHookReporting(true);
    LogCapture log;
    ravlex::String* key = ravlex::StringNew("k");
    EXPECT_FALSE(PlayerPrefs::TrySetInt(key, 3));
    EXPECT_EQ(PlayerPrefs::GetInt(key, 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat(key, 2.5f), 2.5f);
    EXPECT_EQ(ScriptingStringToUTF8(PlayerPrefs::GetString(key, ravlex::StringNew("d"))), "d");
    EXPECT_FALSE(PlayerPrefs::HasKey(key));
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::Save();
    // Matches the whole message, wording included; the loop below then matches only the shared
    // beginning for the other hooks called here.
    EXPECT_EQ(log.Count("Required engine hook 'script preference store: setInt' is not set; the call it serves does "
                        "nothing."),
              1);
    for (const char* hook : {"getInt", "getFloat", "getString", "hasKey", "deleteKey", "save"})
        EXPECT_EQ(log.Count(std::string("Required engine hook 'script preference store: ") + hook + "' is not set"), 1)
            << hook;
}

} // namespace
