// Tests of the skinning data a mesh derives: influence arrays, the largest bone index, per-bone bounds, and the
// blend-shape offsets in the bounds.
#include "render/Mesh.h"

#include <gtest/gtest.h>

#include <limits>

#include "render/tests/MeshTestSupport.h"

namespace
{
// Builds skinned quads by writing m_Skin and m_BindPose straight into the mesh, then asks the mesh
// for the data it derives from them and from its positions. The expected boxes follow from the
// unit quad's corners and the bind poses. Where a test edits the skin after reading the boxes, it
// calls SetVertices before it asks again, since moving the positions is what drops the cached
// boxes.
BoneInfluence TwoBones(float w0, float w1, int32_t b0, int32_t b1)
{
    BoneInfluence influence;
    influence.weight[0] = w0;
    influence.weight[1] = w1;
    influence.boneIndex[0] = b0;
    influence.boneIndex[1] = b1;
    return influence;
}

// Sets only column 3, so the default matrix must be the identity for this to be a pure shift.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.Get(0, 3) = x;
    matrix.Get(1, 3) = y;
    matrix.Get(2, 3) = z;
    return matrix;
}
} // namespace

TEST_F(MeshTest, InfluenceArraysForOneTwoAndFourBones)
{
    Mesh* unskinned = NewQuad();
    EXPECT_EQ(unskinned->GetSkinInfluences(4), nullptr);
    EXPECT_EQ(unskinned->GetSkinInfluences(1), nullptr);
    EXPECT_EQ(unskinned->GetMaxBoneIndex(), 0);
    Mesh* mesh = NewQuad();
    // The weight sums are 1, 0.75, 0 and 1, to cover kept, rescaled and zero weights.
    mesh->m_Skin = {TwoBones(0.75f, 0.25f, 1, 2), TwoBones(0.5f, 0.25f, 3, 0), TwoBones(0, 0, 4, 5),
                    TwoBones(1, 0, 0, 0)};
    mesh->m_Skin[3].boneIndex[3] = 9;   // counted whatever its weight
    // Four influences come back as the mesh's own storage, not a copy; 3 and 0 have no layout.
    EXPECT_EQ(mesh->GetSkinInfluences(4), mesh->m_Skin.data());
    EXPECT_EQ(mesh->GetSkinInfluences(3), nullptr);
    EXPECT_EQ(mesh->GetSkinInfluences(0), nullptr);

    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluences(2));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two[0].weight[0], 0.75f);
    EXPECT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[1], 2);
    // Two-bone weights are rescaled to sum to 1: 0.5 / 0.75 and 0.25 / 0.75.
    EXPECT_FLOAT_EQ(two[1].weight[0], 2.0f / 3);
    EXPECT_FLOAT_EQ(two[1].weight[1], 1.0f / 3);
    EXPECT_EQ(two[1].boneIndex[0], 3);
    // First two weights summing to 0: the first bone takes the vertex, no NaN.
    EXPECT_EQ(two[2].weight[0], 1.0f);
    EXPECT_EQ(two[2].weight[1], 0.0f);
    EXPECT_EQ(two[2].boneIndex[1], 5);

    const auto* one = static_cast<const int32_t*>(mesh->GetSkinInfluences(1));
    ASSERT_NE(one, nullptr);
    // The one-bone form is a bare index per vertex, taken from slot 0 even for vertex 2, whose
    // weights are 0.
    EXPECT_EQ(std::vector<int32_t>(one, one + 4), (std::vector<int32_t>{1, 3, 4, 0}));
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 9);

    // Clearing drops what was derived.
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetSkinInfluences(2), nullptr);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 0);
}

TEST_F(MeshTest, BoneBoundsAreInBindPoseSpaceAndDroppedWhenPositionsMove)
{
    Mesh* mesh = NewQuad();
    mesh->m_Skin = {TwoBones(1, 0, 0, 0), TwoBones(0.5f, 0.5f, 0, 1), TwoBones(1, 0, 1, 0), TwoBones(1, 0, 0, 0)};
    mesh->m_BindPose = {Matrix4x4f(), Translation(10, 0, 0), Matrix4x4f()};
    const std::vector<MinMaxAABB>& bounds = mesh->GetCachedBoneBounds();
    ASSERT_EQ(bounds.size(), 3u);
    // Bone 0 moves vertices 0, 1 and 3; bone 1 moves 1 and 2, seen from 10 units along x.
    EXPECT_EQ(bounds[0].m_Min, (Vector3f{0, 0, 0}));
    EXPECT_EQ(bounds[0].m_Max, (Vector3f{1, 1, 0}));
    EXPECT_EQ(bounds[1].m_Min, (Vector3f{11, 0, 0}));
    // Vertices 1 and 2 both have x = 1, so x is 11 at both ends. Vertex 1's half weight does not
    // scale its position.
    EXPECT_EQ(bounds[1].m_Max, (Vector3f{11, 1, 0}));
    // No vertex weighs on bone 2: its box stays empty.
    const float inf = std::numeric_limits<float>::infinity();
    // With min above max, the first point added would set both ends.
    EXPECT_EQ(bounds[2].m_Min, (Vector3f{inf, inf, inf}));
    EXPECT_EQ(bounds[2].m_Max, (Vector3f{-inf, -inf, -inf}));

    const Vector3f moved[] = {{0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(moved, 4);
    EXPECT_EQ(mesh->GetCachedBoneBounds()[0].m_Max, (Vector3f{3, 1, 0}));

    // A stored bone index that names no bind pose adds to no box.
    mesh->m_Skin[0].boneIndex[0] = 77;
    mesh->m_Skin[0].boneIndex[1] = -3;
    mesh->m_Skin[0].weight[1] = 0.5f;
    // Vertex 0 goes to x = -5 but now hangs on bones 77 and -3, so bone 0's minimum still comes
    // from vertices 1 and 3.
    const Vector3f far[] = {{-5, 0, 0}, {3, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(far, 4);
    EXPECT_EQ(mesh->GetCachedBoneBounds()[0].m_Min, (Vector3f{0, 0, 0}));
}

TEST_F(MeshTest, BlendShapeOffsetsGrowTheMeshAndBoneBounds)
{
    Mesh* mesh = NewQuad();
    BlendShapeVertex offset;
    offset.vertex = {0, 0, 2};
    offset.index = 2;
    BlendShapeVertex below;
    below.vertex = {-1, 0, 0};
    below.index = 0;
    mesh->m_Shapes.vertices = {offset, below};
    mesh->RecalculateBounds();
    // Vertex 0 reaches (-1, 0, 0) and vertex 2 reaches (1, 1, 2), which gives this centre and
    // extent.
    EXPECT_EQ(mesh->GetBounds().m_Center, (Vector3f{0, 0.5f, 1}));
    EXPECT_EQ(mesh->GetBounds().m_Extent, (Vector3f{1, 0.5f, 1}));

    mesh->m_Skin = {TwoBones(1, 0, 0, 0), TwoBones(1, 0, 0, 0), TwoBones(1, 0, 1, 0), TwoBones(1, 0, 0, 0)};
    mesh->m_BindPose = {Matrix4x4f(), Matrix4x4f()};
    const std::vector<MinMaxAABB>& bounds = mesh->GetCachedBoneBounds();
    EXPECT_EQ(bounds[0].m_Min, (Vector3f{-1, 0, 0}));
    EXPECT_EQ(bounds[1].m_Min, (Vector3f{1, 1, 0}));
    EXPECT_EQ(bounds[1].m_Max, (Vector3f{1, 1, 2}));
}
