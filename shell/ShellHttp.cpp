// ShellHttp: the shell's seven plain functions for the engine's web requests.
#include "shell/ShellHttp.h"

#include "shell/TavixWWWConnectionDelegate.h"

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "kits/ios/URLConnection.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace
{
// Runs the engine's web requests on connection delegates, with the delegate pointer itself serving
// as the opaque handle. GET and POST both go through StartConnection, which filters the headers,
// builds the request, adds a body if there is one and starts the connection. The other calls cast
// the handle back and dereference it unchecked, so it must be a live one, released exactly once
// and not used afterwards. Apart from that, InstallShellHttpMemory routes the URL loader's
// allocations to the Curl functions here.
TavixWWWConnectionDelegate* DelegateOf(ShellHttpHandle handle)
{
    return static_cast<TavixWWWConnectionDelegate*>(handle);
}

// Bytes a log line can show: printable ASCII stays, quotes and backslashes are escaped, the rest is \xNN.
std::string EscapedForLog(const std::string& text)
{
    std::string escaped;
    // Bytes are read as unsigned so that those from 0x80 up format as two hex digits. A tab
    // becomes \x09, and the two UTF-8 bytes of an accented e become \xC3\xA9.
    for (unsigned char c : text)
    {
        if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '"' || c == '\\')
            escaped += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c >= 0x7f)
        {
            // Four characters and the terminator are needed, so the buffer has room to spare.
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            escaped += hex;
        }
        else
            escaped.push_back(static_cast<char>(c));
    }
    return escaped;
}

// A field that could end the header block or start another field is not sent; the request goes without it.
ioskit::HeaderFields SendableHeaders(const WWWHeaderList& headers)
{
    // Accepted fields keep their order, and repeated names are all kept.
    ioskit::HeaderFields sendable;
    sendable.reserve(headers.size());
    for (const auto& [name, value] : headers)
    {
        if (ioskit::IsSendableHeaderField(name, value))
        {
            sendable.emplace_back(name, value);
            continue;
        }
        // Only the name is logged, never the value. It is escaped so that a line break inside it
        // cannot split the log entry.
        const std::string message = "Web request header \"" + EscapedForLog(name) +
                                    "\" not sent: a header name must not be empty or hold a colon, blank or control "
                                    "character, and a value must not hold a line break";
        WriteLogEntry(message.c_str(), 0, "", 0, kLogModeError, 0, 0);
    }
    return sendable;
}

void* CurlAllocate(size_t size)
{
    // Allocation, reallocation and release all name kMemCurl, so a block can pass through any of
    // the three under one label. Changing the label means changing it in each of them.
    return AllocWithLabel(size, 16, kMemCurl, 0, __FILE__, __LINE__);
}

void CurlFree(void* pointer)
{
    FreeWithLabel(pointer, kMemCurl);
}

void* CurlReallocate(void* pointer, size_t size)
{
    return ReallocWithLabel(pointer, size, 16, kMemCurl, 0, __FILE__, __LINE__);
}

char* CurlDuplicate(const char* text)
{
    // The count includes the terminator, so the copy below needs no separate step for it. The text
    // must not be null.
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(CurlAllocate(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

void* CurlAllocateZeroed(size_t count, size_t size)
{
    // Guards the product against wrapping. With a 64-bit size_t, 2^32 items of 2^32 bytes would
    // multiply to 0 and yield a tiny block; here the count exceeds SIZE_MAX / size and the result
    // is null. The test for 0 keeps the division valid.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* memory = CurlAllocate(count * size);
    if (memory != nullptr)
        std::memset(memory, 0, count * size);
    return memory;
}

ShellHttpHandle StartConnection(iPhoneWWW* request, const char* method, const WWWHeaderList& headers,
                                const char* url, const void* bodyBytes, int32_t bodyLength)
{
    // The delegate comes first because the request is built from the URL it holds, not from the
    // text passed in.
    TavixWWWConnectionDelegate* delegate = TavixWWWConnectionDelegate::newDelegateWithCStringURL(url, request);
    ioskit::HeaderFields fields = SendableHeaders(headers);
    std::unique_ptr<ioskit::URLRequest> urlRequest =
        TavixWWWConnectionDelegate::newRequestForHTTPMethod(method, delegate->url(), fields);
    // GET passes null and 0 and skips this block, so its headers go out as filtered.
    if (bodyBytes != nullptr && bodyLength > 0)
    {
        const auto* bytes = static_cast<const uint8_t*>(bodyBytes);
        // The bytes are copied into the request, so the caller's buffer is not needed for the
        // request after this.
        urlRequest->httpBody.assign(bytes, bytes + bodyLength);
        // The length is positive here and has at most ten digits, which fits with its terminator.
        char length[16];
        std::snprintf(length, sizeof(length), "%d", bodyLength);
        // Replaces a "Content-Length" of any spelling the caller gave.
        std::erase_if(urlRequest->headerFields,
                      [](const auto& field) { return strcasecmp(field.first.c_str(), "Content-Length") == 0; });
        urlRequest->SetValueForHTTPHeaderField(length, "Content-Length");
    }
    // The connection is made last, when body and headers are complete, since it is created from
    // the request as it stands at this point.
    delegate->setConnection(ioskit::URLConnection::WithRequest(*urlRequest, delegate));
    return delegate;
}
}

ShellHttpHandle ShellHttpStartGet(iPhoneWWW* request, const WWWHeaderList& headers, const char* url)
{
    return StartConnection(request, "GET", headers, url, nullptr, 0);
}

ShellHttpHandle ShellHttpStartPost(iPhoneWWW* request, const WWWHeaderList& headers, const char* url,
                                   const void* bodyBytes, int32_t bodyLength)
{
    return StartConnection(request, "POST", headers, url, bodyBytes, bodyLength);
}

void ShellHttpRelease(ShellHttpHandle handle)
{
    TavixWWWConnectionDelegate* delegate = DelegateOf(handle);
    // Cleanup runs while the delegate is still whole; after the delete the handle dangles.
    delegate->cleanup();
    delete delegate;
}

const uint8_t* ShellHttpDataBytes(ShellHttpHandle handle)
{
    // Null means there is no data object yet. The pointer otherwise leads into the vector's own
    // storage, so it must be fetched again once more data may have arrived, and it ends with the
    // handle.
    const std::vector<uint8_t>* data = DelegateOf(handle)->data();
    return data != nullptr ? data->data() : nullptr;
}

uint64_t ShellHttpDataLength(ShellHttpHandle handle)
{
    const std::vector<uint8_t>* data = DelegateOf(handle)->data();
    // Gives 0 exactly where ShellHttpDataBytes finds no data object, so the two can be used as a
    // pair.
    return data != nullptr ? data->size() : 0;
}

std::string ShellHttpUrl(ShellHttpHandle handle)
{
    const std::optional<ioskit::URL>& url = DelegateOf(handle)->url();
    // A delegate without a URL gives an empty string.
    return url ? url->AbsoluteString() : "";
}

void ShellHttpRequestAbort(ShellHttpHandle handle)
{
    // Only sets a flag on the delegate. The handle stays valid and still has to be released.
    DelegateOf(handle)->setShouldAbort(true);
}

void InstallShellHttpMemory()
{
    // The five functions are installed together because a block from one is resized or freed by
    // another. For the same reason this belongs before the first transfer: a block obtained
    // elsewhere must not end up in CurlFree.
    ioskit::URLLoadingAllocator allocator;
    allocator.allocate = &CurlAllocate;
    allocator.free = &CurlFree;
    allocator.reallocate = &CurlReallocate;
    allocator.duplicate = &CurlDuplicate;
    allocator.allocateZeroed = &CurlAllocateZeroed;
    ioskit::SetURLLoadingAllocator(allocator);
}

ShellHttpCalls MakeShellHttpCalls()
{
    ShellHttpCalls calls;
    calls.startGet = &ShellHttpStartGet;
    calls.startPost = &ShellHttpStartPost;
    calls.release = &ShellHttpRelease;
    calls.dataBytes = &ShellHttpDataBytes;
    calls.dataLength = &ShellHttpDataLength;
    calls.url = &ShellHttpUrl;
    calls.requestAbort = &ShellHttpRequestAbort;
    return calls;
}
