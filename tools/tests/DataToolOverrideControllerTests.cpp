// Tests of override controllers through tavix-data: a described one builds, its dump names the base controller
// and the pairs in order, and the dump builds the same bytes.
#include "tools/tests/DataToolDump.h"
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <string>

#include "serialize/JSONValue.h"

namespace
{
const std::string kHero = std::string(TAVIX_TOOLS_TEST_DATA) + "/controllers/hero.json";

// The path ID a dumped reference names, or -1.
double PathIDOf(const JSONValue* reference)
{
    double pathID = -1;
    const JSONValue* value = reference != nullptr ? reference->Find("pathID") : nullptr;
    if (value != nullptr)
        value->GetDouble(pathID);
    return pathID;
}
} // namespace

TEST(DataToolOverrideController, DescribedControllerBuildsDumpsAndBuildsTheSameBytes)
{
    const std::string built = TempPath("hero-controller.assets");
    const ToolRun build = RunTool("build " + kHero + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");
    JSONValue document;
    DumpBuiltFile(built, document, "hero-controller-rebuilt");

    const JSONValue* objects = document.Find("objects");
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->Size(), 4u);
    // Objects take path IDs 1.. in description order: walk 1, limp 2, inner 3, hero 4.
    const JSONValue* fields = (*objects)[3].Find("fields");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(PathIDOf(fields->Find("m_Controller")), 3.0);
    const JSONValue* clips = fields->Find("m_Clips");
    ASSERT_NE(clips, nullptr);
    ASSERT_EQ(clips->Size(), 2u);
    EXPECT_EQ(PathIDOf((*clips)[0].Find("m_OriginalClip")), 1.0);
    EXPECT_EQ(PathIDOf((*clips)[0].Find("m_OverrideClip")), 2.0);
    EXPECT_EQ(PathIDOf((*clips)[1].Find("m_OriginalClip")), 2.0);
    EXPECT_EQ(PathIDOf((*clips)[1].Find("m_OverrideClip")), 0.0);
}
