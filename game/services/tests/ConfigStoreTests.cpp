// The configuration store's guard on document names: only a plain name becomes part of a file path.
#include "game/services/ConfigStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigStore, OnlyAPlainNameBecomesPartOfAFilePath)
{
    struct NameCase {
        std::u16string name;
        bool plain;
    };
    const NameCase cases[] = {
        {u"items", true},
        {u"phase_script_versus", true},
        {u"v1.2", true},
        {u"..items", true},  // dots inside one name stay in the data folder
        {u"", false},
        {u".", false},
        {u"..", false},
        {u"../items", false},
        {u"sub/items", false},
        {u"sub\\items", false},
        {std::u16string(u"items\0.txt", 10), false},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(game::IsPlainDocumentName(ravlex::StringNewUtf16(c.name.data(), static_cast<int32_t>(c.name.size()))),
                  c.plain);
    }
    EXPECT_FALSE(game::IsPlainDocumentName(nullptr));
}

TEST(ConfigStore, StartsWithAnEmptyResourceFolder)
{
    auto* store = ravlex::New<game::ConfigStore>();
    ASSERT_NE(store->GetResourceFolder(), nullptr);
    EXPECT_EQ(store->GetResourceFolder()->Length(), 0);
    store->SetResourceFolder(ravlex::StringNew("Config"));
    EXPECT_EQ(ravlex::StringToUtf8(store->GetResourceFolder()), "Config");
}

} // namespace
