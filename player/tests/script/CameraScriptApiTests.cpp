// Cameras from script code: the pixel viewport, the screen-point conversions checked against the projection worked
// out here independently, and the main, current and all cameras as the registry holds them.
#include "player/tests/script/RenderComponentScriptFixture.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Texture.h"
#include "textures/RenderTexture.h"

#include "object/DestroyObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using TavixEngine::Vector3;

// The built-in tag "MainCamera".
constexpr uint16_t kMainCameraTag = 5;

// Double precision, so the expected values carry far less rounding than the float results they are
// compared with.
struct Vec
{
    double x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// Needs a vector of non-zero length: a zero one divides by zero. The directions passed in reach
// depth 1 along a unit forward axis, so their length is at least 1.
Vec Normalized(Vec a) { return a * (1.0 / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z)); }

// A camera set-up and its frame written out by hand: position, right, up and forward axes, viewport in pixels.
struct CameraSetup
{
    const char* name;
    bool orthographic;
    Rectf viewport;      // normalised
    Quaternionf rotation;
    // World-space images of +x, +y and +z under `rotation`. The two must agree: the camera under
    // test gets the quaternion, while ExpectedWorldPoint reads these axes and never the
    // quaternion.
    Vec right, up, forward;
};

const Vec kPosition{1.0, 2.0, -10.0};
// Sine and cosine of 45 degrees, about 0.7071. A turn by 90 degrees about y is the quaternion (0,
// sin 45, 0, cos 45), hence its use for both y and w.
const double kHalf = std::sqrt(0.5);

// Identity, and a quarter turn about y: +z turns to +x and +x to -z.
const CameraSetup kSetups[] = {
    {"perspective, full screen", false, Rectf(0, 0, 1, 1), Quaternionf(0, 0, 0, 1), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"perspective, turned, right part", false, Rectf(0.5f, 0, 0.75f, 1), Quaternionf(0, float(kHalf), 0, float(kHalf)),
     {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {"orthographic, full screen", true, Rectf(0, 0, 1, 1), Quaternionf(0, 0, 0, 1), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"orthographic, turned, right part", true, Rectf(0.5f, 0, 0.75f, 1), Quaternionf(0, float(kHalf), 0, float(kHalf)),
     {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

constexpr double kFieldOfView = 60.0;
// Half the height of the view box, so the box is 10 units high whatever the depth.
constexpr double kOrthographicSize = 5.0;
constexpr double kNear = 0.3;

// The pixel viewport of the set-up on the 1024 x 768 window, clipped to it.
struct PixelViewport
{
    double x, y, width, height;
};

// Clips the edges first and takes the size from them. For (0.5, 0, 0.75, 1) the right edge 1280 is
// cut to 1024, giving (512, 0, 512, 768). The viewport must overlap the window: an x of 1.5 puts
// left at 1536 and right at 1024, and the width is then no longer a size.
PixelViewport ViewportOf(const CameraSetup& setup)
{
    const double left = std::max(0.0, 1024.0 * setup.viewport.x);
    const double right = std::min(1024.0, 1024.0 * (setup.viewport.x + setup.viewport.width));
    const double bottom = std::max(0.0, 768.0 * setup.viewport.y);
    const double top = std::min(768.0, 768.0 * (setup.viewport.y + setup.viewport.height));
    return {left, bottom, right - left, top - bottom};
}

// The point `depth` in front of the camera that the screen point covers: the screen point in normalised device
// coordinates, scaled to the frustum's half sizes at that depth (perspective) or to the box's (orthographic).
Vec ExpectedWorldPoint(const CameraSetup& setup, double sx, double sy, double depth)
{
    const PixelViewport v = ViewportOf(setup);
    const double aspect = v.width / v.height;
    // Runs from -1 at the viewport's left edge to 1 at its right. Points outside are extrapolated,
    // not clamped: sx = 0 in a viewport starting at 512 and 512 wide gives -3.
    const double ndcX = (sx - v.x) * 2.0 / v.width - 1.0;
    const double ndcY = (sy - v.y) * 2.0 / v.height - 1.0;
    // Dividing by 360 rather than 180 halves the vertical field of view as it turns it into
    // radians: tan(30 degrees) * 10 is about 5.774 at depth 10.
    const double halfHeight =
        setup.orthographic ? kOrthographicSize : std::tan(kFieldOfView * std::numbers::pi / 360.0) * depth;
    // Full-screen perspective, screen point (1024, 768) at depth 10: both coordinates are 1 and
    // the aspect is 4/3, so the result is (1 + 7.698, 2 + 5.774, -10 + 10).
    return kPosition + setup.right * (ndcX * halfHeight * aspect) + setup.up * (ndcY * halfHeight) +
           setup.forward * depth;
}

// A tolerance of 0.0 asks for exact equality, which the fallback values are held to.
void ExpectNear(const Vector3& actual, const Vec& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraScriptApiTest : public RenderComponentScriptTest
{
protected:
    // A camera on an active game object, enabled, so the registry lists it.
    ::Camera* AddCamera(const char* name, float depth = 0.0f, bool enabled = true)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        auto* camera = static_cast<::Camera*>(AddComponent(gameObject, ClassIDs::Camera));
        // Comes before the setters, so the depth and enabled state asked for are the ones that
        // remain.
        camera->Reset();
        camera->SetDepth(depth);
        camera->SetEnabled(enabled);
        return camera;
    }

    ::Camera* AddCamera(const CameraSetup& setup)
    {
        ::Camera* camera = AddCamera(setup.name);
        Transform* transform = camera->GetGameObjectPtr()->FindTransform();
        // The expected points treat this local pose as the world pose, which holds as long as the
        // game object has no parent that moves it.
        transform->SetLocalPosition(Vector3f(float(kPosition.x), float(kPosition.y), float(kPosition.z)));
        transform->SetLocalRotation(setup.rotation);
        camera->SetFov(float(kFieldOfView));
        camera->SetNear(float(kNear));
        camera->SetOrthographicSize(float(kOrthographicSize));
        camera->SetOrthographic(setup.orthographic);
        // The viewport goes in through the script wrapper, unlike the native setters above, so the
        // projection checks also depend on the script's SetRect reaching the native camera.
        Wrap<TavixEngine::Camera>(camera)->SetRect(TavixEngine::Rect{setup.viewport.x, setup.viewport.y,
                                                                     setup.viewport.width, setup.viewport.height});
        return camera;
    }

    // Copies the references out in order, nulls included, so that a whole array can be compared
    // with one EXPECT_EQ. The array must hold object references, since the elements are read as
    // Object pointers.
    static std::vector<ravlex::Object*> Elements(ravlex::Array* array)
    {
        std::vector<ravlex::Object*> elements;
        for (int32_t i = 0; i < array->Length(); ++i)
            elements.push_back(static_cast<ravlex::ArrayOf<ravlex::Object*>*>(array)->Elements()[i]);
        return elements;
    }
};

// One camera takes the viewports in turn, so a pixel rectangle left over from the previous case
// would show. In the third case the edges -256 and 256 clip to 0 and 256, and 384 to 1152 clips to
// 384 to 768.
TEST_F(CameraScriptApiTest, PixelRectIsTheViewportOfTheWindowClippedToIt)
{
    struct Case
    {
        Rectf viewport;
        Rectf pixels;
    };
    // x = 1024 * vx, width = 1024 * vw, cut at the window's edges; y and height likewise on 768.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), Rectf(0, 0, 1024, 768)},
        {Rectf(0.5f, 0, 0.75f, 1), Rectf(512, 0, 512, 768)},
        {Rectf(-0.25f, 0.5f, 0.5f, 1), Rectf(0, 384, 256, 384)},
        {Rectf(1.5f, 0, 1, 1), Rectf(1536, 0, 0, 768)},  // wholly right of the window: no width left
    };
    TavixEngine::Camera* camera = Wrap<TavixEngine::Camera>(AddCamera("Camera"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.viewport.x << ", " << c.viewport.y << ", " << c.viewport.width << ", "
                                        << c.viewport.height);
        camera->SetRect(TavixEngine::Rect{c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height});
        const TavixEngine::Rect rect = camera->GetRect();
        // The normalised rectangle reads back as it was set: a width of 0.75 stays 0.75 although
        // the pixel width is cut to 512.
        EXPECT_EQ(rect.m_XMin, c.viewport.x);
        EXPECT_EQ(rect.m_Width, c.viewport.width);
        const TavixEngine::Rect pixels = camera->GetPixelRect();
        // Exact comparison works because the viewport fractions are multiples of a quarter, which
        // floats and their products with 1024 and 768 hold without rounding.
        EXPECT_EQ(pixels.m_XMin, c.pixels.x);
        EXPECT_EQ(pixels.m_YMin, c.pixels.y);
        EXPECT_EQ(pixels.m_Width, c.pixels.width);
        EXPECT_EQ(pixels.m_Height, c.pixels.height);
        EXPECT_EQ(camera->get_pixelWidth(), c.pixels.width);
        EXPECT_EQ(camera->get_pixelHeight(), c.pixels.height);
    }

    // A camera drawing into a texture measures the texture, not the window.
    auto* texture = static_cast<RenderTexture*>(Make(ClassIDs::RenderTexture));
    texture->SetWidth(64);
    texture->SetHeight(32);
    ::Camera* target = AddCamera("Target");
    target->SetTargetTexture(texture);
    auto* targetCamera = Wrap<TavixEngine::Camera>(target);
    EXPECT_EQ(targetCamera->GetPixelRect().m_Width, 64.0f);
    EXPECT_EQ(targetCamera->GetPixelRect().m_Height, 32.0f);
    // Compared by instance ID because one side is the script object and the other the native
    // texture.
    EXPECT_EQ(static_cast<TavixEngine::Object*>(targetCamera->get_targetTexture())->m_InstanceID,
              texture->GetInstanceID());
    EXPECT_EQ(camera->get_targetTexture(), nullptr);
}

TEST_F(CameraScriptApiTest, ScreenToViewportPointDividesByThePixelViewport)
{
    TavixEngine::Camera* full = Wrap<TavixEngine::Camera>(AddCamera(kSetups[0]));
    const Vector3 centre = full->ScreenToViewportPoint(Vector3{512, 384, 7});
    EXPECT_EQ(centre.x, 0.5f);
    EXPECT_EQ(centre.y, 0.5f);
    // The depth passes through unchanged, here and for the negative value below.
    EXPECT_EQ(centre.z, 7.0f);
    // Viewport (512, 0, 512, 768): x = (768 - 512) / 512, y = 192 / 768.
    TavixEngine::Camera* part = Wrap<TavixEngine::Camera>(AddCamera(kSetups[1]));
    const Vector3 inPart = part->ScreenToViewportPoint(Vector3{768, 192, -3});
    EXPECT_EQ(inPart.x, 0.5f);
    EXPECT_EQ(inPart.y, 0.25f);
    EXPECT_EQ(inPart.z, -3.0f);
}

TEST_F(CameraScriptApiTest, ScreenToWorldPointAndRaysFollowTheProjection)
{
    // The third number is the distance in front of the camera, and 0.3 lies on the near plane. In
    // the set-ups covering the right part, points with x below 512 fall outside the viewport and
    // must still convert by extrapolation.
    const Vector3 screenPoints[] = {{512, 384, 10}, {0, 0, 2.5f}, {1024, 768, 10}, {700, 100, 40}, {900, 650, 0.3f}};
    for (const CameraSetup& setup : kSetups)
    {
        SCOPED_TRACE(setup.name);
        TavixEngine::Camera* camera = Wrap<TavixEngine::Camera>(AddCamera(setup));
        EXPECT_EQ(camera->get_orthographic(), setup.orthographic);
        for (const Vector3& point : screenPoints)
        {
            SCOPED_TRACE(testing::Message() << "screen (" << point.x << ", " << point.y << ", " << point.z << ")");
            // The allowance grows with distance, as float error does: 5e-4 up to depth 1, then
            // 0.005 at 10 and 0.02 at 40.
            ExpectNear(camera->ScreenToWorldPoint(point), ExpectedWorldPoint(setup, point.x, point.y, point.z),
                       5e-4 * std::max(1.0, double(point.z)));

            const TavixEngine::Ray ray = camera->ScreenPointToRay(point);
            // The ray starts on the near plane whatever depth the screen point carries, so kNear
            // stands here in place of point.z.
            const Vec origin = ExpectedWorldPoint(setup, point.x, point.y, kNear);
            ExpectNear(ray.m_Origin, origin, 1e-3);
            // Perspective rays leave the eye through the near-plane point; orthographic ones all run forward.
            const Vec direction = setup.orthographic
                                      ? setup.forward
                                      : Normalized(ExpectedWorldPoint(setup, point.x, point.y, 1.0) + kPosition * -1.0);
            // For perspective any positive depth gives the same direction once normalised. Full
            // screen at (1024, 768): (0.770, 0.577, 1) becomes about (0.555, 0.416, 0.721).
            ExpectNear(ray.m_Direction, direction, 1e-4);
        }
    }
}

// A viewport of no width cannot be unprojected: the point is (0, 0, 0), the ray starts at the camera and runs +z.
TEST_F(CameraScriptApiTest, DegenerateViewportGivesTheFallbacks)
{
    // The turned set-up matters: its forward axis is +x, so a ray along +z can be told apart from
    // one along the camera's own forward axis.
    CameraSetup setup = kSetups[1];
    setup.viewport = Rectf(1.5f, 0, 1, 1);
    TavixEngine::Camera* camera = Wrap<TavixEngine::Camera>(AddCamera(setup));
    ExpectNear(camera->ScreenToWorldPoint(Vector3{10, 10, 5}), Vec{0, 0, 0}, 0.0);
    const TavixEngine::Ray ray = camera->ScreenPointToRay(Vector3{10, 10, 0});
    ExpectNear(ray.m_Origin, kPosition, 1e-6);
    ExpectNear(ray.m_Direction, Vec{0, 0, 1}, 0.0);
}

TEST_F(CameraScriptApiTest, SettingsAndMatricesReadTheCamera)
{
    ::Camera* native = AddCamera(kSetups[0]);
    native->SetFar(250.0f);
    native->SetCullingMask(0x0000ff0fu);
    native->SetClearFlags(kCameraClearSolidColor);
    // The script property is a signed integer, so all 32 bits set read back as -1, while the
    // culling mask above keeps its positive value.
    native->eventMask = 0xffffffffu;
    TavixEngine::Camera* camera = Wrap<TavixEngine::Camera>(native);
    EXPECT_EQ(camera->get_fieldOfView(), 60.0f);
    EXPECT_EQ(camera->FieldOfViewAlias(), 60.0f);
    EXPECT_EQ(camera->get_nearClipPlane(), 0.3f);
    EXPECT_EQ(camera->NearClipPlaneAlias(), 0.3f);
    EXPECT_EQ(camera->get_farClipPlane(), 250.0f);
    EXPECT_EQ(camera->get_orthographicSize(), 5.0f);
    EXPECT_EQ(camera->get_cullingMask(), 0x0000ff0f);
    EXPECT_EQ(camera->get_eventMask(), -1);
    EXPECT_EQ(camera->get_clearFlags(), 2);
    EXPECT_EQ(camera->get_depth(), 0.0f);

    // World to camera: the camera at (1, 2, -10) unturned sees the origin at (-1, -2, -10) (z flipped).
    const TavixEngine::Matrix4x4 view = camera->GetWorldToCameraMatrix();
    // The last column is the negated position in camera axes: x and y give -1 and -2, and the
    // origin's depth of 10 becomes -10 because the camera looks along -z.
    EXPECT_NEAR(view.e03, -1.0f, 1e-6);
    EXPECT_NEAR(view.e13, -2.0f, 1e-6);
    EXPECT_NEAR(view.e23, -10.0f, 1e-6);
    EXPECT_EQ(view.e22, -1.0f);

    // Perspective: e11 = 1 / tan(30 degrees), e32 = -1; orthographic: e00 = 1 / (size * aspect), e33 = 1.
    const double cot = 1.0 / std::tan(std::numbers::pi / 6.0);
    EXPECT_NEAR(camera->GetProjectionMatrix().e11, cot, 1e-5);
    // Copies the negated view z, which is the depth, into w for the perspective divide. The
    // orthographic matrix keeps w at 1 through e33 instead.
    EXPECT_EQ(camera->GetProjectionMatrix().e32, -1.0f);
    camera->set_orthographic(true);
    EXPECT_TRUE(camera->OrthographicAlias());
    // The half width is 5 * 4/3, so e00 is 0.15.
    EXPECT_NEAR(camera->GetProjectionMatrix().e00, 1.0 / (5.0 * 1024.0 / 768.0), 1e-6);
    EXPECT_EQ(camera->GetProjectionMatrix().e33, 1.0f);

    TavixEngine::Matrix4x4 custom;
    custom.e00 = 2;
    custom.e11 = 3;
    custom.e22 = 4;
    custom.e33 = 1;
    custom.e03 = 5;
    camera->SetProjectionMatrix(custom);
    // Changing the mode after a matrix was set must not rebuild it; before that, the same switch
    // did change the matrix.
    camera->set_orthographic(false);
    const TavixEngine::Matrix4x4 kept = camera->GetProjectionMatrix();
    EXPECT_EQ(kept.e00, 2.0f);
    EXPECT_EQ(kept.e03, 5.0f);
    EXPECT_FALSE(native->IsProjectionImplicit());
}

TEST_F(CameraScriptApiTest, MainCurrentAndAllCameras)
{
    // Run before a camera is added: with none, the list is an empty array and not null.
    EXPECT_EQ(TavixEngine::Camera::get_main(), nullptr);
    EXPECT_EQ(TavixEngine::Camera::get_allCamerasCount(), 0);
    EXPECT_EQ(TavixEngine::Camera::get_allCameras()->Length(), 0);

    ::Camera* untagged = AddCamera("Untagged", 2.0f);
    ::Camera* disabledMain = AddCamera("DisabledMain", 0.0f, false);
    // A tag alone is not enough: neither an enabled camera without the tag nor a disabled one with
    // it counts as main.
    disabledMain->GetGameObjectPtr()->SetTag(kMainCameraTag);
    EXPECT_EQ(TavixEngine::Camera::get_main(), nullptr);
    EXPECT_EQ(TavixEngine::Camera::MainCameraAlias(), nullptr);
    ::Camera* main = AddCamera("Main", -1.0f);
    main->GetGameObjectPtr()->SetTag(kMainCameraTag);
    EXPECT_EQ(TavixEngine::Camera::get_main(), GetOrCreateScriptingObject(main));

    // Render textures are drawn first but listed last; on-screen cameras go in depth order.
    ::Camera* textureCamera = AddCamera("ToTexture", -5.0f);
    textureCamera->SetTargetTexture(static_cast<RenderTexture*>(Make(ClassIDs::RenderTexture)));
    GetCameraRegistry().ApplyPendingChanges();
    // Main at depth -1 precedes the untagged one at 2. The texture camera comes last despite its
    // depth of -5, and the disabled camera is absent, which leaves three.
    const std::vector<ravlex::Object*> expected = {GetOrCreateScriptingObject(main), GetOrCreateScriptingObject(untagged),
                                                   GetOrCreateScriptingObject(textureCamera)};
    EXPECT_EQ(TavixEngine::Camera::get_allCamerasCount(), 3);
    ravlex::Array* all = TavixEngine::Camera::get_allCameras();
    EXPECT_EQ(all->GetClass(), ravlex::ArrayClass(ravlex::ClassOf<TavixEngine::Camera>()));
    EXPECT_EQ(Elements(all), expected);

    // A longer array gets null after the cameras; stale entries are overwritten.
    ravlex::Array* longer = ravlex::NewArray<TavixEngine::Camera*>(5);
    // The stale entry sits in the last slot, so the check fails if clearing stops at the first
    // slot after the three cameras.
    static_cast<ravlex::ArrayOf<TavixEngine::Camera*>*>(longer)->Elements()[4] =
        static_cast<TavixEngine::Camera*>(GetOrCreateScriptingObject(main));
    // Returns the number of cameras written, not the array's length of 5.
    EXPECT_EQ(TavixEngine::Camera::GetAllCameras(longer), 3);
    std::vector<ravlex::Object*> padded = expected;
    padded.push_back(nullptr);
    padded.push_back(nullptr);
    EXPECT_EQ(Elements(longer), padded);

    EXPECT_EQ(RaisedMessage([] { TavixEngine::Camera::GetAllCameras(nullptr); }), "(null)");
    EXPECT_EQ(RaisedMessage([] { TavixEngine::Camera::GetAllCameras(ravlex::NewArray<TavixEngine::Camera*>(2)); }),
              "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
              "Camera.allCamerasCount to get the needed size.");

    // Current only while the render loop draws a camera.
    EXPECT_EQ(TavixEngine::Camera::get_current(), nullptr);
    // Stands in for the render loop by setting the ID directly. It goes back to 0 at the end so
    // the registry does not keep naming this camera.
    GetCameraRegistry().SetCurrentCameraID(untagged->GetInstanceID());
    EXPECT_EQ(TavixEngine::Camera::get_current(), GetOrCreateScriptingObject(untagged));
    GetCameraRegistry().SetCurrentCameraID(0);
}

TEST_F(CameraScriptApiTest, DestroyedCameraRaisesNullReference)
{
    ::Camera* native = AddCamera("Gone");
    // Taken while the native camera is alive; the calls below then go through a script object
    // whose native side is gone.
    TavixEngine::Camera* camera = Wrap<TavixEngine::Camera>(native);
    DestroyObjectWithChecks(native->GetGameObjectPtr(), true);
    EXPECT_EQ(RaisedMessage([&] { camera->get_fieldOfView(); }), "");
    EXPECT_EQ(RaisedMessage([&] { camera->ScreenPointToRay(Vector3{1, 2, 3}); }), "");
    EXPECT_EQ(RaisedMessage([&] { camera->GetPixelRect(); }), "");
    // Destroying the game object takes its camera off the registry too, with no
    // ApplyPendingChanges call in this test.
    EXPECT_EQ(TavixEngine::Camera::get_allCamerasCount(), 0);
}

} // namespace
