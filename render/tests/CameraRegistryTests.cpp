// Tests of CameraRegistry: depth order, texture cameras first, changes made while rendering, the current camera,
// destroyed and reloaded cameras, and the render-object behaviours unlinking each other mid-call. Rendering goes
// through a recording double of the render steps.
#include "render/CameraRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "object/IntrusiveList.h"
#include "object/tests/SerializeTestSupport.h"
#include "render/CameraHooks.h"
#include "render/tests/CameraTestSupport.h"
#include "textures/RenderTexture.h"

namespace
{
// Names cameras by instance ID and records each step; a step may run a staged action.
class RecordingSteps : public CameraRenderSteps
{
public:
    void Cull(Camera& camera, CullResults&) override
    {
        // The line is logged before the staged action runs, so a camera that disables itself in
        // its culling still shows its cull step.
        log.push_back("cull " + Name(camera));
        if (onCull)
            onCull(camera);
    }
    void Render(Camera& camera, CullResults&, uint32_t flags) override
    {
        // Unexpected flags change the logged line, so every comparison of a log also checks the
        // flags.
        log.push_back("render " + Name(camera) + (flags == kCameraRenderSetupViewport ? "" : " flags?"));
        if (onRender)
            onRender(camera);
    }
    void RenderStereo(Camera& camera, uint32_t) override { log.push_back("stereo " + Name(camera)); }
    std::string Name(const Camera& camera) const
    {
        auto found = names.find(camera.GetInstanceID());
        // A camera that was not named shows up as a question mark and so fails the comparison
        // instead of going unnoticed.
        return found != names.end() ? found->second : "?";
    }

    std::map<InstanceID, std::string> names;
    std::vector<std::string> log;
    std::function<void(Camera&)> onCull;
    std::function<void(Camera&)> onRender;
};

// Connects the registry to the recording steps, so a test can compare whole frames as lists of
// strings.
class CameraRegistryTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The registry is given the address of a fixture member, after the base SetUp has run. A
        // registry created later needs the same call again.
        GetCameraRegistry().SetRenderSteps(&steps);
    }

public:

    Camera* Named(const char* name, float depth)
    {
        Camera* camera = NewCameraObject(Vector3f(0, 0, 0), depth);
        // Names are keyed by instance ID, which the recording steps can look up without keeping
        // camera pointers.
        steps.names[camera->GetInstanceID()] = name;
        return camera;
    }
    // Plays one frame as the registry's callers would, texture cameras first and then the screen.
    // The log is cleared first and returned as a copy, so a scenario can join the logs of several
    // frames.
    std::vector<std::string> Frame()
    {
        steps.log.clear();
        GetCameraRegistry().RenderOffscreenCameras();
        GetCameraRegistry().RenderOnscreenCameras();
        return steps.log;
    }

    RecordingSteps steps;
};

RenderTexture* NewRenderTexture()
{
    return static_cast<RenderTexture*>(
        Object::CreateFromClassID(ClassIDs::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

// Each scenario builds its own cameras and returns the log of one or two frames, which is compared
// with the expected order of steps.
TEST_F(CameraRegistryTest, RenderOrderAcrossAdditionsRemovalsTargetsAndReloads)
{
    using Scenario = std::function<std::vector<std::string>(CameraRegistryTest&)>;
    const struct
    {
        const char* name;
        Scenario run;
        std::vector<std::string> expected;
    } cases[] = {
        {"equal depths keep insertion order",
         [](CameraRegistryTest& t) {
             t.Named("a", 0);
             t.Named("b", 0);
             // Depth -1 brings c to the front although it was added third; a, b and d share depth
             // 0 and stay in the order of their addition.
             t.Named("c", -1);
             t.Named("d", 0);
             return t.Frame();
         },
         {"cull c", "render c", "cull a", "render a", "cull b", "render b", "cull d", "render d"}},
        {"a texture camera renders before every on-screen one",
         [](CameraRegistryTest& t) {
             t.Named("low", -5);
             Camera* high = t.Named("high", 10);
             // With a target texture the camera of depth 10 renders before the one of depth -5.
             // Without it, in the second frame, depth decides again and low comes first.
             high->SetTargetTexture(NewRenderTexture());
             std::vector<std::string> log = t.Frame();
             // Back to the screen: back in depth order.
             high->SetTargetTexture(nullptr);
             for (const std::string& line : t.Frame())
                 log.push_back(line);
             return log;
         },
         {"cull high", "render high", "cull low", "render low", "cull low", "render low", "cull high",
          "render high"}},
        {"a camera added during a render-all renders only in the next frame",
         [](CameraRegistryTest& t) {
             t.Named("first", 0);
             bool added = false;
             t.steps.onRender = [&t, &added](Camera&) {
                 // The action runs for every rendered camera in both frames; the flag limits it to
                 // one addition.
                 if (!added)
                 {
                     added = true;
                     // Depth -10 sorts before first. The camera is still absent from the frame
                     // that adds it and leads the next one, so the running pass is not disturbed
                     // by the insertion.
                     t.Named("late", -10);
                 }
             };
             std::vector<std::string> log = t.Frame();
             for (const std::string& line : t.Frame())
                 log.push_back(line);
             // The action holds a reference to the local flag, so it must be removed before this
             // scenario returns.
             t.steps.onRender = nullptr;
             return log;
         },
         {"cull first", "render first", "cull late", "render late", "cull first", "render first"}},
        {"a destroyed camera is skipped",
         [](CameraRegistryTest& t) {
             t.Named("kept", 0);
             // A camera of no game object, freed without leaving the registry: its ID no longer resolves.
             Camera* gone = NewCamera();
             gone->SetEnabledFromStorage(true);
             t.steps.names[gone->GetInstanceID()] = "gone";
             // The camera is registered by hand. After the delete the registry still holds its ID
             // and has to pass over it when the lookup fails.
             GetCameraRegistry().AddCamera(*gone);
             DeleteObjectNow(gone);
             return t.Frame();
         },
         {"cull kept", "render kept"}},
        {"a camera disabled by its culling is not rendered",
         [](CameraRegistryTest& t) {
             t.Named("shy", 0);
             t.Named("other", 1);
             t.steps.onCull = [&t](Camera& camera) {
                 // Only the render step of shy is missing from the log. The camera after it is
                 // still culled and rendered, so disabling one mid-frame does not end the pass.
                 if (t.steps.Name(camera) == "shy")
                     camera.SetEnabled(false);
             };
             std::vector<std::string> log = t.Frame();
             // Cleared so that the next scenario, which shares the same steps object, does not run
             // this action.
             t.steps.onCull = nullptr;
             return log;
         },
         {"cull shy", "cull other", "render other"}},
        {"a reloaded camera with a new depth is re-sorted",
         [](CameraRegistryTest& t) {
             Camera* moving = t.Named("moving", 0);
             t.Named("still", 1);
             // The camera is written out, its depth is patched in the bytes, and it is read back
             // into the same object, so the depth changes without a call to a setter.
             std::vector<uint8_t> bytes = WriteObjectToBytes(*moving, 0);
             const float depth = 2.0f;
             // m_Depth follows the 68 bytes of the owner, flag, clear flags, colour, rect, clip values, field of
             // view, orthographic flag and orthographic size.
             memcpy(bytes.data() + 68, &depth, 4);
             ReadObjectFromBytes(bytes, *moving, 8, 0);
             // The camera finishes its load before the frame is drawn. The new depth 2 is above
             // the 1 of still, so moving now comes second.
             moving->OnAfterLoad(0);
             return t.Frame();
         },
         {"cull still", "render still", "cull moving", "render moving"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(*this), c.expected);
        // Each scenario starts from a fresh registry and no cameras.
        std::vector<Object*> cameras;
        // Collects the cameras left by the scenario. They are disabled while their registry still
        // exists, so none stays enabled when the next registry takes over.
        FindObjectsOfClass(ClassIDs::Camera, &cameras, true);
        for (Object* camera : cameras)
            static_cast<Camera*>(camera)->SetEnabled(false);
        DestroyCameraRegistry();
        CreateCameraRegistry();
        // The new registry knows neither the window nor the recording steps, so both are set again
        // for the next scenario.
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        GetCameraRegistry().SetRenderSteps(&steps);
    }
}

// Follows the current camera through an empty frame, a full frame, two removals and a change of
// target texture.
TEST_F(CameraRegistryTest, CurrentCameraAfterRemovalAndRendering)
{
    CameraRegistry& registry = GetCameraRegistry();
    // Nothing on screen: nothing renders and the current camera stays.
    registry.SetCurrentCameraID(77);
    EXPECT_EQ(Frame(), std::vector<std::string>{});
    // The 77 is only a marker: no camera has been made yet, and an empty frame must leave the
    // value as it was.
    EXPECT_EQ(registry.GetCurrentCameraID(), 77);

    Camera* first = Named("first", 0);
    Camera* second = Named("second", 1);
    Camera* target = Named("target", 2);
    // This camera has the greatest depth, yet the texture target makes it render first. The last
    // one rendered is therefore second, which the next check expects to be current.
    target->SetTargetTexture(NewRenderTexture());
    Frame();
    // The last camera rendered stays current.
    EXPECT_EQ(registry.GetCurrentCameraID(), second->GetInstanceID());
    // The list of all cameras puts the on-screen ones in depth order before the texture camera,
    // unlike the order of rendering.
    EXPECT_EQ(registry.GetAllCameras(),
              (std::vector<InstanceID>{first->GetInstanceID(), second->GetInstanceID(), target->GetInstanceID()}));

    second->SetEnabled(false);
    // Removing the current camera hands the role to the remaining on-screen one.
    EXPECT_EQ(registry.GetCurrentCameraID(), first->GetInstanceID());
    registry.SetCurrentCameraID(first->GetInstanceID());
    first->SetEnabled(false);
    // The texture camera is still enabled but does not take over: with no on-screen camera left
    // the current ID becomes 0.
    EXPECT_EQ(registry.GetCurrentCameraID(), 0);

    // A texture camera that was current and still renders to a texture after a new target stays current.
    registry.SetCurrentCameraID(target->GetInstanceID());
    // The camera goes from one texture to another and never becomes an on-screen camera, so the
    // change must not reset the current ID.
    target->SetTargetTexture(NewRenderTexture());
    EXPECT_EQ(registry.GetCurrentCameraID(), target->GetInstanceID());
}

// Three behaviours are linked into the registry's list, and one call removes a node while the
// registry is walking it. The test checks who was called and what remains linked.
TEST_F(CameraRegistryTest, RenderObjectBehavioursUnlinkingEachOtherLeaveTheListWhole)
{
    const struct
    {
        const char* name;
        int caller;   // whose call unlinks
        int unlinked;
        // When 0 unlinks 1, node 1 loses its turn and the calls are 0 and 2. When 1 unlinks
        // itself, 2 must still be reached. When 2 unlinks 0, all three have already been called.
        std::vector<int> called;
        std::vector<int> listAfter;
    } cases[] = {
        {"first unlinks a later one", 0, 1, {0, 2}, {0, 2}},
        {"middle unlinks itself", 1, 1, {0, 1, 2}, {0, 2}},
        {"last unlinks the first", 2, 0, {0, 1, 2}, {1, 2}},
    };
    // These are static so that the callback can use them without captures. They carry over between
    // cases and are set again for each one.
    static std::vector<int> called;
    static std::vector<Camera*> owners;
    static std::vector<BehaviourListNode>* nodes = nullptr;
    static int caller = -1;
    static int unlinked = -1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CameraRegistry& registry = GetCameraRegistry();
        owners = {NewCamera(), NewCamera(), NewCamera()};
        std::vector<BehaviourListNode> list(3);
        nodes = &list;
        for (int i = 0; i < 3; ++i)
        {
            list[i].owner = owners[i];
            BehaviourListNode& head = registry.GetRenderObjectBehaviours();
            // Appends the node at the tail, just before the head, in a circular list. The head is
            // only a marker with no behaviour of its own, and all four links must be set to keep
            // both directions whole.
            list[i].previous = head.previous;
            list[i].next = &head;
            head.previous->next = &list[i];
            head.previous = &list[i];
        }
        called.clear();
        caller = c.caller;
        unlinked = c.unlinked;
        registry.SetRenderObjectCall([](Behaviour& behaviour) {
            int index = 0;
            // The search needs no end test as long as only these three owners are linked into the
            // list.
            while (owners[index] != &behaviour)
                ++index;
            // The call is noted before the unlinking, so a behaviour that removes itself still
            // counts as called.
            called.push_back(index);
            if (index == caller)
                (*nodes)[unlinked].Unlink();
        });
        registry.InvokeOnRenderObject();
        EXPECT_EQ(called, c.called);
        std::vector<int> after;
        BehaviourListNode& head = registry.GetRenderObjectBehaviours();
        for (BehaviourListNode* node = head.next; node != &head; node = node->next)
        {
            // Walking forward while checking each back link proves both directions. ASSERT stops
            // the test at a broken link instead of following it further.
            ASSERT_EQ(node->next->previous, node);
            int index = 0;
            while (owners[index] != node->owner)
                ++index;
            after.push_back(index);
        }
        EXPECT_EQ(after, c.listAfter);
        // The nodes live in a local vector and must leave the registry's list before it goes. One
        // of them is already unlinked, so unlinking twice has to be harmless.
        for (BehaviourListNode& node : list)
            node.Unlink();
    }
}

TEST_F(CameraRegistryTest, CustomRenderersKeepQueueThenInsertionOrder)
{
    class Custom : public CameraCustomRenderer
    {
    public:
        // Only the order of the entries is tested, so the renderers draw nothing.
        void RenderCustom(int32_t) override {}
    };
    Custom halo, projectorA, projectorB;
    CameraRegistry& registry = GetCameraRegistry();
    registry.AddCustomRenderer(&halo, 3000);
    registry.AddCustomRenderer(&projectorA, 2501);
    registry.AddCustomRenderer(&projectorB, 2501);
    // The same renderer may be registered under several queues. The two entries of 2501 come first
    // in the order they were added, then halo and projectorA at 3000.
    registry.AddCustomRenderer(&projectorA, 3000);
    std::vector<CameraCustomRenderer*> order;
    for (const auto& entry : registry.GetCustomRenderers())
        order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<CameraCustomRenderer*>{&projectorA, &projectorB, &halo, &projectorA}));
    // Removal goes by renderer and not by queue: both entries of projectorA disappear and the
    // others keep their order.
    registry.RemoveCustomRenderer(&projectorA);
    order.clear();
    for (const auto& entry : registry.GetCustomRenderers())
        order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<CameraCustomRenderer*>{&projectorB, &halo}));
}
