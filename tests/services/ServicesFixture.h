// ServicesFixture: the services' script classes on the engine's game objects, with the toolkit camera fixture's
// cameras, and the services' instance slot and press receiver emptied around each test.
#pragma once

// Before the engine's log header, whose ErrorString macro would rename the audio kit's function of that name.
#include "kits/audio/Result.h"

#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/sprites/PressNotice.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "object/DelayedCallManager.h"
#include "scripting/PlayerPrefsBindings.h"
#include "object/TagManager.h"
#include "platform_ios/NotificationsScriptBindings.h"
#include "player/ScreenBindings.h"
#include "player/ScreenManager.h"
#include "player/ScreenManagerIPhone.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace services_test {
// The instance IDs of the objects marked to survive scene loads.
inline std::vector<int32_t> g_kept;
inline void RecordKept(Object* object)
{
    g_kept.push_back(object->GetInstanceID());
}
// The text preferences the hint markers keep and the integer ones (the SDK's launch mark), in memory.
inline std::map<std::string, std::string> g_prefs;
inline std::map<std::string, int32_t> g_intPrefs;
inline ScriptPreferenceStore TextPreferences()
{
    ScriptPreferenceStore store;
    store.setString = [](const std::string& key, const std::string& value) {
        g_prefs[key] = value;
        return true;
    };
    store.getString = [](const std::string& key, const std::string& fallback) {
        const auto found = g_prefs.find(key);
        return found != g_prefs.end() ? found->second : fallback;
    };
    store.setInt = [](const std::string& key, int32_t value) {
        g_intPrefs[key] = value;
        return true;
    };
    store.getInt = [](const std::string& key, int32_t fallback) {
        const auto found = g_intPrefs.find(key);
        return found != g_intPrefs.end() ? found->second : fallback;
    };
    store.hasKey = [](const std::string& key) { return g_prefs.count(key) == 1 || g_intPrefs.count(key) == 1; };
    store.deleteKey = [](const std::string& key) {
        g_prefs.erase(key);
        g_intPrefs.erase(key);
    };
    return store;
}
// The device generation the display profile reads, set per test.
inline int32_t g_generation = 0;
inline int32_t Generation() { return g_generation; }
} // namespace services_test

class ServicesTest : public ToolkitCameraTest
{
protected:
    // The built-in tag of the main camera.
    static constexpr uint16_t kMainCameraTag = 5;
    // The hint objects' tag, a user tag.
    static constexpr uint32_t kHintTagNumber = kFirstUserTag + 1;

    // The device's screen of that pixel size, which Screen's width and height read.
    void DeviceScreen(int32_t width, int32_t height)
    {
        if (!madeScreen)
        {
            ResetScreenManagerIPhoneState();
            CreateScreenManager();
            madeScreen = true;
        }
        UpdateSystemSurfaceSize(width, height, kPortrait);
    }
    bool madeScreen = false;

    void SetUp() override
    {
        ToolkitCameraTest::SetUp();
        game::GameServices::s_instance = nullptr;
        game::SetPressNoticeReceiver(nullptr);
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        hooks.keepObjectOnLevelLoad = &services_test::RecordKept;
        SetApplicationScriptHooks(hooks);
        services_test::g_kept.clear();
        RegisterNotificationsScriptBindings();
        RegisterScreenBindings();
        iPhoneDeviceServiceCalls device;
        device.getDeviceGeneration = &services_test::Generation;
        SetIPhoneDeviceServiceCalls(device);
        services_test::g_generation = 0;
        RegisterTag(kHintTagNumber, game::names::kHintTag);
        services_test::g_prefs.clear();
        services_test::g_intPrefs.clear();
        SetScriptPreferenceStore(services_test::TextPreferences());
    }
    void TearDown() override
    {
        game::SetPressNoticeReceiver(nullptr);
        game::GameServices::s_instance = nullptr;
        SetIPhoneDeviceServiceCalls({});
        SetScriptPreferenceStore({});
        if (madeScreen)
        {
            ReleaseScreenManager();
            ResetScreenManagerIPhoneState();
        }
        ToolkitCameraTest::TearDown();
    }

    static bool Kept(TavixEngine::Object* object)
    {
        return std::count(services_test::g_kept.begin(), services_test::g_kept.end(), object->GetInstanceID()) == 1;
    }
    static TavixEngine::GameObject* Find(const std::string& path)
    {
        return TavixEngine::GameObject::Find(ravlex::StringNew(path.c_str()));
    }
    static std::string NameOf(TavixEngine::Object* object)
    {
        return TavixEngine::Alive(object) ? ravlex::StringToUtf8(object->get_name()) : "<none>";
    }
    static TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
    {
        return static_cast<TavixEngine::Transform*>(object->get_transform());
    }
    TavixEngine::GameObject* ScriptObject(const char* name, TavixEngine::GameObject* parent = nullptr,
                                          bool active = true)
    {
        ::Transform* nativeParent =
            parent != nullptr
                ? static_cast<::Transform*>(
                      static_cast<::GameObject*>(parent->m_CachedPtr)->FindComponentDerivedFrom(ClassIDs::Transform))
                : nullptr;
        return Wrap<TavixEngine::GameObject>(MakeGameObject(name, nativeParent, active));
    }
    template <class T>
    T* AddScriptOf(TavixEngine::GameObject* object)
    {
        return static_cast<T*>(
            AddScript(static_cast<::GameObject*>(object->m_CachedPtr), ravlex::ClassOf<T>())->GetInstance());
    }
    static void RunDelayedDestroys()
    {
        DelayedCallManager* manager = DelayedCallManager::Instance();
        ASSERT_NE(manager, nullptr);
        manager->RunDueCalls(kRunDynamicFrameRate);
    }
};
