// The currency shortfall popup on code-built objects: its dialog's title by the currency, its confirm answer opening
// the shop scene in front of a popup that sits in front of the screen, and a shop already loaded told to open.
#include "tests/services/ConfirmDialogFixture.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/SceneLoader.h"
#include "game/services/ShortfallPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shop opener writes here the name of the object it was handed. The list is global because the
// opener below captures nothing, so it outlives a fixture and has to be emptied before each test.
std::vector<std::string> g_opened;

class ShortfallPopupTest : public ConfirmDialogScene
{
protected:
    void SetUp() override
    {
        ConfirmDialogScene::SetUp();
        g_opened.clear();
        // The recorder stands in for the real opening: a test sees which object was told to open,
        // and that object needs no shop behaviour of its own.
        game::ShortfallPopup::SetShopOpener([](TavixEngine::GameObject* shop) {
            g_opened.push_back(ravlex::StringToUtf8(shop->get_name()));
        });
    }
    void TearDown() override
    {
        // The opener is static state of the class, so a recorder left in place would still be
        // called by a later test.
        game::ShortfallPopup::SetShopOpener(nullptr);
        ConfirmDialogScene::TearDown();
    }

    // The popup's object: the confirm dialog and the popup behaviour, at depth z.
    game::ShortfallPopup* NewPopup(float z)
    {
        // Each call replaces the dialog field and works on the object of the newest dialog, so in
        // a loop the checks meet the popup of the current case. The x and y of 4 and 9 are not
        // zero so that a depth change which lost them would show.
        dialog = NewDialog("popup");
        TransformOf(object)->SetPosition({4, 9, z});
        return AddScriptOf<game::ShortfallPopup>(object);
    }
    static game::SceneLoader* Loader() { return game::GameServices::Instance()->GetSceneLoader(); }

    game::ConfirmDialog* dialog = nullptr;
};

TEST_F(ShortfallPopupTest, TheTitleNamesTheShortCurrency)
{
    struct TitleCase {
        const char* currency;
        const char* title;
    };
    // The third row is no known currency: the common title needs an exact match, and other text
    // falls to the premium title.
    const TitleCase cases[] = {
        {game::names::kPrefCommonCurrency, game::names::kShortfallTitleCommon},
        {game::names::kPrefPremiumCurrency, game::names::kShortfallTitlePremium},
        {"coins and more", game::names::kShortfallTitlePremium},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.currency);
        game::ShortfallPopup* popup = NewPopup(0);
        popup->Setup(ravlex::StringNew(c.currency));
        EXPECT_EQ(popup->root, object);
        EXPECT_EQ(TextOf(dialog->titleText), c.title);
        EXPECT_EQ(TextOf(dialog->messageText), game::names::kShortfallBody);
        EXPECT_TRUE(dialog->confirmButton->get_activeSelf());
        EXPECT_TRUE(dialog->cancelButton->get_activeSelf());
        EXPECT_FALSE(dialog->okButton->get_activeSelf());
    }
}

TEST_F(ShortfallPopupTest, TheConfirmOpensTheShopSceneInFrontOfThePopup)
{
    struct DepthCase {
        float z;
        float depth;
    };
    // Only a popup in front of the screen, at negative z, pushes the shop's depth forward: -20
    // gives -80. At 0 or behind, as at 15, the depth is 0.
    const DepthCase cases[] = {{-20, -80}, {0, 0}, {15, 0}};
    int32_t loads = Loader()->loadedScenes->Count();
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.z);
        game::ShortfallPopup* popup = NewPopup(c.z);
        popup->Setup(ravlex::StringNew(game::names::kPrefCommonCurrency));
        // 123 is none of the expected depths, so a 0 afterwards was written by the confirm and is
        // not left from before.
        Loader()->sceneDepth = 123;
        dialog->OnConfirm();
        // The loader's list grows through all the cases, so the expected count grows with it; a
        // confirm that loaded twice would fail here.
        ++loads;
        EXPECT_EQ(Loader()->loadedScenes->Count(), loads);
        EXPECT_EQ(ravlex::StringToUtf8(Loader()->loadedScenes->Peek()), game::names::kShopScene);
        EXPECT_EQ(Loader()->lastMode, static_cast<int32_t>(game::SceneLoadMode::Additive));
        EXPECT_FLOAT_EQ(Loader()->sceneDepth, c.depth);
        // No object with the shop's name exists in this test, so the confirm has to load the scene
        // and leave the opener alone.
        EXPECT_TRUE(g_opened.empty());
    }
    // The cancel closes the dialog and loads nothing.
    game::ShortfallPopup* popup = NewPopup(-20);
    popup->Setup(ravlex::StringNew(game::names::kPrefPremiumCurrency));
    dialog->OnCancel();
    EXPECT_EQ(Loader()->loadedScenes->Count(), loads);
    EXPECT_FALSE(object->get_activeSelf());
}

TEST_F(ShortfallPopupTest, AShopAlreadyLoadedIsToldToOpenInsteadOfLoadedAgain)
{
    // The bare object with the shop's name is all that marks the shop as loaded.
    ScriptObject(game::names::kShopObjectName);
    game::ShortfallPopup* popup = NewPopup(-20);
    popup->Setup(ravlex::StringNew(game::names::kPrefCommonCurrency));
    const int32_t loads = Loader()->loadedScenes->Count();
    dialog->OnConfirm();
    EXPECT_EQ(Loader()->loadedScenes->Count(), loads);
    EXPECT_EQ(g_opened, std::vector<std::string>{game::names::kShopObjectName});
}

TEST_F(ShortfallPopupTest, SetDepthMovesOnlyTheRootsZ)
{
    game::ShortfallPopup* popup = NewPopup(2);
    popup->Setup(ravlex::StringNew(game::names::kPrefCommonCurrency));
    // The popup starts at 2, so -35 shows that the depth is set as given and not added to the old
    // one.
    popup->SetDepth(-35);
    const TavixEngine::Vector3 p = TransformOf(object)->GetPosition();
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 9);
    EXPECT_EQ(p.z, -35);
}

} // namespace
