// Tests of the marketing package's resources document: typed reads with their defaults, the in-app messages of a
// trigger, and the documents it refuses whole.
#include "publisher_sdk/packages/MessagingResources.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using pelk::packages::MessagingResource;
using pelk::packages::MessagingResourceManager;

// Each entry serves a purpose: auto_account holds one attribute of each kind read, shop holds
// values of the wrong kind under the same names, and bare has no attributes at all. The two
// fight_end messages are split by a level_up one, so a lookup has to filter as well as keep order.
const char* const kDocument = R"({
  "resources": [
    {"id": "auto_account", "attributes": {"enabled": true, "title": "Keep me", "rate": 0.25, "count": 12}},
    {"id": "shop", "attributes": {"enabled": "yes", "rate": "fast", "count": 2.5}},
    {"id": "bare"}
  ],
  "in_app_messages": [
    {"trigger": "fight_end", "button_action": "open_shop"},
    {"trigger": "level_up", "button_action": "open_map"},
    {"trigger": "fight_end", "button_action": "rate_us"}
  ]
})";

TEST(MessagingResources, TypedReadsAnswerTheDocumentOrTheDefault)
{
    const auto manager = MessagingResourceManager::fromDocument(kDocument);
    // Dereferencing an empty optional is undefined, so a refused document must end the test here.
    ASSERT_TRUE(manager.has_value());
    const MessagingResource* account = manager->resource("auto_account");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->id(), "auto_account");
    EXPECT_TRUE(account->attributeAsBool("enabled", false));
    EXPECT_EQ(account->attributeAsString("title", "none"), "Keep me");
    EXPECT_DOUBLE_EQ(account->attributeAsFloat("rate", 9.0), 0.25);
    EXPECT_EQ(account->attributeAsInteger("count", -1), 12);
    // An integer reads as a float; missing attributes answer the default.
    EXPECT_DOUBLE_EQ(account->attributeAsFloat("count", 9.0), 12.0);
    EXPECT_EQ(account->attributeAsString("missing", "none"), "none");
    // Asking with both defaults shows that the answer comes from the argument and is not a fixed
    // false.
    EXPECT_FALSE(account->attributeAsBool("missing", false));
    EXPECT_TRUE(account->attributeAsBool("missing", true));

    // Attributes of the wrong kind answer the default.
    const MessagingResource* shop = manager->resource("shop");
    ASSERT_NE(shop, nullptr);
    // The text "yes" is not converted to a bool: the two reads give true and then false, following
    // the default each time.
    EXPECT_TRUE(shop->attributeAsBool("enabled", true));
    EXPECT_FALSE(shop->attributeAsBool("enabled", false));
    EXPECT_DOUBLE_EQ(shop->attributeAsFloat("rate", 3.5), 3.5);
    // 2.5 is not truncated to 2 or rounded to 3; a fractional number is the wrong kind for an
    // integer read.
    EXPECT_EQ(shop->attributeAsInteger("count", 4), 4);
    // A number is not turned into text either, so the answer is "d" and not "2.5".
    EXPECT_EQ(shop->attributeAsString("count", "d"), "d");

    // A resource needs only its id; without an attributes object it is still found, and its reads
    // answer the default.
    ASSERT_NE(manager->resource("bare"), nullptr);
    EXPECT_EQ(manager->resource("bare")->attributeAsInteger("count", 5), 5);
    // Ids match by exact case, and an unknown id gives a null pointer.
    EXPECT_EQ(manager->resource("Auto_account"), nullptr);
}

TEST(MessagingResources, MessagesOfATriggerKeepTheirOrder)
{
    const auto manager = MessagingResourceManager::fromDocument(kDocument);
    ASSERT_TRUE(manager.has_value());
    EXPECT_EQ(manager->buttonActionsFor("fight_end"), (std::vector<std::string>{"open_shop", "rate_us"}));
    EXPECT_EQ(manager->buttonActionsFor("level_up"), (std::vector<std::string>{"open_map"}));
    // A trigger without messages gives an empty list, not an error.
    EXPECT_TRUE(manager->buttonActionsFor("install").empty());
}

TEST(MessagingResources, BadDocumentsAreRefusedWhole)
{
    // The brackets balance, 65 opened and 65 closed, so the text is well-formed JSON.
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    // The first 120 characters end inside the attributes of the first resource, leaving its braces
    // open.
    const std::string cut = std::string(kDocument).substr(0, 120);
    const std::string huge = std::string(16 * 1024 * 1024, '{');
    const std::string cases[] = {
        "",
        "garbage",
        cut,
        "[]",
        R"({"resources": {"id": "a"}})",
        R"({"resources": [{"attributes": {}}]})",
        R"({"resources": [{"id": 5}]})",
        R"({"resources": [{"id": "a", "attributes": [1]}]})",
        R"({"in_app_messages": [{"trigger": "x"}]})",
        R"({"in_app_messages": [{"trigger": "x", "button_action": 3}]})",
        deep,
        huge,
    };
    for (const std::string& text : cases)
    {
        // The cut keeps the 16 MiB case out of a failure message.
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(MessagingResourceManager::fromDocument(text).has_value());
    }
    // Braces inside texts do not count as nesting.
    const std::string bracesInText = R"({"resources": [{"id": ")" + std::string(100, '[') + R"("}]})";
    // The id holds 100 brackets, more than the 65 nested ones refused above.
    EXPECT_TRUE(MessagingResourceManager::fromDocument(bracesInText).has_value());
    // Both lists are optional, so an empty object is a valid document.
    EXPECT_TRUE(MessagingResourceManager::fromDocument("{}").has_value());
}
}
