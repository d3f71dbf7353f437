// BZip2Stream: a read-only stream that decompresses standard bzip2 data read from another stream.
#pragma once

#include "kits/ravlex/Stream.h"

namespace ravlex {

// Corrupt data raises IOException "Invalid bzip2 data."; data that ends before the end-of-stream mark
// raises EndOfStreamException. The stream ends at the first end-of-stream mark.
struct BZip2Stream : Stream {
    Stream* baseStream = nullptr;
    ArrayOf<uint8_t>* inputBuffer = nullptr;
    void* decoder = nullptr;    // decoder state on the collected heap, reached only through this field
    int64_t totalOut = 0;
    bool finished = false;
    bool isOpen = true;

    BZip2Stream() = default;
    explicit BZip2Stream(Stream* input); // ArgumentNullException for null

    bool CanRead() override { return isOpen; }
    bool CanSeek() override { return false; }
    bool CanWrite() override { return false; }
    int64_t Length() override;
    int64_t Position() override;
    void SetPosition(int64_t position) override;
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    void Dispose() override;
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::BZip2Stream)
