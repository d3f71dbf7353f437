// AssetFileTestSupport: hand-written asset-file bytes from the format tables, a small stored class, and sources.
#include "persistence/tests/AssetFileTestSupport.h"

#include <atomic>
#include <cstring>

#include "core/ThreadID.h"
#include "core/ThreadNewLabel.h"
#include "object/ClassRegistry.h"
#include "object/PersistentObjectLoader.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

namespace
{
// Supplies what the asset-file tests share: a builder for hand-written bytes, a small stored class
// that records how it was read, and a fixture that registers that class under several class IDs.
// SetUp prepares the object system and installs the reference mapping; TearDown undoes both. A
// test typically builds bytes, wraps them in a memory source, opens a file from it and then
// inspects the objects or the log of after-load calls.
void AssetTestFromFileReference(const FileReference& reference, InstanceID& outInstanceID)
{
    // File 2, path 7 gives 2007. Path IDs must stay below 1000 to keep results distinct, as {1,
    // 1000} and {2, 0} both give 2000.
    outInstanceID = reference.fileID * 1000 + reference.pathID;
}

// A factory receives only a label and a mode, so the class ID is a template argument: each
// instantiation is a separate function that stamps its own ID on the shared C++ type.
template <int32_t ClassID>
Object* ProduceAssetTestObject(MemoryLabel label, ObjectCreationMode mode)
{
    Object* object = ProduceObject<AssetTestObject>(label, mode);
    if (object != nullptr)
        static_cast<AssetTestObject*>(object)->m_RegisteredClassID = ClassID;
    return object;
}

// A class ID returned by StoredClassIDs needs a case here as well as a row in SetUp's table;
// otherwise it gets no factory.
ClassFactory AssetTestFactory(int32_t classID)
{
    switch (classID)
    {
    case ClassIDs::TextAsset: return &ProduceAssetTestObject<ClassIDs::TextAsset>;
    case ClassIDs::MonoBehaviour: return &ProduceAssetTestObject<ClassIDs::MonoBehaviour>;
    case ClassIDs::TimeManager: return &ProduceAssetTestObject<ClassIDs::TimeManager>;
    case ClassIDs::Rigidbody: return &ProduceAssetTestObject<ClassIDs::Rigidbody>;
    case ClassIDs::GameObject: return &ProduceAssetTestObject<ClassIDs::GameObject>;
    default: return nullptr;
    }
}
} // namespace

// Highest byte first: 76 becomes 00 00 00 4C. Like the other builder methods, it returns the
// object itself so that calls can be chained.
FixtureBytes& FixtureBytes::Big32(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
}

// Lowest byte first: 0xABCD becomes CD AB 00 00.
FixtureBytes& FixtureBytes::Little32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
}

FixtureBytes& FixtureBytes::Word16(uint16_t value, bool bigEndian)
{
    const uint8_t low = static_cast<uint8_t>(value);
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    m_Bytes.push_back(bigEndian ? high : low);
    m_Bytes.push_back(bigEndian ? low : high);
    return *this;
}

FixtureBytes& FixtureBytes::Byte(uint8_t value)
{
    m_Bytes.push_back(value);
    return *this;
}

// The terminating zero is part of the text, so an empty string still adds one byte.
FixtureBytes& FixtureBytes::Text(const std::string& text)
{
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    m_Bytes.push_back(0);
    return *this;
}

FixtureBytes& FixtureBytes::Append(const std::vector<uint8_t>& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Only ever grows the buffer; if it already has the given size or more, nothing is cut off.
FixtureBytes& FixtureBytes::PadTo(size_t size)
{
    if (m_Bytes.size() < size)
        m_Bytes.resize(size, 0);
    return *this;
}

template <class TransferFunction>
void AssetTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The same template also serves transfers that do not read, and those must leave the recorded
    // values alone.
    if constexpr (TransferFunction::kIsReading)
    {
        readOptions = transfer.GetOptions();
        readNewLabel = GetThreadNewLabel();
    }
    // The order is the stored layout, which AssetTestObjectBytes writes by hand; change both
    // together.
    TRANSFER(m_Value);
    TRANSFER(m_Label);
    TRANSFER(m_Other);
}

IMPLEMENT_OBJECT_SERIALIZE(AssetTestObject)

namespace
{
// Atomic so that one thread can set the hook while another reads it; the plain pointer below has
// no such protection.
std::atomic<ThreadedAfterLoadHook> gThreadedAfterLoadHook{nullptr};
AfterLoadHook gAfterLoadHook = nullptr;
} // namespace

void AssetTestObject::OnAfterLoad(int32_t mode)
{
    // Logged before the hook runs, so a hook that looks at the log finds its own call there.
    AfterLoadCalls().emplace_back(GetInstanceID(), mode);
    if (gAfterLoadHook != nullptr)
        gAfterLoadHook(*this);
}

void AssetTestObject::OnAfterLoadThreaded()
{
    // Loads the pointer once into a local, so a reset to null on another thread cannot fall
    // between the test and the call.
    if (ThreadedAfterLoadHook hook = gThreadedAfterLoadHook.load())
        hook(*this);
}

void SetThreadedAfterLoadHook(ThreadedAfterLoadHook hook)
{
    gThreadedAfterLoadHook.store(hook);
}

void SetAfterLoadHook(AfterLoadHook hook)
{
    gAfterLoadHook = hook;
}

// The log is one static vector shared by all tests in the process, which is why SetUp clears it.
std::vector<std::pair<InstanceID, int32_t>>& AfterLoadCalls()
{
    static std::vector<std::pair<InstanceID, int32_t>> calls;
    return calls;
}

std::vector<int32_t> AssetFileTest::StoredClassIDs() const
{
    return {ClassIDs::TextAsset, ClassIDs::MonoBehaviour};
}

void AssetFileTest::SetUp()
{
    InitializeObjectSystem();
    RecordMainThread();
    // Bases first, each reduced to the chain the queue order needs.
    ClassRegistry::AddClass(ClassIDs::Object, -1, "Object", 0, nullptr, true);
    // Base classes get size 0 and no factory, as they serve only as links in the inheritance
    // chain.
    ClassRegistry::AddClass(ClassIDs::GameManager, ClassIDs::Object, "GameManager", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::Component, ClassIDs::Object, "Component", 0, nullptr, true);
    const struct
    {
        int32_t classID;
        int32_t baseClassID;
        const char* name;
    } stored[] = {
        {ClassIDs::TextAsset, ClassIDs::Object, "TextAsset"},
        {ClassIDs::MonoBehaviour, ClassIDs::Component, "MonoBehaviour"},
        {ClassIDs::TimeManager, ClassIDs::GameManager, "TimeManager"},
        {ClassIDs::Rigidbody, ClassIDs::Component, "Rigidbody"},
        {ClassIDs::GameObject, ClassIDs::Object, "GameObject"},
    };
    const std::vector<int32_t> wanted = StoredClassIDs();
    for (const auto& entry : stored)
        if (std::find(wanted.begin(), wanted.end(), entry.classID) != wanted.end())
            ClassRegistry::AddClass(entry.classID, entry.baseClassID, entry.name, sizeof(AssetTestObject),
                                    AssetTestFactory(entry.classID), false);
    // Derived fixtures add their classes here, after the bases exist and before InitializeClasses
    // runs.
    RegisterExtraClasses();
    InitializeClasses();
    PersistentObjectLoader loader;
    loader.fileReferenceToInstanceID = AssetTestFromFileReference;
    SetPersistentObjectLoader(loader);
    AfterLoadCalls().clear();
    SetThreadedAfterLoadHook(nullptr);
    SetAfterLoadHook(nullptr);
}

void AssetFileTest::TearDown()
{
    // An empty loader replaces the test's callbacks, so none of them carries over into the next
    // test.
    SetPersistentObjectLoader({});
    CleanupObjectSystem();
}

std::vector<uint8_t> AssetTestObjectBytes(int32_t value, const std::string& label, int32_t fileID, int32_t pathID)
{
    FixtureBytes bytes;
    bytes.Little32(static_cast<uint32_t>(value)).Little32(static_cast<uint32_t>(label.size()));
    std::vector<uint8_t> characters(label.begin(), label.end());
    // With the label "hi" there are 4 + 4 + 2 = 10 bytes, padded to (10 + 3) & ~3 = 12; the
    // reference then makes 20. C++17 evaluates Append before PadTo's argument, so Size() already
    // counts the characters.
    bytes.Append(characters).PadTo((bytes.Size() + 3) & ~size_t(3));
    bytes.Little32(static_cast<uint32_t>(fileID)).Little32(static_cast<uint32_t>(pathID));
    return bytes.Bytes();
}

MemoryAssetSource::MemoryAssetSource(const std::vector<uint8_t>& bytes) : m_Size(bytes.size())
{
    const size_t blockSize = MemoryCacherReadBlocks::kMemoryFileBlockSize;
    // The start == 0 condition gives empty input one block too, so the pointer list is never
    // empty.
    for (size_t start = 0; start < bytes.size() || start == 0; start += blockSize)
    {
        // make_unique zeroes the array, so the unused tail of the last block is zero.
        auto block = std::make_unique<uint8_t[]>(blockSize);
        const size_t count = std::min(blockSize, bytes.size() - start);
        if (count != 0)
            memcpy(block.get(), bytes.data() + start, count);
        // The raw pointer is taken before the move and stays valid, because moving a unique_ptr
        // does not move the array.
        m_Pointers.push_back(block.get());
        m_Blocks.push_back(std::move(block));
        if (bytes.empty())
            break;
    }
}

bool MemoryAssetSource::Open(AssetFile& file, uint32_t options)
{
    // The file receives pointers to blocks this source owns, so keep the source alive while the
    // file is in use.
    return file.InitializeFromMemory("none", m_Pointers.data(), m_Size, 0, options);
}
