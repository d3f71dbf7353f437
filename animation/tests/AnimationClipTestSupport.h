// AnimationClipTestSupport: an object system with the animation module's classes, and clips written and read as
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/ModuleRegistration.h"
#include "serialize/tests/StreamTestSupport.h"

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
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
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

    static std::vector<uint8_t> WriteClip(Object& clip)
    {
        BlockMemoryCacheWriter cacher(kMemDynamicArray);
        ByteStreamWriter writer(0, 0);
        writer.GetStream().Init(&cacher);
        clip.SerializeWrite(writer);
        writer.GetStream().Complete();
        return WrittenBytes(cacher);
    }

    // The bytes consumed.
    static size_t ReadClip(const std::vector<uint8_t>& bytes, Object& clip, size_t blockSize = 256)
    {
        BlockedBytes blocked(bytes, blockSize);
        ByteStreamReader reader(0);
        reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
        clip.SerializeRead(reader);
        return reader.GetStream().End();
    }
};

// Little-endian stored bytes, written field by field from the stored order.
class ClipBytes
{
public:
    ClipBytes& U32(uint32_t value) { return Raw(&value, 4); }
    ClipBytes& I32(int32_t value) { return Raw(&value, 4); }
    ClipBytes& U16(uint16_t value) { return Raw(&value, 2); }
    ClipBytes& U8(uint8_t value) { return Raw(&value, 1); }
    ClipBytes& F(float value) { return Raw(&value, 4); }
    ClipBytes& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            F(value);
        return *this;
    }
    // Length, characters, zero bytes up to a multiple of 4.
    ClipBytes& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        Raw(text.data(), text.size());
        return Align();
    }
    ClipBytes& Ref(int32_t fileID, int32_t pathID = 0) { return I32(fileID).I32(pathID); }
    ClipBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    ClipBytes& Append(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    ClipBytes& Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
};
