// Occlusion culling tests: the scene settings' stored form and its data, the rebuilt static order, portal gates,
// and camera, light and directional shadow caster culling through a level of two rooms joined by a door.
#include "render/SceneSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "kits/occlusion/OcclusionKit.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "render/CameraHooks.h"
#include "render/Light.h"
#include "render/OcclusionCulling.h"
#include "render/OcclusionPortal.h"
#include "render/ShadowCasterCulling.h"
#include "render/ShadowCulling.h"
#include "render/tests/CullingTestSupport.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/ResourceImage.h"
#include "tests/support/LogCapture.h"

namespace to = tavix::occlusion;

namespace
{
using Names = std::vector<std::string>;

// A cube centred on the point, with half as its distance to each face: Around(0, 0, 20, 0.5f)
// spans z 19.5..20.5.
to::Box Around(float x, float y, float z, float half)
{
    return {{x - half, y - half, z - half}, {x + half, y + half, z + half}};
}

// Cameras look down +z from the origin. Room A spans z -5..10, room B z 10..30; the door at z = 10 is two units
// wide and high. Object 0 stands behind the door in B, object 1 in front of it in A, object 2 in B far to the
// side of the door (x 8: at z = 20 the door shows x within +-2). The gate's user ID is the object count plus the
// portal's index 0.
to::DataDescription TwoRooms()
{
    to::DataDescription level;
    // The two cells share the plane z = 10. A cell's position in this list is the number that the
    // objects and the gate use to refer to it.
    level.cells = {{{{-10, -5, -5}, {10, 5, 10}}}, {{{-10, -5, 10}, {10, 5, 30}}}};
    // Each entry holds the user ID, the cell and the bounds. The user ID picks the renderer from
    // the settings' object array, so {0, 1, ...} is that array's entry 0, standing in room B.
    level.objects = {{0, 1, Around(0, 0, 20, 0.5f)}, {1, 0, Around(0, 0, 5, 0.5f)}, {2, 1, Around(8, 0, 20, 0.5f)}};
    // User ID 3 is three objects plus portal 0. The gate joins cells 0 and 1, and its box is a
    // slab 0.2 thick around the plane they share.
    level.gates = {{3, 0, 1, {{-1, -1, 9.9f}, {1, 1, 10.1f}}}};
    return level;
}

// Holds one scene per test. BuildLevel fills the pointers below; a test that does not call it sees
// them null and creates its own objects.
class OcclusionCullingTest : public CullingTestBase
{
protected:
    void SetUp() override
    {
        CullingTestBase::SetUp();
        GetManagerContext().InitializeClassIDs();
    }
    void TearDown() override
    {
        // The slot is emptied before the base teardown, so from then on the manager context no
        // longer refers to the test's settings.
        GetManagerContext().SetManager(kSceneSettingsSlot, nullptr);
        CullingTestBase::TearDown();
    }

    static SceneSettings* NewSettings()
    {
        // The new settings are not yet in the manager slot. A test that wants the scene to use
        // them has to call SetManager itself.
        return static_cast<SceneSettings*>(
            Object::CreateFromClassID(ClassIDs::SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Renderers front, behind, beside (registered in that order), then the dynamic ones; the settings list
    // behind, front, beside as objects 0, 1, 2 and the door as portal 0.
    void BuildLevel(bool doorOpen, bool withPortals = true)
    {
        // The registration order differs from the settings' object order on purpose: front is
        // registered first but is object 1. A rebuild that left the nodes where they were would
        // fail the order checks.
        front = RendererAt("front", Vector3f(0, 0, 5));
        behind = RendererAt("behind", Vector3f(0, 0, 20));
        beside = RendererAt("beside", Vector3f(8, 0, 20));
        dynamicBehind = RendererAt("dynamicBehind", Vector3f(0.5f, 0, 25));
        dynamicFront = RendererAt("dynamicFront", Vector3f(-2, 0, 4));
        GameObject* door = CreateGameObjectWithComponents("Door", {"Transform", "OcclusionPortal"});
        portal = static_cast<OcclusionPortal*>(door->FindComponentOfExactClass(ClassIDs::OcclusionPortal));
        // Set before the rebuild, which carries the flag into the gate's state. Once the level is
        // built, changing this field needs a call to the portal's OnAfterLoad to reach the gate.
        portal->m_Open = doorOpen;
        settings = NewSettings();
        // Data, objects and portals belong together, since the user IDs in the data index the two
        // arrays. All are in place before OnAfterLoad.
        settings->SetOcclusionBytes(to::WriteOcclusionData(TwoRooms()));
        settings->SetObjects({PPtr<Renderer>(behind), PPtr<Renderer>(front), PPtr<Renderer>(beside)});
        if (withPortals)
            settings->SetPortals({PPtr<OcclusionPortal>(portal)});
        GetManagerContext().SetManager(kSceneSettingsSlot, settings);
        settings->OnAfterLoad(0);
        // The static order is not rebuilt on load but in the step that runs before an on-screen
        // camera. Without this call the tests would still see the registration order.
        steps.BeforeOnscreenCamera();
    }
    static bool GateOpen(int32_t gate)
    {
        // One bit per gate, 32 to a word: gate 0 is bit 0 of word 0, gate 33 would be bit 1 of
        // word 1. Null means that there are no gate states, which counts as open. The gate number
        // is not checked here.
        const uint32_t* words = Scene().GetGateStates();
        return words == nullptr || ((words[gate / 32] >> (gate % 32)) & 1u) != 0;
    }
    // The camera's cull as a request without occlusion asks for it.
    static void CullWithoutOcclusion(Camera& camera, CullResults& results)
    {
        CullRequest request;
        request.camera = camera.GetInstanceID();
        request.flags = kCullLightsAndShadows;
        // A failing ASSERT returns from this helper alone. The calling test goes on, with results
        // that were not culled.
        ASSERT_TRUE(PrepareCullingParameters(request, camera.GetRenderingPath(), results));
        CullScene(results.parameters, results);
        CullCameraLights(camera, results);
    }
    // Keeps the order of the visible nodes, so comparing two name lists checks order as well as
    // membership.
    static Names NamesOf(const CullResults& results)
    {
        Names names;
        for (const VisibleNode& node : results.visibleNodes)
            names.push_back(static_cast<Renderer*>(node.renderer)->GetGameObjectPtr()->GetName());
        return names;
    }
    std::vector<std::string> CullNames(Camera& camera)
    {
        // These results end with the call. The names are asked of the camera, whereas NamesOf
        // reads them from a result that the test holds.
        CullResults results;
        CullCameraForRender(camera, results);
        return VisibleNames(camera);
    }

    CameraSetupAndClearSteps steps;
    RecordingRenderer* front = nullptr;
    RecordingRenderer* behind = nullptr;
    RecordingRenderer* beside = nullptr;
    RecordingRenderer* dynamicBehind = nullptr;
    RecordingRenderer* dynamicFront = nullptr;
    OcclusionPortal* portal = nullptr;
    SceneSettings* settings = nullptr;
};

// A point light without rotation or scale, so the inverse matrix is just the negated translation:
// a light at z = 20 gets -20 in worldToLight. The two matrices must stay inverse to each other.
LightCullSource PointLight(InstanceID id, const Vector3f& position, float range)
{
    LightCullSource light;
    light.instanceID = id;
    light.type = kLightPoint;
    light.range = range;
    light.lightToWorld.SetTranslate(position);
    light.worldToLight.SetTranslate(Vector3f(0, 0, 0) - position);
    return light;
}

std::vector<InstanceID> LightIDs(const VisibleLightSet& set)
{
    std::vector<InstanceID> ids;
    for (const VisibleLight& light : set.lights)
        ids.push_back(light.source.instanceID);
    return ids;
}
} // namespace

TEST_F(OcclusionCullingTest, ClassesSlotAndDefaults)
{
    // The number is written out, here and for the slot below, so that a renumbered class fails the
    // test.
    EXPECT_EQ(ClassRegistry::FindClassIDByName("SceneSettings"), 29);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::SceneSettings, ClassIDs::LevelGameManager));
    EXPECT_EQ(GetManagerContext().GetManagerClassID(kSceneSettingsSlot), 29);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::OcclusionPortal, ClassIDs::Component));
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::OcclusionArea, ClassIDs::Component));
    SceneSettings* created = NewSettings();
    EXPECT_EQ(created->GetOcclusionData(), nullptr);
    EXPECT_EQ(created->GetObjectCount(), 0u);
    EXPECT_EQ(created->GetPortalCount(), 0u);

    GameObject* gameObject = CreateGameObjectWithComponents("Area", {"Transform", "OcclusionArea", "OcclusionPortal"});
    auto* area = static_cast<OcclusionArea*>(gameObject->FindComponentOfExactClass(ClassIDs::OcclusionArea));
    auto* door = static_cast<OcclusionPortal*>(gameObject->FindComponentOfExactClass(ClassIDs::OcclusionPortal));
    EXPECT_TRUE(door->m_Open);
    EXPECT_EQ(door->m_Size, Vector3f(1, 1, 1));
    // -1 means that no rebuild has given the portal a place in a settings' portal array.
    EXPECT_EQ(door->GetPortalIndex(), -1);
    // The area's defaults are checked after Reset; the portal's above are those it has straight
    // after creation.
    area->Reset();
    EXPECT_EQ(area->m_Size, Vector3f(1, 1, 1));
    EXPECT_EQ(area->m_Center, Vector3f(0, 0, 0));
    EXPECT_TRUE(area->m_IsViewVolume);
}

TEST_F(OcclusionCullingTest, StoredFormIsByteExact)
{
    to::DataDescription oneRoom;
    oneRoom.cells = {{{{0, 0, 0}, {1, 2, 3}}}};
    const std::vector<uint8_t> data = to::WriteOcclusionData(oneRoom);
    // The stored form below writes this length as a literal, so a change in the size of the kit's
    // data stops the test here rather than in a long byte comparison.
    ASSERT_EQ(data.size(), 48u);
    RecordingRenderer* renderer = RendererAt("r", Vector3f(0, 0, 5));
    GameObject* door = CreateGameObjectWithComponents("Door", {"Transform", "OcclusionPortal"});
    Object* doorPortal = door->FindComponentOfExactClass(ClassIDs::OcclusionPortal);

    StoredBytes stored;
    stored.Int(48);
    for (uint8_t byte : data)
        stored.Byte(byte);
    stored.Align();
    // A reference takes two ints, eight bytes in all: the instance ID, then 0. The null one is two
    // zeros and still counts as an entry.
    stored.Int(2).Int(renderer->GetInstanceID()).Int(0).Int(0).Int(0);   // m_PVSObjectsArray: the renderer, null
    stored.Int(1).Int(doorPortal->GetInstanceID()).Int(0);               // m_PVSPortalsArray

    SceneSettings* read = NewSettings();
    // The read has to consume exactly the bytes given; a skipped or extra field shows up as a
    // different size.
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *read, 8, 0), stored.bytes.size());
    ASSERT_NE(read->GetOcclusionData(), nullptr);
    EXPECT_EQ(to::GetClusterCount(read->GetOcclusionData()), 1);
    ASSERT_EQ(read->GetObjectCount(), 2u);
    EXPECT_EQ(read->GetObjectRendererID(0), renderer->GetInstanceID());
    // A null reference keeps its place with ID 0. Dropping it would shift every later object
    // against the user IDs in the data.
    EXPECT_EQ(read->GetObjectRendererID(1), 0);
    // Index 2 is one past the two entries and gives 0, the same answer as a null reference.
    EXPECT_EQ(read->GetObjectRendererID(2), 0);
    ASSERT_EQ(read->GetPortalCount(), 1u);
    EXPECT_EQ(read->GetPortalID(0), doorPortal->GetInstanceID());
    // Writing back what was read gives the same bytes, so reader and writer agree on order and
    // padding.
    EXPECT_EQ(WriteObjectToBytes(*read, 0), stored.bytes);

    // The bytes as an array of UInt8 aligned after (its array node aligns too), then the two reference arrays.
    const std::string tree = DumpStoredTypeTree(*read);
    // Each piece is searched for on its own, so this checks names, types, sizes and flags but not
    // the order of the fields. Size -1 marks the arrays, whose length varies.
    for (const char* line : {"  m_PVSData vector -1 0xc000\n", " data UInt8 1 0x0\n", "  m_PVSObjectsArray vector -1 0x0\n",
                             " data PPtr<Renderer> 8 0x0\n", "  m_PVSPortalsArray vector -1 0x0\n",
                             " data PPtr<OcclusionPortal> 8 0x0\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;

    // The portal: the component part, the flag and its padding, centre, size.
    auto* portalObject = static_cast<OcclusionPortal*>(doorPortal);
    // The default is true, so the 0 byte expected below can come only from this assignment.
    portalObject->m_Open = false;
    portalObject->m_Center = Vector3f(1, 2, 3);
    const std::vector<uint8_t> portalBytes = WriteObjectToBytes(*portalObject, 0);
    StoredBytes portalStored;
    // The game object reference, the flag as one byte with its padding, the centre 1, 2, 3, and
    // the size still at its default of 1, 1, 1.
    portalStored.Int(door->GetInstanceID()).Int(0).Byte(0).Align().Float(1).Float(2).Float(3).Float(1).Float(1).Float(1);
    EXPECT_EQ(portalBytes, portalStored.bytes);
}

TEST_F(OcclusionCullingTest, DataThatCannotBeUsedLeavesNone)
{
    // warns tells whether the deprecation message is expected. Data of an older version gets it,
    // while foreign or empty bytes are dropped silently.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool warns;
    };
    std::vector<uint8_t> older = to::WriteOcclusionData(TwoRooms());
    // The other bytes stay as the kit wrote them, so the version alone makes this data unusable.
    older[4] = 1;   // version 1
    const Case cases[] = {
        {"older version", older, true},
        {"foreign bytes", {'n', 'o', 't', ' ', 'o', 'c', 'c', 'l', 'u', 's', 'i', 'o', 'n', ' ', 'd', 'a', 't', 'a',
                           '!', '!', '!', '!', '!', '!', '!'}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so that one case's warning is not counted in the next.
        LogCapture log;
        SceneSettings* loaded = NewSettings();
        StoredBytes stored;
        stored.Int(static_cast<int32_t>(c.bytes.size()));
        for (uint8_t byte : c.bytes)
            stored.Byte(byte);
        // The alignment matters for the foreign bytes, whose 25 bytes do not end on a boundary.
        // The two zeros are the empty object and portal arrays.
        stored.Align().Int(0).Int(0);
        // Refused data is still read to its end; otherwise the arrays after it would be read from
        // the wrong place.
        ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *loaded, 8, 0), stored.bytes.size()) << c.name;
        EXPECT_EQ(loaded->GetOcclusionData(), nullptr) << c.name;
        const char* warning =
            "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.\n";
        EXPECT_EQ(log.Count(warning), c.warns ? 1 : 0) << c.name;
        EXPECT_EQ(log.Texts().size(), c.warns ? 1u : 0u) << c.name;
        // Nothing is kept: the written form has empty data.
        EXPECT_EQ(WriteObjectToBytes(*loaded, 0), StoredBytes().Int(0).Int(0).Int(0).bytes) << c.name;
    }
}

TEST_F(OcclusionCullingTest, EmptyDataCullsByFrustumOnly)
{
    // The door is closed, so room B would be hidden if any of the first data stayed in use.
    BuildLevel(false);
    settings->SetOcclusionBytes({});
    settings->OnAfterLoad(0);
    steps.BeforeOnscreenCamera();
    EXPECT_EQ(Scene().GetStaticCount(), 0);
    EXPECT_EQ(Scene().GetOcclusionData(), nullptr);
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    // With no data the door hides nothing. The renderers keep the positions that the first rebuild
    // gave them, so behind still comes before front.
    EXPECT_EQ(CullNames(*camera), (Names{"behind", "front", "beside", "dynamicBehind", "dynamicFront"}));
}

TEST_F(OcclusionCullingTest, RebuildPutsBakedRenderersFirstInDataOrder)
{
    BuildLevel(false);
    ASSERT_EQ(Scene().GetStaticCount(), 3);
    const SceneNode* nodes = Scene().GetNodes();
    // Objects 0, 1, 2 are behind, front, beside; the handles follow the moves.
    const RecordingRenderer* expected[] = {behind, front, beside};
    for (int32_t i = 0; i < 3; ++i)
    {
        // The node, its static index and the renderer's handle must agree: the kit answers with
        // object indices, and the renderer finds its node through the handle.
        EXPECT_EQ(nodes[i].renderer, expected[i]) << i;
        EXPECT_EQ(nodes[i].staticIndex, i);
        EXPECT_EQ(expected[i]->GetSceneHandle(), i);
    }
    EXPECT_EQ(Scene().GetNodeCount(), 5);
    for (const RecordingRenderer* dynamic : {dynamicBehind, dynamicFront})
    {
        const SceneHandle handle = dynamic->GetSceneHandle();
        // Dynamic nodes start after the three static ones and carry static index -1.
        ASSERT_GE(handle, 3);
        EXPECT_EQ(nodes[handle].renderer, dynamic);
        EXPECT_EQ(nodes[handle].staticIndex, -1);
    }

    // Removing a static node empties its slot; every other keeps its position.
    Scene().RemoveNode(front->GetSceneHandle());
    EXPECT_EQ(Scene().GetStaticCount(), 3);
    EXPECT_EQ(Scene().GetNodes()[1].renderer, nullptr);
    EXPECT_EQ(Scene().GetNodes()[1].staticIndex, 1);
    EXPECT_EQ(behind->GetSceneHandle(), 0);
    EXPECT_EQ(beside->GetSceneHandle(), 2);
    EXPECT_EQ(Scene().GetNodeCount(), 5);
}

TEST_F(OcclusionCullingTest, MissingRendererGetsAPlaceholder)
{
    BuildLevel(false);
    // Object 1's renderer is gone from the list: a placeholder holds position 1, never visible.
    settings->SetObjects({PPtr<Renderer>(behind), PPtr<Renderer>(), PPtr<Renderer>(beside)});
    settings->OnAfterLoad(0);
    steps.BeforeOnscreenCamera();
    ASSERT_EQ(Scene().GetStaticCount(), 3);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, behind);
    EXPECT_EQ(Scene().GetNodes()[1].renderer, nullptr);
    EXPECT_EQ(Scene().GetNodes()[1].staticIndex, 1);
    EXPECT_EQ(Scene().GetNodes()[2].renderer, beside);
    // front went back to the dynamic part; the placeholder adds one node.
    EXPECT_GE(front->GetSceneHandle(), 3);
    // Five renderers plus the placeholder.
    EXPECT_EQ(Scene().GetNodeCount(), 6);
    // The door is opened so that room B can be seen and only the empty slot leaves a gap.
    portal->m_Open = true;
    portal->OnAfterLoad(0);
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    // front comes last because it rejoined the dynamic nodes behind the other two. beside is
    // missing because the door does not show x = 8.
    EXPECT_EQ(CullNames(*camera), (Names{"behind", "dynamicBehind", "dynamicFront", "front"}));
}

TEST_F(OcclusionCullingTest, ObjectWhoseUserIDLeavesTheArrayHoldsAnEmptySlot)
{
    BuildLevel(false);
    // Object 2's user ID lies past a two-entry array: its position must not go to an unrelated node, which the
    // kit's answer for object 2 would then show or hide.
    settings->SetObjects({PPtr<Renderer>(behind), PPtr<Renderer>(front)});
    settings->OnAfterLoad(0);
    steps.BeforeOnscreenCamera();
    // The count follows the three objects in the data, not the two entries in the array.
    ASSERT_EQ(Scene().GetStaticCount(), 3);
    EXPECT_EQ(Scene().GetNodes()[2].renderer, nullptr);
    EXPECT_EQ(Scene().GetNodes()[2].staticIndex, 2);
    EXPECT_GE(beside->GetSceneHandle(), 3);
    // "beside" is now dynamic: its box stands in room B behind the closed door.
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    EXPECT_EQ(CullNames(*camera), (Names{"front", "dynamicFront"}));
}

TEST_F(OcclusionCullingTest, ClosedDoorHidesTheRoomBehindItAndOpenDoorShowsIt)
{
    BuildLevel(false);
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    {
        CullResults results;
        CullCameraForRender(*camera, results);
        EXPECT_TRUE(results.parameters.useOcclusionCulling);
        // The static list holds node positions, and 1 is front. The names below add the dynamic
        // part, where dynamicBehind is hidden by its box.
        EXPECT_EQ(Visible(results, kCullListStatic), std::vector<int32_t>({1}));
        EXPECT_EQ(VisibleNames(*camera), (Names{"front", "dynamicFront"}));
    }
    portal->m_Open = true;
    // m_Open is a plain field; this call passes it on to the scene's gate.
    portal->OnAfterLoad(0);
    // Through the door: what stands behind it, not what stands beside it.
    EXPECT_EQ(CullNames(*camera), (Names{"behind", "front", "dynamicBehind", "dynamicFront"}));

    // A cull without occlusion sees everything in the frustum.
    portal->m_Open = false;
    // The door is closed again, so that seeing room B in the next cull shows that the gate was not
    // consulted.
    portal->OnAfterLoad(0);
    CullResults plain;
    CullWithoutOcclusion(*camera, plain);
    EXPECT_FALSE(plain.parameters.useOcclusionCulling);
    EXPECT_EQ(NamesOf(plain), (Names{"behind", "front", "beside", "dynamicBehind", "dynamicFront"}));
}

TEST_F(OcclusionCullingTest, PortalGateFollowsActivation)
{
    BuildLevel(false);
    ASSERT_EQ(portal->GetPortalIndex(), 0);
    EXPECT_FALSE(GateOpen(0));
    GameObject* door = portal->GetGameObjectPtr();
    // An inactive portal leaves its gate open even though m_Open is still false; activating it
    // applies the flag again.
    door->SetSelfActive(false);
    EXPECT_TRUE(GateOpen(0));
    door->SetSelfActive(true);
    EXPECT_FALSE(GateOpen(0));

    LogCapture log;
    // The level has one gate, so 1 is just past the end and -1 lies before the start. Each call
    // logs once.
    Scene().SetGateState(1, true);
    Scene().SetGateState(-1, true);
    EXPECT_EQ(log.Count("Invalid portal index\n"), 2);
    EXPECT_EQ(log.Texts().size(), 2u);
    // Both refused calls asked for open, so a write that landed on gate 0 by mistake would show
    // here.
    EXPECT_FALSE(GateOpen(0));
}

TEST_F(OcclusionCullingTest, NoPortalArrayLeavesEveryGateOpen)
{
    BuildLevel(false, false);
    // Without a portal array there are no state words at all, and the closed portal has no gate to
    // act on.
    EXPECT_EQ(Scene().GetGateStates(), nullptr);
    EXPECT_EQ(portal->GetPortalIndex(), -1);
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    // Occlusion still runs: the opening shows what stands behind it, while the wall goes on hiding
    // beside.
    EXPECT_EQ(CullNames(*camera), (Names{"behind", "front", "dynamicBehind", "dynamicFront"}));
}

TEST_F(OcclusionCullingTest, SecondSceneSettingsRebuildBeforeTheNextCamera)
{
    BuildLevel(false);
    ASSERT_EQ(Scene().GetStaticCount(), 3);
    // The next scene bakes only "beside", in a single room with every object in view.
    to::DataDescription single;
    // One cell covers both rooms and there is no gate, so the closed door has no effect on this
    // data.
    single.cells = {{{{-10, -5, -5}, {10, 5, 30}}}};
    single.objects = {{0, 0, Around(8, 0, 20, 0.5f)}};
    SceneSettings* next = NewSettings();
    next->SetOcclusionBytes(to::WriteOcclusionData(single));
    next->SetObjects({PPtr<Renderer>(beside)});
    GetManagerContext().SetManager(kSceneSettingsSlot, next);
    next->OnAfterLoad(0);
    // Loading only requests the rebuild; the nodes keep their old order until a camera is about to
    // render.
    EXPECT_TRUE(Scene().IsOcclusionRebuildNeeded());
    // The old settings go while the rebuild is still pending, so it has to manage with the new
    // ones alone.
    DestroyObjectWithChecks(settings, true);
    settings = nullptr;

    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    // The registry runs the steps as part of rendering, which triggers the rebuild without a
    // direct call. They are taken out again below because they belong to the fixture and end with
    // it.
    GetCameraRegistry().SetRenderSteps(&steps);
    GetCameraRegistry().RenderOnscreenCameras();
    GetCameraRegistry().SetRenderSteps(nullptr);
    EXPECT_FALSE(Scene().IsOcclusionRebuildNeeded());
    EXPECT_EQ(Scene().GetStaticCount(), 1);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, beside);
    EXPECT_EQ(beside->GetSceneHandle(), 0);
    // The new settings list no portals, so the index from the first level is withdrawn.
    EXPECT_EQ(portal->GetPortalIndex(), -1);
    // The new data's single room holds everything: the static "beside" first, then the rest in node order.
    EXPECT_EQ(CullNames(*camera), (Names{"beside", "front", "behind", "dynamicBehind", "dynamicFront"}));
}

TEST_F(OcclusionCullingTest, FailedQueryCullsAsACameraWithoutOcclusion)
{
    BuildLevel(false);
    // Behind room A's back wall: in no cell.
    Camera* outside = CameraAt(Vector3f(0, 0, -8));
    CullResults occluded;
    CullCameraForRender(*outside, occluded);
    // The camera's cull did ask for occlusion. The flag is cleared when the query finds no cell
    // for z = -8, as room A begins at z = -5.
    EXPECT_FALSE(occluded.parameters.useOcclusionCulling);
    const Names seen = VisibleNames(*outside);
    CullResults plain;
    CullWithoutOcclusion(*outside, plain);
    EXPECT_EQ(seen, NamesOf(plain));
    // The names are also written out, since two culls that both came back empty would pass the
    // comparison above.
    EXPECT_EQ(seen, (Names{"behind", "front", "beside", "dynamicBehind", "dynamicFront"}));
    for (int32_t i = 0; i < kCullListCount; ++i)
        EXPECT_EQ(Visible(occluded, i), Visible(plain, i)) << i;

    // Lights as well: the one deep in room B stays.
    std::vector<LightCullSource> lights = {PointLight(1, Vector3f(0, 0, 20), 3), PointLight(2, Vector3f(0, 0, 5), 2)};
    VisibleLightSet fromOccluded, fromPlain;
    // Light 1 reaches z 17..23, wholly behind the closed door, so it would be missing here if the
    // failed query still affected lights.
    CullLights(occluded.parameters, *occluded.shadowCullData, lights, fromOccluded);
    CullLights(plain.parameters, *plain.shadowCullData, lights, fromPlain);
    EXPECT_EQ(LightIDs(fromOccluded), LightIDs(fromPlain));
    EXPECT_EQ(LightIDs(fromOccluded), (std::vector<InstanceID>{1, 2}));
}

TEST_F(OcclusionCullingTest, PointLightWhollyBehindAClosedDoorLeavesTheLightSet)
{
    BuildLevel(false);
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    // 1: wholly in room B; 2: in room A; 3: straddling the wall beside the door.
    const std::vector<LightCullSource> lights = {PointLight(1, Vector3f(0, 0, 20), 3),
                                                 PointLight(2, Vector3f(0, 0, 5), 2),
                                                 PointLight(3, Vector3f(5, 0, 11), 2)};
    struct Case
    {
        bool open;
        std::vector<InstanceID> expected;
    };
    // Light 1 spans z 17..23 and depends on the door. Light 3 spans z 9..13, so part of it lies in
    // room A and it stays even when the door is closed.
    for (const Case& c : {Case{false, {2, 3}}, Case{true, {1, 2, 3}}})
    {
        portal->m_Open = c.open;
        portal->OnAfterLoad(0);
        CullResults results;
        CullCameraForRender(*camera, results);
        // Checked first, because without it light 1 would also be kept with the door closed and
        // the failure would be harder to place.
        ASSERT_TRUE(results.parameters.occlusionUsableForLights);
        VisibleLightSet set;
        CullLights(results.parameters, *results.shadowCullData, lights, set);
        EXPECT_EQ(LightIDs(set), c.expected) << c.open;
    }
}

TEST_F(OcclusionCullingTest, DirectionalCastersFromTheKitMapBackIntoTheLists)
{
    BuildLevel(false);
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    CullResults results;
    CullCameraForRender(*camera, results);
    ASSERT_TRUE(results.parameters.occlusionUsable);
    // The dynamic part in node order: dynamicBehind, dynamicFront.
    ASSERT_EQ(dynamicBehind->GetSceneHandle(), 3);
    ASSERT_EQ(dynamicFront->GetSceneHandle(), 4);
    struct Case
    {
        const char* name;
        Vector3f towardsLight;
        // Positions within the static list and within the dynamic list, not scene handles.
        std::vector<int32_t> statics, dynamics;
    };
    // Shadows reach the level's diagonal (sqrt(20^2 + 10^2 + 35^2)) away from the light.
    const Case cases[] = {
        // Overhead: shadows fall straight down; only room A's casters and the visible dynamic one count.
        {"overhead", Vector3f(0, 1, 0), {1}, {1}},
        // Low from +z: every caster of room B throws its shadow back into room A.
        {"low from +z", Vector3f(0, 0.1f, 1), {0, 1, 2}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a copy of the same camera cull and changes just the light
        // direction, which points towards the light.
        CullingParameters parameters = results.parameters;
        parameters.lightDirection = c.towardsLight;
        VisibleIndexList lists[kCullListCount];
        // Room for every node of the list, since a light may make all of them casters, as the low
        // one does. The lists are released at the end of each pass.
        for (int32_t i = 0; i < kCullListCount; ++i)
            ASSERT_TRUE(lists[i].Allocate(static_cast<int32_t>(parameters.lists[i].count)));
        ASSERT_TRUE(CullShadowCastersWithOcclusion(parameters, lists)) << c.name;
        // In the low case the reach is about 41.5 units, so a shadow from z = 20 passes through
        // the whole of room A. The closed door does not remove the casters behind it.
        EXPECT_EQ(std::vector<int32_t>(lists[0].indices, lists[0].indices + lists[0].count), c.statics) << c.name;
        EXPECT_EQ(std::vector<int32_t>(lists[1].indices, lists[1].indices + lists[1].count), c.dynamics) << c.name;
        // The kit's answers cover the static and dynamic lists; the others must come back empty.
        for (int32_t i = 2; i < kCullListCount; ++i)
            EXPECT_EQ(lists[i].count, 0) << c.name;
        for (VisibleIndexList& list : lists)
            list.Free();
    }
}

TEST_F(OcclusionCullingTest, ReferenceArraysFromAResourceImageAreUsedInPlaceWithinTheImage)
{
    // The process ID and the test name keep runs at the same time from sharing a file.
    const std::string path = testing::TempDir() + "occlusion_refs_" + std::to_string(getpid()) + "_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".res";
    RecordingRenderer* first = RendererAt("first", Vector3f(0, 0, 5));
    RecordingRenderer* second = RendererAt("second", Vector3f(1, 0, 5));
    // 4 bytes of padding, then the two renderers' instance IDs.
    StoredBytes image;
    // Twelve bytes in all, with the IDs at offsets 4 and 8. In the image a reference is a bare
    // four-byte ID, not the eight bytes of the stored form.
    image.Int(0).Int(first->GetInstanceID()).Int(second->GetInstanceID());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the image opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()),
                                                static_cast<std::streamsize>(image.bytes.size()));
    auto resource = std::make_unique<ResourceImage>(path, false);
    ResourceImage* images[kResourceImageKindCount] = {};
    images[kResourceImageDefault] = resource.get();

    struct Case
    {
        const char* name;
        // count is in references, offset in bytes from the start of the image.
        int32_t count, offset;
        std::vector<InstanceID> expected;
        bool refused;
    };
    // The range ends at offset + 4 * count and may not pass 12. The first two cases end exactly
    // there: 4 + 8 and 8 + 4. The next two end at 16. In the last, 4 * 0x7fffffff cut to 32 bits
    // is 0xfffffffc, and adding 4 gives 0, so a check done in 32 bits would accept it.
    const Case cases[] = {
        {"in the image", 2, 4, {first->GetInstanceID(), second->GetInstanceID()}, false},
        {"the last one only", 1, 8, {second->GetInstanceID()}, false},
        {"count past the image", 3, 4, {}, true},
        {"offset past the image", 1, 12, {}, true},
        {"size overflowing", 0x7fffffff, 4, {}, true},
    };
    for (const Case& c : cases)
    {
        StoredBytes stored;
        // For an array kept in the image, the stream holds just the count and the offset.
        stored.Int(c.count).Int(c.offset);
        std::vector<uint8_t> bytes = stored.bytes;
        // The block is larger than the data, 24 bytes for the 8 stored, and the cacher is given
        // both sizes. The vector must not be resized after this, because block points into it.
        bytes.resize(bytes.size() + 16);
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), bytes.size());
        ByteStreamReader reader(0);
        reader.GetStream().Init(&cacher, 0, stored.bytes.size());
        // The reader finds the array through this table, with the default kind selected as the one
        // that the offset refers to.
        reader.GetStream().SetResourceImages(images);
        reader.SelectResourceImage(kResourceImageDefault);
        LogCapture log;
        SceneSettings* read = NewSettings();
        // Reads this one array and not the whole object, so the stream holds nothing for the data
        // or the portals.
        read->ReadObjectsArray(reader);
        std::vector<InstanceID> got;
        for (uint32_t i = 0; i < read->GetObjectCount(); ++i)
            got.push_back(read->GetObjectRendererID(i));
        // A refused array leaves the settings with no objects, not with part of the range.
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(read->ObjectsUsedInPlace(), !c.refused) << c.name;
        EXPECT_EQ(log.Contains("Resource image data out of range"), c.refused) << c.name;
        // Written out, the in-place array becomes an ordinary one with the same references.
        if (!c.refused)
        {
            StoredBytes written;
            // The leading 0 is the empty occlusion data and the 0 after the loop the empty portal
            // array. Each ID from the image gains the second int of the stored form.
            written.Int(0).Int(static_cast<int32_t>(c.expected.size()));
            for (InstanceID id : c.expected)
                written.Int(id).Int(0);
            written.Int(0);
            EXPECT_EQ(WriteObjectToBytes(*read, 0), written.bytes) << c.name;
        }
    }
    resource.reset();
    std::remove(path.c_str());
}
