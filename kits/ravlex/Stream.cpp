// Stream: System.IO.Stream, MemoryStream and the I/O exception classes.
#include "kits/ravlex/Stream.h"

#include <algorithm>
#include <cstring>

namespace ravlex {

// Implements byte streams: shared argument checks, default operations built on the virtual Read
// and Write, and a stream over a managed byte array. MemoryStream keeps its position, length and
// capacity as absolute indexes into that array and subtracts the origin when it reports them to
// callers. Reads and writes check the arguments first, then that the stream is open; a write goes
// on to check permission and capacity before it touches any byte. The macros at the end register
// the classes, their parents and their members with the runtime.
void StreamCheckBuffer(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    if (!buffer)
        Raise<ArgumentNullException>("Buffer cannot be null.");
    if (offset < 0 || count < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    // Subtracting is free of overflow because both values are known to be non-negative here, while
    // offset + count could exceed int32. An offset equal to the length passes with a count of 0.
    if (count > buffer->Length() - offset)
        Raise<ArgumentException>("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
}

void StreamRaiseClosed()
{
    Raise<ObjectDisposedException>("Cannot access a closed Stream.");
}

void StreamRaiseNotSupported(const char* message)
{
    Raise<NotSupportedException>(message);
}

int32_t Stream::ReadByte()
{
    ArrayOf<uint8_t>* one = NewArray<uint8_t>(1);
    // The byte is widened from unsigned, so 0xFF returns 255 and can't be confused with the -1
    // that marks the end.
    return Read(one, 0, 1) == 0 ? -1 : one->Elements()[0];
}

void Stream::WriteByte(uint8_t value)
{
    ArrayOf<uint8_t>* one = NewArray<uint8_t>(1);
    one->Elements()[0] = value;
    Write(one, 0, 1);
}

// Copies from the current position, without rewinding first, until Read returns 0. The destination
// is neither flushed nor closed.
void Stream::CopyTo(Stream* destination)
{
    if (!destination)
        Raise<ArgumentNullException>("Value cannot be null.");
    ArrayOf<uint8_t>* buffer = NewArray<uint8_t>(81920);
    // A read may return fewer bytes than asked for, so only the bytes of this round are written,
    // not the whole buffer.
    for (int32_t read; (read = Read(buffer, 0, buffer->Length())) > 0;)
        destination->Write(buffer, 0, read);
}

MemoryStream::MemoryStream() : MemoryStream(0) {}

MemoryStream::MemoryStream(int32_t capacity)
{
    if (capacity < 0)
        Raise<ArgumentOutOfRangeException>("Capacity must be positive.");
    _buffer = NewArray<uint8_t>(capacity);
    _capacity = capacity;
}

// A null buffer is passed on with count 0, so the argument check in the next constructor raises
// the exception instead of a null access here.
MemoryStream::MemoryStream(ArrayOf<uint8_t>* buffer, bool writable)
    : MemoryStream(buffer, 0, buffer ? buffer->Length() : 0, writable)
{
}

// Wraps the caller's array without copying, so writes show up in it. With index 4 and count 3,
// origin and position are 4 while length and capacity are 7; callers see position 0 and length 3.
MemoryStream::MemoryStream(ArrayOf<uint8_t>* buffer, int32_t index, int32_t count, bool writable)
{
    StreamCheckBuffer(buffer, index, count);
    _buffer = buffer;
    _origin = index;
    _position = index;
    _length = index + count;
    _capacity = index + count;
    _expandable = false;
    _writable = writable;
}

void MemoryStream::EnsureOpen()
{
    if (!_isOpen)
        StreamRaiseClosed();
}

// Makes room up to the absolute index end, or raises before any state changes. It may replace
// _buffer, so element pointers taken earlier must not be used afterwards.
void MemoryStream::EnsureCapacity(int64_t end)
{
    if (end <= _capacity)
        return;
    if (!_expandable)
        StreamRaiseNotSupported("Memory stream is not expandable.");
    if (end > INT32_MAX)
        Raise<IOException>("Stream was too long.");
    // At least doubling keeps repeated small writes from copying each time: capacity 0 with end 1
    // gives 256, then end 257 gives 512. The int64 arithmetic lets the doubled value pass
    // INT32_MAX before the next line caps it.
    int64_t capacity = std::max<int64_t>({end, 256, static_cast<int64_t>(_capacity) * 2});
    capacity = std::min<int64_t>(capacity, INT32_MAX);
    ArrayOf<uint8_t>* grown = NewArray<uint8_t>(static_cast<int32_t>(capacity));
    // Copying from index 0 is enough because a growing stream has origin 0; only streams over a
    // given array have another origin, and those were rejected above.
    if (_length > 0)
        std::memcpy(grown->Elements(), _buffer->Elements(), static_cast<size_t>(_length));
    _buffer = grown;
    _capacity = static_cast<int32_t>(capacity);
}

int64_t MemoryStream::Length()
{
    EnsureOpen();
    return _length - _origin;
}

int64_t MemoryStream::Position()
{
    EnsureOpen();
    return _position - _origin;
}

void MemoryStream::SetPosition(int64_t position)
{
    EnsureOpen();
    // The limit leaves room for the origin, so the absolute index still fits int32. A position
    // past the end is accepted.
    if (position < 0 || position > INT32_MAX - _origin)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    _position = static_cast<int32_t>(_origin + position);
}

int32_t MemoryStream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    StreamCheckBuffer(buffer, offset, count);
    EnsureOpen();
    // The position can lie past the end after a seek, which would make the difference negative; it
    // then counts as nothing left to read.
    const int32_t available = std::max(0, _length - _position);
    const int32_t n = std::min(available, count);
    // memmove is used because the caller may pass the array behind this stream, where the two
    // ranges can overlap.
    if (n > 0)
        std::memmove(buffer->Elements() + offset, _buffer->Elements() + _position, static_cast<size_t>(n));
    _position += n;
    return n;
}

void MemoryStream::Write(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    StreamCheckBuffer(buffer, offset, count);
    EnsureOpen();
    if (!_writable)
        StreamRaiseNotSupported("Stream does not support writing.");
    // The sum is taken in 64 bits, so a write near INT32_MAX reaches the capacity check as a large
    // value instead of wrapping negative.
    const int64_t end = static_cast<int64_t>(_position) + count;
    EnsureCapacity(end);
    // Fills the gap left by a seek past the end: with length 3 and position 5, bytes 3 and 4
    // become zero. This must follow EnsureCapacity, which makes those bytes exist.
    if (_position > _length)
        std::memset(_buffer->Elements() + _length, 0, static_cast<size_t>(_position - _length));
    std::memmove(_buffer->Elements() + _position, buffer->Elements() + offset, static_cast<size_t>(count));
    _position = static_cast<int32_t>(end);
    _length = std::max(_length, _position);
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    EnsureOpen();
    // An unknown origin value gets _length here, but the next check raises before it is used.
    const int64_t base = origin == SeekOrigin::Begin ? _origin : origin == SeekOrigin::Current ? _position : _length;
    if (origin != SeekOrigin::Begin && origin != SeekOrigin::Current && origin != SeekOrigin::End)
        Raise<ArgumentException>("Invalid seek origin.");
    // With origin 4 and length 7, seeking -2 from the end gives target 5 and returns 1.
    const int64_t target = base + offset;
    if (target < _origin)
        Raise<IOException>("An attempt was made to move the position before the beginning of the stream.");
    if (target > INT32_MAX)
        Raise<ArgumentOutOfRangeException>("Stream length must be non-negative and less than 2^31 - 1 - origin.");
    _position = static_cast<int32_t>(target);
    return _position - _origin;
}

void MemoryStream::SetLength(int64_t length)
{
    EnsureOpen();
    if (!_writable)
        StreamRaiseNotSupported("Stream does not support writing.");
    if (length < 0 || length > INT32_MAX - _origin)
        Raise<ArgumentOutOfRangeException>("Stream length must be non-negative and less than 2^31 - 1 - origin.");
    const int32_t end = static_cast<int32_t>(_origin + length);
    EnsureCapacity(end);
    // Bytes past the old end may hold data from before an earlier shrink, so they are cleared
    // before they become part of the stream again.
    if (end > _length)
        std::memset(_buffer->Elements() + _length, 0, static_cast<size_t>(end - _length));
    _length = end;
    // Shrinking pulls the position back to the new end; growing leaves it where it was.
    _position = std::min(_position, end);
}

int32_t MemoryStream::ReadByte()
{
    EnsureOpen();
    // Reads the array directly, avoiding the one-byte array that the base version allocates for
    // each call.
    return _position < _length ? _buffer->Elements()[_position++] : -1;
}

void MemoryStream::WriteByte(uint8_t value)
{
    ArrayOf<uint8_t>* one = NewArray<uint8_t>(1);
    one->Elements()[0] = value;
    Write(one, 0, 1);
}

ArrayOf<uint8_t>* MemoryStream::ToArray()
{
    ArrayOf<uint8_t>* copy = NewArray<uint8_t>(_length - _origin);
    if (_length > _origin)
        std::memcpy(copy->Elements(), _buffer->Elements() + _origin, static_cast<size_t>(_length - _origin));
    return copy;
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

// Registers an exception class that adds no members. P must match the C++ base class, so the
// runtime's parent chain agrees with the inheritance in the header.
#define RAVLEX_IO_EXCEPTION(T, P, nameSpace, name)                         \
    RAVLEX_DEFINE_CLASS(ravlex::T, kCorlibAssembly, nameSpace, name)       \
    {                                                                      \
        b.Parent<ravlex::P>().Flags(ravlex::TypeAttributes::Serializable); \
    }

RAVLEX_IO_EXCEPTION(IOException, SystemException, "System.IO", "IOException")
RAVLEX_IO_EXCEPTION(EndOfStreamException, IOException, "System.IO", "EndOfStreamException")
RAVLEX_IO_EXCEPTION(FileNotFoundException, IOException, "System.IO", "FileNotFoundException")
RAVLEX_IO_EXCEPTION(DirectoryNotFoundException, IOException, "System.IO", "DirectoryNotFoundException")
RAVLEX_IO_EXCEPTION(UnauthorizedAccessException, SystemException, "System", "UnauthorizedAccessException")
RAVLEX_IO_EXCEPTION(ObjectDisposedException, InvalidOperationException, "System", "ObjectDisposedException")

RAVLEX_DEFINE_CLASS(ravlex::SeekOrigin, kCorlibAssembly, "System.IO", "SeekOrigin")
{
    b.Value("Begin", ravlex::SeekOrigin::Begin);
    b.Value("Current", ravlex::SeekOrigin::Current);
    b.Value("End", ravlex::SeekOrigin::End);
}
RAVLEX_DEFINE_CLASS(ravlex::Stream, kCorlibAssembly, "System.IO", "Stream")
{
    using ravlex::Stream;
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.VirtualMethod("get_CanRead", &Stream::CanRead);
    b.VirtualMethod("get_CanSeek", &Stream::CanSeek);
    b.VirtualMethod("get_CanWrite", &Stream::CanWrite);
    b.VirtualMethod("get_Length", &Stream::Length);
    b.VirtualMethod("get_Position", &Stream::Position);
    b.VirtualMethod("set_Position", &Stream::SetPosition);
    b.VirtualMethod("Read", &Stream::Read);
    b.VirtualMethod("Write", &Stream::Write);
    b.VirtualMethod("Seek", &Stream::Seek);
    b.VirtualMethod("SetLength", &Stream::SetLength);
    b.VirtualMethod("Flush", &Stream::Flush);
    b.VirtualMethod("Dispose", &Stream::Dispose);
    b.VirtualMethod("ReadByte", &Stream::ReadByte);
    b.VirtualMethod("WriteByte", &Stream::WriteByte);
    b.Method("Close", &Stream::Close);
    b.Method("CopyTo", &Stream::CopyTo);
}
// Lists only the members MemoryStream adds; the operations it overrides are registered as virtual
// methods on its parent, Stream.
RAVLEX_DEFINE_CLASS(ravlex::MemoryStream, kCorlibAssembly, "System.IO", "MemoryStream")
{
    using ravlex::MemoryStream;
    b.Parent<ravlex::Stream>().Flags(ravlex::TypeAttributes::Serializable);
    b.Field("_buffer", &MemoryStream::_buffer, ravlex::FieldAttributes::Private);
    b.Field("_origin", &MemoryStream::_origin, ravlex::FieldAttributes::Private);
    b.Field("_position", &MemoryStream::_position, ravlex::FieldAttributes::Private);
    b.Field("_length", &MemoryStream::_length, ravlex::FieldAttributes::Private);
    b.Field("_capacity", &MemoryStream::_capacity, ravlex::FieldAttributes::Private);
    b.Field("_expandable", &MemoryStream::_expandable, ravlex::FieldAttributes::Private);
    b.Field("_writable", &MemoryStream::_writable, ravlex::FieldAttributes::Private);
    b.Field("_isOpen", &MemoryStream::_isOpen, ravlex::FieldAttributes::Private);
    b.Method("ToArray", &MemoryStream::ToArray);
    b.Method("GetBuffer", &MemoryStream::GetBuffer);
    b.Method("get_Capacity", &MemoryStream::Capacity);
}
