// ShellFixture: a fresh stand-in device per shell test and a recorder of the engine calls the shell makes.
#include "shell/tests/ShellFixture.h"

EngineCallRecord& RecordedEngineCalls()
{
    static EngineCallRecord record;
    return record;
}

void InstallRecordingEngineCalls()
{
    EngineCalls calls;
    calls.getTargetResolutionSetting = [] { return RecordedEngineCalls().targetResolution; };
    calls.setViewTouchProcessing = [](ioskit::View* view, int32_t mode) {
        RecordedEngineCalls().touchModes.emplace_back(view, mode);
    };
    SetEngineCalls(calls);

    AppControllerFacts facts;
    facts.rootView = [] { return RecordedEngineCalls().rootView; };
    facts.contentOrientation = [] { return RecordedEngineCalls().contentOrientation; };
    SetAppControllerFacts(facts);
}
