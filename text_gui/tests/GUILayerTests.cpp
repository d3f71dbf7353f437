// Tests of the GUI element registry and the GUI layer: when elements join, the drawing order by local z and the
// camera's culling mask, and the hit test's edges, layers, viewport and ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/tests/CameraTestSupport.h"
#include "text_gui/gui/GUIElement.h"
#include "text_gui/gui/GUILayer.h"

namespace
{
struct DrawnElement
{
    InstanceID id;
    Rectf cameraRect;
};
std::vector<DrawnElement> gDrawn;

// An element (stand-in class GUITexture) with a fixed screen rectangle that records its draws.
class FixedRectElement : public GUIElement
{
public:
    FixedRectElement(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::GUITexture; }
    void Render(const Rectf& cameraRect) override { gDrawn.push_back(DrawnElement{GetInstanceID(), cameraRect}); }
    Rectf GetScreenRect(const Rectf&) override { return rect; }
    static void RegisterClass()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::GUITexture, sizeof(FixedRectElement),
                                         &ProduceObject<FixedRectElement>);
    }
    Rectf rect;
};

class GUILayerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        SetCoreClassCallbacks(ClassIDs::GUIElement, {&GUIElement::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::GUILayer,
                              {&GUILayer::RegisterClass, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass});
        SetCoreClassCallbacks(ClassIDs::GUITexture, {&FixedRectElement::RegisterClass, nullptr, nullptr, nullptr});
        CameraTest::SetUp();
        gDrawn.clear();
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        for (int32_t classID : {ClassIDs::GUIElement, ClassIDs::GUILayer, ClassIDs::GUITexture})
            SetCoreClassCallbacks(classID, {});
    }

    // A camera filling the 800 x 600 window, with an enabled GUI layer on its game object.
    static GUILayer* NewLayer(Camera*& outCamera, const Rectf& viewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f))
    {
        outCamera = NewCameraObject(Vector3f(0.0f, 0.0f, -10.0f));
        outCamera->SetNormalizedViewportRect(viewport);
        auto* layer = static_cast<GUILayer*>(
            Object::CreateFromClassID(ClassIDs::GUILayer, 0, kMemBaseObject, kCreateObjectDefault));
        layer->Reset();
        outCamera->GetGameObjectPtr()->AddComponentInternal(layer);
        layer->SetEnabled(true);
        return layer;
    }

    // An enabled element on an active game object of the layer, its transform at local z.
    static FixedRectElement* NewElement(const Rectf& rect, float z, uint32_t layer = 0)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        transform->SetLocalPosition(Vector3f(0.25f, 0.75f, z));
        auto* element = static_cast<FixedRectElement*>(
            Object::CreateFromClassID(ClassIDs::GUITexture, 0, kMemBaseObject, kCreateObjectDefault));
        element->Reset();
        element->rect = rect;
        gameObject->AddComponentInternal(element);
        gameObject->SetLayer(layer);
        gameObject->Activate();
        element->SetEnabled(true);
        return element;
    }

    static InstanceID Hit(GUILayer& layer, float x, float y)
    {
        GUIElement* element = layer.HitTest(Vector2f(x, y));
        return element != nullptr ? element->GetInstanceID() : 0;
    }

    static std::vector<InstanceID> DrawnIDs()
    {
        std::vector<InstanceID> ids;
        for (const DrawnElement& drawn : gDrawn)
            ids.push_back(drawn.id);
        return ids;
    }
};
} // namespace

TEST_F(GUILayerTest, RegistryDrawOrderAndHitTest)
{
    Camera* camera = nullptr;
    GUILayer* layer = NewLayer(camera);
    camera->SetCullingMask(~(1u << 5));
    FixedRectElement* a = NewElement(Rectf(100, 100, 200, 100), 0.0f);
    FixedRectElement* b = NewElement(Rectf(200, 150, 200, 100), 1.0f);
    FixedRectElement* onLayer2 = NewElement(Rectf(500, 100, 100, 100), 0.0f, 2);
    NewElement(Rectf(500, 300, 100, 100), 0.0f, 5);
    FixedRectElement* e = NewElement(Rectf(650, 400, 50, 50), 3.0f);
    FixedRectElement* f = NewElement(Rectf(650, 400, 50, 50), 3.0f);
    FixedRectElement* gone = NewElement(Rectf(0, 500, 100, 100), 9.0f);
    // Equal z goes by ascending instance ID.
    const auto byID = [](InstanceID x, InstanceID y) {
        return std::vector<InstanceID>{std::min(x, y), std::max(x, y)};
    };
    const std::vector<InstanceID> zeroZ = byID(a->GetInstanceID(), onLayer2->GetInstanceID());
    const std::vector<InstanceID> threeZ = byID(e->GetInstanceID(), f->GetInstanceID());

    // Enabled this frame: nothing is registered before a layer renders.
    EXPECT_EQ(Hit(*layer, 150, 150), 0);
    layer->Render();
    // Smaller z first; equal z by ascending ID; layer 5 is outside the culling mask.
    EXPECT_EQ(DrawnIDs(), (std::vector<InstanceID>{zeroZ[0], zeroZ[1], b->GetInstanceID(), threeZ[0], threeZ[1],
                                                   gone->GetInstanceID()}));
    for (const DrawnElement& drawn : gDrawn)
        EXPECT_EQ(drawn.cameraRect, Rectf(0, 0, 800, 600));

    // Destroyed after it joined: its ID stays until the next render and is skipped.
    const InstanceID goneID = gone->GetInstanceID();
    DeleteObjectNow(gone);
    ASSERT_EQ(FindLoadedObject(goneID), nullptr);

    const struct
    {
        float x, y;
        InstanceID expected;
        const char* why;
    } cases[] = {
        {100, 100, a->GetInstanceID(), "left and bottom edges hit"},
        {150, 199.5f, a->GetInstanceID(), "just below the top edge"},
        {150, 200, 0, "the top edge does not hit"},
        {300, 120, 0, "the right edge does not hit"},
        {250, 175, b->GetInstanceID(), "the overlap answers the larger z"},
        {399, 249, b->GetInstanceID(), "inside the front element only"},
        {550, 150, 0, "layer 2 is drawn but never hit"},
        {550, 350, 0, "layer 5 is outside the culling mask"},
        {675, 425, threeZ[0], "equal z: the lowest instance ID"},
        {50, 550, 0, "a destroyed element is skipped"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hit(*layer, c.x, c.y), c.expected) << c.why << " at (" << c.x << ", " << c.y << ")";

    // Joining and leaving wait for the next render of any layer.
    FixedRectElement* front = NewElement(Rectf(650, 400, 50, 50), 5.0f);
    a->SetEnabled(false);
    EXPECT_EQ(Hit(*layer, 675, 425), threeZ[0]);
    EXPECT_EQ(Hit(*layer, 150, 150), a->GetInstanceID());
    gDrawn.clear();
    layer->Render();
    EXPECT_EQ(Hit(*layer, 675, 425), front->GetInstanceID());
    EXPECT_EQ(Hit(*layer, 150, 150), 0);
    EXPECT_EQ(DrawnIDs(), (std::vector<InstanceID>{onLayer2->GetInstanceID(), b->GetInstanceID(), threeZ[0],
                                                   threeZ[1], front->GetInstanceID()}));
}

TEST_F(GUILayerTest, HitTestMapsTheScreenPointThroughTheCamerasViewport)
{
    // The right half of the 800 x 600 window: screen x 400..800 is viewport x 0..1, and the element is tested at
    // the viewport point scaled by the window's size.
    Camera* camera = nullptr;
    GUILayer* layer = NewLayer(camera, Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    FixedRectElement* element = NewElement(Rectf(380, 290, 40, 20), 0.0f);
    layer->Render();
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].cameraRect, Rectf(400, 0, 400, 600));
    // Screen (600, 300) is viewport (0.5, 0.5), tested at (400, 300): inside the element.
    EXPECT_EQ(Hit(*layer, 600, 300), element->GetInstanceID());
    // Screen (400, 300) lies in the element's rectangle but is tested at (0, 300).
    EXPECT_EQ(Hit(*layer, 400, 300), 0);
    // Left of the viewport: none, whatever the element covers.
    element->rect = Rectf(0, 0, 800, 600);
    EXPECT_EQ(Hit(*layer, 399, 300), 0);
    EXPECT_EQ(Hit(*layer, 401, 300), element->GetInstanceID());
}

TEST_F(GUILayerTest, TheCameraStepRendersOnlyAnEnabledLayerOfTheCamerasGameObject)
{
    Camera* withLayer = nullptr;
    GUILayer* layer = NewLayer(withLayer);
    Camera* without = NewCameraObject(Vector3f(0.0f, 0.0f, -10.0f));
    NewElement(Rectf(0, 0, 10, 10), 0.0f);

    GUILayer::RenderForCamera(*without);
    EXPECT_TRUE(gDrawn.empty());
    layer->SetEnabled(false);
    GUILayer::RenderForCamera(*withLayer);
    EXPECT_TRUE(gDrawn.empty());
    layer->SetEnabled(true);
    GUILayer::RenderForCamera(*withLayer);
    EXPECT_EQ(gDrawn.size(), 1u);
}
