// SdkFacadeFixture: the facade against recording natives. Every entry point the bridge can call is registered with
// a native that writes one line per call (its name and arguments) and answers what the test set for it; the engine
// calls the facade makes (the log, the platform code, the screen size, textures and their existence test) are
// stand-ins the test drives.
#pragma once

#include "game/names/SdkNames.h"
#include "game/sdk/PelladromeScriptApi.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/PluginCall.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace sdk_facade_tests {

// Records what the facade sends to its natives and to the engine, and feeds back the answers a
// test chooses. One FacadeWorld holds all of that state. The registered functions reach it through
// World(), so they need no captured data and can be registered once per process. Recorder turns a
// native's typed arguments into a line of text, then asks Answer for the result. SetUp empties the
// state before each test, and Start() brings up the API and forgets what the start itself
// recorded.
struct FacadeWorld {
    std::vector<std::string> calls;              // "name(arguments)" per native call, in order
    std::map<std::string, std::string> answers;  // by exported name; "<null>" answers a null text
    std::vector<std::string> logged;             // "I text" or "W text"
    int32_t platform = 8;
    int32_t screenWidth = 2048;
    int32_t screenHeight = 1536;
    std::set<ravlex::Object*> liveTextures;
    std::vector<std::string> textures;           // "create WxH" and "load N bytes"
};

// A static inside an inline function is one object for the whole program, so the natives and the
// tests see the same state in whichever source file they are compiled.
inline FacadeWorld& World()
{
    static FacadeWorld world;
    return world;
}

inline std::string ArgumentText(const char* text)
{
    // Null is written without quotes, so it cannot be mistaken for a real text "<null>", which
    // would be quoted. Inner quotes are left unescaped.
    return text != nullptr ? "\"" + std::string(text) + "\"" : "<null>";
}
inline std::string ArgumentText(int32_t value)
{
    return std::to_string(value);
}
inline std::string ArgumentText(int64_t value)
{
    return std::to_string(value);
}
inline std::string ArgumentText(float value)
{
    std::ostringstream out;
    // Uses the stream's default format, so 1.5 is written as 1.5 and 2.0 as 2.
    out << value;
    return out.str();
}
// Expanded once per settings field to write "name=value;". The field's type picks the
// SettingsFieldText overload, so the kind argument goes unused.
#define SDK_FACADE_RECORD_TEXT(kind, name) out << #name << "=" << SettingsFieldText(record->name) << ";";
inline std::string SettingsFieldText(const char* text)
{
    return ArgumentText(text);
}
inline std::string SettingsFieldText(int32_t value)
{
    return std::to_string(value);
}
// Writes the settings record's fields into the call line, in the order of the field list, so that
// a test can compare them as text.
inline std::string ArgumentText(const PelkTavixSettings* record)
{
    if (record == nullptr)
        return "<null>";
    std::ostringstream out;
    SDK_TAVIX_SETTINGS_FIELDS(SDK_FACADE_RECORD_TEXT)
    return out.str();
}
#undef SDK_FACADE_RECORD_TEXT

// Looks up the test's answer by exported name and converts it to the native's return type. With no
// answer set, a text result is null and a number is zero.
template <class R>
R Answer(const std::string& name)
{
    const auto found = World().answers.find(name);
    if constexpr (std::is_same_v<R, char*>) {
        if (found == World().answers.end() || found->second == "<null>")
            return nullptr;
        // The caller receives its own malloc-allocated copy, which stays valid when the test
        // changes or clears the answers.
        return strdup(found->second.c_str());
    } else {
        if (found == World().answers.end())
            return R{};
        // Numbers are stored as text too: "7" becomes 7. A text that does not start with a number
        // makes std::stod throw.
        return static_cast<R>(std::stod(found->second));
    }
}

// Declared without a body, so that registering something other than a function signature fails to
// compile.
template <class Tag, class Fn>
struct Recorder;
// Unpacks the signature into a result and arguments, giving a plain static function with exactly
// the native's shape. The tag supplies the name, which a plain function pointer could not carry.
template <class Tag, class R, class... A>
struct Recorder<Tag, R(A...)> {
    static R Call(A... arguments)
    {
        std::string line = std::string(Tag::Name()) + "(";
        // The fold below runs left to right and puts a comma before all arguments but the first: a
        // text a and the number 2 give ("a",2), and no arguments give ().
        bool first = true;
        ((line += (first ? "" : ","), line += ArgumentText(arguments), first = false), ...);
        // The call is recorded before its answer is looked up, so it stays on record even if
        // converting the answer throws.
        World().calls.push_back(line + ")");
        if constexpr (!std::is_void_v<R>)
            return Answer<R>(Tag::Name());
    }
};

// Makes a separate type per entry point. Without it, two natives with the same signature would
// share one Recorder and one name.
#define SDK_FACADE_TAG(id, name, type)                    \
    struct id##Tag {                                      \
        static const char* Name() { return name; }        \
    };
SDK_PLUGIN_CALLS(SDK_FACADE_TAG)
SDK_FACADE_PLUGIN_CALLS(SDK_FACADE_TAG)
#undef SDK_FACADE_TAG

#define SDK_FACADE_REGISTER(id, name, type) \
    ravlex::RegisterPluginFunction<type>(name, &Recorder<id##Tag, ravlex::PluginNativeType<type>::Type>::Call);

inline void CaptureLog(int32_t level, ravlex::String* message, ravlex::Object*)
{
    // Level 0 is written as information; the other levels all count as warnings here.
    World().logged.push_back(std::string(level == 0 ? "I " : "W ") + ravlex::StringToUtf8(message));
}
inline int32_t Platform()
{
    return World().platform;
}
inline int32_t ScreenWidth()
{
    return World().screenWidth;
}
inline int32_t ScreenHeight()
{
    return World().screenHeight;
}
inline void CreateTexture(ravlex::Object* texture, int32_t width, int32_t height, int32_t, bool, bool, intptr_t)
{
    // Creating a texture is what makes it alive for CompareEngineObjects. A test destroys it by
    // erasing it from this set.
    World().liveTextures.insert(texture);
    World().textures.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
}
inline bool LoadTextureImage(ravlex::Object*, ravlex::Array* bytes)
{
    // The image is not decoded: only its length is noted, and loading succeeds whatever the bytes
    // are.
    World().textures.push_back("load " + std::to_string(bytes->Length()) + " bytes");
    return true;
}
// A is the same object as b, both alive or none (the engine's comparison); a dead texture equals none.
inline bool CompareEngineObjects(ravlex::Object* a, ravlex::Object* b)
{
    const auto dead = [](ravlex::Object* object) { return object == nullptr || !World().liveTextures.count(object); };
    // A destroyed texture compared with null gives true, while a live one compared with null gives
    // false.
    if (dead(a) || dead(b))
        return dead(a) && dead(b);
    return a == b;
}

class SdkFacadeTest : public ::testing::Test {
protected:
    // Registers the natives once, then returns the recorded world and the facade's static state to
    // their starting values before each test.
    void SetUp() override
    {
        // A static initializer runs once per process, so later tests reuse the registrations. This
        // works because the functions look up World() at call time.
        static const bool registered = [] {
            SDK_PLUGIN_CALLS(SDK_FACADE_REGISTER)
            SDK_FACADE_PLUGIN_CALLS(SDK_FACADE_REGISTER)
            ravlex::RegisterInternalCall<void(int32_t, ravlex::String*, ravlex::Object*)>(
                "TavixEngine.Debug::Internal_Log(System.Int32,System.String,TavixEngine.Object)", &CaptureLog);
            ravlex::RegisterInternalCall<int32_t()>("TavixEngine.Application::get_platform()", &Platform);
            ravlex::RegisterInternalCall<int32_t()>("TavixEngine.Screen::get_width()", &ScreenWidth);
            ravlex::RegisterInternalCall<int32_t()>("TavixEngine.Screen::get_height()", &ScreenHeight);
            ravlex::RegisterInternalCall<void(ravlex::Object*, int32_t, int32_t, int32_t, bool, bool, intptr_t)>(
                "TavixEngine.Texture2D::Internal_Create(TavixEngine.Texture2D,System.Int32,System.Int32,"
                "TavixEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
                &CreateTexture);
            ravlex::RegisterInternalCall<bool(ravlex::Object*, ravlex::Array*)>(
                "TavixEngine.Texture2D::LoadImage(System.Byte[])", &LoadTextureImage);
            ravlex::RegisterInternalCall<bool(ravlex::Object*, ravlex::Object*)>(
                "TavixEngine.Object::CompareBaseObjectsInternal(TavixEngine.Object,TavixEngine.Object)",
                &CompareEngineObjects);
            return true;
        }();
        (void)registered;
        // Assigning replaces the contents and not the object, so answers, live textures and screen
        // size from an earlier test are gone while references to the world stay valid.
        World() = FacadeWorld{};
        game::PelladromeScriptApi::ResetForTesting();
        game::PelladromeScriptSettings::ResetForTesting();
        game::PelladromeNativeBridge::Load();
        // This flag is static and outlives a test, so it is put back in case an earlier one
        // switched it off.
        game::PelladromeNativeBridge::warnWhenUnavailable = true;
    }
    void TearDown() override { game::PelladromeScriptApi::ResetForTesting(); }

    static ravlex::String* Text(const char* utf8) { return ravlex::StringNew(utf8); }
    // Null becomes a readable text, so a failed comparison prints something instead of reading
    // through a null pointer.
    static std::string Utf8(ravlex::String* text) { return text != nullptr ? ravlex::StringToUtf8(text) : "<null>"; }

    // Warnings written, without their common prefix.
    static std::vector<std::string> Warnings()
    {
        std::vector<std::string> warnings;
        // Only warnings carrying the facade's own prefix are returned; other warning lines stay in
        // the log and are passed over.
        const std::string head = std::string("W ") + game::names::LogWarningPrefix;
        for (const std::string& line : World().logged) {
            if (line.rfind(head, 0) == 0)
                warnings.push_back(line.substr(head.size()));
        }
        return warnings;
    }

    // The API object on the iPhone player (platform 8) or another platform, the bridge's calls so far forgotten.
    static game::PelladromeScriptApi* Start(int32_t platform = 8)
    {
        // The platform is set before Initialize so that the API starts up under the number the
        // test asked for.
        World().platform = platform;
        game::PelladromeScriptApi* api = game::PelladromeScriptApi::Initialize(4242, Text("MiXeDKey"));
        // Initialization makes native calls of its own, such as _Initialize, which would otherwise
        // head the list in the tests.
        World().calls.clear();
        World().logged.clear();
        return api;
    }
};

} // namespace sdk_facade_tests
