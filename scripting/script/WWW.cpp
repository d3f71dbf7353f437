// WWW: the script side of a web request; the request itself is the engine's, reached through TAVIX_WWW_CALLS.
#include "scripting/script/WWW.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Texture.h"
#include "scripting/script/WWWBindings.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"

#include <string>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_WWW_CALLS)

// The pointer-is-invalid result code the not-done exceptions carry.
constexpr int32_t kNotDoneResultCode = static_cast<int32_t>(0x80004003);
constexpr const char* kNotDoneMessage = "The request is not done yet.";
// What the shell writes: a status line first, then "Name: value" lines.
constexpr std::u16string_view kStatusLinePrefix = u"HTTP/";
constexpr const char* kStatusKey = "STATUS";
constexpr std::u16string_view kHeaderSeparator = u": ";
constexpr const char* kContentTypeKey = "CONTENT-TYPE";
constexpr const char* kCharsetParameter = "charset";

[[noreturn]] void RaiseNotDone()
{
    auto* exception = ravlex::NewException<ravlex::Exception>(kNotDoneMessage);
    exception->m_HResult = kNotDoneResultCode;
    ravlex::Raise(exception);
}

std::u16string_view TrimView(std::u16string_view text, std::u16string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == std::u16string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

std::u16string UpperAscii(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& unit : upper)
        unit = ravlex::CharToUpperInvariant(unit);
    return upper;
}
} // namespace

WWW::WWW(ravlex::String* url)
{
    InitWWW(url, nullptr, nullptr);
}

WWW::WWW(ravlex::String* url, WebForm* form)
{
    ravlex::NullCheck(form);
    ravlex::ArrayOf<ravlex::String*>* headers = FlattenHeaders(form->RequestHeaders());
    InitWWW(url, form->BodyBytes(), headers);
}

WWW::WWW(ravlex::String* url, ravlex::ArrayOf<uint8_t>* postData, ravlex::Hashtable* headers)
{
    InitWWW(url, postData, FlattenHeaders(headers));
}

void WWW::Dispose()
{
    DestroyWWW(true);
}

void WWW::Finalize()
{
    // System.Object has no finalizer of its own, so a raise from DestroyWWW leaves nothing undone.
    DestroyWWW(false);
}

void WWW::InitWWW(ravlex::String* url, ravlex::ArrayOf<uint8_t>* postData, ravlex::ArrayOf<ravlex::String*>* headers)
{
    WWW_InitWWW(this, url, postData, headers);
}

void WWW::DestroyWWW(bool cancel)
{
    WWW_DestroyWWW(this, cancel);
}

bool WWW::get_isDone()
{
    return WWW_get_isDone(this);
}

ravlex::String* WWW::get_responseHeadersString()
{
    return WWW_get_responseHeadersString(this);
}

ravlex::Hashtable* WWW::ResponseHeaderTable()
{
    if (!get_isDone())
        RaiseNotDone();
    return ParseHeaderText(get_responseHeadersString());
}

ravlex::ArrayOf<uint8_t>* WWW::get_bytes()
{
    return static_cast<ravlex::ArrayOf<uint8_t>*>(WWW_get_bytes(this));
}

ravlex::String* WWW::GetTextDecoded()
{
    if (!get_isDone())
        RaiseNotDone();
    ravlex::ArrayOf<uint8_t>* bytes = get_bytes();
    return ChooseTextEncoding()->GetString(bytes, 0, bytes->Length());
}

ravlex::String* WWW::get_error()
{
    return WWW_get_error(this);
}

Texture2D* WWW::GetTexture(bool markNonReadable)
{
    return static_cast<Texture2D*>(WWW_GetTexture(this, markNonReadable));
}

Texture2D* WWW::GetTextureDefault()
{
    return GetTexture(false);
}

ravlex::String* WWW::EscapeUrlText(ravlex::String* text)
{
    return EscapeUrlTextWithEncoding(text, ravlex::Encoding::UTF8());
}

ravlex::String* WWW::EscapeUrlTextWithEncoding(ravlex::String* text, ravlex::Encoding* encoding)
{
    if (text == nullptr)
        return nullptr;
    if (text->Length() == 0)
        return ravlex::StringNew("");
    if (encoding == nullptr)
        return nullptr;
    return WebEscaping::PercentEscapeText(text, encoding);
}

ravlex::ArrayOf<ravlex::String*>* WWW::FlattenHeaders(ravlex::Hashtable* headers)
{
    if (headers == nullptr)
        return nullptr;
    ravlex::ArrayOf<ravlex::String*>* flat = ravlex::NewArray<ravlex::String*>(headers->Count() * 2);
    int32_t index = 0;
    for (const ravlex::DictionaryEntry& entry : *headers)
    {
        flat->Elements()[index++] = ravlex::ObjectToString(ravlex::NullCheck(entry.get_Key()));
        flat->Elements()[index++] = ravlex::ObjectToString(ravlex::NullCheck(entry.get_Value()));
    }
    return flat;
}

ravlex::Hashtable* WWW::ParseHeaderText(ravlex::String* text)
{
    if (text == nullptr)
        ravlex::Raise<ravlex::ArgumentNullException>("Value cannot be null.\nParameter name: text");
    auto* table = ravlex::New<ravlex::Hashtable>();
    const std::u16string_view all = text->View();
    size_t start = 0;
    bool first = true;
    while (start < all.size())
    {
        size_t end = all.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = all.size();
        const std::u16string_view line = all.substr(start, end - start);
        // CR LF ends one line, not two.
        start = end + (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n' ? 2 : 1);
        const bool statusLine = first && line.substr(0, kStatusLinePrefix.size()) == kStatusLinePrefix;
        first = false;
        if (statusLine)
        {
            table->set_Item(ravlex::StringNew(kStatusKey), ravlex::StringNewUtf16(line));
            continue;
        }
        const size_t separator = line.find(kHeaderSeparator);
        if (separator == std::u16string_view::npos)
            continue;
        table->set_Item(ravlex::StringNewUtf16(UpperAscii(line.substr(0, separator))),
                        ravlex::StringNewUtf16(line.substr(separator + kHeaderSeparator.size())));
    }
    return table;
}

ravlex::Encoding* WWW::ChooseTextEncoding()
{
    ravlex::Hashtable* headers = ResponseHeaderTable();
    auto* contentType = static_cast<ravlex::String*>(headers->get_Item(ravlex::StringNew(kContentTypeKey)));
    if (contentType == nullptr)
        return ravlex::Encoding::UTF8();
    const std::u16string upper = UpperAscii(contentType->View());
    const std::u16string parameter = UpperAscii(ravlex::StringNew(kCharsetParameter)->View());
    const size_t at = upper.find(parameter);
    if (at == std::u16string::npos)
        return ravlex::Encoding::UTF8();
    const std::u16string_view value = contentType->View();
    const size_t equals = value.find(u'=', at + parameter.size());
    if (equals == std::u16string_view::npos)
        return ravlex::Encoding::UTF8();
    // Cut at the next parameter before trimming, so a quoted name followed by more parameters loses both quotes.
    std::u16string_view name = value.substr(equals + 1);
    name = name.substr(0, name.find(u';'));
    name = TrimView(name, u" \t\r\n");
    name = TrimView(name, u"'\"");
    name = TrimView(name, u" \t\r\n");
    ravlex::String* nameText = ravlex::StringNewUtf16(name);
    try
    {
        return ravlex::Encoding::GetEncoding(nameText);
    }
    catch (const ravlex::ScriptException& error)
    {
        if (!ravlex::ClassIsSubclassOf(error.Get()->GetClass(), ravlex::ClassOf<ravlex::ArgumentException>()))
            throw;
    }
    const std::string message = "Unknown character set '" + ravlex::StringToUtf8(nameText) +
                                "' in the response's content type; decoding the text as UTF-8.";
    Debug::Log(ravlex::StringNew(message.c_str()));
    return ravlex::Encoding::UTF8();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::WWW, "TavixEngine.dll", "TavixEngine", "WWW")
{
    using TavixEngine::WWW;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    b.Constructor<ravlex::String*>();
    b.Constructor<ravlex::String*, TavixEngine::WebForm*>();
    b.Constructor<ravlex::String*, ravlex::ArrayOf<uint8_t>*, ravlex::Hashtable*>();
    RAVLEX_METHODS(Dispose, get_isDone, get_responseHeadersString, ResponseHeaderTable, get_bytes, GetTextDecoded,
                   get_error, GetTexture, GetTextureDefault, EscapeUrlText, FlattenHeaders, ParseHeaderText,
                   ChooseTextEncoding);
    // The two-argument overload of EscapeUrlText.
    b.Method("EscapeUrlText", &WWW::EscapeUrlTextWithEncoding);
    b.Method("InitWWW", &WWW::InitWWW, ravlex::MethodAttributes::Private);
    b.Method("DestroyWWW", &WWW::DestroyWWW, ravlex::MethodAttributes::Private);
    b.VirtualMethod("Finalize", &WWW::Finalize, ravlex::MethodAttributes::Family);
}

// The engine and the coroutine code read the request right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::WWW, m_Ptr, 16)
