// ScriptManagerFixture: a started runtime, the object system with every table class, a delayed-call
// manager on a fake clock and a script manager loaded with the engine's and the game's assemblies.
#pragma once

#include "scripting/MonoManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

#include "core/ThreadID.h"
#include "object/DelayedCallManager.h"
#include "object/ManagerContext.h"
#include "object/tests/ClassTableFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline double gScriptTestTime = 0.0;

class ScriptManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        const char* const arguments[] = {""};
        ASSERT_TRUE(InitializeScriptRuntime("Data/Managed", "Data/Managed", 1, arguments));
        InitializeObjectSystem();
        RegisterClassCallbacks();
        InitializeClasses();
        InstallScriptingObjectHooks();
        gScriptTestTime = 0.0;
        DelayedCallClock clock;
        clock.getActiveTime = [] { return gScriptTestTime; };
        SetDelayedCallClock(clock);
        delayedCalls = static_cast<DelayedCallManager*>(Make(ClassIDs::DelayedCallManager));
        GetManagerContext().SetManager(kDelayedCallManagerSlot, delayedCalls);
    }

    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        SetDelayedCallClock({});
        SetScriptingObjectHooks({});
        CleanupClasses();
        CleanupObjectSystem();
    }

    // Stand-in classes for the whole class table, with the real managers the script manager needs.
    virtual void RegisterClassCallbacks()
    {
        for (const ClassIDInfo& info : GetClassIDTable())
            if (info.classID != ClassIDs::Object)
                ClassRegistry::AddClassCallbacks(info.classID, RegisterCallbackFor(info.classID), nullptr, nullptr,
                                                 nullptr);
    }

    static ClassCallback RegisterCallbackFor(int32_t classID)
    {
        switch (classID)
        {
        case ClassIDs::GameManager:
            return &GameManager::RegisterClass;
        case ClassIDs::GlobalGameManager:
            return &GlobalGameManager::RegisterClass;
        case ClassIDs::DelayedCallManager:
            return &DelayedCallManager::RegisterClass;
        case ClassIDs::MonoManager:
            return &MonoManager::RegisterClass;
        default:
            return kTableTestRegisterCallbacks[classID];
        }
    }

    static Object* Make(int32_t classID)
    {
        return Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    }

    // A script manager with the assemblies, finished loading; its reports of missing classes are kept.
    MonoManager* LoadMonoManager(std::vector<std::string> assemblyNames = {"TavixEngine.dll", "Assembly-CSharp.dll"})
    {
        auto* manager = static_cast<MonoManager*>(Make(ClassIDs::MonoManager));
        manager->GetAssemblyNames() = std::move(assemblyNames);
        LogCapture capture;
        manager->FinishLoading();
        loadReports = capture.Texts();
        return manager;
    }

    // A native script component (class MonoBehaviour) whose script object is a new instance of the class.
    Object* MakeBehaviour(ScriptingClassPtr scriptClass, ScriptingObjectPtr* outInstance = nullptr)
    {
        Object* behaviour = Make(ClassIDs::MonoBehaviour);
        ScriptingObjectPtr instance = ScriptingObjectNew(scriptClass);
        ScriptingObjectSetInstanceID(instance, behaviour->GetInstanceID());
        ScriptingObjectSetCachedPointer(instance, behaviour);
        behaviour->SetScriptWrapper(instance);
        if (outInstance != nullptr)
            *outInstance = instance;
        return behaviour;
    }

    DelayedCallManager* delayedCalls = nullptr;
    std::vector<std::string> loadReports;
};
