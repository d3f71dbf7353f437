// WebRequestProbe: fetches, posts and logs what came back.
#include "tests/e2e/scripts/WebRequestProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Texture.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Exception.h"

#include <cmath>
#include <string>

namespace e2e_scripts {

namespace {

void Log(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Web: " + line).c_str()));
}

// Keeps null apart from an empty text in the log: a request whose error is null logs "<null>", one
// with an empty error logs nothing after the label.
std::string Utf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : std::string("<null>");
}

// Joins the two as they are. Each path here starts with a slash, so the base URL has to end
// without one.
ravlex::String* UrlOf(ravlex::String* base, const char* path)
{
    return ravlex::StringNew((Utf8(base) + path).c_str());
}

// Rounds to the nearest whole number, so a channel stored as n / 255 comes back as n even when the
// float product lands just below it: 0.2 gives 51, and 0.5 gives 127.5 and so 128. Values outside
// 0 to 1 are not clamped.
int Byte(float channel)
{
    return static_cast<int>(std::lround(channel * 255.0f));
}

std::string ErrorOf(TavixEngine::WWW* request)
{
    return Utf8(request->get_error());
}

} // namespace

void WebRequestProbe::Start()
{
    StartCoroutine_Auto(Fetch());
}

// Not a coroutine itself: it hands on the iterator FetchBody makes as the IEnumerator that
// StartCoroutine_Auto takes, and it is this method that the class registers.
ravlex::IEnumerator* WebRequestProbe::Fetch()
{
    return FetchBody();
}

ravlex::Iterator WebRequestProbe::FetchBody()
{
    auto* json = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/typed/data.json"));
    // Yielding the request parks the coroutine until the request is done. The error, text and
    // headers are read after that and before Dispose, and the requests below keep the same order.
    co_yield static_cast<ravlex::Object*>(json);
    Log("json error " + ErrorOf(json));
    Log("json text " + Utf8(json->GetTextDecoded()));
    ravlex::Hashtable* headers = json->ResponseHeaderTable();
    // The item comes back as a plain object and is cast to a string; a null item logs as "<null>".
    Log("json type " + Utf8(static_cast<ravlex::String*>(headers->get_Item(ravlex::StringNew("CONTENT-TYPE")))));
    json->Dispose();

    auto* png = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/typed/picture.png"));
    co_yield static_cast<ravlex::Object*>(png);
    TavixEngine::Texture2D* texture = ravlex::NullCheck(png->GetTextureDefault());
    // The size turns a pixel position into sampler coordinates: in an 8 by 4 picture, pixel (2, 1)
    // is read at (2 / 8, 1 / 4) = (0.25, 0.25). The casts to float below matter, as whole-number
    // division would give 0.
    const int width = texture->get_width();
    const int height = texture->get_height();
    // The sampler puts pixel (x, y) at (x / width, y / height): there it reads that pixel alone.
    const TavixEngine::Color pixel = texture->GetPixelBilinear(2.0f / static_cast<float>(width),
                                                               1.0f / static_cast<float>(height));
    Log("png error " + ErrorOf(png) + " size " + std::to_string(width) + "x" + std::to_string(height) +
        " pixel 2,1 " + std::to_string(Byte(pixel.r)) + " " + std::to_string(Byte(pixel.g)) + " " +
        std::to_string(Byte(pixel.b)) + " " + std::to_string(Byte(pixel.a)));
    png->Dispose();

    auto* form = ravlex::New<TavixEngine::WebForm>();
    form->AddField(ravlex::StringNew("player"), ravlex::StringNew("Probe One"));
    // In a URL-encoded form "&" separates fields, so the echo shows this value whole only if it
    // was escaped on the way out.
    form->AddField(ravlex::StringNew("score"), ravlex::StringNew("42&up"));
    auto* post = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/echo/form"), form);
    co_yield static_cast<ravlex::Object*>(post);
    Log("echo error " + ErrorOf(post));
    Log("echo " + Utf8(post->GetTextDecoded()));
    post->Dispose();

    auto* missing = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/status/404"));
    co_yield static_cast<ravlex::Object*>(missing);
    Log("missing error " + ErrorOf(missing));
    missing->Dispose();

    // Released while it runs: the server notes the connection going, and a later request reads that note.
    auto* stalled = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/watch?name=released.txt"));
    // Yields null to let single frames pass. Yielding the request itself would wait for an answer
    // that the server holds back.
    for (int frame = 0; frame < 10; ++frame)
        co_yield static_cast<ravlex::Object*>(nullptr);
    Log(std::string("stalled done ") + (stalled->get_isDone() ? "true" : "false"));
    stalled->Dispose();
    std::string note = "<none>";
    for (int attempt = 0; attempt < 10 && note == "<none>"; ++attempt)
    {
        for (int frame = 0; frame < 5; ++frame)
            co_yield static_cast<ravlex::Object*>(nullptr);
        auto* check = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/files/released.txt"));
        co_yield static_cast<ravlex::Object*>(check);
        if (check->get_error() == nullptr)
            note = Utf8(check->GetTextDecoded());
        check->Dispose();
    }
    Log("stalled connection " + note);

    // Download files: decoded while they arrive; done once their levels are in.
    auto* bundle = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/files/bundle.dl"));
    co_yield static_cast<ravlex::Object*>(bundle);
    // Kept in a local because the early request below is measured against it after this one is
    // disposed.
    const int32_t bundleLength = ravlex::NullCheck(bundle->get_bytes())->Length();
    Log("bundle error " + ErrorOf(bundle) + " bytes " + std::to_string(bundleLength));
    bundle->Dispose();
    auto* cut = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/files/cut.dl"));
    co_yield static_cast<ravlex::Object*>(cut);
    Log("cut error " + ErrorOf(cut));
    cut->Dispose();
    // The server sends two blocks and holds the rest back: the first level makes the request done.
    auto* early = ravlex::New<TavixEngine::WWW>(UrlOf(m_BaseUrl, "/pieces/bundle.dl?size=4096&hold=1&cut=262144"));
    co_yield static_cast<ravlex::Object*>(early);
    // Read once, straight after the coroutine resumes, so it is the number of bytes present when
    // the request counted as done. "partial true" means fewer than the whole file gave above.
    const int32_t earlyLength = ravlex::NullCheck(early->get_bytes())->Length();
    Log("early error " + ErrorOf(early) + " partial " + (earlyLength < bundleLength ? "true" : "false"));
    early->Dispose();
    // Comes last, so a log without this line shows that the coroutine stopped at an earlier step.
    Log("done");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::WebRequestProbe, "Assembly-CSharp.dll", "E2E", "WebRequestProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_BaseUrl);
    b.Method("Start", &e2e_scripts::WebRequestProbe::Start);
    b.Method("Fetch", &e2e_scripts::WebRequestProbe::Fetch);
}
