// Tests of the command stream: every command written and read back, value placement, data blocks, threads,
// and the read-back exchange.
#include "gfx/threaded/GfxCommandStream.h"

#include "core/CommandStreamBuffer.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Copies instead of casting the pointer, since an offset being checked need not be aligned for the
// type.
uint32_t ReadU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

uint64_t ReadU64(const uint8_t* at)
{
    uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

// A unit count the combiner commands find through their record pointer.
ClientTextureCombiners gTwoUnits{nullptr, nullptr, 2};

// Values for a command: fixed values get bytes from a seed, the fields later items count by are set to small
// counts (3, or 1 for presence flags, or the two-unit record), and counted values get that many bytes.
std::vector<Bytes> MakeValues(const GfxCommandLayout& layout, uint32_t seed)
{
    // Indexed like the layout's items. Fixed values are filled first because the counts of later
    // items are then written into them; the other order would overwrite the counts with seed
    // bytes.
    std::vector<Bytes> topLevel(kGfxCommandMaxItems);
    int32_t itemCount = 0;
    // The list ends at an end item, or at the table's full length when there is none.
    while (itemCount < kGfxCommandMaxItems && layout.items[itemCount].kind != kGfxItemEnd)
        ++itemCount;
    // Each call continues the same sequence, so equal sizes still get different bytes. Bits 16 to
    // 23 are used because the low bits of such a generator repeat after a few steps.
    auto fill = [&seed](uint32_t size) {
        Bytes bytes(size);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        return bytes;
    };
    for (int32_t i = 0; i < itemCount; ++i)
        if (layout.items[i].kind == kGfxItemFixed)
            topLevel[i] = fill(layout.items[i].size);
    for (int32_t i = 0; i < itemCount; ++i)
    {
        const GfxCommandItem& item = layout.items[i];
        if (item.kind == kGfxItemFixed)
            continue;
        // The count is part of an earlier fixed value: item countItem, at byte countOffset.
        uint8_t* field = topLevel[item.countItem].data() + item.countOffset;
        // Clears the whole width first. On a little-endian machine, writing 3 to the first byte
        // then gives the count 3 for a field of any width, where leftover seed bytes would give a
        // huge one.
        std::memset(field, 0, item.countWidth);
        if (item.countKind == kGfxCountCombinerUnits)
        {
            // The field holds a record's address, and the unit count is read through it both when
            // writing and when reading. The record must therefore be real and still exist at read
            // time, which is why it is global.
            ClientTextureCombiners* record = &gTwoUnits;
            std::memcpy(field, &record, sizeof(record));
        }
        else
        {
            field[0] = item.countKind == kGfxCountNonZero ? 1 : 3;
        }
        // A negative offset means there is no factor. Otherwise the element count is a product: 3
        // x 5 = 15 elements.
        if (item.factorOffset >= 0)
        {
            const int32_t factor = 5;
            std::memcpy(topLevel[item.countItem].data() + item.factorOffset, &factor, 4);
        }
    }
    // A counted item's length: the count set above (two units, 3, or 3 x 5 with a factor) times its element.
    auto countedBytes = [](const GfxCommandItem& item) {
        const uint32_t count = item.countKind == kGfxCountCombinerUnits ? 2 : (item.factorOffset >= 0 ? 15 : 3);
        return count * item.size;
    };
    std::vector<Bytes> values;
    for (int32_t i = 0; i < itemCount; ++i)
    {
        const GfxCommandItem& item = layout.items[i];
        // A repeat item has no value of its own. The groupLength items after it are its members,
        // so a group of 2 with 3 repeats gives 6 values, each filled anew so that swapped entries
        // would show.
        if (item.kind == kGfxItemRepeat)
        {
            const uint32_t repeats = item.countKind == kGfxCountNonZero ? 1 : 3;
            for (uint32_t r = 0; r < repeats; ++r)
                for (int32_t g = 1; g <= item.groupLength; ++g)
                {
                    const GfxCommandItem& member = layout.items[i + g];
                    values.push_back(fill(member.kind == kGfxItemFixed ? member.size : countedBytes(member)));
                }
            // Steps over the members, which would otherwise be added once more as items of their
            // own.
            i += item.groupLength;
        }
        else if (item.kind == kGfxItemFixed)
        {
            // Uses the bytes prepared above, not a new fill, because they contain the counts that
            // the lengths of the other values have to match.
            values.push_back(topLevel[i]);
        }
        else
        {
            values.push_back(fill(countedBytes(item)));
        }
    }
    return values;
}

// The views only point into values, so values must stay unchanged until WriteCommand returns.
bool WriteValues(GfxCommandStream& stream, int32_t id, const std::vector<Bytes>& values)
{
    std::vector<GfxCommandValue> views;
    for (const Bytes& value : values)
        views.push_back({value.data(), static_cast<uint32_t>(value.size())});
    return stream.WriteCommand(id, views.data(), static_cast<int32_t>(views.size()));
}

// Gathers a payload as separate copies, because the data may lie in ring memory that the writer
// reuses once the reads are released.
struct CollectingSink : GfxCommandReadSink
{
    std::vector<Bytes> values;
    void OnValue(int32_t, const void* data, uint32_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        values.emplace_back(bytes, bytes + size);
    }
    void* GetLargeBlockDestination(int32_t, uint32_t size) override
    {
        values.emplace_back(size);
        return values.back().data();
    }
    void OnLargeBlock(int32_t, const void*, uint32_t) override {}
};

// Goes through the whole range in ascending order and leaves out IDs without a layout, so the
// round-trip tests pick up a newly assigned command without being edited.
std::vector<int32_t> AssignedIds()
{
    std::vector<int32_t> ids;
    for (int32_t id = kGfxCommandFirst; id <= kGfxCommandLast; ++id)
        if (GetGfxCommandLayout(id) != nullptr)
            ids.push_back(id);
    return ids;
}

// An upload command: a zeroed record of recordBytes with the data size at sizeOffset, then the data as its block.
bool WriteUpload(GfxCommandStream& stream, int32_t id, uint32_t recordBytes, uint32_t sizeOffset, const Bytes& data)
{
    uint8_t record[48] = {};
    const int32_t size = static_cast<int32_t>(data.size());
    // The block's length is taken from this field of the record, so it has to equal the length of
    // the second value.
    std::memcpy(record + sizeOffset, &size, 4);
    const GfxCommandValue values[2] = {{record, recordBytes}, {data.data(), static_cast<uint32_t>(size)}};
    return stream.WriteCommand(id, values, 2);
}

// A ring in a caller's block, driven from one thread: placement can be checked at known offsets.
struct BlockRing
{
    // The caller's block holds a header followed by the ring, so a ring of 64 bytes needs 64 bytes
    // plus the header. The vector is not resized afterwards, since the buffer keeps working in its
    // memory.
    explicit BlockRing(uint32_t ringBytes) : block(CommandStreamBuffer::kInBlockHeaderBytes + ringBytes)
    {
        buffer.CreateInBlock(kCommandStreamInBlock, static_cast<uint32_t>(block.size()), block.data());
    }
    std::vector<uint8_t> block;
    CommandStreamBuffer buffer;
    // The start of the ring behind the header, so a writer position can be used directly as an
    // offset from here.
    const uint8_t* Ring() const { return buffer.GetBuffer(); }
};
}

// IDs 10001 to 10163 are 163 numbers. Without the 27 unassigned ones 136 remain, and the built-in
// values command makes 137.
TEST(GfxCommandStream, TableHoldsTheListedCommandsAndNoWriterForTheUnassignedIds)
{
    const std::vector<int32_t> unassigned = {10002, 10007, 10076, 10096, 10098, 10106, 10109, 10110, 10111,
                                             10112, 10120, 10121, 10122, 10123, 10124, 10125, 10128, 10129,
                                             10130, 10131, 10132, 10133, 10134, 10135, 10136, 10156, 10161};
    ASSERT_EQ(unassigned.size(), 27u);
    // The listed range, and the engine's built-in values command after it.
    EXPECT_EQ(CountGfxCommands(), 137);
    EXPECT_EQ(GetGfxCommandLayout(GfxCmd_SetBuiltinValues)->id, 10170);
    for (int32_t id = kGfxCommandFirst; id <= 10163; ++id)
    {
        const bool listed = std::find(unassigned.begin(), unassigned.end(), id) == unassigned.end();
        const GfxCommandLayout* layout = GetGfxCommandLayout(id);
        ASSERT_EQ(layout != nullptr, listed) << id;
        if (layout != nullptr)
        {
            EXPECT_EQ(layout->id, id);
        }
    }
    EXPECT_EQ(GetGfxCommandLayout(10000), nullptr);
    for (int32_t id = 10164; id < GfxCmd_SetBuiltinValues; ++id)
        EXPECT_EQ(GetGfxCommandLayout(id), nullptr) << id;
    EXPECT_EQ(GetGfxCommandLayout(10171), nullptr);
    EXPECT_STREQ(GetGfxCommandLayout(GfxCmd_Clear)->name, "GfxCmd_Clear");
    EXPECT_STREQ(GetGfxCommandLayout(10160)->name, "GfxCmd_UpdateSkinBonePoses");
    EXPECT_EQ(GetGfxCommandLayout(GfxCmd_CreateGpuProgram)->flags,
              kGfxCommandSubmit | kGfxCommandWait | kGfxCommandMain);

    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamRecording, 0);
    GfxCommandStream stream(buffer, true);
    LogCapture log;
    // One ID from inside the range, one near its end and one just past it. They are refused before
    // the ID is written, so the buffer stays empty.
    for (int32_t id : {10002, 10161, 10164})
        EXPECT_FALSE(stream.WriteCommand(id, nullptr, 0));
    EXPECT_EQ(buffer.GetWrittenSize(), 0u);
    // The message also names the last command written, which is 0 here because this stream has not
    // accepted any.
    EXPECT_EQ(log.Count("Gfx command not handled: 10161 (Last command: 0)"), 1);
}

TEST(GfxCommandStream, EveryCommandRoundTripsThroughAGrowableBuffer)
{
    const std::vector<int32_t> ids = AssignedIds();
    std::vector<std::vector<Bytes>> written;
    CommandStreamBuffer recording;
    recording.Create(kCommandStreamRecording, 0);
    GfxCommandStream writer(recording, true);
    for (int32_t id : ids)
    {
        // The ID is the seed, so two commands with the same layout carry different bytes and
        // cannot be mistaken for each other.
        written.push_back(MakeValues(*GetGfxCommandLayout(id), static_cast<uint32_t>(id)));
        ASSERT_TRUE(WriteValues(writer, id, written.back())) << id;
    }

    CommandStreamBuffer replay;
    // The storage is asked for only after the last write, because a growing buffer may move it.
    replay.AttachForReading(recording.GetBuffer(), recording.GetWrittenSize());
    GfxCommandStream reader(replay, true);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ASSERT_EQ(reader.ReadId(), ids[i]);
        CollectingSink sink;
        ASSERT_TRUE(reader.ReadPayload(ids[i], sink));
        EXPECT_EQ(sink.values, written[i]) << GetGfxCommandLayout(ids[i])->name;
    }
    // The reader stops exactly where the writer did, so both sides counted the same padding and no
    // byte is left over.
    EXPECT_EQ(replay.GetReaderPosition().position, recording.GetWrittenSize());
}

TEST(GfxCommandStream, EveryCommandRoundTripsOverASmallRingBetweenTwoThreads)
{
    // Three passes over 8 KB wrap the ring several times, so values land at the end and restart at 0.
    const std::vector<int32_t> ids = AssignedIds();
    std::vector<std::vector<Bytes>> written;
    for (int pass = 0; pass < 3; ++pass)
        for (int32_t id : ids)
            written.push_back(MakeValues(*GetGfxCommandLayout(id), static_cast<uint32_t>(id * 7 + pass)));

    CommandStreamBuffer ring;
    // Created directly, since GfxCommandStream::CreateRing would raise 8192 bytes to its minimum
    // and the ring would wrap less often.
    ring.Create(kCommandStreamThreaded, 8192);
    std::thread writerThread([&] {
        GfxCommandStream writer(ring);
        for (size_t i = 0; i < written.size(); ++i)
            WriteValues(writer, ids[i % ids.size()], written[i]);
        // Publishes what is still held back at the end; the reader would otherwise wait for the
        // last commands without end.
        ring.SubmitWrites();
    });
    GfxCommandStream reader(ring);
    std::vector<std::vector<Bytes>> read;
    for (size_t i = 0; i < written.size(); ++i)
    {
        const int32_t id = reader.ReadId();
        CollectingSink sink;
        reader.ReadPayload(id, sink);
        // Gives the space back to the writer, which has to wait once the ring is full. The sink
        // has copied the values by now, so they may be overwritten.
        ring.ReleaseReads();
        read.push_back(std::move(sink.values));
        if (id != ids[i % ids.size()])
            break;
    }
    // The checks that can leave the test come after the join, because destroying a thread that has
    // not been joined ends the whole program.
    writerThread.join();
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(read[i], written[i]) << GetGfxCommandLayout(ids[i % ids.size()])->name;
}

// A value is stored in one piece, so one that does not fit before the end of the ring moves to the
// start as a whole, while its ID stays where it was.
TEST(GfxCommandStream, ClearRecordThatWouldPassTheEndStartsAtZero)
{
    BlockRing ring(64);
    GfxCommandStream writer(ring.buffer);
    GfxCommandStream reader(ring.buffer);
    const int32_t rect[4] = {1, 2, 3, 4};
    for (int i = 0; i < 2; ++i)
    {
        const GfxCommandValue value{rect, sizeof(rect)};
        ASSERT_TRUE(writer.WriteCommand(GfxCmd_SetViewport, &value, 1));
    }
    // Both ends run on this thread, so neither can wait for the other: the writes must be
    // submitted before they are read.
    ring.buffer.SubmitWrites();
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(reader.ReadId(), GfxCmd_SetViewport);
        CollectingSink sink;
        reader.ReadPayload(GfxCmd_SetViewport, sink);
    }
    // Frees 0..40 for the writer. The record below goes to 0..28, and without this the writer
    // would wait for space that nobody could free.
    ring.buffer.ReleaseReads();
    ASSERT_EQ(ring.buffer.GetWriterPosition().position, 40u);

    // ID at 40..44; the record would end at 72 > 64, so it takes 0..28.
    uint8_t clearRecord[28];
    for (int i = 0; i < 28; ++i)
        clearRecord[i] = static_cast<uint8_t>(0xA0 + i);
    const GfxCommandValue value{clearRecord, sizeof(clearRecord)};
    ASSERT_TRUE(writer.WriteCommand(GfxCmd_Clear, &value, 1));
    EXPECT_EQ(ReadU32(ring.Ring() + 40), static_cast<uint32_t>(GfxCmd_Clear));
    EXPECT_EQ(std::memcmp(ring.Ring(), clearRecord, 28), 0);
    // 44..64 stays unused; the position continues behind the 28 bytes at the start.
    EXPECT_EQ(ring.buffer.GetWriterPosition().position, 28u);

    ASSERT_EQ(reader.ReadId(), GfxCmd_Clear);
    CollectingSink sink;
    reader.ReadPayload(GfxCmd_Clear, sink);
    ASSERT_EQ(sink.values.size(), 1u);
    EXPECT_EQ(sink.values[0], Bytes(clearRecord, clearRecord + 28));
    // The reader has to make the same jump to the start, or it would take the unused bytes at 44
    // for the record.
    EXPECT_EQ(ring.buffer.GetReaderPosition().position, 28u);
}

TEST(GfxCommandStream, PointersAndBytesArePlacedAtTheirAlignment)
{
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamRecording, 0);
    GfxCommandStream stream(buffer, true);
    const uint64_t record = 0x1122334455667788ull;
    const int32_t flag = 1;
    const GfxCommandValue pointer{&record, 8};
    const GfxCommandValue value{&flag, 4};
    stream.WriteCommand(GfxCmd_SetDepthState, &pointer, 1);    // ID 0..4, padding, pointer 8..16
    stream.WriteCommand(GfxCmd_SetInvertWinding, &value, 1);   // ID 16..20, flag 20..24
    stream.WriteCommand(GfxCmd_SetDepthState, &pointer, 1);    // ID 24..28, padding, pointer 32..40
    const uint8_t* bytes = buffer.GetBuffer();
    // 16 bytes for the first command, 8 for the flag and 16 for the last. The flag needs no
    // padding, as a 4-byte value after a 4-byte ID is already aligned.
    ASSERT_EQ(buffer.GetWrittenSize(), 40u);
    EXPECT_EQ(ReadU32(bytes), static_cast<uint32_t>(GfxCmd_SetDepthState));
    EXPECT_EQ(ReadU64(bytes + 8), record);
    EXPECT_EQ(ReadU32(bytes + 16), static_cast<uint32_t>(GfxCmd_SetInvertWinding));
    EXPECT_EQ(ReadU32(bytes + 20), 1u);
    EXPECT_EQ(ReadU32(bytes + 24), static_cast<uint32_t>(GfxCmd_SetDepthState));
    EXPECT_EQ(ReadU64(bytes + 32), record);

    // The skinning flag byte goes unaligned right after the pointers; the next ID realigns to 4.
    const uint64_t holder = 7;
    const uint8_t last = 1;
    const GfxCommandValue skin[3] = {{&record, 8}, {&holder, 8}, {&last, 1}};
    stream.WriteCommand(GfxCmd_SkinOnGPU, skin, 3);             // ID 40..44, 48..56, 56..64, flag 64
    EXPECT_EQ(buffer.GetWrittenSize(), 65u);
    EXPECT_EQ(bytes[64], 1);
    // A command without a payload is its ID alone: 65 rounds up to 68, and the ID takes 68..72.
    stream.WriteCommand(GfxCmd_InvalidateState, nullptr, 0);
    EXPECT_EQ(ReadU32(buffer.GetBuffer() + 68), static_cast<uint32_t>(GfxCmd_InvalidateState));
}

TEST(GfxCommandStream, SetShadersCarriesOnlyTheStagesWithData)
{
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamRecording, 0);
    GfxCommandStream stream(buffer, true);
    // The record holds six stage sizes at 96..120. All are zero here, so no stage bytes follow it.
    uint8_t record[120] = {};
    // One value for the record and one for each of the six stages. A stage without data still
    // needs its empty entry, because values are matched to the layout by position.
    const GfxCommandValue noData[7] = {{record, 120}, {}, {}, {}, {}, {}, {}};
    ASSERT_TRUE(stream.WriteCommand(GfxCmd_SetShaders, noData, 7));
    EXPECT_EQ(buffer.GetWrittenSize(), 128u);   // 4-byte ID, 4 padding, 120-byte record

    // Stage 1 with 3 bytes and stage 4 with 2 follow each other without alignment; a negative size is none.
    const int32_t sizes[6] = {0, 3, -4, 0, 2, 0};
    std::memcpy(record + 96, sizes, sizeof(sizes));
    const uint8_t stage1[3] = {1, 2, 3};
    const uint8_t stage4[2] = {9, 8};
    const GfxCommandValue withData[7] = {{record, 120}, {}, {stage1, 3}, {}, {}, {stage4, 2}, {}};
    ASSERT_TRUE(stream.WriteCommand(GfxCmd_SetShaders, withData, 7));
    const uint8_t* bytes = buffer.GetBuffer();
    // The second command has its ID at 128..132, its record at 136..256 and its 3 + 2 stage bytes
    // at 256..261.
    EXPECT_EQ(buffer.GetWrittenSize(), 128u + 128u + 5u);
    EXPECT_EQ(Bytes(bytes + 256, bytes + 261), (Bytes{1, 2, 3, 9, 8}));

    // A value of the wrong size is refused before anything is written.
    LogCapture log;
    // The record still says 3 bytes for stage 1, but only 2 are passed. Stage 1 is value 2 in the
    // message because value 0 is the record and value 1 is stage 0.
    const GfxCommandValue wrong[7] = {{record, 120}, {}, {stage1, 2}, {}, {}, {stage4, 2}, {}};
    EXPECT_FALSE(stream.WriteCommand(GfxCmd_SetShaders, wrong, 7));
    // All sizes are checked before the ID goes in, so a refused command leaves no partial data for
    // a reader to trip over.
    EXPECT_EQ(buffer.GetWrittenSize(), 261u);
    EXPECT_TRUE(log.Contains("Gfx command payload does not match its layout: GfxCmd_SetShaders (value 2)"));
}

// A null name is written like an empty one, as a single zero byte. The length in the record
// includes that byte, so "Hero" counts as 5.
TEST(GfxCommandStream, TextureNameGoesWithItsTerminatingZero)
{
    struct Case
    {
        const char* name;
        uint32_t length;
    };
    for (const Case& c : {Case{"", 1}, Case{nullptr, 1}, Case{"Hero", 5}})
    {
        CommandStreamBuffer buffer;
        buffer.Create(kCommandStreamRecording, 0);
        GfxCommandStream stream(buffer, true);
        stream.WriteSetTextureName(42, c.name);
        const uint8_t* bytes = buffer.GetBuffer();
        ASSERT_EQ(buffer.GetWrittenSize(), 24u + c.length);   // ID, padding, 16-byte record, name
        EXPECT_EQ(ReadU64(bytes + 8), 42u);
        EXPECT_EQ(ReadU32(bytes + 16), c.length);
        EXPECT_EQ(bytes[24 + c.length - 1], 0);
        if (c.name != nullptr)
        {
            EXPECT_EQ(std::memcmp(bytes + 24, c.name, c.length), 0);
        }
    }
}

// The limit is inclusive: of a 16384-byte ring, 8192 bytes still go inline and 8193 are cut into
// chunks. Nothing reads here, so each upload must fit into the empty ring.
TEST(GfxCommandStream, DataBlockIsInlineUpToHalfTheStreamAndLargeAboveIt)
{
    // 48-byte upload record: uint64 texture, int32 dimension, int32 data size at 12.
    auto upload = [](GfxCommandStream& stream, const Bytes& data) {
        return WriteUpload(stream, GfxCmd_UploadTexture2D, 48, 12, data);
    };
    Bytes half(8192);
    for (size_t i = 0; i < half.size(); ++i)
        half[i] = static_cast<uint8_t>(i * 13);
    {
        BlockRing ring(16384);
        GfxCommandStream stream(ring.buffer);
        EXPECT_FALSE(stream.UsesLargeBlock(8192));
        ASSERT_TRUE(upload(stream, half));
        // ID 0..4, record 8..56, the block's bytes 56..8248.
        EXPECT_EQ(ring.buffer.GetWriterPosition().position, 8248u);
        EXPECT_EQ(std::memcmp(ring.Ring() + 56, half.data(), half.size()), 0);
    }
    {
        BlockRing ring(16384);
        GfxCommandStream stream(ring.buffer);
        Bytes more = half;
        more.push_back(0x5A);
        EXPECT_TRUE(stream.UsesLargeBlock(8193));
        ASSERT_TRUE(upload(stream, more));
        // Size at 56; ceil(8193 / 4096) = 3 chunks of 4096, 4096 and 1 (padded to 4), each with its marker.
        const uint8_t* at = ring.Ring();
        EXPECT_EQ(ReadU32(at + 56), 8193u);
        EXPECT_EQ(std::memcmp(at + 60, more.data(), 4096), 0);
        EXPECT_EQ(ReadU32(at + 4156), CommandStreamBuffer::kLargeBlockMarker);
        EXPECT_EQ(std::memcmp(at + 4160, more.data() + 4096, 4096), 0);
        EXPECT_EQ(ReadU32(at + 8256), CommandStreamBuffer::kLargeBlockMarker);
        // The last chunk holds the one remaining byte at 8260, padded up to 8264. Its marker takes
        // 8264..8268, which is where the writer stops.
        EXPECT_EQ(at[8260], 0x5A);
        EXPECT_EQ(ReadU32(at + 8264), CommandStreamBuffer::kLargeBlockMarker);
        EXPECT_EQ(ring.buffer.GetWriterPosition().position, 8268u);
    }
    {
        // A display list keeps every block inline, however large.
        CommandStreamBuffer recording;
        recording.Create(kCommandStreamRecording, 0);
        GfxCommandStream stream(recording, true);
        EXPECT_FALSE(stream.UsesLargeBlock(1u << 20));
    }
    {
        // A 0-byte block only aligns to 4.
        BlockRing ring(64);
        GfxCommandStream stream(ring.buffer);
        // Moves the writer to 5, where the alignment can be seen: the empty block takes it to 8.
        // From an aligned position nothing would change.
        ring.buffer.GetWriteDataPointer(5, 4);
        stream.WriteDataBlock(nullptr, 0);
        EXPECT_EQ(ring.buffer.GetWriterPosition().position, 8u);
    }
}

TEST(GfxCommandStream, BlocksLargerThanTheRingPassBetweenThreads)
{
    // Half of the 8192-byte ring is 4096. So 4097 is just large enough to be chunked, 8192 equals
    // the ring, 20000 and 30001 exceed it several times, and 1 goes inline after a large block.
    const std::vector<uint32_t> sizes = {20000, 4097, 8192, 30001, 1};
    std::vector<Bytes> blocks;
    for (uint32_t size : sizes)
    {
        Bytes block(size);
        for (uint32_t i = 0; i < size; ++i)
            block[i] = static_cast<uint8_t>((i * 7 + size) & 0xFF);
        blocks.push_back(block);
    }
    CommandStreamBuffer ring;
    ring.Create(kCommandStreamThreaded, 8192);
    std::thread writerThread([&] {
        GfxCommandStream writer(ring);
        for (const Bytes& block : blocks)
            WriteUpload(writer, GfxCmd_UploadTexture3D, 40, 8, block);
        // Ends the reader's loop. No SubmitWrites follows, so the command itself has to make the
        // pending writes visible.
        writer.WriteCommand(GfxCmd_Quit, nullptr, 0);
    });
    GfxCommandStream reader(ring);
    std::vector<Bytes> received;
    for (;;)
    {
        const int32_t id = reader.ReadId();
        if (id != GfxCmd_UploadTexture3D)
        {
            EXPECT_EQ(id, GfxCmd_Quit);
            break;
        }
        // A large block is not in one piece in the ring, so the sink provides memory of the full
        // size and the chunks are gathered there as the writer sends them.
        CollectingSink sink;
        reader.ReadPayload(id, sink);
        ring.ReleaseReads();
        ASSERT_EQ(sink.values.size(), 2u);
        received.push_back(sink.values[1]);
    }
    writerThread.join();
    EXPECT_EQ(received, blocks);
}

// The writer asks for data and waits while the reader answers, so the two calls must pair up, one
// on each thread. The sizes cover an empty reply, a short one, an exactly full one and one of
// several rounds.
TEST(GfxCommandStream, ReadbackReturnsDataLongerThanItsCapacityInRounds)
{
    const uint32_t capacity = kGfxReadbackCapacity;
    for (uint32_t size : {0u, 100u, capacity, 2 * capacity + 100})
    {
        Bytes data(size);
        // Mixing in the higher byte makes successive stretches of 256 bytes differ, so rounds put
        // together in the wrong order would show.
        for (uint32_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(i ^ (i >> 8));
        CommandStreamBuffer ring;
        // The longest case uses 8 + 3 x (4 + capacity) bytes, which stays below 4 x capacity. The
        // position therefore does not wrap and can be compared with a plain sum.
        ring.Create(kCommandStreamThreaded, 4 * capacity);
        Bytes received(3 * capacity);
        uint32_t receivedBytes = 0;
        std::thread writerThread([&] {
            GfxCommandStream writer(ring);
            writer.WriteCommand(GfxCmd_ReadCaps, nullptr, 0);
            // The result is written on the writer's thread and read by the test only after the
            // join, so it needs no lock.
            receivedBytes = writer.RequestReadback(received.data(), static_cast<uint32_t>(received.size()));
        });
        GfxCommandStream reader(ring);
        ASSERT_EQ(reader.ReadId(), GfxCmd_ReadCaps);
        reader.ServeReadback(data.data(), size);
        writerThread.join();
        ASSERT_EQ(receivedBytes, size);
        EXPECT_EQ(Bytes(received.begin(), received.begin() + size), data);
        // Capacity, then one reply area per round: a full round asks for another, the short one ends it.
        const uint32_t rounds = size / capacity + 1;
        EXPECT_EQ(ring.GetReaderPosition().position, 8 + rounds * (4 + capacity)) << size;
    }
}

TEST(GfxCommandStream, InlineBlockOfHalfTheRingWrapsBehindTheValuesBeforeIt)
{
    // 120 matrix commands of 4 + 64 bytes end at 8160. The upload's ID takes 8160..8164, its record 8168..8216;
    // its 8192 bytes (half the ring, so inline) would end past 16384 and start at 0, which needs the reader to
    // have given back up to 8192, that is the ID and the record too.
    constexpr uint32_t kRing = 16384;
    constexpr int kMatrices = 120;
    Bytes block(kRing / 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 31 + 7);
    CommandStreamBuffer ring;
    ring.Create(kCommandStreamThreaded, kRing);
    std::thread writerThread([&] {
        GfxCommandStream writer(ring);
        float matrix[16] = {};
        const GfxCommandValue matrixValue{matrix, sizeof(matrix)};
        for (int i = 0; i < kMatrices; ++i)
        {
            // Numbers the matrices, so the reader can tell a lost or repeated command from a
            // correct one.
            matrix[0] = static_cast<float>(i);
            writer.WriteCommand(GfxCmd_SetWorldMatrix, &matrixValue, 1);
        }
        WriteUpload(writer, GfxCmd_UploadTexture2D, 48, 12, block);
        writer.WriteCommand(GfxCmd_Quit, nullptr, 0);
    });
    GfxCommandStream reader(ring);
    int matrices = 0;
    std::vector<Bytes> upload;
    uint32_t positionAfterUpload = 0;
    for (;;)
    {
        const int32_t id = reader.ReadId();
        if (id != GfxCmd_SetWorldMatrix && id != GfxCmd_UploadTexture2D)
        {
            EXPECT_EQ(id, GfxCmd_Quit);
            break;
        }
        CollectingSink sink;
        // The test releases only after this call returns. For the upload, the ID and record must
        // already be given back inside it, before the block is awaited; otherwise the writer would
        // wait for space and the reader for the block, both without end.
        reader.ReadPayload(id, sink);
        if (id == GfxCmd_SetWorldMatrix)
        {
            float first;
            std::memcpy(&first, sink.values[0].data(), 4);
            EXPECT_EQ(first, static_cast<float>(matrices));
            ++matrices;
        }
        else
        {
            upload = sink.values;
            // Taken before the next ReadId moves the reader on. A block at 0..8192 leaves it at
            // 8192.
            positionAfterUpload = ring.GetReaderPosition().position;
        }
        ring.ReleaseReads();
    }
    writerThread.join();
    EXPECT_EQ(matrices, kMatrices);
    ASSERT_EQ(upload.size(), 2u);
    EXPECT_EQ(ReadU32(upload[0].data() + 12), kRing / 2);
    EXPECT_EQ(upload[1], block);
    EXPECT_EQ(positionAfterUpload, kRing / 2);   // the block went to 0
}

TEST(GfxCommandStream, RingsAreMadeNoSmallerThanTheLeastAndRefuseRunsTheyCannotHold)
{
    struct Case
    {
        uint32_t requested;
        uint32_t made;
    };
    // 0 selects the default of 8 MB, and small requests are raised to 65536. Others are rounded up
    // to a multiple of 8, so 65537 becomes 65544 while 100000 stays, and the largest request is
    // held to 1 GB.
    for (const Case& c : {Case{0, 8u << 20}, Case{1, 16 * 4096}, Case{8192, 16 * 4096}, Case{16 * 4096 + 1, 16 * 4096 + 8},
                          Case{100000, 100000}, Case{0xFFFFFFFFu, 1u << 30}})
        EXPECT_EQ(GfxCommandStream::GetRingBytes(c.requested), c.made) << c.requested;
    // The least ring holds a read-back reply area (4 + capacity bytes) twice over.
    EXPECT_GE(kGfxMinimumRingBytes, 2 * (4 + static_cast<uint32_t>(kGfxReadbackCapacity)) + 8);

    CommandStreamBuffer ring;
    // The return value is the size actually made, which a caller should use in place of its
    // request: 4096 became 65536.
    ASSERT_EQ(GfxCommandStream::CreateRing(ring, 4096), 65536u);
    EXPECT_EQ(ring.GetBufferSize(), 65536u);
    EXPECT_EQ(ring.GetMode(), kCommandStreamThreaded);
    GfxCommandStream writer(ring);

    // Bone poses: ID, 4 bytes padding, pointer, count, then 64 bytes a bone, all held until the command ends. The
    // bound counts the values' own bytes (16 + 64 a bone): a quarter of the ring (16384) takes 255 bones (16336)
    // but not 256 (16400).
    std::vector<float> poses(256 * 16, 1.0f);
    // Any address will do for this pointer value, as writing the command only copies it.
    const void* info = &poses;
    auto bonePoses = [&](GfxCommandStream& stream, int32_t bones) {
        const GfxCommandValue values[3] = {{&info, 8}, {&bones, 4}, {poses.data(), static_cast<uint32_t>(bones) * 64u}};
        return stream.WriteCommand(GfxCmd_UpdateSkinBonePoses, values, 3);
    };
    {
        LogCapture log;
        EXPECT_FALSE(bonePoses(writer, 256));
        // The size is checked before the ID is written, so the writer has not moved.
        EXPECT_EQ(ring.GetWriterPosition().position, 0u);
        EXPECT_EQ(log.Count("Gfx command does not fit the command stream: GfxCmd_UpdateSkinBonePoses (16400 bytes "
                            "between blocks, at most 16384)"),
                  1);
    }
    ASSERT_TRUE(bonePoses(writer, 255));
    // 4 bytes of ID, 4 of padding, 8 of pointer and 4 of count make 20, and 255 x 64 = 16320 bytes
    // of poses end at 16340. The ID and padding are in the position but not in the 16336 bytes
    // measured against the bound.
    EXPECT_EQ(ring.GetWriterPosition().position, 20 + 255 * 64u);

    // A block is a piece of its own: half the ring goes inline after the command's record. The ID starts at
    // 16340, so the record needs no padding.
    const uint32_t afterPoses = ring.GetWriterPosition().position;
    // Counted together with its record, this block would be far over the quarter-ring bound; it is
    // accepted because the bound applies to the bytes between blocks. It ends at 49160, so the
    // ring does not wrap.
    ASSERT_TRUE(WriteUpload(writer, GfxCmd_UploadTexture2D, 48, 12, Bytes(32768, 0x3C)));
    EXPECT_EQ(ring.GetWriterPosition().position, afterPoses + 4 + 48 + 32768);

    // A display list grows, so it takes the 256 bones.
    CommandStreamBuffer recording;
    recording.Create(kCommandStreamRecording, 0);
    GfxCommandStream list(recording, true);
    EXPECT_TRUE(bonePoses(list, 256));
    // 20 + 16384 = 16404 bytes. The bound exists because a ring has a fixed size, so it does not
    // apply to a list.
    EXPECT_EQ(recording.GetWrittenSize(), 20 + 256 * 64u);
}
