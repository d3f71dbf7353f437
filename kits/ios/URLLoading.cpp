// URLLoading: the host's URL loading records, the texts of its failures and statuses, and its settings.
//
#include "kits/ios/URLLoading.h"

#include <mutex>

namespace ioskit
{
// ---------------------------------------------------------------------------------------------------------------
// [SECTION] TEXTS AND SETTINGS
namespace
{
// One row of the table MakeURLError searches by code.
struct ErrorText
{
    URLErrorCode code;
    const char* description;
};
// The first row doubles as the fallback: MakeURLError takes kErrorTexts[0] for a code that has no
// row, so kURLErrorUnknown must stay on top. The order of the other rows doesn't matter while each
// code appears once.
const ErrorText kErrorTexts[] = {
    {kURLErrorUnknown, "An unknown error occurred."},
    {kURLErrorBadURL, "The URL is malformed."},
    {kURLErrorTimedOut, "The request timed out."},
    {kURLErrorUnsupportedURL, "The URL's scheme is not supported."},
    {kURLErrorCannotFindHost, "No server with the host name of the URL was found."},
    {kURLErrorCannotConnectToHost, "The server refused the connection."},
    {kURLErrorNetworkConnectionLost, "The connection to the server was lost."},
    {kURLErrorHTTPTooManyRedirects, "The server redirected the request too many times."},
    {kURLErrorBadServerResponse, "The server's response could not be read."},
    {kURLErrorUserCancelledAuthentication, "The password challenge was cancelled."},
    {kURLErrorFileDoesNotExist, "The file of the URL does not exist."},
    {kURLErrorSecureConnectionFailed, "A secure connection to the server could not be made."},
    {kURLErrorServerCertificateUntrusted, "The server's certificate is not trusted."},
};

struct ReasonText
{
    int32_t status;
    const char* reason;
};
// Holds only statuses with a phrase of their own. A gap such as 418 is no error:
// LocalizedStringForStatusCode then falls back to the phrase of its hundred.
const ReasonText kReasonTexts[] = {
    {100, "continue"}, {101, "switching protocols"},
    {200, "no error"}, {201, "created"}, {202, "accepted"}, {203, "non-authoritative information"},
    {204, "no content"}, {205, "reset content"}, {206, "partial content"},
    {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"}, {303, "see other"},
    {304, "not modified"}, {305, "needs proxy"}, {307, "temporarily redirected"}, {308, "permanently redirected"},
    {400, "bad request"}, {401, "unauthorized"}, {402, "payment required"}, {403, "forbidden"}, {404, "not found"},
    {405, "method not allowed"}, {406, "unacceptable"}, {407, "proxy authentication required"},
    {408, "request timed out"}, {409, "conflict"}, {410, "no longer exists"}, {411, "length required"},
    {412, "precondition failed"}, {413, "request too large"}, {414, "requested URL too long"},
    {415, "unsupported media type"}, {416, "requested range not satisfiable"}, {417, "expectation failed"},
    {429, "too many requests"},
    {500, "internal server error"}, {501, "unimplemented"}, {502, "bad gateway"}, {503, "service unavailable"},
    {504, "gateway timed out"}, {505, "unsupported version"},
};

// Guards s_Settings. The record holds a std::string, so a copy taken while another thread assigns
// it could read a half-changed path.
std::mutex s_SettingsMutex;
URLLoadingSettings s_Settings;


}

Error MakeURLError(URLErrorCode code)
{
    Error error;
    error.domain = kURLErrorDomain;
    error.code = code;
    // The loop runs on after a match, so if a code had two rows the later text would win.
    for (const ErrorText& text : kErrorTexts)
    {
        if (text.code == code)
            error.localizedDescription = text.description;
    }
    // The caller's code is kept even when its text is unknown: -1006 has no row, so the error
    // carries -1006 with "An unknown error occurred."
    if (!error.localizedDescription)
        error.localizedDescription = kErrorTexts[0].description;
    return error;
}

std::string LocalizedStringForStatusCode(int32_t statusCode)
{
    for (const ReasonText& text : kReasonTexts)
    {
        if (text.status == statusCode)
            return text.reason;
    }
    // Integer division picks the class: 418 / 100 is 4, "client error". 0, 99, 600 and negative
    // values match no case and end in the default.
    switch (statusCode / 100)
    {
    case 1: return "informational";
    case 2: return "success";
    case 3: return "redirected";
    case 4: return "client error";
    case 5: return "server error";
    default: return "unknown status";
    }
}

void SetURLLoadingSettings(const URLLoadingSettings& settings)
{
    std::lock_guard<std::mutex> lock(s_SettingsMutex);
    s_Settings = settings;
}

URLLoadingSettings GetURLLoadingSettings()
{
    // The result is copied before the lock is released, so the caller owns a snapshot that later
    // settings don't change.
    std::lock_guard<std::mutex> lock(s_SettingsMutex);
    return s_Settings;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] REQUESTS, CREDENTIALS AND CHALLENGES
void URLRequest::SetValueForHTTPHeaderField(const std::string& value, const std::string& name)
{
    // Names are compared byte for byte, so "Accept" and "accept" become two fields. A replaced
    // field keeps its place in the sending order.
    for (auto& field : headerFields)
    {
        if (field.first == name)
        {
            field.second = value;
            return;
        }
    }
    headerFields.emplace_back(name, value);
}

bool IsSendableHeaderField(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    // Read as unsigned char so that bytes from 0x80 up pass; as a signed char they would be
    // negative and fail the <= 0x20 test.
    for (unsigned char c : name)
    {
        if (c <= 0x20 || c == 0x7f || c == ':')
            return false;
    }
    // CR or LF would end the header line early and let the rest of the value pass as another
    // field. NUL needs its own search because it terminates the "\r\n" literal and so isn't in
    // that set. An empty value passes.
    return value.find_first_of("\r\n") == std::string::npos && value.find('\0') == std::string::npos;
}

// Reports the verdict already stored in the record and checks nothing anew; a default-made
// ServerTrust is refused.
bool EvaluateServerTrust(const ServerTrust& trust)
{
    return trust.chainAccepted;
}

URLCredential URLCredential::WithUser(std::string user, std::string password)
{
    URLCredential credential;
    credential.user = std::move(user);
    credential.password = std::move(password);
    return credential;
}

// The result is marked by forTrust alone; user and password stay empty.
URLCredential URLCredential::ForTrust(const ServerTrust& trust)
{
    (void)trust;
    URLCredential credential;
    credential.forTrust = true;
    return credential;
}

void URLAuthenticationChallenge::UseCredential(const URLCredential& credential)
{
    // Returning before both assignments keeps answer and credential in step: after Cancel(), a
    // late UseCredential leaves the answer at Cancel and the stored credential empty.
    if (m_Answer != Answer::None)
        return;
    m_Answer = Answer::UseCredential;
    m_Credential = credential;
}

// URLConnectionDelegate's own challenge handler calls this, so a delegate that doesn't override it
// still leaves an answer.
void URLAuthenticationChallenge::PerformDefaultHandling()
{
    if (m_Answer == Answer::None)
        m_Answer = Answer::DefaultHandling;
}

void URLAuthenticationChallenge::Cancel()
{
    if (m_Answer == Answer::None)
        m_Answer = Answer::Cancel;
}

}
