// Tests of the shared class-ID table.
#include "object/ClassIDs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ClassIDTable, HoldsEveryClassOnceInAscendingOrder)
{
    std::span<const ClassIDInfo> table = GetClassIDTable();
    // A fixed count, so adding or removing a class in the table means changing this number too.
    ASSERT_EQ(table.size(), 158u);
    std::set<std::string> names;
    // Starts below 0 so that Object, with ID 0, passes the strict comparison.
    int32_t previous = -1;
    for (const ClassIDInfo& info : table)
    {
        SCOPED_TRACE(info.name);
        EXPECT_GT(info.classID, previous);
        EXPECT_LT(info.classID, kClassIDBound);
        // The insert reports false for a name that is already in the set, which catches
        // duplicates.
        EXPECT_TRUE(names.insert(info.name).second);
        previous = info.classID;
    }
    EXPECT_EQ(table.back().classID, 235);
    EXPECT_STREQ(table.back().name, "WheelJoint2D");
}

TEST(ClassIDTable, EveryBaseChainEndsAtObject)
{
    for (const ClassIDInfo& info : GetClassIDTable())
    {
        SCOPED_TRACE(info.name);
        const ClassIDInfo* walk = &info;
        int steps = 0;
        // The limit of 16 steps keeps a loop in the base IDs from hanging the test; the check
        // after the walk then fails. RectTransform, for example, goes from 224 to 4, 2 and 18 on
        // its way to 0.
        while (walk->classID != ClassIDs::Object && steps < 16)
        {
            walk = FindClassIDInfo(walk->baseClassID);
            ASSERT_NE(walk, nullptr);
            ++steps;
        }
        EXPECT_EQ(walk->classID, ClassIDs::Object);
    }
    // Object's base is -1, which has no entry of its own, so a walk has to stop at Object.
    EXPECT_EQ(FindClassIDInfo(0)->baseClassID, -1);
}

TEST(ClassIDTable, AbstractClassesAreExactlyTheBases)
{
    std::set<int32_t> abstractIDs;
    for (const ClassIDInfo& info : GetClassIDTable())
        if (info.isAbstract)
            abstractIDs.insert(info.classID);
    const std::set<int32_t> expected = {0, 3, 6, 8, 9, 25, 27, 53, 56, 57, 69, 88, 93, 130, 133, 180, 181, 183, 207,
                                        229, 230};
    // Comparing whole sets catches a missing abstract flag as well as one too many.
    EXPECT_EQ(abstractIDs, expected);
}

TEST(ClassIDTable, KnownClassesHaveTheirIDsNamesAndBases)
{
    struct Case
    {
        int32_t classID;
        const char* name;
        int32_t baseClassID;
    };
    // Each row holds the ID, the name and the direct base, not a more distant one: RectTransform
    // names Transform (4), not Component (2).
    const Case cases[] = {
        {1, "GameObject", 18},       {2, "Component", 18},        {4, "Transform", 2},
        {23, "MeshRenderer", 25},    {114, "MonoBehaviour", 8},   {224, "RectTransform", 4},
        {3, "LevelGameManager", 9},  {89, "Cubemap", 28},         {60, "PolygonCollider2D", 69},
        {164, "AudioReverbFilter", 181}, {181, "AudioFilter", 8}, {158, "WebCamTexture", 27},
        {115, "MonoScript", 49},     {48, "Shader", 49},          {185, "ProceduralMaterial", 21},
        {74, "AnimationClip", 207},  {221, "AnimatorOverrideController", 93}, {154, "TerrainCollider", 56},
        {196, "NavMeshSettings", 3}, {231, "SpringJoint2D", 229}, {161, "ClothRenderer", 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ClassIDInfo* info = FindClassIDInfo(c.classID);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, c.name);
        EXPECT_EQ(info->baseClassID, c.baseClassID);
    }
    EXPECT_EQ(ClassIDs::RectTransform, 224);
    EXPECT_EQ(ClassIDs::WheelJoint2D, 235);
    // The three misses are a gap inside the table, the first ID past its last entry, and the -1
    // used as Object's base.
    EXPECT_EQ(FindClassIDInfo(7), nullptr);
    EXPECT_EQ(FindClassIDInfo(236), nullptr);
    EXPECT_EQ(FindClassIDInfo(-1), nullptr);
}
