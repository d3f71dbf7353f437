// What the graphics worker's tests share: payload records built field by field, and commands written as the
// client writes them, waiting on the worker's reply where the command asks for one.
#pragma once

#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

// Bytes of values laid out back to back, as a payload record is.
struct WorkerTestRecord
{
    std::vector<uint8_t> bytes;
    template <typename T>
    WorkerTestRecord& Put(const T& value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    WorkerTestRecord& Pad(size_t count)
    {
        bytes.resize(bytes.size() + count, 0);
        return *this;
    }
    WorkerTestRecord& Pointer(const void* pointer) { return Put(reinterpret_cast<uintptr_t>(pointer)); }
    GfxCommandValue Value() const { return {bytes.data(), static_cast<uint32_t>(bytes.size())}; }
};

// The 28-byte clear record: flags, colour, depth, stencil.
inline WorkerTestRecord ClearRecord(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    WorkerTestRecord r;
    r.Put(flags);
    for (int i = 0; i < 4; ++i)
        r.Put(color[i]);
    r.Put(depth).Put(stencil);
    return r;
}

inline void WriteCommand(GfxCommandStream& stream, int32_t id, std::initializer_list<GfxCommandValue> values)
{
    const std::vector<GfxCommandValue> list(values);
    ASSERT_TRUE(stream.WriteCommand(id, list.data(), static_cast<int32_t>(list.size()))) << id;
}

inline void WriteCommandAndWait(GfxCommandStream& stream, GfxDeviceWorker& worker, int32_t id,
                                std::initializer_list<GfxCommandValue> values = {})
{
    WriteCommand(stream, id, values);
    worker.WaitForSignal();
}

// The two devices make their objects at different addresses: an address only one transcript has becomes its
// number in order of first appearance, so a call given another object than the direct one still differs. Addresses
// both transcripts have (objects the two share) stay as they are, so swapped arguments differ too.
inline std::vector<std::string> AddressTokens(const std::string& call)
{
    std::vector<std::string> tokens;
    for (size_t at = call.find("0x"); at != std::string::npos; at = call.find("0x", at + 2))
    {
        size_t end = at + 2;
        while (end < call.size() && std::isxdigit(static_cast<unsigned char>(call[end])))
            ++end;
        tokens.push_back(call.substr(at, end - at));
    }
    return tokens;
}

inline std::vector<std::string> WithObjectNumbers(const std::vector<std::string>& calls,
                                           const std::vector<std::string>& other)
{
    std::vector<std::string> shared;
    for (const std::string& call : other)
        for (const std::string& token : AddressTokens(call))
            shared.push_back(token);
    std::vector<std::string> seen;
    std::vector<std::string> out;
    for (const std::string& call : calls)
    {
        std::string text = call;
        for (const std::string& token : AddressTokens(call))
        {
            if (std::find(shared.begin(), shared.end(), token) != shared.end())
                continue;
            size_t index = std::find(seen.begin(), seen.end(), token) - seen.begin();
            if (index == seen.size())
                seen.push_back(token);
            text.replace(text.find(token), token.size(), "#" + std::to_string(index));
        }
        out.push_back(text);
    }
    return out;
}
