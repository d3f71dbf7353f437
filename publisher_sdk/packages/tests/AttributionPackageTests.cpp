// Tests of the attribution client: one start per process, no events before it, and the journal file's lines.
#include "publisher_sdk/packages/AttributionPackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using pelk::packages::AttributionConfig;
using pelk::packages::AttributionEvent;
using pelk::packages::AttributionPackage;
using pelk::packages::PackageJson;

// The client is shared by the whole process and its first start wins, so one left started would
// make the next test's start a no-op. Resetting on both sides also covers state left by code
// outside this fixture.
class AttributionPackageTest : public testing::Test
{
protected:
    void SetUp() override { AttributionPackage::shared().reset(); }
    void TearDown() override { AttributionPackage::shared().reset(); }
};

TEST_F(AttributionPackageTest, EventsBeforeTheStartAreDroppedAndTheFirstStartWins)
{
    AttributionPackage& package = AttributionPackage::shared();
    package.trackEvent(AttributionEvent("early"));
    EXPECT_TRUE(package.journal().empty());
    package.start(AttributionConfig("first", "sandbox"));
    package.start(AttributionConfig("second", "production"));
    // An assertion that stops the test, because the lines below dereference the optional.
    ASSERT_TRUE(package.config().has_value());
    EXPECT_EQ(package.config()->appToken, "first");
    EXPECT_EQ(package.config()->environment, "sandbox");
    // Without a delegate a change reaches no one and does not fail.
    package.reportAttributionChange({{"network", "x"}});
}

TEST_F(AttributionPackageTest, TheJournalFileHoldsOneLinePerTrackedEvent)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/attribution-journal-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string path = folder + "/attribution.journal";
    AttributionPackage& package = AttributionPackage::shared();
    package.start(AttributionConfig("app", "production"));
    package.setJournalPath(path);
    AttributionEvent sale("tok-sale");
    sale.setRevenue(1.5, "USD");
    // Sets the transaction id too. The bytes 00 ff 10 must come back as "00ff10", two digits per
    // byte with the leading zero kept.
    sale.setReceipt({0x00, 0xff, 0x10}, "T-1");
    // "b" goes in before "a" so that a sorted object would be noticed.
    sale.addCallbackParameter("b", "2");
    sale.addCallbackParameter("a", "\xff");
    package.trackEvent(sale);
    package.trackEvent(AttributionEvent("tok-session"));

    // Read while the client is still running, so the lines must have reached the file by the time
    // trackEvent returned.
    std::ifstream in(path);
    std::string first;
    std::string second;
    std::string third;
    ASSERT_TRUE(std::getline(in, first));
    ASSERT_TRUE(std::getline(in, second));
    // Failing to read a third line shows there are exactly two.
    EXPECT_FALSE(std::getline(in, third));
    const PackageJson saleEntry = PackageJson::parse(first);
    EXPECT_EQ(saleEntry["token"], "tok-sale");
    EXPECT_EQ(saleEntry["revenue"], 1.5);
    EXPECT_EQ(saleEntry["currency"], "USD");
    EXPECT_EQ(saleEntry["receipt"], "00ff10");
    EXPECT_EQ(saleEntry["transaction_id"], "T-1");
    // Parameters keep their order; a byte that is not UTF-8 is replaced in the file.
    EXPECT_EQ(saleEntry["callback_parameters"].dump(), "{\"b\":\"2\",\"a\":\"\xEF\xBF\xBD\"}");
    // Comparing the whole object also proves that unset fields such as revenue and receipt are
    // absent, while empty callback parameters still appear as {}.
    const PackageJson sessionEntry = {{"token", "tok-session"}, {"callback_parameters", PackageJson::object()}};
    EXPECT_EQ(PackageJson::parse(second), sessionEntry);
    EXPECT_EQ(package.journal().size(), 2u);
    std::filesystem::remove_all(folder);
}
}
