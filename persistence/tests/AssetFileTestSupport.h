// AssetFileTestSupport: hand-written asset-file bytes from the format tables, a small stored class, and sources.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "object/Object.h"
#include "object/PPtr.h"
#include "persistence/AssetFile.h"
#include "serialize/SerializeObject.h"

// Appends integers in either byte order and zero-terminated texts, as the format tables list them.
class FixtureBytes
{
public:
    FixtureBytes& Big32(uint32_t value);
    FixtureBytes& Little32(uint32_t value);
    FixtureBytes& Word32(uint32_t value, bool bigEndian) { return bigEndian ? Big32(value) : Little32(value); }
    FixtureBytes& Word16(uint16_t value, bool bigEndian);
    FixtureBytes& Byte(uint8_t value);
    FixtureBytes& Text(const std::string& text);
    FixtureBytes& Append(const std::vector<uint8_t>& bytes);
    FixtureBytes& PadTo(size_t size);
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

// A stored class: an int, a string and a reference. Its transfer records the reader's options and new's label.
class AssetTestObject : public Object
{
    using Super = Object;

public:
    static constexpr int32_t kClassID = ClassIDs::TextAsset;

    AssetTestObject(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return m_RegisteredClassID; }
    void OnAfterLoad(int32_t mode) override;
    // Runs the test's threaded hook, when one is set.
    void OnAfterLoadThreaded() override;

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    std::string m_Label;
    PPtr<Object> m_Other;
    uint32_t readOptions = 0;
    MemoryLabel readNewLabel = -1;  // the label plain new took while the object was read
    int32_t m_RegisteredClassID = kClassID;
};

// Registers AssetTestObject under the given class IDs (each with the name and base chain of the class table
// reduced to Object) around each test, and maps file references as fileID * 1000 + pathID.
class AssetFileTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Classes registered in SetUp: the stored class under these IDs.
    virtual std::vector<int32_t> StoredClassIDs() const;
    // Further classes a test registers, before the registry is initialised.
    virtual void RegisterExtraClasses() {}
};

// One object of AssetTestObject as its writer stores it: value, label, reference (file, path).
std::vector<uint8_t> AssetTestObjectBytes(int32_t value, const std::string& label, int32_t fileID, int32_t pathID);

// Bytes already in memory as the in-memory file blocks of 102400 bytes.
class MemoryAssetSource
{
public:
    explicit MemoryAssetSource(const std::vector<uint8_t>& bytes);
    bool Open(AssetFile& file, uint32_t options = 0);

private:
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
    std::vector<uint8_t*> m_Pointers;
    size_t m_Size = 0;
};

// The order in which AssetTestObjects received OnAfterLoad: (instance ID, mode).
std::vector<std::pair<InstanceID, int32_t>>& AfterLoadCalls();
// Called from every AssetTestObject's OnAfterLoadThreaded; null by default, reset by AssetFileTest.
using ThreadedAfterLoadHook = void (*)(AssetTestObject& object);
void SetThreadedAfterLoadHook(ThreadedAfterLoadHook hook);
// Called from every AssetTestObject's OnAfterLoad after the call is recorded, as script code runs there; the object
// may not outlive it. Null by default, reset by AssetFileTest.
using AfterLoadHook = void (*)(AssetTestObject& object);
void SetAfterLoadHook(AfterLoadHook hook);
