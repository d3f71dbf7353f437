// The rating prompt on code-built objects: the popup prefab's copy under the prompt asking with the two answers,
// the rate answer storing the rating, granting the reward through the catalogue, clearing the pending flag and
// opening the rating page from its setting, and the later answer changing nothing.
#include "tests/services/OnlineFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/PrefsStore.h"
#include "game/services/RatePrompt.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The hook's lambda captures nothing, so it records in this global. It is emptied before each test
// and again before each rating case.
std::vector<std::string> g_openedAddresses;

// Each test starts with 25 coins, the rating pending and the prompt's dialog already open, then
// calls the dialog's answer methods directly in place of a button press.
class RatePromptTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        g_openedAddresses.clear();
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        // Records the address instead of opening it, and returns true to report success.
        hooks.openURL = [](const std::string& url) {
            g_openedAddresses.push_back(url);
            return true;
        };
        SetApplicationScriptHooks(hooks);
        // The grant differs from the starting coins, so a reward counted twice or not at all shows.
        ListText(std::string(game::names::kConfigFolder) + "/" + game::names::kConfigItems,
                 std::string("{\"") + game::names::kRateRewardItem +
                     "\":{\"currency\":\"coins\",\"effects\":\"grant_coins\",\"grant_amount\":40,\"price\":0}}");
        store = game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
        // The store is filled before the prompt is created, so the prompt starts with the rating
        // already pending.
        store->SetValue(T(game::names::kPrefCommonCurrency), ravlex::BoxValue(int32_t{25}));
        store->SetValue(T(game::names::kPrefRatePending), ravlex::BoxValue(true));
        promptObject = ScriptObject("RateHolder");
        TransformOf(promptObject)->SetPosition({30, 40, -5});
        prompt = AddScriptOf<game::RatePrompt>(promptObject);
        // The frame runs the prompt's Start, which makes the dialog the tests use from their first
        // line.
        RunFrame();
    }
    void TearDown() override
    {
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        // Takes the recording hook away, so later tests in the process don't write to this file's
        // list.
        hooks.openURL = nullptr;
        SetApplicationScriptHooks(hooks);
        OnlineTest::TearDown();
    }

    // The store's whole data as text, so one comparison covers each stored value, including those
    // a test doesn't name.
    std::string Tree() { return ravlex::StringToUtf8(store->GetData()->ToString()); }

    game::PrefsStore* store = nullptr;
    TavixEngine::GameObject* promptObject = nullptr;
    game::RatePrompt* prompt = nullptr;
};

TEST_F(RatePromptTest, StartAsksThroughACopyOfThePopupUnderThePrompt)
{
    TavixEngine::GameObject* copy = prompt->dialogObject;
    ASSERT_TRUE(TavixEngine::Alive(copy));
    EXPECT_NE(copy, popupPrefab);
    EXPECT_EQ(TransformOf(copy)->GetParent(), TransformOf(promptObject));
    EXPECT_TRUE(copy->get_activeSelf());
    ASSERT_TRUE(TavixEngine::Alive(prompt->dialog));
    EXPECT_EQ(prompt->dialog->GetGameObject(), copy);
    // Set on the copy so that an answer removes it; the later tests rely on this when they expect
    // the copy to be gone after a frame.
    EXPECT_TRUE(prompt->dialog->destroyOnClose);
    EXPECT_EQ(TextOf(prompt->dialog->titleText), game::names::kRateTitle);
    EXPECT_EQ(TextOf(prompt->dialog->messageText), game::names::kRateText);
    EXPECT_TRUE(prompt->dialog->confirmButton->get_activeSelf());
    EXPECT_TRUE(prompt->dialog->cancelButton->get_activeSelf());
    // The question takes two answers, so the single OK button stays off.
    EXPECT_FALSE(prompt->dialog->okButton->get_activeSelf());
    // The prefab itself is left as it was.
    EXPECT_FALSE(popupPrefab->get_activeSelf());
}

TEST_F(RatePromptTest, RateStoresTheRatingGrantsTheRewardAndOpensTheRatingPage)
{
    struct RateCase {
        const char* name;
        const char* setting;  // the rating page's setting, null for none
        const char* opened;
    };
    // The order matters: the setting is not removed between cases, so the case without it has to
    // come first.
    const RateCase cases[] = {
        {"without the setting the default page", nullptr, game::names::kRateUrlDefault},
        {"the setting's page", "https://store.example.invalid/rate?id=7", "https://store.example.invalid/rate?id=7"},
    };
    int32_t coins = 25;
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting != nullptr)
            services_test::g_prefs[game::names::kRateUrl] = c.setting;
        // The previous answer set both flags the other way, so they are put back; otherwise the
        // second case would pass without the answer doing anything.
        store->SetValue(T(game::names::kPrefRated), ravlex::BoxValue(false));
        store->SetValue(T(game::names::kPrefRatePending), ravlex::BoxValue(true));
        g_openedAddresses.clear();
        prompt->dialog->OnConfirm();
        // The coins carry over between cases: 25 + 40 = 65 after the first, 65 + 40 = 105 after
        // the second.
        coins += 40;
        EXPECT_TRUE(store->GetBool(T(game::names::kPrefRated)));
        EXPECT_FALSE(store->GetBool(T(game::names::kPrefRatePending)));
        EXPECT_EQ(store->GetInt(T(game::names::kPrefCommonCurrency)), coins);
        // The statistic counts grants without the starting 25, so it is 40 and then 80. The reward
        // must not pass as spending either.
        EXPECT_EQ(store->GetInt(T(game::names::kStatGrantedCommon)), coins - 25);
        EXPECT_EQ(store->GetInt(T(game::names::kStatSpentCommon)), 0);
        EXPECT_EQ(g_openedAddresses, std::vector<std::string>{c.opened});
        // The answer destroys the dialog's copy at the frame's end.
        TavixEngine::GameObject* copy = prompt->dialogObject;
        // The pointer was taken before this frame, because the copy is still alive until the frame
        // ends.
        RunFrame();
        EXPECT_FALSE(TavixEngine::Alive(copy));
        // The answered dialog is gone, so Start is called again to make the one the next case
        // confirms.
        prompt->Start();
    }
}

TEST_F(RatePromptTest, LaterChangesNothing)
{
    // Taken after the prompt has started, so changes made by the start itself are not counted
    // against the answer.
    const std::string before = Tree();
    TavixEngine::GameObject* copy = prompt->dialogObject;
    prompt->dialog->OnCancel();
    RunFrame();
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(g_openedAddresses.empty());
    EXPECT_FALSE(TavixEngine::Alive(copy));
    // The answer removes the dialog's copy, not the prompt that owns it.
    EXPECT_TRUE(TavixEngine::Alive(prompt));
}

} // namespace
