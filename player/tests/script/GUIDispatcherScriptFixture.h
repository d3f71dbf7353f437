// GUIDispatcherScriptFixture: a script scene whose OnGUI calls run through the real GUI dispatcher and native GUI
// state, on a screen of a size the test sets, with text measured on the fixed-metric test font; input events go in
// one at a time (each with its layout pass) and drawing passes on demand.
#pragma once

#include "player/tests/script/RenderComponentScriptFixture.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUISkin.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/gui/GUIEventDispatcher.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "text_gui/gui/InputEventQueue.h"
#include "text_gui/tests/TextTestFont.h"

#include "kits/ravlex/InternalCall.h"

#include <cstdint>
#include <vector>

// One pointer event of the first button through the dispatcher (its layout pass, then the event).
inline void SendGUIPointerEvent(int32_t type, float x, float y)
{
    GUIEventRecord event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.button = 0;
    GetInputEventQueue()->Add(event);
    GetGUIEventDispatcher()->ProcessInputEvents();
    ClearInputEventQueue();
}

namespace gui_dispatcher_test {
inline int32_t gScreenWidth = 1024;
inline int32_t gScreenHeight = 768;
inline int32_t ScreenWidth()
{
    return gScreenWidth;
}
inline int32_t ScreenHeight()
{
    return gScreenHeight;
}
} // namespace gui_dispatcher_test

class GUIDispatcherScriptTest : public RenderComponentScriptTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = RenderComponentScriptTest::HandOverExtraClasses();
        classes.push_back(ClassIDs::Font);
        return classes;
    }

    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        RegisterTextGUIScriptBindings();
        ravlex::ScriptRuntimeAddInternalCall("TavixEngine.Screen::get_width()",
                                             reinterpret_cast<const void*>(&gui_dispatcher_test::ScreenWidth),
                                             ravlex::InternalCallTypeTag<int32_t()>());
        ravlex::ScriptRuntimeAddInternalCall("TavixEngine.Screen::get_height()",
                                             reinterpret_cast<const void*>(&gui_dispatcher_test::ScreenHeight),
                                             ravlex::InternalCallTypeTag<int32_t()>());
        gui_dispatcher_test::gScreenWidth = 1024;
        gui_dispatcher_test::gScreenHeight = 768;
        font = static_cast<Font*>(Object::CreateFromClassID(ClassIDs::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        TextTestFont::Fill(*font);
        SetDefaultGUIFont(font);
        CreateInputEventQueue();
        CreateGUIEventDispatcher();
        GetGUISharedState().hotControl = 0;
    }

    void TearDown() override
    {
        // The master event lives for the process; each test starts without one, so none is left at exit.
        if (TavixEngine::Event* master = TavixEngine::Event::s_MasterEvent)
            master->Finalize();
        TavixEngine::Event::s_MasterEvent = nullptr;
        TavixEngine::Event::s_Current = nullptr;
        TavixEngine::GUISkin::s_ActiveSkin = nullptr;
        TavixEngine::GUI::Get().currentSkin = nullptr;
        GetGUISharedState().hotControl = 0;
        SetDefaultGUIFont(nullptr);
        DestroyGUIEventDispatcher();
        ClearInputEventQueue();
        RenderComponentScriptTest::TearDown();
    }

    static void Input(int32_t type, float x, float y) { SendGUIPointerEvent(type, x, y); }
    static void Repaint() { GetGUIEventDispatcher()->Repaint(); }
    static int32_t CurrentType() { return TavixEngine::Event::get_current()->get_type(); }

    Font* font = nullptr;
};
