// TouchUIFixture: the touch UI on engine objects: a camera that maps one screen pixel to one world unit, items on
// box colliders, a probe that logs every message it receives, handlers that log every item event, and the
// frame's touches, mouse, wheel and clocks set by the test.
#pragma once

#include "tests/sprites/SpriteSceneFixture.h"

#include "game/sprites/PointerSample.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIManager.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Input.h"
#include "scripting/script/MonoBehaviour.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ui_test {

// Everything the items and the probe did, in order: "<item> <event>" from the callbacks, "<item> <event> item"
// from the item callbacks, "msg <method>" from the probe, "hint <object>" from the press notice.
std::vector<std::string>& EventLog();

// What the input and time sources answer in the current frame.
struct FrameInput {
    std::vector<TavixEngine::TouchPoint> touches;
    bool mouseHeld = false, mouseDown = false, mouseUp = false;
    float mouseX = 0, mouseY = 0;
    float wheel = 0;
    std::string inputString;  // UTF-8, typed this frame
    double realTime = 0;
    float deltaTime = 0.05f, timeScale = 1, maximumDeltaTime = 1.0f / 3.0f;
};
FrameInput& Input();

TavixEngine::TouchPoint Touch(int32_t finger, int32_t phase, float x, float y);

// What item n logs for a press, a cancel, the up and click of a release, and the release itself.
using Log = std::vector<std::string>;
Log Down(const std::string& n);
Log Cancel(const std::string& n);
Log Click(const std::string& n);
Log Released(const std::string& n);
Log Join(std::initializer_list<Log> parts);

} // namespace ui_test

// The probe the items send their messages to: one method per item and event, each logging its own name.
struct UIMessageProbe : TavixEngine::MonoBehaviour {
    UIMessageProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(UIMessageProbe, TavixEngine::MonoBehaviour)
#define UI_PROBE_METHODS(item) \
    void item##Down(); void item##Up(); void item##Click(); void item##Release();
    UI_PROBE_METHODS(A) UI_PROBE_METHODS(B) UI_PROBE_METHODS(C) UI_PROBE_METHODS(P)
#undef UI_PROBE_METHODS
};
RAVLEX_DECLARE_CLASS(UIMessageProbe)

class TouchUITest : public SpriteSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An orthographic camera at the origin looking along +z over the 1024 x 768 window: screen (x, y) is world
    // (x - 512, y - 384); near 0.3, far 1000.
    TavixEngine::Camera* NewPickCamera();
    // A manager with the camera (none: no camera), woken.
    game::sp2dUIManager* NewManager(TavixEngine::Camera* camera);
    // An object at `centre` with a box collider of `size` and (named) an item whose events all log and whose
    // messages "<name>Down", "<name>Up", "<name>Click" and "<name>Release" go to the probe.
    ::GameObject* NewBox(const char* name, TavixEngine::Vector3 centre, TavixEngine::Vector3 size,
                         ::GameObject* parent = nullptr);
    game::sp2dUIItem* NewItem(const char* name, TavixEngine::Vector3 centre, TavixEngine::Vector3 size,
                              game::sp2dUIItem* parent = nullptr);
    game::sp2dUIItem* ItemOf(::GameObject* object);
    // A manager with a pick camera, A on screen (300, 500) and B on screen (700, 300); (900, 100) hits nothing.
    void AddManagerWithTwoItems();
    // Subscribes logging handlers to every event of the item.
    void LogEvents(game::sp2dUIItem* item, const char* name);
    // One frame of the manager with this input; the input of the next frame starts empty.
    void Frame(const ui_test::FrameInput& input);
    void Frame(std::vector<TavixEngine::TouchPoint> touches);
    // The log since the last call, then cleared.
    std::vector<std::string> TakeLog();

    TavixEngine::GameObject* probeObject = nullptr;
    game::sp2dUIManager* uiManager = nullptr;
    game::sp2dUIItem* itemA = nullptr;
    game::sp2dUIItem* itemB = nullptr;
};
