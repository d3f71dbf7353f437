// Package: reading and writing package and linked bytes, every field checked before it is trusted.
#include "kits/substance/Package.h"

#include <cmath>
#include <cstring>
#include <set>

#include "kits/substance/SubstanceKit.h"

namespace tavix::substance {
namespace {

// Turns a graph into bytes and back for both the package and the linked form, with one writer and
// one reader switched by a flag, so the field order in Write and Read must change together. The
// public functions only pick the flag. Reading goes from the header to the exact size, then to the
// inputs, then to the outputs with their bindings, and last to the links between shuffles and
// their sources. The result reaches the caller only after all these checks; writing makes none.
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderBytes = 16;
// UID and type (8), four default floats (16), minimum and maximum (8).
constexpr uint32_t kInputBytes = 32;
// UID, two 16-bit sides and four single bytes make 12; four parameters of a binding and four
// floats, 20 bytes each, add 80.
constexpr uint32_t kOutputBytes = 92;
// Four channels of 16 bytes and the 4-byte level switch; linked data has this after every output,
// shuffled or not.
constexpr uint32_t kShuffleBytes = 68;

// Little-endian reads that fail, and stay failed, at the end of the bytes.
class ByteReader
{
public:
    ByteReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    bool Ok() const { return m_Ok; }
    // Gives 0 after a failure, so a failed reader never seems to have bytes to offer.
    size_t Left() const { return m_Ok ? m_Size - m_At : 0; }
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    float F32()
    {
        const uint32_t bits = U32();
        float value = 0.0f;
        memcpy(&value, &bits, 4);
        // NaN and infinity count as read failures, so one Ok() test later covers every float read
        // before it.
        if (!std::isfinite(value))
            m_Ok = false;
        return m_Ok ? value : 0.0f;
    }
    bool Magic(const char* magic)
    {
        if (!m_Ok || Left() < 4 || memcmp(m_Bytes + m_At, magic, 4) != 0)
            return m_Ok = false;
        m_At += 4;
        return true;
    }

private:
    uint64_t Take(int count)
    {
        // The position never passes the size, so the subtraction cannot wrap. A short read
        // consumes nothing and fails the reader for good.
        if (!m_Ok || m_Size - m_At < size_t(count))
        {
            m_Ok = false;
            return 0;
        }
        uint64_t value = 0;
        // Built byte by byte, so neither the machine's byte order nor alignment matters: 01 02 00
        // 00 reads as 513.
        for (int i = 0; i < count; ++i)
            value |= uint64_t(m_Bytes[m_At + i]) << (8 * i);
        m_At += size_t(count);
        return value;
    }

    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Ok = true;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64 and is
// refused. The lower bound is needed because 0 would pass the bit test.
bool IsSide(uint32_t side)
{
    return side >= 1 && side <= kMaxOutputSide && (side & (side - 1)) == 0;
}

std::vector<uint8_t> Write(const Package& package, bool linked)
{
    std::vector<uint8_t> out;
    for (char c : {'T', 'X', 'S', linked ? 'L' : 'P'})
        out.push_back(static_cast<uint8_t>(c));
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(package.inputs.size()));
    PutU32(out, static_cast<uint32_t>(package.outputs.size()));
    for (const PackageInput& input : package.inputs)
    {
        PutU32(out, input.uid);
        PutU32(out, input.type);
        for (float v : input.defaultValue)
            PutF32(out, v);
        PutF32(out, input.minimum);
        PutF32(out, input.maximum);
    }
    for (const PackageOutput& output : package.outputs)
    {
        PutU32(out, output.uid);
        PutU16(out, output.width);
        PutU16(out, output.height);
        out.push_back(output.generator);
        out.push_back(output.format);
        out.push_back(output.mipCount);
        // A package carries 0 here whatever the graph holds, as the reader refuses a hidden output
        // in a package.
        out.push_back(linked ? output.hidden : 0);
        for (const Parameter& parameter : output.parameters)
        {
            PutU32(out, parameter.binding);
            for (float v : parameter.value)
                PutF32(out, v);
        }
        // The shuffle is written for every linked output, since the reader works out the total
        // size from fixed-size records.
        if (!linked)
            continue;
        const ShuffleRecord& shuffle = output.shuffle;
        for (int c = 0; c < 4; ++c)
        {
            PutU32(out, shuffle.sourceUID[c]);
            PutU32(out, shuffle.sourceChannel[c]);
            PutF32(out, shuffle.levelLow[c]);
            PutF32(out, shuffle.levelHigh[c]);
        }
        PutU32(out, shuffle.useLevels);
    }
    return out;
}

bool Read(const uint8_t* bytes, size_t size, bool linked, Package& outPackage)
{
    // Cleared first, so a failed read leaves the caller an empty package and not old contents.
    outPackage = Package();
    if (bytes == nullptr)
        return false;
    ByteReader reader(bytes, size);
    if (!reader.Magic(linked ? "TXSL" : "TXSP") || reader.U32() != kVersion)
        return false;
    const uint32_t inputCount = reader.U32();
    const uint32_t outputCount = reader.U32();
    const uint64_t outputBytes = linked ? kOutputBytes + kShuffleBytes : kOutputBytes;
    // Counts are bounded by the limits and by the bytes left before anything is sized by them.
    if (!reader.Ok() || inputCount > kMaxInputs || outputCount > kMaxOutputs ||
        uint64_t(inputCount) * kInputBytes + uint64_t(outputCount) * outputBytes != reader.Left())
        return false;
    Package package;
    package.inputs.resize(inputCount);
    std::set<uint32_t> inputUIDs;
    for (PackageInput& input : package.inputs)
    {
        input.uid = reader.U32();
        input.type = reader.U32();
        for (float& v : input.defaultValue)
            v = reader.F32();
        input.minimum = reader.F32();
        input.maximum = reader.F32();
        // UID 0 is refused because a binding of 0 means "constant". A float that failed above is
        // not tested here; it is caught at the next output or by the Ok() test after the loops.
        if (input.uid == 0 || input.type > kInputTypeLast || !inputUIDs.insert(input.uid).second)
            return false;
    }
    package.outputs.resize(outputCount);
    std::set<uint32_t> outputUIDs;
    for (PackageOutput& output : package.outputs)
    {
        output.uid = reader.U32();
        output.width = reader.U16();
        output.height = reader.U16();
        output.generator = reader.U8();
        output.format = reader.U8();
        output.mipCount = reader.U8();
        output.hidden = reader.U8();
        for (Parameter& parameter : output.parameters)
        {
            parameter.binding = reader.U32();
            for (float& v : parameter.value)
                v = reader.F32();
        }
        if (linked)
        {
            ShuffleRecord& shuffle = output.shuffle;
            for (int c = 0; c < 4; ++c)
            {
                shuffle.sourceUID[c] = reader.U32();
                shuffle.sourceChannel[c] = reader.U32();
                shuffle.levelLow[c] = reader.F32();
                shuffle.levelHigh[c] = reader.F32();
                if (shuffle.sourceChannel[c] > 3)
                    return false;
            }
            shuffle.useLevels = reader.U32();
        }
        // Shuffled outputs exist only in linked data; a package's generators end at the image
        // kind.
        const uint8_t lastGenerator = linked ? kGeneratorShuffled : kGeneratorImage;
        if (!reader.Ok() || output.uid == 0 || !outputUIDs.insert(output.uid).second || !IsSide(output.width) ||
            !IsSide(output.height) || output.generator > lastGenerator || output.format > kOutputPVRTC4 ||
            output.mipCount > FullMipCount(output.width, output.height) || output.hidden > (linked ? 1 : 0))
            return false;
        // Inputs are read first, so every UID a binding may name is already in the set.
        for (const Parameter& parameter : output.parameters)
            if (parameter.binding != 0 && inputUIDs.count(parameter.binding) == 0)
                return false;
        if (output.generator == kGeneratorImage)
        {
            // The first parameter must bind an image input. Input UIDs are never 0, so an unbound
            // image generator fails too.
            const uint32_t binding = output.parameters[0].binding;
            bool isImage = false;
            for (const PackageInput& input : package.inputs)
                isImage |= input.uid == binding && input.type == kInputImage;
            if (!isImage)
                return false;
        }
    }
    // Needed for a block without outputs, where no loop pass has tested the reader since the
    // inputs.
    if (!reader.Ok())
        return false;
    // A shuffle is made of generated outputs of its own size, never of another shuffle.
    for (const PackageOutput& output : package.outputs)
    {
        // Runs after all outputs are read, because a source may stand anywhere in the list, even
        // after its shuffle.
        if (output.generator != kGeneratorShuffled)
            continue;
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t source = output.shuffle.sourceUID[c];
            if (output.shuffle.sourceChannel[c] > 3)
                return false;
            // An empty channel needs no source output.
            if (source == 0)
                continue;
            bool found = false;
            // The source must meet every condition at once: a 256 x 256 shuffle naming a 128 x 128
            // output is refused although the UID exists.
            for (const PackageOutput& other : package.outputs)
                found |= other.uid == source && other.generator != kGeneratorShuffled &&
                         other.width == output.width && other.height == output.height;
            if (!found)
                return false;
        }
    }
    outPackage = std::move(package);
    return true;
}

} // namespace

std::vector<uint8_t> WritePackage(const Package& package)
{
    return Write(package, false);
}

bool ReadPackage(const uint8_t* bytes, size_t sizeBytes, Package& outPackage)
{
    return Read(bytes, sizeBytes, false, outPackage);
}

std::vector<uint8_t> WriteLinkedData(const Package& linked)
{
    return Write(linked, true);
}

bool ReadLinkedData(const uint8_t* bytes, size_t sizeBytes, Package& outLinked)
{
    return Read(bytes, sizeBytes, true, outLinked);
}

} // namespace tavix::substance
