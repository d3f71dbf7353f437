// GUIFrameScriptFixture: script API tests over the GUI bindings, an input-event queue and a GUI frame state, with
// the master event, the hot control and the clip stack back to empty after each test.
#pragma once

#include "player/tests/script/RenderComponentScriptFixture.h"

#include "scripting/script/EngineRecords.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"

class GUIFrameScriptTest : public RenderComponentScriptTest
{
protected:
    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        RegisterTextGUIScriptBindings();
        CreateInputEventQueue();
        CreateGUIFrameState();
    }

    void TearDown() override
    {
        // The master event lives for the process; each test starts without one, so none is left at exit.
        if (TavixEngine::Event* master = TavixEngine::Event::s_MasterEvent)
            master->Finalize();
        TavixEngine::Event::s_MasterEvent = nullptr;
        TavixEngine::Event::s_Current = nullptr;
        GetGUISharedState().hotControl = 0;
        GetGUIFrameState()->GetClipState().Clear();
        DestroyGUIFrameState();
        ClearInputEventQueue();
        RenderComponentScriptTest::TearDown();
    }
};
