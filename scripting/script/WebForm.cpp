// WebForm and WebEscaping: form fields into request headers and a URL-encoded or multipart body, and the byte
// escaping both use.
#include "scripting/script/WebForm.h"

#include "scripting/script/Random.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Stream.h"

#include <string_view>

namespace TavixEngine {

namespace {

constexpr int32_t kBoundaryLength = 40;

// The texts of the published forms: RFC 7578 form-data parts, RFC 2046 delimiters, RFC 2047 encoded words.
constexpr std::string_view kPlainTextTypeOpening = "text/plain; charset=\"";
constexpr std::string_view kMultipartTypeOpening = "multipart/form-data; boundary=\"";
constexpr std::string_view kUrlEncodedType = "application/x-www-form-urlencoded";
constexpr std::string_view kPartTypeHeader = "Content-Type: ";
constexpr std::string_view kPartDispositionHeader = "Content-Disposition: form-data; name=\"";
constexpr std::string_view kFileNameParameter = "; filename=\"";
constexpr std::string_view kPngExtension = ".png";
constexpr std::string_view kDataExtension = ".dat";
constexpr std::string_view kPngType = "image/png";
constexpr std::string_view kBinaryType = "application/octet-stream";
constexpr std::string_view kEncodedWordOpener = "=?";
constexpr std::string_view kEncodedWordQ = "?Q?";
constexpr std::string_view kEncodedWordCloser = "?=";
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Bytes that carry syntax in a query or form body, and in an encoded word.
constexpr std::string_view kUrlForbidden = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
constexpr std::string_view kQForbidden = "=_?\"'()<>@,;:\\/[].";

ravlex::ArrayOf<uint8_t>* BytesOf(std::string_view text)
{
    ravlex::ArrayOf<uint8_t>* bytes = ravlex::NewArray<uint8_t>(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        bytes->Elements()[i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

void WriteAll(ravlex::MemoryStream* stream, const ravlex::ArrayOf<uint8_t>* bytes)
{
    stream->Write(bytes, 0, bytes->Length());
}

void WriteText(ravlex::MemoryStream* stream, std::string_view text)
{
    WriteAll(stream, BytesOf(text));
}

ravlex::String* Concat(std::initializer_list<const ravlex::String*> parts)
{
    std::u16string text;
    for (const ravlex::String* part : parts)
        if (part != nullptr)
            text += part->View();
    return ravlex::StringNewUtf16(text);
}

ravlex::String* Text(std::string_view utf8)
{
    return ravlex::StringNew(std::string(utf8).c_str());
}

ravlex::String* SevenBitText(ravlex::ArrayOf<uint8_t>* bytes)
{
    return ravlex::Encoding::ASCII()->GetString(bytes);
}

void RunWebEscapingConstructor()
{
    ravlex::RunClassConstructor(ravlex::ClassOf<WebEscaping>());
}

// A name as it may stand in a part header: unchanged when plain printable ASCII, else an RFC 2047 Q word.
void WriteHeaderName(ravlex::MemoryStream* stream, ravlex::String* name)
{
    ravlex::Encoding* utf8 = ravlex::Encoding::UTF8();
    ravlex::ArrayOf<uint8_t>* bytes = utf8->GetBytes(name);
    if (WebEscaping::IsPrintableAscii(bytes) && ravlex::StringIndexOf(name, Text(kEncodedWordOpener)) < 0)
    {
        WriteAll(stream, bytes);
        return;
    }
    WriteText(stream, kEncodedWordOpener);
    WriteAll(stream, ravlex::Encoding::ASCII()->GetBytes(utf8->get_HeaderName()));
    WriteText(stream, kEncodedWordQ);
    WriteAll(stream, ravlex::Encoding::ASCII()->GetBytes(WebEscaping::QEncode(name, utf8)));
    WriteText(stream, kEncodedWordCloser);
}

} // namespace

WebForm::WebForm()
    : formData(ravlex::New<ravlex::List<ravlex::ArrayOf<uint8_t>*>>()),
      fieldNames(ravlex::New<ravlex::List<ravlex::String*>>()),
      fileNames(ravlex::New<ravlex::List<ravlex::String*>>()),
      types(ravlex::New<ravlex::List<ravlex::String*>>()),
      boundary(ravlex::NewArray<uint8_t>(kBoundaryLength))
{
    for (int32_t i = 0; i < kBoundaryLength; ++i)
        boundary->Elements()[i] = BoundaryCharOfDraw(Random::RandomRangeInt(48, 110));
}

uint8_t WebForm::BoundaryCharOfDraw(int32_t draw)
{
    if (draw >= 58)
        draw += 7;
    if (draw > 90)
        draw += 6;
    return static_cast<uint8_t>(draw);
}

void WebForm::AddField(ravlex::String* fieldName, ravlex::String* value)
{
    AddFieldWithEncoding(fieldName, value, ravlex::Encoding::UTF8());
}

void WebForm::AddFieldWithEncoding(ravlex::String* fieldName, ravlex::String* value, ravlex::Encoding* encoding)
{
    ravlex::NullCheck(encoding);
    fieldNames->Add(fieldName);
    fileNames->Add(nullptr);
    formData->Add(encoding->GetBytes(value));
    types->Add(Concat({Text(kPlainTextTypeOpening), encoding->get_WebName(), Text("\"")}));
}

void WebForm::AddBinaryField(ravlex::String* fieldName, ravlex::ArrayOf<uint8_t>* contents)
{
    AddBinaryFieldWithFile(fieldName, contents, nullptr, nullptr);
}

void WebForm::AddBinaryFieldWithFile(ravlex::String* fieldName, ravlex::ArrayOf<uint8_t>* contents,
                                     ravlex::String* fileName, ravlex::String* mimeType)
{
    ravlex::NullCheck(contents);
    containsFiles = true;
    bool png = contents->Length() > 8;
    for (int32_t i = 0; png && i < 8; ++i)
        png = contents->Elements()[i] == kPngSignature[i];
    if (fileName == nullptr)
        fileName = Concat({fieldName, Text(png ? kPngExtension : kDataExtension)});
    if (mimeType == nullptr)
        mimeType = Text(png ? kPngType : kBinaryType);
    fieldNames->Add(fieldName);
    fileNames->Add(fileName);
    formData->Add(contents);
    types->Add(mimeType);
}

ravlex::Hashtable* WebForm::RequestHeaders()
{
    auto* headers = ravlex::New<ravlex::Hashtable>();
    ravlex::String* type = containsFiles
                               ? Concat({Text(kMultipartTypeOpening), ravlex::Encoding::UTF8()->GetString(boundary),
                                         Text("\"")})
                               : Text(kUrlEncodedType);
    headers->set_Item(ravlex::StringNew("Content-Type"), type);
    return headers;
}

ravlex::ArrayOf<uint8_t>* WebForm::BodyBytes()
{
    auto* stream = ravlex::New<ravlex::MemoryStream>(1024);
    ravlex::Encoding* utf8 = ravlex::Encoding::UTF8();
    if (!containsFiles)
    {
        for (int32_t i = 0; i < formData->Count(); ++i)
        {
            if (i > 0)
                stream->WriteByte('&');
            WriteAll(stream, WebEscaping::PercentEscapeBytes(utf8->GetBytes(fieldNames->ItemRef(i))));
            stream->WriteByte('=');
            WriteAll(stream, WebEscaping::PercentEscapeBytes(formData->ItemRef(i)));
        }
        return stream->ToArray();
    }
    for (int32_t i = 0; i < formData->Count(); ++i)
    {
        WriteText(stream, "\r\n--");
        WriteAll(stream, boundary);
        WriteText(stream, "\r\n");
        WriteText(stream, kPartTypeHeader);
        WriteAll(stream, utf8->GetBytes(types->ItemRef(i)));
        WriteText(stream, "\r\n");
        WriteText(stream, kPartDispositionHeader);
        WriteHeaderName(stream, fieldNames->ItemRef(i));
        WriteText(stream, "\"");
        if (ravlex::String* fileName = fileNames->ItemRef(i))
        {
            WriteText(stream, kFileNameParameter);
            WriteHeaderName(stream, fileName);
            WriteText(stream, "\"");
        }
        WriteText(stream, "\r\n\r\n");
        WriteAll(stream, formData->ItemRef(i));
    }
    WriteText(stream, "\r\n--");
    WriteAll(stream, boundary);
    WriteText(stream, "--\r\n");
    return stream->ToArray();
}

ravlex::ArrayOf<uint8_t>* WebEscaping::ucHexChars = nullptr;
ravlex::ArrayOf<uint8_t>* WebEscaping::lcHexChars = nullptr;
uint8_t WebEscaping::urlEscapeChar = '%';
uint8_t WebEscaping::urlSpace = '+';
ravlex::ArrayOf<uint8_t>* WebEscaping::urlForbidden = nullptr;
uint8_t WebEscaping::qpEscapeChar = '=';
uint8_t WebEscaping::qpSpace = '_';
ravlex::ArrayOf<uint8_t>* WebEscaping::qpForbidden = nullptr;

void WebEscaping::StaticConstructor()
{
    ucHexChars = BytesOf("0123456789ABCDEF");
    lcHexChars = BytesOf("0123456789abcdef");
    urlEscapeChar = '%';
    urlSpace = '+';
    urlForbidden = BytesOf(kUrlForbidden);
    qpEscapeChar = '=';
    qpSpace = '_';
    qpForbidden = BytesOf(kQForbidden);
}

ravlex::ArrayOf<uint8_t>* WebEscaping::EscapeBytes(ravlex::ArrayOf<uint8_t>* input, uint8_t escapeChar,
                                                   uint8_t space, ravlex::ArrayOf<uint8_t>* forbidden,
                                                   bool uppercase)
{
    RunWebEscapingConstructor();
    ravlex::NullCheck(input);
    auto* stream = ravlex::New<ravlex::MemoryStream>(input->Length() * 2);
    for (int32_t i = 0; i < input->Length(); ++i)
    {
        const uint8_t value = input->Elements()[i];
        if (value == 32)
            stream->WriteByte(space);
        else if (value >= 33 && value <= 126 && !ContainsByte(forbidden, value))
            stream->WriteByte(value);
        else
        {
            stream->WriteByte(escapeChar);
            WriteAll(stream, HexPair(value, uppercase ? ucHexChars : lcHexChars));
        }
    }
    return stream->ToArray();
}

ravlex::ArrayOf<uint8_t>* WebEscaping::PercentEscapeBytes(ravlex::ArrayOf<uint8_t>* input)
{
    RunWebEscapingConstructor();
    return EscapeBytes(input, urlEscapeChar, urlSpace, urlForbidden, false);
}

ravlex::String* WebEscaping::PercentEscapeText(ravlex::String* text, ravlex::Encoding* encoding)
{
    return SevenBitText(PercentEscapeBytes(ravlex::NullCheck(encoding)->GetBytes(text)));
}

ravlex::String* WebEscaping::QEncode(ravlex::String* text, ravlex::Encoding* encoding)
{
    RunWebEscapingConstructor();
    ravlex::ArrayOf<uint8_t>* bytes = ravlex::NullCheck(encoding)->GetBytes(text);
    return SevenBitText(EscapeBytes(bytes, qpEscapeChar, qpSpace, qpForbidden, true));
}

bool WebEscaping::IsPrintableAscii(ravlex::ArrayOf<uint8_t>* input)
{
    ravlex::NullCheck(input);
    for (int32_t i = 0; i < input->Length(); ++i)
        if (input->Elements()[i] < 32 || input->Elements()[i] > 126)
            return false;
    return true;
}

bool WebEscaping::IsPrintableAsciiText(ravlex::String* text, ravlex::Encoding* encoding)
{
    return IsPrintableAscii(ravlex::NullCheck(encoding)->GetBytes(text));
}

ravlex::ArrayOf<uint8_t>* WebEscaping::HexPair(uint8_t value, ravlex::ArrayOf<uint8_t>* digits)
{
    ravlex::NullCheck(digits);
    ravlex::ArrayOf<uint8_t>* pair = ravlex::NewArray<uint8_t>(2);
    pair->Elements()[0] = digits->Elements()[value >> 4];
    pair->Elements()[1] = digits->Elements()[value & 0x0F];
    return pair;
}

bool WebEscaping::ContainsByte(ravlex::ArrayOf<uint8_t>* set, uint8_t value)
{
    ravlex::NullCheck(set);
    for (int32_t i = 0; i < set->Length(); ++i)
        if (set->Elements()[i] == value)
            return true;
    return false;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::WebForm, "TavixEngine.dll", "TavixEngine", "WebForm")
{
    using TavixEngine::WebForm;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    b.Field("formData", &WebForm::formData, ravlex::FieldAttributes::Private);
    b.Field("fieldNames", &WebForm::fieldNames, ravlex::FieldAttributes::Private);
    b.Field("fileNames", &WebForm::fileNames, ravlex::FieldAttributes::Private);
    b.Field("types", &WebForm::types, ravlex::FieldAttributes::Private);
    b.Field("boundary", &WebForm::boundary, ravlex::FieldAttributes::Private);
    b.Field("containsFiles", &WebForm::containsFiles, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(AddField, AddFieldWithEncoding, AddBinaryField, RequestHeaders, BodyBytes);
    // The four-argument overload of AddBinaryField.
    b.Method("AddBinaryField", &WebForm::AddBinaryFieldWithFile);
}

RAVLEX_DEFINE_CLASS(TavixEngine::WebEscaping, "TavixEngine.dll", "TavixEngine", "WebEscaping")
{
    using TavixEngine::WebEscaping;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.StaticField("ucHexChars", &WebEscaping::ucHexChars, ravlex::FieldAttributes::Private);
    b.StaticField("lcHexChars", &WebEscaping::lcHexChars, ravlex::FieldAttributes::Private);
    b.StaticField("urlEscapeChar", &WebEscaping::urlEscapeChar, ravlex::FieldAttributes::Private);
    b.StaticField("urlSpace", &WebEscaping::urlSpace, ravlex::FieldAttributes::Private);
    b.StaticField("urlForbidden", &WebEscaping::urlForbidden, ravlex::FieldAttributes::Private);
    b.StaticField("qpEscapeChar", &WebEscaping::qpEscapeChar, ravlex::FieldAttributes::Private);
    b.StaticField("qpSpace", &WebEscaping::qpSpace, ravlex::FieldAttributes::Private);
    b.StaticField("qpForbidden", &WebEscaping::qpForbidden, ravlex::FieldAttributes::Private);
    b.StaticConstructor(&WebEscaping::StaticConstructor);
    RAVLEX_METHODS(EscapeBytes, PercentEscapeBytes, PercentEscapeText, QEncode, IsPrintableAscii, HexPair,
                   ContainsByte);
    // The overload over a text and its encoding.
    b.Method("IsPrintableAscii", &WebEscaping::IsPrintableAsciiText);
}
