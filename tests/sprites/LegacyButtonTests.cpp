// The older button in the real player loop on scripted input: each frame the test sets the touches or the mouse,
// moves the clock and runs one frame; the button's events, looks, sounds, scale and target message are recorded
// frame by frame and compared with what the press rules give for that input.
// The kit's headers first: its ErrorString function meets the engine's log macro of that name otherwise.
#include "kits/audio/Channel.h"
#include "kits/audio/tests/AudioTestSupport.h"

#include "tests/sprites/PlayerLoopRig.h"
#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dButton.h"

#include "scripting/InputBindings.h"
#include "scripting/script/Audio.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"
#include "tests/support/LogCapture.h"

#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "audio/AudioScriptBindings.h"
#include "audio/AudioSource.h"
#include "core/PlatformTime.h"
#include "object/DestroyObject.h"
#include "object/ModuleRegistration.h"
#include "physics/BoxCollider.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/TimeManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace button_test {

// What one frame gives the script input: the touches (screen pixels from the bottom left) or the mouse.
struct FrameInput {
    // With these defaults an empty FrameInput is a multi-touch frame with no finger down, which is
    // what RunFrame({}) stands for.
    bool multiTouch = true;
    std::vector<TavixEngine::TouchPoint> touches;
    bool mouseHeld = false;
    bool mouseWentDown = false;
    float mouseX = 0, mouseY = 0;
};

// The input callbacks are plain functions without a context argument, so what they read lives at
// namespace scope. SetUp resets it, and RunFrame replaces it before each frame.
FrameInput g_input;
// Read by both the player's clock and the audio clock, so game time and sound advance together,
// and only when RunFrame moves them.
double g_clockSeconds = 0;
int32_t g_frame = 0;
// "<what>@<frame>" for every event and target message, in order.
std::vector<std::string> g_calls;

double Clock() { return g_clockSeconds; }
double AudioClock(void*) { return g_clockSeconds; }

// A "down" event raised in frame 5 is stored as "down@5". The fixture's At() builds the same form
// and has to change along with this one.
void Record(const char* what) { g_calls.push_back(std::string(what) + "@" + std::to_string(g_frame)); }

uint32_t TouchCount() { return static_cast<uint32_t>(g_input.touches.size()); }
bool TouchAt(uint32_t index, TavixEngine::TouchPoint& out)
{
    // Past the last touch the out value is left as it was.
    if (index >= g_input.touches.size())
        return false;
    out = g_input.touches[index];
    return true;
}
bool MultiTouch() { return g_input.multiTouch; }
// Only the first mouse button exists for the tests; any other key code reads as not held.
bool KeyHeld(int32_t code) { return code == kScriptMouseButton0KeyCode && g_input.mouseHeld; }
bool KeyWentDown(int32_t code) { return code == kScriptMouseButton0KeyCode && g_input.mouseWentDown; }
// A release therefore reaches the button as the held state turning false, never as a key-up.
bool KeyWentUp(int32_t) { return false; }
void MousePosition(float& x, float& y)
{
    x = g_input.mouseX;
    y = g_input.mouseY;
}

TavixEngine::TouchPoint Touch(int32_t finger, int32_t phase, float x, float y)
{
    TavixEngine::TouchPoint touch;
    touch.m_FingerId = finger;
    touch.m_Phase = phase;
    touch.m_Position = {x, y};
    return touch;
}

FrameInput Touches(std::vector<TavixEngine::TouchPoint> touches)
{
    FrameInput input;
    input.touches = std::move(touches);
    return input;
}

FrameInput Mouse(bool held, bool wentDown, float x, float y)
{
    FrameInput input;
    // Turns multi-touch off, so the button takes its input from the mouse in this frame.
    input.multiTouch = false;
    input.mouseHeld = held;
    input.mouseWentDown = wentDown;
    input.mouseX = x;
    input.mouseY = y;
    return input;
}

// The target of the button's message.
struct ButtonTarget : TavixEngine::MonoBehaviour {
    ButtonTarget() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ButtonTarget, TavixEngine::MonoBehaviour)

    void OnButtonPressed() { Record("message"); }
};

} // namespace button_test

RAVLEX_DECLARE_CLASS(button_test::ButtonTarget)
RAVLEX_DEFINE_CLASS(button_test::ButtonTarget, "Assembly-CSharp.dll", "ButtonTest", "ButtonTarget")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The tests pass this method's name as the button's messageName.
    RAVLEX_METHODS(OnButtonPressed);
}

namespace {

using button_test::FrameInput;
using button_test::Mouse;
using button_test::Touch;
using button_test::Touches;
using TavixEngine::Canceled;
using TavixEngine::Ended;
using TavixEngine::Moved;
using TavixEngine::Stationary;
using TavixEngine::Vector3;
constexpr int32_t Began = TavixEngine::Began;

// The button's sprite: 80 x 40 units about its origin, on an object at (300, 200) scaled (2, 3, 0.5), so the box its
// start-up adds covers 160 x 120 pixels (one world unit is one pixel) and its face toward the camera is at z -0.1.
constexpr float kButtonX = 300, kButtonY = 200;
// Scaled by (2, 3) the half sizes are 80 and 60 pixels, so the button covers x 220 to 380 and y
// 140 to 260. The offsets in the tests are chosen against these: 70 to the side is inside, 95 is
// outside.
constexpr float kHalfWidth = 40, kHalfHeight = 20;
// The half-depth 0.2 times the z scale 0.5 gives 0.1. The camera stands at z -10, so a smaller z
// is nearer to it.
constexpr float kButtonFront = -0.2f * 0.5f;
// Records of the button's collection: the idle look it starts on, then the three looks by their names.
enum Look : int32_t { kIdle = 0, kUp = 1, kPressed = 2, kDown = 3 };

// Holds the player loop, clock, input and audio for one test. Tests build a button, run one frame
// for its start-up, then feed input frame by frame. Frame numbers keep counting through the whole
// test, so expectations are written relative to a frame number saved right after RunFrame.
class LegacyButtonTest : public ToolkitCameraTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        // Adds to the base fixture's classes instead of replacing them, since the camera and
        // sprite parts still need theirs.
        std::vector<int32_t> classes = ToolkitCameraTest::HandOverExtraClasses();
        player_loop_rig::AddAudioClasses(classes);
        return classes;
    }

    void SetUp() override
    {
        ToolkitCameraTest::SetUp();
        RegisterAudioScriptBindings();
        button_test::g_calls.clear();
        button_test::g_frame = 0;
        button_test::g_clockSeconds = 100.0;
        button_test::g_input = {};
        // The clock's value is reset above before the source is installed, so the first reading is
        // 100 and not a time left by the previous test.
        SetMonotonicClockSource(&button_test::Clock);
        // The process id keeps test processes that run at the same time from writing to the same
        // file. Tests within one process reuse the name, which TearDown frees again.
        capturePath = testing::TempDir() + "legacy-button-" + std::to_string(getpid()) + ".wav";
        AudioManager::SetCaptureSettings({capturePath, &button_test::AudioClock, nullptr});
        audio = player_loop_rig::InstallAudio(Create<AudioManager>(ClassIDs::AudioManager));
        time = player_loop_rig::InstallTime();
        ScriptInputSource input;
        input.getFrameTouchCount = &button_test::TouchCount;
        input.getFrameTouch = &button_test::TouchAt;
        input.getMultiTouchEnabled = &button_test::MultiTouch;
        input.isKeyPressed = &button_test::KeyHeld;
        input.isKeyDown = &button_test::KeyWentDown;
        input.isKeyUp = &button_test::KeyWentUp;
        input.getMousePosition = &button_test::MousePosition;
        SetScriptInputSource(input);
        SetScreen(960, 640);
        // Three frames of 1/64 s run before a button exists, so a test begins with the frame
        // counter at 3. The calls are cleared afterwards to give it an empty record.
        for (int32_t i = 0; i < 3; ++i)
            RunFrame({}, 1.0 / 64);
        button_test::g_calls.clear();
    }

    void TearDown() override
    {
        SetScriptInputSource({});
        player_loop_rig::RemoveTime();
        player_loop_rig::RemoveAudio(audio);
        ToolkitCameraTest::TearDown();
        SetMonotonicClockSource(nullptr);
        // Removed last, once the audio that captures into it is gone.
        std::remove(capturePath.c_str());
    }

    // One player frame on the input, the clock moved by the delta first.
    void RunFrame(const FrameInput& input, double deltaSeconds = 1.0 / 32)
    {
        button_test::g_input = input;
        button_test::g_clockSeconds += deltaSeconds;
        // Incremented before the loop runs, so after RunFrame returns, frame is the number of the
        // frame just run and matches the numbers recorded in it.
        button_test::g_frame = ++frame;
        PlayerLoop();
    }

    // These frames have no finger down and last 1/32 s each. RunFrames(12) therefore passes 0.375
    // s, more than the default pressed wait of 0.3 s.
    void RunFrames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            RunFrame({});
    }

    // An orthographic camera over the 960 x 640 screen in which a world point (x, y) is the pixel (x, y).
    ::Camera* PixelCamera(const char* name = "view", ::Transform* parent = nullptr)
    {
        ::GameObject* object = MakeGameObject(name, parent);
        auto* camera = static_cast<::Camera*>(AddComponent(object, ClassIDs::Camera));
        camera->Reset();
        camera->SetOrthographic(true);
        // The size is half the view's height: 320 gives 640 units for 640 pixels, and the 960 x
        // 640 aspect gives 960 units across. With the camera centred at (480, 320), world and
        // pixel coordinates then agree.
        camera->SetOrthographicSize(320);
        camera->SetEnabled(true);
        camera->ResetAspect();
        if (parent == nullptr)
            object->FindTransform()->SetLocalPosition(Vector3f(480, 320, -10));
        return camera;
    }

    // The button on a sprite of the four looks; its fields are set before its start-up, which the next frame runs.
    game::sp2dButton* NewButton(::Camera* camera, float targetScale = 1.0f, std::vector<const char*> names = {})
    {
        // The order must match the Look enum, because the tests compare sprite indices with it:
        // the up name is record 1, the pressed name 2 and the down name 3.
        if (names.empty())
            names = {"idle", game::names::DefaultUpSpriteName, "pressed", game::names::DefaultDownSpriteName};
        std::vector<game::sp2dSpriteRecord*> records;
        for (const char* name : names)
            records.push_back(Quad({.name = name, .x0 = -kHalfWidth, .y0 = -kHalfHeight, .x1 = kHalfWidth,
                                    .y1 = kHalfHeight}));
        game::sp2dSprite* shown = NewSprite(NewCollection(records), kIdle, "button");
        ::GameObject* object = NativeObjectOf(shown);
        object->FindTransform()->SetLocalPosition(Vector3f(kButtonX, kButtonY, 0));
        object->FindTransform()->SetLocalScale(Vector3f(2, 3, 0.5f));
        // Refers to the latest button's sprite. After a second NewButton, the checks on sprite and
        // PlayedSounds() no longer see the first button.
        sprite = shown;
        auto* button = static_cast<game::sp2dButton*>(
            AddScript(object, ravlex::ClassOf<game::sp2dButton>())->GetInstance());
        // Given no camera, the field stays unset and the button's start-up has to find one.
        if (camera != nullptr)
            button->viewCamera = Wrap<TavixEngine::Camera>(camera);
        // The default of 1 replaces the class's own 1.1, so looks and events come in the same
        // frame as the input that causes them. Tests of the scale routine pass another value.
        button->targetScale = targetScale;
        button->pressedSpriteName = Text("pressed");
        for (const char* event : {"down", "up", "autoFire", "pressed"})
        {
            // The lambda copies the pointer, not the text. That holds because the names are string
            // literals, which outlive the handler.
            auto* handler = game::sp2dButtonHandler::Bind([event](game::sp2dButton*) { button_test::Record(event); });
            const std::string which = event;
            if (which == "down")
                button->AddDownHandler(handler);
            else if (which == "up")
                button->AddUpHandler(handler);
            else if (which == "autoFire")
                button->AddAutoFireHandler(handler);
            else
                button->AddPressedHandler(handler);
        }
        return button;
    }

    TavixEngine::GameObject* NewTarget(bool withMethod)
    {
        ::GameObject* object = MakeGameObject("target");
        // Without the component the target is a live object that has nothing to receive the
        // message.
        if (withMethod)
            AddScript(object, ravlex::ClassOf<button_test::ButtonTarget>());
        return Wrap<TavixEngine::GameObject>(object);
    }

    // A box collider of its own at the point, half-size 100 x 100 x depth.
    ::GameObject* NewBlocker(float z, float halfDepth)
    {
        ::GameObject* object = MakeGameObject("blocker");
        object->FindTransform()->SetLocalPosition(Vector3f(kButtonX, kButtonY, z));
        auto* box = static_cast<BoxCollider*>(AddComponent(object, ClassIDs::BoxCollider));
        // SetSize takes full lengths, hence the doubled half-depth. With z -4.5 and half-depth 0.5
        // the near face is at z -5.
        box->SetSize(Vector3f(200, 200, 2 * halfDepth));
        return object;
    }

    ::AudioClip* NewClip(const char* name, size_t frames)
    {
        auto* clip = Create<::AudioClip>(ClassIDs::AudioClip);
        clip->Reset();
        clip->SetName(name);
        clip->SetType(20);
        const std::string wav = audiokit_test::MonoWav16(audiokit_test::Sine(frames, 440.0, 0.5));
        clip->SetAudioData(std::vector<uint8_t>(wav.begin(), wav.end()));
        // The sound must exist before a test compares it, since PlayedSounds() returns sound
        // pointers. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(clip->CreateFMODSound());
        return clip;
    }

    // The sounds the button's source has started, as their clips' sounds, in play order.
    std::vector<audiokit::Sound*> PlayedSounds()
    {
        std::vector<audiokit::Sound*> sounds;
        auto* source = static_cast<::AudioSource*>(NativeComponent(NativeObjectOf(sprite), ClassIDs::AudioSource));
        // A button without any sound has no source; that counts as nothing played.
        if (source == nullptr)
            return sounds;
        for (size_t i = 0; i < source->GetOneShotCount(); ++i)
        {
            audiokit::Channel channel = source->GetOneShotChannel(i);
            audiokit::Sound* sound = nullptr;
            // Gives the sound behind the channel, which the tests compare by pointer with the
            // clip's GetSound().
            channel.getCurrentSound(&sound);
            sounds.push_back(sound);
        }
        return sounds;
    }

    static std::vector<std::string> Calls() { return button_test::g_calls; }
    static std::string At(const char* what, int32_t frame) { return std::string(what) + "@" + std::to_string(frame); }

    TimeManager* time = nullptr;
    AudioManager* audio = nullptr;
    std::string capturePath;
    game::sp2dSprite* sprite = nullptr;
    int32_t frame = 0;
};

TEST_F(LegacyButtonTest, FieldsStartWithTheirDefaultsAndStartUpLooksUpTheThreeLooksAddsTheColliderAndTheSource)
{
    ::Camera* camera = PixelCamera();
    game::sp2dButton* button = NewButton(camera);
    EXPECT_EQ(ravlex::StringToUtf8(button->downSpriteName), game::names::DefaultDownSpriteName);
    EXPECT_EQ(ravlex::StringToUtf8(button->upSpriteName), game::names::DefaultUpSpriteName);
    EXPECT_EQ(ravlex::StringToUtf8(button->messageName), "");
    // The three indices stay at -1 until the start-up looks the names up, and no frame has run
    // yet.
    EXPECT_EQ(button->downSpriteIndex, -1);
    EXPECT_EQ(button->upSpriteIndex, -1);
    EXPECT_EQ(button->pressedSpriteIndex, -1);
    EXPECT_FLOAT_EQ(button->scaleTime, 0.05f);
    EXPECT_FLOAT_EQ(button->pressedWaitTime, 0.3f);
    EXPECT_FALSE(button->buttonDown);
    // NewButton overwrites the pressed name and the target scale, so their defaults are read from
    // an untouched instance.
    auto* fresh = ravlex::New<game::sp2dButton>();
    EXPECT_EQ(ravlex::StringToUtf8(fresh->pressedSpriteName), game::names::DefaultUpSpriteName);
    EXPECT_FLOAT_EQ(fresh->targetScale, 1.1f);
    // Has to be set before the next frame, because the start-up adds a source only to a button
    // that has a sound.
    button->downSound = Wrap<TavixEngine::AudioClip>(NewClip("down", 4410));

    RunFrame({});
    EXPECT_EQ(button->sprite, sprite);
    EXPECT_EQ(button->downSpriteIndex, kDown);
    EXPECT_EQ(button->upSpriteIndex, kUp);
    EXPECT_EQ(button->pressedSpriteIndex, kPressed);
    ::GameObject* object = NativeObjectOf(button);
    auto* box = static_cast<BoxCollider*>(NativeComponent(object, ClassIDs::BoxCollider));
    ASSERT_NE(box, nullptr);
    // The added box takes the sprite's bounds in x and y (80 x 40 about the origin) and 0.2 in depth.
    const Vector3f extents = box->GetSize() * 0.5f;
    EXPECT_FLOAT_EQ(extents.x, kHalfWidth);
    EXPECT_FLOAT_EQ(extents.y, kHalfHeight);
    // This is in the object's own units; the z scale of 0.5 turns it into the 0.1 behind
    // kButtonFront.
    EXPECT_FLOAT_EQ(extents.z, 0.2f);
    auto* source = static_cast<::AudioSource*>(NativeComponent(object, ClassIDs::AudioSource));
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->GetPlayOnAwake());

    // Without any sound no source is added.
    game::sp2dButton* silent = NewButton(camera);
    RunFrame({});
    EXPECT_EQ(NativeComponent(NativeObjectOf(silent), ClassIDs::AudioSource), nullptr);
}

TEST_F(LegacyButtonTest, APressThatLeavesTheButtonAndEndsOutsideRaisesDownThenUpAndNeverPressed)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    // The target could receive the message, so its absence from the calls below shows that a press
    // ending outside does not send it.
    button->targetObject = NewTarget(true);
    button->messageName = Text("OnButtonPressed");
    RunFrame({});
    // The start point is 70 right and 50 below the centre, within the 80 x 60 half box. The other
    // is 95 to the right, 15 past the edge.
    const float inX = kButtonX + 70, inY = kButtonY - 50, outX = kButtonX + 95;
    RunFrame(Touches({Touch(4, Began, inX, inY)}));
    const int32_t pressFrame = frame;
    EXPECT_TRUE(button->buttonDown);
    EXPECT_EQ(sprite->spriteIndex, kDown);
    // Leaving raises "up" and shows the up look at once, but the press itself goes on until the
    // finger ends.
    RunFrame(Touches({Touch(4, Moved, outX, inY)}));
    EXPECT_EQ(sprite->spriteIndex, kUp);
    RunFrame(Touches({Touch(4, Stationary, outX, inY)}));
    RunFrame(Touches({Touch(4, Ended, outX, inY)}));
    EXPECT_FALSE(button->buttonDown);
    // Waits longer than the pressed look would last, so a late "pressed" event or look would still
    // be caught.
    RunFrames(12);
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("down", pressFrame), At("autoFire", pressFrame),
                                                 At("up", pressFrame + 1)}));
    EXPECT_EQ(sprite->spriteIndex, kUp);
}

TEST_F(LegacyButtonTest, AHeldMouseFiresEveryFrameAndACompletedPressSendsTheMessageShowsThePressedLookThenTheUpLook)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    button->targetObject = NewTarget(true);
    button->messageName = Text("OnButtonPressed");
    ::AudioClip* down = NewClip("down", 44100);
    ::AudioClip* pressed = NewClip("pressed", 2205);
    button->downSound = Wrap<TavixEngine::AudioClip>(down);
    button->pressedSound = Wrap<TavixEngine::AudioClip>(pressed);
    RunFrame({});
    const float x = kButtonX - 35, y = kButtonY + 18;
    RunFrame(Mouse(true, true, x, y));
    const int32_t pressFrame = frame;
    EXPECT_EQ(PlayedSounds(), (std::vector<audiokit::Sound*>{down->GetSound()}));
    // The button went down only in the first mouse frame; from here the held state alone keeps the
    // press alive and fires again in each frame.
    RunFrame(Mouse(true, false, x, y));
    RunFrame(Mouse(true, false, x, y));
    RunFrame(Mouse(false, false, x, y));
    const int32_t releaseFrame = frame;
    EXPECT_EQ(sprite->spriteIndex, kPressed);
    // The down clip has 44100 samples and is still playing 3/32 s after the press, so both
    // one-shots are listed, in the order they started.
    EXPECT_EQ(PlayedSounds(), (std::vector<audiokit::Sound*>{down->GetSound(), pressed->GetSound()}));
    // The release frame fires no more. It sends the message first, then raises "up", then
    // "pressed".
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("down", pressFrame), At("autoFire", pressFrame),
                                                 At("autoFire", pressFrame + 1), At("autoFire", pressFrame + 2),
                                                 At("message", releaseFrame), At("up", releaseFrame),
                                                 At("pressed", releaseFrame)}));
    // The flag outlasts the release and stays set while the pressed look is shown.
    EXPECT_TRUE(button->buttonDown);

    // The pressed look stays 0.3 s of real time from the release frame: frames of 1/32 s, so the wait's tenth step
    // (0.3125 s after its first) is the first at or past 0.3.
    for (int32_t i = 1; i < 10; ++i)
    {
        RunFrame(Mouse(false, false, x, y));
        ASSERT_EQ(sprite->spriteIndex, kPressed) << i;
        ASSERT_TRUE(button->buttonDown) << i;
    }
    RunFrame(Mouse(false, false, x, y));
    EXPECT_EQ(sprite->spriteIndex, kUp);
    EXPECT_FALSE(button->buttonDown);
}

TEST_F(LegacyButtonTest, ATargetWithoutTheMethodStillLetsThePressComplete)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    button->targetObject = NewTarget(false);
    button->messageName = Text("OnButtonPressed");
    // At 1/32 s a frame, a wait of 0.05 s ends in the second frame after the release (0.0625 s),
    // within the three frames run below.
    button->pressedWaitTime = 0.05f;
    RunFrame({});
    // Capturing starts after the start-up frame, so only the press and its message are checked for
    // exceptions.
    LogCapture capture;
    RunFrame(Touches({Touch(1, Began, kButtonX, kButtonY)}));
    RunFrame(Touches({Touch(1, Ended, kButtonX, kButtonY)}));
    const int32_t releaseFrame = frame;
    RunFrames(3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("down", releaseFrame - 1), At("autoFire", releaseFrame - 1),
                                                 At("up", releaseFrame), At("pressed", releaseFrame)}));
    EXPECT_EQ(sprite->spriteIndex, kUp);
    EXPECT_FALSE(button->buttonDown);
    EXPECT_EQ(capture.Count("Exception"), 0) << capture.All();
}

TEST_F(LegacyButtonTest, WithATargetScaleEachTransitionFirstRunsTheScaleRoutineOverRealTime)
{
    game::sp2dButton* button = NewButton(PixelCamera(), 1.1f);
    button->scaleTime = 0.05f;
    // No pressed wait, so after the release only the scale routine takes time.
    button->pressedWaitTime = 0.0f;
    RunFrame({});
    const Vector3 base{2, 3, 0.5f};
    // Uneven frames, so the scale between its ends depends on when each frame came.
    const double deltas[] = {1.0 / 64, 1.0 / 32, 1.0 / 128, 1.0 / 64, 1.0 / 32};
    std::vector<float> realTimes;
    std::vector<Vector3> scales;
    auto step = [&](const FrameInput& input, double delta) {
        RunFrame(input, delta);
        // The clock stands still between frames, so reading the time after the frame gives the
        // time the frame ran at.
        realTimes.push_back(TavixEngine::Time::get_realtimeSinceStartup());
        scales.push_back(Wrap<TavixEngine::Transform>(NativeObjectOf(button)->FindTransform())->GetLocalScale());
    };
    step(Touches({Touch(2, Began, kButtonX, kButtonY)}), 1.0 / 32);
    for (double delta : deltas)
        step(Touches({Touch(2, Stationary, kButtonX, kButtonY)}), delta);
    // The routine starts in the press frame (0) at factor 1 and ends in the first frame whose real time is
    // scaleTime or more after it; frames in between take the factor by the elapsed share.
    auto factorAt = [&](size_t first, size_t index, float from, float to) {
        // The deltas put the frames after the start at 0.015625, 0.046875 and 0.0546875 s. Scaling
        // up from 1 to 1.1, the first two give 1.03125 and 1.09375, and the third is past 0.05 s
        // and gives exactly 1.1.
        const float elapsed = realTimes[index] - realTimes[first];
        return elapsed < 0.05f ? from + (to - from) * (elapsed / 0.05f) : to;
    };
    size_t scaleEnd = 0;
    while (realTimes[scaleEnd] - realTimes[0] < 0.05f)
        ++scaleEnd;
    // At least one frame must fall between the two ends, otherwise the interpolation would go
    // unchecked.
    ASSERT_GE(scaleEnd, 2u);
    for (size_t i = 0; i < scales.size(); ++i)
    {
        const float f = factorAt(0, i, 1.0f, 1.1f);
        EXPECT_NEAR(scales[i].x, base.x * f, 1e-6) << i;
        EXPECT_NEAR(scales[i].y, base.y * f, 1e-6) << i;
        EXPECT_NEAR(scales[i].z, base.z * f, 1e-6) << i;
    }
    // The press begins where the scale-up ends: the down look and event come in that frame, not before.
    const int32_t pressFrame = frame - static_cast<int32_t>(scales.size()) + 1;
    // Only the first two calls are checked, since the finger stays down and goes on firing in the
    // frames after the scale-up.
    ASSERT_GE(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0], At("down", pressFrame + static_cast<int32_t>(scaleEnd)));
    EXPECT_EQ(Calls()[1], At("autoFire", pressFrame + static_cast<int32_t>(scaleEnd)));

    // The release scales back down from 1.1 before the pressed look.
    realTimes.clear();
    scales.clear();
    button_test::g_calls.clear();
    step(Touches({Touch(2, Ended, kButtonX, kButtonY)}), 1.0 / 64);
    const int32_t releaseFrame = frame;
    // The down look remains in the release frame because the scale routine runs before the look
    // changes.
    EXPECT_EQ(sprite->spriteIndex, kDown);
    for (double delta : deltas)
        step({}, delta);
    size_t downEnd = 0;
    while (realTimes[downEnd] - realTimes[0] < 0.05f)
        ++downEnd;
    for (size_t i = 0; i <= downEnd; ++i)
        EXPECT_NEAR(scales[i].y, base.y * factorAt(0, i, 1.1f, 1.0f), 1e-6) << i;
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("up", releaseFrame + static_cast<int32_t>(downEnd)),
                                                 At("pressed", releaseFrame + static_cast<int32_t>(downEnd))}));
    // The scale-down ends at step 3 of 5, so two more frames have run by now, and the wait of 0
    // has let the button go.
    EXPECT_FALSE(button->buttonDown);
}

TEST_F(LegacyButtonTest, WithATargetScaleLeavingAndComingBackWaitForTheScaleRoutineBeforeTheirLooksAndEvents)
{
    game::sp2dButton* button = NewButton(PixelCamera(), 1.25f);
    button->scaleTime = 0.05f;
    RunFrame({});
    // Frames of 1/32 s: a scale routine started in frame n ends in frame n + 2, the first 0.05 s or more after it.
    const int32_t framesPerScale = 2;
    auto scaleY = [&] {
        return Wrap<TavixEngine::Transform>(NativeObjectOf(button)->FindTransform())->GetLocalScale().y;
    };
    RunFrame(Touches({Touch(6, Began, kButtonX, kButtonY)}));
    const int32_t pressFrame = frame;
    for (int32_t i = 0; i < framesPerScale; ++i)
        RunFrame(Touches({Touch(6, Stationary, kButtonX, kButtonY)}));
    // The scale-up has ended: 3 times 1.25 is 3.75.
    EXPECT_FLOAT_EQ(scaleY(), 3 * 1.25f);
    // 150 to the side is well beyond the half width of 80.
    RunFrame(Touches({Touch(6, Moved, kButtonX + 150, kButtonY)}));
    const int32_t leaveFrame = frame;
    // Halfway through the scale-down: 1/32 s of 0.05 s gone.
    EXPECT_EQ(sprite->spriteIndex, kDown);
    RunFrame(Touches({Touch(6, Stationary, kButtonX + 150, kButtonY)}));
    // 1/32 s is 0.625 of 0.05 s, so the factor is 1.25 - 0.25 * 0.625 = 1.09375 and the y scale
    // 3.28125.
    EXPECT_NEAR(scaleY(), 3 * (1.25f + (1.0f - 1.25f) * (1.0f / 32 / 0.05f)), 1e-5);
    RunFrame(Touches({Touch(6, Stationary, kButtonX + 150, kButtonY)}));
    EXPECT_FLOAT_EQ(scaleY(), 3.0f);
    EXPECT_EQ(sprite->spriteIndex, kUp);
    RunFrame(Touches({Touch(6, Moved, kButtonX, kButtonY)}));
    const int32_t backFrame = frame;
    for (int32_t i = 0; i < framesPerScale; ++i)
        RunFrame(Touches({Touch(6, Stationary, kButtonX, kButtonY)}));
    EXPECT_FLOAT_EQ(scaleY(), 3 * 1.25f);
    EXPECT_EQ(sprite->spriteIndex, kDown);
    // Each event comes two frames after the input that caused it. "autoFire" appears once per
    // "down", because after the first one the next frame already leaves, and after the second the
    // test ends.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           At("down", pressFrame + framesPerScale), At("autoFire", pressFrame + framesPerScale),
                           At("up", leaveFrame + framesPerScale),
                           At("down", backFrame + framesPerScale), At("autoFire", backFrame + framesPerScale)}));
}

TEST_F(LegacyButtonTest, EnablingTheButtonAgainClearsAPressLeftOver)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    RunFrame({});
    // Set by hand to stand for a press that never finished. The touch below must then start
    // nothing, since the button counts as already pressed.
    button->buttonDown = true;
    RunFrame(Touches({Touch(1, Began, kButtonX, kButtonY)}));
    EXPECT_TRUE(Calls().empty());
    button->set_enabled(false);
    // Enabling clears the flag immediately; no frame runs before the check.
    button->set_enabled(true);
    EXPECT_FALSE(button->buttonDown);
    RunFrame(Touches({Touch(2, Began, kButtonX, kButtonY)}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("down", frame), At("autoFire", frame)}));
}

TEST_F(LegacyButtonTest, AColliderInFrontPreventsThePressOnlyWhenItIsNearerThanTheMargin)
{
    struct BlockCase {
        const char* name;
        float blockerFront; // z of the blocker's face toward the camera; none when above 0
        bool pressStarts;
    };
    // The last two cases enclose the margin: a face 0.02 nearer than the button's stops the press,
    // and one 0.005 nearer does not.
    const BlockCase cases[] = {
        {"no blocker", 1.0f, true},
        {"well in front", -5.0f, false},
        {"0.02 nearer", kButtonFront - 0.02f, false},
        {"0.005 nearer", kButtonFront - 0.005f, true},
    };
    for (const BlockCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::sp2dButton* button = NewButton(PixelCamera());
        ::GameObject* blocker = nullptr;
        // The centre is placed 0.5 behind the wanted face to match the half-depth, so a front of
        // -5 puts the centre at -4.5.
        if (c.blockerFront <= 0)
            blocker = NewBlocker(c.blockerFront + 0.5f, 0.5f);
        RunFrame({});
        button_test::g_calls.clear();
        RunFrame(Touches({Touch(0, Began, kButtonX + 10, kButtonY + 10)}));
        EXPECT_EQ(button->buttonDown, c.pressStarts);
        // A press that starts records "down" and "autoFire" in its first frame; a blocked one
        // records nothing.
        EXPECT_EQ(Calls().size(), c.pressStarts ? 2u : 0u);
        RunFrame(Touches({Touch(0, Ended, kButtonX + 10, kButtonY + 10)}));
        // Lets the press run to its end before the button is destroyed.
        RunFrames(12);
        // Every case uses the same spot, so a box left behind would lie over the next case's
        // button.
        DestroyObjectWithChecks(NativeObjectOf(button), false);
        if (blocker != nullptr)
            DestroyObjectWithChecks(blocker, false);
    }
}

TEST_F(LegacyButtonTest, AColliderArrivingInFrontDuringAPressDoesNotStopIt)
{
    NewButton(PixelCamera());
    RunFrame({});
    RunFrame(Touches({Touch(0, Began, kButtonX, kButtonY)}));
    const int32_t pressFrame = frame;
    // The near face is at z -5, the same as the "well in front" case, which does stop a press from
    // starting. A press already going on still fires, ends and completes.
    NewBlocker(-4.5f, 0.5f);
    RunFrame(Touches({Touch(0, Moved, kButtonX + 5, kButtonY)}));
    RunFrame(Touches({Touch(0, Ended, kButtonX + 5, kButtonY)}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("down", pressFrame), At("autoFire", pressFrame),
                                                 At("autoFire", pressFrame + 1), At("up", pressFrame + 2),
                                                 At("pressed", pressFrame + 2)}));
    EXPECT_EQ(sprite->spriteIndex, kPressed);
}

TEST_F(LegacyButtonTest, ASecondFingerDuringAPressStartsNothingAndOnlyThePressingFingerEndsIt)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    RunFrame({});
    RunFrame(Touches({Touch(7, Began, kButtonX, kButtonY)}));
    const int32_t pressFrame = frame;
    // The new finger begins on the button, yet no second "down" is raised while finger 7 holds the
    // press.
    RunFrame(Touches({Touch(7, Stationary, kButtonX, kButtonY), Touch(3, Began, kButtonX - 20, kButtonY)}));
    // The second finger lifts while the first, now off the button, holds on.
    RunFrame(Touches({Touch(7, Moved, kButtonX + 200, kButtonY), Touch(3, Ended, kButtonX - 20, kButtonY)}));
    EXPECT_TRUE(button->buttonDown);
    // A cancelled touch ends the press as a lifted one does. "up" was already raised when the
    // finger left, so it is not repeated, and "pressed" does not come.
    RunFrame(Touches({Touch(7, Canceled, kButtonX + 200, kButtonY)}));
    EXPECT_FALSE(button->buttonDown);
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("down", pressFrame), At("autoFire", pressFrame),
                                                 At("autoFire", pressFrame + 1), At("up", pressFrame + 2)}));
}

TEST_F(LegacyButtonTest, AFingerThatComesBackOverTheButtonShowsTheDownLookAgainAndFires)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    RunFrame({});
    RunFrame(Touches({Touch(5, Began, kButtonX, kButtonY)}));
    const int32_t pressFrame = frame;
    // 65 above the centre is just past the half height of 60.
    RunFrame(Touches({Touch(5, Moved, kButtonX, kButtonY + 65)}));
    EXPECT_EQ(sprite->spriteIndex, kUp);
    RunFrame(Touches({Touch(5, Moved, kButtonX, kButtonY + 10)}));
    EXPECT_EQ(sprite->spriteIndex, kDown);
    RunFrame(Touches({Touch(5, Ended, kButtonX, kButtonY + 10)}));
    // The press completed inside the button, so the flag stays set while the pressed look is
    // shown.
    EXPECT_TRUE(button->buttonDown);
    // Coming back raises "down" a second time, so one touch can give several pairs of "down" and
    // "up" but only one "pressed".
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("down", pressFrame), At("autoFire", pressFrame),
                                                 At("up", pressFrame + 1), At("down", pressFrame + 2),
                                                 At("autoFire", pressFrame + 2), At("up", pressFrame + 3),
                                                 At("pressed", pressFrame + 3)}));
}

TEST_F(LegacyButtonTest, MissingSpriteNamesGiveIndexMinusOneAndThatLookIsSkipped)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    button->pressedWaitTime = 0.05f;
    // An empty name here and a null one below both count as missing and must end at index -1.
    button->downSpriteName = Text("");
    button->pressedSpriteName = nullptr;
    RunFrame({});
    EXPECT_EQ(button->downSpriteIndex, -1);
    EXPECT_EQ(button->upSpriteIndex, kUp);
    EXPECT_EQ(button->pressedSpriteIndex, -1);
    RunFrame(Touches({Touch(1, Began, kButtonX, kButtonY)}));
    EXPECT_EQ(sprite->spriteIndex, kIdle);
    RunFrame(Touches({Touch(1, Ended, kButtonX, kButtonY)}));
    // The pressed look has no index, so the sprite keeps the idle look through the wait. The up
    // look does have one and appears when the wait ends.
    EXPECT_EQ(sprite->spriteIndex, kIdle);
    RunFrames(3);
    EXPECT_EQ(sprite->spriteIndex, kUp);
    // The events do not depend on the looks: "down", "autoFire", "up" and "pressed" all came.
    EXPECT_EQ(Calls().size(), 4u);

    // A name the collection lacks is no missing name: the sprite's lookup gives its first record, 0.
    button->upSpriteName = Text("absent");
    button->UpdateSpriteIndices();
    EXPECT_EQ(button->upSpriteIndex, 0);
}

TEST_F(LegacyButtonTest, HandlersRunInTheOrderAddedAndRemovingOneTakesItsLastEntry)
{
    game::sp2dButton* button = NewButton(PixelCamera());
    // Drops the recorder NewButton added, so only the handlers added here can record. The
    // auto-fire event is emptied below for the same reason.
    button->downEvent = nullptr;
    auto* first = game::sp2dButtonHandler::Bind([](game::sp2dButton*) { button_test::Record("first"); });
    auto* second = game::sp2dButtonHandler::Bind([](game::sp2dButton*) { button_test::Record("second"); });
    button->AddDownHandler(first);
    button->AddDownHandler(second);
    button->AddDownHandler(first);
    // The list is first, second, first. Taking out the last match leaves first, second; taking out
    // the first match would leave second, first, and the order below would not hold.
    button->RemoveDownHandler(first);
    button->autoFireEvent = nullptr;
    RunFrame({});
    RunFrame(Touches({Touch(1, Began, kButtonX, kButtonY)}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{At("first", frame), At("second", frame)}));
}

TEST_F(LegacyButtonTest, StartUpTakesTheCameraUpTheHierarchyThenTheToolkitCamerasThenTheMainCamera)
{
    // A camera on the button's parent wins over the toolkit camera.
    game::sp2dCamera* toolkit = NewToolkitCamera("toolkit");
    ::Camera* holder = PixelCamera("holder");
    game::sp2dButton* child = NewButton(nullptr);
    // Keeping the world pose leaves the button at its place and scale under the new parent.
    NativeObjectOf(child)->FindTransform()->SetParent(holder->GetGameObjectPtr()->FindTransform(),
                                                      kSetParentKeepWorldPose);
    // Without one above it, the toolkit camera's engine camera.
    game::sp2dButton* plain = NewButton(nullptr);
    RunFrame({});
    EXPECT_EQ(child->viewCamera, Wrap<TavixEngine::Camera>(holder));
    EXPECT_EQ(plain->viewCamera, toolkit->engineCamera);
    // Two null cameras would also compare equal above, so the one found is checked to be a living
    // object.
    ASSERT_TRUE(TavixEngine::Alive(plain->viewCamera));

    // With the toolkit camera gone, the main camera.
    DestroyObjectWithChecks(NativeObjectOf(toolkit), false);
    ::Camera* main = PixelCamera("main");
    // The holder camera still exists but is neither above the next button nor tagged, so the tag
    // decides.
    main->GetGameObjectPtr()->SetTag(5); // the built-in "MainCamera"
    game::sp2dButton* late = NewButton(nullptr);
    RunFrame({});
    EXPECT_EQ(late->viewCamera, Wrap<TavixEngine::Camera>(main));
}

TEST_F(LegacyButtonTest, WithoutAnyCameraEachPressAttemptRaisesANullReferenceAndTheFrameGoesOn)
{
    game::sp2dButton* button = NewButton(nullptr);
    RunFrame({});
    // The start-up search ran and found nothing, which by itself raises no error that stops the
    // frame.
    EXPECT_FALSE(TavixEngine::Alive(button->viewCamera));
    LogCapture capture;
    RunFrame(Touches({Touch(1, Began, kButtonX, kButtonY)}));
    RunFrame(Touches({Touch(1, Ended, kButtonX, kButtonY)}));
    RunFrames(2);
    RunFrame(Mouse(true, true, kButtonX, kButtonY));
    RunFrame(Mouse(true, false, kButtonX, kButtonY));
    // One for the touch that began and one for the mouse button going down. The ended touch, the
    // empty frames and the held mouse are not attempts to start a press and add none.
    EXPECT_EQ(capture.Count("NullReferenceException"), 2) << capture.All();
    // The error comes before the press is marked as started, so no state or event is left behind.
    EXPECT_FALSE(button->buttonDown);
    EXPECT_TRUE(Calls().empty());
}

} // namespace
