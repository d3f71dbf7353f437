// A manager whose Awake raises while the services make it: the engine logs the exception, the services hand the
// same manager out again, and using it raises the script's null reference instead of crashing the player.
#include "tests/services/OnlineFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/ItemCatalog.h"
#include "game/services/tests/JsonTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ManagerAwakeFailureTest : public OnlineTest
{
};

// The fixture lists no items document, so the catalogue's Awake raises reading it.
TEST_F(ManagerAwakeFailureTest, ACatalogueWhoseLoadFailedRaisesOnUseWithoutACrash)
{
    LogCapture log;
    game::ItemCatalog* catalog = game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
    ASSERT_TRUE(TavixEngine::Alive(catalog));
    EXPECT_TRUE(log.Contains("ItemCatalog.Awake"));
    EXPECT_EQ(game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>(), catalog);

    const std::string nullReference = "System.NullReferenceException";
    ravlex::String* item = T(game::names::kItemUpgradeA);
    EXPECT_EQ(json_test::RaisedBy([&] { catalog->TryBuy(item); }).rfind(nullReference, 0), 0u);
    EXPECT_EQ(json_test::RaisedBy([&] { catalog->GetStatValue(item); }).rfind(nullReference, 0), 0u);
    EXPECT_EQ(json_test::RaisedBy([&] { catalog->ItemsWithEffect(T("unlock")); }).rfind(nullReference, 0), 0u);

    // A button's message to the catalogue: the engine logs the raised exception and the frames go on.
    log.Clear();
    auto* holder = static_cast<TavixEngine::GameObject*>(catalog->GetGameObject());
    holder->SendMessage(T("TryBuy"), item, static_cast<int32_t>(TavixEngine::SendMessageOptions::RequireReceiver));
    EXPECT_TRUE(log.Contains("NullReferenceException"));
    RunFrame();
    EXPECT_TRUE(TavixEngine::Alive(catalog));
}

} // namespace
