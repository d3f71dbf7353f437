// FastPropertyName: a shader property name interned to one integer, so nothing compares texts while drawing.
//
// The index's two top bits say what it names:
//   -1            not initialised ("<noninit>")
//   00 ........   ordinary name, numbered in order of first interning from 0
//   01 ........   built-in vector parameter of the device (low 30 bits: its index)
//   10 ........   built-in matrix parameter
//   11 ........   built-in texture
// Ordered containers order by the index as a signed integer, so matrix and texture names come first.
#pragma once

#include <cstdint>

struct FastPropertyName
{
    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(int32_t value) : index(value) {}
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the text (never null; the empty text is a name) and takes its index. Safe on any thread.
    void Init(const char* name);
    // The text of the index; valid until the registry is cleaned up. "<noninit>" for -1 and unknown indices.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    // Any of the three built-in tags.
    bool IsBuiltin() const { return index != -1 && (static_cast<uint32_t>(index) & 0xC0000000u) != 0; }
    uint32_t Tag() const { return static_cast<uint32_t>(index) & 0xC0000000u; }
    int32_t BuiltinIndex() const { return index & 0x3FFFFFFF; }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    // CRC-32 (reflected IEEE polynomial) of the text's bytes, masked to 28 bits. Does not touch the registry.
    static uint32_t NameHash(const char* name);
    // The index of a registered name with that hash (the last in text order), or -1.
    static int32_t FindByNameHash(uint32_t hash);
    // Frees the registry and the device's built-in name tables. The ordinary counter keeps counting, so an
    // index issued before never comes back for another text.
    static void CleanupRegistry();
    // Whether the text names a built-in vector parameter (canonical or alias), without interning it.
    static bool IsBuiltinVectorName(const char* name, int32_t& outIndex);
};
