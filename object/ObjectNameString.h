// ObjectNameString: an object's name as one tagged word: a shared constant name or a counted private copy.
#pragma once

#include <cstdint>

#include "object/ObjectDefs.h"

// Word layout:
//   bit 0 clear: pointer to an entry of the constant name table (shared, never freed by the name)
//   bit 0 set:   pointer to the characters of a private block, bit 0 cleared
//   word 0:      no name, only while being replaced
// A private block starts with a 32-bit header right before the characters:
//   bits 0-15 reference count, bits 16-31 memory label of the block
class ObjectNameString
{
public:
    ObjectNameString() { Init(); }
    ~ObjectNameString() { Destroy(); }
    ObjectNameString(const ObjectNameString&) = delete;
    ObjectNameString& operator=(const ObjectNameString&) = delete;

    // Releases what the word held and takes the empty name.
    void Init();
    void Release();
    // Shares a constant-table entry equal to the characters, or makes a private block with the label.
    void Assign(const char* characters, MemoryLabel label);
    // Shares the other word's block, counting it.
    void Copy(const ObjectNameString& other);
    const char* GetCharacters() const { return reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)); }
    bool IsPrivate() const { return (m_Word & 1u) != 0; }
    void Destroy() { Release(); }

    // The private block's reference count; 0 for shared names.
    uint32_t GetReferenceCount() const;

private:
    uintptr_t m_Word = 0;
};

// The table of names every object may share without allocating: the empty name first, then "TextMesh".
void CreateConstantNameTable();
void DestroyConstantNameTable();
