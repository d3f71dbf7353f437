// The GUI event dispatcher over real script components: OnGUI sees the master event, an OnGUI that throws is
// logged and leaves the clip stack and GUI depth as they were, one that destroys its own game object or pops the
// queue does not stop the walk, and a thousand frames of throwing calls leave nothing behind.
#include "player/tests/script/RenderComponentScriptFixture.h"

#include "object/DestroyObject.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUIStateBindings.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "tests/support/LogCapture.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/gui/GUIEventDispatcher.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_dispatch_test {

RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CLIP_CALLS)

inline std::vector<std::string> gLog;  // "name type" of every OnGUI call, the type as Event.current reads it
inline ::GameObject* gToDestroy = nullptr;

struct Logger : TavixEngine::MonoBehaviour {
    void OnGUI()
    {
        TavixEngine::Event* current = TavixEngine::Event::get_current();
        gLog.push_back(ravlex::StringToUtf8(get_name()) + " " +
                       (current != nullptr ? std::to_string(current->get_rawType()) : std::string("no event")));
    }
};

// Pushes a clip it never pops, then throws.
struct Thrower : TavixEngine::MonoBehaviour {
    void OnGUI()
    {
        TavixEngine::Rect rect{1, 2, 30, 40};
        TavixEngine::Vector2 zero{0, 0};
        GUIClip_INTERNAL_CALL_Push(&rect, &zero, &zero, false);
        gLog.push_back("Thrower throws");
        ravlex::Raise<ravlex::InvalidOperationException>("OnGUI failed");
    }
};

struct SelfDestroyer : TavixEngine::MonoBehaviour {
    void OnGUI()
    {
        gLog.push_back("SelfDestroyer");
        if (::GameObject* gameObject = gToDestroy)
        {
            gToDestroy = nullptr;
            DestroyObjectWithChecks(gameObject, false);
        }
    }
};

struct Popper : TavixEngine::MonoBehaviour {
    void OnGUI()
    {
        TavixEngine::Event* popped = ravlex::New<TavixEngine::Event>();
        while (TavixEngine::Event::PopEvent(popped))
            gLog.push_back("Popper popped " + std::to_string(popped->get_rawType()));
        // Its record goes now rather than whenever the collector finalizes the event.
        popped->Finalize();
    }
};

} // namespace gui_dispatch_test

RAVLEX_DECLARE_CLASS(gui_dispatch_test::Logger)
RAVLEX_DEFINE_CLASS(gui_dispatch_test::Logger, "Assembly-CSharp.dll", "Game", "GUIDispatchLogger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
RAVLEX_DECLARE_CLASS(gui_dispatch_test::Thrower)
RAVLEX_DEFINE_CLASS(gui_dispatch_test::Thrower, "Assembly-CSharp.dll", "Game", "GUIDispatchThrower")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
RAVLEX_DECLARE_CLASS(gui_dispatch_test::SelfDestroyer)
RAVLEX_DEFINE_CLASS(gui_dispatch_test::SelfDestroyer, "Assembly-CSharp.dll", "Game", "GUIDispatchSelfDestroyer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
RAVLEX_DECLARE_CLASS(gui_dispatch_test::Popper)
RAVLEX_DEFINE_CLASS(gui_dispatch_test::Popper, "Assembly-CSharp.dll", "Game", "GUIDispatchPopper")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

namespace {
using gui_dispatch_test::gLog;
using Lines = std::vector<std::string>;

class GUIDispatchScriptTest : public RenderComponentScriptTest
{
protected:
    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        RegisterTextGUIScriptBindings();
        CreateInputEventQueue();
        CreateGUIEventDispatcher();
        gLog.clear();
    }

    void TearDown() override
    {
        // The master event lives for the process; each test starts without one, so none is left at exit.
        if (TavixEngine::Event* master = TavixEngine::Event::s_MasterEvent)
            master->Finalize();
        TavixEngine::Event::s_MasterEvent = nullptr;
        TavixEngine::Event::s_Current = nullptr;
        DestroyGUIEventDispatcher();
        ClearInputEventQueue();
        RenderComponentScriptTest::TearDown();
    }

    template <class T>
    MonoBehaviour* AddOnGUI(const char* name)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        return AddScript(gameObject, ravlex::ClassOf<T>());
    }

    static void Queue(int32_t type)
    {
        GUIEventRecord event;
        event.type = type;
        event.mousePosition = Vector2f(10, 20);
        GetInputEventQueue()->Add(event);
    }
};

TEST_F(GUIDispatchScriptTest, OnGUISeesALayoutPassThenTheEventThroughTheMasterEvent)
{
    MonoBehaviour* logger = AddOnGUI<gui_dispatch_test::Logger>("Logger");
    ASSERT_TRUE(logger->GetGUINode().IsInList());
    Queue(kGUIEventPointerDown);
    Queue(kGUIEventPointerMove);
    GetGUIEventDispatcher()->ProcessInputEvents();
    GetGUIEventDispatcher()->Repaint();
    EXPECT_EQ(gLog, (Lines{"Logger 8", "Logger 0", "Logger 8", "Logger 7"}));
    EXPECT_EQ(GetGUIFrameState()->m_GUIDepth, 0);
    EXPECT_EQ(GetGUIFrameState()->GetClipState().GetDepth(), 0);
}

TEST_F(GUIDispatchScriptTest, AThrowingOnGUIIsLoggedCountsAsUnusedAndTheNextObjectRuns)
{
    LogCapture log;
    AddOnGUI<gui_dispatch_test::Thrower>("Thrower");
    AddOnGUI<gui_dispatch_test::Logger>("Logger");
    Queue(kGUIEventPointerDown);
    GetGUIEventDispatcher()->ProcessInputEvents();
    EXPECT_EQ(gLog, (Lines{"Thrower throws", "Logger 8", "Thrower throws", "Logger 0"}));
    EXPECT_EQ(log.Count("OnGUI failed"), 2);
    EXPECT_FALSE(GetGUIEventDispatcher()->GetMouseUsedByGUI());
    EXPECT_EQ(GetInputEventQueue()->Count(), 1);
    EXPECT_EQ(GetGUIFrameState()->m_GUIDepth, 0);
    EXPECT_EQ(GetGUIFrameState()->GetClipState().GetDepth(), 0);
}

TEST_F(GUIDispatchScriptTest, AThousandFramesOfThrowingCallsLeaveTheDepthAndClipStackAlone)
{
    LogCapture log;
    AddOnGUI<gui_dispatch_test::Thrower>("Thrower");
    for (int32_t frame = 0; frame < 1000; ++frame)
    {
        Queue(kGUIEventPointerDown);
        Queue(kGUIEventPointerUp);
        GetGUIEventDispatcher()->ProcessInputEvents();
        GetGUIEventDispatcher()->Repaint();
        ClearInputEventQueue();
        ASSERT_EQ(GetGUIFrameState()->m_GUIDepth, 0) << frame;
        ASSERT_EQ(GetGUIFrameState()->GetClipState().GetDepth(), 0) << frame;
    }
    // Per frame: layout and input for each of the two events, layout and drawing for the view.
    EXPECT_EQ(log.Count("OnGUI failed"), 6000);
}

TEST_F(GUIDispatchScriptTest, AnOnGUIThatDestroysItsGameObjectOrPopsTheQueueDoesNotStopTheWalk)
{
    MonoBehaviour* destroyer = AddOnGUI<gui_dispatch_test::SelfDestroyer>("SelfDestroyer");
    gui_dispatch_test::gToDestroy = destroyer->GetGameObjectPtr();
    AddOnGUI<gui_dispatch_test::Popper>("Popper");
    AddOnGUI<gui_dispatch_test::Logger>("Logger");
    Queue(kGUIEventPointerDown);
    Queue(kGUIEventPointerDrag);
    Queue(kGUIEventPointerUp);
    GetGUIEventDispatcher()->ProcessInputEvents();
    // The destroyer runs its layout call once and is gone; the popper empties the queue in its layout call, so
    // the walk ends after the first event.
    EXPECT_EQ(gLog, (Lines{"SelfDestroyer", "Popper popped 0", "Popper popped 3", "Popper popped 1", "Logger 8",
                           "Logger 0"}));
    EXPECT_EQ(GetInputEventQueue()->Count(), 0);
    gLog.clear();
    GetGUIEventDispatcher()->Repaint();
    EXPECT_EQ(gLog, (Lines{"Logger 8", "Logger 7"}));
}
} // namespace
