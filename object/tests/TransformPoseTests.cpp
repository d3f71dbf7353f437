// Tests of transform poses: scale kinds, world conversions, the cached world matrix and its kind bits.
#include "object/Transform.h"

#include "object/tests/GameObjectFixture.h"
#include "object/tests/SerializeTestSupport.h"
#include "serialize/TransferFlags.h"

#include <cmath>
#include <cstring>
#include <functional>

// Builds small chains of transforms, writes local or world values and checks the world matrices,
// conversions and kind bits that come out. Matrices are computed on demand and cached per
// transform, so many tests depend on which caches are valid at the moment of a read: they
// invalidate from the top, read from the lowest transform and then look at IsCacheValid. Where
// only the geometry matters the comparison has a tolerance; where the cached path must equal the
// general matrix product, the bytes are compared.
class TransformPose : public GameObjectTest
{
protected:
    Transform* MakeTransform(Transform* parent = nullptr)
    {
        return MakeGameObject("t", parent)->FindTransform();
    }
    static void ExpectNear(const Vector3f& actual, const Vector3f& expected)
    {
        // The tolerance is absolute, so it suits the small coordinates used here and would be too
        // tight for values in the thousands.
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
};

TEST_F(TransformPose, ScaleKinds)
{
    struct Case
    {
        Vector3f scale;
        uint8_t kind;
    };
    // 0 is unit, 1 uniform and 2 non-uniform scale; 6 is 2 plus a 4 for an odd number of negative
    // axes. Three equal negative factors therefore count as 6, not as uniform. A deviation of
    // 0.00005 still counts as unit, and all zeros are uniform.
    const Case cases[] = {{{1.00005f, 1, 1}, 0}, {{2, 2, 2}, 1}, {{-2, -2, -2}, 6},
                          {{1, 2, 3}, 2},        {{1, -2, 3}, 6}, {{0, 0, 0}, 1}};
    Transform* t = MakeTransform();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        // One transform takes all the scales in turn, so the kind must also lose bits again: from
        // 6 to 2 the mirroring bit goes away.
        t->SetLocalScale(c.scale);
        EXPECT_EQ(t->GetScaleKind(), c.kind);
    }
}

TEST_F(TransformPose, MirroringsCancelInPairs)
{
    Transform* father = MakeTransform();
    Transform* child = MakeTransform(father);
    father->SetLocalScale({-1, 1, 1});
    child->SetLocalScale({-1, 1, 1});
    Matrix4x4f m;
    // Two mirrored x axes give -1 * -1 = 1, so the odd bit cancels, while non-uniform scale
    // anywhere in the chain stays. The child is asked before the father, so its answer can't lean
    // on an earlier read of the father.
    EXPECT_EQ(child->ComputeLocalToWorldMatrix(m), uint32_t(kTransformKindNonUniformScale));
    EXPECT_EQ(father->ComputeLocalToWorldMatrix(m), uint32_t(kTransformKindNonUniformScale | kTransformKindOddMirroring));
    Vector3f position;
    Quaternionf rotation;
    // The kind returned with position and rotation must agree with the one returned with the
    // matrix.
    EXPECT_EQ(child->GetWorldPositionRotationAndKind(position, rotation), uint32_t(kTransformKindNonUniformScale));
}

TEST_F(TransformPose, WorldConversionsRoundTrip)
{
    Transform* father = MakeTransform();
    // A rotated father with unequal scale above a rotated child gives a sheared world matrix, the
    // case in which a shortcut through plain position, rotation and scale would give wrong points.
    father->SetLocalTRS({1, 2, 3}, EulerToQuaternion({0.3f, 0.5f, 0.1f}), {2, 3, 4});
    Transform* child = MakeTransform(father);
    child->SetLocalTRS({-1, 0.5f, 2}, EulerToQuaternion({0.2f, -0.4f, 0.9f}), {1, 1, 1});

    const Vector3f local(0.25f, -3, 7);
    const Vector3f world = child->TransformPoint(local);
    // The point conversions and the matrices are checked against each other in both directions, so
    // an error in one of them can't hide behind a matching error in its inverse.
    ExpectNear(world, child->GetLocalToWorldMatrix().MultiplyPoint3(local));
    ExpectNear(child->InverseTransformPoint(world), local);
    ExpectNear(child->GetWorldToLocalMatrix().MultiplyPoint3(world), local);
    ExpectNear(child->GetWorldPosition(), child->GetLocalToWorldMatrix().GetPosition());
    ExpectNear(child->DirectionToLocal(child->TransformDirection({0, 0, 1})), {0, 0, 1});

    child->SetWorldPosition({5, 5, 5});
    ExpectNear(child->GetWorldPosition(), {5, 5, 5});
    const Quaternionf wanted = EulerToQuaternion({0.1f, 0.2f, 0.3f});
    child->SetWorldRotation(wanted);
    const Quaternionf got = child->GetWorldRotation();
    // q and -q are the same rotation, so the dot product may come out as 1 or -1; only its size
    // counts.
    EXPECT_NEAR(std::fabs(Dot(got, wanted)), 1.0f, 1e-5f);
    // The transform is moved so that the given local point, not its own origin, lands on the world
    // position.
    child->SetWorldPositionOfLocalPoint({0, 0, 0}, local);
    ExpectNear(child->TransformPoint(local), {0, 0, 0});

    // These angles are degrees, while EulerToQuaternion takes radians; 30 radians would not come
    // back as 30.
    child->SetLocalEulerAngles({30, 45, 60});
    ExpectNear(child->GetLocalEulerAngles(), {30, 45, 60});
}

TEST_F(TransformPose, DegenerateInputsGiveFiniteResults)
{
    Transform* father = MakeTransform();
    father->SetLocalScale({0, 1, 1});
    Transform* child = MakeTransform(father);
    const Vector3f local = child->InverseTransformPoint({3, 4, 5});
    // The father's x scale is 0 and has no inverse. That axis gives 0 instead of 3 / 0, and the
    // other two pass through unchanged.
    EXPECT_EQ(local, Vector3f(0, 4, 5));

    child->SetLocalRotation({0, 0, 0, 0});
    // A quaternion of length zero can't be normalised, so the identity is stored in its place.
    EXPECT_EQ(child->GetLocalRotation(), Quaternionf(0, 0, 0, 1));

    // q and -q are one rotation: nothing is stored or recorded.
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    child->SetLocalRotation(q);
    const Quaternionf stored = child->GetLocalRotation();
    child->SetLocalRotationDeferred(stored * -1.0f);
    EXPECT_EQ(child->GetLocalRotation(), stored);
    // A mask of 0 means that a later flush has nothing to announce for this write.
    EXPECT_EQ(child->GetPendingChangeMask(), 0);

    Transform* rigid = MakeTransform();
    rigid->SetLocalPosition({1, 2, 3});
    Matrix4x4f scaleMatrix;
    // Without scale in the chain the kind is 0, yet the matrix is still written, as identity; the
    // position of (1, 2, 3) must not show up in it.
    EXPECT_EQ(rigid->GetWorldScaleMatrix(scaleMatrix), 0u);
    EXPECT_TRUE(scaleMatrix.IsIdentity(1e-6f));
}

TEST_F(TransformPose, SplitScaleMovesNonUniformScaleOutOfTheWorldMatrix)
{
    Transform* father = MakeTransform();
    father->SetLocalTRS({1, 0, 0}, EulerToQuaternion({0, 0.7f, 0}), {1, 2, 3});
    Transform* child = MakeTransform(father);
    child->SetLocalPosition({0, 1, 0});
    Matrix4x4f world;
    Matrix4x4f scale;
    // Starts at a value that neither case expects, so both checks prove that the call wrote it.
    float uniform = 0;
    EXPECT_EQ(child->ComputeWorldMatrixSplitScale(world, scale, uniform), uint32_t(kTransformKindNonUniformScale));
    EXPECT_EQ(uniform, 1.0f);
    Matrix4x4f product;
    MultiplyMatrix4x4(world, scale, product);
    // For non-uniform scale the two parts multiply back to the full matrix, in the order world
    // times scale, and the uniform factor is 1.
    EXPECT_TRUE(product.CompareApproximately(child->GetLocalToWorldMatrix(), 1e-5f));

    father->SetLocalScale({2, 2, 2});
    EXPECT_EQ(child->ComputeWorldMatrixSplitScale(world, scale, uniform), uint32_t(kTransformKindUniformScale));
    // Uniform scale is reported as the single factor 2 instead, and the scale matrix is identity.
    EXPECT_EQ(uniform, 2.0f);
    EXPECT_TRUE(scale.IsIdentity(1e-6f));
}

TEST_F(TransformPose, LongChainFillsThirtyTwoCachesPerPass)
{
    std::vector<Transform*> chain{MakeTransform()};
    for (int i = 1; i < 40; ++i)
    {
        chain.push_back(MakeTransform(chain.back()));
        chain.back()->SetLocalTRS({0.5f, 0.25f * i, 0}, EulerToQuaternion({0.01f * i, 0.02f, 0}), {1, 1, 1});
    }
    // Scale at the root only: its kind bit has to come down through all 40 levels to the last
    // transform.
    chain.front()->SetLocalScale({1, 1, 2});
    // Makes all 40 caches invalid, whatever building the chain left behind, so the count below
    // starts from a known state.
    chain.front()->InvalidateCachesRecursive();

    Matrix4x4f expected;
    chain.front()->ComputeLocalMatrix(expected);
    for (size_t i = 1; i < chain.size(); ++i)
    {
        Matrix4x4f local;
        chain[i]->ComputeLocalMatrix(local);
        // The output is also an input here, so the multiply must read its operands before it
        // overwrites them.
        MultiplyMatrix4x4(expected, local, expected);
    }
    Matrix4x4f m;
    EXPECT_EQ(chain.back()->ComputeLocalToWorldMatrix(m), uint32_t(kTransformKindNonUniformScale));
    EXPECT_TRUE(m.CompareApproximately(expected, 1e-4f));
    for (size_t i = 0; i < chain.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The read starts at index 39 and fills 32 caches upwards, 39 down to 8. The eight
        // transforms from 7 to the root take part in the product but stay invalid.
        EXPECT_EQ(chain[i]->IsCacheValid(), i >= 8);
    }

    // A silent move keeps the old matrix until it is announced.
    const Matrix4x4f before = chain.back()->GetLocalToWorldMatrix();
    chain.back()->SetWorldPositionSilently({100, 0, 0});
    EXPECT_TRUE(chain.back()->GetLocalToWorldMatrix().CompareApproximately(before, 1e-6f));
    // The announcement invalidates the cache, and the next read then picks up the position written
    // before.
    chain.back()->NotifyChanged(kPositionChanged);
    EXPECT_NEAR(chain.back()->GetLocalToWorldMatrix().GetPosition().x, 100.0f, 1e-3f);
}

// A cached world matrix is the father's world matrix times the local matrix of the matrix builders, bit for bit,
// signs of zero and non-finite products included.
TEST_F(TransformPose, WorldMatrixIsTheFathersTimesTheLocalMatrixBitForBit)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        Vector3f eulerRadians;
        Vector3f scale;
    };
    // The first case is unit scale and uses the builder without scale. In the huge case 3e38 *
    // 3e38 overflows a float to infinity, and infinity times 0 gives NaN, so later products must
    // treat such values exactly as the general multiply does.
    const Case cases[] = {
        {"unit scale", {1, 2, 3}, {0.3f, -0.2f, 0.1f}, {1, 1, 1}},
        {"uniform scale", {-4, 0.5f, 9}, {1.2f, 0.4f, -2.0f}, {2, 2, 2}},
        {"non-uniform mirroring scale", {0.1f, 0.2f, 0.3f}, {0.0f, 3.0f, 0.0f}, {1, -2, 3}},
        {"negative zeros", {-0.0f, 0.0f, -0.0f}, {0, 0, 0}, {-0.0f, 1, -0.0f}},
        {"huge values", {3e38f, -3e38f, 1}, {0.7f, 0.7f, 0.7f}, {3e38f, 1, 1}},
        {"infinite scale", {0, 0, 0}, {0, 0, 0}, {INFINITY, 1, 1}},
    };
    Transform* grandfather = MakeTransform();
    grandfather->SetLocalTRS({-1, 0, 2}, EulerToQuaternion({0.5f, 0.25f, 0}), {1, 1, -3});
    Transform* father = MakeTransform(grandfather);
    Transform* child = MakeTransform(father);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Quaternionf rotation = EulerToQuaternion(c.eulerRadians);
        father->SetLocalTRS(c.position, rotation, c.scale);
        // The child has unit scale in all cases, so under a scaled father the pass mixes both
        // kinds of local matrix.
        child->SetLocalTRS(c.position, Conjugate(rotation), {1, 1, 1});

        Matrix4x4f expectedLocal;
        // The expected matrix must come from the same builder the transform chooses by its scale
        // kind, since the two builders need not agree in the last bits or in the signs of zeros.
        if (father->GetScaleKind() != kScaleKindUnit)
            expectedLocal.SetTRS(father->GetLocalPosition(), father->GetLocalRotation(), father->GetLocalScale());
        else
            expectedLocal.SetTR(father->GetLocalPosition(), father->GetLocalRotation());
        Matrix4x4f local;
        father->ComputeLocalMatrix(local);
        // Bytes are compared because == on floats takes -0 for 0 and finds a NaN unequal to
        // itself.
        EXPECT_EQ(std::memcmp(local.m_Data, expectedLocal.m_Data, sizeof(local.m_Data)), 0);

        // Read from the child first: one pass fills the father's cache and then the child's from it.
        Matrix4x4f childWorld;
        child->ComputeLocalToWorldMatrix(childWorld);
        Matrix4x4f expectedFather;
        MultiplyMatrix4x4(grandfather->GetLocalToWorldMatrix(), expectedLocal, expectedFather);
        Matrix4x4f childLocal;
        child->ComputeLocalMatrix(childLocal);
        Matrix4x4f expectedChild;
        MultiplyMatrix4x4(expectedFather, childLocal, expectedChild);
        const Matrix4x4f fatherWorld = father->GetLocalToWorldMatrix();
        EXPECT_EQ(std::memcmp(fatherWorld.m_Data, expectedFather.m_Data, sizeof(fatherWorld.m_Data)), 0);
        EXPECT_EQ(std::memcmp(childWorld.m_Data, expectedChild.m_Data, sizeof(childWorld.m_Data)), 0);

        // Only the child announced: it alone is recomputed, from the father's cache, to the same bits.
        child->SetLocalPosition(child->GetLocalPosition());
        ASSERT_TRUE(father->IsCacheValid());
        ASSERT_FALSE(child->IsCacheValid());
        Matrix4x4f childAgain;
        child->ComputeLocalToWorldMatrix(childAgain);
        EXPECT_EQ(std::memcmp(childAgain.m_Data, expectedChild.m_Data, sizeof(childAgain.m_Data)), 0);
    }
}

// Past 31 invalid transforms the rest of the chain is combined bottom-up, each ancestor's local matrix times the
// product below it; that product too is the general product's, bit for bit.
TEST_F(TransformPose, DeepPassProductIsTheGeneralProductBitForBit)
{
    std::vector<Transform*> chain{MakeTransform()};
    chain.front()->SetLocalTRS({3, -2, 1}, EulerToQuaternion({0.1f, 0.2f, 0.3f}), {1, -2, 3});
    for (int i = 1; i < 40; ++i)
    {
        chain.push_back(MakeTransform(chain.back()));
        // Every fourth transform has unit scale and the others a z scale of negative zero, so the
        // product meets both builders and signed zeros.
        chain.back()->SetLocalTRS({0.5f * i, -0.0f, 0.25f}, EulerToQuaternion({0.03f * i, -0.02f, 0.7f}),
                                  i % 4 == 0 ? Vector3f(1, 1, 1) : Vector3f(1.5f, 0.5f, -0.0f));
    }
    // With all 40 invalid, the pass from index 39 caches 39 down to 9 as its 31 ordinary
    // transforms and index 8 from the combined rest.
    chain.front()->InvalidateCachesRecursive();
    Matrix4x4f ignored;
    chain.back()->ComputeLocalToWorldMatrix(ignored);

    // The transform at index 8 is the one the deep pass filled: its product runs from itself up to the root.
    Matrix4x4f expected;
    chain[8]->ComputeLocalMatrix(expected);
    // Float products depend on the grouping, so the expected value must be built upwards in the
    // same order as the deep pass; from the root down it could differ in the last bits. The index
    // is signed so that the loop can end below 0.
    for (int i = 7; i >= 0; --i)
    {
        Matrix4x4f local;
        chain[static_cast<size_t>(i)]->ComputeLocalMatrix(local);
        MultiplyMatrix4x4(local, expected, expected);
    }
    // If this cache were invalid, the read below would compute the matrix afresh over a chain of
    // only nine and no longer show the deep pass's result.
    ASSERT_TRUE(chain[8]->IsCacheValid());
    ASSERT_FALSE(chain[7]->IsCacheValid());
    const Matrix4x4f deep = chain[8]->GetLocalToWorldMatrix();
    EXPECT_EQ(std::memcmp(deep.m_Data, expected.m_Data, sizeof(deep.m_Data)), 0);
}

// The world update reuses each transform's local matrix while its local values stand. Every way of writing them must
// drop it, the silent and deferred ones too: once the world matrix is recomputed it is the father's world matrix times
// the local matrix of the values now held, bit for bit.
TEST_F(TransformPose, EveryWriterOfLocalValuesRefreshesTheLocalMatrix)
{
    struct Case
    {
        const char* name;
        // Changes target; other is a second root that serves as the source or the new father where
        // a writer needs one.
        std::function<void(Transform& target, Transform& other)> write;
    };
    const Quaternionf turn = EulerToQuaternion({0.4f, -0.3f, 1.1f});
    const Case cases[] = {
        {"SetLocalPosition", [](Transform& t, Transform&) { t.SetLocalPosition({5, -6, 7}); }},
        {"SetWorldPosition", [](Transform& t, Transform&) { t.SetWorldPosition({5, -6, 7}); }},
        {"SetWorldPositionOfLocalPoint",
         [](Transform& t, Transform&) { t.SetWorldPositionOfLocalPoint({5, -6, 7}, {1, 0, 0}); }},
        {"SetLocalRotation", [&](Transform& t, Transform&) { t.SetLocalRotation(turn); }},
        {"SetLocalEulerAngles", [](Transform& t, Transform&) { t.SetLocalEulerAngles({10, 20, 30}); }},
        {"SetWorldRotation", [&](Transform& t, Transform&) { t.SetWorldRotation(turn); }},
        {"SetWorldRotationUnnormalised", [&](Transform& t, Transform&) { t.SetWorldRotationUnnormalised(turn); }},
        {"SetWorldPositionAndRotation",
         [&](Transform& t, Transform&) { t.SetWorldPositionAndRotation({5, -6, 7}, turn); }},
        {"SetLocalScale", [](Transform& t, Transform&) { t.SetLocalScale({2, 3, -4}); }},
        {"SetLocalScale to unit", [](Transform& t, Transform&) { t.SetLocalScale({1, 1, 1}); }},
        {"SetLocalTRS", [&](Transform& t, Transform&) { t.SetLocalTRS({5, -6, 7}, turn, {2, 2, 2}); }},
        {"SetWorldPositionSilently", [](Transform& t, Transform&) { t.SetWorldPositionSilently({5, -6, 7}); }},
        {"SetWorldRotationSilently", [&](Transform& t, Transform&) { t.SetWorldRotationSilently(turn); }},
        {"SetWorldPositionAndRotationSilently",
         [&](Transform& t, Transform&) { t.SetWorldPositionAndRotationSilently({5, -6, 7}, turn); }},
        {"SetWorldScaleFromMatrix",
         [](Transform& t, Transform&) {
             // Writes through a world scale matrix, so the local scale has to be derived under the
             // father's scale of (1, 2, -1).
             Matrix3x3f m;
             m.SetScale({3, 4, 5});
             t.SetWorldScaleFromMatrix(m);
         }},
        {"SetLocalPositionDeferred", [](Transform& t, Transform&) { t.SetLocalPositionDeferred({5, -6, 7}); }},
        {"SetLocalRotationDeferred", [&](Transform& t, Transform&) { t.SetLocalRotationDeferred(turn); }},
        {"SetLocalScaleDeferred", [](Transform& t, Transform&) { t.SetLocalScaleDeferred({2, 3, -4}); }},
        {"SetLocalValuesFromStorage",
         [&](Transform& t, Transform&) { t.SetLocalValuesFromStorage(turn, {5, -6, 7}, {2, 3, 4}); }},
        {"Reset", [](Transform& t, Transform&) { t.Reset(); }},
        {"CheckConsistency",
         [](Transform& t, Transform&) {
             // A rotation of length 2 and a non-finite position, taken into the cache first, are repaired.
             t.SetLocalValuesFromStorage({0, 0, 0, 2}, {NAN, 1, 2}, {1, 1, 1});
             Matrix4x4f ignored;
             t.GetParent()->InvalidateCachesRecursive();
             t.ComputeLocalToWorldMatrix(ignored);
             t.CheckConsistency();
         }},
        {"MergeTransformInto",
         [](Transform& t, Transform& other) { MergeTransformInto(other, t, true); }},
        {"reading stored values",
         [](Transform& t, Transform& other) {
             // The values go through bytes, so the reading path writes the fields without any of
             // the setters above.
             const std::vector<uint8_t> bytes = WriteObjectToBytes(other, kTransferCloning);
             ReadObjectFromBytes(bytes, t, bytes.size(), kTransferCloning);
         }},
        {"SetParent keeping the world pose",
         [](Transform& t, Transform& other) { t.SetParent(&other, kSetParentKeepWorldPose); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New transforms for each case, so no pending change or cached matrix of one writer can
        // help the next.
        Transform* father = MakeTransform();
        father->SetLocalTRS({1, 2, 3}, EulerToQuaternion({0.3f, 0.5f, 0.1f}), {1, 2, -1});
        Transform* target = MakeTransform(father);
        target->SetLocalTRS({-1, 0.5f, 4}, EulerToQuaternion({-0.2f, 0.1f, 0.9f}), {1.5f, 1.5f, 1.5f});
        Transform* other = MakeTransform();
        other->SetLocalTRS({9, 8, 7}, EulerToQuaternion({1.0f, 0.0f, -0.5f}), {0.5f, 1, 2});

        Matrix4x4f before;
        // Fills the caches, including the target's local matrix. Without this read there would be
        // no old matrix for a writer to leave behind, and the last check would prove nothing.
        target->ComputeLocalToWorldMatrix(before);
        c.write(*target, *other);
        // Recomputed whatever the writer announced: only the local matrix's freshness is under test.
        Transform* top = target->GetParent() != nullptr ? target->GetParent() : target;
        top->InvalidateCachesRecursive();
        Matrix4x4f after;
        target->ComputeLocalToWorldMatrix(after);

        Matrix4x4f expected;
        target->ComputeLocalMatrix(expected);
        if (Transform* newFather = target->GetParent())
        {
            // Both possible fathers are roots, so the father's local matrix is also its world
            // matrix.
            Matrix4x4f fatherLocal;
            newFather->ComputeLocalMatrix(fatherLocal);
            MultiplyMatrix4x4(fatherLocal, expected, expected);
        }
        // Guards against a writer that changes nothing, for which the comparison below would hold
        // trivially.
        EXPECT_NE(std::memcmp(before.m_Data, expected.m_Data, sizeof(expected.m_Data)), 0) << "nothing was written";
        EXPECT_EQ(std::memcmp(after.m_Data, expected.m_Data, sizeof(after.m_Data)), 0);
    }
}
