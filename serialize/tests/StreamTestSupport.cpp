// StreamTestSupport: helpers to write, read and inspect the bytes of values and type trees.
#include "serialize/tests/StreamTestSupport.h"

#include <algorithm>

#include "core/FormatString.h"

namespace
{
// Writes a node before its children, so the dump follows the order of the tree and the indentation
// alone shows the nesting.
void DumpTypeTreeNode(const TypeTree& node, int depth, std::string& out)
{
    out += std::string(depth * 2, ' ');
    out += FormatString("%s %s %d #%d 0x%x @%d", node.m_Name.c_str(), node.m_Type.c_str(), node.m_ByteSize,
                        node.m_Index, node.m_MetaFlag, node.m_ByteOffset);
    if (node.m_IsArray)
        out += " array";
    if (node.m_Version != 1)
        out += FormatString(" v%d", node.m_Version);
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        DumpTypeTreeNode(child, depth + 1, out);
}
} // namespace

// blockSize must be above zero, since the loop advances by it. Ten bytes in blocks of 4 give three
// blocks, the last with 2 bytes of data and 2 of 0xEE filler.
BlockedBytes::BlockedBytes(const std::vector<uint8_t>& bytes, size_t blockSize)
{
    for (size_t start = 0; start < bytes.size(); start += blockSize)
    {
        // Every block has the full size in memory, as the engine's block memory does.
        std::vector<uint8_t> block(blockSize, 0xEE);
        std::copy(bytes.begin() + start, bytes.begin() + std::min(bytes.size(), start + blockSize), block.begin());
        m_Storage.push_back(std::move(block));
    }
    // Pointers are taken once all blocks are stored. The cacher is handed this array and the
    // blocks, so neither may change while it is in use.
    for (std::vector<uint8_t>& block : m_Storage)
        m_Pointers.push_back(block.data());
    // The length is that of the data, without the filler of the last block.
    m_Cacher = std::make_unique<MemoryCacherReadBlocks>(m_Pointers.data(), bytes.size(), blockSize);
}

std::vector<uint8_t> WrittenBytes(const BlockMemoryCacheWriter& cacher)
{
    std::vector<uint8_t> bytes(cacher.GetFileLength());
    MemoryCacherReadBlocks reader(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    reader.DirectRead(bytes.data(), 0, bytes.size());
    return bytes;
}

std::string DumpTypeTree(const TypeTree& tree)
{
    std::string out;
    DumpTypeTreeNode(tree, 0, out);
    return out;
}

std::vector<std::string> LogMessages(const std::vector<std::string>& lines)
{
    std::vector<std::string> messages;
    for (const std::string& line : lines)
    {
        // Searches from the end, so the same words inside the message do not cut it short. With
        // neither form found, end is npos and substr keeps the whole line.
        size_t end = line.rfind(" \n(Filename:");
        if (end == std::string::npos)
            end = line.rfind(" (Filename:");
        std::string message = line.substr(0, end);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        messages.push_back(message);
    }
    return messages;
}

std::vector<uint8_t> LittleEndianWords(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    // Lowest byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}
