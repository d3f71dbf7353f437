// The mouse-event sender's per-slot rules, frame by frame over hand-made hit records and the button state of a
// fake input source: which object gets which message in which order, with the GUI taking the mouse, destroyed
// targets and throwing receivers.
#include "scripting/script/SendMouseEvents.h"

#include "scripting/InputBindings.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "object/DestroyObject.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "object/GameObject.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mouse_events_test {

inline std::vector<std::string> gReceived;  // "name message" in the order they arrived

struct PointerLog : TavixEngine::MonoBehaviour {
    void Note(const char* role) { gReceived.push_back(ravlex::StringToUtf8(get_name()) + " " + role); }
    void Press() { Note("press"); }
    void Drag() { Note("drag"); }
    void Click() { Note("click"); }
    void Release() { Note("release"); }
    void Over() { Note("over"); }
    void Enter() { Note("enter"); }
    void Exit() { Note("exit"); }
};

// Logs its enter, then throws from it.
struct ThrowingPointer : TavixEngine::MonoBehaviour {
    void Enter()
    {
        gReceived.push_back(ravlex::StringToUtf8(get_name()) + " enter");
        ravlex::Raise<ravlex::InvalidOperationException>("pointer failure");
    }
    void Over() { gReceived.push_back(ravlex::StringToUtf8(get_name()) + " over"); }
};

} // namespace mouse_events_test

RAVLEX_DECLARE_CLASS(mouse_events_test::PointerLog)
RAVLEX_DEFINE_CLASS(mouse_events_test::PointerLog, "Assembly-CSharp.dll", "Game", "PointerLog")
{
    using T = mouse_events_test::PointerLog;
    namespace Message = TavixEngine::MouseMessage;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method(Message::kPress, &T::Press);
    b.Method(Message::kDrag, &T::Drag);
    b.Method(Message::kClick, &T::Click);
    b.Method(Message::kRelease, &T::Release);
    b.Method(Message::kOver, &T::Over);
    b.Method(Message::kEnter, &T::Enter);
    b.Method(Message::kExit, &T::Exit);
}

RAVLEX_DECLARE_CLASS(mouse_events_test::ThrowingPointer)
RAVLEX_DEFINE_CLASS(mouse_events_test::ThrowingPointer, "Assembly-CSharp.dll", "Game", "ThrowingPointer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method(TavixEngine::MouseMessage::kEnter, &mouse_events_test::ThrowingPointer::Enter);
    b.Method(TavixEngine::MouseMessage::kOver, &mouse_events_test::ThrowingPointer::Over);
}

namespace {

using mouse_events_test::gReceived;
using TavixEngine::MouseHitRecord;
using TavixEngine::SendMouseEvents;

// Button 0 of the frame: gone down this frame, held now.
bool gButtonDown = false;
bool gButtonHeld = false;

// The scene of these tests has no cameras: the sender hit-tests nothing and only the slot rules run.
int32_t NoCameraCount() { return 0; }
int32_t NoCameras(ravlex::Array*) { return 0; }

class SendMouseEventsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        ScriptInputSource source;
        source.isKeyDown = [](int32_t code) { return code == kScriptMouseButton0KeyCode && gButtonDown; };
        source.isKeyPressed = [](int32_t code) { return code == kScriptMouseButton0KeyCode && gButtonHeld; };
        source.getMousePosition = [](float& x, float& y) { x = y = 0.0f; };
        SetScriptInputSource(source);
        ScriptingRegisterInternalCall("TavixEngine.Camera::get_allCamerasCount",
                                      reinterpret_cast<const void*>(&NoCameraCount));
        ScriptingRegisterInternalCall("TavixEngine.Camera::GetAllCameras", reinterpret_cast<const void*>(&NoCameras));
        SendMouseEvents::InitializeStatics();
        for (auto* hits : {SendMouseEvents::s_PreviousHits, SendMouseEvents::s_PressedHits})
            for (MouseHitRecord& hit : *hits)
                hit = MouseHitRecord{};
        gReceived.clear();
        camera = Wrap(MakeGameObject("Camera"));
    }
    void TearDown() override
    {
        SetScriptInputSource({});
        ScriptSceneTest::TearDown();
    }

    static TavixEngine::GameObject* Wrap(::GameObject* gameObject)
    {
        return static_cast<TavixEngine::GameObject*>(GetOrCreateScriptingObject(gameObject));
    }
    TavixEngine::GameObject* Receiver(const char* name)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        AddScript(gameObject, ravlex::ClassOf<mouse_events_test::PointerLog>());
        return Wrap(gameObject);
    }
    MouseHitRecord Hit(TavixEngine::GameObject* target) const { return MouseHitRecord{target, camera}; }

    // One frame of slot 1 with the button state of that frame; answers what was received.
    std::vector<std::string> Frame(MouseHitRecord hit, bool down, bool held)
    {
        gButtonDown = down;
        gButtonHeld = held;
        gReceived.clear();
        SendMouseEvents::SendEventsForSlot(1, hit);
        return gReceived;
    }

    TavixEngine::GameObject* camera = nullptr;
};

using Messages = std::vector<std::string>;

TEST_F(SendMouseEventsTest, PressOnOneObjectAndReleaseOnAnotherIsNoClick)
{
    TavixEngine::GameObject* a = Receiver("A");
    TavixEngine::GameObject* b = Receiver("B");
    EXPECT_EQ(Frame(Hit(a), true, true), (Messages{"A press", "A enter", "A over"}));
    EXPECT_EQ(Frame(Hit(b), false, true), (Messages{"A drag", "A exit", "B enter", "B over"}));
    EXPECT_EQ(Frame(Hit(b), false, true), (Messages{"A drag", "B over"}));
    EXPECT_EQ(Frame(Hit(b), false, false), (Messages{"A release", "B over"}));
    EXPECT_EQ(Frame(MouseHitRecord{}, false, false), (Messages{"B exit"}));
}

TEST_F(SendMouseEventsTest, PressAndReleaseOnOneObjectClicksBeforeTheRelease)
{
    TavixEngine::GameObject* a = Receiver("A");
    EXPECT_EQ(Frame(Hit(a), true, true), (Messages{"A press", "A enter", "A over"}));
    EXPECT_EQ(Frame(Hit(a), false, false), (Messages{"A click", "A release", "A over"}));
    // Nothing pressed any more: no second release.
    EXPECT_EQ(Frame(Hit(a), false, false), (Messages{"A over"}));
    // Gone down and up within one frame reads as down: press, and the release comes the frame after.
    EXPECT_EQ(Frame(Hit(a), true, true), (Messages{"A press", "A over"}));
    EXPECT_EQ(Frame(Hit(a), false, false), (Messages{"A click", "A release", "A over"}));
}

TEST_F(SendMouseEventsTest, MovingFromOneObjectToAnotherLeavesTheFirstBeforeEnteringTheSecond)
{
    TavixEngine::GameObject* a = Receiver("A");
    TavixEngine::GameObject* b = Receiver("B");
    EXPECT_EQ(Frame(Hit(a), false, false), (Messages{"A enter", "A over"}));
    EXPECT_EQ(Frame(Hit(b), false, false), (Messages{"A exit", "B enter", "B over"}));
    // The same target through another camera is another hit.
    TavixEngine::GameObject* otherCamera = Wrap(MakeGameObject("Camera 2"));
    EXPECT_EQ(Frame(MouseHitRecord{b, otherCamera}, false, false), (Messages{"B exit", "B enter", "B over"}));
}

TEST_F(SendMouseEventsTest, WhenTheGuiTookTheMouseObjectsAreLeftAndAPressIsReleasedWithoutClick)
{
    TavixEngine::GameObject* a = Receiver("A");
    EXPECT_EQ(Frame(Hit(a), true, true), (Messages{"A press", "A enter", "A over"}));
    // The GUI used the mouse: every slot's hit is empty.
    gButtonDown = false;
    gButtonHeld = true;
    gReceived.clear();
    SendMouseEvents::DoSendMouseEvents(1, 1);
    EXPECT_EQ(gReceived, (Messages{"A drag", "A exit"}));
    gButtonHeld = false;
    gReceived.clear();
    SendMouseEvents::DoSendMouseEvents(1, 1);
    EXPECT_EQ(gReceived, (Messages{"A release"}));
}

TEST_F(SendMouseEventsTest, ADestroyedTargetOrCameraGetsNothing)
{
    TavixEngine::GameObject* a = Receiver("A");
    TavixEngine::GameObject* b = Receiver("B");
    EXPECT_EQ(Frame(Hit(a), true, true), (Messages{"A press", "A enter", "A over"}));
    const MouseHitRecord hitOnA = Hit(a);
    DestroyObjectWithChecks(ScriptingObjectToObject(a), false);
    // Neither drag nor exit to the destroyed object; its stored press is never released.
    EXPECT_EQ(Frame(hitOnA, false, true), (Messages{}));
    EXPECT_EQ(Frame(Hit(b), false, false), (Messages{"B enter", "B over"}));
    // A hit through a destroyed camera is no hit.
    DestroyObjectWithChecks(ScriptingObjectToObject(camera), false);
    EXPECT_EQ(Frame(Hit(b), false, false), (Messages{}));
    camera = Wrap(MakeGameObject("Camera 2"));
    EXPECT_EQ(Frame(Hit(b), false, false), (Messages{"B enter", "B over"}));
}

TEST_F(SendMouseEventsTest, AThrowingReceiverIsLoggedAndTheFrameGoesOn)
{
    ::GameObject* thrower = MakeGameObject("T");
    AddScript(thrower, ravlex::ClassOf<mouse_events_test::ThrowingPointer>());
    LogCapture log;
    EXPECT_EQ(Frame(Hit(Wrap(thrower)), false, false), (Messages{"T enter", "T over"}));
    EXPECT_EQ(log.Count("pointer failure"), 1);
}

} // namespace
