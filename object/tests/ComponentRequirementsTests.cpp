// Tests of the component requirement table: requirements and conflicts inherited by subclasses, multiples by exact
// class, and coverage of classes whose code is not built here.
#include <gtest/gtest.h>

#include "object/ClassIDs.h"
#include "object/ComponentRequirements.h"

namespace
{
using IDs = std::vector<int32_t>;
} // namespace

// Requirements are looked up for the class asked about and collected from its base classes, so a
// subclass needs no row of its own to inherit them.
TEST(ComponentRequirements, RequirementsReachEverySubclass)
{
    struct Case
    {
        int32_t classID;
        IDs required;
    };
    // The vectors are compared element by element, so the order counts too: TextMesh must give 4
    // before 23. The last three rows expect an empty list, the answer for classes without
    // requirements.
    const Case cases[] = {
        {ClassIDs::MeshRenderer, {ClassIDs::Transform}},                        // through Renderer
        {ClassIDs::SkinnedMeshRenderer, {ClassIDs::Transform}},
        {ClassIDs::TextMesh, {ClassIDs::Transform, ClassIDs::MeshRenderer}},    // 4, 23
        {ClassIDs::HingeJoint2D, {ClassIDs::Transform, ClassIDs::Rigidbody2D}}, // through Joint2D
        {ClassIDs::HingeJoint, {ClassIDs::Rigidbody}},                          // through Joint
        {ClassIDs::AudioEchoFilter, {ClassIDs::AudioBehaviour}},
        {ClassIDs::BoxCollider, {ClassIDs::Transform}},
        {ClassIDs::Canvas, {ClassIDs::RectTransform}},
        {ClassIDs::ClothRenderer, {ClassIDs::Transform, ClassIDs::InteractiveCloth}},
        {ClassIDs::GUILayer, {ClassIDs::Camera}},
        {ClassIDs::GameObject, {}},
        {ClassIDs::Transform, {}},
        {ClassIDs::MonoBehaviour, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_EQ(GetRequiredComponentClasses(c.classID), c.required);
    }
}

TEST(ComponentRequirements, ConflictsBetweenPhysicsKindsAndSpritesAndMeshes)
{
    struct Case
    {
        int32_t classID;
        IDs conflicting;
    };
    // Conflicts are answered with the classes the table names and are not expanded into
    // subclasses: BoxCollider gets Collider2D, not CircleCollider2D. A caller has to test a
    // present component against these bases.
    const IDs physics2D = {ClassIDs::Rigidbody2D, ClassIDs::Collider2D, ClassIDs::Joint2D};   // 50, 53, 230
    const IDs physics3D = {ClassIDs::Rigidbody, ClassIDs::Collider, ClassIDs::Joint, ClassIDs::ConstantForce};
    // The rows cover both directions, 3D against 2D and 2D against 3D, and sprites against meshes.
    // MeshRenderer and MeshFilter each conflict with SpriteRenderer but not with each other.
    const Case cases[] = {
        {ClassIDs::BoxCollider, physics2D},
        {ClassIDs::ConfigurableJoint, physics2D},
        {ClassIDs::ConstantForce, physics2D},
        {ClassIDs::CircleCollider2D, physics3D},
        {ClassIDs::WheelJoint2D, physics3D},
        {ClassIDs::SpriteRenderer, {ClassIDs::MeshRenderer, ClassIDs::MeshFilter}},   // 23, 33
        {ClassIDs::MeshRenderer, {ClassIDs::SpriteRenderer}},
        {ClassIDs::MeshFilter, {ClassIDs::SpriteRenderer}},
        {ClassIDs::SkinnedMeshRenderer, {}},   // the row names MeshRenderer, not Renderer
        {ClassIDs::Camera, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_EQ(GetConflictingComponentClasses(c.classID), c.conflicting);
    }
}

TEST(ComponentRequirements, MultiplesAreExactClasses)
{
    int32_t allowed = 0;
    for (const ClassIDInfo& info : GetClassIDTable())
        allowed += AllowsMultipleComponents(info.classID) ? 1 : 0;
    // The count covers the whole class table, so letting one more class appear several times means
    // changing this number. BoxCollider may repeat while its base Collider may not, which shows
    // that the permission is not passed along the class tree in either direction.
    EXPECT_EQ(allowed, 23);
    EXPECT_TRUE(AllowsMultipleComponents(ClassIDs::BoxCollider));
    EXPECT_TRUE(AllowsMultipleComponents(ClassIDs::MonoBehaviour));
    EXPECT_TRUE(AllowsMultipleComponents(ClassIDs::PolygonCollider2D));
    EXPECT_FALSE(AllowsMultipleComponents(ClassIDs::Collider));
    EXPECT_FALSE(AllowsMultipleComponents(ClassIDs::MeshRenderer));
    EXPECT_FALSE(AllowsMultipleComponents(ClassIDs::Joint2D));
}

TEST(ComponentRequirements, RebuildingGivesTheSameContent)
{
    // Kept as a copy, so it still holds the old answer after the rebuild. A build that added to
    // the existing lists without clearing them would give TextMesh four entries instead of two,
    // and Rigidbody2D eight conflicts instead of four.
    const IDs before = GetRequiredComponentClasses(ClassIDs::TextMesh);
    BuildComponentRequirementTable();
    EXPECT_EQ(GetRequiredComponentClasses(ClassIDs::TextMesh), before);
    EXPECT_EQ(GetConflictingComponentClasses(ClassIDs::Rigidbody2D).size(), 4u);
}
