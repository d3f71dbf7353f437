// RegistryMethodsTests: every Method row of the compiled registry whose class the game's script libraries register
// names a method a caller passing no argument or one reaches on that class, and every Method row's class is
// registered.
#include "tests/names/check/ContentSources.h"
#include "tests/names/check/RuntimeClasses.h"

#include "game/names/NameRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(RegistryMethods, EveryMethodRowsClassIsRegisteredAndHoldsItsMethod)
{
    const content_check::RuntimeClasses classes;
    ASSERT_TRUE(classes.Started());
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
                ADD_FAILURE() << entry.placeText << " is not registered";
                continue;
            }
            const std::vector<std::string> methods = classes.CallableMethods(entry.placeText);
            EXPECT_NE(std::find(methods.begin(), methods.end(), entry.text), methods.end())
                << entry.placeText << " has no method " << entry.text << " a caller of none or one argument reaches";
        }
    // The registry calls methods by name: a table without Method rows would pass this test vacuously.
    EXPECT_GT(methodRows, 0u);
}

} // namespace
