// Tests of the physics manager and rigid bodies through tavix-data: the settings the kit keeps (written under the
// old bounce-threshold name too) come back in the dump, a refused value leaves the kit's own, and each dump builds
// the same bytes.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

namespace
{
double Number(const JSONValue& fields, const char* name)
{
    double value = -1000.0;
    const JSONValue* member = fields.Find(name);
    EXPECT_NE(member, nullptr) << name;
    if (member != nullptr)
    {
        EXPECT_TRUE(member->GetDouble(value)) << name;
    }
    return value;
}
} // namespace

TEST(DataToolPhysics, SettingsKeptInTheKitRoundTripAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("physics.json");
    const std::string built = TempPath("physics.assets");
    WriteWholeFile(description, R"({"objects": [
        {"class": "PhysicsManager", "pathID": 1, "fields": {"m_Gravity": {"x": 0, "y": -3.5, "z": 0.5},
         "m_BounceTreshold": 1.5, "m_SleepVelocity": 0.25, "m_SleepAngularVelocity": 0.5, "m_MaxAngularVelocity": 9,
         "m_MinPenetrationForPenalty": 0.03, "m_SolverIterationCount": 250, "m_RaycastsHitTriggers": false,
         "m_LayerCollisionMatrix": [4294967295, 4294966783]}},
        {"id": "go", "class": "GameObject", "pathID": 2, "fields": {"m_Name": "Ball", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 54, "second": "@body"}]}},
        {"id": "t", "class": "Transform", "pathID": 3, "fields": {"m_GameObject": "@go"}},
        {"id": "body", "class": "Rigidbody", "pathID": 4, "fields": {"m_GameObject": "@go", "m_Mass": 2.5,
         "m_Drag": 0.5, "m_IsKinematic": true, "m_Interpolate": 1, "m_Constraints": 6}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "physics-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 4u);
    EXPECT_EQ(objects[0].Find("class")->GetText(), "PhysicsManager");
    const JSONValue& settings = *objects[0].Find("fields");
    EXPECT_EQ(MemberNames(settings),
              (std::vector<std::string>{"m_Gravity", "m_DefaultMaterial", "m_BounceThreshold", "m_SleepVelocity",
                                        "m_SleepAngularVelocity", "m_MaxAngularVelocity", "m_MinPenetrationForPenalty",
                                        "m_SolverIterationCount", "m_RaycastsHitTriggers", "m_LayerCollisionMatrix"}));
    EXPECT_EQ(Number(*settings.Find("m_Gravity"), "y"), -3.5);
    EXPECT_EQ(Number(settings, "m_BounceThreshold"), 1.5);
    EXPECT_NEAR(Number(settings, "m_SleepVelocity"), 0.25, 1e-6);
    EXPECT_NEAR(Number(settings, "m_SleepAngularVelocity"), 0.5, 1e-6);
    EXPECT_EQ(Number(settings, "m_MaxAngularVelocity"), 9.0);
    EXPECT_NEAR(Number(settings, "m_MinPenetrationForPenalty"), 0.03, 1e-7);
    EXPECT_EQ(Number(settings, "m_SolverIterationCount"), 100.0);
    EXPECT_FALSE(settings.Find("m_RaycastsHitTriggers")->GetBool());
    // Two stored rows, and thirty that collide with everything.
    const JSONValue& rows = *settings.Find("m_LayerCollisionMatrix");
    ASSERT_EQ(rows.Size(), 32u);
    double row1 = 0.0;
    double row2 = 0.0;
    ASSERT_TRUE(rows[1].GetDouble(row1));
    ASSERT_TRUE(rows[2].GetDouble(row2));
    EXPECT_EQ(row1, 4294966783.0);
    EXPECT_EQ(row2, 4294967295.0);

    EXPECT_EQ(objects[3].Find("class")->GetText(), "Rigidbody");
    const JSONValue& body = *objects[3].Find("fields");
    EXPECT_EQ(MemberNames(body), (std::vector<std::string>{"m_GameObject", "m_Mass", "m_Drag", "m_AngularDrag",
                                                           "m_UseGravity", "m_IsKinematic", "m_Interpolate",
                                                           "m_Constraints", "m_CollisionDetection"}));
    EXPECT_EQ(Number(body, "m_Mass"), 2.5);
    EXPECT_EQ(Number(body, "m_AngularDrag"), 0.05);
    EXPECT_EQ(Number(body, "m_Constraints"), 6.0);
}

TEST(DataToolPhysics, ARefusedSettingIsReportedAndTheKitsOwnValueIsStored)
{
    const std::string description = TempPath("physics-refused.json");
    const std::string built = TempPath("physics-refused.assets");
    WriteWholeFile(description, R"({"objects": [
        {"class": "PhysicsManager", "pathID": 1, "fields": {"m_BounceThreshold": -1}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_NE(build.err.find("setParameter: parameter value out of range."), std::string::npos) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "physics-refused-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Number(*(*document.Find("objects"))[0].Find("fields"), "m_BounceThreshold"), 2.0);
}
