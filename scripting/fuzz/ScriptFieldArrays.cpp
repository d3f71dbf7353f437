// Fuzz target: script field reads over outside bytes: the counts and elements of array and list fields.
#include "scripting/MonoManager.h"
#include "scripting/ScriptFieldSerialization.h"
#include "scripting/ScriptingRuntime.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/MemoryCacherReadBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace scriptfield_fuzz {

// Covers arrays and lists with elements of 1, 2, 4 and 8 bytes as well as strings. m_After comes
// last, so a plain field is also read after the variable-length ones.
struct FuzzedArrays : ravlex::Object {
    ravlex::ArrayOf<uint8_t>* m_Bytes = nullptr;
    ravlex::ArrayOf<bool>* m_Flags = nullptr;
    ravlex::List<int16_t>* m_Shorts = nullptr;
    ravlex::ArrayOf<int32_t>* m_Ints = nullptr;
    ravlex::List<double>* m_Doubles = nullptr;
    ravlex::ArrayOf<ravlex::String*>* m_Texts = nullptr;
    ravlex::List<ravlex::String*>* m_Names = nullptr;
    int32_t m_After = 0;
};

} // namespace scriptfield_fuzz

RAVLEX_DECLARE_CLASS(scriptfield_fuzz::FuzzedArrays)
RAVLEX_DEFINE_CLASS(scriptfield_fuzz::FuzzedArrays, "Assembly-CSharp.dll", "", "FuzzedArrays")
{
    using scriptfield_fuzz::FuzzedArrays;
    b.Field("m_Bytes", &FuzzedArrays::m_Bytes);
    b.Field("m_Flags", &FuzzedArrays::m_Flags);
    b.Field("m_Shorts", &FuzzedArrays::m_Shorts);
    b.Field("m_Ints", &FuzzedArrays::m_Ints);
    b.Field("m_Doubles", &FuzzedArrays::m_Doubles);
    b.Field("m_Texts", &FuzzedArrays::m_Texts);
    b.Field("m_Names", &FuzzedArrays::m_Names);
    b.Field("m_After", &FuzzedArrays::m_After);
}

namespace {

// A null array counts as empty, so a field that was left unset passes the limit check.
int32_t FuzzedLength(ravlex::Array* array)
{
    return array != nullptr ? array->Length() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using scriptfield_fuzz::FuzzedArrays;
    // The static initializer starts the runtime once, on the first input. If that fails, the
    // stored false makes every later input return early too.
    static const bool started = [] {
        const char* const arguments[] = {""};
        return InitializeScriptRuntime("fuzz/Managed", "fuzz/Managed", 1, arguments);
    }();
    // Kept across inputs, so later reads run with whatever an earlier one left in the slot.
    static SerializationCommandCacheSlot cache(nullptr);
    if (!started || size == 0)
        return 0;
    // One block, its length a multiple of 4 as the reader's blocks are.
    std::vector<uint8_t> block(data, data + size);
    // For a 5-byte input, (5 + 3) & ~3 gives 8, and resize fills the three added bytes with zero.
    block.resize((size + 3) & ~size_t(3));
    uint8_t* blocks[] = {block.data()};
    // Stays at the unpadded size, so in that example the stream covers 5 bytes while the block
    // holds 8.
    const size_t length = size;
    MemoryCacherReadBlocks cacher(blocks, length, block.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, length);
    ScriptingClassPtr klass = ravlex::ClassOf<FuzzedArrays>();
    auto* fields = static_cast<FuzzedArrays*>(ScriptingObjectNew(klass));
    ScriptFieldsSerializeRead(reader, fields, klass, &cache);
    const size_t end = reader.GetStream().End();
    // No element count may exceed the bytes there were.
    const size_t limit = length;
    // An element takes at least one byte, so a 5-byte input that yields 1000 elements fails here.
    // The size_t casts turn a negative count into a huge one, which fails as well. Lists need
    // their own null tests because FuzzedLength takes arrays. The abort makes the fuzzer record
    // the input as a crash.
    if (end > length || size_t(FuzzedLength(fields->m_Bytes)) > limit || size_t(FuzzedLength(fields->m_Flags)) > limit ||
        size_t(FuzzedLength(fields->m_Ints)) > limit || size_t(FuzzedLength(fields->m_Texts)) > limit ||
        (fields->m_Shorts != nullptr && size_t(fields->m_Shorts->Count()) > limit) ||
        (fields->m_Doubles != nullptr && size_t(fields->m_Doubles->Count()) > limit) ||
        (fields->m_Names != nullptr && size_t(fields->m_Names->Count()) > limit))
        std::abort();
    return 0;
}
