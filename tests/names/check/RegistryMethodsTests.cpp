// RegistryMethodsTests: every Method row of the compiled registry whose class the game's script libraries register
// names a method a caller passing no argument or one reaches on that class; every other row's class is on the
// content's pending list, until its class is built.
#include "tests/names/check/ContentSources.h"
#include "tests/names/check/RuntimeClasses.h"

#include "game/names/NameRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(RegistryMethods, RegisteredClassesHoldTheirMethodsAndTheRestArePending)
{
    const content_check::RuntimeClasses classes;
    ASSERT_TRUE(classes.Started());
    content_check::PendingList pending;
    std::vector<std::string> errors;
    ASSERT_TRUE(content_check::LoadPendingList(TAVIX_SOURCE_DIR "/content/pending.json", pending, errors))
        << (errors.empty() ? std::string() : errors.front());
    size_t methodRows = 0;
    for (const game::names::NameTable& table : game::names::kNameTables)
        for (const game::names::NameEntry& entry : table.entries)
        {
            if (entry.kind != game::names::NameKind::Method)
                continue;
            ++methodRows;
            SCOPED_TRACE(std::string(table.header) + ": " + entry.constant);
            if (!classes.HasClass(entry.placeText))
            {
                EXPECT_EQ(pending.classes.count(entry.placeText), 1u) << entry.placeText << " is neither registered "
                                                                      "nor pending";
                continue;
            }
            EXPECT_EQ(pending.classes.count(entry.placeText), 0u) << entry.placeText << " is registered: take it off "
                                                                  "the pending list";
            const std::vector<std::string> methods = classes.CallableMethods(entry.placeText);
            EXPECT_NE(std::find(methods.begin(), methods.end(), entry.text), methods.end())
                << entry.placeText << " has no method " << entry.text << " a caller of none or one argument reaches";
        }
    // The registry calls methods by name: a table without Method rows would pass this test vacuously.
    EXPECT_GT(methodRows, 0u);
}

} // namespace
