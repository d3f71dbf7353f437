// HttpTestServer: the python test server of tests/support started on 127.0.0.1 for one test, and what its TLS
// mode needs: a throwaway certificate authority and a certificate for 127.0.0.1 made with the openssl command.
#pragma once

#include <functional>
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

// A port of 127.0.0.1 the system handed out and nobody listens on any more.
int UnusedLocalPort();

// Turns of the host's main run loop until the condition holds or the seconds (real time) pass; true when it holds.
bool RunMainLoopUntil(const std::function<bool()>& condition, double seconds);
