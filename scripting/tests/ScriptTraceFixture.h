// ScriptTraceFixture: the script scene fixture with the tracer scripts' call trace, named by component, and the
// frame's behaviour steps in the player loop's order.
#pragma once

#include "scripting/tests/MonoBehaviourTestClasses.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "object/BehaviourManager.h"

#include <map>
#include <string>
#include <vector>

class ScriptTraceTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        mono_test::gTrace.clear();
        mono_test::Tracer::s_OnAwake = nullptr;
        mono_test::Tracer::s_OnEnable = nullptr;
        mono_test::Receiver::s_Last.clear();
    }

    // The trace since the last call, with instance IDs replaced by the labels given to them.
    std::vector<std::string> TakeTrace()
    {
        std::vector<std::string> named;
        for (const std::string& entry : mono_test::gTrace)
        {
            const size_t dot = entry.find('.');
            auto label = labels.find(entry.substr(0, dot));
            named.push_back((label != labels.end() ? label->second : entry.substr(0, dot)) + entry.substr(dot));
        }
        mono_test::gTrace.clear();
        return named;
    }

    void Label(const Object& component, const std::string& label)
    {
        labels[std::to_string(component.GetInstanceID())] = label;
    }

    void RunFrame()
    {
        delayedCalls->RunDueCalls(kRunStartupFrame);
        FixedBehaviourManager::Instance()->Update();
        delayedCalls->RunDueCalls(kRunFixedFrameRate);
        BehaviourManager::Instance()->Update();
        delayedCalls->RunDueCalls(kRunDynamicFrameRate);
        LateBehaviourManager::Instance()->Update();
        delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    }

    std::map<std::string, std::string> labels;
};
