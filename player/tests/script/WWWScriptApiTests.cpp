// Web requests from script code: forms and their bodies, escaping, the script WWW over the engine's request (with
// a recording stand-in for the shell's connection), its disposal, texture and text decoding, and the coroutine
// wait for a yielded WWW.
#include "network/WWWScriptBindings.h"
#include "network/iPhoneWWW.h"
#include "network/tests/RecordingShellHttp.h"
#include "player/tests/script/RenderComponentScriptFixture.h"
#include "scripting/Coroutine.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Random.h"
#include "scripting/script/Texture.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"
#include "scripting/tests/InternalCallNameFixture.h"
#include "textures/Texture2D.h"

#include "core/ColorRGBA.h"
#include "core/ImagePNG.h"
#include "core/PixelImage.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/Runtime.h"
#include "object/DelayedCallManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

namespace www_script_test {

// Progress marks left by the Fetcher coroutine. The vector is global and outlives a fixture, so
// SetUp empties it; the coroutine test compares its whole contents, and a leftover mark would fail
// it.
std::vector<std::string> gSteps;

struct Fetcher : TavixEngine::MonoBehaviour {
    Fetcher() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Fetcher, TavixEngine::MonoBehaviour)

    ravlex::IEnumerator* Fetch(TavixEngine::WWW* request) { return FetchBody(request); }
    // Runs in two parts, split by the yield: "start" is recorded before the wait, and the second
    // mark after it.
    ravlex::Iterator FetchBody(TavixEngine::WWW* request)
    {
        gSteps.push_back("start");
        // The request itself is the yielded value, passed as a plain object, so the wait depends
        // on the coroutine code recognising it as a web request.
        co_yield static_cast<ravlex::Object*>(request);
        // The done flag is read at the moment of resuming. A coroutine that merely came back on
        // the next frame would leave "resumed running" and be told apart from one that waited.
        gSteps.push_back(request->get_isDone() ? "resumed done" : "resumed running");
    }
};

} // namespace www_script_test

RAVLEX_DECLARE_CLASS(www_script_test::Fetcher)
RAVLEX_DEFINE_CLASS(www_script_test::Fetcher, "Assembly-CSharp.dll", "", "WWWFetcher")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Only Fetch is registered with the class; it calls FetchBody directly and returns its
    // iterator as an IEnumerator.
    b.Method("Fetch", &www_script_test::Fetcher::Fetch);
}

namespace {

using TavixEngine::WebEscaping;
using TavixEngine::WebForm;
using ScriptWWW = TavixEngine::WWW;
using www_script_test::gSteps;

// The frame number the delayed-call clock reports. SetUp returns it to 0 and Frame() advances it.
int32_t gFrame = 0;

// Takes zero-terminated UTF-8, so contents with a zero byte inside must go through Bytes instead.
ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// Copies by the array's length, so zero bytes inside a body survive the comparison. A null array
// gives "<null>", which keeps it distinct from an empty one.
std::string Text(const ravlex::ArrayOf<uint8_t>* bytes)
{
    return bytes == nullptr ? std::string("<null>")
                            : std::string(reinterpret_cast<const char*>(bytes->Elements()),
                                          static_cast<size_t>(bytes->Length()));
}

std::string Utf8(const ravlex::String* text)
{
    return text == nullptr ? std::string("<null>") : ravlex::StringToUtf8(text);
}

// The length comes from the std::string, not from a terminator, so binary contents may hold zeros.
// An empty string gives an array of length 0, not null.
ravlex::ArrayOf<uint8_t>* Bytes(const std::string& bytes)
{
    auto* array = ravlex::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Elements()[i] = static_cast<uint8_t>(bytes[i]);
    return array;
}

// A null entry stays a null element instead of becoming an empty string; the header test needs
// that difference for its null name.
ravlex::ArrayOf<ravlex::String*>* Strings(std::initializer_list<const char*> texts)
{
    auto* array = ravlex::NewArray<ravlex::String*>(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        array->Elements()[i++] = text != nullptr ? S(text) : nullptr;
    return array;
}

// A 3 x 2 RGBA picture, every pixel different; row 0 is the bottom row, as textures store it.
constexpr uint8_t kPicture[2][3][4] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
    {{10, 20, 30, 255}, {40, 50, 60, 128}, {70, 80, 90, 0}},
};

// Encodes kPicture with its rows in stored order, so the decoded texture can be compared row for
// row. One row is 3 pixels of 4 bytes, the 12 given to the view.
std::string PictureAsPng()
{
    uint8_t pixels[2][3][4];
    std::memcpy(pixels, kPicture, sizeof(pixels));
    LabeledArray<uint8_t> out;
    const bool encoded = EncodeImageToPNG(PixelImageView(3, 2, 12, 4, pixels), out);
    // A fatal ASSERT cannot be used here, because it returns without a value and this function
    // returns a string.
    EXPECT_TRUE(encoded);
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// A grey JPEG of one value, 16 x 8.
std::string GreyJpeg(uint8_t value)
{
    // The error manager has to be attached before jpeg_create_compress, which may already report
    // through it.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates the output itself and enlarges it as needed. The
    // buffer and size variables are only final after jpeg_finish_compress, and the memory then
    // belongs to the caller.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first. The quality comes after them,
    // because this call sets a quality of its own.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row serves the whole picture: 16 samples of one component, written 8 times.
    std::vector<uint8_t> row(16, value);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the buffer is freed; destroying the compressor does not free
    // it.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// Each test runs on the recording connection calls and a hand-driven frame counter. Requests stay
// unanswered until a test calls Answer, and delayed calls run only when it calls Frame.
class WWWScriptTest : public RenderComponentScriptTest
{
protected:
    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        ForgetRecordedConnections();
        gSteps.clear();
        gFrame = 0;
        // Active time stands still at 0 and only the frame number moves, so a test's progress does
        // not depend on real time.
        DelayedCallClock clock;
        clock.getActiveTime = [] { return 0.0; };
        clock.getFrameCount = [] { return gFrame; };
        SetDelayedCallClock(clock);
        // The recording calls are in place before a test creates its first request, so that every
        // connection has a record for Last() to find.
        SetShellHttpCalls(RecordingCalls());
        RegisterWWWScriptBindings();
    }

    // The order matters. Finalizers release their connections through the recording calls and mark
    // the records, so they run while the runtime, the calls and the records still exist. The calls
    // are reset and the records dropped only afterwards.
    void TearDown() override
    {
        // Requests the test let go of are released by their finalizers, as the frame loop's finalizer step would.
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
        RenderComponentScriptTest::TearDown();
        SetShellHttpCalls(ShellHttpCalls{});
        // The hook is set through a free function and not held by the fixture, so it is cleared
        // here instead of staying for the next test.
        SetCoroutineWaitForWebRequestHook(nullptr);
        ForgetRecordedConnections();
    }

    // The newest connection; at least one request must have been started. The reference is to the
    // record the entry points at, so it is not tied to the entry's place in the list.
    RecordedConnection& Last() { return *gConnections.back(); }

    // The body arrives whole and the transfer ends, as the shell reports it.
    static void Answer(RecordedConnection& connection, const std::string& headerText, const std::string& body)
    {
        // The callbacks follow a transfer's order: response, data, end. The body is stored in the
        // record before OnData announces it, because the request reads its bytes from there. The
        // whole length is passed for both sizes, as everything arrives in one piece.
        connection.request->OnResponse(200, static_cast<int32_t>(body.size()), headerText.c_str());
        connection.data.assign(body.begin(), body.end());
        connection.request->OnData(static_cast<int32_t>(body.size()), static_cast<int32_t>(body.size()));
        connection.request->OnFinished();
    }

    // The number is raised before the calls run, so they see the new frame. Only the delayed calls
    // are run here, not a whole player loop.
    void Frame()
    {
        ++gFrame;
        delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    }
};

// The boundary character of a draw, written out from the three ranges.
char ExpectedBoundaryChar(int32_t draw)
{
    // Draws 48 to 57 give digits, 58 to 83 capitals and 84 to 109 small letters: 60 gives 'A' + 2,
    // which is 'C'. Other draws are not checked for.
    if (draw < 58)
        return static_cast<char>('0' + (draw - 48));
    if (draw < 84)
        return static_cast<char>('A' + (draw - 58));
    return static_cast<char>('a' + (draw - 84));
}

} // namespace

TEST_F(WWWScriptTest, EveryCallOfTheBindingsFileResolvesByNameAndSignature)
{
    // The log has to exist before the table is registered, or it would miss the names.
    ravlex::InternalCallRegistrationLog log;
    RegisterWWWCallTable();
    std::set<std::string> expected;
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
        if (std::string(entry.file) == "TavixEngineWWW")
            expected.insert(entry.name);
    // The fixed count keeps the comparison below from passing with two empty sets, should the file
    // name match no fixture entry.
    EXPECT_EQ(expected.size(), 7u);
    // Compared as sets, so neither the order of registration nor a repeated name matters.
    EXPECT_EQ(std::set<std::string>(log.Names().begin(), log.Names().end()), expected);
    for (const char* signature :
         {"TavixEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])",
          "TavixEngine.WWW::DestroyWWW(System.Boolean)", "TavixEngine.WWW::get_isDone()",
          "TavixEngine.WWW::get_error()", "TavixEngine.WWW::get_responseHeadersString()",
          "TavixEngine.WWW::get_bytes()", "TavixEngine.WWW::GetTexture(System.Boolean)"})
        EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall(signature), nullptr) << signature;
}

TEST_F(WWWScriptTest, BoundaryDrawsMapOntoDigitsAndLetters)
{
    // The first and last draw of each range, where an error of one would show.
    const std::pair<int32_t, char> edges[] = {{48, '0'}, {57, '9'}, {58, 'A'}, {83, 'Z'}, {84, 'a'}, {109, 'z'}};
    for (const auto& [draw, expected] : edges)
        EXPECT_EQ(static_cast<char>(WebForm::BoundaryCharOfDraw(draw)), expected) << draw;

    // The same seed gives the form the draws the generator gives.
    TavixEngine::Random::set_seed(1234);
    // The range 48 to 110 spans 62 values, one for each digit and each letter in both cases.
    std::vector<int32_t> draws;
    for (int i = 0; i < 40; ++i)
        draws.push_back(TavixEngine::Random::RandomRangeInt(48, 110));
    // Seeding again restarts the sequence. Nothing may draw between this line and the form's
    // constructor, or the two sequences of 40 would no longer line up.
    TavixEngine::Random::set_seed(1234);
    auto* form = ravlex::New<WebForm>();
    ASSERT_EQ(form->boundary->Length(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(static_cast<char>(form->boundary->Elements()[i]), ExpectedBoundaryChar(draws[i])) << i;

    // The seed is not set again, so this form continues the sequence and gets another boundary.
    auto* next = ravlex::New<WebForm>();
    EXPECT_NE(Text(form->boundary), Text(next->boundary));
}

TEST_F(WWWScriptTest, FormBodiesAreByteExact)
{
    // Text fields only: URL-encoded, lower-case escapes, blanks as "+".
    auto* plain = ravlex::New<WebForm>();
    plain->AddField(S("name"), S("John Smith"));
    // The value holds the body's own syntax: "&", "=", "%" and "+" become %26, %3d, %25 and %2b,
    // so none can be read as a separator, an escape or a blank.
    plain->AddField(S("q"), S("a&b=c%d+e"));
    plain->AddField(S("ctl"), S("\x01\x7f~"));
    // One character of two UTF-8 bytes; each byte gets its own escape, %c3%a9.
    plain->AddField(S("e"), S("\xC3\xA9"));
    EXPECT_EQ(Text(plain->BodyBytes()), "name=John+Smith&q=a%26b%3dc%25d%2be&ctl=%01%7f~&e=%c3%a9");
    ravlex::Hashtable* plainHeaders = plain->RequestHeaders();
    EXPECT_EQ(plainHeaders->Count(), 1);
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(plainHeaders->get_Item(S("Content-Type")))),
              "application/x-www-form-urlencoded");

    // One binary field makes the whole form multipart; text fields keep their raw bytes there.
    auto* mixed = ravlex::New<WebForm>();
    mixed->AddField(S("a"), S("1 2&"));
    // The length of 3 is given explicitly, as the zero in the middle would otherwise end the
    // string.
    mixed->AddBinaryField(S("f"), Bytes(std::string("\x01\x00\x02", 3)));
    // The boundary is random, so the expected text is built around the form's own.
    const std::string boundary = Text(mixed->boundary);
    // Each part, the first included, begins with a line break and "--" before the boundary; the
    // closing one also ends in "--". The binary field was given no file name or type, so "f"
    // becomes "f.dat" with the general octet-stream type.
    const std::string expected = "\r\n--" + boundary +
                                 "\r\n"
                                 "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                                 "Content-Disposition: form-data; name=\"a\"\r\n"
                                 "\r\n"
                                 "1 2&"
                                 "\r\n--" +
                                 boundary +
                                 "\r\n"
                                 "Content-Type: application/octet-stream\r\n"
                                 "Content-Disposition: form-data; name=\"f\"; filename=\"f.dat\"\r\n"
                                 "\r\n" +
                                 std::string("\x01\x00\x02", 3) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(Text(mixed->BodyBytes()), expected);
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(mixed->RequestHeaders()->get_Item(S("Content-Type")))),
              "multipart/form-data; boundary=\"" + boundary + "\"");
}

TEST_F(WWWScriptTest, BinaryFieldsNameThemselvesAndEncodeNonAsciiNames)
{
    // Eight bytes long. The PNG check needs more than these, so the first case, with 8 bytes,
    // stays ".dat" and the second, with 9, becomes ".png".
    const std::string signature = "\x89PNG\r\n\x1A\n";
    struct Case {
        const char* name;
        std::string contents;
        const char* fileName;  // null: the default
        const char* type;
        std::string expectedDisposition;
        std::string expectedType;
    };
    // A given file name or type takes the place of the default. In the last case "a=?b" would look
    // like the start of an encoded word, so "=" and "?" turn into =3D and =3F.
    const Case cases[] = {
        // Exactly the signature is too short to be a PNG; one byte more is one.
        {"p", signature, nullptr, nullptr, "name=\"p\"; filename=\"p.dat\"", "application/octet-stream"},
        {"p", signature + "x", nullptr, nullptr, "name=\"p\"; filename=\"p.png\"", "image/png"},
        {"d", "zz", "given.bin", "text/csv", "name=\"d\"; filename=\"given.bin\"", "text/csv"},
        // Non-ASCII and encoded-word openers become Q words with upper-case digits, blanks as "_".
        {"\xC3\xBC x", "zz", "f", nullptr, "name=\"=?utf-8?Q?=C3=BC_x?=\"; filename=\"f\"", "application/octet-stream"},
        {"a=?b", "zz", "=?f", nullptr, "name=\"=?utf-8?Q?a=3D=3Fb?=\"; filename=\"=?utf-8?Q?=3D=3Ff?=\"",
         "application/octet-stream"},
    };
    for (const Case& c : cases)
    {
        auto* form = ravlex::New<WebForm>();
        form->AddBinaryFieldWithFile(S(c.name), Bytes(c.contents), c.fileName ? S(c.fileName) : nullptr,
                                     c.type ? S(c.type) : nullptr);
        const std::string boundary = Text(form->boundary);
        EXPECT_EQ(Text(form->BodyBytes()), "\r\n--" + boundary + "\r\nContent-Type: " + c.expectedType +
                                               "\r\nContent-Disposition: form-data; " + c.expectedDisposition +
                                               "\r\n\r\n" + c.contents + "\r\n--" + boundary + "--\r\n")
            << c.name;
    }
    // Null contents raise an error instead of adding an empty field.
    auto* form = ravlex::New<WebForm>();
    EXPECT_EQ(RaisedMessage([&] { form->AddBinaryField(S("n"), nullptr); }),
              "Object reference not set to an instance of an object");
}

TEST_F(WWWScriptTest, EscapingAtItsEdges)
{
    // A null text gives null without raising, and an empty one stays empty; a missing encoding
    // below also gives null.
    EXPECT_EQ(ScriptWWW::EscapeUrlText(nullptr), nullptr);
    EXPECT_EQ(Utf8(ScriptWWW::EscapeUrlText(S(""))), "");
    EXPECT_EQ(ScriptWWW::EscapeUrlTextWithEncoding(S("a b"), nullptr), nullptr);
    EXPECT_EQ(Utf8(ScriptWWW::EscapeUrlText(S("a b&c/\xC3\xA9"))), "a+b%26c%2f%c3%a9");
    // The encoding decides how many bytes are escaped: this character is the single byte E9 in
    // Latin-1, against two bytes in the UTF-8 line above.
    EXPECT_EQ(Utf8(ScriptWWW::EscapeUrlTextWithEncoding(S("\xC3\xA9"), ravlex::Encoding::Latin1())), "%e9");

    const std::pair<uint8_t, bool> printable[] = {{31, false}, {32, true}, {126, true}, {127, false}};
    for (const auto& [value, expected] : printable)
        EXPECT_EQ(WebEscaping::IsPrintableAscii(Bytes(std::string(1, static_cast<char>(value)))), expected)
            << int(value);
    // The digit tables and forbidden lists are read below as plain static fields, so the class
    // constructor that fills them is run explicitly first.
    ravlex::RunClassConstructor(ravlex::ClassOf<WebEscaping>());
    // The digit table decides the case of the result: 0xAB with the lower-case one gives "ab", and
    // 127 with the upper-case one "7F".
    const std::tuple<uint8_t, bool, const char*> pairs[] = {
        {31, true, "1F"}, {32, true, "20"}, {126, false, "7e"}, {127, true, "7F"}, {0xAB, false, "ab"}};
    for (const auto& [value, upper, expected] : pairs)
        EXPECT_EQ(Text(WebEscaping::HexPair(value, upper ? WebEscaping::ucHexChars : WebEscaping::lcHexChars)),
                  expected);
    // The bytes that carry syntax in each output are escaped.
    for (char syntax : std::string("&=+%"))
        EXPECT_TRUE(WebEscaping::ContainsByte(WebEscaping::urlForbidden, static_cast<uint8_t>(syntax))) << syntax;
    // The underscore is included because it stands for a blank in an encoded word; a literal one
    // must be escaped to stay distinct.
    for (char syntax : std::string("=?_"))
        EXPECT_TRUE(WebEscaping::ContainsByte(WebEscaping::qpForbidden, static_cast<uint8_t>(syntax))) << syntax;
}

TEST_F(WWWScriptTest, ConstructorsHandTheRequestItsHeadersAndBody)
{
    // No header array: only the version header of http URLs.
    ravlex::New<ScriptWWW>(S("http://127.0.0.1/a"));
    EXPECT_EQ(Last().method, "GET");
    ASSERT_EQ(Last().headers.size(), 1u);
    EXPECT_EQ(Last().headers[0].first, "X-Tavix-Version");

    // Three entries: the third is ignored. A repeated name keeps its last value.
    auto* request = ravlex::New<ScriptWWW>(S("file:///x"));
    // The same script object is used for several requests, so the current one is let go before
    // each InitWWW. File URLs get no version header, which allows the whole header list to be
    // compared.
    request->DestroyWWW(false);
    request->InitWWW(S("file:///b"), nullptr, Strings({"X-A", "1", "X-Odd"}));
    EXPECT_EQ(Last().headers, (WWWHeaderList{{"X-A", "1"}}));
    request->DestroyWWW(false);
    request->InitWWW(S("file:///c"), nullptr, Strings({"X-A", "1", "X-B", "2", "X-A", "3"}));
    EXPECT_EQ(Last().headers, (WWWHeaderList{{"X-A", "3"}, {"X-B", "2"}}));

    // An empty post array sends a GET; one byte makes a POST with that body.
    ravlex::New<ScriptWWW>(S("file:///d"), Bytes(""), nullptr);
    EXPECT_EQ(Last().method, "GET");
    ravlex::New<ScriptWWW>(S("file:///e"), Bytes("z"), nullptr);
    EXPECT_EQ(Last().method, "POST");
    EXPECT_EQ(Last().BodyText(), "z");

    // A form posts its exact body with its Content-Type.
    auto* form = ravlex::New<WebForm>();
    form->AddField(S("k"), S("v w"));
    ravlex::New<ScriptWWW>(S("file:///f"), form);
    EXPECT_EQ(Last().method, "POST");
    EXPECT_EQ(Last().BodyText(), "k=v+w");
    ASSERT_NE(HeaderValue(Last().headers, "Content-Type"), nullptr);
    EXPECT_EQ(*HeaderValue(Last().headers, "Content-Type"), "application/x-www-form-urlencoded");

    // The cast selects the form constructor, since a bare nullptr would fit other parameter types
    // too.
    EXPECT_EQ(RaisedMessage([] { ravlex::New<ScriptWWW>(S("file:///g"), static_cast<WebForm*>(nullptr)); }),
              "Object reference not set to an instance of an object");
    // A table holding a null value cannot cross as headers.
    auto* table = ravlex::New<ravlex::Hashtable>();
    table->set_Item(S("X-A"), nullptr);
    // Counted beforehand to show that the failing constructor raises before any connection is
    // started.
    const size_t started = gConnections.size();
    EXPECT_EQ(RaisedMessage([&] { ravlex::New<ScriptWWW>(S("file:///h"), Bytes("z"), table); }),
              "Object reference not set to an instance of an object");
    EXPECT_EQ(gConnections.size(), started);
    // A null name inside a raw header array is taken as an empty text, not a crash.
    request->DestroyWWW(false);
    request->InitWWW(S("file:///i"), nullptr, Strings({nullptr, "1"}));
    EXPECT_EQ(Last().headers, (WWWHeaderList{{"", "1"}}));
}

TEST_F(WWWScriptTest, ResultsBeforeAndAfterTheRequestIsDone)
{
    auto* request = ravlex::New<ScriptWWW>(S("http://127.0.0.1/r"));
    RecordedConnection& connection = Last();
    EXPECT_FALSE(request->get_isDone());
    // Before the end, bytes give an empty array and the texture an 8 x 8 placeholder, while text
    // and headers raise. RaisedMessage gives "<nothing>" when no error was raised.
    ravlex::ArrayOf<uint8_t>* early = request->get_bytes();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->Length(), 0);
    EXPECT_EQ(request->get_error(), nullptr);
    EXPECT_NE(RaisedMessage([&] { request->GetTextDecoded(); }), "<nothing>");
    EXPECT_NE(RaisedMessage([&] { request->ResponseHeaderTable(); }), "<nothing>");
    TavixEngine::Texture2D* placeholder = request->GetTextureDefault();
    EXPECT_EQ(placeholder->get_width(), 8);
    EXPECT_EQ(placeholder->get_height(), 8);

    // Three entries come of this. The status line is stored as STATUS, and "x-a" and "X-A" share
    // one upper-case key with the later value, 2. "no separator" and "X-Colon:a" are dropped,
    // since a line needs a colon followed by a blank.
    Answer(connection,
           "HTTP/1.1 200 OK\nContent-Type: text/plain; charset=utf-8\nx-a: 1\nX-A: 2\nno separator\nX-Colon:a\n",
           "h\xC3\xA9!");
    EXPECT_TRUE(request->get_isDone());
    EXPECT_EQ(Utf8(request->GetTextDecoded()), "h\xC3\xA9!");
    ravlex::ArrayOf<uint8_t>* bytes = request->get_bytes();
    EXPECT_EQ(Text(bytes), "h\xC3\xA9!");
    // Changing the connection's buffer leaves the earlier array as it was, while the next
    // get_bytes reads the new byte.
    connection.data[0] = 'X';
    EXPECT_EQ(Text(bytes), "h\xC3\xA9!");  // a copy
    EXPECT_EQ(Text(request->get_bytes()), "X\xC3\xA9!");
    EXPECT_EQ(request->get_error(), nullptr);

    ravlex::Hashtable* table = request->ResponseHeaderTable();
    EXPECT_EQ(table->Count(), 3);
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(table->get_Item(S("STATUS")))), "HTTP/1.1 200 OK");
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(table->get_Item(S("CONTENT-TYPE")))), "text/plain; charset=utf-8");
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(table->get_Item(S("X-A")))), "2");
    // A result of 0 means that the raw text begins with the status line, which the table holds
    // under STATUS.
    EXPECT_EQ(Utf8(request->get_responseHeadersString()).rfind("HTTP/1.1 200 OK\n", 0), 0u);

    // A refused status is the error text.
    auto* refused = ravlex::New<ScriptWWW>(S("http://127.0.0.1/missing"));
    // The error alone ends the request, with no OnFinished; its text is the code, a colon and the
    // message.
    Last().request->OnHttpError(404, "Not Found");
    EXPECT_TRUE(refused->get_isDone());
    EXPECT_EQ(Utf8(refused->get_error()), "404: Not Found");
}

TEST_F(WWWScriptTest, HeaderTextParsesEachLineEnding)
{
    // CR LF, a lone CR and a lone LF each end a line, and the blank line adds no entry, which
    // leaves five. "D: x: y" is split at its first separator, so the value keeps the second.
    ravlex::Hashtable* table =
        ScriptWWW::ParseHeaderText(S("A: 1\r\nB: 2\rC: 3\nD: x: y\r\n\r\nHTTP/1.1 500 Late: z"));
    EXPECT_EQ(table->Count(), 5);
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(table->get_Item(S("C")))), "3");
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(table->get_Item(S("D")))), "x: y");
    // A status line only counts as the first line.
    EXPECT_EQ(table->get_Item(S("STATUS")), nullptr);
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(table->get_Item(S("HTTP/1.1 500 LATE")))), "z");
    EXPECT_NE(RaisedMessage([] { ScriptWWW::ParseHeaderText(nullptr); }), "<nothing>");
}

TEST_F(WWWScriptTest, TextDecodesInTheCharacterSetTheResponseNames)
{
    struct Case {
        const char* contentType;
        std::string body;
        std::string expected;
        bool logsUnknown;
    };
    // The parameter's name matches in any case, with blanks around "=" and either kind of quotes.
    // An unknown set is logged and the text read as UTF-8. The last body is written as two
    // literals because "\xFFb" would be taken as one escape.
    const Case cases[] = {
        {nullptr, "\xC3\xA9", "\xC3\xA9", false},
        {"text/html; CharSet = 'ISO-8859-1'", "\xE9", "\xC3\xA9", false},
        // A quoted name followed by another parameter.
        {"text/html; charset=\"latin1\"; format=flowed", "\xE9", "\xC3\xA9", false},
        {"text/html; charset=x-martian", "\xC3\xA9", "\xC3\xA9", true},
        // Broken UTF-8 decodes with replacement characters.
        {"text/plain", "a\xFF" "b", "a\xEF\xBF\xBD" "b", false},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so an earlier case's message cannot count for a later one.
        LogCapture log;
        auto* request = ravlex::New<ScriptWWW>(S("http://127.0.0.1/t"));
        std::string headers = "HTTP/1.1 200 OK\n";
        if (c.contentType != nullptr)
            headers += std::string("Content-Type: ") + c.contentType + "\n";
        Answer(Last(), headers, c.body);
        EXPECT_EQ(Utf8(request->GetTextDecoded()), c.expected) << (c.contentType ? c.contentType : "none");
        EXPECT_EQ(log.Contains("'x-martian'"), c.logsUnknown) << log.All();
    }
}

TEST_F(WWWScriptTest, TexturesDecodePngAndJpegBodies)
{
    auto* png = ravlex::New<ScriptWWW>(S("http://127.0.0.1/p.png"));
    Answer(Last(), "HTTP/1.1 200 OK\n", PictureAsPng());
    TavixEngine::Texture2D* texture = png->GetTextureDefault();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->get_width(), 3);
    EXPECT_EQ(texture->get_height(), 2);
    auto* native = static_cast<Texture2D*>(ScriptingObjectToObject(texture));
    ASSERT_NE(native, nullptr);
    std::vector<PackedColorRGBA> pixels(6);
    ASSERT_TRUE(native->GetPixels32(0, pixels.data()));
    // Row 0 is compared with row 0, so a vertical flip would fail. Pixel 1,1 is at index 1 * 3 + 1
    // = 4 and must be 40, 50, 60, 128. The pixel of alpha 0 must keep its colour as well.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const PackedColorRGBA& pixel = pixels[static_cast<size_t>(y * 3 + x)];
            EXPECT_EQ(pixel.r, kPicture[y][x][0]) << x << "," << y;
            EXPECT_EQ(pixel.g, kPicture[y][x][1]) << x << "," << y;
            EXPECT_EQ(pixel.b, kPicture[y][x][2]) << x << "," << y;
            EXPECT_EQ(pixel.a, kPicture[y][x][3]) << x << "," << y;
        }
    EXPECT_TRUE(native->IsReadable());
    // Passing true gives a texture whose pixels can no longer be read back, unlike the default one
    // above.
    auto* sealed = static_cast<Texture2D*>(ScriptingObjectToObject(png->GetTexture(true)));
    EXPECT_FALSE(sealed->IsReadable());

    auto* jpeg = ravlex::New<ScriptWWW>(S("http://127.0.0.1/p.jpg"));
    Answer(Last(), "HTTP/1.1 200 OK\n", GreyJpeg(200));
    TavixEngine::Texture2D* photo = jpeg->GetTextureDefault();
    EXPECT_EQ(photo->get_width(), 16);
    EXPECT_EQ(photo->get_height(), 8);
    std::vector<PackedColorRGBA> photoPixels(16 * 8);
    ASSERT_TRUE(static_cast<Texture2D*>(ScriptingObjectToObject(photo))->GetPixels32(0, photoPixels.data()));
    // JPEG is lossy, so the grey value may be off by up to 2. The pixel at column 11 of row 5 is
    // index 91 of 128.
    EXPECT_NEAR(photoPixels[5 * 16 + 11].r, 200, 2);

    auto* junk = ravlex::New<ScriptWWW>(S("http://127.0.0.1/junk"));
    Answer(Last(), "HTTP/1.1 200 OK\n", "not an image");
    // A finished body that is no image gives a texture as wide as the placeholder of an unfinished
    // request, and not null.
    EXPECT_EQ(junk->GetTextureDefault()->get_width(), 8);
}

TEST_F(WWWScriptTest, DisposalAbortsReleasesAndLeavesEveryPropertyRaising)
{
    auto* running = ravlex::New<ScriptWWW>(S("http://127.0.0.1/slow"));
    RecordedConnection& first = Last();
    running->Dispose();
    EXPECT_TRUE(first.aborted);
    EXPECT_TRUE(first.released);
    EXPECT_EQ(running->m_Ptr, nullptr);
    running->Dispose();  // nothing left to release
    // The native pointer is null by now, so each of these has to check for disposal before using
    // it.
    const std::pair<const char*, std::function<void()>> properties[] = {
        {"isDone", [&] { running->get_isDone(); }},
        {"error", [&] { running->get_error(); }},
        {"responseHeadersString", [&] { running->get_responseHeadersString(); }},
        {"bytes", [&] { running->get_bytes(); }},
        {"texture", [&] { running->GetTextureDefault(); }},
        {"text", [&] { running->GetTextDecoded(); }},
        {"header table", [&] { running->ResponseHeaderTable(); }},
    };
    for (const auto& [name, call] : properties)
        EXPECT_EQ(RaisedMessage(call), "WWW class has already been disposed.") << name;

    // The finalizer releases without aborting.
    auto* dropped = ravlex::New<ScriptWWW>(S("http://127.0.0.1/slow"));
    RecordedConnection& second = Last();
    // Called directly, so the result does not depend on when a collection runs.
    dropped->Finalize();
    EXPECT_FALSE(second.aborted);
    EXPECT_TRUE(second.released);

    // A request a coroutine waits for outlives its script object's release.
    auto* waited = ravlex::New<ScriptWWW>(S("http://127.0.0.1/slow"));
    RecordedConnection& third = Last();
    // The pointer is taken before Dispose, which clears m_Ptr. The extra reference plays the
    // waiting coroutine's part: Dispose gives back the script object's own and leaves a count of
    // 1, and the last Release lets the connection go.
    WWW* native = static_cast<WWW*>(waited->m_Ptr);
    WWW::Retain(native);
    waited->Dispose();
    EXPECT_FALSE(third.released);
    EXPECT_EQ(native->ReferenceCount(), 1);
    WWW::Release(native);
    EXPECT_TRUE(third.released);
}

TEST_F(WWWScriptTest, ALargeFieldPostsWhole)
{
    const std::string value(1 << 20, 'v');
    auto* form = ravlex::New<WebForm>();
    form->AddField(S("big"), S(value.c_str()));
    ravlex::New<ScriptWWW>(S("http://127.0.0.1/post"), form);
    // The letter "v" needs no escape, so each of the 1048576 stays one byte; "big=" adds 4, giving
    // 1048580.
    EXPECT_EQ(Last().BodyText().size(), value.size() + 4);
    EXPECT_EQ(Last().BodyText().substr(0, 6), "big=vv");
}

TEST_F(WWWScriptTest, AYieldedRequestResumesItsCoroutineOnceItIsDone)
{
    ::GameObject* holder = MakeGameObject("Holder");
    MonoBehaviour* component = AddScript(holder, ravlex::ClassOf<www_script_test::Fetcher>());
    auto* fetcher = static_cast<www_script_test::Fetcher*>(component->GetInstance());
    auto* request = ravlex::New<ScriptWWW>(S("http://127.0.0.1/wait"));
    // Starting runs the coroutine at once up to its first yield, so "start" is there before any
    // frame.
    fetcher->StartCoroutine_Auto(fetcher->Fetch(request));
    EXPECT_EQ(gSteps, (std::vector<std::string>{"start"}));
    // Two frames pass without an answer, to show that the wait is for the request and not for the
    // next frame.
    Frame();
    Frame();
    EXPECT_EQ(gSteps.size(), 1u);
    Answer(Last(), "HTTP/1.1 200 OK\n", "ok");
    Frame();
    EXPECT_EQ(gSteps, (std::vector<std::string>{"start", "resumed done"}));
    // One more frame shows that a finished wait does not resume the coroutine again.
    Frame();
    EXPECT_EQ(gSteps.size(), 2u);
    // The connection is released at once, which shows that the finished wait no longer holds a
    // reference to the request.
    request->Dispose();
    EXPECT_TRUE(Last().released);
}
