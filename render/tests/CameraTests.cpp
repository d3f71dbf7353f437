// Tests of Camera: the stored form byte by byte, the old orthographic name, Reset, the matrices and point
// conversions of perspective and orthographic cameras, the pixel rectangle, consistency and the target buffers.
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Quaternion.h"
#include "core/Ray.h"
#include "gfx/RenderSurface.h"
#include "object/ObjectTypeTree.h"
#include "object/tests/SerializeTestSupport.h"
#include "render/tests/CameraTestSupport.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "serialize/TypeTree.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Little-endian stored rows.
class CameraBytes
{
public:
    // Shifting puts the low byte first whatever the host's byte order: 0x00ff00f0 becomes f0 00 ff
    // 00. Returning the object lets a row be written as one chain in stored order.
    CameraBytes& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    CameraBytes& Float(float value)
    {
        // The bits are copied, not converted, so 1.0f is stored as 0x3f800000, the bytes 00 00 80
        // 3f.
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return Word(bits);
    }
    CameraBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Padding counts from the start of the buffer, not from the last field. After two words and
    // one byte the size is 9, so three zeros bring it to 12; a size already divisible by 4 gets
    // nothing.
    CameraBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// The names of the fields directly under the root of a dumped type tree.
std::vector<std::string> RootFieldNames(const std::string& dump)
{
    // A direct child of the root is indented by exactly two spaces, so the root line and deeper
    // fields are skipped. The name is cut at its first space: "  near clip plane float 4" gives
    // "near".
    std::vector<std::string> names;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line))
        if (line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ')
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}
} // namespace

// The expected bytes are written by hand instead of by the camera, so a field moved, added or
// dropped on both the reading and the writing side still shows up here.
TEST_F(CameraTest, StoredFormIsTheTableInOrderWithBothAlignments)
{
    // The two cases give the three flags opposite values, so a flag that is ignored, or stored in
    // a neighbour's place, fails in at least one of them.
    const struct
    {
        const char* name;
        bool orthographic;
        bool hdr;
        bool occlusionCulling;
    } cases[] = {
        {"defaults", false, false, true},
        {"orthographic with HDR and no occlusion culling", true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera* camera = NewCamera();
        camera->SetOrthographic(c.orthographic);
        camera->SetFov(45.0f);
        camera->SetDepth(-2.5f);
        camera->SetCullingMask(0x00ff00f0u);
        CameraBytes expected;
        // The camera has no game object, so its reference is two zero words. The enabled byte is
        // padded because the clear flags after it start on a multiple of 4.
        expected.Word(0).Word(0).Byte(1).Align();                           // m_GameObject, m_Enabled (a new one is on)
        expected.Word(1);                                                   // m_ClearFlags: skybox
        expected.Float(49.0f / 255.0f).Float(77.0f / 255.0f).Float(121.0f / 255.0f).Float(5.0f / 255.0f);
        expected.Float(0).Float(0).Float(1).Float(1);                       // m_NormalizedViewPortRect
        expected.Float(0.3f).Float(1000.0f).Float(45.0f);                   // near, far, field of view
        expected.Byte(c.orthographic ? 1 : 0).Align();                      // orthographic, then align
        expected.Float(5.0f).Float(-2.5f);                                  // orthographic size, m_Depth
        expected.Word(0x00ff00f0u);                                         // m_CullingMask.m_Bits
        expected.Word(static_cast<uint32_t>(-1));                           // m_RenderingPath
        expected.Word(0).Word(0);                                           // m_TargetTexture
        expected.Word(0);                                                   // m_TargetDisplay
        // The two flags share one aligned word, with a single Align after both. An Align between
        // them would move occlusion culling and make the row 4 bytes longer.
        expected.Byte(c.hdr ? 1 : 0).Byte(c.occlusionCulling ? 1 : 0).Align(); // m_HDR, m_OcclusionCulling
        expected.Float(10.0f).Float(0.022f);                                // stereo convergence, separation

        // Read the hand-written bytes into a camera, then write that camera: both must be the table.
        Camera* loaded = NewCamera();
        // The count read must equal the size of the row, 104 bytes, so a reader that stops early
        // fails even if the values checked below are right.
        EXPECT_EQ(ReadObjectFromBytes(expected.bytes, *loaded, 8, 0), expected.bytes.size());
        EXPECT_EQ(loaded->GetOrthographic(), c.orthographic);
        EXPECT_EQ(loaded->GetHDR(), c.hdr);
        EXPECT_EQ(loaded->GetOcclusionCulling(), c.occlusionCulling);
        EXPECT_FLOAT_EQ(loaded->GetDepth(), -2.5f);
        EXPECT_EQ(loaded->GetCullingMask(), 0x00ff00f0u);
        EXPECT_EQ(WriteObjectToBytes(*loaded, 0), expected.bytes);
        // Only the first case can also be compared with the camera set up through its setters: HDR
        // and occlusion culling were not set on that camera, so it still has their defaults, off
        // and on.
        if (c.occlusionCulling && !c.hdr)
        {
            EXPECT_EQ(WriteObjectToBytes(*camera, 0), expected.bytes);
        }
    }
}

TEST_F(CameraTest, TypeTreeIsVersionTwoWithTheStoredNames)
{
    Camera* camera = NewCamera();
    TypeTree tree;
    GenerateTypeTree(*camera, tree, 0);
    const std::string dump = DumpTypeTree(tree);
    // The field sizes add up to 96 without padding. The stored row is 104 bytes because the three
    // alignments add 3, 3 and 2.
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "Base Camera 96 #0 0x8000 @0 v2");
    // These names are cut at the first space, which is why "orthographic" appears twice: once for
    // the flag and once for the size stored after it.
    EXPECT_EQ(RootFieldNames(dump),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor",
                                        "m_NormalizedViewPortRect", "near", "far", "field", "orthographic",
                                        "orthographic", "m_Depth", "m_CullingMask", "m_RenderingPath",
                                        "m_TargetTexture", "m_TargetDisplay", "m_HDR", "m_OcclusionCulling",
                                        "m_StereoConvergence", "m_StereoSeparation"}));
    // Whole lines are searched for what the cut names lose: the full name, the type and the size.
    // Two leading spaces mark a field of the root and four a field inside another. The space after
    // the size keeps 4 from matching a longer number.
    EXPECT_NE(dump.find("  near clip plane float 4 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("  m_CullingMask BitField 4 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("    m_Bits unsigned int 4 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("  m_TargetTexture PPtr<RenderTexture> 8 "), std::string::npos) << dump;
}

// A description may leave fields out. Those keep the values from Reset, so the case with neither
// name stays perspective and the reader still reports no error.
TEST_F(CameraTest, DescriptionUnderTheOldOrthographicNameLoadsOrthographic)
{
    const struct
    {
        const char* name;
        const char* fields;
        bool orthographic;
    } cases[] = {
        {"old name", R"({"is ortho graphic": true, "orthographic size": 3})", true},
        {"current name", R"({"orthographic": true})", true},
        {"neither", R"({"m_Depth": 1})", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        JSONValue fields;
        std::string error;
        ASSERT_TRUE(ParseJSON(c.fields, fields, error)) << error;
        Camera* camera = NewCamera();
        JSONFieldReader reader(fields, nullptr);
        // The class name selects which renamed fields the reader accepts, so it has to be set
        // before the camera reads from it.
        reader.SetRenamedFieldsClass("Camera");
        camera->SerializeReadJSON(reader);
        EXPECT_TRUE(reader.Ok()) << reader.GetError();
        EXPECT_EQ(camera->GetOrthographic(), c.orthographic);
    }
    // The old name belongs to the camera: another class's reader does not take it.
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(R"({"is ortho graphic": true})", fields, error));
    Camera* camera = NewCamera();
    JSONFieldReader reader(fields, nullptr);
    reader.SetRenamedFieldsClass("Light");
    camera->SerializeReadJSON(reader);
    // Under another class the old name is just an unknown field: the reader reports an error and
    // the camera's flag keeps its default.
    EXPECT_FALSE(reader.Ok());
    EXPECT_FALSE(camera->GetOrthographic());
}

TEST_F(CameraTest, ResetRestoresTheTableButKeepsTheConstructionOnlyFields)
{
    // Stored values unlike every default, loaded as a file would set them.
    CameraBytes stored;
    // The order is that of the stored form: here the empty game object reference and the enabled
    // byte, then clear flags 3, the colour and the viewport. The next rows hold planes 2 and 50,
    // field of view 30, the orthographic flag, size 9 and depth 4, then mask 5, path 2, texture
    // 1234 and display 1.
    stored.Word(0).Word(0).Byte(1).Align();
    stored.Word(3).Float(1).Float(0).Float(0).Float(1).Float(0.5f).Float(0.5f).Float(0.25f).Float(0.25f);
    stored.Float(2).Float(50).Float(30).Byte(1).Align().Float(9).Float(4);
    stored.Word(0x5u).Word(2).Word(1234).Word(0).Word(1).Byte(1).Byte(0).Align().Float(3).Float(0.5f);
    Camera* camera = NewCamera();
    // The test stops here if the row is not read whole, since the checks after Reset would then
    // prove nothing about values that were never loaded.
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *camera, 8, 0), stored.bytes.size());
    // The aspect and the transparency sort mode are not part of the stored row, so they are
    // changed by calls to give Reset something to undo.
    camera->SetAspect(2.0f);
    camera->SetTransparencySortMode(2);

    camera->Reset();
    EXPECT_EQ(camera->GetClearFlags(), 1u);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().b, 121.0f / 255.0f);
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 60.0f);
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 5.0f);
    EXPECT_FLOAT_EQ(camera->GetDepth(), 0.0f);
    EXPECT_EQ(camera->GetStoredRenderingPath(), -1);
    EXPECT_EQ(camera->GetTargetDisplay(), 0u);
    EXPECT_FALSE(camera->GetHDR());
    // The aspect goes back to a plain 1, not to the 4:3 of the 800 by 600 window.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
    EXPECT_EQ(camera->GetTransparencySortMode(), 0);
    // Construction only: as loaded.
    EXPECT_EQ(camera->GetCullingMask(), 0x5u);
    EXPECT_EQ(camera->GetTargetTextureID(), 1234);
    EXPECT_FALSE(camera->GetOcclusionCulling());
    EXPECT_FLOAT_EQ(camera->GetStereoConvergence(), 3.0f);
    EXPECT_FLOAT_EQ(camera->GetStereoSeparation(), 0.5f);
}

// Each case sends points from world to screen and back, so an error in the view, the projection or
// the viewport offset shows unless both directions share it. The depth, near plane and direction
// checks do not depend on the round trip.
TEST_F(CameraTest, PointConversionsOfPerspectiveAndOrthographicCameras)
{
    const Quaternionf turned = EulerToQuaternion(Vector3f(0.3f, -0.7f, 0.1f));
    const struct
    {
        const char* name;
        bool orthographic;
        Vector3f position;
        Quaternionf rotation;
        Rectf viewport;
    } cases[] = {
        {"perspective at the origin", false, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 1}},
        {"perspective moved and turned", false, {3, -2, 7}, turned, {0, 0, 1, 1}},
        {"perspective in a corner viewport", false, {1, 1, 1}, turned, {0.25f, 0.5f, 0.5f, 0.5f}},
        {"orthographic at the origin", true, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 1}},
        {"orthographic moved and turned", true, {-4, 2, 1}, turned, {0.1f, 0.2f, 0.7f, 0.6f}},
    };
    // The depths run from 6 to 900, between the default planes at 0.3 and 1000, and three of the
    // points lie off the axis so that x and y count too.
    const Vector3f points[] = {{0, 0, 10}, {1.5f, -2, 25}, {-3, 4, 6}, {0.2f, 0.1f, 900}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera* camera = NewCameraObject(c.position, 0.0f, c.rotation);
        camera->SetOrthographic(c.orthographic);
        camera->SetOrthographicSize(20.0f);
        camera->SetNormalizedViewportRect(c.viewport);
        const Matrix4x4f cameraToWorld = camera->GetCameraToWorldMatrix();
        for (const Vector3f& local : points)
        {
            // Points given in front of the camera, in its own space (-z forward).
            const Vector3f world = cameraToWorld.MultiplyPoint3(Vector3f(local.x, local.y, -local.z));
            bool valid = false;
            const Vector3f screen = camera->WorldToScreenPoint(world, &valid);
            ASSERT_TRUE(valid);
            // Screen z is the distance in front of the camera in world units, not a depth between
            // 0 and 1. The tolerance grows with it: 0.01 at distance 10 and 0.9 at 900.
            EXPECT_NEAR(screen.z, local.z, 1e-3f * local.z);
            const Vector3f back = camera->ScreenToWorldPoint(screen, &valid);
            ASSERT_TRUE(valid);
            // Within 1e-4, relative beyond one unit: floats hold a point 900 units away to about 6e-5.
            const float tolerance = 1e-4f * std::max(1.0f, Magnitude(world));
            EXPECT_NEAR(back.x, world.x, tolerance);
            EXPECT_NEAR(back.y, world.y, tolerance);
            EXPECT_NEAR(back.z, world.z, tolerance);
            // The viewport form meets the same point.
            const Vector3f viewportPoint = camera->WorldToViewportPoint(world);
            const Vector3f again = camera->ViewportToWorldPoint(viewportPoint);
            // This path is given ten times the tolerance, and only x and y are compared.
            EXPECT_NEAR(again.x, world.x, 10 * tolerance);
            EXPECT_NEAR(again.y, world.y, 10 * tolerance);
        }
        // The camera's own position: a perspective projection cannot place it.
        bool valid = true;
        const Vector3f atCamera = camera->WorldToScreenPoint(camera->GetPosition(), &valid);
        EXPECT_EQ(valid, c.orthographic);
        if (!c.orthographic)
        {
            // A failed conversion returns the zero vector, so a caller has to look at the flag to
            // tell it from a real result.
            EXPECT_EQ(atCamera, Vector3f(0, 0, 0));
        }
        // A ray through the middle of the viewport starts on the near plane and looks forward.
        const Rectf pixels = camera->GetPixelRect(true);
        // The ray takes pixels counted from the window's corner, so the viewport's own offset is
        // added. The viewport {0.25, 0.5, 0.5, 0.5} covers 400 by 300 pixels from (200, 300), and
        // its middle is (400, 450).
        const Ray ray = camera->ScreenPointToRay(pixels.x + pixels.width / 2, pixels.y + pixels.height / 2);
        const Vector3f forward = -Normalize(cameraToWorld.GetAxisZ());
        EXPECT_NEAR(Dot(ray.direction, forward), 1.0f, 1e-4f);
        // The offset is measured along the forward direction and must equal the default near
        // distance of 0.3. The orthographic cameras follow the same rule.
        EXPECT_NEAR(Dot(ray.origin - camera->GetPosition(), forward), 0.3f, 1e-3f);
    }
}

// An explicit projection is used for drawing in both cases, but it becomes the culling projection
// only when it is not oblique.
TEST_F(CameraTest, ExplicitProjectionsAndTheCullingProjection)
{
    const float obliqueTerms[] = {0.0f, 0.25f};
    for (float term : obliqueTerms)
    {
        SCOPED_TRACE(term);
        Camera* camera = NewCameraObject({0, 0, 0});
        // The camera's own planes, 1 and 100, differ from the 0.3 and 1000 of the explicit matrix,
        // so the near and far values returned below tell which of the two they came from.
        camera->SetNear(1.0f);
        camera->SetFar(100.0f);
        Matrix4x4f explicitProjection;
        explicitProjection.SetPerspective(50.0f, 1.5f, 0.3f, 1000.0f);
        // A nonzero term in this place of the third row makes the projection oblique. With 0 the
        // matrix stays as SetPerspective made it.
        explicitProjection.Get(2, 0) = term;
        camera->SetProjectionMatrix(explicitProjection);
        EXPECT_FALSE(camera->IsProjectionImplicit());
        EXPECT_TRUE(camera->GetProjectionMatrix().CompareApproximately(explicitProjection, 1e-6f));
        if (term != 0.0f)
        {
            // Oblique: culling keeps the camera's own frustum, and the clip values come from the camera.
            EXPECT_TRUE(camera->IsCullingProjectionImplicit());
            EXPECT_FLOAT_EQ(camera->GetProjectionNear(), 1.0f);
            EXPECT_FLOAT_EQ(camera->GetProjectionFar(), 100.0f);
            continue;
        }
        EXPECT_FALSE(camera->IsCullingProjectionImplicit());
        EXPECT_TRUE(camera->GetCullingProjectionMatrix().CompareApproximately(explicitProjection, 1e-6f));
        // For a plain perspective matrix the near value is recovered from the matrix itself: 0.3,
        // not the camera's 1.
        EXPECT_NEAR(camera->GetProjectionNear(), 0.3f, 1e-3f);
        // A float matrix holds the far plane of 0.3 to 1000 to about one part in ten thousand.
        EXPECT_NEAR(camera->GetProjectionFar(), 1000.0f, 1e-3f * 1000.0f);
        // A projection like the explicit one from a nearer plane: the same frustum sides, scaled.
        Matrix4x4f expected;
        // Only the near plane is passed in. The angle of 50 and the aspect of 1.5 come from the
        // explicit matrix, while the far plane is the camera's own 100, not the matrix's 1000.
        expected.SetPerspective(50.0f, 1.5f, 0.6f, 100.0f);
        EXPECT_TRUE(camera->GetProjectionMatrixWithNear(0.6f).CompareApproximately(expected, 1e-4f));
    }
}

TEST_F(CameraTest, PixelRectAndConsistency)
{
    // The viewport is scaled by the window and then clipped to it. In the third case x runs from
    // -200 to 200 and is cut to 0 to 200, and y runs from 300 to 900 and is cut to 300 to 600. A
    // viewport wholly outside keeps its x of 1200 but gets width 0, never a negative one.
    const struct
    {
        const char* name;
        Rectf viewport;
        Rectf pixels;
    } rects[] = {
        {"whole window", {0, 0, 1, 1}, {0, 0, 800, 600}},
        {"right half", {0.5f, 0, 0.5f, 1}, {400, 0, 400, 600}},
        {"partly outside, clipped", {-0.25f, 0.5f, 0.5f, 1}, {0, 300, 200, 300}},
        {"wholly outside", {1.5f, 0, 0.5f, 1}, {1200, 0, 0, 600}},
    };
    for (const auto& c : rects)
    {
        SCOPED_TRACE(c.name);
        Camera* camera = NewCamera();
        camera->SetNormalizedViewportRect(c.viewport);
        const Rectf pixels = camera->GetPixelRect(true);
        EXPECT_FLOAT_EQ(pixels.x, c.pixels.x);
        EXPECT_FLOAT_EQ(pixels.y, c.pixels.y);
        EXPECT_FLOAT_EQ(pixels.width, c.pixels.width);
        EXPECT_FLOAT_EQ(pixels.height, c.pixels.height);
    }
    // The window's corner counts unless the origin is zero.
    GetCameraRegistry().SetWindowRect(Rectf(10, 20, 800, 600));
    Camera* placed = NewCamera();
    EXPECT_EQ(placed->GetPixelRect(false), Rectf(10, 20, 800, 600));
    EXPECT_EQ(placed->GetPixelRect(true), Rectf(0, 0, 800, 600));

    // The rules these rows fix: a perspective near plane is at least 0.01, while an orthographic
    // one may be 0. A far plane below the near one moves to 0.01 beyond it, so 5 and 2 give 5 and
    // 5.01. The rendering path is held between -1 and 2, so 7 becomes 2 and -5 becomes -1.
    const struct
    {
        const char* name;
        bool orthographic;
        float nearClip;
        float farClip;
        int32_t renderingPath;
        float expectNear;
        float expectFar;
        int32_t expectPath;
    } consistency[] = {
        {"perspective near 0", false, 0.0f, 1000.0f, -1, 0.01f, 1000.0f, -1},
        {"orthographic near 0", true, 0.0f, 1000.0f, 1, 0.0f, 1000.0f, 1},
        {"far below near", false, 5.0f, 2.0f, 0, 5.0f, 5.01f, 0},
        {"rendering path 7", false, 0.3f, 1000.0f, 7, 0.3f, 1000.0f, 2},
        {"rendering path -5", false, 0.3f, 1000.0f, -5, 0.3f, 1000.0f, -1},
    };
    for (const auto& c : consistency)
    {
        SCOPED_TRACE(c.name);
        CameraBytes stored;
        // The values go in as stored bytes, so the test does not depend on what the setters do
        // with bad input. Only the planes, the orthographic flag and the rendering path vary
        // between the cases.
        stored.Word(0).Word(0).Byte(0).Align().Word(1).Float(0).Float(0).Float(0).Float(0);
        stored.Float(0).Float(0).Float(1).Float(1).Float(c.nearClip).Float(c.farClip).Float(60);
        stored.Byte(c.orthographic ? 1 : 0).Align().Float(5).Float(0).Word(~0u);
        stored.Word(static_cast<uint32_t>(c.renderingPath)).Word(0).Word(0).Word(0).Byte(0).Byte(1).Align();
        stored.Float(10).Float(0.022f);
        // The rules run when the stored camera loads (after-load mode bit 0: just read from a file) and when it
        // is checked.
        for (const bool loaded : {true, false})
        {
            SCOPED_TRACE(loaded ? "loaded" : "checked");
            // Both ways start from a new camera filled with the same uncorrected bytes, so neither
            // can profit from a correction the other made.
            Camera* camera = NewCamera();
            ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *camera, 8, 0), stored.bytes.size());
            if (loaded)
                camera->OnAfterLoad(1);
            else
                camera->CheckConsistency();
            EXPECT_FLOAT_EQ(camera->GetNear(), c.expectNear);
            EXPECT_FLOAT_EQ(camera->GetFar(), c.expectFar);
            EXPECT_EQ(camera->GetStoredRenderingPath(), c.expectPath);
        }
    }
}

TEST_F(CameraTest, TargetBuffersTakeOneToFourColourBuffers)
{
    // There are five real surfaces, so a count of 5 comes with a full array and is refused for the
    // count alone.
    RenderSurfaceBase surfaces[5];
    RenderSurfaceBase depth;
    RenderSurfaceBase* colors[5] = {&surfaces[0], &surfaces[1], &surfaces[2], &surfaces[3], &surfaces[4]};
    RenderTexture* textures[5] = {};
    for (int32_t count : {0, 5, -1})
    {
        SCOPED_TRACE(count);
        Camera* camera = NewCamera();
        // The surface a new camera starts with is remembered, because a refused call must leave it
        // in place.
        RenderSurfaceBase* before = camera->GetTargetColorSurface(0);
        // The capture starts after the camera is created, so the one line expected can only come
        // from the refused call.
        LogCapture capture;
        camera->SetTargetBuffers(nullptr, count, colors, &depth, textures);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Count("Camera target buffers take 1 to 4 colour buffers, not " + std::to_string(count) +
                                ".\n"),
                  1);
        // A refused call changes nothing: the count stays at the initial 1, and the depth surface
        // stays null although one was passed.
        EXPECT_EQ(camera->GetTargetColorCount(), 1);
        EXPECT_EQ(camera->GetTargetColorSurface(0), before);
        EXPECT_EQ(camera->GetTargetDepthSurface(), nullptr);
    }
    Camera* camera = NewCamera();
    // All four slots are filled first, so that the smaller set after it has old pointers to clear
    // in slots 2 and 3.
    camera->SetTargetBuffers(nullptr, 4, colors, &depth, textures);
    // Starting one surface further on makes slot 0 change from the first surface to the second,
    // which tells a replaced slot from one that was merely kept.
    camera->SetTargetBuffers(nullptr, 2, colors + 1, &depth, textures);
    EXPECT_EQ(camera->GetTargetColorCount(), 2);
    EXPECT_EQ(camera->GetTargetColorSurface(0), &surfaces[1]);
    EXPECT_EQ(camera->GetTargetColorSurface(1), &surfaces[2]);
    // Slots beyond the count are cleared, not left from the earlier set.
    EXPECT_EQ(camera->GetTargetColorSurface(2), nullptr);
    EXPECT_EQ(camera->GetTargetColorSurface(3), nullptr);
    EXPECT_EQ(camera->GetTargetDepthSurface(), &depth);
}

TEST_F(CameraTest, ACameraForADisplayThePlatformLacksDisablesItselfOnJoining)
{
    for (uint32_t display : {0u, 1u, 7u})
    {
        SCOPED_TRACE(display);
        Camera* camera = NewCameraObject(Vector3f(0, 0, 0));
        // The display is checked when the camera joins the registry, so the camera is switched off
        // first and joins again only after its display has been changed.
        camera->SetEnabled(false);
        std::vector<uint8_t> bytes = WriteObjectToBytes(*camera, 0);
        // m_TargetDisplay follows the 88 bytes up to and with the target texture.
        memcpy(bytes.data() + 88, &display, 4);
        ReadObjectFromBytes(bytes, *camera, 8, 0);
        ASSERT_EQ(camera->GetTargetDisplay(), display);
        camera->SetEnabled(true);
        const std::vector<InstanceID>& onscreen = GetCameraRegistry().GetOnscreenCameras();
        const bool registered = std::find(onscreen.begin(), onscreen.end(), camera->GetInstanceID()) != onscreen.end();
        // A camera for display 1 or 7 ends up disabled right after SetEnabled(true) and is not in
        // the onscreen list; display 0 leaves it enabled and listed.
        EXPECT_EQ(camera->GetEnabled(), display == 0);
        EXPECT_EQ(registered, display == 0);
    }
}

namespace
{
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The comparison is of bits, with no tolerance, so even 0.0 and -0.0 differ. That suits a kept
    // inverse, which must equal the one InvertGeneral gives for the same matrix.
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}
} // namespace

// The inverses the point conversions use are taken once and kept: after every kind of change of the camera's
// matrices they are exactly the inverses of the matrices as they are then, and a screen point maps back onto the
// world point it came from.
TEST_F(CameraTest, TheCachedInversesFollowEveryChangeOfTheMatrices)
{
    Matrix4x4f explicitView;
    explicitView.SetTranslate(Vector3f(2.0f, -3.0f, -12.0f));
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(35.0f, 1.5f, 0.5f, 80.0f);
    // The lambda that moves the parent assigns this through its reference capture, so the variable
    // has to outlive the table of changes.
    Transform* parent = nullptr;
    // The changes pile up on one camera, so their order matters. The orthographic size counts only
    // once the camera is orthographic, the two resets undo an earlier explicit value, and the last
    // move needs the explicit view set just before it.
    const struct
    {
        const char* name;
        std::function<void(Camera&)> change;
    } changes[] = {
        {"moved", [](Camera& c) { c.GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(1, 2, -9)); }},
        {"turned", [](Camera& c) {
             c.GetGameObjectPtr()->FindTransform()->SetLocalRotation(EulerToQuaternion(Vector3f(0.2f, 0.5f, 0)));
         }},
        {"its parent moved", [&parent](Camera& c) {
             Camera* holder = NewCameraObject(Vector3f(0, 0, 0));
             parent = holder->GetGameObjectPtr()->FindTransform();
             // Attaching with the local values kept and then moving only the parent changes the
             // camera's world matrix without a call on the camera or its own transform, the
             // easiest change for a kept inverse to miss.
             c.GetGameObjectPtr()->FindTransform()->SetParent(parent, kSetParentKeepLocalValues);
             parent->SetLocalPosition(Vector3f(-4, 1, 3));
         }},
        {"field of view", [](Camera& c) { c.SetFov(75.0f); }},
        {"near plane", [](Camera& c) { c.SetNear(2.0f); }},
        {"far plane", [](Camera& c) { c.SetFar(60.0f); }},
        {"aspect", [](Camera& c) { c.SetAspect(0.6f); }},
        {"aspect reset", [](Camera& c) { c.ResetAspect(); }},
        {"orthographic", [](Camera& c) { c.SetOrthographic(true); }},
        {"orthographic size", [](Camera& c) { c.SetOrthographicSize(7.5f); }},
        {"explicit projection", [&](Camera& c) { c.SetProjectionMatrix(explicitProjection); }},
        {"projection reset", [](Camera& c) { c.ResetProjectionMatrix(); }},
        {"explicit view", [&](Camera& c) { c.SetWorldToCameraMatrix(explicitView); }},
        {"moved under an explicit view", [](Camera& c) {
             c.GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(5, 5, 5));
         }},
        {"reset", [](Camera& c) { c.Reset(); }},
    };
    Camera* camera = NewCameraObject(Vector3f(0.5f, -1.0f, -6.0f), 0.0f, EulerToQuaternion(Vector3f(0.1f, -0.3f, 0)));
    camera->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.7f, 0.6f));
    // Asking for the inverses before the first change means there are already kept ones that could
    // go stale. The matrix is copied out of the pointer, so that a later update cannot alter the
    // value compared against.
    Matrix4x4f lastClipToWorld = *camera->GetClipToWorldMatrix();
    Matrix4x4f lastCameraToWorld = camera->GetCameraToWorldMatrix();
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        c.change(*camera);
        Matrix4x4f expectedClipToWorld, expectedCameraToWorld;
        // The expected inverses are worked out afresh from the forward matrices after the change,
        // so a kept inverse that was not renewed differs from them.
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(camera->GetWorldToClipMatrix(), expectedClipToWorld));
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(camera->GetWorldToCameraMatrix(), expectedCameraToWorld));
        const Matrix4x4f* clipToWorld = camera->GetClipToWorldMatrix();
        ASSERT_NE(clipToWorld, nullptr);
        EXPECT_TRUE(SameMatrix(*clipToWorld, expectedClipToWorld));
        EXPECT_TRUE(SameMatrix(camera->GetCameraToWorldMatrix(), expectedCameraToWorld));
        // Each change moves one of the two matrices, except the move under an explicit view, which moves none.
        const bool movedNothing = std::string(c.name) == "moved under an explicit view";
        // This guards the table itself: a change that left both matrices alone would pass the
        // checks above without testing anything. A new field of view, for instance, leaves the
        // camera-to-world matrix as it was but must alter clip-to-world.
        EXPECT_EQ(SameMatrix(*clipToWorld, lastClipToWorld) && SameMatrix(expectedCameraToWorld, lastCameraToWorld),
                  movedNothing);
        lastClipToWorld = *clipToWorld;
        lastCameraToWorld = expectedCameraToWorld;

        // A point in front of the camera, off its axis, goes to the screen and back.
        const Vector3f world = expectedCameraToWorld.MultiplyPoint3(Vector3f(0.75f, -0.5f, -8.0f));
        bool valid = false;
        const Vector3f screen = camera->WorldToScreenPoint(world, &valid);
        // The way back is tried only with a valid screen point, since a failed conversion would
        // give nothing to compare.
        ASSERT_TRUE(valid);
        const Vector3f back = camera->ScreenToWorldPoint(screen, &valid);
        ASSERT_TRUE(valid);
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.y, world.y, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);
    }
}
