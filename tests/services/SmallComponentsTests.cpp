// The services' one-job components on the engine's game objects: the height orderer's key, the collider marker's
// copy, place and scale, the sliced bar's width, the sample mover's walk, the defaults of the records and tags, and
// the null-reference error of a missing sibling or prefab that leaves everything else as it was.
#include "tests/services/FrameFixture.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ColliderMarker.h"
#include "game/services/DepthSortItem.h"
#include "game/services/DepthSorter.h"
#include "game/services/FlowResultRecord.h"
#include "game/services/HeightOrderer.h"
#include "game/services/LayoutItem.h"
#include "game/services/SiblingForwarder.h"
#include "game/services/SimpleCharacterMover.h"
#include "game/services/SlicedBarWidth.h"
#include "game/services/TextMeshCommitter.h"
#include "game/services/TextTag.h"
#include "game/services/WebPoster.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "scripting/script/Collision.h"

#include "scripting/InputBindings.h"
#include "scripting/TimeBindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace small_components_test {
// The frame time that the script clock reports. It keeps its value from test to test, so a test
// that counts on it sets it first.
inline float g_delta = 0.5f;
// The input the mover reads: axes and buttons by name, mouse button 1.
inline std::map<std::string, float, std::less<>> g_axes;
// These are read through the input source that the grounded mover's test installs, so changing
// them acts on the next Update.
inline bool g_jump = false;
inline bool g_mouseButton1 = false;
} // namespace small_components_test

namespace {

using TavixEngine::Vector3;

class SmallComponentsTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        ScriptTimeSource clock;
        // The clock asks for the delta at each call instead of keeping a copy. The time scale is
        // fixed at 1, so a delta of 0.5 is half a second of movement.
        clock.getDeltaTime = [] { return small_components_test::g_delta; };
        clock.getTimeScale = [] { return 1.0f; };
        SetScriptTimeSource(clock);
    }

    // Built on first use and then shared by the test's sprites. The one quad runs from -1 to 1 on
    // both axes, so it is 2 units wide and high; the marker's expected scales rest on that size.
    game::sp2dSpriteCollectionData* Collection()
    {
        if (collection == nullptr)
            collection = NewCollection({Quad({.name = "square", .x0 = -1, .y0 = -1, .x1 = 1, .y1 = 1})});
        return collection;
    }
    static TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::GameObject>(component->GetGameObject());
    }
    static void Place(TavixEngine::Component* component, Vector3 at)
    {
        game::AsClass<TavixEngine::Transform>(component->GetTransform())->SetPosition(at);
    }
    static Vector3 PositionOf(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::Transform>(component->GetTransform())->GetPosition();
    }
    // Adds a script to the object that already carries the given component, going through the
    // engine object behind the wrapper. The cast is unchecked, but the same T picks the class that
    // is added, so the two agree.
    template <class T>
    T* AddTo(TavixEngine::Component* component)
    {
        return static_cast<T*>(AddScript(static_cast<::GameObject*>(component->GetGameObject()->m_CachedPtr),
                                         ravlex::ClassOf<T>())
                                   ->GetInstance());
    }
    // The centre is an offset from the object's position, which is why the marker test adds the
    // two.
    TavixEngine::BoxCollider* AddBox(TavixEngine::Component* component, Vector3 centre, Vector3 size)
    {
        auto* box = Wrap<TavixEngine::BoxCollider>(
            AddComponent(static_cast<::GameObject*>(component->GetGameObject()->m_CachedPtr), ClassIDs::BoxCollider));
        box->set_center(centre);
        box->set_size(size);
        return box;
    }
    static void ExpectNear(Vector3 got, Vector3 want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.z, want.z, 1e-4);
    }

    game::sp2dSpriteCollectionData* collection = nullptr;
};

TEST_F(SmallComponentsTest, TheHeightOrdererKeysBySpriteHeightTruncatedTowardZero)
{
    // The sorter exists before the first item does; each case below expects its item to end up
    // registered.
    AddScriptOf<game::DepthSorter>(ScriptObject(game::names::kGameFlowObjectName));
    struct HeightCase {
        float y;
        float key;
    };
    // The three heights tell truncation from its neighbours: 3.9 would round to 4, and -3.9 would
    // floor to -4 where the key is -3.
    for (const HeightCase& c : {HeightCase{3.9f, 3}, HeightCase{-3.9f, -3}, HeightCase{0.5f, 0}})
    {
        SCOPED_TRACE(c.y);
        game::sp2dSprite* sprite = NewSprite(Collection(), 0, "ordered");
        Place(sprite, {2, c.y, 7});
        auto* item = AddTo<game::DepthSortItem>(sprite);
        // Applying the order has to switch the item to a fixed key as well as write the key's
        // value.
        AddTo<game::HeightOrderer>(sprite)->Apply();
        EXPECT_TRUE(item->fixedKey);
        EXPECT_EQ(item->keyValue, c.key);
        EXPECT_TRUE(item->registered);
    }
    // Without a depth sort item the call stops before it changes anything.
    game::sp2dSprite* lone = NewSprite(Collection(), 0, "lone");
    // The sprite has a height to read but no item to receive the key, so the call ends in the
    // null-reference error.
    EXPECT_EQ(RaisedKind([&] { AddTo<game::HeightOrderer>(lone)->Apply(); }), "null");
}

TEST_F(SmallComponentsTest, TheColliderMarkerFollowsTheBoxAtItsOwnDepthAndOutlivesItsOwner)
{
    game::sp2dSprite* prefabSprite = NewSprite(Collection(), 0, "MarkerPrefab");
    Store(game::names::MarkerPrefabPath, ObjectOf(prefabSprite));
    game::GameServices::Instance()->Initialize();

    game::sp2dSprite* ownerSprite = NewSprite(Collection(), 0, "Crate");
    Place(ownerSprite, {3, -2, 40});
    // The owner's z of 40 and the box centre's z of 9 are far from the marker's own depth, so
    // either one leaking into the result would be seen.
    AddBox(ownerSprite, {0.5f, -0.25f, 9}, {4, 2, 1});
    auto* marker = AddTo<game::ColliderMarker>(ownerSprite);
    marker->StartUp();
    ASSERT_TRUE(TavixEngine::Alive(marker->marker));
    EXPECT_EQ(NameOf(marker->marker), std::string("Crate") + game::names::MarkerNameSuffix);
    EXPECT_EQ(marker->owner, ObjectOf(ownerSprite));
    TavixEngine::Transform* markerTransform = TransformOf(marker->marker);
    auto* parent = game::AsClass<TavixEngine::Transform>(markerTransform->GetParent());
    // The copy hangs under the services' root and not under the crate. That parent is what lets it
    // outlive the crate at the end of this test.
    EXPECT_EQ(parent, TransformOf(game::GameServices::Instance()->GetRoot()));
    auto* markerSprite =
        game::AsClass<game::sp2dBaseSprite>(marker->marker->GetComponent(game::TypeOf<game::sp2dBaseSprite>()));
    // This is the scale after the start alone; the box's size is taken over only by Follow.
    ExpectNear(markerSprite->CurrentScale(), {2, 2, 1});

    marker->Follow();
    // The place is the owner's position plus the box's centre: 3 + 0.5 and -2 - 0.25. The scale is
    // the box's size over the quad's 2 units, so 4, 2 and 1 become 2, 1 and 0.5.
    ExpectNear(markerTransform->GetPosition(), {3.5f, -2.25f, -600});
    ExpectNear(markerSprite->CurrentScale(), {2, 1, 0.5f});
    Place(ownerSprite, {-1, 6, -75});
    // The owner has moved, so the sum is made anew: -1 + 0.5 and 6 - 0.25. Its z of -75 would put
    // the marker elsewhere if it counted.
    marker->Follow();
    // z stays whatever the owner's.
    ExpectNear(markerTransform->GetPosition(), {-0.5f, 5.75f, -600});

    // Only the colour goes to zero; alpha stays 1, so the marker turns black and not transparent.
    marker->Darken();
    EXPECT_EQ(markerSprite->tint.r, 0);
    EXPECT_EQ(markerSprite->tint.g, 0);
    EXPECT_EQ(markerSprite->tint.b, 0);
    EXPECT_EQ(markerSprite->tint.a, 1);

    // The reference is taken before the owner goes, because the marker component sits on the owner
    // and is destroyed with it.
    TavixEngine::GameObject* shown = marker->marker;
    // The immediate form removes the owner within the call, so the checks need no frame in
    // between.
    TavixEngine::Object::DestroyImmediate(ObjectOf(ownerSprite), false);
    EXPECT_FALSE(TavixEngine::Alive(marker->owner));
    ASSERT_TRUE(TavixEngine::Alive(shown));
    // Where it was last placed.
    ExpectNear(TransformOf(shown)->GetPosition(), {-0.5f, 5.75f, -600});
}

TEST_F(SmallComponentsTest, AMissingPrefabOrBoxEndsTheCallWithTheNullReferenceError)
{
    game::GameServices::Instance()->Initialize();
    game::sp2dSprite* ownerSprite = NewSprite(Collection(), 0, "NoPrefab");
    auto* marker = AddTo<game::ColliderMarker>(ownerSprite);
    // No prefab is stored yet. The fields and the search by name show that the failed start left
    // neither a half-filled component nor an object in the scene.
    EXPECT_EQ(RaisedKind([&] { marker->StartUp(); }), "null");
    EXPECT_EQ(marker->marker, nullptr);
    EXPECT_EQ(marker->owner, nullptr);
    EXPECT_EQ(Find(std::string("NoPrefab") + game::names::MarkerNameSuffix), nullptr);

    // With a prefab but no box collider, Follow stops before moving the marker.
    Store(game::names::MarkerPrefabPath, ObjectOf(NewSprite(Collection(), 0, "MarkerPrefab")));
    // The same component is started a second time: the failed start has not spoiled it, and it
    // works once the prefab is there.
    marker->StartUp();
    ASSERT_TRUE(TavixEngine::Alive(marker->marker));
    // A position that Follow would not produce, so an early partial move would be noticed.
    TransformOf(marker->marker)->SetPosition({1, 2, 3});
    EXPECT_EQ(RaisedKind([&] { marker->Follow(); }), "null");
    ExpectNear(TransformOf(marker->marker)->GetPosition(), {1, 2, 3});
}

TEST_F(SmallComponentsTest, APrefabWithoutASpriteLeavesNoCopyBehind)
{
    game::GameServices::Instance()->Initialize();
    auto* marker = AddTo<game::ColliderMarker>(NewSprite(Collection(), 0, "Owner"));
    // This prefab can be found, but it has no sprite for the marker to scale.
    Store(game::names::MarkerPrefabPath, ScriptObject("BarePrefab"));
    EXPECT_EQ(RaisedKind([&] { marker->StartUp(); }), "null");
    EXPECT_EQ(marker->marker, nullptr);
    // A copy carries the clone name until it is renamed and the suffixed name after that, so both
    // are searched: whichever step failed, no copy may remain.
    EXPECT_EQ(Find("BarePrefab(Clone)"), nullptr);
    EXPECT_EQ(Find(std::string("Owner") + game::names::MarkerNameSuffix), nullptr);
}

TEST_F(SmallComponentsTest, TheSlicedBarTakesTheFractionOfItsBaseWidthAtItsHeight)
{
    ::GameObject* object = MakeGameObject("bar", nullptr, false);
    AddComponent(object, ClassIDs::MeshFilter);
    AddComponent(object, ClassIDs::MeshRenderer);
    auto* sliced =
        static_cast<game::sp2dSlicedSprite*>(AddScript(object, ravlex::ClassOf<game::sp2dSlicedSprite>())->GetInstance());
    sliced->sourceCollection = Collection();
    // The object was made inactive so that the sprite has its collection before it wakes.
    object->Activate();
    sliced->ChangeSize({180, 12});
    auto* bar = AddTo<game::SlicedBarWidth>(sliced);
    bar->baseWidth = 200;
    // The fraction is taken of the base width, not of the present one: half of 200 is 100, where
    // half of the current 180 would be 90. The height of 12 stays.
    bar->SetFraction(0.5f);
    EXPECT_EQ(sliced->get_PanelSize().x, 100);
    EXPECT_EQ(sliced->get_PanelSize().y, 12);
    // A second call starts from the base again: a quarter of 200 is 50, not a quarter of the 100
    // just set. Repeated calls therefore do not shrink the bar further.
    bar->SetFraction(0.25f);
    EXPECT_EQ(sliced->get_PanelSize().x, 50);

    auto* plain = AddScriptOf<game::SlicedBarWidth>(ScriptObject("no sprite"));
    EXPECT_EQ(RaisedKind([&] { plain->SetFraction(0.5f); }), "null");
}

TEST_F(SmallComponentsTest, TheMoverWithoutAControllerWalksTowardItsTargetAndStopsWithinTheDistance)
{
    small_components_test::g_delta = 0.5f;
    auto* mover = AddScriptOf<game::SimpleCharacterMover>(ScriptObject("walker"));
    // The target is 10 units away and a frame covers 6 x 0.5 = 3, so the mover ends short of it.
    mover->target = {0, 0, 10};
    mover->Update();
    // Faces the target and moves speed x delta along it.
    ExpectNear(PositionOf(mover), {0, 0, 3});
    // The new target lies 4 units off along x. The mover has to turn first; had it kept its
    // heading it would have gone on along z.
    mover->target = {4, 0, 3};
    mover->Update();
    ExpectNear(PositionOf(mover), {3, 0, 3});
    // 1 unit away is not more than the stop distance.
    mover->Update();
    ExpectNear(PositionOf(mover), {3, 0, 3});
    // A target half a unit straight above is within the stop distance too, so the mover does not
    // climb.
    mover->target = {3, 0.5f, 3};
    mover->Update();
    ExpectNear(PositionOf(mover), {3, 0, 3});

    mover->useController = true;
    // The error comes before any movement, so the position is still the one of the last walk.
    EXPECT_EQ(RaisedKind([&] { mover->Update(); }), "null") << "the controller mode needs a controller";
    ExpectNear(PositionOf(mover), {3, 0, 3});
}

TEST_F(SmallComponentsTest, TheMoverWithAControllerFallsUnderGravityWhenNotGrounded)
{
    small_components_test::g_delta = 0.5f;
    auto* mover = AddScriptOf<game::SimpleCharacterMover>(ScriptObject("faller"));
    Place(mover, {0, 40, 0});
    Wrap<TavixEngine::CharacterController>(
        AddComponent(static_cast<::GameObject*>(mover->GetGameObject()->m_CachedPtr), ClassIDs::CharacterController));
    mover->useController = true;
    // Nothing below: each frame the velocity loses gravity x delta and the controller moves by velocity x delta.
    mover->Update();
    // Gravity 20 over half a second gives -10, and that speed over half a second lowers it by 5,
    // from 40 to 35. In the next frame the speed has grown to -20 and the drop is 10, to 25.
    EXPECT_FLOAT_EQ(mover->moveDirection.y, -10);
    ExpectNear(PositionOf(mover), {0, 35, 0});
    mover->Update();
    EXPECT_FLOAT_EQ(mover->moveDirection.y, -20);
    ExpectNear(PositionOf(mover), {0, 25, 0});
}

TEST_F(SmallComponentsTest, TheGroundedMoverTakesItsVelocityFromTheTurnedAxesAndJumps)
{
    using namespace small_components_test;
    // All the shared inputs are set again here, since they keep what an earlier test left. The
    // mouse axis is already 3 but must have no effect until the button is down.
    g_delta = 0.5f;
    g_axes = {{game::names::kAxisHorizontal, 0.5f}, {game::names::kAxisVertical, 1}, {game::names::kAxisMouseX, 3}};
    g_jump = false;
    g_mouseButton1 = false;
    ScriptInputSource input;
    input.getAxis = [](std::string_view name) {
        // The map compares without building a string, so the view can be looked up directly. An
        // axis that is not listed reads as 0.
        const auto found = g_axes.find(name);
        return found == g_axes.end() ? 0.0f : found->second;
    };
    input.getButton = [](std::string_view name) { return g_jump && name == game::names::kButtonJump; };
    // Mouse buttons have consecutive key codes, so button 1 is one past the code of button 0.
    input.isKeyPressed = [](int32_t code) { return g_mouseButton1 && code == kScriptMouseButton0KeyCode + 1; };
    SetScriptInputSource(input);

    // The box is 1 high and centred at -0.5, which puts its top at y = 0.
    AddBox(TransformOf(ScriptObject("ground")), {0, -0.5f, 0}, {100, 1, 100});
    auto* mover = AddScriptOf<game::SimpleCharacterMover>(ScriptObject("runner"));
    Place(mover, {0, 1.5f, 0});
    // Turned a quarter about y: local x is world -z, local z world x.
    game::AsClass<TavixEngine::Transform>(mover->GetTransform())->RotateByEulerLocal(Vector3{0, 90, 0});
    auto* controller = Wrap<TavixEngine::CharacterController>(
        AddComponent(static_cast<::GameObject*>(mover->GetGameObject()->m_CachedPtr), ClassIDs::CharacterController));
    mover->useController = true;

    // Not grounded yet: the axes are not read, gravity pulls it onto the ground.
    mover->Update();
    ExpectNear(mover->moveDirection, {0, -10, 0});
    ASSERT_TRUE(controller->get_isGrounded());
    // Grounded: (0.5, 0, 1) turned to (1, 0, -0.5), times speed 6, then gravity x delta off y.
    mover->Update();
    // The y of -10 shows that the speed is built anew on the ground: carried over from the last
    // frame it would be -20. Half a second at 6 and -3 then moves the mover by 3 and -1.5.
    ExpectNear(mover->moveDirection, {6, -10, -3});
    EXPECT_NEAR(PositionOf(mover).x, 3, 1e-4);
    EXPECT_NEAR(PositionOf(mover).z, -1.5f, 1e-4);
    // The jump sets y to the jump speed before gravity; mouse button 1 turns it by 5 x the mouse's x axis.
    g_jump = true;
    g_mouseButton1 = true;
    mover->Update();
    // The sideways speed is the same as before the mouse turn, so the axes were turned by the old
    // heading. The new heading counts from the next frame on.
    ExpectNear(mover->moveDirection, {6, 8 - 10, -3});
    const Vector3 forward =
        game::AsClass<TavixEngine::Transform>(mover->GetTransform())->TransformDirection(Vector3{0, 0, 1});
    // The quarter turn plus 5 x 3 = 15 degrees. A heading turned by an angle about y points along
    // its sine on x and its cosine on z.
    const float degrees = (90 + 15) * static_cast<float>(M_PI) / 180;
    ExpectNear(forward, {std::sin(degrees), 0, std::cos(degrees)});
    // The source is global, so it is taken out again for the tests that follow.
    SetScriptInputSource({});
}

TEST_F(SmallComponentsTest, ThePosterTakesItsHostAndKeyFromTheSettingsThatAreSet)
{
    auto* plain = AddScriptOf<game::WebPoster>(ScriptObject("plain poster"));
    EXPECT_EQ(ravlex::StringToUtf8(plain->host), game::names::PostHostDefault);
    EXPECT_EQ(ravlex::StringToUtf8(plain->key), "");
    EXPECT_EQ(plain->timeout, 10.0f);
    // This stands for a value set in the scene. Awake may replace it only when a preference
    // exists, and here there is none.
    plain->key = Text("scene-key");
    plain->Awake();
    EXPECT_EQ(ravlex::StringToUtf8(plain->host), game::names::PostHostDefault) << "no setting: the field stays";
    EXPECT_EQ(ravlex::StringToUtf8(plain->key), "scene-key");

    // The preferences have to be stored before Awake, which is where the poster reads them.
    services_test::g_prefs[game::names::PostHostSetting] = "http://127.0.0.1:4567";
    services_test::g_prefs[game::names::PostKeySetting] = "settings-key";
    auto* configured = AddScriptOf<game::WebPoster>(ScriptObject("configured poster"));
    configured->Awake();
    EXPECT_EQ(ravlex::StringToUtf8(configured->host), "http://127.0.0.1:4567");
    EXPECT_EQ(ravlex::StringToUtf8(configured->key), "settings-key");
}

TEST_F(SmallComponentsTest, RecordsTagsAndForwardersKeepTheirDefaultsAndNeedTheirSiblings)
{
    auto* record = ravlex::New<game::FlowResultRecord>();
    EXPECT_EQ(record->subject, nullptr);
    EXPECT_EQ(record->number, 0);
    // A new record already owns its three counters, so a user can index them without making the
    // list first.
    ASSERT_EQ(record->counters->Count(), 3);
    for (const int32_t counter : *record->counters)
        EXPECT_EQ(counter, 0);

    auto* tag = AddScriptOf<game::TextTag>(ScriptObject("tagged"));
    EXPECT_EQ(ravlex::StringToUtf8(tag->text), game::names::kTextTagDefault);
    auto* item = AddScriptOf<game::LayoutItem>(ScriptObject("item"));
    EXPECT_EQ(ravlex::StringToUtf8(item->alignment), game::names::AlignCentreText);
    EXPECT_EQ(item->width, 0);

    auto* forwarder = AddScriptOf<game::SiblingForwarder>(ScriptObject("no sprite"));
    // Start accepts a missing sibling quietly; the error comes only when the sibling is needed.
    // The committer below works in the same way.
    forwarder->Start();
    EXPECT_EQ(RaisedKind([&] { forwarder->Forward(); }), "null");
    auto* committer = AddScriptOf<game::TextMeshCommitter>(ScriptObject("no text"));
    committer->Start();
    EXPECT_EQ(RaisedKind([&] { committer->Commit(); }), "null");

    game::sp2dSprite* sprite = NewSprite(Collection(), 0, "forwarded");
    auto* sibling = AddTo<game::SiblingForwarder>(sprite);
    sibling->Start();
    EXPECT_EQ(sibling->sprite, sprite);
    // The kind "none" means that the call ended without raising anything.
    EXPECT_EQ(RaisedKind([&] { sibling->Forward(); }), "none");
}

} // namespace
