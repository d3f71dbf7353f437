// ScriptFieldValueFixture: the script manager with the engine's wrapper classes of wrapped engine values, and
// helpers that run the write, read and remap passes over an instance and spell out expected bytes.
#pragma once

#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptFieldSerialization.h"
#include "scripting/ScriptFieldWrappedValues.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/WrappedValues.h"

#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/GenerateIDFunctor.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/ReferenceRemapVisitor.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scriptvalue_test {

// The engine API's wrappers, each owning its native value from constructor to finalizer.
using RectOffsetWrapper = TavixEngine::RectOffset;
using GradientWrapper = TavixEngine::Gradient;
using AnimationCurveWrapper = TavixEngine::AnimationCurve;
using GUIStyleWrapper = TavixEngine::GUIStyle;

// The native value behind a wrapper.
inline RectOffset* NativeOf(RectOffsetWrapper* wrapper)
{
    return static_cast<RectOffset*>(wrapper->m_Ptr);
}
inline Gradient* NativeOf(GradientWrapper* wrapper)
{
    return static_cast<Gradient*>(wrapper->m_Ptr);
}
inline AnimationCurve* NativeOf(AnimationCurveWrapper* wrapper)
{
    return static_cast<AnimationCurve*>(wrapper->m_Ptr);
}
inline GUIStyle* NativeOf(GUIStyleWrapper* wrapper)
{
    return static_cast<GUIStyle*>(wrapper->m_Ptr);
}

// The library's GUIStyle has no "InternalOnAfterDeserialize" yet; the tests give its class one that counts the
// calls per wrapper, so they see the engine call it.
inline std::map<const void*, int32_t>& AfterDeserializeCallCounts()
{
    static std::map<const void*, int32_t> counts;
    return counts;
}
inline void AddCountingAfterDeserialize()
{
    ravlex::Class* klass = ravlex::ClassOf<TavixEngine::GUIStyle>();
    if (ravlex::ClassFindMethod(klass, "InternalOnAfterDeserialize", 0, ravlex::MethodFilter::DeclaredOnly) != nullptr)
        return;
    ravlex::AddMethod(klass, "InternalOnAfterDeserialize",
                      ravlex::MethodAttributes::Private | ravlex::MethodAttributes::HideBySig,
                      &ravlex::ClassOf<void>()->byval, {},
                      [](const ravlex::Method&, void* target, void**) -> ravlex::Object* {
                          ++AfterDeserializeCallCounts()[target];
                          return nullptr;
                      },
                      nullptr, 0);
}
inline int32_t AfterDeserializeCalls(GUIStyleWrapper* wrapper)
{
    auto found = AfterDeserializeCallCounts().find(wrapper);
    return found != AfterDeserializeCallCounts().end() ? found->second : 0;
}

} // namespace scriptvalue_test


namespace scriptvalue_test {

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The reader's range error, and nothing else, was logged.
inline void ExpectOnlyOutOfBounds(const LogCapture& capture, const char* comparison)
{
    const std::string expected = std::string("The file 'none' is corrupted! Remove it and launch tavix again!\n"
                                             "[Position out of bounds! ") + comparison + "]";
    ASSERT_FALSE(capture.Texts().empty());
    for (const std::string& line : capture.Texts())
        EXPECT_EQ(line.substr(0, expected.size()), expected);
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Records every ID it is given, with the meta flags; maps IDs through the table when it has an entry.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t metaFlags) override
    {
        seen.emplace_back(instanceID, metaFlags);
        for (const auto& [from, to] : table)
            if (from == instanceID)
                return to;
        return instanceID;
    }
    std::vector<std::pair<InstanceID, uint32_t>> seen;
    std::vector<std::pair<InstanceID, InstanceID>> table;
};

class ScriptFieldValueTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        LoadMonoManager();
        AddCountingAfterDeserialize();
        AfterDeserializeCallCounts().clear();
    }

    void TearDown() override
    {
        ScriptManagerTest::TearDown();
        AfterDeserializeCallCounts().clear();
    }

    template <class T>
    static T* New()
    {
        auto* object = static_cast<T*>(ScriptingObjectNew(ravlex::ClassOf<T>()));
        ScriptingObjectRunDefaultConstructor(object);
        return object;
    }

    // The script fields of the instance as the write pass stores them, in blocks of the given size.
    static std::vector<uint8_t> WriteFields(ScriptingObjectPtr instance, uint32_t options = 0)
    {
        BlockMemoryCacheWriter cacher(kMemDynamicArray);
        ByteStreamWriter writer(options, 0);
        writer.GetStream().Init(&cacher);
        ScriptFieldsSerializeWrite(writer, instance, ScriptingObjectGetClass(instance), nullptr);
        writer.GetStream().Complete();
        std::vector<uint8_t> bytes(cacher.GetFileLength());
        MemoryCacherReadBlocks blocks(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
        blocks.DirectRead(bytes.data(), 0, bytes.size());
        return bytes;
    }

    // Reads the bytes into the instance; the bytes consumed.
    static size_t ReadFields(const std::vector<uint8_t>& bytes, ScriptingObjectPtr instance, uint32_t options = 0)
    {
        std::vector<uint8_t> block(bytes.size() + 16, 0xEE);
        std::copy(bytes.begin(), bytes.end(), block.begin());
        uint8_t* blocks[] = {block.data()};
        MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
        ByteStreamReader reader(options);
        reader.GetStream().Init(&cacher, 0, bytes.size());
        ScriptFieldsSerializeRead(reader, instance, ScriptingObjectGetClass(instance), nullptr);
        return reader.GetStream().End();
    }

    static void RemapFields(ScriptingObjectPtr instance, RecordingFunctor& functor, bool writeBack,
                            uint32_t outerMetaFlags = 0)
    {
        ReferenceRemapVisitor visitor(0, writeBack);
        visitor.SetGenerateIDFunctor(&functor);
        if (outerMetaFlags != 0)
            visitor.PushMetaFlags(outerMetaFlags);
        ScriptFieldsSerializeRemap(visitor, instance, ScriptingObjectGetClass(instance), nullptr);
    }
};

} // namespace scriptvalue_test
