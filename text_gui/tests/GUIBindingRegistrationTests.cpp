// Registration of the font, text and GUI bindings: every name of the fixture is registered exactly once by the text
// and GUI registrar and the wrapped values' one, but for the window rows and the flagged style draw, which come
// with the GUI windows; nothing else is registered under these classes.
#include "scripting/WrappedValueBindings.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/tests/GUIBindingNameFixture.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// The classes of the fixture, as "TavixEngine.Class::".
std::set<std::string> FixtureClassPrefixes()
{
    std::set<std::string> prefixes;
    for (const char* name : kGUIBindingNameFixture)
    {
        const std::string text = name;
        prefixes.insert(text.substr(0, text.find("::") + 2));
    }
    return prefixes;
}

TEST(GUIBindingRegistration, TheFixtureHoldsEachNameOnce)
{
    std::set<std::string> names(std::begin(kGUIBindingNameFixture), std::end(kGUIBindingNameFixture));
    EXPECT_EQ(names.size(), std::size(kGUIBindingNameFixture));
    EXPECT_EQ(names.size(), 102u);
    EXPECT_EQ(FixtureClassPrefixes().size(), 12u);
}

TEST(GUIBindingRegistration, EveryFixtureNameIsRegisteredExactlyOnce)
{
    ravlex::InternalCallRegistrationLog log;
    RegisterTextGUIScriptBindings();
    RegisterWrappedValueBindings();
    std::map<std::string, int> count;
    for (const std::string& name : log.Names())
        ++count[name];
    for (const char* name : kGUIBindingNameFixture)
        EXPECT_EQ(count[name], 1) << name;
    // Under the fixture's classes nothing is registered that the fixture does not hold.
    const std::set<std::string> fixture(std::begin(kGUIBindingNameFixture), std::end(kGUIBindingNameFixture));
    const std::set<std::string> prefixes = FixtureClassPrefixes();
    for (const auto& [name, times] : count)
    {
        const std::string prefix = name.substr(0, name.find("::") + 2);
        if (prefixes.count(prefix) == 1)
        {
            EXPECT_EQ(fixture.count(name), 1u) << "not a GUI binding name: " << name;
        }
    }
}

} // namespace
