// The left half's movement controls and the player's mover on the fight scene's objects in the player loop: the
// direction pad's rays, the floating joystick's drag and fade, the fixed joystick's output, the control scheme's
// prefab under the touch controls, and the mover's steps, edges, glide, clamp, clips and footsteps.
#include "tests/fight_flow/FightTouchSource.h"
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/MovementControls.h"
#include "game/fight/PlayerMover.h"
#include "game/services/DisplayProfile.h"
#include "game/services/SettingsManager.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Time.h"

#include "tests/support/LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives the movement controls and the player's mover through whole frames of the fight scene and
// checks the positions, directions, clips and log text that come out. A test calls Fight first,
// because the other helpers need the scene's objects and the mover it finds. The tests of the
// controls then feed fingers through Touches, one frame a call, while those of the mover's steps
// write a direction into a sleeping pad, so that no touch takes part. The distances expected from
// the mover rest on a frame of 1/32 s. A Step is a plain x, y pair, used for positions, inputs and
// distances alike.
struct Step {
    float x, y;
};

class MovementSceneTest : public GameFlowSceneTest
{
protected:
    // The touch list is shared by the tests, so it is emptied before the script input is pointed
    // at it; a finger left by an earlier test would otherwise reach the first frame.
    void SetUp() override
    {
        GameFlowSceneTest::SetUp();
        FrameTouches().clear();
        SetScriptInputSource(PlayerTouchSource());
    }
    // Undoes SetUp in reverse: the input source is detached before the base fixture takes the
    // scene down.
    void TearDown() override
    {
        FrameTouches().clear();
        SetScriptInputSource({});
        GameFlowSceneTest::TearDown();
    }

    // The fight on a screen of that size, class and content scale; zone A, the mover's arena, spans x 140 to 340 and
    // y 50 to 150.
    void Fight(int32_t width = 480, int32_t height = 320, float contentScale = 1, int32_t screenClass = 2)
    {
        // The screen size is set before the scene starts; the screen class and content scale can
        // only follow it, as they are written to the services of the started scene. A joystick
        // made after this call therefore sees them in its Start.
        DeviceScreen(width, height);
        StartedScene({});
        game::GameServices::Instance()->SetScreenClass(screenClass);
        game::GameServices::Instance()->GetDisplayProfile()->contentScale = contentScale;
        TavixEngine::GameObject* zone = Find(std::string(names::kLayoutObjectName) + "/" + names::kSpawnZoneAName);
        TransformOf(zone)->SetPosition({240, 100, 0});
        auto* box = game::AsClass<TavixEngine::BoxCollider>(zone->get_collider());
        box->set_size({200, 100, 1});
        mover = game::AsClass<game::PlayerMover>(ObjectOf(fighter)->GetComponent(game::TypeOf<game::PlayerMover>()));
        // A failed ASSERT returns from the function it stands in, which is why this helper returns
        // void. The test body that called it still goes on.
        ASSERT_NE(mover, nullptr);
        // The zone the spawn zones' selector gives the mover, in place of the fixture's open arena.
        zones->SelectZoneA();
        ASSERT_EQ(mover->bounds, box);
        // These frames also leave the mover's clamp switched on, so a test that wants an unclamped
        // step has to clear clampActive itself.
        RunFrames(2);
    }
    // Plays one frame with exactly these fingers down. The list is emptied afterwards, so a plain
    // RunFrame that follows has no finger at all, and an empty list here is a frame in which the
    // finger vanished without an ended phase.
    void Touches(std::vector<TavixEngine::TouchPoint> touches)
    {
        FrameTouches() = std::move(touches);
        RunFrame();
        FrameTouches().clear();
    }
    TavixEngine::GameObject* TouchControls() { return Find(names::kTouchControlsObjectName); }
    TavixEngine::Vector3 At(TavixEngine::GameObject* object) { return TransformOf(object)->GetPosition(); }

    // The pad's object of that name with the eight buttons 24 units around it, each a 22 x 22 box.
    game::DirectionPad* NewPad(const char* name, float x, float y)
    {
        TavixEngine::GameObject* root = ScriptObject(name, TouchControls());
        TransformOf(root)->SetPosition({x, y, 0});
        for (const char* direction : names::kDirectionNames) {
            if (skippedButton == direction)
                continue;
            TavixEngine::GameObject* button = AddBoxChild(direction, root, true);
            const std::string word = direction;
            // The offset is read from the words in the name: one holding both Up and Right lands
            // at (24, 24), one holding only Down at (0, −24).
            const float dx = word.find("Right") != std::string::npos ? 1.0f : word.find("Left") != std::string::npos ? -1.0f : 0.0f;
            const float dy = word.find("Up") != std::string::npos ? 1.0f : word.find("Down") != std::string::npos ? -1.0f : 0.0f;
            TransformOf(button)->SetLocalPosition({24 * dx, 24 * dy, 0});
            game::AsClass<TavixEngine::BoxCollider>(button->get_collider())->set_size({22, 22, 1});
        }
        // The script goes on last, when the buttons it looks up by name are already children of
        // the root.
        return AddScriptOf<game::DirectionPad>(root);
    }
    // The floating joystick's object with its base and knob at the same place.
    game::FloatingJoystick* NewJoystick(float x, float y)
    {
        TavixEngine::GameObject* root = ScriptObject("StickRoot", TouchControls());
        TransformOf(root)->SetPosition({x, y, 0});
        knob = WithRenderer(ScriptObject("Knob", root));
        base = WithRenderer(ScriptObject("Base", root));
        auto* stick = Asleep<game::FloatingJoystick>(root);
        stick->knob = knob;
        stick->base = base;
        return stick;
    }
    // A pad whose direction the test sets; its object sleeps, so no touch changes it.
    game::DirectionPad* HeldDirection(float x, float y)
    {
        auto* pad = Asleep<game::DirectionPad>(ScriptObject("HeldPad", TouchControls(), false));
        pad->SetX(x);
        pad->SetY(y);
        mover->control = pad;
        return pad;
    }
    void PlacePlayer(float x, float y) { TransformOf(ObjectOf(fighter))->SetPosition({x, y, 0}); }
    TavixEngine::Vector3 PlayerAt() { return At(ObjectOf(fighter)); }
    // The empty string stands for a sprite with no active clip, so a comparison with a clip's name
    // fails instead of dereferencing null.
    std::string SpriteClip()
    {
        game::sp2dClipRecord* clip = fighterSprite->ActiveClip();
        return clip != nullptr ? U8(clip->clipName) : "";
    }

    // Set by Fight and null until then; the fixed joystick test uses that to start the scene only
    // once.
    game::PlayerMover* mover = nullptr;
    // The knob and base of the joystick made last by NewJoystick; the scene owns the objects.
    TavixEngine::GameObject* knob = nullptr;
    TavixEngine::GameObject* base = nullptr;
    // The direction NewPad leaves out. It must be set before NewPad is called, and matches none of
    // the names unless a test sets it.
    std::string skippedButton;
};

// Runs the same finger sequence on three screens. The button offsets stretch with the screen
// against 480 x 320, separately in x and y, while the boxes grow with the content scale: on 568 x
// 320 an offset of 24 becomes 28.4 across and stays 24 up, and the box stays 22.
TEST_F(MovementSceneTest, ThePadPlacesItsButtonsOnTheScreenAndTurnsTheButtonUnderTheFingerIntoADirection)
{
    struct Case {
        int32_t width, height;
        float scale;
    };
    Fight();
    int32_t index = 0;
    for (const Case& c : {Case{480, 320, 1}, Case{960, 640, 2}, Case{568, 320, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        DeviceScreen(c.width, c.height);
        game::GameServices::Instance()->GetDisplayProfile()->contentScale = c.scale;
        // Each pass gets its own root name, so that Find returns this screen's buttons and not
        // those of the pad before.
        const std::string root = "PadRoot" + std::to_string(index++);
        game::DirectionPad* pad = NewPad(root.c_str(), 60, 60);
        auto* anchor = AddScriptOf<game::sp2dCameraAnchor>(ObjectOf(pad));
        // No corner: the anchor places the pad at its offset, where it stands already.
        anchor->anchor = -1;
        anchor->offset = {60, 60};
        RunFrame();
        ASSERT_NE(game::sp2dCamera::s_instance, nullptr);
        EXPECT_EQ(anchor->toolkitCamera, game::sp2dCamera::s_instance) << "the pad's start gives its anchor the camera";
        EXPECT_EQ(pad->GetKind(), 0);
        EXPECT_EQ(U8(pad->GetName()), names::kPadName);
        const float sx = static_cast<float>(c.width) / 480, sy = static_cast<float>(c.height) / 320;
        TavixEngine::GameObject* upRight = Find(root + "/" + names::kDirUpRight);
        // The comparison is exact, so the order of the multiplication and division matters:
        // another order could round differently on the 568 wide screen.
        EXPECT_EQ(TransformOf(upRight)->GetLocalPosition().x, 24.0f * static_cast<float>(c.width) / 480);
        EXPECT_EQ(TransformOf(upRight)->GetLocalPosition().y, 24.0f * static_cast<float>(c.height) / 320);
        EXPECT_EQ(game::AsClass<TavixEngine::BoxCollider>(upRight->get_collider())->get_size().x, 22 * c.scale);
        // The ray starts at the touch's world point (its pixel over the content scale): the buttons' world places
        // are 60 plus the rescaled offsets, their pixels those times the scale.
        const float k = c.scale;
        // On 960 x 640 at scale 2 the up button's world place is (60, 60 + 48), so its pixel is
        // (120, 216).
        const float upX = 60 * k, upY = (60 + 24 * sy) * k, urX = (60 + 24 * sx) * k, urY = upY;
        struct Touch {
            int32_t phase;
            float x, y;
            TavixEngine::Vector2 direction;
        };
        // The rows form one sequence, each starting from the direction the last one left. A
        // stationary finger keeps the direction even where no button lies, whereas a moved finger
        // is looked up again and gives zero off the buttons. Diagonals give 0.75 on each axis, not
        // a unit vector, and both ended and cancelled give zero.
        for (const Touch& t : {Touch{kBegan, upX, upY, {0, 1}}, Touch{kMoved, urX, urY, {0.75f, 0.75f}},
                               Touch{kStationary, 150, 150, {0.75f, 0.75f}}, Touch{kMoved, 150, 150, {0, 0}},
                               Touch{kMoved, (60 - 24 * sx) * k, (60 - 24 * sy) * k, {-0.75f, -0.75f}},
                               Touch{kMoved, (60 - 24 * sx) * k, 60 * k, {-1, 0}},
                               Touch{kEnded, (60 - 24 * sx) * k, 60 * k, {0, 0}},
                               Touch{kBegan, 60 * k, (60 - 24 * sy) * k, {0, -1}},
                               Touch{kCancelled, 60 * k, (60 - 24 * sy) * k, {0, 0}}}) {
            Touches({Finger(1, t.phase, t.x, t.y)});
            EXPECT_EQ(pad->Direction().x, t.direction.x) << t.phase << " at " << t.x << "," << t.y;
            EXPECT_EQ(pad->Direction().y, t.direction.y) << t.phase << " at " << t.x << "," << t.y;
        }
        // A right-half finger on a button's height changes nothing.
        Touches({Finger(2, kBegan, static_cast<float>(c.width) * 0.5f + 1, upY)});
        EXPECT_EQ(pad->Direction().x, 0);
        EXPECT_EQ(pad->Direction().y, 0);
        // The name of the last button hit outlives the release: it is still the down button of the
        // final press, although the direction has gone back to zero.
        EXPECT_EQ(U8(pad->lastHitName), names::kDirDown);
        // Its buttons out of the way of the next screen's rays.
        ObjectOf(pad)->SetActive(false);
    }
}

// The exception raised in the pad's script ends up in the log and does not reach the test, so the
// log is what gets checked. The capture has to exist before the frame that starts the pad.
TEST_F(MovementSceneTest, APadWithAButtonMissingRaisesWhereTheButtonIsPlaced)
{
    Fight();
    skippedButton = names::kDirDownLeft;
    LogCapture log;
    game::DirectionPad* pad = NewPad("PadRoot", 60, 60);
    RunFrame();
    EXPECT_NE(log.All().find("NullReferenceException"), std::string::npos) << log.All();
    // The buttons before it were placed; the pad answers no direction of its own.
    EXPECT_EQ(pad->GetDirection().x, 0);
}

// One finger is followed through press, drag, dead zone and release, and each step starts from the
// rest position the one before it left.
TEST_F(MovementSceneTest, TheFloatingJoystickFollowsTheFingerDragsItsBaseAndFadesWhenUntouched)
{
    Fight();
    game::FloatingJoystick* stick = NewJoystick(100, 100);
    stick->Start();
    EXPECT_EQ(stick->GetKind(), 1);
    EXPECT_EQ(U8(stick->GetName()), names::kJoystickName);
    EXPECT_EQ(stick->radius, 15);
    EXPECT_EQ(stick->deadZone, 10);
    // The hit square is 86 wide and centred on the stick, so it starts 43 left of 100, at 57. The
    // press at x 50 below is therefore outside it, and a floating stick takes it all the same.
    EXPECT_EQ(stick->hitRect.m_XMin, 100 - 43);
    stick->set_enabled(true);
    // A press away from the stick brings the stick under it.
    Touches({Finger(1, kBegan, 50, 60)});
    EXPECT_EQ(At(base).x, 50);
    EXPECT_EQ(At(base).y, 60);
    EXPECT_EQ(stick->trackedFinger, 1);
    EXPECT_EQ(At(knob).z, -700);
    // 25 right of the rest with a radius of 15: the base follows by 10.
    Touches({Finger(1, kMoved, 75, 60)});
    // The drag leaves the base and the rest exactly one radius behind the finger: 75 − 15 = 60.
    // Later offsets are measured from this new rest, not from the first press.
    EXPECT_EQ(At(base).x, 60);
    EXPECT_EQ(stick->rest.x, 60);
    EXPECT_EQ(stick->GetDirection().x, 1);
    EXPECT_EQ(stick->GetDirection().y, 0);
    EXPECT_TRUE(stick->moved);
    // 5 from the rest: inside the dead zone of 10.
    Touches({Finger(1, kMoved, 65, 63)});
    EXPECT_EQ(At(base).x, 60);
    EXPECT_EQ(stick->GetDirection().x, 0);
    // Up and left of the rest by (−6, 8): length 10 is still dead; (−9, 12), length 15, is a direction.
    Touches({Finger(1, kMoved, 51, 72)});
    // The rest is (60, 60), so the offset is (−9, 12), and divided by its length of 15 it gives
    // (−0.6, 0.8). A length equal to the radius does not drag the base.
    EXPECT_FLOAT_EQ(stick->GetDirection().x, -0.6f);
    EXPECT_FLOAT_EQ(stick->GetDirection().y, 0.8f);
    Touches({Finger(1, kEnded, 51, 72)});
    EXPECT_EQ(At(knob).x, stick->rest.x);
    EXPECT_FALSE(stick->active);
    // The fade: the timer is 0.25 at the last touch and loses each frame's delta, that frame's too.
    float timer = 0.25f;
    timer -= TavixEngine::Time::get_deltaTime();
    int32_t hiddenAfter = 0;
    while (timer >= 0) {
        timer -= TavixEngine::Time::get_deltaTime();
        ++hiddenAfter;
    }
    for (int32_t frame = 1; frame < hiddenAfter; ++frame) {
        RunFrame();
        EXPECT_TRUE(RendererOf(knob)->get_enabled()) << frame;
    }
    RunFrame();
    EXPECT_FALSE(RendererOf(knob)->get_enabled());
    EXPECT_FALSE(RendererOf(base)->get_enabled());
    Touches({Finger(2, kBegan, 30, 30)});
    EXPECT_TRUE(RendererOf(knob)->get_enabled());
    EXPECT_TRUE(RendererOf(base)->get_enabled());
}

// With floating off, a press counts only inside the hit square around the stick, and a finger that
// went down outside it stays ignored when it moves.
TEST_F(MovementSceneTest, AFixedStickStaysWhereItIsAndOnScreenClassFourTheReachIsSmaller)
{
    Fight(480, 320, 1, 4);
    game::FloatingJoystick* stick = NewJoystick(100, 100);
    stick->Start();
    EXPECT_EQ(stick->radius, 8);
    EXPECT_EQ(stick->deadZone, 5);
    // Switched off before the script is enabled, so no frame runs with the stick still floating.
    stick->SetFloating(false);
    stick->set_enabled(true);
    // The square spans 57 to 143 on each axis, so (30, 30) lies outside it and (140, 100), used
    // below, lies inside.
    Touches({Finger(1, kBegan, 30, 30)});
    EXPECT_EQ(At(base).x, 100);
    EXPECT_EQ(stick->trackedFinger, -1);
    Touches({Finger(1, kMoved, 40, 30)});
    EXPECT_EQ(At(knob).x, 100) << "an untracked finger moves nothing";
    Touches({});
    // Inside its 86 x 86 square it takes the finger; 12 right of a radius of 8 drags the base 4.
    Touches({Finger(3, kBegan, 140, 100)});
    EXPECT_EQ(stick->trackedFinger, 3);
    Touches({Finger(3, kMoved, 152, 100)});
    // The drag is counted from where the finger went down, not from the base: 152 − 140 = 12 is 4
    // past the radius, which moves the base from 100 to 104. Counted from the base it would have
    // been 52.
    EXPECT_EQ(At(base).x, 104);
    EXPECT_EQ(stick->GetDirection().x, 1);
}

// The raw output is the drag in world units, unscaled and not normalised, or zero within the dead
// zone. Direction turns it into a unit vector.
TEST_F(MovementSceneTest, TheFixedJoystickGivesTheDragPastItsDeadZoneAndRecentresFarFromTheCorner)
{
    struct Case {
        float scale;
        Step press, drag;
        Step output;  // the raw output after the drag
    };
    // At scale 2 the world point is half the pixel; 9 units then stay inside 7 x 2 and keep the zero of 5 units.
    for (const Case& c : {Case{1, {50, 50}, {55, 50}, {0, 0}}, Case{1, {50, 50}, {59, 50}, {9, 0}},
                          Case{1, {50, 50}, {50, 41}, {0, -9}}, Case{2, {100, 100}, {118, 100}, {0, 0}},
                          Case{2, {100, 100}, {130, 100}, {15, 0}}}) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        // Only the first case starts the scene; the later ones change the screen size and content
        // scale under it.
        if (mover == nullptr)
            Fight();
        DeviceScreen(static_cast<int32_t>(480 * c.scale), static_cast<int32_t>(320 * c.scale));
        game::GameServices::Instance()->GetDisplayProfile()->contentScale = c.scale;
        auto* stick = AddScriptOf<game::FixedJoystick>(ScriptObject("FixedStick", TouchControls()));
        RunFrame();
        EXPECT_EQ(stick->GetKind(), 2);
        EXPECT_EQ(U8(stick->GetName()), "");
        Touches({Finger(1, kBegan, c.press.x, c.press.y)});
        // The origin is kept in world units, so a press at pixel 100 with scale 2 is stored as 50.
        EXPECT_EQ(stick->origin.x, c.press.x / c.scale);
        EXPECT_TRUE(stick->active);
        Touches({Finger(1, kMoved, c.drag.x, c.drag.y)});
        EXPECT_EQ(stick->output.x, c.output.x);
        EXPECT_EQ(stick->output.y, c.output.y);
        const float length = std::sqrt(c.output.x * c.output.x + c.output.y * c.output.y);
        // A zero output has no direction, and the guard keeps the expected value from dividing by
        // zero.
        EXPECT_EQ(stick->Direction().x, length > 0 ? c.output.x / length : 0);
        EXPECT_EQ(stick->Direction().y, length > 0 ? c.output.y / length : 0);
        EXPECT_EQ(stick->origin.x, c.press.x / c.scale) << "near the corner the stick stays";
        // A frame without any finger releases the stick just as an ended touch would, clearing
        // both the output and the active flag.
        Touches({});
        EXPECT_EQ(stick->output.x, 0);
        EXPECT_FALSE(stick->active);
        // Put to sleep so that this stick no longer answers the fingers of the next case.
        ObjectOf(stick)->SetActive(false);
    }
    DeviceScreen(480, 320);
    game::GameServices::Instance()->GetDisplayProfile()->contentScale = 1;
    auto* stick = AddScriptOf<game::FixedJoystick>(ScriptObject("FixedStick", TouchControls()));
    RunFrame();
    // From (10, 10) the reach is |(40, 40)|, 56.57: a finger at (60, 10), 60.8 from the corner, takes the stick.
    Touches({Finger(4, kBegan, 10, 10)});
    Touches({Finger(4, kMoved, 60, 10)});
    // The output of this frame is still measured from the old centre, 60 − 10 = 50, although the
    // origin has already moved to the finger. The new centre counts from the next frame on.
    EXPECT_EQ(stick->output.x, 50);
    EXPECT_EQ(stick->origin.x, 60);
    Touches({Finger(4, kMoved, 62, 10)});
    EXPECT_EQ(stick->output.x, 0) << "2 from the new centre";
    // A made-up origin shows which axes each call touches. Recentre moves only the named axis to
    // the finger's last position, (62, 10), which the stick still holds although the touch list is
    // empty by now.
    stick->origin = {1, 2};
    stick->Recentre(S(names::kAxisX));
    EXPECT_EQ(stick->origin.x, 62);
    EXPECT_EQ(stick->origin.y, 2);
    stick->Recentre(S(names::kAxisY));
    EXPECT_EQ(stick->origin.y, 10);
    stick->origin = {1, 2};
    stick->Recentre(S(names::kAxisBoth));
    EXPECT_EQ(stick->origin.x, 62);
    EXPECT_EQ(stick->origin.y, 10);
    EXPECT_EQ(stick->Length(3, 4), 5);
}

// The option index is swapped between the settings and the panel: stored 1 is choice 2, stored 2
// is choice 1, and 0 stays. The control kind is passed through unchanged.
TEST_F(MovementSceneTest, TheSettingsPanelSwapsTheSecondOptionsTwoAndOne)
{
    Fight();
    game::SettingsManager* manager = game::GameServices::Instance()->GetOrCreateManager<game::SettingsManager>();
    auto* panel = Asleep<game::ControlSettingsPanel>(ScriptObject("Panel"));
    for (int32_t stored : {0, 1, 2}) {
        manager->GetSettings()->optionMode = stored;
        // Running the kind opposite to the option makes the two differ for 0 and 2, so a mix-up of
        // the fields would show. Start is called again on each pass, as it is what reads the
        // settings.
        manager->GetSettings()->controlScheme = 2 - stored;
        panel->Start();
        EXPECT_EQ(panel->optionChoice, stored == 2 ? 1 : stored == 1 ? 2 : 0) << stored;
        EXPECT_EQ(panel->kindChoice, 2 - stored);
        EXPECT_EQ(panel->settings, manager->GetSettings());
    }
    EXPECT_EQ(U8((*panel->kindLabels)[2]), names::kKindLabel2);
    EXPECT_EQ(U8((*panel->optionLabels)[1]), names::kOptionLabel1);
}

// Applying a scheme loads the prefab stored for that kind, clones it under the touch controls and
// makes the clone the mover's control.
TEST_F(MovementSceneTest, TheControlSchemeClonesItsPrefabUnderTheTouchControlsAndKeepsItForTheSameKind)
{
    Fight();
    // The prefabs: sleeping objects listed under the control paths.
    const char* paths[] = {names::ControlPrefab0, names::ControlPrefab1, names::ControlPrefab2};
    for (int32_t type = 0; type < 3; ++type) {
        TavixEngine::GameObject* prefab = ScriptObject(("Prefab" + std::to_string(type)).c_str(), nullptr, false);
        if (type == 0)
            Asleep<game::DirectionPad>(prefab);
        else if (type == 1)
            Asleep<game::FloatingJoystick>(prefab);
        else
            Asleep<game::FixedJoystick>(prefab);
        Store(paths[type], prefab);
    }
    game::SettingsRecord* settings = ravlex::New<game::SettingsRecord>();
    // Each entry differs from the one before, so every pass has to build a new control. Kind 1
    // comes twice to test both values of its option.
    for (int32_t type : {1, 0, 2, 1}) {
        settings->controlScheme = type;
        // True only on the first pass, when the mover has no control yet. The return to kind 1
        // then expects a joystick that does not float.
        settings->schemeOption = type == 1 && mover->control == nullptr;
        mover->ApplyControlScheme(settings);
        ASSERT_NE(mover->control, nullptr) << type;
        EXPECT_EQ(mover->control->GetKind(), type);
        EXPECT_EQ(TransformOf(mover->controlObject)->GetParent(), TransformOf(TouchControls()));
        if (type == 1)
            EXPECT_EQ(game::AsClass<game::FloatingJoystick>(mover->control)->floating, settings->schemeOption);
        RunFrame();
    }
    // The same kind keeps its control; a type without a prefab keeps it too, and says so.
    game::MovementControl* kept = mover->control;
    settings->controlScheme = 1;
    mover->ApplyControlScheme(settings);
    EXPECT_EQ(mover->control, kept);
    LogCapture log;
    settings->controlScheme = 7;
    mover->ApplyControlScheme(settings);
    EXPECT_EQ(mover->control, kept);
    EXPECT_NE(log.All().find(std::string(names::kMsgUnknownControlType) + "7"), std::string::npos) << log.All();
}

// No prefab is stored here, so applying the scheme only logs the path and leaves the control null.
// The mover must still run its frame without a control and bring the player inside: (400.6, 20.2)
// becomes (340, 50).
TEST_F(MovementSceneTest, AMissingControlPrefabLeavesTheFighterStandingInTheArena)
{
    Fight();
    LogCapture log;
    game::SettingsRecord* settings = ravlex::New<game::SettingsRecord>();
    settings->controlScheme = 0;
    mover->ApplyControlScheme(settings);
    EXPECT_EQ(mover->control, nullptr);
    EXPECT_NE(log.All().find(std::string(names::kMsgControlPrefabMissing) + names::ControlPrefab0), std::string::npos)
        << log.All();
    PlacePlayer(400.6f, 20.2f);
    RunFrame();
    EXPECT_EQ(PlayerAt().x, 340);
    EXPECT_EQ(PlayerAt().y, 50);
}

// The normal speeds are 230 across and 150 up, the slow ones 161 and 105. At 1/32 s a full normal
// step across is 7.1875, and half input inside the arena gives 3.59375.
TEST_F(MovementSceneTest, TheMoverStepsAtItsSpeedsSlidesAlongTheEdgesAndTruncatesInsideTheArena)
{
    Fight();
    game::DirectionPad* pad = HeldDirection(0, 0);
    const float dt = 1.0f / 32;
    struct Case {
        const char* what;
        Step at, input;
        bool slow;
        Step step;  // the first, unclamped step
    };
    // On an edge, the input along that edge is raised to a full step: 0.5 on the top edge moves
    // 7.1875. An input of 0.15 stays proportional while 0.25 is raised, so small inputs keep their
    // size. The part across the edge is not raised, as the 0.3 on the left edge shows.
    for (const Case& c : {Case{"inside", {200, 100}, {0.5f, 0}, false, {0.5f * 230 * dt, 0}},
                          Case{"top edge", {200, 150}, {0.5f, 0}, false, {230 * dt, 0}},
                          Case{"bottom edge, leftward", {200, 50}, {-0.5f, 0}, false, {-230 * dt, 0}},
                          Case{"top edge, small input", {200, 150}, {0.15f, 0}, false, {0.15f * 230 * dt, 0}},
                          Case{"right edge", {340, 100}, {0, 0.5f}, false, {0, 150 * dt}},
                          Case{"left edge, slow", {140, 100}, {0.3f, -0.25f}, true, {0.3f * 161 * dt, -105 * dt}},
                          Case{"inside, slow", {200, 100}, {-0.5f, 0.5f}, true, {-0.5f * 161 * dt, 0.5f * 105 * dt}}}) {
        SCOPED_TRACE(c.what);
        if (c.slow)
            mover->SetSlowSpeed();
        else
            mover->SetNormalSpeed();
        pad->SetX(c.input.x);
        pad->SetY(c.input.y);
        PlacePlayer(c.at.x, c.at.y);
        // With the clamp off, the frame keeps the fraction of the step so that it can be measured.
        // The mover switches the clamp back on in that same frame.
        mover->clampActive = false;
        RunFrame();
        EXPECT_FLOAT_EQ(PlayerAt().x, c.at.x + c.step.x);
        EXPECT_FLOAT_EQ(PlayerAt().y, c.at.y + c.step.y);
        EXPECT_TRUE(mover->clampActive);
        // The move vector is the raw input, without the raise along an edge.
        EXPECT_EQ(mover->GetMoveVector().x, c.input.x);
        // The second step is clamped and truncated toward zero.
        const TavixEngine::Vector3 before = PlayerAt();
        RunFrame();
        // For the top edge case the first step ends at 207.1875 and the second at 214.375, which
        // is cut to 214.
        const float x = std::trunc(std::clamp(before.x + c.step.x, 140.0f, 340.0f));
        EXPECT_EQ(PlayerAt().x, x);
    }
    mover->StopMoving();
    EXPECT_EQ(mover->speed.x, 0);
    pad->SetX(0);
    pad->SetY(0);
    PlacePlayer(100.7f, -20.4f);
    RunFrame();
    EXPECT_EQ(PlayerAt().x, 140) << "outside the arena the clamp brings it in";
    EXPECT_EQ(PlayerAt().y, 50);
    // Moves the arena around the origin, x −100 to 100 and y −50 to 50, since only negative
    // positions tell truncation from rounding down: −50.7 gives −50, not −51. It also shows that
    // the mover reads the zone's present place and not a copy taken when it was selected.
    TransformOf(Find(std::string(names::kLayoutObjectName) + "/" + names::kSpawnZoneAName))->SetPosition({0, 0, 0});
    PlacePlayer(-50.7f, -20.4f);
    RunFrame();
    EXPECT_EQ(PlayerAt().x, -50) << "truncated toward zero";
    EXPECT_EQ(PlayerAt().y, -20);
    PlacePlayer(80.7f, 20.4f);
    RunFrame();
    EXPECT_EQ(PlayerAt().x, 80);
    EXPECT_EQ(PlayerAt().y, 20);
}

// The loops repeat the mover's arithmetic next to the real frames and compare the two lists at the
// end, so a failure names the frame at which they part.
TEST_F(MovementSceneTest, AGlideReleasedStepsEachFrameTheLastOneLessATenthUntilItStops)
{
    Fight();
    game::DirectionPad* pad = HeldDirection(1, 0);
    LogCapture log;
    mover->SetMoveStyle(S(names::VariantThreeValue));
    EXPECT_NE(log.All().find(std::string(names::MoveStyleLogPrefix) + names::VariantThreeValue), std::string::npos);
    const float dt = 1.0f / 32, limit = 230 * dt;
    PlacePlayer(150, 100);
    // Held: each frame half the full step is added to the last, within the limit, less a tenth.
    float last = 0;
    std::vector<float> expected, got;
    for (int32_t frame = 0; frame < 6; ++frame) {
        // With a limit of 7.1875 the first three steps are 3.49375, 6.9875 and 7.0875, and the
        // last of these then repeats, because the tenth is taken off after the limit is applied.
        float m = std::min(last + 230 * dt / 2, limit);
        m = m - 0.1f;
        expected.push_back(m);
        last = m;
        const float before = PlayerAt().x;
        // The clamp is switched off before every frame, or truncation would swallow the fractions.
        // The glide also covers about 286 units from x 150, well past the arena's right edge at
        // 340.
        mover->clampActive = false;
        RunFrame();
        got.push_back(PlayerAt().x - before);
    }
    pad->SetX(0);
    // From 7.0875 the step loses a tenth a frame. After 70 frames only 0.0875 is left, which is
    // under a tenth and becomes 0, so the limit of 80 frames is not reached.
    for (int32_t frame = 0; frame < 80 && last != 0; ++frame) {
        float m = last - 0.1f;
        if (std::fabs(m) < 0.1f)
            m = 0;
        expected.push_back(m);
        last = m;
        const float before = PlayerAt().x;
        mover->clampActive = false;
        RunFrame();
        got.push_back(PlayerAt().x - before);
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-4) << i;
    EXPECT_EQ(expected.back(), 0);
    EXPECT_EQ(mover->smoothedVelocity.x, 0);
    // Another style forgets the glide at once.
    mover->SetMoveStyle(S(names::VariantOneValue));
    // The pad is held again, so the zero below comes from the style leaving the smoothed velocity
    // alone and not from a lack of input.
    pad->SetX(1);
    RunFrame();
    EXPECT_EQ(mover->smoothedVelocity.x, 0);
}

// The mode matters only while an attack clip plays: 0 stops the walk, 1 keeps the full step and 2
// halves it, 7.1875 to 3.59375. Without an attack the step is full in each mode.
TEST_F(MovementSceneTest, TheMoveModesCombineWalkingWithTheAttackClipsAndTheClipsFollowTheStep)
{
    Fight();
    game::DirectionPad* pad = HeldDirection(1, 0);
    const float dt = 1.0f / 32, step = 230 * dt;
    struct Case {
        int32_t mode;
        bool attacking;
        float moved;
    };
    for (const Case& c : {Case{0, true, 0}, Case{0, false, step}, Case{1, true, step}, Case{2, true, step / 2},
                          Case{2, false, step}, Case{1, false, step}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.attacking ? " attacking" : ""));
        mover->moveMode = c.mode;
        // The clip is what tells the mover that an attack is on. Walking must not replace an
        // attack clip, whereas the idle clip gives way to the walk.
        fighterSprite->PlayClipNamed(S(c.attacking ? names::AttackClip1 : names::IdleClip));
        PlacePlayer(200, 100);
        mover->clampActive = false;
        RunFrame();
        EXPECT_FLOAT_EQ(PlayerAt().x - 200, c.moved);
        EXPECT_EQ(SpriteClip(), c.attacking ? names::AttackClip1 : names::WalkForwardClip);
    }
    mover->moveMode = 0;
    fighterSprite->PlayClipNamed(S(names::IdleClip));
    for (const Step& s : std::vector<Step>{{-1, 0}, {0, 1}, {1, -1}, {-1, 1}}) {
        pad->SetX(s.x);
        pad->SetY(s.y);
        PlacePlayer(200, 100);
        RunFrame();
        // Forward when either step is positive.
        EXPECT_EQ(SpriteClip(), (s.x > 0 || s.y > 0) ? names::WalkForwardClip : names::WalkBackClip) << s.x << "," << s.y;
    }
    pad->SetX(0);
    pad->SetY(0);
    RunFrame();
    EXPECT_EQ(SpriteClip(), names::IdleClip);
    // Paused, nothing moves; resumed, it walks again.
    pad->SetX(1);
    PlacePlayer(200, 100);
    // The pad stays pressed through the pause, so the unchanged position is due to Pause alone.
    mover->Pause();
    RunFrames(3);
    EXPECT_EQ(PlayerAt().x, 200);
    mover->Resume();
    mover->clampActive = false;
    RunFrame();
    EXPECT_FLOAT_EQ(PlayerAt().x, 200 + step);
}

// A new step sound starts only when the player walks and the source has gone quiet, and it is the
// clip that was not played last.
TEST_F(MovementSceneTest, FootstepsAlternateTheTwoClipsWhenTheSourceIsQuietAndTheFootIsTheSortKey)
{
    Fight();
    auto* source = game::AsClass<TavixEngine::AudioSource>(ObjectOf(fighter)->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
    // The steps need an audio source on the fighter, so one is added when the scene's fighter has
    // none.
    if (source == nullptr) {
        AddComponent(static_cast<::GameObject*>(ObjectOf(fighter)->m_CachedPtr), ClassIDs::AudioSource);
        source = game::AsClass<TavixEngine::AudioSource>(ObjectOf(fighter)->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
    }
    // A ends within a frame of 1/32 s; B lasts about three frames.
    Store(names::StepSoundA, Wrap<TavixEngine::AudioClip>(NewClip("StepA", 441)));
    Store(names::StepSoundB, Wrap<TavixEngine::AudioClip>(NewClip("StepB", 4410)));
    // Run by hand once the clips are stored, because Start looks them up and sets the source's
    // volume.
    mover->Start();
    ASSERT_NE(mover->stepSoundA, nullptr);
    ASSERT_NE(mover->stepSoundB, nullptr);
    EXPECT_EQ(source->get_volume(), 0.5f);
    game::DirectionPad* pad = HeldDirection(1, 0);
    int32_t heldFrames = 0, switches = 0;
    for (int32_t frame = 0; frame < 12; ++frame) {
        // The state is read before the frame because the mover decides on it during the frame;
        // afterwards the source may already be playing the next step.
        const bool wasPlaying = source->get_isPlaying();
        TavixEngine::AudioClip* before = source->get_clip();
        PlacePlayer(200, 100);
        RunFrame();
        if (wasPlaying) {
            ++heldFrames;
            EXPECT_EQ(source->get_clip(), before) << frame << ": a playing step is not cut";
            continue;
        }
        ++switches;
        // The first step plays B; each later one the other clip.
        EXPECT_EQ(source->get_clip(), before == mover->stepSoundB ? mover->stepSoundA : mover->stepSoundB) << frame;
    }
    // These bounds make sure that both branches of the loop ran. They are loose, as the number of
    // held frames depends on how long the clips play.
    EXPECT_GE(heldFrames, 1);
    EXPECT_GE(switches, 3);
    pad->SetX(0);
    TavixEngine::AudioClip* last = source->get_clip();
    // Four frames outlast the longer clip, so the source falls quiet while the player stands and
    // would take a new clip if standing counted as walking.
    RunFrames(4);
    EXPECT_EQ(source->get_clip(), last) << "standing plays no step";
    // The foot: the x and the player's sort key, its position 34 below.
    PlacePlayer(210, 90);
    const TavixEngine::Vector2 foot = mover->GetFootPosition();
    EXPECT_EQ(foot.x, 210);
    EXPECT_EQ(foot.y, playerDepth->GetSortKey());
    EXPECT_EQ(playerDepth->keyValue, -34);
}

} // namespace
