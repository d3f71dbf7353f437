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
// Reads one numeric field from a dumped object. A missing or non-numeric field records a non-fatal
// failure that names it, and the caller then gets -1000, which no test below expects, so its own
// comparison fails too. The ASSERT_ macros cannot be used here, because they return without a
// value and this function returns a double.
double Number(const JSONValue& fields, const char* name)
{
    double value = -1000.0;
    const JSONValue* member = fields.Find(name);
    EXPECT_NE(member, nullptr) << name;
    // The expectation above does not end the function, so a missing member has to be kept away
    // from the dereference.
    if (member != nullptr)
    {
        EXPECT_TRUE(member->GetDouble(value)) << name;
    }
    return value;
}
} // namespace

// Mixes fields that come back as written, one that comes back lowered and several that are left
// out, so the dump has to show what was stored rather than echo the description.
TEST(DataToolPhysics, SettingsKeptInTheKitRoundTripAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("physics.json");
    const std::string built = TempPath("physics.assets");
    // An "@" reference names another object's id. The game object refers to @t and @body before
    // either is described, so references have to resolve forwards as well as backwards. Path IDs
    // follow the order of the list, which is why the checks below find path ID 4 at objects[3].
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
    // Fatal, because everything after it reads the built file. The tool's error text is attached
    // to the failure message.
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // The old field spelling and the iteration count of 250 must both go through without any
    // message, unlike the refused value in the next test.
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "physics-rebuilt");
    // A fatal assertion inside a helper ends only that helper, not the test that called it.
    // Without this check the test would go on to dereference members of a document that may be
    // empty.
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 4u);
    EXPECT_EQ(objects[0].Find("class")->GetText(), "PhysicsManager");
    const JSONValue& settings = *objects[0].Find("fields");
    // Compares the whole list of names, so a missing, extra or reordered field fails.
    // m_DefaultMaterial is expected although the description leaves it out. The extra parentheses
    // keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(MemberNames(settings),
              (std::vector<std::string>{"m_Gravity", "m_DefaultMaterial", "m_BounceThreshold", "m_SleepVelocity",
                                        "m_SleepAngularVelocity", "m_MaxAngularVelocity", "m_MinPenetrationForPenalty",
                                        "m_SolverIterationCount", "m_RaycastsHitTriggers", "m_LayerCollisionMatrix"}));
    EXPECT_EQ(Number(*settings.Find("m_Gravity"), "y"), -3.5);
    EXPECT_EQ(Number(settings, "m_BounceThreshold"), 1.5);
    EXPECT_NEAR(Number(settings, "m_SleepVelocity"), 0.25, 1e-6);
    EXPECT_NEAR(Number(settings, "m_SleepAngularVelocity"), 0.5, 1e-6);
    EXPECT_EQ(Number(settings, "m_MaxAngularVelocity"), 9.0);
    // 0.03 has no exact binary form, and a float holding it is off by a little under 1e-9. The
    // tolerance of 1e-7 covers that and is still far smaller than the value itself.
    EXPECT_NEAR(Number(settings, "m_MinPenetrationForPenalty"), 0.03, 1e-7);
    // The description asks for 250 and 100 comes back: too high a count is lowered, not refused,
    // and the build still reports nothing.
    EXPECT_EQ(Number(settings, "m_SolverIterationCount"), 100.0);
    EXPECT_FALSE(settings.Find("m_RaycastsHitTriggers")->GetBool());
    // Two stored rows, and thirty that collide with everything.
    const JSONValue& rows = *settings.Find("m_LayerCollisionMatrix");
    // Fatal, because the rows are indexed right after it. The description gives only two rows, so
    // the other thirty have to be filled in before the dump.
    ASSERT_EQ(rows.Size(), 32u);
    double row1 = 0.0;
    double row2 = 0.0;
    ASSERT_TRUE(rows[1].GetDouble(row1));
    ASSERT_TRUE(rows[2].GetDouble(row2));
    // 4294966783 is 4294967295 - 512, a 32-bit mask with only bit 9 clear. Row 1 must keep that
    // gap, while row 2, the first one not described, must have every bit set. A double holds any
    // 32-bit integer exactly, so equality is a fair test.
    EXPECT_EQ(row1, 4294966783.0);
    EXPECT_EQ(row2, 4294967295.0);

    EXPECT_EQ(objects[3].Find("class")->GetText(), "Rigidbody");
    const JSONValue& body = *objects[3].Find("fields");
    EXPECT_EQ(MemberNames(body), (std::vector<std::string>{"m_GameObject", "m_Mass", "m_Drag", "m_AngularDrag",
                                                           "m_UseGravity", "m_IsKinematic", "m_Interpolate",
                                                           "m_Constraints", "m_CollisionDetection"}));
    EXPECT_EQ(Number(body, "m_Mass"), 2.5);
    // The drag is not in the description, so this is a default. The comparison is exact: a float
    // 0.05 widened to double would not equal 0.05, so the dump has to write decimal text that
    // reads back as the same double.
    EXPECT_EQ(Number(body, "m_AngularDrag"), 0.05);
    EXPECT_EQ(Number(body, "m_Constraints"), 6.0);
}

// A value out of range is not a build error. The tool exits with 0, puts the message on its error
// output and still writes a file, so the test has to check the message and the stored value
// separately.
TEST(DataToolPhysics, ARefusedSettingIsReportedAndTheKitsOwnValueIsStored)
{
    const std::string description = TempPath("physics-refused.json");
    const std::string built = TempPath("physics-refused.assets");
    WriteWholeFile(description, R"({"objects": [
        {"class": "PhysicsManager", "pathID": 1, "fields": {"m_BounceThreshold": -1}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // Searches for the message inside the output instead of comparing all of it, so text around
    // the message does not matter.
    EXPECT_NE(build.err.find("setParameter: parameter value out of range."), std::string::npos) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "physics-refused-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    // The default of 2 must be in the file, neither the refused -1 nor a value clamped to the edge
    // of the range.
    EXPECT_EQ(Number(*(*document.Find("objects"))[0].Find("fields"), "m_BounceThreshold"), 2.0);
}

// One game object carries three collider shapes and the box refers to a material, so a single
// build covers the fields the shapes share, those of each shape and a reference to an asset.
TEST(DataToolPhysics, CollidersAndMaterialsBuildDumpAndRebuildTheSameBytes)
{
    const std::string description = TempPath("colliders.json");
    const std::string built = TempPath("colliders.assets");
    // The material is written under its old bounce name.
    WriteWholeFile(description, R"({"objects": [
        {"id": "ice", "class": "PhysicMaterial", "pathID": 1, "fields": {"m_Name": "Ice", "dynamicFriction": 0.05,
         "staticFriction": 0.1, "bouncyness": 0.75, "frictionCombine": 1, "bounceCombine": 3,
         "frictionDirection2": {"x": 0, "y": 2, "z": 0}, "dynamicFriction2": 0.25, "staticFriction2": 0.5}},
        {"id": "go", "class": "GameObject", "pathID": 2, "fields": {"m_Name": "Crate", "m_IsActive": true,
         "m_Component": [{"component": "@t"}, {"component": "@box"}, {"component": "@ball"}, {"component": "@pill"}]}},
        {"id": "t", "class": "Transform", "pathID": 3, "fields": {"m_GameObject": "@go"}},
        {"id": "box", "class": "BoxCollider", "pathID": 4, "fields": {"m_GameObject": "@go", "m_Material": "@ice",
         "m_IsTrigger": true, "m_Enabled": true, "m_Size": {"x": 2, "y": 4, "z": 6}, "m_Center": {"x": 0, "y": 1, "z": 0}}},
        {"id": "ball", "class": "SphereCollider", "pathID": 5, "fields": {"m_GameObject": "@go", "m_Enabled": false,
         "m_Radius": 1.5}},
        {"id": "pill", "class": "CapsuleCollider", "pathID": 6, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_Radius": 0.25, "m_Height": 3, "m_Direction": 2}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "colliders-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 6u);
    const JSONValue& material = *objects[0].Find("fields");
    // The value described as bouncyness must be dumped as bounciness, in the same place in the
    // order, and the old name must not appear beside it.
    EXPECT_EQ(MemberNames(material),
              (std::vector<std::string>{"m_Name", "dynamicFriction", "staticFriction", "bounciness", "frictionCombine",
                                        "bounceCombine", "frictionDirection2", "dynamicFriction2", "staticFriction2"}));
    EXPECT_EQ(Number(material, "bounciness"), 0.75);
    EXPECT_EQ(Number(material, "bounceCombine"), 3.0);
    EXPECT_EQ(Number(*material.Find("frictionDirection2"), "y"), 2.0);

    // One row of the table below: where the object stands in the dump, the class expected there
    // and its full field list in stored order.
    struct ColliderCase
    {
        size_t index;
        const char* className;
        std::vector<std::string> fields;
    };
    // The first four fields are the same for each shape, and m_Center comes last, after the
    // shape's own sizes. The sphere and the capsule are described without a material, trigger flag
    // or centre, yet all three must be dumped.
    const ColliderCase cases[] = {
        {3, "BoxCollider", {"m_GameObject", "m_Material", "m_IsTrigger", "m_Enabled", "m_Size", "m_Center"}},
        {4, "SphereCollider", {"m_GameObject", "m_Material", "m_IsTrigger", "m_Enabled", "m_Radius", "m_Center"}},
        {5, "CapsuleCollider",
         {"m_GameObject", "m_Material", "m_IsTrigger", "m_Enabled", "m_Radius", "m_Height", "m_Direction", "m_Center"}},
    };
    for (const ColliderCase& c : cases)
    {
        // Adds the class name to any failure in this pass, since the expectations are shared by
        // all three shapes.
        SCOPED_TRACE(c.className);
        EXPECT_EQ(objects[c.index].Find("class")->GetText(), c.className);
        EXPECT_EQ(MemberNames(*objects[c.index].Find("fields")), c.fields);
    }
    const JSONValue& box = *objects[3].Find("fields");
    EXPECT_TRUE(box.Find("m_IsTrigger")->GetBool());
    EXPECT_EQ(Number(*box.Find("m_Size"), "z"), 6.0);
    // The sphere is the only collider described as disabled, so a dump that wrote true for every
    // collider would fail here.
    EXPECT_FALSE(objects[4].Find("fields")->Find("m_Enabled")->GetBool());
    EXPECT_EQ(Number(*objects[5].Find("fields"), "m_Direction"), 2.0);
    EXPECT_EQ(Number(*objects[5].Find("fields"), "m_Height"), 3.0);
}

// Each component is described with some fields left out, so the name lists prove that the dump
// writes the complete set. The numbers checked are exact in binary, so plain equality works.
TEST(DataToolPhysics, ConstantForceAndRaycastColliderBuildDumpAndRebuildTheSameBytes)
{
    const std::string description = TempPath("forces.json");
    const std::string built = TempPath("forces.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Car", "m_IsActive": true,
         "m_Component": [{"component": "@t"}, {"component": "@body"}, {"component": "@push"}, {"component": "@ray"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "body", "class": "Rigidbody", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Mass": 2}},
        {"id": "push", "class": "ConstantForce", "pathID": 4, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_Force": {"x": 0, "y": 19.5, "z": 0}, "m_RelativeTorque": {"x": 0.25, "y": 0, "z": -1}}},
        {"id": "ray", "class": "RaycastCollider", "pathID": 5, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_Center": {"x": 0, "y": -0.5, "z": 1.5}, "m_Length": 0.75}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "forces-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 5u);
    EXPECT_EQ(objects[3].Find("class")->GetText(), "ConstantForce");
    const JSONValue& push = *objects[3].Find("fields");
    // m_RelativeForce and m_Torque are not described but must still appear, each in its stored
    // place between the fields that are.
    EXPECT_EQ(MemberNames(push), (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Force", "m_RelativeForce",
                                                           "m_Torque", "m_RelativeTorque"}));
    EXPECT_EQ(Number(*push.Find("m_Force"), "y"), 19.5);
    EXPECT_EQ(Number(*push.Find("m_RelativeTorque"), "z"), -1.0);
    EXPECT_EQ(objects[4].Find("class")->GetText(), "RaycastCollider");
    const JSONValue& ray = *objects[4].Find("fields");
    EXPECT_EQ(MemberNames(ray), (std::vector<std::string>{"m_GameObject", "m_Material", "m_IsTrigger", "m_Enabled",
                                                          "m_Center", "m_Length"}));
    EXPECT_EQ(Number(ray, "m_Length"), 0.75);
    EXPECT_EQ(Number(*ray.Find("m_Center"), "z"), 1.5);
}

// The description lists the tear factors in a different order from the stored one, so the dump's
// order can only come from the class, not from the input.
TEST(DataToolPhysics, ClothAndItsRendererBuildDumpInStoredOrderAndRebuild)
{
    const std::string description = TempPath("cloth.json");
    const std::string built = TempPath("cloth.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Cloth",
         "m_Component": [{"component": "@t"}, {"component": "@box"}, {"component": "@cloth"}, {"component": "@r"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "box", "class": "BoxCollider", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_Size": {"x": 1, "y": 1, "z": 1}}},
        {"id": "cloth", "class": "InteractiveCloth", "pathID": 4, "fields": {"m_GameObject": "@go",
         "m_Enabled": true, "m_Thickness": 0.05, "m_TearFactor": 0.75, "m_AttachmentTearFactor": 0.25,
         "m_AttachedColliders": [{"m_Collider": "@box", "m_TwoWayInteraction": true, "m_Tearable": false},
                                 {"m_Collider": "@box", "m_TwoWayInteraction": false, "m_Tearable": true}]}},
        {"id": "r", "class": "ClothRenderer", "pathID": 5, "fields": {"m_GameObject": "@go",
         "m_PauseWhenNotVisible": false}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");
    JSONValue document;
    DumpBuiltFile(built, document, "cloth-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 5u);
    EXPECT_EQ(objects[3].Find("class")->GetText(), "InteractiveCloth");
    const JSONValue& cloth = *objects[3].Find("fields");
    EXPECT_EQ(MemberNames(cloth),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_BendingStiffness", "m_StretchingStiffness",
                                        "m_Damping", "m_Thickness", "m_UseGravity", "m_SelfCollision",
                                        "m_ExternalAcceleration", "m_RandomAcceleration", "m_Mesh", "m_Friction",
                                        "m_Density", "m_Pressure", "m_CollisionResponse", "m_AttachmentTearFactor",
                                        "m_AttachmentResponse", "m_TearFactor", "m_AttachedColliders"}));
    EXPECT_NEAR(Number(cloth, "m_Thickness"), 0.05, 1e-7);
    // The two tear factors have different values, so storing one in the other's place would fail
    // here.
    EXPECT_EQ(Number(cloth, "m_TearFactor"), 0.75);
    EXPECT_EQ(Number(cloth, "m_AttachmentTearFactor"), 0.25);
    EXPECT_EQ(Number(cloth, "m_StretchingStiffness"), 1.0) << "a field left out keeps its default";
    const JSONValue& attachments = *cloth.Find("m_AttachedColliders");
    // Both attachments name the same box collider, and they must stay two entries instead of being
    // merged. Their flags are opposites, so swapped entries or swapped flags would show below.
    ASSERT_EQ(attachments.Size(), 2u);
    EXPECT_TRUE(attachments[0].Find("m_TwoWayInteraction")->GetBool());
    EXPECT_FALSE(attachments[0].Find("m_Tearable")->GetBool());
    EXPECT_TRUE(attachments[1].Find("m_Tearable")->GetBool());
    EXPECT_EQ(objects[4].Find("class")->GetText(), "ClothRenderer");
    EXPECT_FALSE(objects[4].Find("fields")->Find("m_PauseWhenNotVisible")->GetBool());
}

// Besides the dump, this test looks at the raw bytes of the built file, because the dump alone
// cannot show how the coefficients are laid out.
TEST(DataToolPhysics, SkinnedClothBuildsDumpsInStoredOrderAndRebuilds)
{
    const std::string description = TempPath("skinned-cloth.json");
    const std::string built = TempPath("skinned-cloth.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Cape",
         "m_Component": [{"component": "@t"}, {"component": "@cloth"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "cloth", "class": "SkinnedCloth", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_WorldVelocityScale": 0.25, "m_Coefficients": [
           {"maxDistance": 0, "maxDistanceBias": 0, "collisionSphereRadius": 0.5, "collisionSphereDistance": 0},
           {"maxDistance": 0.5, "maxDistanceBias": -0.25, "collisionSphereRadius": 0.125,
            "collisionSphereDistance": 0.75}]}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");
    // The coefficients are stored as one block: a count, then 16 bytes per entry, four floats in field order.
    const std::string bytes = ReadWholeFile(built);
    // The second entry is the one to search for: its four values all differ and none is zero, so a
    // match also proves the field order.
    const float second[4] = {0.5f, -0.25f, 0.125f, 0.75f};
    // The pattern is copied from memory, so the search relies on the file using the same byte
    // order and float format as the machine running the test.
    std::string block(reinterpret_cast<const char*>(second), sizeof(second));
    const int32_t count = 2;
    const std::string counted = std::string(reinterpret_cast<const char*>(&count), 4);
    EXPECT_NE(bytes.find(block), std::string::npos);
    const size_t at = bytes.find(block);
    // The count lies 20 bytes before the second entry: 4 for itself and 16 for the first entry.
    // With the second entry at 100, the first is at 84 and the count at 80. A smaller position
    // would wrap around in the unsigned subtraction.
    ASSERT_GE(at, 20u);
    EXPECT_EQ(bytes.substr(at - 20, 4), counted) << "the count precedes the first entry";

    JSONValue document;
    DumpBuiltFile(built, document, "skinned-cloth-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 3u);
    EXPECT_EQ(objects[2].Find("class")->GetText(), "SkinnedCloth");
    const JSONValue& cloth = *objects[2].Find("fields");
    EXPECT_EQ(MemberNames(cloth),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_BendingStiffness", "m_StretchingStiffness",
                                        "m_Damping", "m_Thickness", "m_UseGravity", "m_SelfCollision",
                                        "m_ExternalAcceleration", "m_RandomAcceleration", "m_WorldVelocityScale",
                                        "m_WorldAccelerationScale", "m_Coefficients"}));
    EXPECT_EQ(Number(cloth, "m_WorldVelocityScale"), 0.25);
    EXPECT_EQ(Number(cloth, "m_WorldAccelerationScale"), 1.0) << "a field left out keeps its default";
    const JSONValue& coefficients = *cloth.Find("m_Coefficients");
    ASSERT_EQ(coefficients.Size(), 2u);
    // Each entry is dumped as an object with named members, although the file holds only its four
    // floats.
    EXPECT_EQ(MemberNames(coefficients[1]), (std::vector<std::string>{"maxDistance", "maxDistanceBias",
                                                                      "collisionSphereRadius",
                                                                      "collisionSphereDistance"}));
    EXPECT_EQ(Number(coefficients[1], "maxDistanceBias"), -0.25);
    EXPECT_EQ(Number(coefficients[1], "collisionSphereDistance"), 0.75);
    EXPECT_EQ(Number(coefficients[0], "collisionSphereRadius"), 0.5);
}
