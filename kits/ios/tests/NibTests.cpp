// Tests of nib files: view trees from the bundle, and the nibs the reader turns away.
#include "kits/ios/ImageView.h"
#include "kits/ios/Nib.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

using namespace ioskit;

namespace
{
using NibTest = ioskit_test::HostFixture;

// Builds one view's dictionary by pasting its arguments in without escaping. The frame and extra
// arguments must therefore already be markup; subviews are nested by passing further NibView
// results inside extra, and the failure cases use the same opening to pass wrong elements.
std::string NibView(const std::string& className, const std::string& frame, const std::string& extra = "")
{
    return "<dict><key>class</key><string>" + className + "</string><key>frame</key><array>" + frame + "</array>" +
           extra + "</dict>";
}

// Four different numbers, so that a reader which swapped an origin with a size would be noticed.
const std::string kFrame = "<real>1</real><real>2</real><real>30</real><real>40</real>";
}

TEST_F(NibTest, TopLevelViewsWithTheirSubviewsAndTraits)
{
    ioskit_test::WriteTextFile(bundlePath + "/Screen.nib",
                               "<plist version=\"1.0\"><array>" +
                                   NibView("UIView", kFrame,
                                           "<key>autoresizingMask</key><integer>82</integer><key>subviews</key><array>" +
                                               NibView("UIImageView", kFrame, "<key>hidden</key><true/><key>image</key><string>None</string>") +
                                               NibView("UIView", kFrame) + "</array>") +
                                   NibView("UIImageView", kFrame) + "</array></plist>");
    const std::vector<std::shared_ptr<View>> views = LoadNibNamed("Screen");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->Frame(), MakeRect(1, 2, 30, 40));
    // 82 is 64 + 16 + 2. The 64 lies outside the six lowest bits and is dropped, which leaves 18.
    EXPECT_EQ(views[0]->AutoresizingMask(), 18u);  // only the six known bits are taken
    ASSERT_EQ(views[0]->Subviews().size(), 2u);
    // The cast succeeds only if the class name in the nib chose the C++ type; a plain View here
    // would give null.
    const auto* image = dynamic_cast<const ImageView*>(views[0]->Subviews()[0].get());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsHidden());
    EXPECT_EQ(image->GetImage(), nullptr);  // "None.png" is not in the bundle
    EXPECT_NE(dynamic_cast<const ImageView*>(views[1].get()), nullptr);
    // The image that could not be found is not reported either.
    EXPECT_TRUE(ioskit_test::CapturedPlatformLog().empty());
}

TEST_F(NibTest, MalformedNibsGiveNothingAndAReason)
{
    struct BadNib
    {
        std::string bytes;
        const char* reason;
    };
    // Each nib but the first is well formed down to a single fault, so the expected reason can
    // come from one check only.
    const BadNib cases[] = {
        {"<plist version=\"1.0\"><dict/></plist>", "the top level is no array"},
        {"<plist version=\"1.0\"><array><string>x</string></array></plist>", "an object is no dictionary"},
        {"<plist version=\"1.0\"><array>" + NibView("UISlider", kFrame) + "</array></plist>", "unknown view class"},
        {"<plist version=\"1.0\"><array>" + NibView("UIView", "<real>1</real>") + "</array></plist>",
         "a view has no frame of four numbers"},
        {"<plist version=\"1.0\"><array>" + NibView("UIView", kFrame, "<key>subviews</key><string/>") + "</array></plist>",
         "subviews is no array"},
    };
    for (const BadNib& c : cases)
    {
        SCOPED_TRACE(c.reason);
        // Starts with a view in it, so the emptiness check below proves that a failed parse clears
        // its output and does not just leave it alone.
        std::vector<std::shared_ptr<View>> views{std::make_shared<View>()};
        std::string error;
        EXPECT_FALSE(ParseNib(c.bytes, views, &error));
        EXPECT_TRUE(views.empty());
        EXPECT_EQ(error, c.reason);
    }

    std::string many = "<plist version=\"1.0\"><array>";
    // The <= makes one view more than the limit allows. All of them sit at the top level, so the
    // count is the only thing wrong.
    for (size_t i = 0; i <= kMaxNibViews; ++i)
        many += NibView("UIView", kFrame);
    many += "</array></plist>";
    std::vector<std::shared_ptr<View>> views;
    std::string error;
    EXPECT_FALSE(ParseNib(many, views, &error));
    EXPECT_EQ(error, "too many views");

    // From the bundle: a missing nib is silent, a broken one is reported.
    EXPECT_TRUE(LoadNibNamed("Missing").empty());
    ioskit_test::WriteTextFile(bundlePath + "/Broken.nib", "<plist");
    EXPECT_TRUE(LoadNibNamed("Broken").empty());
    // One line in total also proves that the missing nib above logged nothing.
    ASSERT_EQ(ioskit_test::CapturedPlatformLog().size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // parser's own wording after the colon open.
    EXPECT_EQ(ioskit_test::CapturedPlatformLog()[0].rfind("Could not load the nib \"Broken\": ", 0), 0u);
}
