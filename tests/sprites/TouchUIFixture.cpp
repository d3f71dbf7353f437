// TouchUIFixture: the touch UI tests' scene, input and logs.
#include "tests/sprites/TouchUIFixture.h"

#include "game/sprites/PressNotice.h"
#include "game/sprites/UIClock.h"
#include "game/sprites/sp2dUIAudioManager.h"

#include "scripting/InputBindings.h"
#include "scripting/TimeBindings.h"
#include "scripting/script/GameObject.h"

#include "physics/BoxCollider.h"
#include "render/Camera.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/String.h"

namespace ui_test {

// A function-local static, created on first use and shared by all tests in the process, which is
// why SetUp clears it.
std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

// The fake sources read this object at the moment of each call, so assigning to it changes what
// the engine sees without installing the sources again.
FrameInput& Input()
{
    static FrameInput input;
    return input;
}

TavixEngine::TouchPoint Touch(int32_t finger, int32_t phase, float x, float y)
{
    TavixEngine::TouchPoint touch;
    touch.m_FingerId = finger;
    touch.m_Phase = phase;
    touch.m_Position = {x, y};
    return touch;
}

// The order is part of the expectation: plain callback, item callback, press notice, then message.
// For "A": "A down", "A down item", "hint A", "msg ADown".
Log Down(const std::string& n)
{
    return {n + " down", n + " down item", "hint " + n, "msg " + n + "Down"};
}

// An up without a click gives no press notice, so there is no "hint" line here, unlike in the
// other sequences.
Log Cancel(const std::string& n)
{
    return {n + " up", n + " up item", "msg " + n + "Up"};
}

// The whole up sequence comes before the click sequence, each with its own hint, which makes eight
// lines.
Log Click(const std::string& n)
{
    return {n + " up",    n + " up item",    "hint " + n, "msg " + n + "Up",
            n + " click", n + " click item", "hint " + n, "msg " + n + "Click"};
}

Log Released(const std::string& n)
{
    return {n + " release", n + " release item", "hint " + n, "msg " + n + "Release"};
}

// Keeps the order of the parts: Join({Down("A"), Click("A")}) gives A's four press lines followed
// by its eight click lines.
Log Join(std::initializer_list<Log> parts)
{
    Log joined;
    for (const Log& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

namespace {

constexpr int32_t kMouse0 = kScriptMouseButton0KeyCode;

float GetAxis(std::string_view name)
{
    return name == "Mouse ScrollWheel" ? Input().wheel : 0.0f;
}

ScriptInputSource FakeInput()
{
    ScriptInputSource source;
    source.getAxis = &GetAxis;
    // Only the first mouse button can be pressed; any other key code reads as up.
    source.isKeyPressed = [](int32_t code) { return code == kMouse0 && Input().mouseHeld; };
    source.isKeyDown = [](int32_t code) { return code == kMouse0 && Input().mouseDown; };
    source.isKeyUp = [](int32_t code) { return code == kMouse0 && Input().mouseUp; };
    source.getMousePosition = [](float& x, float& y) {
        x = Input().mouseX;
        y = Input().mouseY;
    };
    // Returns a reference into the static input, so the string has to live there and not in a
    // local copy.
    source.getInputString = []() -> const std::string& { return Input().inputString; };
    source.getFrameTouchCount = [] { return static_cast<uint32_t>(Input().touches.size()); };
    source.getFrameTouch = [](uint32_t index, TavixEngine::TouchPoint& out) {
        // An index past the end reports failure and leaves out untouched.
        if (index >= Input().touches.size())
            return false;
        out = Input().touches[index];
        return true;
    };
    return source;
}

ScriptTimeSource FakeTime()
{
    ScriptTimeSource source;
    source.getDeltaTime = [] { return Input().deltaTime; };
    source.getTimeScale = [] { return Input().timeScale; };
    source.getMaximumDeltaTime = [] { return Input().maximumDeltaTime; };
    source.getRealtimeSinceStartup = [] { return Input().realTime; };
    return source;
}

void HearPress(TavixEngine::GameObject* pressed)
{
    EventLog().push_back("hint " + ravlex::StringToUtf8(pressed->get_name()));
}

// The suffix tells the two kinds of callback apart: empty for the plain one, " item" for the one
// that receives the item.
void LogEntry(const char* name, const char* event, const char* suffix)
{
    EventLog().push_back(std::string(name) + " " + event + suffix);
}

} // namespace

} // namespace ui_test

// Pastes item and event into a method name and stringizes both, so (A, Down) defines
// UIMessageProbe::ADown, which logs "msg ADown".
#define UI_PROBE_METHOD(item, event) \
    void UIMessageProbe::item##event() { ui_test::EventLog().push_back("msg " #item #event); }
#define UI_PROBE_METHODS(item) \
    UI_PROBE_METHOD(item, Down) UI_PROBE_METHOD(item, Up) UI_PROBE_METHOD(item, Click) UI_PROBE_METHOD(item, Release)
UI_PROBE_METHODS(A)
UI_PROBE_METHODS(B)
UI_PROBE_METHODS(C)
UI_PROBE_METHODS(P)
#undef UI_PROBE_METHODS
#undef UI_PROBE_METHOD

RAVLEX_DEFINE_CLASS(UIMessageProbe, "Assembly-CSharp.dll", "Tests", "UIMessageProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Lists the methods by name for the script class. Another probe letter has to be added here as
    // well as in the header's declarations and the definitions above.
    RAVLEX_METHODS(ADown, AUp, AClick, ARelease, BDown, BUp, BClick, BRelease, CDown, CUp, CClick, CRelease, PDown,
                   PUp, PClick, PRelease);
}

void TouchUITest::SetUp()
{
    SpriteSceneTest::SetUp();
    // Input and log outlive a test, so both are emptied before anything in the new scene can read
    // or write them.
    ui_test::Input() = {};
    ui_test::EventLog().clear();
    SetScriptInputSource(ui_test::FakeInput());
    SetScriptTimeSource(ui_test::FakeTime());
    game::SetPressNoticeReceiver(&ui_test::HearPress);
    // The current managers are statics as well; a pointer left from an earlier test would refer to
    // an object of a scene that is gone.
    game::sp2dUIManager::s_current = nullptr;
    game::sp2dUIAudioManager::s_current = nullptr;
    game::UIClock::lastRealTime = 0;
    // Gives the clock a fixed starting step of 1/60 s, so results don't depend on which test ran
    // before.
    game::UIClock::deltaTime = 1.0f / 60.0f;
    ::GameObject* probe = MakeGameObject("probe");
    AddScript(probe, ravlex::ClassOf<UIMessageProbe>());
    // NewItem gives this object to its items as message target, so it has to exist before the
    // first item is made.
    probeObject = Wrap<TavixEngine::GameObject>(probe);
}

void TouchUITest::TearDown()
{
    // The hooks and static pointers are dropped before the base class takes the scene down, so
    // none of them outlives the objects it refers to.
    game::SetPressNoticeReceiver(nullptr);
    game::sp2dUIManager::s_current = nullptr;
    game::sp2dUIAudioManager::s_current = nullptr;
    SetScriptInputSource({});
    SetScriptTimeSource({});
    SpriteSceneTest::TearDown();
}

TavixEngine::Camera* TouchUITest::NewPickCamera()
{
    ::GameObject* object = MakeGameObject("pick camera");
    auto* camera = static_cast<::Camera*>(AddComponent(object, ClassIDs::Camera));
    camera->Reset();
    camera->SetOrthographic(true);
    // The orthographic size is half the view's height: 2 * 384 = 768 units over 768 pixels, one
    // unit per pixel. Screen coordinates in the tests rest on this.
    camera->SetOrthographicSize(384);
    camera->ResetAspect();
    camera->SetNear(0.3f);
    camera->SetFar(1000);
    camera->SetEnabled(true);
    return Wrap<TavixEngine::Camera>(camera);
}

game::sp2dUIManager* TouchUITest::NewManager(TavixEngine::Camera* camera)
{
    // Asleep while the camera is set, as a scene loads it; then woken as the engine wakes it.
    ::GameObject* object = MakeGameObject("ui manager", nullptr, false);
    auto* added = static_cast<game::sp2dUIManager*>(
        AddScript(object, ravlex::ClassOf<game::sp2dUIManager>())->GetInstance());
    // Assigned before Awake, so the manager already has its camera when it wakes. Its frames are
    // then driven by Frame, not by an engine loop.
    added->pickCamera = camera;
    added->Awake();
    return added;
}

::GameObject* TouchUITest::NewBox(const char* name, TavixEngine::Vector3 centre, TavixEngine::Vector3 size,
                                  ::GameObject* parent)
{
    Transform* parentTransform =
        parent != nullptr ? static_cast<Transform*>(parent->FindComponentDerivedFrom(ClassIDs::Transform)) : nullptr;
    ::GameObject* object = MakeGameObject(name, parentTransform);
    // Set as a world position after parenting, so centre means the same place with or without a
    // parent.
    static_cast<Transform*>(object->FindComponentDerivedFrom(ClassIDs::Transform))
        ->SetWorldPosition(Vector3f(centre.x, centre.y, centre.z));
    auto* box = Create<BoxCollider>(ClassIDs::BoxCollider);
    box->Reset();
    object->AddComponentInternal(box);
    box->SetSize(Vector3f(size.x, size.y, size.z));
    return object;
}

void TouchUITest::AddManagerWithTwoItems()
{
    uiManager = NewManager(NewPickCamera());
    // World (-212, 116) is screen (300, 500), and the 100-unit box covers x 250 to 350. B covers
    // 650 to 750, so no point hits both.
    itemA = NewItem("A", {-212, 116, 10}, {100, 100, 0});
    itemB = NewItem("B", {188, -84, 12}, {100, 100, 0});
}

game::sp2dUIItem* TouchUITest::ItemOf(::GameObject* object)
{
    MonoBehaviour* behaviour = AddScript(object, ravlex::ClassOf<game::sp2dUIItem>());
    return static_cast<game::sp2dUIItem*>(behaviour->GetInstance());
}

game::sp2dUIItem* TouchUITest::NewItem(const char* name, TavixEngine::Vector3 centre, TavixEngine::Vector3 size,
                                       game::sp2dUIItem* parent)
{
    ::GameObject* parentObject = parent != nullptr ? NativeObjectOf(parent) : nullptr;
    game::sp2dUIItem* item = ItemOf(NewBox(name, centre, size, parentObject));
    item->messageTarget = probeObject;
    const std::string base(name);
    // The message must name a probe method, so an item's name has to be one of the probe's
    // letters: "A" gives "ADown".
    item->downMessage = Text((base + "Down").c_str());
    item->upMessage = Text((base + "Up").c_str());
    item->clickMessage = Text((base + "Click").c_str());
    item->releaseMessage = Text((base + "Release").c_str());
    if (parent != nullptr)
    {
        item->isChildItem = true;
        // Called after the item is marked as a child and already sits under its parent's object,
        // since both are set up by then.
        item->RefreshParentItem();
    }
    LogEvents(item, name);
    return item;
}

// The handlers keep the name pointer, not a copy, so it must outlive the item; the tests' string
// literals do.
void TouchUITest::LogEvents(game::sp2dUIItem* item, const char* name)
{
    using Plain = ravlex::Action;
    using ItemHandler = game::UIItemHandler;
#define UI_LOG_EVENT(event, text)                                                                                      \
    item->Add##event##Handlers(Plain::Bind([name] { ui_test::LogEntry(name, text, ""); }));                           \
    item->Add##event##ItemHandlers(                                                                                    \
        ItemHandler::Bind([name](game::sp2dUIItem*) { ui_test::LogEntry(name, text, " item"); }));
    UI_LOG_EVENT(Down, "down")
    UI_LOG_EVENT(Up, "up")
    UI_LOG_EVENT(Click, "click")
    UI_LOG_EVENT(Release, "release")
    UI_LOG_EVENT(HoverOver, "over")
    UI_LOG_EVENT(HoverOut, "out")
#undef UI_LOG_EVENT
}

void TouchUITest::Frame(const ui_test::FrameInput& input)
{
    ui_test::Input() = input;
    uiManager->FrameStep();
    // Clears the input after the step, so a press or wheel turn lasts one frame and can't leak
    // into the next.
    ui_test::Input() = {};
}

void TouchUITest::Frame(std::vector<TavixEngine::TouchPoint> touches)
{
    ui_test::FrameInput input;
    input.touches = std::move(touches);
    Frame(input);
}

std::vector<std::string> TouchUITest::TakeLog()
{
    std::vector<std::string> taken;
    // Swapping with an empty vector hands over the lines and empties the log in one step.
    taken.swap(ui_test::EventLog());
    return taken;
}
