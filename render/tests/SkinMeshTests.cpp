// Tests of CPU skinning and blend shapes: the bone loops, the kernels against the strided loop, and the
// blend-shape frame choice with its checks.
#include "render/SkinMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/Matrix4x4.h"
#include "core/VertexKernels.h"
#include "gfx/GfxDeviceTypes.h"
#include "render/MeshStoredTypes.h"
#include "tests/support/LogCapture.h"

namespace
{
Matrix4x4f Translation(float x, float y, float z)
{
    // A default matrix is the identity, so only the last column needs writing: Translation(1, 2,
    // 0) takes the origin to (1, 2, 0).
    Matrix4x4f m;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

// Vertices of floats: position, then optionally normal, tangent, then `extra` padding floats (other channels).
struct Stream
{
    bool normals = false;
    bool tangents = false;
    int32_t extra = 0;
    int32_t count = 0;
    std::vector<float> data;

    // A vertex with normal and tangent and no padding has 3 + 3 + 4 = 10 floats, a stride of 40
    // bytes.
    int32_t Floats() const { return 3 + (normals ? 3 : 0) + (tangents ? 4 : 0) + extra; }
    int32_t Stride() const { return Floats() * 4; }
    // Counts in floats, not bytes: with 10 floats per vertex, vertex 2 starts at float 20. The
    // data must already match the current flags and padding.
    float* Vertex(int32_t i) { return data.data() + static_cast<size_t>(i) * Floats(); }
};

Stream MakeStream(int32_t count, bool normals, bool tangents, int32_t extra, uint32_t seed)
{
    // The flags, padding and count are set first because Floats() reads them to size the data. The
    // same seed and sizes give the same values again.
    Stream s{normals, tangents, extra, count, {}};
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    s.data.resize(static_cast<size_t>(count) * s.Floats());
    for (float& f : s.data)
        f = value(random);
    return s;
}

SkinMeshInfo InfoFor(Stream& source, std::vector<float>& output)
{
    // -7 lies outside the -2 to 2 range of the random sources, so a float that skinning did not
    // write can be recognised.
    output.assign(source.data.size(), -7.0f);
    SkinMeshInfo info;
    // The info points into the source and output vectors and owns nothing; neither may be resized
    // or destroyed while it is in use. Bones and blend shapes are left for the test to fill in.
    info.sourceBegin = reinterpret_cast<const uint8_t*>(source.data.data());
    info.sourceEnd = info.sourceBegin + source.data.size() * 4;
    info.outVertices = output.data();
    info.vertexCount = source.count;
    info.sourceStride = info.outputStride = source.Stride();
    info.skinNormals = source.normals;
    info.skinTangents = source.tangents;
    info.normalOffset = 12;
    // Offsets are in bytes: the position takes 12, and a normal another 12, so the tangent starts
    // at 24, or at 12 when there is no normal.
    info.tangentOffset = source.normals ? 24 : 12;
    return info;
}

void ExpectNear(const std::vector<float>& a, const std::vector<float>& b, float tolerance)
{
    // The sizes are checked first because the loop indexes both vectors by the length of one. A
    // failure ends this helper, not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << "float " << i;
}

// One channel per entry of fullWeights lists; every frame moves vertex 0 by (frame + 1, 0, 0).
BlendShapeData ShapesWithFrames(const std::vector<std::vector<float>>& channelFullWeights)
{
    BlendShapeData data;
    for (const std::vector<float>& weights : channelFullWeights)
    {
        MeshBlendShapeChannel channel;
        channel.name = "shape" + std::to_string(data.channels.size());
        // Taken before the channel's own frames are added, so it is the index of its first frame.
        // For {{50, 100}, {100}} the channels start at frames 0 and 2.
        channel.frameIndex = static_cast<int32_t>(data.shapes.size());
        channel.frameCount = static_cast<int32_t>(weights.size());
        for (float full : weights)
        {
            BlendShapeVertex vertex;
            // Frames are numbered across all channels, so each moves x by a different amount: 1, 2
            // and 3 for {{50, 100}, {100}}. A result then tells which frames took part.
            vertex.vertex = {static_cast<float>(data.shapes.size() + 1), 0, 0};
            vertex.normal = {0, 1, 0};
            vertex.index = 0;
            // The first value is the index the vertex will have, so this has to come before the
            // vertex is pushed. Shapes, vertices and full weights grow together, one entry each
            // per frame.
            data.shapes.push_back({static_cast<uint32_t>(data.vertices.size()), 1, true, false});
            data.vertices.push_back(vertex);
            data.fullWeights.push_back(full);
        }
        data.channels.push_back(channel);
    }
    return data;
}
} // namespace

TEST(SkinMeshTest, IdentityBoneReturnsTheSourceAndTwoBonesAverage)
{
    Stream source = MakeStream(5, true, true, 0, 1);
    std::vector<float> output;
    SkinMeshInfo info = InfoFor(source, output);
    const Matrix4x4f identity;
    std::vector<BoneInfluence1> one(5, BoneInfluence1{0});
    info.boneMatrices = &identity;
    info.boneCount = 1;
    info.bonesPerVertex = 1;
    info.influences = one.data();
    SkinMesh(info);
    // The layout has position, normal and tangent, so this checks that the identity leaves all ten
    // floats of a vertex as they were.
    ExpectNear(output, source.data, 1e-6f);

    const Matrix4x4f bones[2] = {Translation(0, 0, 0), Translation(1, 2, 0)};
    // Half of no movement plus half of (1, 2, 0) moves each vertex by (0.5, 1, 0), which the loop
    // below expects.
    std::vector<BoneInfluence2> two(5, BoneInfluence2{{0.5f, 0.5f}, {0, 1}});
    info.boneMatrices = bones;
    info.boneCount = 2;
    info.bonesPerVertex = 2;
    info.influences = two.data();
    // Skinning reads the source and not its earlier result, so the same info and output can be
    // used again without adding up the two runs.
    SkinMesh(info);
    for (int32_t v = 0; v < 5; ++v)
    {
        const float* in = source.Vertex(v);
        const float* out = output.data() + static_cast<size_t>(v) * source.Floats();
        EXPECT_NEAR(out[0], in[0] + 0.5f, 1e-6f);
        EXPECT_NEAR(out[1], in[1] + 1.0f, 1e-6f);
        EXPECT_NEAR(out[2], in[2], 1e-6f);
        for (int i = 3; i < 10; ++i)   // translation leaves normals and tangents alone
            EXPECT_NEAR(out[i], in[i], 1e-6f);
    }
}

TEST(SkinMeshTest, KernelsAndStridedLoopAgreeForEveryBoneCountAndLayout)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Matrix4x4f bones[6];
    // All 16 entries are random, so the bones are general matrices and a mixed-up row or column
    // shows in the result.
    for (Matrix4x4f& bone : bones)
        for (float& f : bone.m_Data)
            f = value(random);
    const int32_t count = 37;   // not a multiple of the kernels' width
    std::vector<BoneInfluence1> one(count);
    std::vector<BoneInfluence2> two(count);
    std::vector<BoneInfluence4> four(count);
    for (int32_t v = 0; v < count; ++v)
    {
        one[v].boneIndex = v % 6;
        two[v] = {{0.3f, 0.7f}, {v % 6, (v + 1) % 6}};
        // Indices wrap within the six bones and the weights add up to 1. Vertex 5 gets bones 5, 1,
        // 2 and 5, so one bone named twice in a vertex is covered as well.
        four[v] = {{0.1f, 0.2f, 0.3f, 0.4f}, {v % 6, (v + 2) % 6, (v + 3) % 6, 5}};
    }
    // The element type is lost here; the bones per vertex at the same position in the next array
    // tell SkinMesh how to read the entries, so both arrays must keep the same order.
    const void* influences[3] = {one.data(), two.data(), four.data()};
    const int32_t bonesPerVertex[3] = {1, 2, 4};
    struct Layout
    {
        bool normals, tangents;
    };
    for (const Layout layout : {Layout{false, false}, Layout{true, false}, Layout{true, true}})
        for (int b = 0; b < 3; ++b)
        {
            SCOPED_TRACE(testing::Message() << "bones " << bonesPerVertex[b] << " normals " << layout.normals
                                            << " tangents " << layout.tangents);
            // The returned info still points at the stream and output passed in, so both have to
            // stay alive while it is used.
            auto skin = [&](Stream& stream, std::vector<float>& out) {
                SkinMeshInfo info = InfoFor(stream, out);
                info.boneMatrices = bones;
                info.boneCount = 6;
                info.bonesPerVertex = bonesPerVertex[b];
                info.influences = influences[b];
                SkinMesh(info);
                return info;
            };
            Stream packed = MakeStream(count, layout.normals, layout.tangents, 0, 11);
            std::vector<float> kernelOut;
            const SkinMeshInfo info = skin(packed, kernelOut);
            std::vector<float> loopOut(kernelOut.size(), -7.0f);
            // The strided loop is called directly with the same inputs. The output is passed
            // separately because info.outVertices still points at kernelOut, the result to compare
            // with.
            SkinVerticesStrided(info, info.sourceBegin, reinterpret_cast<uint8_t*>(loopOut.data()));
            ExpectNear(kernelOut, loopOut, 1e-6f);

            // The same vertices with two more floats per vertex (another channel) take the strided loop and
            // leave those floats as they were.
            Stream wide = packed;
            // The extra floats change Floats() at once, so the copied data no longer fits the
            // layout and is rebuilt vertex by vertex from the packed stream.
            wide.extra = 2;
            wide.data.clear();
            for (int32_t v = 0; v < count; ++v)
            {
                wide.data.insert(wide.data.end(), packed.Vertex(v), packed.Vertex(v) + packed.Floats());
                // These source values differ from the -7 fill, so copying them to the output would
                // be noticed.
                wide.data.insert(wide.data.end(), {100.0f + v, 200.0f});
            }
            std::vector<float> wideOut;
            skin(wide, wideOut);
            for (int32_t v = 0; v < count; ++v)
            {
                const float* out = wideOut.data() + static_cast<size_t>(v) * wide.Floats();
                // The two outputs have different strides: with normals and tangents a wide vertex
                // is 12 floats and a packed one 10, so each is indexed by its own size.
                for (int i = 0; i < packed.Floats(); ++i)
                    ASSERT_NEAR(out[i], loopOut[static_cast<size_t>(v) * packed.Floats() + i], 1e-6f);
                EXPECT_EQ(out[packed.Floats()], -7.0f);
            }
        }
}

TEST(SkinMeshTest, OddBoneCountsLeaveTheOutputAndNoWorkCopies)
{
    Stream source = MakeStream(4, true, false, 0, 3);
    std::vector<float> output;
    SkinMeshInfo info = InfoFor(source, output);
    const Matrix4x4f bones[3];
    std::vector<BoneInfluence4> four(4);
    info.boneMatrices = bones;
    info.boneCount = 3;
    info.bonesPerVertex = 3;
    info.influences = four.data();
    SkinMesh(info);
    // Three bones per vertex matches none of the one, two and four influence layouts, so every
    // float still holds the fill value.
    EXPECT_EQ(output, std::vector<float>(source.data.size(), -7.0f));
    // With no bones and no shapes the source is copied, whatever bonesPerVertex says. The output
    // still held the fill value, so the exact match shows that this call wrote it.
    info.boneCount = 0;
    SkinMesh(info);
    EXPECT_EQ(output, source.data);
}

TEST(SkinMeshTest, BlendShapeFrameChoice)
{
    struct Case
    {
        std::vector<float> fullWeights;
        float weight;
        float expectedX;   // source x is 0; frame k moves x by k + 1
    };
    // For full weights 50 and 100, weight 75 lies (75 - 50) / (100 - 50) = 0.5 of the way, giving
    // 0.5 * 1 + 0.5 * 2 = 1.5. Weight 25 is 25 / 50 = 0.5 of the first frame alone, and 250 stops
    // at the second frame's 2.
    const Case cases[] = {
        {{100}, 50, 0.5f},              // one frame, half way
        {{50, 100}, 75, 0.5f + 1.0f},   // between two frames: 0.5 of each
        {{50, 100}, 25, 0.5f},          // below the first frame
        {{50, 100}, 100, 2.0f},         // the second frame fully
        {{50, 100}, 250, 2.0f},         // past the last frame: the last frame fully
        {{100}, 0.00005f, 0.0f},        // below the threshold: nothing
        {{100}, 300, 1.0f},             // weight above 1 is taken as 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight);
        BlendShapeData data = ShapesWithFrames({c.fullWeights});
        Stream source = MakeStream(2, true, false, 0, 5);
        // With a zero source the output is the shape's movement alone.
        std::memset(source.data.data(), 0, source.data.size() * 4);
        std::vector<float> output;
        SkinMeshInfo info = InfoFor(source, output);
        info.blendShapes = &data;
        // One weight per channel, read through a pointer into the case. No bones are set, so this
        // is the path with shapes only.
        info.blendWeights = &c.weight;
        info.blendWeightCount = 1;
        SkinMesh(info);
        EXPECT_NEAR(output[0], c.expectedX, 1e-5f);
        // Position and normal make 6 floats per vertex, so float 6 is the x of vertex 1, which no
        // frame refers to.
        EXPECT_EQ(output[6], 0.0f);   // vertex 1 untouched
    }
}

TEST(SkinMeshTest, ShapesApplyBeforeBones)
{
    BlendShapeData data = ShapesWithFrames({{100}, {100}, {100}});
    // The three channels would move x by 1, 2 and 3 at full weight, so any share from the second
    // or third would add to the expected 0.5.
    const float weights[3] = {0.5f * 100, 0, 0.00005f};
    Stream source = MakeStream(2, true, false, 0, 5);
    std::memset(source.data.data(), 0, source.data.size() * 4);
    std::vector<float> output;
    SkinMeshInfo info = InfoFor(source, output);
    info.blendShapes = &data;
    info.blendWeights = weights;
    info.blendWeightCount = 3;
    const Matrix4x4f bone = Translation(0, 0, 3);
    std::vector<BoneInfluence1> one(2, BoneInfluence1{0});
    info.boneMatrices = &bone;
    info.boneCount = 1;
    info.bonesPerVertex = 1;
    info.influences = one.data();
    SkinMesh(info);
    EXPECT_NEAR(output[0], 0.5f, 1e-6f);   // only the first channel, at 0.5
    // The z movement comes from the bone alone and the x movement from the shape alone, so both
    // stages can be seen in one vertex.
    EXPECT_NEAR(output[2], 3.0f, 1e-6f);
    // Float 4 is the normal's y: half of the delta (0, 1, 0) on a zero normal. The bone's
    // translation does not touch it, and it is not brought back to unit length.
    EXPECT_NEAR(output[4], 0.5f, 1e-6f);   // its normal delta too
    // Float 8 is the z of vertex 1, which has no shape record but is still moved by the bone.
    EXPECT_NEAR(output[8], 3.0f, 1e-6f);
}

TEST(SkinMeshTest, BadBlendShapeRecordsAreSkippedWithOneError)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(BlendShapeData&);
    };
    // Each entry breaks one rule in data with 3 frames, 3 vertex records and a stream of 2
    // vertices: index 2 is one past the last vertex, 4 frames exceed the 3 there are, 5 vertices
    // exceed the 3 records, and 10 after 50 is not rising.
    const Case cases[] = {
        {"vertex index past the stream", [](BlendShapeData& d) { d.vertices[0].index = 2; }},
        {"frames past the shapes", [](BlendShapeData& d) { d.channels[0].frameCount = 4; }},
        {"negative first frame", [](BlendShapeData& d) { d.channels[0].frameIndex = -1; }},
        {"frame vertices past the records", [](BlendShapeData& d) { d.shapes[0].vertexCount = 5; }},
        {"falling full weights", [](BlendShapeData& d) { d.fullWeights[1] = 10; }},
        {"zero full weight", [](BlendShapeData& d) { d.fullWeights[0] = 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlendShapeData data = ShapesWithFrames({{50, 100}, {100}});
        c.spoil(data);
        // Weight 75 makes the first channel blend both of its frames. Left unspoiled it would add
        // 1.5 to the second channel's 3, so a result of 3 shows it was dropped whole.
        const float weights[2] = {75, 100};
        Stream source = MakeStream(2, true, false, 0, 5);
        std::memset(source.data.data(), 0, source.data.size() * 4);
        std::vector<float> output;
        SkinMeshInfo info = InfoFor(source, output);
        info.blendShapes = &data;
        info.blendWeights = weights;
        info.blendWeightCount = 2;
        // Created anew for each case, right before the call whose message is counted.
        LogCapture log;
        SkinMesh(info);
        EXPECT_EQ(log.Count("Blend shape channel 'shape0' does not fit its mesh"), 1);
        // The good channel (frame 2 moves vertex 0 by 3) still applies; the bad one adds nothing.
        EXPECT_NEAR(output[0], 3.0f, 1e-6f);
        EXPECT_EQ(output[6], 0.0f);
    }
}
