// Tests of mesh compression: skin weights in 31sts, uv handling, normals' signs, a level-2 mesh through the stored
// form, and clones that stay plain.
#include "render/MeshCompression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Vector4.h"
#include "object/CloneObject.h"
#include "object/tests/SerializeTestSupport.h"
#include "render/PackedBitVector.h"
#include "render/tests/MeshTestSupport.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Compresses small meshes and checks both the packed integers and the mesh decoded from them, so
// an error in packing can be told from one in unpacking. Most tests call CompressMesh and
// DecompressMesh directly; the last goes through object serialization, where the mesh's own
// compression level applies, and then through cloning. Expected values follow from the bit sizes
// and ranges, so the tolerances are quantisation steps where the values are spread evenly. The
// helpers here unpack an integer vector in full and build a four-bone influence.
std::vector<uint32_t> Unpacked(const PackedIntVector& vector)
{
    std::vector<uint32_t> values(vector.m_NumItems);
    PackedBitVector::UnpackInts(vector, values.data());
    return values;
}

// Bone indices are 10 to 13 whatever the weights, so a slot dropped by compression shows up as
// index 0 after decoding and cannot be mistaken for a kept one.
BoneInfluence Influence(float w0, float w1, float w2, float w3)
{
    BoneInfluence influence;
    const float weights[] = {w0, w1, w2, w3};
    for (int i = 0; i < 4; ++i)
    {
        influence.weight[i] = weights[i];
        influence.boneIndex[i] = 10 + i;
    }
    return influence;
}
} // namespace

TEST_F(MeshTest, SkinWeightsAreStoredInThirtyFirstsAndDecodedBack)
{
    Mesh* mesh = NewQuad();
    mesh->m_Skin = {Influence(0.5f, 0.5f, 0, 0), Influence(0.25f, 0.25f, 0.25f, 0.25f), Influence(1, 0, 0, 0),
                    Influence(0, 0, 0, 0)};
    CompressedMesh packed;
    CompressMesh(packed, *mesh, 2);
    // (0.5, 0.5): 15 and 15, the last taking what is left of 31; (0.25 x 4): three sevens and the fourth bone with
    // its weight implied; (1): 31; no weight: the first bone takes all.
    EXPECT_EQ(Unpacked(packed.m_Weights), (std::vector<uint32_t>{15, 16, 7, 7, 7, 31, 31}));
    // Grouped by vertex this reads 10 11, then 10 11 12 13, then 10, then 10. The second vertex
    // has four indices for three weights, so the two vectors do not advance together.
    EXPECT_EQ(Unpacked(packed.m_BoneIndices), (std::vector<uint32_t>{10, 11, 10, 11, 12, 13, 10, 10}));

    Mesh* back = NewMesh();
    std::string refusal;
    ASSERT_TRUE(DecompressMesh(packed, *back, refusal)) << refusal;
    ASSERT_EQ(back->m_Skin.size(), 4u);
    const BoneInfluence& half = back->m_Skin[0];
    EXPECT_FLOAT_EQ(half.weight[0], 15.0f / 31);
    EXPECT_FLOAT_EQ(half.weight[1], 16.0f / 31);
    EXPECT_EQ(half.weight[2], 0.0f);
    EXPECT_EQ(half.boneIndex[1], 11);
    // The influence went in with index 12 here, but a bone without weight is not stored and comes
    // back as zero.
    EXPECT_EQ(half.boneIndex[2], 0);
    const BoneInfluence& quarter = back->m_Skin[1];
    EXPECT_FLOAT_EQ(quarter.weight[2], 7.0f / 31);
    // The implied weight is what the other three leave: 31 - 3 x 7 = 10. The rounding loss gathers
    // in the last bone, while the sum stays exactly 31.
    EXPECT_FLOAT_EQ(quarter.weight[3], 10.0f / 31);
    EXPECT_EQ(quarter.boneIndex[3], 13);
    EXPECT_EQ(back->m_Skin[2].weight[0], 1.0f);
    // A vertex that went in without any weight comes back bound fully to its first bone, so this
    // case does not round-trip.
    EXPECT_EQ(back->m_Skin[3].weight[0], 1.0f);
}

TEST_F(MeshTest, SecondUvWithoutTheFirstIsReportedAndDropped)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector2f uvs[] = {{0, 0}, {1, 0}, {0, 1}};
    mesh->SetVertices(positions, 3);
    mesh->SetUv(1, uvs, 3);
    CompressedMesh packed;
    LogCapture capture;
    CompressMesh(packed, *mesh, 1);
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{"Mesh compression doesn't work on Meshes wich only have a UV1 channel but no "
                                       "UV0 channel. UVs will be dropped."});
    EXPECT_EQ(packed.m_UV.m_NumItems, 0u);
    Mesh* back = NewMesh();
    std::string refusal;
    ASSERT_TRUE(DecompressMesh(packed, *back, refusal)) << refusal;
    // Positions alone survive: the second uv set must leave no empty channel behind.
    EXPECT_EQ(back->GetChannelMask(), 1u << kShaderChannelVertex);

    // Both uvs go into one vector, all of the first then all of the second, its bit size grown by the range.
    const Vector2f wide[] = {{0, 0}, {4, 0}, {0, 1}};
    mesh->SetUv(0, wide, 3);
    CompressMesh(packed, *mesh, 1);
    // 3 vertices x 2 sets x 2 components. The same packed object is filled again, so nothing of
    // the earlier, dropped result may remain in it.
    EXPECT_EQ(packed.m_UV.m_NumItems, 12u);
    EXPECT_EQ(packed.m_UV.m_BitSize, 18);
    ASSERT_TRUE(DecompressMesh(packed, *back, refusal)) << refusal;
    std::vector<Vector2f> second(3);
    back->CopyUv(1, second.data());
    // One step is the shared range of 4 divided by 2^18 - 1 = 262143. The second set pays for the
    // wide range of the first, though its own values stay within 0 to 1.
    EXPECT_NEAR(second[2].y, 1.0f, 4.0f / 262143);
    back->CopyUv(0, second.data());
    EXPECT_NEAR(second[1].x, 4.0f, 4.0f / 262143);
}

TEST_F(MeshTest, NormalsKeepTheirSideAndTangentsTheirHandedness)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3f normals[] = {{0, 0, 1}, {0.6f, 0, -0.8f}, {0.70710678f, 0.70710678f, 0}};
    const Vector4f tangents[] = {{1, 0, 0, 1}, {0, 0.6f, -0.8f, -1}, {0, 1, 0, -1}};
    mesh->SetVertices(positions, 3);
    mesh->SetNormals(normals, 3);
    mesh->SetTangents(tangents, 3);
    CompressedMesh packed;
    CompressMesh(packed, *mesh, 2);
    // One sign per normal, set when z is positive; z = 0 counts as not positive. Only x and y are
    // packed as numbers, and z is rebuilt from unit length: sqrt(1 - 0.36) = 0.8, then the sign.
    EXPECT_EQ(Unpacked(packed.m_NormalSigns), (std::vector<uint32_t>{1, 0, 0}));
    // Two signs per tangent, z and then w. The first tangent has z = 0 and w = 1, giving 0, 1; the
    // other two have no positive z or w.
    EXPECT_EQ(Unpacked(packed.m_TangentSigns), (std::vector<uint32_t>{0, 1, 0, 0, 0, 0}));
    Mesh* back = NewMesh();
    std::string refusal;
    ASSERT_TRUE(DecompressMesh(packed, *back, refusal)) << refusal;
    const Vector3f n1 = Element<Vector3f>(*back, kShaderChannelNormal, 1);
    EXPECT_NEAR(n1.x, 0.6f, 0.01f);
    EXPECT_NEAR(n1.z, -0.8f, 0.01f);
    const Vector4f t1 = Element<Vector4f>(*back, kShaderChannelTangent, 1);
    EXPECT_LT(t1.z, 0.0f);
    EXPECT_EQ(t1.w, -1.0f);
    EXPECT_EQ(Element<Vector4f>(*back, kShaderChannelTangent, 0).w, 1.0f);

    // Stored x and y longer than unit length (a stretched range): renormalised, z a zero on the stored side.
    packed.m_Normals.m_Range *= 1.5f;
    ASSERT_TRUE(DecompressMesh(packed, *back, refusal)) << refusal;
    const Vector3f n2 = Element<Vector3f>(*back, kShaderChannelNormal, 2);
    EXPECT_NEAR(n2.x * n2.x + n2.y * n2.y, 1.0f, 1e-5f);
    // Minus zero compares equal to zero, so the sign bit needs a check of its own.
    EXPECT_TRUE(n2.z == 0.0f && std::signbit(n2.z));
}

TEST_F(MeshTest, LevelTwoMeshReadsBackWithinOneStepAndClonesExactly)
{
    Mesh* mesh = NewQuad();
    mesh->SetName("Packed");
    // The values run from -2 to 5 across different axes, so the test shows that x, y and z share
    // one range.
    const Vector3f positions[] = {{-2, 0, 0}, {1, 0.3f, 0}, {1, 1, 5}, {0.123f, 1, 0}};
    mesh->SetVertices(positions, 4);
    const PackedColorRGBA colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 255}};
    mesh->SetColors32(colors, 4);
    mesh->SetSubMeshCount(2, true);
    const int32_t second[] = {3, 2, 1};
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1));
    mesh->m_Skin = {Influence(1, 0, 0, 0), Influence(0.5f, 0.5f, 0, 0), Influence(1, 0, 0, 0), Influence(1, 0, 0, 0)};
    // Influence uses bone indices up to 13, so 14 bind poses cover them all.
    mesh->m_BindPose.resize(14);
    mesh->m_MeshCompression = 2;

    const std::vector<uint8_t> bytes = WriteObjectToBytes(*mesh, 0);
    Mesh* back = NewMesh();
    LogCapture capture;
    // The reader must consume exactly what was written; a packed field of the wrong length would
    // shift everything after it.
    EXPECT_EQ(ReadObjectFromBytes(bytes, *back, 64, 0), bytes.size());
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_FALSE(back->WasLoadRefused());
    EXPECT_EQ(back->GetVertexCount(), 4u);
    // Indices are integers and must come back exactly, unlike the positions below.
    EXPECT_EQ(back->GetIndexBuffer(), mesh->GetIndexBuffer());
    ASSERT_EQ(back->GetSubMeshCount(), 2u);
    for (uint32_t s = 0; s < 2; ++s)
    {
        EXPECT_EQ(back->GetSubMesh(s).firstByte, mesh->GetSubMesh(s).firstByte);
        EXPECT_EQ(back->GetSubMesh(s).indexCount, mesh->GetSubMesh(s).indexCount);
        EXPECT_EQ(back->GetSubMesh(s).localAABB.m_Extent, mesh->GetSubMesh(s).localAABB.m_Extent);
    }
    // 16 bits over a range of 7 (from -2 to 5).
    const float step = 7.0f / 65535 * 1.01f;
    const std::vector<Vector3f> read = Positions(*back);
    for (uint32_t v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(read[v][c], positions[v][c], step) << v << "," << c;
    // Compared as whole 32-bit words, so a lost bit or a swapped colour byte fails.
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(Element<uint32_t>(*back, kShaderChannelColor, v), colors[v].GetWord());
    ASSERT_EQ(back->m_Skin.size(), 4u);
    EXPECT_FLOAT_EQ(back->m_Skin[1].weight[1], 16.0f / 31);
    EXPECT_EQ(back->m_BindPose.size(), 14u);
    // Skinned: positions in a stream of their own.
    EXPECT_EQ(back->GetVertexData().GetStream(0).channelMask, 1u << kShaderChannelVertex);

    // A clone copies the geometry plain: exact, not requantised.
    Mesh* clone = static_cast<Mesh*>(CloneObject(*mesh));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Positions(*clone), Positions(*mesh));
    // Going through the packed form would have given 16 / 31, about 0.516, so an exact 0.5 shows
    // that the clone bypassed it. The compression level itself is still copied.
    EXPECT_EQ(clone->m_Skin[1].weight[1], 0.5f);
    EXPECT_EQ(clone->GetIndexBuffer(), mesh->GetIndexBuffer());
    EXPECT_EQ(clone->m_MeshCompression, 2);
}
