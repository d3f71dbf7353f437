// BZip2Stream: bzip2 decompression over libbz2.
#include "kits/ravlex/BZip2Stream.h"

#include <bzlib.h>

namespace ravlex {

namespace {

// Presents bzip2 data from another stream as a read-only, forward-only stream of decompressed
// bytes. The constructor sets up a libbz2 decoder whose state lives on the collected heap. Read
// refills the input buffer from the base stream and decodes straight into the caller's array.
// Unused input and decoder state carry over between reads, so the input buffer must stay untouched
// until it is used up. Dispose ends the decoder and closes the base stream.
constexpr int32_t kBZip2InputBytes = 16384;

// The decoder's tables live on the collected heap (scanned, since they point at each other), so a
// stream dropped without Dispose leaks nothing.
void* BZip2Allocate(void*, int count, int size)
{
    return AllocateScanned(static_cast<size_t>(count) * static_cast<size_t>(size));
}

// Does nothing on purpose: the collector reclaims the blocks that BZip2Allocate handed out.
void BZip2Free(void*, void*) {}

bz_stream* BZip2DecoderOf(BZip2Stream* stream)
{
    return static_cast<bz_stream*>(stream->decoder);
}

} // namespace

BZip2Stream::BZip2Stream(Stream* input)
{
    if (!input)
        Raise<ArgumentNullException>("Value cannot be null.");
    baseStream = input;
    inputBuffer = NewArray<uint8_t>(kBZip2InputBytes);
    bz_stream* state = static_cast<bz_stream*>(AllocateScanned(sizeof(bz_stream)));
    // The allocation hooks must be in place before BZ2_bzDecompressInit, which already allocates
    // through them.
    state->bzalloc = &BZip2Allocate;
    state->bzfree = &BZip2Free;
    if (BZ2_bzDecompressInit(state, 0, 0) != BZ_OK)
        Raise<IOException>("Invalid bzip2 data.");
    // Stored only once initialisation has succeeded.
    decoder = state;
}

int64_t BZip2Stream::Length()
{
    StreamRaiseNotSupported("This stream does not support seek operations.");
}

int64_t BZip2Stream::Position()
{
    if (!isOpen)
        StreamRaiseClosed();
    // Counts the decompressed bytes handed out so far, not the position in the compressed input.
    return totalOut;
}

void BZip2Stream::SetPosition(int64_t)
{
    StreamRaiseNotSupported("This stream does not support seek operations.");
}

int32_t BZip2Stream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    StreamCheckBuffer(buffer, offset, count);
    if (!isOpen)
        StreamRaiseClosed();
    // A zero count has to leave here, because the loop below runs until avail_out differs from
    // count and no output could ever change it.
    if (finished || count == 0)
        return 0;
    bz_stream* state = BZip2DecoderOf(this);
    state->next_out = reinterpret_cast<char*>(buffer->Elements() + offset);
    state->avail_out = static_cast<unsigned int>(count);
    // Repeats until at least one byte comes out, since the decoder can take in much input before
    // it yields any. A read may return less than asked: count 100 with 40 left in avail_out gives
    // 60.
    while (state->avail_out == static_cast<unsigned int>(count)) {
        if (state->avail_in == 0) {
            const int32_t read = baseStream->Read(inputBuffer, 0, inputBuffer->Length());
            // The base stream ended before the bzip2 end marker, so the data is cut short and this
            // raises instead of reporting a normal end.
            if (read == 0)
                Raise<EndOfStreamException>("Unable to read beyond the end of the stream.");
            state->next_in = reinterpret_cast<char*>(inputBuffer->Elements());
            state->avail_in = static_cast<unsigned int>(read);
        }
        const int result = BZ2_bzDecompress(state);
        if (result == BZ_STREAM_END) {
            // Bytes produced along with the end marker are still returned by this call; later
            // reads return 0 without touching the decoder.
            finished = true;
            break;
        }
        if (result != BZ_OK)
            Raise<IOException>("Invalid bzip2 data.");
    }
    const int32_t produced = count - static_cast<int32_t>(state->avail_out);
    totalOut += produced;
    return produced;
}

void BZip2Stream::Write(const ArrayOf<uint8_t>*, int32_t, int32_t)
{
    StreamRaiseNotSupported("Stream does not support writing.");
}

int64_t BZip2Stream::Seek(int64_t, SeekOrigin)
{
    StreamRaiseNotSupported("This stream does not support seek operations.");
}

void BZip2Stream::SetLength(int64_t)
{
    StreamRaiseNotSupported("This stream does not support seek operations.");
}

void BZip2Stream::Dispose()
{
    if (!isOpen)
        return;
    // Cleared first, so a repeated Dispose returns early and the decoder is ended only once.
    isOpen = false;
    BZ2_bzDecompressEnd(BZip2DecoderOf(this));
    decoder = nullptr;
    // The stream owns its base stream in this respect: disposing the wrapper closes it too.
    if (baseStream)
        baseStream->Close();
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::BZip2Stream, ravlex::kCorlibAssembly, "System.IO.Compression", "BZip2Stream")
{
    using ravlex::BZip2Stream;
    b.Parent<ravlex::Stream>();
    b.Field("baseStream", &BZip2Stream::baseStream, ravlex::FieldAttributes::Private);
    b.Field("inputBuffer", &BZip2Stream::inputBuffer, ravlex::FieldAttributes::Private);
    b.Field("decoder", &BZip2Stream::decoder, ravlex::FieldAttributes::Private);
    b.Field("totalOut", &BZip2Stream::totalOut, ravlex::FieldAttributes::Private);
    b.Field("finished", &BZip2Stream::finished, ravlex::FieldAttributes::Private);
    b.Field("isOpen", &BZip2Stream::isOpen, ravlex::FieldAttributes::Private);
}
