// Tests of GLExtensions: whole-word matching on extension lists.
#include "kits/eagl/GLExtensions.h"

#include <gtest/gtest.h>

namespace eagl
{
namespace
{

TEST(GLExtensions, ExtensionStringMatchesWholeNamesOnly)
{
    struct ListCase
    {
        const char* list;
        const char* name;
        bool expected;
    };
    const ListCase cases[] = {
        {"GL_A GL_B", "GL_A", true}, {"GL_B GL_A", "GL_A", true},   {"GL_AB GL_B", "GL_A", false},
        {"GL_XGL_A", "GL_A", false}, {"GL_A  GL_B ", "GL_B", true}, {"GL_A", "GL_A_B", false},
        {"", "GL_A", false},         {nullptr, "GL_A", false},      {"GL_A", "", false},
    };
    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.list ? c.list : "null") << " / " << c.name);
        EXPECT_EQ(ExtensionStringHas(c.list, c.name), c.expected);
    }
}

} // namespace
} // namespace eagl
