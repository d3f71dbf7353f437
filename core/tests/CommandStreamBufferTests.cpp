// Tests of the command stream buffer: recording growth, large blocks, wrapping, waiting and a threaded stream.
#include "core/CommandStreamBuffer.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Sixteen bytes with only 4-byte natural alignment, so the tests pass the alignment of 16
// explicitly on both the write and the read.
struct Value16
{
    uint32_t words[4];
};

// Copies the bytes out instead of casting the pointer, so any offset works whatever its alignment.
// The value is in the machine's own byte order, as the buffer stored it.
uint32_t ReadU32At(const uint8_t* bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

// The bytes depend only on size and seed, so a reader thread can rebuild the expected payload
// without sharing memory with the writer. The top byte of the state is used because the low bits
// of a generator modulo 2^32 repeat after short periods.
std::vector<uint8_t> MakePattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed;
    for (uint8_t& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

TEST(CommandStreamBuffer, ConstructedAndDestroyedStateIsAnEmptyReplay)
{
    CommandStreamBuffer buffer;
    EXPECT_EQ(buffer.GetMode(), kCommandStreamAttached);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(buffer.GetWrittenSize(), 0u);

    buffer.Create(kCommandStreamThreaded, 256);
    EXPECT_NE(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetBuffer()) % 16, 0u);
    EXPECT_EQ(buffer.GetWriterPosition().limit, 256u);
    // A fresh ring reports its whole size here although nothing was written, so in this mode the
    // value is not a count of submitted bytes. In recording mode, below, it does follow the bytes
    // recorded.
    EXPECT_EQ(buffer.GetWrittenSize(), 256u);
    buffer.Destroy();
    EXPECT_EQ(buffer.GetMode(), kCommandStreamAttached);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(buffer.GetBufferSize(), 0u);
    EXPECT_EQ(buffer.GetWriterPosition().limit, 0u);
}

// Each growth adds the larger of the requested size and 8192: 0 + 8192 for the 100-byte request,
// 8192 + 10000 = 18192 for the large one, and 18192 + 8192 = 26384 for the last word.
TEST(CommandStreamBuffer, RecordingGrowsByTheValueOrTheMinimumGrowth)
{
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamRecording, 0);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);

    const std::vector<uint8_t> first = MakePattern(100, 1);
    std::memcpy(buffer.GetWriteDataPointer(100), first.data(), first.size());
    EXPECT_EQ(buffer.GetBufferSize(), 8192u);
    EXPECT_EQ(buffer.GetWrittenSize(), 100u);

    // Only the position matters here, so the returned memory is left unfilled. A request that ends
    // exactly at the buffer's size must not grow it, and it puts the next value at offset 8192.
    buffer.GetWriteDataPointer(8192 - 100);  // exactly full
    EXPECT_EQ(buffer.GetBufferSize(), 8192u);

    const std::vector<uint8_t> second = MakePattern(10000, 2);
    std::memcpy(buffer.GetWriteDataPointer(10000), second.data(), second.size());
    EXPECT_EQ(buffer.GetBufferSize(), 18192u);
    EXPECT_EQ(buffer.GetWrittenSize(), 18192u);
    // Growing kept what was recorded.
    EXPECT_EQ(std::memcmp(buffer.GetBuffer(), first.data(), first.size()), 0);
    // The buffer address is fetched again after the growth, so the check does not depend on the
    // memory staying where it was.
    EXPECT_EQ(std::memcmp(buffer.GetBuffer() + 8192, second.data(), second.size()), 0);

    // A small value over the end grows by the minimum.
    buffer.WriteValueType<uint32_t>(5);
    EXPECT_EQ(buffer.GetBufferSize(), 18192u + 8192u);
    EXPECT_EQ(buffer.GetWrittenSize(), 18196u);
}

// The 10000 bytes split into 4096 + 4096 + 1808. With the 4-byte size slot and a 4-byte marker
// after each chunk, that makes 4 + 4100 + 4100 + 1812 = 10016 bytes.
TEST(CommandStreamBuffer, LargeBlockLayoutIsSizeThenChunksEachWithAMarker)
{
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamRecording, 0);
    const std::vector<uint8_t> block = MakePattern(10000, 3);
    buffer.WriteLargeBlock(block.data(), 10000, 4, 4096);

    const uint8_t* bytes = buffer.GetBuffer();
    ASSERT_EQ(buffer.GetWrittenSize(), 10016u);
    EXPECT_EQ(ReadU32At(bytes, 0), 10000u);                              // size slot
    EXPECT_EQ(std::memcmp(bytes + 4, block.data(), 4096), 0);           // chunk of 4096
    EXPECT_EQ(ReadU32At(bytes, 4100), 1234u);                           // marker
    EXPECT_EQ(std::memcmp(bytes + 4104, block.data() + 4096, 4096), 0); // chunk of 4096
    EXPECT_EQ(ReadU32At(bytes, 8200), 1234u);
    EXPECT_EQ(std::memcmp(bytes + 8204, block.data() + 8192, 1808), 0); // chunk of 1808
    EXPECT_EQ(ReadU32At(bytes, 10012), 1234u);
    // There was no SubmitWrites call: writing a large block publishes its own bytes, up to and
    // including the last marker.
    EXPECT_EQ(buffer.GetWriterPosition().publishedPosition.load(), 10016u);
}

// Both the start and the length of a chunk are rounded up to the alignment. The first 20 bytes
// therefore take 32, and after the marker ends at 52 the next chunk starts at 64. The final 10
// bytes take 16.
TEST(CommandStreamBuffer, LargeBlockChunksAreAlignedAndPadded)
{
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamRecording, 0);
    const std::vector<uint8_t> block = MakePattern(50, 4);
    buffer.WriteLargeBlock(block.data(), 50, 16, 20);
    // size at 0; chunk 20 -> [16, 48); marker at 48; chunk 20 -> [64, 96); marker 96; chunk 10 -> [112, 128); marker 128.
    const uint8_t* bytes = buffer.GetBuffer();
    ASSERT_EQ(buffer.GetWrittenSize(), 132u);
    EXPECT_EQ(ReadU32At(bytes, 0), 50u);
    EXPECT_EQ(std::memcmp(bytes + 16, block.data(), 20), 0);
    EXPECT_EQ(ReadU32At(bytes, 48), 1234u);
    EXPECT_EQ(std::memcmp(bytes + 64, block.data() + 20, 20), 0);
    EXPECT_EQ(ReadU32At(bytes, 96), 1234u);
    EXPECT_EQ(std::memcmp(bytes + 112, block.data() + 40, 10), 0);
    EXPECT_EQ(ReadU32At(bytes, 128), 1234u);
}

// The reads must repeat the writes with the same types, alignments, block sizes and chunk size,
// because those arguments decide where each item lies. The words 77 and 78 after the blocks show
// that the reader ends each block at the right offset.
TEST(CommandStreamBuffer, RecordingReplaysThroughAnAttachedBuffer)
{
    CommandStreamBuffer recording;
    recording.Create(kCommandStreamRecording, 0);
    const std::vector<uint8_t> block = MakePattern(9000, 5);
    recording.WriteValueType<uint32_t>(0xC0FFEEu);
    // The word before ends at 4, so the alignment moves this value to [16, 32). Reading it back
    // without the 16 would start at offset 4.
    recording.WriteValueType<Value16>(Value16{{1, 2, 3, 4}}, 16);
    recording.WriteLargeBlock(block.data(), 9000, 4, 4096);
    recording.WriteValueType<uint32_t>(77);
    recording.WriteLargeBlock(block.data(), 9000, 4, 4096);
    recording.WriteValueType<uint32_t>(78);
    recording.SubmitWrites();

    CommandStreamBuffer replay;
    replay.AttachForReading(recording.GetBuffer(), recording.GetWrittenSize());
    // The whole recording is readable at once, so a replay on the same thread has no writer to
    // wait for.
    EXPECT_EQ(replay.GetReaderPosition().limit, recording.GetWrittenSize());
    EXPECT_EQ(replay.ReadValueType<uint32_t>(), 0xC0FFEEu);
    const Value16 value = replay.ReadValueType<Value16>(16);
    EXPECT_EQ(value.words[0], 1u);
    EXPECT_EQ(value.words[3], 4u);
    std::vector<uint8_t> copy(9000, 0);
    replay.ReadLargeBlock(copy.data(), 9000, 4, 4096);
    EXPECT_EQ(copy, block);
    EXPECT_EQ(replay.ReadValueType<uint32_t>(), 77u);
    // A null destination consumes the same ranges.
    replay.ReadLargeBlock(nullptr, 9000, 4, 4096);
    EXPECT_EQ(replay.ReadValueType<uint32_t>(), 78u);
    EXPECT_EQ(replay.GetReaderPosition().position, recording.GetWrittenSize());

    // Destroying the replay leaves the recorded memory to the recording.
    replay.Destroy();
    EXPECT_EQ(ReadU32At(recording.GetBuffer(), 0), 0xC0FFEEu);
}

// A value is not split across the end of the ring. The 14 words fill 56 of the 64 bytes, the
// 16-byte value goes to offset 0 of the next lap, and the last 8 bytes stay unused.
TEST(CommandStreamBuffer, ValueOverTheEndWrapsToTheNextLapOnBothSides)
{
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamThreaded, 64);
    for (uint32_t i = 0; i < 14; ++i)
        buffer.WriteValueType<uint32_t>(i);
    buffer.SubmitWrites();
    for (uint32_t i = 0; i < 14; ++i)
        EXPECT_EQ(buffer.ReadValueType<uint32_t>(), i);
    // The release must come before the next write. The writer's new lap may only use space the
    // reader has published as free, and on a single thread nobody else could release it while the
    // writer waited.
    buffer.ReleaseReads();

    // At offset 56 a 16-byte value would end at 72, 8 bytes beyond the buffer.
    const Value16 written{{11, 22, 33, 44}};
    void* place = buffer.GetWriteDataPointer(sizeof(Value16), 16);
    std::memcpy(place, &written, sizeof(written));
    EXPECT_EQ(place, buffer.GetBuffer());
    EXPECT_EQ(buffer.GetWriterPosition().lap, 1u);
    EXPECT_EQ(buffer.GetWriterPosition().position, 16u);
    EXPECT_EQ(buffer.GetWriterPosition().limit, 56u);  // the reader's published position, one lap behind
    buffer.SubmitWrites();
    // The writer's own lap changes as soon as space is taken, but the reader sees the new lap only
    // through the published pair, which SubmitWrites updates.
    EXPECT_EQ(buffer.GetWriterPosition().publishedLap.load(), 1u);

    // Asking with the same size and alignment as the writer makes the reader wrap at the same
    // point and arrive at the same address.
    const void* read = buffer.GetReadDataPointer(sizeof(Value16), 16);
    EXPECT_EQ(read, buffer.GetBuffer());
    EXPECT_EQ(std::memcmp(read, &written, sizeof(written)), 0);
    EXPECT_EQ(buffer.GetReaderPosition().lap, 1u);
    EXPECT_EQ(buffer.GetReaderPosition().position, 16u);
    buffer.ReleaseReads();
    EXPECT_EQ(buffer.GetReaderPosition().publishedLap.load(), 1u);
    EXPECT_EQ(buffer.GetReaderPosition().publishedPosition.load(), 16u);
}

// The buffer pointer is set before the thread starts and then only read. The flag is atomic
// because the test thread looks at it while the writer thread may still be running.
struct BlockedWriter
{
    CommandStreamBuffer* buffer = nullptr;
    std::atomic<bool> written{false};
};

void* WriteIntoTheReadersRange(void* data)
{
    BlockedWriter* writer = static_cast<BlockedWriter*>(data);
    writer->buffer->WriteValueType<Value16>(Value16{{5, 6, 7, 8}}, 16);
    writer->buffer->SubmitWrites();
    // Set after the write and its submission, so a true value means that the writer got past its
    // wait.
    writer->written.store(true);
    return nullptr;
}

// Positions alone cannot tell a full ring from an empty one. After the wrap both sides stand at
// 16, and only the laps, 1 for the writer and 0 for the reader, show that the space ahead still
// holds unread words.
TEST(CommandStreamBuffer, WriterALapAheadWaitsForTheReaderToRelease)
{
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamThreaded, 64);
    for (uint32_t i = 0; i < 14; ++i)
        buffer.WriteValueType<uint32_t>(i);
    buffer.SubmitWrites();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(buffer.ReadValueType<uint32_t>(), i);
    buffer.ReleaseReads();  // reader published at 16, lap 0

    buffer.WriteValueType<Value16>(Value16{{1, 2, 3, 4}}, 16);  // wraps into [0, 16): fits exactly
    EXPECT_EQ(buffer.GetWriterPosition().lap, 1u);
    buffer.SubmitWrites();

    // The next 16 bytes [16, 32) pass the reader's published 16: the writer must wait.
    BlockedWriter writer;
    writer.buffer = &buffer;
    Thread thread;
    thread.Run(&WriteIntoTheReadersRange, &writer);
    // A slow start of the thread cannot make the next check fail, since the flag is then still
    // false. The pause also gives the writer time to reach its wait, which the later check for a
    // positive wait time relies on.
    ThreadSleep(0.05);
    EXPECT_FALSE(writer.written.load());

    for (uint32_t i = 4; i < 8; ++i)
        EXPECT_EQ(buffer.ReadValueType<uint32_t>(), i);
    // Reading words 4 to 7 moves only the reader's private position. This call publishes 32, which
    // is just enough for the blocked range [16, 32).
    buffer.ReleaseReads();  // reader published at 32
    // Joining first means the flag and the wait time are read when the writer thread can no longer
    // change them.
    thread.WaitForExit();
    EXPECT_TRUE(writer.written.load());
    EXPECT_GT(buffer.GetWriterWaitSeconds(), 0.0);

    for (uint32_t i = 8; i < 14; ++i)
        EXPECT_EQ(buffer.ReadValueType<uint32_t>(), i);
    // After word 13 the reader is at 56 and wraps as the writer did, finding the first value at
    // [0, 16) and the second, once blocked, at [16, 32).
    EXPECT_EQ(buffer.ReadValueType<Value16>(16).words[0], 1u);
    EXPECT_EQ(buffer.ReadValueType<Value16>(16).words[0], 5u);
}

// A stream of commands both threads derive from the same seed: kind 0 a word, kind 1 an aligned
// 16-byte value, kind 2 a variable payload, kind 3 a large block through the ring.
struct StreamCommand
{
    uint32_t kind = 0;
    uint32_t size = 0;
    uint32_t seed = 0;
};

// The generator makes the same list on each run. Kind 3 survives only where the index is a
// multiple of 7 and otherwise becomes kind 2, which leaves roughly one command in 28 as a large
// block.
std::vector<StreamCommand> MakeCommandSequence(size_t count)
{
    std::vector<StreamCommand> commands(count);
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1664525u + 1013904223u;
        StreamCommand& command = commands[i];
        command.kind = (state >> 16) % 4;
        if (command.kind == 3 && i % 7 != 0)
            command.kind = 2;  // keep large blocks rare
        // Payloads are 1 to 300 bytes and large blocks 3000 to 4999. The other kinds have a fixed
        // layout and keep size 0.
        command.size = command.kind == 2 ? 1 + (state >> 8) % 300 : command.kind == 3 ? 3000 + (state >> 4) % 2000 : 0;
        command.seed = static_cast<uint32_t>(i);
    }
    return commands;
}

// Smaller than any large block in the generated sequence, so such a block can pass only if the
// reader frees chunks while the writer is still inside it.
constexpr uint32_t kStreamRingBytes = 1024;
constexpr uint32_t kStreamChunkBytes = 256;

// Shared by both threads. The commands are only read, and the consumer alone stores the mismatch
// count. The chunk size must be the same on both sides because it decides where the markers fall.
struct StreamSide
{
    CommandStreamBuffer* buffer = nullptr;
    const std::vector<StreamCommand>* commands = nullptr;
    uint32_t chunkBytes = kStreamChunkBytes;
    std::atomic<int32_t> mismatches{0};
};

// Runs on the writing side and must mirror ConsumeCommands item by item, including alignments and
// padding. Each command is submitted on its own, so the consumer can follow without waiting for
// the whole list.
void* ProduceCommands(void* data)
{
    StreamSide* side = static_cast<StreamSide*>(data);
    CommandStreamBuffer& buffer = *side->buffer;
    for (const StreamCommand& command : *side->commands)
    {
        buffer.WriteValueType<uint32_t>(command.kind);
        switch (command.kind)
        {
        case 0: buffer.WriteValueType<uint32_t>(command.seed * 3u); break;
        case 1: buffer.WriteValueType<Value16>(Value16{{command.seed, 1, 2, ~command.seed}}, 16); break;
        case 2:
        {
            const std::vector<uint8_t> payload = MakePattern(command.size, command.seed);
            buffer.WriteValueType<uint32_t>(command.size);
            // The space is rounded up to a multiple of 4 so that the next word follows directly: 5
            // bytes take 8. Only the real bytes are copied, and the reader compares only those.
            std::memcpy(buffer.GetWriteDataPointer((command.size + 3) & ~3u), payload.data(), payload.size());
            break;
        }
        case 3:
        {
            const std::vector<uint8_t> payload = MakePattern(command.size, command.seed);
            // Publishes the kind word before the block starts, so the consumer can already read
            // it. The message tests further down leave this call out on purpose to cover the other
            // case.
            buffer.SubmitWrites();
            buffer.WriteLargeBlock(payload.data(), command.size, 4, side->chunkBytes);
            break;
        }
        }
        buffer.SubmitWrites();
    }
    return nullptr;
}

// Follows the expected command list, not the kinds it reads. A wrong word is therefore counted but
// cannot change which layout is read next.
void* ConsumeCommands(void* data)
{
    StreamSide* side = static_cast<StreamSide*>(data);
    CommandStreamBuffer& buffer = *side->buffer;
    int32_t mismatches = 0;
    for (const StreamCommand& command : *side->commands)
    {
        if (buffer.ReadValueType<uint32_t>() != command.kind)
            ++mismatches;
        switch (command.kind)
        {
        case 0: mismatches += buffer.ReadValueType<uint32_t>() != command.seed * 3u; break;
        case 1:
        {
            const Value16 value = buffer.ReadValueType<Value16>(16);
            // The two comparisons are joined by a logical or, so a damaged value counts once.
            mismatches += value.words[0] != command.seed || value.words[3] != ~command.seed;
            break;
        }
        case 2:
        {
            const std::vector<uint8_t> expected = MakePattern(command.size, command.seed);
            mismatches += buffer.ReadValueType<uint32_t>() != command.size;
            // Points into the ring itself, so the comparison has to finish before ReleaseReads
            // below lets the writer reuse those bytes.
            const void* payload = buffer.GetReadDataPointer((command.size + 3) & ~3u);
            mismatches += std::memcmp(payload, expected.data(), expected.size()) != 0;
            break;
        }
        case 3:
        {
            const std::vector<uint8_t> expected = MakePattern(command.size, command.seed);
            std::vector<uint8_t> copy(command.size, 0);
            buffer.ReadLargeBlock(copy.data(), command.size, 4, side->chunkBytes);
            mismatches += copy != expected;
            break;
        }
        }
        buffer.ReleaseReads();
    }
    // Counted in a local variable and stored once at the end, so the total is meaningful only
    // after the thread has been joined.
    side->mismatches.store(mismatches);
    return nullptr;
}

TEST(CommandStreamBuffer, ProducerAndConsumerThreadsAgreeOnEveryCommand)
{
    const std::vector<StreamCommand> commands = MakeCommandSequence(20000);
    size_t largeBlocks = 0;
    for (const StreamCommand& command : commands)
        largeBlocks += command.kind == 3;
    // Guards the test itself: without enough large blocks in the sequence, agreement between the
    // threads would say little about streaming through the ring.
    ASSERT_GT(largeBlocks, 100u);

    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamThreaded, kStreamRingBytes);
    StreamSide side;
    side.buffer = &buffer;
    side.commands = &commands;
    Thread producer;
    Thread consumer;
    consumer.Run(&ConsumeCommands, &side);
    producer.Run(&ProduceCommands, &side);
    // Both threads use the buffer, the command list and the side record on this stack frame, so
    // both must finish before the checks and before the function returns.
    producer.WaitForExit();
    consumer.WaitForExit();

    EXPECT_EQ(side.mismatches.load(), 0);
    // Both sides went round the ring the same number of times and met at the same place.
    EXPECT_GT(buffer.GetWriterPosition().lap, 100u);
    EXPECT_EQ(buffer.GetWriterPosition().lap, buffer.GetReaderPosition().lap);
    EXPECT_EQ(buffer.GetWriterPosition().position, buffer.GetReaderPosition().position);
}

TEST(CommandStreamBuffer, LargeBlockStreamsThroughASmallerRing)
{
    // The 10000-byte block passes a 4608-byte ring in 4096-byte chunks, each freed by the reader before
    // the next one fits.
    const std::vector<StreamCommand> commands = {{3, 10000, 9}, {0, 0, 10}, {2, 100, 11}};
    CommandStreamBuffer buffer;
    buffer.Create(kCommandStreamThreaded, 4608);
    StreamSide side;
    side.buffer = &buffer;
    side.commands = &commands;
    // Must be set before the consumer starts, as both sides read it. A chunk with its marker takes
    // 4100 bytes and fits the 4608-byte ring once, but not twice.
    side.chunkBytes = 4096;
    Thread consumer;
    consumer.Run(&ConsumeCommands, &side);
    // The test thread is the producer here, so only the consumer needs a thread of its own.
    ProduceCommands(&side);
    consumer.WaitForExit();
    EXPECT_EQ(side.mismatches.load(), 0);
    // The kind word and the size slot end at 8, and the first chunk with its marker at 4108. The
    // second chunk does not fit behind that and starts lap 1, ending at 4100 with its marker. The
    // last 1808 bytes start lap 2 and end at 1812. The word command adds 8 bytes and the payload
    // command 4 + 4 + 100, which gives 1928.
    EXPECT_EQ(buffer.GetWriterPosition().lap, 2u);
    EXPECT_EQ(buffer.GetReaderPosition().position, 1928u);
}

// Messages whose large blocks follow the caller's command words with no submission in between, as a
// renderer writes "draw, then its vertex data": the writer may have to wait for space inside the block.
constexpr uint32_t kMessageCount = 300000;
constexpr uint32_t kMessageChunkBytes = 4096;

// Mixes message number and byte index, so data left from another message or shifted by some bytes
// is likely to differ. The unsigned products wrap modulo 2^32, which is well defined and the same
// on both threads.
uint8_t MessageByte(uint32_t message, uint32_t index)
{
    return static_cast<uint8_t>((message * 2654435761u + index * 40503u) >> 13);
}

// 0: one word; 1: a small payload; 2 (one in 40): a large block of up to three chunks, 4- or 16-aligned.
uint32_t MessageKind(uint32_t message)
{
    // The large kind is tested first and wins where both conditions hold: 87 leaves 7 modulo 40
    // and is also divisible by 3, and it becomes kind 2. Message 9 is kind 1 and message 8 is kind
    // 0.
    return message % 40 == 7 ? 2 : message % 3 == 0 ? 1 : 0;
}

uint32_t MessageSize(uint32_t message)
{
    const uint32_t kind = MessageKind(message);
    // Large blocks have 1 to 12288 bytes. For message 7, 55433 modulo 12288 is 6281, so the size
    // is 6282: one full chunk and one of 2186 bytes. Small payloads have 1 to 120 bytes.
    return kind == 2 ? 1 + (message * 7919u) % (3 * kMessageChunkBytes) : kind == 1 ? 1 + message % 120 : 4;
}

struct MessageStream
{
    CommandStreamBuffer* buffer = nullptr;
    std::atomic<uint32_t> received{0};
    std::atomic<uint32_t> mismatches{0};
};

void* ProduceMessages(void* data)
{
    CommandStreamBuffer& buffer = *static_cast<MessageStream*>(data)->buffer;
    // Sized once for the largest block, three full chunks, and refilled for each message that has
    // a payload.
    std::vector<uint8_t> payload(3 * kMessageChunkBytes);
    for (uint32_t message = 0; message < kMessageCount; ++message)
    {
        const uint32_t kind = MessageKind(message);
        const uint32_t size = MessageSize(message);
        buffer.WriteValueType<uint32_t>(message);
        buffer.WriteValueType<uint32_t>(kind);
        if (kind == 0)
        {
            buffer.WriteValueType<uint32_t>(message ^ 0xA5A5A5A5u);
        }
        else
        {
            for (uint32_t i = 0; i < size; ++i)
                payload[i] = MessageByte(message, i);
            // Written for both payload kinds. A large block also carries its own size slot, so its
            // size is in the stream twice. These three words are still unsubmitted when the block
            // begins, and a block longer than the ring can finish only if they become readable
            // while it is being written.
            buffer.WriteValueType<uint32_t>(size);
            if (kind == 1)
                std::memcpy(buffer.GetWriteDataPointer((size + 3) & ~3u), payload.data(), size);
            else
                buffer.WriteLargeBlock(payload.data(), size, message % 2 == 0 ? 4 : 16, kMessageChunkBytes);
        }
        buffer.SubmitWrites();
    }
    return nullptr;
}

// Computes kind and size from the message number and uses the words read from the stream only for
// comparison, so its reads stay in step with ProduceMessages.
void* ConsumeMessages(void* data)
{
    MessageStream* stream = static_cast<MessageStream*>(data);
    CommandStreamBuffer& buffer = *stream->buffer;
    std::vector<uint8_t> payload(3 * kMessageChunkBytes);
    uint32_t mismatches = 0;
    for (uint32_t message = 0; message < kMessageCount; ++message)
    {
        const uint32_t kind = MessageKind(message);
        const uint32_t size = MessageSize(message);
        mismatches += buffer.ReadValueType<uint32_t>() != message;
        mismatches += buffer.ReadValueType<uint32_t>() != kind;
        if (kind == 0)
        {
            mismatches += buffer.ReadValueType<uint32_t>() != (message ^ 0xA5A5A5A5u);
        }
        else
        {
            mismatches += buffer.ReadValueType<uint32_t>() != size;
            // Large blocks are copied out to this buffer because their chunks are separated by
            // markers and may lie on different laps. A small payload is one contiguous range and
            // is checked in place in the ring.
            const uint8_t* bytes = payload.data();
            if (kind == 1)
                bytes = static_cast<const uint8_t*>(buffer.GetReadDataPointer((size + 3) & ~3u));
            else
                buffer.ReadLargeBlock(payload.data(), size, message % 2 == 0 ? 4 : 16, kMessageChunkBytes);
            for (uint32_t i = 0; i < size; ++i)
            {
                if (bytes[i] != MessageByte(message, i))
                {
                    ++mismatches;
                    // One wrong byte is enough, so a damaged payload counts once and not once per
                    // byte.
                    break;
                }
            }
        }
        // Comes after the byte comparison, since for a small payload the bytes still belong to the
        // ring until they are released.
        buffer.ReleaseReads();
        // Relaxed order is enough because the count guards no other data and the test reads it
        // after joining the thread.
        stream->received.store(message + 1, std::memory_order_relaxed);
    }
    stream->mismatches.store(mismatches);
    return nullptr;
}

TEST(CommandStreamBuffer, LargeBlocksBehindUnsubmittedWordsPassRingsOfTwoChunksAndMore)
{
    // The rings hold 2, 4 and 16 chunks' worth of bytes. With the size slot and markers, two full
    // chunks do not fit the smallest at once. The 7500 large blocks average about 6 KB, some 46 MB
    // in all, which takes even the largest ring well past 100 laps.
    for (const uint32_t ringBytes : {8192u, 16384u, 65536u})
    {
        SCOPED_TRACE(ringBytes);
        CommandStreamBuffer buffer;
        buffer.Create(kCommandStreamThreaded, ringBytes);
        MessageStream stream;
        stream.buffer = &buffer;
        Thread producer;
        Thread consumer;
        consumer.Run(&ConsumeMessages, &stream);
        producer.Run(&ProduceMessages, &stream);
        producer.WaitForExit();
        consumer.WaitForExit();

        EXPECT_EQ(stream.received.load(), kMessageCount);
        EXPECT_EQ(stream.mismatches.load(), 0u);
        EXPECT_GT(buffer.GetWriterPosition().lap, 100u);
        EXPECT_EQ(buffer.GetWriterPosition().lap, buffer.GetReaderPosition().lap);
        EXPECT_EQ(buffer.GetWriterPosition().position, buffer.GetReaderPosition().position);
    }
}

// Room for ten 32-bit record words, 40 bytes, followed by a ring of 64 bytes.
struct InBlockRing
{
    alignas(16) uint8_t bytes[40 + 64];
};

TEST(CommandStreamBuffer, InBlockRingKeepsItsRecordsAtTheBlockStart)
{
    InBlockRing block;
    // Filled with a nonzero pattern so that the zeros expected in the records must have been
    // written by the buffer.
    std::memset(block.bytes, 0xAB, sizeof(block.bytes));
    CommandStreamBuffer buffer;
    // The size passed is that of the whole block. The records take the first 40 of the 104 bytes
    // and the ring gets the rest.
    buffer.CreateInBlock(kCommandStreamInBlock, sizeof(block.bytes), block.bytes);
    EXPECT_EQ(buffer.GetBuffer(), block.bytes + 40);
    EXPECT_EQ(buffer.GetBufferSize(), 64u);

    buffer.WriteValueType<uint32_t>(0x11223344u);
    buffer.WriteValueType<uint32_t>(0x55667788u);
    buffer.SubmitWrites();
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 0x11223344u);
    buffer.ReleaseReads();

    // Reader record: position, limit, lap, published position, published lap; then the writer's.
    const uint32_t expectedRecords[10] = {4, 8, 0, 4, 0, 8, 64, 0, 8, 0};
    // One of the two submitted words was read and released. The reader therefore stands at 4 with
    // limit 8, the writer's published position, while the writer stands at 8 and may still go up
    // to the ring's end at 64.
    for (size_t i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadU32At(block.bytes, i * 4), expectedRecords[i]);
    }
    EXPECT_EQ(ReadU32At(block.bytes, 40), 0x11223344u);
    EXPECT_EQ(ReadU32At(block.bytes, 44), 0x55667788u);

    // The block stays the caller's: destroying clears the records and frees nothing.
    buffer.Destroy();
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(ReadU32At(block.bytes, i * 4), 0u);
    // Only the records are cleared, so the ring's contents remain as they were written.
    EXPECT_EQ(ReadU32At(block.bytes, 44), 0x55667788u);
}

// The vector owns the memory and frees it at the end of the test, so Destroy must leave it alone
// even in the mode where Create provides the memory itself. The word at offset 40, the first of
// the ring, is still readable afterwards.
TEST(CommandStreamBuffer, ThreadedRingInACallersBlockIsNotFreed)
{
    std::vector<uint8_t> block(40 + 256);
    CommandStreamBuffer buffer;
    buffer.CreateInBlock(kCommandStreamThreaded, static_cast<uint32_t>(block.size()), block.data());
    buffer.WriteValueType<uint32_t>(9);
    buffer.SubmitWrites();
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 9u);
    buffer.ReleaseReads();
    buffer.Destroy();
    EXPECT_EQ(ReadU32At(block.data(), 40), 9u);
}
}
