// WWW: a web request as script code makes it (a URL, a form, or raw post bytes with headers), waited for in a
// coroutine or by polling isDone, and its response as bytes, text in the response's character set, a header
// table, an error or a texture. A native-handle object over the engine's request (m_Ptr).
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct Texture2D;
struct WebForm;

struct WWW : ravlex::Object {
    void* m_Ptr = nullptr;  // the engine's request, one reference; null after release

    explicit WWW(ravlex::String* url);
    // A null form raises NullReferenceException; its headers are taken before its body.
    WWW(ravlex::String* url, WebForm* form);
    WWW(ravlex::String* url, ravlex::ArrayOf<uint8_t>* postData, ravlex::Hashtable* headers);
    RAVLEX_STAMP_CONSTRUCTOR(WWW, ravlex::Object)

    // Aborts a running request and releases it; the finalizer releases without abort.
    void Dispose();
    void Finalize();

    bool get_isDone();
    ravlex::String* get_responseHeadersString();
    // Header names upper case, the status line under "STATUS"; raises before the request is done.
    ravlex::Hashtable* ResponseHeaderTable();
    // Empty while the body is not complete.
    ravlex::ArrayOf<uint8_t>* get_bytes();
    // The body in the response's character set (UTF-8 when it names none or one unknown here); raises before done.
    ravlex::String* GetTextDecoded();
    ravlex::String* get_error();
    Texture2D* GetTexture(bool markNonReadable);
    Texture2D* GetTextureDefault();

    static ravlex::String* EscapeUrlText(ravlex::String* text);
    static ravlex::String* EscapeUrlTextWithEncoding(ravlex::String* text, ravlex::Encoding* encoding);
    // Name, value, name, value in the table's order; null for null.
    static ravlex::ArrayOf<ravlex::String*>* FlattenHeaders(ravlex::Hashtable* headers);
    static ravlex::Hashtable* ParseHeaderText(ravlex::String* text);
    ravlex::Encoding* ChooseTextEncoding();


    void InitWWW(ravlex::String* url, ravlex::ArrayOf<uint8_t>* postData, ravlex::ArrayOf<ravlex::String*>* headers);
    void DestroyWWW(bool cancel);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::WWW)
