// ShaderAssetFixture: the object system with the shader asset classes registered as the player hands them over,
// and a recording device as the main device.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "scripting/TextAsset.h"
#include "shaders/CGProgram.h"
#include "shaders/ComputeShader.h"

class ShaderAssetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        // The callbacks must be in place before RegisterAllClassCallbacks and InitializeClasses
        // run, so that the three classes take part in both steps.
        SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::CGProgram, {&CGProgram::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::ComputeShader, {&ComputeShader::RegisterClass, nullptr, nullptr, nullptr});
        RegisterAllClassCallbacks();
        InitializeClasses();
        SetMainGfxDevice(&device);
    }
    void TearDown() override
    {
        // The live objects are gathered first, so deletion does not disturb the search. They go
        // while their classes and the main device are still in place.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        SetMainGfxDevice(nullptr);
        CleanupClasses();
        CleanupObjectSystem();
        // The callback table outlives the fixture, so the entries are emptied for the next test.
        for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::CGProgram, ClassIDs::ComputeShader})
            SetCoreClassCallbacks(classID, {});
    }

    template <class T>
    static T* Create()
    {
        // The cast is unchecked: T::kClassID must name T itself. Objects still alive at the end
        // are deleted by TearDown.
        return static_cast<T*>(Object::CreateFromClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // How many recorded device calls start with the operation's name.
    int CountCalls(const std::string& operation) const
    {
        // Matches the bare name or the name followed by a space, so counting "Draw" leaves out
        // "DrawMesh 3".
        return static_cast<int>(std::count_if(device.Calls().begin(), device.Calls().end(), [&](const std::string& call) {
            return call == operation || call.rfind(operation + " ", 0) == 0;
        }));
    }

    // TearDown detaches it before the member is destroyed.
    RecordingGfxDevice device;
};
