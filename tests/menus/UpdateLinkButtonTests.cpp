// The update overlay's link on a code-built object: a tap stores the visit in the preferences before the store's
// address, from its setting or the registry's default, reaches the opener.
#include "tests/services/OnlineFixture.h"

#include "game/menus/UpdateLinkButton.h"
#include "game/names/ServiceNames.h"
#include "game/services/PrefsStore.h"
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/script/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace names = game::names;

// Each opened address with the stored visit flag as the opener found it.
std::vector<std::string> g_opened;

class UpdateLinkButtonTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        g_opened.clear();
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        hooks.openURL = [](const std::string& url) {
            auto* prefs = game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
            g_opened.push_back(url + (prefs->GetBool(ravlex::StringNew(names::kPrefRated)) ? " rated" : " unrated"));
            return true;
        };
        SetApplicationScriptHooks(hooks);
    }
    void TearDown() override
    {
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        hooks.openURL = nullptr;
        SetApplicationScriptHooks(hooks);
        OnlineTest::TearDown();
    }
};

TEST_F(UpdateLinkButtonTest, ATapStoresTheVisitBeforeTheStorePageOpens)
{
    auto* prefs = game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
    prefs->SetValue(T(names::kPrefRated), ravlex::BoxValue(false));
    auto* link = AddScriptOf<game::UpdateLinkButton>(ScriptObject("UpdateLink"));
    link->OnTap();
    ASSERT_EQ(g_opened, (std::vector<std::string>{std::string(names::kStoreUrlDefault) + " rated"}));
    EXPECT_TRUE(prefs->GetBool(T(names::kPrefRated)));
    // The updater the tap relies on exists under the services' root.
    EXPECT_NE(TavixEngine::GameObject::Find(T((std::string(names::kManagerPathPrefix) + "ContentUpdater").c_str())),
              nullptr);

    // The address is a setting: another one is opened as set.
    TavixEngine::PlayerPrefs::SetStringOrThrow(T(names::kStoreUrl), T("http://127.0.0.1:9/store/page"));
    prefs->SetValue(T(names::kPrefRated), ravlex::BoxValue(false));
    link->OnTap();
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[1], "http://127.0.0.1:9/store/page rated");
    TavixEngine::PlayerPrefs::DeleteKey(T(names::kStoreUrl));
}

} // namespace
