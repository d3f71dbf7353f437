// Fuzz target: the binary reader visitor over outside bytes: counts, strings, maps, references, typeless data.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "object/PPtr.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

namespace
{
struct FuzzedFields
{
    bool m_Flag = false;
    std::string m_Name;
    std::vector<int32_t> m_Numbers;
    std::vector<std::string> m_Names;
    std::map<std::string, std::vector<uint8_t>> m_Table;
    std::vector<PPtr<Object>> m_References;
    Matrix4x4f m_Matrix;
    static const char* GetTypeString() { return "FuzzedFields"; }
    // The order of these calls is the layout taken from the input, so moving one field changes the
    // bytes that all later fields are read from. The kinds are mixed on purpose: counted strings
    // and arrays, nested counts in the map, references and a fixed-size matrix.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Name);
        TRANSFER(m_Numbers);
        TRANSFER(m_Names);
        TRANSFER(m_Table);
        TRANSFER(m_References);
        TRANSFER(m_Matrix);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the block size and where the object's range starts.
    const size_t blockSize = size_t(4) << (data[0] & 7);
    // Bits 3 to 5 give a start from 0 to 7, replaced by 0 when it is not below the input size. A
    // first byte of 43 gives 32-byte blocks (43 & 7 is 3, and 4 << 3 is 32) and start 5.
    const size_t rangeStart = (data[0] >> 3) % 8 < size ? (data[0] >> 3) % 8 : 0;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t*> pointers;
    for (size_t start = 1; start < size; start += blockSize)
    {
        // The last block may get fewer bytes than the others, so the resize fills it with zeros to
        // a full block.
        blocks.emplace_back(data + start, data + std::min(size, start + blockSize));
        blocks.back().resize(blockSize);
    }
    // Pointers are taken after the resizing, because a resize can move a block's bytes. The blocks
    // must then stay unchanged while the cacher is in use.
    for (auto& block : blocks)
        pointers.push_back(block.data());
    const size_t length = size - 1;
    if (length == 0)
        return 0;
    MemoryCacherReadBlocks cacher(pointers.data(), length, blockSize);
    ByteStreamReader reader(kTransferFileReferences);
    // Start and length together end at the payload's end: with 9 payload bytes and start 5, the
    // range is 4 bytes long.
    reader.GetStream().Init(&cacher, rangeStart > length ? 0 : rangeStart, length - std::min(rangeStart, length));
    FuzzedFields fields;
    reader.Transfer(fields);
    uint32_t typelessSize = 0;
    reader.TypelessDataSize(typelessSize);
    // The size has to be read first, as it decides how large the buffer for the bytes is.
    std::vector<uint8_t> typeless(typelessSize);
    reader.TypelessDataBytes(typelessSize, typeless.data());
    const size_t end = reader.GetStream().End();
    // Nothing read may grow past the bytes there were.
    if (end > length || fields.m_Name.size() > length || fields.m_Numbers.size() > length ||
        fields.m_Names.size() > length || fields.m_Table.size() > length || typelessSize > length)
        std::abort();
    return 0;
}
