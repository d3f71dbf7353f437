// AnimationClipTestSupport: an object system with the animation module's classes, and clips written and read as
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "animation/tests/ObjectBytes.h"
#include "animation/tests/StoredBytes.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/ModuleRegistration.h"
#include "serialize/tests/StreamTestSupport.h"

// Fixture that brings up the object system with the animation module's classes before a test and
// takes it down afterwards, so a test works on real registered objects. Clips come from NewClip,
// go to bytes through WriteClip and back through ReadClip. Objects a test leaves behind are
// deleted in TearDown while their classes are still registered.
class AnimationClipTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        CreateMessageHandlerTable();
        SetModuleRegistrar(kAnimationModule, &RegisterAnimationModule);
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        // Collects first and deletes afterwards, so no deletion happens during the search.
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        // Cleared after the deletions, so a hook set by a test still hears of them but does not
        // reach the next test.
        SetAnimationClipStateHook(nullptr);
        CleanupClasses();
        ResetModuleRegistration();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
    }

    static AnimationClip* NewClip(const char* name = "")
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::CreateFromClassID(ClassIDs::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(name);
        clip->OnAfterLoad(0);
        return clip;
    }

    static std::vector<uint8_t> WriteClip(Object& clip) { return WriteObjectBytes(clip); }

    // The bytes consumed.
    static size_t ReadClip(const std::vector<uint8_t>& bytes, Object& clip, size_t blockSize = 256)
    {
        return ReadObjectBytes(bytes, clip, blockSize);
    }
};
