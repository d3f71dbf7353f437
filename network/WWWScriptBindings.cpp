// WWWScriptBindings: script WWW objects over the engine's requests. The script object holds one reference of its
// request in its first field from InitWWW until DestroyWWW.
#include "network/WWWScriptBindings.h"

#include "core/WWW.h"

#include "scripting/Coroutine.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/WWWBindings.h"
#include "textures/ImageDecoding.h"
#include "textures/Texture2D.h"

#include "core/Log.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "kits/ravlex/Array.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/String.h"

#include <cstring>

namespace
{
// Right after the runtime's 16-byte object header.
constexpr size_t kHandleOffset = 16;
// Requests of this kind refuse their bytes and texture to scripts: both getters log an error and
// return null.
constexpr int32_t kCachedRequestKind = 2;
constexpr int32_t kReadableAccessPolicy = 1;
constexpr int32_t kFinishCreatedFromCode = 4;
constexpr int32_t kFormatARGB32 = 5;

// Copies the raw pointer out of the script object without a type check, so self must be a WWW
// script object or null. Null comes back for a null object and after DestroyWWW has cleared the
// field.
WWW* ReadRequest(ravlex::Object* self)
{
    WWW* request = nullptr;
    if (self != nullptr)
        std::memcpy(&request, reinterpret_cast<const unsigned char*>(self) + kHandleOffset, sizeof(request));
    return request;
}

// Touches no reference count: the caller must have settled the old pointer and must own a
// reference for the new one.
void WriteRequest(ravlex::Object* self, WWW* request)
{
    std::memcpy(reinterpret_cast<unsigned char*>(self) + kHandleOffset, &request, sizeof(request));
}

// Treats a null script object like a disposed one. The raise must not return, since the pointer is
// dereferenced right after it.
WWW& RequestOrRaise(ravlex::Object* self)
{
    WWW* request = ReadRequest(self);
    if (request == nullptr)
        RaiseNullReferenceException("WWW class has already been disposed.");
    return *request;
}

// A null script string becomes empty text, so a null URL, header name or header value is passed on
// as an empty one.
std::string Utf8Of(const ravlex::String* text)
{
    return text != nullptr ? ravlex::EncodeUtf8(text->View()) : std::string();
}

ravlex::String* StringOf(const std::string& utf8)
{
    return ravlex::StringNewUtf16(ravlex::DecodeUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
}

void LogCachedDataError()
{
    WriteLogEntry("WWWCached data can only be accessed using the assetBundle property!", 0, "", 0, kLogModeError, 0,
                  0);
}

// The coroutine waits for its request; a stopped coroutine is let go without resuming.
void ResumeWaitingCoroutine(Object* object, void* userData)
{
    auto* record = static_cast<CoroutineRecord*>(userData);
    if (record->owner != nullptr)
        ResumeCoroutineCallback(object, record);
}

// The hook behind yielding a WWW in a coroutine. It returns false, with no count taken and nothing
// queued, for a disposed request or a coroutine without an owner.
bool WaitForWebRequest(CoroutineRecord& record, ravlex::Object* yielded)
{
    WWW* request = ReadRequest(yielded);
    if (request == nullptr || record.owner == nullptr)
        return false;
    // This count belongs to the queued call and is given back by ReleaseCoroutine as its cleanup.
    // It must be taken first, because CallWhenDone runs that cleanup immediately when there is no
    // manager.
    ++record.referenceCount;
    WWW::CallWhenDone(request, &ResumeWaitingCoroutine, static_cast<Object*>(record.owner), &record,
                      &ReleaseCoroutine);
    return true;
}
} // namespace

namespace WWWBindings
{

void WWW_InitWWW(ravlex::Object* self, ravlex::String* url, ravlex::Array* postData, ravlex::Array* headerStrings)
{
    WWWHeaders headers;
    const int32_t count = headerStrings != nullptr ? headerStrings->Length() : 0;
    auto* strings = static_cast<ravlex::ArrayOf<ravlex::String*>*>(headerStrings);
    // Names sit at even places and their values right after them. The bound of count - 1 drops an
    // unpaired last string: five strings give the pairs at 0 and 2, and an empty or null array
    // gives none.
    for (int32_t i = 0; i < count - 1; i += 2)
        headers[Utf8Of(strings->Elements()[i])] = Utf8Of(strings->Elements()[i + 1]);
    const void* body = nullptr;
    // A length of -1 with a null body means no post data, which keeps it apart from an empty array
    // with length 0.
    int32_t bodyLength = -1;
    if (postData != nullptr)
    {
        body = postData->Data();
        // Length counts elements and is passed on as a byte count, so the array must be one of
        // bytes.
        bodyLength = postData->Length();
    }
    const std::string urlText = Utf8Of(url);
    // Requests started here ask for no caching: the flag is false, with version 0 and checksum 0.
    WWW* request = WWW::StartRequest(urlText.c_str(), body, bodyLength, headers, false, 0, 0);
    // A constructor run twice on one object would otherwise leak the first request.
    if (WWW* previous = ReadRequest(self))
        WWW::Release(previous);
    WriteRequest(self, request);
}

// Can be called again on the same object: the second call finds the field cleared and returns.
// Without cancel the transfer is not aborted, and a queued CallWhenDone still holds its own
// reference.
void WWW_DestroyWWW(ravlex::Object* self, bool cancel)
{
    WWW* request = ReadRequest(self);
    if (request == nullptr)
        return;
    // Cleared before the abort and the release, so that the script object does not point at a
    // request whose reference is already given up.
    WriteRequest(self, nullptr);
    if (cancel)
        request->Abort();
    WWW::Release(request);
}

bool WWW_get_isDone(ravlex::Object* self)
{
    return WWW::IsDone(&RequestOrRaise(self));
}

ravlex::String* WWW_get_error(ravlex::Object* self)
{
    const char* error = RequestOrRaise(self).ErrorText();
    // Scripts see null both for no error and for an empty text.
    return error != nullptr && error[0] != '\0' ? StringOf(error) : nullptr;
}

ravlex::String* WWW_get_responseHeadersString(ravlex::Object* self)
{
    return StringOf(RequestOrRaise(self).ResponseHeaderText());
}

// Data that is still incomplete gives an empty array, whereas a cached request gives null and a
// refused policy raises. The checks run in that order of refusal, before any byte is read.
ravlex::Array* WWW_get_bytes(ravlex::Object* self)
{
    WWW& request = RequestOrRaise(self);
    if (request.RequestKind() == kCachedRequestKind)
    {
        LogCachedDataError();
        return nullptr;
    }
    if (request.AccessPolicy() != kReadableAccessPolicy)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (!request.HasCompleteData())
        return ravlex::NewArray<uint8_t>(0);
    const uint8_t* data = request.DataBytes();
    // A missing buffer counts as size 0 whatever length is reported, which also skips the copy
    // below.
    const int32_t size = data != nullptr ? request.DataLength() : 0;
    ravlex::ArrayOf<uint8_t>* bytes = ravlex::NewArray<uint8_t>(size);
    if (size > 0)
        std::memcpy(bytes->Elements(), data, static_cast<size_t>(size));
    return bytes;
}

// Makes a new texture on each call, also while the data is incomplete; the loader then gets a null
// buffer of size 0.
ravlex::Object* WWW_GetTexture(ravlex::Object* self, bool markNonReadable)
{
    WWW& request = RequestOrRaise(self);
    if (request.RequestKind() == kCachedRequestKind)
    {
        LogCachedDataError();
        return nullptr;
    }
    // Unlike the bytes getter, a refused policy does not raise here: the texture is still made,
    // but marked non-readable.
    const bool nonReadable = markNonReadable || request.AccessPolicy() != kReadableAccessPolicy;
    auto* texture = static_cast<Texture2D*>(
        Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The object is completely set up at 8 by 8 before image data goes in, so the loader receives
    // a finished texture on both branches.
    texture->Reset();
    texture->Reinitialize(8, 8, kFormatARGB32, kTextureMipChain, 1, 0);
    texture->OnAfterLoad(kFinishCreatedFromCode);
    if (!request.HasCompleteData())
        LoadImageFromMemory(*texture, nullptr, 0, false, nonReadable);
    else
    {
        const uint8_t* data = request.DataBytes();
        const size_t size = data != nullptr ? static_cast<size_t>(request.DataLength()) : 0;
        LoadImageFromMemory(*texture, data, size, false, nonReadable);
    }
    return GetOrCreateScriptingObject(texture);
}

} // namespace WWWBindings

// Generates RegisterWWWCallTable, which the header declares and the function below calls.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_WWW_CALLS, WWWBindings, RegisterWWWCallTable)

void RegisterWWWScriptBindings()
{
    RegisterWWWCallTable();
    SetCoroutineWaitForWebRequestHook(&WaitForWebRequest);
}
