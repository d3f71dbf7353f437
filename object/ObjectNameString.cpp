// ObjectNameString: an object's name as one tagged word: a shared constant name or a counted private copy.
#include "object/ObjectNameString.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/MemoryManager.h"
#include "core/InitCleanupRegistrar.h"
#include "core/LabeledArray.h"

namespace
{
constexpr int32_t kNameLabelString = 56;
constexpr int32_t kNameLabelStaticString = 57;
constexpr uint32_t kNameMaxReferenceCount = 0xFFFFu;

LabeledArray<char*>* gConstantNames = nullptr;
// A shared name is told from a private block by bit 0 of the word, so shared texts must sit at even addresses:
// a plain literal may be merged into the odd tail of another string.
alignas(2) const char kNameEmptyText[] = "";
alignas(2) const char kNameTextMeshText[] = "TextMesh";
const char* const kConstantNameTexts[] = {kNameEmptyText, kNameTextMeshText};
// Names made before the table exists point here; it is never freed.
alignas(2) const char kNameEmptyFallback[1] = "";

std::atomic<uint32_t>& NameBlockHeader(const char* characters)
{
    return *reinterpret_cast<std::atomic<uint32_t>*>(const_cast<char*>(characters) - sizeof(uint32_t));
}

const char* NameEmptyEntry()
{
    return gConstantNames != nullptr ? (*gConstantNames)[0] : kNameEmptyFallback;
}

const char* NameFindConstant(const char* characters)
{
    if (gConstantNames == nullptr)
        return characters[0] == '\0' ? kNameEmptyFallback : nullptr;
    for (uint64_t i = 0; i < gConstantNames->Size(); ++i)
        if (std::strcmp((*gConstantNames)[i], characters) == 0)
            return (*gConstantNames)[i];
    return nullptr;
}

// Header then characters; count 1.
const char* NameMakePrivateBlock(const char* characters, MemoryLabel label)
{
    const size_t length = std::strlen(characters);
    char* block = static_cast<char*>(AllocWithLabel(length + 5, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    new (block) std::atomic<uint32_t>((static_cast<uint32_t>(label) << 16) | 1u);
    std::memcpy(block + sizeof(uint32_t), characters, length + 1);
    return block + sizeof(uint32_t);
}

InitCleanupRegistrar gConstantNameTableRegistrar(CreateConstantNameTable, DestroyConstantNameTable, 0);
} // namespace

void ObjectNameString::Init()
{
    Release();
    m_Word = reinterpret_cast<uintptr_t>(NameEmptyEntry());
}

void ObjectNameString::Release()
{
    if (IsPrivate())
    {
        const char* characters = GetCharacters();
        std::atomic<uint32_t>& header = NameBlockHeader(characters);
        const uint32_t before = header.fetch_sub(1, std::memory_order_seq_cst);
        if ((before & kNameMaxReferenceCount) == 1)
            FreeWithLabel(const_cast<char*>(characters) - sizeof(uint32_t),
                                   static_cast<int32_t>(before >> 16));
    }
    m_Word = 0;
}

void ObjectNameString::Assign(const char* characters, MemoryLabel label)
{
    Release();
    if (const char* constant = NameFindConstant(characters))
    {
        m_Word = reinterpret_cast<uintptr_t>(constant);
        return;
    }
    const char* block = NameMakePrivateBlock(characters, label);
    m_Word = block != nullptr ? (reinterpret_cast<uintptr_t>(block) | 1u) : reinterpret_cast<uintptr_t>(NameEmptyEntry());
}

void ObjectNameString::Copy(const ObjectNameString& other)
{
    if (&other == this)
        return;
    Release();
    if (!other.IsPrivate())
    {
        m_Word = other.m_Word;
        return;
    }
    // A count at its 16-bit limit would wrap to 0 and free the block under its other users:
    // such a block is shared no further, and this word gets a copy of its own.
    std::atomic<uint32_t>& header = NameBlockHeader(other.GetCharacters());
    uint32_t current = header.load(std::memory_order_seq_cst);
    while ((current & kNameMaxReferenceCount) < kNameMaxReferenceCount)
    {
        if (header.compare_exchange_weak(current, current + 1, std::memory_order_seq_cst))
        {
            m_Word = other.m_Word;
            return;
        }
    }
    Assign(other.GetCharacters(), static_cast<MemoryLabel>(current >> 16));
}

uint32_t ObjectNameString::GetReferenceCount() const
{
    if (!IsPrivate())
        return 0;
    return NameBlockHeader(GetCharacters()).load() & kNameMaxReferenceCount;
}

void CreateConstantNameTable()
{
    if (gConstantNames != nullptr)
        return;
    void* memory = AllocWithLabel(sizeof(LabeledArray<char*>), alignof(LabeledArray<char*>),
                                           kNameLabelString, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    LabeledArray<char*>* table = new (memory) LabeledArray<char*>(kMemDynamicArray);
    for (const char* text : kConstantNameTexts)
    {
        const size_t size = std::strlen(text) + 1;
        char* copy = static_cast<char*>(AllocWithLabel(size, 2, kNameLabelStaticString, kAllocateOptionNone, __FILE__, __LINE__));
        if (copy == nullptr)
            break;
        std::memcpy(copy, text, size);
        table->PushBack(copy);
    }
    gConstantNames = table;
}

void DestroyConstantNameTable()
{
    if (gConstantNames == nullptr)
        return;
    for (uint64_t i = 0; i < gConstantNames->Size(); ++i)
        FreeWithLabel((*gConstantNames)[i], kNameLabelStaticString);
    gConstantNames->~LabeledArray<char*>();
    FreeWithLabel(gConstantNames, kNameLabelString);
    gConstantNames = nullptr;
}
