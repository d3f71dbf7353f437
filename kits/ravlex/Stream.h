// Stream: the byte stream base, the in-memory stream and the I/O exceptions.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

struct IOException : SystemException {};
struct EndOfStreamException : IOException {};
struct FileNotFoundException : IOException {};
struct DirectoryNotFoundException : IOException {};
struct UnauthorizedAccessException : SystemException {};
struct ObjectDisposedException : InvalidOperationException {};

enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

// Operations a stream lacks raise NotSupportedException; any operation on a closed stream raises
// ObjectDisposedException.
struct Stream : Object {
    virtual bool CanRead() = 0;
    virtual bool CanSeek() = 0;
    virtual bool CanWrite() = 0;
    virtual int64_t Length() = 0;
    virtual int64_t Position() = 0;
    virtual void SetPosition(int64_t position) = 0;
    // Up to count bytes into buffer[offset...]; 0 at the end.
    virtual int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) = 0;
    virtual void Write(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(int64_t length) = 0;
    virtual void Flush() {}
    virtual void Dispose() {}
    virtual int32_t ReadByte();          // -1 at the end
    virtual void WriteByte(uint8_t value);
    void Close() { Dispose(); }
    void CopyTo(Stream* destination);
};

// Checks the buffer arguments of Read and Write.
void StreamCheckBuffer(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
[[noreturn]] void StreamRaiseClosed();
[[noreturn]] void StreamRaiseNotSupported(const char* message);

// Grows while writing when made empty; a stream over a given array has that array's fixed size.
struct MemoryStream : Stream {
    ArrayOf<uint8_t>* _buffer = nullptr;
    int32_t _origin = 0;       // first byte of the stream in _buffer
    int32_t _position = 0;     // absolute index in _buffer
    int32_t _length = 0;       // absolute end in _buffer
    int32_t _capacity = 0;
    bool _expandable = true;
    bool _writable = true;
    bool _isOpen = true;

    MemoryStream();
    explicit MemoryStream(int32_t capacity);
    explicit MemoryStream(ArrayOf<uint8_t>* buffer, bool writable = true);
    MemoryStream(ArrayOf<uint8_t>* buffer, int32_t index, int32_t count, bool writable = true);

    bool CanRead() override { return _isOpen; }
    bool CanSeek() override { return _isOpen; }
    bool CanWrite() override { return _isOpen && _writable; }
    int64_t Length() override;
    int64_t Position() override;
    void SetPosition(int64_t position) override;
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    void Dispose() override { _isOpen = false; }
    int32_t ReadByte() override;
    void WriteByte(uint8_t value) override;
    ArrayOf<uint8_t>* ToArray();             // a copy of the stream's bytes; works after closing
    ArrayOf<uint8_t>* GetBuffer() { return _buffer; }
    int32_t Capacity() const { return _capacity - _origin; }

private:
    void EnsureOpen();
    void EnsureCapacity(int64_t end);
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::IOException)
RAVLEX_DECLARE_CLASS(ravlex::EndOfStreamException)
RAVLEX_DECLARE_CLASS(ravlex::FileNotFoundException)
RAVLEX_DECLARE_CLASS(ravlex::DirectoryNotFoundException)
RAVLEX_DECLARE_CLASS(ravlex::UnauthorizedAccessException)
RAVLEX_DECLARE_CLASS(ravlex::ObjectDisposedException)
RAVLEX_DECLARE_CLASS(ravlex::SeekOrigin)
RAVLEX_DECLARE_CLASS(ravlex::Stream)
RAVLEX_DECLARE_CLASS(ravlex::MemoryStream)
