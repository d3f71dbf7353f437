// HttpTestServer: the python test server of tests/support started on 127.0.0.1 for one test, and what its TLS
// mode needs: a throwaway certificate authority and a certificate for 127.0.0.1 made with the openssl command.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

// A folder made under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

struct HttpTestServerOptions
{
    std::string filesFolder;      // served under /files/
    std::string certificateFile;  // with keyFile: https
    std::string keyFile;
};

class HttpTestServer
{
public:
    explicit HttpTestServer(const HttpTestServerOptions& options = {});
    // Ends the server process this object started.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // False when the server did not start (the reason is in Error()).
    bool Running() const { return m_Port > 0; }
    const std::string& Error() const { return m_Error; }
    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" + path (https with a certificate).
    std::string Url(const std::string& path) const;

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
    bool m_Tls = false;
    std::string m_Error;
};

// Files of a throwaway certificate authority and of a server certificate it signed for IP 127.0.0.1.
struct TestCertificates
{
    std::string caFile;
    std::string certificateFile;
    std::string keyFile;
    std::string error;  // empty on success
};
TestCertificates MakeTestCertificates(const std::string& folder);

// An https test server with a throwaway certificate authority and a certificate made for it.
class HttpsTestServer
{
public:
    explicit HttpsTestServer(HttpTestServerOptions options = {});
    // False when the certificates or the server could not be made (the reason is in Error()).
    bool Running() const { return m_Server && m_Server->Running(); }
    std::string Error() const { return m_Certificates.error.empty() ? m_Server->Error() : m_Certificates.error; }
    std::string Url(const std::string& path) const { return m_Server->Url(path); }
    // The authority's certificate, which a client must trust for the server's chain to pass.
    const std::string& CAFile() const { return m_Certificates.caFile; }

private:
    TemporaryFolder m_Folder;
    TestCertificates m_Certificates;
    std::unique_ptr<HttpTestServer> m_Server;
};

// A port of 127.0.0.1 the system handed out and nobody listens on any more.
int UnusedLocalPort();

// Turns of the host's main run loop until the condition holds or the seconds (real time) pass; true when it holds.
bool RunMainLoopUntil(const std::function<bool()>& condition, double seconds);
